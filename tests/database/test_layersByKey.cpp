// Layers and text styles named by key: made in the drawing from the project database's rows,
// through qv_hvac-getLayer as the product calls it and through the application object.
#include "shell/projectFixture.h"

#include "database/CDBConnection.h"
#include "db/dbsymtb.h"
#include "shell/drawingUtils.h"

namespace {

// Fixture with a drawing inside a project folder whose database is already connected, so a test
// can change rows through execute and then ask for layers. SetUp ends by emptying the printed
// output, since output() hands over what was printed since its last call; each test then sees only
// its own messages.
class LayersByKey : public ModuleWithDocuments {
protected:
    void SetUp() override {
        ModuleWithDocuments::SetUp();
        open(folder("job", true) + "/plan.dwg");
        // The first call connects the project.
        ASSERT_TRUE(lisp(L"(qv_hvac-getLayer \"ROOM OUTLINES\" nil)").ok);
        ASSERT_NE(app->getTblLayerKey(), nullptr);
        output();
    }
    // A fatal assertion in a helper leaves only the helper. The test that called it goes on, so a
    // failed statement shows up as this failure and probably as later ones too.
    void execute(const wchar_t* sql) {
        ASSERT_TRUE(app->getCurrentConnection()->ExecuteSQL(sql)) << qvfmt::narrow(sql);
    }
    // Returns the layer open in the given mode, or null if the drawing has none of that name. The
    // caller must close what it gets. The table is opened for reading only and closed on both
    // paths, because the record stays open independently of it.
    static AcDbLayerTableRecord* openLayer(const wchar_t* name, AcDb::OpenMode mode) {
        AcDbLayerTable* layers = nullptr;
        AcDbLayerTableRecord* layer = nullptr;
        if (currentDatabase()->getLayerTable(layers, AcDb::kForRead) != Acad::eOk) {
            return nullptr;
        }
        if (layers->getAt(name, layer, mode) != Acad::eOk) {
            layer = nullptr;
        }
        layers->close();
        return layer;
    }
    // A layer row and a key of no layer system for it.
    void addLayerRow(int ixLayer, const std::wstring& columns, const std::wstring& values,
                     const std::wstring& key) {
        // Columns and values are comma-separated lists that must match in number and order, with
        // text values already quoted. The -1 in bPlot makes the layer plottable.
        execute((L"INSERT INTO tblLayer (ixLayer, bRGBColor, bPlot, " + columns + L") VALUES (" +
                 std::to_wstring(ixLayer) + L", 0, -1, " + values + L")")
                    .c_str());
        execute((L"INSERT INTO tblLayerKey (ixLayer, sKey) VALUES (" + std::to_wstring(ixLayer) +
                 L", \"" + key + L"\")")
                    .c_str());
    }
    static std::wstring layerOf(const std::wstring& key) {
        // The value is the printed form of the Lisp answer: a text keeps its quotation marks, and
        // nil comes without them. Expected names are therefore written with escaped quotes.
        return lisp(L"(qv_hvac-getLayer \"" + key + L"\" nil)").value;
    }
};

TEST_F(LayersByKey, TheCentreLineOfALayerSystemIsMadeAsItsRowSays) {
    // The layer must be absent at first, so that the one found later was surely made by the call.
    ASSERT_EQ(openLayer(L"M-DUCT-SUPPLY-CENTERLINE", AcDb::kForRead), nullptr);
    LispOutcome answer = lisp(L"(qv_hvac-getLayer \"DUCTWORK CENTERLINE: SUPPLY\" 1)");
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value, L"\"M-DUCT-SUPPLY-CENTERLINE\"");
    EXPECT_EQ(output(), L"");
    AcDbLayerTableRecord* layer = openLayer(L"M-DUCT-SUPPLY-CENTERLINE", AcDb::kForRead);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->colorIndex(), 5);
    EXPECT_FALSE(layer->isPlottable());
    // Lineweights count in hundredths of a millimetre, so 25 is 0.25 mm.
    EXPECT_EQ(layer->lineWeight(), 25);
    EXPECT_FALSE(layer->isLocked());
    // CONTINUOUS is never looked up: the new layer keeps the default linetype.
    EXPECT_EQ(layer->linetypeObjectId(), AcDbLayerTableRecord().linetypeObjectId());
    layer->close();
}

// The search has two steps, the key itself and then the DEFAULT row of the same system. Without a
// system, ROOM OUTLINES has a row of its own, while an unknown key ends at M-HVAC. The fallback is
// silent, so nothing is printed.
TEST_F(LayersByKey, KeysFallBackToTheirSystemsDefaultRow) {
    // Layer system 1 lists no room outlines; its DEFAULT row stands in.
    EXPECT_EQ(lisp(L"(qv_hvac-getLayer \"ROOM OUTLINES\" 1)").value, L"\"M-HVAC\"");
    EXPECT_EQ(layerOf(L"ROOM OUTLINES"), L"\"M-ROOM-OUTLINE\"");
    EXPECT_EQ(layerOf(L"NO SUCH KEY"), L"\"M-HVAC\"");
    EXPECT_EQ(output(), L"");
}

TEST_F(LayersByKey, AKeyTheDatabaseLacksIsPrintedAndAnswersNil) {
    // System 7 has no DEFAULT row to fall back on either. The Lisp call itself still succeeds: the
    // failure shows as nil and a printed line, not as a Lisp error.
    LispOutcome answer = lisp(L"(qv_hvac-getLayer \"NO SUCH KEY\" 7)");
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value, L"nil");
    EXPECT_EQ(output(), L"\nLayer key NO SUCH KEY:7 does not exist in the database.");

    // Without a layer system the key is sought in system 0, whatever number is passed.
    execute(L"DELETE FROM tblLayerKey WHERE sKey = \"DEFAULT\"");
    AcDbObjectId id;
    EXPECT_FALSE(app->ensureLayer(L"NO SUCH KEY", id, false, 7));
    EXPECT_EQ(output(), L"\nLayer key NO SUCH KEY:0 does not exist in the database.");

    // Here the key exists but points to layer 99, which has no row in tblLayer. That is the second
    // way to fail, and it has its own message.
    execute(L"INSERT INTO tblLayerKey (ixLayer, sKey) VALUES (99, \"LOST LAYER\")");
    EXPECT_EQ(layerOf(L"LOST LAYER"), L"nil");
    EXPECT_EQ(output(),
              L"\nLayer corresponding to layer key LOST LAYER:0 does not exist in the database.");
}

// The argument must be present and be nil or a number, and the real 1.0 serves as system 1. T, a
// text or a missing argument answers nil, as does a key that is no text. These refusals print
// nothing, unlike a key the database lacks.
TEST_F(LayersByKey, TheSecondArgumentIsASystemOrNil) {
    struct Case {
        const wchar_t* call;
        const wchar_t* answer;
    } cases[] = {
        {L"(qv_hvac-getLayer \"ROOM OUTLINES\" nil)", L"\"M-ROOM-OUTLINE\""},
        {L"(qv_hvac-getLayer \"ROOM OUTLINES\" T)", L"nil"},
        {L"(qv_hvac-getLayer \"ROOM OUTLINES\")", L"nil"},
        {L"(qv_hvac-getLayer \"ROOM OUTLINES\" \"1\")", L"nil"},
        {L"(qv_hvac-getLayer \"DUCTWORK CENTERLINE: RETURN\" 1.0)",
         L"\"M-DUCT-RETURN-CENTERLINE\""},
        {L"(qv_hvac-getLayer 1 1)", L"nil"},
    };
    for (const Case& c : cases) {
        LispOutcome answer = lisp(c.call);
        EXPECT_TRUE(answer.ok) << qvfmt::narrow(c.call) << qvfmt::narrow(answer.error);
        EXPECT_EQ(answer.value, c.answer) << qvfmt::narrow(c.call);
    }
    EXPECT_EQ(output(), L"");
}

TEST_F(LayersByKey, AnExistingLayerIsUnlockedAndKeepsItsLook) {
    // The layer bears the name that the ROOM LEADER row gives, so the call finds it instead of
    // making one. Locked, colour 30 and 0.50 mm are set beforehand to show which properties the
    // call touches: only the lock.
    auto* mine = new AcDbLayerTableRecord();
    mine->setName(L"M-ROOM-LEADER");
    mine->setColorIndex(30);
    mine->setIsLocked(true);
    mine->setLineWeight(AcDb::kLnWt050);
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(currentDatabase()->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(layers->add(mine), Acad::eOk);
    mine->close();
    layers->close();

    EXPECT_EQ(layerOf(L"ROOM LEADER"), L"\"M-ROOM-LEADER\"");
    AcDbLayerTableRecord* layer = openLayer(L"M-ROOM-LEADER", AcDb::kForRead);
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->isLocked());
    EXPECT_EQ(layer->colorIndex(), 30);
    EXPECT_EQ(layer->lineWeight(), AcDb::kLnWt050);
    layer->close();
}

TEST_F(LayersByKey, LinetypeLineweightAndPlotStyleOfANewLayer) {
    auto* dashed = new AcDbLinetypeTableRecord();
    dashed->setName(L"DASHED");
    AcDbLinetypeTable* linetypes = nullptr;
    ASSERT_EQ(currentDatabase()->getLinetypeTable(linetypes, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId dashedId;
    // Adding hands the record to the drawing but leaves it open, so it still has to be closed
    // here, before the product code looks the linetype up.
    ASSERT_EQ(linetypes->add(dashedId, dashed), Acad::eOk);
    dashed->close();
    linetypes->close();

    // Three rows for three paths: a linetype the drawing has, one it lacks, and CONTINUOUS with no
    // lineweight at all. The text "  35mm" shows that leading blanks and the unit after the number
    // are skipped, giving 35.
    addLayerRow(20, L"sName, sLinetype, sLineweight, sPlotstyle",
                L"\"L-DASHED\", \"dashed\", "
                L"\"  35mm\", \"Thin\"",
                L"K DASHED");
    addLayerRow(21, L"sName, sLinetype, sLineweight", L"\"L-HIDDEN\", \"HIDDEN\", \"\"",
                L"K HIDDEN");
    addLayerRow(22, L"sName, sLinetype, iColor", L"\"L-PLAIN\", \"CONTINUOUS\", 3", L"K PLAIN");

    EXPECT_EQ(layerOf(L"K DASHED"), L"\"L-DASHED\"");
    EXPECT_EQ(layerOf(L"K HIDDEN"), L"\"L-HIDDEN\"");
    EXPECT_EQ(layerOf(L"K PLAIN"), L"\"L-PLAIN\"");
    // The defaults are read from fresh records instead of being written as numbers, so the checks
    // compare with whatever an untouched layer has.
    const AcDb::LineWeight byDefault = AcDbLayerTableRecord().lineWeight();
    const AcDbObjectId defaultLinetype = AcDbLayerTableRecord().linetypeObjectId();

    AcDbLayerTableRecord* layer = openLayer(L"L-DASHED", AcDb::kForRead);
    ASSERT_NE(layer, nullptr);
    // The linetype is upper-cased before the drawing is asked for it.
    EXPECT_EQ(layer->linetypeObjectId(), dashedId);
    EXPECT_EQ(layer->lineWeight(), 35);
    EXPECT_EQ(std::wstring(layer->plotStyleName()), L"Thin");
    EXPECT_TRUE(layer->isPlottable());
    layer->close();

    // A linetype the drawing lacks and an empty lineweight leave the defaults.
    layer = openLayer(L"L-HIDDEN", AcDb::kForRead);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->linetypeObjectId(), defaultLinetype);
    EXPECT_EQ(layer->lineWeight(), byDefault);
    EXPECT_EQ(std::wstring(layer->plotStyleName()), L"Normal");
    layer->close();

    layer = openLayer(L"L-PLAIN", AcDb::kForRead);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->colorIndex(), 3);
    EXPECT_EQ(layer->lineWeight(), byDefault);
    layer->close();
}

TEST_F(LayersByKey, ALayerNameTheDrawingCannotHoldMakesNoLayer) {
    // A colon is not allowed in a layer name, so the row is found but the drawing refuses the
    // name. The caller gets nil, and no half-made layer remains.
    addLayerRow(30, L"sName, sLinetype", L"\"BAD:NAME\", \"CONTINUOUS\"", L"K BAD");
    EXPECT_EQ(layerOf(L"K BAD"), L"nil");
    EXPECT_EQ(openLayer(L"BAD:NAME", AcDb::kForRead), nullptr);
}

TEST_F(LayersByKey, TextStylesByKeyWithTheDimensionScale) {
    ASSERT_EQ(currentDatabase()->setDimscale(48.0), Acad::eOk);
    AcDbObjectId styleId;
    double height = 0.0;
    ASSERT_TRUE(app->ensureTextStyle(L"ROOM LABELS", styleId, height));
    // The row's height of 0.125 is multiplied by the drawing's dimension scale: 0.125 * 48 = 6.
    EXPECT_DOUBLE_EQ(height, 0.125 * 48.0);
    AcDbTextStyleTableRecord* style = nullptr;
    ASSERT_EQ(acdbOpenObject(style, styleId, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(std::wstring(style->name()), L"SIMPLEX");
    EXPECT_EQ(std::wstring(style->fileName()), L"SIMPLEX.shx");
    // The height goes to the caller, not into the style.
    EXPECT_EQ(style->textSize(), 0.0);
    style->close();

    // A second key of the same style finds it.
    execute(L"INSERT INTO tblTextStyle (sKey, sStyleName, dHeight) VALUES (\"NOTES\", Null, 0.1)");
    AcDbObjectId again;
    ASSERT_TRUE(app->ensureTextStyle(L"NOTES", again, height));
    EXPECT_EQ(again, styleId);
    EXPECT_DOUBLE_EQ(height, 4.8);
}

// ensureTextStyle succeeds in every case here and always delivers a usable height. A key without a
// row gets Standard, not the style of the DEFAULT row; layers differ, since there an unknown key
// takes the DEFAULT row.
TEST_F(LayersByKey, TextStyleFallbacks) {
    execute(L"INSERT INTO tblTextStyle (sKey, sStyleName, dHeight) VALUES (\"EMPTY\", \" \", 0)");
    execute(L"INSERT INTO tblTextStyle (sKey, sStyleName, dHeight) VALUES (\"NO HEIGHT\", "
            L"\"ROMANS\", Null)");
    struct Case {
        const wchar_t* key;
        // The 5.0 passed in for the first two cases differs from every expected height, so a
        // result of 0.1 proves that the row's value, or its substitute, replaced the caller's.
        double heightIn;
        const wchar_t* style;
        double height;
    } cases[] = {
        // Not null but empty: Standard, and a zero height becomes 0.1.
        {L"EMPTY", 5.0, L"Standard", 0.1},
        // The DEFAULT row fills the null height.
        {L"NO HEIGHT", 5.0, L"ROMANS", 0.1},
        // A key without a row keeps the caller's height.
        {L"NO SUCH KEY", 0.25, L"Standard", 0.25},
        {L"NO SUCH KEY", 0.0, L"Standard", 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qvfmt::narrow(c.key));
        AcDbObjectId styleId;
        double height = c.heightIn;
        ASSERT_TRUE(app->ensureTextStyle(c.key, styleId, height));
        EXPECT_DOUBLE_EQ(height, c.height);
        AcDbTextStyleTableRecord* style = nullptr;
        ASSERT_EQ(acdbOpenObject(style, styleId, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(std::wstring(style->name()), c.style);
        style->close();
    }
}

// Built on the base fixture, because the SetUp of LayersByKey would already fail without a
// connection. The Lisp call tries to connect and prints why it could not. The direct calls on the
// application object just answer false and print nothing, and the table pointers stay null.
TEST_F(ModuleWithDocuments, LayersAndStylesNeedAConnectedProject) {
    open(folder("nothing", false) + "/plan.dwg");
    output();
    EXPECT_EQ(lisp(L"(qv_hvac-getLayer \"ROOM OUTLINES\" nil)").value, L"nil");
    EXPECT_EQ(output(), L"\nError finding the HVAC database.\nCannot connect to the HVAC database "
                        L"(Connection Error Code 1).");
    AcDbObjectId id;
    double height = 1.0;
    EXPECT_FALSE(app->ensureLayer(L"ROOM OUTLINES", id, false, 0));
    EXPECT_FALSE(app->ensureTextStyle(L"ROOM LABELS", id, height));
    EXPECT_EQ(output(), L"");
    EXPECT_EQ(app->getTblLayer(), nullptr);
    EXPECT_EQ(app->getTblTextStyle(), nullptr);
}

} // namespace
