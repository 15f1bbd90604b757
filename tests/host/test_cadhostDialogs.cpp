/*
 * Runs cadhost as a separate program to check how it takes its dialog script options: a faulty or
 * missing script must end the run with exit code 2 and a message, and a good one must leave the
 * other options working. The scripts are written to a scratch folder first, and the checks read
 * the exit code and output.
 */
#include "support/cadhostRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// The process id keeps test processes that run side by side apart. Only the folder is created, so
// a name nobody writes, such as missing.ui, stays absent.
std::filesystem::path scratch(const std::string& name) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qv_cadhost_ui_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder / name;
}

TEST(CadhostDialogScripts, AScriptThatDoesNotParseStopsTheRunNamingItsLine) {
    std::filesystem::path script = scratch("bad.ui");
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before cadhost reads it.
    std::ofstream(script) << "dialog \"qv_hvac:Options\"\n  click IDOK\n  wave IDC_GRID\n";
    CadhostRun run = runCadhost({"--ui", script.string(), "-e", "(+ 1 2)"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("bad.ui: dialog script line 3: unknown step \"wave\""),
              std::string::npos)
        << run.output;
    run = runCadhost({"--ui", scratch("missing.ui").string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("cannot read the dialog script"), std::string::npos) << run.output;
    run = runCadhost({"--ui-pictures"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("--ui-pictures needs a folder"), std::string::npos) << run.output;
}

TEST(CadhostDialogScripts, AScriptAndARegistryFileAreTakenWithTheOtherOptions) {
    std::filesystem::path script = scratch("good.ui");
    std::ofstream(script) << "# answers for a later dialog\n"
                             "box \"Delete the block?\" no\n"
                             "dialog \"qv_hvac:Options\"\n  click IDOK\nend\n";
    std::filesystem::path registry = scratch("registry.txt");
    CadhostRun run =
        runCadhost({"--ui", script.string(), "--ui-pictures", scratch("pictures").string(),
                    "--registry", registry.string(), "-e", "(+ 1 2)"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("\n3\n"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::is_directory(scratch("pictures")));
    // Joining an empty name leaves a trailing separator, so parent_path() is the scratch folder
    // itself and everything in it goes.
    std::filesystem::remove_all(scratch("").parent_path());
}

} // namespace
