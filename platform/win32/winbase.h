// Stands in for the basic Win32 calls the module makes: the calling thread's last error,
// sleeping, the temporary folder, folders, and the integer arithmetic helper MulDiv.
#pragma once

#include "mfc/afxtypes.h"

constexpr DWORD MAX_PATH = 260;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_MORE_DATA = 234;

// Per thread, as on Windows.
DWORD GetLastError();
void SetLastError(DWORD code);

void Sleep(DWORD milliseconds);

// The temporary folder with a trailing separator ($TMPDIR, else /tmp/). Answers the length
// written without the terminating zero; when the buffer is too small, nothing is written and
// the answer is the size needed including the zero.
DWORD GetTempPath(DWORD bufferLength, wchar_t* buffer);

// Paths given to the calls below may use "\\" or "/" as separators, as Win32 takes both.
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// INVALID_FILE_ATTRIBUTES (with the last error) when nothing is at the path.
DWORD GetFileAttributes(const wchar_t* path);
// Makes one folder; its parent must exist. FALSE with the last error ERROR_ALREADY_EXISTS,
// ERROR_PATH_NOT_FOUND or ERROR_ACCESS_DENIED.
BOOL CreateDirectory(const wchar_t* path, void* securityAttributes);

// number * numerator / denominator with a 64-bit intermediate, rounded half away from zero;
// -1 when the denominator is 0 or the result does not fit in 32 bits.
int MulDiv(int number, int numerator, int denominator);
