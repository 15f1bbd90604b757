#include "win32/winbase.h"

#include "mfc/wformat.h"

#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

} // namespace

DWORD GetLastError() {
    return lastError;
}
void SetLastError(DWORD code) {
    lastError = code;
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTempPath(DWORD bufferLength, wchar_t* buffer) {
    const char* fromEnvironment = std::getenv("TMPDIR");
    std::wstring path =
        qvfmt::widen(fromEnvironment && *fromEnvironment ? fromEnvironment : "/tmp");
    if (path.back() != L'/') {
        path += L'/';
    }
    if (!buffer || bufferLength < path.size() + 1) {
        return static_cast<DWORD>(path.size() + 1);
    }
    std::wmemcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}
