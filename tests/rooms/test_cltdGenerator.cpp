// The table generator as the build runs it: the same bytes every time, the file the module
// was built from, and a stop (with the old output left alone) when a published row and the
// computation disagree.
#include "rooms/cltdGenerator/cltdMethod.h"

#include "support/cadhostRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the cltd_table_generator executable as a child process and judges it by its exit status,
// its printed text and the file it leaves behind. The fixture gives each test an empty scratch
// directory; runGenerator takes an output path there and one or more CSV inputs, and contentsOf
// reads files back for comparison. Runs that must succeed use the two CSVs from the source tree,
// while runs that must fail use a CSV written into the scratch directory first.
const std::string kDataDir = std::string(QV_SOURCE_DIR) + "/data/cltd";
const std::string kExcerpt = kDataDir + "/glass_scl_40N_july_partial.csv";
const std::string kReference = kDataDir + "/reference_rows.csv";

// Binary mode leaves line endings untranslated, so comparing two results compares bytes. A file
// that cannot be opened gives an empty string rather than an error, so two missing files would
// compare equal.
std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the generator; answers its exit status, with what it printed in `output`.
int runGenerator(const fs::path& out, const std::vector<std::string>& inputs, std::string& output) {
    // popen hands this line to a shell, so each path is quoted on its own. The output path comes
    // first and the inputs follow in the order given.
    std::string command = shellQuote(std::string(QV_BINARY_DIR) + "/cltd_table_generator") + " " +
                          shellQuote(out.string());
    for (const auto& input : inputs) {
        command += " " + shellQuote(input);
    }
    // popen captures standard output only; the redirection lets callers search error messages in
    // the same string.
    command += " 2>&1";
    output.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return -1;
    }
    char buffer[4096];
    size_t n = 0;
    // Reads until the child closes its end, so a long output cannot fill the pipe and block it.
    // The last block may be short, hence the append by count.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, n);
    }
    const int status = pclose(pipe);
    // pclose answers a wait status, not an exit code, so it has to be unpacked. Anything but a
    // normal exit becomes -1, the same answer as when popen fails.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CltdGenerator : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run in parallel out of each other's
        // directory.
        m_dir = fs::temp_directory_path() /
                ("cltd-generator-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process may have had the same id and left files, which would upset the tests
        // that expect an output not to exist.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(CltdGenerator, TwoRunsWriteTheSameBytesAsTheBuildUsed) {
    std::string output;
    ASSERT_EQ(runGenerator(m_dir / "first.cpp", {kExcerpt, kReference}, output), 0) << output;
    ASSERT_EQ(runGenerator(m_dir / "second.cpp", {kExcerpt, kReference}, output), 0) << output;
    const std::string first = contentsOf(m_dir / "first.cpp");
    // The size floor keeps the comparisons below from passing on empty strings.
    EXPECT_GT(first.size(), 1000000u);
    EXPECT_EQ(first, contentsOf(m_dir / "second.cpp"));
    EXPECT_EQ(first,
              contentsOf(fs::path(QV_BINARY_DIR) / ".." / "generated" / "cltdTableValues.cpp"));
    EXPECT_FALSE(fs::exists(m_dir / "first.cpp.partial"));
}

TEST_F(CltdGenerator, EveryRowSaysWhereItComesFrom) {
    std::string output;
    ASSERT_EQ(runGenerator(m_dir / "tables.cpp", {kExcerpt, kReference}, output), 0) << output;
    std::istringstream text(contentsOf(m_dir / "tables.cpp"));
    std::map<std::string, int> rowsBy;
    std::string line;
    while (std::getline(text, line)) {
        // A table row starts with '{' after its indentation and carries a trailing comment. The
        // search for ": " begins at that comment, and what follows is the key: a row ending in "},
        // // x: published" counts under "published".
        const auto marker = line.find("}, // ");
        if (line.find_first_not_of(' ') != std::string::npos &&
            line[line.find_first_not_of(' ')] == '{' && marker != std::string::npos) {
            const auto colon = line.find(": ", marker);
            ASSERT_NE(colon, std::string::npos) << line;
            ++rowsBy[line.substr(colon + 2)];
        }
    }
    // 3 024 glass, 10 080 wall and 840 roof rows. Published in full: the 8 reference rows;
    // published in part: the excerpt's 27 rows less the 2 that reference rows replace.
    EXPECT_EQ(rowsBy["published"], 8);
    EXPECT_EQ(rowsBy[cltd::provenanceText(cltd::Provenance::partlyPublished)], 25);
    // Zone D glass (12 * 7 * 9), walls other than 1 (12 * 7 * 14 * 8), roofs other than 1 and 14
    // (12 * 7 * 8).
    EXPECT_EQ(rowsBy["representative"], 756 + 9408 + 672);
    int total = 0;
    for (const auto& [provenance, count] : rowsBy) {
        total += count;
    }
    EXPECT_EQ(total, 3024 + 10080 + 840);
    // Reading a missing key above inserts it, so three keys are present whatever was parsed. A
    // size of 4 means one further text occurs, on 13944 - 8 - 25 - 10836 = 3075 rows.
    EXPECT_EQ(rowsBy.size(), 4u);
}

// The published rows guard the computation: a published value 2 away from the computed one
// means the generator is wrong, and the build must stop rather than ship a patched table.
TEST_F(CltdGenerator, APublishedRowTheComputationMissesStopsTheBuild) {
    std::string reference = contentsOf(kReference);
    const std::string row = "roof_cltd,JUL,40N,,14,,35,32,";
    const auto at = reference.find(row);
    ASSERT_NE(at, std::string::npos);
    // Only h1 changes, from 35 to 37; h2 stays 32. The assertion before this matters, because
    // replace throws when the position is npos.
    reference.replace(at, row.size(), "roof_cltd,JUL,40N,,14,,37,32,");
    const fs::path changed = m_dir / "reference_rows.csv";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // generator opens it.
    std::ofstream(changed) << reference;

    const fs::path out = m_dir / "tables.cpp";
    std::ofstream(out) << "previous";
    std::string output;
    EXPECT_EQ(runGenerator(out, {kExcerpt, changed.string()}, output), 1);
    EXPECT_NE(output.find("h1 published 37, computed 35"), std::string::npos) << output;
    EXPECT_EQ(contentsOf(out), "previous");
}

TEST_F(CltdGenerator, MalformedPublishedRowsAreNamedByLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"no '# source:' line",
         "table,month,latitude,zone,number,orientation,h1,h2,h3,h4,h5,h6,h7,h8,h9,h10,h11,h12,"
         "h13,h14,h15,h16,h17,h18,h19,h20,h21,h22,h23,h24\n"},
        {"tables.csv:3: month 'JULY'",
         "# source: test\n"
         "table,month,latitude,zone,number,orientation,h1,h2,h3,h4,h5,h6,h7,h8,h9,h10,h11,h12,"
         "h13,h14,h15,h16,h17,h18,h19,h20,h21,h22,h23,h24\n"
         "roof_cltd,JULY,40N,,1,,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"},
        {"tables.csv:3: no such row",
         "# source: test\n"
         "table,month,latitude,zone,number,orientation,h1,h2,h3,h4,h5,h6,h7,h8,h9,h10,h11,h12,"
         "h13,h14,h15,h16,h17,h18,h19,h20,h21,h22,h23,h24\n"
         "wall_cltd,JUL,40N,,8,N,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"},
        {"tables.csv:3: latitude '44N'",
         "# source: test\n"
         "table,month,latitude,zone,number,orientation,h1,h2,h3,h4,h5,h6,h7,h8,h9,h10,h11,h12,"
         "h13,h14,h15,h16,h17,h18,h19,h20,h21,h22,h23,h24\n"
         "roof_cltd,JUL,44N,,1,,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"},
        {"tables.csv:3: 29 fields",
         "# source: test\n"
         "table,month,latitude,zone,number,orientation,h1,h2,h3,h4,h5,h6,h7,h8,h9,h10,h11,h12,"
         "h13,h14,h15,h16,h17,h18,h19,h20,h21,h22,h23,h24\n"
         "roof_cltd,JUL,40N,,1,,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"},
        {"tables.csv:3: h2 'x'",
         "# source: test\n"
         "table,month,latitude,zone,number,orientation,h1,h2,h3,h4,h5,h6,h7,h8,h9,h10,h11,h12,"
         "h13,h14,h15,h16,h17,h18,h19,h20,h21,h22,h23,h24\n"
         "roof_cltd,JUL,40N,,1,,0,x,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"},
    };
    for (const auto& [message, text] : cases) {
        // The name stays the same in each round because the messages quote it; opening the stream
        // truncates the previous case's text.
        const fs::path csv = m_dir / "tables.csv";
        std::ofstream(csv) << text;
        std::string output;
        EXPECT_EQ(runGenerator(m_dir / "out.cpp", {csv.string()}, output), 1) << message;
        EXPECT_NE(output.find(message), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(m_dir / "out.cpp")) << message;
    }
}

} // namespace
