// Stands in for MFC's file dialog (asked through the UI service's runner) and its file
// finder (real files, matched with Windows wildcards: "*" and "?", case ignored).
#pragma once

#include "mfc/afxwin.h"
#include "mfc/uiservice.h"

#include <vector>

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

struct OPENFILENAME {
    DWORD Flags = 0;
    const wchar_t* lpstrTitle = nullptr;
    const wchar_t* lpstrInitialDir = nullptr;
};

class CFileDialog : public CObject {
public:
    CFileDialog(BOOL openFileDialog, const wchar_t* defaultExtension = nullptr,
                const wchar_t* fileName = nullptr, DWORD flags = 0, const wchar_t* filter = nullptr,
                CWnd* parent = nullptr);
    // IDOK when a file was chosen, IDCANCEL otherwise.
    virtual INT_PTR DoModal();
    CString GetPathName() const { return m_path; }
    CString GetFileName() const;  // with extension
    CString GetFileTitle() const; // without
    CString GetFileExt() const;
    CString GetFolderPath() const;

    OPENFILENAME m_ofn;

private:
    bool m_open;
    CString m_defaultExtension;
    CString m_fileName;
    CString m_filter;
    CString m_path;
};

// Windows wildcard matching of a file name, case ignored.
bool wildcardMatch(const CString& pattern, const CString& name);

class CFileFind : public CObject {
public:
    // pattern: a folder and a file name with wildcards ("C:/blocks/*.dwg"); both separators
    // are taken. False when nothing matches.
    BOOL FindFile(const wchar_t* pattern = nullptr, DWORD flags = 0);
    BOOL FindNextFile(); // false at the last match (which is then current)
    CString GetFileName() const;
    CString GetFilePath() const;
    CString GetFileTitle() const;
    BOOL IsDirectory() const;
    BOOL IsDots() const;
    void Close();

private:
    std::vector<CString> m_matches;
    std::vector<bool> m_directories;
    CString m_folder;
    size_t m_next = 0;
    size_t m_current = 0;
    bool m_found = false;
};
