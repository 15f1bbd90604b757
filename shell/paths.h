// Folder and file names taken from paths that use "\" or "/" as separators.
#pragma once

#include "mfc/afxstr.h"

// The text before the last "\" (else the last "/"), or "" when there is neither.
CString folderOfPath(const CString& path);
// The text after the last "\" (else the last "/"), or "" when there is neither.
CString fileNameOfPath(const CString& path);
