// Folder and file names taken from paths that use "\" or "/" as separators, the current
// drawing's file name and the module's temporary folder.
#pragma once

#include "mfc/afxstr.h"

// The text before the last "\" (else the last "/"), or "" when there is neither.
CString folderOfPath(const CString& path);
// The text after the last "\" (else the last "/"), or "" when there is neither.
CString fileNameOfPath(const CString& path);
// The current document's file name without its folder; "" without a current document.
CString currentDrawingFileName();
// The user's temporary folder + "\\QV_temp\\", made when missing; false (and path "") when
// it neither exists nor can be made.
bool tempFolder(CString& path);
