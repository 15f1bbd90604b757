/*
 * Exercises the document manager from creating, activating and closing documents to opening,
 * renaming and saving them, and checks that the working database, the Lisp namespace, the window
 * caption and the loaded modules keep up. The Documents fixture registers an EventLog before each
 * test and closes whatever is open afterwards, because the manager is shared by the whole process
 * and a leftover document would upset the next test's counts and events. The log joins the
 * notifications into one string, so a single comparison checks both which events came and in what
 * order. Tests clear it just before the step they examine. The later tests write real files under
 * the temporary folder to see what reaches the disk.
 */
#include "apps/acdocman.h"
#include "apps/aceditor.h"
#include "apps/mainframe.h"
#include "db/dbdrawingfile.h"
#include "lisp/engine.h"
#include "rx/rxdict.h"
#include "rx/rxregsvc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Turns each notification into "event name;" text. The strings compared in the tests depend on
// this exact form, so a change to the wording or the separator has to be made in both places.
class EventLog : public AcApDocManagerReactor {
public:
    void documentCreateStarted(AcApDocument* d) override { add(L"createStarted", d); }
    void documentCreated(AcApDocument* d) override { add(L"created", d); }
    void documentToBeDestroyed(AcApDocument* d) override { add(L"toBeDestroyed", d); }
    // Gets a name instead of a pointer because it comes once the document is gone, so it can't go
    // through add(), which reads the name from the document.
    void documentDestroyed(const ACHAR* name) override {
        events += std::wstring(L"destroyed ") + name + L";";
    }
    void documentToBeActivated(AcApDocument* d) override { add(L"toBeActivated", d); }
    void documentActivated(AcApDocument* d) override {
        add(L"activated", d);
        // Taken during the callback, not after newDocument() returns, to show that the working
        // database has already been switched by the time reactors hear of the activation.
        workingDatabaseWhenActivated = acdbHostApplicationServices()->workingDatabase();
    }
    void documentToBeDeactivated(AcApDocument* d) override { add(L"toBeDeactivated", d); }

    std::wstring events;
    AcDbDatabase* workingDatabaseWhenActivated = nullptr;

private:
    void add(const wchar_t* what, AcApDocument* d) {
        events += std::wstring(what) + L" " + d->fileName() + L";";
    }
};

// Remembers just the last completed save. A null database afterwards means that no notification
// arrived.
class SaveLog : public AcEditorReactor {
public:
    void saveComplete(AcDbDatabase* db, const ACHAR* name) override {
        database = db;
        savedAs = name;
    }
    AcDbDatabase* database = nullptr;
    std::wstring savedAs;
};

class Documents : public ::testing::Test {
protected:
    void SetUp() override { acDocManagerPtr()->addReactor(&log); }
    // The documents are closed while the log is still registered, and the log is taken off before
    // the fixture that holds it is destroyed. Otherwise the manager would keep a pointer to a dead
    // reactor.
    void TearDown() override {
        acDocManagerPtr()->closeAllDocuments();
        acDocManagerPtr()->removeReactor(&log);
    }
    EventLog log;
};

TEST_F(Documents, NewDocumentsAreNamedActivatedAndAnnounced) {
    AcApDocument* first = acDocManagerPtr()->newDocument();
    // The activation pair is nested inside the creation pair: "created" comes last, when the
    // document is already the active one.
    EXPECT_EQ(log.events, L"createStarted Drawing1.dwg;toBeActivated Drawing1.dwg;"
                          L"activated Drawing1.dwg;created Drawing1.dwg;");
    EXPECT_EQ(log.workingDatabaseWhenActivated, first->database());
    log.events.clear();

    AcApDocument* second = acDocManagerPtr()->newDocument(L"/projects/a/plan.dwg");
    // With a document already active, its deactivation is announced after "createStarted" and
    // before the newcomer's activation. The file name keeps the full path, while docTitle() gives
    // only the last part, plan.dwg.
    EXPECT_EQ(log.events, L"createStarted /projects/a/plan.dwg;toBeDeactivated Drawing1.dwg;"
                          L"toBeActivated /projects/a/plan.dwg;activated /projects/a/plan.dwg;"
                          L"created /projects/a/plan.dwg;");
    EXPECT_STREQ(second->docTitle(), L"plan.dwg");
    EXPECT_EQ(curDoc(), second);
    EXPECT_EQ(acDocManagerPtr()->mdiActiveDocument(), second);
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), second->database());
    // The reverse lookup from a database to its document has to work for an inactive document too;
    // second is the active one here.
    EXPECT_EQ(acDocManagerPtr()->document(first->database()), first);

    // The caller owns the iterator and deletes it. The documents come in the order they were
    // created, whichever is active.
    AcApDocumentIterator* it = acDocManagerPtr()->newAcApDocumentIterator();
    std::wstring listed;
    for (; !it->done(); it->step()) {
        listed += it->document()->fileName() + std::wstring(L";");
    }
    delete it;
    EXPECT_EQ(listed, L"Drawing1.dwg;/projects/a/plan.dwg;");

    log.events.clear();
    EXPECT_EQ(acDocManagerPtr()->activateDocument(first), Acad::eOk);
    EXPECT_EQ(log.events, L"toBeDeactivated /projects/a/plan.dwg;toBeActivated Drawing1.dwg;"
                          L"activated Drawing1.dwg;");
    log.events.clear();
    EXPECT_EQ(acDocManagerPtr()->activateDocument(first), Acad::eOk); // already active
    // Activating the document that is already active succeeds but notifies nobody, so reactors
    // need not guard against repeated events.
    EXPECT_EQ(log.events, L"");
}

TEST_F(Documents, ClosingTheActiveDocumentActivatesAnother) {
    AcApDocument* first = acDocManagerPtr()->newDocument();
    AcApDocument* second = acDocManagerPtr()->newDocument();
    // Copied while the document exists, since the expected events below need the name after
    // closeDocument() has destroyed it.
    std::wstring secondName = second->fileName();
    log.events.clear();
    EXPECT_EQ(acDocManagerPtr()->closeDocument(second), Acad::eOk);
    // The remaining document becomes active between the two destruction events. A reactor hearing
    // "destroyed" therefore already finds a valid current document.
    EXPECT_EQ(log.events, L"toBeDestroyed " + secondName + L";toBeActivated " + first->fileName() +
                              L";activated " + first->fileName() + L";destroyed " + secondName +
                              L";");
    EXPECT_EQ(curDoc(), first);
    // A document that has been closed is no longer known to the manager, so closing it again is an
    // input error and not a second round of events.
    EXPECT_EQ(acDocManagerPtr()->closeDocument(second), Acad::eInvalidInput);
    acDocManagerPtr()->closeDocument(first);
    EXPECT_EQ(curDoc(), nullptr);
    // Closing the last document must clear the working database as well, or it would still point
    // to the database of a closed document.
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), nullptr);
}

TEST_F(Documents, EachDocumentHasItsOwnLispNamespace) {
    AcApDocument* first = acDocManagerPtr()->newDocument();
    // Evaluates in the namespace of the active document. The new document made next becomes
    // active, so qvMark reads nil there, and the value 1 comes back only when first is activated
    // again.
    ASSERT_TRUE(lispEvaluate(L"(setq qvMark 1)").ok);
    acDocManagerPtr()->newDocument();
    EXPECT_EQ(lispEvaluate(L"qvMark").value, L"nil");
    acDocManagerPtr()->activateDocument(first);
    EXPECT_EQ(lispEvaluate(L"qvMark").value, L"1");
}

TEST_F(Documents, SavedAsRenamesAndTellsTheEditorReactors) {
    SaveLog saves;
    AcEditor* editor = AcEditor::cast(acrxSysRegistry()->at(L"AcEditor"));
    ASSERT_NE(editor, nullptr);
    // The log is a local object, so it has to be removed from the editor before the test ends.
    editor->addReactor(&saves);
    AcApDocument* document = acDocManagerPtr()->newDocument();
    // Checks two effects of one call: the document takes the new name, and the editor's reactors
    // receive saveComplete with that document's database and the same path.
    EXPECT_EQ(acDocManagerPtr()->documentSavedAs(document, L"/work/b/duct.dwg"), Acad::eOk);
    editor->removeReactor(&saves);
    EXPECT_STREQ(document->fileName(), L"/work/b/duct.dwg");
    EXPECT_EQ(saves.database, document->database());
    EXPECT_EQ(saves.savedAs, L"/work/b/duct.dwg");
    EXPECT_EQ(acDocManagerPtr()->documentSavedAs(nullptr, L"x.dwg"), Acad::eInvalidInput);
}

TEST_F(Documents, QuiescentOutsideCommands) {
    AcApDocument* document = acDocManagerPtr()->newDocument();
    EXPECT_TRUE(document->isQuiescent());
    document->beginCommand();
    EXPECT_FALSE(document->isQuiescent());
    document->endCommand();
    EXPECT_TRUE(document->isQuiescent());
}

TEST_F(Documents, CaptionNamesTheDrawingUntilAModuleSetsItsOwn) {
    AcApMainFrame* frame = acedGetAcadFrame();
    acDocManagerPtr()->newDocument(L"/p/first.dwg");
    CString caption;
    frame->GetWindowText(caption);
    // The caption holds the title, not the path. Once SetWindowText() has been called from
    // outside, a new document must leave the text as it is.
    EXPECT_EQ(caption, L"CAD Host - [first.dwg]");
    frame->SetWindowText(L"ZA REDE - CAD Host");
    acDocManagerPtr()->newDocument(L"/p/second.dwg");
    frame->GetWindowText(caption);
    EXPECT_EQ(caption, L"ZA REDE - CAD Host");
    // The fixture doesn't reset the frame, so the test puts the plain title back itself.
    frame->SetWindowText(L"CAD Host");
}

TEST_F(Documents, EveryDocumentLoadReachesTheLoadedModules) {
    fs::path logFile = fs::temp_directory_path() / ("qv_apps_modules_" + std::to_string(getpid()));
    // Set before the module is loaded so that its very first message is logged too. The process
    // number in the file name keeps parallel test runs apart.
    setenv("QV_TEST_PLUGIN_LOG", logFile.c_str(), 1);
    ASSERT_TRUE(acrxLoadModule(L"qv_test_plugin.arx", false));
    acDocManagerPtr()->newDocument();
    AcApDocument* second = acDocManagerPtr()->newDocument();
    acDocManagerPtr()->activateDocument(second); // activation alone is no load
    // The unloading comes before the file is read because it adds the last line of the expected
    // text.
    acrxUnloadAllModules();
    unsetenv("QV_TEST_PLUGIN_LOG");
    std::ifstream in(logFile);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove(logFile);
    // Read in order: one line with 1 from the load, a 3 for each of the two new documents, and one
    // 2 from the unload.
    EXPECT_EQ(text.str(),
              "qv_test_plugin 1\nqv_test_plugin 3\nqv_test_plugin 3\nqv_test_plugin 2\n");
}

} // namespace

namespace {

// Gives a path in a folder of this process and creates the folder if need be. The file itself
// isn't created, which the test of a missing file relies on.
std::wstring scratchPath(const std::string& name) {
    fs::path folder = fs::temp_directory_path() / ("qv-docs-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return (folder / name).wstring();
}

TEST_F(Documents, OpenedDrawingsAreReadSavedAndSavedAs) {
    std::wstring path = scratchPath("opened.dwg");
    std::wstring dxf = scratchPath("opened.dxf");
    {
        AcDbDatabase db;
        // A value that can be recognised after reading. It is changed to 12 later, so each number
        // tells which save a file came from.
        db.setDimscale(48.0);
        ASSERT_EQ(db.saveAs(path.c_str()), Acad::eOk);
    }
    AcApDocument* document = acDocManagerPtr()->openDocument(path.c_str());
    ASSERT_NE(document, nullptr) << acdbDrawingFileMessage();
    EXPECT_EQ(acDocManagerPtr()->curDocument(), document);
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), document->database());
    EXPECT_EQ(document->database()->dimscale(), 48.0);
    EXPECT_NE(log.events.find(L"created " + path), std::wstring::npos);

    document->database()->setDimscale(12.0);
    // The order matters: the first save goes to the path the document was opened from, and
    // saveDocumentAs() then moves the document to the DXF name. Reading 12 and not 48 from the
    // native file proves that the plain save wrote it.
    ASSERT_EQ(acDocManagerPtr()->saveDocument(document), Acad::eOk);
    ASSERT_EQ(acDocManagerPtr()->saveDocumentAs(document, dxf.c_str()), Acad::eOk);
    EXPECT_EQ(document->fileName(), dxf);
    // Closing everything first makes sure that the values checked below come from the files and
    // not from documents still in memory.
    acDocManagerPtr()->closeAllDocuments();

    AcApDocument* native = acDocManagerPtr()->openDocument(path.c_str());
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->database()->dimscale(), 12.0);
    AcApDocument* imported = acDocManagerPtr()->openDocument(dxf.c_str());
    ASSERT_NE(imported, nullptr) << acdbDrawingFileMessage();
    EXPECT_EQ(imported->database()->dimscale(), 12.0);
    EXPECT_EQ(acDocManagerPtr()->documentCount(), 2);
}

TEST_F(Documents, AFileThatCannotBeReadMakesNoDocument) {
    std::wstring path = scratchPath("broken.dwg");
    {
        std::ofstream out(fs::path(path), std::ios::binary);
        // The file ends after nine bytes, so it exists and can be opened but holds no complete
        // drawing.
        out << "QVDRAWG\n\x01";
    }
    Acad::ErrorStatus es = Acad::eOk;
    EXPECT_EQ(acDocManagerPtr()->openDocument(path.c_str(), &es), nullptr);
    EXPECT_NE(es, Acad::eOk);
    EXPECT_EQ(acDocManagerPtr()->documentCount(), 0);
    // rfind with position 0 is a "starts with" test: the message must begin with the path of the
    // file that failed.
    EXPECT_EQ(std::wstring(acdbDrawingFileMessage()).rfind(path, 0), 0u);
    EXPECT_EQ(acDocManagerPtr()->openDocument(scratchPath("missing.dwg").c_str(), &es), nullptr);
    EXPECT_EQ(es, Acad::eFileNotFound);
}

TEST_F(Documents, ANewDrawingNeverReplacesAFileItDidNotRead) {
    std::wstring path = scratchPath("someone-elses.dwg");
    {
        std::ofstream out{fs::path(path)};
        out << "keep me";
    }
    AcApDocument* document = acDocManagerPtr()->newDocument(path.c_str());
    // The document only carries the name of this file and never read it, so saving must be refused
    // and the text on disk must survive.
    EXPECT_EQ(acDocManagerPtr()->saveDocument(document), Acad::eFileAccessErr);
    EXPECT_NE(std::wstring(acdbDrawingFileMessage()).find(L"is not replaced"), std::wstring::npos);
    std::ifstream in{fs::path(path)};
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "keep me");
    // Once saved under a name of its own, saving goes there.
    std::wstring own = scratchPath("own.dwg");
    // Makes the save below independent of a file that an earlier run may have left.
    fs::remove(fs::path(own));
    ASSERT_EQ(acDocManagerPtr()->saveDocumentAs(document, own.c_str()), Acad::eOk);
    EXPECT_EQ(acDocManagerPtr()->saveDocument(document), Acad::eOk);
    EXPECT_EQ(acDocManagerPtr()->saveDocument(nullptr), Acad::eInvalidInput);
}

} // namespace
