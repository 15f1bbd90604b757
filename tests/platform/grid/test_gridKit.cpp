/*
 * Exercises a grid control as the child of a window that answers its notifications, covering
 * in-place editing, scrolling geometry and tree rows. Each test starts from a fresh grid with one
 * fixed row and one fixed column. Edits are started by calling the grid's handler directly; the
 * grid then notifies its owner, which records the code and supplies the answer that allows or
 * refuses the edit. Tests set that answer before they start an edit and compare the recorded codes
 * afterwards.
 */
#include "grid/gridctrlbase.h"
#include "mfc/afxctrl.h"

#include <gtest/gtest.h>

namespace {

// A window that owns a grid and answers its notifications.
class Owner : public CWnd {
public:
    Owner() { Create(L"#32770", L"Owner", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0); }
    // The answer to a begin-edit notification: 0 lets the edit start, -1 refuses it.
    LRESULT beginAnswer = 0;
    std::vector<int> codes;

protected:
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // Codes are kept in order of arrival, whatever their kind, so a test can compare the whole
        // sequence.
        codes.push_back(static_cast<int>(header->code));
        *result = static_cast<int>(header->code) == GVN_BEGINLABELEDIT ? beginAnswer : 0;
        return TRUE;
    }
};

class GridKit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(grid.Create(CRect(0, 0, 300, 200), &owner, 5));
        grid.SetColumnCount(3);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(1);
        grid.SetRowCount(20);
    }
    // Declared before the grid, so it is built first and destroyed last: the grid's parent window
    // must outlive the grid.
    Owner owner;
    CGridCtrlBase grid;
};

TEST_F(GridKit, TheComboEditorListsTheCellsTextAsAChoiceOnlyInADropDownList) {
    for (DWORD style : {CBS_DROPDOWNLIST, CBS_DROPDOWN}) {
        ASSERT_TRUE(grid.SetCellType(2, 1, RUNTIME_CLASS(CGridCellCombo)));
        auto* combo = dynamic_cast<CGridCellCombo*>(grid.GetCell(2, 1));
        CStringArray options;
        options.Add(L"Round");
        options.Add(L"Slot");
        combo->SetOptions(options);
        combo->SetStyle(style);
        // The drop-down list gets a text that is not among the options, and the editor must still
        // offer it. The other style gets one that is, and the editor must leave it out.
        combo->SetText(style == CBS_DROPDOWNLIST ? L"Oval" : L"Slot");
        grid.SetFocusCell(2, 1);
        grid.OnEditCell(2, 1, CPoint(-1, -1), VK_F2);
        ASSERT_NE(combo->editor(), nullptr);
        std::vector<CString> listed = combo->editor()->options();
        if (style == CBS_DROPDOWNLIST) {
            EXPECT_EQ(listed, (std::vector<CString>{L"Oval", L"Round", L"Slot"}));
        } else {
            EXPECT_EQ(listed, (std::vector<CString>{L"Round"})); // the text stands in the edit box
        }
        EXPECT_EQ(combo->GetOptions().GetSize(), 2); // the cell's own list is as it was
        // The editor has to be gone before the second pass opens another one on the same cell.
        combo->editor()->cancelEdit();
        EXPECT_EQ(combo->editor(), nullptr);
    }
}

TEST_F(GridKit, EditingSendsBeginAndEndAndTheOwnerCanRefuse) {
    grid.SetItemText(3, 1, L"old");
    owner.beginAnswer = -1;
    grid.OnEditCell(3, 1, CPoint(-1, -1), 'x');
    EXPECT_EQ(grid.editor(), nullptr);
    owner.beginAnswer = 0;
    grid.OnEditCell(3, 1, CPoint(-1, -1), 'x'); // a character starts the text afresh
    ASSERT_NE(grid.editor(), nullptr);
    EXPECT_EQ(grid.editor()->editText(), L"x");
    EXPECT_EQ(CString(grid.GetCell(3, 1)->GetBackupText()), L"old");
    grid.editor()->typeText(L"new");
    grid.editor()->endEdit();
    EXPECT_EQ(grid.GetItemText(3, 1), L"new");
    // The refused attempt also counts as a begin, hence two begins but a single end.
    EXPECT_EQ(owner.codes,
              (std::vector<int>{GVN_BEGINLABELEDIT, GVN_BEGINLABELEDIT, GVN_ENDLABELEDIT}));
    grid.SetItemState(4, 1, GVIS_READONLY);
    grid.OnEditCell(4, 1, CPoint(-1, -1), 'x');
    EXPECT_EQ(grid.editor(), nullptr);
    // Clearing empties the text but must leave the read-only bit of cell (4, 1) in place.
    grid.ClearCells(CCellRange(3, 1, 4, 2));
    EXPECT_EQ(grid.GetItemText(3, 1), L"");
    EXPECT_EQ(grid.GetItemState(4, 1) & GVIS_READONLY, GVIS_READONLY);
}

TEST_F(GridKit, CellsScrolledOutOfViewStillHaveOrigins) {
    grid.SetScrollPosition(5, 2);
    CPoint origin;
    ASSERT_TRUE(grid.GetCellOrigin(3, 1, &origin)); // above the first visible row
    EXPECT_EQ(origin.x, 80 - 80);                   // the fixed column's end minus column 1
    EXPECT_EQ(origin.y, 20 - 2 * 20);               // under the fixed row
    // x = 90 lies past the 80-wide fixed column and y = 25 past the 20-high fixed row, so the
    // point falls in the first scrolled cell.
    EXPECT_EQ(grid.GetCellFromPt(CPoint(90, 25)), CCellID(5, 2));
    EXPECT_EQ(grid.GetCellFromPt(CPoint(5, 5)), CCellID(0, 0));
    EXPECT_EQ(grid.GetCellFromPt(CPoint(5, 5000)), CCellID());
    EXPECT_TRUE(grid.EnsureVisible(3, 1));
    EXPECT_EQ(grid.GetTopleftNonFixedCell(), CCellID(3, 1));
}

TEST_F(GridKit, ACollapsedTreeBranchHidesTheRowsBelowIt) {
    grid.SetRowCount(1);
    ASSERT_TRUE(grid.treeColumn().TreeSetup(&grid, 1, 0, 1, nullptr, TRUE, FALSE));
    // These become rows 1 to 5: row 1 holds rows 2 to 4, row 2 holds row 3, and row 5 is a sibling
    // of row 1.
    const unsigned char levels[] = {1, 2, 3, 2, 1};
    EXPECT_EQ(grid.treeColumn().InsertTreeBranch(levels, 5, -1, FALSE), 1);
    EXPECT_TRUE(grid.treeColumn().TreeHasChildren(1));
    EXPECT_FALSE(grid.treeColumn().TreeHasChildren(3));
    grid.treeColumn().TreeExpand(2, false);
    EXPECT_FALSE(grid.IsRowShown(3));
    grid.treeColumn().TreeExpand(1, false);
    for (int row : {2, 3, 4}) {
        EXPECT_FALSE(grid.IsRowShown(row)) << row;
    }
    EXPECT_TRUE(grid.IsRowShown(5));
    grid.treeColumn().TreeExpand(1, true);
    EXPECT_TRUE(grid.IsRowShown(2));
    EXPECT_FALSE(grid.IsRowShown(3)); // its own branch is still closed
    EXPECT_EQ(grid.GetRowHeight(3), 0);
}

} // namespace
