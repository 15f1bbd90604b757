// The pictures kept in examples/ are compared with the ones the tests make, so that the
// copies stay current (QV_UPDATE_EXAMPLES=1 writes the copies instead).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline void expectCurrentExample(const std::filesystem::path& written,
                                 const std::string& exampleName) {
    std::ifstream in(written, std::ios::binary);
    std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(svg.empty()) << written;
    std::filesystem::path kept = std::filesystem::path(QV_SOURCE_DIR) / "examples" / exampleName;
    if (const char* update = std::getenv("QV_UPDATE_EXAMPLES"); update && *update == '1') {
        std::ofstream(kept, std::ios::binary | std::ios::trunc) << svg;
        return;
    }
    std::ifstream keptIn(kept, std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(keptIn)),
                         std::istreambuf_iterator<char>());
    EXPECT_EQ(svg, expected) << "examples/" << exampleName
                             << " is not current: run the test with QV_UPDATE_EXAMPLES=1";
}
