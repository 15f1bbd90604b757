// Stands in for the shell's "open this with its default handler": addresses go to the UI
// service, which opens them (or, in the scripted runner, logs them).
#pragma once

#include "mfc/afxtypes.h"

constexpr INT SW_HIDE = 0;
constexpr INT SW_SHOWNORMAL = 1;
constexpr INT SW_SHOWNOACTIVATE = 4;
constexpr INT SW_SHOW = 5;

// Failure answers are 32 or below, as on Windows.
constexpr INT SE_ERR_NOASSOC = 31;

// Only the verb "open" (any case, or none) is known; the answer is above 32 on success.
HINSTANCE ShellExecute(HWND owner, const wchar_t* verb, const wchar_t* file,
                       const wchar_t* parameters, const wchar_t* directory, INT show);
