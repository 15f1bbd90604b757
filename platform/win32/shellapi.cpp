/*
 * Passes an address to the UI runner's openAddress and turns its yes or no into the HINSTANCE
 * answer that ShellExecute callers compare with 32.
 */
#include "win32/shellapi.h"

#include "mfc/uiservice.h"
#include "win32/winbase.h"

namespace {

// Any value above 32 means success; the handle itself means nothing.
constexpr intptr_t kOpened = 42;

HINSTANCE failure(INT code) {
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code));
}

} // namespace

HINSTANCE ShellExecute(HWND, const wchar_t* verb, const wchar_t* file, const wchar_t*,
                       const wchar_t*, INT) {
    if (!file || !*file) {
        // Here the thread's last error is set besides the answer; the other failures give only the
        // answer.
        SetLastError(ERROR_FILE_NOT_FOUND);
        return failure(static_cast<INT>(ERROR_FILE_NOT_FOUND));
    }
    if (verb && *verb && CString(verb).CompareNoCase(L"open") != 0) {
        return failure(SE_ERR_NOASSOC);
    }
    if (!uiRunner().openAddress(file)) {
        return failure(SE_ERR_NOASSOC);
    }
    return reinterpret_cast<HINSTANCE>(kOpened);
}
