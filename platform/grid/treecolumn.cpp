/*
 * Keeps a tree in one grid column: each tree cell holds a level and a collapsed flag, and the
 * parent of a row is implied by the levels of the rows above it. Setting up, inserting a branch
 * and expanding all change those cells first and then call refreshShownRows, which works out from
 * scratch which rows show. A click on a cell's box finds its row and toggles it, provided the row
 * has children.
 */
#include "grid/treecolumn.h"

#include "grid/gridctrlbase.h"

IMPLEMENT_DYNCREATE(CGridTreeCell, CGridCell)

bool CGridTreeCell::OnClick(CPoint point) {
    CGridCtrlBase* grid = GetGrid();
    if (!grid) {
        return false;
    }
    // The box is the last indent step before the text: at level 2 it covers x from one
    // kTreeLevelIndent up to, but not including, two.
    int boxRight = m_level * kTreeLevelIndent;
    if (point.x >= boxRight || point.x < boxRight - kTreeLevelIndent) {
        return false;
    }
    // Find our own row: cells do not keep their coordinates.
    int col = grid->treeColumn().column();
    for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row) {
        if (grid->GetCell(row, col) == this) {
            if (!grid->treeColumn().TreeHasChildren(row)) {
                return false;
            }
            grid->treeColumn().TreeToggle(row);
            return true;
        }
    }
    return false;
}

void CGridTreeCell::Reset() {
    CGridCell::Reset();
    m_level = 1;
    m_collapsed = false;
}

BOOL CTreeColumn::TreeSetup(CGridCtrlBase* grid, int column, int recordCount, int fixedRowCount,
                            const unsigned char* levels, BOOL showTreeLines, BOOL,
                            const CRuntimeClass* cellClass) {
    // Checked before any member changes, so a refused call leaves an earlier setup in place.
    if (!grid || column < 0 || column >= grid->GetColumnCount() || recordCount < 0 ||
        (cellClass && !cellClass->IsDerivedFrom(RUNTIME_CLASS(CGridTreeCell)))) {
        return FALSE;
    }
    m_grid = grid;
    m_column = column;
    m_fixedRows = fixedRowCount;
    m_showLines = showTreeLines != FALSE;
    grid->SetRowCount(fixedRowCount + recordCount);
    for (int i = 0; i < recordCount; ++i) {
        int row = fixedRowCount + i;
        grid->SetCellType(row, column, RUNTIME_CLASS(CGridTreeCell));
        if (CGridTreeCell* cell = treeCell(row)) {
            // Without a level table all records become level 1, a flat list.
            cell->setLevel(levels ? levels[i] : 1);
        }
    }
    refreshShownRows();
    return TRUE;
}

int CTreeColumn::InsertTreeBranch(const unsigned char* levels, int count, int before, BOOL redraw) {
    if (!m_grid || !levels || count <= 0) {
        return -1;
    }
    int first = -1;
    for (int i = 0; i < count; ++i) {
        // Moves down with each row to keep the branch in order: before 4 with three levels fills
        // rows 4, 5 and 6. A negative position is passed on as -1 each time.
        int at = before < 0 ? -1 : before + i;
        int row = m_grid->InsertRow(L"", at);
        if (row < 0) {
            return -1;
        }
        if (first < 0) {
            first = row;
        }
        m_grid->SetCellType(row, m_column, RUNTIME_CLASS(CGridTreeCell));
        if (CGridTreeCell* cell = treeCell(row)) {
            cell->setLevel(levels[i]);
        }
    }
    refreshShownRows();
    if (redraw) {
        m_grid->Invalidate();
    }
    return first;
}

CGridTreeCell* CTreeColumn::treeCell(int row) const {
    return m_grid ? dynamic_cast<CGridTreeCell*>(m_grid->GetCell(row, m_column)) : nullptr;
}

unsigned char CTreeColumn::TreeGetLevel(int row) const {
    CGridTreeCell* cell = treeCell(row);
    return cell ? cell->level() : 0;
}

bool CTreeColumn::TreeHasChildren(int row) const {
    unsigned char level = TreeGetLevel(row);
    // Only the next row matters, as children follow their parent directly. A next row without a
    // tree cell has level 0 and so never counts as a child.
    return level && TreeGetLevel(row + 1) > level;
}

bool CTreeColumn::TreeIsCollapsed(int row) const {
    CGridTreeCell* cell = treeCell(row);
    return cell && cell->collapsed();
}

void CTreeColumn::TreeExpand(int row, bool expand) {
    CGridTreeCell* cell = treeCell(row);
    if (!cell) {
        return;
    }
    cell->setCollapsed(!expand);
    refreshShownRows();
    m_grid->Invalidate();
}

void CTreeColumn::refreshShownRows() {
    if (!m_grid) {
        return;
    }
    // A row shows when no branch above it on its way up is collapsed.
    std::vector<std::pair<unsigned char, bool>> openPath; // level, collapsed
    for (int row = m_fixedRows; row < m_grid->GetRowCount(); ++row) {
        unsigned char level = TreeGetLevel(row);
        if (!level) {
            continue;
        }
        // Leaves only the ancestors of this row on the path. With levels 1, 2, 3, 2 and the second
        // row collapsed, the third row is hidden; the fourth drops levels 3 and 2, finds just the
        // open level 1 and shows.
        while (!openPath.empty() && openPath.back().first >= level) {
            openPath.pop_back();
        }
        bool hidden = false;
        for (const auto& step : openPath) {
            hidden = hidden || step.second;
        }
        m_grid->SetRowShown(row, !hidden);
        // Pushed after the row's own test, so a collapsed row stays visible and hides only its
        // descendants.
        openPath.push_back({level, TreeIsCollapsed(row)});
    }
}
