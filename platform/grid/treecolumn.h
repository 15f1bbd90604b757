// The grid kit's tree column: one column of a grid shows its rows as a tree. Each row
// has a level (1 is the top) kept in its tree cell; a row with deeper rows right below it
// is a branch that can be collapsed, which hides those rows.
#pragma once

#include "grid/gridcell.h"

class CGridTreeCell : public CGridCell {
    DECLARE_DYNCREATE(CGridTreeCell)
public:
    unsigned char level() const { return m_level; }
    void setLevel(unsigned char level) { m_level = level; }
    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed) { m_collapsed = collapsed; }
    // A click on the box before the text opens or closes the branch.
    bool OnClick(CPoint point) override;
    void Reset() override;

private:
    unsigned char m_level = 1;
    bool m_collapsed = false;
};

constexpr int kTreeLevelIndent = 14;

class CTreeColumn {
public:
    // Binds the tree to a column of grid; the grid's rows become the fixed rows plus
    // recordCount rows. cellClass must make CGridTreeCell (null: CGridTreeCell).
    BOOL TreeSetup(CGridCtrlBase* grid, int column, int recordCount, int fixedRowCount,
                   const unsigned char* levels, BOOL showTreeLines, BOOL useImages,
                   const CRuntimeClass* cellClass = nullptr);
    // Inserts count rows with the given levels before row before (-1: at the end);
    // answers the first new row, -1 when the tree is not set up.
    int InsertTreeBranch(const unsigned char* levels, int count, int before, BOOL redraw);
    int column() const { return m_column; }
    bool isSetUp() const { return m_grid != nullptr; }
    // The level of a row (0 for fixed rows and rows outside the grid).
    unsigned char TreeGetLevel(int row) const;
    bool TreeHasChildren(int row) const;
    bool TreeIsCollapsed(int row) const;
    // Opens or closes a branch; rows below it show or hide (a closed inner branch keeps
    // its rows hidden).
    void TreeExpand(int row, bool expand);
    void TreeToggle(int row) { TreeExpand(row, TreeIsCollapsed(row)); }
    void refreshShownRows();

private:
    CGridTreeCell* treeCell(int row) const;
    CGridCtrlBase* m_grid = nullptr;
    int m_column = -1;
    int m_fixedRows = 0;
    bool m_showLines = true;
};
