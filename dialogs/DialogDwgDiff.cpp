/*
 * Edits the diffuser block table in a grid and holds all changes back until OK. lispDwgDiff opens
 * the database named by its argument, hands the connection to the dialog and runs it; OnInitDialog
 * then fills the grid. From there the edits live in the grid rows and in arrPendingDeletes: a key
 * of -1 marks a row not stored yet, the row position is the sort order, and deleting a stored row
 * queues a pair of keys. OnOK first runs the queued deletions as SQL and then writes the rows.
 */
#include "dialogs/DialogDwgDiff.h"

#include "database/CDBConnection.h"
#include "database/tblDwgDiff.h"
#include "dialogs/dialogDatabase.h"
#include "dialogs/gridRows.h"
#include "lisp/adslib.h"
#include "mfc/wformat.h"
#include "shell/errorReports.h"
#include "shell/lispArgs.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr UINT kIconGroup = 109;
constexpr UINT IDC_NEW = 1051;
constexpr UINT IDC_DELETE = 1052;
constexpr UINT IDC_MOVE_UP = 1053;
constexpr UINT IDC_MOVE_DOWN = 1054;
// This column has zero width and carries ixDwgDiff as text, so a row keeps the link to its record
// when it is moved.
constexpr int kKeyCol = 1;
constexpr int kDescriptionCol = 2;
constexpr int kBlockNumberCol = 3;
constexpr int kTypeCol = 4;
constexpr int kPendingGrowBy = 8;

// Registers the template on the first call only; later dialogs find it under IDD_DWG_DIFF and
// return at once.
void ensureTemplate() {
    if (findDialogTemplate(IDD_DWG_DIFF)) {
        return;
    }
    DialogTemplate dialog;
    dialog.id = IDD_DWG_DIFF;
    dialog.caption = L"Diffuser Blocks";
    dialog.size = CSize(520, 300);
    dialog.controls = {
        {IDC_DWG_DIFF_GRID, L"IDC_GRID", DialogControlKind::kCustom, L"", CRect(10, 10, 400, 250),
         0, L"MFCGridCtrl"},
        {IDC_MOVE_UP, L"IDC_MOVE_UP", DialogControlKind::kPushButton, L"Move &Up",
         CRect(410, 10, 510, 34), 0, L""},
        {IDC_MOVE_DOWN, L"IDC_MOVE_DOWN", DialogControlKind::kPushButton, L"Move Do&wn",
         CRect(410, 40, 510, 64), 0, L""},
        {IDC_NEW, L"IDC_NEW", DialogControlKind::kPushButton, L"&New", CRect(410, 90, 510, 114), 0,
         L""},
        {IDC_DELETE, L"IDC_DELETE", DialogControlKind::kPushButton, L"&Delete",
         CRect(410, 120, 510, 144), 0, L""},
        {IDOK, L"IDOK", DialogControlKind::kDefPushButton, L"&OK", CRect(150, 262, 250, 286), 0,
         L""},
        {IDCANCEL, L"IDCANCEL", DialogControlKind::kPushButton, L"&Cancel",
         CRect(260, 262, 360, 286), 0, L""},
    };
    registerDialogTemplate(dialog);
}

UINT dwgDiffTemplate() {
    ensureTemplate();
    return IDD_DWG_DIFF;
}

CString decimal(long value) {
    return qvfmt::format(L"%ld", value);
}

} // namespace

// dwgDiffTemplate() is evaluated as the base class argument, so the template is registered before
// CAcUiDialog receives its id.
CDialogDwgDiff::CDialogDwgDiff(CWnd* parent) : CAcUiDialog(dwgDiffTemplate(), parent) {
    arrPendingDeletes.reserve(kPendingGrowBy);
    onCommand(IDC_NEW, BN_CLICKED, [this] { OnNew(); });
    onCommand(IDC_DELETE, BN_CLICKED, [this] { OnDelete(); });
    onCommand(IDC_MOVE_UP, BN_CLICKED, [this] { OnMoveUp(); });
    onCommand(IDC_MOVE_DOWN, BN_CLICKED, [this] { OnMoveDown(); });
}

CDialogDwgDiff::~CDialogDwgDiff() {
    DeleteRecord();
}

// Call this before DoModal, because OnInitDialog fills the grid from pRecord. A null connection
// leaves only the header row, and OnOK then saves nothing.
void CDialogDwgDiff::SetConnection(CDBConnection* connection) {
    pConnection = connection;
    DeleteRecord();
    pRecord = connection ? new tblDwgDiff(connection) : nullptr;
}

// Nulls the pointer after the delete, so calling it again is harmless: lispDwgDiff calls it after
// the dialog closes and the destructor once more.
void CDialogDwgDiff::DeleteRecord() {
    delete pRecord;
    pRecord = nullptr;
}

void CDialogDwgDiff::DoDataExchange(CDataExchange* exchange) {
    CAcUiDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_DWG_DIFF_GRID, ctlGrid);
}

BOOL CDialogDwgDiff::OnInitDialog() {
    SetDialogName(L"qv_hvac:dwgEquCustomization");
    SetIcon(AfxLoadIcon(kIconGroup), TRUE);
    CAcUiDialog::OnInitDialog();
    // The numbers are the percentage of the size change a control takes. If the dialog grows 100
    // wider, the grid widens by 100, the buttons on the right move by 100, and OK and Cancel move
    // by 50, which keeps the pair centred.
    setResizeRules({
        {IDC_DWG_DIFF_GRID, kResizeGrowX, 100},
        {IDC_DWG_DIFF_GRID, kResizeGrowY, 100},
        {IDOK, kResizeMoveX, 50},
        {IDOK, kResizeMoveY, 100},
        {IDCANCEL, kResizeMoveX, 50},
        {IDCANCEL, kResizeMoveY, 100},
        {IDC_NEW, kResizeMoveX, 100},
        {IDC_DELETE, kResizeMoveX, 100},
        {IDC_MOVE_UP, kResizeMoveX, 100},
        {IDC_MOVE_DOWN, kResizeMoveX, 100},
    });
    // The base OnInitDialog above runs the data exchange that attaches ctlGrid to its window, so
    // the grid can be set up only after it.
    InitGrid();
    FillGrid();
    return TRUE;
}

void CDialogDwgDiff::OnDestroy() {
    // The qualified call goes to the base class, so destroying the window does not run the save in
    // CDialogDwgDiff::OnOK.
    CAcUiDialog::OnOK();
    CAcUiDialog::OnDestroy();
}

void CDialogDwgDiff::InitGrid() {
    ctlGrid.SetColumnCount(5);
    ctlGrid.SetColumnWidth(0, 0);
    ctlGrid.SetColumnWidth(kKeyCol, 0);
    ctlGrid.SetFixedRowCount(1);
    ctlGrid.SetFixedColumnCount(1);
    ctlGrid.SetComboColumn(kTypeCol, false);
    auto* types = new CStringArray;
    for (const wchar_t* type : {L"Rectangular", L"Round", L"Sidewall", L"Slot"}) {
        types->Add(type);
    }
    ctlGrid.SetColumnOptions(kTypeCol, types);
    // Runs parallel to the type names: the name at an index shows the value at the same index, so
    // Sidewall stands for 2. These values are what iBlockType stores, so reordering one list alone
    // would change the meaning of stored rows.
    auto* values = new CArray<int, int>;
    for (int value : {0, 1, 2, 3}) {
        values->Add(value);
    }
    ctlGrid.SetColumnValues(kTypeCol, values);
    ctlGrid.SetRowCount(1);
    ctlGrid.SetItemText(0, kDescriptionCol, L"Description");
    ctlGrid.SetItemText(0, kBlockNumberCol, L"Block Number");
    ctlGrid.SetItemText(0, kTypeCol, L"Type");
}

void CDialogDwgDiff::FillGrid() {
    ctlGrid.SetRowCount(1);
    if (pRecord) {
        pRecord->SetIndex(L"iSortOrder");
        // BOF and EOF together mean an empty table, for which the walk is skipped.
        if (!(pRecord->IsBOF() && pRecord->IsEOF())) {
            for (pRecord->MoveFirst(); !pRecord->IsEOF(); pRecord->MoveNext()) {
                const int row = ctlGrid.GetRowCount();
                ctlGrid.SetRowCount(row + 1);
                ctlGrid.SetItemText(row, kKeyCol, decimal(pRecord->GetixDwgDiff()));
                ctlGrid.SetItemText(row, kDescriptionCol, pRecord->GetsDescription());
                ctlGrid.SetItemText(row, kBlockNumberCol, decimal(pRecord->GetiBlockNumber()));
                ctlGrid.SelectComboCellValue(row, kTypeCol,
                                             static_cast<int>(pRecord->GetiBlockType()));
            }
        }
    }
    ctlGrid.AutoSizeColumns();
    // Sizing the columns to their contents also touches the hidden ones, so both are set back to
    // zero width.
    ctlGrid.SetColumnWidth(0, 0);
    ctlGrid.SetColumnWidth(kKeyCol, 0);
    if (ctlGrid.GetRowCount() > 1) {
        ctlGrid.SetFocusCell(1, kDescriptionCol);
    }
}

void CDialogDwgDiff::OnNew() {
    // Must be read before addGridRow, which changes the row count.
    const bool firstRow = ctlGrid.GetRowCount() <= ctlGrid.GetFixedRowCount();
    const int row =
        addGridRow(&ctlGrid, L"New Diffuser Block", kDescriptionCol, kKeyCol, false, nullptr);
    // The first row copies the header: its column titles are no values.
    if (firstRow) {
        ctlGrid.SetItemText(row, kBlockNumberCol, L"0");
        ctlGrid.SelectComboCellValue(row, kTypeCol, 0);
    }
    ctlGrid.EditFocusCell();
}

void CDialogDwgDiff::OnMoveUp() {
    const CCellID focus = ctlGrid.GetFocusCell();
    // Row 0 is the header, so row 1 has nothing to swap with above it and the first row that can
    // move up is 2.
    if (focus.row >= 2 && focus.row < ctlGrid.GetRowCount()) {
        ctlGrid.SwapRows(focus.row, focus.row - 1);
        ctlGrid.SetFocusCell(focus.row - 1, focus.col);
    }
}

void CDialogDwgDiff::OnMoveDown() {
    const CCellID focus = ctlGrid.GetFocusCell();
    if (focus.row >= 1 && focus.row < ctlGrid.GetRowCount() - 1) {
        ctlGrid.SwapRows(focus.row, focus.row + 1);
        ctlGrid.SetFocusCell(focus.row + 1, focus.col);
    }
}

// Calls the LISP function with the key, two fixed strings and a list of the deletions already
// queued. Deleting 7 while (3, 5) is queued sends 7 "Diff" "hvac" ((3 5)). The replacement key
// comes back in pair.y. Any status but RTNORM, or a reply that is no point, counts as a cancel.
bool CDialogDwgDiff::askReplacement(long key, AcGePoint2d& pair) {
    resbuf* request = acutBuildList(RTSTR, L"util-deleteBlocks", RTLONG, static_cast<int32_t>(key),
                                    RTSTR, L"Diff", RTSTR, L"hvac", RTLB, 0);
    // The list opened by RTLB above is still open. Each queued pair is hung on the tail as its own
    // sublist, and the RTLE after the loop closes the outer list, so one acutRelRb(request) frees
    // the whole chain.
    resbuf* tail = request;
    while (tail->rbnext) {
        tail = tail->rbnext;
    }
    for (const AcGePoint2d& pending : arrPendingDeletes) {
        tail->rbnext = acutBuildList(RTLB, RTLONG, static_cast<int32_t>(pending.x), RTLONG,
                                     static_cast<int32_t>(pending.y), RTLE, 0);
        while (tail->rbnext) {
            tail = tail->rbnext;
        }
    }
    tail->rbnext = acutBuildList(RTLE, 0);
    // Keeps the user out of this dialog while the LISP function runs; otherwise the grid could
    // change in the middle of a deletion.
    EnableWindow(FALSE);
    resbuf* reply = nullptr;
    const int status = acedInvoke(request, &reply);
    EnableWindow(TRUE);
    SetFocus();
    resbuf* cursor = reply;
    const bool answered = status == RTNORM && lispReadPoint2d(cursor, pair);
    acutRelRb(request);
    acutRelRb(reply);
    // The pair belongs to the row being deleted, whatever key the reply repeats.
    pair.x = key;
    return answered;
}

// Keeps every queued replacement pointing at a block that stays, so OnOK can run the pairs in any
// order. With (8, 9) queued, deleting 5 in favour of 8 stores (5, 9). With (3, 5) queued, deleting
// 5 in favour of 8 turns the old pair into (3, 8) and adds (5, 8). A replacement of 0 means none.
void CDialogDwgDiff::addPendingDelete(const AcGePoint2d& pair) {
    AcGePoint2d added = pair;
    // The replacement may itself be deleted already: follow it to the block that stays.
    for (const AcGePoint2d& pending : arrPendingDeletes) {
        if (pending.x == added.y) {
            added.y = pending.y;
        }
    }
    // And blocks that were to be replaced by this one now go to its replacement.
    for (AcGePoint2d& pending : arrPendingDeletes) {
        if (pending.y == added.x) {
            pending.y = added.y;
        }
    }
    arrPendingDeletes.push_back(added);
}

void CDialogDwgDiff::OnDelete() {
    const CCellRange selection = ctlGrid.GetSelectedRange();
    const CCellID focus = ctlGrid.GetFocusCell();
    int first = selection.IsValid() ? selection.GetMinRow() : focus.row;
    int last = selection.IsValid() ? selection.GetMaxRow() : focus.row;
    const int column = focus.IsValid() ? focus.col : kDescriptionCol;
    first = std::max(first, ctlGrid.GetFixedRowCount());
    last = std::min(last, ctlGrid.GetRowCount() - 1);
    if (first > last) {
        return;
    }
    // row is the grid position and handled counts the original rows. A deletion pulls the next row
    // up into row, so row advances only when a row stays. For rows 2 to 4 with the second one
    // refused, row goes 2, 2, 3.
    int row = first;
    for (int handled = first; handled <= last; ++handled) {
        const long key = std::wcstol(ctlGrid.GetItemText(row, kKeyCol).GetString(), nullptr, 10);
        // Rows that were never stored, or whose record is not found, have nothing to replace and
        // leave the grid without a question.
        if (!pRecord || key == -1 || !pRecord->Seek(key)) {
            ctlGrid.DeleteRow(row);
            continue;
        }
        AcGePoint2d pair;
        if (askReplacement(key, pair)) {
            ctlGrid.DeleteRow(row);
            addPendingDelete(pair);
        } else {
            ++row;
        }
    }
    ctlGrid.Invalidate();
    // The row that moved up into the gap gets the focus, or the one above it if the end of the
    // grid was deleted; with only the header left, the focus is not set.
    if (first < ctlGrid.GetRowCount()) {
        ctlGrid.SetFocusCell(first, column);
    } else if (first - 1 >= ctlGrid.GetFixedRowCount()) {
        ctlGrid.SetFocusCell(first - 1, column);
    }
}

void CDialogDwgDiff::OnOK() {
    if (pConnection && pRecord) {
        for (const AcGePoint2d& pending : arrPendingDeletes) {
            const long deleted = static_cast<long>(pending.x);
            const long replacement = static_cast<long>(pending.y);
            // The schedule rows must move before the block is deleted, or they would point at a
            // missing key. With a replacement of 0 they are left as they are.
            if (replacement != 0) {
                pConnection->ExecuteSQL(L"update tblDiffS set ixDwgDiff = " + decimal(replacement) +
                                        L" where ixDwgDiff = " + decimal(deleted));
            }
            pConnection->ExecuteSQL(L"delete from tblDwgDiff where ixDwgDiff = " +
                                    decimal(deleted));
        }
        pRecord->SetIndex(L"ixDwgDiff");
        for (int row = 1; row < ctlGrid.GetRowCount(); ++row) {
            const long key =
                std::wcstol(ctlGrid.GetItemText(row, kKeyCol).GetString(), nullptr, 10);
            // New rows are added and known ones edited; a row whose record has gone is skipped,
            // not added again.
            if (key == -1) {
                pRecord->BeginAdd();
            } else if (pRecord->Seek(key)) {
                pRecord->BeginEdit();
            } else {
                continue;
            }
            pRecord->SetsDescription(ctlGrid.GetItemText(row, kDescriptionCol));
            pRecord->SetiBlockNumber(
                std::wcstol(ctlGrid.GetItemText(row, kBlockNumberCol).GetString(), nullptr, 10));
            pRecord->SetiBlockType(ctlGrid.GetComboCellCurValue(row, kTypeCol));
            // The grid position becomes the stored order, which is how Move Up and Move Down are
            // saved: a block moved to the top gets 1.
            pRecord->SetiSortOrder(row);
            pRecord->Update();
        }
    }
    CAcUiDialog::OnOK();
}

int lispDwgDiff() {
    resbuf* arguments = acedGetArgs();
    resbuf* cursor = arguments;
    CString path;
    lispReadString(cursor, path);
    {
        // The scope ends the dialog before the resource override and the database, in reverse
        // order of creation, so the record never outlives its connection. If the database does not
        // open, no dialog appears, and the LISP caller gets nil either way.
        DialogDatabase database;
        if (database.open(path) == DialogDatabase::kConnected) {
            CAcModuleResourceOverride resources;
            CDialogDwgDiff dialog;
            dialog.SetConnection(database.connection());
            checkDialogCreated(static_cast<int>(dialog.DoModal()));
            dialog.DeleteRecord();
        }
    }
    acutRelRb(arguments);
    acedRetNil();
    return 0;
}
