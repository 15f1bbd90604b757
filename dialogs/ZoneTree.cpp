/*
 * Supplies what is particular to the zone variant of the room tree: its template, its button
 * actions, its resize rules and its drop rule. The constructor registers the template and wires
 * the buttons before the dialog is run; OnInitDialog then hands over to the shared set-up. Actions
 * either call LISP and stay in the dialog, or end it with a code that runRoomTreeDialog acts on.
 * Cancel is not wired here, so it gets no save from this class.
 */
#include "dialogs/ZoneTree.h"

#include "lisp/adslib.h"
#include "shell/hvacUtilities.h"

namespace {

constexpr UINT IDC_EDIT = 3;
constexpr UINT IDC_VIEW_LOAD = 5;
constexpr UINT IDC_EDIT_ZONES = 6;
constexpr UINT IDC_EDIT_ROOMS = 7;
constexpr UINT IDC_CREATE_ROOM = 8;

// Returns the LISP prefix so that it can stand as an argument to the base constructor. That way
// the template is registered before the base class is built with its id. A template that is
// already registered is left as it is.
const wchar_t* zoneTreeTemplate() {
    if (findDialogTemplate(IDD_ZONE_TREE)) {
        return L"qv_hvac-zoneTree";
    }
    DialogTemplate dialog;
    dialog.id = IDD_ZONE_TREE;
    dialog.caption = L"Zone Tree";
    dialog.size = CSize(360, 330);
    dialog.controls = {
        {IDC_ZONE_TREE, L"IDC_TREE", DialogControlKind::kCustom, L"", CRect(10, 10, 230, 320), 0,
         L"SysTreeView32"},
        {IDC_EDIT, L"IDC_EDIT", DialogControlKind::kPushButton, L"&Edit. . .",
         CRect(240, 10, 350, 34), 0, L""},
        {IDC_VIEW_LOAD, L"IDC_VIEW_LOAD", DialogControlKind::kPushButton, L"&View Load. . .",
         CRect(240, 40, 350, 64), 0, L""},
        {IDC_EDIT_ZONES, L"IDC_EDIT_ZONES", DialogControlKind::kPushButton, L"Edit &Zones. . .",
         CRect(240, 110, 350, 134), 0, L""},
        {IDC_EDIT_ROOMS, L"IDC_EDIT_ROOMS", DialogControlKind::kPushButton, L"Edit &Rooms. . .",
         CRect(240, 140, 350, 164), 0, L""},
        {IDC_CREATE_ROOM, L"IDC_CREATE_ROOM", DialogControlKind::kPushButton, L"&Create Room. . .",
         CRect(240, 170, 350, 194), 0, L""},
        {IDOK, L"IDOK", DialogControlKind::kDefPushButton, L"&OK", CRect(240, 266, 350, 290), 0,
         L""},
        {IDCANCEL, L"IDCANCEL", DialogControlKind::kPushButton, L"&Cancel",
         CRect(240, 296, 350, 320), 0, L""},
    };
    registerDialogTemplate(dialog);
    return L"qv_hvac-zoneTree";
}

} // namespace

CZoneTree::CZoneTree(CWnd* parent)
    : CRoomTreeDialog(IDD_ZONE_TREE, IDC_ZONE_TREE, zoneTreeTemplate(), parent) {
    onSavingButton(IDC_EDIT, [this] { EditAndRefresh(lispName(L"-edit")); });
    onSavingButton(IDC_VIEW_LOAD, [this] {
        CallLisp(lispName(L"-view"));
        tree().SetFocus();
    });
    onSavingButton(IDC_EDIT_ZONES, [this] { EditAndRefresh(lispName(L"-editZones")); });
    onSavingButton(IDC_EDIT_ROOMS, [this] {
        if (isRoomTableEmpty()) {
            // With no rooms to edit, the click is passed on to Create Room. That handler saves the
            // tree again and then closes the dialog with the create-room code.
            SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CREATE_ROOM, BN_CLICKED), 0);
        } else {
            EditAndRefresh(lispName(L"-editRooms"));
        }
    });
    // This end code makes runRoomTreeDialog ask LISP for a room and open the dialog again; any
    // other code ends its loop.
    onSavingButton(IDC_CREATE_ROOM, [this] { EndDialog(kTreeDialogCreateRoom); });
    onSavingButton(IDOK, [this] { CAcUiDialog::OnOK(); });
}

BOOL CZoneTree::OnInitDialog() {
    initTreeDialog(L"qv_hvac:ZoneTree", {
                                            {IDC_ZONE_TREE, kResizeGrowX, 100},
                                            {IDC_ZONE_TREE, kResizeGrowY, 100},
                                            {IDOK, kResizeMoveX, 50},
                                            {IDOK, kResizeMoveY, 100},
                                            {IDCANCEL, kResizeMoveX, 50},
                                            {IDCANCEL, kResizeMoveY, 100},
                                            {IDC_EDIT, kResizeMoveX, 100},
                                            {IDC_VIEW_LOAD, kResizeMoveX, 100},
                                            {IDC_EDIT_ZONES, kResizeMoveX, 100},
                                            {IDC_EDIT_ZONES, kResizeMoveY, 50},
                                            {IDC_EDIT_ROOMS, kResizeMoveX, 100},
                                            {IDC_EDIT_ROOMS, kResizeMoveY, 50},
                                            {IDC_CREATE_ROOM, kResizeMoveX, 100},
                                            {IDC_CREATE_ROOM, kResizeMoveY, 50},
                                        });
    return TRUE;
}

// Serves both the drag feedback and the drop itself, so the two agree on what is allowed.
bool CZoneTree::IsValidDropTarget(HTREEITEM target) {
    CDragDropTreeCtrl& ctl = tree();
    const std::vector<HTREEITEM> selection = ctl.GetSelection();
    if (!target || selection.empty()) {
        return false;
    }
    // Dropping on the parent of the first selected item would move it nowhere, and a selected item
    // cannot receive itself.
    if (target == ctl.GetParentItem(selection.front()) || selectionHas(target)) {
        return false;
    }
    if (static_cast<int32_t>(ctl.GetItemData(target)) < 0) {
        // A room stands for the zone that holds it. Over room -7 in zone 3 the rules are applied
        // to zone 3, so dragging another room of zone 3 there is refused. A room without a parent
        // passes null and is refused as well.
        return IsValidDropTarget(ctl.GetParentItem(target));
    }
    // A target below a selected item would be copied into its own branch and then deleted with the
    // original: zone 3 cannot go into zone 5 if zone 5 lies under zone 3. The first top-level item
    // takes no drops either.
    return !selectionHoldsAncestorOf(target) && target != ctl.GetRootItem();
}

int lispZoneTree() {
    resbuf* arguments = acedGetArgs();
    {
        // The inner block destroys the dialog, which may still hold the borrowed argument list,
        // before that list is released.
        CAcModuleResourceOverride resources;
        CZoneTree dialog;
        runRoomTreeDialog(dialog, arguments);
    }
    acutRelRb(arguments);
    return 0;
}
