// The grid kit's in-place editors: a plain edit box over a cell, and the combo editor that
// a combo cell opens. An editor is a child window of the grid; it reports its text to the
// grid when editing ends (Enter, losing the focus, or the cell's EndEdit) and then closes.
// Esc ends it with the text it started with, which changes nothing.
#pragma once

#include "grid/gridcell.h"
#include "mfc/afxwin.h"

#include <vector>

class CGridCellCombo;

class CInPlaceEdit : public CWnd {
public:
    CInPlaceEdit(CGridCellBase* cell, int row, int col, const CString& text, UINT firstChar);
    bool open(CGridCtrlBase* grid, const CRect& rect, UINT id);
    // A person typing: the editor's text becomes text.
    virtual void typeText(const CString& text);
    CString editText() const { return m_text; }
    // Reports the text to the grid and closes; nothing when already closed.
    virtual void endEdit();
    void cancelEdit();
    bool closed() const { return m_closed; }
    // The cell went away (the grid deleted it): nothing is reported to it any more.
    void detachCell() { m_cell = nullptr; }
    int row() const { return m_row; }
    int col() const { return m_col; }

    bool PerformAction(const UiAction& action, CString& error) override;
    void DrawPicture(UiPicture& picture, CPoint origin) const override;

protected:
    virtual CString reportedText() const { return m_text; }
    void OnKillFocus(CWnd* next) override;
    void close(const CString& text);

    CGridCellBase* m_cell;
    CGridCtrlBase* m_grid = nullptr;
    int m_row;
    int m_col;
    CString m_original;
    bool m_closed = false;
};

// The combo cell's editor: the cell's choices in a list, with the edit box of an editable
// combo. Picking an entry sends the grid's selection notification through the owning cell
// before the text changes; an edit ended while that notification is being handled closes
// only after it returns, so the owner may end the edit from inside it.
class CInPlaceListForGridCell : public CInPlaceEdit {
public:
    CInPlaceListForGridCell(CGridCellCombo* cell, int row, int col, const CString& text,
                            const std::vector<CString>& options, DWORD style);
    const std::vector<CString>& options() const { return m_options; }
    bool editable() const;
    // A person picking an entry of the open list; false when the list has no such entry.
    bool pick(const CString& text, CString& error);
    void SetOverrideText(const CString& text);
    bool notifying() const { return m_notifying; }
    void typeText(const CString& text) override;
    void endEdit() override;
    void DrawPicture(UiPicture& picture, CPoint origin) const override;

protected:
    CString reportedText() const override { return m_override ? m_overrideText : m_text; }
    void OnKillFocus(CWnd* next) override;

private:
    CGridCellCombo* m_owningCell;
    std::vector<CString> m_options;
    DWORD m_style;
    bool m_notifying = false;
    bool m_override = false;
    CString m_overrideText;
    bool m_endPending = false;
};
