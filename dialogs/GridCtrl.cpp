/*
 * Extends a base grid with typed columns, merged cells, sorting, row swapping and a saved column
 * layout. A table with one type per column steers the rest: it decides which class of cell is
 * created, and how text is written to and read from it. Reading and writing text go through one
 * pair of methods, so sorting, swapping, restoring and combo lookups see check and formatted
 * columns in the same text form. Option and value lists belong to the grid and are kept by column
 * index. The callbacks at the end keep the type and format text tables as long as the grid is
 * wide.
 */
#include "dialogs/GridCtrl.h"

#include "mfc/afxctrl.h"

#include <algorithm>
#include <cwchar>

// The items go first, while this class's members and overrides are still in place. The lists were
// handed over by SetColumnOptions and SetColumnValues, so they are deleted here.
CGridCtrl::~CGridCtrl() {
    DeleteAllItems();
    for (auto& [col, list] : m_optionLists) {
        delete list;
    }
    for (auto& [col, list] : m_valueLists) {
        delete list;
    }
}

UINT CGridCtrl::columnType(int col) const {
    return col >= 0 && col < static_cast<int>(m_columnTypes.size())
               ? m_columnTypes[static_cast<size_t>(col)]
               : kColumnPlain;
}

// Changes the table only. Cells that already exist keep their class, since CreateCell looks at the
// type when it makes a cell.
void CGridCtrl::setColumnType(int col, UINT type) {
    // An index outside the column table changes nothing (the table has one entry per column).
    if (col >= 0 && col < static_cast<int>(m_columnTypes.size())) {
        m_columnTypes[static_cast<size_t>(col)] = type;
    }
}

void CGridCtrl::SetTreeColumn(int col) {
    if (col < 0 || col >= GetColumnCount()) {
        return;
    }
    setColumnType(col, kColumnTree);
    m_tree.TreeSetup(this, col, 0, GetFixedRowCount(), nullptr, TRUE, FALSE);
}

// The whole column shares this one text; reading any typed row of it returns the text from the
// table, not from the cell.
void CGridCtrl::SetFormattedColumn(int col, const CString& text) {
    if (col < 0 || col >= static_cast<int>(m_formatTexts.size())) {
        return;
    }
    setColumnType(col, kColumnFormatted);
    m_formatTexts[static_cast<size_t>(col)] = text;
}

// Passes one level by address, as a branch of a single row, with -1 as the position. The result is
// the index of the last row, or -1 when the insertion fails.
int CGridCtrl::AppendTreeRow(BYTE level) {
    if (m_tree.InsertTreeBranch(&level, 1, -1, FALSE) < 0) {
        return -1;
    }
    return GetRowCount() - 1;
}

int CGridCtrl::InsertTreeRow(int before, BYTE level) {
    return m_tree.InsertTreeBranch(&level, 1, before, FALSE);
}

// Affects one cell and leaves the column type alone, so text access to this cell still follows the
// column's type.
void CGridCtrl::SetButtonCell(int row, int col) {
    if (!SetCellType(row, col, RUNTIME_CLASS(CGridBtnCell))) {
        return;
    }
    // The cell is fetched after the type change, because a pointer taken earlier could refer to
    // the replaced object.
    if (auto* cell = dynamic_cast<CGridBtnCell*>(GetCell(row, col))) {
        cell->SetupBtns(0, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT, 0, 0, FALSE, L"");
    }
}

BOOL CGridCtrl::ResetCellType(int row, int col) {
    if (GetVirtualMode() || !GetCell(row, col) ||
        !GetDefaultCellType()->IsDerivedFrom(RUNTIME_CLASS(CGridCellBase))) {
        return FALSE;
    }
    return SetCellType(row, col, GetDefaultCellType());
}

// Picks the class from the column type, falling back to the default class for plain and tree
// columns and for rows that are not typed. A default class that is not a grid cell yields null.
// General preparation comes before the button or combo setup, which only typed rows receive.
CGridCellBase* CGridCtrl::CreateCell(int row, int col) {
    const CRuntimeClass* base = GetDefaultCellType();
    if (!base || !base->IsDerivedFrom(RUNTIME_CLASS(CGridCellBase))) {
        return nullptr;
    }
    UINT type = typedRow(row) ? columnType(col) : kColumnPlain;
    const CRuntimeClass* kind = base;
    if (type == kColumnCheck || type == kColumnFormatted) {
        kind = RUNTIME_CLASS(CGridBtnCell);
    } else if (type == kColumnEditableCombo || type == kColumnDropDownList) {
        kind = RUNTIME_CLASS(CGridCellCombo);
    }
    auto* cell = dynamic_cast<CGridCellBase*>(kind->CreateObject());
    if (!cell) {
        return nullptr;
    }
    prepareCell(cell, row, col);
    if (!typedRow(row)) {
        return cell;
    }
    if (type == kColumnCheck) {
        static_cast<CGridBtnCell*>(cell)->SetupBtns(0, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT, 0,
                                                    0, FALSE, L"");
    } else if (type == kColumnFormatted) {
        static_cast<CGridBtnCell*>(cell)->SetupBtns(0, DFC_BUTTON, DFCS_BUTTONPUSH, 0, 0, FALSE,
                                                    m_formatTexts[static_cast<size_t>(col)]);
    } else if (auto* combo = dynamic_cast<CGridCellCombo*>(cell)) {
        if (const CStringArray* options = columnOptions(col)) {
            combo->SetOptions(*options);
        }
        if (const CArray<int, int>* values = columnValues(col)) {
            combo->SetOptionValues(*values);
        }
        combo->SetStyle(type == kColumnEditableCombo ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    }
    return cell;
}

// In a check column only the exact text "0" clears the box; "1", "-1", an empty text and null all
// check it. A formatted column ignores the text, yet the cell is still marked modified and the
// call succeeds.
BOOL CGridCtrl::SetItemTextImpl(int row, int col, const wchar_t* text) {
    if (GetVirtualMode()) {
        return FALSE;
    }
    CGridCellBase* cell = GetCell(row, col);
    if (!cell) {
        return FALSE;
    }
    UINT type = typedRow(row) ? columnType(col) : kColumnPlain;
    if (type == kColumnCheck) {
        if (auto* button = dynamic_cast<CGridBtnCellBase*>(cell)) {
            bool cleared = text && std::wcscmp(text, L"0") == 0;
            button->SetDrawCtlState(0, cleared ? DFCS_FLAT : DFCS_FLAT | DFCS_CHECKED);
        }
    } else if (type != kColumnFormatted) {
        cell->SetText(text);
    }
    SetModified(TRUE, row, col);
    return TRUE;
}

// A checked box reads as "-1" and a cleared one as "0", both of which SetItemTextImpl turns back
// into the same state. A cell in a check column that is not a button reads as "0".
CString CGridCtrl::GetItemTextImpl(int row, int col) const {
    CGridCellBase* cell = GetCell(row, col);
    if (!cell) {
        return CString();
    }
    UINT type = typedRow(row) ? columnType(col) : kColumnPlain;
    if (type == kColumnCheck) {
        auto* button = dynamic_cast<CGridBtnCellBase*>(cell);
        return button && (button->GetDrawCtlState(0) & DFCS_CHECKED) ? CString(L"-1")
                                                                     : CString(L"0");
    }
    if (type == kColumnFormatted) {
        // The index needs no test: a formatted type can only come from inside the type table, and
        // the callbacks keep both tables the same length.
        return m_formatTexts[static_cast<size_t>(col)];
    }
    return cell->GetText();
}

// Counting starts at row 0, so fixed heading rows are counted too when their text matches exactly.
int CGridCtrl::CountRowsWithText(int col, const CString& text) const {
    if (col < 0 || col >= GetColumnCount()) {
        return 0;
    }
    int count = 0;
    for (int row = 0; row < GetRowCount(); ++row) {
        count += GetItemTextImpl(row, col) == text ? 1 : 0;
    }
    return count;
}

// Giving a known name again moves it to the new column. Several names may point to one column;
// GetColumnName then returns the first the map yields.
void CGridCtrl::SetColumnName(int col, const CString& name) {
    m_columnNames[name] = col;
}

int CGridCtrl::GetColumnIndex(const CString& name) const {
    auto it = m_columnNames.find(name);
    return it == m_columnNames.end() ? -1 : it->second;
}

CString CGridCtrl::GetColumnName(int col) const {
    for (const auto& [name, index] : m_columnNames) {
        if (index == col) {
            return name;
        }
    }
    return CString();
}

// An unknown name gives index -1, which the named variants turn into an empty text, FALSE, null or
// no action.
CString CGridCtrl::GetItemTextByName(int row, const CString& name) const {
    int col = GetColumnIndex(name);
    return col < 0 ? CString() : GetItemTextImpl(row, col);
}

BOOL CGridCtrl::SetItemTextByName(int row, const CString& name, const wchar_t* text) {
    int col = GetColumnIndex(name);
    return col < 0 ? FALSE : SetItemTextImpl(row, col, text);
}

CGridCellBase* CGridCtrl::GetCellByName(int row, const CString& name) const {
    int col = GetColumnIndex(name);
    return col < 0 ? nullptr : GetCell(row, col);
}

// Each pass carries the smallest remaining text up to row i: 3, 1, 2 becomes 1, 3, 2 and then 1,
// 2, 3. Fixed rows stay put. The comparison is textual, so "10" comes before "9", and in a check
// column checked rows ("-1") come before cleared ones ("0") when ascending.
void CGridCtrl::SortTextItems(int col, BOOL ascending) {
    if (col < 0 || col >= GetColumnCount()) {
        return;
    }
    // A stable exchange sort through the row table, so every cell moves with its row.
    for (int i = GetFixedRowCount(); i < GetRowCount(); ++i) {
        for (int j = GetRowCount() - 1; j > i; --j) {
            int order = GetItemTextImpl(j - 1, col).Compare(GetItemTextImpl(j, col));
            // Strict comparisons leave equal rows in their order; allowing equality would break
            // the stability.
            if (ascending ? order > 0 : order < 0) {
                // Uses the bare exchange rather than SwapRows, which would also clear selection
                // states, move the focus and repaint at every step.
                swapRowObjects(j - 1, j);
            }
        }
    }
    Invalidate();
}

void CGridCtrl::SortNumericItems(int col, BOOL ascending) {
    if (col < 0 || col >= GetColumnCount()) {
        return;
    }
    // Only the leading number counts: "12 mm" sorts as 12, and an empty text or one with no number
    // at its start sorts as 0.
    auto number = [this, col](int row) {
        return std::wcstol(GetItemTextImpl(row, col), nullptr, 10);
    };
    for (int i = GetFixedRowCount(); i < GetRowCount(); ++i) {
        for (int j = GetRowCount() - 1; j > i; --j) {
            long a = number(j - 1), b = number(j);
            if (ascending ? a > b : a < b) {
                swapRowObjects(j - 1, j);
            }
        }
    }
    Invalidate();
}

// The last parameter is accepted but plays no part in the sort.
void CGridCtrl::SortTextItemsByName(const CString& name, BOOL ascending, LPARAM) {
    if (int col = GetColumnIndex(name); col >= 0) {
        SortTextItems(col, ascending);
    }
}

void CGridCtrl::SortNumericItemsByName(const CString& name, BOOL ascending, LPARAM) {
    if (int col = GetColumnIndex(name); col >= 0) {
        SortNumericItems(col, ascending);
    }
}

void CGridCtrl::SetColumnWidthByName(const CString& name, int width) {
    if (int col = GetColumnIndex(name); col >= 0) {
        SetColumnWidth(col, width);
    }
}

void CGridCtrl::SetFormattedColumnByName(const CString& name, const CString& text) {
    if (int col = GetColumnIndex(name); col >= 0) {
        SetFormattedColumn(col, text);
    }
}

void CGridCtrl::SetCheckColumnByName(const CString& name) {
    if (int col = GetColumnIndex(name); col >= 0) {
        SetCheckColumn(col);
    }
}

void CGridCtrl::SetComboColumnFromListByName(const CString& name, const CString& list) {
    if (int col = GetColumnIndex(name); col >= 0) {
        SetComboColumnFromList(col, list);
    }
}

CString CGridCtrl::GetBackupItemTextByName(int row, const CString& name) const {
    int col = GetColumnIndex(name);
    return col < 0 ? CString() : GetBackupItemText(row, col);
}

// Takes ownership, so the list must come from new and must not be given to two columns, or the
// destructor would delete it twice. Replacing a list deletes the old one and ends the life of
// pointers to it from columnOptions. Handing in the same list again keeps it.
void CGridCtrl::SetColumnOptions(int col, CStringArray* list) {
    auto it = m_optionLists.find(col);
    if (it != m_optionLists.end()) {
        if (it->second != list) {
            delete it->second;
        }
        it->second = list;
    } else {
        m_optionLists[col] = list;
    }
}

// Follows the same ownership rules as SetColumnOptions. Values pair with options by position, but
// nothing here requires equal lengths, so the lookups check the index themselves.
void CGridCtrl::SetColumnValues(int col, CArray<int, int>* list) {
    auto it = m_valueLists.find(col);
    if (it != m_valueLists.end()) {
        if (it->second != list) {
            delete it->second;
        }
        it->second = list;
    } else {
        m_valueLists[col] = list;
    }
}

const CStringArray* CGridCtrl::columnOptions(int col) const {
    auto it = m_optionLists.find(col);
    return it == m_optionLists.end() ? nullptr : it->second;
}

const CArray<int, int>* CGridCtrl::columnValues(int col) const {
    auto it = m_valueLists.find(col);
    return it == m_valueLists.end() ? nullptr : it->second;
}

// Empty pieces are dropped, so "|Red||Blue|" gives Red and Blue, and an empty text gives no
// pieces.
std::vector<CString> CGridCtrl::splitList(const CString& list) {
    std::vector<CString> pieces;
    int start = 0;
    while (start <= list.GetLength()) {
        int cut = list.Find(L'|', start);
        CString piece = cut < 0 ? list.Mid(start) : list.Mid(start, cut - start);
        if (!piece.IsEmpty()) {
            pieces.push_back(piece);
        }
        if (cut < 0) {
            break;
        }
        start = cut + 1;
    }
    return pieces;
}

void CGridCtrl::SetComboColumnFromList(int col, const CString& list) {
    if (col < 0 || col >= GetColumnCount()) {
        return;
    }
    // A leading bar only sets this second argument; it adds no blank option, because splitList
    // drops the empty piece before it.
    SetComboColumn(col, list.Left(1) == L"|");
    std::vector<CString> pieces = splitList(list);
    // With no pieces the column keeps whatever option list it had, although its type has already
    // been set.
    if (pieces.empty()) {
        return;
    }
    auto* options = new CStringArray;
    for (const CString& piece : pieces) {
        options->Add(piece);
    }
    SetColumnOptions(col, options);
}

void CGridCtrl::SetEditableComboColumn(int col, const CString& list) {
    if (col < 0 || col >= GetColumnCount()) {
        return;
    }
    setColumnType(col, kColumnEditableCombo);
    std::vector<CString> pieces = splitList(list);
    if (pieces.empty()) {
        return;
    }
    auto* options = new CStringArray;
    for (const CString& piece : pieces) {
        options->Add(piece);
    }
    SetColumnOptions(col, options);
    // Existing combo cells get the new options at once, while cells of another class are passed
    // over. The list already belongs to the column by now but stays valid for this loop.
    for (int row = GetFixedRowCount(); row < GetRowCount(); ++row) {
        if (auto* combo = dynamic_cast<CGridCellCombo*>(GetCell(row, col))) {
            combo->SetOptions(*options);
        }
    }
}

// Pushes the column's lists into the combo cells that already exist. Both lists must be present;
// with only one of them nothing changes.
void CGridCtrl::ApplyColumnCombo(int col) {
    const CStringArray* options = columnOptions(col);
    const CArray<int, int>* values = columnValues(col);
    if (!options || !values) {
        return;
    }
    for (int row = GetFixedRowCount(); row < GetRowCount(); ++row) {
        if (auto* combo = dynamic_cast<CGridCellCombo*>(GetCell(row, col))) {
            combo->SetOptions(*options);
            combo->SetOptionValues(*values);
        }
    }
}

// Finds the option paired with the value and writes its text. With options A, B, C and values 10,
// 20, 30, the value 20 writes B. An unknown value, or one whose position has no option, writes the
// first option, here A.
void CGridCtrl::SetComboCellByValue(int row, int col, int value) {
    const CStringArray* options = columnOptions(col);
    const CArray<int, int>* values = columnValues(col);
    if (!options || !values || options->IsEmpty()) {
        return;
    }
    INT_PTR index = 0;
    for (INT_PTR i = 0; i < values->GetSize(); ++i) {
        if ((*values)[i] == value) {
            index = i < options->GetSize() ? i : 0;
            break;
        }
    }
    SetItemTextImpl(row, col, (*options)[index]);
}

// The reverse of SetComboCellByValue, matching the cell's text against the column's options. A
// result of -1 means no lists, no match or no paired value, so it cannot be told from a stored
// value of -1. A cell set with an unknown value reads back as the first option's value.
int CGridCtrl::GetComboCellValue(int row, int col) const {
    const CStringArray* options = columnOptions(col);
    const CArray<int, int>* values = columnValues(col);
    if (!options || !values) {
        return -1;
    }
    CString text = GetItemTextImpl(row, col);
    for (INT_PTR i = 0; i < options->GetSize(); ++i) {
        if ((*options)[i] == text) {
            return i < values->GetSize() ? (*values)[i] : -1;
        }
    }
    return -1;
}

CGridCellCombo* CGridCtrl::SetComboCellFromList(int row, int col, const CString& list,
                                                bool editable) {
    if (!SetCellType(row, col, RUNTIME_CLASS(CGridCellCombo))) {
        return nullptr;
    }
    auto* combo = dynamic_cast<CGridCellCombo*>(GetCell(row, col));
    std::vector<CString> pieces = splitList(list);
    // An empty list leaves the options unset here, but the cell still becomes a combo with the
    // requested style.
    if (!pieces.empty()) {
        CStringArray options;
        for (const CString& piece : pieces) {
            options.Add(piece);
        }
        combo->SetOptions(options);
    }
    combo->SetStyle(editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    return combo;
}

// No options means no combo: the cell returns to the default class and the caller gets null, the
// same answer as for a failed type change.
CGridCellCombo* CGridCtrl::SetComboCell(int row, int col, CStringArray& options, bool editable) {
    if (options.IsEmpty()) {
        ResetCellType(row, col);
        return nullptr;
    }
    if (!SetCellType(row, col, RUNTIME_CLASS(CGridCellCombo))) {
        return nullptr;
    }
    auto* combo = dynamic_cast<CGridCellCombo*>(GetCell(row, col));
    combo->SetOptions(options);
    combo->SetStyle(editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    return combo;
}

CGridCellCombo* CGridCtrl::SetComboCellWithValues(int row, int col, CStringArray& options,
                                                  CArray<int, int>& values, bool editable) {
    CGridCellCombo* combo = SetComboCell(row, col, options, editable);
    if (combo) {
        combo->SetOptionValues(values);
    }
    return combo;
}

void CGridCtrl::GetComboCellLists(int row, int col, CStringArray& options,
                                  CArray<int, int>& values) const {
    if (auto* combo = dynamic_cast<CGridCellCombo*>(GetCell(row, col))) {
        combo->GetOptionsAndValues(options, values);
    } else {
        // Clears both lists so that the caller does not take earlier contents for this cell's.
        options.RemoveAll();
        values.RemoveAll();
    }
}

void CGridCtrl::SelectComboCellValue(int row, int col, int value) {
    if (auto* combo = dynamic_cast<CGridCellCombo*>(GetCell(row, col))) {
        combo->SelectValue(value);
    }
}

// Reads the cell's own current value, not the column lists that GetComboCellValue uses, and
// answers 0 rather than -1 when the cell is no combo.
int CGridCtrl::GetComboCellCurValue(int row, int col) const {
    auto* combo = dynamic_cast<CGridCellCombo*>(GetCell(row, col));
    return combo ? combo->GetCurValue() : 0;
}

// Does nothing when the focus is invalid, the cell has no rectangle or an editor is already open.
// The text is backed up before the parent is told, so the backup predates both the parent's
// handler and the edit.
void CGridCtrl::EditFocusCell() {
    CCellID focus = GetFocusCell();
    if (!IsValid(focus)) {
        return;
    }
    CGridCellBase* cell = GetCell(focus.row, focus.col);
    CRect rect;
    if (!cell || !GetCellRect(focus.row, focus.col, &rect) || editor()) {
        return;
    }
    BackupCellText(focus.row, focus.col);
    SendMessageToParent(focus.row, focus.col, GVN_BEGINLABELEDIT); // its answer does not count here
    // Fetched again because the parent's handler may have replaced or removed the cell.
    cell = GetCell(focus.row, focus.col);
    if (cell && cell->Edit(focus.row, focus.col, rect, CPoint(0, 0), IDC_INPLACE_CONTROL, 0)) {
        adoptEditor(cell);
    }
}

// Check and formatted cells get no backup; GetBackupItemText returns their present text instead,
// so restoring one leaves its content as it is.
void CGridCtrl::BackupCellText(int row, int col) {
    if (typedRow(row) && (IsCheckColumn(col) || IsFormattedColumn(col))) {
        return;
    }
    CGridCtrlBase::BackupCellText(row, col);
}

// Visits row by row and skips missing cells. The result tells whether the rectangle was accepted,
// not whether any cell was visited, and callers use it to decide on a repaint.
template <class Visit>
bool CGridCtrl::forEachCellIn(int minRow, int minCol, int maxRow, int maxCol, Visit visit) {
    // A rectangle that does not lie inside the grid changes nothing.
    if (!IsValid(minRow, minCol) || !IsValid(maxRow, maxCol) || minRow > maxRow ||
        minCol > maxCol) {
        return false;
    }
    for (int row = minRow; row <= maxRow; ++row) {
        for (int col = minCol; col <= maxCol; ++col) {
            if (CGridCellBase* cell = GetCell(row, col)) {
                visit(cell, row, col);
            }
        }
    }
    return true;
}

// The top-left cell owns the merge and holds the range; the others hold only its position. Merging
// (1,1) to (2,2) gives (1,1) the range and points the other three cells at (1,1).
void CGridCtrl::MergeCells(int minRow, int minCol, int maxRow, int maxCol) {
    bool inside =
        forEachCellIn(minRow, minCol, maxRow, maxCol, [&](CGridCellBase* cell, int row, int col) {
            cell->Show(false);
            if (row == minRow && col == minCol) {
                cell->SetMergeRange(minRow, minCol, maxRow, maxCol);
            } else {
                cell->SetMergeCellID(CCellID(minRow, minCol));
            }
        });
    if (inside) {
        Invalidate();
    }
}

// Reaching an owner releases its whole range, including cells outside the given rectangle.
void CGridCtrl::UnMergeCells(int minRow, int minCol, int maxRow, int maxCol) {
    bool inside =
        forEachCellIn(minRow, minCol, maxRow, maxCol, [this](CGridCellBase* cell, int, int) {
            if (!cell->IsMerged()) {
                cell->ResetMerge();
                return;
            }
            // Bottom-right first, so that the owner, whose range is read at each step, goes last.
            for (int r = cell->GetMergeRange().GetMaxRow();
                 cell->IsMerged() && r >= cell->GetMergeRange().GetMinRow(); --r) {
                // Both loops test IsMerged before reading the range, since resetting the owner
                // ends the merge. For (1,1) to (2,2) the order is (2,2), (2,1), (1,2), (1,1), and
                // then both loops stop.
                for (int c = cell->GetMergeRange().GetMaxCol();
                     cell->IsMerged() && c >= cell->GetMergeRange().GetMinCol(); --c) {
                    if (CGridCellBase* covered = GetCell(r, c)) {
                        covered->ResetMerge();
                    }
                }
            }
        });
    if (inside) {
        Invalidate();
    }
}

void CGridCtrl::MergeSelectedCells() {
    CCellRange range = GetSelectedRange();
    // A single selected cell is not merged, as a range of one would cover nothing else.
    if (range.IsValid() && (range.GetRowSpan() > 1 || range.GetColSpan() > 1)) {
        MergeCells(range.GetMinRow(), range.GetMinCol(), range.GetMaxRow(), range.GetMaxCol());
    }
}

void CGridCtrl::UnMergeSelectedCells() {
    CCellRange range = GetSelectedRange();
    if (range.IsValid()) {
        UnMergeCells(range.GetMinRow(), range.GetMinCol(), range.GetMaxRow(), range.GetMaxCol());
    }
}

// Sums widths when across is true and heights otherwise. Columns of 40 and 60 under one merge give
// 100 from any of its cells, since the owner is looked up first.
int CGridCtrl::mergedExtent(int row, int col, bool across) const {
    CCellID owner = GetMergeTopLeft(row, col);
    CGridCellBase* cell = GetCell(owner.row, owner.col);
    if (!cell || !cell->IsMerged()) {
        return across ? GetColumnWidth(col) : GetRowHeight(row);
    }
    CCellRange range = cell->GetMergeRange();
    int extent = 0;
    for (int i = across ? range.GetMinCol() : range.GetMinRow();
         i <= (across ? range.GetMaxCol() : range.GetMaxRow()); ++i) {
        extent += across ? GetColumnWidth(i) : GetRowHeight(i);
    }
    return extent;
}

// Only the owner gets the joined rectangle; covered cells fall through to the base. The far edge
// comes from the last cell's origin plus its size, less one: an origin of 90 and a width of 60
// give a right edge of 149. If either corner has no origin the call fails.
BOOL CGridCtrl::GetCellRect(int row, int col, LPRECT rect) const {
    CGridCellBase* cell = GetCell(row, col);
    if (!cell || !cell->IsMerged()) {
        return CGridCtrlBase::GetCellRect(row, col, rect);
    }
    CCellRange range = cell->GetMergeRange();
    CPoint topLeft, bottomRight;
    if (!rect || !GetCellOrigin(range.GetMinRow(), range.GetMinCol(), &topLeft) ||
        !GetCellOrigin(range.GetMaxRow(), range.GetMaxCol(), &bottomRight)) {
        return FALSE;
    }
    *rect = CRect(topLeft.x, topLeft.y, bottomRight.x + GetColumnWidth(range.GetMaxCol()) - 1,
                  bottomRight.y + GetRowHeight(range.GetMaxRow()) - 1);
    return TRUE;
}

// The owner's column takes up the whole change while the others keep their width. With 40 of its
// own and 60 in the others, dragging to 130 gives 130 - 60 = 70. Dragging to 50 would give -10, so
// the floor of 1 applies; a width of 0 would count as hidden in AutoSizeColumn.
void CGridCtrl::ResizeMergedColumn(int row, int col, int draggedWidth) {
    CCellID owner = GetMergeTopLeft(row, col);
    if (!IsValid(owner)) {
        return;
    }
    int own = GetColumnWidth(owner.col);
    int others = GetMergedWidth(owner.row, owner.col) - own;
    SetColumnWidth(owner.col, std::max(1, std::max(1, draggedWidth) - others));
}

// Works like ResizeMergedColumn, with the owner's row absorbing the change and never falling below
// 1.
void CGridCtrl::ResizeMergedRow(int row, int col, int draggedHeight) {
    CCellID owner = GetMergeTopLeft(row, col);
    if (!IsValid(owner)) {
        return;
    }
    int own = GetRowHeight(owner.row);
    int others = GetMergedHeight(owner.row, owner.col) - own;
    SetRowHeight(owner.row, std::max(1, std::max(1, draggedHeight) - others));
}

CString CGridCtrl::GetBackupItemText(int row, int col) const {
    CGridCellBase* cell = GetCell(row, col);
    if (!cell) {
        return CString();
    }
    if (typedRow(row) && (IsCheckColumn(col) || IsFormattedColumn(col))) {
        return GetItemTextImpl(row, col);
    }
    return cell->GetBackupText();
}

// Goes through the normal write path, so a successful restore also marks the cell modified.
void CGridCtrl::RestoreCellText(int row, int col) {
    SetItemTextImpl(row, col, GetBackupItemText(row, col));
}

void CGridCtrl::SwapRows(int rowA, int rowB) {
    if (!IsValid(rowA, 0) || !IsValid(rowB, 0)) {
        return;
    }
    // The focus is read before the exchange because the state flags travel with the cells and are
    // cleared below.
    CCellID focus = GetFocusCell();
    swapRowObjects(rowA, rowB);
    for (int col = 0; col < GetColumnCount(); ++col) {
        for (int row : {rowA, rowB}) {
            if (CGridCellBase* cell = GetCell(row, col)) {
                cell->SetState(cell->GetState() & ~(GVIS_SELECTED | GVIS_FOCUSED));
            }
        }
    }
    // Focus on rowA follows its cells to rowB; focus on rowB stays there, on the cells
    // that moved in.
    if (focus.row == rowA || focus.row == rowB) {
        SetFocusCell(rowB, focus.col);
    }
    Invalidate();
}

// Both texts are read before either is written. Cell classes and styles stay in place; check
// states change over as "-1" and "0", and formatted columns are unaffected.
void CGridCtrl::SwapRowTexts(int rowA, int rowB) {
    for (int col = 0; col < GetColumnCount(); ++col) {
        CString a = GetItemTextImpl(rowA, col), b = GetItemTextImpl(rowB, col);
        SetItemTextImpl(rowA, col, b);
        SetItemTextImpl(rowB, col, a);
    }
}

// Besides the texts, only the text colour, background colour and boldness change places; other
// font attributes stay with their cells.
void CGridCtrl::SwapRowTextsAndStyles(int rowA, int rowB) {
    SwapRowTexts(rowA, rowB);
    for (int col = 0; col < GetColumnCount(); ++col) {
        CGridCellBase* a = GetCell(rowA, col);
        CGridCellBase* b = GetCell(rowB, col);
        if (!a || !b) {
            continue;
        }
        COLORREF textA = a->GetTextClr(), backA = a->GetBackClr();
        a->SetTextClr(b->GetTextClr());
        a->SetBackClr(b->GetBackClr());
        b->SetTextClr(textA);
        b->SetBackClr(backA);
        // Bold means exactly the weight FW_BOLD; a heavier or lighter font counts as not bold, and
        // so does a cell without a font.
        auto bold = [](const CGridCellBase* cell) {
            return cell->GetFont() && cell->GetFont()->lfWeight == FW_BOLD;
        };
        bool boldA = bold(a), boldB = bold(b);
        a->SetBold(boldB);
        b->SetBold(boldA);
    }
}

// A merge's owner is left out of the measuring. The cells it covers count only if the merge stays
// within this one column, so a merge over columns 2 and 3 affects neither width.
bool CGridCtrl::measuredInAutoSize(int row, int col) const {
    CGridCellBase* cell = GetCell(row, col);
    if (!cell) {
        return false;
    }
    if (cell->IsMerged()) {
        return false;
    }
    if (cell->IsMergeWithOthers()) {
        CGridCellBase* owner = GetCell(cell->GetMergeCellID().row, cell->GetMergeCellID().col);
        return owner && owner->GetMergeRange().GetMinCol() == col &&
               owner->GetMergeRange().GetMaxCol() == col;
    }
    return true;
}

// The margin is half the default row height, with two full heights more for a formatted column: a
// height of 20 would give 10 and 50.
int CGridCtrl::autoSizeExtra(int col) const {
    int height = kGridDefaultRowHeight;
    return height / 2 + (IsFormattedColumn(col) ? 2 * height : 0);
}

BOOL CGridCtrl::AutoSizeColumn(int col) {
    if (col < 0 || col >= GetColumnCount() || GetColumnWidth(col) == 0) {
        return FALSE; // hidden columns stay hidden
    }
    return CGridCtrlBase::AutoSizeColumn(col);
}

// Writes the marker, the column count and then three blocks of n numbers: indexes, widths and
// types. Two columns give eight numbers: marker, 2, 0, 1, two widths, two types. Format texts,
// names and option lists are not included.
std::vector<int> CGridCtrl::GetLayout() const {
    int n = GetColumnCount();
    std::vector<int> layout = {kGridLayoutMarker, n};
    for (int col = 0; col < n; ++col) {
        layout.push_back(col);
    }
    for (int col = 0; col < n; ++col) {
        layout.push_back(GetColumnWidth(col));
    }
    for (int col = 0; col < n; ++col) {
        layout.push_back(static_cast<int>(columnType(col)));
    }
    return layout;
}

// Size, marker and count are checked before anything changes, so a refused layout leaves the grid
// as it was. The index block is skipped: with two columns the widths are read from positions 4 and
// 5 and the types from 6 and 7.
BOOL CGridCtrl::SetLayout(const std::vector<int>& layout) {
    int n = GetColumnCount();
    if (layout.size() != static_cast<size_t>(3 * n + 2) || layout[0] != kGridLayoutMarker ||
        layout[1] != n) {
        return FALSE;
    }
    for (int col = 0; col < n; ++col) {
        SetColumnWidth(col, layout[static_cast<size_t>(2 + n + col)]);
        setColumnType(col, static_cast<UINT>(layout[static_cast<size_t>(2 + 2 * n + col)]));
    }
    return TRUE;
}

// Both tables must change together, because text access uses a column index from one in the other
// without a further check. Surviving columns keep their entries and added ones start plain.
void CGridCtrl::onColumnsChanged(int, int newCount) {
    m_columnTypes.resize(static_cast<size_t>(newCount), kColumnPlain);
    m_formatTexts.resize(static_cast<size_t>(newCount));
}

// Inserting at the column's place moves later types and texts along with their columns; adding at
// the end instead would leave them on the wrong ones.
void CGridCtrl::onColumnInserted(int col) {
    m_columnTypes.insert(m_columnTypes.begin() + col, kColumnPlain);
    m_formatTexts.insert(m_formatTexts.begin() + col, CString());
}

void CGridCtrl::onColumnDeleted(int col) {
    m_columnTypes.erase(m_columnTypes.begin() + col);
    m_formatTexts.erase(m_formatTexts.begin() + col);
}

void CGridCtrl::onAllDeleted() {
    m_columnTypes.clear();
    m_formatTexts.clear();
}
