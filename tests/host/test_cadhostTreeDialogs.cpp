// The Zone Tree and Floor Tree dialogs opened from LISP in cadhost and played by dialog
// scripts, with the product's stand-ins answering the dialogs' LISP calls.
#include "support/cadhostRunner.h"
#include "support/examplePictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Keeps the files of one test process in a folder of their own, since the process id is part of
// its name. The tests of that process share the folder, so a fixed name such as steps.ui is
// written over by the next run. Creating a folder that is already there does nothing, so each call
// may repeat it.
std::filesystem::path scratch(const std::string& name) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qv_cadhost_trees_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder / name;
}

// An item is a pair of name and id, with zones above zero and rooms below, and a list holds the
// children of the item just before it. "Unassigned" is a bare string because it has no id. The
// call passes six top-level elements, the count that the tests below compare with.
const std::string kZones = "(qv_hvac-zoneTree \"Unassigned\" (list (cons \"Room 1\" -1))"
                           " (cons \"Zone 1\" 1) (list (cons \"Room 2\" -2) (cons \"Room 3\" -3))"
                           " (cons \"Zone 2\" 2) (list (cons \"Room 4\" -4)))";
// No list follows "Building", so it starts without children, and the tree has five top-level
// elements.
const std::string kFloors = "(qv_hvac-floorTree \"Building\" (cons \"Floor 1\" 1)"
                            " (list (cons \"Room 2\" -2) (cons \"Room 3\" -3))"
                            " (cons \"Floor 2\" 2) (list (cons \"Room 4\" -4)))";
// Plays one dialog script against a list of LISP expressions, evaluated in the order given. The
// dialog blocks in the steps are matched by the dialogs those expressions open, so both must be
// kept in the same order.
CadhostRun runTree(const std::string& steps, const std::vector<std::string>& expressions) {
    std::filesystem::path script = scratch("steps.ui");
    // The unnamed stream is destroyed at the end of this statement, which closes and flushes the
    // script before cadhost reads it.
    std::ofstream(script) << steps;
    std::vector<std::string> args = {"--ui", script.string(), "--ui-pictures",
                                     scratch("pictures").string()};
    for (const std::string& e : expressions) {
        args.push_back("-e");
        args.push_back(e);
    }
    return runCadhost(args);
}

// Gives the value of the last expression, which cadhost prints last. Trailing newlines go first,
// or the answer would be empty: "a\nb\n" gives "b". With no newline left, rfind answers npos, and
// adding 1 wraps it to 0, so a single line comes back whole.
std::string lastLine(const std::string& output) {
    std::string text = output;
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text.substr(text.rfind('\n') + 1);
}

// Room 3 is clicked before Room 2 and the drag starts on Room 2, yet both move and land after Room
// 4 as -4, -3, -2. Zone 1 loses its last room, so its child list disappears instead of staying
// behind as an empty list.
TEST(CadhostZoneTree, DraggedRoomsReachTheLispSideOnOkInTheOrderTheyWereSelected) {
    CadhostRun run = runTree("dialog \"qv_hvac:ZoneTree\"\n"
                             "  click IDC_TREE \"Zone 1>Room 3\"\n"
                             "  click IDC_TREE \"Zone 1>Room 2\" ctrl\n"
                             "  drag IDC_TREE \"Zone 1>Room 2\" \"Zone 2>Room 4\"\n"
                             "  picture \"after-drag\"\n"
                             "  click IDOK\nend\n",
                             {kZones, "*hvac-zoneTree*"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(lastLine(run.output),
              "(\"Unassigned\" ((\"Room 1\" . -1)) (\"Zone 1\" . 1) (\"Zone 2\" . 2) ((\"Room 4\" "
              ". -4) (\"Room 3\" . -3) (\"Room 2\" . -2)))")
        << run.output;
    // The picture's file name is the dialog's name with the colon turned into an underscore, then
    // a dash and the label given in the script.
    expectCurrentExample(scratch("pictures") / "qv_hvac_ZoneTree-after-drag.svg", "zone-tree.svg");
}

// The expression between the two dialogs keeps the first result in first and puts the symbol
// untouched in the global. The second dialog drags a room to another zone and cancels, so finding
// UNTOUCHED at the end shows that Cancel wrote nothing.
TEST(CadhostZoneTree, RefusedDropsAndCancelLeaveTheLispSideUntouched) {
    // A room onto a room of its own zone, a zone onto its own room and onto the first item:
    // refused, so OK saves the tree as it came.
    CadhostRun run = runTree("dialog \"qv_hvac:ZoneTree\"\n"
                             "  click IDC_TREE \"Zone 1>Room 2\"\n"
                             "  drag IDC_TREE \"Zone 1>Room 2\" \"Zone 1>Room 3\"\n"
                             "  click IDC_TREE \"Zone 2\"\n"
                             "  drag IDC_TREE \"Zone 2\" \"Zone 2>Room 4\"\n"
                             "  drag IDC_TREE \"Zone 2\" \"Unassigned\"\n"
                             "  click IDOK\nend\n"
                             "dialog \"qv_hvac:ZoneTree\"\n"
                             "  click IDC_TREE \"Zone 1>Room 2\"\n"
                             "  drag IDC_TREE \"Zone 1>Room 2\" \"Zone 2\"\n"
                             "  click IDCANCEL\nend\n",
                             {kZones, "(setq first *hvac-zoneTree* *hvac-zoneTree* 'untouched)",
                              kZones, "(list first *hvac-zoneTree*)"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(
        lastLine(run.output),
        "((\"Unassigned\" ((\"Room 1\" . -1)) (\"Zone 1\" . 1) ((\"Room 2\" . -2) (\"Room 3\" "
        ". -3)) (\"Zone 2\" . 2) ((\"Room 4\" . -4))) UNTOUCHED)")
        << run.output;
}

TEST(CadhostZoneTree, ButtonsSaveFirstAndRebuildFromTheEditorsReply) {
    // Edit Zones answers a new zone and selects it; Edit Rooms with no rooms in the project
    // saves twice and creates a room, after which the dialog opens again with it; Edit sends
    // the caret item's data.
    CadhostRun run = runTree(
        "dialog \"qv_hvac:ZoneTree\"\n"
        "  click IDC_EDIT_ZONES\n"
        "  click IDC_EDIT\n"
        "  click IDC_VIEW_LOAD\n"
        "  click IDC_EDIT_ROOMS\nend\n"
        "dialog \"qv_hvac:ZoneTree\"\n"
        "  click IDC_TREE \"Unassigned>New Room 1\"\n"
        "  click IDC_EDIT\n"
        "  click IDCANCEL\nend\n",
        {"(setq calls nil)", "(defun note (name arg) (setq calls (cons (list name arg) calls)))",
         "(setq save qv_hvac-zoneTree-saveTree edit qv_hvac-zoneTree-edit"
         " create qv_hvac-zoneTree-createRoom)",
         "(defun qv_hvac-zoneTree-saveTree (tree) (note \"save\" (length tree)) (save tree))",
         "(defun qv_hvac-zoneTree-edit (id) (note \"edit\" id) (edit id))",
         "(defun qv_hvac-zoneTree-createRoom () (note \"create\" nil) (create))", kZones,
         "(reverse calls)"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The load request carries 1001, the id of the zone that Edit Zones added, so that zone is
    // still the selected one.
    EXPECT_NE(run.output.find("Load of 1001"), std::string::npos) << run.output;
    // Edit Zones saves the 6 elements it was given, and its new zone makes them 7. Edit and View
    // Load save once each, Edit Rooms twice before create. The count stays 7 after that, because
    // the new room joins the list already under "Unassigned". The last pair comes from Edit in the
    // reopened dialog.
    EXPECT_EQ(lastLine(run.output),
              "((\"save\" 6) (\"save\" 7) (\"edit\" 1001) (\"save\" 7) (\"save\" 7) (\"save\" 7) "
              "(\"create\" nil) (\"save\" 7) (\"edit\" -1001))")
        << run.output;
}

TEST(CadhostZoneTree, ANilReplyNeverEmptiesTheTree) {
    CadhostRun run =
        runTree("dialog \"qv_hvac:ZoneTree\"\n"
                "  click IDC_EDIT\n"
                "  click IDC_CREATE_ROOM\nend\n"
                "dialog \"qv_hvac:ZoneTree\"\n"
                "  click IDOK\nend\n",
                {"(defun qv_hvac-zoneTree-edit (id) nil)",
                 "(defun qv_hvac-zoneTree-createRoom () nil)", kZones, "(length *hvac-zoneTree*)"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(lastLine(run.output), "6") << run.output;
}

TEST(CadhostZoneTree, AReplyWithoutAnIdIsTheWholeNewTree) {
    CadhostRun run = runTree("dialog \"qv_hvac:ZoneTree\"\n"
                             "  click IDC_EDIT\n"
                             "  picture \"after-edit\"\n"
                             "  click IDOK\nend\n",
                             {"(defun qv_hvac-zoneTree-edit (id) (list (cons \"Zone 9\" 9) "
                              "(list (cons \"Room 9\" -9)) \"Spare\"))",
                              kZones, "*hvac-zoneTree*"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(lastLine(run.output), "((\"Zone 9\" . 9) ((\"Room 9\" . -9)) \"Spare\")")
        << run.output;
    // The first item without data is selected: it is the only text drawn highlighted.
    std::ifstream in(scratch("pictures") / "qv_hvac_ZoneTree-after-edit.svg");
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // This check also covers a picture that was not written: the text would be empty and fail
    // here, while the two checks below would pass.
    EXPECT_NE(svg.find("fill=\"#ffffff\">Spare</text>"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("fill=\"#ffffff\">Room 9</text>"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("fill=\"#ffffff\">Zone 9</text>"), std::string::npos) << svg;
}

// The first drag is refused, so Floor 2 keeps its place, and Room 2 then lands after Room 4. The
// picture is taken before Edit Floors, so the example does not show the added floor 1001, which
// the saved tree has at its end.
TEST(CadhostFloorTree, RoomsMoveBetweenFloorsAndFloorsNeverMove) {
    CadhostRun run = runTree("dialog \"qv_elec:FloorTree\"\n"
                             "  click IDC_TREE \"Floor 2\"\n"
                             "  drag IDC_TREE \"Floor 2\" \"Floor 1>Room 2\"\n"
                             "  click IDC_TREE \"Floor 1>Room 2\"\n"
                             "  drag IDC_TREE \"Floor 1>Room 2\" \"Floor 2>Room 4\"\n"
                             "  picture \"after-drag\"\n"
                             "  click IDC_EDIT_FLOORS\n"
                             "  click IDOK\nend\n",
                             {kFloors, "*hvac-floorTree*"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(
        lastLine(run.output),
        "(\"Building\" (\"Floor 1\" . 1) ((\"Room 3\" . -3)) (\"Floor 2\" . 2) ((\"Room 4\" . "
        "-4) (\"Room 2\" . -2)) (\"Floor 1\" . 1001))")
        << run.output;
    expectCurrentExample(scratch("pictures") / "qv_elec_FloorTree-after-drag.svg",
                         "floor-tree.svg");
}

// The count of 2 is one save by Edit Rooms and one by OK in the reopened dialog; the zone dialog
// saves twice for the same button. The cadr is the element after "Building", where the new room
// got a child list that was not there before.
TEST(CadhostFloorTree, EditRoomsWithoutRoomsSavesOnceThenCreatesARoom) {
    CadhostRun run = runTree("dialog \"qv_elec:FloorTree\"\n"
                             "  click IDC_EDIT_ROOMS\nend\n"
                             "dialog \"qv_elec:FloorTree\"\n"
                             "  click IDOK\nend\n",
                             {"(setq saves 0 save qv_hvac-floorTree-saveTree)",
                              "(defun qv_hvac-floorTree-saveTree (tree) (setq saves (1+ saves))"
                              " (save tree))",
                              kFloors, "(list saves (cadr *hvac-floorTree*))"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(lastLine(run.output), "(2 ((\"New Room 1\" . -1001)))") << run.output;
}

} // namespace
