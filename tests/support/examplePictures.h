// Pictures kept in examples/ stay current: a test compares the picture it made with the kept
// copy, and QV_UPDATE_EXAMPLES=1 writes the copy instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

inline void expectExampleCopy(const std::filesystem::path& written, const std::string& example) {
    std::ifstream in(written, std::ios::binary);
    std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(svg.empty()) << written;
    const std::filesystem::path kept = std::filesystem::path(QV_SOURCE_DIR) / "examples" / example;
    if (const char* update = std::getenv("QV_UPDATE_EXAMPLES"); update && *update == '1') {
        std::ofstream(kept, std::ios::binary | std::ios::trunc) << svg;
        return;
    }
    std::ifstream keptIn(kept, std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(keptIn)),
                         std::istreambuf_iterator<char>());
    EXPECT_EQ(svg, expected) << "examples/" << example
                             << " is not current: run the test with QV_UPDATE_EXAMPLES=1";
}
