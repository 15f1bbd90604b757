/*
 * Plays keyboard events in order, each updating the key state before its message goes to the
 * focused window, so a handler sees the new state.
 */
#include "win32/winuser.h"

#include "mfc/afxwin.h"
#include "win32/winbase.h"

UINT SendInput(UINT count, LPINPUT inputs, int size) {
    if (!inputs || size != static_cast<int>(sizeof(INPUT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT taken = 0;
    for (; taken < count; ++taken) {
        const INPUT& input = inputs[taken];
        if (input.type != INPUT_KEYBOARD) {
            SetLastError(ERROR_INVALID_PARAMETER);
            // Earlier events stay delivered: a mouse event at index 2 makes the call return 2.
            break;
        }
        const bool release = input.ki.dwFlags & KEYEVENTF_KEYUP;
        uiSetKeyDown(input.ki.wVk, !release);
        // Looked up for each event, since a handler may move the focus.
        if (CWnd* focus = CWnd::GetFocus()) {
            focus->SendMessage(release ? WM_KEYUP : WM_KEYDOWN, input.ki.wVk, 1);
        }
    }
    return taken;
}
