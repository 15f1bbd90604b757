// The duct functions end to end: cadhost loads the module and runs LISP as the product does.
#include "support/cadhostRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Compared as a whole line, so it has to change together with the text the module prints on
// loading.
const std::string kBanner = "Loading Velloran HVAC ARX 7.3.13 (15484)";

// Drops what the host prints before the module is loaded, and blank lines. Without the banner the
// result is empty and the failure shows the full output.
std::vector<std::string> linesAfterBanner(const CadhostRun& run) {
    std::vector<std::string> lines = outputLines(run.output);
    auto banner = std::find(lines.begin(), lines.end(), kBanner);
    EXPECT_NE(banner, lines.end()) << run.output;
    std::vector<std::string> after;
    if (banner != lines.end()) {
        std::copy_if(banner + 1, lines.end(), std::back_inserter(after),
                     [](const std::string& line) { return !line.empty(); });
    }
    return after;
}

TEST(DuctHost, OldDuctInfoAnswersNilForADuctNeverRead) {
    // A fresh process has read no ducts, so the lookup finds nothing. That is an ordinary answer
    // with exit code 0, even for a real id.
    CadhostRun run = runCadhost({"-e", "(qv_hvac-getOldDuctInfo 12 \"first.dwg\")", "-e",
                                 "(qv_hvac-getOldDuctInfo 12.9 \"FIRST.DWG\")"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(linesAfterBanner(run), (std::vector<std::string>{"nil", "nil"}));
}

TEST(DuctHost, OldDuctInfoRefusesAMistypedArgument) {
    CadhostRun run = runCadhost({"-e", "(qv_hvac-getOldDuctInfo \"12\" \"first.dwg\")"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    std::vector<std::string> lines = linesAfterBanner(run);
    ASSERT_FALSE(lines.empty());
    // Only the first line is compared, because more output may follow the message.
    EXPECT_EQ(lines.front(), "Wrong type of arguments passed.");
}

} // namespace
