// The drawing examples run through cadhost as a person would run them: entities made, listed,
// changed and erased from LISP; a picture of a small drawing; point input from a file.
#include "support/cadhostRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

const std::string kExamples = std::string(QV_SOURCE_DIR) + "/examples/";

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(DrawingExamples, EntitiesAreMadeListedChangedAndErased) {
    CadhostRun run = runCadhost({"-l", kExamples + "entities.lsp"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto lines = outputLines(run.output);
    auto at = std::find(lines.begin(), lines.end(), "LINE on SUPPLY");
    ASSERT_NE(at, lines.end()) << run.output;
    std::vector<std::string> expected = {
        "LINE on SUPPLY",
        "LINE on SUPPLY",
        "LINE on 0",
        "CIRCLE on SUPPLY",
        "TEXT on 0",
        "Crossing the corner: 2",
        "On SUPPLY: 3",
        "Tagged: ((\"QV_EXAMPLE\" (1000 . \"return\") (1070 . 2)))",
        "Moved to: (60.0 70.0 0.0)",
        "In the new place: 1",
        "Left after erasing the circles: 4",
        "Layer SUPPLY has colour 1",
    };
    EXPECT_EQ(std::vector<std::string>(at, lines.end()), expected) << run.output;
}

// The picture the README shows is the one the example draws now.
TEST(DrawingExamples, PictureOfASmallDrawing) {
    auto dir = freshFolder("cadhost-svg");
    auto svgPath = dir / "small.svg";
    CadhostRun run = runCadhost({"-l", kExamples + "small-drawing.lsp", "--svg", svgPath.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("14 entities drawn"), std::string::npos) << run.output;
    std::string svg = readFile(svgPath);
    ASSERT_FALSE(svg.empty());
    EXPECT_NE(svg.find("data-extents=\"0 0 8000 5000\""), std::string::npos);
    EXPECT_EQ(count(svg, "class=\"layer\""), 3);
    for (const char* layer : {"ROOM", "DUCT", "TEXT"}) {
        EXPECT_NE(svg.find(std::string("data-layer=\"") + layer + "\""), std::string::npos)
            << layer;
    }
    // 4 room sides, 2 supply sides, the return, 2 diffusers of 6 lines each, and the strokes
    // the three ducts draw (centre and side lines, flow arrows, the riser's rings).
    constexpr int kDuctStrokes = 101;
    EXPECT_EQ(count(svg, "<path"), 4 + 2 + 1 + 12 + kDuctStrokes);
    EXPECT_EQ(count(svg, "<text"), 2);
    EXPECT_EQ(count(svg, "stroke-dasharray"), 1);
    EXPECT_NE(svg.find(">Office 1.04</text>"), std::string::npos);
    EXPECT_EQ(svg, readFile(kExamples + "small-drawing.svg"))
        << "examples/small-drawing.svg is out of date: run the example again";
}

TEST(DrawingExamples, RoomsAndDuctsArePicturedAsTheExampleShows) {
    auto dir = freshFolder("cadhost-rooms-example");
    ASSERT_EQ(runCadhost({"--new-project", dir.string()}).exitCode, 0);
    auto svgPath = dir / "rooms.svg";
    CadhostRun run =
        runCadhost({(dir / "plan.dwg").string(), "--input", kExamples + "rooms-input.txt", "-l",
                    kExamples + "rooms.lsp", "--svg", svgPath.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("rooms 3, room at the branch's end 2, corridor area 57600"),
              std::string::npos)
        << run.output;
    const std::string svg = readFile(svgPath);
    EXPECT_NE(svg.find(">Corridor 1.01</text>"), std::string::npos);
    EXPECT_EQ(svg, readFile(kExamples + "rooms.svg"))
        << "examples/rooms.svg is out of date: run the example again";
}

TEST(DrawingExamples, PointInputFromAFile) {
    auto dir = freshFolder("cadhost-input");
    auto input = dir / "points.txt";
    std::ofstream(input) << "10,20\n@5,0\nmove 3,3\nOffice\n\nESC\n";
    CadhostRun run = runCadhost({"--input", input.string(), "-e",
                                 "(setq a (getpoint \"\\nFrom: \") b (getpoint a \"\\nTo: \"))"
                                 "(entmake (list '(0 . \"LINE\") (cons 10 a) (cons 11 b)))"
                                 "(list a b (getstring \"\\nName: \") (getpoint \"\\nMore: \"))",
                                 "-e", "(getpoint \"\\nAgain: \")"});
    // The second expression meets Esc: cancelled, so the run reports a failure.
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("From: 10,20"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("((10.0 20.0 0.0) (15.0 20.0 0.0) \"Office\" nil)"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Function cancelled"), std::string::npos) << run.output;

    CadhostRun missing = runCadhost({"--input", (dir / "nothing.txt").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("Cannot read the input"), std::string::npos) << missing.output;
    CadhostRun help = runCadhost({"--help"});
    EXPECT_NE(help.output.find("--input FILE"), std::string::npos);
    EXPECT_NE(help.output.find("--svg FILE"), std::string::npos);
}

TEST(DrawingExamples, ScriptsOpenSaveAndClose) {
    auto dir = freshFolder("cadhost-file-commands");
    std::string drawing = (dir / "plan.dwg").string();
    CadhostRun run = runCadhost(
        {"-e", "(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 10.0 5.0 0.0)))", "-e",
         "(command \"_.SAVEAS\" \"" + drawing + "\")", "-e", "(command \"NEW\" \"\") (ssget \"X\")",
         "-e", "(command \"OPEN\" \"" + drawing + "\") (sslength (ssget \"X\"))", "-e",
         "(command \"QSAVE\") (command \"CLOSE\")", "-e",
         "(command \"OPEN\" \"" + (dir / "missing.dwg").string() + "\")"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    auto lines = outputLines(run.output);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Saved " + drawing), lines.end()) << run.output;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Opened " + drawing), lines.end())
        << run.output;
    // The new drawing is empty; the drawing opened again has its line.
    EXPECT_NE(run.output.find("\nnil\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\n1\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Cannot open " + (dir / "missing.dwg").string()), std::string::npos)
        << run.output;
    EXPECT_TRUE(std::filesystem::exists(drawing));
}

} // namespace

namespace {

// The demo draws its supply network in a new project, saves it, writes DXF and the picture
// the README shows.
TEST(DrawingExamples, TheDemoDrawsASupplyNetwork) {
    auto dir = freshFolder("cadhost-demo");
    ASSERT_EQ(runCadhost({"--new-project", dir.string()}).exitCode, 0);
    const auto svg = dir / "supply.svg";
    CadhostRun run =
        runCadhost({(dir / "supply.dwg").string(), "-l", kExamples + "demo.lsp", "--save", "--dxf",
                    (dir / "supply.dxf").string(), "--svg", svg.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* line :
         {"1    (0,0,108)  (240,0,108)  M-DUCT-SUPPLY-CENTERLINE  (3 4 0)  (0,1,0)",
          "6    (360,0,108)  (420,0,108)  M-DUCT-SUPPLY-CENTERLINE  (2 0 0)  (0,1,0)",
          // The riser takes its across axis from the duct before it.
          "8    (560,0,108)  (560,0,130)  M-DUCT-SUPPLY-CENTERLINE  (7 0 0)  (0,1,0)",
          // The fittings chosen at the ends: a takeoff at the tee and at the split, the 10 to 8
          // reducer at the break, radius elbows of 1.5 x 8 into and out of the riser.
          "1    Solid 8.00 | 8.00 8.00            ANYANGLE = asym_branch = conical_branch = "
          "strt_branch",
          "2    Solid 12.00 | 12.00               RADIUS ELBOW\n",
          "3    nil                               any name: nothing is built here",
          "6    Solid 0.00 | 3.73                 TRANSITION\n",
          "8    Solid 12.00 | 12.00               RADIUS ELBOW\n"}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "supply.dwg"));
    // The class record and the eight ducts.
    EXPECT_EQ(count(readFile(dir / "supply.dxf"), "QVDUCT"), 1 + 8);
    // The fittings built to see the choice are gone again.
    EXPECT_EQ(count(readFile(dir / "supply.dxf"), "HVACSOLID"), 0);
    EXPECT_EQ(readFile(svg), readFile(kExamples + "supply-network.svg"))
        << "examples/supply-network.svg is out of date: run make demo";
}

} // namespace
