/*
 * Checks the conversion between LISP lists, held as result buffer chains, and tree controls, in
 * both directions, and the copying of a subtree within one tree. Trees are built by hand or filled
 * from a chain, then flattened by describe into one line of text, so that structure and item data
 * are compared in a single check. The round trip passes through the LISP engine, because the chain
 * that is built and the chain that is read order a pair's elements differently. Filling moves the
 * caller's cursor forward, so several tests also check where it stops.
 */
#include "shell/lispTree.h"

#include "lisp/adslib.h"
#include "lisp/engine.h"

#include "resbufChain.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using resbuftest::Chain;
using resbuftest::typesOf;

// The tree as one line: name[=data] and children in braces.
std::wstring describe(const CTreeCtrl& tree, HTREEITEM first) {
    std::wstring out;
    for (HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item)) {
        if (!out.empty()) {
            out += L" ";
        }
        out += tree.GetItemText(item).str();
        // Data of zero prints nothing, so it looks the same as no data. The cast to 32 bits brings
        // back the sign of a value such as -40000 that was stored in an unsigned field.
        if (auto data = static_cast<int32_t>(tree.GetItemData(item))) {
            out += L"=" + std::to_wstring(data);
        }
        if (HTREEITEM child = tree.GetChildItem(item)) {
            out += L" {" + describe(tree, child) + L"}";
        }
    }
    return out;
}

std::wstring describe(const CTreeCtrl& tree) {
    return describe(tree, tree.GetRootItem());
}

TEST(FillTreeFromList, PairThenSubListMakesChildren) {
    // The text makes an item, the 3 after it becomes its data, and the list following the pair
    // becomes its children. The trailing 0 ends the variable argument list and adds no element.
    Chain list(acutBuildList(RTLB, RTSTR, L"A", RTSHORT, 3, RTDOTE, RTLB, RTSTR, L"B", RTLE, 0));
    CTreeCtrl tree;
    resbuf* cursor = list.head;
    fillTreeFromList(&tree, cursor, nullptr);
    EXPECT_EQ(describe(tree), L"A=3 {B}");
    HTREEITEM a = tree.GetRootItem();
    EXPECT_TRUE(tree.GetItemState(a, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ(cursor, nullptr);
}

TEST(FillTreeFromList, TextsWithDataNestingAndStrayElements) {
    // ("Zone" 5 ("Room" . -2) ("Sub" ("Deep")) 4.5 "Last") with an integer after a text as
    // item data, and a real that belongs to no item.
    Chain list(acutBuildList(RTLB, RTSTR, L"Zone", RTSHORT, 5, RTLB, RTLB, RTSTR, L"Room", RTLONG,
                             -2, RTDOTE, RTSTR, L"Sub", RTLB, RTSTR, L"Deep", RTLE, RTLE, RTREAL,
                             4.5, RTSTR, L"Last", RTLE, RTSTR, L"after", 0));
    CTreeCtrl tree;
    resbuf* cursor = list.head;
    fillTreeFromList(&tree, cursor, nullptr);
    // Room and Sub come out as siblings because one inner list holds them both, and Deep hangs
    // under Sub because its list follows that text. The short 5 and the long -2 both count as
    // data, while 4.5 is skipped without disturbing Last.
    EXPECT_EQ(describe(tree), L"Zone=5 {Room=-2 Sub {Deep}} Last");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->restype, RTSTR); // past the list's closing bracket
}

TEST(FillTreeFromList, SubListWithoutItemGoesToTheRoot) {
    // The inner list opens before there is a text it could belong to, so its content lands at the
    // root level, ahead of "top".
    Chain list(acutBuildList(RTLB, RTLB, RTSTR, L"orphan", RTLE, RTSTR, L"top", RTLE, 0));
    CTreeCtrl tree;
    resbuf* cursor = list.head;
    fillTreeFromList(&tree, cursor, nullptr);
    EXPECT_EQ(describe(tree), L"orphan top");
}

TEST(FillTreeFromList, UnderAGivenParent) {
    CTreeCtrl tree;
    HTREEITEM floor = tree.InsertItem(L"Floor");
    // There is no opening bracket, as if the caller had already stepped into the list. The closing
    // bracket ends the filling, so "ignored" makes no item.
    Chain list(acutBuildList(RTSTR, L"R1", RTSTR, L"R2", RTLE, RTSTR, L"ignored", 0));
    resbuf* cursor = list.head;
    fillTreeFromList(&tree, cursor, floor);
    EXPECT_EQ(describe(tree), L"Floor {R1 R2}");
    // Three links from R1 lead over R2 and the closing bracket to "ignored", the first element
    // left unread.
    EXPECT_EQ(cursor, list.head->rbnext->rbnext->rbnext);
    // An exhausted cursor and a missing tree must both be tolerated; the check is that the two
    // calls return.
    resbuf* none = nullptr;
    fillTreeFromList(&tree, none, nullptr);
    fillTreeFromList(nullptr, cursor, nullptr);
}

TEST(TreeToList, PlainTextsWhenNoItemHasData) {
    CTreeCtrl tree;
    HTREEITEM a = tree.InsertItem(L"A");
    tree.InsertItem(L"A1", a);
    HTREEITEM a2 = tree.InsertItem(L"A2", a);
    tree.InsertItem(L"A2x", a2);
    tree.InsertItem(L"B");
    resbuf* tail = nullptr;
    Chain list(treeToList(&tree, nullptr, tail));
    // Reads as ("A" ("A1" "A2" ("A2x")) "B"): children follow their parent's text in a list of
    // their own, and no pairs appear because no item has data.
    const std::vector<short> expected = {RTLB,  RTSTR, RTLB, RTSTR, RTSTR, RTLB,
                                         RTSTR, RTLE,  RTLE, RTSTR, RTLE};
    EXPECT_EQ(typesOf(list.head), expected);
    EXPECT_EQ(tail->rbnext, nullptr);
    EXPECT_EQ(tail->restype, RTLE);
}

TEST(TreeToList, RoundTripsThroughTheLispForm) {
    CTreeCtrl tree;
    HTREEITEM zone = tree.InsertItem(L"Zone 1");
    tree.SetItemData(zone, 7);
    HTREEITEM room = tree.InsertItem(L"Room", zone);
    // Too large for a 16-bit integer, so the value has to travel as a long and keep its sign.
    tree.SetItemData(room, static_cast<DWORD_PTR>(-40000L));
    tree.InsertItem(L"Note", zone);
    tree.InsertItem(L"Zone 2");

    resbuf* tail = nullptr;
    Chain list(treeToList(&tree, nullptr, tail));
    // The builder writes pairs as ( a . b ); the readers take them in argument order, so
    // hand the list to LISP and back, as the dialogs do.
    static resbuf* s_list = nullptr;
    // The lambdas capture nothing, so the list and the resulting description pass through static
    // variables.
    static std::wstring s_tree;
    s_list = list.head;
    lispDefineHostFunction(L"tree-out", [] {
        acedRetList(s_list);
        return static_cast<int>(RSRSLT);
    });
    lispDefineHostFunction(L"tree-in", [] {
        resbuf* args = acedGetArgs();
        CTreeCtrl copy;
        // Filling moves the cursor, so args keeps the head of the chain for the release below.
        resbuf* cursor = args;
        fillTreeFromList(&copy, cursor, nullptr);
        s_tree = describe(copy);
        acutRelRb(args);
        acedRetT();
        return static_cast<int>(RSRSLT);
    });
    LispOutcome shown = lispEvaluate(L"(tree-out)");
    ASSERT_TRUE(shown.ok);
    // Zone 1 and Room carry data and become dotted pairs, while Note and Zone 2 stay plain texts.
    EXPECT_EQ(shown.value, L"((\"Zone 1\" . 7) ((\"Room\" . -40000) \"Note\") \"Zone 2\")");
    ASSERT_TRUE(lispEvaluate(L"(tree-in (tree-out))").ok);
    EXPECT_EQ(s_tree, describe(tree));
}

TEST(CopyTreeItem, CopiesSubtreeDataBoldAndExpansion) {
    CTreeCtrl tree;
    HTREEITEM source = tree.InsertItem(L"S", 3, 4);
    tree.SetItemData(source, 11);
    tree.SetItemState(source, TVIS_BOLD, TVIS_BOLD);
    HTREEITEM child = tree.InsertItem(L"C", source);
    tree.InsertItem(L"G", child);
    // Only the source is expanded, not its child, so the checks below can tell whether the state
    // is copied item by item.
    tree.Expand(source, TVE_EXPAND);
    HTREEITEM target = tree.InsertItem(L"T");

    HTREEITEM copy = copyTreeItem(&tree, source, target);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(describe(tree), L"S=11 {C {G}} T {S=11 {C {G}}}");
    int image = 0;
    int selected = 0;
    ASSERT_TRUE(tree.GetItemImage(copy, image, selected));
    EXPECT_EQ(image, 3);
    EXPECT_EQ(selected, 4);
    EXPECT_TRUE(tree.GetItemState(copy, TVIS_BOLD) & TVIS_BOLD);
    EXPECT_TRUE(tree.GetItemState(copy, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_FALSE(tree.GetItemState(tree.GetChildItem(copy), TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST(CopyTreeItem, RefusesToCopyIntoItself) {
    CTreeCtrl tree;
    HTREEITEM source = tree.InsertItem(L"S");
    HTREEITEM child = tree.InsertItem(L"C", source);
    // A copy placed inside its own source would keep growing the subtree being copied, so the item
    // itself and its descendants are refused as targets and the tree stays as it was.
    EXPECT_EQ(copyTreeItem(&tree, source, source), nullptr);
    EXPECT_EQ(copyTreeItem(&tree, source, child), nullptr);
    EXPECT_EQ(describe(tree), L"S {C}");
    // A null target means the root level, and copying a child out of its parent is allowed.
    EXPECT_NE(copyTreeItem(&tree, child, nullptr), nullptr);
    EXPECT_EQ(describe(tree), L"S {C} C");
}

} // namespace
