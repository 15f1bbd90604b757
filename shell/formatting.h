// Text forms of numbers shared by the listings, the dialogs and the record classes: reals
// with a chosen number of decimals, rounded loads with thousands separators, integers, and
// lengths in feet and inches. All are free functions without state.
#pragma once

#include "shell/units.h"

#include "mfc/afxstr.h"

// The value rounded to `decimals` places (0 to 9; others are clamped), halves away from zero
// by the value's exact decimal digits. A value too small to reach the last place is "0".
CString formatReal(double value, int decimals, bool trimZeros);
// Puts a "," before every group of three digits left of the decimal point.
CString insertThousandsSeparators(CString text);
// A whole number with separators; above 1000 only three significant digits are kept.
CString formatRoundedNumber(double value);
CString formatInt(int value);
CString intToString(int value);

CString formatRealWithSeparators(double value, int decimals);
CString formatIntWithSeparators(int value);
// Drops trailing "0"s and then one trailing "."; it does not look for a point, so "100"
// becomes "1".
CString trimTrailingZeros(CString text);

// "feet-inches" to inches; a leading "-" makes the length negative.
double parseFeetInchesPlain(CString text);
// Inches as "feet-inches".
CString feetInchesText(double value);
// Inches as 5'-3.5" (the inches part only when there is a rest).
CString feetInchesMarks(double value, int decimals);

// The product LISP's own rounding of a real to text; "" when the call fails.
CString lispRtosRound(double value, int mode, int precision);

// An SQL string literal: quotes doubled, enclosed in "'"; an empty text becomes "' '".
CString sqlQuoted(CString text);
bool equalsNoCase(CString first, CString second);

// The feet-and-inches forms in the current project's drawing units.
inline double parseFeetInches(CString text) {
    return toDrawingUnits(parseFeetInchesPlain(text));
}
inline CString formatFeetInches(double value) {
    return feetInchesText(fromDrawingUnits(value));
}
