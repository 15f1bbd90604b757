/*
 * Asks the user for a file through the UI runner and takes the chosen path apart, and lists the
 * files of a folder that match a wildcard. CFileDialog::DoModal stores the path that the name,
 * title, extension and folder getters cut up. CFileFind::FindFile collects a sorted snapshot of
 * the matches, and FindNextFile then steps through it. FindNextFile must be called once before the
 * first match can be read.
 */
#include "mfc/afxfiledlg.h"

#include "mfc/wformat.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>

namespace {

// Both kinds of slash count, and the later one wins: 4 for "C:\a/b.txt". Without any the result is
// -1, so callers that add 1 start at the beginning of the string.
int lastSeparator(const CString& path) {
    return std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
}

bool matchFrom(const wchar_t* pattern, const wchar_t* name) {
    for (; *pattern; ++pattern) {
        if (*pattern == L'*') {
            while (pattern[1] == L'*') {
                ++pattern;
            }
            // The star is tried against every tail of the name, the empty one included. For "a*c"
            // and "abc" the tail "bc" fails and the tail "c" matches.
            for (const wchar_t* rest = name;; ++rest) {
                if (matchFrom(pattern + 1, rest)) {
                    return true;
                }
                if (!*rest) {
                    return false;
                }
            }
        }
        // The pattern still wants a character but the name has ended, so "?" does not match
        // nothing.
        if (!*name) {
            return false;
        }
        if (*pattern != L'?' && std::towlower(*pattern) != std::towlower(*name)) {
            return false;
        }
        ++name;
    }
    return *name == 0;
}

} // namespace

bool wildcardMatch(const CString& pattern, const CString& name) {
    // "*.*" matches names without a dot too, as on Windows.
    if (pattern == L"*.*") {
        return true;
    }
    return matchFrom(pattern.GetString(), name.GetString());
}

CFileDialog::CFileDialog(BOOL openFileDialog, const wchar_t* defaultExtension,
                         const wchar_t* fileName, DWORD flags, const wchar_t* filter, CWnd*)
    : m_open(openFileDialog != FALSE), m_defaultExtension(defaultExtension), m_fileName(fileName),
      m_filter(filter) {
    m_ofn.Flags = flags;
}

// The title and initial folder are read from m_ofn at this point, so they must be set before the
// call. Cancelling leaves the path as it was.
INT_PTR CFileDialog::DoModal() {
    UiFileDialog question;
    question.open = m_open;
    question.title =
        m_ofn.lpstrTitle ? CString(m_ofn.lpstrTitle) : CString(m_open ? L"Open" : L"Save As");
    question.filter = m_filter;
    question.defaultExtension = m_defaultExtension;
    question.initialFolder = m_ofn.lpstrInitialDir;
    question.fileName = m_fileName;
    if (!uiRunner().fileDialog(question)) {
        return IDCANCEL;
    }
    m_path = question.fileName;
    // GetFileExt reads m_path, so the path is stored first. Only the last part is examined: with
    // "txt" as default, "C:\a.b\plan" becomes "C:\a.b\plan.txt".
    if (!m_defaultExtension.IsEmpty() && GetFileExt().IsEmpty()) {
        m_path += L"." + m_defaultExtension;
    }
    return IDOK;
}

CString CFileDialog::GetFileName() const {
    return m_path.Mid(lastSeparator(m_path) + 1);
}

// Only the last dot splits the name: "plan.v2.txt" has the title "plan.v2" and the extension
// "txt".
CString CFileDialog::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFolderPath() const {
    int cut = lastSeparator(m_path);
    return cut < 0 ? CString() : m_path.Left(cut);
}

BOOL CFileFind::FindFile(const wchar_t* pattern, DWORD) {
    Close();
    CString full = pattern && *pattern ? CString(pattern) : CString(L"*.*");
    int cut = lastSeparator(full);
    // The separator stays on the folder so that GetFilePath can simply join the two parts.
    // "C:\out\*.txt" splits into "C:\out\" and "*.txt".
    m_folder = cut < 0 ? CString() : full.Left(cut + 1);
    CString namePattern = full.Mid(cut + 1);
    std::error_code error;
    std::filesystem::path folder(m_folder.IsEmpty() ? std::string(".")
                                                    : qvfmt::narrow(m_folder.str()));
    std::vector<std::pair<CString, bool>> found;
    // A folder that cannot be opened sets error and gives an empty range, so FindFile answers
    // FALSE.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        CString name(qvfmt::widen(entry.path().filename().string()));
        if (wildcardMatch(namePattern, name)) {
            found.push_back({name, entry.is_directory(error)});
        }
    }
    // Directory order is the file system's; sorted by name so that "the first file" is stable.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first.CompareNoCase(b.first) < 0; });
    for (const auto& [name, directory] : found) {
        m_matches.push_back(name);
        m_directories.push_back(directory);
    }
    return !m_matches.empty();
}

// The result tells whether another match follows, not whether this step succeeded. With two
// matches the calls answer TRUE and then FALSE, yet the second call does select the last match, so
// callers must process it before they stop.
BOOL CFileFind::FindNextFile() {
    if (m_next >= m_matches.size()) {
        return FALSE;
    }
    m_current = m_next++;
    m_found = true;
    return m_next < m_matches.size();
}

CString CFileFind::GetFileName() const {
    return m_found ? m_matches[m_current] : CString();
}

CString CFileFind::GetFilePath() const {
    return m_found ? m_folder + m_matches[m_current] : CString();
}

CString CFileFind::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

BOOL CFileFind::IsDirectory() const {
    return m_found && m_directories[m_current];
}

BOOL CFileFind::IsDots() const {
    CString name = GetFileName();
    return IsDirectory() && (name == L"." || name == L"..");
}

// Clearing m_found keeps the getters from indexing the emptied lists.
void CFileFind::Close() {
    m_matches.clear();
    m_directories.clear();
    m_next = m_current = 0;
    m_found = false;
}
