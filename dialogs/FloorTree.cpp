/*
 * Shows a tree in which rooms can be dragged from floor to floor, with buttons that hand over to
 * Lisp functions for editing. The Lisp entry point collects its arguments, runs the dialog through
 * the shared room tree code and frees the arguments afterwards. The constructor registers the
 * dialog's layout if it is not there yet and binds each button to a closure. Some closures call
 * Lisp and refresh the tree in place, while others close the dialog with a result code. During a
 * drag the drop test reads the sign of each item's data to tell floors from rooms.
 */
#include "dialogs/FloorTree.h"

#include "lisp/adslib.h"
#include "shell/hvacUtilities.h"

#include <algorithm>

namespace {

constexpr UINT IDC_EDIT = 3;
constexpr UINT IDC_EDIT_FLOORS = 4;
constexpr UINT IDC_EDIT_ROOMS = 5;
constexpr UINT IDC_CREATE_ROOM = 8;

// Registers the layout on the first call only; later calls find the id and go straight to the
// name. The constructor calls this while building its base class, so the template exists before
// the base receives its name.
const wchar_t* floorTreeTemplate() {
    if (!findDialogTemplate(IDD_FLOOR_TREE)) {
        DialogTemplate dialog;
        dialog.id = IDD_FLOOR_TREE;
        dialog.caption = L"Floor Tree";
        dialog.size = CSize(360, 330);
        dialog.controls = {
            {IDC_FLOOR_TREE, L"IDC_TREE", DialogControlKind::kCustom, L"", CRect(10, 10, 230, 320),
             0, L"SysTreeView32"},
            {IDC_EDIT, L"IDC_EDIT", DialogControlKind::kPushButton, L"&Edit. . .",
             CRect(240, 10, 350, 34), 0, L""},
            {IDC_EDIT_FLOORS, L"IDC_EDIT_FLOORS", DialogControlKind::kPushButton,
             L"Edit &Floors. . .", CRect(240, 110, 350, 134), 0, L""},
            {IDC_EDIT_ROOMS, L"IDC_EDIT_ROOMS", DialogControlKind::kPushButton, L"Edit &Rooms. . .",
             CRect(240, 140, 350, 164), 0, L""},
            {IDC_CREATE_ROOM, L"IDC_CREATE_ROOM", DialogControlKind::kPushButton,
             L"&Create Room. . .", CRect(240, 170, 350, 194), 0, L""},
            {IDOK, L"IDOK", DialogControlKind::kDefPushButton, L"&OK", CRect(240, 266, 350, 290), 0,
             L""},
            {IDCANCEL, L"IDCANCEL", DialogControlKind::kPushButton, L"&Cancel",
             CRect(240, 296, 350, 320), 0, L""},
        };
        registerDialogTemplate(dialog);
    }
    return L"qv_hvac-floorTree";
}

} // namespace

CFloorTree::CFloorTree(CWnd* parent)
    : CRoomTreeDialog(IDD_FLOOR_TREE, IDC_FLOOR_TREE, floorTreeTemplate(), parent) {
    onSavingButton(IDC_EDIT, [this] { EditAndRefresh(lispName(L"-edit")); });
    onSavingButton(IDC_EDIT_FLOORS, [this] { EditAndRefresh(lispName(L"-editFloors")); });
    onSavingButton(IDC_EDIT_ROOMS, [this] {
        // The tree was saved once already: no second save before the room is made.
        if (isRoomTableEmpty()) {
            EndDialog(kTreeDialogCreateRoom);
        } else {
            EditAndRefresh(lispName(L"-editRooms"));
        }
    });
    onSavingButton(IDC_CREATE_ROOM, [this] { EndDialog(kTreeDialogCreateRoom); });
    // The qualified name calls that class's OnOK directly, without virtual dispatch.
    onSavingButton(IDOK, [this] { CAcUiDialog::OnOK(); });
}

BOOL CFloorTree::OnInitDialog() {
    // The host keeps this dialog's place under the electrical module's name.
    initTreeDialog(L"qv_elec:FloorTree", {
                                             {IDC_FLOOR_TREE, kResizeGrowX, 100},
                                             {IDC_FLOOR_TREE, kResizeGrowY, 100},
                                             {IDOK, kResizeMoveX, 50},
                                             {IDOK, kResizeMoveY, 100},
                                             {IDCANCEL, kResizeMoveX, 50},
                                             {IDCANCEL, kResizeMoveY, 100},
                                             {IDC_EDIT, kResizeMoveX, 100},
                                             {IDC_EDIT_FLOORS, kResizeMoveX, 100},
                                             {IDC_EDIT_FLOORS, kResizeMoveY, 50},
                                             {IDC_EDIT_ROOMS, kResizeMoveX, 100},
                                             {IDC_EDIT_ROOMS, kResizeMoveY, 50},
                                             {IDC_CREATE_ROOM, kResizeMoveX, 100},
                                             {IDC_CREATE_ROOM, kResizeMoveY, 50},
                                         });
    return TRUE;
}

// Item data above zero marks a floor and below zero a room. A room as target stands for its
// parent, so dropping room -7 on room -9 is judged as a drop on the floor that holds -9. The climb
// ends with a refusal at the root or at a null parent.
bool CFloorTree::IsValidDropTarget(HTREEITEM target) {
    CDragDropTreeCtrl& ctl = tree();
    const std::vector<HTREEITEM> selection = ctl.GetSelection();
    if (!target || selection.empty() || target == ctl.GetRootItem()) {
        return false;
    }
    // Floors never move.
    if (std::any_of(selection.begin(), selection.end(), [&](HTREEITEM item) {
            return static_cast<int32_t>(ctl.GetItemData(item)) > 0;
        })) {
        return false;
    }
    // Looking at the first selected item is enough, because the control keeps a selection among
    // the children of one parent. A drop on a sibling also fails: it climbs to the shared parent
    // and is caught here.
    if (target == ctl.GetParentItem(selection.front()) || selectionHas(target) ||
        selectionHoldsAncestorOf(target)) {
        return false;
    }
    if (static_cast<int32_t>(ctl.GetItemData(target)) < 0) {
        return IsValidDropTarget(ctl.GetParentItem(target));
    }
    return true;
}

int lispFloorTree() {
    // The arguments must outlive the dialog run that reads them, so they are released only after
    // the inner block. Leaving that block destroys the dialog first and the resource override
    // second.
    resbuf* arguments = acedGetArgs();
    {
        CAcModuleResourceOverride resources;
        CFloorTree dialog;
        runRoomTreeDialog(dialog, arguments);
    }
    acutRelRb(arguments);
    return 0;
}
