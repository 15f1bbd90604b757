/*
 * Checks the tree control's own model of items: insertion order, handle validity, item state,
 * navigation and sorting. Items are reached only through handles, and a handle that the tree
 * doesn't know gives FALSE, zero, null or empty text instead of failing. Expansion decides which
 * items count as visible, and selecting an item changes both the caret and the expansion of its
 * ancestors. The tests build small trees and read them back through the sibling links.
 */
#include "mfc/afxtree.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<CString> childTexts(const CTreeCtrl& tree, HTREEITEM parent) {
    std::vector<CString> texts;
    // Walks the direct children only, from the first one along the sibling links until a null
    // handle ends the row.
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) {
        texts.push_back(tree.GetItemText(item));
    }
    return texts;
}

TEST(TreeInsert, PlacesFirstLastSortedAndAfterASibling) {
    CTreeCtrl tree;
    HTREEITEM floor = tree.InsertItem(L"Floor 1");
    tree.InsertItem(L"b", floor);
    tree.InsertItem(L"a", floor, TVI_FIRST);
    HTREEITEM d = tree.InsertItem(L"d", floor);
    // The children are a, b, d at this point, and C goes between b and d because case is ignored.
    // By character code it would come before a.
    tree.InsertItem(L"C", floor, TVI_SORT);
    // A sibling's handle as the position means directly after that sibling.
    tree.InsertItem(L"e", floor, d);
    EXPECT_EQ(childTexts(tree, floor), (std::vector<CString>{L"a", L"b", L"C", L"d", L"e"}));
    // a handle that is not a child of the parent inserts last
    tree.InsertItem(L"z", floor, tree.InsertItem(L"elsewhere"));
    EXPECT_EQ(childTexts(tree, floor).back(), L"z");
    // Six items come from the floor and its first five children, and "elsewhere" and "z" make
    // eight.
    EXPECT_EQ(tree.GetCount(), 8u);
    EXPECT_EQ(tree.GetRootItem(), floor);
    EXPECT_EQ(childTexts(tree, TVI_ROOT), (std::vector<CString>{L"Floor 1", L"elsewhere"}));
    // A null parent is read as the root.
    EXPECT_EQ(childTexts(tree, nullptr), childTexts(tree, TVI_ROOT));
}

TEST(TreeHandles, StaleNullAndForeignHandlesAreIgnored) {
    CTreeCtrl tree;
    HTREEITEM zone = tree.InsertItem(L"Zone");
    HTREEITEM room = tree.InsertItem(L"Room", zone);
    tree.SetItemData(room, 42);
    tree.SelectItem(room);
    // Deleting the zone takes the room below it along, and the selection with it.
    ASSERT_TRUE(tree.DeleteItem(zone));
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);

    CTreeCtrl other;
    HTREEITEM foreign = other.InsertItem(L"Other");
    // Four ways to be invalid: deleted directly, deleted with its parent, owned by another tree,
    // and null.
    for (HTREEITEM bad : {zone, room, foreign, static_cast<HTREEITEM>(nullptr)}) {
        EXPECT_FALSE(tree.DeleteItem(bad));
        EXPECT_FALSE(tree.SetItemText(bad, L"x"));
        EXPECT_FALSE(tree.SetItemData(bad, 1));
        EXPECT_EQ(tree.GetItemData(bad), 0u);
        EXPECT_TRUE(tree.GetItemText(bad).IsEmpty());
        EXPECT_EQ(tree.GetNextSiblingItem(bad), nullptr);
        EXPECT_EQ(tree.GetParentItem(bad), nullptr);
        EXPECT_EQ(tree.GetItemState(bad, 0xFFFF), 0u);
        EXPECT_FALSE(tree.Expand(bad, TVE_EXPAND));
        EXPECT_FALSE(tree.ItemHasChildren(bad));
        // A null parent would mean the root and succeed, so that round passes TVI_LAST, which is a
        // position and not a parent.
        EXPECT_EQ(tree.InsertItem(L"orphan", bad == nullptr ? TVI_LAST : bad), nullptr);
    }
    EXPECT_EQ(other.GetItemText(foreign), L"Other");
    // a new item never takes an old item's handle
    EXPECT_NE(tree.InsertItem(L"Zone"), zone);
}

TEST(TreeState, ExpandSelectAndItemFields) {
    CTreeCtrl tree;
    // The two numbers are the normal image and the image shown while selected.
    HTREEITEM zone = tree.InsertItem(L"Zone", 1, 2);
    HTREEITEM room = tree.InsertItem(L"Room", zone);
    HTREEITEM leaf = tree.InsertItem(L"Leaf", room);
    EXPECT_FALSE(tree.Expand(leaf, TVE_EXPAND)); // nothing to expand
    EXPECT_EQ(tree.GetItemState(leaf, TVIS_EXPANDED), 0u);
    EXPECT_TRUE(tree.Expand(zone, TVE_TOGGLE));
    EXPECT_EQ(tree.GetItemState(zone, TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_TRUE(tree.Expand(zone, TVE_TOGGLE));
    EXPECT_EQ(tree.GetItemState(zone, TVIS_EXPANDED), 0u);

    tree.SelectItem(leaf); // selecting shows the item: its ancestors expand
    EXPECT_EQ(tree.GetSelectedItem(), leaf);
    EXPECT_EQ(tree.GetItemState(leaf, TVIS_SELECTED), TVIS_SELECTED);
    // Both flags are asked for but only the expanded one comes back, so an ancestor is opened
    // without being selected.
    EXPECT_EQ(tree.GetItemState(zone, TVIS_EXPANDED | TVIS_SELECTED), TVIS_EXPANDED);
    EXPECT_EQ(tree.GetNextItem(nullptr, TVGN_CARET), leaf);
    // The selected state alone shows an item selected without moving the caret, so that
    // several items can show selected (the drag-and-drop tree's multiple selection).
    tree.SetItemState(room, TVIS_SELECTED | TVIS_BOLD, TVIS_SELECTED | TVIS_BOLD);
    EXPECT_EQ(tree.GetSelectedItem(), leaf);
    EXPECT_EQ(tree.GetItemState(leaf, TVIS_SELECTED), TVIS_SELECTED);
    EXPECT_EQ(tree.GetItemState(room, TVIS_SELECTED), TVIS_SELECTED);
    // Moving the caret clears the selected state of the item that had it, while the room's bold
    // state stays.
    tree.SelectItem(room);
    EXPECT_EQ(tree.GetSelectedItem(), room);
    EXPECT_EQ(tree.GetItemState(leaf, TVIS_SELECTED), 0u);
    EXPECT_EQ(tree.GetItemState(room, TVIS_BOLD), TVIS_BOLD);

    int image = 0;
    int selected = 0;
    ASSERT_TRUE(tree.GetItemImage(zone, image, selected));
    EXPECT_EQ(image, 1);
    EXPECT_EQ(selected, 2);
    // With a 64-bit DWORD_PTR the value is 0x100000004; cut to 32 bits it would come back as 4.
    tree.SetItemData(zone, static_cast<DWORD_PTR>(0xFFFFFFFFu) + 5); // data is pointer-wide
    EXPECT_EQ(tree.GetItemData(zone), static_cast<DWORD_PTR>(0xFFFFFFFFu) + 5);
}

TEST(TreeNavigation, VisibleOrderFollowsExpandedItems) {
    CTreeCtrl tree;
    HTREEITEM a = tree.InsertItem(L"a");
    HTREEITEM a1 = tree.InsertItem(L"a1", a);
    HTREEITEM a2 = tree.InsertItem(L"a2", a);
    HTREEITEM b = tree.InsertItem(L"b");
    EXPECT_EQ(tree.GetNextVisibleItem(a), b); // collapsed
    // Once a is open the visible order is a, a1, a2, b. The checks below step through it both
    // ways, including the jump from a2 up to b on the outer level.
    tree.Expand(a, TVE_EXPAND);
    EXPECT_EQ(tree.GetNextVisibleItem(a), a1);
    EXPECT_EQ(tree.GetNextItem(a2, TVGN_NEXTVISIBLE), b);
    EXPECT_EQ(tree.GetNextItem(b, TVGN_PREVIOUSVISIBLE), a2);
    EXPECT_EQ(tree.GetNextItem(a1, TVGN_PREVIOUSVISIBLE), a);
    EXPECT_EQ(tree.GetNextItem(a2, TVGN_PREVIOUS), a1);
    EXPECT_EQ(tree.GetNextItem(a1, TVGN_PARENT), a);
    EXPECT_EQ(tree.GetNextItem(a, TVGN_CHILD), a1);
    EXPECT_EQ(tree.GetNextItem(nullptr, TVGN_LASTVISIBLE), b);
    EXPECT_EQ(tree.GetPrevSiblingItem(a), nullptr);
    // Removing the first child must relink the rest: a2 becomes the first child and has no
    // previous sibling.
    EXPECT_TRUE(tree.DeleteItem(a1));
    EXPECT_EQ(tree.GetChildItem(a), a2);
    EXPECT_EQ(tree.GetPrevSiblingItem(a2), nullptr);
    // The root handle stands for the whole content, so deleting it empties the tree.
    EXPECT_TRUE(tree.DeleteItem(TVI_ROOT));
    EXPECT_EQ(tree.GetRootItem(), nullptr);
}

TEST(TreeSort, SortChildrenIgnoresCase) {
    CTreeCtrl tree;
    for (const wchar_t* text : {L"beta", L"Alpha", L"gamma"}) {
        // Without a parent or position each item is appended at the top level, which leaves the
        // list unsorted before the call below.
        tree.InsertItem(text);
    }
    EXPECT_TRUE(tree.SortChildren(TVI_ROOT));
    EXPECT_EQ(childTexts(tree, TVI_ROOT), (std::vector<CString>{L"Alpha", L"beta", L"gamma"}));
}

} // namespace
