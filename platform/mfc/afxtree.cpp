/*
 * Keeps a tree control as a table of items joined by ids, and works out rows, hit tests, mouse
 * input and the drawn picture from it. An item names its parent, its neighbours and its first and
 * last child; id 0 means "none", or the root level when it stands for a parent. Link and unlink
 * keep the chains whole, and isVisible and GetNextVisibleItem turn expansion into the list of
 * shown rows. GetItemRect, HitTest and DrawPicture share that list, so what is drawn is also what
 * is hit. PerformAction turns scripted clicks and drags into mouse messages, which DefWindowProc
 * answers.
 */
#include "mfc/afxtree.h"

#include "mfc/uiaction.h"
#include "mfc/uipicture.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

// Process-wide, so a handle of one tree is never an item of another, and never reused.
uintptr_t nextItemId = 1;

} // namespace

// Every handle from a caller goes through here before it is used as an id, because the at() calls
// elsewhere throw for an id that is not in the table. Null and deleted handles give nullptr.
const CTreeCtrl::Item* CTreeCtrl::find(HTREEITEM item) const {
    auto it = m_items.find(reinterpret_cast<ItemId>(item));
    return it == m_items.end() ? nullptr : &it->second;
}

CTreeCtrl::Item* CTreeCtrl::find(HTREEITEM item) {
    auto it = m_items.find(reinterpret_cast<ItemId>(item));
    return it == m_items.end() ? nullptr : &it->second;
}

// Puts an item that is in no chain behind the sibling after, or first when after is 0. With
// children A and C, linking B after A reads C as B's next, then sets A.next and C.prev to B. At
// either end of the chain the parent's first or last child is set instead.
void CTreeCtrl::link(ItemId id, ItemId parent, ItemId after) {
    Item& item = m_items.at(id);
    item.parent = parent;
    item.prev = after;
    // Must be read before the next statement overwrites the same field with id.
    item.next = after ? m_items.at(after).next : firstChildOf(parent);
    (after ? m_items.at(after).next : firstChildOf(parent)) = id;
    (item.next ? m_items.at(item.next).prev : lastChildOf(parent)) = id;
}

// Joins the two neighbours, or moves the parent's first or last child when there is no neighbour
// on that side. The item keeps its own children, so a whole branch can be taken out and linked
// again.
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
    // An unknown parent fails here, before anything is stored, so a failed insert leaves the tree
    // as it was.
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
        // Walks past siblings that sort before or equal to the new text, so "mango" lands behind
        // an existing "Mango". This stops at the first larger text and therefore expects the
        // siblings to be sorted already.
        CString key(text);
        for (ItemId c = firstChildOf(parentId); c; c = m_items.at(c).next) {
            if (m_items.at(c).text.CompareNoCase(key) > 0) {
                break;
            }
            previous = c;
        }
    } else {
        const Item* sibling = after == TVI_LAST ? nullptr : find(after);
        // A sibling that is unknown or belongs to another parent falls back to the end of the
        // list; linking behind it would join the chains of two parents.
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

// Removes an item and everything below it from the table. The links of the neighbours are not
// touched, so the caller unlinks the top item first; below it that is not needed, since the whole
// branch goes.
void CTreeCtrl::erase(ItemId id) {
    for (ItemId child = m_items.at(id).firstChild; child;) {
        // Read before the call, which destroys the child that holds it.
        ItemId next = m_items.at(child).next;
        erase(child);
        child = next;
    }
    // A selection or drop target left on a removed id would make the next SelectItem or
    // SelectDropTarget throw in at().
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
    // The id counter is not reset, so handles from before the clearing stay unknown instead of
    // meeting new items.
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

// Visible means that all ancestors are expanded; the height of the control plays no part. A
// top-level item has no ancestors and is always visible.
bool CTreeCtrl::isVisible(ItemId id) const {
    for (ItemId p = m_items.at(id).parent; p; p = m_items.at(p).parent) {
        if (!(m_items.at(p).state & TVIS_EXPANDED)) {
            return false;
        }
    }
    return true;
}

// Follows last children for as long as the item is expanded, which ends at the bottom row of the
// branch. A collapsed or childless item returns itself.
CTreeCtrl::ItemId CTreeCtrl::lastVisibleDescendant(ItemId id) const {
    while ((m_items.at(id).state & TVIS_EXPANDED) && m_items.at(id).lastChild) {
        id = m_items.at(id).lastChild;
    }
    return id;
}

// Steps down one row: to the first child of an open item, else to the next sibling, else to the
// next sibling of the nearest ancestor that has one. With A open over A1 and A2, and B after A,
// the step from A2 climbs to A and gives B.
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
    // The row above is the bottom row of the previous sibling's branch, or the parent when the
    // item is a first child.
    return toHandle(found->prev ? lastVisibleDescendant(found->prev) : found->parent);
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
    switch (code) {
    case TVGN_ROOT:
    // Rows are laid out from the top without a scroll offset, so the first visible item is the
    // first root.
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
    // The drop mark exists twice, as a state bit and as m_dropTarget. It goes through
    // SelectDropTarget so that the two agree and the previous target loses its bit.
    if (mask & TVIS_DROPHILITED) {
        if (state & TVIS_DROPHILITED) {
            SelectDropTarget(item);
        } else if (m_dropTarget == id) {
            SelectDropTarget(nullptr);
        }
    }
    UINT plain = mask & ~TVIS_DROPHILITED;
    // Only bits in the mask change: state 0110 with mask 0011 and new bits 0001 becomes 0101.
    found->state = (found->state & ~plain) | (state & plain);
    return TRUE;
}

// Opens, closes or toggles an item. Opening one without children fails, and closing succeeds even
// when it is closed already.
BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
    Item* found = find(item);
    if (!found) {
        return FALSE;
    }
    // The reset flag is combined with an action, so it is taken off before the comparisons and
    // tested again from code below.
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
    // A reset also deletes the children and forgets that the item was ever open, so that the owner
    // can fill the branch afresh. A plain collapse keeps both.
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
    // Opens the ancestors only; the item's own expansion stays as it is.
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
    // Takes the selected bit off the old item first, so that one item at most is selected through
    // this call. The handle was checked before, so a failed call keeps the old selection.
    SelectItem(nullptr);
    m_selected = reinterpret_cast<ItemId>(item);
    m_items.at(m_selected).state |= TVIS_SELECTED;
    EnsureVisible(item);
    return TRUE;
}

BOOL CTreeCtrl::SelectDropTarget(HTREEITEM item) {
    // Null is allowed and clears the mark; an unknown handle fails and leaves the current target.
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

// Sorts one level by text, case ignored, and equal texts keep their order. Branches move with
// their top item because only its sibling links change.
BOOL CTreeCtrl::SortChildren(HTREEITEM item) {
    ItemId parentId = 0;
    if (!isRoot(item)) {
        if (!find(item)) {
            return FALSE;
        }
        parentId = reinterpret_cast<ItemId>(item);
    }
    std::vector<ItemId> children;
    // The ids are copied out first because relinking changes the chain that this loop walks.
    for (ItemId c = firstChildOf(parentId); c; c = m_items.at(c).next) {
        children.push_back(c);
    }
    std::stable_sort(children.begin(), children.end(), [this](ItemId a, ItemId b) {
        return m_items.at(a).text.CompareNoCase(m_items.at(b).text) < 0;
    });
    // All are taken out before any is put back: link expects an item that is in no chain, and the
    // parent must be empty for the first one.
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

int CTreeCtrl::levelOf(ItemId id) const {
    int level = 0;
    for (ItemId p = m_items.at(id).parent; p; p = m_items.at(p).parent) {
        ++level;
    }
    return level;
}

// The position in this list is the row number on which GetItemRect and HitTest build. It is made
// anew on each call, so it follows every expansion and deletion.
std::vector<CTreeCtrl::ItemId> CTreeCtrl::shownItems() const {
    std::vector<ItemId> rows;
    for (HTREEITEM item = GetRootItem(); item; item = GetNextVisibleItem(item)) {
        rows.push_back(reinterpret_cast<ItemId>(item));
    }
    return rows;
}

// Gives the item's place in client coordinates and fails when a collapsed ancestor hides it. Items
// below the bottom edge still get a rectangle.
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const {
    const Item* found = find(item);
    if (!found || !rect) {
        return FALSE;
    }
    std::vector<ItemId> rows = shownItems();
    auto at = std::find(rows.begin(), rows.end(), reinterpret_cast<ItemId>(item));
    if (at == rows.end()) {
        return FALSE;
    }
    int top = static_cast<int>(at - rows.begin()) * kTreeRowHeight;
    if (!textOnly) {
        *rect = CRect(0, top, m_rect.Width(), top + kTreeRowHeight);
        return TRUE;
    }
    LOGFONT font = logFont();
    // The weight is raised on a local copy, because bold text measures wider and the rectangle
    // must match it.
    if (found->state & TVIS_BOLD) {
        font.lfWeight = FW_BOLD;
    }
    // The text starts one indent to the right of its level, which leaves a column for the button,
    // and further right when there are icons. Its width is the measured text plus 6, so five
    // characters in normal weight take 35 + 6 = 41.
    int left = (levelOf(reinterpret_cast<ItemId>(item)) + 1) * kTreeIndent +
               (m_normalImages ? kTreeIconSize + 2 : 0);
    *rect = CRect(left, top + 1, left + measureText(found->text, &font).cx + 6,
                  top + kTreeRowHeight - 1);
    return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const {
    UINT where = TVHT_NOWHERE;
    HTREEITEM hit = nullptr;
    // Tested first because integer division rounds towards zero: a small negative y would
    // otherwise count as row 0.
    if (point.y < 0) {
        where = TVHT_ABOVE;
    } else {
        std::vector<ItemId> rows = shownItems();
        size_t row = static_cast<size_t>(point.y / kTreeRowHeight);
        if (row < rows.size()) {
            ItemId id = rows[row];
            int level = levelOf(id);
            CRect text;
            GetItemRect(toHandle(id), &text, TRUE);
            int buttonLeft = level * kTreeIndent;
            // The zones are tested from right to left, and each test relies on the ones before it
            // having failed. From the right they are the space behind the text, the label, the
            // icon, the button column and the indent.
            if (point.x >= text.right) {
                where = TVHT_ONITEMRIGHT;
            } else if (point.x >= text.left) {
                where = TVHT_ONITEMLABEL;
            } else if (m_normalImages && point.x >= text.left - kTreeIconSize - 2) {
                where = TVHT_ONITEMICON;
            } else if (point.x >= buttonLeft) {
                where = TVHT_ONITEMBUTTON;
            } else {
                where = TVHT_ONITEMINDENT;
            }
            hit = toHandle(id);
        }
    }
    if (flags) {
        *flags = where;
    }
    return hit;
}

// The tree stores just the pointer and hands back the previous one; nothing is freed here. A kind
// other than TVSIL_STATE sets the normal list, and this also shifts the text to make room for
// icons.
CImageList* CTreeCtrl::SetImageList(CImageList* images, int kind) {
    CImageList*& slot = kind == TVSIL_STATE ? m_stateImages : m_normalImages;
    CImageList* previous = slot;
    slot = images;
    return previous;
}

CImageList* CTreeCtrl::GetImageList(int kind) const {
    return kind == TVSIL_STATE ? m_stateImages : m_normalImages;
}

// Finds an item by its texts from the root down, such as "Walls>Outer". Each part must match
// exactly, case included, and the first of several equal siblings wins.
HTREEITEM CTreeCtrl::itemAtPath(const CString& path) const {
    HTREEITEM level = GetRootItem();
    HTREEITEM found = nullptr;
    int start = 0;
    while (start <= path.GetLength()) {
        int cut = path.Find(L'>', start);
        CString part = cut < 0 ? path.Mid(start) : path.Mid(start, cut - start);
        // After the last part this goes past the length to end the loop. The loop admits start
        // equal to the length, so "A>" still looks for a child with empty text.
        start = cut < 0 ? path.GetLength() + 1 : cut + 1;
        found = nullptr;
        for (HTREEITEM item = level; item; item = GetNextSiblingItem(item)) {
            if (GetItemText(item) == part) {
                found = item;
                break;
            }
        }
        if (!found) {
            return nullptr;
        }
        level = GetChildItem(found);
    }
    return found;
}

// Builds the path that itemAtPath reads, from the item upwards, so each parent is put in front. An
// unknown handle gives an empty path.
CString CTreeCtrl::itemPath(HTREEITEM item) const {
    CString path;
    for (HTREEITEM at = item; find(at); at = GetParentItem(at)) {
        path = path.IsEmpty() ? GetItemText(at) : GetItemText(at) + L">" + path;
    }
    return path;
}

LRESULT CTreeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK) {
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
    CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    UINT flags = 0;
    HTREEITEM item = HitTest(point, &flags);
    // A double click opens or closes the item wherever it hits the row, while a single click does
    // so only in the button column and otherwise selects.
    if (item && (message == WM_LBUTTONDBLCLK || (flags & TVHT_ONITEMBUTTON))) {
        Expand(item, TVE_TOGGLE);
        Invalidate();
    } else if (item && (flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT))) {
        SelectItem(item);
        Invalidate();
    }
    // Sent after the tree has changed, so the parent's handler sees the new selection and
    // expansion. It is sent for clicks that hit no item as well.
    NMHDR header{};
    header.code = static_cast<UINT>(message == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_CLICK);
    notifyParent(header);
    return 0;
}

// Turns a target written in an action into a client point. "@12,40" is read as the point 12, 40
// with its comma at index 3; other text is an item path and gives the centre of that item's label.
// An item hidden in a closed branch is an error, since it has no place to click.
bool CTreeCtrl::pointOf(const UiAction& action, const CString& target, CPoint& point,
                        CString& error) const {
    if (target.Left(1) == L"@") {
        int comma = target.Find(L',');
        if (comma < 0) {
            error = L"a point is written @x,y";
            return false;
        }
        point = CPoint(static_cast<int>(std::wcstol(target.Mid(1, comma - 1), nullptr, 10)),
                       static_cast<int>(std::wcstol(target.Mid(comma + 1), nullptr, 10)));
        return true;
    }
    HTREEITEM item = itemAtPath(target);
    if (!item) {
        error = L"the tree " + action.control + L" has no item \"" + target + L"\"";
        return false;
    }
    CRect text;
    if (!GetItemRect(item, &text, TRUE)) {
        error = L"the item \"" + target + L"\" of the tree " + action.control + L" is not shown";
        return false;
    }
    point = text.CenterPoint();
    return true;
}

bool CTreeCtrl::PerformAction(const UiAction& action, CString& error) {
    bool click = action.verb == L"click" || action.verb == L"dblclick";
    // Click, double click and drag need a first argument; other verbs go to the base class.
    if ((!click && action.verb != L"drag") || action.arguments.empty()) {
        if (click || action.verb == L"drag") {
            error = L"\"" + action.verb + L" " + action.control + L"\" needs an item";
            return false;
        }
        return CWnd::PerformAction(action, error);
    }
    CPoint from;
    if (!pointOf(action, action.arguments[0], from, error)) {
        return false;
    }
    if (click && action.arguments.size() > 1 && action.arguments[1] == L"button") {
        CRect text;
        GetItemRect(itemAtPath(action.arguments[0]), &text, TRUE);
        // Undoes the icon and half an indent from the text's left edge. At level 1 the text starts
        // at two indents plus the icon, so this gives one and a half indents, the middle of the
        // button column.
        from.x = text.left - kTreeIndent / 2 - (m_normalImages ? kTreeIconSize + 2 : 0);
    }
    UINT keys = (action.ctrl ? MK_CONTROL : 0) | (action.shift ? MK_SHIFT : 0);
    // The key state changes along with the messages: down before each press and up before each
    // release, so a handler that asks for it sees the same as the message says.
    uiSetKeyDown(VK_LBUTTON, true);
    if (action.verb == L"dblclick") {
        // A double click follows the Windows order of down, up, double click and up; the last up
        // is the shared one at the end. The first press already selects the item or toggles it by
        // its button.
        SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(from.x, from.y));
        uiSetKeyDown(VK_LBUTTON, false);
        SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(from.x, from.y));
        uiSetKeyDown(VK_LBUTTON, true);
        SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON | keys, MAKELPARAM(from.x, from.y));
    } else if (click) {
        SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(from.x, from.y));
    } else {
        CPoint to;
        // The target is resolved before any message is sent, so a bad one leaves the tree
        // untouched, and the key must be let go before returning.
        if (action.arguments.size() < 2 || !pointOf(action, action.arguments[1], to, error)) {
            // Keeps the more exact message that pointOf may have set.
            if (error.IsEmpty()) {
                error = L"\"drag " + action.control + L"\" needs an item to drag and a target";
            }
            uiSetKeyDown(VK_LBUTTON, false);
            return false;
        }
        // ClientToScreen changes the point in place, and the client point is still needed for the
        // messages.
        CPoint screenTo = to;
        ClientToScreen(&screenTo);
        SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(from.x, from.y));
        // The pointer leaves the drag rectangle, crosses the rows between, and arrives.
        uiSetPointerTarget(true, screenTo);
        // This first move still reports the start point, and the pointer target is set for the
        // length of this message only.
        SendMessage(WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(from.x, from.y));
        uiSetPointerTarget(false);
        CPoint middle((from.x + to.x) / 2, (from.y + to.y) / 2);
        // From (40, 8) to (60, 72) the moves go to (50, 40) and then to (60, 72). The cursor is
        // set in screen coordinates before each message, which carries client coordinates.
        for (CPoint p : {middle, to}) {
            CPoint screen = p;
            ClientToScreen(&screen);
            uiSetCursorPos(screen);
            SendMessage(WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(p.x, p.y));
        }
        // The shared release below must happen at the drop point, not where the drag began.
        from = to;
    }
    uiSetKeyDown(VK_LBUTTON, false);
    SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(from.x, from.y));
    return true;
}

// Draws the frame, then for each row the button, the highlight and the text, using the rectangles
// that HitTest uses. The origin places the control within the picture.
void CTreeCtrl::DrawPicture(UiPicture& picture, CPoint origin) const {
    CRect frame(origin, m_rect.Size());
    picture.rect(frame, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNSHADOW));
    std::vector<ItemId> rows = shownItems();
    for (ItemId id : rows) {
        HTREEITEM item = toHandle(id);
        const Item& data = m_items.at(id);
        CRect text;
        GetItemRect(item, &text, TRUE);
        // Compared while the rectangle is still in client coordinates, before the offset below.
        // Rows run downwards, so the first one past the bottom ends the drawing.
        if (text.top >= m_rect.Height()) {
            break;
        }
        text.OffsetRect(origin.x, origin.y);
        int level = levelOf(id);
        if (data.firstChild) {
            // A 9 by 9 box in the item's button column. Offset 4 is its middle, so the lines below
            // cross there.
            CRect button(origin.x + level * kTreeIndent + 5, text.top + 3,
                         origin.x + level * kTreeIndent + 14, text.top + 12);
            picture.rect(button, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNSHADOW));
            picture.line(CPoint(button.left + 2, button.top + 4),
                         CPoint(button.right - 2, button.top + 4), GetSysColor(COLOR_WINDOWTEXT));
            // The bar drawn above is the minus of an open item; this upright makes it the plus of
            // a closed one.
            if (!(data.state & TVIS_EXPANDED)) {
                picture.line(CPoint(button.left + 4, button.top + 2),
                             CPoint(button.left + 4, button.bottom - 2),
                             GetSysColor(COLOR_WINDOWTEXT));
            }
        }
        bool selected = (data.state & TVIS_SELECTED) != 0;
        bool dropTarget = (data.state & TVIS_DROPHILITED) != 0;
        // Both states share the highlight colours, and the drop target is told apart by its
        // border. The box comes before the text so that it does not cover it.
        if (selected || dropTarget) {
            picture.rect(text, GetSysColor(COLOR_HIGHLIGHT),
                         dropTarget ? GetSysColor(COLOR_WINDOWTEXT) : CLR_DEFAULT);
        }
        picture.text(text, data.text,
                     selected || dropTarget ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                            : GetSysColor(COLOR_WINDOWTEXT),
                     (data.state & TVIS_BOLD) != 0);
    }
}
