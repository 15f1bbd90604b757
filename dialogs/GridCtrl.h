// The module's grid: the kit's grid with typed columns (plain, check, editable combo,
// drop-down list, tree, formatted), per-column option and value lists, named columns,
// merged cells and the cell extras (bold, backup text, row exchange).
#pragma once

#include "grid/gridctrlbase.h"
#include "mfc/afxcoll.h"

#include <map>
#include <vector>

// Column types.
constexpr UINT kColumnPlain = 0;
constexpr UINT kColumnCheck = 1;
constexpr UINT kColumnEditableCombo = 2;
constexpr UINT kColumnDropDownList = 3;
constexpr UINT kColumnTree = 4;
constexpr UINT kColumnFormatted = 5;

// The first integer of a layout block.
constexpr int kGridLayoutMarker = 100486756;

class CGridCtrl : public CGridCtrlBase {
public:
    CGridCtrl() = default;
    ~CGridCtrl() override;

    // Column types: they decide the cells made afterwards.
    void SetPlainColumn(int col) { setColumnType(col, kColumnPlain); }
    void SetCheckColumn(int col) { setColumnType(col, kColumnCheck); }
    void SetComboColumn(int col, bool editable) {
        setColumnType(col, editable ? kColumnEditableCombo : kColumnDropDownList);
    }
    void SetTreeColumn(int col);
    void SetFormattedColumn(int col, const CString& text);
    bool IsPlainColumn(int col) const { return columnType(col) == kColumnPlain; }
    bool IsCheckColumn(int col) const { return columnType(col) == kColumnCheck; }
    bool IsComboColumn(int col) const {
        return columnType(col) == kColumnEditableCombo || columnType(col) == kColumnDropDownList;
    }
    bool IsTreeColumn(int col) const { return columnType(col) == kColumnTree; }
    bool IsFormattedColumn(int col) const { return columnType(col) == kColumnFormatted; }
    UINT columnType(int col) const;
    CTreeColumn& GetTreeColumn() { return m_tree; }
    int AppendTreeRow(BYTE level);
    int InsertTreeRow(int before, BYTE level);
    void SetButtonCell(int row, int col);
    BOOL ResetCellType(int row, int col);

    // Typed text.
    BOOL SetItemText(int row, int col, const wchar_t* text) override {
        return SetItemTextImpl(row, col, text);
    }
    CString GetItemText(int row, int col) const override { return GetItemTextImpl(row, col); }
    BOOL SetItemTextImpl(int row, int col, const wchar_t* text);
    CString GetItemTextImpl(int row, int col) const;
    int CountRowsWithText(int col, const CString& text) const;

    // Named columns. The by-name forms do nothing for a name no column has.
    void SetColumnName(int col, const CString& name);
    int GetColumnIndex(const CString& name) const;
    CString GetColumnName(int col) const;
    CString GetItemTextByName(int row, const CString& name) const;
    BOOL SetItemTextByName(int row, const CString& name, const wchar_t* text);
    CGridCellBase* GetCellByName(int row, const CString& name) const;
    void SortTextItemsByName(const CString& name, BOOL ascending, LPARAM data = 0);
    void SortNumericItemsByName(const CString& name, BOOL ascending, LPARAM data = 0);
    void SetColumnWidthByName(const CString& name, int width);
    void SetFormattedColumnByName(const CString& name, const CString& text);
    void SetCheckColumnByName(const CString& name);
    void SetComboColumnFromListByName(const CString& name, const CString& list);
    CString GetBackupItemTextByName(int row, const CString& name) const;
    // The kit's sorts of the non-fixed rows by a column's typed texts.
    void SortTextItems(int col, BOOL ascending);
    void SortNumericItems(int col, BOOL ascending);

    // Combo columns and cells.
    void SetColumnOptions(int col, CStringArray* list);
    void SetColumnValues(int col, CArray<int, int>* list);
    const CStringArray* columnOptions(int col) const;
    const CArray<int, int>* columnValues(int col) const;
    void SetComboColumnFromList(int col, const CString& list);
    void SetEditableComboColumn(int col, const CString& list);
    void ApplyColumnCombo(int col);
    void SetComboCellByValue(int row, int col, int value);
    int GetComboCellValue(int row, int col) const;
    CGridCellCombo* SetComboCellFromList(int row, int col, const CString& list, bool editable);
    CGridCellCombo* SetComboCell(int row, int col, CStringArray& options, bool editable);
    CGridCellCombo* SetComboCellWithValues(int row, int col, CStringArray& options,
                                           CArray<int, int>& values, bool editable);
    void GetComboCellLists(int row, int col, CStringArray& options, CArray<int, int>& values) const;
    void SelectComboCellValue(int row, int col, int value);
    int GetComboCellCurValue(int row, int col) const;

    // Editing.
    void EditFocusCell();
    void BackupCellText(int row, int col) override;

    // Merged cells.
    void MergeCells(int minRow, int minCol, int maxRow, int maxCol);
    void UnMergeCells(int minRow, int minCol, int maxRow, int maxCol);
    void MergeSelectedCells();
    void UnMergeSelectedCells();
    CGridCellBase* GetCellAt(int row, int col) const { return GetCell(row, col); }
    int GetMergedWidth(int row, int col) const { return mergedExtent(row, col, true); }
    int GetMergedHeight(int row, int col) const { return mergedExtent(row, col, false); }
    BOOL GetCellRect(int row, int col, LPRECT rect) const override;
    // Dragging an edge of a merged cell: the owner's column (row) takes the change.
    void ResizeMergedColumn(int row, int col, int draggedWidth);
    void ResizeMergedRow(int row, int col, int draggedHeight);

    // Cell extras.
    CString GetBackupItemText(int row, int col) const;
    void RestoreCellText(int row, int col);
    void SwapRows(int rowA, int rowB);
    void SwapRowTexts(int rowA, int rowB);
    void SwapRowTextsAndStyles(int rowA, int rowB);

    BOOL AutoSizeColumn(int col) override;

    // The layout block: marker, n, the column order, the widths, the types.
    std::vector<int> GetLayout() const;
    BOOL SetLayout(const std::vector<int>& layout);

protected:
    CGridCellBase* CreateCell(int row, int col) override;
    bool measuredInAutoSize(int row, int col) const override;
    int autoSizeExtra(int col) const override;
    void onColumnsChanged(int oldCount, int newCount) override;
    void onColumnInserted(int col) override;
    void onColumnDeleted(int col) override;
    void onAllDeleted() override;

private:
    // The widths (across) or heights of the merge that holds the cell; its own otherwise.
    int mergedExtent(int row, int col, bool across) const;
    void setColumnType(int col, UINT type);
    // Visits every cell of a rectangle; false when the rectangle does not lie inside the grid.
    template <class Visit>
    bool forEachCellIn(int minRow, int minCol, int maxRow, int maxCol, Visit visit);
    bool typedRow(int row) const { return row >= GetFixedRowCount(); }
    static std::vector<CString> splitList(const CString& list);

    std::vector<UINT> m_columnTypes;
    std::map<int, CStringArray*> m_optionLists;
    std::map<int, CArray<int, int>*> m_valueLists;
    std::vector<CString> m_formatTexts;
    std::map<CString, int> m_columnNames;
};
