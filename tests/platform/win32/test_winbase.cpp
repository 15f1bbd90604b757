#include "win32/winbase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

TEST(LastError, IsKeptPerThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD seenByOtherThread = 1;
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
    EXPECT_EQ(GetTempPath(MAX_PATH, buffer), 12u);
    EXPECT_STREQ(buffer, L"/var/tmp/qv/");
    wchar_t small[4] = L"abc";
    EXPECT_EQ(GetTempPath(4, small), 13u); // size needed, zero included; nothing written
    EXPECT_STREQ(small, L"abc");
    unsetenv("TMPDIR");
    EXPECT_EQ(GetTempPath(MAX_PATH, buffer), 5u);
    EXPECT_STREQ(buffer, L"/tmp/");
}

} // namespace
