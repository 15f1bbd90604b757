// Stands in for the grid-control kit's cells: cell coordinates and ranges, the cell base
// with its text, state, colours and font, the plain cell and the grid's default cell. The
// cell base also carries what a merged cell needs (its merge range, the owner of a covered
// cell, the shown state) and the backup text of its latest edit, since the kit's hit
// testing, drawing and editing honour merges.
#pragma once

#include "mfc/afxgdi.h"
#include "mfc/afxobject.h"
#include "mfc/afxstr.h"

class CGridCtrlBase;
class CWnd;

// Cell states.
constexpr UINT GVIS_FOCUSED = 0x0001;
constexpr UINT GVIS_SELECTED = 0x0002;
constexpr UINT GVIS_DROPHILITED = 0x0004;
constexpr UINT GVIS_READONLY = 0x0008;
constexpr UINT GVIS_FIXED = 0x0010;
constexpr UINT GVIS_FIXEDROW = 0x0020;
constexpr UINT GVIS_FIXEDCOL = 0x0040;
constexpr UINT GVIS_MODIFIED = 0x0080;

// The control id of in-place editors.
constexpr UINT IDC_INPLACE_CONTROL = 8;

class CCellID {
public:
    int row;
    int col;
    explicit CCellID(int r = -1, int c = -1) : row(r), col(c) {}
    bool IsValid() const { return row >= 0 && col >= 0; }
    bool operator==(const CCellID& o) const { return row == o.row && col == o.col; }
    bool operator!=(const CCellID& o) const { return !(*this == o); }
};

class CCellRange {
public:
    CCellRange(int minRow = -1, int minCol = -1, int maxRow = -1, int maxCol = -1) {
        Set(minRow, minCol, maxRow, maxCol);
    }
    void Set(int minRow, int minCol, int maxRow, int maxCol) {
        m_nMinRow = minRow;
        m_nMinCol = minCol;
        m_nMaxRow = maxRow;
        m_nMaxCol = maxCol;
    }
    int GetMinRow() const { return m_nMinRow; }
    int GetMinCol() const { return m_nMinCol; }
    int GetMaxRow() const { return m_nMaxRow; }
    int GetMaxCol() const { return m_nMaxCol; }
    int GetRowSpan() const { return m_nMaxRow - m_nMinRow + 1; }
    int GetColSpan() const { return m_nMaxCol - m_nMinCol + 1; }
    int Count() const { return GetRowSpan() * GetColSpan(); }
    bool IsValid() const {
        return m_nMinRow >= 0 && m_nMinCol >= 0 && m_nMaxRow >= m_nMinRow && m_nMaxCol >= m_nMinCol;
    }
    bool InRange(int row, int col) const {
        return row >= m_nMinRow && row <= m_nMaxRow && col >= m_nMinCol && col <= m_nMaxCol;
    }
    bool operator==(const CCellRange& o) const {
        return m_nMinRow == o.m_nMinRow && m_nMinCol == o.m_nMinCol && m_nMaxRow == o.m_nMaxRow &&
               m_nMaxCol == o.m_nMaxCol;
    }

private:
    int m_nMinRow, m_nMinCol, m_nMaxRow, m_nMaxCol;
};

class CGridCellBase : public CObject {
    DECLARE_DYNAMIC(CGridCellBase)
public:
    CGridCellBase();
    ~CGridCellBase() override;

    virtual void SetText(const wchar_t* text) { m_text = text ? text : L""; }
    virtual const wchar_t* GetText() const { return m_text; }
    virtual void SetData(LPARAM data) { m_data = data; }
    virtual LPARAM GetData() const { return m_data; }
    virtual void SetState(DWORD state) { m_state = state; }
    virtual DWORD GetState() const { return m_state; }
    virtual void SetFormat(DWORD format) { m_format = format; }
    virtual DWORD GetFormat() const { return m_format; }
    virtual void SetTextClr(COLORREF colour) { m_textColour = colour; }
    virtual COLORREF GetTextClr() const { return m_textColour; }
    virtual void SetBackClr(COLORREF colour) { m_backColour = colour; }
    virtual COLORREF GetBackClr() const { return m_backColour; }
    // The cell's own font; null when it uses the default cell's.
    virtual void SetFont(const LOGFONT* font);
    virtual const LOGFONT* GetFont() const { return m_hasFont ? &m_font : nullptr; }
    virtual void SetGrid(CGridCtrlBase* grid) { m_grid = grid; }
    virtual CGridCtrlBase* GetGrid() const { return m_grid; }
    virtual void SetCoords(int, int) {}

    bool IsEditing() const { return m_editing; }
    // Opens the cell's in-place editor; false when the cell does not edit.
    virtual BOOL Edit(int row, int col, CRect rect, CPoint point, UINT id, UINT firstChar);
    // Ends an edit that is open: the editor reports its text to the grid and closes.
    virtual void EndEdit();
    // The editor has closed.
    virtual void OnEndEdit() {
        m_editing = false;
        m_editor = nullptr;
    }
    virtual CWnd* GetEditWnd() const { return m_editor; }
    // A click on the cell (after it took the focus); true when the cell handled it itself.
    virtual bool OnClick(CPoint) { return false; }

    // Merged cells.
    virtual bool IsShow() const { return !m_hidden; }
    virtual CCellRange GetMergeRange() const { return m_mergeRange; }
    virtual bool IsMergeWithOthers() const { return m_mergeWithOthers; }
    virtual CCellID GetMergeCellID() const { return m_mergeCellId; }
    virtual void SetMergeCellID(CCellID id) {
        m_mergeCellId = id;
        m_mergeWithOthers = id.row != -1;
    }
    void Show(bool show) { m_hidden = !show; }
    void SetMergeRange(int minRow, int minCol, int maxRow, int maxCol) {
        m_mergeRange.Set(minRow, minCol, maxRow, maxCol);
    }
    bool IsMerged() const { return m_mergeRange.Count() > 1; }
    void ResetMerge();

    // Cell extras.
    void BackupText() { m_backupText = GetText(); }
    const wchar_t* GetBackupText() const { return m_backupText; }
    void SetBold(bool bold);

    // The kit's reset (every new cell) and assignment (a cell replaced by one of another
    // class takes the old one's attributes: not its backup text).
    virtual void Reset();
    CGridCellBase& operator=(const CGridCellBase& other);

protected:
    void setEditor(CWnd* editor) {
        m_editor = editor;
        m_editing = editor != nullptr;
    }

private:
    CString m_text;
    LPARAM m_data = 0;
    DWORD m_state = 0;
    DWORD m_format = 0;
    COLORREF m_textColour = CLR_DEFAULT;
    COLORREF m_backColour = CLR_DEFAULT;
    LOGFONT m_font;
    bool m_hasFont = false;
    CGridCtrlBase* m_grid = nullptr;
    bool m_editing = false;
    CWnd* m_editor = nullptr;

    CString m_backupText;
    CCellRange m_mergeRange;
    bool m_mergeWithOthers = false;
    CCellID m_mergeCellId;
    bool m_hidden = false;
};

class CGridCell : public CGridCellBase {
    DECLARE_DYNCREATE(CGridCell)
};

// The grid's default cell: the colours and font a cell without its own uses.
class CGridDefaultCell : public CGridCell {
    DECLARE_DYNCREATE(CGridDefaultCell)
public:
    CGridDefaultCell();
};
