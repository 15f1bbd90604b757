// The Diffuser Blocks dialog opened from LISP in cadhost on a project database, played by
// dialog scripts, with the product's stand-in asking for replacement blocks.
#include "dialogProject.h"
#include "support/examplePictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test a project with three blocks and two schedule rows, plays a dialog script against
// it in a cadhost run, and reads the tables back as text. The tests compare that text whole, so a
// row that is lost, added or out of order shows up.
class DiffuserBlocks : public DialogProject {
protected:
    void SetUp() override {
        // The base comes first, since the inserts need the project database it prepares.
        DialogProject::SetUp();
        // Blocks 1 to 3 (A, B, C) in the order C, A, B; two schedule rows use A and B.
        execute({L"insert into tblDwgDiff (iSortOrder, sDescription, iBlockNumber, iBlockType) "
                 L"values (2, \"Block A\", 11, 0)",
                 L"insert into tblDwgDiff (iSortOrder, sDescription, iBlockNumber, iBlockType) "
                 L"values (3, \"Block B\", 12, 1)",
                 L"insert into tblDwgDiff (iSortOrder, sDescription, iBlockNumber, iBlockType) "
                 L"values (1, \"Block C\", 13, 2)",
                 L"insert into tblDiffS (ixDwgDiff, CALLOUT) values (1, \"S-1\")",
                 L"insert into tblDiffS (ixDwgDiff, CALLOUT) values (2, \"S-2\")"});
    }
    // Sorted by iSortOrder, so the text also proves the stored grid order. Columns are joined by
    // commas and rows by "; ", with the key first: "3,1,Block C,13,2" is block 3 in first place.
    std::string blocks() {
        return rows(L"select ixDwgDiff, iSortOrder, sDescription, iBlockNumber, iBlockType from "
                    L"tblDwgDiff order by iSortOrder",
                    5);
    }
    // Shows which block key each schedule row points to: "S-1,1; S-2,2" before any deletion.
    std::string schedule() {
        return rows(L"select CALLOUT, ixDwgDiff from tblDiffS order by CALLOUT", 2);
    }
    // The prelude is evaluated before the dialog opens, so it can redefine a LISP function the
    // dialog calls. The input holds one reply per line for the replacement prompts. Both files are
    // overwritten on each call, so a test may call this repeatedly.
    CadhostRun run(const std::string& steps, const std::string& input = "",
                   const std::string& prelude = "(princ)") {
        fs::path script = folder / "steps.ui";
        std::ofstream(script) << steps;
        fs::path answers = folder / "answers.txt";
        std::ofstream(answers) << input;
        return runCadhost({"--ui", script.string(), "--ui-pictures", (folder / "pictures").string(),
                           "--input", answers.string(), "-e", prelude, "-e",
                           "(qv_hvac-dwgDiff \"" + database() + "\")"});
    }
};

// The rows as SetUp leaves them, for tests in which nothing may be written.
const std::string kOriginal = "3,1,Block C,13,2; 1,2,Block A,11,0; 2,3,Block B,12,1";

TEST_F(DiffuserBlocks, OkWritesEditsNewRowsAndTheGridOrder) {
    // The grid opens as C, A, B with rows counted from 1. Row 2 is Block A, which gets number 21
    // and type 3 (Slot). Moving row 1 down gives A, C, B, and the new row becomes row 4, with the
    // same number and type as Block B above it (12, 1). The order column then follows the grid: 1,
    // 2, 3, 4, while the keys stay with their blocks.
    CadhostRun result = run("dialog \"qv_hvac:dwgEquCustomization\"\n"
                            "  picture \"opened\"\n"
                            "  type IDC_GRID 2 3 \"21\"\n"
                            "  pick IDC_GRID 2 4 \"Slot\"\n"
                            "  click IDC_GRID 1 2\n"
                            "  click IDC_MOVE_DOWN\n"
                            "  click IDC_NEW\n"
                            "  type IDC_GRID 4 2 \"Block D\"\n"
                            "  click IDOK\nend\n");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(blocks(), "1,1,Block A,21,3; 3,2,Block C,13,2; 2,3,Block B,12,1; 4,4,Block D,12,1")
        << result.output;
    expectCurrentExample(folder / "pictures" / "qv_hvac_dwgEquCustomization-opened.svg",
                         "diffuser-blocks.svg");
}

TEST_F(DiffuserBlocks, NewOnAnEmptyGridStoresNoHeaderTexts) {
    execute({L"delete from tblDwgDiff"});
    CadhostRun result = run("dialog \"qv_hvac:dwgEquCustomization\"\n"
                            "  click IDC_NEW\n"
                            "  key enter\n"
                            "  click IDOK\nend\n");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The new row gets key 4 although the table is empty, as keys 1 to 3 were used before. With no
    // row above it, its number and type are 0.
    EXPECT_EQ(blocks(), "4,1,New Diffuser Block,0,0") << result.output;
}

TEST_F(DiffuserBlocks, DeletionChainsEndAtABlockThatStaysInEitherOrder) {
    // The grid shows C, A, B. B (2) goes to C (3), then A (1) to B; or A goes to B, then B
    // to C: both end on C.
    const struct {
        // Grid row deleted first: 3 is Block B, 2 is Block A. Either way the other one is then in
        // row 2, which is why the second click is fixed.
        const char* firstRow;
        // Keys of the replacement blocks, in the order of the deletions.
        const char* answers;
    } orders[] = {{"3", "3\n2\n"}, {"2", "2\n3\n"}};
    for (const auto& order : orders) {
        // The second pass needs the blocks the first one deleted, so the project is set up and
        // torn down inside the loop.
        SetUp();
        CadhostRun result = run(std::string("dialog \"qv_hvac:dwgEquCustomization\"\n"
                                            "  click IDC_GRID ") +
                                    order.firstRow +
                                    " 2\n"
                                    "  click IDC_DELETE\n"
                                    "  click IDC_GRID 2 2\n"
                                    "  click IDC_DELETE\n"
                                    "  click IDOK\nend\n",
                                order.answers);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(blocks(), "3,1,Block C,13,2") << result.output;
        // S-1 used A and has to follow both steps, A to B to C. Stopping after one would leave it
        // on the deleted block 2.
        EXPECT_EQ(schedule(), "S-1,3; S-2,3") << result.output;
        TearDown();
    }
}

TEST_F(DiffuserBlocks, ThePendingPairIsTheDeletedRowsOwnKey) {
    // A reply that names another block as the deleted one still deletes the row's block.
    CadhostRun result = run("dialog \"qv_hvac:dwgEquCustomization\"\n"
                            "  click IDC_GRID 2 2\n"
                            "  click IDC_DELETE\n"
                            "  click IDOK\nend\n",
                            "", "(defun util-deleteBlocks (key kind module pending) '(2.0 3.0))");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(blocks(), "3,1,Block C,13,2; 2,2,Block B,12,1") << result.output;
    EXPECT_EQ(schedule(), "S-1,3; S-2,2") << result.output;
}

TEST_F(DiffuserBlocks, NoReplacementDeletesOnlyTheBlockAndEscKeepsTheRow) {
    // The empty first reply deletes Block A without a replacement, so S-1 keeps key 1. Block B has
    // then moved up to row 2, and the ESC reply to its deletion leaves it there.
    CadhostRun result = run("dialog \"qv_hvac:dwgEquCustomization\"\n"
                            "  click IDC_GRID 2 2\n"
                            "  click IDC_DELETE\n"
                            "  click IDC_GRID 2 2\n"
                            "  click IDC_DELETE\n"
                            "  click IDOK\nend\n",
                            "\nESC\n");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(blocks(), "3,1,Block C,13,2; 2,2,Block B,12,1") << result.output;
    EXPECT_EQ(schedule(), "S-1,1; S-2,2") << result.output;
}

TEST_F(DiffuserBlocks, CancelAndEscWriteNothing) {
    // A deletion with a replacement, a rename and a new row are all pending when the dialog
    // closes, so each kind of change would show if it were written before OK. The second pass can
    // use the same database because the first must leave it untouched.
    for (const char* end : {"  click IDCANCEL\n", "  key esc\n"}) {
        CadhostRun result = run(std::string("dialog \"qv_hvac:dwgEquCustomization\"\n"
                                            "  click IDC_GRID 2 2\n"
                                            "  click IDC_DELETE\n"
                                            "  type IDC_GRID 1 2 \"Renamed\"\n"
                                            "  click IDC_NEW\n") +
                                    end + "end\n",
                                "3\n");
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(blocks(), kOriginal) << result.output;
        EXPECT_EQ(schedule(), "S-1,1; S-2,2") << result.output;
    }
}

TEST_F(DiffuserBlocks, WithoutAPathTheCurrentDrawingsProjectIsUsed) {
    // The helper run() always passes the database path, so this test starts cadhost itself, with a
    // drawing in the project folder.
    fs::path script = folder / "steps.ui";
    std::ofstream(script) << "dialog \"qv_hvac:dwgEquCustomization\"\n"
                             "  click IDC_GRID 1 2\n  click IDC_MOVE_DOWN\n  click IDOK\nend\n";
    CadhostRun result = runCadhost({(folder / "plan.dwg").string(), "--ui", script.string(), "-e",
                                    "(qv_hvac-dwgDiff)", "-e", "(qv_hvac-dwgDiff)"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The script answers one dialog only. The second call finds none left and is cancelled, which
    // proves it opened too, and the order saved by the first call must survive it.
    EXPECT_NE(result.output.find("-> Cancel (no script)"), std::string::npos) << result.output;
    EXPECT_EQ(blocks(), "1,1,Block A,11,0; 3,2,Block C,13,2; 2,3,Block B,12,1") << result.output;
}

TEST_F(DiffuserBlocks, ADatabaseAnotherUserHoldsIsNotShown) {
    // The run has to happen inside the callback, while the other user holds the database. Refusal
    // is a message, not a failed run, so the exit code stays 0, and the missing "[ui] dialog" line
    // shows that the script was never played.
    whileHeldByAnotherUser([&] {
        CadhostRun result = run("dialog \"qv_hvac:dwgEquCustomization\"\n  click IDOK\nend\n");
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find("Database is read-only. Cannot be viewed at this time."),
                  std::string::npos)
            << result.output;
        EXPECT_EQ(result.output.find("[ui] dialog"), std::string::npos) << result.output;
    });
    // Read after the callback has returned, when the other user no longer holds the database.
    EXPECT_EQ(blocks(), kOriginal);
}

TEST_F(DiffuserBlocks, APathThatNamesNoDatabaseOpensNoDialog) {
    // No script is passed because no dialog may open. The path lies in the existing project
    // folder, so only the database file is missing.
    CadhostRun result =
        runCadhost({"-e", "(qv_hvac-dwgDiff \"" + (folder / "missing.qv").string() + "\")"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Database Error"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("[ui] dialog"), std::string::npos) << result.output;
}

} // namespace
