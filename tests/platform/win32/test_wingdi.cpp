// Device contexts of a 96-dpi screen, and key input sent to the focused window.
#include "mfc/afxwin.h"
#include "win32/winbase.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DeviceContext, AnswersA96DpiScreenWhileItIsHeld) {
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1920);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 1080);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    // An index the device does not know answers 0, not an error.
    EXPECT_EQ(GetDeviceCaps(dc, 12345), 0);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    // Released, or never handed out: no device to ask.
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 0);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 0);
}

TEST(DeviceContext, AClientDcHoldsOneForItsLife) {
    HDC held = nullptr;
    {
        CClientDC dc(nullptr);
        // The bare handle is copied out so that it can be tried again after dc has given it back
        // at the end of the block.
        held = dc.GetSafeHdc();
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 96);
        CDC unattached;
        EXPECT_EQ(unattached.GetDeviceCaps(LOGPIXELSX), 0);
    }
    EXPECT_EQ(GetDeviceCaps(held, LOGPIXELSX), 0);
}

// Notes each key message together with the key's state at that moment, which shows whether the
// keyboard state was updated before the message arrived. GetKeyState is negative while a key is
// down.
class KeyRecorder : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN || message == WM_KEYUP) {
            seen.push_back(
                {message, static_cast<int>(wParam), GetKeyState(static_cast<int>(wParam)) < 0});
        }
        // The message still goes on to the base class, so recording does not change how the window
        // behaves.
        return CWnd::WindowProc(message, wParam, lParam);
    }
    struct Seen {
        UINT message;
        int key;
        bool down;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
};

TEST(KeyInput, GoesToTheFocusedWindowAndIntoTheKeyboardState) {
    KeyRecorder window;
    ASSERT_TRUE(window.Create(L"Edit", L"", WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 1));
    window.SetFocus();
    INPUT keys[2];
    keys[0].ki.wVk = VK_ESCAPE;
    keys[1].ki.wVk = VK_ESCAPE;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    EXPECT_EQ(SendInput(2, keys, sizeof(INPUT)), 2u);
    EXPECT_EQ(window.seen, (std::vector<KeyRecorder::Seen>{{WM_KEYDOWN, VK_ESCAPE, true},
                                                           {WM_KEYUP, VK_ESCAPE, false}}));
    EXPECT_GE(GetKeyState(VK_ESCAPE), 0);

    // Input of another kind stops the batch there.
    keys[1].type = INPUT_MOUSE;
    // The return value counts the events taken. The key press went in but its release did not, so
    // Escape stays down.
    EXPECT_EQ(SendInput(2, keys, sizeof(INPUT)), 1u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_LT(GetKeyState(VK_ESCAPE), 0);
    // Clears the key left down by the half-finished batch, so that it does not leak into later
    // checks.
    uiReleaseAllKeys();
    // The size argument must match INPUT; with 3 no event is taken.
    EXPECT_EQ(SendInput(1, keys, 3), 0u);
    window.DestroyWindow();

    // Nobody has the focus: the events are taken all the same.
    keys[1].type = INPUT_KEYBOARD;
    // The window that had the focus is destroyed, yet both events still count as taken.
    EXPECT_EQ(SendInput(2, keys, sizeof(INPUT)), 2u);
}

} // namespace
