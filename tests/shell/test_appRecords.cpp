// The application object's drawing and project records as the host's documents open,
// activate, close and are saved under new names, and the module functions that work on them.
#include "projectFixture.h"

#include "apps/aceditor.h"
#include "database/CDBConnection.h"
#include "database/tblDiffS.h"
#include "database/tblDuct.h"
#include "database/tblGlobal.h"
#include "db/dbsymtb.h"
#include "lisp/adslib.h"
#include "shell/reactors.h"

namespace {

int toDoCalls = 0;
int countToDo() {
    ++toDoCalls;
    acedRetNil();
    return RSRSLT;
}

CString projectFolder(const qvPerDocData* record) {
    return record && record->pProject ? record->pProject->sFolder : CString(L"<none>");
}

TEST_F(ModuleWithDocuments, DrawingsOfOneFolderShareOneCountedProject) {
    const std::string jobs = folder("jobs", true);
    AcApDocument* first = open(jobs + "/first.dwg");
    AcApDocument* second = open(jobs + "/second.dwg");
    ASSERT_EQ(app->lstProjectData.GetCount(), 1);
    qvPerProjectData* project = app->lstProjectData.GetHead();
    EXPECT_EQ(project->nRefCount, 2);
    EXPECT_EQ(project->sFolder, CString(qvfmt::widen(jobs).c_str()));
    EXPECT_EQ(app->getCurrentDocData()->sPath, CString(qvfmt::widen(jobs + "/second.dwg").c_str()));

    // Both drawings reach the same open database.
    output();
    ASSERT_TRUE(lisp(L"(c:checkqv)").ok);
    EXPECT_EQ(output(), L"\nDocument list\n" + qvfmt::widen(jobs) + L"/second.dwg\n" +
                            qvfmt::widen(jobs) + L"/first.dwg\nProject list\n" +
                            qvfmt::widen(jobs));
    CDBConnection* connection = app->getCurrentConnection();
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(connection->IsConnected());
    acDocManagerPtr()->activateDocument(first);
    EXPECT_EQ(app->getCurrentDocData()->sTitle, CString(L"first.dwg"));
    EXPECT_EQ(app->getCurrentConnection(), connection);
    EXPECT_EQ(app->lstProjectData.GetCount(), 1);

    // Closing one keeps the project and its database; closing both removes it.
    acDocManagerPtr()->closeDocument(second);
    ASSERT_EQ(app->lstProjectData.GetCount(), 1);
    EXPECT_EQ(project->nRefCount, 1);
    EXPECT_TRUE(project->isConnected());
    acDocManagerPtr()->closeDocument(first);
    EXPECT_EQ(app->lstProjectData.GetCount(), 0);
    EXPECT_EQ(app->lstDocData.GetCount(), 0);
    EXPECT_EQ(app->getCurrentDocData(), nullptr);
    EXPECT_EQ(app->getTblDuct(), nullptr);
}

TEST_F(ModuleWithDocuments, ANewDrawingBecomesTheHeadAndAnUnknownOneIsRegisteredOnActivation) {
    const std::string jobs = folder("jobs", false);
    AcApDocument* first = open(jobs + "/first.dwg");
    open(jobs + "/second.dwg");
    EXPECT_FALSE(app->bCreatingDocument);
    EXPECT_EQ(app->getCurrentDocData()->sTitle, CString(L"second.dwg"));
    // A drawing the records lost track of comes back when it is activated.
    app->removeDocument(CString(first->fileName()));
    ASSERT_EQ(app->lstDocData.GetCount(), 1);
    acDocManagerPtr()->activateDocument(first);
    EXPECT_EQ(app->lstDocData.GetCount(), 2);
    EXPECT_EQ(app->getCurrentDocData()->sTitle, CString(L"first.dwg"));
    EXPECT_EQ(app->getCurrentDocData()->pDatabase, first->database());
    EXPECT_EQ(app->lstProjectData.GetHead()->nRefCount, 2);
}

TEST_F(ModuleWithDocuments, PathsAreComparedWithCaseAndTitlesFollowTheLastSeparator) {
    app->addOrActivate(L"/Jobs/A/plan.dwg", nullptr);
    app->addOrActivate(L"/Jobs/A/PLAN.dwg", nullptr);
    app->addOrActivate(L"/jobs/a/plan.dwg", nullptr);
    EXPECT_EQ(app->lstDocData.GetCount(), 3);
    EXPECT_EQ(app->lstProjectData.GetCount(), 2);

    struct Case {
        const wchar_t* path;
        const wchar_t* title;
        const wchar_t* folder;
    };
    const Case cases[] = {
        {L"C:\\jobs\\b/x\\plan.dwg", L"plan.dwg", L"C:\\jobs\\b/x"},
        {L"/jobs/c/roof.dwg", L"roof.dwg", L"/jobs/c"},
        {L"Drawing7.dwg", L"", L""},
    };
    for (const Case& c : cases) {
        app->addOrActivate(c.path, nullptr);
        EXPECT_EQ(app->getCurrentDocData()->sTitle, CString(c.title))
            << CString(c.path).GetString();
        EXPECT_EQ(projectFolder(app->getCurrentDocData()), CString(c.folder));
    }
    // Activating a known drawing swaps it with the head; the projects stay as they are.
    const int projects = app->lstProjectData.GetCount();
    app->addOrActivate(L"/Jobs/A/PLAN.dwg", nullptr);
    EXPECT_EQ(app->getCurrentDocData()->sPath, CString(L"/Jobs/A/PLAN.dwg"));
    EXPECT_EQ(app->lstDocData.GetCount(), 6);
    EXPECT_EQ(app->lstProjectData.GetCount(), projects);
    EXPECT_TRUE(app->removeDocument(L"/not/known.dwg"));
    EXPECT_EQ(app->lstDocData.GetCount(), 6);
}

TEST(DrawingRecord, AlignmentConversionsWaitForAnAlignmentPoint) {
    qvPerDocData record;
    const AcGePoint3d point(10.0, 5.0, 7.0);
    EXPECT_TRUE(record.toAlignment(point).isEqualTo(point));
    EXPECT_FALSE(record.checkAlignmentPoint(false));

    record.bAlignmentSet = true;
    record.ptAlignment.set(10.0, 0.0);
    record.dAlignmentAngle = 3.14159265358979 / 2.0;
    // Five units straight up from the alignment point lie along its x axis.
    const AcGePoint3d aligned = record.toAlignment(point);
    EXPECT_NEAR(aligned.x, 5.0, 1e-9);
    EXPECT_NEAR(aligned.y, 0.0, 1e-9);
    EXPECT_EQ(aligned.z, 7.0);
    EXPECT_TRUE(record.fromAlignment(aligned).isEqualTo(point));
    const AcGePoint2d back = record.fromAlignment(AcGePoint2d(0.0, 2.0));
    EXPECT_NEAR(back.x, 8.0, 1e-9);
    EXPECT_NEAR(back.y, 0.0, 1e-9);
}

TEST_F(ModuleWithDocuments, SaveAsMovesTheDrawingToTheProjectOfItsNewFolder) {
    const std::string jobs = folder("jobs", true);
    const std::string other = folder("other", true);
    AcApDocument* plan = open(jobs + "/plan.dwg");
    AcApDocument* roof = open(jobs + "/roof.dwg");
    ASSERT_TRUE(lisp(L"(c:checkqv)").ok);
    ASSERT_NE(app->getCurrentConnection(), nullptr);

    // Under its own name nothing changes.
    acDocManagerPtr()->documentSavedAs(roof, qvfmt::widen(jobs + "/roof.dwg").c_str());
    EXPECT_EQ(app->lstDocData.GetCount(), 2);
    EXPECT_EQ(app->lstProjectData.GetHead()->nRefCount, 2);

    acDocManagerPtr()->documentSavedAs(roof, qvfmt::widen(other + "/roof.dwg").c_str());
    EXPECT_EQ(app->getCurrentDocData()->sPath, CString(qvfmt::widen(other + "/roof.dwg").c_str()));
    EXPECT_EQ(projectFolder(app->getCurrentDocData()), CString(qvfmt::widen(other).c_str()));
    EXPECT_EQ(app->lstProjectData.GetCount(), 2);
    // The other project's database is the one that the drawing reaches now.
    output();
    ASSERT_TRUE(lisp(L"(c:checkqv)").ok);
    EXPECT_EQ(app->getCurrentConnection()->GetDatabaseName(),
              CString(qvfmt::widen(other + "/qv_hvac.qv").c_str()));

    // The last drawing of a folder leaving it takes the folder's project with it.
    acDocManagerPtr()->activateDocument(plan);
    acDocManagerPtr()->documentSavedAs(plan, qvfmt::widen(other + "/plan.dwg").c_str());
    ASSERT_EQ(app->lstProjectData.GetCount(), 1);
    EXPECT_EQ(app->lstProjectData.GetHead()->nRefCount, 2);

    // A save of a drawing that is not the current one is not the current drawing's concern.
    acedEditor()->fireSaveComplete(roof->database(), qvfmt::widen(jobs + "/elsewhere.dwg").c_str());
    EXPECT_EQ(app->lstDocData.GetCount(), 2);
    EXPECT_EQ(app->lstProjectData.GetCount(), 1);
}

TEST_F(ModuleWithDocuments, ActivationRunsTheProductsToDoWhileTheFlagIsOn) {
    lispDefineHostFunction(L"c:qv_hvac-doToDo", countToDo);
    AcApDocument* first = open(folder("a", false) + "/first.dwg");
    AcApDocument* second = open(folder("a", false) + "/second.dwg");
    toDoCalls = 0;
    acDocManagerPtr()->activateDocument(first);
    EXPECT_EQ(toDoCalls, 1);

    struct Step {
        const wchar_t* call;
        int callsAfterActivation;
    };
    const Step steps[] = {
        {L"(qv_hvac-setDoDocumentActivated nil)", 0}, {L"(qv_hvac-setDoDocumentActivated)", 0},
        {L"(qv_hvac-setDoDocumentActivated 7)", 1},   {L"(qv_hvac-setDoDocumentActivated)", 1},
        {L"(qv_hvac-setDoDocumentActivated T)", 1},
    };
    AcApDocument* next = second;
    for (const Step& step : steps) {
        LispOutcome outcome = lisp(step.call);
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.value, L"nil");
        toDoCalls = 0;
        acDocManagerPtr()->activateDocument(next);
        EXPECT_EQ(toDoCalls, step.callsAfterActivation) << CString(step.call).GetString();
        next = next == second ? first : second;
    }
}

TEST_F(ModuleWithDocuments, MetricFlagAndDisconnectWorkOnTheCurrentProject) {
    const std::string jobs = folder("jobs", true);
    open(jobs + "/plan.dwg");
    output();
    EXPECT_EQ(lisp(L"(qv_hvac-setIsMetric T)").value, L"nil");
    hvacPerProjectData* project = currentProject();
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->bIsMetric);
    EXPECT_TRUE(project->isConnected());

    // The diffuser sizes of the schedule come out in millimetres.
    tblDiffS* schedule = app->getTblDiffS();
    ASSERT_NE(schedule, nullptr);
    schedule->BeginAdd();
    schedule->SetCALLOUT(L"A");
    schedule->SetWIDTH(-24.0);
    schedule->SetNECK(10.0);
    schedule->Update();
    const long key = schedule->GetixDiffS();
    ASSERT_TRUE(schedule->Seek(key));
    EXPECT_DOUBLE_EQ(schedule->GetWIDTHDrawingUnits(), 24.0 * 25.4);
    EXPECT_DOUBLE_EQ(schedule->GetNECKDrawingUnits(), 254.0);
    EXPECT_EQ(lisp(L"(qv_hvac-setIsMetric nil)").value, L"nil");
    EXPECT_FALSE(project->bIsMetric);
    EXPECT_DOUBLE_EQ(schedule->GetWIDTHDrawingUnits(), 24.0);

    // Without its flag the call fails and the flag stays.
    ASSERT_TRUE(lisp(L"(qv_hvac-setIsMetric T)").ok);
    EXPECT_FALSE(lisp(L"(qv_hvac-setIsMetric)").ok);
    EXPECT_TRUE(output().starts_with(L"\nWrong type of arguments passed.\n"));
    EXPECT_TRUE(project->bIsMetric);

    // Disconnecting releases the records, resets the settings and closes the database.
    project->MATERIAL = L"FX";
    EXPECT_EQ(lisp(L"(qv_hvac-disconnect)").value, L"nil");
    EXPECT_FALSE(project->bIsMetric);
    EXPECT_STREQ(project->MATERIAL.c_str(), L"GS");
    EXPECT_EQ(project->pConnection, nullptr);
    EXPECT_EQ(app->getTblDuct(), nullptr);
    EXPECT_EQ(app->getTblGlobal(), nullptr);

    // The next function that needs the project connects it again, with new record objects.
    ASSERT_TRUE(lisp(L"(qv_hvac-setIsMetric T)").ok);
    EXPECT_TRUE(project->isConnected());
    ASSERT_NE(app->getTblDiffS(), nullptr);
    ASSERT_TRUE(app->getTblDiffS()->Seek(key));
    EXPECT_DOUBLE_EQ(app->getTblDiffS()->GetWIDTHDrawingUnits(), 24.0 * 25.4);
}

TEST_F(ModuleWithDocuments, RecordObjectsAreMadeOncePerConnection) {
    const std::string jobs = folder("jobs", true);
    open(jobs + "/plan.dwg");
    hvacPerProjectData* project = currentProject();
    ASSERT_TRUE(app->getCurrentDocData()->connect(true));
    tblDuct* ducts = project->pTblDuct;
    tblGlobal* options = project->pTblGlobal;
    ASSERT_NE(ducts, nullptr);
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(project->createRecords(false));
    EXPECT_TRUE(app->getCurrentDocData()->connect(true));
    EXPECT_EQ(project->pTblDuct, ducts);
    EXPECT_EQ(project->pTblGlobal, options);
    EXPECT_EQ(app->getTblDuct(), ducts);
    EXPECT_EQ(app->getTblGlobal(), options);
    // Connecting a connected project again answers false and keeps the connection.
    CDBConnection* connection = project->pConnection;
    EXPECT_FALSE(project->connect(kModuleKey, true));
    EXPECT_EQ(project->pConnection, connection);
    // Found by its database's path in any case.
    EXPECT_EQ(app->findConnectionByPath(connection->GetDatabaseName().MakeLower()), connection);
    EXPECT_EQ(app->findConnectionByPath(connection->GetDatabaseName() + L"x"), nullptr);
}

TEST_F(ModuleWithDocuments, DisconnectWithoutADrawingDoesNothing) {
    registerLispFunctions();
    output();
    LispOutcome outcome = lisp(L"(qv_hvac-disconnect)");
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.value, L"nil");
    EXPECT_EQ(output(), L"");
}

// A drawing whose model space carries the module's project mark connects its project as
// soon as the project record is made.
void markAsProjectDrawing(AcDbDatabase* database, const wchar_t* value) {
    AcDbRegAppTable* apps = nullptr;
    ASSERT_EQ(database->getRegAppTable(apps, AcDb::kForWrite), Acad::eOk);
    auto* name = new AcDbRegAppTableRecord;
    name->setName(L"VELLORAN");
    ASSERT_EQ(apps->add(name), Acad::eOk);
    name->close();
    apps->close();
    AcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(database->getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* modelSpace = nullptr;
    ASSERT_EQ(blocks->getAt(ACDB_MODEL_SPACE, modelSpace, AcDb::kForWrite), Acad::eOk);
    resbuf* mark =
        acutBuildList(AcDb::kDxfRegAppName, L"VELLORAN", AcDb::kDxfXdAsciiString, L"OTHER_KEY",
                      AcDb::kDxfXdAsciiString, L"QV_HVAC", AcDb::kDxfXdAsciiString, L"QV_HVAC",
                      AcDb::kDxfXdAsciiString, value, 0);
    EXPECT_EQ(modelSpace->setXData(mark), Acad::eOk);
    acutRelRb(mark);
    modelSpace->close();
    blocks->close();
}

TEST_F(ModuleWithDocuments, AMarkedDrawingConnectsANewProjectAtOnce) {
    const std::string jobs = folder("jobs", true);
    const std::string empty = folder("empty", false);
    struct Case {
        const wchar_t* mark;
        const std::string* projectFolder;
        bool connected;
    };
    const Case cases[] = {
        {L"YES", &jobs, true},
        {L"yes", &jobs, false},
        {L"NO", &jobs, false},
        // An eager connect that finds no database prints nothing.
        {L"YES", &empty, false},
    };
    for (const Case& c : cases) {
        AcApDocument* current = open(root + "/plan.dwg");
        markAsProjectDrawing(current->database(), c.mark);
        output();
        // The mark is read from the current drawing, whichever drawing the record is for.
        qvPerProjectData* project =
            createProjectData(CString(qvfmt::widen(*c.projectFolder).c_str()));
        EXPECT_EQ(project->isConnected(), c.connected) << CString(c.mark).GetString();
        EXPECT_EQ(project->pTblGlobal != nullptr, c.connected);
        EXPECT_EQ(project->sFolder, CString(qvfmt::widen(*c.projectFolder).c_str()));
        EXPECT_EQ(output(), L"");
        deleteProjectData(project);
        acDocManagerPtr()->closeDocument(current);
    }
    // Unmarked, the project waits for the first function that needs it, which says why it
    // cannot connect.
    open(empty + "/plan.dwg");
    output();
    EXPECT_FALSE(currentProject()->isConnected());
    EXPECT_FALSE(app->getCurrentDocData()->connect(true));
    EXPECT_EQ(output(), L"\nError finding the HVAC database."
                        L"\nCannot connect to the HVAC database (Connection Error Code 1).");
}

} // namespace
