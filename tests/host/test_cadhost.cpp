// cadhost run as a person would run it: the module loaded, LISP run, the command line printed.
#include "support/cadhostRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

// Compared with whole output lines, so a change to the module's name, version or build number in
// the banner has to be repeated here.
const std::string kBanner = "Loading Velloran HVAC ARX 7.3.13 (15484)";

// Shared by the two tests that go through the module's functions: one looks at the type of each
// name, the other calls each without arguments. A name added here is covered by both.
const char* const kModuleFunctions[] = {
    "qv_hvac-solidUnion",
    "qv_hvac-solidSlice",
    "qv_hvac-ExplodeSolid",
    "qv_hvac-getPlinePoints",
    "qv_hvac-setDuctInfo",
    "qv_hvac-getOldDuctInfo",
    "qv_hvac-duct-getHangerList",

    "qv_hvac-addDuctToDwg",
    "qv_hvac-getWallCLTDDxf",
    "qv_hvac-getGlassCLTDDxf",
    "qv_hvac-getRoofCLTDDxf",
    "qvDuct",
    "qvbreak",
    "qvductforce",
    "qv_hvac-insertDuct-likePlumbing",
    "qv_hvac-getLayer",
    "qv_hvac-duct-fillet",
    "qv_hvac-setIsMetric",
    "qv_hvac-loads-storeWallData",
    "qv_hvac-loads-getWallData",
    "qv_hvac-loads-resetWallData",
    "qv_hvac-loads-storeRoomData",
    "qv_hvac-loads-getRoomData",
    "qv_hvac-loads-resetRoomData",
    "ssgetx-duct",

};

TEST(Cadhost, BannerOnItsOwnLineBeforeTheOutput) {
    CadhostRun run = runCadhost({"-e", "(princ \"ok\")"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    auto lines = outputLines(run.output);
    auto banner = std::find(lines.begin(), lines.end(), kBanner);
    // Stops the test when the banner is missing, since the distance and the offsets below need a
    // valid iterator. The count of 3 then guarantees that banner + 1 and banner + 2 exist.
    ASSERT_NE(banner, lines.end()) << run.output;
    // What the expression printed, then its value as LISP prints it.
    ASSERT_EQ(lines.end() - banner, 3) << run.output;
    // princ writes its text without quotes and also returns it; the returned string is printed as
    // a LISP value, hence the second line with quotes.
    EXPECT_EQ(*(banner + 1), "ok");
    EXPECT_EQ(*(banner + 2), "\"ok\"");
}

TEST(Cadhost, EveryDrawingGetsTheBannerAndTheFunctions) {
    auto dir = std::filesystem::temp_directory_path() / "cadhost-drawings";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    CadhostRun run =
        runCadhost({(dir / "a.dwg").string(), (dir / "b.dwg").string(), "-e", "(type qvDuct)"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    auto lines = outputLines(run.output);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kBanner), 2) << run.output;
    EXPECT_EQ(lines.back(), "EXSUBR");
    // A drawing that does not exist yet is started, not written.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.dwg"));
}

TEST(Cadhost, AllModuleFunctionsAreExternalFunctions) {
    std::string names;
    // Builds a list of quoted symbols, " 'qvDuct 'qvbreak" and so on. The expression evaluates
    // each one to reach the function bound to it, so a name that was not registered gives
    // something other than EXSUBR.
    for (const char* name : kModuleFunctions) {
        names += " '" + std::string(name);
    }
    CadhostRun run =
        runCadhost({"-e", "(mapcar '(lambda (s) (type (eval s))) (list" + names + "))"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The answer is one printed list, "(EXSUBR EXSUBR ...)", with as many entries as there are
    // names; a single missing function makes the whole line differ.
    std::string expected = "(";
    for (size_t i = 0; i < std::size(kModuleFunctions); ++i) {
        expected += i == 0 ? "EXSUBR" : " EXSUBR";
    }
    EXPECT_EQ(outputLines(run.output).back(), expected + ")");
}

// Every function of the module has its body: none answers that it is not available, whatever
// its arguments.
TEST(ModuleFunctions, NoneIsUnavailable) {
    std::vector<std::string> args;
    // Each call is a step of its own, because a LISP error ends its step but not the run, and most
    // of these calls do fail.
    for (const char* name : kModuleFunctions) {
        args.push_back("-e");
        args.push_back("(" + std::string(name) + ")");
    }
    CadhostRun run = runCadhost(args);
    std::set<std::string> unavailable;
    for (const auto& line : outputLines(run.output)) {
        const std::string suffix = " is not available yet.";
        // The line must be longer than the suffix, so that a function name is left once the suffix
        // is cut off.
        if (line.size() > suffix.size() && line.ends_with(suffix)) {
            unavailable.insert(line.substr(0, line.size() - suffix.size()));
        }
    }
    // The message is evaluated only when the check fails, so begin() is not dereferenced on an
    // empty set.
    EXPECT_TRUE(unavailable.empty()) << *unavailable.begin();
    EXPECT_EQ(run.exitCode, 1); // called without arguments, most refuse them
}

TEST(Cadhost, OrdinaryProgramsRun) {
    CadhostRun run = runCadhost({"-l", std::string(QV_TEST_DATA_DIR) + "/programs.lsp"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const char* expected[] = {"total=30",       "list=1,4,9,", "apply=10",  "lambda=15",
                              "assoc=2",        "if=big",      "cond=over", "rtos=3.14 atof=2.5",
                              "nth=8 length=3", "reverse=3",   "member=2",  "subst=5"};
    // Each text may stand anywhere in the output; the order in which the program prints them is
    // not checked.
    for (const char* line : expected) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
}

TEST(Cadhost, LoadRelativeToTheWorkingFolder) {
    // The second argument is the folder cadhost is started in; the file name given to load has no
    // path, so it has to be found from there.
    CadhostRun run = runCadhost({"-e", "(load \"programs.lsp\")"}, QV_TEST_DATA_DIR);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("total=30"), std::string::npos) << run.output;
}

TEST(Cadhost, ALispErrorPrintsOneLineAndFailsTheRun) {
    // The failing step comes first on purpose: the exit code must stay 1 although the step after
    // it succeeds.
    CadhostRun run = runCadhost({"-e", "(+ 1 \"a\")", "-e", "(princ \"after\")"});
    EXPECT_EQ(run.exitCode, 1);
    auto lines = outputLines(run.output);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("; error: "); }),
              1)
        << run.output;
    // Later steps still run.
    EXPECT_NE(run.output.find("after"), std::string::npos);

    EXPECT_EQ(runCadhost({"-l", "/nonexistent/file.lsp"}).exitCode, 1);
}

TEST(Cadhost, HelpAndWrongOptions) {
    CadhostRun help = runCadhost({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("-e EXPR"), std::string::npos);
    // Code 2 stands for a command line that cannot be understood, here an unknown option or -e
    // without its expression; code 1 is left for runs that started and failed.
    EXPECT_EQ(runCadhost({"--bogus"}).exitCode, 2);
    EXPECT_EQ(runCadhost({"-e"}).exitCode, 2);
}

TEST(Cadhost, ExistingDrawingFilesAreRefusedUntouched) {
    auto file = std::filesystem::temp_directory_path() / "cadhost-existing.dwg";
    {
        // The inner block closes the stream, so the text is on disk before cadhost looks at the
        // file.
        std::ofstream out(file);
        out << "keep me";
    }
    CadhostRun run = runCadhost({file.string()});
    EXPECT_EQ(run.exitCode, 1);
    std::ifstream in(file);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "keep me");
}

} // namespace

namespace {

std::filesystem::path cadhostScratch(const std::string& name) {
    return freshFolder("cadhost-files-" + name);
}

// Reads in binary mode so that line ends are compared as they are stored. A file that cannot be
// opened gives an empty string, which fails the header checks instead of throwing.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The runs build on each other: the first writes the drawing and the DXF, the second reopens the
// drawing, and the last two read the DXF. Each exit code is therefore asserted before the next run
// starts.
TEST(Cadhost, DrawingsAreSavedReopenedAndWrittenAsDxf) {
    auto folder = cadhostScratch("save");
    std::string plan = (folder / "plan.dwg").string();
    std::string copy = (folder / "copy.dwg").string();
    std::string dxf = (folder / "plan.dxf").string();
    std::string fromDxf = (folder / "from-dxf.dwg").string();
    CadhostRun first = runCadhost({plan, "-e", "(+ 1 2)", "--save", "--dxf", dxf});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("Saved " + plan + "."), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("Wrote DXF " + dxf + "."), std::string::npos) << first.output;
    EXPECT_EQ(fileBytes(plan).substr(0, 8), "QVDRAWG\n");
    EXPECT_EQ(fileBytes(dxf).substr(0, 9), "  0\nSECTI");

    // The saved drawing is opened (no longer refused), and saved under another name it is
    // the same drawing byte for byte.
    CadhostRun second = runCadhost({plan, "-o", copy});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(second.output.find("Cannot"), std::string::npos) << second.output;
    // Equal bytes mean that nothing that varies between runs or file names, such as a time or the
    // path, may be written into a drawing.
    EXPECT_EQ(fileBytes(copy), fileBytes(plan));

    // A DXF path is imported as a drawing; --save writes it back as DXF.
    CadhostRun imported = runCadhost({dxf, "-o", fromDxf});
    ASSERT_EQ(imported.exitCode, 0) << imported.output;
    EXPECT_EQ(fileBytes(fromDxf).substr(0, 8), "QVDRAWG\n");
    CadhostRun back = runCadhost({dxf, "--save"});
    ASSERT_EQ(back.exitCode, 0) << back.output;
    // The file keeps its DXF head; had --save chosen the format without regard to the path, it
    // would now begin with "QVDRAWG".
    EXPECT_EQ(fileBytes(dxf).substr(0, 9), "  0\nSECTI");
}

TEST(Cadhost, ADamagedDrawingIsRefusedWithItsReasonAndKept) {
    auto folder = cadhostScratch("damaged");
    std::string plan = (folder / "plan.dwg").string();
    ASSERT_EQ(runCadhost({plan, "--save"}).exitCode, 0);
    std::string bytes;
    {
        std::ifstream in(plan, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Dropping the last 20 bytes leaves the head intact, so the file is still recognised as a
    // drawing and the damage shows up further in.
    std::string cut = bytes.substr(0, bytes.size() - 20);
    {
        std::ofstream out(plan, std::ios::binary | std::ios::trunc);
        out << cut;
    }
    // --save is passed so that a refused drawing also meets the request to write it: the cut bytes
    // must survive, not be replaced by an empty drawing.
    CadhostRun run = runCadhost({plan, "--save"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("Cannot open " + plan + ": damaged at byte"), std::string::npos)
        << run.output;
    std::ifstream in(plan, std::ios::binary);
    std::string after(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(after, cut);
}

TEST(Cadhost, HelpNamesTheFileOptions) {
    CadhostRun help = runCadhost({"--help"});
    for (const char* option : {"-o FILE", "--save", "--dxf FILE", ".dxf"}) {
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(runCadhost({"-o"}).exitCode, 2);
    EXPECT_EQ(runCadhost({"--dxf"}).exitCode, 2);
}

} // namespace

namespace {

TEST(Cadhost, WhatAScriptDrewIsInTheSavedDrawingAndItsDxf) {
    auto folder = std::filesystem::temp_directory_path() / "cadhost-files-script";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string plan = (folder / "plan.dwg").string();
    std::string dxf = (folder / "plan.dxf").string();
    // Leaves one entity and one drawing variable behind, so that both kinds of content are
    // followed into the two file formats.
    CadhostRun first = runCadhost(
        {plan, "-e",
         "(entmake (list (cons 0 \"LINE\") (cons 10 (list 0.0 0.0 0.0)) (cons 11 (list 10.0 5.0 "
         "0.0))))",
         "-e", "(setvar \"dimscale\" 48.0)", "--save", "--dxf", dxf});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // Each file is reopened in a new run, so the end point and the 48.0 can come only from what
    // was stored. The line is the sole entity, which is why entlast finds it.
    for (const std::string& drawing : {plan, dxf}) {
        CadhostRun again = runCadhost(
            {drawing, "-e", "(cdr (assoc 11 (entget (entlast))))", "-e", "(getvar \"dimscale\")"});
        ASSERT_EQ(again.exitCode, 0) << again.output;
        // The newlines around both values tie them to whole, adjacent lines, in the order of the
        // two steps.
        EXPECT_NE(again.output.find("\n(10.0 5.0 0.0)\n48.0\n"), std::string::npos)
            << drawing << "\n"
            << again.output;
    }
}

} // namespace
