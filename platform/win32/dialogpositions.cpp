/*
 * Keeps dialog rectangles in the per-user registry, one string value per dialog name holding
 * left,top,right,bottom. load and save share that text form, and installRegistryDialogPositions
 * hands this store to the dialog code.
 */
#include "mfc/afxdialog.h"
#include "win32/winbase.h"
#include "win32/winreg.h"

#include <cstdio>

namespace {

const wchar_t* const kDialogsKey = L"Software\\Velloran Software\\Dialogs";

class RegistryDialogPositions : public DialogPositionStore {
public:
    bool load(const CString& dialogName, CRect& rect) override {
        CString text;
        if (registryReadString(HKEY_CURRENT_USER, kDialogsKey, dialogName, text) != ERROR_SUCCESS) {
            return false;
        }
        int left, top, right, bottom;
        // Four numbers and a positive width and height are needed: 10,20,310,220 loads,
        // 10,20,10,220 does not.
        if (std::swscanf(text.GetString(), L"%d,%d,%d,%d", &left, &top, &right, &bottom) != 4 ||
            right <= left || bottom <= top) {
            return false; // a damaged value: the dialog opens where its template puts it
        }
        rect = CRect(left, top, right, bottom);
        return true;
    }

    void save(const CString& dialogName, const CRect& rect) override {
        CString text;
        text.Format(L"%d,%d,%d,%d", static_cast<int>(rect.left), static_cast<int>(rect.top),
                    static_cast<int>(rect.right), static_cast<int>(rect.bottom));
        registryWriteString(HKEY_CURRENT_USER, kDialogsKey, dialogName, text, true);
    }
};

} // namespace

void installRegistryDialogPositions() {
    // Static because only its address is handed over, so it has to outlive this call.
    static RegistryDialogPositions store;
    setDialogPositionStore(&store);
}
