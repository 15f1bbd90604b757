// The drawing files' private side: what the native and the DXF reader and writer share.
// Not for modules.
#pragma once

#include "db/dbinternal.h"

#include <string>
#include <string_view>

// CRC-32 (the common reflected polynomial), the checksum of every block of the native file.
Adesk::UInt32 dbCrc32(const char* data, size_t size);

std::string dbToUtf8(std::wstring_view text);
// False for bytes that are not UTF-8.
bool dbFromUtf8(std::string_view bytes, std::wstring& text);

// Sets the message of the last failure (and answers the status), or clears it.
Acad::ErrorStatus dbFileFailure(Acad::ErrorStatus status, const std::wstring& message);
void dbFileSuccess(const std::wstring& notes = std::wstring());

// Reads the whole file; eFileNotFound or eFileAccessErr with the message set.
Acad::ErrorStatus dbReadWholeFile(const std::wstring& path, std::string& bytes);
// Writes the bytes to a new file beside path, flushes it to the disk and renames it over
// path; on any failure the new file is removed and path is left as it was.
Acad::ErrorStatus dbWriteFileAtomically(const std::wstring& path, std::string_view bytes);

// The formats. The readers fill an empty database (no default drawing) and answer a failure
// with the message set; the caller empties the database again on failure.
std::string dbWriteNativeDrawing(const AcDbDatabase* database);
Acad::ErrorStatus dbReadNativeDrawing(AcDbDatabase* database, const std::wstring& path,
                                      std::string_view bytes);
std::string dbWriteDxfDrawing(const AcDbDatabase* database, int precision);
Acad::ErrorStatus dbReadDxfDrawing(AcDbDatabase* database, const std::wstring& path,
                                   std::string_view text);
