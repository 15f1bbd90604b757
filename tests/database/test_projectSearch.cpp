// Finding a folder's project database by name, and connecting a project to it: the repair
// road through the product's compactDatabase, the read-only fallback, and what is printed.
#include "test_recordsFixture.h"

#include "dao/daofaults.h"
#include "ed/transcript.h"
#include "lisp/adslib.h"
#include "lisp/engine.h"
#include "shell/errorReports.h"
#include "shell/hvacProject.h"

#include <sqlite3.h>

#include <fstream>

namespace {

// Each call consumes what it returns, so a comparison with an empty text means that nothing was
// printed since the previous call. A test must therefore take the output after every step it wants
// to judge on its own.
std::wstring takeOutput() {
    return HostTranscript::instance().takeNew();
}

// Opening the stream this way empties an existing file, which is how a whole database gets
// replaced by plain text further down.
void touch(const std::string& path, const std::string& content = "") {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

CString wide(const std::string& text) {
    return CString(qvfmt::widen(text).c_str());
}

struct SearchCase {
    const char* name;
    std::vector<std::string> files;
    std::string expected; // "" for none found
};

TEST(ProjectDatabaseSearch, OneFileWithTheKeyOfTheFirstExtensionThatHasExactlyOne) {
    // The qv files are looked at before the mdb files, and an extension with two matches is passed
    // over, not settled by picking one: a_ and b_ cancel each other, so the single c_qv_hvac.mdb
    // wins. The key compares without case, but the 52- prefix test does not: 52-QV_hvac.qv is
    // skipped while 52-qv_hvac.qv is accepted.
    const SearchCase cases[] = {
        {"skips the other kind of file", {"52-QV_hvac.qv", "job qv_hvac.qv"}, "job qv_hvac.qv"},
        {"two qv, then the mdb",
         {"a_qv_hvac.qv", "b_qv_hvac.qv", "c_qv_hvac.mdb"},
         "c_qv_hvac.mdb"},
        {"only an mdb", {"qv_hvac.mdb"}, "qv_hvac.mdb"},
        {"the prefix test is exact", {"52-qv_hvac.qv"}, "52-qv_hvac.qv"},
        {"names compare without case", {"Job_QV_HVAC.QV"}, "Job_QV_HVAC.QV"},
        {"the key before the extension", {"qv_hvac.qv.bak", "qv_hvac.qvx", "x.qv"}, ""},
        {"two of each", {"1qv_hvac.qv", "2qv_hvac.qv", "1qv_hvac.mdb", "2qv_hvac.mdb"}, ""},
        {"other modules' databases", {"qv_elec.qv", "qv_plumb.mdb"}, ""},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        for (const auto& file : c.files) {
            touch(folder.path() + "/" + file);
        }
        // An empty expectation has to become an empty string here, since joining it to the folder
        // would give a path ending in a slash.
        const CString expected =
            c.expected.empty() ? CString() : wide(folder.path() + "/" + c.expected);
        EXPECT_EQ(findProjectDatabase(folder.text(), L"qv_hvac"), expected);
        // The key as the eager connect passes it, upper-cased.
        EXPECT_EQ(findProjectDatabase(folder.text(), L"QV_HVAC"), expected);
    }
}

TEST(ProjectDatabaseSearch, TheFolderIsTakenLiterallyAndFoldersAreNoDatabases) {
    ScratchFolder scratch;
    const std::string odd = scratch.path() + "/[job]* ?";
    // A directory bears the name of a perfect match. If it counted as a qv file, it would also win
    // over the mdb file added below.
    std::filesystem::create_directories(odd + "/qv_hvac.qv");
    EXPECT_EQ(findProjectDatabase(wide(odd), L"qv_hvac"), CString());
    touch(odd + "/qv_hvac.mdb");
    EXPECT_EQ(findProjectDatabase(wide(odd), L"qv_hvac"), wide(odd + "/qv_hvac.mdb"));
    // A pattern in the folder's name matches nothing else.
    std::filesystem::create_directories(scratch.path() + "/[job]x ?");
    EXPECT_EQ(findProjectDatabase(wide(scratch.path() + "/[job]x ?"), L"qv_hvac"), CString());
    EXPECT_EQ(findProjectDatabase(wide(scratch.path() + "/missing"), L"qv_hvac"), CString());
}

// The product's repair as a stand-in of this test: what it does is set per test.
enum class Repair { Refuse, AnswerWithoutRepairing, Repair };
// SetUp resets the call count but not this value, so a test that reaches the repair sets it first.
Repair repairBehaviour = Repair::Refuse;
int repairCalls = 0;

// Plays the host function that connect calls for a repair. It answers T for success and nil for
// refusal, and counts each call, including those it refuses.
int compactDatabaseStandIn() {
    ++repairCalls;
    resbuf* args = acedGetArgs();
    // The path is copied into a string of its own because the argument list that holds it is
    // released before the repair uses it.
    std::wstring path = args && args->restype == RTSTR ? args->resval.rstring : L"";
    // Only the argument form (path nil "Repair") is accepted. A call in another form gets nil, so
    // the repair test would fail if connect changed what it passes.
    const bool asked = args && args->rbnext && args->rbnext->restype == RTNIL &&
                       args->rbnext->rbnext && args->rbnext->rbnext->restype == RTSTR &&
                       std::wstring(args->rbnext->rbnext->resval.rstring) == L"Repair";
    acutRelRb(args);
    if (!asked || repairBehaviour == Repair::Refuse) {
        acedRetNil();
        return RSRSLT;
    }
    if (repairBehaviour == Repair::Repair) {
        try {
            // An engine error is turned into nil here, so that no C++ exception leaves the
            // function through the LISP call. With AnswerWithoutRepairing this block is skipped,
            // and T is returned for an untouched file.
            CDaoWorkspace::RepairDatabase(path.c_str());
        } catch (CDaoException* e) {
            e->Delete();
            acedRetNil();
            return RSRSLT;
        }
    }
    acedRetT();
    return RSRSLT;
}

class ProjectConnect : public ::testing::Test {
protected:
    void SetUp() override {
        lispDefineHostFunction(L"compactDatabase", compactDatabaseStandIn);
        repairCalls = 0;
        project.sFolder = folder.text();
        // The transcript is shared by the whole process, so what earlier tests printed is
        // discarded before this one compares anything.
        takeOutput();
    }
    void makeDatabase() {
        CString error;
        // The call fills path, which damage and the tests use afterwards, so makeDatabase has to
        // come first.
        ASSERT_TRUE(createProjectDatabase(folder.text(), path, error, sourceTemplatePath()));
    }
    // Breaks the file's free-list count: the engine refuses it, a rebuild mends it.
    void damage() {
        // Opening for both reading and writing keeps the rest of the file, where output alone
        // would empty it.
        std::fstream f(qvfmt::narrow(path.str()), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(36);
        // The count is stored with its high byte first, so these bytes claim three free pages.
        const char wrongCount[4] = {0, 0, 0, 3};
        f.write(wrongCount, 4);
    }

    ScratchFolder folder;
    CString path;
    hvacPerProjectData project;
};

TEST_F(ProjectConnect, NoDatabaseSaysSoOnlyWhenAsked) {
    EXPECT_FALSE(project.connectDatabase(folder.text(), L"qv_hvac", false));
    EXPECT_EQ(takeOutput(), L"");
    EXPECT_FALSE(project.connectDatabase(folder.text(), L"qv_hvac", true));
    // The key chooses the wording: qv_hvac gives HVAC, qv_elec gives electrical, and a key without
    // a known module fails silently even when messages are asked for. A folder of blanks is silent
    // too.
    EXPECT_EQ(takeOutput(), L"\nError finding the HVAC database.");
    EXPECT_FALSE(project.connectDatabase(folder.text(), L"qv_elec", true));
    EXPECT_EQ(takeOutput(), L"\nError finding the electrical database.");
    EXPECT_FALSE(project.connectDatabase(folder.text(), L"other", true));
    EXPECT_EQ(takeOutput(), L"");
    EXPECT_FALSE(project.connectDatabase(L"   ", L"qv_hvac", true));
    EXPECT_EQ(takeOutput(), L"");
    EXPECT_EQ(project.pConnection, nullptr);
}

TEST_F(ProjectConnect, TrailingBlanksOfTheFolderGoAndASecondConnectKeepsTheFirst) {
    makeDatabase();
    ASSERT_TRUE(project.connectDatabase(folder.text() + L" \t", L"qv_hvac", true));
    EXPECT_EQ(project.sFolder, folder.text());
    EXPECT_EQ(project.pConnection->GetDatabaseName(), path);
    EXPECT_FALSE(project.pConnection->IsReadOnly());
    CDBConnection* first = project.pConnection;
    // False here does not mean that there is no connection. The call refuses to replace the open
    // one, and the unchanged pointer shows that it survived.
    EXPECT_FALSE(project.connectDatabase(folder.text(), L"qv_hvac", true));
    EXPECT_EQ(project.pConnection, first);
    EXPECT_EQ(repairCalls, 0);
    EXPECT_EQ(takeOutput(), L"");

    // Disconnected, the next connect opens the file again with new record objects.
    ASSERT_TRUE(project.createGeneralRecords(false));
    // Disconnecting clears the record pointers together with the connection, so a pointer fetched
    // earlier must not be kept across it. Until the next connect, createGeneralRecords answers
    // false.
    project.disconnect();
    EXPECT_EQ(project.pConnection, nullptr);
    EXPECT_EQ(project.pTblGlobal, nullptr);
    EXPECT_FALSE(project.createGeneralRecords(false));
    ASSERT_TRUE(project.connect(L"qv_hvac", true));
    EXPECT_TRUE(project.createGeneralRecords(false));
    EXPECT_NE(project.pTblGlobal, nullptr);
}

TEST_F(ProjectConnect, ADamagedFileIsRepairedOnceAndOpened) {
    makeDatabase();
    long templateMonthRows = 0;
    {
        // The row count is read from the sound file and not written into the test, so the template
        // may change. This connection is closed before the file is damaged.
        CDBConnection before;
        ASSERT_FALSE(before.OpenDatabase(path, 0, 0).IsEmpty());
        ASSERT_TRUE(before.OpenTable(L"tblMonth", L""));
        ASSERT_TRUE(before.GetRecordCount(templateMonthRows));
        before.Close();
    }
    // With an empty table the comparison after the repair would hold even if the content had been
    // lost.
    ASSERT_GT(templateMonthRows, 0);
    damage();
    repairBehaviour = Repair::Repair;
    ASSERT_TRUE(project.connect(L"qv_hvac", true)) << qvfmt::narrow(takeOutput());
    EXPECT_EQ(repairCalls, 1);
    EXPECT_EQ(takeOutput(), L"");
    // What the project held is there after the repair.
    ASSERT_TRUE(project.pConnection->OpenTable(L"tblMonth", L""));
    long rows = 0;
    ASSERT_TRUE(project.pConnection->GetRecordCount(rows));
    EXPECT_EQ(rows, templateMonthRows);
}

TEST_F(ProjectConnect, ARepairThatFailsPrintsWhyTheFileCannotBeOpened) {
    makeDatabase();
    touch(qvfmt::narrow(path.str()), "no database at all, not even a damaged one .........");
    const std::wstring unrecognized = L"\nDatabase Error: Unrecognized database format '" +
                                      std::wstring(path.GetString()) + L"'.";
    // The product refuses: the first attempt's error.
    repairBehaviour = Repair::Refuse;
    EXPECT_FALSE(project.connect(L"qv_hvac", true));
    EXPECT_EQ(takeOutput(), unrecognized);
    // The printed text begins with a line break and "Database Error: ", 17 characters in all. The
    // stored text has the error number in place of that prefix.
    EXPECT_EQ(lastDatabaseErrorText(), CString(L"(3343) ") + unrecognized.substr(17).c_str());
    EXPECT_EQ(project.pConnection, nullptr);
    // The product answers that it repaired, but the file still cannot be opened: its error.
    repairBehaviour = Repair::AnswerWithoutRepairing;
    // The false argument silences the message about a missing database, but an open that fails is
    // still printed.
    EXPECT_FALSE(project.connect(L"qv_hvac", false));
    EXPECT_EQ(takeOutput(), unrecognized);
    // One call for each of the two connects: a failed open after the repair does not start another
    // repair.
    EXPECT_EQ(repairCalls, 2);
    EXPECT_EQ(project.pConnection, nullptr);
}

TEST_F(ProjectConnect, AFileThatMayNotBeWrittenConnectsReadOnly) {
    makeDatabase();
    daofaults::Scope faults;
    daofaults::inject(daofaults::Point::Open, SQLITE_PERM);
    // A permission error leads straight to a read-only connection. It counts as success, prints
    // nothing and does not ask for a repair.
    ASSERT_TRUE(project.connect(L"qv_hvac", true));
    EXPECT_TRUE(project.pConnection->IsReadOnly());
    EXPECT_EQ(takeOutput(), L"");
    EXPECT_EQ(repairCalls, 0);
}

TEST_F(ProjectConnect, ALockThatOutlastsBothAttemptsPrintsTheSecondAttemptsError) {
    makeDatabase();
    daofaults::Scope faults;
    // The count of 2 covers the first attempt and the retry, so no attempt is left that could
    // succeed. A lock is not taken for damage, which is why the repair count below stays at zero.
    daofaults::inject(daofaults::Point::Open, SQLITE_BUSY, 2);
    EXPECT_FALSE(project.connect(L"qv_hvac", true));
    const std::wstring printed = takeOutput();
    EXPECT_TRUE(printed.starts_with(L"\nDatabase Error: ")) << qvfmt::narrow(printed);
    EXPECT_EQ(project.pConnection, nullptr);
    EXPECT_EQ(repairCalls, 0);
}

} // namespace
