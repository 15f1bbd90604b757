#include "mfc/afxtree.h"

#include <algorithm>
#include <vector>

namespace {

// Process-wide, so a handle of one tree is never an item of another, and never reused.
uintptr_t nextItemId = 1;

} // namespace

const CTreeCtrl::Item* CTreeCtrl::find(HTREEITEM item) const {
    auto it = m_items.find(reinterpret_cast<ItemId>(item));
    return it == m_items.end() ? nullptr : &it->second;
}

CTreeCtrl::Item* CTreeCtrl::find(HTREEITEM item) {
    auto it = m_items.find(reinterpret_cast<ItemId>(item));
    return it == m_items.end() ? nullptr : &it->second;
}

void CTreeCtrl::link(ItemId id, ItemId parent, ItemId after) {
    Item& item = m_items.at(id);
    item.parent = parent;
    item.prev = after;
    item.next = after ? m_items.at(after).next : firstChildOf(parent);
    (after ? m_items.at(after).next : firstChildOf(parent)) = id;
    (item.next ? m_items.at(item.next).prev : lastChildOf(parent)) = id;
}

void CTreeCtrl::unlink(ItemId id) {
    Item& item = m_items.at(id);
    (item.prev ? m_items.at(item.prev).next : firstChildOf(item.parent)) = item.next;
    (item.next ? m_items.at(item.next).prev : lastChildOf(item.parent)) = item.prev;
    item.prev = item.next = 0;
}

HTREEITEM CTreeCtrl::InsertItem(const wchar_t* text, HTREEITEM parent, HTREEITEM after) {
    return InsertItem(text, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(const wchar_t* text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM after) {
    ItemId parentId = 0;
    if (!isRoot(parent)) {
        if (!find(parent)) {
            return nullptr;
        }
        parentId = reinterpret_cast<ItemId>(parent);
    }
    ItemId previous = 0;
    if (after == TVI_FIRST) {
        previous = 0;
    } else if (after == TVI_SORT) {
        CString key(text);
        for (ItemId c = firstChildOf(parentId); c; c = m_items.at(c).next) {
            if (m_items.at(c).text.CompareNoCase(key) > 0) {
                break;
            }
            previous = c;
        }
    } else {
        const Item* sibling = after == TVI_LAST ? nullptr : find(after);
        previous = sibling && sibling->parent == parentId ? reinterpret_cast<ItemId>(after)
                                                          : lastChildOf(parentId);
    }
    ItemId id = nextItemId++;
    Item& item = m_items[id];
    item.text = text;
    item.image = image;
    item.selectedImage = selectedImage;
    link(id, parentId, previous);
    return toHandle(id);
}

void CTreeCtrl::erase(ItemId id) {
    for (ItemId child = m_items.at(id).firstChild; child;) {
        ItemId next = m_items.at(child).next;
        erase(child);
        child = next;
    }
    if (m_selected == id) {
        m_selected = 0;
    }
    if (m_dropTarget == id) {
        m_dropTarget = 0;
    }
    m_items.erase(id);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
    if (item == TVI_ROOT) {
        return DeleteAllItems();
    }
    if (!find(item)) {
        return FALSE;
    }
    ItemId id = reinterpret_cast<ItemId>(item);
    unlink(id);
    erase(id);
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
    m_items.clear();
    m_firstRoot = m_lastRoot = m_selected = m_dropTarget = 0;
    return TRUE;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
    const Item* found = find(item);
    return found && found->firstChild != 0;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
    if (isRoot(item)) {
        return toHandle(m_firstRoot);
    }
    const Item* found = find(item);
    return found ? toHandle(found->firstChild) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
    const Item* found = find(item);
    return found ? toHandle(found->next) : nullptr;
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const {
    const Item* found = find(item);
    return found ? toHandle(found->prev) : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
    const Item* found = find(item);
    return found ? toHandle(found->parent) : nullptr;
}

bool CTreeCtrl::isVisible(ItemId id) const {
    for (ItemId p = m_items.at(id).parent; p; p = m_items.at(p).parent) {
        if (!(m_items.at(p).state & TVIS_EXPANDED)) {
            return false;
        }
    }
    return true;
}

CTreeCtrl::ItemId CTreeCtrl::lastVisibleDescendant(ItemId id) const {
    while ((m_items.at(id).state & TVIS_EXPANDED) && m_items.at(id).lastChild) {
        id = m_items.at(id).lastChild;
    }
    return id;
}

HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM item) const {
    const Item* found = find(item);
    if (!found || !isVisible(reinterpret_cast<ItemId>(item))) {
        return nullptr;
    }
    if ((found->state & TVIS_EXPANDED) && found->firstChild) {
        return toHandle(found->firstChild);
    }
    for (const Item* at = found; at; at = at->parent ? &m_items.at(at->parent) : nullptr) {
        if (at->next) {
            return toHandle(at->next);
        }
    }
    return nullptr;
}

HTREEITEM CTreeCtrl::GetPrevVisibleItem(HTREEITEM item) const {
    const Item* found = find(item);
    if (!found || !isVisible(reinterpret_cast<ItemId>(item))) {
        return nullptr;
    }
    return toHandle(found->prev ? lastVisibleDescendant(found->prev) : found->parent);
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
    switch (code) {
    case TVGN_ROOT:
    case TVGN_FIRSTVISIBLE:
        return GetRootItem();
    case TVGN_NEXT:
        return GetNextSiblingItem(item);
    case TVGN_PREVIOUS:
        return GetPrevSiblingItem(item);
    case TVGN_PARENT:
        return GetParentItem(item);
    case TVGN_CHILD:
        return GetChildItem(item);
    case TVGN_NEXTVISIBLE:
        return GetNextVisibleItem(item);
    case TVGN_PREVIOUSVISIBLE:
        return GetPrevVisibleItem(item);
    case TVGN_DROPHILITE:
        return GetDropHilightItem();
    case TVGN_CARET:
        return GetSelectedItem();
    case TVGN_LASTVISIBLE:
        return m_lastRoot ? toHandle(lastVisibleDescendant(m_lastRoot)) : nullptr;
    default:
        return nullptr;
    }
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
    const Item* found = find(item);
    return found ? found->text : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const wchar_t* text) {
    Item* found = find(item);
    if (!found) {
        return FALSE;
    }
    found->text = text;
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
    const Item* found = find(item);
    return found ? found->data : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
    Item* found = find(item);
    if (!found) {
        return FALSE;
    }
    found->data = data;
    return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
    const Item* found = find(item);
    if (!found) {
        return FALSE;
    }
    image = found->image;
    selectedImage = found->selectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
    Item* found = find(item);
    if (!found) {
        return FALSE;
    }
    found->image = image;
    found->selectedImage = selectedImage;
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
    const Item* found = find(item);
    return found ? found->state & mask : 0;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
    Item* found = find(item);
    if (!found) {
        return FALSE;
    }
    ItemId id = reinterpret_cast<ItemId>(item);
    if (mask & TVIS_SELECTED) {
        if (state & TVIS_SELECTED) {
            SelectItem(item);
        } else if (m_selected == id) {
            SelectItem(nullptr);
        }
    }
    if (mask & TVIS_DROPHILITED) {
        if (state & TVIS_DROPHILITED) {
            SelectDropTarget(item);
        } else if (m_dropTarget == id) {
            SelectDropTarget(nullptr);
        }
    }
    UINT plain = mask & ~(TVIS_SELECTED | TVIS_DROPHILITED);
    found->state = (found->state & ~plain) | (state & plain);
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
    Item* found = find(item);
    if (!found) {
        return FALSE;
    }
    UINT action = code & ~TVE_COLLAPSERESET;
    bool expand = action == TVE_EXPAND || (action == TVE_TOGGLE && !(found->state & TVIS_EXPANDED));
    if (action != TVE_EXPAND && action != TVE_COLLAPSE && action != TVE_TOGGLE) {
        return FALSE;
    }
    if (expand) {
        if (!found->firstChild) {
            return FALSE;
        }
        found->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        return TRUE;
    }
    found->state &= ~TVIS_EXPANDED;
    if (code & TVE_COLLAPSERESET) {
        found->state &= ~TVIS_EXPANDEDONCE;
        for (ItemId child = found->firstChild; child;) {
            ItemId next = m_items.at(child).next;
            DeleteItem(toHandle(child));
            child = next;
        }
    }
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
    Item* found = find(item);
    if (!found) {
        return FALSE;
    }
    for (ItemId p = found->parent; p; p = m_items.at(p).parent) {
        m_items.at(p).state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    }
    return TRUE;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
    if (!item) {
        if (m_selected) {
            m_items.at(m_selected).state &= ~TVIS_SELECTED;
        }
        m_selected = 0;
        return TRUE;
    }
    if (!find(item)) {
        return FALSE;
    }
    SelectItem(nullptr);
    m_selected = reinterpret_cast<ItemId>(item);
    m_items.at(m_selected).state |= TVIS_SELECTED;
    EnsureVisible(item);
    return TRUE;
}

BOOL CTreeCtrl::SelectDropTarget(HTREEITEM item) {
    if (item && !find(item)) {
        return FALSE;
    }
    if (m_dropTarget) {
        m_items.at(m_dropTarget).state &= ~TVIS_DROPHILITED;
    }
    m_dropTarget = reinterpret_cast<ItemId>(item);
    if (m_dropTarget) {
        m_items.at(m_dropTarget).state |= TVIS_DROPHILITED;
    }
    return TRUE;
}

BOOL CTreeCtrl::Select(HTREEITEM item, UINT code) {
    switch (code) {
    case TVGN_CARET:
        return SelectItem(item);
    case TVGN_DROPHILITE:
        return SelectDropTarget(item);
    case TVGN_FIRSTVISIBLE:
        return EnsureVisible(item);
    default:
        return FALSE;
    }
}

BOOL CTreeCtrl::SortChildren(HTREEITEM item) {
    ItemId parentId = 0;
    if (!isRoot(item)) {
        if (!find(item)) {
            return FALSE;
        }
        parentId = reinterpret_cast<ItemId>(item);
    }
    std::vector<ItemId> children;
    for (ItemId c = firstChildOf(parentId); c; c = m_items.at(c).next) {
        children.push_back(c);
    }
    std::stable_sort(children.begin(), children.end(), [this](ItemId a, ItemId b) {
        return m_items.at(a).text.CompareNoCase(m_items.at(b).text) < 0;
    });
    for (ItemId c : children) {
        unlink(c);
    }
    ItemId previous = 0;
    for (ItemId c : children) {
        link(c, parentId, previous);
        previous = c;
    }
    return TRUE;
}
