// What the Zone Tree and Floor Tree dialogs share: a tree of rooms under zones or floors that
// comes from the LISP program as a tree list, is rearranged by dragging and goes back to it
// (through "<prefix>-saveTree") before every button action. The dialog keeps no data of its
// own and touches neither the drawing nor the project database; the twins differ in their
// template, their buttons and which drops they accept.
#pragma once

#include "dialogs/DragDropTreeCtrl.h"
#include "lisp/adsdef.h"
#include "mfc/afxdialog.h"

// The end code with which a tree dialog asks its LISP body for a new room.
constexpr int kTreeDialogCreateRoom = 100;

class CRoomTreeDialog : public CAcUiDialog, public CDragEventListener {
public:
    // lispPrefix: "qv_hvac-zoneTree" or "qv_hvac-floorTree".
    CRoomTreeDialog(UINT templateId, UINT treeId, const wchar_t* lispPrefix, CWnd* parent);
    ~CRoomTreeDialog() override;

    // Releases the current list when it is owned, then keeps the new one and its ownership.
    void SetTreeList(resbuf* list, bool owned);
    resbuf* treeList() const { return pTreeList; }
    CDragDropTreeCtrl& tree() { return ctlTree; }
    const CString& lispPrefix() const { return m_prefix; }

    // Rebuilds the tree from a tree list and selects the first item (in display order) whose
    // data is selectId.
    void FillTree(resbuf* list, long selectId);
    // Sends the whole tree to "<prefix>-saveTree".
    void SaveTree();
    long GetSelectedItemData() const;
    // Invokes (name caretData); true when the call answered normally. The reply is the
    // caller's to release.
    bool InvokeLisp(const CString& name, resbuf*& reply);
    void CallLisp(const CString& name);
    // Runs an editor of the LISP program and rebuilds the tree from its reply (an id, then
    // the new tree list); a failed call or a reply without a tree leaves the tree as it was.
    void EditAndRefresh(const CString& name);
    // Whether the selection may be dropped on the item; the twins' rules differ.
    virtual bool IsValidDropTarget(HTREEITEM target) = 0;

    int OnDragOver(int x, int y) override;
    void OnDrop(int x, int y, HTREEITEM target) override;
    void OnBeginDrag() override {}

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    // Sets the dialog name, icon and resize rules, then fills the tree.
    void initTreeDialog(const wchar_t* dialogName, std::vector<DialogResizeRule> rules);
    void OnDestroy() override;
    // A button that saves the tree first, then acts.
    void onSavingButton(UINT id, std::function<void()> action);
    CString lispName(const wchar_t* suffix) const { return m_prefix + suffix; }

    bool selectionHas(HTREEITEM item) const;
    bool selectionHoldsAncestorOf(HTREEITEM item) const;

private:
    resbuf* pTreeList = nullptr;
    bool bOwnsTreeList = false;
    CDragDropTreeCtrl ctlTree;
    UINT m_treeId;
    CString m_prefix;
};

// The LISP body shared by qv_hvac-zoneTree and qv_hvac-floorTree: the argument list is the
// first tree list; the dialog reopens after each Create Room with the tree that
// "<prefix>-createRoom" answers. The result is T whatever the outcome.
int runRoomTreeDialog(CRoomTreeDialog& dialog, resbuf* arguments);
