// The options dialog opened from LISP in cadhost on a project database and played by dialog
// scripts: what it shows of the stored options and what OK writes back.
#include "dialogProject.h"
#include "support/examplePictures.h"

#include <fstream>

namespace {

// Grid rows of some options (row 0 is the header).
constexpr int kRowAutofitRC2 = 2;
// The row below this one is TRANSITION ANGLE, which a test reaches as kRowElbowRadius + 1.
constexpr int kRowElbowRadius = 10;
constexpr int kRowTurningVanes = 12;
constexpr int kRowDiffCallout = 32;
// Whether this row and the next two can be edited depends on the choice in row 32. With the stored
// 13 the first line is greyed; after "Custom two line" the second line takes text and the format
// row is greyed.
constexpr int kRowCalloutLine1 = 33;
constexpr int kRowCalloutLine2 = 34;
constexpr int kRowCalloutFormat = 35;
constexpr int kRowTopCon = 44;
constexpr int kRowSetMaxOSA = 75;
constexpr int kRowMaxOSA = 76;
constexpr int kRowTopBlock = 94;
constexpr int kRow3DApproximation = 103;

// Builds the end of a script step on column 1, where the values are. "  pick" + cell(44,
// "\"Tee\"") becomes the step: pick IDC_GRID 44 1 "Tee". The caller supplies the quotes, and the
// leading space separates the verb.
std::string cell(int row, const std::string& rest) {
    return " IDC_GRID " + std::to_string(row) + " 1 " + rest + "\n";
}

// Starts from eight stored options picked for their edge cases: a null number, a lower-case yes,
// codes the dialog has no entry for, and an empty text. A test plays one dialog through run, then
// reads tblGlobal directly with option and optionCount, so the result is judged by what was stored
// and not by what the dialog showed.
class OptionsDialog : public DialogProject {
protected:
    void SetUp() override {
        // The base has to make the project before rows can be inserted into it.
        DialogProject::SetUp();
        execute({
            L"insert into tblGlobal (sKey, bNumeric, dNumber) values (\"ELBOW RADIUS\", -1, "
            L"0.083333)",
            L"insert into tblGlobal (sKey, bNumeric, dNumber) values (\"TRANSITION ANGLE\", -1, "
            L"null)",
            L"insert into tblGlobal (sKey, bNumeric, sText) values (\"TURNING VANES\", 0, "
            L"\"yes\")",
            L"insert into tblGlobal (sKey, bNumeric, sText) values (\"AUTOFIT-RC3\", 0, \"4\")",
            L"insert into tblGlobal (sKey, bNumeric, sText) values (\"DIFFCALLOUT\", 0, \"13\")",
            L"insert into tblGlobal (sKey, bNumeric, sText) values (\"TOP CON\", 0, \"XYZ\")",
            L"insert into tblGlobal (sKey, bNumeric, sText) values (\"bldg-setMaxOSAPercent\", 0, "
            L"\"NO\")",
            L"insert into tblGlobal (sKey, bNumeric, sText) values (\"LINED ROUND DUCT LABEL "
            L"FORMAT\", 0, \"\")",
        });
    }
    // Wraps the steps in one dialog block. Without an expression it opens the options on the
    // test's own database, named in the call, since no drawing is given to cadhost. A test that
    // needs another call passes it as the second argument.
    CadhostRun run(const std::string& steps, const std::string& expression = "") {
        std::filesystem::path script = folder / "steps.ui";
        std::ofstream(script) << "dialog \"qv_hvac:Options\"\n" << steps << "end\n";
        return runCadhost(
            {"--ui", script.string(), "--ui-pictures", (folder / "pictures").string(), "-e",
             expression.empty()
                 ? "(qv_hvac-options \"" + folder.string() + "/\" \"" + database() + "\")"
                 : expression});
    }
    // Answers the three columns joined by commas, with null spelled out, so an empty text
    // ("0,,null") can be told from a missing one ("-1,null,0").
    std::string option(const wchar_t* key) {
        std::wstring sql = L"select bNumeric, sText, dNumber from tblGlobal where sKey = \"" +
                           std::wstring(key) + L"\"";
        return rows(sql.c_str(), 3);
    }
    std::string optionCount() { return rows(L"select count(*) from tblGlobal", 1); }
};

TEST_F(OptionsDialog, OkWritesWhatChangedAndWhatWasMissingAndKeepsTheRest) {
    CadhostRun result = run("  picture \"opened\"\n"
                            "  type" +
                            cell(kRowCalloutLine1, "\"refused while greyed\"") + "  pick" +
                            cell(kRowDiffCallout, "\"Custom two line\"") + "  type" +
                            cell(kRowCalloutLine2, "\"{CFM}\"") + "  type" +
                            cell(kRowCalloutFormat, "\"refused now\"") + "  pick" +
                            cell(kRowSetMaxOSA, "\"Yes\"") + "  type" + cell(kRowMaxOSA, "\"30\"") +
                            "  type" + cell(kRow3DApproximation, "\"12.7\"") + "  click IDOK\n");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Untouched: not rounded, not rewritten, unknown codes kept.
    EXPECT_EQ(option(L"ELBOW RADIUS"), "-1,null,0.083333");
    // A null number stays null; writing it back as 0 would turn an unset angle into a real one.
    EXPECT_EQ(option(L"TRANSITION ANGLE"), "-1,null,null");
    // The lower-case yes survives because its row was not picked, even though the dialog's own
    // code for that entry is YES.
    EXPECT_EQ(option(L"TURNING VANES"), "0,yes,null");
    EXPECT_EQ(option(L"TOP CON"), "0,XYZ,null");
    EXPECT_EQ(option(L"AUTOFIT-RC3"), "0,4,null");
    EXPECT_EQ(option(L"LINED ROUND DUCT LABEL FORMAT"), "0,,null");
    // Changed.
    EXPECT_EQ(option(L"DIFFCALLOUT"), "0,15,null");
    EXPECT_EQ(option(L"DIFFUSER CALLOUT LINE 2"), "0,{CFM},null");
    EXPECT_EQ(option(L"bldg-setMaxOSAPercent"), "0,YES,null");
    EXPECT_EQ(option(L"bldg-maxOSAPercent"), "-1,null,30");
    // This option is stored as a whole number: the fraction of 12.7 is dropped, where rounding
    // would give 13.
    EXPECT_EQ(option(L"3DApproximation"), "-1,null,12");
    // Missing: added in their own kind, the greyed cells' edits refused.
    EXPECT_EQ(option(L"DIFFUSER CALLOUT LINE 1"), "0,,null");
    EXPECT_EQ(option(L"DIFFUSER CALLOUT FORMAT"), "0,,null");
    EXPECT_EQ(option(L"AUTOFIT-RC2"), "0,,null");
    EXPECT_EQ(option(L"SHOW BK"), "0,NO,null");
    EXPECT_EQ(option(L"DIFFCALLOUT_LOC"), "0,NONE,null");
    EXPECT_EQ(option(L"LINED OVAL DUCT LABEL FORMAT"), "0,,null");
    EXPECT_EQ(option(L"DCONN-CLGSHAPE-OUTSIDE"), "0,,null");
    // A missing numeric option is added as the number 0, and a missing text option as an empty
    // text or its default code.
    EXPECT_EQ(option(L"duct-minSize"), "-1,null,0");
    // Eight rows were there before, so OK added 94.
    EXPECT_EQ(optionCount(), "102");
    // The picture was taken before the first edit, so it shows the stored options as they were
    // opened.
    expectCurrentExample(folder / "pictures" / "qv_hvac_Options-opened.svg", "options.svg");
}

TEST_F(OptionsDialog, StoredCodesShowAsTheirEntries) {
    // Picked entries are stored as their codes. A number typed as it was shown is no change,
    // so the stored number keeps its digits.
    CadhostRun result =
        run("  pick" + cell(kRowTurningVanes, "\"Yes\"") + "  pick" + cell(kRowTopCon, "\"Tee\"") +
            "  type" + cell(kRowElbowRadius, "\"0.0833\"") + "  type" +
            cell(kRowElbowRadius + 1, "\"45.5\"") + "  pick" +
            cell(kRowAutofitRC2, "\"Radius elbow\"") + "  click IDOK\n");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The stored text was "yes". Picking the entry replaces it with the code YES, unlike the
    // untouched row in the test above.
    EXPECT_EQ(option(L"TURNING VANES"), "0,YES,null");
    EXPECT_EQ(option(L"TOP CON"), "0,TEE,null");
    // The grid shows 0.083333 as 0.0833. Storing the typed text would have lost the last digits.
    EXPECT_EQ(option(L"ELBOW RADIUS"), "-1,null,0.083333");
    EXPECT_EQ(option(L"TRANSITION ANGLE"), "-1,null,45.5");
    // No row existed for this key, so the picked entry's code went into a newly added one.
    EXPECT_EQ(option(L"AUTOFIT-RC2"), "0,1,null");
}

TEST_F(OptionsDialog, ABrowseThatIsCancelledKeepsTheBlockName) {
    execute({L"insert into tblGlobal (sKey, bNumeric, sText) values (\"ELEVLABEL TOP BLOCK\", 0, "
             L"\"arrowA\")"});
    // The script has no step for the file dialog that "Browse. . ." opens, and cadhost reports
    // that dialog as cancelled.
    CadhostRun result = run("  pick" + cell(kRowTopBlock, "\"Browse. . .\"") + "  click IDOK\n");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Shows that the file dialog did open. Without this check, a pick that did nothing would also
    // leave the name unchanged.
    EXPECT_NE(result.output.find("open file dialog \"Open\" -> cancelled"), std::string::npos)
        << result.output;
    EXPECT_EQ(option(L"ELEVLABEL TOP BLOCK"), "0,arrowA,null") << result.output;
}

TEST_F(OptionsDialog, CancelAndEscWriteNothing) {
    for (const char* end : {"  click IDCANCEL\n", "  key esc\n"}) {
        CadhostRun result = run("  pick" + cell(kRowDiffCallout, "\"Custom two line\"") + "  type" +
                                cell(kRowElbowRadius, "\"7\"") + end);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        // A count still at eight shows that the missing options were not added either; OK adds
        // them even when nothing is edited.
        EXPECT_EQ(optionCount(), "8");
        EXPECT_EQ(option(L"DIFFCALLOUT"), "0,13,null");
        EXPECT_EQ(option(L"ELBOW RADIUS"), "-1,null,0.083333");
    }
}

TEST_F(OptionsDialog, WrongArgumentsAndNoProjectOpenNoDialog) {
    for (const char* call : {"(qv_hvac-options)", "(qv_hvac-options 12)"}) {
        // The script is there to catch a dialog that opens by mistake; its steps should stay
        // unplayed.
        CadhostRun result = run("  click IDOK\n", call);
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_NE(result.output.find("Wrong type of arguments passed."), std::string::npos)
            << result.output;
        EXPECT_EQ(result.output.find("[ui] dialog"), std::string::npos) << result.output;
    }
    // The arguments are valid here, but no database is named and cadhost has no drawing to take a
    // project from. The call ends quietly with exit code 0.
    CadhostRun result = run("  click IDOK\n", "(qv_hvac-options \"blocks/\")");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output.find("[ui] dialog"), std::string::npos) << result.output;
    result = run("  click IDOK\n",
                 "(qv_hvac-options \"blocks/\" \"" + (folder / "none.qv").string() + "\")");
    // A named database that cannot be found is reported, unlike the quiet case above.
    EXPECT_NE(result.output.find("Database Error"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("[ui] dialog"), std::string::npos) << result.output;
}

TEST_F(OptionsDialog, ADatabaseAnotherUserHoldsIsNotShown) {
    // The whole cadhost run happens inside the callback, while the database is held. The count is
    // read after it, once the hold has ended.
    whileHeldByAnotherUser([&] {
        CadhostRun result = run("  click IDOK\n");
        EXPECT_NE(result.output.find("Database is read-only. Cannot be viewed at this time."),
                  std::string::npos)
            << result.output;
        EXPECT_EQ(result.output.find("[ui] dialog"), std::string::npos) << result.output;
    });
    EXPECT_EQ(optionCount(), "8");
}

TEST_F(OptionsDialog, WithoutAPathTheCurrentDrawingsProjectIsUsed) {
    std::filesystem::path script = folder / "steps.ui";
    std::ofstream(script) << "dialog \"qv_hvac:Options\"\n  pick" +
                                 cell(kRowTopCon, "\"Flex / elbow\"") + "  click IDOK\nend\n";
    // Here the drawing is passed and the database left out of the call, the reverse of what run
    // does, so the project has to be found from the drawing. The value read back from the test's
    // database shows that the right one was used.
    CadhostRun result = runCadhost({(folder / "plan.dwg").string(), "--ui", script.string(), "-e",
                                    "(qv_hvac-options \"blocks/\")"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(option(L"TOP CON"), "0,FLEX,null");
}

} // namespace
