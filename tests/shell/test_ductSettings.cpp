// The duct settings from the product's "duct-getSettings", the duct records made from them,
// and the duct rows read and written through the current project.
#include "projectFixture.h"

#include "database/CDBConnection.h"
#include "database/tblDuct.h"
#include "shell/ductSettings.h"

namespace {

// Each test starts with a drawing open in a jobs folder and its database connected, so the
// settings under test belong to a live project. Tests replace the product's Lisp reply, run the
// refresh and then read either the project or a duct record built from it.
class DuctSettings : public ModuleWithDocuments {
protected:
    void SetUp() override {
        ModuleWithDocuments::SetUp();
        open(folder("jobs", true) + "/plan.dwg");
        ASSERT_TRUE(app->getCurrentDocData()->connect(true));
        // The project is fetched last, once the drawing is open and its document data is
        // connected.
        project = currentProject();
    }
    // The product's settings reply for this test.
    void answer(const std::wstring& reply) {
        // The reply becomes the body of a Lisp function, so a list has to carry its own quote to
        // be returned as data. A second call redefines the function, which lets one test try
        // several replies.
        ASSERT_TRUE(lisp(L"(defun duct-getSettings () " + reply + L")").ok);
    }

    // Tests read this same pointer again after a refresh, so the refresh has to change the project
    // in place.
    hvacPerProjectData* project = nullptr;
};

TEST_F(DuctSettings, ANewProjectStartsFromTheDefaults) {
    EXPECT_STREQ(project->SIZESHAPE.c_str(), L"RD2RC");
    EXPECT_EQ(project->SIZEVAL1, 0.08);
    EXPECT_EQ(project->SIZEMAX, 24);
    EXPECT_EQ(project->WIDTH, 12.0);
    EXPECT_EQ(project->DEPTH, 12.0);
    EXPECT_EQ(project->dHangerZ, 120.0);
    EXPECT_STREQ(project->MATERIAL.c_str(), L"GS");
    EXPECT_FALSE(project->bIsMetric);
}

TEST_F(DuctSettings, TheReplyOfTheProductReachesANewDuct) {
    // Integers and reals are both taken for numeric keys. Where the setting is whole, the fraction
    // is cut, not rounded: 30.9 gives SIZEMAX 30 and 2.7 gives ixLayerSystem 2.
    answer(L"'((\"MATERIAL\" . \"FX\") (\"WIDTH\" . 14) (\"DEPTH\" . 10.5) (\"SIZEMAX\" . 30.9) "
           L"(\"ixLayerSystem\" . 2.7) (\"AIRFLOW\" . \"ra\") (\"Z1\" . 110.0) (\"Z2\" . 120.0) "
           L"(\"dHangerSpacing\" . 96) (\"iHangerType\" . 3) (\"SIZEVAL3\" . 5.0) "
           L"(\"UNKNOWN\" . 1.0))");
    // The refresh moves the reply into the project, and the duct is then made from the project, so
    // the order of these two calls matters.
    ASSERT_TRUE(refreshDuctSettings());
    const QvDuctDbInfo duct = makeDuctDbInfoFromSettings();
    EXPECT_EQ(duct.MATERIAL, CString(L"FX"));
    EXPECT_EQ(duct.WIDTH, 14.0);
    EXPECT_EQ(duct.DEPTH, 10.5);
    EXPECT_EQ(duct.SIZEMAX, 30);
    EXPECT_EQ(duct.ixLayerSystem, 2);
    EXPECT_EQ(duct.AIRFLOW, CString(L"ra"));
    EXPECT_EQ(duct.Z1, 110.0);
    EXPECT_EQ(duct.Z2, 120.0);
    EXPECT_EQ(duct.dHangerSpacing, 96.0);
    EXPECT_EQ(duct.iHangerType, 3);
    // The reply offers 5.0, but the key is passed over like "UNKNOWN", and neither makes the
    // refresh fail.
    EXPECT_EQ(duct.SIZEVAL3, 0.0) << "no key sets SIZEVAL3";
    // What the settings do not hold is a new duct's own.
    EXPECT_EQ(duct.FITTING, CString(L" "));
    EXPECT_EQ(duct.CFMDIVERSITY, 1.0);
    EXPECT_EQ(duct.ixDuct, 0);
}

TEST_F(DuctSettings, TheProductsOwnSettingsReachANewDuct) {
    // The loaded product file supplies the settings reply here, so answer() is not called.
    ASSERT_TRUE(lispLoadFile(QV_SOURCE_DIR L"/product/hvac-product.lsp").ok);
    ASSERT_TRUE(refreshDuctSettings());
    const QvDuctDbInfo duct = makeDuctDbInfoFromSettings();
    EXPECT_EQ(duct.WIDTH, 10.0);
    EXPECT_EQ(duct.Z1, 108.0);
    EXPECT_EQ(duct.Z2, 108.0);
    EXPECT_EQ(duct.ixLayerSystem, 1);
    EXPECT_EQ(duct.dHangerSpacing, 96.0);
    EXPECT_EQ(duct.SHAPE, CString(L"rd"));
}

TEST_F(DuctSettings, OneElevationSetsBothAndABadValueIsReadAsAKey) {
    // Z2 follows Z1 when the reply names only Z1. A later "Z2" key still wins, as with 110.0 and
    // 120.0 in the reply test above.
    answer(L"'((\"Z1\" . 96.0))");
    ASSERT_TRUE(refreshDuctSettings());
    EXPECT_EQ(project->Z1, 96.0);
    EXPECT_EQ(project->Z2, 96.0);

    // "WIDTH" refuses the string, which then counts as the key "DEPTH".
    answer(L"'((\"WIDTH\" . \"DEPTH\") 7.0)");
    ASSERT_TRUE(refreshDuctSettings());
    EXPECT_EQ(project->WIDTH, 12.0);
    EXPECT_EQ(project->DEPTH, 7.0);
}

TEST_F(DuctSettings, NoListLeavesTheSettingsAsTheyAre) {
    // A list that begins with nil counts as no list, so the "WIDTH" behind it is not read and 3.0
    // does not arrive.
    for (const wchar_t* reply : {L"nil", L"'(nil \"WIDTH\" 3.0)"}) {
        answer(reply);
        EXPECT_FALSE(refreshDuctSettings()) << CString(reply).GetString();
        EXPECT_EQ(project->WIDTH, 12.0);
    }
    // Lisp keeps functions and variables under one symbol, so this removes the function. The
    // refresh then fails quietly, with nothing on the command line.
    ASSERT_TRUE(lisp(L"(setq duct-getSettings nil)").ok);
    EXPECT_FALSE(refreshDuctSettings());
    EXPECT_EQ(output(), L"");
}

TEST_F(DuctSettings, LongTextsAreCutToTheSettingsSize) {
    answer(L"'((\"SIZESHAPE\" . \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"))");
    ASSERT_TRUE(refreshDuctSettings());
    // Of the 26 letters the first 19 stay, A to S, and the refresh still counts as successful.
    EXPECT_STREQ(project->SIZESHAPE.c_str(), L"ABCDEFGHIJKLMNOPQRS");
}

TEST_F(DuctSettings, RowsAreLoadedAndSavedWithoutTheirPlanPoints) {
    tblDuct* ducts = app->getTblDuct();
    ASSERT_NE(ducts, nullptr);
    ducts->BeginAdd();
    ducts->SetX1(1.0);
    ducts->SetY1(2.0);
    ducts->SetX2(30.0);
    ducts->SetY2(40.0);
    ducts->SetDAMPERTYPE(2);
    ducts->SetDAMPERLOCATION(0.5);
    ducts->SetCFM(400);
    ducts->Update();
    // The key is read after Update, while the table still stands on the added row.
    const long key = ducts->GetixDuct();

    QvDuctDbInfo duct = loadDuctDbInfo(key);
    EXPECT_EQ(duct.ixDuct, key);
    EXPECT_EQ(duct.X2, 30.0);
    // X1 and Y2 are changed along with WIDTH and FITTING to show which columns a save writes: the
    // stored points stay 1.0 and 40.0 while the other two change.
    duct.X1 = 500.0;
    duct.Y2 = 500.0;
    duct.WIDTH = 16.0;
    duct.FITTING = L"WYE";
    duct.CFM = 999;
    ASSERT_TRUE(saveDuctDbInfo(key, duct));
    QvDuctDbInfo stored = loadDuctDbInfo(key);
    EXPECT_EQ(stored.X1, 1.0);
    EXPECT_EQ(stored.Y2, 40.0);
    EXPECT_EQ(stored.WIDTH, 16.0);
    EXPECT_EQ(stored.FITTING, CString(L"WYE"));
    EXPECT_EQ(stored.CFM, 400) << "the flow columns only with their flag";
    // The same record goes in again, now with the flow flag set, and only then does CFM turn from
    // 400 to 999.
    ASSERT_TRUE(saveDuctDbInfoEx(key, duct, true));
    EXPECT_EQ(loadDuctDbInfo(key).CFM, 999);

    ASSERT_TRUE(clearDuctDamper(key));
    ASSERT_TRUE(setDuctSizeFor(key, L"N"));
    stored = loadDuctDbInfo(key);
    EXPECT_EQ(stored.DAMPERTYPE, 0);
    EXPECT_EQ(stored.DAMPERLOCATION, 0.0);
    EXPECT_EQ(stored.SIZEFOR, CString(L"N"));

    // A key no row has.
    EXPECT_EQ(loadDuctDbInfo(key + 100).ixDuct, 0);
    EXPECT_FALSE(saveDuctDbInfo(key + 100, duct));
    EXPECT_FALSE(clearDuctDamper(key + 100));
    EXPECT_FALSE(setDuctSizeFor(key + 100, L"N"));

    // Without the duct table the settings' duct stands in.
    ASSERT_TRUE(lisp(L"(qv_hvac-disconnect)").ok);
    // The row was saved with WIDTH 16.0, so 12.0 shows that the value comes from the settings and
    // not from the row.
    EXPECT_EQ(loadDuctDbInfo(key).WIDTH, 12.0);
    EXPECT_FALSE(saveDuctDbInfo(key, duct));
}

} // namespace
