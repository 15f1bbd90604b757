/*
 * Covers the editing, merging, font and copying behaviour of grid cells. Edit opens an in-place
 * editor and setEditor remembers it; further calls are refused until OnEndEdit clears it. If the
 * cell is destroyed first, the destructor detaches the editor.
 */
#include "grid/gridcell.h"

#include "grid/gridctrlbase.h"
#include "grid/inplaceedit.h"

IMPLEMENT_DYNAMIC(CGridCellBase, CObject)
IMPLEMENT_DYNCREATE(CGridCell, CGridCellBase)
IMPLEMENT_DYNCREATE(CGridDefaultCell, CGridCell)

CGridCellBase::CGridCellBase() {
    ResetMerge();
}

CGridCellBase::~CGridCellBase() {
    // An editor still open belongs to the grid's window; it must not report to a freed cell.
    if (auto* editor = dynamic_cast<CInPlaceEdit*>(m_editor)) {
        editor->detachCell();
    }
}

void CGridCellBase::SetFont(const LOGFONT* font) {
    m_hasFont = font != nullptr;
    if (font) {
        m_font = *font;
    }
}

BOOL CGridCellBase::Edit(int row, int col, CRect rect, CPoint, UINT id, UINT firstChar) {
    if (m_editing || !m_grid) {
        return FALSE;
    }
    auto* editor = new CInPlaceEdit(this, row, col, GetText(), firstChar);
    if (!editor->open(m_grid, rect, id)) {
        // An editor that did not open is still owned here.
        delete editor;
        return FALSE;
    }
    setEditor(editor);
    return TRUE;
}

void CGridCellBase::EndEdit() {
    if (auto* editor = dynamic_cast<CInPlaceEdit*>(m_editor)) {
        editor->endEdit();
    }
}

void CGridCellBase::ResetMerge() {
    m_hidden = false;
    // This range counts as one cell, (-1 - -1 + 1) squared, so IsMerged is false.
    m_mergeRange.Set(-1, -1, -1, -1);
    m_mergeWithOthers = false;
    m_mergeCellId = CCellID(-1, -1);
}

void CGridCellBase::SetBold(bool bold) {
    LOGFONT font;
    if (const LOGFONT* own = GetFont()) {
        font = *own;
    } else if (m_grid) {
        font = m_grid->defaultFont();
    }
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    // Stores a copy as the cell's own font, so later changes to the grid's default no longer reach
    // it.
    SetFont(&font);
}

// Leaves the grid, an open editor and the backup text alone.
void CGridCellBase::Reset() {
    m_text.Empty();
    m_data = 0;
    m_state = 0;
    m_format = 0;
    m_textColour = m_backColour = CLR_DEFAULT;
    m_hasFont = false;
    ResetMerge();
}

CGridCellBase& CGridCellBase::operator=(const CGridCellBase& other) {
    if (this == &other) {
        return *this;
    }
    SetGrid(other.GetGrid());
    SetText(other.GetText());
    SetData(other.GetData());
    SetState(other.GetState());
    SetFormat(other.GetFormat());
    SetTextClr(other.GetTextClr());
    SetBackClr(other.GetBackClr());
    // Passes on null when the other cell has no font of its own.
    SetFont(other.GetFont());
    // Also derives the merged-with-others flag from the id.
    SetMergeCellID(other.GetMergeCellID());
    m_mergeRange = other.GetMergeRange();
    Show(other.IsShow());
    return *this;
}

CGridDefaultCell::CGridDefaultCell() {
    SetTextClr(GetSysColor(COLOR_WINDOWTEXT));
    SetBackClr(GetSysColor(COLOR_WINDOW));
    LOGFONT font;
    SetFont(&font);
}
