// The fitting that the module chooses at a duct whose FITTING is blank, through cadhost: by
// the count of the ducts after it, their angles, the duct's shape and the project's fitting
// options in tblGlobal. Each case builds the chosen fitting the way the product's 3D command
// asks for it, and the same network with the expected fitting named in the row; both must
// build the same pieces and record the same lengths (tests/host/autoFittingCases.lsp). The
// branch names build alike, so which of them was chosen is told apart by the unit tests of the
// choice (tests/ducts/test_ductNetwork.cpp).
#include "support/cadhostRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace {

const std::string kCases = std::string(QV_SOURCE_DIR) + "/tests/host/fittingCases.lsp";
const std::string kAutoLisp = std::string(QV_SOURCE_DIR) + "/tests/host/autoFittingCases.lsp";

std::filesystem::path projectFolder(const std::string& name) {
    CadhostRun made;
    auto dir = newProjectFolder("cadhost-autofit-" + name, &made);
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return dir;
}

// What the case printed after its label.
std::string caseLine(const std::string& output, const std::string& label) {
    const std::string line = printedLine(output, label);
    return line.rfind(label + ": ", 0) == 0 ? line.substr(label.size() + 2) : line;
}

struct AutoCase {
    const char* label;
    const char* options; // (("KEY" . "text") ...) of tblGlobal; every other option is blank
    const char* main;    // the first duct's section
    const char* nexts;   // ((degrees section) ...) of the ducts after it
    const char* fitting; // the fitting expected, and its parameter as FIT1 of the named twin
    const char* param;
    const char* built; // the pieces made | the tail length of each next duct | head length
};

// Sections: "rc" 12 x 12 elbows and transitions, "rc" 20 x 10 branches and wyes; round "rd".
// The lengths follow the builders: a square elbow half the section plus its 3.0 collar, a
// radius elbow its radius times the tangent of half the turn, a transition 15 degrees of taper,
// a wye 3.0 of the main and its clearance plus collar of each branch, a branch its footprint
// plus 3.0. The ducts after the first start with a tail length of 5.0: a fitting that leaves
// them alone keeps it, "NONE" clears it.
const AutoCase kAutoCases[] = {
    // One duct after it that turns: AUTOFIT-RC2 / AUTOFIT-RD2; a square elbow's parameter is
    // the TURNING VANES text, which it does not use, a radius elbow's the ELBOW RADIUS ratio.
    {"rc2-square", R"((("AUTOFIT-RC2" . "0") ("TURNING VANES" . "YES") ("ELBOW RADIUS" . "1.0")))",
     R"(("rc" 12 12))", R"(((90.0 ("rc" 12 12))))", "SQUARE ELBOW", "YES",
     "Solid - - | 9.0000 | head 9.0000"},
    {"rc2-square-no-vanes", R"((("AUTOFIT-RC2" . "0") ("TURNING VANES" . "NO")))",
     R"(("rc" 12 12))", R"(((-90.0 ("rc" 12 12))))", "SQUARE ELBOW", "NO",
     "Solid - - | 9.0000 | head 9.0000"},
    {"rc2-radius", R"((("AUTOFIT-RC2" . "1") ("ELBOW RADIUS" . "1.5") ("TURNING VANES" . "YES")))",
     R"(("rc" 12 12))", R"(((90.0 ("rc" 12 12))))", "RADIUS ELBOW", "1.5",
     "Solid - - | 18.0000 | head 18.0000"},
    {"rc2-radius-ratio-1", R"((("AUTOFIT-RC2" . "1") ("ELBOW RADIUS" . "1.0")))", R"(("rc" 12 12))",
     R"(((90.0 ("rc" 12 12))))", "RADIUS ELBOW", "1.0", "Solid - - | 12.0000 | head 12.0000"},
    {"rc2-radius-45", R"((("AUTOFIT-RC2" . "1") ("ELBOW RADIUS" . "1.0")))", R"(("rc" 12 12))",
     R"(((45.0 ("rc" 12 12))))", "RADIUS ELBOW", "1.0", "Solid - - | 4.9706 | head 4.9706"},
    // At 6 degrees (sine 0.105) the duct turns; at 5 (sine 0.087) it runs on straight.
    {"rc2-radius-6", R"((("AUTOFIT-RC2" . "1") ("ELBOW RADIUS" . "1.0")))", R"(("rc" 12 12))",
     R"(((6.0 ("rc" 12 12))))", "RADIUS ELBOW", "1.0", "Solid - - | 0.6289 | head 0.6289"},
    {"rc2-straight-5", R"((("AUTOFIT-RC2" . "1") ("ELBOW RADIUS" . "1.0")))", R"(("rc" 12 12))",
     R"(((5.0 ("rc" 8 12))))", "TRANSITION", " ", "Solid - - | 7.4641 | head 0.0000"},
    {"rc2-straight-back", R"((("AUTOFIT-RC2" . "0")))", R"(("rc" 12 12))",
     R"(((180.0 ("rc" 8 12))))", "TRANSITION", " ", "Solid - - | 7.4641 | head 0.0000"},
    {"rc2-other-code", R"((("AUTOFIT-RC2" . "2") ("AUTOFIT-RD2" . "1")))", R"(("rc" 12 12))",
     R"(((90.0 ("rc" 12 12))))", "NONE", " ", "- - - | 0.0000 | head 0.0000"},
    {"rc2-code-with-blank", R"((("AUTOFIT-RC2" . " 1")))", R"(("rc" 12 12))",
     R"(((90.0 ("rc" 12 12))))", "NONE", " ", "- - - | 0.0000 | head 0.0000"},
    {"rd2-square", R"((("AUTOFIT-RD2" . "0") ("AUTOFIT-RC2" . "1")))", R"(("rd" 10 10))",
     R"(((90.0 ("rd" 10 10))))", "SQUARE ELBOW", " ", "Solid - - | 8.0000 | head 8.0000"},
    {"rd2-radius", R"((("AUTOFIT-RD2" . "1") ("AUTOFIT-RC2" . "0") ("ELBOW RADIUS" . "1.5")))",
     R"(("rd" 10 10))", R"(((90.0 ("rd" 10 10))))", "RADIUS ELBOW", "1.5",
     "Solid - - | 15.0000 | head 15.0000"},
    {"rd2-reads-no-rc", R"((("AUTOFIT-RC2" . "1")))", R"(("rd" 10 10))", R"(((90.0 ("rd" 10 10))))",
     "NONE", " ", "- - - | 0.0000 | head 0.0000"},
    {"rd2-straight", R"((("AUTOFIT-RD2" . "1")))", R"(("rd" 12 12))", R"(((0.0 ("rd" 8 8))))",
     "TRANSITION", " ", "Solid - - | 7.4641 | head 0.0000"},

    // Two ducts after it: "WYE" when both turn away, else AUTOFIT-RC3 / AUTOFIT-RD3.
    {"rc3-both-turn", R"((("AUTOFIT-RC3" . "3")))", R"(("rc" 20 10))",
     R"(((45.0 ("rc" 12 10)) (-45.0 ("rc" 8 10))))", "WYE", " ",
     "Solid - - | 13.0000 13.0000 | head 3.0000"},
    {"rc3-anyangle", R"((("AUTOFIT-RC3" . "0")))", R"(("rc" 20 10))",
     R"(((0.0 ("rc" 20 10)) (90.0 ("rc" 8 8))))", "ANYANGLE", " ",
     "Solid - - | 7.0000 13.0000 | head 7.0000"},
    {"rc3-asym", R"((("AUTOFIT-RC3" . "1")))", R"(("rc" 20 10))",
     R"(((90.0 ("rc" 8 8)) (0.0 ("rc" 20 10))))", "asym_branch", " ",
     "Solid - - | 13.0000 7.0000 | head 7.0000"},
    {"rc3-conical", R"((("AUTOFIT-RC3" . "2")))", R"(("rc" 20 10))",
     R"(((0.0 ("rc" 20 10)) (-90.0 ("rc" 8 8))))", "conical_branch", " ",
     "Solid - - | 7.0000 13.0000 | head 7.0000"},
    {"rc3-straight", R"((("AUTOFIT-RC3" . "3") ("AUTOFIT-RD3" . "5")))", R"(("rc" 20 10))",
     R"(((0.0 ("rc" 20 10)) (90.0 ("rc" 8 8))))", "strt_branch", " ",
     "Solid - - | 7.0000 13.0000 | head 7.0000"},
    {"rc3-wye", R"((("AUTOFIT-RC3" . "4")))", R"(("rc" 20 10))",
     R"(((0.0 ("rc" 20 10)) (90.0 ("rc" 8 8))))", "WYE", " ",
     "Solid - Transition2 | 13.0000 35.3923 | head 3.0000"},
    // "BRANCH_ELBOW" has no builder: nothing is made and the ducts keep their lengths.
    {"rc3-branch-elbow", R"((("AUTOFIT-RC3" . "5") ("ELBOW RADIUS" . "1.0")))", R"(("rc" 20 10))",
     R"(((0.0 ("rc" 20 10)) (90.0 ("rc" 8 8))))", "BRANCH_ELBOW", " ",
     "nil| 5.0000 5.0000 | head 0.0000"},
    {"rc3-other-code", R"((("AUTOFIT-RC3" . "6")))", R"(("rc" 20 10))",
     R"(((0.0 ("rc" 20 10)) (90.0 ("rc" 8 8))))", "NONE", " ",
     "- - - | 0.0000 0.0000 | head 0.0000"},
    {"rd3-straight", R"((("AUTOFIT-RD3" . "3") ("AUTOFIT-RC3" . "5")))", R"(("rd" 20 20))",
     R"(((0.0 ("rd" 20 20)) (90.0 ("rd" 8 8))))", "strt_branch", " ",
     "Solid - - | 7.0000 13.0000 | head 7.0000"},
    // A run that points back counts as straight on too.
    {"rd3-straight-back", R"((("AUTOFIT-RD3" . "1")))", R"(("rd" 20 20))",
     R"(((180.0 ("rd" 20 20)) (90.0 ("rd" 8 8))))", "asym_branch", " ",
     "Solid - - | 7.0000 13.0000 | head 7.0000"},
    {"rd3-reads-no-rc", R"((("AUTOFIT-RC3" . "3")))", R"(("rd" 20 20))",
     R"(((0.0 ("rd" 20 20)) (90.0 ("rd" 8 8))))", "NONE", " ",
     "- - - | 0.0000 0.0000 | head 0.0000"},
    {"rd3-both-turn", R"((("AUTOFIT-RD3" . "0")))", R"(("rd" 20 20))",
     R"(((45.0 ("rd" 12 12)) (-45.0 ("rd" 8 8))))", "WYE", " ",
     "Solid Transition1 Transition2 | 27.9282 35.3923 | head 3.0000"},

    // Three ducts after it: AUTOFIT-RC4 / AUTOFIT-RD4 alone, whatever the angles.
    {"rc4-asym", R"((("AUTOFIT-RC4" . "0")))", R"(("rc" 20 10))",
     R"(((0.0 ("rc" 20 10)) (90.0 ("rc" 8 8)) (-90.0 ("rc" 8 8))))", "asym_branch", " ",
     "Solid - - | 7.0000 13.0000 13.0000 | head 7.0000"},
    {"rc4-conical", R"((("AUTOFIT-RC4" . "1")))", R"(("rc" 20 10))",
     R"(((0.0 ("rc" 20 10)) (90.0 ("rc" 8 8)) (-90.0 ("rc" 8 8))))", "conical_branch", " ",
     "Solid - - | 7.0000 13.0000 13.0000 | head 7.0000"},
    {"rc4-straight", R"((("AUTOFIT-RC4" . "2") ("AUTOFIT-RC3" . "4")))", R"(("rc" 20 10))",
     R"(((90.0 ("rc" 8 8)) (0.0 ("rc" 20 10)) (-90.0 ("rc" 8 8))))", "strt_branch", " ",
     "Solid - - | 13.0000 7.0000 13.0000 | head 7.0000"},
    {"rc4-other-code", R"((("AUTOFIT-RC4" . "3") ("AUTOFIT-RD4" . "2")))", R"(("rc" 20 10))",
     R"(((0.0 ("rc" 20 10)) (90.0 ("rc" 8 8)) (-90.0 ("rc" 8 8))))", "NONE", " ",
     "- - - | 0.0000 0.0000 0.0000 | head 0.0000"},
    {"rd4-straight", R"((("AUTOFIT-RD4" . "2") ("AUTOFIT-RC4" . "3")))", R"(("rd" 20 20))",
     R"(((0.0 ("rd" 20 20)) (90.0 ("rd" 8 8)) (-90.0 ("rd" 8 8))))", "strt_branch", " ",
     "Solid - - | 7.0000 13.0000 13.0000 | head 7.0000"},
    {"rd4-reads-no-rc", R"((("AUTOFIT-RC4" . "2")))", R"(("rd" 20 20))",
     R"(((0.0 ("rd" 20 20)) (90.0 ("rd" 8 8)) (-90.0 ("rd" 8 8))))", "NONE", " ",
     "- - - | 0.0000 0.0000 0.0000 | head 0.0000"},

    // No duct after it: "END", which builds nothing there.
    {"open-end", R"((("AUTOFIT-RC2" . "0") ("AUTOFIT-RC3" . "0") ("AUTOFIT-RC4" . "0")))",
     R"(("rc" 12 12))", "nil", "END", " ", "nil| | head 0.0000"},
};

constexpr size_t kCasesPerRun = 5;

} // namespace

class CadhostAutoFitting : public ::testing::TestWithParam<size_t> {};

TEST_P(CadhostAutoFitting, TheChosenFittingBuildsAsTheFittingNamed) {
    const size_t first = GetParam() * kCasesPerRun;
    const size_t last = std::min(first + kCasesPerRun, std::size(kAutoCases));
    auto dir = projectFolder("part-" + std::to_string(GetParam()));
    std::vector<std::string> args = {(dir / "plan.dwg").string(), "-l", kCases, "-l", kAutoLisp};
    for (size_t i = first; i < last; ++i) {
        const AutoCase& c = kAutoCases[i];
        args.push_back("-e");
        args.push_back("(progn (case-options '" + std::string(c.options) + ") (case-auto \"" +
                       c.label + "\" (list " + std::to_string(1000 * i) + ".0 0.0 108.0) '" +
                       c.main + " '" + c.nexts + " \"" + c.fitting + "\" \"" + c.param + "\"))");
    }
    CadhostRun run = runCadhost(args);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (size_t i = first; i < last; ++i) {
        const AutoCase& c = kAutoCases[i];
        const std::string chosen = caseLine(run.output, c.label);
        EXPECT_EQ(chosen, c.built) << c.label;
        EXPECT_EQ(caseLine(run.output, std::string(c.label) + " named"), chosen)
            << c.label << ": chosen is not " << c.fitting;
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, CadhostAutoFitting,
                         ::testing::Range<size_t>(0, (std::size(kAutoCases) + kCasesPerRun - 1) /
                                                         kCasesPerRun));
