/*
 * Keeps the list of buttons in a grid cell and reacts to clicks. SetupBtns creates or replaces a
 * button by its index, and the other accessors tolerate an index out of range, so callers may ask
 * about buttons that were never set up. A click acts on the first button only.
 */
#include "grid/gridbtncell.h"

#include "grid/gridctrlbase.h"

IMPLEMENT_DYNAMIC(CGridBtnCellBase, CGridCell)
IMPLEMENT_DYNCREATE(CGridBtnCell, CGridBtnCellBase)

BOOL CGridBtnCellBase::SetupBtns(int index, UINT drawControl, UINT drawState, int align, int width,
                                 BOOL radioMember, const wchar_t* caption) {
    if (index < 0) {
        return FALSE;
    }
    if (index >= buttonCount()) {
        // Fills any gap with default buttons: index 2 on an empty cell makes three.
        m_buttons.resize(static_cast<size_t>(index) + 1);
    }
    Button& button = m_buttons[static_cast<size_t>(index)];
    button.drawControl = drawControl;
    button.drawState = drawState;
    button.align = align;
    button.width = width;
    button.radio = radioMember != FALSE;
    button.caption = caption ? caption : L"";
    return TRUE;
}

UINT CGridBtnCellBase::GetDrawCtlState(int index) const {
    return index >= 0 && index < buttonCount() ? m_buttons[static_cast<size_t>(index)].drawState
                                               : 0;
}

void CGridBtnCellBase::SetDrawCtlState(int index, UINT state) {
    if (index >= 0 && index < buttonCount()) {
        m_buttons[static_cast<size_t>(index)].drawState = state;
    }
}

UINT CGridBtnCellBase::GetDrawCtl(int index) const {
    return index >= 0 && index < buttonCount() ? m_buttons[static_cast<size_t>(index)].drawControl
                                               : 0;
}

CString CGridBtnCellBase::GetBtnCaption(int index) const {
    return index >= 0 && index < buttonCount() ? m_buttons[static_cast<size_t>(index)].caption
                                               : CString();
}

bool CGridBtnCellBase::OnClick(CPoint) {
    if (m_buttons.empty()) {
        return false;
    }
    Button& button = m_buttons.front();
    // DFCS_BUTTONCHECK is zero and cannot be tested as a bit, so a check box is recognised by the
    // missing push bit.
    if (button.drawControl == DFC_BUTTON && !(button.drawState & DFCS_BUTTONPUSH)) {
        button.drawState ^= DFCS_CHECKED;
    }
    // Push buttons mark the cell and grid as modified too, though their state does not change.
    SetState(GetState() | GVIS_MODIFIED);
    if (GetGrid()) {
        GetGrid()->SetModified(TRUE);
    }
    return true;
}
