// The Project Explorer: the project's diffusers (by schedule group, callout and drawing) and
// ducts (by airflow and drawing) as a tree in a grid, each branch ending in the devices. Rows
// are fetched through the product's "hvac-projectExplorer_sqlQuery" when a branch is first
// opened; keys travel with each row in hidden named columns. Find ends the dialog with the
// focus row's device (101), Query with 100 (a device) or 102 (a diffuser callout).
#pragma once

#include "dialogs/GridCtrl.h"
#include "mfc/afxctrl.h"
#include "mfc/afxdialog.h"

#include <functional>
#include <vector>

constexpr UINT IDD_PROJECT_EXPLORER = 153;
constexpr UINT IDC_EXPLORER_GRID = 1090;
constexpr UINT IDC_EXPLORER_FIND = 1091;
constexpr UINT IDC_EXPLORER_QUERY = 1092;
constexpr UINT IDC_EXPLORER_SORT = 2025;
constexpr UINT IDC_EXPLORER_SORT_LABEL = 2024;
constexpr int kExplorerFind = 101;
constexpr int kExplorerQuery = 100;
constexpr int kExplorerQuerySchedule = 102;

class CDBConnection;
class tblDuct;
class tblDiffL;
class tblDiffS;
class tblDiffSGroup;

class CDialogProjectExplorerHVAC : public CAcUiDialog {
public:
    CDialogProjectExplorerHVAC(const CString& text, CWnd* parent);
    ~CDialogProjectExplorerHVAC() override;

    bool SetConnection(CDBConnection* connection);
    void DeleteRecords();
    void SetDevType(int value) { devType = value; }
    void SetIxList(int value) { ixList = value; }
    void SetTargetRowType(const CString& value) { sTargetRowType = value; }
    int GetIxSch() const { return ixSch; }
    int GetIxList() const { return ixList; }
    int GetDevType() const { return devType; }
    int calloutFirst() const { return bCalloutFirst; }

    // The tree.
    void InitColumns();
    void AddTopRows();
    void AddNoneRows();
    void Rebuild(int deviceType, int id);
    void QueryIds(const CString& sql, std::vector<CString>& ids, const CString& valueColumn,
                  const CString& secondColumn);
    int InsertHeaderRow(int level, int deviceType, int before);
    int InsertGroupRow(int level, int deviceType, int before);
    int InsertCalloutRow(int level, int deviceType, int before);
    int InsertDrawingRow(int level, int deviceType, int before);
    int InsertDeviceRow(int level, int deviceType, int before);
    void ExpandDiffuserLevel1(int row);
    void ExpandDiffuserLevel2(int row);
    void ExpandDiffuserLevel3(int row);
    void ExpandDiffuserLevel4(int row);
    void ExpandDuctLevel1(int row);
    void ExpandDuctLevel2(int row);
    void ExpandDuctLevel3(int row);
    void GotoDevice(int deviceType, int id);
    void GotoDrawing(int deviceType, int id);
    void GotoCallout(int deviceType, int id);
    // Opening a row as the user would: its children show, and it is filled unless it was.
    void openRow(int row);
    void expandRow(int row);
    CString text(int row, const wchar_t* column) const;
    int number(int row, const wchar_t* column) const;

    CGridCtrl grid;
    CComboBox comboSortOrder;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;

private:
    void OnExit();
    void OnFind();
    void OnQuery();
    void OnSortChange();
    void OnGridClick(int row, int col);
    void LoadSortOrder();
    void SaveSortOrder();
    void readFocusRow();
    int insertRow(int level, int deviceType, int before, const wchar_t* rowType);
    // The frame of every fill: false when the row was filled before; else marks it and
    // removes its placeholder.
    bool beginFill(int row);
    void deleteBranch(int row);
    void collapse(int row);
    void showChildren(int row);
    // Inserts one child (followed by a placeholder when it opens further) per item directly
    // below parent, in order; fill gives each child its texts.
    void insertChildren(int parent, size_t count, int level, int deviceType, const wchar_t* rowType,
                        bool placeholder, const std::function<void(size_t, int)>& fill);
    void prepareRow(int row, int level, int deviceType, const wchar_t* rowType);
    void insertDevices(int row, int level, int deviceType, const std::vector<CString>& ids,
                       const wchar_t* parentKey, const CString& parentValue);
    // The first row after `after` of that level that matches; -1 when none does.
    int scan(int after, int level, const std::function<bool(int)>& match) const;
    // The same row, opened; -1 when there is none, or when `after` is -1 itself, so the steps
    // down to a row can follow one another and stop at the first that finds nothing.
    int openNext(int after, int level, const std::function<bool(int)>& match);
    int headerRow(int deviceType) const;
    void focusRow(int row);
    void GotoDiffuserDevice(int id);
    void GotoDuctDevice(int id);
    void GotoDiffuserDrawing();
    void GotoDuctDrawing();
    void GotoDiffuserCallout();
    void GotoDuctCallout();
    CString firstId(const CString& sql, const wchar_t* valueColumn, const wchar_t* secondColumn);

    CString sTargetRowType;
    int bCalloutFirst = 1;
    int devType = -1;
    int ixList = -1;
    int ixSch = -1;
    CString sTargetDwg;
    CString sTargetGroup;
    tblDuct* pTblDuct = nullptr;
    tblDiffL* pTblDiffL = nullptr;
    tblDiffS* pTblDiffS = nullptr;
    tblDiffSGroup* pTblDiffSGroup = nullptr;
};

// The body of qv_hvac-ProjectExplorer.
int lispProjectExplorer();
