// Drawings meet their project in cadhost: the drawings of one folder share one project and
// its database, which is found beside them, repaired through the product's LISP when the
// engine cannot open it, opened read-only when it may not be written, and refused with the
// engine's error when another user holds it exclusively.
#include "support/cadhostRunner.h"

#include "dao/afxdao.h"
#include "mfc/wformat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Two tests look for this line and take everything after it as the answers to their expressions.
// It is compared as a whole line, so it must equal the printed text exactly.
const std::string kBanner = "Loading Velloran HVAC ARX 7.3.13 (15484)";
const std::string kNotFound = "Error finding the HVAC database.";
// Several tests check that this line is absent. Its wording has to follow the product's, or those
// checks would pass without proving anything.
const std::string kCannotConnect = "Cannot connect to the HVAC database (Connection Error Code 1).";

// Gives each test a folder named after the process and the test, so that tests running side by
// side do not meet. The folder starts without a project; a test that needs one calls makeProject
// first.
class ProjectInCadhost : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("cadhost-project-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left, so that no old database
        // is found.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        // The permissions come back before the removal, because a test may have taken write access
        // from the folder and its entries could not be deleted then. The error code keeps a
        // failure here from throwing.
        fs::permissions(folder, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }
    void makeProject() {
        CadhostRun made = runCadhost({"--new-project", folder.string()});
        // A failed ASSERT leaves only this helper: the test is marked as failed, but its body goes
        // on after the call.
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    std::string drawing(const char* name) const { return (folder / name).string(); }
    fs::path database() const { return folder / "qv_hvac.qv"; }

    fs::path folder;
};

// Compares whole lines, so a text that is only part of a longer line does not count. Tests that
// want a part search run.output instead.
bool hasLine(const CadhostRun& run, const std::string& line) {
    auto lines = outputLines(run.output);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines from "Document list" to the value that c:checkqv answers.
std::vector<std::string> checkqvLines(const CadhostRun& run) {
    auto lines = outputLines(run.output);
    auto begin = std::find(lines.begin(), lines.end(), "Document list");
    // The search starts at begin, so a nil printed by an earlier expression does not end the list.
    // Without a "Document list" line both iterators are at the end and the result is empty.
    auto end = std::find(begin, lines.end(), "nil");
    return {begin, end};
}

// Drawings are listed from the last opened to the first, so second.dwg, the current one, leads.
// The folder appears once for both.
TEST_F(ProjectInCadhost, TwoDrawingsOfOneFolderShareOneProjectTheCurrentListedFirst) {
    makeProject();
    CadhostRun run = runCadhost({drawing("first.dwg"), drawing("second.dwg"), "-e", "(c:checkqv)"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(checkqvLines(run),
              (std::vector<std::string>{"Document list", drawing("second.dwg"),
                                        drawing("first.dwg"), "Project list", folder.string()}))
        << run.output;
    EXPECT_FALSE(hasLine(run, kCannotConnect)) << run.output;
}

// The -n opens the unnamed Drawing1.dwg, whose project has no folder and prints as an empty line.
// Projects are listed newest first: plan2.dwg joins the project that plan.dwg made, so that folder
// stays last although plan2.dwg was opened last.
TEST_F(ProjectInCadhost, DrawingsOfTwoFoldersAndAnUnnamedOneMakeThreeProjects) {
    makeProject();
    const fs::path other = folder / "other";
    fs::create_directories(other);
    CadhostRun run = runCadhost({drawing("plan.dwg"), "-n", (other / "roof.dwg").string(),
                                 drawing("plan2.dwg"), "-e", "(c:checkqv)"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(checkqvLines(run),
              (std::vector<std::string>{"Document list", drawing("plan2.dwg"),
                                        (other / "roof.dwg").string(), "Drawing1.dwg",
                                        drawing("plan.dwg"), "Project list", other.string(), "",
                                        folder.string()}))
        << run.output;
}

TEST_F(ProjectInCadhost, AFolderWithoutADatabaseSaysSoWhenAFunctionNeedsIt) {
    CadhostRun run = runCadhost({drawing("plan.dwg"), "-e", "(qv_hvac-setIsMetric T)", "-e",
                                 "(qv_hvac-setDoDocumentActivated T)"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The first expression prints three lines: not found, cannot connect, then its value nil. The
    // second adds only its own nil, which is why kNotFound may occur just once.
    auto lines = outputLines(run.output);
    auto found = std::find(lines.begin(), lines.end(), kNotFound);
    ASSERT_NE(found, lines.end()) << run.output;
    EXPECT_EQ(*(found + 1), kCannotConnect);
    EXPECT_EQ(*(found + 2), "nil");
    // A function that needs no project runs without a word.
    EXPECT_EQ(lines.back(), "nil");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kNotFound), 1) << run.output;
}

TEST_F(ProjectInCadhost, ADamagedDatabaseIsRepairedThroughTheProductAndConnects) {
    makeProject();
    {
        // A free-list count that disagrees with the file: the engine refuses the file, and a
        // rebuild from what it can read mends it.
        std::fstream f(database(), std::ios::in | std::ios::out | std::ios::binary);
        // The stream is open for reading and writing, which keeps the rest of the file; writing
        // alone would empty it. The enclosing block closes the file before cadhost opens it.
        f.seekp(36);
        const char wrongCount[4] = {0, 0, 0, 3};
        f.write(wrongCount, 4);
    }
    // The disconnect between the two calls makes the second one connect anew, so "Project list"
    // must appear twice.
    CadhostRun run = runCadhost({drawing("plan.dwg"), "-e", "(c:checkqv)", "-e",
                                 "(qv_hvac-disconnect)", "-e", "(c:checkqv)"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(hasLine(run, kCannotConnect)) << run.output;
    auto lines = outputLines(run.output);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Project list"), 2) << run.output;

    // The repaired file opens as it is, also without the product.
    CadhostRun again = runCadhost({"--no-product", drawing("plan.dwg"), "-e", "(c:checkqv)"});
    EXPECT_TRUE(hasLine(again, "Project list")) << again.output;
}

TEST_F(ProjectInCadhost, ADamagedDatabaseWithoutTheProductPrintsTheEnginesError) {
    makeProject();
    {
        // Truncating leaves nothing of the database, so unlike the wrong count above there is
        // nothing to rebuild from.
        std::ofstream f(database(), std::ios::trunc | std::ios::binary);
        f << "not a database of any kind, just text ...............................";
    }
    CadhostRun run = runCadhost({"--no-product", drawing("plan.dwg"), "-e", "(c:checkqv)"});
    EXPECT_TRUE(
        hasLine(run, "Database Error: Unrecognized database format '" + database().string() + "'."))
        << run.output;
    EXPECT_TRUE(hasLine(run, kCannotConnect)) << run.output;
    EXPECT_FALSE(hasLine(run, "Project list")) << run.output;

    // With the product the repair is tried and fails: its reason, then the engine's error.
    CadhostRun repaired = runCadhost({drawing("plan.dwg"), "-e", "(c:checkqv)"});
    EXPECT_TRUE(hasLine(repaired, kCannotConnect)) << repaired.output;
    EXPECT_NE(repaired.output.find("could not be compacted"), std::string::npos) << repaired.output;
    EXPECT_NE(repaired.output.find("Database Error: "), std::string::npos) << repaired.output;
}

TEST_F(ProjectInCadhost, ADatabaseThatMayNotBeWrittenOpensReadOnly) {
    makeProject();
    fs::permissions(database(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The folder loses write access too, so no file can be created beside the database. Group and
    // others keep read and execute because the run may happen under another user id.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    // Stays empty for an ordinary user, whom the file modes already stop.
    std::vector<std::string> launcher;
    if (geteuid() == 0) {
        // The mode does not stop the administrator: run as a user whom it stops.
        if (system("command -v setpriv >/dev/null") != 0) {
            // The skip returns from the test, but TearDown still runs and gives the permissions
            // back.
            GTEST_SKIP() << "no setpriv to run cadhost as an ordinary user";
        }
        launcher = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    CadhostRun run = runCadhostWith(launcher, {drawing("plan.dwg"), "-e", "(c:checkqv)"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(hasLine(run, "Project list")) << run.output;
    EXPECT_FALSE(hasLine(run, kCannotConnect)) << run.output;
    EXPECT_EQ(run.output.find("Database Error"), std::string::npos) << run.output;
}

// A child process holds the database while cadhost runs. The pipe ready carries one byte from the
// child, 1 when the open succeeded and 0 when it threw; closing the pipe release tells the child
// to let go.
TEST_F(ProjectInCadhost, ADatabaseHeldExclusivelyElsewhereFailsBothAttempts) {
    makeProject();
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Another user's session that opened the project exclusively.
        close(ready[0]);
        // The child must close its own copy of this end. Otherwise its read would never see the
        // end of the pipe when the parent closes the other copy, and both processes would wait
        // forever.
        close(release[1]);
        char answer = 0;
        try {
            CDaoDatabase other;
            // TRUE asks for exclusive use and FALSE for write access.
            other.Open(qvfmt::widen(database().string()).c_str(), TRUE, FALSE);
            answer = 1;
            (void)!write(ready[1], &answer, 1);
            (void)!read(release[0], &answer, 1);
            other.Close();
        } catch (CDaoException* e) {
            e->Delete();
            (void)!write(ready[1], &answer, 1);
        }
        // Ends the child without running exit handlers or returning into the test framework, whose
        // TearDown would remove the folder under the parent.
        _exit(0);
    }
    // With this copy closed, a child that dies early makes the read below return 0 and the
    // assertion fail, instead of leaving the parent waiting.
    close(ready[1]);
    close(release[0]);
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 1);

    CadhostRun run = runCadhost({drawing("plan.dwg"), "-e", "(c:checkqv)"});
    // Only now may the child close the database; doing this before the run would free it for
    // cadhost. No byte is sent, as the end of the pipe is enough to wake the child.
    close(release[1]);
    int status = 0;
    waitpid(holder, &status, 0);

    EXPECT_TRUE(hasLine(run, "Database Error: The database engine cannot open the file '" +
                                 database().string() +
                                 "'. It is already opened exclusively by another user, or you "
                                 "need permission to view its data."))
        << run.output;
    EXPECT_TRUE(hasLine(run, kCannotConnect)) << run.output;
    EXPECT_FALSE(hasLine(run, "Project list")) << run.output;
}

TEST_F(ProjectInCadhost, TheProductsStandInsAnswerAsForAPlainProject) {
    makeProject();
    const std::string copy = (folder / "copy.qv").string();
    CadhostRun run =
        runCadhost({drawing("plan.dwg"),
                    "-e",
                    "(compactDatabase \"" + database().string() + "\" \"" + copy + "\")",
                    "-e",
                    "(compactDatabase \"" + database().string() + "\" nil \"Repair\")",
                    "-e",
                    "(compactDatabase \"" + (folder / "none.qv").string() + "\" nil \"Repair\")",
                    "-e",
                    "(room-hvac-tableIsEmpty)",
                    "-e",
                    "(progn (clocks-start \"draw\") (numberp (clocks-end \"draw\")))",
                    "-e",
                    "(clocks-end \"never started\")",
                    "-e",
                    "(rtosRound -0.001 2 2)",
                    "-e",
                    "(convert_rp_dp (list 10.0 0.0 3.0) 1)",
                    "-e",
                    "(setq *alignment-points* (list (list 1 100.0 50.0 (/ pi 2))))",
                    "-e",
                    "(convert_rp_dp (list 10.0 0.0 3.0) 1)",
                    "-e",
                    "(convert_ra_da 0.5 1)",
                    "-e",
                    "(cdr (assoc \"SIZESHAPE\" (duct-getSettings)))"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    auto lines = outputLines(run.output);
    auto first = std::find(lines.begin(), lines.end(), kBanner);
    ASSERT_NE(first, lines.end());
    // Each expression prints one line, except the failed repair, which puts an empty line and its
    // message before nil.
    const std::vector<std::string> answers(first + 1, lines.end());
    // With no alignment point set, the point (10 0 3) comes back unchanged. Point 1 at (100, 50),
    // turned by pi/2, sends the 10 along x to y: 50 + 10 gives (100 60 3), with the height kept.
    // The angle 0.5 becomes 0.5 + 1.5708 = 2.0708. Rounding -0.001 to two places gives "0.00"
    // without a minus sign.
    EXPECT_EQ(answers, (std::vector<std::string>{
                           "T", "T", "",
                           "The database " + (folder / "none.qv").string() +
                               " could not be compacted: Could not find file '" +
                               (folder / "none.qv").string() + "'.",
                           "nil", "T", "T", "nil", "\"0.00\"", "(10.0 0.0 3.0)",
                           "((1 100.0 50.0 1.5708))", "(100.0 60.0 3.0)", "2.0708", "\"RD2RC\""}))
        << run.output;
    EXPECT_TRUE(fs::exists(copy));
    // The failed repair must not leave a new file under the missing name.
    EXPECT_FALSE(fs::exists(folder / "none.qv"));
}

// The second expression reads the layer back from the drawing by DXF group codes, so it checks the
// layer that was made and not only the name returned. The lineweight 25 is in hundredths of a
// millimetre, and plot flag 0 means the layer is not plotted. An unknown key gives a message and
// nil.
TEST_F(ProjectInCadhost, ALayerByKeyIsMadeAsTheProjectDatabaseDescribesIt) {
    makeProject();
    CadhostRun run = runCadhost(
        {drawing("plan.dwg"), "-e", "(qv_hvac-getLayer \"DUCTWORK CENTERLINE: SUPPLY\" 1)", "-e",
         "(mapcar '(lambda (code) (cdr (assoc code (entget (tblobjname \"LAYER\" "
         "\"M-DUCT-SUPPLY-CENTERLINE\"))))) '(62 6 290 370))",
         "-e", "(qv_hvac-getLayer \"NO SUCH KEY\" 4)"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    auto lines = outputLines(run.output);
    auto first = std::find(lines.begin(), lines.end(), kBanner);
    ASSERT_NE(first, lines.end());
    // Colour, linetype, plot flag and lineweight of the layer's row in the template.
    EXPECT_EQ(std::vector<std::string>(first + 1, lines.end()),
              (std::vector<std::string>{
                  "\"M-DUCT-SUPPLY-CENTERLINE\"", "(5 \"CONTINUOUS\" 0 25)", "",
                  "Layer key NO SUCH KEY:4 does not exist in the database.", "nil"}))
        << run.output;
}

// Uses no fixture, since no drawing or project is needed. USUBR is the type of a function written
// in LISP and EXSUBR that of an external one; with --no-product both symbols have no value, so
// type answers nil.
TEST(CadhostProduct, TheProductsFunctionsAreThereUnlessTurnedOff) {
    CadhostRun with = runCadhost({"-e", "(list (type duct-getSettings) (type compactDatabase))"});
    EXPECT_EQ(outputLines(with.output).back(), "(USUBR EXSUBR)") << with.output;
    CadhostRun without =
        runCadhost({"--no-product", "-e", "(list (type duct-getSettings) (type compactDatabase))"});
    EXPECT_EQ(outputLines(without.output).back(), "(nil nil)") << without.output;
    CadhostRun help = runCadhost({"--help"});
    EXPECT_NE(help.output.find("--no-product"), std::string::npos);
    EXPECT_NE(help.output.find("  -n "), std::string::npos);
}

} // namespace
