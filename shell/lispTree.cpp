/*
 * Converts between nested LISP lists and the items of a tree control, and copies branches inside a
 * tree. All three conversions recurse once per level. Reading shares one cursor between the
 * levels, each consuming its own closing bracket; writing hands back the tail of every sub-list so
 * that the level above can go on from there.
 */
#include "shell/lispTree.h"

#include "lisp/adslib.h"
#include "shell/lispArgs.h"

#include <cstdint>

namespace {

// Links the chain behind tail and moves tail to the chain's last element; with a null chain tail
// stays put. Tail must be the end of its list, as its old link is overwritten.
void appendAfter(resbuf*& tail, resbuf* chain) {
    tail->rbnext = chain;
    while (tail->rbnext) {
        tail = tail->rbnext;
    }
}

bool isInSubtree(const CTreeCtrl* tree, HTREEITEM item, HTREEITEM top) {
    for (; item; item = tree->GetParentItem(item)) {
        if (item == top) {
            return true;
        }
    }
    return false;
}

} // namespace

void fillTreeFromList(CTreeCtrl* tree, resbuf*& cursor, HTREEITEM parent) {
    if (!tree) {
        return;
    }
    // Only the outermost call passes null. Nested calls have already consumed their bracket, which
    // is why they pass TVI_ROOT and not null.
    if (!parent) {
        lispSkipListBegin(cursor);
        parent = TVI_ROOT;
    }
    HTREEITEM lastInserted = nullptr;
    while (cursor) {
        CString text;
        long data = 0;
        if (lispSkipListEnd(cursor)) {
            return;
        }
        // Tried before the plain bracket test, since a pair opens with a bracket too. In "A" 3
        // ("B" . 5) ("C"), B becomes a sibling of A with data 5, and C a child of B.
        if (lispReadKeyIntPair(cursor, text, data)) {
            lastInserted = tree->InsertItem(text, parent, TVI_LAST);
            tree->SetItemData(lastInserted, static_cast<DWORD_PTR>(data));
        } else if (lispReadString(cursor, text)) {
            lastInserted = tree->InsertItem(text, parent, TVI_LAST);
            if (lispReadInt(cursor, data)) {
                tree->SetItemData(lastInserted, static_cast<DWORD_PTR>(data));
            }
        } else if (lispSkipListBegin(cursor)) {
            // Children belong to the item just inserted; without one they go to the root.
            fillTreeFromList(tree, cursor, lastInserted ? lastInserted : TVI_ROOT);
            // Done after the recursion, because an item without children cannot expand.
            if (lastInserted) {
                tree->Expand(lastInserted, TVE_EXPAND);
            }
        } else {
            // The failed readers left the cursor here; without this step the loop would never end.
            lispNextArg(cursor);
        }
    }
}

// An item A with data 7 and a child B with data 0 gives (("A" . 7) ("B")). A null or empty tree
// gives just the two brackets.
resbuf* treeToList(CTreeCtrl* tree, HTREEITEM firstItem, resbuf*& tail) {
    resbuf* head = acutBuildList(RTLB, 0);
    tail = head;
    HTREEITEM item = tree ? (firstItem ? firstItem : tree->GetRootItem()) : nullptr;
    for (; item; item = tree->GetNextSiblingItem(item)) {
        const CString text = tree->GetItemText(item);
        // Item data holds a signed key (rooms are negative), so it goes back as 32 bits.
        const auto data = static_cast<int32_t>(tree->GetItemData(item));
        if (data != 0) {
            appendAfter(tail, acutBuildList(RTLB, RTSTR, static_cast<const wchar_t*>(text), RTDOTE,
                                            RTLONG, data, RTLE, 0));
        } else {
            appendAfter(tail, acutBuildList(RTSTR, static_cast<const wchar_t*>(text), 0));
        }
        if (HTREEITEM child = tree->GetChildItem(item)) {
            resbuf* childTail = nullptr;
            resbuf* children = treeToList(tree, child, childTail);
            tail->rbnext = children;
            tail = childTail;
        }
    }
    appendAfter(tail, acutBuildList(RTLE, 0));
    return head;
}

HTREEITEM copyTreeItem(CTreeCtrl* tree, HTREEITEM item, HTREEITEM newParent) {
    // Copying into its own subtree would copy the copy again without end.
    if (!tree || !item || item == newParent || isInSubtree(tree, newParent, item)) {
        return nullptr;
    }
    int image = 0;
    int selectedImage = 0;
    HTREEITEM copy = nullptr;
    if (tree->GetItemImage(item, image, selectedImage)) {
        copy = tree->InsertItem(tree->GetItemText(item), image, selectedImage, newParent, TVI_LAST);
    } else {
        copy = tree->InsertItem(tree->GetItemText(item), newParent, TVI_LAST);
    }
    if (!copy) {
        return nullptr;
    }
    tree->SetItemData(copy, tree->GetItemData(item));
    tree->SetItemState(copy, tree->GetItemState(item, TVIS_BOLD), TVIS_BOLD);
    for (HTREEITEM child = tree->GetChildItem(item); child;
         child = tree->GetNextSiblingItem(child)) {
        copyTreeItem(tree, child, copy);
    }
    // Expanding waits until the children have been copied.
    if (tree->GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) {
        tree->Expand(copy, TVE_EXPAND);
    }
    return copy;
}
