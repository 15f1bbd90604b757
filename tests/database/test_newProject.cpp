// cadhost --new-project: a project database made from the template, refused where a project
// already is, alone or together with the other options.
#include "support/cadhostRunner.h"
#include "test_recordsFixture.h"

#include "database/tblLayerKey.h"

#include <fstream>

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(NewProjectOption, CreatesAProjectDatabaseTheModuleCanUse) {
    ScratchFolder folder;
    const CadhostRun run = runCadhost({"--new-project", folder.path()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string path = folder.path() + "/qv_hvac.qv";
    EXPECT_TRUE(contains(run.output, "Created the project database " + path)) << run.output;
    EXPECT_FALSE(contains(run.output, "Loading")) << run.output; // the host did not start

    CDBConnection conn;
    // OpenDatabase answers an empty string when it fails, so the assertion stops the test before a
    // seek runs on a connection that is not open.
    ASSERT_FALSE(conn.OpenDatabase(CString(path.c_str()), 0, 0).IsEmpty());
    tblLayerKey key(true, &conn);
    // The test adds no rows, so this key must come from the template. A file that was merely
    // created, without the template's content, would fail here.
    EXPECT_TRUE(key.SeekSystemKey(0, L"ROOM LABELS"));
    conn.Close();
}

TEST(NewProjectOption, RefusesAFolderWithAProjectAndLeavesItAsItWas) {
    ScratchFolder folder;
    // The name has a prefix and the other extension, so the refusal cannot rest on a clash with
    // the name qv_hvac.qv that a new project would get.
    const std::string existing = folder.path() + "/Tower qv_hvac.mdb";
    std::ofstream(existing) << "an older project";
    const CadhostRun run = runCadhost({"--new-project", folder.path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(contains(run.output, "already holds the project database " + existing))
        << run.output;
    // Comparing the whole listing also shows that no qv_hvac.qv was left beside the older file.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"Tower qv_hvac.mdb"});
}

TEST(NewProjectOption, AMissingFolderFails) {
    const CadhostRun run = runCadhost({"--new-project", "/nonexistent/qv-project"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(contains(run.output, "does not exist")) << run.output;
    // A missing argument gives status 2, which callers can tell from the 1 of a folder that cannot
    // be used.
    EXPECT_EQ(runCadhost({"--new-project"}).exitCode, 2);
}

TEST(NewProjectOption, RunsBeforeTheOtherOptions) {
    ScratchFolder folder;
    const CadhostRun run =
        runCadhost({"--new-project", folder.path(), "-e", "(strcat \"sum=\" (itoa (+ 1 2)))"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "Created the project database")) << run.output;
    EXPECT_TRUE(contains(run.output, "sum=3")) << run.output;

    // A refused project still lets the rest run, and the status tells of the refusal.
    const CadhostRun again =
        runCadhost({"--new-project", folder.path(), "-e", "(strcat \"sum=\" (itoa (+ 20 22)))"});
    // The status stays 1 although the expression succeeded. The sum differs from the first run's
    // 3, so each output can be told apart.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(contains(again.output, "sum=42")) << again.output;
}

TEST(NewProjectOption, IsInTheHelp) {
    EXPECT_TRUE(contains(runCadhost({"--help"}).output, "--new-project DIR"));
}

} // namespace
