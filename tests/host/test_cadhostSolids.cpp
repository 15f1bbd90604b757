// Fitting solids through cadhost: made by the companion module's script functions, edited by
// the module's LISP functions, written as STEP and saved with the drawing.
#include "solid/solidbodies.h"
#include "support/cadhostRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// Two bars of 10 by 10 along X, from 0 to 20 and from 10 to 30, so they share the stretch from 10
// to 20. They stay two solids until a union joins them. The variables a and b remain set for the
// expressions that follow in the same run.
const std::string kTwoOverlappingBodies[] = {
    "-e",
    "(setq a (qv_solid-transition (list 0.0 0.0 0.0) T 10 10 (list 20.0 0.0 0.0) T 10 10))",
    "-e",
    "(setq b (qv_solid-transition (list 10.0 0.0 0.0) T 10 10 (list 30.0 0.0 0.0) T 10 10))",
};

std::filesystem::path scratch(const std::string& name) {
    return freshFolder("cadhost-solids-" + name);
}

// The bodies go first, because the added expressions use a and b.
std::vector<std::string> withBodies(std::vector<std::string> more) {
    std::vector<std::string> args(std::begin(kTwoOverlappingBodies),
                                  std::end(kTwoOverlappingBodies));
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Checks that the file holds the expected number of solids and that they are all valid, and
// answers the total volume for callers that need it. The checks are EXPECTs because a fatal ASSERT
// cannot be used in a function that returns a value.
double expectStepSolids(const std::filesystem::path& path, int expected) {
    int solids = 0, valid = 0;
    double volume = 0.0;
    EXPECT_TRUE(acdbCheckStepFile(path.wstring(), solids, valid, &volume));
    EXPECT_EQ(solids, expected);
    EXPECT_EQ(valid, expected);
    return volume;
}

} // namespace

TEST(CadhostSolids, StepHoldsOneValidSolidPerPiece) {
    auto dir = scratch("step");
    CadhostRun run = runCadhost(withBodies({"-e",
                                            "(qv_solid-elbow (list 0.0 50.0 0.0) (list 50.0 50.0 "
                                            "0.0) (list 50.0 100.0 0.0) 12 8 T 1.5)",
                                            "-e",
                                            "(qv_solid-elbow (list 0.0 150.0 0.0) (list 50.0 150.0 "
                                            "0.0) (list 50.0 200.0 0.0) 12 12 nil 0)",
                                            "--step", (dir / "pieces.step").string()}));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The two bars and the two elbows make four. The overlap of the bars does not merge them in
    // the file.
    EXPECT_NE(run.output.find("Wrote 4 solids to"), std::string::npos) << run.output;
    expectStepSolids(dir / "pieces.step", 4);
}

TEST(CadhostSolids, UnionJoinsTheSecondIntoTheFirstAndErasesIt) {
    auto dir = scratch("union");
    CadhostRun run = runCadhost(
        withBodies({"-e", "(qv_hvac-solidUnion a b)", "--step", (dir / "joined.step").string()}));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    auto lines = outputLines(run.output);
    // A union that works answers nil, so the answer alone proves little; the count of one solid in
    // the STEP file shows the join.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "nil"), lines.end()) << run.output;
    expectStepSolids(dir / "joined.step", 1);
}

TEST(CadhostSolids, UnionRefusesOtherArgumentsAndChangesNothing) {
    auto dir = scratch("refused");
    // The first call passes a number as the second solid and the next leaves it out. Body c starts
    // at x = 100, 80 past the end of a, so those two have nothing in common to join. The later
    // arguments still run after a refused call, which is why the STEP file can be checked.
    CadhostRun run = runCadhost(withBodies(
        {"-e", "(qv_hvac-solidUnion a 5)", "-e", "(qv_hvac-solidUnion a)", "-e",
         "(setq c (qv_solid-transition (list 100.0 0.0 0.0) T 10 10 (list 120.0 0.0 0.0) T 10 10))",
         "-e", "(qv_hvac-solidUnion a c)", "--step", (dir / "apart.step").string()}));
    EXPECT_NE(run.output.find("Wrong type of arguments passed."), std::string::npos) << run.output;
    // The refused calls fail; a union of bodies that do not touch is refused by the component
    // and leaves all three.
    EXPECT_EQ(run.exitCode, 1);
    expectStepSolids(dir / "apart.step", 3);
}

TEST(CadhostSolids, DrawingWithSolidsSavesAndReopens) {
    auto dir = scratch("save");
    auto drawing = (dir / "fittings.dwg").string();
    CadhostRun first = runCadhost(withBodies({"-o", drawing}));
    // Without the saved drawing the second run would have nothing to open, so the test stops here.
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // A new process has no a or b; its solids can come from nowhere but the drawing.
    CadhostRun second = runCadhost({drawing, "--step", (dir / "reopened.step").string()});
    EXPECT_EQ(second.exitCode, 0) << second.output;
    expectStepSolids(dir / "reopened.step", 2);
}

TEST(CadhostSolids, SliceCutsTheSolidsOfTheSetAndSkipsOtherEntities) {
    auto dir = scratch("slice");
    // Both bodies run along X from 0 to 20 and 10 to 30; the plane x = 15 keeps the part
    // towards x = 0. The line in the set is skipped.
    CadhostRun run = runCadhost(withBodies(
        {"-e", "(entmake (list (cons 0 \"LINE\") (list 10 0.0 0.0 0.0) (list 11 5.0 5.0 0.0)))",
         "-e",
         "(qv_hvac-solidSlice (ssget \"X\") (list 15.0 0.0 0.0) (list 15.0 1.0 0.0) "
         "(list 15.0 0.0 1.0) (list 0.0 0.0 0.0))",
         "--step", (dir / "cut.step").string()}));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    auto lines = outputLines(run.output);
    // Guards the index below: the size is unsigned, and subtracting 2 from a smaller one would
    // wrap around.
    ASSERT_GE(lines.size(), 2u);
    // The last line is the report of the STEP file, so the slice's own answer is the one before
    // it.
    EXPECT_EQ(lines[lines.size() - 2], "T") << run.output;
    // The section is 10 by 10 = 100. The first bar keeps 0 to 15 and the second 10 to 15, so 100 *
    // (15 + 5) = 2,000 remains.
    EXPECT_NEAR(expectStepSolids(dir / "cut.step", 2), 100.0 * (15 + 5), 1e-4);
}

TEST(CadhostSolids, SliceRefusesPlanePointsThatAreNotThreeDimensional) {
    // The first plane point has two coordinates and the other points have three, so one flat point
    // is enough for the call to be refused.
    CadhostRun run = runCadhost(
        withBodies({"-e", "(qv_hvac-solidSlice (ssget \"X\") (list 15.0 0.0) (list 15.0 1.0 0.0) "
                          "(list 15.0 0.0 1.0) (list 0.0 0.0 0.0))"}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("Wrong type of arguments passed."), std::string::npos) << run.output;
}
