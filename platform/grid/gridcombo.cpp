/*
 * Holds a list of option texts and a parallel list of integers, and turns between the cell's text
 * and either of them. The chosen option is not stored: the text is the whole state, so a value is
 * looked up from it each time. When the grid starts an edit, a list editor is filled from the
 * options and handed to the base cell, where editor() finds it again.
 */
#include "grid/gridcombo.h"

#include "grid/gridctrlbase.h"
#include "grid/inplaceedit.h"
#include "mfc/afxctrl.h"

IMPLEMENT_DYNCREATE(CGridCellCombo, CGridCell)

void CGridCellCombo::SetOptions(const CStringArray& options) {
    m_options.Copy(options);
}

void CGridCellCombo::SetOptionValues(const CArray<int, int>& values) {
    m_values.Copy(values);
}

int CGridCellCombo::GetValueOfText(const CString& text) const {
    // Only options that have a value can answer one.
    INT_PTR count = std::min(m_options.GetSize(), m_values.GetSize());
    for (INT_PTR i = 0; i < count; ++i) {
        if (m_options[i] == text) {
            return m_values[i];
        }
    }
    // An option whose own value is 0 gives the same answer as no match.
    return 0;
}

void CGridCellCombo::SelectValue(int value) {
    INT_PTR count = std::min(m_options.GetSize(), m_values.GetSize());
    for (INT_PTR i = 0; i < count; ++i) {
        if (m_values[i] == value) {
            SetText(m_options[i]);
            return;
        }
    }
}

void CGridCellCombo::SelectIndex(int index) {
    if (index >= 0 && index < m_options.GetSize()) {
        SetText(m_options[index]);
    }
}

void CGridCellCombo::GetOptionsAndValues(CStringArray& options, CArray<int, int>& values) const {
    options.Copy(m_options);
    values.Copy(m_values);
}

BOOL CGridCellCombo::Edit(int row, int col, CRect rect, CPoint, UINT id, UINT) {
    if (IsEditing() || !GetGrid()) {
        return FALSE;
    }
    CString text = GetText();
    std::vector<CString> options;
    for (INT_PTR i = 0; i < m_options.GetSize(); ++i) {
        options.push_back(m_options[i]);
    }
    // With options A and B and the text C, a drop-down list offers C, A, B. With the text A, an
    // editable combo offers just B.
    auto found = std::find(options.begin(), options.end(), text);
    if ((m_style & 0x3) == CBS_DROPDOWNLIST) {
        // A text that is not a choice still shows, first in the list.
        if (found == options.end()) {
            options.insert(options.begin(), text);
        }
    } else if (found != options.end()) {
        // In an editable combo the cell's own text stands in the edit box, not in the list.
        options.erase(found);
    }
    auto* editor = new CInPlaceListForGridCell(this, row, col, text, options, m_style);
    // Until open succeeds the editor belongs to this method, which frees it; afterwards the grid's
    // adoptEditor picks it up through GetEditWnd.
    if (!editor->open(GetGrid(), rect, id)) {
        delete editor;
        return FALSE;
    }
    setEditor(editor);
    return TRUE;
}

void CGridCellCombo::EndEdit() {
    if (CInPlaceListForGridCell* open = editor()) {
        open->endEdit();
    }
}

CInPlaceListForGridCell* CGridCellCombo::editor() const {
    return dynamic_cast<CInPlaceListForGridCell*>(GetEditWnd());
}

void CGridCellCombo::Reset() {
    CGridCell::Reset();
    m_options.RemoveAll();
    m_values.RemoveAll();
    m_style = CBS_DROPDOWN;
}
