/*
 * Runs the edit of one cell, from opening a child window over it to handing its text back to the
 * grid. Enter, a lost focus and a picked list entry end in close with the reported text, Esc with
 * the starting text. Reporting, returning the focus, destroying the window and retiring the editor
 * happen there in that order, and once per editor. The list version holds back endEdit while the
 * owner handles a selection notification, then closes when that returns.
 */
#include "grid/inplaceedit.h"

#include "grid/gridcombo.h"
#include "grid/gridctrlbase.h"
#include "mfc/afxctrl.h"
#include "mfc/uiaction.h"
#include "mfc/uipicture.h"

#include <algorithm>

// A firstChar below the space, such as 0, keeps the cell's text, while 65 opens the editor with
// "A". m_original gets the cell's text in both cases, so that Esc can still report it.
CInPlaceEdit::CInPlaceEdit(CGridCellBase* cell, int row, int col, const CString& text,
                           UINT firstChar)
    : m_cell(cell), m_row(row), m_col(col), m_original(text) {
    m_className = L"Edit";
    // Editing started by a character replaces the text with it, as typing over a cell does.
    m_text = firstChar >= L' ' ? CString(static_cast<wchar_t>(firstChar)) : text;
}

bool CInPlaceEdit::open(CGridCtrlBase* grid, const CRect& rect, UINT id) {
    m_grid = grid;
    if (!Create(nullptr, m_text, WS_CHILD | WS_VISIBLE, rect, grid, id)) {
        return false;
    }
    SetFocus();
    return true;
}

void CInPlaceEdit::typeText(const CString& text) {
    m_text = text;
}

void CInPlaceEdit::close(const CString& text) {
    if (m_closed) {
        return;
    }
    // Set before the steps below, since giving the focus back can run OnKillFocus, which leads
    // here again; the second call must return instead of reporting twice.
    m_closed = true;
    CGridCtrlBase* grid = m_grid;
    if (grid && m_cell) {
        grid->OnEndEditCell(m_row, m_col, text);
    } else if (m_cell) {
        m_cell->OnEndEdit();
    }
    if (grid && CWnd::GetFocus() == this) {
        grid->SetFocus();
    }
    DestroyWindow();
    if (grid) {
        // Must stay last: the grid takes the editor over here and frees it later.
        grid->retireEditor(this);
    }
}

void CInPlaceEdit::endEdit() {
    close(reportedText());
}

void CInPlaceEdit::cancelEdit() {
    close(m_original);
}

void CInPlaceEdit::OnKillFocus(CWnd*) {
    endEdit();
}

bool CInPlaceEdit::PerformAction(const UiAction& action, CString& error) {
    if (action.verb == L"key" && !action.arguments.empty()) {
        if (action.arguments[0] == L"enter") {
            endEdit();
            return true;
        }
        if (action.arguments[0] == L"esc") {
            cancelEdit();
            return true;
        }
    }
    return CWnd::PerformAction(action, error);
}

void CInPlaceEdit::DrawPicture(UiPicture& picture, CPoint origin) const {
    CRect box(origin, m_rect.Size());
    picture.rect(box, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT));
    picture.text(box, m_text, GetSysColor(COLOR_WINDOWTEXT));
}

CInPlaceListForGridCell::CInPlaceListForGridCell(CGridCellCombo* cell, int row, int col,
                                                 const CString& text,
                                                 const std::vector<CString>& options, DWORD style)
    : CInPlaceEdit(cell, row, col, text, 0), m_owningCell(cell), m_options(options),
      m_style(style) {
    m_className = L"ComboBox";
}

bool CInPlaceListForGridCell::editable() const {
    // The low two bits are compared as one value: CBS_DROPDOWN (2) shares a bit with
    // CBS_DROPDOWNLIST (3), so testing for a single set bit would mix them up.
    return (m_style & 0x3) != CBS_DROPDOWNLIST;
}

bool CInPlaceListForGridCell::pick(const CString& text, CString& error) {
    if (std::find(m_options.begin(), m_options.end(), text) == m_options.end()) {
        error = L"the list of cell (" + CString(std::to_wstring(m_row)) + L", " +
                CString(std::to_wstring(m_col)) + L") has no entry \"" + text + L"\"";
        return false;
    }
    CString picked = text;
    if (m_grid && m_owningCell) {
        m_notifying = true;
        m_grid->sendComboSelection(m_row, m_col, picked);
        m_notifying = false;
    }
    // m_notifying does not hold back cancelEdit, so the owner's handler may already have closed
    // the editor with the starting text; the pick is then finished.
    if (m_closed) {
        return true;
    }
    m_text = picked;
    // Closing the list ends the edit: an end asked for inside the notification happens now.
    m_endPending = false;
    endEdit();
    return true;
}

void CInPlaceListForGridCell::SetOverrideText(const CString& text) {
    m_override = true;
    m_overrideText = text;
}

void CInPlaceListForGridCell::typeText(const CString& text) {
    if (editable()) {
        m_text = text;
    }
}

void CInPlaceListForGridCell::endEdit() {
    if (m_notifying) {
        // The owner's handler runs inside the editor's own selection handling: the editor
        // must stay until that returns.
        m_endPending = true;
        return;
    }
    CInPlaceEdit::endEdit();
}

void CInPlaceListForGridCell::OnKillFocus(CWnd* next) {
    // A handler that moves the focus, for instance by showing a message box, must not end the
    // edit; pick does that once the handler returns.
    if (m_notifying) {
        return;
    }
    CInPlaceEdit::OnKillFocus(next);
}

void CInPlaceListForGridCell::DrawPicture(UiPicture& picture, CPoint origin) const {
    CInPlaceEdit::DrawPicture(picture, origin);
    // The list hangs directly below the box; the 2 extra pixels leave one above the first entry
    // and one below the last.
    CRect list(origin.x, origin.y + m_rect.Height(), origin.x + m_rect.Width(),
               origin.y + m_rect.Height() + static_cast<int>(m_options.size()) * kTextLineHeight +
                   2);
    picture.rect(list, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT));
    int top = list.top + 1;
    for (const CString& option : m_options) {
        CRect row(list.left + 1, top, list.right - 1, top + kTextLineHeight);
        bool current = option == m_text;
        if (current) {
            picture.rect(row, GetSysColor(COLOR_HIGHLIGHT), CLR_DEFAULT);
        }
        picture.text(row, option,
                     current ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
        top += kTextLineHeight;
    }
}
