// The product's per-user settings: string values under
// HKEY_CURRENT_USER\Software\Velloran Software\<subkey of the calling module>.
#pragma once

#include "mfc/afxstr.h"

// The HVAC module's own subkey.
inline constexpr const wchar_t* kHvacRegistrySubkey = L"HVAC";

// The value, or "" when the key or the value is missing or cannot be read.
CString readRegistryString(CString subkey, CString valueName);
// Writes the value as REG_SZ into an existing key only: a missing key is not made, and
// nothing is written then.
void writeRegistryString(CString subkey, CString valueName, CString value);
