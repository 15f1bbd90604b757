// The module's dialogs in cadhost: opened by their LISP functions on a project with stored
// rows, played by a dialog script, and drawn as the pictures kept in examples/.
#include "support/cadhostRunner.h"
#include "support/examplePictures.h"

#include "dao/afxdao.h"
#include "mfc/wformat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs one or more cadhost processes per test on a project of its own, made by cadhost itself
// under the temporary directory. Rows go into the project's database through DAO, then a dialog
// script and LISP expressions are handed to cadhost, and the test judges what the process leaves
// behind: its printed answers, its pictures and its registry file. The order matters: rows and
// registry settings have to be on disk before run starts the process, and pictures can be read
// once it has returned.
class ModuleDialogsInCadhost : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together keep tests that run at the same time in
        // separate folders.
        folder = fs::temp_directory_path() /
                 ("cadhost-dialogs-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same id would bring its old pictures and
        // rows into this test.
        fs::remove_all(folder);
        fs::create_directories(folder / "pictures");
        CadhostRun made = runCadhost({"--new-project", folder.string()});
        // A fatal failure in SetUp makes the test framework skip the test body, which would have
        // no project to open.
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code does not throw, so a file that cannot be removed does
        // not fail a test that has passed.
        fs::remove_all(folder, ignored);
    }
    // Rows stored as the product's LISP stores them.
    void execute(const std::vector<std::wstring>& statements) {
        // The statements run in the order given, directly on the database file of the project that
        // SetUp made.
        CDaoDatabase database;
        database.Open(qvfmt::widen((folder / "qv_hvac.qv").string()).c_str());
        for (const std::wstring& sql : statements) {
            database.Execute(sql.c_str());
        }
        // The rows are read by another process, so the database is closed before cadhost starts.
        database.Close();
    }
    // Plays the script against the dialogs that the LISP expressions open. A second call in the
    // same test overwrites steps.ui and any picture of the same name, but it finds the registry
    // file as the first call left it.
    CadhostRun run(const std::string& script, const std::vector<std::string>& lisp) {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk when cadhost reads it.
        std::ofstream(folder / "steps.ui") << script;
        std::vector<std::string> args = {(folder / "plan.dwg").string(),    "--ui",
                                         (folder / "steps.ui").string(),    "--ui-pictures",
                                         (folder / "pictures").string(),    "--registry",
                                         (folder / "registry.txt").string()};
        // An expression gets its own -e, and the order of the list is kept, so a later expression
        // can read what an earlier one set.
        for (const std::string& expression : lisp) {
            args.push_back("-e");
            args.push_back(expression);
        }
        return runCadhost(args);
    }
    // The written name is the dialog's name with its colon turned into an underscore, then a
    // hyphen and the name from the script's picture step: "qv_hvac:LoadDetail" and "zone" give
    // qv_hvac_LoadDetail-zone.svg.
    void expectExamplePicture(const std::string& written, const std::string& example) {
        expectCurrentExample(folder / "pictures" / written, example);
    }

    fs::path folder;
};

// Compares whole lines. An answer as short as "1" would be found as a substring in almost any
// output.
bool hasLine(const CadhostRun& run, const std::string& line) {
    auto lines = outputLines(run.output);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(ModuleDialogsInCadhost, LoadDetailOfAZoneAndARoomWithMonthAndHourPickedByScript) {
    // Totals are stored beside their parts and have to agree with them: the zone's heating parts
    // add up to 6,500, and 1,500 of ventilation makes 8,000. Stored months and hours count from
    // zero, so the row with month 7 and hour 15 is the one shown for August, 4 pm. The room's rows
    // carry ixRoomL 12, while the LISP call names the room as -12; a zone is passed as a positive
    // number.
    execute({
        L"INSERT INTO tblLoadRoomHeating (ixZone, dRoof, dWall, dDoor, dGlass, dInfiltration, "
        L"dVentilation, dRoomTotal, dSystemTotal, iHeatingCFM, iOSACFM) "
        L"VALUES (3, 1200, 2400, 400, 1600, 900, 1500, 6500, 8000, 450, 90)",
        L"INSERT INTO tblLoadRoomCooling (ixZone, iMonth, iHour, dRoof, dWall, dGlass, dLights, "
        L"dPeopleSensible, dPeopleLatent, dRoomTotalSensible, dRoomTotalLatent, dRoomTotal, "
        L"dSystemTotalSensible, dSystemTotalLatent, dSystemTotal, dVentilationSensible, "
        L"dVentilationLatent, iCoolingCFM, iOSACFM) "
        L"VALUES (3, 6, 14, 2000, 1500, 4500, 2000, 1000, 1000, 11000, 1000, 12000, 13500, "
        L"2500, 16000, 2500, 1500, 560, 140)",
        L"INSERT INTO tblLoadRoomCooling (ixZone, iMonth, iHour, dRoof, dWall, dGlass, "
        L"dRoomTotalSensible, dRoomTotal, dSystemTotalSensible, dSystemTotal, iCoolingCFM, "
        L"iOSACFM) VALUES (3, 7, 15, 3000, 2000, 1000, 6000, 6000, 9000, 9000, 300, 60)",
        L"INSERT INTO tblLoadRoomHeating (ixRoomL, dWall, dRoomTotal, iHeatingCFM) "
        L"VALUES (12, 1800, 1800, 120)",
        L"INSERT INTO tblLoadRoomCooling (ixRoomL, iMonth, iHour, dWall, dLights, "
        L"dRoomTotalSensible, dRoomTotal, iCoolingCFM) VALUES (12, 6, 14, 1000, 1000, 2000, "
        L"2000, 90)",
    });
    // The zone: the breakdown moves to August 4 pm, a picture, then Calculate. The room: OK.
    CadhostRun result = run("dialog \"qv_hvac:LoadDetail\"\n"
                            "  resize 640 1280\n"
                            "  pick IDC_GRID 34 1 \"August\"\n"
                            "  pick IDC_GRID 34 2 \"4 pm\"\n"
                            "  picture \"zone\"\n"
                            "  click IDC_CALCULATE\n"
                            "end\n"
                            "dialog \"qv_hvac:LoadDetail\"\n"
                            "  click IDOK\n"
                            "end\n",
                            {"(qv_hvac-loadDetail \"Zone 3 - Offices\" 3 nil \"NO\" 1500 10 6 "
                             "14 560 400 55 70 560 400 6 14 T T)",
                             "(qv_hvac-loadDetail \"Room 12 - Office\" -12 nil \"NO\" 200 2 6 "
                             "14 90 60 55 70 560 400 6 14 T T)"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The two dialogs are ended by different buttons and answer differently. These checks need
    // both answers but do not tie either one to its dialog.
    EXPECT_TRUE(hasLine(result, "1")) << result.output;
    EXPECT_TRUE(hasLine(result, "0")) << result.output;
    // August 4 pm: a room total of 6,000 btuh is 67% of the system's 9,000.
    std::ifstream in(folder / "pictures" / "qv_hvac_LoadDetail-zone.svg");
    // The extra parentheses keep this from being parsed as a function declaration. If the picture
    // was not written, the string is empty and the searches below fail.
    std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The angle brackets tie the match to the complete text of an element, so 167% would not pass
    // for 67%.
    EXPECT_NE(svg.find(">August<"), std::string::npos);
    // The zone's other cooling row would give 12,000 / 16,000 = 75%, so this figure proves that
    // the picks changed the row shown.
    EXPECT_NE(svg.find(">67%<"), std::string::npos) << "6,000 of the system's 9,000";
    // A ton is 12,000 btuh, so 9,000 / 12,000 = 0.75.
    EXPECT_NE(svg.find(">0.75 Tons<"), std::string::npos) << "9,000 btuh of system total";
    expectExamplePicture("qv_hvac_LoadDetail-zone.svg", "load-detail.svg");
}

// Ducts of two drawings and diffusers of two schedule groups; duct 40000 has an id that does
// not fit 16 bits, and a deleted duct must not show.
class ExplorerInCadhost : public ModuleDialogsInCadhost {
protected:
    void SetUp() override {
        // The base makes the project first; the inserts below need its database.
        ModuleDialogsInCadhost::SetUp();
        // The airflow codes sa, ra and ea show as Supply, Return and Exhaust. Duct 5 is the one
        // exhaust duct and is deleted, which leaves that branch empty. Callout W has no diffuser,
        // so its branch is empty too. Diffusers 100 and 102 share callout A on different drawings,
        // which lets the two sort orders give different trees.
        execute({
            L"INSERT INTO tblDuct (ixDuct, AIRFLOW, DRAWING, bDeleted) VALUES (1, 'sa', "
            L"'M-101', 0)",
            L"INSERT INTO tblDuct (ixDuct, AIRFLOW, DRAWING, bDeleted) VALUES (2, 'sa', "
            L"'M-101', 0)",
            L"INSERT INTO tblDuct (ixDuct, AIRFLOW, DRAWING, bDeleted) VALUES (3, 'ra', "
            L"'M-101', 0)",
            L"INSERT INTO tblDuct (ixDuct, AIRFLOW, DRAWING, bDeleted) VALUES (4, 'ra', "
            L"'M-102', 0)",
            L"INSERT INTO tblDuct (ixDuct, AIRFLOW, DRAWING, bDeleted) VALUES (5, 'ea', "
            L"'M-102', -1)",
            L"INSERT INTO tblDuct (ixDuct, AIRFLOW, DRAWING, bDeleted) VALUES (40000, 'ra', "
            L"'M-102', 0)",
            L"INSERT INTO tblDiffSGroup (ixDiffSGroup, sName) VALUES (1, 'Ceiling')",
            L"INSERT INTO tblDiffSGroup (ixDiffSGroup, sName) VALUES (2, 'Wall')",
            L"INSERT INTO tblDiffS (ixDiffS, ixDiffSGroup, CALLOUT) VALUES (10, 1, 'A')",
            L"INSERT INTO tblDiffS (ixDiffS, ixDiffSGroup, CALLOUT) VALUES (11, 1, 'B')",
            L"INSERT INTO tblDiffS (ixDiffS, ixDiffSGroup, CALLOUT) VALUES (12, 2, 'W')",
            L"INSERT INTO tblDiffL (ixDiffL, ixDiffS, DRAWING, bDeleted) VALUES (100, 10, "
            L"'M-101', 0)",
            L"INSERT INTO tblDiffL (ixDiffL, ixDiffS, DRAWING, bDeleted) VALUES (101, 11, "
            L"'M-101', 0)",
            L"INSERT INTO tblDiffL (ixDiffL, ixDiffS, DRAWING, bDeleted) VALUES (102, 10, "
            L"'M-102', 0)",
        });
    }
    // Replaces the registry file, so it has to be called before run. "1" puts airflow or callout
    // above the drawing in the tree, and "0" puts the drawing on top.
    void sortOrder(const char* value) {
        std::ofstream(folder / "registry.txt")
            << "[HKEY_CURRENT_USER\\Software\\Velloran Software\\HVAC]\n"
            << "\"bCalloutFirst\"=sz:\"" << value << "\"\n";
    }
    std::string picture(const std::string& name) {
        // A picture that was not written reads as an empty string, which makes the searches for
        // expected rows fail.
        std::ifstream in(folder / "pictures" / ("qv_elec_dwgSwitchCustomization-" + name + ".svg"));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

// The texts a picture shows, in order, joined by "|".
std::string shownTexts(const std::string& svg) {
    std::string texts;
    // Attributes are skipped by starting after the tag's closing bracket. Two elements holding
    // Ducts and Supply give "Ducts|Supply|": a bar follows each text but none precedes the first,
    // so a search that begins with a bar needs some text before it.
    for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
        size_t begin = svg.find('>', at) + 1, end = svg.find("</text>", begin);
        texts += svg.substr(begin, end - begin) + "|";
    }
    return texts;
}

TEST_F(ExplorerInCadhost, GoesToADuctInBothSortOrdersAndFindHandsItBack) {
    for (const char* order : {"1", "0"}) {
        // Set again in each round, because the registry file outlives the cadhost process.
        sortOrder(order);
        // The call asks for device 4 of type 1, a duct; type 2 is a diffuser. The dialog has to
        // open the tree down to that duct without any pick from the script.
        CadhostRun result = run("dialog \"qv_elec:dwgSwitchCustomization\"\n"
                                "  picture \"duct\"\n"
                                "  click IDC_FIND\n"
                                "end\n",
                                {"(qv_hvac-ProjectExplorer 4 1 \"\")"});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        // Find ends the dialog with state 101, where OK gives 1. The id and type come from the
        // selected row.
        EXPECT_TRUE(hasLine(result, "((\"state\" . 101) (\"ixL\" . 4) (\"devType\" . 1))"))
            << result.output;
        // Both rounds write a picture of the same name, so it is read before the next run replaces
        // it.
        const std::string texts = shownTexts(picture("duct"));
        // The conversion to std::string compares the characters; two plain char pointers would be
        // compared by address.
        if (order == std::string("1")) {
            // Ducts > Return > M-102 > 4 and 40000; Supply's drawing is listed, its ducts not;
            // an airflow without ducts says so.
            EXPECT_NE(texts.find("|Ducts|Supply|M-101|Return|M-101|M-102|4|40000|Outside Air|"
                                 "None on drawing|Exhaust|None on drawing|"),
                      std::string::npos)
                << texts;
            expectExamplePicture("qv_elec_dwgSwitchCustomization-duct.svg", "project-explorer.svg");
        } else {
            // With the drawing on top, M-101 lists its airflows but stays closed below them, while
            // M-102 opens through Return to ducts 4 and 40000.
            EXPECT_NE(texts.find("|Ducts|M-101|Supply|Return|M-102|Return|4|40000|"),
                      std::string::npos)
                << texts;
        }
        EXPECT_EQ(texts.find("|5|"), std::string::npos) << "a deleted duct shows";
    }
}

TEST_F(ExplorerInCadhost, DiffusersByGroupCalloutAndDrawing) {
    sortOrder("1");
    // Diffuser 102 has callout A of the Ceiling group and lies on M-102, so that is the path the
    // dialog has to open.
    CadhostRun result = run("dialog \"qv_elec:dwgSwitchCustomization\"\n"
                            "  picture \"diffuser\"\n"
                            "  click IDOK\n"
                            "end\n",
                            {"(qv_hvac-ProjectExplorer 102 2 \"\")"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(hasLine(result, "((\"state\" . 1) (\"ixL\" . 102) (\"devType\" . 2))"))
        << result.output;
    std::string texts = shownTexts(picture("diffuser"));
    // Diffusers 100 and 101 are missing from the expected text because their M-101 rows are listed
    // but not opened.
    EXPECT_NE(texts.find("|Diffusers|Ceiling|A|M-101|M-102|102|B|M-101|Wall|W|None on drawing|"
                         "Ducts|"),
              std::string::npos)
        << texts;
    // The second run starts with the opposite order, so the callout-first tree in its second
    // picture can come from nothing but the pick.
    sortOrder("0");
    result = run("dialog \"qv_elec:dwgSwitchCustomization\"\n"
                 "  picture \"diffuser\"\n"
                 "  pick IDC_SORT \"Sort by callout, then drawing\"\n"
                 "  picture \"sorted\"\n"
                 "  key esc\n"
                 "end\n",
                 {"(qv_hvac-ProjectExplorer 102 2 \"\")"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    texts = shownTexts(picture("diffuser"));
    // Callout W disappears in this order: with no diffuser it has no drawing to stand under, so
    // Wall itself says there is none.
    EXPECT_NE(texts.find("|Diffusers|Ceiling|M-101|A|B|M-102|A|102|Wall|None on drawing|Ducts|"),
              std::string::npos)
        << texts;
    // The sort change rebuilds around the same device; Esc keeps the new order.
    EXPECT_NE(shownTexts(picture("sorted")).find("|Ceiling|A|M-101|M-102|102|"), std::string::npos)
        << shownTexts(picture("sorted"));
    // Esc answers just as OK did in the first run, with state 1 and the selected device.
    EXPECT_TRUE(hasLine(result, "((\"state\" . 1) (\"ixL\" . 102) (\"devType\" . 2))"))
        << result.output;
    // The file held "0" when cadhost started, so a "1" here was written by the dialog.
    std::ifstream registry(folder / "registry.txt");
    std::string kept((std::istreambuf_iterator<char>(registry)), std::istreambuf_iterator<char>());
    EXPECT_NE(kept.find("\"bCalloutFirst\"=sz:\"1\""), std::string::npos) << kept;
}

TEST_F(ExplorerInCadhost, QueryHandsTheWholeIdToLispAndOpensAgainOnTheDevice) {
    sortOrder("1");
    // Query closes the dialog and runs the LISP query, then the dialog opens again, so the script
    // needs a second block to end it. Device 40000 is above 32,767; cut to a signed 16-bit number
    // it would come back as -25536.
    CadhostRun result = run("dialog \"qv_elec:dwgSwitchCustomization\"\n"
                            "  click IDC_QUERY\n"
                            "end\n"
                            "dialog \"qv_elec:dwgSwitchCustomization\"\n"
                            "  click IDOK\n"
                            "end\n",
                            {"(qv_hvac-ProjectExplorer 40000 1 \"\")", "*explorer-queries*"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(hasLine(result, "Query of device 40000 of type 1")) << result.output;
    // This answer comes from the OK of the second dialog, and shows that the reopened dialog still
    // stood on the same device.
    EXPECT_TRUE(hasLine(result, "((\"state\" . 1) (\"ixL\" . 40000) (\"devType\" . 1))"))
        << result.output;
    // The list holds one entry, so the query ran once, and with the complete id.
    EXPECT_TRUE(hasLine(result, "((\"device\" 40000 1))")) << result.output;
}

TEST_F(ExplorerInCadhost, ADatabaseGivenThatDoesNotExistAnswersNil) {
    // The first call names a database file that is not there and answers nil. The second leaves
    // out the third argument and is refused with a message. The script is empty, since neither
    // call should get as far as a dialog.
    CadhostRun result = run("", {"(qv_hvac-ProjectExplorer 0 1 \"\" \"/no/such/qv_hvac.qv\")",
                                 "(qv_hvac-ProjectExplorer 0 1)"});
    EXPECT_TRUE(hasLine(result, "nil")) << result.output;
    EXPECT_NE(result.output.find("Wrong type of arguments passed."), std::string::npos)
        << result.output;
}

// Callout first, duct 3 (return air on M-101) lies below a supply drawing row of the same
// drawing: the go-to opens the Return row and its M-101, and fills no other branch.
TEST_F(ExplorerInCadhost, GoingToADeviceOpensOnlyTheRowsOfItsPath) {
    sortOrder("1");
    CadhostRun result = run("dialog \"qv_elec:dwgSwitchCustomization\"\n"
                            "  picture \"duct\"\n"
                            "  click IDOK\n"
                            "end\n",
                            {"(qv_hvac-ProjectExplorer 3 1 \"\")"});
    EXPECT_TRUE(hasLine(result, "((\"state\" . 1) (\"ixL\" . 3) (\"devType\" . 1))"))
        << result.output;
    const std::string texts = shownTexts(picture("duct"));
    // The adjacent names are the proof: "M-101|Return" leaves no room for ducts 1 and 2 under
    // Supply, and "M-102|Outside Air" none for duct 4. Both airflows have a row named M-101, so
    // choosing a row by its drawing name alone would open the wrong one.
    EXPECT_NE(texts.find("|Ducts|Supply|M-101|Return|M-101|3|M-102|Outside Air|"),
              std::string::npos)
        << texts;
}

// The product's find command: Find on a duct moves the drawing's view to it.
TEST_F(ExplorerInCadhost, FindMovesTheViewToTheDuct) {
    sortOrder("1");
    std::string ducts;
    // The duct's id comes first, then the x and y of its two ends. The ids are those of the rows
    // in tblDuct, which lets a duct chosen in the dialog be found in the drawing.
    const char* const lines[] = {"1 0 0 100 0", "2 0 500 300 500", "3 1000 0 1000 200",
                                 "4 2000 2000 2100 2000"};
    for (const char* line : lines) {
        int ix = 0;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        std::sscanf(line, "%d %lf %lf %lf %lf", &ix, &x1, &y1, &x2, &y2);
        // Groups 10 and 11 hold the two ends and group 90 the id. std::to_string writes a decimal
        // point, so LISP reads the coordinates as reals. The calls are joined into one string and
        // passed as a single -e.
        ducts += "(entmake (list (cons 0 \"QVDUCT\") (cons 100 \"AcDbEntity\") "
                 "(cons 100 \"QvDuct\") (list 10 " +
                 std::to_string(x1) + " " + std::to_string(y1) + " 0.0) (list 11 " +
                 std::to_string(x2) + " " + std::to_string(y2) + " 0.0) (cons 90 " +
                 std::to_string(ix) + ")))";
    }
    // The script is written here because run has no way to pass the -l option that loads a LISP
    // file.
    std::ofstream(folder / "steps.ui")
        << "dialog \"qv_elec:dwgSwitchCustomization\"\n  click IDC_FIND\nend\n";
    // The order of the arguments is the order of work: make the ducts, load the LISP file that
    // defines explorer-find, find duct 2, then ask for the view's centre.
    CadhostRun result =
        runCadhost({(folder / "plan.dwg").string(), "--ui", (folder / "steps.ui").string(),
                    "--registry", (folder / "registry.txt").string(), "-e", ducts, "-l",
                    std::string(QV_SOURCE_DIR) + "/examples/project-explorer.lsp", "-e",
                    "(explorer-find 2)", "-e", "(getvar \"VIEWCTR\")"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(hasLine(result, "((\"state\" . 101) (\"ixL\" . 2) (\"devType\" . 1))"))
        << result.output;
    // Duct 2 runs from (0, 500) to (300, 500), so its middle is (150, 500). The other three have
    // their middles elsewhere, at (50, 0), (1000, 100) and (2050, 2000).
    EXPECT_TRUE(hasLine(result, "(150.0 500.0 0.0)")) << result.output;
}

// A project without devices: each branch says so, and Find there keeps the dialog open.
TEST_F(ModuleDialogsInCadhost, AnEmptyProjectShowsNoneInDatabase) {
    // Find and Query are clicked inside one dialog block. If either ended the dialog, the OK at
    // the end would have nothing to click.
    CadhostRun result = run("dialog \"qv_elec:dwgSwitchCustomization\"\n"
                            "  picture \"empty\"\n"
                            "  click IDC_GRID 2 0\n"
                            "  click IDC_FIND\n"
                            "  click IDC_QUERY\n"
                            "  click IDOK\n"
                            "end\n",
                            {"(qv_hvac-ProjectExplorer 0 2 \"\")"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The call passed type 2, but the answer has type -1 and id 0, because no device is selected.
    EXPECT_TRUE(hasLine(result, "((\"state\" . 1) (\"ixL\" . 0) (\"devType\" . -1))"))
        << result.output;
    std::ifstream in(folder / "pictures" / "qv_elec_dwgSwitchCustomization-empty.svg");
    std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(shownTexts(svg).find("|Diffusers|None in database|Ducts|None in database|"),
              std::string::npos)
        << shownTexts(svg);
}

} // namespace
