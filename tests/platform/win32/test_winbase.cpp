/*
 * Checks the small Windows base calls: last error, type widths, sleeping, the temporary path,
 * folders and MulDiv. Failures are read in two steps, first the return value and then
 * GetLastError(), which must be asked straight after the failing call. Tests that change the
 * environment or the disk put it back.
 */
#include "win32/winbase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

TEST(LastError, IsKeptPerThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD seenByOtherThread = 1;
    // The new thread must start with no error and must not overwrite the one set here.
    std::thread other([&] {
        seenByOtherThread = GetLastError();
        SetLastError(ERROR_FILE_NOT_FOUND);
    });
    other.join();
    EXPECT_EQ(seenByOtherThread, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    SetLastError(ERROR_SUCCESS);
}

TEST(Types, KeepTheirWindowsWidths) {
    static_assert(sizeof(LONG) == 4 && sizeof(ULONG) == 4 && sizeof(DWORD) == 4);
    static_assert(sizeof(WORD) == 2 && sizeof(BYTE) == 1 && sizeof(BOOL) == 4);
    static_assert(sizeof(DWORD_PTR) == sizeof(void*));
    // With a 64-bit LONG this would be 4294967295 instead of -1.
    EXPECT_EQ(static_cast<LONG>(0xFFFFFFFFu), -1);
}

TEST(SleepCall, WaitsAtLeastTheGivenTime) {
    auto start = std::chrono::steady_clock::now();
    Sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

class TempPath : public testing::Test {
protected:
    void SetUp() override {
        // The pointer from getenv may go stale once the variable changes, so the text is copied.
        // An unset variable is remembered apart from an empty one, because restoring it means
        // removing it.
        const char* value = std::getenv("TMPDIR");
        hadValue = value != nullptr;
        saved = value ? value : "";
    }
    void TearDown() override {
        if (hadValue) {
            setenv("TMPDIR", saved.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    bool hadValue = false;
    std::string saved;
};

TEST_F(TempPath, EndsWithASeparatorAndReportsTheSizeNeeded) {
    setenv("TMPDIR", "/var/tmp/qv", 1);
    wchar_t buffer[MAX_PATH];
    // The path has 11 characters and the added separator makes 12; the closing zero is not counted
    // on success.
    EXPECT_EQ(GetTempPath(MAX_PATH, buffer), 12u);
    EXPECT_STREQ(buffer, L"/var/tmp/qv/");
    wchar_t small[4] = L"abc";
    EXPECT_EQ(GetTempPath(4, small), 13u); // size needed, zero included; nothing written
    EXPECT_STREQ(small, L"abc");
    unsetenv("TMPDIR");
    // Without the variable the call falls back to /tmp, and 5 counts its separator too.
    EXPECT_EQ(GetTempPath(MAX_PATH, buffer), 5u);
    EXPECT_STREQ(buffer, L"/tmp/");
}

TEST(Folders, AreMadeOneAtATimeWithEitherSeparator) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qv_folders_" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    const std::wstring base = root.wstring();
    EXPECT_EQ(GetFileAttributes(base.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // The parent must exist.
    EXPECT_FALSE(CreateDirectory((base + L"\\a\\b").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(CreateDirectory(base.c_str(), nullptr));
    // A separator at the end is accepted and does not name a further, empty folder.
    ASSERT_TRUE(CreateDirectory((base + L"\\a\\").c_str(), nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(root / "a"));
    EXPECT_FALSE(CreateDirectory((base + L"/a").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(GetFileAttributes((base + L"\\a").c_str()), FILE_ATTRIBUTE_DIRECTORY);

    { std::ofstream(root / "a" / "file.txt") << "x"; }
    EXPECT_EQ(GetFileAttributes((base + L"\\a\\file.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
    // A file of that name is no folder to make.
    EXPECT_FALSE(CreateDirectory((base + L"\\a\\file.txt").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    std::filesystem::remove_all(root);
}

TEST(MulDivCall, RoundsHalfAwayFromZeroThroughSixtyFourBits) {
    // A result of -1 also marks failure, as in the rows with a zero denominator and with a
    // quotient too large for an int. The row of four INT_MAX values has a product far beyond 32
    // bits but a quotient that fits, so the product must be formed in 64 bits.
    struct Case {
        int number, numerator, denominator, result;
    } cases[] = {
        {10, 96, 72, 13}, // 13.33
        {9, 96, 72, 12},  // exactly 12
        {3, 1, 2, 2},     // 1.5 rounds up
        {-3, 1, 2, -2},   // -1.5 rounds away from zero
        {3, -1, 2, -2},
        {-3, -1, -2, -2},
        {7, 3, 0, -1}, // no denominator
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MAX, 2, 1, -1}, // too large for 32 bits
        {0, 5, 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << " * " << c.numerator << " / " << c.denominator;
    }
}

} // namespace
