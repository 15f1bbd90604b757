/*
 * Converts between VARIANT values, as database fields deliver them, and plain numbers, texts and
 * flags. The readers switch on the type tag and fall back to zero or an empty text for types they
 * do not handle, so a caller cannot tell such a value from a real zero. The text functions build
 * on the numeric readers, and the make functions accept null pointers where they take one.
 */
#include "shell/variantConvert.h"

#include "shell/formatting.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

long truncatedToLong(double value) {
    // Tested first because fmin and fmax ignore a NaN, which would otherwise come out as the upper
    // limit.
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double kLowest = std::numeric_limits<int32_t>::min();
    constexpr double kHighest = std::numeric_limits<int32_t>::max();
    // Clamping comes before the cast, as casting an out-of-range double is undefined. 2.9 gives 2,
    // -2.9 gives -2 and 3e9 gives 2147483647.
    return static_cast<long>(std::trunc(std::fmax(kLowest, std::fmin(kHighest, value))));
}

CString bstrText(BSTR text) {
    // The stored length is used, so a text with embedded null characters is taken whole.
    return text ? CString(text, static_cast<int>(SysStringLen(text))) : CString();
}

CString rightTrimmed(CString text) {
    text.TrimRight();
    return text;
}

} // namespace

void variantToString(CString& text, const VARIANT* value) {
    text = value && value->vt == VT_BSTR ? bstrText(value->bstrVal) : CString();
}

long variantToLong(const VARIANT* value) {
    if (!value) {
        return 0;
    }
    switch (value->vt) {
    case VT_I2:
        return value->iVal;
    case VT_BOOL:
        // VARIANT_TRUE is -1, so a true flag reads as -1 and not 1.
        return value->boolVal;
    case VT_I4:
        return value->lVal;
    case VT_R4:
        return truncatedToLong(value->fltVal);
    case VT_R8:
        return truncatedToLong(value->dblVal);
    case VT_UI1:
        return value->bVal;
    default:
        return 0;
    }
}

COleVariant makeVariantEmpty() {
    return COleVariant();
}

COleVariant makeVariantString(const wchar_t* text) {
    return COleVariant(text ? text : L"", VT_BSTR);
}

COleVariant makeVariantString(const CString& text) {
    return COleVariant(text);
}

COleVariant makeVariantString(const wchar_t* text, VARTYPE vt) {
    return COleVariant(text ? text : L"", vt);
}

COleVariant makeVariantLong(long value) {
    return COleVariant(value, VT_I4);
}

COleVariant makeVariantLong(const long* value) {
    // The conditional has type long, so this calls the overload above and not itself.
    return makeVariantLong(value ? *value : 0);
}

COleVariant makeVariantBool(bool value) {
    return COleVariant(static_cast<short>(value ? VARIANT_TRUE : VARIANT_FALSE), VT_BOOL);
}

COleVariant makeVariantDouble(const double* value) {
    return COleVariant(value ? *value : 0.0);
}

// Returns 1 for a number, 2 for a text and 0 for other types, which leave both outputs untouched.
// Either output may be null when only the kind matters. Texts come back in upper case.
int variantToNumberOrText(VARIANT value, CString* text, double* number) {
    switch (value.vt) {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
        if (number) {
            *number = variantToDouble(&value);
        }
        return 1;
    case VT_BSTR:
        if (text) {
            *text = bstrText(value.bstrVal);
            text->MakeUpper();
        }
        return 2;
    default:
        return 0;
    }
}

double variantToDouble(const VARIANT* value) {
    if (!value) {
        return 0.0;
    }
    switch (value->vt) {
    case VT_I2:
        return value->iVal;
    case VT_I4:
        return value->lVal;
    case VT_R4:
        return value->fltVal;
    case VT_R8:
        return value->dblVal;
    case VT_UI1:
        return value->bVal;
    default:
        return 0.0;
    }
}

CString variantToIntText(const VARIANT* value) {
    // Only VT_NULL gives a blank; a null pointer or an empty variant goes on and is formatted as
    // zero.
    if (value && value->vt == VT_NULL) {
        return L"";
    }
    return formatInt(static_cast<int>(variantToLong(value)));
}

CString variantToRealText(const VARIANT* value, int decimals, bool trimZeros) {
    if (value && value->vt == VT_NULL) {
        return L"";
    }
    return formatReal(variantToDouble(value), decimals, trimZeros);
}

bool variantIsTrue(const VARIANT* value) {
    // Strict test: a VT_BOOL holding 1 is not true here, though variantToText would show it as
    // "-1".
    return value && value->vt == VT_BOOL && value->boolVal == VARIANT_TRUE;
}

CString variantToText(VARIANT value, int decimals) {
    switch (value.vt) {
    case VT_I2:
    case VT_I4:
    case VT_UI1:
        return formatInt(static_cast<int>(variantToLong(&value)));
    case VT_R4:
    case VT_R8:
        // Reals get separators and the given decimals; the integer types above ignore decimals.
        return formatRealWithSeparators(variantToDouble(&value), decimals);
    case VT_DATE:
        return rightTrimmed(qvDateToText(value.date));
    case VT_BSTR:
        return rightTrimmed(bstrText(value.bstrVal));
    case VT_BOOL:
        return value.boolVal ? L"-1" : L"0";
    default:
        return L"";
    }
}
