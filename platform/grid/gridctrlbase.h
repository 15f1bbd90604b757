// Stands in for the grid-control kit's grid: a window of rows and columns of cells, with
// fixed (heading) rows and columns, column widths and row heights, a focus cell and a
// selected range, in-place editing with its begin and end notifications, clearing and
// pasting, and a tree column. The cell factory and the text paths are virtual, so that a
// grid built on the kit can give columns types; hit testing and rectangles honour merged
// cells. Drawn as a picture with each cell's text, colours and font.
#pragma once

#include "grid/gridbtncell.h"
#include "grid/gridcell.h"
#include "grid/gridcombo.h"
#include "grid/inplaceedit.h"
#include "grid/treecolumn.h"
#include "mfc/afxwin.h"

#include <memory>
#include <vector>

// Notifications (WM_NOTIFY to the owner, with NM_GRIDVIEW).
constexpr int GVN_BEGINLABELEDIT = -175;
constexpr int GVN_ENDLABELEDIT = -176;
constexpr int GVN_SELCHANGING = -300;
constexpr int GVN_SELCHANGED = -301;
// A combo cell's editor had an entry picked (NM_GRIDCOMBOSELECT).
constexpr int GVN_COMBOSELECTION = 1;

struct NM_GRIDVIEW {
    NMHDR hdr;
    int iRow;
    int iColumn;
};

struct NM_GRIDCOMBOSELECT {
    NMHDR hdr;
    int iRow;
    int iColumn;
    const CString* text; // valid during the call only
};

constexpr int kGridDefaultRowHeight = 20;
constexpr int kGridDefaultColumnWidth = 80;

class CGridCtrlBase : public CWnd {
public:
    CGridCtrlBase();
    ~CGridCtrlBase() override;

    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style = WS_CHILD | WS_VISIBLE);

    // Rows and columns. Counts include the fixed ones.
    virtual BOOL SetRowCount(int rows);
    virtual BOOL SetColumnCount(int cols);
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetColumnCount() const { return m_columnCount; }
    BOOL SetFixedRowCount(int rows);
    BOOL SetFixedColumnCount(int cols);
    int GetFixedRowCount() const { return m_fixedRows; }
    int GetFixedColumnCount() const { return m_fixedCols; }
    // Answers the new row's index, -1 when it cannot be inserted.
    virtual int InsertRow(const wchar_t* heading, int before = -1);
    virtual int InsertColumn(const wchar_t* heading, DWORD format = 0, int before = -1);
    virtual BOOL DeleteRow(int row);
    virtual BOOL DeleteColumn(int col);
    virtual BOOL DeleteAllItems();
    BOOL DeleteNonFixedRows();
    bool IsValid(int row, int col) const {
        return row >= 0 && row < GetRowCount() && col >= 0 && col < m_columnCount;
    }
    bool IsValid(const CCellID& cell) const { return IsValid(cell.row, cell.col); }

    // Cells.
    CGridCellBase* GetCell(int row, int col) const;
    BOOL SetCellType(int row, int col, const CRuntimeClass* cellClass);
    BOOL SetDefaultCellType(const CRuntimeClass* cellClass);
    const CRuntimeClass* GetDefaultCellType() const { return m_defaultCellClass; }
    CGridDefaultCell* GetDefaultCell(BOOL fixedRow, BOOL fixedCol) const;
    LOGFONT defaultFont() const;
    BOOL GetVirtualMode() const { return FALSE; }

    // Texts: the kit's plain paths, which a typed grid replaces.
    virtual BOOL SetItemText(int row, int col, const wchar_t* text);
    virtual CString GetItemText(int row, int col) const;
    BOOL SetItemData(int row, int col, LPARAM data);
    LPARAM GetItemData(int row, int col) const;
    BOOL SetItemState(int row, int col, UINT state);
    UINT GetItemState(int row, int col) const;
    BOOL SetItemBkColour(int row, int col, COLORREF colour = CLR_DEFAULT);
    COLORREF GetItemBkColour(int row, int col) const;
    BOOL SetItemFgColour(int row, int col, COLORREF colour = CLR_DEFAULT);
    COLORREF GetItemFgColour(int row, int col) const;
    BOOL SetItemFont(int row, int col, const LOGFONT* font);
    const LOGFONT* GetItemFont(int row, int col) const;
    void SetModified(BOOL modified = TRUE, int row = -1, int col = -1);
    BOOL GetModified(int row = -1, int col = -1) const;
    void SetEditable(BOOL editable = TRUE) { m_editable = editable != FALSE; }
    BOOL IsEditable() const { return m_editable; }
    BOOL IsCellEditable(int row, int col) const;

    // Sizes.
    BOOL SetColumnWidth(int col, int width);
    int GetColumnWidth(int col) const;
    BOOL SetRowHeight(int row, int height);
    int GetRowHeight(int row) const; // 0 for a row the tree column hides
    void SetRowShown(int row, bool shown);
    bool IsRowShown(int row) const;
    virtual BOOL AutoSizeColumn(int col);
    void AutoSizeColumns();
    // The widest extent of the column's cells (rows measured by measuredInAutoSize).
    int columnContentWidth(int col) const;

    // Geometry: a cell's top-left corner in client coordinates, also for cells scrolled out
    // of view (they lie under the fixed cells or outside the window).
    BOOL GetCellOrigin(int row, int col, LPPOINT point) const;
    virtual BOOL GetCellRect(int row, int col, LPRECT rect) const;
    // The cell under a point; a point inside a merge answers its owner. (-1, -1) outside.
    virtual CCellID GetCellFromPt(CPoint point) const;
    CCellID GetMergeTopLeft(int row, int col) const;
    void SetScrollPosition(int firstRow, int firstCol);
    CCellID GetTopleftNonFixedCell() const { return CCellID(m_scrollRow, m_scrollCol); }
    BOOL EnsureVisible(int row, int col);

    // Focus and selection.
    CCellID SetFocusCell(int row, int col);
    CCellID GetFocusCell() const { return m_focus; }
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol);
    CCellRange GetSelectedRange() const { return m_selection; }
    BOOL IsCellSelected(int row, int col) const;
    void ClearSelection();

    // Editing.
    // The grid's own start of an edit (from the mouse or the keyboard): backup, -175, and
    // the cell's editor unless the owner refuses.
    virtual void OnEditCell(int row, int col, CPoint point, UINT firstChar);
    // An editor closed with text: store, validate, -176, restore on refusal.
    virtual void OnEndEditCell(int row, int col, CString text);
    virtual BOOL ValidateEdit(int, int, const wchar_t*) { return TRUE; }
    // The editor open over a cell, or null.
    CInPlaceEdit* editor() const;
    // The grid keeps the editor a cell opened; it closes itself and is freed later.
    void adoptEditor(CGridCellBase* cell);
    void retireEditor(CInPlaceEdit* editor);
    // Delete or paste into the selected cells, each through the typed paths.
    void ClearCells(const CCellRange& range);
    void CopySelection();
    void Paste();
    virtual void BackupCellText(int row, int col);

    // Notifications to the owner.
    LRESULT SendMessageToParent(int row, int col, int code);
    LRESULT sendComboSelection(int row, int col, const CString& text);

    CTreeColumn& treeColumn() { return m_tree; }
    const CTreeColumn& treeColumn() const { return m_tree; }

    bool PerformAction(const UiAction& action, CString& error) override;
    void DrawPicture(UiPicture& picture, CPoint origin) const override;

protected:
    // The cell factory: the kit makes every cell of the default class.
    virtual CGridCellBase* CreateCell(int row, int col);
    // Kit steps that every new cell gets: grid, coordinates, fixed states, default format.
    void prepareCell(CGridCellBase* cell, int row, int col) const;
    // Whether autosizing measures this cell.
    virtual bool measuredInAutoSize(int row, int col) const;
    // Extra width a column gets when it is autosized.
    virtual int autoSizeExtra(int) const { return 0; }
    // Column table changes, for grids that keep something per column.
    virtual void onColumnsChanged(int, int) {}
    virtual void onColumnInserted(int) {}
    virtual void onColumnDeleted(int) {}
    virtual void onAllDeleted() {}

    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    // Swaps two rows of the row table.
    void swapRowObjects(int rowA, int rowB);

    CBtnDataBase m_btnData;
    CTreeColumn m_tree;

private:
    struct Row {
        std::vector<CGridCellBase*> cells;
        int height = kGridDefaultRowHeight;
        bool shown = true;
    };
    void deleteCell(CGridCellBase* cell);
    void refreshFixedStates();
    void changeCellText(int row, int col, const CString& text);
    void drawCell(UiPicture& picture, CPoint origin, int row, int col) const;
    bool cellFromAction(const UiAction& action, int& row, int& col, CString& error) const;
    void buryEditors();

    std::vector<Row> m_rows;
    std::vector<int> m_widths;
    int m_columnCount = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    const CRuntimeClass* m_defaultCellClass;
    std::unique_ptr<CGridDefaultCell> m_defaultCells[4];
    bool m_editable = true;
    bool m_modified = false;
    CCellID m_focus;
    CCellRange m_selection;
    int m_scrollRow = 0;
    int m_scrollCol = 0;
    std::unique_ptr<CInPlaceEdit> m_editor;
    std::vector<std::unique_ptr<CInPlaceEdit>> m_retired;
};
