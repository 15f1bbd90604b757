/*
 * Carries out a few Win32 calls with POSIX and standard C++ ones. The file calls pass their path
 * through nativePath and their failures through errorOfErrno, which gives the Win32 code left for
 * GetLastError; a call that succeeds leaves the last error as it was. MulDiv stands apart and is
 * plain arithmetic.
 */
#include "win32/winbase.h"

#include "mfc/wformat.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

// A null path becomes an empty one, which stat refuses with ENOENT and CreateDirectory refuses
// itself.
std::string nativePath(const wchar_t* path) {
    std::wstring text = path ? path : L"";
    for (wchar_t& ch : text) {
        if (ch == L'\\') {
            ch = L'/';
        }
    }
    return qvfmt::narrow(text);
}

DWORD errorOfErrno(int error) {
    switch (error) {
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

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
    // path is not empty here, since an unset or empty TMPDIR falls back to /tmp, so back() is
    // valid.
    if (path.back() != L'/') {
        path += L'/';
    }
    if (!buffer || bufferLength < path.size() + 1) {
        return static_cast<DWORD>(path.size() + 1);
    }
    std::wmemcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

DWORD GetFileAttributes(const wchar_t* path) {
    struct stat info {};
    if (stat(nativePath(path).c_str(), &info) != 0) {
        // ENOENT is answered as a missing file here but as a missing path in CreateDirectory,
        // hence the exception to errorOfErrno.
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : errorOfErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
    // Looks at the owner's write bit alone; a folder without it gives 0x11.
    if (!(info.st_mode & S_IWUSR)) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL CreateDirectory(const wchar_t* path, void*) {
    const std::string native = nativePath(path);
    if (native.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (mkdir(native.c_str(), 0777) != 0) {
        SetLastError(errorOfErrno(errno));
        return FALSE;
    }
    return TRUE;
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) {
        return -1;
    }
    const long long product = static_cast<long long>(number) * numerator;
    long long magnitude = (product < 0 ? -product : product);
    // Widened before negating, as -INT_MIN does not fit in an int.
    const long long divisor = denominator < 0 ? -static_cast<long long>(denominator) : denominator;
    // Adding half the divisor to the magnitude rounds halves away from zero: 7 * 1 / 2 gives (7 +
    // 1) / 2 = 4, and -7 * 1 / 2 gives -4.
    magnitude = (magnitude + divisor / 2) / divisor;
    const bool negative = (product < 0) != (denominator < 0);
    const long long result = negative ? -magnitude : magnitude;
    if (result > INT_MAX || result < INT_MIN) {
        return -1;
    }
    return static_cast<int>(result);
}
