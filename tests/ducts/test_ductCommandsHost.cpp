// The duct commands end to end: a project in a folder, ducts drawn with qvDuct in cadhost and
// read back from the drawing, as the product's LISP draws and reads them.
#include "support/cadhostRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each duct as (key start end size-label), in model-space order.
const char* const kListDucts =
    "(defun ducts () (mapcar '(lambda (e / d) (setq d (entget e)) (list (cdr (assoc 90 d)) "
    "(cdr (assoc 10 d)) (cdr (assoc 11 d)) (cdr (assoc 1 d)))) (ssgetx-duct)))";
// The next duct's elevation from the product's settings.
const char* const kSetElevation =
    "(defun elevation (z) (setq *duct-settings* (subst (cons \"Z1\" z) (assoc \"Z1\" "
    "*duct-settings*) *duct-settings*)))";

// Each test gets a folder of its own, and each run starts cadhost once on a drawing in it. Nothing
// carries over from one run to the next but the output kept in last.
class DuctCommands : public ::testing::Test {
protected:
    // Each run starts a new project, so that keys start at 1.
    void freshProject() {
        // Tests call run several times and expect keys such as 1 and 2 each time, so the earlier
        // project has to go first.
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_EQ(runCadhost({"--new-project", folder.string()}).exitCode, 0);
    }
    void SetUp() override {
        // Only the name is set here; freshProject creates the folder.
        folder = fs::temp_directory_path() /
                 ("duct-commands-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs the expressions in a drawing of the project and answers the last line printed.
    std::string run(const std::vector<std::string>& expressions, const std::string& ui = "") {
        // Has to come before the script is written below, as it empties the folder.
        freshProject();
        // Expressions are evaluated in order: the two helpers come first so that the test's own
        // can call them.
        std::vector<std::string> args = {(folder / "plan.dwg").string(), "-e", kListDucts, "-e",
                                         kSetElevation};
        if (!ui.empty()) {
            const fs::path script = folder / "steps.ui";
            // The unnamed stream closes at the end of the statement, so the script is complete
            // before cadhost reads it.
            std::ofstream(script) << ui;
            args.push_back("--ui");
            args.push_back(script.string());
        }
        for (const std::string& expression : expressions) {
            args.push_back("-e");
            args.push_back(expression);
        }
        last = runCadhost(args);
        EXPECT_EQ(last.exitCode, 0) << last.output;
        auto lines = outputLines(last.output);
        return lines.empty() ? "" : lines.back();
    }

    fs::path folder;
    CadhostRun last;
};

TEST_F(DuctCommands, ANewDuctRunsFromTheUpstreamEndToTheDownstreamStart) {
    // The third duct joins the first, ending at (100, 0), to the second, starting at (200, 0). It
    // takes 108 from the one and 130 from the other, and its label is X where the ducts with
    // nothing upstream have P.
    EXPECT_EQ(run({"(qvDuct '(0.0 0.0) '(100.0 0.0))", "(elevation 130.0)",
                   "(qvDuct '(200.0 0.0) '(300.0 0.0))", "(qvDuct '(100.0 0.0) '(200.0 0.0))",
                   "(ducts)"}),
              "((1 (0.0 0.0 108.0) (100.0 0.0 108.0) \"P\") (2 (200.0 0.0 130.0) (300.0 0.0 "
              "130.0) \"P\") (3 (100.0 0.0 108.0) (200.0 0.0 130.0) \"X\"))");
}

TEST_F(DuctCommands, WithoutSettingsNothingIsDrawn) {
    EXPECT_EQ(run({"(defun duct-getSettings () nil)", "(list (qvDuct '(0.0 0.0) '(100.0 0.0)) "
                                                      "(ssgetx-duct))"}),
              "(nil nil)");
}

// The ducts near a point off screen are found with the view zoomed out, then restored.
TEST_F(DuctCommands, APointOutsideTheViewZoomsOutAndBack) {
    run({"(qvDuct '(0.0 0.0) '(100.0 0.0))", "(princ \"second\")",
         "(qvDuct '(500.0 0.0) '(600.0 0.0))"});
    // The printed word marks where the second duct's output begins, so a ZOOM from the first
    // cannot count.
    const size_t second = last.output.find("second");
    EXPECT_NE(last.output.find("ZOOM", second), std::string::npos) << last.output;
    EXPECT_EQ(last.output.find("Invalid option", second), std::string::npos) << last.output;
    EXPECT_EQ(last.output.find("No previous view", second), std::string::npos) << last.output;
    // A view centred on (550, 0) and 1000 high already holds both points, so no ZOOM may follow
    // the mark.
    run({"(command \"ZOOM\" \"C\" '(550.0 0.0) 1000.0)", "(princ \"drawing\")",
         "(qvDuct '(500.0 0.0) '(600.0 0.0))"});
    EXPECT_EQ(last.output.find("ZOOM", last.output.find("drawing")), std::string::npos)
        << last.output;
}

TEST_F(DuctCommands, NothingUpstreamTakesTheDownstreamDuctsElevation) {
    // Duct 1 starts at (100, 0) at 130. Duct 2 ends there and takes 130 at both ends, although the
    // setting is 90 by then.
    EXPECT_EQ(run({"(elevation 130.0)", "(qvDuct '(100.0 0.0) '(200.0 0.0))", "(elevation 90.0)",
                   "(qvDuct '(0.0 0.0) '(100.0 0.0))", "(cadr (ducts))"}),
              "(2 (0.0 0.0 130.0) (100.0 0.0 130.0) \"P\")");
}

TEST_F(DuctCommands, SeveralElevationsAtThePointAskTheUser) {
    const std::vector<std::string> draw = {"(qvDuct '(0.0 0.0) '(100.0 0.0))", "(elevation 120.0)",
                                           "(qvDuct '(100.0 100.0) '(100.0 0.0))",
                                           "(qvDuct '(100.0 0.0) '(200.0 0.0))", "(nth 2 (ducts))"};
    // Ducts at 108 and 120 both end at (100, 0). The script picks 10'-0", which is 120 inches, and
    // the new duct runs level at that height.
    EXPECT_EQ(run(draw, "dialog \"duct-elevationListDialog\"\n  pick IDC_ELEVATIONS \"10'-0\"\n"
                        "  click IDOK\nend\n"),
              "(3 (100.0 0.0 120.0) (200.0 0.0 120.0) \"X\")");
    // Dismissed: the default, a duct of the default record at elevation 0.
    EXPECT_EQ(run(draw), "(3 (100.0 0.0 0.0) (200.0 0.0 0.0) \"\")");
}

TEST_F(DuctCommands, OneElevationAtThePointAsksNothing) {
    // Two ducts end at (100, 0), but both at 108, so there is one elevation to choose from and no
    // dialog.
    EXPECT_EQ(run({"(qvDuct '(0.0 0.0) '(100.0 0.0))", "(qvDuct '(100.0 100.0) '(100.0 0.0))",
                   "(qvDuct '(100.0 0.0) '(200.0 0.0))", "(nth 2 (ducts))"}),
              "(3 (100.0 0.0 108.0) (200.0 0.0 108.0) \"X\")");
    EXPECT_EQ(last.output.find("duct-elevationListDialog"), std::string::npos) << last.output;
}

TEST_F(DuctCommands, AFirstPointInsideADuctSplitsIt) {
    // The existing duct keeps key 1 for the part after the split, from 40 to 100. The part before
    // it gets key 2 and keeps label P; the new duct, key 3, starts at the split.
    EXPECT_EQ(
        run({"(qvDuct '(0.0 0.0) '(100.0 0.0))", "(qvDuct '(40.0 0.0) '(40.0 50.0))", "(ducts)"}),
        "((1 (40.0 0.0 108.0) (100.0 0.0 108.0) \"X\") (2 (0.0 0.0 108.0) (40.0 0.0 108.0) "
        "\"P\") (3 (40.0 0.0 108.0) (40.0 50.0 108.0) \"X\"))");
}

TEST_F(DuctCommands, BreakAtAPointAndVertically) {
    // The point lies 5 off the axis and at z 0; the break falls on the axis at x 40 and on the
    // duct's own elevation, 108.
    EXPECT_EQ(run({"(qvDuct '(0.0 0.0) '(100.0 0.0))",
                   "(qvbreak (car (ssgetx-duct 1)) '(40.0 5.0 0.0))", "(ducts)"}),
              "((1 (40.0 0.0 108.0) (100.0 0.0 108.0) \"X\") (2 (0.0 0.0 108.0) (40.0 0.0 108.0) "
              "\"P\"))");
    // A foot beyond the ends breaks nothing.
    EXPECT_EQ(run({"(qvDuct '(0.0 0.0) '(100.0 0.0))",
                   "(list (qvbreak (car (ssgetx-duct 1)) '(140.0 5.0 0.0)) (length (ducts)))"}),
              "(0 1)");
    // A riser's ends share their plan point, so the break goes by z: 40 leaves duct 7 with the
    // part from 40 to 100.
    EXPECT_EQ(run({"(qv_hvac-addDuctToDwg 7 '(10.0 10.0 0.0) '(10.0 10.0 100.0))",
                   "(qvductforce '(0.0 0.0 0.0) '(1.0 0.0 0.0) 99)",
                   "(qvbreak (car (ssgetx-duct 7)) '(10.0 10.0 40.0))", "(car (ducts))"}),
              "(7 (10.0 10.0 40.0) (10.0 10.0 100.0) \"X\")");
}

TEST_F(DuctCommands, ForceCopiesTheDuctsDataBetweenTheGivenPoints) {
    // The ends keep the given elevations, 120 and 130, instead of the setting's 108. A real number
    // will do as the key.
    EXPECT_EQ(run({"(qvDuct '(0.0 0.0) '(100.0 0.0))",
                   "(qvductforce '(0.0 50.0 120.0) '(50.0 50.0 130.0) 1.7)", "(cadr (ducts))"}),
              "(2 (0.0 50.0 120.0) (50.0 50.0 130.0) \"P\")");
}

TEST_F(DuctCommands, FilletJoinsTwoElevationsWithARiserInEitherOrder) {
    // The axes y = 0 and x = 100 meet at (100, 0). The fillet stretches duct 1 from 90 to 100 and
    // duct 2 from y 10 back to 0, then closes the gap between 108 and 120 with the riser, duct 3.
    const std::string draw = "(progn (qvDuct '(0.0 0.0) '(90.0 0.0)) (elevation 120.0) "
                             "(qvDuct '(100.0 10.0) '(100.0 80.0)))";
    const std::string expected =
        "((1 (0.0 0.0 108.0) (100.0 0.0 108.0) \"P\") (2 (100.0 0.0 120.0) (100.0 80.0 120.0) "
        "\"P\") (3 (100.0 0.0 108.0) (100.0 0.0 120.0) \"X\"))";
    EXPECT_EQ(run({draw,
                   "(qv_hvac-duct-fillet (car (ssgetx-duct 1)) '(10.0 0.0) (car (ssgetx-duct 2)) "
                   "'(100.0 70.0))",
                   "(ducts)"}),
              expected);
    EXPECT_EQ(run({draw,
                   "(qv_hvac-duct-fillet (car (ssgetx-duct 2)) '(100.0 70.0) (car (ssgetx-duct "
                   "1)) '(10.0 0.0))",
                   "(ducts)"}),
              expected);
    EXPECT_EQ(run({"(qvDuct '(0.0 0.0) '(90.0 0.0))", "(qvDuct '(0.0 50.0) '(90.0 50.0))",
                   "(qv_hvac-duct-fillet (car (ssgetx-duct 1)) '(10.0 0.0) (car (ssgetx-duct 2)) "
                   "'(10.0 50.0))"}),
              "nil");
    EXPECT_NE(last.output.find("Ducts do not intersect."), std::string::npos) << last.output;
    // One duct named twice is refused without being opened twice.
    EXPECT_EQ(run({"(qvDuct '(0.0 0.0) '(90.0 0.0))",
                   "(qv_hvac-duct-fillet (car (ssgetx-duct 1)) '(10.0 0.0) (car (ssgetx-duct 1)) "
                   "'(80.0 0.0))",
                   "(car (ducts))"}),
              "(1 (0.0 0.0 108.0) (90.0 0.0 108.0) \"P\")");
}

TEST_F(DuctCommands, FramesOfLevelAndVerticalDucts) {
    const std::vector<std::string> draw = {
        "(qvDuct '(10.0 0.0) '(0.0 0.0))", "(duct-storeEnds 1 10.0 0.0 0.0 0.0)",
        "(qvductforce '(5.0 5.0 0.0) '(5.0 5.0 100.0) 1)", "(duct-storeEnds 2 5.0 5.0 5.0 5.0)"};
    // Drawn towards -x, the duct gives its along axis, its across axis and its up axis in that
    // order.
    EXPECT_EQ(run({draw[0], draw[1], "(qv_hvac-getDuctCoord 1)"}),
              "((-1.0 0.0 0.0) (0.0 -1.0 0.0) (0.0 0.0 1.0))");
    // The riser of row 2 has no neighbour: its up axis falls back to (1 0 0).
    std::vector<std::string> riser = draw;
    riser.push_back("(qv_hvac-getDuctCoord 2)");
    EXPECT_EQ(run(riser), "((0.0 0.0 0.0) (0.0 0.0 0.0) (1.0 0.0 0.0))");
    std::vector<std::string> missing = draw;
    missing.push_back("(qv_hvac-getDuctCoord 42)");
    EXPECT_EQ(run(missing), "nil");
}

TEST_F(DuctCommands, AccessorsSetFieldsAndARowlessDuctTouchesNoRow) {
    // Whole numbers serve as well as reals for Z2 and the hangers. The p1 entry leaves the start
    // at (0, 0), and the text "x" among the hanger distances is passed over.
    EXPECT_EQ(run({"(qv_hvac-insertDuct-likePlumbing 7 '(0.0 0.0 0.0) '(10.0 0.0 0.0) \"S\")",
                   "(qv_hvac-setDuctInfo (car (ssgetx-duct 7)) '(\"Z1\" 10.0) '(\"Z2\" 12) "
                   "'(\"p1\" (5.0 5.0)) '(\"HANGERDIST\" 36 \"x\" 72.5))",
                   "(list (ducts) (qv_hvac-duct-getHangerList (car (ssgetx-duct 7))) "
                   "(ssgetx-duct 0))"}),
              "(((7 (0.0 0.0 10.0) (10.0 0.0 12.0) \"S\")) ((\"d\" . 36.0) (\"d\" . 72.5)) nil)");
}

TEST_F(DuctCommands, ADuctOnALockedLayerIsRefused) {
    // Flag 4 in group 70 locks the layer. entmod moves the duct onto it, and the refused edit
    // answers nil and leaves Z1 at 108.
    EXPECT_EQ(
        run({"(qvDuct '(0.0 0.0) '(100.0 0.0))",
             "(entmake '((0 . \"LAYER\") (2 . \"LOCKED\") (70 . 4) (62 . 1)))",
             "(entmod (subst '(8 . \"LOCKED\") (assoc 8 (entget (car (ssgetx-duct 1)))) "
             "(entget (car (ssgetx-duct 1)))))",
             "(list (qv_hvac-setDuctInfo (car (ssgetx-duct 1)) '(\"Z1\" 10.0)) (car (ducts)))"}),
        "(nil (1 (0.0 0.0 108.0) (100.0 0.0 108.0) \"P\"))");
}

} // namespace
