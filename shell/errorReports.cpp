/*
 * Turns installation and database failures into messages for the user. The dialog and driver
 * checks share one path that asks, opens an address through the shell and shows what to do next.
 * The database functions fetch code and description from a connection, keep them as one text
 * shared by the whole module, and may print them on the command line. That text stays until
 * another one is set, so it can stem from an earlier operation.
 */
#include "shell/errorReports.h"

#include "database/CDBConnection.h"
#include "ed/aced.h"
#include "lisp/adslib.h"
#include "mfc/afxstr.h"
#include "mfc/uiservice.h"
#include "shell/supportConfig.h"
#include "win32/shellapi.h"

namespace {

constexpr const wchar_t* kErrorTitle = L"Velloran Error";
// The shell reports success of an opening with a value above this.
constexpr int kShellSuccessLimit = 32;

// Holds borrowed pointers; the strings must last until makeOffer returns.
struct DownloadOffer {
    const wchar_t* question;
    const wchar_t* address;
    const wchar_t* installer;
};

// ShellExecute returns an integer dressed as an HINSTANCE, so it is cast back for comparison with
// the limit: 42 counts as opened, 2 as failed. The window is shown without taking the focus from
// the host.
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
    // Success means that the shell accepted the address, not that a download has finished, which
    // is why the text tells the user to finish it first.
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

// Can be wrapped directly around a DoModal call. Since 3 is also IDABORT, a dialog that ends
// itself with that value brings up the offer too.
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

namespace {

// Jet's "no current record": the caller's own answer says enough.
constexpr long kJetNoCurrentRecord = 3021;
constexpr long kJetDiskOrNetworkError = 3043;

CString lastErrorText;

// True means that there was a connection, not that it held an error; without one, code and
// description stay untouched.
bool takeLastError(CDBConnection* connection, long& code, CString& description) {
    if (!connection) {
        return false;
    }
    BSTR text = nullptr;
    code = 0;
    connection->GetLastError(&code, &text);
    description = text ? CString(text) : CString();
    // The string belongs to this function once GetLastError has filled it, so it is freed after
    // the copy. SysFreeString accepts null.
    SysFreeString(text);
    return true;
}

} // namespace

bool reportDatabaseError(CDBConnection* connection) {
    acedRetNil();
    if (!connection || !connection->HasError()) {
        return false;
    }
    long code = 0;
    CString description;
    takeLastError(connection, code, description);
    // Kept before printing and for every code, so an error 3021, which prints nothing, can still
    // be read through lastDatabaseErrorText.
    setLastDatabaseErrorText(code, description);
    printDatabaseError(code, description);
    return true;
}

void printDatabaseError(long code, const CString& description) {
    if (code == kJetNoCurrentRecord) {
        return;
    }
    if (code == kJetDiskOrNetworkError) {
        acutPrintf(L"\nA disk or network error occurred while trying to access the database.");
        acutPrintf(L"Try the command again. If it continues to not work, try restarting AutoCAD. "
                   L"If that does not fix the error, try restarting your computer.");
        return;
    }
    // The cast hands the variadic function a plain character pointer instead of a CString object.
    acutPrintf(L"\nDatabase Error: %s", static_cast<const wchar_t*>(description));
}

// Puts the code in front: 3021 with "No current record." is kept as "(3021) No current record."
void setLastDatabaseErrorText(long code, const CString& description) {
    CString text;
    text.Format(L"(%ld) ", code);
    lastErrorText = text + description;
}

// Stores the text as given, without a code in front.
void setLastDatabaseErrorText(const CString& text) {
    lastErrorText = text;
}

CString lastDatabaseErrorText() {
    return lastErrorText;
}

// Does not ask HasError first, so any connection replaces the kept text; a null one leaves it
// alone. Unlike reportDatabaseError, it does not touch the LISP result.
void keepDatabaseErrorText(CDBConnection* connection) {
    long code = 0;
    CString description;
    if (takeLastError(connection, code, description)) {
        setLastDatabaseErrorText(code, description);
    }
}
