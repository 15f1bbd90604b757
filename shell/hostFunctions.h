// Small calls on the host and the system: command echo, the LISP side's timing hook, the
// dimension scale, a progress spinner on the command line, screen metrics and key input.
#pragma once

#include "lisp/adsdef.h"
#include "mfc/afxstr.h"
#include "mfc/afxtypes.h"
#include "win32/wingdi.h"

class CComboBox;

// Sets "cmdecho" to 0 and answers what it was; restoreEcho sets that back.
resbuf echoOff();
void restoreEcho(resbuf previous);
// Invokes "clocks-start" (start) or "clocks-end" with the label; the reply is not read.
void clockMark(CString label, bool start);
// The host's "dimscale" x 0.1.
double dimScaleTenth();
// Turns the spinner one step (- \ | / -) and prints "\r<message> <spinner>".
void spinnerStep(CString message);
// The font height (negative: a character height) of a size in points on the device.
int fontHeightFromPoints(int points, HDC dc);
// Twips (1/1440 inch) to whole pixels of the device, across and down.
int twipsToPixelsX(double twips, CDC* dc);
int twipsToPixelsY(double twips, CDC* dc);
// Sizes a drop-down combo box so that its open list shows that many items; it keeps its
// place, its width and its z-order.
void sizeComboDropDown(CComboBox* combo, int items);
// Presses and releases the key.
void pressKey(WORD virtualKey);
