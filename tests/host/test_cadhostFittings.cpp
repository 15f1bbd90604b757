// The 3D fittings, duct bodies and diffusers as the product's 3D command asks for them through
// cadhost: small networks drawn with qvDuct in a project (tests/host/fittingCases.lsp), the
// pieces each fitting makes, the lengths it records in tblDuct, and the solids in STEP.
#include "solid/solidbodies.h"
#include "support/cadhostRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

const std::string kCases = std::string(QV_SOURCE_DIR) + "/tests/host/fittingCases.lsp";
const std::string kExample = std::string(QV_SOURCE_DIR) + "/examples/ductwork-3d.lsp";

// A folder with a new project database; the drawing of a run lives in it.
std::filesystem::path projectFolder(const std::string& name) {
    CadhostRun made;
    auto dir = newProjectFolder("cadhost-fittings-" + name, &made);
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return dir;
}

// The line the case printed, from its label on.
std::string caseLine(const std::string& output, const std::string& label) {
    return printedLine(output, label);
}

struct StepSolids {
    int solids = 0;
    int valid = 0;
    double volume = 0.0;
};

StepSolids readStep(const std::filesystem::path& path) {
    StepSolids step;
    EXPECT_TRUE(acdbCheckStepFile(path.wstring(), step.solids, step.valid, &step.volume)) << path;
    return step;
}

struct FittingCase {
    const char* label;
    const char* call; // (case-fitting label origin vertical kind name main next-sections)
    const char* expected;
};

// Lengths: a transition takes length from the duct after it; elbows take their reach (a
// square elbow half the section in the plane of the bend plus its 3.0 collar, a radius elbow
// its centre-line radius); a wye 3.0 of the duct before it and its clearance plus collar of
// each branch; a branch its footprint plus 3.0 either side of the junction.
const FittingCase kFittingCases[] = {
    {"transition-rect", R"(nil "next" "TRANSITION" (list "rc" 12 12) (list (list "rc" 8 12)))",
     "Solid - - | 7.4641 | head 0.0000"},
    {"transition-round", R"(nil "next" "TRANSITION" (list "rd" 12 12) (list (list "rd" 8 8)))",
     "Solid - - | 7.4641 | head 0.0000"},
    {"transition-riser", R"(T "next" "TRANSITION" (list "rc" 12 12) (list (list "rc" 8 12)))",
     "Solid - - | 7.4641 | head 0.0000"},
    {"transition-fit1",
     R"(nil "next" "TRANSITION" (list "rc" 12 12 (cons "FIT1" "10")) (list (list "rc" 12 12)))",
     "Solid - - | 10.0000 | head 0.0000"},
    {"transition-equal", R"(nil "next" "TRANSITION" (list "rd" 10 10) (list (list "rd" 10 10)))",
     "- - - | 0.0000 | head 0.0000"},
    {"offset-rect", R"(nil "offset" "OFFSET" (list "rc" 12 10) (list (list "rc" 12 10)))",
     "Solid - - | 0.0000 | head 0.0000"},
    {"offset-round", R"(nil "offset" "OFFSET" (list "rd" 10 10) (list (list "rd" 10 10)))",
     "Solid - - | 0.0000 | head 0.0000"},
    {"offset-riser", R"(T "offset" "OFFSET" (list "rc" 12 10) (list (list "rc" 12 10)))",
     "Solid - - | 0.0000 | head 0.0000"},
    {"square-rect", R"(nil "turn" "SQUARE ELBOW" (list "rc" 12 12) (list (list "rc" 12 12)))",
     "Solid - - | 9.0000 | head 9.0000"},
    {"square-round", R"(nil "turn" "SQUARE ELBOW" (list "rd" 10 10) (list (list "rd" 10 10)))",
     "Solid - - | 8.0000 | head 8.0000"},
    {"square-riser", R"(T "turn" "SQUARE ELBOW" (list "rc" 12 10) (list (list "rc" 12 10)))",
     "Solid - - | 8.0000 | head 8.0000"},
    {"radius-rect",
     R"(nil "turn" "RADIUS ELBOW" (list "rc" 12 12 (cons "FIT1" "1.5")) (list (list "rc" 12 12)))",
     "Solid - - | 18.0000 | head 18.0000"},
    // Sections that differ: the elbow keeps the entering one and a transition follows it.
    {"radius-to-smaller",
     R"(nil "turn" "RADIUS ELBOW" (list "rc" 12 12 (cons "FIT1" "1.5")) (list (list "rc" 10 12)))",
     "Solid Transition1 - | 21.7321 | head 18.0000"},
    // An empty parameter is ratio 1.5.
    {"radius-round", R"(nil "turn" "RADIUS ELBOW" (list "rd" 10 10) (list (list "rd" 10 10)))",
     "Solid - - | 15.0000 | head 15.0000"},
    {"radius-riser", R"(T "turn" "RADIUS ELBOW" (list "rd" 10 10) (list (list "rd" 10 10)))",
     "Solid - - | 15.0000 | head 15.0000"},
    {"wye-rect", R"(nil "wye" "WYE" (list "rc" 20 10) (list (list "rc" 12 10) (list "rc" 8 10)))",
     "Solid - - | 13.0000 13.0000 | head 3.0000"},
    // A branch of another depth leaves the wye at the entering depth through a transition.
    {"wye-shallower",
     R"(nil "wye" "WYE" (list "rc" 20 10) (list (list "rc" 20 8) (list "rc" 20 10)))",
     "Solid Transition1 - | 16.7321 13.0000 | head 3.0000"},
    {"wye-round", R"(nil "wye" "WYE" (list "rd" 20 20) (list (list "rd" 12 12) (list "rd" 8 8)))",
     "Solid Transition1 Transition2 | 27.9282 35.3923 | head 3.0000"},
    {"wye-riser", R"(T "wye" "WYE" (list "rc" 20 10) (list (list "rc" 12 10) (list "rc" 8 10)))",
     "Solid - - | 13.0000 13.0000 | head 3.0000"},
    {"split-fitting",
     R"(nil "wye" "SPLIT FITTING" (list "rc" 20 10) (list (list "rc" 12 10) (list "rc" 8 10)))",
     "Solid - - | 13.0000 13.0000 | head 3.0000"},
    {"strt-branch",
     R"(nil "branch" "strt_branch" (list "rc" 20 10) (list (list "rc" 20 10) (list "rc" 8 8)))",
     "Solid - - | 7.0000 13.0000 | head 7.0000"},
    {"asym-branch",
     R"(nil "branch" "asym_branch" (list "rc" 20 10) (list (list "rc" 20 10) (list "rc" 8 8)))",
     "Solid - - | 7.0000 13.0000 | head 7.0000"},
    {"conical-branch",
     R"(nil "branch" "conical_branch" (list "rc" 20 10) (list (list "rc" 20 10) (list "rc" 8 8)))",
     "Solid - - | 7.0000 13.0000 | head 7.0000"},
    {"trans-tee",
     R"(nil "branch" "TRANS TEE" (list "rc" 20 10) (list (list "rc" 20 10) (list "rc" 8 8)))",
     "Solid - - | 7.0000 13.0000 | head 7.0000"},
    {"anyangle",
     R"(nil "branch" "ANYANGLE" (list "rc" 20 10) (list (list "rc" 20 10) (list "rc" 8 8)))",
     "Solid - - | 7.0000 13.0000 | head 7.0000"},
    // A narrower run gets a transition after the main body.
    {"branch-narrower-run",
     R"(nil "branch" "strt_branch" (list "rc" 20 10) (list (list "rc" 16 10) (list "rc" 8 8)))",
     "Solid Transition1 - | 14.4641 13.0000 | head 7.0000"},
    {"branch-round",
     R"(nil "branch" "strt_branch" (list "rd" 20 20) (list (list "rd" 20 20) (list "rd" 8 8)))",
     "Solid - - | 7.0000 13.0000 | head 7.0000"},
    // A riser's up axis is level, so the branch leaves across the main's depth.
    {"branch-riser",
     R"(T "branch" "strt_branch" (list "rc" 20 10) (list (list "rc" 20 10) (list "rc" 8 8)))",
     "Solid - - | 7.0000 8.0000 | head 7.0000"},
    // Names that make nothing: the fitting stands, every pair is nil.
    {"end", R"(nil "next" "END" (list "rc" 12 12) (list (list "rc" 12 12)))",
     "- - - | 0.0000 | head 0.0000"},
    {"fire-damper", R"(nil "next" "FIRE DAMPER" (list "rc" 12 12) (list (list "rc" 12 12)))",
     "- - - | 0.0000 | head 0.0000"},
    {"none", R"(nil "next" "NONE" (list "rc" 12 12) (list (list "rc" 12 12)))",
     "- - - | 0.0000 | head 0.0000"},
    {"pair-of-pants", R"(nil "next" "PAIR OF PANTS" (list "rc" 12 12) (list (list "rc" 12 12)))",
     "PAIR OF PANTS| 0.0000 | head 0.0000"},
    // Unknown names, lower-case spellings and fittings that do not fit their ducts: nil.
    {"branch-elbow", R"(nil "turn" "BRANCH_ELBOW" (list "rc" 12 12) (list (list "rc" 12 12)))",
     "nil| 0.0000 | head 0.0000"},
    {"lower-case", R"(nil "turn" "square elbow" (list "rc" 12 12) (list (list "rc" 12 12)))",
     "nil| 0.0000 | head 0.0000"},
    {"elbow-two-next",
     R"(nil "tee" "SQUARE ELBOW" (list "rc" 12 12) (list (list "rc" 12 12) (list "rc" 12 12)))",
     "nil| 0.0000 0.0000 | head 0.0000"},
    {"transition-two-next",
     R"(nil "tee" "TRANSITION" (list "rc" 12 12) (list (list "rc" 12 12) (list "rc" 12 12)))",
     "nil| 0.0000 0.0000 | head 0.0000"},
    {"branch-single-next", R"(nil "turn" "strt_branch" (list "rc" 20 10) (list (list "rc" 8 8)))",
     "nil| 0.0000 | head 0.0000"},
    {"wye-single-next", R"(nil "turn" "WYE" (list "rc" 20 10) (list (list "rc" 8 10)))",
     "nil| 0.0000 | head 0.0000"},
    // A single-line duct has no 3D fitting and clears what the ducts after it had recorded.
    {"single-line",
     R"(nil "next" "TRANSITION" (list "rc" 12 12 (cons "DOUBLE_LINE" "n"))
          (list (list "rc" 8 12 (cons "TAILLENGTH3D" 5.0))))",
     "nil| 0.0000 | head 0.0000"},
    {"transition-negative-fit1",
     R"(nil "next" "TRANSITION" (list "rc" 12 12 (cons "FIT1" "-4")) (list (list "rc" 8 12)))",
     "nil| 0.0000 | head 0.0000"},
};

} // namespace

// The table runs in a few parts, each in its own cadhost run, so they run side by side.
constexpr size_t kCasesPerRun = 10;

class CadhostFittingNames : public ::testing::TestWithParam<size_t> {};

TEST_P(CadhostFittingNames, EveryFittingNameBuildsItsPiecesAndRecordsItsLengths) {
    const size_t first = GetParam() * kCasesPerRun;
    const size_t last = std::min(first + kCasesPerRun, std::size(kFittingCases));
    auto dir = projectFolder("names-" + std::to_string(GetParam()));
    std::vector<std::string> args = {(dir / "plan.dwg").string(), "-l", kCases};
    for (size_t i = first; i < last; ++i) {
        args.push_back("-e");
        args.push_back("(case-fitting \"" + std::string(kFittingCases[i].label) + "\" (list " +
                       std::to_string(1000 * i) + ".0 0.0 108.0) " + kFittingCases[i].call + ")");
    }
    args.insert(args.end(), {"--step", (dir / "fittings.step").string()});
    CadhostRun run = runCadhost(args);
    int solids = 0;
    bool split = false;
    for (size_t i = first; i < last; ++i) {
        const FittingCase& c = kFittingCases[i];
        const std::string line = caseLine(run.output, c.label);
        EXPECT_EQ(line, std::string(c.label) + ": " + c.expected);
        for (const char* piece : {"Solid ", "Transition1 ", "Transition2 "}) {
            solids += line.find(piece) != std::string::npos ? 1 : 0;
        }
        split = split || std::string(c.label) == "split-fitting";
    }
    if (split) {
        EXPECT_NE(run.output.find("Split fitting not currently supported in 3D."),
                  std::string::npos);
    }
    // One valid solid per piece named, and no other solid left behind by a refused fitting.
    if (solids > 0) {
        EXPECT_EQ(run.exitCode, 0) << run.output;
        StepSolids step = readStep(dir / "fittings.step");
        EXPECT_EQ(step.solids, solids);
        EXPECT_EQ(step.valid, solids);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, CadhostFittingNames,
                         ::testing::Range<size_t>(0, (std::size(kFittingCases) + kCasesPerRun - 1) /
                                                         kCasesPerRun));

// Volumes where the shape has a closed form.
TEST(CadhostFittings, VolumesMatchTheirAnalyticValues) {
    struct VolumeCase {
        const char* label;
        std::vector<std::string> lisp;
        double volume;
    };
    constexpr double kPi = 3.14159265358979;
    const VolumeCase cases[] = {
        // The main body 14 long of 20 x 10 and the branch body of 7.99 x 8 reaching 13 from the
        // main axis, 3 of it outside the main body.
        {"branch",
         {R"((case-fitting "b" (list 0.0 0.0 108.0) nil "branch" "strt_branch" (list "rc" 20 10)
               (list (list "rc" 20 10) (list "rc" 8 8))))"},
         14.0 * 20.0 * 10.0 + 7.99 * 8.0 * 3.0},
        // Two equal 10 x 10 branches leaving either way: two boxes of 10 x 8 x 10 side by side,
        // the entering collar inside them.
        {"wye",
         {R"((case-fitting "w" (list 0.0 0.0 108.0) nil "tee" "WYE" (list "rc" 10 10)
               (list (list "rc" 10 10) (list "rc" 10 10))))"},
         10.0 * 16.0 * 10.0},
        // A flex duct alone along a straight line: a tube of its width, as long as the duct.
        {"flex",
         {R"((setq f (case-duct (list 0.0 0.0 108.0) (list 60.0 0.0 108.0)
                       (case-section (list "rd" 8 8 (cons "MATERIAL" "FX"))))))",
          R"((princ (strcat "\nflex: " (case-pieces (qv_hvac-drawTripleCenter f 0 nil)))))"},
         kPi * 4.0 * 4.0 * 60.0},
        // A straight duct between no fittings: its whole box, whatever lengths its row still
        // holds from fittings that are gone.
        {"straight",
         {R"((setq s (case-duct (list 0.0 0.0 108.0) (list 50.0 0.0 108.0)
                       (case-section (list "rc" 12 8 (cons "HEADLENGTH3D" 10.0)
                                                     (cons "TAILLENGTH3D" 10.0))))))",
          R"((princ (strcat "\nstraight: " (case-pieces (qv_hvac-drawTripleCenter s 0 nil)))))"},
         50.0 * 12.0 * 8.0},
    };
    for (const VolumeCase& c : cases) {
        auto dir = projectFolder(std::string("volume-") + c.label);
        std::vector<std::string> args = {(dir / "plan.dwg").string(), "-l", kCases};
        for (const std::string& expression : c.lisp) {
            args.insert(args.end(), {"-e", expression});
        }
        args.insert(args.end(), {"--step", (dir / "piece.step").string()});
        CadhostRun run = runCadhost(args);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        StepSolids step = readStep(dir / "piece.step");
        EXPECT_EQ(step.solids, 1) << c.label << "\n" << run.output;
        EXPECT_EQ(step.valid, 1) << c.label;
        EXPECT_NEAR(step.volume, c.volume, c.volume * 2e-3) << c.label;
    }
}

TEST(CadhostFittings, BodiesStopWhereTheFittingsBegin) {
    auto dir = projectFolder("bodies");
    CadhostRun run = runCadhost(
        {(dir / "plan.dwg").string(), "-l", kCases, "-e",
         R"((setq a (case-duct (list 0.0 0.0 108.0) (list 100.0 0.0 108.0)
                (case-section (list "rc" 12 12)))
                  b (case-duct (list 100.0 0.0 108.0) (list 100.0 100.0 108.0)
                (case-section (list "rc" 12 12)))))",
         "-e", R"((qv_hvac-drawTripleFitting a 0 nil "SQUARE ELBOW"))", "-e",
         R"((setq ea (qv_hvac-drawTripleCenter a 0 nil) eb (qv_hvac-drawTripleCenter b 0 nil)))",
         "-e", R"((princ (strcat "\nbodies: " (case-pieces ea) (case-pieces eb))))", "--step",
         (dir / "run.step").string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(caseLine(run.output, "bodies"), "bodies: duct - duct - ");
    // The elbow takes 9 of each duct, so the bodies are 91 long; with the elbow, three solids.
    StepSolids step = readStep(dir / "run.step");
    EXPECT_EQ(step.solids, 3);
    EXPECT_EQ(step.valid, 3);
    const double bodies = 2 * 91.0 * 12.0 * 12.0;
    EXPECT_GT(step.volume, bodies);
    EXPECT_LT(step.volume, bodies + 2 * 9.0 * 12.0 * 12.0 + 1.0);
}

// Fittings that do not fit are refused with nil and leave no piece behind.
TEST(CadhostFittings, OverlappingOrMissingPiecesAreRefusedWithNothingLeft) {
    auto dir = projectFolder("refused");
    CadhostRun run = runCadhost(
        {(dir / "plan.dwg").string(), "-l", kCases, "-e",
         // A 30 long duct between two radius elbows that take 18 of it each: the second elbow
         // would overlap the first.
         R"((setq a (case-duct (list 0.0 0.0 108.0) (list 100.0 0.0 108.0) (case-section (list "rc" 12 12)))
                  b (case-duct (list 100.0 0.0 108.0) (list 100.0 30.0 108.0) (case-section (list "rc" 12 12)))
                  c (case-duct (list 100.0 30.0 108.0) (list 0.0 30.0 108.0) (case-section (list "rc" 12 12)))))",
         "-e",
         R"((princ (strcat "\nfirst: " (case-pieces (qv_hvac-drawTripleFitting a 0 nil "RADIUS ELBOW")))))",
         "-e",
         R"((princ (strcat "\nsecond: " (case-pieces (qv_hvac-drawTripleFitting b 0 nil "RADIUS ELBOW")))))",
         // No next duct: no piece at the origin or anywhere.
         "-e",
         R"((princ (strcat "\nlast: " (case-pieces (qv_hvac-drawTripleFitting c 0 nil "SQUARE ELBOW")))))",
         "-e",
         R"((princ (strcat "\nunknown: " (case-pieces (qv_hvac-drawTripleFitting 999 0 nil "SQUARE ELBOW")))))",
         "-e",
         R"((princ (strcat "\nno-body: " (case-pieces (qv_hvac-drawTripleCenter 999 0 nil)))))",
         "-e",
         R"((princ (strcat "\nno-diffuser: " (case-pieces (qv_hvac-drawTripleDiffuser 999 0 nil)))))",
         "-e",
         R"((princ (strcat "\nsolids: " (itoa (sslength (ssget "X" '((0 . "QV_HVACSOLID"))))))))"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(caseLine(run.output, "first"), "first: Solid - - ");
    EXPECT_EQ(caseLine(run.output, "second"), "second: nil");
    EXPECT_EQ(caseLine(run.output, "last"), "last: nil");
    EXPECT_EQ(caseLine(run.output, "unknown"), "unknown: nil");
    EXPECT_EQ(caseLine(run.output, "no-body"), "no-body: nil");
    EXPECT_EQ(caseLine(run.output, "no-diffuser"), "no-diffuser: nil");
    EXPECT_EQ(caseLine(run.output, "solids"), "solids: 1");
}

TEST(CadhostFittings, WrongArgumentsAreRefused) {
    auto dir = projectFolder("arguments");
    for (const char* call :
         {"(qv_hvac-drawTripleFitting)", "(qv_hvac-drawTripleFitting \"1\" 0 T)",
          "(qv_hvac-drawTripleCenter 1 \"a\" T)", "(qv_hvac-drawTripleDiffuser 1)"}) {
        CadhostRun run = runCadhost({(dir / "plan.dwg").string(), "-e", call});
        EXPECT_EQ(run.exitCode, 1) << call << run.output;
        EXPECT_NE(run.output.find("Wrong type of arguments passed."), std::string::npos)
            << call << run.output;
    }
}

// The example network: every duct's fitting and body and the diffuser, as the product's 3D
// command builds them, one valid solid per piece in STEP.
TEST(CadhostFittings, ExampleNetworkBuildsItsWholeModel) {
    auto dir = projectFolder("example");
    CadhostRun run =
        runCadhost({(dir / "plan.dwg").string(), "-l", kExample, "--step",
                    (dir / "model.step").string(), "--svg-iso", (dir / "model.svg").string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("3D pieces: 16, duct ends without a fitting: 2"), std::string::npos)
        << run.output;
    StepSolids step = readStep(dir / "model.step");
    EXPECT_EQ(step.solids, 16);
    EXPECT_EQ(step.valid, 16);
    // The isometric picture paints the solids' faces that look towards the viewer.
    std::ifstream picture(dir / "model.svg");
    const std::string svg((std::istreambuf_iterator<char>(picture)),
                          std::istreambuf_iterator<char>());
    EXPECT_NE(svg.find("data-view=\"isometric\""), std::string::npos);
    const auto faces = svg.find("data-faces=\"");
    ASSERT_NE(faces, std::string::npos);
    EXPECT_GT(std::stoi(svg.substr(faces + 12)), 1000);
}

TEST(CadhostFittings, DiffusersAndFlexRuns) {
    struct RunCase {
        const char* label;
        std::vector<std::string> lisp;
        const char* printed; // what the run prints after "\nresult: "
        int solids;
        double minVolume, maxVolume;
    };
    constexpr double kPi = 3.14159265358979;
    const RunCase cases[] = {
        // A diffuser that no duct feeds stands at its insertion point by itself.
        {"alone",
         {R"((setq d (case-diffuser nil (list 50.0 50.0 96.0) 0.5 0 24 24 8 0 "S" 0)))",
          R"((princ (strcat "\nresult: " (case-pieces (qv_hvac-drawTripleDiffuser d 0 T)))))"},
         "diffuser ",
         1,
         24.0 * 24.0 * 0.1,
         1e6},
        // At the end of a round duct of 10 through its fitting; the neck takes the duct's size.
        {"dconn",
         {R"((setq a (case-duct (list 0.0 0.0 108.0) (list 80.0 0.0 108.0)
                (case-section (list "rd" 10 10 (cons "FITTING" "DCONN"))))))",
          R"((case-diffuser a (list 80.0 0.0 96.0) 0.0 0 24 24 0 0 "S" 0))",
          R"((princ (strcat "\nresult: " (case-pieces (qv_hvac-drawTripleFitting a 0 nil))
                            (case-pieces (qv_hvac-drawTripleCenter a 0 nil)))))"},
         "Solid - - duct - ",
         2,
         80.0 * 0.0,
         1e6},
        // A sidewall diffuser at a rectangular duct's end.
        {"sidewall",
         {R"((setq a (case-duct (list 0.0 0.0 108.0) (list 80.0 0.0 108.0)
                (case-section (list "rc" 12 8 (cons "VERTICALOFFSET" "b"))))))",
          R"((setq d (case-diffuser a (list 80.0 0.0 108.0) 0.0 2 20 10 0 0 "S" 0)))",
          R"((princ (strcat "\nresult: " (case-pieces (qv_hvac-drawTripleDiffuser d 0 nil))
                            (case-pieces (qv_hvac-drawTripleCenter a 0 nil)))))"},
         "diffuser duct - ",
         2,
         80.0 * 12.0 * 8.0,
         1e6},
        // A flex run of 10 fed by a 12 x 8 duct starts after a 6.0 transition (the change of
        // shape): the tube is 54 long, the transition between the two sections' areas.
        {"flex-fed",
         {R"((setq a (case-duct (list 0.0 0.0 108.0) (list 100.0 0.0 108.0)
                (case-section (list "rc" 12 8)))
                  f (case-duct (list 100.0 0.0 108.0) (list 160.0 0.0 108.0)
                (case-section (list "rd" 10 10 (cons "MATERIAL" "FX"))))))",
          R"((princ (strcat "\nresult: " (case-pieces (qv_hvac-drawTripleFitting a 0 nil))
                            (case-pieces (qv_hvac-drawTripleCenter f 0 nil)))))"},
         "- - - duct transition ",
         2,
         kPi * 25.0 * 54.0 + kPi * 25.0 * 6.0,
         kPi * 25.0 * 54.0 + 96.0 * 6.0},
        // A run of two flex ducts is one tube, drawn with the run's last duct; it ends in a
        // diffuser on top.
        {"flex-run",
         {R"((setq f1 (case-duct (list 0.0 0.0 108.0) (list 60.0 0.0 108.0)
                (case-section (list "rd" 8 8 (cons "MATERIAL" "FX"))))
                  f2 (case-duct (list 60.0 0.0 108.0) (list 60.0 60.0 108.0)
                (case-section (list "rd" 8 8 (cons "MATERIAL" "FX"))))))",
          R"((setq d (case-diffuser f2 (list 60.0 60.0 96.0) 0.0 1 12 12 8 0 "T" 0)))",
          R"((princ (strcat "\nresult: " (case-pieces (qv_hvac-drawTripleCenter f1 0 nil))
                            (case-pieces (qv_hvac-drawTripleDiffuser d 0 nil))
                            (case-pieces (qv_hvac-drawTripleCenter f2 0 nil)))))"},
         "- - diffuser duct - ",
         2,
         kPi * 16.0 * 100.0,
         1e6},
        // A loop of flex ducts never ends, so no duct of it is the last: no tube, and the
        // walk back over it ends.
        {"flex-loop",
         {R"((setq f1 (case-duct (list 0.0 0.0 108.0) (list 60.0 0.0 108.0)
                (case-section (list "rd" 8 8 (cons "MATERIAL" "FX"))))
                  f2 (case-duct (list 60.0 0.0 108.0) (list 60.0 60.0 108.0)
                (case-section (list "rd" 8 8 (cons "MATERIAL" "FX"))))
                  f3 (case-duct (list 60.0 60.0 108.0) (list 0.0 0.0 108.0)
                (case-section (list "rd" 8 8 (cons "MATERIAL" "FX"))))))",
          R"((princ (strcat "\nresult: " (case-pieces (qv_hvac-drawTripleCenter f1 0 nil))
                            (case-pieces (qv_hvac-drawTripleFitting f3 0 nil))
                            (itoa (if (setq all (ssget "X" '((0 . "QV_HVACSOLID"))))
                                    (sslength all) 0)))))"},
         "- - - - - 0",
         0,
         0.0,
         0.0},
    };
    for (const RunCase& c : cases) {
        auto dir = projectFolder(std::string("diffuser-") + c.label);
        std::vector<std::string> args = {(dir / "plan.dwg").string(), "-l", kCases};
        for (const std::string& expression : c.lisp) {
            args.insert(args.end(), {"-e", expression});
        }
        if (c.solids > 0) {
            args.insert(args.end(), {"--step", (dir / "run.step").string()});
        }
        CadhostRun run = runCadhost(args);
        EXPECT_EQ(run.exitCode, 0) << c.label << run.output;
        EXPECT_EQ(caseLine(run.output, "result"), std::string("result: ") + c.printed) << c.label;
        if (c.solids == 0) {
            continue; // the run counted them itself
        }
        StepSolids step = readStep(dir / "run.step");
        EXPECT_EQ(step.solids, c.solids) << c.label;
        EXPECT_EQ(step.valid, c.solids) << c.label;
        EXPECT_GE(step.volume, c.minVolume) << c.label;
        EXPECT_LE(step.volume, c.maxVolume) << c.label;
    }
}
