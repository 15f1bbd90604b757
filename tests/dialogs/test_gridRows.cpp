/*
 * Checks the helpers that build rows in a CGridCtrl, first on bare grids and then inside a running
 * dialog. BlockPicker adds a temporary folder with two drawings and a block row whose
 * notifications are wired as an owner would wire them: the start of an edit remembers the cell
 * text, a combo selection browses, and the end of an edit is logged. The text must be remembered
 * before browsing, as a cancelled file dialog falls back on it.
 */
#include "dialogFixture.h"

#include "dialogs/gridRows.h"

namespace {

TEST(GridRows, AddedRowsCopyTheRowAboveWithAUniqueName) {
    CGridCtrl grid;
    grid.SetColumnCount(4);
    grid.SetFixedRowCount(1);
    const wchar_t* headings[] = {L"Key", L"Name", L"To Scale", L"Kind"};
    for (int col = 0; col < 4; ++col) {
        grid.SetItemText(0, col, headings[col]);
    }
    // Row 0 is the row above here, so the heading texts are what gets copied, and the new row
    // lands at index 1.
    int row = addGridRow(&grid, L"Name", 1, 0, false, nullptr);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(grid.GetItemText(1, 0), L"-1");
    EXPECT_EQ(grid.GetItemText(1, 1), L"Name (1)"); // a heading already holds the name
    EXPECT_EQ(grid.GetItemText(1, 2), L"0");        // "To Scale" is not copied
    EXPECT_EQ(grid.GetItemText(1, 3), L"Kind");
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 1));

    const struct {
        std::vector<const wchar_t*> present;
        const wchar_t* added;
    } cases[] = {
        {{L"Block", L"Block (1)"}, L"Block (2)"},
        {{L"Block (2)"}, L"Block"}, // gaps are not looked at
        {{L"Other"}, L"Block"},
    };
    for (const auto& c : cases) {
        CGridCtrl blocks;
        blocks.SetColumnCount(2);
        blocks.SetFixedRowCount(1);
        for (const wchar_t* name : c.present) {
            int r = blocks.GetRowCount();
            blocks.SetRowCount(r + 1);
            blocks.SetItemText(r, 1, name);
        }
        // Position 1 puts the new row directly under the headings and above the listed names, so
        // the search for a free name has to cover the rows below the new one too.
        int before = 1;
        int added = addGridRow(&blocks, L"Block", 1, 0, false, &before);
        EXPECT_EQ(added, 1);
        EXPECT_EQ(blocks.GetItemText(1, 1), c.added);
    }
}

TEST(GridRows, OptionRowsCarryTheirMarkersAndChoices) {
    CGridCtrl grid;
    grid.SetColumnCount(5);
    grid.SetFixedRowCount(1);
    grid.SetTreeColumn(0);
    // Columns 3 and 4 are flags, -1 for set and 0 for clear: the yes/no row gets 0 and -1, the
    // numeric row -1 and 0. The last argument becomes the row's tree level, checked below as 3 for
    // the width row.
    int yesNo = addOptionRow(&grid, L"Label ducts", L"bLabel", false, true, 2);
    int numeric = addOptionRow(&grid, L"Width", L"nWidth", true, false, 3);
    EXPECT_EQ(yesNo, 1);
    EXPECT_EQ(numeric, 2);
    auto* combo = dynamic_cast<CGridCellCombo*>(grid.GetCell(yesNo, 1));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetStyle(), CBS_DROPDOWNLIST);
    EXPECT_EQ(combo->GetOptions().GetSize(), 2);
    EXPECT_EQ(grid.GetItemText(yesNo, 1), L"");
    EXPECT_EQ(grid.GetItemText(yesNo, 4), L"-1");
    EXPECT_EQ(grid.GetItemText(yesNo, 3), L"0");
    EXPECT_EQ(grid.GetItemText(numeric, 3), L"-1");
    EXPECT_EQ(grid.GetItemText(numeric, 4), L"0");
    EXPECT_EQ(grid.GetItemText(numeric, 2), L"nWidth");
    EXPECT_EQ(grid.GetTreeColumn().TreeGetLevel(numeric), 3);
    int section = addSectionRow(&grid, L"Ducts");
    CRect merged;
    grid.GetCellRect(section, 0, &merged);
    // The point lies 5 pixels inside the right edge, over what would be a later column if the
    // section row were not merged; hit testing must still answer column 0.
    CPoint rightHalf(merged.right - 5, merged.CenterPoint().y);
    EXPECT_EQ(grid.GetCellFromPt(rightHalf), CCellID(section, 0));
    EXPECT_EQ(grid.GetItemFont(section, 1)->lfWeight, FW_BOLD);
}

// Remembers what the block picker proposed.
class ProposingRunner : public ScriptedUiRunner {
public:
    bool fileDialog(UiFileDialog& dialog) override {
        // Recorded before the base class handles the dialog, so the list holds the caller's
        // proposal and not a scripted answer.
        proposed.push_back(dialog.fileName);
        return ScriptedUiRunner::fileDialog(dialog);
    }
    std::vector<CString> proposed;
};

class BlockPicker : public ScriptedDialogTest {
protected:
    void SetUp() override {
        ScriptedDialogTest::SetUp();
        // The process id in the name keeps test processes running at the same time out of each
        // other's folder.
        m_folder =
            std::filesystem::temp_directory_path() / ("qv_blocks_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        for (const char* name : {"Square 12.dwg", "Round 10.dwg"}) {
            std::ofstream(m_folder / name) << "x";
        }
    }
    void TearDown() override {
        std::filesystem::remove_all(m_folder);
        ScriptedDialogTest::TearDown();
    }
    CString folder() const { return CString(m_folder.wstring()) + L"/"; }

    // The options grid's block row, with the owner's handling of the notifications.
    void setUp(FixtureDialog& dialog, std::vector<CString>& events) {
        CGridCtrl& grid = dialog.grid;
        grid.SetColumnCount(5);
        grid.SetFixedRowCount(1);
        grid.SetTreeColumn(0);
        int row = addOptionRow(&grid, L"Diffuser block", L"sDiffBlock", false, false, 2);
        setComboChoices2(&grid, row, true, L"Select custom block. . .", L"Browse. . .");
        grid.SetItemText(row, 1, L"<2D Block Name>-3d");
        // Captured by value below, since the handlers run after setUp has returned; grid, dialog
        // and events are captured by reference and must outlive the dialog's run.
        CString blocks = folder();
        dialog.onNotify(kGridId, GVN_BEGINLABELEDIT, [&grid](NMHDR* header, LRESULT*) {
            auto* cell = reinterpret_cast<NM_GRIDVIEW*>(header);
            // On Cancel the old text can only come back if it was kept here, before the browsing
            // starts.
            rememberCellText(&grid, cell->iRow, cell->iColumn, 1);
        });
        dialog.onNotify(kGridId, GVN_COMBOSELECTION,
                        [&grid, &dialog, &events, blocks](NMHDR* header, LRESULT*) {
                            auto* pick = reinterpret_cast<NM_GRIDCOMBOSELECT*>(header);
                            browseForBlock(&grid, pick->iRow, pick->iColumn, *pick->text, blocks,
                                           &dialog);
                            // Ending the edit from in here must not close the editor under its own
                            // feet.
                            events.push_back(grid.editor() ? L"editor open" : L"editor closed");
                        });
        dialog.onNotify(kGridId, GVN_ENDLABELEDIT, [&grid, &events](NMHDR* header, LRESULT*) {
            auto* cell = reinterpret_cast<NM_GRIDVIEW*>(header);
            events.push_back(L"stored " + grid.GetItemText(cell->iRow, cell->iColumn));
        });
    }

    std::filesystem::path m_folder;
};

TEST_F(BlockPicker, BrowsingPutsTheChosenTitleAndCancelTheRememberedText) {
    ProposingRunner proposing;
    // Takes over from the fixture's own runner, so the file dialogs are answered from proposing,
    // in the order the answers are queued.
    ScopedUiRunner useIt(proposing);
    proposing.answerFileDialog(L"Open", folder() + L"Round 10.dwg");
    proposing.answerFileDialog(L"Open", L""); // Cancel
    std::vector<CString> events;
    FixtureDialog dialog;
    dialog.init = [&](FixtureDialog& d) { setUp(d, events); };
    UiScript script;
    CString error;
    // Three picks open the file dialog but only two answers are queued. The first stores the title
    // Round 10 without its extension, the second is cancelled, and the third finds no answer left,
    // which acts like Cancel: the typed text, with its trailing space, stays.
    ASSERT_TRUE(parseDialogScript(L"dialog \"qv_test:Fixture\"\n"
                                  L"pick IDC_GRID 1 1 \"Browse. . .\"\n"
                                  L"pick IDC_GRID 1 1 \"Select custom block. . .\"\n"
                                  L"type IDC_GRID 1 1 \"Round 10 \"\n"
                                  L"pick IDC_GRID 1 1 \"Browse. . .\"\n"
                                  L"click IDOK\n",
                                  script, error));
    session.install(proposing, script);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(failures().empty())
        << (failures().empty() ? "" : qvfmt::narrow(failures()[0].str()));
    // The placeholder proposes the folder's first drawing; a name is proposed trimmed.
    ASSERT_EQ(proposing.proposed.size(), 3u);
    EXPECT_EQ(proposing.proposed[0], folder() + L"Round 10.dwg");
    EXPECT_EQ(proposing.proposed[2], folder() + L"Round 10");
    EXPECT_EQ(events,
              (std::vector<CString>{L"editor open", L"stored Round 10", // chosen
                                    L"editor open",                     // cancelled: no change
                                    L"stored Round 10 ",                // typed
                                    L"editor open"})); // no more answers: the remembered text
    EXPECT_EQ(dialog.grid.GetItemText(1, 1), L"Round 10 ");
    EXPECT_EQ(rememberedCellText(), L"Round 10 ");
}

TEST_F(BlockPicker, AnotherPickDoesNotBrowse) {
    std::vector<CString> events;
    FixtureDialog dialog;
    // The owner's handler still calls browseForBlock for Yes, so the picked text has to be what
    // keeps the file dialog closed.
    dialog.init = [&](FixtureDialog& d) {
        setUp(d, events);
        setComboChoices2(&d.grid, 1, false, L"Yes", L"No");
    };
    play(dialog, L"pick IDC_GRID 1 1 \"Yes\"\nclick IDOK\n");
    EXPECT_EQ(dialog.grid.GetItemText(1, 1), L"Yes");
    for (const auto& entry : runner.log()) {
        EXPECT_NE(entry.kind, L"open file dialog");
    }
}

} // namespace
