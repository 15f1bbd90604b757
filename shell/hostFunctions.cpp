/*
 * Wraps host variables, command-line output, device metrics and window calls in small functions.
 * They are independent of one another apart from echoOff and restoreEcho, where the caller carries
 * the old value from one to the other, and the spinner, whose position is kept here between calls.
 */
#include "shell/hostFunctions.h"

#include "ed/aced.h"
#include "lisp/rbtypes.h"
#include "mfc/afxctrl.h"
#include "shell/productLisp.h"
#include "win32/winbase.h"
#include "win32/winuser.h"

#include <cmath>

namespace {

constexpr int kPointsPerInch = 72;
constexpr double kTwipsPerInch = 1440.0;
// The combo box's border, above and below both its field and its list.
constexpr int kComboEdges = 4;

// The last character printed, shared by all callers of spinnerStep. The initial null falls into
// the default case, so the first step shows "-".
wchar_t spinner = L'\0';

int twipsToPixels(double twips, CDC* dc, int capability) {
    // Without a device context the result is 0 pixels. Otherwise fractions are floored: at 96
    // pixels per inch, 100 twips are 6.67 and give 6.
    const int pixelsPerInch = dc ? dc->GetDeviceCaps(capability) : 0;
    return static_cast<int>(std::floor(twips / kTwipsPerInch * pixelsPerInch));
}

} // namespace

resbuf echoOff() {
    resbuf previous{};
    acedGetVar(L"cmdecho", &previous);
    resbuf off{};
    off.restype = RTSHORT;
    off.resval.rint = 0;
    acedSetVar(L"cmdecho", &off);
    return previous;
}

void restoreEcho(resbuf previous) {
    acedSetVar(L"cmdecho", &previous);
}

void clockMark(CString label, bool start) {
    callClockMark(label, start);
}

double dimScaleTenth() {
    resbuf value{};
    if (acedGetVar(L"dimscale", &value) != RTNORM || value.restype != RTREAL) {
        return 0.0;
    }
    return value.resval.rreal * 0.1;
}

void spinnerStep(CString message) {
    switch (spinner) {
    case L'-':
        spinner = L'\\';
        break;
    case L'\\':
        spinner = L'|';
        break;
    case L'|':
        spinner = L'/';
        break;
    default:
        spinner = L'-';
        break;
    }
    // The "\r" returns to the start of the line, so each step overwrites the one before.
    acutPrintf(L"\r%s %c", static_cast<const wchar_t*>(message), spinner);
}

int fontHeightFromPoints(int points, HDC dc) {
    // MulDiv rounds to the nearest unit: 12 points at 96 pixels per inch give -16.
    return -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), kPointsPerInch);
}

int twipsToPixelsX(double twips, CDC* dc) {
    return twipsToPixels(twips, dc, LOGPIXELSX);
}

int twipsToPixelsY(double twips, CDC* dc) {
    return twipsToPixels(twips, dc, LOGPIXELSY);
}

void sizeComboDropDown(CComboBox* combo, int items) {
    CRect client;
    combo->GetClientRect(&client);
    // Item height -1 asks for the selection field and 0 for a list row. The window height of a
    // drop-down combo includes its open list, so both are added up.
    const int height = combo->GetItemHeight(-1) + items * combo->GetItemHeight(0) +
                       kComboEdges * GetSystemMetrics(SM_CYEDGE);
    combo->SetWindowPos(nullptr, 0, 0, client.Width(), height, SWP_NOMOVE | SWP_NOZORDER);
}

void pressKey(WORD virtualKey) {
    INPUT keys[2];
    keys[0].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = virtualKey;
    keys[1].type = INPUT_KEYBOARD;
    keys[1].ki.wVk = virtualKey;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
}
