/*
 * The tree arrives as a result-buffer list, is changed on screen by dragging, and is written back
 * as a list when a saving button is pressed. LISP calls carry the caret item's id; an editor's
 * reply replaces both the stored list and the tree on screen. The stored list must outlive each
 * run of the dialog, because initTreeDialog fills the tree from it whenever the dialog opens.
 * runRoomTreeDialog drives the loop that reopens the dialog after a room was asked for.
 */
#include "dialogs/RoomTreeDialog.h"

#include "ed/aced.h"
#include "lisp/adslib.h"
#include "shell/errorReports.h"
#include "shell/hvacUtilities.h"
#include "shell/lispArgs.h"
#include "shell/lispTree.h"
#include "shell/productLisp.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr UINT kIconGroup = 109;

// A reply that holds no tree: nothing, or nil. An empty tree cannot be told from a failed
// editor, so it never replaces the tree the user sees.
bool holdsNoTree(const resbuf* list) {
    return !list || (list->restype == RTNIL && !list->rbnext);
}

} // namespace

CRoomTreeDialog::CRoomTreeDialog(UINT templateId, UINT treeId, const wchar_t* lispPrefix,
                                 CWnd* parent)
    : CAcUiDialog(templateId, parent), m_treeId(treeId), m_prefix(lispPrefix) {}

// Setting a null list releases an owned one; a borrowed list stays with whoever lent it.
CRoomTreeDialog::~CRoomTreeDialog() {
    SetTreeList(nullptr, false);
}

void CRoomTreeDialog::SetTreeList(resbuf* list, bool owned) {
    // The pointer comparison keeps a list that is set again from being released while it is still
    // in use.
    if (bOwnsTreeList && pTreeList != list) {
        acutRelRb(pTreeList);
    }
    pTreeList = list;
    bOwnsTreeList = owned;
}

void CRoomTreeDialog::DoDataExchange(CDataExchange* exchange) {
    CAcUiDialog::DoDataExchange(exchange);
    DDX_Control(exchange, static_cast<int>(m_treeId), ctlTree);
}

void CRoomTreeDialog::initTreeDialog(const wchar_t* dialogName,
                                     std::vector<DialogResizeRule> rules) {
    SetDialogName(dialogName);
    SetIcon(AfxLoadIcon(kIconGroup), TRUE);
    // The base call runs the data exchange that binds ctlTree to its window, so the tree can be
    // filled only after it.
    CAcUiDialog::OnInitDialog();
    setResizeRules(std::move(rules));
    FillTree(pTreeList, 0);
    ctlTree.AddDragEventListener(this);
    ctlTree.SetFocus();
}

void CRoomTreeDialog::OnDestroy() {
    CAcUiDialog::OnOK();
    CAcUiDialog::OnDestroy();
}

void CRoomTreeDialog::FillTree(resbuf* list, long selectId) {
    ctlTree.SetRedraw(FALSE);
    // One item stays while the tree is emptied, which keeps its scroll position.
    HTREEITEM dummy = nullptr;
    if (ctlTree.GetCount() > 0) {
        dummy = ctlTree.InsertItem(L"dummy", TVI_ROOT, TVI_FIRST);
        // Deleting an item takes its children along, so the row after the dummy is asked for
        // afresh on each turn until none follows.
        while (HTREEITEM next = ctlTree.GetNextItem(dummy, TVGN_NEXTVISIBLE)) {
            ctlTree.DeleteItem(next);
        }
    }
    resbuf* cursor = list;
    fillTreeFromList(&ctlTree, cursor, nullptr);
    if (dummy) {
        ctlTree.DeleteItem(dummy);
    }
    ctlTree.ClearSelection();
    for (HTREEITEM item = ctlTree.GetRootItem(); item; item = ctlTree.GetNextVisibleItem(item)) {
        // The item data is cut back to 32 bits to recover the sign, since rooms carry negative
        // ids: 0xFFFFFFFB reads as -5. Without a match the selection stays empty.
        if (static_cast<int32_t>(ctlTree.GetItemData(item)) == selectId) {
            ctlTree.SelectItem(item);
            ctlTree.AddToSelection(item);
            break;
        }
    }
    ctlTree.SetRedraw(TRUE);
}

void CRoomTreeDialog::SaveTree() {
    resbuf* tail = nullptr;
    resbuf* list = treeToList(&ctlTree, nullptr, tail);
    resbuf* request = acutBuildList(RTSTR, static_cast<const wchar_t*>(lispName(L"-saveTree")), 0);
    // Chaining the tree behind the name node makes a single argument list: the function name, then
    // the tree.
    request->rbnext = list;
    ProductLispCall call(request); // the reply is released unread
}

// Answers for the caret item alone, whatever else is selected; 0 stands for no caret.
long CRoomTreeDialog::GetSelectedItemData() const {
    HTREEITEM caret = ctlTree.GetSelectedItem();
    return caret ? static_cast<int32_t>(ctlTree.GetItemData(caret)) : 0;
}

bool CRoomTreeDialog::InvokeLisp(const CString& name, resbuf*& reply) {
    // Cleared first, so that a call that sets no reply leaves the caller a null pointer rather
    // than a stale one.
    reply = nullptr;
    resbuf* request = acutBuildList(RTSTR, static_cast<const wchar_t*>(name), RTLONG,
                                    static_cast<int32_t>(GetSelectedItemData()), 0);
    const int status = acedInvoke(request, &reply);
    acutRelRb(request);
    return status == RTNORM;
}

void CRoomTreeDialog::CallLisp(const CString& name) {
    resbuf* reply = nullptr;
    InvokeLisp(name, reply);
    acutRelRb(reply);
}

void CRoomTreeDialog::EditAndRefresh(const CString& name) {
    resbuf* reply = nullptr;
    if (InvokeLisp(name, reply)) {
        // rest walks ahead while reply keeps the head, which is what must be released or stored.
        // With a reply of 7 and a tree, id becomes 7 and rest stands at the tree; with 7 and a
        // lone nil, the reply is released and the old tree stays.
        resbuf* rest = reply;
        long id = 0;
        if (!lispReadInt(rest, id)) {
            id = 0;
        }
        if (holdsNoTree(rest)) {
            acutRelRb(reply);
        } else {
            // The whole reply is kept, so the tree list inside it lives as long as the dialog's.
            SetTreeList(reply, true);
            FillTree(rest, id);
        }
    } else {
        acutRelRb(reply);
    }
    ctlTree.SetFocus();
}

void CRoomTreeDialog::onSavingButton(UINT id, std::function<void()> action) {
    onCommand(id, BN_CLICKED, [this, action = std::move(action)] {
        // Saving comes first so that the LISP program already knows the user's drags when the
        // action calls it.
        SaveTree();
        action();
    });
}

bool CRoomTreeDialog::selectionHas(HTREEITEM item) const {
    const std::vector<HTREEITEM> selection = ctlTree.GetSelection();
    return std::find(selection.begin(), selection.end(), item) != selection.end();
}

bool CRoomTreeDialog::selectionHoldsAncestorOf(HTREEITEM item) const {
    // The walk starts at the parent, so a selected item does not count as its own ancestor.
    for (HTREEITEM up = ctlTree.GetParentItem(item); up; up = ctlTree.GetParentItem(up)) {
        if (selectionHas(up)) {
            return true;
        }
    }
    return false;
}

int CRoomTreeDialog::OnDragOver(int x, int y) {
    HTREEITEM item = ctlTree.HitTest(CPoint(x, y));
    if (!IsValidDropTarget(item)) {
        ctlTree.SelectDropTarget(nullptr);
    }
    return 0;
}

void CRoomTreeDialog::OnDrop(int, int, HTREEITEM target) {
    if (!IsValidDropTarget(target)) {
        return;
    }
    // Items dropped on a room go to the room's zone or floor.
    if (static_cast<int32_t>(ctlTree.GetItemData(target)) < 0) {
        target = ctlTree.GetParentItem(target);
    }
    // The handles are copied before the selection is cleared, as the loop still needs them.
    const std::vector<HTREEITEM> dragged = ctlTree.GetSelection();
    ctlTree.ClearSelection();
    bool first = true;
    for (HTREEITEM item : dragged) {
        HTREEITEM copy = copyTreeItem(&ctlTree, item, target);
        if (!copy) {
            continue; // not copied: the original stays where it is
        }
        // A move is a copy followed by deleting the original, so the old handle is dead from here
        // on and the selection is rebuilt from the copies. The first copy also becomes the caret.
        ctlTree.DeleteItem(item);
        if (first) {
            ctlTree.SelectItem(copy);
            first = false;
        }
        ctlTree.AddToSelection(copy);
    }
    ctlTree.Expand(target, TVE_EXPAND);
}

int runRoomTreeDialog(CRoomTreeDialog& dialog, resbuf* arguments) {
    // The first list belongs to the caller and is only borrowed; lists answered by the create call
    // below become the dialog's own.
    dialog.SetTreeList(arguments, false);
    while (checkDialogCreated(static_cast<int>(dialog.DoModal())) == kTreeDialogCreateRoom) {
        resbuf* reply = nullptr;
        resbuf* request = acutBuildList(
            RTSTR, static_cast<const wchar_t*>(CString(dialog.lispPrefix()) + L"-createRoom"), 0);
        if (acedInvoke(request, &reply) == RTNORM && !holdsNoTree(reply)) {
            dialog.SetTreeList(reply, true);
        } else {
            // Without a new tree the dialog keeps the list it had and reopens on it.
            acutRelRb(reply);
        }
        acutRelRb(request);
    }
    acedRetT();
    return 0;
}
