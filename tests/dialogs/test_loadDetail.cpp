/*
 * Runs the LISP function qv_hvac-loadDetail against a project database filled with a few known
 * loads and compares what its dialog shows with hand-computed texts. SetUp opens a drawing,
 * connects and inserts the rows. Each test then queues an answer with the scripted runner before
 * making the LISP call, because the dialog runs inside that call. The answer can inspect the
 * filled grid and play script steps, and it returns the code that ends the dialog and decides the
 * LISP value. Rows are mostly found by label, since zero loads can leave rows out.
 */
#include "database/CDBConnection.h"
#include "dialogs/LoadDetail.h"
#include "mfc/uiscript.h"
#include "shell/projectFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

// A project with stored loads of zone 5 and room 7 (-7): heating rows, and cooling rows of
// July 3 pm and August 4 pm for the zone and July 3 pm for the room.
class LoadDetailTest : public ModuleWithDocuments {
protected:
    void SetUp() override {
        ModuleWithDocuments::SetUp();
        open(folder("project", true) + "/plan.dwg");
        ASSERT_TRUE(app->getCurrentDocData()->connect(true));
        connection = app->getCurrentConnection();
        ASSERT_NE(connection, nullptr);
        // The figures make combined rows visible: wall 1500 and door 500 are shown together as
        // 2,000, a roof with only a plenum load shows the word Plenum, and a call with NO takes
        // its total from dSystemTotal, 6000, rather than from dSystemIMCTotal, 8000.
        exec(L"INSERT INTO tblLoadRoomHeating (ixZone, dRoof, dRoofPlenum, dWall, dDoor, "
             L"dGlass, dSlab, dFloor, dEquipment, dInfiltration, dVentilation, dVentilationIMC, "
             L"dRoomTotal, dPlenumTotal, dSystemTotal, dSystemIMCTotal, iHeatingCFM, iOSACFM) "
             L"VALUES (5, 0, 250, 1500, 500, 1000, 0, 0, 0, 1000, 1000, 2000, 5000, 0, 6000, "
             L"8000, 400, 100)");
        exec(L"INSERT INTO tblLoadRoomHeating (ixRoomL, dRoof, dWall, dRoomTotal, dSystemTotal, "
             L"iHeatingCFM, iOSACFM) VALUES (7, 500, 1500, 2000, 0, 0, 0)");
        // July 3 pm: room 18000 = 15000 sensible + 3000 latent, system 24000.
        exec(L"INSERT INTO tblLoadRoomCooling (ixZone, iMonth, iHour, dRoof, dWall, dDoor, "
             L"dGlass, dLights, dPeopleSensible, dPeopleLatent, dRoomTotalSensible, "
             L"dRoomTotalLatent, dRoomTotal, dSystemTotalSensible, dSystemTotalLatent, "
             L"dSystemTotal, dVentilationSensible, dVentilationLatent, iCoolingCFM, iOSACFM) "
             L"VALUES (5, 6, 14, 3000, 2000, 1000, 6000, 3000, 0, 3000, 15000, 3000, 18000, "
             L"19000, 5000, 24000, 4000, 2000, 800, 200)");
        // August 4 pm: no latent load at all.
        exec(L"INSERT INTO tblLoadRoomCooling (ixZone, iMonth, iHour, dRoof, dRoomTotalSensible, "
             L"dRoomTotal, dSystemTotalSensible, dSystemTotal, iCoolingCFM, iOSACFM) "
             L"VALUES (5, 7, 15, 6000, 6000, 6000, 12000, 12000, 0, 0)");
        // Months and hours are stored from 0: iMonth 6 is July and iHour 14 is 3 pm. The call's
        // arguments use the same numbering.
        exec(L"INSERT INTO tblLoadRoomCooling (ixRoomL, iMonth, iHour, dRoof, dWall, "
             L"dRoomTotalSensible, dRoomTotal, dSystemTotal, iCoolingCFM, iOSACFM) "
             L"VALUES (7, 6, 14, 1000, 3000, 4000, 4000, 0, 300, 50)");
    }
    // A failed assertion here returns from exec only, so the caller carries on with its next
    // statement.
    void exec(const wchar_t* sql) { ASSERT_TRUE(connection->ExecuteSQL(sql)) << sql; }

    // Runs the LISP call; inspect sees the dialog once it is filled, then the script's
    // steps play and the dialog ends with the answer given (or the script's own end).
    LispOutcome run(const std::wstring& call, std::function<void(CLoadDetail&)> inspect,
                    const CString& steps = L"", INT_PTR answer = IDOK) {
        // The handler is only registered here and runs inside lisp() below. The counter goes up
        // when it runs, so a call rejected before the dialog leaves opened unchanged.
        runner.answerDialog(L"qv_hvac:LoadDetail", [=, this](UiModalDialog& modal) -> INT_PTR {
            auto& dialog = dynamic_cast<CLoadDetail&>(modal);
            ++opened;
            if (inspect) {
                inspect(dialog);
            }
            UiScript script;
            CString error;
            EXPECT_TRUE(
                parseDialogScript(L"dialog \"qv_hvac:LoadDetail\"\n" + steps, script, error))
                << qvfmt::narrow(error.str());
            // If the parsed script holds no run, the empty vector skips the loop and the answer
            // argument ends the dialog.
            for (const UiAction& action :
                 script.runs.empty() ? std::vector<UiAction>() : script.runs[0].actions) {
                EXPECT_TRUE(dialog.performStep(action, error)) << qvfmt::narrow(error.str());
                INT_PTR code;
                if (dialog.endedWith(code)) {
                    return code;
                }
            }
            return answer;
        });
        return lisp(call);
    }

    static int rowOf(CGridCtrl& grid, const CString& label, int after = 0) {
        // The label must match exactly, so Heating does not find Heating Load. The search starts
        // below after, which skips the heading row by default and lets a caller look inside a
        // block by passing the block's first row. It does not stop at the block's end, and an
        // after of -1 from a failed search scans from row 0.
        for (int row = after + 1; row < grid.GetRowCount(); ++row) {
            if (grid.GetItemText(row, 0) == label) {
                return row;
            }
        }
        return -1;
    }
    static std::vector<std::string> cells(CGridCtrl& grid, int row, int from = 1, int to = 6) {
        std::vector<std::string> texts;
        for (int col = from; col <= to; ++col) {
            texts.push_back(qvfmt::narrow(grid.GetItemText(row, col).str()));
        }
        return texts;
    }

    // Eighteen arguments, with the optional psychrometric list left off. The id is positive for a
    // zone and negative for a room, 6 14 stands for July 3 pm, and 55 and 70 are shown as the
    // temperature under Cooling and the heating temperature difference.
    static constexpr const wchar_t* kZoneCall =
        L"(qv_hvac-loadDetail \"Zone 5\" 5 nil \"NO\" 1200 8 6 14 700 300 55 70 1000 400 6 14 T "
        L"T)";

    CDBConnection* connection = nullptr;
    ScriptedUiRunner runner;
    // Declared after runner because members are built in this order and scope refers to runner; it
    // is also destroyed first.
    ScopedUiRunner scope{runner};
    int opened = 0;
};

using Texts = std::vector<std::string>;

TEST_F(LoadDetailTest, AZoneShowsItsStoredRowsWithSystemRowsAndPercentagesOfTheSystemTotal) {
    LispOutcome outcome = run(kZoneCall, [](CLoadDetail& dialog) {
        CGridCtrl& grid = dialog.grid;
        EXPECT_EQ(grid.GetItemText(1, 0), L"Zone 5");
        EXPECT_TRUE(grid.GetCell(1, 0)->IsMerged());
        EXPECT_EQ(grid.GetItemText(rowOf(grid, L"Area (sf)"), 1), L"1,200");
        EXPECT_EQ(grid.GetItemText(rowOf(grid, L"System Required Supply CFM"), 1), L"1,000");
        // The summary's load and outside air sit 2 and 4 rows below its Time row. Outside air of
        // 200 in a supply of 800 is 25%.
        int cooling = rowOf(grid, L"Cooling");
        int time = rowOf(grid, L"Time", cooling);
        EXPECT_EQ(time, cooling + 1);
        EXPECT_EQ(grid.GetItemText(time, 1), L"July");
        EXPECT_EQ(grid.GetItemText(time, 2), L"3 pm");
        EXPECT_EQ(grid.GetItemText(time + 1, 1), L"55\u00b0 F");
        EXPECT_EQ(cells(grid, time + 2, 1, 2), (Texts{"18,000", ""}));
        EXPECT_EQ(cells(grid, time + 4, 1, 2), (Texts{"200", "25%"}));

        int heating = rowOf(grid, L"Heating Load");
        EXPECT_EQ(grid.GetItemText(rowOf(grid, L"Heating Temperature Difference"), 1),
                  L"70\u00b0 dT");
        int total = rowOf(grid, L"System Total", heating);
        EXPECT_EQ(cells(grid, total, 1, 2), (Texts{"6,000", "100%"}));
        // 6000 / 3412 = 1.758, shown with two decimals.
        EXPECT_EQ(grid.GetItemText(total + 1, 1), L"1.76 kW");
        EXPECT_EQ(cells(grid, rowOf(grid, L"Room Total", heating), 1, 2), (Texts{"5,000", "83%"}));
        EXPECT_EQ(cells(grid, rowOf(grid, L"Roof", heating), 1, 2), (Texts{"Plenum", ""}));
        EXPECT_EQ(cells(grid, rowOf(grid, L"Wall", heating), 1, 2), (Texts{"2,000", "33%"}));
        EXPECT_EQ(rowOf(grid, L"Equipment", heating) > rowOf(grid, L"Cooling Load"), true)
            << "no heating equipment row for a zero figure";

        int load = rowOf(grid, L"Cooling Load");
        int breakdown = rowOf(grid, L"Time", load);
        // Percentages are of the system total 24,000, in the room rows too: 19,000 is 79.2% and
        // shows as 79%, room sensible 15,000 is 62.5% and shows as 63%. A ton is 12,000, so 19,000
        // gives 1.58 tons.
        EXPECT_EQ(grid.GetItemText(breakdown + 1, 0), L"System Total");
        EXPECT_EQ(cells(grid, breakdown + 1),
                  (Texts{"24,000", "100%", "19,000", "79%", "5,000", "21%"}));
        EXPECT_EQ(cells(grid, breakdown + 2),
                  (Texts{"2 Tons", "", "1.58 Tons", "", "0.42 Tons", ""}));
        int room = rowOf(grid, L"Room Total", load);
        EXPECT_EQ(cells(grid, room), (Texts{"18,000", "75%", "15,000", "63%", "3,000", "13%"}));
        EXPECT_EQ(cells(grid, room + 1), (Texts{"1.5 Tons", "", "1.25 Tons", "", "0.25 Tons", ""}));
        // Wall takes in the door, 2000 + 1000, and a sensible or latent part of 0 is left blank.
        EXPECT_EQ(cells(grid, rowOf(grid, L"Wall", load)),
                  (Texts{"3,000", "13%", "3,000", "13%", "", ""}));
        EXPECT_EQ(cells(grid, rowOf(grid, L"People", load)),
                  (Texts{"3,000", "13%", "", "", "3,000", "13%"}));
        EXPECT_EQ(rowOf(grid, L"Psychrometrics"), -1);
    });
    ASSERT_TRUE(outcome.ok) << qvfmt::narrow(outcome.error);
    EXPECT_EQ(outcome.value, L"0");
    EXPECT_EQ(opened, 1);
}

TEST_F(LoadDetailTest, PickingAMonthOrHourRereadsOnlyThatBlock) {
    runner.answerDialog(L"qv_hvac:LoadDetail", [](UiModalDialog& modal) -> INT_PTR {
        auto& dialog = dynamic_cast<CLoadDetail&>(modal);
        CGridCtrl& grid = dialog.grid;
        // The picks below name rows 9 and 34 as literals, so these positions are checked first.
        EXPECT_EQ(rowOf(grid, L"Time"), 9);
        EXPECT_EQ(rowOf(grid, L"Time", rowOf(grid, L"Cooling Load")), 34);
        CString error;
        UiAction pick{L"pick", L"IDC_GRID", {L"34", L"1", L"August"}};
        EXPECT_TRUE(dialog.performStep(pick, error)) << qvfmt::narrow(error.str());
        // After the month alone (August 3 pm has no row): zero loads.
        int room = rowOf(grid, L"Room Total", 34);
        EXPECT_EQ(cells(grid, room), (Texts{"0", "", "", "", "", ""}));
        EXPECT_EQ(cells(grid, room + 1), (Texts{"0 Tons", "", "0 Tons", "", "0 Tons", ""}));
        pick.arguments = {L"34", L"2", L"4 pm"};
        EXPECT_TRUE(dialog.performStep(pick, error)) << qvfmt::narrow(error.str());
        // August 4 pm has a stored row: 6,000 of a system total of 12,000 is 50%. The index in
        // room still fits because rereading keeps the rows in place, even those whose figure is
        // now 0, such as People.
        EXPECT_EQ(cells(grid, room), (Texts{"6,000", "50%", "6,000", "50%", "", ""}));
        EXPECT_EQ(cells(grid, rowOf(grid, L"People", 34)), (Texts{"0", "", "", "", "", ""}));
        // The summary keeps July 3 pm.
        EXPECT_EQ(cells(grid, 11, 1, 2), (Texts{"18,000", ""}));
        pick.arguments = {L"9", L"1", L"August"};
        EXPECT_TRUE(dialog.performStep(pick, error));
        pick.arguments = {L"9", L"2", L"4 pm"};
        EXPECT_TRUE(dialog.performStep(pick, error));
        EXPECT_EQ(cells(grid, 11, 1, 2), (Texts{"6,000", ""}));
        // The OSA share of a zero supply air is a defined text.
        EXPECT_EQ(cells(grid, 13, 1, 2), (Texts{"0", "0%"}));
        // Only the Time cells edit.
        UiAction type{L"type", L"IDC_GRID", {L"10", L"1", L"60"}};
        EXPECT_TRUE(dialog.performStep(type, error));
        EXPECT_EQ(grid.GetItemText(10, 1), L"55\u00b0 F");
        return IDOK;
    });
    LispOutcome outcome = lisp(kZoneCall);
    ASSERT_TRUE(outcome.ok) << qvfmt::narrow(outcome.error);
}

TEST_F(LoadDetailTest, CalculateAnswersOneAndEveryOtherEndZero) {
    EXPECT_EQ(run(kZoneCall, nullptr, L"click IDC_CALCULATE\n").value, L"1");
    EXPECT_EQ(run(kZoneCall, nullptr, L"click IDOK\n").value, L"0");
    EXPECT_EQ(run(kZoneCall, nullptr, L"key esc\n").value, L"0");
    EXPECT_EQ(run(kZoneCall, nullptr, L"", IDCANCEL).value, L"0");
    EXPECT_EQ(opened, 4);
}

TEST_F(LoadDetailTest, ARoomWithoutSystemRowsTakesItsPercentagesOfItsRoomTotal) {
    // The trailing list is read eight texts to a row. Eleven are given, so the first eight make
    // the Supply row and the other three are dropped.
    LispOutcome outcome = run(
        L"(qv_hvac-loadDetail \"Room 7\" -7 nil \"IMC\" 300 2 6 14 300 150 55 70 1000 400 6 14 T T "
        L"'(\"Supply\" \"400\" \"75.000000\" \"62.500000\" \"0.0099\" \"\" \"4000\" \"0\" "
        L"\"only\" \"three\" \"texts\"))",
        [](CLoadDetail& dialog) {
            CGridCtrl& grid = dialog.grid;
            EXPECT_EQ(grid.GetItemText(rowOf(grid, L"System Required Supply CFM"), 1), L"375");
            // The room's stored system totals are 0, so the heating base is the room total 2,000
            // and roof 500 is 25%. In the cooling block the base is 4,000 and wall 3,000 is 75%.
            int heating = rowOf(grid, L"Heating Load");
            EXPECT_EQ(rowOf(grid, L"System Total"), -1);
            EXPECT_EQ(cells(grid, rowOf(grid, L"Room Total", heating), 1, 2),
                      (Texts{"2,000", "100%"}));
            EXPECT_EQ(cells(grid, rowOf(grid, L"Roof", heating), 1, 2), (Texts{"500", "25%"}));
            // The heating OSA share of a zero heating supply air.
            EXPECT_EQ(cells(grid, rowOf(grid, L"OSA CFM", rowOf(grid, L"Heating")), 1, 2),
                      (Texts{"0", "0%"}));
            int load = rowOf(grid, L"Cooling Load");
            EXPECT_EQ(grid.GetItemText(rowOf(grid, L"Time", load) + 1, 0), L"Room Total");
            EXPECT_EQ(cells(grid, rowOf(grid, L"Wall", load)),
                      (Texts{"3,000", "75%", "3,000", "75%", "", ""}));
            int psychro = rowOf(grid, L"Psychrometrics");
            ASSERT_GT(psychro, load);
            EXPECT_EQ(grid.GetItemText(psychro, 2), L"Dry Bulb\nTemperature");
            // The temperatures lose their decimals and get a unit: 62.5 becomes 62 here, although
            // a percentage of 62.5 is shown as 63.
            EXPECT_EQ(
                cells(grid, psychro + 1, 0, 7),
                (Texts{"Supply", "400", "75\u00b0 F", "62\u00b0 F", "0.0099", "", "4000", "0"}));
            EXPECT_EQ(psychro + 2, grid.GetRowCount()) << "an incomplete group is left out";
        });
    ASSERT_TRUE(outcome.ok) << qvfmt::narrow(outcome.error);
}

TEST_F(LoadDetailTest, AZeroBaseGivesADefinedPercentage) {
    // A zero base gives a fixed text in place of a quotient: 0% if the value is 0 too, a dash for
    // a value such as 250.
    EXPECT_EQ(formatPercent(0.0, 0.0), L"0%");
    EXPECT_EQ(formatPercent(250.0, 0.0), L"-");
    EXPECT_EQ(formatPercent(1.0, 3.0), L"33%");
    // A room whose stored row gives system and room totals of 0 beside a load.
    exec(L"INSERT INTO tblLoadRoomCooling (ixRoomL, iMonth, iHour, dWall, dRoomTotal) "
         L"VALUES (7, 0, 0, 900, 0)");
    // The numbers after NO are all 0, so month and hour select the January 1 am row just inserted,
    // with wall 900 over a base of 0.
    run(L"(qv_hvac-loadDetail \"Room 7\" -7 T \"NO\" 0 0 0 0 0 0 0 0 0 0 0 0 nil T)",
        [](CLoadDetail& dialog) {
            CGridCtrl& grid = dialog.grid;
            int load = rowOf(grid, L"Cooling Load");
            EXPECT_EQ(cells(grid, rowOf(grid, L"Wall", load)),
                      (Texts{"900", "-", "900", "-", "", ""}));
            EXPECT_EQ(grid.GetItemText(rowOf(grid, L"Not Calculated"), 0), L"Not Calculated");
        });
}

TEST_F(LoadDetailTest, CalculatedWithoutStoredRowsShowsZerosAndAMonthOutsideTheYearShowsNone) {
    // Month 12 is past December, which is 11, so the month text and the summary load are blank,
    // while hour 3 is still shown as 4 am.
    run(L"(qv_hvac-loadDetail \"Zone 9\" 9 nil \"NO\" 0 0 12 3 0 0 55 70 0 0 12 3 T T)",
        [](CLoadDetail& dialog) {
            CGridCtrl& grid = dialog.grid;
            int time = rowOf(grid, L"Time");
            EXPECT_EQ(grid.GetItemText(time, 1), L"");
            EXPECT_EQ(grid.GetItemText(time, 2), L"4 am");
            EXPECT_EQ(cells(grid, time + 2, 1, 2), (Texts{"", ""}));
            int heating = rowOf(grid, L"Heating Load");
            EXPECT_EQ(grid.GetItemText(rowOf(grid, L"Load", rowOf(grid, L"Heating")), 1), L"");
            EXPECT_EQ(cells(grid, rowOf(grid, L"System Total", heating), 1, 2), (Texts{"0", "0%"}));
            EXPECT_EQ(grid.GetItemText(rowOf(grid, L"System Total", heating) + 1, 1), L"0 kW");
            // Searches from two different blocks meet in the same row, which shows that the
            // heating block has no Equipment row of its own.
            EXPECT_EQ(rowOf(grid, L"Equipment", heating),
                      rowOf(grid, L"Equipment", rowOf(grid, L"Cooling Load")));
            int load = rowOf(grid, L"Cooling Load");
            EXPECT_EQ(cells(grid, rowOf(grid, L"Room Total", load) + 1),
                      (Texts{"0 Tons", "", "0 Tons", "", "0 Tons", ""}));
        });
}

TEST_F(LoadDetailTest, AMissingOrMistypedArgumentOpensNoDialog) {
    // One flag is missing at the end here, and the second call passes the id as a string. Both
    // must fail before the dialog, which opened, still 0, confirms.
    LispOutcome outcome =
        run(L"(qv_hvac-loadDetail \"Zone 5\" 5 nil \"NO\" 1200 8 6 14 700 300 55 70 1000 400 6 "
            L"14 T)",
            nullptr);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(output().find(L"Wrong type of arguments passed."), std::wstring::npos);
    outcome = run(L"(qv_hvac-loadDetail \"Zone 5\" \"5\" nil \"NO\" 1200 8 6 14 700 300 55 70 "
                  L"1000 400 6 14 T T)",
                  nullptr);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(opened, 0);
    // Reals in place of integers are truncated; integers in place of reals widened.
    run(L"(qv_hvac-loadDetail \"Zone 5\" 5.9 nil \"NO\" 12 8 6.7 14.2 700 300 55 70 1000 400 6 "
        L"14 nil nil)",
        [](CLoadDetail& dialog) {
            EXPECT_EQ(dialog.idZoneOrRoom, 5);
            EXPECT_EQ(dialog.iCoolingMonth, 6);
            EXPECT_EQ(dialog.dFloorArea, 12.0);
            // Leaving the list off gives a null pointer, not an empty list.
            EXPECT_EQ(dialog.pPsychrometricRows, nullptr);
            EXPECT_GT(rowOf(dialog.grid, L"Not calculated"), 0);
        });
    EXPECT_EQ(opened, 1);
}

TEST_F(LoadDetailTest, PrintWritesTheGridWhereThePrintDialogSaysAndCancelPrintsNothing) {
    const std::string printed = root + "/printed.svg";
    // The two print clicks use these in order: a path first, then an empty text, which means
    // Cancel. The file is read only after the dialog has ended.
    runner.answerFileDialog(L"Print", CString(qvfmt::widen(printed).c_str()));
    runner.answerFileDialog(L"Print", L"");
    run(kZoneCall, nullptr, L"click IDC_PRINT\nclick IDC_PRINT\nclick IDOK\n");
    std::ifstream in(printed);
    std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(svg.find(">Zone 5<"), std::string::npos) << svg.substr(0, 200);
    EXPECT_NE(svg.find(">18,000<"), std::string::npos);
    EXPECT_EQ(opened, 1);
}

} // namespace
