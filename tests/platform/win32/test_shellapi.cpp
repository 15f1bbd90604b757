/*
 * Checks that ShellExecute hands web addresses to the scripted user interface, which records them,
 * and turns down other requests without reaching it.
 */
#include "mfc/uiservice.h"
#include "win32/shellapi.h"

#include <gtest/gtest.h>

namespace {

// The returned handle is really a number: above 32 means success, and 32 or less is an error code.
intptr_t code(HINSTANCE result) {
    return reinterpret_cast<intptr_t>(result);
}

TEST(ShellOpen, AddressesGoThroughTheUiService) {
    ScriptedUiRunner runner;
    ScopedUiRunner scope(runner);
    const wchar_t* address = L"https://example.invalid/QVComponents.exe";
    EXPECT_GT(code(ShellExecute(nullptr, L"OPEN", address, nullptr, nullptr, SW_SHOWNOACTIVATE)),
              32);
    // From here the runner reports failure for this address, but still logs the attempt.
    runner.failAddress(address);
    EXPECT_LE(code(ShellExecute(nullptr, L"open", address, nullptr, nullptr, SW_SHOW)), 32);
    ASSERT_EQ(runner.log().size(), 2u);
    EXPECT_EQ(runner.log()[0].key, address);
    EXPECT_EQ(runner.log()[1].answer, L"failed");
}

TEST(ShellOpen, UnknownVerbsAndMissingFilesFailWithoutAsking) {
    ScriptedUiRunner runner;
    ScopedUiRunner scope(runner);
    EXPECT_EQ(code(ShellExecute(nullptr, L"print", L"a.txt", nullptr, nullptr, SW_SHOW)),
              SE_ERR_NOASSOC);
    EXPECT_LE(code(ShellExecute(nullptr, L"open", L"", nullptr, nullptr, SW_SHOW)), 32);
    EXPECT_TRUE(runner.log().empty());
}

} // namespace
