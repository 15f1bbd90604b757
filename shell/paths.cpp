#include "shell/paths.h"

namespace {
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
