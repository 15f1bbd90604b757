/*
 * Runs the registry calls, and the dialog-position and profile helpers built on them, against a
 * text file in a temporary folder. The fixture switches the process-wide registry to that file
 * before each test and away from it afterwards. Tests that check persistence write values, call
 * reload() and read again, so what they see has been through the file and not just through memory.
 */
#include "mfc/afxdialog.h"
#include "mfc/wformat.h"
#include "win32/winbase.h"
#include "win32/winreg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Each test uses a registry file of its own, so nothing touches the user's.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep both parallel runs and the tests within one run
        // apart.
        m_folder = std::filesystem::temp_directory_path() /
                   ("qv_registry_" + std::to_string(getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left a folder of the same name, and its values would
        // be read as this test's own.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        registrySetFile(CString(qvfmt::widen((m_folder / "registry.txt").string())));
    }
    void TearDown() override {
        // The registry lets go of this test's file before the folder is deleted, so the values do
        // not stay in force for later code.
        registrySetFile(CString(qvfmt::widen((m_folder / "unused.txt").string())));
        std::filesystem::remove_all(m_folder);
    }
    std::filesystem::path file() const { return m_folder / "registry.txt"; }
    // Naming the same file again makes the registry read it afresh.
    void reload() { registrySetFile(CString(qvfmt::widen(file().string()))); }

    // The size is in bytes and includes the closing zero: three letters take 4 * sizeof(wchar_t).
    static LONG setString(HKEY key, const wchar_t* name, const CString& text) {
        return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<LPCBYTE>(text.GetString()),
                             static_cast<DWORD>((text.GetLength() + 1) * sizeof(wchar_t)));
    }

    std::filesystem::path m_folder;
};

TEST_F(RegistryTest, OpeningAMissingKeyFailsAndCreatingItMakesEveryKeyOnTheWay) {
    // Starts as a non-null value so that the check below proves the failed open cleared it.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(
        RegOpenKeyEx(HKEY_CURRENT_USER, L"Software\\Velloran Software\\qv_hvac", 0, KEY_READ, &key),
        static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(key, nullptr);

    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, L"Software\\Velloran Software\\qv_hvac", 0, nullptr,
                             0, KEY_WRITE, nullptr, &key, &disposition),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, L"software\\velloran software", 0, KEY_READ, &key),
              static_cast<LONG>(ERROR_SUCCESS)); // names ignore case; the parent exists too
    RegCloseKey(key);
    // Differs from the first creation only in case, so it must open that key and not make a second
    // one.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, L"Software\\Velloran Software\\QV_HVAC", 0, nullptr,
                             0, KEY_WRITE, nullptr, &key, &disposition),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
    EXPECT_EQ(RegCloseKey(key), static_cast<LONG>(ERROR_INVALID_HANDLE)); // closed already
}

TEST_F(RegistryTest, ValuesAreTypedAndLastAcrossAReload) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, L"Software\\Velloran Software\\Explorer", 0,
                             nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              static_cast<LONG>(ERROR_SUCCESS));
    // Quotes, a backslash and a line break all have a meaning in the line-based file, so they must
    // be escaped on writing and restored on reading.
    ASSERT_EQ(setString(key, L"bCalloutFirst", L"1 \"quoted\" \\ back\nslash"),
              static_cast<LONG>(ERROR_SUCCESS));
    // Above 2147483647, so a trip through a signed 32-bit number would show.
    DWORD number = 4000000000u;
    ASSERT_EQ(RegSetValueEx(key, L"Count", 0, REG_DWORD, reinterpret_cast<LPCBYTE>(&number),
                            sizeof number),
              static_cast<LONG>(ERROR_SUCCESS));
    // A DWORD value must come with exactly four bytes; two are refused.
    EXPECT_EQ(RegSetValueEx(key, L"Bad", 0, REG_DWORD, reinterpret_cast<LPCBYTE>(&number), 2),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
    RegCloseKey(key);

    reload(); // read back from the file
    CString text;
    EXPECT_EQ(registryReadString(HKEY_CURRENT_USER, L"Software\\Velloran Software\\Explorer",
                                 L"BCALLOUTFIRST", text),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(text, L"1 \"quoted\" \\ back\nslash");

    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, L"Software\\Velloran Software\\Explorer", 0, KEY_READ,
                           &key),
              static_cast<LONG>(ERROR_SUCCESS));
    // The size goes in as the buffer's capacity and comes back as the size of the data, so it has
    // to be set before each read.
    DWORD type = 0, read = 0, size = sizeof read;
    ASSERT_EQ(
        RegQueryValueEx(key, L"Count", nullptr, &type, reinterpret_cast<LPBYTE>(&read), &size),
        static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(read, 4000000000u);
    // A buffer too small answers the size needed and writes nothing.
    wchar_t small[2] = {L'x', L'x'};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(key, L"bCalloutFirst", nullptr, &type,
                              reinterpret_cast<LPBYTE>(small), &size),
              static_cast<LONG>(ERROR_MORE_DATA));
    // text still holds the full string read earlier, so its length gives the expected size, again
    // in bytes with the closing zero.
    EXPECT_EQ(size, (text.GetLength() + 1) * sizeof(wchar_t));
    EXPECT_EQ(small[0], L'x');
    // A DWORD read as a string is not there as a string.
    EXPECT_EQ(registryReadString(HKEY_CURRENT_USER, L"Software\\Velloran Software\\Explorer",
                                 L"Count", text),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegDeleteValue(key, L"Count"), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(RegDeleteValue(key, L"Count"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // Asking without a buffer is a question about size only, but a deleted value is still reported
    // as missing.
    EXPECT_EQ(RegQueryValueEx(key, L"Count", nullptr, &type, nullptr, &size),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    RegCloseKey(key);
}

TEST_F(RegistryTest, ASeededFileIsReadAndADamagedLineCostsOnlyItself) {
    {
        // The inner block closes the stream, so the whole file is on disk before reload() reads
        // it.
        std::ofstream seed(file());
        seed << "; seeded by a test\n"
                "[HKEY_CURRENT_USER\\Software\\Velloran Software\\Dialogs]\n"
                "\"qv_hvac:Options\"=sz:\"10,20,410,320\"\n"
                "\"broken\"=sz:\"no end\n"
                "\"qv_hvac:LoadDetail\"=dword:7\n";
    }
    reload();
    CString text;
    EXPECT_EQ(registryReadString(HKEY_CURRENT_USER, L"Software\\Velloran Software\\Dialogs",
                                 L"qv_hvac:Options", text),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(text, L"10,20,410,320");
    // This line has no closing quote, so its value is dropped, while the entry before it was read
    // normally.
    EXPECT_EQ(registryReadString(HKEY_CURRENT_USER, L"Software\\Velloran Software\\Dialogs",
                                 L"broken", text),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));

    // From here positions are kept as text in the Dialogs key, in the order left, top, right,
    // bottom, so the seeded "10,20,410,320" loads as that rectangle.
    installRegistryDialogPositions();
    CRect kept;
    ASSERT_TRUE(dialogPositionStore().load(L"qv_hvac:Options", kept));
    EXPECT_EQ(kept, CRect(10, 20, 410, 320));
    EXPECT_FALSE(dialogPositionStore().load(L"qv_hvac:LoadDetail", kept)); // not a position
    dialogPositionStore().save(L"qv_hvac:ZoneTree", CRect(1, 2, 301, 202));
    reload();
    ASSERT_TRUE(dialogPositionStore().load(L"qv_hvac:ZoneTree", kept));
    EXPECT_EQ(kept, CRect(1, 2, 301, 202));
    // The store is global, so the registry-backed one is taken out before the test ends.
    setDialogPositionStore(nullptr);
}

TEST_F(RegistryTest, ProfileHelpersKeepTheApplicationsSections) {
    // The profile helpers take no key, so this call has to come first to say where their sections
    // live.
    AfxSetRegistryKey(L"Velloran Software", L"qv_hvac");
    // Nothing is stored yet, so the caller's default comes back; after the write and reload the
    // stored 5 wins over the same default.
    EXPECT_EQ(GetProfileInt(L"Explorer", L"Depth", 3), 3u);
    EXPECT_EQ(GetProfileString(L"Explorer", L"Sort", L"none"), L"none");
    EXPECT_TRUE(WriteProfileInt(L"Explorer", L"Depth", 5));
    EXPECT_TRUE(WriteProfileString(L"Explorer", L"Sort", L"callout"));
    reload();
    EXPECT_EQ(GetProfileInt(L"Explorer", L"Depth", 3), 5u);
    EXPECT_EQ(GetProfileString(L"Explorer", L"Sort"), L"callout");
    EXPECT_TRUE(WriteProfileString(L"Explorer", L"Sort", nullptr)); // removes the entry
    EXPECT_EQ(GetProfileString(L"Explorer", L"Sort", L"gone"), L"gone");
}

} // namespace
