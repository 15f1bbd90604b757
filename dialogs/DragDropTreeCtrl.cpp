/*
 * Adds multiple selection among siblings and dragging of the whole group to a tree control.
 * vecSelection is the selection that counts, and the tree's TVIS_SELECTED state is kept in step
 * with it, except during a drag, when the highlight is taken off and the list stays. A button
 * press changes the selection, a move with the button held calls BeginDrag, and further moves
 * shift the image and tell the listeners. The button-up ends the drag and reports the drop, or
 * reduces a group to the clicked item.
 */
#include "dialogs/DragDropTreeCtrl.h"

#include <algorithm>

namespace {

// Where the drag image's rows begin and how the hot spot sits in it.
constexpr int kDragStartOffset = 5;
constexpr int kLongLine = 18;
constexpr int kShortLine = 8;

// The high bit of GetKeyState means the key is down; the low bit, masked out here, is its toggle
// state.
bool keyDown(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

} // namespace

CDragDropTreeCtrl::~CDragDropTreeCtrl() {
    delete pDragImage;
}

void CDragDropTreeCtrl::ClearSelection() {
    // Items deleted behind the control's back are ignored by the tree.
    for (HTREEITEM item : vecSelection) {
        SetItemState(item, 0, TVIS_SELECTED);
    }
    vecSelection.clear();
}

void CDragDropTreeCtrl::AddToSelection(HTREEITEM item) {
    SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
    vecSelection.push_back(item);
}

// Changes only the list; the caller clears the item's highlight, as ToggleSelection does.
void CDragDropTreeCtrl::RemoveFromSelection(HTREEITEM item) {
    auto it = std::find(vecSelection.begin(), vecSelection.end(), item);
    if (it != vecSelection.end()) {
        vecSelection.erase(it);
    }
}

bool CDragDropTreeCtrl::HasSameParent(HTREEITEM item) const {
    HTREEITEM parent = GetParentItem(item);
    return std::all_of(vecSelection.begin(), vecSelection.end(),
                       [&](HTREEITEM selected) { return GetParentItem(selected) == parent; });
}

// Ignores an item under another parent, so a group holds siblings only. An empty selection accepts
// any item.
void CDragDropTreeCtrl::ToggleSelection(HTREEITEM item) {
    if (!vecSelection.empty() && !HasSameParent(item)) {
        return;
    }
    if (GetItemState(item, TVIS_SELECTED)) {
        SetItemState(item, 0, TVIS_SELECTED);
        RemoveFromSelection(item);
    } else {
        AddToSelection(item);
    }
}

// Needs a non-empty selection because it reads the front item; OnLButtonDown deals with the empty
// case first.
void CDragDropTreeCtrl::ShiftSelect(HTREEITEM item) {
    if (!HasSameParent(item)) {
        return;
    }
    SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
    SelectRange(vecSelection.front(), item);
}

// The items may come in either order; their top edges decide where the walk along the siblings
// starts. With D selected, a shift-click on B gives B, C, D, and B is then the front from which
// the next shift-click extends.
void CDragDropTreeCtrl::SelectRange(HTREEITEM a, HTREEITEM b) {
    CRect rectA, rectB;
    GetItemRect(a, &rectA, FALSE);
    GetItemRect(b, &rectB, FALSE);
    HTREEITEM start = rectA.top <= rectB.top ? a : b;
    HTREEITEM end = start == a ? b : a;
    ClearSelection();
    for (HTREEITEM item = start; item; item = GetNextSiblingItem(item)) {
        AddToSelection(item);
        if (item == end) {
            break;
        }
    }
}

void CDragDropTreeCtrl::OnLButtonDown(UINT, CPoint point) {
    SetFocus();
    UINT flags = 0;
    HTREEITEM item = HitTest(point, &flags);
    // A click on the expand button goes to the tree's own handling and leaves the selection alone.
    if (flags & TVHT_ONITEMBUTTON) {
        if (ItemHasChildren(item)) {
            Default();
        }
        return;
    }
    if (!item) {
        return;
    }
    if (keyDown(VK_CONTROL)) {
        ToggleSelection(item);
        return;
    }
    if (vecSelection.empty()) {
        AddToSelection(item);
        return;
    }
    if (keyDown(VK_SHIFT)) {
        ShiftSelect(item);
        return;
    }
    // Remembered for OnLButtonUp, which cannot tell at the press whether a drag will follow.
    hAnchorItem = item;
    if (vecSelection.size() > 1 &&
        std::find(vecSelection.begin(), vecSelection.end(), item) != vecSelection.end()) {
        return; // the group stays for a drag; the button-up reduces it
    }
    ClearSelection();
    SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
    SelectItem(item);
    vecSelection.push_back(item);
}

void CDragDropTreeCtrl::OnMouseMove(UINT flags, CPoint point) {
    if (bDragging) {
        HTREEITEM item = HitTest(point);
        if (item && item != hDropTarget) {
            hDropTarget = item;
            SelectDropTarget(item);
            redrawNow();
        }
        CPoint screen = point;
        ClientToScreen(&screen);
        CImageList::DragMove(screen);
        for (CDragEventListener* listener : vecListeners) {
            listener->OnDragOver(point.x, point.y);
        }
        return;
    }
    // Only a move with the left button held can be the start of a drag.
    if ((flags & MK_LBUTTON) && DragDetect(m_hWnd, point)) {
        BeginDrag(point.x, point.y);
    }
    Default();
}

void CDragDropTreeCtrl::BeginDrag(int x, int y) {
    if (vecSelection.empty()) {
        return;
    }
    HTREEITEM hit = HitTest(CPoint(x, y));
    CImageList* image = CreateDragImage();
    if (!image) {
        return;
    }
    bDragging = true;
    pDragImage = image;
    CPoint start(kDragStartOffset, kDragStartOffset);
    CRect text;
    if (hit && GetItemRect(hit, &text, TRUE)) {
        start = text.TopLeft() + CPoint(kDragStartOffset, kDragStartOffset);
    }
    // Only the highlight goes, so that the drop target stands out; vecSelection still names the
    // dragged items for the listeners and the drop.
    for (HTREEITEM item : vecSelection) {
        SetItemState(item, 0, TVIS_SELECTED);
    }
    redrawNow();
    hDropTarget = nullptr;
    // DragEnter with a null window works in screen coordinates, as do the later DragMove calls, so
    // the start point is converted first.
    ClientToScreen(&start);
    pDragImage->BeginDrag(0, CPoint(-kDragStartOffset, -kDragStartOffset));
    CImageList::DragEnter(nullptr, start);
    SetCapture();
    for (CDragEventListener* listener : vecListeners) {
        listener->OnBeginDrag();
    }
}

void CDragDropTreeCtrl::OnLButtonUp(UINT flags, CPoint point) {
    if (bDragging) {
        // The drag state, capture and image are cleared before the listeners run, so OnDrop finds
        // the control out of drag mode and can rebuild the tree or the selection.
        bDragging = false;
        KillTimer(kDragTimerId);
        ReleaseCapture();
        CImageList::DragLeave(m_hWnd);
        CImageList::DragLeave(GetParent() ? GetParent()->m_hWnd : nullptr);
        CImageList::EndDrag();
        SelectDropTarget(nullptr);
        hDropTarget = nullptr;
        delete pDragImage;
        pDragImage = nullptr;
        HTREEITEM item = HitTest(point);
        for (CDragEventListener* listener : vecListeners) {
            listener->OnDrop(point.x, point.y, item);
        }
        // The listeners may have replaced the selection.
        for (HTREEITEM selected : vecSelection) {
            SetItemState(selected, TVIS_SELECTED, TVIS_SELECTED);
        }
        Default();
        return;
    }
    // A press on a member of a group left the group whole in case of a drag. None came, so the
    // group shrinks to that item, unless Ctrl or Shift is held to build a selection.
    if (!(flags & (MK_CONTROL | MK_SHIFT)) && vecSelection.size() > 1) {
        // A handle that no longer names an item (a rebuilt tree) reduces nothing.
        if (hAnchorItem && isItem(hAnchorItem)) {
            ClearSelection();
            SetItemState(hAnchorItem, TVIS_SELECTED, TVIS_SELECTED);
            SelectItem(hAnchorItem);
            vecSelection.push_back(hAnchorItem);
        }
    }
    Default();
}

void CDragDropTreeCtrl::OnTimer(UINT_PTR id) {
    if (id != kDragTimerId || !bDragging) {
        Default(); // not the drag's timer
        return;
    }
    CPoint cursor;
    GetCursorPos(&cursor);
    CImageList::DragMove(cursor);
    for (CDragEventListener* listener : vecListeners) {
        listener->OnDragOver(cursor.x, cursor.y);
    }
}

// Returning TRUE marks the click as handled, so the parent does not process it; other
// notifications pass on.
BOOL CDragDropTreeCtrl::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT*) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (message == WM_NOTIFY && header && static_cast<int>(header->code) == NM_CLICK) {
        OnClick();
        return TRUE;
    }
    return FALSE;
}

// Draws one row of text per selected item, in selection order. The caller owns the returned list;
// null means an empty selection or a failed Create.
CImageList* CDragDropTreeCtrl::CreateDragImage() {
    if (vecSelection.empty()) {
        return nullptr;
    }
    CImageList* icons = GetImageList(TVSIL_NORMAL);
    int iconWidth = icons ? icons->GetImageSize().cx : 0;
    // Texts measured in a memory context, which has the default font.
    LOGFONT memoryFont;
    int width = 0;
    for (HTREEITEM item : vecSelection) {
        CSize text = measureText(GetItemText(item), &memoryFont);
        width = std::max({width, text.cx + iconWidth + 3, text.cy + iconWidth + 3});
    }
    LOGFONT windowFont = logFont();
    int rowHeight = measureText(GetItemText(vecSelection.front()), &windowFont).cy;
    int count = static_cast<int>(vecSelection.size());
    auto* image = new CImageList;
    // Each row takes its height plus 2 pixels. With a row height of 16 and three items the image
    // is 54 high and the rows start at 1, 19 and 37.
    CSize size(width + 2, (rowHeight + 2) * count);
    if (!image->Create(size.cx, size.cy, ILC_MASK | ILC_COLOR24, 0, 1)) {
        delete image;
        return nullptr;
    }
    m_dragImageRows.clear();
    std::vector<CString> texts;
    for (int k = 0; k < count; ++k) {
        int top = 1 + k * (rowHeight + 2);
        CString text = GetItemText(vecSelection[static_cast<size_t>(k)]);
        // The last row gets the short line and the rows before it the long one; the text begins 4
        // pixels right of the icon width.
        m_dragImageRows.push_back({text, top, k == count - 1 ? kShortLine : kLongLine,
                                   CRect(4 + iconWidth, top, width, top + rowHeight - 1)});
        texts.push_back(text);
    }
    image->Add(texts, RGB(255, 255, 255));
    m_dragImageSize = size;
    return image;
}
