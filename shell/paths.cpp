/*
 * Splits paths at their last separator and prepares the module's temporary folder.
 */
#include "shell/paths.h"

#include "apps/acdocman.h"
#include "win32/winbase.h"

namespace {
// A backslash wins wherever it stands: "C:\jobs/a.dwg" splits into "C:" and "jobs/a.dwg". A slash
// counts only in a path without backslashes.
int lastSeparator(const CString& path) {
    int backslash = path.ReverseFind(L'\\');
    return backslash >= 0 ? backslash : path.ReverseFind(L'/');
}
} // namespace

CString folderOfPath(const CString& path) {
    int separator = lastSeparator(path);
    return separator >= 0 ? path.Left(separator) : CString();
}

CString fileNameOfPath(const CString& path) {
    int separator = lastSeparator(path);
    return separator >= 0 ? path.Mid(separator + 1) : CString();
}

CString currentDrawingFileName() {
    AcApDocument* document = curDoc();
    return document ? fileNameOfPath(CString(document->fileName())) : CString();
}

bool tempFolder(CString& path) {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = GetTempPath(MAX_PATH, buffer);
    // GetTempPath returns 0 on failure and the size it needs when the buffer is too short, so both
    // cases are refused.
    if (length == 0 || length >= MAX_PATH) {
        path.Empty();
        return false;
    }
    path = CString(buffer) + L"\\" + L"QV_temp\\";
    if (CreateDirectory(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
        // ERROR_ALREADY_EXISTS is also reported when a plain file has the name, hence the check
        // for a directory.
        const DWORD attributes = GetFileAttributes(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return true;
        }
    }
    path.Empty();
    return false;
}
