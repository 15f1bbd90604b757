#include "dialogFixture.h"

#include "shell/lispTree.h"

namespace {

// Hears the drags in order; on a drop onto a zone it moves the dragged rooms there, as the
// zone tree does, and selects the moved copies.
class RecordingListener : public CDragEventListener {
public:
    explicit RecordingListener(CDragDropTreeCtrl& tree, bool move = false)
        : m_tree(tree), m_move(move) {}
    int OnDragOver(int, int) override {
        if (events.empty() || events.back() != L"over") {
            events.push_back(L"over");
        }
        return 0;
    }
    void OnDrop(int, int, HTREEITEM item) override {
        events.push_back(L"drop on " + (item ? m_tree.GetItemText(item) : CString(L"nothing")));
        if (!m_move || !item || m_tree.GetParentItem(item)) {
            return;
        }
        std::vector<HTREEITEM> copies;
        for (HTREEITEM dragged : m_tree.GetSelection()) {
            copies.push_back(copyTreeItem(&m_tree, dragged, item));
            m_tree.DeleteItem(dragged);
        }
        m_tree.ClearSelection(); // its handles are deleted: they must be ignored
        for (HTREEITEM copy : copies) {
            m_tree.AddToSelection(copy);
        }
        m_tree.Expand(item, TVE_EXPAND);
    }
    void OnBeginDrag() override { events.push_back(L"begin"); }
    std::vector<CString> events;

private:
    CDragDropTreeCtrl& m_tree;
    bool m_move;
};

void fillZones(FixtureDialog& dialog) {
    CDragDropTreeCtrl& tree = dialog.tree;
    HTREEITEM zone1 = tree.InsertItem(L"Zone 1");
    for (const wchar_t* room : {L"Room A", L"Room B", L"Room C", L"Room D", L"Room E"}) {
        tree.InsertItem(room, zone1);
    }
    HTREEITEM zone2 = tree.InsertItem(L"Zone 2");
    tree.InsertItem(L"Room F", zone2);
    tree.Expand(zone1, TVE_EXPAND);
    tree.Expand(zone2, TVE_EXPAND);
}

std::vector<CString> selectedTexts(const CDragDropTreeCtrl& tree) {
    std::vector<CString> texts;
    for (HTREEITEM item : tree.GetSelection()) {
        texts.push_back(tree.GetItemText(item));
    }
    return texts;
}

using TreeScripts = ScriptedDialogTest;
using Texts = std::vector<CString>;

struct SelectionCase {
    const wchar_t* steps;
    Texts selected;
    const wchar_t* caret; // the tree's own selected item, "" for none
};

TEST_F(TreeScripts, SelectionRulesForClicksWithCtrlAndShift) {
    const SelectionCase cases[] = {
        // Shift ranges start at the top of the current selection.
        {L"click IDC_TREE \"Zone 1>Room C\"\nclick IDC_TREE \"Zone 1>Room E\" shift\n",
         {L"Room C", L"Room D", L"Room E"},
         L""},
        {L"click IDC_TREE \"Zone 1>Room C\"\nclick IDC_TREE \"Zone 1>Room E\" shift\n"
         L"click IDC_TREE \"Zone 1>Room A\" shift\n",
         {L"Room A", L"Room B", L"Room C"},
         L""},
        // Siblings only: Ctrl or Shift on another parent's item changes nothing.
        {L"click IDC_TREE \"Zone 1>Room B\"\nclick IDC_TREE \"Zone 2>Room F\" ctrl\n"
         L"click IDC_TREE \"Zone 2>Room F\" shift\n",
         {L"Room B"},
         L""},
        {L"click IDC_TREE \"Zone 1>Room B\"\nclick IDC_TREE \"Zone 1>Room D\" ctrl\n",
         {L"Room B", L"Room D"},
         L""},
        // Toggling off the only item empties the selection; the next click only adds.
        {L"click IDC_TREE \"Zone 1>Room B\"\nclick IDC_TREE \"Zone 1>Room B\" ctrl\n"
         L"click IDC_TREE \"Zone 1>Room C\"\n",
         {L"Room C"},
         L""},
        // A plain click on a member keeps the group while pressed; the release reduces it.
        {L"click IDC_TREE \"Zone 1>Room B\"\nclick IDC_TREE \"Zone 1>Room C\" ctrl\n"
         L"click IDC_TREE \"Zone 1>Room C\"\n",
         {L"Room C"},
         L"Room C"},
        // A plain click on an item outside a selection makes it the caret.
        {L"click IDC_TREE \"Zone 1>Room B\"\nclick IDC_TREE \"Zone 1>Room D\"\n",
         {L"Room D"},
         L"Room D"},
        // Empty space and the button of an item without children change nothing.
        {L"click IDC_TREE \"Zone 1>Room B\"\nclick IDC_TREE \"@20,400\"\nclick IDC_TREE \"Zone "
         L"1>Room C\" button\n",
         {L"Room B"},
         L""},
    };
    for (const SelectionCase& c : cases) {
        FixtureDialog dialog;
        dialog.init = fillZones;
        Texts shown;
        dialog.onCommand(IDOK, BN_CLICKED, [&] {
            for (HTREEITEM item = dialog.tree.GetRootItem(); item;
                 item = dialog.tree.GetNextVisibleItem(item)) {
                if (dialog.tree.GetItemState(item, TVIS_SELECTED)) {
                    shown.push_back(dialog.tree.GetItemText(item));
                }
            }
            dialog.EndDialog(IDOK);
        });
        play(dialog, CString(c.steps) + L"click IDOK\n");
        EXPECT_TRUE(failures().empty());
        EXPECT_EQ(selectedTexts(dialog.tree), c.selected) << qvfmt::narrow(c.steps);
        EXPECT_EQ(shown, c.selected)
            << qvfmt::narrow(c.steps); // the items show what the list holds
        HTREEITEM caret = dialog.tree.GetSelectedItem();
        EXPECT_EQ(caret ? dialog.tree.GetItemText(caret) : CString(), CString(c.caret))
            << qvfmt::narrow(c.steps);
    }
}

TEST_F(TreeScripts, ADragIsReportedToTheListenerInOrder) {
    FixtureDialog dialog;
    RecordingListener listener(dialog.tree);
    dialog.init = [&](FixtureDialog& d) {
        fillZones(d);
        d.tree.AddDragEventListener(&listener);
    };
    dialog.onCommand(IDOK, BN_CLICKED, [&] { dialog.EndDialog(IDOK); });
    play(dialog, L"click IDC_TREE \"Zone 1>Room A\"\n"
                 L"click IDC_TREE \"Zone 1>Room B\" ctrl\n"
                 L"click IDC_TREE \"Zone 1>Room D\" ctrl\n"
                 L"drag IDC_TREE \"Zone 1>Room B\" \"Zone 2\"\n"
                 L"drag IDC_TREE \"Zone 1>Room B\" \"@30,500\"\n"
                 L"click IDOK\n");
    EXPECT_TRUE(failures().empty())
        << (failures().empty() ? "" : qvfmt::narrow(failures()[0].str()));
    EXPECT_EQ(listener.events,
              (Texts{L"begin", L"over", L"drop on Zone 2", L"begin", L"over", L"drop on nothing"}));
    // The image was one picture of the three rooms, the last row's line the short one.
    const auto& rows = dialog.tree.dragImageRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, L"Room A");
    EXPECT_EQ(rows[0].verticalLineLength, 18);
    EXPECT_EQ(rows[2].verticalLineLength, 8);
    EXPECT_EQ(dialog.tree.dragImageSize(),
              CSize(6 * kTextCharWidth + 3 + 2, 3 * (kTextLineHeight + 2)));
    EXPECT_EQ(selectedTexts(dialog.tree), (Texts{L"Room A", L"Room B", L"Room D"}));
    EXPECT_EQ(dialog.tree.GetItemState(dialog.tree.itemAtPath(L"Zone 1>Room D"), TVIS_SELECTED),
              TVIS_SELECTED);
    EXPECT_FALSE(dialog.tree.dragging());
    EXPECT_EQ(dialog.tree.dragImage(), nullptr);
    EXPECT_EQ(dialog.tree.GetDropHilightItem(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(TreeScripts, ADragStartsOnlyWithTheLeftButtonAndOtherTimersPassThrough) {
    FixtureDialog dialog;
    RecordingListener listener(dialog.tree);
    dialog.init = [&](FixtureDialog& d) {
        fillZones(d);
        d.tree.AddDragEventListener(&listener);
    };
    dialog.onCommand(IDOK, BN_CLICKED, [&] {
        CDragDropTreeCtrl& tree = dialog.tree;
        CRect room;
        tree.GetItemRect(tree.itemAtPath(L"Zone 1>Room A"), &room, TRUE);
        CPoint from = room.CenterPoint();
        CPoint screen(from.x, from.y + 100);
        tree.ClientToScreen(&screen);
        // The pointer moves far, but the button is not down: no drag.
        uiSetPointerTarget(true, screen);
        tree.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
        uiSetPointerTarget(false);
        EXPECT_FALSE(tree.dragging());
        tree.SendMessage(WM_TIMER, 7); // not the drag's timer: no listener hears it
        dialog.EndDialog(IDOK);
    });
    play(dialog, L"click IDC_TREE \"Zone 1>Room A\"\nclick IDOK\n");
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(TreeScripts, AfterAMoveTheStaleHandlesAreIgnoredAndThePictureShowsTheTree) {
    FixtureDialog dialog;
    RecordingListener listener(dialog.tree, true);
    dialog.init = [&](FixtureDialog& d) {
        fillZones(d);
        d.tree.AddDragEventListener(&listener);
    };
    pictureFolder();
    play(dialog,
         L"click IDC_TREE \"Zone 1>Room B\"\n"
         L"click IDC_TREE \"Zone 1>Room C\" ctrl\n"
         L"drag IDC_TREE \"Zone 1>Room B\" \"Zone 2\"\n" // the press makes Room B the anchor
         L"click IDC_TREE \"@20,400\"\n" // a plain release would reduce to the anchor: deleted
         L"picture \"after-drag\"\n"
         L"click IDOK\n");
    EXPECT_TRUE(failures().empty())
        << (failures().empty() ? "" : qvfmt::narrow(failures()[0].str()));
    CDragDropTreeCtrl& tree = dialog.tree;
    EXPECT_EQ(tree.GetItemText(tree.GetChildItem(tree.itemAtPath(L"Zone 2"))), L"Room F");
    EXPECT_NE(tree.itemAtPath(L"Zone 2>Room B"), nullptr);
    EXPECT_EQ(tree.itemAtPath(L"Zone 1>Room B"), nullptr);
    EXPECT_EQ(selectedTexts(tree), (Texts{L"Room B", L"Room C"}));
    EXPECT_EQ(tree.GetItemState(tree.itemAtPath(L"Zone 2>Room C"), TVIS_SELECTED), TVIS_SELECTED);
    EXPECT_FALSE(tree.isItem(tree.anchorItem())); // deleted by the drop; the release ignored it
    tree.ClearSelection();
    EXPECT_TRUE(tree.GetSelection().empty());
    expectExamplePicture(L"after-drag", "tree-after-drag.svg");
}

TEST(DragDropContainer, TheFifthValueFollowsTheFourth) {
    CDragDropContainer container;
    container.setSecond(20);
    container.setThird(30);
    container.setFourth(30);
    EXPECT_EQ(container.fifth(), 20);
    container.setFourth(31);
    EXPECT_EQ(container.fifth(), 30);
    EXPECT_EQ(container.sixth(), 0);
}

} // namespace
