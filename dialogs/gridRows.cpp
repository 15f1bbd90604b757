/*
 * Adds, copies, deletes and colours grid rows, and lets a cell's value be picked with a file
 * dialog. Option rows share a fixed layout: label in column 0, value in 1, key in 2, a numeric
 * flag in 3, and a yes/no flag or a suggestion in 4. In list grids a key of -1 is given to rows
 * that were just added or duplicated. The pickers share one remembered text: the cell's value has
 * to be recorded before its list is used, so that a cancelled dialog can bring it back.
 */
#include "dialogs/gridRows.h"

#include "mfc/afxctrl.h"
#include "mfc/afxfiledlg.h"
#include "shell/errorReports.h"
#include "shell/formatting.h"

namespace {

// One text serves all grids, and each newly remembered cell overwrites it.
CString rememberedText;

const wchar_t* const kBrowseChoice = L"Browse. . .";
const wchar_t* const kCustomBlockChoice = L"Select custom block. . .";
const wchar_t* const kBlockPlaceholder = L"<2D Block Name>-3d";

int appendTreeRow(CGridCtrl* grid, BYTE level) {
    grid->GetTreeColumn().InsertTreeBranch(&level, 1, -1, FALSE);
    return grid->GetRowCount() - 1;
}

// The first file in folder matching the pattern (the folder text used as it stands).
CString firstFileIn(const CString& folder, const wchar_t* pattern) {
    CFileFind finder;
    if (!finder.FindFile(folder + pattern)) {
        return CString();
    }
    // CFileFind gives file details only after FindNextFile. Its result is ignored because FALSE
    // merely says that no further file follows; the name is valid even then.
    finder.FindNextFile();
    return finder.GetFileName();
}

// Runs a picker's file dialog; the chosen title after OK, the remembered text otherwise.
CString pickFileTitle(const wchar_t* extension, const CString& initialName, DWORD flags,
                      const wchar_t* filter, CWnd* parent) {
    auto* dialog =
        new CFileDialog(TRUE, extension, initialName.IsEmpty() ? nullptr : initialName.GetString(),
                        flags, filter, parent);
    CString result = rememberedText;
    if (checkDialogCreated(static_cast<int>(dialog->DoModal())) == IDOK) {
        // The title has neither folder nor extension: fan.dwg gives fan.
        result = dialog->GetFileTitle();
    }
    delete dialog;
    return result;
}

} // namespace

// Adds a row that starts as a copy of the one above it, from the name column rightwards, then gets
// its own key and a unique name. A null before appends the row; otherwise it goes in at that
// index. Returns the index of the new row.
int addGridRow(CGridCtrl* grid, const CString& name, int nameCol, int keyCol, bool edit,
               int* before) {
    grid->SetRedraw(FALSE);
    int row;
    if (!before) {
        row = grid->GetRowCount();
        grid->SetRowCount(row + 1);
    } else {
        row = *before;
        grid->InsertRow(L"", row);
    }
    for (int col = nameCol; col < grid->GetColumnCount(); ++col) {
        CString text = grid->GetItemText(row - 1, col);
        // Directly below the heading row the text above is a heading, so these two columns start
        // at 0 instead of taking it over.
        if (text == L"To Scale" || text == L"Can Rotate") {
            text = L"0";
        }
        grid->SetItemText(row, col, text);
    }
    // Written after the copy loop, which may have brought along the key of the row above.
    grid->SetItemText(row, keyCol, L"-1");
    CString candidate = name;
    int counter = 1;
    // Looks for a free name. Each clash builds the next candidate from the plain name and starts
    // over, since the new one may match a row already passed: with Fan and Fan (1) present, Fan
    // becomes Fan (2).
    for (int r = 1; r < grid->GetRowCount();) {
        if (grid->GetItemText(r, nameCol) == candidate) {
            candidate = name + L" (" + formatInt(counter) + L")";
            ++counter;
            r = 1;
            continue;
        }
        ++r;
    }
    grid->SetItemText(row, nameCol, candidate);
    grid->SetFocusCell(row, nameCol);
    grid->SetRedraw(TRUE);
    grid->Invalidate();
    grid->EnsureVisible(row, nameCol);
    if (edit) {
        grid->EditFocusCell();
    }
    return row;
}

int addOptionRow(CGridCtrl* grid, const CString& label, const CString& key, bool numeric,
                 bool yesNo, BYTE level) {
    int row = appendTreeRow(grid, level);
    grid->SetItemText(row, 0, label);
    grid->SetItemText(row, 2, key);
    // Flags are stored as text, -1 for true and 0 for false.
    grid->SetItemText(row, 3, numeric ? L"-1" : L"0");
    if (yesNo) {
        setComboChoices2(grid, row, false, L"Yes", L"No");
        grid->SetItemText(row, 4, L"-1");
    } else {
        grid->SetItemText(row, 4, L"0");
    }
    return row;
}

int addSectionRow(CGridCtrl* grid, const CString& label) {
    int row = appendTreeRow(grid, 1);
    grid->SetItemText(row, 0, label);
    // The default cell for ordinary, non-fixed cells; swapping its two colours makes the section
    // bar stand out under whatever colours the grid uses.
    CGridDefaultCell* defaults = grid->GetDefaultCell(FALSE, FALSE);
    for (int col = 0; col <= 1; ++col) {
        if (CGridCellBase* cell = grid->GetCell(row, col)) {
            cell->SetBackClr(defaults->GetTextClr());
            cell->SetTextClr(defaults->GetBackClr());
            cell->SetBold(true);
        }
    }
    grid->MergeCells(row, 0, row, 1);
    return row;
}

int addSubSectionRow(CGridCtrl* grid, const CString& label) {
    int row = appendTreeRow(grid, 2);
    grid->SetItemText(row, 0, label);
    grid->MergeCells(row, 0, row, 1);
    return row;
}

// Turns the value cell in column 1 into a drop-down. With editable set the user may also type a
// text of their own; otherwise only the listed choices can be taken.
void setComboChoices(CGridCtrl* grid, int row, bool editable, CStringArray& choices) {
    if (!grid->SetCellType(row, 1, RUNTIME_CLASS(CGridCellCombo))) {
        return;
    }
    // Fetched after the type change, because that puts a new cell object in place of the old one.
    if (auto* combo = dynamic_cast<CGridCellCombo*>(grid->GetCell(row, 1))) {
        combo->SetOptions(choices);
        combo->SetStyle(editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    }
}

void setComboChoices2(CGridCtrl* grid, int row, bool editable, const CString& a, const CString& b) {
    CStringArray choices;
    choices.Add(a);
    choices.Add(b);
    setComboChoices(grid, row, editable, choices);
}

void setComboChoices3(CGridCtrl* grid, int row, bool editable, const CString& a, const CString& b,
                      const CString& c) {
    CStringArray choices;
    choices.Add(a);
    choices.Add(b);
    choices.Add(c);
    setComboChoices(grid, row, editable, choices);
}

void setComboChoices4(CGridCtrl* grid, int row, bool editable, const CString& a, const CString& b,
                      const CString& c, const CString& d) {
    CStringArray choices;
    choices.Add(a);
    choices.Add(b);
    choices.Add(c);
    choices.Add(d);
    setComboChoices(grid, row, editable, choices);
}

void setComboChoicesWithValues(CGridCtrl* grid, int row, bool editable, CStringArray& choices,
                               CArray<int, int>& values) {
    setComboChoices(grid, row, editable, choices);
    // Looked up again because the conversion above may have failed; the values are then dropped
    // and the cell stays as it was.
    if (auto* combo = dynamic_cast<CGridCellCombo*>(grid->GetCell(row, 1))) {
        combo->SetOptionValues(values);
    }
}

void setSuggestionCombo(CGridCtrl* grid, int row, bool editable, const CString& suggestion) {
    CStringArray choices;
    choices.Add(suggestion);
    setComboChoices(grid, row, editable, choices);
    // Column 4 now holds the suggestion in place of the yes/no flag that addOptionRow wrote there.
    grid->SetItemText(row, 4, suggestion);
}

void setBrowseComboColumn(CGridCtrl* grid, int col) {
    // The wording must stay equal to kBrowseChoice, since the browse functions recognise the
    // choice by its text.
    grid->SetComboColumnFromList(col, L"|Browse. . .");
}

void rememberCellText(CGridCtrl* grid, int row, int col, int valueCol) {
    // Other columns leave the remembered text alone, so it still belongs to the last value cell
    // recorded.
    if (col == valueCol) {
        rememberedText = grid->GetItemText(row, col);
    }
}

CString rememberedCellText() {
    return rememberedText;
}

// Acts on the two choices that ask for a file and ignores any other pick. The dialog opens on the
// cell's present block, or on the first drawing in the folder when the cell is blank or shows the
// placeholder.
void browseForBlock(CGridCtrl* grid, int row, int col, const CString& picked, const CString& folder,
                    CWnd* parent) {
    if (picked != kBrowseChoice && picked != kCustomBlockChoice) {
        return;
    }
    CString name = grid->GetItemText(row, col);
    name.TrimRight();
    if (name == kBlockPlaceholder) {
        name.Empty();
    }
    if (name.IsEmpty()) {
        name = firstFileIn(folder, L"*.dwg");
    }
    // These characters are not allowed in file names, and the file dialog can fail to open on an
    // invalid initial name. A cell text of A/B:C becomes ABC.
    for (wchar_t unsafe : {L'<', L'>', L'|', L'"', L'\\', L':', L'/'}) {
        name.Remove(unsafe);
    }
    // Nothing is put between the two parts, so folder has to end in a separator.
    CString initial = name.IsEmpty() ? CString() : folder + name;
    CString result = pickFileTitle(L"dwg", initial, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                   L"Drawing (*.dwg)|*.dwg||", parent);
    auto* combo = dynamic_cast<CGridCellCombo*>(grid->GetCell(row, col));
    if (!combo) {
        return;
    }
    // The result must reach the open list before EndEdit closes it. After Cancel it is the
    // remembered text, not the caption of the browse choice.
    if (CInPlaceListForGridCell* editor = combo->editor()) {
        editor->SetOverrideText(result);
    }
    combo->EndEdit();
}

void browseForSlide(CGridCtrl* grid, int row, int col, const CString& picked, const CString& folder,
                    CWnd* parent) {
    if (picked != kBrowseChoice) {
        return;
    }
    CString name = grid->GetItemText(row, col);
    name.TrimRight();
    if (name.IsEmpty()) {
        name = firstFileIn(folder, L"*.sld");
    }
    CString initial = name.IsEmpty() ? CString() : folder + name;
    CString result = pickFileTitle(L"sld", initial, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                   L"Slide Files (*.sld)|*.sld||", parent);
    // Unlike the block picker, this writes straight to the cell and leaves any open editor alone.
    grid->SetItemText(row, col, result);
}

CString browseForFile(const CString& title, const CString& filter, const CString& initialFolder,
                      CWnd* parent) {
    CFileDialog dialog(TRUE, nullptr, nullptr, 0, filter, parent);
    // The structure keeps bare pointers into title and initialFolder, so both texts must live
    // until DoModal returns.
    dialog.m_ofn.lpstrTitle = title;
    if (!initialFolder.IsEmpty()) {
        dialog.m_ofn.lpstrInitialDir = initialFolder;
    }
    // Callers get the full path, or the word CANCEL instead of an empty text.
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString(L"CANCEL");
}

void deleteGridRow(CGridCtrl* grid) {
    CCellID focus = grid->GetFocusCell();
    if (!grid->IsValid(focus)) {
        return;
    }
    grid->SetRedraw(FALSE);
    grid->DeleteRow(focus.row);
    // The index now belongs to the row that followed, which takes the focus. If the last row went,
    // the focus moves up: deleting row 4 of rows 0 to 4 leaves it on row 3.
    int row = focus.row < grid->GetRowCount() ? focus.row : grid->GetRowCount() - 1;
    grid->SetFocusCell(row, focus.col);
    grid->SetRedraw(TRUE);
    grid->Invalidate();
}

// Copies a row to the end of its group and returns the new index, or -1 for the heading row or an
// index past the end.
int duplicateGridRow(CGridCtrl* grid, int srcRow, int groupCol, int keyCol, bool allColumns) {
    if (srcRow == 0 || srcRow >= grid->GetRowCount()) {
        return -1;
    }
    int target = srcRow + 1;
    // The copy goes below the run of adjacent rows with the same group text: with rows 1 to 3 in
    // one group, a copy of row 1 becomes row 4. A group column outside the grid puts it directly
    // below the source.
    if (groupCol >= 0 && groupCol < grid->GetColumnCount()) {
        CString group = grid->GetItemText(srcRow, groupCol);
        while (target < grid->GetRowCount() && grid->GetItemText(target, groupCol) == group) {
            ++target;
        }
    }
    if (target == grid->GetRowCount()) {
        grid->SetRowCount(target + 1);
    } else {
        grid->InsertRow(L"", target);
    }
    for (int col = 0; col < grid->GetColumnCount(); ++col) {
        // Zero width marks a hidden column; unless allColumns is set, its contents are not carried
        // over.
        if (allColumns || grid->GetColumnWidth(col) > 0) {
            grid->SetItemText(target, col, grid->GetItemText(srcRow, col));
            grid->SetItemBkColour(target, col, grid->GetItemBkColour(srcRow, col));
        }
    }
    // Set after the copying so that the duplicate never keeps the source row's key.
    grid->SetItemText(target, keyCol, L"-1");
    grid->SetFocusCell(target, groupCol);
    return target;
}

// Joins the texts of the visible columns except the description, so rows that differ only there
// get the same key: Supply and 12 give Supply12.
CString getRowKeyText(CGridCtrl* grid, int row) {
    CString key;
    int described = grid->GetColumnIndex(L"sDescription");
    for (int col = 0; col < grid->GetColumnCount(); ++col) {
        if (grid->GetColumnWidth(col) > 0 && col != described) {
            key += grid->GetItemText(row, col);
        }
    }
    return key;
}

void setCellLook(CGridCtrl* grid, int row, int col, COLORREF text, COLORREF back, bool bold) {
    if (CGridCellBase* cell = grid->GetCell(row, col)) {
        cell->SetTextClr(text);
        cell->SetBackClr(back);
        cell->SetBold(bold);
    }
}

void setRowLook(CGridCtrl* grid, int row, COLORREF text, COLORREF back, bool bold) {
    for (int col = 0; col < grid->GetColumnCount(); ++col) {
        setCellLook(grid, row, col, text, back, bold);
    }
}

void setColumnLook(CGridCtrl* grid, int col, COLORREF text, COLORREF back, bool bold) {
    // Starts below the fixed rows, so the headings keep their look.
    for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row) {
        setCellLook(grid, row, col, text, back, bold);
    }
}

void setCellInverted(CGridCtrl* grid, int row, int col) {
    CGridDefaultCell* defaults = grid->GetDefaultCell(FALSE, FALSE);
    setCellLook(grid, row, col, defaults->GetBackClr(), defaults->GetTextClr(), true);
}

void setRowInverted(CGridCtrl* grid, int row) {
    for (int col = 0; col < grid->GetColumnCount(); ++col) {
        setCellInverted(grid, row, col);
    }
}

// Goes back to the grid's defaults, not to the look the cell had earlier; colours set on the cell
// itself are lost.
void setCellNormal(CGridCtrl* grid, int row, int col) {
    CGridDefaultCell* defaults = grid->GetDefaultCell(FALSE, FALSE);
    setCellLook(grid, row, col, defaults->GetTextClr(), defaults->GetBackClr(), false);
}

void setRowNormal(CGridCtrl* grid, int row) {
    for (int col = 0; col < grid->GetColumnCount(); ++col) {
        setCellNormal(grid, row, col);
    }
}
