// Placing windows: moving and sizing by flags, the order among siblings, and a combo box's
// list that follows its window's height.
#include "mfc/afxctrl.h"
#include "mfc/afxwin.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Lists the children's ids in sibling order, so a change of order shows as a changed list.
std::vector<int> childIds(const CWnd& parent) {
    std::vector<int> ids;
    for (const CWnd* child : parent.children()) {
        ids.push_back(child->GetDlgCtrlID());
    }
    return ids;
}

TEST(WindowPos, FlagsKeepThePlaceTheSizeOrTheOrder) {
    CWnd parent;
    ASSERT_TRUE(parent.Create(L"", L"", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CWnd a, b, c;
    ASSERT_TRUE(a.Create(L"Static", L"", WS_CHILD, CRect(10, 10, 50, 30), &parent, 1));
    ASSERT_TRUE(b.Create(L"Static", L"", WS_CHILD, CRect(10, 40, 50, 60), &parent, 2));
    ASSERT_TRUE(c.Create(L"Static", L"", WS_CHILD, CRect(10, 70, 50, 90), &parent, 3));

    // The zeros for the position are ignored because of SWP_NOMOVE: the corner stays at 10, 40 and
    // the far edges become 10 + 100 and 40 + 25.
    EXPECT_TRUE(b.SetWindowPos(nullptr, 0, 0, 100, 25, SWP_NOMOVE | SWP_NOZORDER));
    EXPECT_EQ(b.windowRect(), CRect(10, 40, 110, 65));
    // Now the zero size is ignored, and the 100 by 25 from the step before moves to 5, 6.
    EXPECT_TRUE(b.SetWindowPos(nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_EQ(b.windowRect(), CRect(5, 6, 105, 31));
    EXPECT_EQ(childIds(parent), (std::vector<int>{1, 2, 3}));

    // Without SWP_NOZORDER a null window means the front of the order, so 3 comes first.
    EXPECT_TRUE(c.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(childIds(parent), (std::vector<int>{3, 1, 2}));
    // A sibling here means directly behind that sibling, so 3 follows 1.
    EXPECT_TRUE(c.SetWindowPos(&a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(childIds(parent), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(c.windowRect(), CRect(10, 70, 50, 90));

    // Not a sibling: nothing changes.
    CWnd stranger;
    ASSERT_TRUE(stranger.Create(L"Static", L"", 0, CRect(0, 0, 1, 1), nullptr, 9));
    // No flag is set, so move, size and order are all requested. The order has to be checked
    // before anything is applied, or the rectangle would change although the call fails.
    EXPECT_FALSE(a.SetWindowPos(&stranger, 1, 1, 1, 1, 0));
    EXPECT_EQ(a.windowRect(), CRect(10, 10, 50, 30));
    EXPECT_EQ(childIds(parent), (std::vector<int>{1, 3, 2}));

    // A window that was never created can't be placed, even when no sibling is involved.
    CWnd notMade;
    EXPECT_FALSE(notMade.SetWindowPos(nullptr, 0, 0, 10, 10, SWP_NOZORDER));
}

TEST(ComboBoxHeights, TheListFollowsTheWindowsHeight) {
    CWnd parent;
    ASSERT_TRUE(parent.Create(L"", L"", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(L"ComboBox", L"", WS_CHILD | CBS_DROPDOWNLIST, CRect(10, 10, 110, 90),
                             &parent, 5));
    // The height given at creation, 90 - 10 = 80, is taken as the height of the open list.
    EXPECT_EQ(combo.dropDownHeight(), 80);
    // Index -1 asks for the closed field, which is two units taller than a line in the list.
    EXPECT_EQ(combo.GetItemHeight(-1), kTextLineHeight + 2);
    EXPECT_EQ(combo.GetItemHeight(0), kTextLineHeight);
    combo.SetWindowPos(nullptr, 0, 0, 100, 150, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(combo.dropDownHeight(), 150);
    EXPECT_EQ(GetSystemMetrics(SM_CYEDGE), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
}

} // namespace
