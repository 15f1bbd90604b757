#include "shell/errorReports.h"

#include "ed/aced.h"
#include "mfc/afxstr.h"
#include "mfc/uiservice.h"
#include "shell/supportConfig.h"
#include "win32/shellapi.h"

namespace {

constexpr const wchar_t* kErrorTitle = L"Velloran Error";
// The shell reports success of an opening with a value above this.
constexpr int kShellSuccessLimit = 32;

struct DownloadOffer {
    const wchar_t* question;
    const wchar_t* address;
    const wchar_t* installer;
};

INT_PTR openWithDefaultHandler(const wchar_t* address) {
    return reinterpret_cast<INT_PTR>(
        ShellExecute(nullptr, L"OPEN", address, nullptr, nullptr, SW_SHOWNOACTIVATE));
}

void makeOffer(const DownloadOffer& offer) {
    if (MessageBox(nullptr, offer.question, kErrorTitle, MB_YESNO | MB_ICONSTOP) != IDYES) {
        return;
    }
    CString installer(offer.installer);
    CString phone(QV_SUPPORT_PHONE);
    if (openWithDefaultHandler(offer.address) > kShellSuccessLimit) {
        acutPrintf(L"\nDownloading %s", offer.address);
        CString text = L"Finish downloading " + installer + L".\nClose AutoCAD.\nRun " + installer +
                       L".\nRestart AutoCAD.\n\nIf you continue to have problems, contact Velloran "
                       L"Software technical support.\n    " +
                       phone;
        MessageBox(nullptr, text, kErrorTitle, MB_OK);
    } else {
        acutPrintf(L"\nError downloading %s", offer.address);
        acutPrintf(L"\nContact Velloran Software technical support: %s",
                   static_cast<const wchar_t*>(phone));
        CString text = L"Error downloading " + installer +
                       L".\nContact Velloran Software technical support.\n" + phone;
        MessageBox(nullptr, text, kErrorTitle, MB_OK);
    }
}

} // namespace

int checkDialogCreated(int result) {
    if (result == -1 || result == 3) {
        makeOffer({L"Dialog box could not be created.\nComponents need to be installed.\nWould you "
                   L"like to download a fix to this error?",
                   QV_COMPONENTS_URL, L"QVComponents.exe"});
    }
    return result;
}

void offerDatabaseDriverFix() {
    makeOffer({L"Error loading database drivers.\nWould you like to download a fix to this error?",
               QV_DRIVER_FIX_URL, QV_DRIVER_FIX_FILE});
}
