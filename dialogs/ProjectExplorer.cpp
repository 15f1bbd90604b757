/*
 * Shows a project's diffusers and ducts as a tree whose device lists are read when a branch is
 * opened. A row that can be opened carries a placeholder child until an Expand method swaps it for
 * rows fetched by QueryIds, which sends its SQL through a LISP function. Columns beside the tree
 * hold the keys that deeper queries and the Goto methods need. bCalloutFirst decides whether
 * callouts or drawings come first, and a change rebuilds the tree and walks back to the focused
 * item. lispProjectExplorer reopens the same dialog after a query, so its fields carry the
 * position from one round to the next.
 */
#include "dialogs/ProjectExplorer.h"

#include "dialogs/dialogUnits.h"

#include "database/CDBConnection.h"
#include "database/tblDiffL.h"
#include "database/tblDiffS.h"
#include "database/tblDiffSGroup.h"
#include "database/tblDuct.h"
#include "lisp/adslib.h"
#include "shell/errorReports.h"
#include "shell/formatting.h"
#include "shell/hvacApp.h"
#include "shell/lispArgs.h"
#include "shell/lispTable.h"
#include "win32/winreg.h"

#include <climits>
#include <cwchar>

namespace {

// The hidden columns, by index.
const wchar_t* const kColumnNames[10] = {L"sValue",     L"devType", L"level", L"ixGroup",
                                         L"ixSch",      L"ixList",  L"dwg",   L"bExpanded",
                                         L"bIsCallout", L"rowType"};
// Differs from kColumnNames in the first column alone, which is addressed as sValue but headed
// "ID". Both arrays must keep the same order, since InitColumns pairs them by index.
const wchar_t* const kHeaderTexts[10] = {L"ID",         L"devType", L"level", L"ixGroup",
                                         L"ixSch",      L"ixList",  L"dwg",   L"bExpanded",
                                         L"bIsCallout", L"rowType"};
// These two numbers are the device types exchanged with LISP and stored in the devType column, so
// they cannot be renumbered on this side alone.
constexpr int kDucts = 1;
constexpr int kDiffusers = 2;
const wchar_t* const kNoneOnDrawing = L"None on drawing";
const wchar_t* const kNoneInDatabase = L"None in database";
const wchar_t* const kRegistryKey = L"Software\\Velloran Software\\HVAC";

// The text is what the tree shows; the code is what the AIRFLOW column of tblDuct is compared
// with. In duct rows the code is kept in the ixGroup column.
struct Airflow {
    const wchar_t* text;
    const wchar_t* code;
};
const Airflow kAirflows[4] = {
    {L"Supply", L"sa"}, {L"Return", L"ra"}, {L"Outside Air", L"oa"}, {L"Exhaust", L"ea"}};

// A text as a Jet SQL literal: in double quotes, every double quote doubled.
CString sqlText(const CString& text) {
    // For example, the drawing name 5" riser becomes "5"" riser". Without the doubling, the quote
    // inside would end the literal early and break the query.
    CString quoted = text;
    quoted.Replace(L"\"", L"\"\"");
    return L"\"" + quoted + L"\"";
}

// An empty cell or a text without leading digits gives 0, which the callers take as "no id".
int toInt(const CString& text) {
    return static_cast<int>(std::wcstol(text, nullptr, 10));
}

// The constructor calls this after the base class has been given the id, which is early enough
// because the template must exist by the time DoModal runs.
void registerTemplate() {
    if (findDialogTemplate(IDD_PROJECT_EXPLORER)) {
        return;
    }
    DialogTemplate dialog;
    dialog.id = IDD_PROJECT_EXPLORER;
    dialog.caption = L"Project Explorer";
    dialog.size = dialogUnits(0, 0, 330, 342).Size();
    dialog.controls = {
        {IDC_EXPLORER_GRID, L"IDC_GRID", DialogControlKind::kCustom, L"",
         dialogUnits(7, 26, 314, 291), WS_TABSTOP, L"MFCGridCtrl"},
        {IDC_EXPLORER_SORT, L"IDC_SORT", DialogControlKind::kComboBox, L"",
         dialogUnits(59, 4, 125, 30), CBS_DROPDOWNLIST | WS_VSCROLL, L""},
        {IDC_EXPLORER_FIND, L"IDC_FIND", DialogControlKind::kPushButton, L"&Find <",
         dialogUnits(216, 4, 50, 14), 0, L""},
        {IDC_EXPLORER_QUERY, L"IDC_QUERY", DialogControlKind::kPushButton, L"&Query. . .",
         dialogUnits(271, 4, 50, 14), 0, L""},
        {IDOK, L"IDOK", DialogControlKind::kDefPushButton, L"Exit", dialogUnits(139, 321, 50, 14),
         0, L""},
        {IDC_EXPLORER_SORT_LABEL, L"IDC_SORT_LABEL", DialogControlKind::kStatic, L"Sort Order:",
         dialogUnits(9, 6, 47, 10), 0, L""},
    };
    registerDialogTemplate(dialog);
}

// An id for LISP: a 16-bit integer when it fits, else a 32-bit one, so that no id arrives cut.
resbuf* idArgument(int value) {
    resbuf* element = acutNewRb(value >= SHRT_MIN && value <= SHRT_MAX ? RTSHORT : RTLONG);
    // The restype chosen above decides which member of the union is filled: 32767 goes out as
    // RTSHORT in rint, 32768 as RTLONG in rlong.
    if (element->restype == RTSHORT) {
        element->resval.rint = static_cast<short>(value);
    } else {
        element->resval.rlong = value;
    }
    return element;
}

// Calls a product function with two ids; the reply is not read.
void invokeWithIds(const wchar_t* function, int first, int second) {
    resbuf* request = acutBuildList(RTSTR, function, 0);
    // The two ids are linked behind the function name by hand, so that releasing request frees the
    // whole chain. The reply is a separate list and is released on its own.
    request->rbnext = idArgument(first);
    request->rbnext->rbnext = idArgument(second);
    resbuf* reply = nullptr;
    acedInvoke(request, &reply);
    acutRelRb(reply);
    acutRelRb(request);
}

} // namespace

// The first argument is accepted but not used. The sort order is loaded here, once for each dialog
// object, so a choice made in one run of DoModal still holds when the same object is shown again.
CDialogProjectExplorerHVAC::CDialogProjectExplorerHVAC(const CString&, CWnd* parent)
    : CAcUiDialog(IDD_PROJECT_EXPLORER, parent) {
    registerTemplate();
    LoadSortOrder();
    onCommand(IDC_EXPLORER_FIND, BN_CLICKED, [this] { OnFind(); });
    onCommand(IDC_EXPLORER_QUERY, BN_CLICKED, [this] { OnQuery(); });
    onCommand(IDC_EXPLORER_SORT, CBN_SELCHANGE, [this] { OnSortChange(); });
    onCommand(IDOK, BN_CLICKED, [this] { OnExit(); });
    onNotify(IDC_EXPLORER_GRID, NM_CLICK, [this](NMHDR* header, LRESULT* result) {
        auto* view = reinterpret_cast<NM_GRIDVIEW*>(header);
        OnGridClick(view->iRow, view->iColumn);
        *result = 0;
    });
    // Refuses every in-place edit of a cell: the tree is for viewing and picking.
    onNotify(IDC_EXPLORER_GRID, GVN_BEGINLABELEDIT, [](NMHDR*, LRESULT* result) { *result = -1; });
}

CDialogProjectExplorerHVAC::~CDialogProjectExplorerHVAC() {
    DeleteRecords();
}

// Must be called before DoModal, as building the tree seeks in these records. It may be called
// repeatedly, since the records of the previous round are freed first. The connection is not owned
// here.
bool CDialogProjectExplorerHVAC::SetConnection(CDBConnection* connection) {
    DeleteRecords();
    pTblDuct = new tblDuct(connection);
    pTblDiffL = new tblDiffL(connection);
    pTblDiffS = new tblDiffS(connection);
    pTblDiffSGroup = new tblDiffSGroup(connection);
    return true;
}

// The pointers are cleared so that the destructor can run this again after an explicit call.
void CDialogProjectExplorerHVAC::DeleteRecords() {
    delete pTblDuct;
    delete pTblDiffL;
    delete pTblDiffS;
    delete pTblDiffSGroup;
    pTblDuct = nullptr;
    pTblDiffL = nullptr;
    pTblDiffS = nullptr;
    pTblDiffSGroup = nullptr;
}

void CDialogProjectExplorerHVAC::DoDataExchange(CDataExchange* exchange) {
    CAcUiDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_EXPLORER_GRID, grid);
    DDX_Control(exchange, IDC_EXPLORER_SORT, comboSortOrder);
}

BOOL CDialogProjectExplorerHVAC::OnInitDialog() {
    SetDialogName(L"qv_elec:dwgSwitchCustomization");
    HICON icon = AfxLoadIcon(109);
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
    CAcUiDialog::OnInitDialog();
    setResizeRules({
        {IDC_EXPLORER_GRID, kResizeGrowX, 100},
        {IDC_EXPLORER_GRID, kResizeGrowY, 100},
        {IDC_EXPLORER_FIND, kResizeMoveX, 100},
        {IDC_EXPLORER_QUERY, kResizeMoveX, 100},
        {IDOK, kResizeMoveX, 50},
        {IDOK, kResizeMoveY, 100},
    });
    comboSortOrder.ResetContent();
    // The item data is the bCalloutFirst value itself, so OnSortChange does not depend on the
    // position in the list. Position 0 carries 1 and position 1 carries 0, hence the swap when the
    // selection is set.
    comboSortOrder.SetItemData(comboSortOrder.AddString(L"Sort by callout, then drawing"), 1);
    comboSortOrder.SetItemData(comboSortOrder.AddString(L"Sort by drawing, then callout"), 0);
    comboSortOrder.SetCurSel(bCalloutFirst == 0 ? 1 : 0);
    // devType, ixList and the target row type were set by the caller before DoModal; they say
    // which row gets the focus once the tree stands.
    Rebuild(devType, ixList);
    int total = 0;
    for (int col = 0; col < grid.GetColumnCount(); ++col) {
        total += grid.GetColumnWidth(col);
    }
    // The tree column gets ten times the summed width, so a total of 80 becomes 800 and long names
    // at deep levels have room.
    grid.SetColumnWidth(0, total * 10);
    return TRUE;
}

// Escape and the close box act like Exit: the sort order is kept and the focused row is handed
// back.
void CDialogProjectExplorerHVAC::OnCancel() {
    OnExit();
}

// Takes the pick from the focused row. Without a valid row both ids become 0, and rows other than
// devices have an empty ixList cell, so a positive ixList means that a device is selected.
void CDialogProjectExplorerHVAC::readFocusRow() {
    const int row = grid.GetFocusCell().row;
    const bool valid = row >= grid.GetFixedRowCount() && row < grid.GetRowCount();
    ixList = valid ? number(row, L"ixList") : 0;
    devType = valid ? number(row, L"devType") : 0;
}

void CDialogProjectExplorerHVAC::OnExit() {
    readFocusRow();
    SaveSortOrder();
    CAcUiDialog::OnOK();
}

void CDialogProjectExplorerHVAC::OnFind() {
    readFocusRow();
    const int row = grid.GetFocusCell().row;
    // Does nothing unless a device row has the focus, so the dialog stays open on a header, group,
    // callout or drawing.
    if (ixList > 0 && grid.GetItemText(row, 0) != kNoneInDatabase) {
        SaveSortOrder();
        CAcUiDialog::OnOK();
        // Has to follow OnOK: the base class ends the dialog with IDOK, and this second call
        // replaces that with the code lispProjectExplorer reads.
        EndDialog(kExplorerFind);
    }
}

// Ends the dialog with one of two codes: a device row asks for a query of the device, a diffuser
// callout row for a query of its schedule. Duct callouts do not carry the bIsCallout mark, so on
// them the button has no effect.
void CDialogProjectExplorerHVAC::OnQuery() {
    readFocusRow();
    const int row = grid.GetFocusCell().row;
    const bool valid = row >= grid.GetFixedRowCount() && row < grid.GetRowCount();
    // Kept in the fields because the dialog is reopened after the query, and the Goto methods then
    // use them to find the row again.
    ixSch = valid ? number(row, L"ixSch") : 0;
    sTargetDwg = valid ? text(row, L"dwg") : CString();
    if (ixList > 0 && grid.GetItemText(row, 0) != kNoneInDatabase) {
        SaveSortOrder();
        CAcUiDialog::OnOK();
        EndDialog(kExplorerQuery);
    } else if (valid && text(row, L"bIsCallout") == L"true") {
        SaveSortOrder();
        CAcUiDialog::OnOK();
        EndDialog(kExplorerQuerySchedule);
    }
}

void CDialogProjectExplorerHVAC::LoadSortOrder() {
    CString value;
    registryReadString(HKEY_CURRENT_USER, kRegistryKey, L"bCalloutFirst", value);
    // A missing value leaves the text empty and counts as callout first; a stored "0" is the one
    // text that selects drawing first.
    bCalloutFirst = value == L"0" ? 0 : 1;
}

// The key is opened, not made: without the product's key nothing is kept.
void CDialogProjectExplorerHVAC::SaveSortOrder() {
    registryWriteString(HKEY_CURRENT_USER, kRegistryKey, L"bCalloutFirst",
                        bCalloutFirst == 1 ? L"1" : L"0", false);
}

CString CDialogProjectExplorerHVAC::text(int row, const wchar_t* column) const {
    return grid.GetItemTextByName(row, column);
}

int CDialogProjectExplorerHVAC::number(int row, const wchar_t* column) const {
    return toInt(text(row, column));
}

// --- The tree grid ---

void CDialogProjectExplorerHVAC::InitColumns() {
    grid.SetColumnCount(10);
    for (int col = 1; col <= 8; ++col) {
        grid.SetColumnWidth(col, 0);
    }
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(0);
    grid.SetTreeColumn(0);
    grid.SetRowCount(1);
    for (int col = 0; col < 10; ++col) {
        grid.SetItemText(0, col, kHeaderTexts[col]);
        grid.SetColumnName(col, kColumnNames[col]);
    }
    grid.SetEditable(FALSE);
}

// Inserts a single row before the given index, or at the end for -1, and answers its index. A
// negative answer means the insertion failed and nothing was prepared.
int CDialogProjectExplorerHVAC::insertRow(int level, int deviceType, int before,
                                          const wchar_t* rowType) {
    BYTE treeLevel = static_cast<BYTE>(level);
    // An index just past the last row would name no row to insert before, so it becomes an append.
    // This happens when the branch to be filled is the last in the grid.
    if (before >= grid.GetRowCount()) {
        before = -1;
    }
    int row = grid.GetTreeColumn().InsertTreeBranch(&treeLevel, 1, before, TRUE);
    if (row >= 0) {
        prepareRow(row, level, deviceType, rowType);
    }
    return row;
}

// Writes the three cells the rest of the class steers by: level and devType pick the Expand
// method, rowType tells headerRow and Rebuild what kind of row it is. The colours follow from
// rowType.
void CDialogProjectExplorerHVAC::prepareRow(int row, int level, int deviceType,
                                            const wchar_t* rowType) {
    grid.SetItemTextByName(row, L"level", formatInt(level));
    grid.SetItemTextByName(row, L"devType", formatInt(deviceType));
    grid.SetItemTextByName(row, L"rowType", rowType);
    const CString type = rowType;
    COLORREF back = CLR_DEFAULT;
    if (type == L"header") {
        const CGridDefaultCell* cell = grid.GetDefaultCell(FALSE, FALSE);
        for (int col = 0; col < 3; ++col) {
            // Headers swap the default text and background colours, so they stand out whatever the
            // system colours are.
            grid.SetItemBkColour(row, col, cell->GetTextClr());
            grid.SetItemFgColour(row, col, cell->GetBackClr());
            if (CGridCellBase* c = grid.GetCell(row, col)) {
                c->SetBold(true);
            }
        }
        return;
    }
    if (type == L"group") {
        back = RGB(189, 189, 189);
    } else if (type == L"callout") {
        back = RGB(160, 160, 160);
    } else if (type == L"drawing") {
        back = RGB(219, 219, 219);
    } else {
        // Device rows, placeholders included, keep the grid's default colours.
        return;
    }
    for (int col = 0; col < 3; ++col) {
        grid.SetItemBkColour(row, col, back);
    }
}

// This and the four methods below differ in the row type alone. They add no placeholder, so a row
// that is to be opened later needs a child inserted by the caller, as AddTopRows does.
int CDialogProjectExplorerHVAC::InsertHeaderRow(int level, int deviceType, int before) {
    return insertRow(level, deviceType, before, L"header");
}

int CDialogProjectExplorerHVAC::InsertGroupRow(int level, int deviceType, int before) {
    return insertRow(level, deviceType, before, L"group");
}

int CDialogProjectExplorerHVAC::InsertCalloutRow(int level, int deviceType, int before) {
    return insertRow(level, deviceType, before, L"callout");
}

int CDialogProjectExplorerHVAC::InsertDrawingRow(int level, int deviceType, int before) {
    return insertRow(level, deviceType, before, L"drawing");
}

int CDialogProjectExplorerHVAC::InsertDeviceRow(int level, int deviceType, int before) {
    return insertRow(level, deviceType, before, L"device");
}

// Clears the collapsed mark of the cell without touching the rows below; refreshShownRows then
// brings their visibility into line.
void CDialogProjectExplorerHVAC::showChildren(int row) {
    if (auto* cell = dynamic_cast<CGridTreeCell*>(grid.GetCell(row, 0))) {
        cell->setCollapsed(false);
    }
}

void CDialogProjectExplorerHVAC::collapse(int row) {
    grid.GetTreeColumn().TreeExpand(row, false);
}

// Removes a row together with the rows after it that have a deeper level, stopping at the first
// one on the same or a higher level. An index outside the data rows is ignored.
void CDialogProjectExplorerHVAC::deleteBranch(int row) {
    if (row < grid.GetFixedRowCount() || row >= grid.GetRowCount()) {
        return;
    }
    const int level = grid.GetTreeColumn().TreeGetLevel(row);
    int end = row + 1;
    while (end < grid.GetRowCount() && grid.GetTreeColumn().TreeGetLevel(end) > level) {
        ++end;
    }
    // Deleting from the bottom up keeps the remaining indexes valid while the rows go.
    for (int r = end - 1; r >= row; --r) {
        grid.DeleteRow(r);
    }
    grid.GetTreeColumn().refreshShownRows();
    grid.Invalidate();
}

// Answers true once per row: the "T" mark makes later calls return false, so a branch is queried
// one time and can be closed and reopened freely. A rebuild makes new rows and with them clears
// the marks.
bool CDialogProjectExplorerHVAC::beginFill(int row) {
    if (text(row, L"bExpanded") == L"T") {
        return false;
    }
    grid.SetItemTextByName(row, L"bExpanded", L"T");
    // The row below must be the placeholder. Calling this on a row without a child would delete
    // the next sibling and its whole branch instead.
    deleteBranch(row + 1);
    // The children go in shown, as the kit inserts rows: the row is open from now on.
    showChildren(row);
    return true;
}

// The children go in as one branch, so that a long device list costs one pass over the tree.
void CDialogProjectExplorerHVAC::insertChildren(int parent, size_t count, int level, int deviceType,
                                                const wchar_t* rowType, bool placeholder,
                                                const std::function<void(size_t, int)>& fill) {
    if (count == 0) {
        return;
    }
    // With placeholders each child takes two rows. Three children at level 2 give the levels 2, 3,
    // 2, 3, 2, 3, so child i stands at first + 2 * i.
    const size_t step = placeholder ? 2 : 1;
    std::vector<BYTE> levels;
    levels.reserve(count * step);
    for (size_t i = 0; i < count; ++i) {
        levels.push_back(static_cast<BYTE>(level));
        if (placeholder) {
            levels.push_back(static_cast<BYTE>(level + 1));
        }
    }
    const int before = parent + 1 >= grid.GetRowCount() ? -1 : parent + 1;
    const int first = grid.GetTreeColumn().InsertTreeBranch(
        levels.data(), static_cast<int>(levels.size()), before, FALSE);
    if (first < 0) {
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const int row = first + static_cast<int>(i * step);
        prepareRow(row, level, deviceType, rowType);
        // Runs after prepareRow and gets the child's number and its grid row. The indexes hold
        // still in this loop because the placeholders are already in the grid.
        fill(i, row);
        if (placeholder) {
            // The placeholder makes the child openable and gives beginFill something to remove.
            // The child starts collapsed, so the empty row is not seen.
            prepareRow(row + 1, level + 1, deviceType, L"device");
            if (auto* cell = dynamic_cast<CGridTreeCell*>(grid.GetCell(row, 0))) {
                cell->setCollapsed(true);
            }
        }
    }
    grid.GetTreeColumn().refreshShownRows();
    grid.Invalidate();
}

// Runs the SQL through a LISP function and collects the values as texts, numbers included. A
// failed call and a query without matches look the same to the caller: ids is empty.
void CDialogProjectExplorerHVAC::QueryIds(const CString& sql, std::vector<CString>& ids,
                                          const CString& valueColumn, const CString& secondColumn) {
    ids.clear();
    resbuf* request =
        acutBuildList(RTSTR, L"hvac-projectExplorer_sqlQuery", RTSTR, sql.GetString(), RTSTR,
                      valueColumn.GetString(), RTSTR, secondColumn.GetString(), 0);
    resbuf* reply = nullptr;
    if (acedInvoke(request, &reply) == RTNORM && reply) {
        resbuf* cursor = reply;
        long count = 0;
        if (lispReadInt(cursor, count) && count > 0 && cursor) {
            // LISP hands over a list of two or three numbers as a single point, so the ids 12 and
            // 15 arrive as the coordinates 12.0 and 15.0 and are cut back to whole numbers here.
            if (cursor->restype == RTPOINT || cursor->restype == RT3DPOINT) {
                const int n = cursor->restype == RTPOINT ? 2 : 3;
                for (int i = 0; i < n; ++i) {
                    ids.push_back(formatInt(static_cast<int>(cursor->resval.rpoint[i])));
                }
            } else {
                // Steps past the element that opens the list. The first value then decides whether
                // the list is read as strings or as integers.
                lispNextArg(cursor);
                const bool strings = cursor && cursor->restype == RTSTR;
                // Reading stops at the announced count, at the end of the list or at the first
                // element of the other kind; values read before that are kept.
                for (long i = 0; i < count && cursor && cursor->restype != RTLE; ++i) {
                    CString value;
                    long number = 0;
                    if (strings && lispReadString(cursor, value)) {
                        ids.push_back(value);
                    } else if (!strings && lispReadInt(cursor, number)) {
                        ids.push_back(formatInt(static_cast<int>(number)));
                    } else {
                        break;
                    }
                }
            }
        }
    }
    acutRelRb(reply);
    acutRelRb(request);
}

void CDialogProjectExplorerHVAC::AddTopRows() {
    int diffusers = InsertHeaderRow(1, kDiffusers, -1);
    grid.SetItemText(diffusers, 0, L"Diffusers");
    // A placeholder at level 2, which ExpandDiffuserLevel1 removes when it fills the header. The
    // ducts get theirs in the same way.
    InsertDeviceRow(2, kDiffusers, -1);
    collapse(diffusers);
    int ducts = InsertHeaderRow(1, kDucts, -1);
    grid.SetItemText(ducts, 0, L"Ducts");
    InsertDeviceRow(2, kDucts, -1);
    collapse(ducts);
}

// Opens the tree ahead of the user: diffusers down to level 3, ducts down to level 2, which leaves
// the device lists to be read on demand. It also puts "None in database" under a header whose
// table has no undeleted device.
void CDialogProjectExplorerHVAC::AddNoneRows() {
    int row = 0, previousLevel = -1, previousType = -1;
    bool newBranch = false;
    std::vector<CString> ids;
    // The row count is asked again in each pass because the Expand calls insert rows below the
    // current one, and those are visited in turn.
    while (row < grid.GetRowCount()) {
        const int current = row++;
        const int level = number(current, L"level");
        // A row on the same level as the one just visited is skipped. Filled rows have children or
        // a placeholder between them, so siblings are normally separated by a deeper level.
        if (level == previousLevel) {
            continue;
        }
        previousLevel = level;
        const int type = number(current, L"devType");
        if (type != previousType) {
            newBranch = true;
            previousType = type;
        }
        // Passes over the column heading row, whose devType reads as 0, and over the "None in
        // database" rows, which carry -1.
        if (type != kDucts && type != kDiffusers) {
            continue;
        }
        if (newBranch) {
            newBranch = false;
            if (type == kDucts) {
                QueryIds(L"Select * from tblDuct where bDeleted = 0", ids, L"ixDuct", L"ixDuct");
            } else {
                QueryIds(L"Select * from tblDiffL where bDeleted = 0", ids, L"ixDiffL", L"ixDiffL");
            }
            if (ids.empty()) {
                // Swaps the placeholder for the message row. Its device type of -1 keeps this loop
                // and expandRow from trying to fill it.
                deleteBranch(current + 1);
                showChildren(current);
                int none = InsertDeviceRow(2, -1, current + 1);
                grid.SetItemText(none, 0, kNoneInDatabase);
                continue;
            }
        }
        if (type == kDucts) {
            if (level == 1) {
                ExpandDuctLevel1(current);
            } else if (level == 2) {
                ExpandDuctLevel2(current);
            }
        } else if (level == 1) {
            ExpandDiffuserLevel1(current);
        } else if (level == 2) {
            ExpandDiffuserLevel2(current);
        } else if (level == 3) {
            ExpandDiffuserLevel3(current);
        }
    }
}

// Builds the whole tree anew in the current sort order and then focuses the target named by
// sTargetRowType. The order is fixed: columns first, then the headers, then the filling, since the
// Goto methods search the finished rows. A row type not listed here, such as a group, is not
// searched for.
void CDialogProjectExplorerHVAC::Rebuild(int deviceType, int id) {
    // Drawing stays off until the rows and the focus are in place, so that the many insertions are
    // not painted one by one.
    grid.SetRedraw(FALSE);
    InitColumns();
    AddTopRows();
    AddNoneRows();
    if (sTargetRowType == L"callout") {
        GotoCallout(deviceType, id);
    } else if (sTargetRowType == L"device") {
        GotoDevice(deviceType, id);
    } else if (sTargetRowType == L"header") {
        if (int header = headerRow(deviceType); header >= 0) {
            focusRow(header);
        }
    } else if (sTargetRowType == L"drawing") {
        GotoDrawing(deviceType, id);
    }
    grid.SetRedraw(TRUE);
    grid.EnsureVisible(grid.GetFocusCell().row, 0);
}

void CDialogProjectExplorerHVAC::OnGridClick(int row, int col) {
    if (row < 0) {
        return;
    }
    CTreeColumn& tree = grid.GetTreeColumn();
    // Only a click in the tree column on a row that has children and now stands open leads to a
    // fill. A click that closed the branch needs nothing, and a repeated opening is caught by
    // beginFill.
    if (col != 0 || !tree.TreeHasChildren(row) || tree.TreeIsCollapsed(row)) {
        return;
    }
    expandRow(row);
}

// The fill of a row by its device type and level; other rows have nothing to fill.
void CDialogProjectExplorerHVAC::expandRow(int row) {
    const int level = number(row, L"level");
    const int type = number(row, L"devType");
    if (type == kDiffusers) {
        switch (level) {
        case 1:
            ExpandDiffuserLevel1(row);
            break;
        case 2:
            ExpandDiffuserLevel2(row);
            break;
        case 3:
            ExpandDiffuserLevel3(row);
            break;
        case 4:
            ExpandDiffuserLevel4(row);
            break;
        default:
            break;
        }
    } else if (type == kDucts) {
        switch (level) {
        case 1:
            ExpandDuctLevel1(row);
            break;
        case 2:
            ExpandDuctLevel2(row);
            break;
        case 3:
            ExpandDuctLevel3(row);
            break;
        default:
            break;
        }
    }
}

void CDialogProjectExplorerHVAC::OnSortChange() {
    const int selected = comboSortOrder.GetCurSel();
    if (selected < 0) {
        return;
    }
    const int order = static_cast<int>(comboSortOrder.GetItemData(selected));
    // Picking the order already in use would rebuild the tree for nothing.
    if (order == bCalloutFirst) {
        return;
    }
    bCalloutFirst = order;
    // The keys of the focused row are copied before Rebuild, which deletes the row. Afterwards
    // they are the only trace from which the same item can be found in the other order.
    const int row = grid.GetFocusCell().row;
    const bool valid = row >= grid.GetFixedRowCount() && row < grid.GetRowCount();
    // The number matters for device rows alone, where the first column shows the id; GotoDrawing
    // and GotoCallout ignore their id and work from the fields set below.
    const int id = valid ? number(row, L"sValue") : 0;
    const int type = valid ? number(row, L"devType") : 0;
    sTargetDwg = valid ? text(row, L"dwg") : CString();
    sTargetGroup = valid ? text(row, L"ixGroup") : CString();
    ixSch = valid ? number(row, L"ixSch") : 0;
    sTargetRowType = valid ? text(row, L"rowType") : CString();
    Rebuild(type, id);
    grid.SetFocus();
}

// --- Diffuser branches ---

void CDialogProjectExplorerHVAC::ExpandDiffuserLevel1(int row) {
    if (beginFill(row)) {
        std::vector<CString> ids;
        QueryIds(L"Select * from tblDiffSGroup", ids, L"ixDiffSGroup", L"sName");
        insertChildren(row, ids.size(), 2, kDiffusers, L"group", true, [&](size_t i, int child) {
            // The reply gives just the keys; the seek moves the shared record to the group whose
            // name and number are then read.
            pTblDiffSGroup->Seek(toInt(ids[i]));
            grid.SetItemText(child, 0, pTblDiffSGroup->GetsName());
            grid.SetItemTextByName(child, L"ixGroup",
                                   formatInt(static_cast<int>(pTblDiffSGroup->GetixDiffSGroup())));
        });
    }
    // Runs even when nothing was filled, because a branch filled earlier may have just been opened
    // again.
    grid.GetTreeColumn().refreshShownRows();
}

// Puts the group's schedule entries below it in callout order, whether or not they are placed in a
// drawing. In drawing order it joins the placed diffusers instead, so drawings without a diffuser
// of this group do not appear.
void CDialogProjectExplorerHVAC::ExpandDiffuserLevel2(int row) {
    if (beginFill(row)) {
        const CString group = text(row, L"ixGroup");
        std::vector<CString> ids;
        if (bCalloutFirst) {
            QueryIds(L"Select * from tblDiffS  where ixDiffSGroup = " + group, ids, L"ixDiffS",
                     L"CALLOUT");
        } else {
            QueryIds(L"Select * from tblDiffL, tblDiffS  where tblDiffL.ixDiffS = "
                     L"tblDiffS.ixDiffS and tblDiffS.ixDiffSGroup = " +
                         group + L" and tblDiffL.bDeleted = 0",
                     ids, L"DRAWING", L"DRAWING");
        }
        if (ids.empty()) {
            // The message row goes in at level 4 rather than 3. AddNoneRows would hand a level 3
            // row to ExpandDiffuserLevel3, which expects group and schedule keys that this row
            // lacks.
            int none = InsertDeviceRow(4, kDiffusers, row + 1);
            grid.SetItemText(none, 0, kNoneOnDrawing);
        } else if (bCalloutFirst) {
            insertChildren(
                row, ids.size(), 3, kDiffusers, L"callout", true, [&](size_t i, int child) {
                    pTblDiffS->Seek(toInt(ids[i]));
                    grid.SetItemText(child, 0, pTblDiffS->GetCALLOUT());
                    grid.SetItemTextByName(child, L"ixSch",
                                           formatInt(static_cast<int>(pTblDiffS->GetixDiffS())));
                    grid.SetItemTextByName(child, L"ixGroup", group);
                    // Marks a row for which OnQuery may ask for the schedule even though no device
                    // is selected.
                    grid.SetItemTextByName(child, L"bIsCallout", L"true");
                });
        } else {
            insertChildren(row, ids.size(), 3, kDiffusers, L"drawing", true,
                           [&](size_t i, int child) {
                               grid.SetItemText(child, 0, ids[i]);
                               grid.SetItemTextByName(child, L"dwg", ids[i]);
                               grid.SetItemTextByName(child, L"ixGroup", group);
                           });
        }
    }
    grid.GetTreeColumn().refreshShownRows();
}

// Adds the second of the two keys: drawings below a callout or callouts below a drawing. Either
// way the children end up with group, schedule and drawing, which ExpandDiffuserLevel4 and
// GotoDiffuserDevice rely on.
void CDialogProjectExplorerHVAC::ExpandDiffuserLevel3(int row) {
    if (beginFill(row)) {
        const CString group = text(row, L"ixGroup");
        std::vector<CString> ids;
        if (bCalloutFirst) {
            const CString schedule = text(row, L"ixSch");
            QueryIds(L"Select * from tblDiffL where ixDiffS = " + schedule + L" and bDeleted = 0",
                     ids, L"DRAWING", L"DRAWING");
            if (ids.empty()) {
                // Placed at level 5, where AddNoneRows has nothing to fill. The insertChildren
                // call after it needs no else, as it returns at once for a count of 0.
                int none = InsertDeviceRow(5, kDiffusers, row + 1);
                grid.SetItemText(none, 0, kNoneOnDrawing);
            }
            insertChildren(row, ids.size(), 4, kDiffusers, L"drawing", true,
                           [&](size_t i, int child) {
                               grid.SetItemText(child, 0, ids[i]);
                               grid.SetItemTextByName(child, L"dwg", ids[i]);
                               grid.SetItemTextByName(child, L"ixSch", schedule);
                               grid.SetItemTextByName(child, L"ixGroup", group);
                           });
        } else {
            const CString drawing = text(row, L"dwg");
            QueryIds(L"Select tblDiffL.ixDiffS, tblDiffS.CALLOUT from tblDiffL, tblDiffS where "
                     L"tblDiffL.ixDiffS = tblDiffS.ixDiffS and tblDiffS.ixDiffSGroup = " +
                         group + L" and tblDiffL.DRAWING = " + sqlText(drawing) +
                         L" and tblDiffL.bDeleted = 0",
                     ids, L"ixDiffS", L"CALLOUT");
            insertChildren(
                row, ids.size(), 4, kDiffusers, L"callout", true, [&](size_t i, int child) {
                    pTblDiffS->Seek(toInt(ids[i]));
                    grid.SetItemText(child, 0, pTblDiffS->GetCALLOUT());
                    grid.SetItemTextByName(child, L"ixSch",
                                           formatInt(static_cast<int>(pTblDiffS->GetixDiffS())));
                    grid.SetItemTextByName(child, L"dwg", drawing);
                    grid.SetItemTextByName(child, L"ixGroup", group);
                    grid.SetItemTextByName(child, L"bIsCallout", L"true");
                });
        }
    }
    grid.GetTreeColumn().refreshShownRows();
}

// Lists the devices for one schedule in one drawing. The row holds both keys in either sort order,
// so one query serves both.
void CDialogProjectExplorerHVAC::ExpandDiffuserLevel4(int row) {
    if (!beginFill(row)) {
        return;
    }
    const CString schedule = text(row, L"ixSch");
    std::vector<CString> ids;
    QueryIds(L"Select * from tblDiffL where ixDiffS = " + schedule + L" and DRAWING = " +
                 sqlText(text(row, L"dwg")) + L" and bDeleted = 0",
             ids, L"ixDiffL", L"ixDiffL");
    insertDevices(row, 5, kDiffusers, ids, L"ixSch", schedule);
}

// The reply's values are the devices' keys themselves, so a device list of thousands of rows
// costs no seek per row.
void CDialogProjectExplorerHVAC::insertDevices(int row, int level, int deviceType,
                                               const std::vector<CString>& ids,
                                               const wchar_t* parentKey,
                                               const CString& parentValue) {
    // Devices are leaves and get no placeholder, so such a row must not be passed to beginFill.
    // They carry their id and one parent key but no drawing; GotoDevice looks the drawing up in
    // the record.
    insertChildren(row, ids.size(), level, deviceType, L"device", false, [&](size_t i, int child) {
        const CString id = formatInt(toInt(ids[i]));
        grid.SetItemText(child, 0, id);
        grid.SetItemTextByName(child, L"ixList", id);
        grid.SetItemTextByName(child, parentKey, parentValue);
    });
}

// --- Duct branches ---

void CDialogProjectExplorerHVAC::ExpandDuctLevel1(int row) {
    if (beginFill(row)) {
        if (bCalloutFirst) {
            insertChildren(row, 4, 2, kDucts, L"callout", true, [&](size_t i, int child) {
                grid.SetItemText(child, 0, kAirflows[i].text);
                // Ducts have no groups, so this column holds the airflow code instead. The deeper
                // duct queries and the Goto methods read it from here.
                grid.SetItemTextByName(child, L"ixGroup", kAirflows[i].code);
            });
        } else {
            std::vector<CString> ids;
            QueryIds(L"Select * from tblDuct where bDeleted = 0", ids, L"DRAWING", L"DRAWING");
            insertChildren(row, ids.size(), 2, kDucts, L"drawing", true, [&](size_t i, int child) {
                grid.SetItemText(child, 0, ids[i]);
                grid.SetItemTextByName(child, L"dwg", ids[i]);
            });
        }
    }
    grid.GetTreeColumn().refreshShownRows();
}

void CDialogProjectExplorerHVAC::ExpandDuctLevel2(int row) {
    if (beginFill(row)) {
        std::vector<CString> ids;
        if (bCalloutFirst) {
            const CString airflow = text(row, L"ixGroup");
            QueryIds(L"Select * from tblDuct where AIRFLOW= " + sqlText(airflow) +
                         L" and bDeleted = 0",
                     ids, L"DRAWING", L"DRAWING");
            if (ids.empty()) {
                // The message row has no drawing text, so the searches for a drawing at level 3
                // pass over it.
                int none = InsertDeviceRow(3, kDucts, row + 1);
                grid.SetItemText(none, 0, kNoneOnDrawing);
                grid.SetItemTextByName(none, L"ixGroup", airflow);
            }
            insertChildren(row, ids.size(), 3, kDucts, L"drawing", true, [&](size_t i, int child) {
                grid.SetItemText(child, 0, ids[i]);
                grid.SetItemTextByName(child, L"dwg", ids[i]);
                grid.SetItemTextByName(child, L"ixGroup", airflow);
            });
        } else {
            const CString drawing = text(row, L"dwg");
            std::vector<const Airflow*> present;
            // One query per airflow, and the answer is tested just for being empty. This lists an
            // airflow once however many ducts use it, and in the order of kAirflows.
            for (const Airflow& airflow : kAirflows) {
                QueryIds(L"Select AIRFLOW, ixDuct from tblDuct where DRAWING = " +
                             sqlText(drawing) + L" and bDeleted = 0 and AIRFLOW = " +
                             sqlText(airflow.code),
                         ids, L"AIRFLOW", L"AIRFLOW");
                if (!ids.empty()) {
                    present.push_back(&airflow);
                }
            }
            insertChildren(row, present.size(), 3, kDucts, L"callout", true,
                           [&](size_t i, int child) {
                               grid.SetItemText(child, 0, present[i]->text);
                               grid.SetItemTextByName(child, L"ixGroup", present[i]->code);
                               grid.SetItemTextByName(child, L"dwg", drawing);
                           });
        }
    }
    grid.GetTreeColumn().refreshShownRows();
}

// Ducts have no group level, so their devices hang at level 4, one level higher than those of the
// diffusers.
void CDialogProjectExplorerHVAC::ExpandDuctLevel3(int row) {
    if (!beginFill(row)) {
        return;
    }
    const CString airflow = text(row, L"ixGroup");
    std::vector<CString> ids;
    QueryIds(L"Select * from tblDuct where AIRFLOW = " + sqlText(airflow) + L" and DRAWING = " +
                 sqlText(text(row, L"dwg")) + L" and bDeleted = 0",
             ids, L"ixDuct", L"ixDuct");
    insertDevices(row, 4, kDucts, ids, L"ixGroup", airflow);
}

// --- Going to a row ---

void CDialogProjectExplorerHVAC::openRow(int row) {
    // Expanding comes first for the case that the branch was filled earlier and then closed;
    // expandRow adds rows only if it has not been filled yet.
    grid.GetTreeColumn().TreeExpand(row, true);
    expandRow(row);
}

// Finds and opens the next branch on the way down. A failed step answers -1, and scan answers -1
// for that in turn, so the Goto methods can chain these calls and test just the last result.
int CDialogProjectExplorerHVAC::openNext(int after, int level,
                                         const std::function<bool(int)>& match) {
    const int row = scan(after, level, match);
    if (row >= 0) {
        openRow(row);
    }
    return row;
}

int CDialogProjectExplorerHVAC::scan(int after, int level,
                                     const std::function<bool(int)>& match) const {
    if (after < 0) {
        return -1;
    }
    // The search runs on to the end of the grid, past the end of the branch it started in. The
    // match therefore has to compare enough keys to identify the row.
    for (int row = after + 1; row < grid.GetRowCount(); ++row) {
        if (number(row, L"level") == level && match(row)) {
            return row;
        }
    }
    return -1;
}

int CDialogProjectExplorerHVAC::headerRow(int deviceType) const {
    for (int row = 0; row < grid.GetRowCount(); ++row) {
        if (number(row, L"devType") == deviceType && text(row, L"rowType") == L"header") {
            return row;
        }
    }
    return -1;
}

void CDialogProjectExplorerHVAC::focusRow(int row) {
    grid.SetFocusCell(row, 0);
    grid.EnsureVisible(row, 0);
}

// Answers the first value of a query, or an empty text when there is none, which the callers use
// as "not found".
CString CDialogProjectExplorerHVAC::firstId(const CString& sql, const wchar_t* valueColumn,
                                            const wchar_t* secondColumn) {
    std::vector<CString> ids;
    QueryIds(sql, ids, valueColumn, secondColumn);
    return ids.empty() ? CString() : ids.front();
}

void CDialogProjectExplorerHVAC::GotoDevice(int deviceType, int id) {
    if (deviceType == kDucts) {
        GotoDuctDevice(id);
    } else if (deviceType == kDiffusers) {
        GotoDiffuserDevice(id);
    }
    grid.EnsureVisible(grid.GetFocusCell().row, 0);
}

// The id is not used: a drawing is found through sTargetDwg together with ixSch or sTargetGroup,
// so these fields must be set before Rebuild.
void CDialogProjectExplorerHVAC::GotoDrawing(int deviceType, int) {
    if (deviceType == kDucts) {
        GotoDuctDrawing();
    } else if (deviceType == kDiffusers) {
        GotoDiffuserDrawing();
    }
    grid.EnsureVisible(grid.GetFocusCell().row, 0);
}

void CDialogProjectExplorerHVAC::GotoCallout(int deviceType, int) {
    if (deviceType == kDucts) {
        GotoDuctCallout();
    } else if (deviceType == kDiffusers) {
        GotoDiffuserCallout();
    }
    grid.EnsureVisible(grid.GetFocusCell().row, 0);
}

// Each scan matches only rows of the level it looks for, so that a deeper row carrying the
// same keys is never filled as if it were the branch above it.
void CDialogProjectExplorerHVAC::GotoDiffuserDevice(int id) {
    if (id <= 0 || !pTblDiffL->Seek(id)) {
        return;
    }
    const CString schedule = formatInt(static_cast<int>(pTblDiffL->GetixDiffS()));
    const CString drawing = pTblDiffL->GetDRAWING();
    if (!pTblDiffS->Seek(pTblDiffL->GetixDiffS())) {
        return;
    }
    // The group is copied out before the tree is opened, because filling a branch moves pTblDiffS
    // to other records.
    const CString group = formatInt(static_cast<int>(pTblDiffS->GetixDiffSGroup()));
    int row = headerRow(kDiffusers);
    if (row < 0) {
        return;
    }
    ExpandDiffuserLevel1(row);
    row = openNext(row, 2, [&](int r) { return text(r, L"ixGroup") == group; });
    row = openNext(row, 3, [&](int r) {
        // At level 3 the row is a callout in one order and a drawing in the other, so a different
        // key is compared. One level deeper both keys are known and both are tested.
        return text(r, L"ixGroup") == group &&
               (bCalloutFirst ? text(r, L"ixSch") == schedule : text(r, L"dwg") == drawing);
    });
    row = openNext(row, 4, [&](int r) {
        return text(r, L"ixGroup") == group && text(r, L"ixSch") == schedule &&
               text(r, L"dwg") == drawing;
    });
    row = scan(row, 5, [&](int r) { return number(r, L"ixList") == id; });
    if (row >= 0) {
        grid.SetFocusCell(row, 0);
    }
}

// The way down is header, then airflow or drawing by sort order, then the other of the two, then
// the device. An id that is not positive or not in tblDuct leaves the focus where it is.
void CDialogProjectExplorerHVAC::GotoDuctDevice(int id) {
    if (id <= 0 || !pTblDuct->Seek(id)) {
        return;
    }
    const CString airflow = pTblDuct->GetAIRFLOW();
    const CString drawing = pTblDuct->GetDRAWING();
    int row = headerRow(kDucts);
    if (row < 0) {
        return;
    }
    ExpandDuctLevel1(row);
    row = openNext(row, 2, [&](int r) {
        return bCalloutFirst ? text(r, L"ixGroup") == airflow : text(r, L"dwg") == drawing;
    });
    row = openNext(row, 3, [&](int r) {
        return text(r, L"ixGroup") == airflow && text(r, L"dwg") == drawing;
    });
    row = scan(row, 4, [&](int r) { return number(r, L"ixList") == id; });
    if (row >= 0) {
        grid.SetFocusCell(row, 0);
    }
}

void CDialogProjectExplorerHVAC::GotoDiffuserCallout() {
    CString group;
    if (ixSch > 0 && pTblDiffS->Seek(ixSch)) {
        group = formatInt(static_cast<int>(pTblDiffS->GetixDiffSGroup()));
    }
    const CString schedule = formatInt(ixSch);
    CString drawing = sTargetDwg;
    // In drawing order a callout exists only below a drawing. If the focused row named none, the
    // first drawing that holds this schedule entry is taken.
    if (!bCalloutFirst && drawing.IsEmpty()) {
        drawing = firstId(L"Select * from tblDiffL where bDeleted = 0 and ixDiffS = " + schedule,
                          L"DRAWING", L"DRAWING");
    }
    int row = headerRow(kDiffusers);
    if (row < 0) {
        return;
    }
    // The schedule entry is not placed in any drawing, so this order has no row for it and the
    // header gets the focus instead.
    if (!bCalloutFirst && drawing.IsEmpty()) {
        focusRow(row);
        return;
    }
    if (group.IsEmpty() || ixSch <= 0) {
        return;
    }
    ExpandDiffuserLevel1(row);
    row = openNext(row, 2, [&](int r) { return text(r, L"ixGroup") == group; });
    if (!bCalloutFirst) {
        row = openNext(row, 3, [&](int r) { return text(r, L"dwg") == drawing; });
    }
    // A callout stands at level 3 when callouts come first and at level 4 when it lies below a
    // drawing.
    row = scan(row, bCalloutFirst ? 3 : 4, [&](int r) { return text(r, L"ixSch") == schedule; });
    if (row >= 0) {
        focusRow(row);
    }
}

void CDialogProjectExplorerHVAC::GotoDiffuserDrawing() {
    CString group;
    int schedule = ixSch;
    // A drawing row from the drawing-first tree names no schedule, yet in callout order it lies
    // below one. The first group in that drawing is looked up, and then the first schedule entry
    // of that group there.
    if (bCalloutFirst && ixSch < 1) {
        if (!sTargetDwg.IsEmpty()) {
            group = firstId(L"Select tblDiffSGroup.ixDiffSGroup, tblDiffSGroup.sName from "
                            L"tblDiffL, tblDiffS, tblDiffSGroup where tblDiffL.ixDiffS = "
                            L"tblDiffS.ixDiffS and tblDiffS.ixDiffSGroup = "
                            L"tblDiffSGroup.ixDiffSGroup and tblDiffL.DRAWING = " +
                                sqlText(sTargetDwg) + L" and tblDiffL.bDeleted = 0",
                            L"ixDiffSGroup", L"sName");
        }
        if (!group.IsEmpty()) {
            schedule = toInt(firstId(L"Select tblDiffL.ixDiffS, tblDiffS.CALLOUT from tblDiffL, "
                                     L"tblDiffS where tblDiffL.ixDiffS = tblDiffS.ixDiffS and "
                                     L"tblDiffS.ixDiffSGroup = " +
                                         group + L" and tblDiffL.DRAWING = " + sqlText(sTargetDwg) +
                                         L" and tblDiffL.bDeleted = 0",
                                     L"ixDiffS", L"CALLOUT"));
        }
    } else if (ixSch > 0 && pTblDiffS->Seek(ixSch)) {
        group = formatInt(static_cast<int>(pTblDiffS->GetixDiffSGroup()));
    }
    int row = headerRow(kDiffusers);
    // Without a group and a drawing name there is no path to follow, so the focus is left alone.
    if (row < 0 || group.IsEmpty() || sTargetDwg.IsEmpty()) {
        return;
    }
    ExpandDiffuserLevel1(row);
    row = openNext(row, 2, [&](int r) { return text(r, L"ixGroup") == group; });
    if (bCalloutFirst) {
        const CString scheduleText = formatInt(schedule);
        row = openNext(row, 3, [&](int r) { return text(r, L"ixSch") == scheduleText; });
    }
    row = scan(row, bCalloutFirst ? 4 : 3, [&](int r) { return text(r, L"dwg") == sTargetDwg; });
    if (row >= 0) {
        focusRow(row);
    }
}

void CDialogProjectExplorerHVAC::GotoDuctDrawing() {
    CString airflow = sTargetGroup;
    // A drawing row taken from the drawing-first tree has no airflow code. In callout order it
    // needs one as its parent, so the airflow of the first duct found in that drawing is used.
    if (bCalloutFirst && airflow.IsEmpty() && !sTargetDwg.IsEmpty()) {
        airflow = firstId(L"Select AIRFLOW, ixDuct from tblDuct where DRAWING = " +
                              sqlText(sTargetDwg) + L" and bDeleted = 0",
                          L"AIRFLOW", L"AIRFLOW");
    }
    int row = headerRow(kDucts);
    if (row < 0 || sTargetDwg.IsEmpty()) {
        return;
    }
    ExpandDuctLevel1(row);
    if (bCalloutFirst) {
        if (airflow.IsEmpty()) {
            return;
        }
        row = openNext(row, 2, [&](int r) { return text(r, L"ixGroup") == airflow; });
    }
    // The drawing is at level 3 below an airflow, or at level 2 directly below the header.
    row = scan(row, bCalloutFirst ? 3 : 2, [&](int r) { return text(r, L"dwg") == sTargetDwg; });
    if (row >= 0) {
        focusRow(row);
    }
}

void CDialogProjectExplorerHVAC::GotoDuctCallout() {
    const CString airflow = sTargetGroup;
    CString drawing = sTargetDwg;
    if (!bCalloutFirst && drawing.IsEmpty() && !airflow.IsEmpty()) {
        drawing = firstId(L"Select * from tblDuct where AIRFLOW= " + sqlText(airflow) +
                              L" and bDeleted = 0",
                          L"DRAWING", L"DRAWING");
    }
    int row = headerRow(kDucts);
    if (row < 0) {
        return;
    }
    // With callouts first an airflow code is enough to go on. With drawings first a drawing is
    // needed as well, so if the lookup above gave none, the header is focused.
    if (drawing.IsEmpty() && (!bCalloutFirst || airflow.IsEmpty())) {
        focusRow(row);
        return;
    }
    ExpandDuctLevel1(row);
    if (!bCalloutFirst) {
        row = openNext(row, 2, [&](int r) { return text(r, L"dwg") == drawing; });
    }
    row = scan(row, bCalloutFirst ? 2 : 3, [&](int r) { return text(r, L"ixGroup") == airflow; });
    if (row >= 0) {
        focusRow(row);
    }
}

// --- The LISP function ---

int lispProjectExplorer() {
    resbuf* args = acedGetArgs();
    resbuf* cursor = args;
    long ixList = 0, devType = 0;
    CString text;
    if (!lispReadInt(cursor, ixList) || !lispReadInt(cursor, devType) ||
        !lispReadString(cursor, text)) {
        acutRelRb(args);
        return kLispWrongType;
    }
    CString targetRowType = ixList > 0 ? L"device" : L"callout";
    CDBConnection* connection = nullptr;
    CDBConnection* own = nullptr;
    CString path;
    // With a path the function opens a connection of its own and must close it; otherwise it
    // borrows that of the current document. The pointer own stays null in the second case and
    // tells the two apart at the end.
    if (cursor && lispReadString(cursor, path)) {
        own = new CDBConnection();
        VARIANT_BOOL locked = 0;
        if (!own->TryOpenDatabase(path, locked)) {
            delete own;
            acutRelRb(args);
            return 0;
        }
        // A database opened as read-only is not shown: the user gets a message and LISP gets no
        // result list.
        if (locked) {
            delete own;
            MessageBox(nullptr, L"Database is read-only. Cannot be viewed at this time.",
                       L"Velloran", MB_OK | MB_ICONEXCLAMATION);
            acutRelRb(args);
            return 0;
        }
        connection = own;
    } else {
        hvacAppData* app = getAppData();
        if (app && app->getCurrentDocData()) {
            app->getCurrentDocData()->connect(true);
        }
        connection = app ? app->getCurrentConnection() : nullptr;
        if (!connection) {
            acutRelRb(args);
            return 0;
        }
    }
    int code = 0;
    {
        CAcModuleResourceOverride resources;
        CDialogProjectExplorerHVAC dialog(text, nullptr);
        int list = static_cast<int>(ixList), type = static_cast<int>(devType);
        // The same dialog object is shown again after each query, so the schedule, drawing and
        // sort order it holds survive. The records are made anew in each round, and the last
        // selection becomes the next target.
        for (;;) {
            dialog.SetConnection(connection);
            dialog.SetDevType(type);
            dialog.SetIxList(list);
            dialog.SetTargetRowType(targetRowType);
            code = checkDialogCreated(static_cast<int>(dialog.DoModal()));
            const int schedule = dialog.GetIxSch();
            list = dialog.GetIxList();
            type = dialog.GetDevType();
            targetRowType = list > 0 ? L"device" : L"callout";
            if (code == kExplorerQuery) {
                invokeWithIds(L"projectExplorer-query-HVAC", list, type);
            } else if (code == kExplorerQuerySchedule) {
                // For device type 10 the call is left out and the dialog simply opens again.
                if (type != 10) {
                    invokeWithIds(L"projectExplorer-querySchedule-HVAC", schedule, type);
                }
            } else {
                // Any other code ends the loop, Find included: finding the device is left to the
                // LISP caller, which sees the code under "state".
                break;
            }
        }
        resbuf *head = nullptr, *tail = nullptr;
        lispListBegin(head, tail);
        lispListAddPairLong(L"state", code, tail);
        lispListAddPairLong(L"ixL", list, tail);
        lispListAddPairLong(L"devType", type, tail);
        lispListReturn(head, tail);
        // The records use the connection, so they are released before it is closed below.
        dialog.DeleteRecords();
    }
    if (own) {
        own->Close();
        delete own;
    }
    acutRelRb(args);
    return 0;
}
