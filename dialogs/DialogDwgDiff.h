// The Diffuser Blocks dialog: the project's diffuser blocks (tblDwgDiff) in a grid, added,
// deleted, reordered and edited there and written only on OK. A stored block that is deleted
// names its replacement through the LISP program ("util-deleteBlocks"); on OK the schedule
// rows that used it move to the replacement.
#pragma once

#include "dialogs/GridCtrl.h"
#include "ge/gepnt.h"
#include "mfc/afxdialog.h"

#include <vector>

class CDBConnection;
class tblDwgDiff;

constexpr UINT IDD_DWG_DIFF = 105;
constexpr UINT IDC_DWG_DIFF_GRID = 1048;

class CDialogDwgDiff : public CAcUiDialog {
public:
    explicit CDialogDwgDiff(CWnd* parent = nullptr);
    ~CDialogDwgDiff() override;

    void SetConnection(CDBConnection* connection);
    void DeleteRecord();
    CGridCtrl& grid() { return ctlGrid; }
    // (deleted key, replacement key), in the order of the deletions.
    const std::vector<AcGePoint2d>& pendingDeletes() const { return arrPendingDeletes; }

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;

private:
    void InitGrid();
    void FillGrid();
    void OnMoveUp();
    void OnMoveDown();
    void OnNew();
    void OnDelete();
    // Asks the LISP program which block replaces the stored block; false when it cancels.
    bool askReplacement(long key, AcGePoint2d& pair);
    void addPendingDelete(const AcGePoint2d& pair);

    CDBConnection* pConnection = nullptr;
    tblDwgDiff* pRecord = nullptr;
    CGridCtrl ctlGrid;
    std::vector<AcGePoint2d> arrPendingDeletes;
};

// The body of qv_hvac-dwgDiff.
int lispDwgDiff();
