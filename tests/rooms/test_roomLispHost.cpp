// The room functions in cadhost, called as the product's LISP calls them: a room drawn with the
// jig from an input file, rooms inserted and edited, found and listed, a room on a locked
// layer refused, and rooms kept through saving.
#include "support/cadhostRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own with a fresh project in it. Every run is a separate cadhost
// process, so LISP variables last for one run only, and a drawing passes to the next run only if
// it was saved with --save.
class RoomsInCadhost : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("cadhost-rooms-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left behind.
        fs::remove_all(folder);
        fs::create_directories(folder);
        CadhostRun made = runCadhost({"--new-project", folder.string()});
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
        // its project.
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string file(const char* name) const { return (folder / name).string(); }
    // Runs the expressions on the drawing; every value printed is a line of the output.
    CadhostRun run(const std::vector<std::string>& expressions,
                   const std::vector<std::string>& extra = {}) {
        // The drawing comes first, then the extra options, then one -e for each expression. The
        // expressions keep their order, so a later one can use a variable set by an earlier one.
        std::vector<std::string> args = {file("plan.dwg")};
        args.insert(args.end(), extra.begin(), extra.end());
        for (const auto& expression : expressions) {
            args.push_back("-e");
            args.push_back(expression);
        }
        return runCadhost(args);
    }
    // Compares whole lines, so "5" is not found in "50.0". It does not tell which expression
    // printed the line.
    static bool hasLine(const CadhostRun& run, const std::string& line) {
        auto lines = outputLines(run.output);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    fs::path folder;
};

TEST_F(RoomsInCadhost, ARoomDrawnWithTheJigAnswersItsNameAndItsGeometry) {
    {
        std::ofstream input(file("input.txt"));
        // Three corners, an empty line that finishes the outline, and one more point for the jig.
        // That last point does not become a corner, as the list of three below shows.
        input << "0,0\n10,0\n10,10\n\n3,6\n";
    }
    CadhostRun drawn =
        run({"(setq r (qv_hvac-room-draw 5 \"ROOMARROW\" 1.0 \"Office\"))", "(type r)",
             "(qv_hvac-room-getPoints r)", "(length (qv_hvac-room-getLeaderPoints r))",
             "(car (cdr (qv_hvac-room-getLeaderPoints r)))", "(qv_hvac-room-getArea r)",
             "(qv_hvac-room-find (list 8.0 2.0))", "(qv_hvac-room-find (list 2.0 8.0))",
             "(length (ssgetx-room 5))"},
            {"--input", file("input.txt"), "--save"});
    EXPECT_EQ(drawn.exitCode, 0) << drawn.output;
    EXPECT_TRUE(hasLine(drawn, "Specify next room point / <Finish>:")) << drawn.output;
    EXPECT_TRUE(hasLine(drawn, "ENAME")) << drawn.output;
    // The corners in the reverse order of picking.
    EXPECT_TRUE(hasLine(drawn, "((10.0 10.0) (10.0 0.0) (0.0 0.0))")) << drawn.output;
    EXPECT_TRUE(hasLine(drawn, "3")) << drawn.output;
    // The second leader point lies on the sloping side, three quarters of the way from (0, 0) to
    // (10, 10).
    EXPECT_TRUE(hasLine(drawn, "(7.5 7.5)")) << drawn.output;
    // Half of the 10 by 10 square.
    EXPECT_TRUE(hasLine(drawn, "50.0")) << drawn.output;
    // The side from (0, 0) to (10, 10) divides the two searches: (8, 2) is below it and inside
    // room 5, while (2, 8) is above it and gives the nil checked next.
    EXPECT_TRUE(hasLine(drawn, "5")) << drawn.output;
    EXPECT_TRUE(hasLine(drawn, "nil")) << drawn.output;
    EXPECT_TRUE(hasLine(drawn, "1")) << drawn.output;

    // Reopened, the room is whole.
    CadhostRun reopened = run({"(qv_hvac-room-getPoints (car (ssgetx-room)))",
                               "(qv_hvac-room-getArea (car (ssgetx-room 5)))"});
    // This is a new process, so the room can come only from the saved plan.dwg.
    EXPECT_EQ(reopened.exitCode, 0) << reopened.output;
    EXPECT_TRUE(hasLine(reopened, "((10.0 10.0) (10.0 0.0) (0.0 0.0))")) << reopened.output;
    EXPECT_TRUE(hasLine(reopened, "50.0")) << reopened.output;
}

TEST_F(RoomsInCadhost, EnterAtTheFirstPointOrEscapeDrawsNoRoom) {
    // The first input gives up before any corner; the second cancels after two corners, when part
    // of an outline already exists.
    for (const char* events : {"\n", "0,0\n5,0\nESC\n"}) {
        {
            std::ofstream input(file("input.txt"));
            input << events;
        }
        CadhostRun drawn = run({"(qv_hvac-room-draw 1 \"ROOMARROW\" 1.0 \"A\")", "(ssgetx-room)"},
                               {"--input", file("input.txt")});
        auto lines = outputLines(drawn.output);
        // One nil is from the draw function and the other from the search, which shows that no
        // half-drawn room stayed in the drawing.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "nil"), 2) << drawn.output;
    }
}

TEST_F(RoomsInCadhost, InsertedRoomsAreEditedFoundAndListed) {
    // All the edits share one process and build on one another, so moving an expression changes
    // the results expected below.
    CadhostRun edited = run({
        "(setq r (qv_hvac-room-insert 3 \"ROOMARROW\" 1.0 \"Lab\" nil (list 2.0 8.0)))",
        "(qv_hvac-room-getLeaderPoints r)",
        "(qv_hvac-room-setPoints r '((0.0 0.0) T (10.0 0.0) nil (10.0 10.0) 1 (0.0 10.0) nil))",
        "(qv_hvac-room-getPoints r)",
        "(qv_hvac-room-updateLabel r \"Lab 2\")",
        "(qv_hvac-room-toggleLeader r)",
        "(qv_hvac-room-setLeaderLocation r T (list 10.0 5.0) (list 6.0 7.0))",
        "(cdr (qv_hvac-room-getLeaderPoints r))",
        "(qv_hvac-room-insertPoint r 0 '(5.0 -1.0))",
        "(qv_hvac-room-removePoint r 2)",
        "(qv_hvac-room-getPoints r)",
        "(qv_hvac-room-setPointInfo r 9 T)",
        "(qv_hvac-room-setPointInfo r 1 nil)",
        "(qv_hvac-room-updateAttributes r \"ROOMARROW\" 2.0 4.0)",
        "(qv_hvac-room-updateIndex r 8)",
        "(setq other (qv_hvac-room-insert 2 \"ROOMARROW\" 1.0 \"B\" nil (list 32.0 8.0)))",
        "(qv_hvac-room-setPoints other '((30.0 0.0) nil (40.0 0.0) nil (40.0 10.0) nil))",
        "(list (qv_hvac-room-find (list 2.0 6.0)) (qv_hvac-room-find (list 2.0 6.0) 2) "
        "(qv_hvac-room-find (list 38.0 2.0)) (qv_hvac-room-find (list 100.0 100.0)))",
        "(list (length (ssgetx-room)) (length (ssgetx-room 8)) (length (ssgetx-room 4)))",
    });
    EXPECT_EQ(edited.exitCode, 0) << edited.output;
    // A new inserted room: no corners yet and its leader hidden.
    EXPECT_TRUE(hasLine(edited, "((1.9375 8.0625) nil nil)")) << edited.output;
    // setPoints takes each corner followed by its flag, and both T and 1 are accepted as set.
    // getPoints returns the corners alone.
    EXPECT_TRUE(hasLine(edited, "((0.0 0.0) (10.0 0.0) (10.0 10.0) (0.0 10.0))")) << edited.output;
    // The last point was given as (6, 7) but is read back with y = 7.9375, so a caller cannot
    // count on getting back exactly what it set.
    EXPECT_TRUE(hasLine(edited, "((10.0 5.0) (6.0 7.9375))")) << edited.output;
    // Inserting at 0 moves the others up by one, so removing index 2 takes away (10, 0), which was
    // at index 1 before.
    EXPECT_TRUE(hasLine(edited, "((5.0 -1.0) (0.0 0.0) (10.0 10.0) (0.0 10.0))")) << edited.output;
    // After the edits, (2, 6) lies in the first room, now numbered 8. Asking for room 2 at that
    // point gives nil, (38, 2) lies in the second triangle, and (100, 100) is in no room.
    EXPECT_TRUE(hasLine(edited, "(8 nil 2 nil)")) << edited.output;
    // Two rooms in all, one of them numbered 8. No room has number 4, and the length of that empty
    // result is 0.
    EXPECT_TRUE(hasLine(edited, "(2 1 0)")) << edited.output;
}

TEST_F(RoomsInCadhost, WrongArgumentsAndOtherEntities) {
    // The insert call leaves out the nil that the other tests pass between the label and the
    // point, so its arguments do not match. The last call passes a string where an entity name
    // belongs.
    CadhostRun wrong = run({
        "(setq r (qv_hvac-room-insert 3 \"ROOMARROW\" 1.0 \"Lab\" (list 2.0 8.0)))",
        "(entmake (list (cons 0 \"LINE\") (list 10 0.0 0.0 0.0) (list 11 1.0 1.0 0.0)))",
        "(qv_hvac-room-getPoints (entlast))",
        "(qv_hvac-room-insertPoint (entlast) 0 '(1.0 1.0))",
        "(qv_hvac-room-getArea \"no room\")",
    });
    EXPECT_EQ(wrong.exitCode, 1);
    auto lines = outputLines(wrong.output);
    // The messages are matched to the letter, including the space before the full stop in the
    // second one.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Wrong type of arguments passed."), 2)
        << wrong.output;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Bad data passed ."), 1) << wrong.output;
}

TEST_F(RoomsInCadhost, CornerIndexesOutsideTheOutlineTouchNothingOutsideIt) {
    // The room starts without corners, so index 0 is already out of range for the first removal.
    // Inserting at 7 still works and makes (1, 1) the only corner.
    CadhostRun edges = run({
        "(setq r (qv_hvac-room-insert 3 \"ROOMARROW\" 1.0 \"Lab\" nil (list 2.0 8.0)))",
        "(qv_hvac-room-removePoint r 0)",
        "(qv_hvac-room-insertPoint r 7 '(1.0 1.0))",
        "(qv_hvac-room-setPointInfo r -1 T)",
        "(qv_hvac-room-setPointInfo r 1 T)",
        "(qv_hvac-room-toggleLeader r)",
        "(qv_hvac-room-getPoints r)",
        "(qv_hvac-room-insertPoint r -1 '(2.0 2.0))",
        "(qv_hvac-room-removePoint r -5)",
        "(qv_hvac-room-getPoints r)",
    });
    auto lines = outputLines(edges.output);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Bad data passed ."), 2) << edges.output;
    // Both listings show the same single corner, so the insertion at -1 and the removal at -5
    // changed nothing.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "((1.0 1.0))"), 2) << edges.output;
}

TEST_F(RoomsInCadhost, ARoomOnALockedLayerIsRefused) {
    // The corners are set while the room is still on an unlocked layer. The new layer is locked by
    // the value 4 in group 70, and entmod then moves the room there by replacing its group 8.
    CadhostRun locked = run({
        "(setq r (qv_hvac-room-insert 3 \"ROOMARROW\" 1.0 \"Lab\" nil (list 2.0 8.0)))",
        "(qv_hvac-room-setPoints r '((0.0 0.0) nil (10.0 0.0) nil (10.0 10.0) nil))",
        "(entmake (list (cons 0 \"LAYER\") (cons 100 \"AcDbSymbolTableRecord\") "
        "(cons 100 \"AcDbLayerTableRecord\") (cons 2 \"LOCKED\") (cons 70 4)))",
        "(entmod (subst (cons 8 \"LOCKED\") (assoc 8 (entget r)) (entget r)))",
        "(qv_hvac-room-updateLabel r \"no\")",
        "(qv_hvac-room-removePoint r 0)",
        "(qv_hvac-room-getPoints r)",
    });
    EXPECT_TRUE(hasLine(locked, "Bad data passed .")) << locked.output;
    // All three corners are still there, so the removal was refused and not merely reported.
    EXPECT_TRUE(hasLine(locked, "((0.0 0.0) (10.0 0.0) (10.0 10.0))")) << locked.output;
}

TEST_F(RoomsInCadhost, WithoutAProjectTheProjectFunctionsAnswerNil) {
    // Calls runCadhost directly instead of run(), so no drawing from the fixture's project folder
    // is opened.
    CadhostRun plain =
        runCadhost({"-e", "(qv_hvac-room-insert 3 \"ROOMARROW\" 1.0 \"Lab\" nil (list 2.0 8.0))",
                    "-e", "(ssgetx-room)"});
    auto lines = outputLines(plain.output);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "nil"), 2) << plain.output;
}

} // namespace
