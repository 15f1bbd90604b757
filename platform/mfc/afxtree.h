// Stands in for MFC's tree control as a model: items with text, data, images and state bits,
// laid out in rows (one per visible item, indented by level) so that hit tests and item
// rectangles answer as on screen, without pixels. Item clicks of the native control select
// the item (or expand it on its button) and notify NM_CLICK. A handle is a number that is never
// reused, looked up on every call, so a null, stale or foreign handle is ignored (the call fails or
// answers null / 0) and never reaches freed memory.
#pragma once

#include "mfc/afxgdi.h"
#include "mfc/afxstr.h"
#include "mfc/afxtypes.h"
#include "mfc/afxwin.h"

#include <unordered_map>

struct _TREEITEM;
typedef _TREEITEM* HTREEITEM;

// Insertion places and the root, as the original's reserved handle values.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD)))

// GetNextItem relations.
constexpr UINT TVGN_ROOT = 0x0;
constexpr UINT TVGN_NEXT = 0x1;
constexpr UINT TVGN_PREVIOUS = 0x2;
constexpr UINT TVGN_PARENT = 0x3;
constexpr UINT TVGN_CHILD = 0x4;
constexpr UINT TVGN_FIRSTVISIBLE = 0x5;
constexpr UINT TVGN_NEXTVISIBLE = 0x6;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x7;
constexpr UINT TVGN_DROPHILITE = 0x8;
constexpr UINT TVGN_CARET = 0x9;
constexpr UINT TVGN_LASTVISIBLE = 0xA;

// Item state bits.
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_CUT = 0x0004;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;

// Hit test answers.
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;

// Image list kinds.
constexpr int TVSIL_NORMAL = 0;
constexpr int TVSIL_STATE = 2;

// Notifications.
constexpr int TVN_FIRST = -400;
constexpr int TVN_SELCHANGED = TVN_FIRST - 51;

// The layout of rows: their height, the indent per level, the width of an icon.
constexpr int kTreeRowHeight = 18;
constexpr int kTreeIndent = 19;
constexpr int kTreeIconSize = 16;

// Expand actions.
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;
constexpr UINT TVE_COLLAPSERESET = 0x8000;

class CTreeCtrl : public CWnd {
public:
    CTreeCtrl() { m_className = L"SysTreeView32"; }
    CTreeCtrl(const CTreeCtrl&) = delete;
    CTreeCtrl& operator=(const CTreeCtrl&) = delete;

    // A null parent or TVI_ROOT inserts at the top level. after is TVI_FIRST, TVI_LAST,
    // TVI_SORT (by text, ignoring case) or a child of parent; a handle that is not one of
    // parent's children inserts last. Null when parent is not an item of this tree.
    HTREEITEM InsertItem(const wchar_t* text, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(const wchar_t* text, int image, int selectedImage,
                         HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    // Deletes the item with its subtree; TVI_ROOT deletes everything.
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();

    UINT GetCount() const { return static_cast<UINT>(m_items.size()); }
    BOOL ItemHasChildren(HTREEITEM item) const;

    HTREEITEM GetRootItem() const { return toHandle(m_firstRoot); }
    // A null item or TVI_ROOT stands for the root: its first child is the first top item.
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    // An item is visible when all its ancestors are expanded.
    HTREEITEM GetFirstVisibleItem() const { return GetRootItem(); }
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const;
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const { return toHandle(m_selected); }
    HTREEITEM GetDropHilightItem() const { return toHandle(m_dropTarget); }
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;

    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, const wchar_t* text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    // TVIS_SELECTED here only shows the item selected, as on Windows (several items can):
    // the caret item stays where it is. TVIS_DROPHILITED follows SelectDropTarget.
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);

    // Expanding needs children; collapsing always succeeds on a valid item.
    BOOL Expand(HTREEITEM item, UINT code);
    // Selects the item (null: nothing) and expands its ancestors so that it is visible.
    BOOL SelectItem(HTREEITEM item);
    BOOL SelectDropTarget(HTREEITEM item);
    BOOL Select(HTREEITEM item, UINT code);
    BOOL EnsureVisible(HTREEITEM item);
    // Sorts the children of item (TVI_ROOT or null: the top items) by text, ignoring case.
    BOOL SortChildren(HTREEITEM item);
    // True when item is a live item of this tree.
    bool isItem(HTREEITEM item) const { return find(item) != nullptr; }

    // The item under a point of the client area, with where on it (TVHT_...).
    HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;
    // The item's row (textOnly: its text's box); false when the item is not shown.
    BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const;
    CImageList* SetImageList(CImageList* images, int kind);
    CImageList* GetImageList(int kind) const;
    // The item whose path of texts from the top ("Zone 1>Room A") is given; null when none.
    HTREEITEM itemAtPath(const CString& path) const;
    CString itemPath(HTREEITEM item) const;

    bool PerformAction(const UiAction& action, CString& error) override;
    void DrawPicture(UiPicture& picture, CPoint origin) const override;

protected:
    // The native control's mouse handling: a click selects the item or toggles its
    // button, then NM_CLICK goes to the parent; a double click toggles the item.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    typedef uintptr_t ItemId;
    int levelOf(ItemId id) const;
    // The rows shown, top to bottom.
    std::vector<ItemId> shownItems() const;
    bool pointOf(const UiAction& action, const CString& target, CPoint& point,
                 CString& error) const;
    CImageList* m_normalImages = nullptr;
    CImageList* m_stateImages = nullptr;

    struct Item {
        CString text;
        DWORD_PTR data = 0;
        int image = 0;
        int selectedImage = 0;
        UINT state = 0;
        ItemId parent = 0;
        ItemId firstChild = 0;
        ItemId lastChild = 0;
        ItemId prev = 0;
        ItemId next = 0;
    };

    static HTREEITEM toHandle(ItemId id) { return id ? reinterpret_cast<HTREEITEM>(id) : nullptr; }
    static bool isRoot(HTREEITEM item) { return !item || item == TVI_ROOT; }
    const Item* find(HTREEITEM item) const;
    Item* find(HTREEITEM item);
    ItemId& firstChildOf(ItemId parent) {
        return parent ? m_items.at(parent).firstChild : m_firstRoot;
    }
    ItemId& lastChildOf(ItemId parent) {
        return parent ? m_items.at(parent).lastChild : m_lastRoot;
    }
    ItemId firstChildOf(ItemId parent) const {
        return parent ? m_items.at(parent).firstChild : m_firstRoot;
    }
    void link(ItemId id, ItemId parent, ItemId after);
    void unlink(ItemId id);
    void erase(ItemId id);
    ItemId lastVisibleDescendant(ItemId id) const;
    bool isVisible(ItemId id) const;

    std::unordered_map<ItemId, Item> m_items;
    ItemId m_firstRoot = 0;
    ItemId m_lastRoot = 0;
    ItemId m_selected = 0;
    ItemId m_dropTarget = 0;
};
