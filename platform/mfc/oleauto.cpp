/*
 * Manages length-prefixed strings and clears, copies and converts VARIANT values. A conversion
 * runs through one intermediate form: convert has readNumber load the source into a Number, then
 * writes that Number as the target type with a range check, while toText handles string targets.
 * VariantCopy and VariantChangeType finish the new value in a local before they clear the target,
 * so a failure leaves the target holding its old value. Strings and arrays are owned by the
 * variant that holds them, whereas VT_BYREF variants own nothing.
 */
#include "mfc/oleauto.h"
#include "mfc/wformat.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <string>

// A BSTR is preceded by its length in bytes.
namespace {

typedef uint32_t BstrPrefix;
// Keeps the byte count within 2^30, so it fits the 32-bit prefix and the allocation size cannot
// wrap. With a 4-byte wchar_t the limit is 268435456 characters.
constexpr UINT kMaxBstrLength = (1u << 30) / sizeof(wchar_t);

// The text must be non-null and come from SysAllocStringLen, since the prefix is read directly in
// front of the first character.
BstrPrefix* prefixOf(BSTR text) {
    return reinterpret_cast<BstrPrefix*>(text) - 1;
}

} // namespace

// The length excludes the terminator and is taken as given, so embedded null characters are kept
// and a non-null text must have that many readable characters. A null text yields a string of that
// length filled with nulls. Returns null when the length is too large or memory runs out.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    if (length > kMaxBstrLength) {
        return nullptr;
    }
    // One block holds prefix, characters and terminator: three characters of 2 bytes take 4 + 4 *
    // 2 = 12 bytes. Callers get a pointer past the prefix, so only SysFreeString may release it.
    void* block = std::malloc(sizeof(BstrPrefix) + (length + 1) * sizeof(wchar_t));
    if (!block) {
        return nullptr;
    }
    *static_cast<BstrPrefix*>(block) = static_cast<BstrPrefix>(length * sizeof(wchar_t));
    BSTR result = reinterpret_cast<BSTR>(static_cast<BstrPrefix*>(block) + 1);
    if (text) {
        std::wmemcpy(result, text, length);
    } else {
        std::wmemset(result, L'\0', length);
    }
    result[length] = L'\0';
    return result;
}

BSTR SysAllocString(const OLECHAR* text) {
    return text ? SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text))) : nullptr;
}

// The copy is made before the old string is freed, so text may point into the old string, and a
// failed allocation leaves the target as it was. A null text is valid: it frees the old string and
// stores null.
BOOL SysReAllocString(BSTR* target, const OLECHAR* text) {
    if (!target) {
        return FALSE;
    }
    BSTR copy = SysAllocString(text);
    if (text && !copy) {
        return FALSE;
    }
    SysFreeString(*target);
    *target = copy;
    return TRUE;
}

void SysFreeString(BSTR text) {
    if (text) {
        std::free(prefixOf(text));
    }
}

// Counts bytes without the terminator; a null string counts as empty.
UINT SysStringByteLen(BSTR text) {
    return text ? *prefixOf(text) : 0;
}
UINT SysStringLen(BSTR text) {
    return SysStringByteLen(text) / sizeof(wchar_t);
}

// Overwrites the contents without releasing them, so a variant that owns a string or array must go
// through VariantClear instead.
void VariantInit(VARIANTARG* value) {
    if (value) {
        value->vt = VT_EMPTY;
        value->wReserved1 = value->wReserved2 = value->wReserved3 = 0;
        value->llVal = 0;
    }
}

namespace {

// Matches the bare type only: a type combined with VT_ARRAY or VT_BYREF is not found here, so
// callers test those flags first. VT_BSTR is listed although it owns memory, which is why clearing
// and copying handle it before they ask here.
bool isKnownScalar(VARTYPE vt) {
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_ERROR:
    case VT_BOOL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

} // namespace

HRESULT VariantClear(VARIANTARG* value) {
    if (!value) {
        return E_INVALIDARG;
    }
    // The referenced data belongs to someone else, so only the reference is dropped. This test
    // comes before the array test because a reference to an array carries both flags and must not
    // destroy the array.
    if (value->vt & VT_BYREF) {
        VariantInit(value);
        return S_OK;
    }
    if (value->vt & VT_ARRAY) {
        // If the array cannot be destroyed, the variant keeps its type and pointer and still owns
        // it.
        HRESULT hr = SafeArrayDestroy(value->parray);
        if (FAILED(hr)) {
            return hr;
        }
    } else if (value->vt == VT_BSTR) {
        SysFreeString(value->bstrVal);
    } else if (!isKnownScalar(value->vt)) {
        return DISP_E_BADVARTYPE;
    }
    VariantInit(value);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* target, const VARIANTARG* source) {
    if (!target || !source) {
        return E_INVALIDARG;
    }
    if (target == source) {
        return S_OK;
    }
    // This bitwise copy still shares the source's string or array pointer; the branches below
    // replace it with a duplicate before the copy may be cleared or handed over.
    VARIANT copy = *source;
    if (source->vt & VT_BYREF) {
        // a reference is copied as the reference
    } else if (source->vt & VT_ARRAY) {
        copy.parray = nullptr;
        if (source->parray) {
            HRESULT hr = SafeArrayCopy(source->parray, &copy.parray);
            if (FAILED(hr)) {
                return hr;
            }
        }
    } else if (source->vt == VT_BSTR) {
        if (source->bstrVal) {
            // Copying by the stored length rather than up to the first null keeps embedded nulls.
            copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
            if (!copy.bstrVal) {
                return E_OUTOFMEMORY;
            }
        }
    } else if (!isKnownScalar(source->vt)) {
        return DISP_E_BADVARTYPE;
    }
    // Cleared only once the copy is complete. If clearing fails, the copy is released here because
    // nothing else owns it; otherwise the assignment hands its string or array to the target.
    HRESULT hr = VariantClear(target);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *target = copy;
    return S_OK;
}

// Conversions. A source value is first read as one of three kinds (an exact integer, a real,
// or a currency amount), then written as the target type, with a range check.
namespace {

constexpr double kCurrencyScale = 10000.0;

// The kind decides which field counts: whole for integer and currency, value for real. The
// defaults mean integer zero, which is how VT_EMPTY converts to a number.
struct Number {
    enum Kind { integer, real, currency } kind = integer;
    LONGLONG whole = 0; // integer, or currency in ten-thousandths
    double value = 0.0; // real

    double asReal() const {
        return kind == real       ? value
               : kind == currency ? whole / kCurrencyScale
                                  : static_cast<double>(whole);
    }
};

// Strips spaces and tabs at both ends; null or blank text gives an empty string. For " 12 " first
// is 1 and last is 2, so two characters are kept.
std::wstring trimmed(const wchar_t* text, UINT length) {
    std::wstring s(text ? text : L"", text ? length : 0);
    size_t first = s.find_first_not_of(L" \t");
    if (first == std::wstring::npos) {
        return std::wstring();
    }
    size_t last = s.find_last_not_of(L" \t");
    return s.substr(first, last - first + 1);
}

// Plain decimal notation only: no hexadecimal, infinities or not-a-number.
bool parseReal(const std::wstring& text, double& value) {
    // Checked before parsing because wcstod itself would accept forms such as "0x10" or "inf".
    if (text.empty() || text.find_first_not_of(L"0123456789+-.eE") != std::wstring::npos) {
        return false;
    }
    wchar_t* end = nullptr;
    value = std::wcstod(text.c_str(), &end);
    // The whole text must be consumed: "1.5-2" stops at the minus sign and fails. An exponent too
    // large for a double, as in "1E999", gives infinity and fails too.
    return end && *end == L'\0' && std::isfinite(value);
}

bool equalsNoCase(const std::wstring& a, const wchar_t* b) {
    size_t n = std::wcslen(b);
    if (a.size() != n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The target type matters only for string sources, where it allows the words True and False or a
// date. VT_NULL, VT_ERROR and other types not listed are a type mismatch.
HRESULT readNumber(const VARIANT& source, VARTYPE target, Number& n) {
    switch (source.vt) {
    case VT_EMPTY:
        return S_OK;
    case VT_I1:
        n.whole = source.cVal;
        return S_OK;
    case VT_UI1:
        n.whole = source.bVal;
        return S_OK;
    case VT_I2:
        n.whole = source.iVal;
        return S_OK;
    case VT_UI2:
        n.whole = source.uiVal;
        return S_OK;
    case VT_BOOL:
        // True reads as -1, so a true VT_BOOL becomes -1 as VT_I4.
        n.whole = source.boolVal ? -1 : 0;
        return S_OK;
    case VT_I4:
        n.whole = source.lVal;
        return S_OK;
    case VT_INT:
        n.whole = source.intVal;
        return S_OK;
    case VT_UI4:
        n.whole = source.ulVal;
        return S_OK;
    case VT_UINT:
        n.whole = source.uintVal;
        return S_OK;
    case VT_I8:
        n.whole = source.llVal;
        return S_OK;
    case VT_UI8:
        // Values above 2^63 - 1 do not fit whole, so they travel as a real and keep only a
        // double's precision.
        if (source.ullVal > static_cast<ULONGLONG>(std::numeric_limits<LONGLONG>::max())) {
            n.kind = Number::real;
            n.value = static_cast<double>(source.ullVal);
        } else {
            n.whole = static_cast<LONGLONG>(source.ullVal);
        }
        return S_OK;
    case VT_R4:
        n.kind = Number::real;
        n.value = source.fltVal;
        return S_OK;
    case VT_R8:
        n.kind = Number::real;
        n.value = source.dblVal;
        return S_OK;
    case VT_DATE:
        n.kind = Number::real;
        n.value = source.date;
        return S_OK;
    case VT_CY:
        n.kind = Number::currency;
        n.whole = source.cyVal.int64;
        return S_OK;
    case VT_BSTR: {
        std::wstring text = trimmed(source.bstrVal, SysStringLen(source.bstrVal));
        // Text other than these two words falls through to the number parser, so "0" becomes false
        // and "2" true.
        if (target == VT_BOOL && (equalsNoCase(text, L"True") || equalsNoCase(text, L"False"))) {
            n.whole = equalsNoCase(text, L"True") ? -1 : 0;
            return S_OK;
        }
        if (target == VT_DATE) {
            n.kind = Number::real;
            return qvTextToDate(text.c_str(), n.value) ? S_OK : DISP_E_TYPEMISMATCH;
        }
        n.kind = Number::real;
        return parseReal(text, n.value) ? S_OK : DISP_E_TYPEMISMATCH;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Reals become integers rounded to the nearest, halves to even, as automation rounds.
HRESULT toInteger(const Number& n, LONGLONG low, double high, LONGLONG& out) {
    if (n.kind == Number::integer) {
        if (n.whole < low || static_cast<double>(n.whole) > high) {
            return DISP_E_OVERFLOW;
        }
        out = n.whole;
        return S_OK;
    }
    // The range is checked after rounding: for a high of 255, 255.4 becomes 255 and fits, while
    // 255.5 becomes 256 and overflows. Under the default rounding mode 2.5 gives 2 and 3.5 gives
    // 4.
    double rounded = std::nearbyint(n.asReal());
    // Written as a negated range test so that not-a-number, which fails every comparison, counts
    // as overflow.
    if (!(rounded >= static_cast<double>(low) && rounded <= high)) {
        return DISP_E_OVERFLOW;
    }
    out = static_cast<LONGLONG>(rounded);
    return S_OK;
}

// Separate from toInteger because a signed 64-bit result cannot hold the upper half of the
// unsigned range.
HRESULT toUnsigned64(const Number& n, ULONGLONG& out) {
    if (n.kind == Number::integer) {
        if (n.whole < 0) {
            return DISP_E_OVERFLOW;
        }
        out = static_cast<ULONGLONG>(n.whole);
        return S_OK;
    }
    double rounded = std::nearbyint(n.asReal());
    // The bound is 2^64 and is excluded; the largest unsigned value, 2^64 - 1, has no exact double
    // to compare with.
    if (!(rounded >= 0.0 && rounded < 18446744073709551616.0)) {
        return DISP_E_OVERFLOW;
    }
    out = static_cast<ULONGLONG>(rounded);
    return S_OK;
}

CString numberText(const Number& n, VARTYPE sourceType) {
    CString text;
    switch (n.kind) {
    case Number::integer:
        text.Format(L"%lld", static_cast<long long>(n.whole));
        break;
    case Number::currency: {
        // Zeros go first and then the point, which stops the trimming from eating whole digits:
        // 12.5 goes from "12.5000" to "12.5", and 100 from "100.0000" through "100." to "100".
        text.Format(L"%.4f", n.whole / kCurrencyScale);
        text.TrimRight(L'0');
        text.TrimRight(L'.');
        break;
    }
    case Number::real:
        // A float carries about seven significant digits; with fifteen, 0.1 stored as VT_R4 would
        // print as 0.100000001490116.
        text.Format(sourceType == VT_R4 ? L"%.7G" : L"%.15G", n.value);
        break;
    }
    return text;
}

// An empty source gives an empty string, not "0". The out parameter is written only at the end,
// and the caller then owns the string.
HRESULT toText(const VARIANT& source, USHORT flags, BSTR& out) {
    CString text;
    if (source.vt == VT_BOOL) {
        bool on = source.boolVal != 0;
        text = (flags & VARIANT_ALPHABOOL) ? (on ? L"True" : L"False") : (on ? L"-1" : L"0");
    } else if (source.vt == VT_DATE) {
        if (!(source.date >= -657434.0 && source.date <= 2958465.99999)) {
            return DISP_E_OVERFLOW;
        }
        text = qvDateToText(source.date);
    } else if (source.vt != VT_EMPTY) {
        Number n;
        HRESULT hr = readNumber(source, VT_BSTR, n);
        if (FAILED(hr)) {
            return hr;
        }
        text = numberText(n, source.vt);
    }
    out = SysAllocStringLen(text.GetString(), static_cast<UINT>(text.GetLength()));
    return out ? S_OK : E_OUTOFMEMORY;
}

// Initialises result without freeing it, so it must not own anything on entry. The type is set
// only after the value was written in range, and every failure leaves result as VT_EMPTY.
HRESULT convert(const VARIANT& source, USHORT flags, VARTYPE vt, VARIANT& result) {
    VariantInit(&result);
    if (vt == VT_EMPTY) {
        return S_OK;
    }
    // Arrays and references are never converted, only copied when the requested type is exactly
    // the same.
    if ((source.vt | vt) & (VT_ARRAY | VT_BYREF)) {
        return source.vt == vt ? VariantCopy(&result, &source) : DISP_E_TYPEMISMATCH;
    }
    if (!isKnownScalar(vt) || !isKnownScalar(source.vt)) {
        return DISP_E_BADVARTYPE;
    }
    // Must precede the next test, so that VT_NULL or VT_ERROR can still be copied to its own type.
    // The number path below therefore sees only differing types.
    if (source.vt == vt) {
        return VariantCopy(&result, &source);
    }
    if (source.vt == VT_NULL || vt == VT_NULL || source.vt == VT_ERROR || vt == VT_ERROR) {
        return DISP_E_TYPEMISMATCH;
    }
    if (vt == VT_BSTR) {
        result.vt = VT_BSTR;
        HRESULT hr = toText(source, flags, result.bstrVal);
        if (FAILED(hr)) {
            // Drops the VT_BSTR type set above, so a failed conversion does not look like a
            // string.
            VariantInit(&result);
        }
        return hr;
    }
    Number n;
    HRESULT hr = readNumber(source, vt, n);
    if (FAILED(hr)) {
        return hr;
    }
    LONGLONG whole = 0;
    ULONGLONG unsignedWhole = 0;
    switch (vt) {
    case VT_I1:
        hr = toInteger(n, -128, 127, whole);
        result.cVal = static_cast<CHAR>(whole);
        break;
    case VT_UI1:
        hr = toInteger(n, 0, 255, whole);
        result.bVal = static_cast<BYTE>(whole);
        break;
    case VT_I2:
        hr = toInteger(n, -32768, 32767, whole);
        result.iVal = static_cast<SHORT>(whole);
        break;
    case VT_UI2:
        hr = toInteger(n, 0, 65535, whole);
        result.uiVal = static_cast<USHORT>(whole);
        break;
    case VT_I4:
    case VT_INT:
        hr = toInteger(n, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                       whole);
        // VT_INT values are read back through intVal, so this relies on lVal and intVal sharing
        // storage in the union; ulVal and uintVal do the same for VT_UINT.
        result.lVal = static_cast<LONG>(whole);
        break;
    case VT_UI4:
    case VT_UINT:
        hr = toInteger(n, 0, std::numeric_limits<uint32_t>::max(), whole);
        result.ulVal = static_cast<ULONG>(whole);
        break;
    case VT_I8:
        // 2^63 itself is out of range; the largest double below it is not.
        hr = toInteger(n, std::numeric_limits<LONGLONG>::min(), 9223372036854774784.0, whole);
        result.llVal = whole;
        break;
    case VT_UI8:
        hr = toUnsigned64(n, unsignedWhole);
        result.ullVal = unsignedWhole;
        break;
    case VT_R4: {
        double value = n.asReal();
        if (std::fabs(value) > FLT_MAX) {
            hr = DISP_E_OVERFLOW;
        }
        result.fltVal = static_cast<float>(value);
        break;
    }
    case VT_R8:
        result.dblVal = n.asReal();
        break;
    case VT_DATE:
        result.date = n.asReal();
        if (!(result.date >= -657434.0 && result.date <= 2958465.99999)) {
            hr = DISP_E_OVERFLOW;
        }
        break;
    case VT_CY:
        if (n.kind == Number::currency) {
            result.cyVal.int64 = n.whole;
        } else {
            // Rounds to four decimals: 1.23456 scales to 12345.6 and is stored as 12346, which is
            // 1.2346.
            double scaled = std::nearbyint(n.asReal() * kCurrencyScale);
            // The bound lies just below 2^63, so the cast fits; the negated test also turns away
            // not-a-number.
            if (!(std::fabs(scaled) < 9.2233720368547e18)) {
                hr = DISP_E_OVERFLOW;
            } else {
                result.cyVal.int64 = static_cast<LONGLONG>(scaled);
            }
        }
        break;
    case VT_BOOL:
        // No rounding takes place, so 0.4 is true although it would convert to the integer 0.
        result.boolVal = n.asReal() != 0.0 || n.whole != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr)) {
        VariantInit(&result);
        return hr;
    }
    result.vt = vt;
    return S_OK;
}

} // namespace

// Target and source may be the same variant, because the result is built in a local first. The
// final assignment passes ownership of any string or array to the target, so the local must not be
// cleared after it.
HRESULT VariantChangeType(VARIANTARG* target, const VARIANTARG* source, USHORT flags, VARTYPE vt) {
    if (!target || !source) {
        return E_INVALIDARG;
    }
    VARIANT result;
    HRESULT hr = convert(*source, flags, vt, result);
    if (FAILED(hr)) {
        return hr;
    }
    // When target is source, clearing it frees the old value only after it was read.
    hr = VariantClear(target);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    *target = result;
    return S_OK;
}
