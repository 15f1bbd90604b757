/*
 * Keeps a table of owned cell objects and runs it as a window control with scrolling, focus,
 * selection, editing, clipboard and painting. New cells come from a factory that ties them to the
 * grid and flags them as fixed by position. Clicks, keys, pastes and scripted actions that change
 * text share one path: back up the text, ask the parent, take the new text, validate, ask again
 * and undo on refusal. Positions derive from the widths, the heights and the first scrolled row
 * and column. A retired editor is freed at a later event, as its own code may still be running.
 */
#include "grid/gridctrlbase.h"

#include "mfc/afxctrl.h"
#include "mfc/uiaction.h"
#include "mfc/uipicture.h"

#include <algorithm>
#include <set>

namespace {

// Pixels kept free left and right of a text, both when a column is measured and when a cell is
// drawn.
constexpr int kCellTextMargin = 2;

// Gives an empty rectangle when the two do not overlap, so that callers can test the result with
// IsRectEmpty. With x ranges 0 to 10 and 20 to 30 the raw result would run backwards, from 20 to
// 10.
CRect intersect(const CRect& a, const CRect& b) {
    CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom));
    return r.IsRectEmpty() ? CRect() : r;
}

CString cellName(int row, int col) {
    CString text;
    text.Format(L"(%d, %d)", row, col);
    return text;
}

} // namespace

CGridCtrlBase::CGridCtrlBase() : m_defaultCellClass(RUNTIME_CLASS(CGridCell)) {
    m_className = L"MFCGridCtrl";
    // Index 0 is the default cell of the scrolling body; 1 to 3 are those of the fixed positions
    // and get the button-face background. GetDefaultCell computes the same index.
    for (int i = 0; i < 4; ++i) {
        m_defaultCells[i] = std::make_unique<CGridDefaultCell>();
        if (i) {
            m_defaultCells[i]->SetBackClr(GetSysColor(COLOR_BTNFACE));
        }
    }
    m_btnData.grid = this;
}

CGridCtrlBase::~CGridCtrlBase() {
    // The editor is a member and is destroyed after this body, when the cells are gone, so it is
    // made to let go of its cell first.
    if (m_editor) {
        m_editor->detachCell();
    }
    for (Row& row : m_rows) {
        for (CGridCellBase* cell : row.cells) {
            delete cell;
        }
    }
}

BOOL CGridCtrlBase::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style) {
    return CWnd::Create(L"MFCGridCtrl", L"", style, rect, parent, id);
}

// Builds a cell of the default class and sets it up for its position. The answer is null when the
// class is not a grid cell or cannot create an object; callers store that null in the slot, which
// is why users of GetCell test for it.
CGridCellBase* CGridCtrlBase::CreateCell(int row, int col) {
    if (!m_defaultCellClass || !m_defaultCellClass->IsDerivedFrom(RUNTIME_CLASS(CGridCellBase))) {
        return nullptr;
    }
    auto* cell = dynamic_cast<CGridCellBase*>(m_defaultCellClass->CreateObject());
    if (!cell) {
        return nullptr;
    }
    prepareCell(cell, row, col);
    return cell;
}

// Ties a cell to its grid and position. Flags are just added here, so a cell that leaves the fixed
// area needs refreshFixedStates. The format is copied from the matching default cell now, whereas
// default colours and fonts are looked up when needed, so a later change of those reaches existing
// cells that have none of their own.
void CGridCtrlBase::prepareCell(CGridCellBase* cell, int row, int col) const {
    cell->SetGrid(const_cast<CGridCtrlBase*>(this));
    cell->SetCoords(row, col);
    DWORD state = cell->GetState();
    // A cell where a fixed row and a fixed column cross gets both specific flags as well as
    // GVIS_FIXED.
    if (col < m_fixedCols) {
        state |= GVIS_FIXED | GVIS_FIXEDCOL;
    }
    if (row < m_fixedRows) {
        state |= GVIS_FIXED | GVIS_FIXEDROW;
    }
    cell->SetState(state);
    cell->SetFormat(GetDefaultCell(row < m_fixedRows, col < m_fixedCols)->GetFormat());
}

// Frees one cell, ending an edit in progress on it first. The editor is detached and cancelled
// while the cell still exists, so that it does not go on with a pointer to a freed cell. A null
// slot is accepted.
void CGridCtrlBase::deleteCell(CGridCellBase* cell) {
    if (!cell) {
        return;
    }
    if (m_editor && cell->GetEditWnd() == m_editor.get()) {
        m_editor->detachCell();
        m_editor->cancelEdit();
    }
    delete cell;
}

// Recomputes the fixed flags after a fixed count has changed. They are cleared first because a
// smaller count must take them away: going from 2 fixed rows to 1, row 1 loses GVIS_FIXED unless
// the cell is in a fixed column.
void CGridCtrlBase::refreshFixedStates() {
    for (int row = 0; row < GetRowCount(); ++row) {
        for (int col = 0; col < m_columnCount; ++col) {
            if (CGridCellBase* cell = GetCell(row, col)) {
                DWORD state = cell->GetState() & ~(GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL);
                if (col < m_fixedCols) {
                    state |= GVIS_FIXED | GVIS_FIXEDCOL;
                }
                if (row < m_fixedRows) {
                    state |= GVIS_FIXED | GVIS_FIXEDROW;
                }
                cell->SetState(state);
            }
        }
    }
}

// Grows or shrinks the grid at its lower end. Removed cells go through deleteCell, so an edit on
// one of them is cancelled; new rows are filled by the cell factory. A fixed count beyond the new
// end is pulled back, and a focus beyond it is cleared.
BOOL CGridCtrlBase::SetRowCount(int rows) {
    if (rows < 0) {
        return FALSE;
    }
    while (GetRowCount() > rows) {
        for (CGridCellBase* cell : m_rows.back().cells) {
            deleteCell(cell);
        }
        m_rows.pop_back();
    }
    while (GetRowCount() < rows) {
        int row = GetRowCount();
        m_rows.emplace_back();
        for (int col = 0; col < m_columnCount; ++col) {
            // The null slot goes in before the factory runs, so the position exists while its cell
            // is being made.
            m_rows.back().cells.push_back(nullptr);
            m_rows.back().cells.back() = CreateCell(row, col);
        }
    }
    if (m_fixedRows > rows) {
        m_fixedRows = rows;
    }
    if (m_focus.row >= rows) {
        m_focus = CCellID();
    }
    // The first scrolled row must not be smaller than the fixed count, or GetCellFromPt would
    // count fixed rows a second time.
    m_scrollRow = std::max(m_scrollRow, m_fixedRows);
    Invalidate();
    return TRUE;
}

// Changes the column count at the right-hand end and keeps each row's cells, the widths and the
// onColumnsChanged hook in step. When shrinking, the hook is called after the cells are gone; when
// growing, before the new ones are made.
BOOL CGridCtrlBase::SetColumnCount(int cols) {
    if (cols < 0) {
        return FALSE;
    }
    int old = m_columnCount;
    if (cols < old) {
        for (Row& row : m_rows) {
            for (int col = cols; col < old; ++col) {
                deleteCell(row.cells[static_cast<size_t>(col)]);
            }
            row.cells.resize(static_cast<size_t>(cols));
        }
        m_widths.resize(static_cast<size_t>(cols));
        m_columnCount = cols;
    } else {
        m_widths.resize(static_cast<size_t>(cols), kGridDefaultColumnWidth);
        m_columnCount = cols;
        // Per-column tables first: the cell factory may read them.
        onColumnsChanged(old, cols);
        for (int r = 0; r < GetRowCount(); ++r) {
            for (int col = old; col < cols; ++col) {
                m_rows[static_cast<size_t>(r)].cells.push_back(nullptr);
                m_rows[static_cast<size_t>(r)].cells.back() = CreateCell(r, col);
            }
        }
        old = cols; // already told
    }
    if (old != cols) {
        onColumnsChanged(old, cols);
    }
    if (m_fixedCols > cols) {
        m_fixedCols = cols;
    }
    if (m_focus.col >= cols) {
        m_focus = CCellID();
    }
    m_scrollCol = std::max(m_scrollCol, m_fixedCols);
    Invalidate();
    return TRUE;
}

// Asking for more fixed rows than there are rows makes the grid grow: 2 on an empty grid adds two
// rows. They are added while the old fixed count still holds, so refreshFixedStates has to follow
// to flag them.
BOOL CGridCtrlBase::SetFixedRowCount(int rows) {
    if (rows < 0) {
        return FALSE;
    }
    if (rows > GetRowCount()) {
        SetRowCount(rows);
    }
    m_fixedRows = rows;
    m_scrollRow = std::max(m_scrollRow, m_fixedRows);
    refreshFixedStates();
    return TRUE;
}

// Works on columns as SetFixedRowCount does on rows; columns added on the way get the default
// width.
BOOL CGridCtrlBase::SetFixedColumnCount(int cols) {
    if (cols < 0) {
        return FALSE;
    }
    if (cols > m_columnCount) {
        SetColumnCount(cols);
    }
    m_fixedCols = cols;
    m_scrollCol = std::max(m_scrollCol, m_fixedCols);
    refreshFixedStates();
    return TRUE;
}

// Inserts a row and answers its index; a position outside the grid, such as -1, means append. The
// heading goes into column 0 through SetItemText, so it marks the cell and the grid as modified.
int CGridCtrlBase::InsertRow(const wchar_t* heading, int before) {
    if (before < 0 || before >= GetRowCount()) {
        before = GetRowCount();
    }
    Row row;
    m_rows.insert(m_rows.begin() + before, std::move(row));
    for (int col = 0; col < m_columnCount; ++col) {
        m_rows[static_cast<size_t>(before)].cells.push_back(nullptr);
        m_rows[static_cast<size_t>(before)].cells.back() = CreateCell(before, col);
    }
    // The focus moves down with its cell: inserting at 2 with the focus on row 4 makes it 5. An
    // appended row shifts nothing.
    if (m_focus.row >= before && m_focus.row != -1 && before < GetRowCount() - 1) {
        ++m_focus.row;
    }
    if (heading && *heading && m_columnCount > 0) {
        SetItemText(before, 0, heading);
    }
    Invalidate();
    return before;
}

// Inserts one cell into every row. The width and count are updated and onColumnInserted is called
// before a cell is made, so per-column data can be in place when the factory runs. The given
// format then replaces the one that prepareCell took from the default cell.
int CGridCtrlBase::InsertColumn(const wchar_t* heading, DWORD format, int before) {
    if (before < 0 || before >= m_columnCount) {
        before = m_columnCount;
    }
    m_widths.insert(m_widths.begin() + before, kGridDefaultColumnWidth);
    ++m_columnCount;
    onColumnInserted(before);
    for (int r = 0; r < GetRowCount(); ++r) {
        auto& cells = m_rows[static_cast<size_t>(r)].cells;
        cells.insert(cells.begin() + before, nullptr);
        cells[static_cast<size_t>(before)] = CreateCell(r, before);
        if (CGridCellBase* cell = cells[static_cast<size_t>(before)]) {
            cell->SetFormat(format);
        }
    }
    if (m_focus.col >= before && m_focus.col != -1 && before < m_columnCount - 1) {
        ++m_focus.col;
    }
    if (heading && *heading && GetRowCount() > 0) {
        SetItemText(0, before, heading);
    }
    Invalidate();
    return before;
}

// Frees the row's cells, then mends what refers to rows by number. The fixed count drops if the
// row was a fixed one. The focus is cleared if it was on this row and moves up by one if it was
// below.
BOOL CGridCtrlBase::DeleteRow(int row) {
    if (row < 0 || row >= GetRowCount()) {
        return FALSE;
    }
    for (CGridCellBase* cell : m_rows[static_cast<size_t>(row)].cells) {
        deleteCell(cell);
    }
    m_rows.erase(m_rows.begin() + row);
    if (row < m_fixedRows) {
        --m_fixedRows;
    }
    if (m_focus.row == row) {
        m_focus = CCellID();
    } else if (m_focus.row > row) {
        --m_focus.row;
    }
    m_selection = CCellRange();
    Invalidate();
    return TRUE;
}

BOOL CGridCtrlBase::DeleteColumn(int col) {
    if (col < 0 || col >= m_columnCount) {
        return FALSE;
    }
    // The cells go first, while the number still means this column in the widths and the count;
    // the hook is told when all three agree again.
    for (Row& row : m_rows) {
        deleteCell(row.cells[static_cast<size_t>(col)]);
        row.cells.erase(row.cells.begin() + col);
    }
    m_widths.erase(m_widths.begin() + col);
    --m_columnCount;
    onColumnDeleted(col);
    if (col < m_fixedCols) {
        --m_fixedCols;
    }
    if (m_focus.col == col) {
        m_focus = CCellID();
    } else if (m_focus.col > col) {
        --m_focus.col;
    }
    m_selection = CCellRange();
    Invalidate();
    return TRUE;
}

// The cells are freed while the rows are still in place, and then all counts and positions return
// to zero. The onAllDeleted hook therefore sees an empty grid.
BOOL CGridCtrlBase::DeleteAllItems() {
    for (Row& row : m_rows) {
        for (CGridCellBase* cell : row.cells) {
            deleteCell(cell);
        }
    }
    m_rows.clear();
    m_widths.clear();
    m_columnCount = m_fixedRows = m_fixedCols = 0;
    m_scrollRow = m_scrollCol = 0;
    m_focus = CCellID();
    m_selection = CCellRange();
    onAllDeleted();
    Invalidate();
    return TRUE;
}

// Fixed rows are the first ones, so cutting the count down to their number leaves just them.
BOOL CGridCtrlBase::DeleteNonFixedRows() {
    return SetRowCount(m_fixedRows);
}

// Null means either a position outside the grid or a slot whose cell could not be created.
CGridCellBase* CGridCtrlBase::GetCell(int row, int col) const {
    if (!IsValid(row, col)) {
        return nullptr;
    }
    return m_rows[static_cast<size_t>(row)].cells[static_cast<size_t>(col)];
}

// Replaces a cell by one of another class. The new cell takes over from the old one by assignment,
// or is set up afresh when the slot was empty. The old cell stays until the new one exists, so a
// failed creation changes nothing. A caller's pointer to the old cell is invalid after success.
BOOL CGridCtrlBase::SetCellType(int row, int col, const CRuntimeClass* cellClass) {
    if (!IsValid(row, col) || !cellClass ||
        !cellClass->IsDerivedFrom(RUNTIME_CLASS(CGridCellBase))) {
        return FALSE;
    }
    auto* fresh = dynamic_cast<CGridCellBase*>(cellClass->CreateObject());
    if (!fresh) {
        return FALSE;
    }
    CGridCellBase*& slot = m_rows[static_cast<size_t>(row)].cells[static_cast<size_t>(col)];
    if (slot) {
        *fresh = *slot;
    } else {
        prepareCell(fresh, row, col);
    }
    deleteCell(slot);
    slot = fresh;
    return TRUE;
}

// Affects cells made from now on; existing ones keep their class. Whether the class really is a
// grid cell is checked later, in CreateCell.
BOOL CGridCtrlBase::SetDefaultCellType(const CRuntimeClass* cellClass) {
    if (!cellClass) {
        return FALSE;
    }
    m_defaultCellClass = cellClass;
    return TRUE;
}

// The two flags form the index: 0 for the body, 1 for a fixed row, 2 for a fixed column, 3 where
// both cross.
CGridDefaultCell* CGridCtrlBase::GetDefaultCell(BOOL fixedRow, BOOL fixedCol) const {
    return m_defaultCells[(fixedRow ? 1 : 0) + (fixedCol ? 2 : 0)].get();
}

LOGFONT CGridCtrlBase::defaultFont() const {
    const LOGFONT* font = GetDefaultCell(FALSE, FALSE)->GetFont();
    return font ? *font : LOGFONT();
}

// A successful call marks the cell and the grid as modified, even when the text is the same. The
// parent is not notified from here; changeCellText is the route that asks it.
BOOL CGridCtrlBase::SetItemText(int row, int col, const wchar_t* text) {
    CGridCellBase* cell = GetCell(row, col);
    if (!cell) {
        return FALSE;
    }
    cell->SetText(text);
    SetModified(TRUE, row, col);
    return TRUE;
}

CString CGridCtrlBase::GetItemText(int row, int col) const {
    CGridCellBase* cell = GetCell(row, col);
    return cell ? CString(cell->GetText()) : CString();
}

BOOL CGridCtrlBase::SetItemData(int row, int col, LPARAM data) {
    CGridCellBase* cell = GetCell(row, col);
    if (!cell) {
        return FALSE;
    }
    cell->SetData(data);
    return TRUE;
}

LPARAM CGridCtrlBase::GetItemData(int row, int col) const {
    CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetData() : 0;
}

BOOL CGridCtrlBase::SetItemState(int row, int col, UINT state) {
    CGridCellBase* cell = GetCell(row, col);
    if (!cell) {
        return FALSE;
    }
    cell->SetState(state);
    return TRUE;
}

UINT CGridCtrlBase::GetItemState(int row, int col) const {
    CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetState() : 0;
}

BOOL CGridCtrlBase::SetItemBkColour(int row, int col, COLORREF colour) {
    CGridCellBase* cell = GetCell(row, col);
    if (!cell) {
        return FALSE;
    }
    cell->SetBackClr(colour);
    return TRUE;
}

// CLR_DEFAULT is the answer for a missing cell, and drawCell also reads it as a cell without a
// colour of its own.
COLORREF CGridCtrlBase::GetItemBkColour(int row, int col) const {
    CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetBackClr() : CLR_DEFAULT;
}

BOOL CGridCtrlBase::SetItemFgColour(int row, int col, COLORREF colour) {
    CGridCellBase* cell = GetCell(row, col);
    if (!cell) {
        return FALSE;
    }
    cell->SetTextClr(colour);
    return TRUE;
}

COLORREF CGridCtrlBase::GetItemFgColour(int row, int col) const {
    CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetTextClr() : CLR_DEFAULT;
}

BOOL CGridCtrlBase::SetItemFont(int row, int col, const LOGFONT* font) {
    CGridCellBase* cell = GetCell(row, col);
    if (!cell) {
        return FALSE;
    }
    cell->SetFont(font);
    return TRUE;
}

// The cell's own font wins over that of the default cell for its position. The answer can be null,
// for a missing cell or when neither has a font, so callers must test it.
const LOGFONT* CGridCtrlBase::GetItemFont(int row, int col) const {
    CGridCellBase* cell = GetCell(row, col);
    if (!cell) {
        return nullptr;
    }
    const LOGFONT* own = cell->GetFont();
    return own ? own : GetDefaultCell(row < m_fixedRows, col < m_fixedCols)->GetFont();
}

// Marking a cell marks the grid too, but clearing one cell leaves the grid's flag alone, as other
// cells may still be modified. A negative row addresses just the grid's flag and leaves the cells'
// flags as they are.
void CGridCtrlBase::SetModified(BOOL modified, int row, int col) {
    if (row >= 0 && col >= 0) {
        if (CGridCellBase* cell = GetCell(row, col)) {
            cell->SetState(modified ? cell->GetState() | GVIS_MODIFIED
                                    : cell->GetState() & ~GVIS_MODIFIED);
        }
    }
    if (modified || row < 0) {
        m_modified = modified != FALSE;
    }
}

// Two non-negative indexes ask about that cell; otherwise the grid's own flag answers.
BOOL CGridCtrlBase::GetModified(int row, int col) const {
    if (row >= 0 && col >= 0) {
        return (GetItemState(row, col) & GVIS_MODIFIED) != 0;
    }
    return m_modified;
}

// Editing needs the grid's switch on and neither the read-only nor the fixed flag on the cell.
// OnEditCell, ClearCells and Paste check this, while SetItemText does not, so code can still fill
// such cells.
BOOL CGridCtrlBase::IsCellEditable(int row, int col) const {
    CGridCellBase* cell = GetCell(row, col);
    return cell && m_editable && !(cell->GetState() & (GVIS_READONLY | GVIS_FIXED));
}

BOOL CGridCtrlBase::SetColumnWidth(int col, int width) {
    if (col < 0 || col >= m_columnCount || width < 0) {
        return FALSE;
    }
    m_widths[static_cast<size_t>(col)] = width;
    return TRUE;
}

int CGridCtrlBase::GetColumnWidth(int col) const {
    return col >= 0 && col < m_columnCount ? m_widths[static_cast<size_t>(col)] : 0;
}

BOOL CGridCtrlBase::SetRowHeight(int row, int height) {
    if (row < 0 || row >= GetRowCount() || height < 0) {
        return FALSE;
    }
    m_rows[static_cast<size_t>(row)].height = height;
    return TRUE;
}

// A hidden row counts as 0 high, so it takes no room in positions and cannot be hit by the mouse.
// Its stored height is kept and returns when the row is shown again.
int CGridCtrlBase::GetRowHeight(int row) const {
    if (row < 0 || row >= GetRowCount()) {
        return 0;
    }
    const Row& r = m_rows[static_cast<size_t>(row)];
    return r.shown ? r.height : 0;
}

void CGridCtrlBase::SetRowShown(int row, bool shown) {
    if (row >= 0 && row < GetRowCount()) {
        m_rows[static_cast<size_t>(row)].shown = shown;
    }
}

bool CGridCtrlBase::IsRowShown(int row) const {
    return row >= 0 && row < GetRowCount() && m_rows[static_cast<size_t>(row)].shown;
}

bool CGridCtrlBase::measuredInAutoSize(int, int) const {
    return true;
}

// Finds the widest cell of the column in pixels: the text with a margin on both sides, plus the
// indent of a tree cell. A 50 pixel text needs 54, and on tree level 2 two indent steps are added.
// Cells that measuredInAutoSize rejects are left out, and a column without cells gives 0.
int CGridCtrlBase::columnContentWidth(int col) const {
    int widest = 0;
    for (int row = 0; row < GetRowCount(); ++row) {
        CGridCellBase* cell = GetCell(row, col);
        if (!cell || !measuredInAutoSize(row, col)) {
            continue;
        }
        const LOGFONT* font = GetItemFont(row, col);
        int extent = measureText(cell->GetText(), font).cx + 2 * kCellTextMargin;
        if (auto* tree = dynamic_cast<CGridTreeCell*>(cell)) {
            extent += tree->level() * kTreeLevelIndent;
        }
        widest = std::max(widest, extent);
    }
    return widest;
}

BOOL CGridCtrlBase::AutoSizeColumn(int col) {
    if (col < 0 || col >= m_columnCount) {
        return FALSE;
    }
    return SetColumnWidth(col, columnContentWidth(col) + autoSizeExtra(col));
}

void CGridCtrlBase::AutoSizeColumns() {
    for (int col = 0; col < m_columnCount; ++col) {
        AutoSizeColumn(col);
    }
}

// Finds a cell's top left corner in client pixels. Fixed cells are summed from the edge; others
// start after the fixed area and add the sizes from the first scrolled index on. A cell scrolled
// out of view gets a place too, by subtracting: with 40 pixels of fixed columns, first scrolled
// column 5 and columns 60 wide, column 3 lies at 40 - 120 = -80.
BOOL CGridCtrlBase::GetCellOrigin(int row, int col, LPPOINT point) const {
    if (!IsValid(row, col) || !point) {
        return FALSE;
    }
    int fixedWidth = 0, fixedHeight = 0;
    for (int c = 0; c < m_fixedCols; ++c) {
        fixedWidth += GetColumnWidth(c);
    }
    for (int r = 0; r < m_fixedRows; ++r) {
        fixedHeight += GetRowHeight(r);
    }
    int x = 0, y = 0;
    if (col < m_fixedCols) {
        for (int c = 0; c < col; ++c) {
            x += GetColumnWidth(c);
        }
    } else if (col >= m_scrollCol) {
        x = fixedWidth;
        for (int c = m_scrollCol; c < col; ++c) {
            x += GetColumnWidth(c);
        }
    } else {
        x = fixedWidth;
        for (int c = col; c < m_scrollCol; ++c) {
            x -= GetColumnWidth(c);
        }
    }
    if (row < m_fixedRows) {
        for (int r = 0; r < row; ++r) {
            y += GetRowHeight(r);
        }
    } else if (row >= m_scrollRow) {
        y = fixedHeight;
        for (int r = m_scrollRow; r < row; ++r) {
            y += GetRowHeight(r);
        }
    } else {
        y = fixedHeight;
        for (int r = row; r < m_scrollRow; ++r) {
            y -= GetRowHeight(r);
        }
    }
    point->x = x;
    point->y = y;
    return TRUE;
}

// Right and bottom are the last pixels inside the cell, hence the -1: a column 60 wide at 40 runs
// from 40 to 99. Code that needs the full size, such as drawCell, adds the 1 again.
BOOL CGridCtrlBase::GetCellRect(int row, int col, LPRECT rect) const {
    CPoint origin;
    if (!rect || !GetCellOrigin(row, col, &origin)) {
        return FALSE;
    }
    *rect = CRect(origin.x, origin.y, origin.x + GetColumnWidth(col) - 1,
                  origin.y + GetRowHeight(row) - 1);
    return TRUE;
}

CCellID CGridCtrlBase::GetCellFromPt(CPoint point) const {
    if (point.x < 0 || point.y < 0) {
        return CCellID();
    }
    // Walks one axis, fixed sizes first and then from the first scrolled index, as those between
    // are out of view. With one fixed column of 50, first scrolled column 3 and other widths of
    // 100, x = 60 is past the edge at 50 but before the one at 150, giving column 3. An entry of
    // size 0 does not move the edge and so is passed over.
    auto locate = [](int at, int fixedCount, int firstScrolled, int count, auto size) {
        int edge = 0;
        for (int i = 0; i < fixedCount; ++i) {
            edge += size(i);
            if (at < edge) {
                return i;
            }
        }
        for (int i = firstScrolled; i < count; ++i) {
            edge += size(i);
            if (at < edge) {
                return i;
            }
        }
        return -1;
    };
    int col = locate(point.x, m_fixedCols, m_scrollCol, m_columnCount,
                     [this](int c) { return GetColumnWidth(c); });
    int row = locate(point.y, m_fixedRows, m_scrollRow, GetRowCount(),
                     [this](int r) { return GetRowHeight(r); });
    if (row < 0 || col < 0) {
        return CCellID();
    }
    return GetMergeTopLeft(row, col);
}

// Maps a cell covered by a merge to the cell that owns the merge; others map to themselves.
// GetCellFromPt ends with this, so a click anywhere in a merged area reaches the owner.
CCellID CGridCtrlBase::GetMergeTopLeft(int row, int col) const {
    CGridCellBase* cell = GetCell(row, col);
    if (cell && cell->IsMergeWithOthers()) {
        return cell->GetMergeCellID();
    }
    return CCellID(row, col);
}

// The upper bound is kept at or above the fixed count because std::clamp needs its bounds in
// order. With 2 rows, both fixed, the last index is 1 and the bound becomes 2.
void CGridCtrlBase::SetScrollPosition(int firstRow, int firstCol) {
    m_scrollRow = std::clamp(firstRow, m_fixedRows, std::max(m_fixedRows, GetRowCount() - 1));
    m_scrollCol = std::clamp(firstCol, m_fixedCols, std::max(m_fixedCols, m_columnCount - 1));
    Invalidate();
}

// Scrolls just far enough to show the cell. A cell before the view becomes the first scrolled one;
// for a cell beyond it, rows or columns are scrolled away one at a time until its far edge fits.
// The loops end at the cell itself, so one larger than the window is shown from its start. A fixed
// cell needs no scrolling on its fixed axis.
BOOL CGridCtrlBase::EnsureVisible(int row, int col) {
    if (!IsValid(row, col)) {
        return FALSE;
    }
    CRect client;
    GetClientRect(&client);
    if (row >= m_fixedRows) {
        if (row < m_scrollRow) {
            m_scrollRow = row;
        }
        CRect r;
        while (m_scrollRow < row && GetCellRect(row, col, &r) && r.bottom >= client.bottom) {
            ++m_scrollRow;
        }
    }
    if (col >= m_fixedCols) {
        if (col < m_scrollCol) {
            m_scrollCol = col;
        }
        CRect r;
        while (m_scrollCol < col && GetCellRect(row, col, &r) && r.right >= client.right) {
            ++m_scrollCol;
        }
    }
    return TRUE;
}

// Moves the focus flag from the old cell to the new one and answers the old position. An invalid
// target leaves the grid without a focus cell. The selection is left alone, and no repaint is
// asked for.
CCellID CGridCtrlBase::SetFocusCell(int row, int col) {
    CCellID previous = m_focus;
    if (CGridCellBase* old = GetCell(previous.row, previous.col)) {
        old->SetState(old->GetState() & ~GVIS_FOCUSED);
    }
    m_focus = IsValid(row, col) ? CCellID(row, col) : CCellID();
    if (CGridCellBase* cell = GetCell(m_focus.row, m_focus.col)) {
        cell->SetState(cell->GetState() | GVIS_FOCUSED);
    }
    return previous;
}

// The selection is kept twice: as a range for copying and pasting, and as a flag in each cell for
// drawing and IsCellSelected. The old flags go first, or cells outside the new range would stay
// highlighted. The smaller bounds must come first, or the loops flag no cell.
void CGridCtrlBase::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol) {
    ClearSelection();
    m_selection = CCellRange(minRow, minCol, maxRow, maxCol);
    for (int row = minRow; row <= maxRow; ++row) {
        for (int col = minCol; col <= maxCol; ++col) {
            if (CGridCellBase* cell = GetCell(row, col)) {
                cell->SetState(cell->GetState() | GVIS_SELECTED);
            }
        }
    }
}

BOOL CGridCtrlBase::IsCellSelected(int row, int col) const {
    return (GetItemState(row, col) & GVIS_SELECTED) != 0;
}

void CGridCtrlBase::ClearSelection() {
    for (int row = 0; row < GetRowCount(); ++row) {
        for (int col = 0; col < m_columnCount; ++col) {
            if (CGridCellBase* cell = GetCell(row, col)) {
                cell->SetState(cell->GetState() & ~GVIS_SELECTED);
            }
        }
    }
    m_selection = CCellRange();
}

void CGridCtrlBase::BackupCellText(int row, int col) {
    if (CGridCellBase* cell = GetCell(row, col)) {
        cell->BackupText();
    }
}

// Starts an edit unless one is held already. Scrolling comes first because the rectangle depends
// on it, and the text is backed up before the parent hears of the edit and may change it. A
// negative answer from the parent stops the edit. The cell opens the editor itself, and the grid
// then takes it over.
void CGridCtrlBase::OnEditCell(int row, int col, CPoint point, UINT firstChar) {
    if (!IsCellEditable(row, col) || m_editor) {
        return;
    }
    EnsureVisible(row, col);
    CRect rect;
    if (!GetCellRect(row, col, &rect)) {
        return;
    }
    BackupCellText(row, col);
    if (SendMessageToParent(row, col, GVN_BEGINLABELEDIT) < 0) {
        return;
    }
    if (CGridCellBase* cell = GetCell(row, col)) { // the owner may have replaced it
        if (cell->Edit(row, col, rect, point, IDC_INPLACE_CONTROL, firstChar)) {
            adoptEditor(cell);
        }
    }
}

// Commits a text as the end of an edit. It is stored before ValidateEdit and the notification, so
// that both can read it from the grid; if either refuses, the old text is put back. The parent is
// asked even when validation has failed. An unchanged text returns early and raises no
// notification.
void CGridCtrlBase::changeCellText(int row, int col, const CString& text) {
    CString old = GetItemText(row, col);
    if (text == old) {
        return;
    }
    SetItemText(row, col, text);
    BOOL valid = ValidateEdit(row, col, text);
    LRESULT result = SendMessageToParent(row, col, GVN_ENDLABELEDIT);
    if (!valid || result < 0) {
        SetItemText(row, col, old);
    } else {
        SetModified(TRUE, row, col);
        Invalidate();
    }
}

// Takes the result of an edit. The cell is looked up after the change, because the parent may have
// replaced it during the notification, and OnEndEdit goes just to a cell that is still editing.
void CGridCtrlBase::OnEndEditCell(int row, int col, CString text) {
    changeCellText(row, col, text);
    CGridCellBase* cell = GetCell(row, col);
    if (cell && cell->IsEditing()) {
        cell->OnEndEdit();
    }
}

// An editor that has closed can still be held in m_editor; callers see null for it.
CInPlaceEdit* CGridCtrlBase::editor() const {
    return m_editor && !m_editor->closed() ? m_editor.get() : nullptr;
}

// Takes ownership of the editor the cell has just opened. Editors retired earlier are freed first,
// while one still held moves to the retired list instead of being destroyed here. Nothing changes
// when the cell's window is not a CInPlaceEdit.
void CGridCtrlBase::adoptEditor(CGridCellBase* cell) {
    if (auto* opened = dynamic_cast<CInPlaceEdit*>(cell ? cell->GetEditWnd() : nullptr)) {
        buryEditors();
        m_retired.push_back(std::move(m_editor));
        m_editor.reset(opened);
    }
}

void CGridCtrlBase::retireEditor(CInPlaceEdit* editor) {
    // The editor is still running its own code: it is freed later, not here.
    if (m_editor.get() == editor) {
        m_retired.push_back(std::move(m_editor));
    }
}

// Destroys the retired editors, so it must not be reached from code that one of them is still
// running. It is called at the start of a mouse press or a scripted action, and when a new editor
// is adopted.
void CGridCtrlBase::buryEditors() {
    m_retired.clear();
}

// Each cell is cleared as a small edit of its own: the parent may refuse it before or after, and
// the loop then goes on with the next one. Cells that cannot be edited keep their text.
void CGridCtrlBase::ClearCells(const CCellRange& range) {
    if (!range.IsValid()) {
        return;
    }
    for (int row = range.GetMinRow(); row <= range.GetMaxRow(); ++row) {
        for (int col = range.GetMinCol(); col <= range.GetMaxCol(); ++col) {
            if (!IsCellEditable(row, col)) {
                continue;
            }
            BackupCellText(row, col);
            if (SendMessageToParent(row, col, GVN_BEGINLABELEDIT) < 0) {
                continue;
            }
            changeCellText(row, col, L"");
        }
    }
}

// Without a selection the focus cell alone is copied. Cells are joined by tabs and each row ends
// in CR LF, the last one too, so a 2 by 2 block becomes a, tab, b, CR LF, c, tab, d, CR LF. A
// missing cell counts as empty text, which keeps the columns aligned.
void CGridCtrlBase::CopySelection() {
    CCellRange range = m_selection.IsValid()
                           ? m_selection
                           : CCellRange(m_focus.row, m_focus.col, m_focus.row, m_focus.col);
    if (!range.IsValid()) {
        return;
    }
    CString text;
    for (int row = range.GetMinRow(); row <= range.GetMaxRow(); ++row) {
        for (int col = range.GetMinCol(); col <= range.GetMaxCol(); ++col) {
            CGridCellBase* cell = GetCell(row, col);
            text += cell ? CString(cell->GetText()) : CString();
            if (col < range.GetMaxCol()) {
                text += L'\t';
            }
        }
        text += L"\r\n";
    }
    uiClipboard().setText(text);
}

// Writes tab-separated text from the top left of the selection, or from the focus cell when
// nothing is selected. Whatever would fall outside the grid is dropped; no rows or columns are
// added. The parent is asked before and after each cell, as for a typed edit.
void CGridCtrlBase::Paste() {
    CCellID start =
        m_selection.IsValid() ? CCellID(m_selection.GetMinRow(), m_selection.GetMinCol()) : m_focus;
    if (!IsValid(start)) {
        return;
    }
    CString text = uiClipboard().text();
    // CopySelection ends its last row with a line break too. Taking one off keeps a paste from
    // blanking a cell in the row below.
    text.Replace(L"\r", L"");
    if (text.Right(1) == L"\n") {
        text.Truncate(text.GetLength() - 1);
    }
    int row = start.row, lineStart = 0;
    while (lineStart <= text.GetLength() && row < GetRowCount()) {
        int lineEnd = text.Find(L'\n', lineStart);
        CString line = lineEnd < 0 ? text.Mid(lineStart) : text.Mid(lineStart, lineEnd - lineStart);
        int col = start.col, itemStart = 0;
        // The comparison is <= so that an empty last item counts: in a line of x and a tab,
        // itemStart becomes 2, equal to the length, and the second cell gets an empty text.
        while (itemStart <= line.GetLength() && col < m_columnCount) {
            int itemEnd = line.Find(L'\t', itemStart);
            CString item =
                itemEnd < 0 ? line.Mid(itemStart) : line.Mid(itemStart, itemEnd - itemStart);
            if (IsCellEditable(row, col)) {
                BackupCellText(row, col);
                if (SendMessageToParent(row, col, GVN_BEGINLABELEDIT) >= 0) {
                    changeCellText(row, col, item);
                }
            }
            // A cell that cannot be edited, or that the parent refuses, still uses up its item, so
            // the following items stay in their columns.
            ++col;
            if (itemEnd < 0) {
                break;
            }
            itemStart = itemEnd + 1;
        }
        ++row;
        if (lineEnd < 0) {
            break;
        }
        lineStart = lineEnd + 1;
    }
}

// The parent's answer is passed back. For GVN_BEGINLABELEDIT and GVN_ENDLABELEDIT the callers read
// a negative one as a refusal.
LRESULT CGridCtrlBase::SendMessageToParent(int row, int col, int code) {
    NM_GRIDVIEW message{};
    message.iRow = row;
    message.iColumn = col;
    message.hdr.code = static_cast<UINT>(code);
    return notifyParent(message.hdr);
}

// The message carries a pointer to the caller's string, so a receiver that needs the text after
// the call has to copy it.
LRESULT CGridCtrlBase::sendComboSelection(int row, int col, const CString& text) {
    NM_GRIDCOMBOSELECT message{};
    message.iRow = row;
    message.iColumn = col;
    message.text = &text;
    message.hdr.code = static_cast<UINT>(GVN_COMBOSELECTION);
    return notifyParent(message.hdr);
}

// Exchanges the cell pointers of two rows without making or copying cells. The shown flag stays
// with the position as well. An index outside the grid makes the call do nothing.
void CGridCtrlBase::swapRowObjects(int rowA, int rowB) {
    if (rowA < 0 || rowB < 0 || rowA >= GetRowCount() || rowB >= GetRowCount()) {
        return;
    }
    // The cells move; the heights stay with the positions.
    std::swap(m_rows[static_cast<size_t>(rowA)].cells, m_rows[static_cast<size_t>(rowB)].cells);
}

// A press on a fixed cell just gives the window the keyboard focus. With Shift the focus cell
// stays as the anchor: focus at (4, 1) and a click at (2, 3) select rows 2 to 4 and columns 1 to
// 3. The cell may handle the click itself; if not, a plain press on the cell that already had the
// focus opens its editor. NM_CLICK goes out last, when the grid's own state is settled.
void CGridCtrlBase::OnLButtonDown(UINT flags, CPoint point) {
    buryEditors();
    SetFocus();
    CCellID cell = GetCellFromPt(point);
    if (!IsValid(cell) || cell.row < m_fixedRows || cell.col < m_fixedCols) {
        return;
    }
    // This has to be read before SetFocusCell moves the focus, or the first click on a cell would
    // already open its editor.
    bool wasFocus = m_focus == cell;
    if ((flags & MK_SHIFT) && IsValid(m_focus)) {
        SetSelectedRange(std::min(m_focus.row, cell.row), std::min(m_focus.col, cell.col),
                         std::max(m_focus.row, cell.row), std::max(m_focus.col, cell.col));
    } else {
        SetFocusCell(cell.row, cell.col);
        SetSelectedRange(cell.row, cell.col, cell.row, cell.col);
    }
    CRect rect;
    GetCellRect(cell.row, cell.col, &rect);
    CGridCellBase* target = GetCell(cell.row, cell.col);
    // The cell is given the point relative to its own top left corner, not to the window.
    bool handled = target && target->OnClick(point - rect.TopLeft());
    if (!handled && wasFocus && !(flags & (MK_SHIFT | MK_CONTROL))) {
        OnEditCell(cell.row, cell.col, point, VK_LBUTTON);
    }
    Invalidate();
    SendMessageToParent(cell.row, cell.col, NM_CLICK);
}

void CGridCtrlBase::OnLButtonUp(UINT, CPoint) {}

// Opens the editor without asking whether the cell had the focus. If an earlier press has already
// opened one, OnEditCell returns at once. NM_DBLCLK is sent in either case.
void CGridCtrlBase::OnLButtonDblClk(UINT, CPoint point) {
    CCellID cell = GetCellFromPt(point);
    if (!IsValid(cell) || cell.row < m_fixedRows || cell.col < m_fixedCols) {
        return;
    }
    OnEditCell(cell.row, cell.col, point, VK_LBUTTON);
    SendMessageToParent(cell.row, cell.col, NM_DBLCLK);
}

// Delete clears the selection, or the focus cell when there is none. F2 comes without a mouse
// position, so (-1, -1) is passed as the point. The high bit of GetKeyState tells that Ctrl is
// down.
void CGridCtrlBase::OnKeyDown(UINT key, UINT, UINT) {
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (key == VK_DELETE) {
        ClearCells(m_selection.IsValid()
                       ? m_selection
                       : CCellRange(m_focus.row, m_focus.col, m_focus.row, m_focus.col));
    } else if (key == VK_F2 && IsValid(m_focus)) {
        OnEditCell(m_focus.row, m_focus.col, CPoint(-1, -1), key);
    } else if (ctrl && key == 'V') {
        Paste();
    } else if (ctrl && key == 'C') {
        CopySelection();
    }
}

// A printable character starts an edit and is passed on as its first character. Codes below the
// space, such as 8 for Backspace, 13 for Enter or the 3 that Ctrl+C produces, start nothing.
void CGridCtrlBase::OnChar(UINT ch, UINT, UINT) {
    if (ch >= L' ' && IsValid(m_focus)) {
        OnEditCell(m_focus.row, m_focus.col, CPoint(-1, -1), ch);
    }
}

// Reads the first two arguments as row and column, counted from 0 with the fixed ones included. A
// hidden row is refused, since a user could not reach it either. The caller may rely on row and
// col just when the answer is true; otherwise error holds the reason.
bool CGridCtrlBase::cellFromAction(const UiAction& action, int& row, int& col,
                                   CString& error) const {
    if (!action.intArgument(0, row) || !action.intArgument(1, col)) {
        error = L"\"" + action.verb + L" " + action.control + L"\" needs a row and a column";
        return false;
    }
    if (!IsValid(row, col)) {
        error = L"the grid " + action.control + L" has no cell " + cellName(row, col);
        return false;
    }
    if (!IsRowShown(row)) {
        error = L"the row " + CString(std::to_wstring(row)) + L" of the grid " + action.control +
                L" is not shown";
        return false;
    }
    return true;
}

// Carries out scripted input by sending the window mouse and key messages, so a script runs
// through the same handlers as a user. The verbs click and dblclick need a cell; type and pick
// need a text as third argument too. Other verbs go to CWnd.
bool CGridCtrlBase::PerformAction(const UiAction& action, CString& error) {
    bool click = action.verb == L"click" || action.verb == L"dblclick";
    bool edit = action.verb == L"type" || action.verb == L"pick";
    if (!click && !edit) {
        return CWnd::PerformAction(action, error);
    }
    int row = 0, col = 0;
    if (!cellFromAction(action, row, col, error)) {
        return false;
    }
    if (edit && action.arguments.size() < 3) {
        error = L"\"" + action.verb + L" " + action.control + L"\" needs a text after the cell";
        return false;
    }
    buryEditors();
    // Scrolling comes before the rectangle is read, so that the point sent with the messages lies
    // where the cell now is.
    EnsureVisible(row, col);
    CRect rect;
    GetCellRect(row, col, &rect);
    CPoint point = rect.CenterPoint();
    UINT keys = (action.ctrl ? MK_CONTROL : 0) | (action.shift ? MK_SHIFT : 0);
    auto press = [&](UINT message) {
        // The button counts as down while the press is handled and as up before WM_LBUTTONUP goes
        // out, as with a real mouse.
        uiSetKeyDown(VK_LBUTTON, true);
        SendMessage(message, MK_LBUTTON | keys, MAKELPARAM(point.x, point.y));
        uiSetKeyDown(VK_LBUTTON, false);
        SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(point.x, point.y));
    };
    if (click) {
        press(WM_LBUTTONDOWN);
        // Together with the press above this gives down, up, double click, up, the sequence
        // Windows sends for a double click.
        if (action.verb == L"dblclick") {
            press(WM_LBUTTONDBLCLK);
        }
        return true;
    }
    CCellID target = GetMergeTopLeft(row, col);
    // A press is sent just when the focus is elsewhere, because on the focus cell the press itself
    // would open the editor. F2 then opens one if none is open. An editor already open on the
    // target is kept and used as it is.
    if (m_focus != target || !editor()) {
        if (m_focus != target) {
            press(WM_LBUTTONDOWN);
        }
        if (!editor()) {
            SendMessage(WM_KEYDOWN, VK_F2);
        }
    }
    // Asked for again here, since the messages above may have opened an editor or led to a
    // refusal.
    CInPlaceEdit* open = editor();
    if (!open) {
        if (!IsCellEditable(target.row, target.col)) {
            error = L"the cell " + cellName(row, col) + L" of the grid " + action.control +
                    L" does not edit";
            return false;
        }
        return true; // the owner refused the edit: typing goes nowhere
    }
    const CString& text = action.arguments[2];
    if (action.verb == L"pick") {
        auto* list = dynamic_cast<CInPlaceListForGridCell*>(open);
        // The editor is cancelled so that a pick on the wrong kind of cell does not leave it open.
        if (!list) {
            open->cancelEdit();
            error = L"the cell " + cellName(row, col) + L" of the grid " + action.control +
                    L" is not a combo cell";
            return false;
        }
        return list->pick(text, error);
    }
    open->typeText(text);
    open->endEdit();
    return true;
}

void CGridCtrlBase::drawCell(UiPicture& picture, CPoint origin, int row, int col) const {
    CGridCellBase* cell = GetCell(row, col);
    CRect rect;
    if (!cell || !GetCellRect(row, col, &rect)) {
        return;
    }
    CRect client(0, 0, m_rect.Width(), m_rect.Height());
    // The added 1 turns the last inner pixels into outer edges. The full rectangle rules the
    // layout, while the visible part receives the background, so a half-visible cell keeps its
    // text and marks in their proper places.
    CRect full(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
    CRect shown = intersect(full, client);
    if (shown.IsRectEmpty()) {
        return;
    }
    bool fixed = row < m_fixedRows || col < m_fixedCols;
    CGridDefaultCell* defaults = GetDefaultCell(row < m_fixedRows, col < m_fixedCols);
    // Each colour is settled on its own: a cell with a background but no text colour takes just
    // the text colour from the default cell of its position.
    COLORREF back = cell->GetBackClr() != CLR_DEFAULT ? cell->GetBackClr() : defaults->GetBackClr();
    COLORREF text = cell->GetTextClr() != CLR_DEFAULT ? cell->GetTextClr() : defaults->GetTextClr();
    // Selected body cells take the highlight colours over their own. The focus cell is left out,
    // so it stands apart within a selected block; it gets a frame at the end instead.
    if (!fixed && (cell->GetState() & GVIS_SELECTED) && !(cell->GetState() & GVIS_FOCUSED)) {
        back = GetSysColor(COLOR_HIGHLIGHT);
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    shown.OffsetRect(origin.x, origin.y);
    full.OffsetRect(origin.x, origin.y);
    picture.rect(shown, back, GetSysColor(COLOR_BTNSHADOW));
    const LOGFONT* font = GetItemFont(row, col);
    bool bold = font && font->lfWeight >= FW_BOLD;
    CRect textBox(full.left + kCellTextMargin, full.top, full.right - kCellTextMargin, full.bottom);
    if (auto* tree = dynamic_cast<CGridTreeCell*>(cell)) {
        // The box for opening and closing a branch sits at the end of the indent: with boxRight at
        // 40 it spans 29 to 38, and the text area starts at 41. Rows without children get the
        // indent but no box.
        int boxRight = full.left + tree->level() * kTreeLevelIndent;
        if (m_tree.TreeHasChildren(row)) {
            CRect box(boxRight - 11, full.CenterPoint().y - 4, boxRight - 2,
                      full.CenterPoint().y + 5);
            picture.rect(box, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNSHADOW));
            COLORREF mark = GetSysColor(COLOR_WINDOWTEXT); // on the box's own white
            picture.line(CPoint(box.left + 2, box.top + 4), CPoint(box.right - 2, box.top + 4),
                         mark);
            // The vertical stroke turns the minus into a plus for a collapsed branch.
            if (tree->collapsed()) {
                picture.line(CPoint(box.left + 4, box.top + 2),
                             CPoint(box.left + 4, box.bottom - 2), mark);
            }
        }
        textBox.left = boxRight + 1;
    }
    // A cell with buttons shows its first one, either as a push button with its caption or as a
    // small square that gets a tick when checked. The method returns after that, so such a cell
    // draws neither its text nor a focus frame here.
    if (auto* buttons = dynamic_cast<CGridBtnCellBase*>(cell); buttons && buttons->buttonCount()) {
        UINT state = buttons->GetDrawCtlState(0);
        if (state & DFCS_BUTTONPUSH) {
            CRect face(full.left + 2, full.top + 2, full.right - 2, full.bottom - 2);
            picture.rect(face, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW));
            picture.text(face, buttons->GetBtnCaption(0), text, false, true);
        } else {
            CRect mark(full.left + 4, full.CenterPoint().y - 6, full.left + 16,
                       full.CenterPoint().y + 6);
            picture.rect(mark, GetSysColor(COLOR_WINDOW), text);
            if (state & DFCS_CHECKED) {
                picture.line(CPoint(mark.left + 2, mark.top + 6),
                             CPoint(mark.left + 5, mark.bottom - 3), text);
                picture.line(CPoint(mark.left + 5, mark.bottom - 3),
                             CPoint(mark.right - 2, mark.top + 2), text);
            }
        }
        return;
    }
    // A combo cell in the body gives 12 pixels near its right edge to the arrow, and its text ends
    // where the arrow starts. In a fixed row or column it looks like a plain cell.
    if (dynamic_cast<CGridCellCombo*>(cell) && !fixed) {
        CRect arrow(full.right - 14, full.top + 2, full.right - 2, full.bottom - 2);
        picture.text(arrow, L"\u25be", GetSysColor(COLOR_GRAYTEXT), false, true);
        textBox.right = arrow.left;
    }
    picture.text(intersect(textBox, CRect(shown.left, shown.top, shown.right, shown.bottom)),
                 cell->GetText(), text, bold, fixed);
    if (cell->GetState() & GVIS_FOCUSED) {
        picture.rect(CRect(shown.left + 1, shown.top + 1, shown.right - 1, shown.bottom - 1),
                     CLR_DEFAULT, GetSysColor(COLOR_WINDOWTEXT));
    }
}

// Paints the frame, then the cells in view row by row, and the child windows last so that they lie
// over the cells.
void CGridCtrlBase::DrawPicture(UiPicture& picture, CPoint origin) const {
    picture.rect(CRect(origin, m_rect.Size()), GetSysColor(COLOR_WINDOW),
                 GetSysColor(COLOR_BTNSHADOW));
    std::set<std::pair<int, int>> ownersDrawn;
    CRect client(0, 0, m_rect.Width(), m_rect.Height());
    for (int row = 0; row < GetRowCount(); ++row) {
        // Rows between the fixed ones and the first scrolled row are out of view: with 1 fixed row
        // and first scrolled row 5, rows 1 to 4 are skipped. Columns are treated alike below.
        if (!IsRowShown(row) || (row >= m_fixedRows && row < m_scrollRow)) {
            continue;
        }
        for (int col = 0; col < m_columnCount; ++col) {
            if (col >= m_fixedCols && col < m_scrollCol) {
                continue;
            }
            CGridCellBase* cell = GetCell(row, col);
            CRect own;
            // The qualified call takes the place computed by this class, even if a subclass
            // overrides GetCellRect, so visibility is judged by the single cell.
            if (!cell || !CGridCtrlBase::GetCellRect(row, col, &own) ||
                intersect(own, client).IsRectEmpty()) {
                continue;
            }
            if (cell->IsMergeWithOthers() || cell->IsMerged()) {
                // The owner draws for its whole merge, once, wherever part of it shows.
                CCellID owner =
                    cell->IsMergeWithOthers() ? cell->GetMergeCellID() : CCellID(row, col);
                // The second member is true for an owner not yet in the set, so of six visible
                // cells in one merge the first draws it and the other five do nothing.
                if (ownersDrawn.insert({owner.row, owner.col}).second) {
                    drawCell(picture, origin, owner.row, owner.col);
                }
                continue;
            }
            if (!cell->IsShow()) {
                continue; // hidden and not merged: draws nothing
            }
            drawCell(picture, origin, row, col);
        }
    }
    drawChildren(picture, origin);
}
