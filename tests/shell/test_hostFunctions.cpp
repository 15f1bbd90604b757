// The small calls that reach outside the drawing: the product's registry values, paths and
// the current drawing's name, the project's options by key, and the host and system calls.
#include "projectFixture.h"

#include "database/CDBConnection.h"
#include "database/tblGlobal.h"
#include "ed/aced.h"
#include "lisp/rbtypes.h"
#include "mfc/afxctrl.h"
#include "shell/globalOptions.h"
#include "shell/hostFunctions.h"
#include "shell/paths.h"
#include "shell/registry.h"
#include "win32/winbase.h"
#include "win32/winreg.h"

#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Both functions cut at the same separator and drop it: the last backslash if the path holds one,
// otherwise the last slash. With no separator, as in plan.dwg, both answer an empty string, so a
// bare file name does not come back as its own file name.
TEST(Paths, FoldersAndFileNamesByTheLastSeparator) {
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* file;
    } cases[] = {
        {L"C:\\Jobs\\A\\plan.dwg", L"C:\\Jobs\\A", L"plan.dwg"},
        {L"C:/Jobs/plan.dwg", L"C:/Jobs", L"plan.dwg"},
        {L"plan.dwg", L"", L""},
        // The last backslash wins over later slashes.
        {L"C:\\Jobs/A/plan.dwg", L"C:", L"Jobs/A/plan.dwg"},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folderOfPath(c.path), CString(c.folder)) << qvfmt::narrow(c.path);
        EXPECT_EQ(fileNameOfPath(c.path), CString(c.file)) << qvfmt::narrow(c.path);
    }
}

// Redirects the registry calls to a text file in a folder named after the process id, so that test
// runs side by side do not see one another's values. The file does not exist at first, so a test
// starts without the product's key.
class ProductRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("qv_product_registry_" + std::to_string(getpid()));
        fs::create_directories(folder);
        registrySetFile(CString(qvfmt::widen((folder / "registry.txt").string())));
    }
    void TearDown() override {
        // The redirection outlasts the fixture object, so it is moved off registry.txt before the
        // folder goes.
        registrySetFile(CString(qvfmt::widen((folder / "unused.txt").string())));
        fs::remove_all(folder);
    }
    fs::path folder;
};

TEST_F(ProductRegistry, ValuesAreReadAndWrittenOnlyUnderAnExistingKey) {
    // A missing key reads as an empty string, the same answer as a missing value under an existing
    // key.
    EXPECT_EQ(readRegistryString(kHvacRegistrySubkey, L"bCalloutFirst"), L"");
    // The key is never made here.
    writeRegistryString(kHvacRegistrySubkey, L"bCalloutFirst", L"1");
    EXPECT_EQ(readRegistryString(kHvacRegistrySubkey, L"bCalloutFirst"), L"");
    HKEY key = nullptr;
    // The empty read above cannot tell a missing key from a missing value. Opening the key
    // directly proves that the write did not create it.
    EXPECT_NE(
        RegOpenKeyEx(HKEY_CURRENT_USER, L"Software\\Velloran Software\\HVAC", 0, KEY_READ, &key),
        static_cast<LONG>(ERROR_SUCCESS));

    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, L"Software\\Velloran Software\\HVAC", 0, nullptr, 0,
                             KEY_WRITE, nullptr, &key, nullptr),
              static_cast<LONG>(ERROR_SUCCESS));
    // The handle is not needed further: the read and write functions find the key by its subkey
    // name.
    RegCloseKey(key);
    writeRegistryString(kHvacRegistrySubkey, L"bCalloutFirst", L"1");
    EXPECT_EQ(readRegistryString(kHvacRegistrySubkey, L"bCalloutFirst"), L"1");
    writeRegistryString(kHvacRegistrySubkey, L"bCalloutFirst", L"0");
    // Subkey and value name are both spelt in another case here, so the look-up must ignore case.
    // The answer 0 also shows that the second write replaced the first value.
    EXPECT_EQ(readRegistryString(L"hvac", L"BCALLOUTFIRST"), L"0");
    EXPECT_EQ(readRegistryString(kHvacRegistrySubkey, L"missing"), L"");
    EXPECT_EQ(readRegistryString(L"ELEC", L"bCalloutFirst"), L"");
    // The file another session reads.
    std::ifstream in(folder / "registry.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The value must already be in the file while this process is still running, stored with its
    // type (sz) in front of the text.
    EXPECT_NE(text.find("\"bCalloutFirst\"=sz:\"0\""), std::string::npos) << text;

    // A value of another type is no string.
    ASSERT_EQ(
        RegOpenKeyEx(HKEY_CURRENT_USER, L"Software\\Velloran Software\\HVAC", 0, KEY_WRITE, &key),
        static_cast<LONG>(ERROR_SUCCESS));
    const DWORD number = 7;
    // Stores four raw bytes under a DWORD type. The reader has to check the type, or it would hand
    // those bytes back as characters.
    RegSetValueEx(key, L"count", 0, REG_DWORD, reinterpret_cast<LPCBYTE>(&number), sizeof number);
    RegCloseKey(key);
    EXPECT_EQ(readRegistryString(kHvacRegistrySubkey, L"count"), L"");
}

TEST_F(ModuleWithDocuments, OptionsByKeyInTheProjectDatabase) {
    open(folder("job", true) + "/plan.dwg");
    // The options table is reached through the project's connection, which this call sets up.
    // Without it there would be no table object to test.
    ASSERT_TRUE(lisp(L"(qv_hvac-setIsMetric nil)").ok);
    tblGlobal* global = app->getTblGlobal();
    ASSERT_NE(global, nullptr);

    // A null table is accepted: reads give the empty string or 0.0, and the write two lines on is
    // dropped. The read through the real table afterwards confirms that nothing was stored.
    EXPECT_EQ(getGlobalText(nullptr, L"REVERSEARROWS"), L"");
    EXPECT_EQ(getGlobalNumber(nullptr, L"SCALE"), 0.0);
    setGlobalText(nullptr, L"REVERSEARROWS", L"YES");
    EXPECT_EQ(getGlobalText(global, L"REVERSEARROWS"), L"");

    setGlobalText(global, L"REVERSEARROWS", L"YES");
    EXPECT_EQ(getGlobalText(global, L"REVERSEARROWS"), L"YES");
    // The flag is read straight from the recordset, which the preceding call has left on the
    // REVERSEARROWS row.
    EXPECT_FALSE(global->GetbNumeric());
    // The same row is edited, not a second one added.
    setGlobalText(global, L"REVERSEARROWS", L"NO");
    EXPECT_EQ(getGlobalText(global, L"REVERSEARROWS"), L"NO");
    long count = 0;
    // The statement serves as a row counter. It sets bNumeric to the 0 it already holds, so the
    // data stays the same while the affected-row count shows how many rows carry the key.
    ASSERT_TRUE(app->getCurrentConnection()->ExecuteSQLCount(
        L"UPDATE tblGlobal SET bNumeric = 0 WHERE sKey = \"REVERSEARROWS\"", count));
    EXPECT_EQ(count, 1);

    setGlobalNumber(global, L"SCALE", 48.0);
    EXPECT_EQ(getGlobalNumber(global, L"SCALE"), 48.0);
    EXPECT_TRUE(global->GetbNumeric());
    // A number row has no text, a text row no number.
    EXPECT_EQ(getGlobalText(global, L"SCALE"), L"");
    // The row's bNumeric flag decides which getter answers. The wrong getter gives the same
    // default as a missing key, so a caller cannot tell the two cases apart.
    EXPECT_EQ(getGlobalNumber(global, L"REVERSEARROWS"), 0.0);
    EXPECT_EQ(getGlobalText(global, L"MISSING"), L"");
    EXPECT_EQ(getGlobalNumber(global, L"MISSING"), 0.0);
}

// The answer is the name without its folder, with spaces kept. It follows the drawing opened last
// and is empty while no drawing is open.
TEST_F(ModuleWithDocuments, TheCurrentDrawingsFileName) {
    EXPECT_EQ(currentDrawingFileName(), L"");
    open(folder("job", false) + "/plan one.dwg");
    EXPECT_EQ(currentDrawingFileName(), L"plan one.dwg");
    open(folder("other", false) + "/roof.dwg");
    EXPECT_EQ(currentDrawingFileName(), L"roof.dwg");
}

TEST(TempFolder, IsMadeInTheUsersTemporaryFolder) {
    const fs::path temporary = fs::temp_directory_path() / ("qv_tmp_" + std::to_string(getpid()));
    fs::create_directories(temporary);
    const char* saved = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer that getenv returned. After
    // this, the pointer serves only to tell whether the variable was set.
    const std::string restore = saved ? saved : "";
    setenv("TMPDIR", temporary.c_str(), 1);

    CString path;
    ASSERT_TRUE(tempFolder(path));
    EXPECT_EQ(path, CString(qvfmt::widen(temporary.string() + "/\\QV_temp\\").c_str()));
    EXPECT_TRUE(fs::is_directory(temporary / "QV_temp"));
    // A second time it is there already.
    ASSERT_TRUE(tempFolder(path));

    // A file in its place, or a temporary folder that is missing, gives nothing.
    fs::remove_all(temporary / "QV_temp");
    std::ofstream(temporary / "QV_temp") << "not a folder";
    EXPECT_FALSE(tempFolder(path));
    // The path still held the result of the successful call, so a failure must clear it and not
    // merely return false.
    EXPECT_EQ(path, L"");
    setenv("TMPDIR", (temporary / "missing").c_str(), 1);
    EXPECT_FALSE(tempFolder(path));

    // An unset variable and an empty one are different states, so the restore has to unset it
    // where it was not set before.
    if (saved) {
        setenv("TMPDIR", restore.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    fs::remove_all(temporary);
}

TEST_F(ModuleWithDocuments, HostVariablesAndTheSpinner) {
    open(folder("job", false) + "/plan.dwg");
    resbuf on{};
    on.restype = RTSHORT;
    on.resval.rint = 1;
    ASSERT_EQ(acedSetVar(L"cmdecho", &on), RTNORM);
    // echoOff hands back the old cmdecho value and sets the variable to 0. The caller must keep
    // that resbuf, because restoreEcho puts back exactly what it is given: here 1.
    resbuf previous = echoOff();
    EXPECT_EQ(previous.restype, RTSHORT);
    EXPECT_EQ(previous.resval.rint, 1);
    resbuf now{};
    ASSERT_EQ(acedGetVar(L"cmdecho", &now), RTNORM);
    EXPECT_EQ(now.resval.rint, 0);
    restoreEcho(previous);
    ASSERT_EQ(acedGetVar(L"cmdecho", &now), RTNORM);
    EXPECT_EQ(now.resval.rint, 1);

    resbuf scale{};
    scale.restype = RTREAL;
    scale.resval.rreal = 48.0;
    ASSERT_EQ(acedSetVar(L"dimscale", &scale), RTNORM);
    // One tenth of dimscale: 48.0 / 10 = 4.8.
    EXPECT_DOUBLE_EQ(dimScaleTenth(), 4.8);

    // Reading the captured output also empties it, so this call discards whatever was printed
    // before the spinner starts.
    output();
    // The spinner has four signs, so the fifth step shows the cycle wrapping back to the dash. Its
    // position is kept between calls, and the leading carriage return makes a step overwrite the
    // one before.
    for (int i = 0; i < 5; ++i) {
        spinnerStep(L"Working");
    }
    EXPECT_EQ(output(), L"\rWorking -\rWorking \\\rWorking |\rWorking /\rWorking -");
}

TEST_F(ModuleWithDocuments, TheTimingHookCallsTheProductsClocks) {
    open(folder("job", false) + "/plan.dwg");
    ASSERT_TRUE(lisp(L"(setq marks nil)"
                     L"(defun clocks-start (label) (setq marks (cons (list 'start label) marks)))"
                     L"(defun clocks-end (label) (setq marks (cons (list 'end label) marks)))")
                    .ok);
    clockMark(L"draw", true);
    clockMark(L"draw", false);
    EXPECT_EQ(lisp(L"(reverse marks)").value, L"((START \"draw\") (END \"draw\"))");
    // Without the product's functions nothing happens.
    ASSERT_TRUE(lisp(L"(setq clocks-start nil clocks-end nil)").ok);
    clockMark(L"draw", true);
}

TEST(ScreenSizes, FontsAndTwipsOnA96DpiScreen) {
    HDC screen = GetDC(nullptr);
    // Points become pixels by points x 96 / 72, rounded to nearest: 8 gives 10.67 and so 11, 10
    // gives 13.33 and so 13. The negative sign asks Windows for a character height, not a cell
    // height.
    EXPECT_EQ(fontHeightFromPoints(8, screen), -11);
    EXPECT_EQ(fontHeightFromPoints(12, screen), -16);
    EXPECT_EQ(fontHeightFromPoints(10, screen), -13);
    ReleaseDC(nullptr, screen);
    CClientDC dc(nullptr);
    // An inch is 1440 twips, so at 96 dpi the pixels are twips x 96 / 1440. Without a device
    // context the answer is 0.
    EXPECT_EQ(twipsToPixelsX(1440.0, &dc), 96);
    EXPECT_EQ(twipsToPixelsY(720.0, &dc), 48);
    // Floored: 100 twips are 6.67 pixels.
    EXPECT_EQ(twipsToPixelsX(100.0, &dc), 6);
    EXPECT_EQ(twipsToPixelsX(1440.0, nullptr), 0);
}

TEST(ScreenSizes, ADropDownListShowsTheItemsAsked) {
    CWnd parent;
    ASSERT_TRUE(parent.Create(L"", L"", WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
    CWnd before;
    ASSERT_TRUE(before.Create(L"Static", L"", WS_CHILD, CRect(0, 0, 5, 5), &parent, 1));
    CComboBox combo;
    // Created 30 high, so the height of 106 checked below can only come from the sizing call.
    // Left, top and width must stay as given here.
    ASSERT_TRUE(combo.Create(L"ComboBox", L"", WS_CHILD | CBS_DROPDOWNLIST, CRect(20, 30, 140, 60),
                             &parent, 2));
    sizeComboDropDown(&combo, 5);
    // The field, five items and four edges: 18 + 5 x 16 + 4 x 2.
    EXPECT_EQ(combo.windowRect(), CRect(20, 30, 140, 30 + 106));
    EXPECT_EQ(combo.dropDownHeight(), 106);
    // The combo was created after its sibling and must keep that place. A resize that also
    // reordered the windows would leave the other child at the back.
    EXPECT_EQ(parent.children().back(), &combo);
}

// Records the key codes of key-down and key-up messages, then passes them on so that normal
// handling still takes place.
class KeyWatcher : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN) {
            downs.push_back(static_cast<int>(wParam));
        } else if (message == WM_KEYUP) {
            ups.push_back(static_cast<int>(wParam));
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<int> downs, ups;
};

TEST(KeyPress, PressesAndReleasesTheKey) {
    KeyWatcher window;
    ASSERT_TRUE(window.Create(L"Edit", L"", WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 1));
    // pressKey takes no window, so the key goes to whichever window has the focus.
    window.SetFocus();
    pressKey(VK_RETURN);
    EXPECT_EQ(window.downs, std::vector<int>{VK_RETURN});
    EXPECT_EQ(window.ups, std::vector<int>{VK_RETURN});
    // GetKeyState returns a negative value while a key is held, so zero or more means that the
    // release was registered too.
    EXPECT_GE(GetKeyState(VK_RETURN), 0);
    window.DestroyWindow();
}

} // namespace
