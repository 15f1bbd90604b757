// Stands in for the Win32 registry: one per-user tree of keys and typed values, kept in a
// text file under the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config, then
// "velloran/registry.txt"), or in the file that registrySetFile names. The file is read at
// the first call and written again (to a new file renamed over the old one) after every
// change, so another process sees it at its next start.
//
// The file format, one item per line:
//   [HKEY_CURRENT_USER\Software\Velloran Software\qv_hvac]   a key, its full path
//   "name"=sz:"text"                                          a REG_SZ value of that key
//   "name"=dword:42                                           a REG_DWORD value
//   "name"=hex:00,ff,...                                      a REG_BINARY value
//   "@"=...                                                   the default (unnamed) value
// Inside quotes a backslash escapes the next character (\\ \" \n). Key and value names are
// compared without regard to case, as on Windows.
#pragma once

#include "mfc/afxstr.h"
#include "mfc/afxtypes.h"

struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef DWORD* LPDWORD;
typedef BYTE* LPBYTE;
typedef const BYTE* LPCBYTE;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<intptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<intptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<intptr_t>(0x80000002u)))

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Answers are Win32 error codes (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_MORE_DATA,
// ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED, ERROR_INVALID_PARAMETER).
LONG RegOpenKeyEx(HKEY key, const wchar_t* subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegCreateKeyEx(HKEY key, const wchar_t* subKey, DWORD reserved, wchar_t* className,
                    DWORD options, REGSAM access, void* security, PHKEY result,
                    LPDWORD disposition);
// size counts bytes; a REG_SZ value is stored up to its first zero.
LONG RegSetValueEx(HKEY key, const wchar_t* name, DWORD reserved, DWORD type, LPCBYTE data,
                   DWORD size);
// With data null only the type and size are answered; a buffer that is too small answers
// ERROR_MORE_DATA with the size needed. REG_SZ data comes back with its terminating zero.
LONG RegQueryValueEx(HKEY key, const wchar_t* name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                     LPDWORD size);
LONG RegDeleteValue(HKEY key, const wchar_t* name);
LONG RegCloseKey(HKEY key);

// A REG_SZ value of key\subKey read or written in one call (the key opened and closed
// around it; written keys are created when create is true). Answers the Win32 code; a value
// of another type reads as ERROR_FILE_NOT_FOUND.
LONG registryReadString(HKEY key, const wchar_t* subKey, const wchar_t* name, CString& value);
LONG registryWriteString(HKEY key, const wchar_t* subKey, const wchar_t* name, const CString& value,
                         bool create);

// The file behind the registry; an empty path goes back to the default file. The tree is
// read again from the new file.
void registrySetFile(const CString& path);
CString registryFile();
// False when the file could not be written at the last change (the change stays in memory).
bool registryLastWriteOk();

// The application's profile, as MFC keeps it in the registry under
// HKEY_CURRENT_USER\Software\<registry key>\<application>\<section>.
void AfxSetRegistryKey(const CString& companyKey, const CString& application);
UINT GetProfileInt(const wchar_t* section, const wchar_t* entry, int defaultValue);
BOOL WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value);
CString GetProfileString(const wchar_t* section, const wchar_t* entry,
                         const wchar_t* defaultValue = L"");
BOOL WriteProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* value);

// Keeps dialog positions in the registry, under
// HKEY_CURRENT_USER\Software\Velloran Software\Dialogs, one REG_SZ value per dialog name
// ("qv_hvac:Options" = "left,top,right,bottom" in screen coordinates).
void installRegistryDialogPositions();
