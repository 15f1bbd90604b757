// Conversions between automation variants and plain values: how the record classes read
// their columns and pass keys and texts to the database.
#pragma once

#include "mfc/afxstr.h"
#include "mfc/oleauto.h"

// The variant's string when it holds one, else "" (null and empty included).
void variantToString(CString& text, const VARIANT* value);
// Integers and booleans as they are (true is -1), reals truncated toward zero (kept inside
// the 32-bit range, not-a-number as 0), bytes; any other type 0.
long variantToLong(const VARIANT* value);
COleVariant makeVariantEmpty();
COleVariant makeVariantString(const wchar_t* text);
COleVariant makeVariantString(const CString& text);
// vt chooses the kind of string, as COleVariant's own text constructor does.
COleVariant makeVariantString(const wchar_t* text, VARTYPE vt);
COleVariant makeVariantLong(long value);
COleVariant makeVariantLong(const long* value);
COleVariant makeVariantBool(bool value);
COleVariant makeVariantDouble(const double* value);

// 1 for a number (into *number), 2 for a string (upper-cased into *text), 0 otherwise.
// The variant stays its owner's: it is read, never freed.
int variantToNumberOrText(VARIANT value, CString* text, double* number);
double variantToDouble(const VARIANT* value);
// "" for a null variant, else the number's text.
CString variantToIntText(const VARIANT* value);
CString variantToRealText(const VARIANT* value, int decimals, bool trimZeros);
// Only a boolean holding true (-1).
bool variantIsTrue(const VARIANT* value);
// A variant as display text: numbers (reals with separators), dates, right-trimmed
// strings, booleans as "-1" / "0"; other types "".
CString variantToText(VARIANT value, int decimals);
