// A tree control with a multiple selection restricted to the children of one parent,
// dragging of the whole selection with a drag image the control draws, and a drop
// highlight that follows the cursor. What a drop means is the listeners' business: they
// hear when a drag begins, while it moves and where it ends.
#pragma once

#include "mfc/afxtree.h"

#include <vector>

class CDragEventListener {
public:
    // The cursor in the control's client coordinates; the answer is not used.
    virtual int OnDragOver(int x, int y) = 0;
    // The release point and the item under it (null when none).
    virtual void OnDrop(int x, int y, HTREEITEM item) = 0;
    virtual void OnBeginDrag() = 0;

protected:
    // The control never owns or deletes a listener.
    ~CDragEventListener() = default;
};

// The timer a drag may run; other timers are not the control's.
constexpr UINT_PTR kDragTimerId = 1;

class CDragDropTreeCtrl : public CTreeCtrl {
public:
    // One row of the drag image as it was drawn (positions in the image).
    struct DragImageRow {
        CString text;
        int top;
        int verticalLineLength;
        CRect frame; // the box behind the text
    };

    CDragDropTreeCtrl() = default;
    ~CDragDropTreeCtrl() override;

    void AddDragEventListener(CDragEventListener* listener) { vecListeners.push_back(listener); }
    std::vector<HTREEITEM> GetSelection() const { return vecSelection; }
    void ClearSelection();
    void AddToSelection(HTREEITEM item);
    void RemoveFromSelection(HTREEITEM item);

    bool dragging() const { return bDragging; }
    CImageList* dragImage() const { return pDragImage; }
    // The rows of the latest drag image and its size.
    const std::vector<DragImageRow>& dragImageRows() const { return m_dragImageRows; }
    CSize dragImageSize() const { return m_dragImageSize; }
    HTREEITEM anchorItem() const { return hAnchorItem; }

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnClick() { ClearSelection(); }

private:
    void ToggleSelection(HTREEITEM item);
    void ShiftSelect(HTREEITEM item);
    void SelectRange(HTREEITEM a, HTREEITEM b);
    bool HasSameParent(HTREEITEM item) const;
    void BeginDrag(int x, int y);
    CImageList* CreateDragImage();
    void redrawNow() { RedrawWindow(); }

    std::vector<CDragEventListener*> vecListeners;
    bool bDragging = false;
    CImageList* pDragImage = nullptr;
    std::vector<HTREEITEM> vecSelection;
    std::vector<HTREEITEM> vecExtraItems;
    HTREEITEM hAnchorItem = nullptr;
    HTREEITEM hDropTarget = nullptr;
    std::vector<DragImageRow> m_dragImageRows;
    CSize m_dragImageSize;
};

// Six values kept beside the control; nothing makes one.
class CDragDropContainer {
public:
    CDragDropContainer() = default;
    virtual ~CDragDropContainer() = default;
    void setFirst(int32_t value) { m_values[0] = value; }
    void setSecond(int32_t value) { m_values[1] = value; }
    void setThird(int32_t value) { m_values[2] = value; }
    // The fifth value follows: the third when the new fourth differs from it, else the second.
    void setFourth(int32_t value) {
        m_values[3] = value;
        m_values[4] = value != m_values[2] ? m_values[2] : m_values[1];
    }
    void setSixth(int32_t value) { m_values[5] = value; }
    int32_t first() const { return m_values[0]; }
    int32_t fourth() const { return m_values[3]; }
    int32_t fifth() const { return m_values[4]; }
    int32_t sixth() const { return m_values[5]; }

private:
    int32_t m_values[6] = {0, 0, 0, 0, 0, 0};
};
