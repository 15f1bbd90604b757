/*
 * Reads and writes string settings below the product's key in the current user's registry hive.
 */
#include "shell/registry.h"

#include "win32/winbase.h"
#include "win32/winreg.h"

namespace {

// Ends in a backslash, so a subkey is given without a leading one.
constexpr const wchar_t* kProductKey = L"Software\\Velloran Software\\";

} // namespace

CString readRegistryString(CString subkey, CString valueName) {
    CString value;
    if (registryReadString(HKEY_CURRENT_USER, kProductKey + subkey, valueName, value) !=
        ERROR_SUCCESS) {
        return CString();
    }
    return value;
}

void writeRegistryString(CString subkey, CString valueName, CString value) {
    // The result is not passed on, so callers get no sign of a failed write.
    registryWriteString(HKEY_CURRENT_USER, kProductKey + subkey, valueName, value, false);
}
