// Stands in for the system's keyboard input: SendInput hands key presses and releases to
// the window that has the focus (as WM_KEYDOWN and WM_KEYUP) and keeps the keyboard state
// that GetKeyState reads. Without a focused window the events are taken and go nowhere, as
// they would on a desktop where no window of this program is active.
#pragma once

#include "mfc/afxtypes.h"

constexpr DWORD INPUT_MOUSE = 0;
constexpr DWORD INPUT_KEYBOARD = 1;
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;

struct KEYBDINPUT {
    WORD wVk = 0;
    WORD wScan = 0;
    DWORD dwFlags = 0;
    DWORD time = 0;
    ULONG_PTR dwExtraInfo = 0;
};

struct INPUT {
    DWORD type = INPUT_KEYBOARD;
    KEYBDINPUT ki;
};
typedef INPUT* LPINPUT;

// The number of events taken; events of another kind than the keyboard are not taken, and
// those after them neither (the last error is then ERROR_INVALID_PARAMETER).
UINT SendInput(UINT count, LPINPUT inputs, int size);
