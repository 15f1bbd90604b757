/*
 * Converts values between COM variants and SQLite storage, guided by the type of the column.
 * toVariant serves reading and toStorage writing, where ranges, text size and rounding are
 * enforced. keyValue converts without a column, so the variant's own type decides the result.
 * defaultValue lets SQLite evaluate a column's default term. Text and numbers cross through
 * parseNumber and numberText, which keeps both directions in step.
 */
#include "dao/daoengine.h"

#include <cmath>
#include <cstring>
#include <cwctype>

namespace daoengine {
namespace {

using daosql::Value;
using jettypes::Column;

// A VT_CY holds whole ten-thousandths: 12.5 is the integer 125000.
constexpr double kCurrencyScale = 10000.0;

std::wstring upper(std::wstring s) {
    for (wchar_t& c : s) {
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    }
    return s;
}

// Accepts text that is a number from start to end. wcstod skips leading blanks itself but stops at
// trailing ones, so those are trimmed first: "12 " gives 12. For "12x" the result is false
// although out has been set to 12, so callers must go by the return value.
bool parseNumber(const std::wstring& text, double& out) {
    std::wstring t = text;
    while (!t.empty() && std::iswspace(static_cast<wint_t>(t.back()))) {
        t.pop_back();
    }
    if (t.empty()) {
        return false;
    }
    wchar_t* end = nullptr;
    out = std::wcstod(t.c_str(), &end);
    return end && *end == L'\0';
}

// Whole numbers below 1e15 in size are written as plain integers, 3.0 as "3"; the rest get up to
// 15 significant digits, 0.1 as "0.1".
std::wstring numberText(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        return std::to_wstring(static_cast<long long>(v));
    }
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%.15g", v);
    return buffer;
}

// A numeric variant's value; false for strings, nulls and the like.
bool numericValue(const VARIANT& v, double& out) {
    switch (v.vt) {
    case VT_I2:
        out = v.iVal;
        return true;
    case VT_I4:
        out = v.lVal;
        return true;
    case VT_R4:
        out = v.fltVal;
        return true;
    case VT_R8:
    case VT_DATE:
        out = v.dblVal;
        return true;
    case VT_CY:
        out = static_cast<double>(v.cyVal.int64) / kCurrencyScale;
        return true;
    case VT_BOOL:
        // True is -1, as in VARIANT_TRUE and in the value toStorage writes for Boolean columns.
        out = v.boolVal ? -1.0 : 0.0;
        return true;
    case VT_I1:
        out = v.cVal;
        return true;
    case VT_UI1:
        out = v.bVal;
        return true;
    case VT_UI2:
        out = v.uiVal;
        return true;
    case VT_UI4:
        out = v.ulVal;
        return true;
    case VT_I8:
        out = static_cast<double>(v.llVal);
        return true;
    case VT_UI8:
        out = static_cast<double>(v.ullVal);
        return true;
    case VT_INT:
        out = v.intVal;
        return true;
    case VT_UINT:
        out = v.uintVal;
        return true;
    default:
        return false;
    }
}

std::wstring bstrText(BSTR b) {
    // A null BSTR means an empty string. Taking the length from SysStringLen keeps embedded null
    // characters.
    return b ? std::wstring(b, SysStringLen(b)) : std::wstring();
}

// Rounds first and tests the range afterwards, so for a Byte column 255.4 becomes 255 and passes
// while 255.5 becomes 256 and fails. Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
Value integerIn(double v, double low, double high) {
    double rounded = std::nearbyint(v); // Jet rounds half to even
    if (rounded < low || rounded > high) {
        fail(daoerr::kConversionError);
    }
    return Value::ofInteger(static_cast<int64_t>(rounded));
}

COleVariant bytesVariant(const std::vector<unsigned char>& bytes) {
    COleVariant v;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    if (!bytes.empty()) {
        std::memcpy(data, bytes.data(), bytes.size());
    }
    SafeArrayUnaccessData(array);
    // From here the variant holds the array; type and pointer have to be set together.
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = array;
    return v;
}

} // namespace

// The stored kind need not match the column, since SQLite allows text in a number column. Null and
// blob values are settled first, whatever the column; the column's type decides the rest.
COleVariant toVariant(const Value& value, const Column& column) {
    COleVariant v;
    if (value.isNull()) {
        v.vt = VT_NULL;
        return v;
    }
    if (value.kind == Value::Kind::Blob) {
        return bytesVariant(value.blob);
    }
    double number =
        value.kind == Value::Kind::Integer ? static_cast<double>(value.integer) : value.real;
    const bool textual = column.textual();
    // parseNumber runs just for text found in a column that is not textual, and puts its result in
    // number. If it cannot be read as a number, the text is handed out as a string instead of
    // failing the read.
    bool numeric = textual || value.kind != Value::Kind::Text || parseNumber(value.text, number);
    if (textual || !numeric) {
        // Needs a name of its own because text below is a reference and may refer to it.
        const std::wstring asText = value.kind == Value::Kind::Text ? L"" : numberText(number);
        const std::wstring& text = value.kind == Value::Kind::Text ? value.text : asText;
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
        return v;
    }
    switch (column.type) {
    case jettypes::kBoolean:
        v.vt = VT_BOOL;
        v.boolVal = number != 0.0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case jettypes::kByte:
        v.vt = VT_UI1;
        v.bVal = static_cast<BYTE>(number);
        break;
    case jettypes::kInteger:
        v.vt = VT_I2;
        v.iVal = static_cast<SHORT>(number);
        break;
    case jettypes::kLong:
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(value.kind == Value::Kind::Integer ? value.integer : number);
        break;
    case jettypes::kSingle:
        v.vt = VT_R4;
        v.fltVal = static_cast<float>(number);
        break;
    case jettypes::kCurrency:
        v.vt = VT_CY;
        // Rounding matters because the product can fall just beside the whole number that was
        // meant; 12.3456 has to come out as 123456.
        v.cyVal.int64 = std::llround(number * kCurrencyScale);
        break;
    case jettypes::kDate:
        v.vt = VT_DATE;
        v.date = number;
        break;
    default:
        v.vt = VT_R8;
        v.dblVal = number;
        break;
    }
    return v;
}

// Checks run from the variant's type to the column's: nulls and byte arrays leave early, textual
// columns take their own branch, and what remains is reduced to one double for the switch at the
// end.
Value toStorage(const VARIANT& v, const Column& column) {
    if (v.vt == VT_NULL || v.vt == VT_EMPTY) {
        return Value::null();
    }
    if (v.vt == (VT_ARRAY | VT_UI1)) {
        if (column.type != jettypes::kBinary && column.type != jettypes::kLongBinary) {
            fail(daoerr::kConversionError);
        }
        Value out;
        out.kind = Value::Kind::Blob;
        void* data = nullptr;
        SafeArrayAccessData(v.parray, &data);
        const auto* bytes = static_cast<const unsigned char*>(data);
        // The length comes from the first dimension's element count; the bytes are copied before
        // the array is released.
        out.blob.assign(bytes, bytes + v.parray->rgsabound[0].cElements);
        SafeArrayUnaccessData(v.parray);
        return out;
    }
    double number = 0.0;
    bool numeric = numericValue(v, number);
    std::wstring text;
    if (v.vt == VT_BSTR) {
        text = bstrText(v.bstrVal);
    } else if (!numeric) {
        fail(daoerr::kConversionError);
    }
    if (column.textual()) {
        // Booleans and dates are picked out before the general number case, which would write True
        // as "-1" and a date as its day number.
        if (v.vt == VT_BOOL) {
            text = v.boolVal ? L"True" : L"False";
        } else if (v.vt == VT_DATE) {
            text = qvDateToText(v.date).GetString();
        } else if (v.vt != VT_BSTR) {
            text = numberText(number);
        }
        // The limit holds for kText alone, is counted in wchar_t units, and refuses longer text
        // rather than cutting it.
        if (column.type == jettypes::kText && static_cast<long>(text.size()) > column.size) {
            fail(daoerr::kFieldTooSmall);
        }
        return Value::ofText(text);
    }
    if (v.vt == VT_BSTR) {
        std::wstring word = upper(text);
        if (column.type == jettypes::kBoolean &&
            (word == L"TRUE" || word == L"YES" || word == L"ON")) {
            number = -1.0;
        } else if (column.type == jettypes::kBoolean &&
                   (word == L"FALSE" || word == L"NO" || word == L"OFF")) {
            number = 0.0;
        } else if (column.type == jettypes::kDate) {
            DATE date = 0.0;
            // A date is tried first as date text and then as a plain number, so a day number given
            // as a string is accepted too.
            if (!qvTextToDate(text.c_str(), date) && !parseNumber(text, date)) {
                fail(daoerr::kConversionError);
            }
            number = date;
        } else if (!parseNumber(text, number)) {
            fail(daoerr::kConversionError);
        }
    }
    switch (column.type) {
    case jettypes::kBoolean:
        return Value::ofInteger(number != 0.0 ? -1 : 0);
    case jettypes::kByte:
        return integerIn(number, 0, 255);
    case jettypes::kInteger:
        return integerIn(number, -32768, 32767);
    case jettypes::kLong:
        return integerIn(number, -2147483648.0, 2147483647.0);
    case jettypes::kCurrency:
        // Keeps four decimals: 1.23456 scales to 12345.6, rounds to 12346 and is stored as 1.2346.
        return Value::ofReal(std::nearbyint(number * kCurrencyScale) / kCurrencyScale);
    case jettypes::kSingle:
        // Narrowing to float first stores the value at the precision the column can give back.
        return Value::ofReal(static_cast<float>(number));
    // Binary columns take byte arrays, handled above, or null; a number arriving here is refused.
    case jettypes::kBinary:
    case jettypes::kLongBinary:
        fail(daoerr::kConversionError);
    default:
        return Value::ofReal(number);
    }
}

// With no column to go by, a string stays text even if it looks like a number, floating, date and
// currency types become reals, and the remaining numeric types become integers. A Boolean true
// gives -1, matching what toStorage writes.
Value keyValue(const VARIANT& v) {
    if (v.vt == VT_NULL || v.vt == VT_EMPTY) {
        return Value::null();
    }
    if (v.vt == VT_BSTR) {
        return Value::ofText(bstrText(v.bstrVal));
    }
    double number = 0.0;
    if (!numericValue(v, number)) {
        fail(daoerr::kConversionError);
    }
    if (v.vt == VT_R4 || v.vt == VT_R8 || v.vt == VT_DATE || v.vt == VT_CY) {
        return Value::ofReal(number);
    }
    return Value::ofInteger(static_cast<int64_t>(number));
}

Value defaultValue(daosql::Connection& c, const Column& column) {
    // A counter gets its number from SQLite at insert, so it has no default to show.
    if (column.defaultValue.empty() || column.counter()) {
        return Value::null();
    }
    // the stored term is SQLite's; evaluate it as an insert would
    std::string declaration = jettypes::declaration(column);
    auto at = declaration.find(" DEFAULT ");
    if (at == std::string::npos) {
        return Value::null();
    }
    // The 9 is the length of " DEFAULT " with both its spaces, so term starts at the default
    // itself.
    std::string term = declaration.substr(at + 9);
    // The collation belongs to the column and not to the value: "5 COLLATE NOCASE" is cut to "5".
    // The search runs from the end to find the last one.
    auto collate = term.rfind(" COLLATE NOCASE");
    if (collate != std::string::npos) {
        term = term.substr(0, collate);
    }
    daosql::Statement s(c, "SELECT " + term);
    s.step();
    Value v = s.column(0);
    // A numeric default on a textual column comes back from SELECT as a number, while an insert
    // would store it as text, so 5 is turned into "5" here.
    if (column.textual() && v.kind != Value::Kind::Text && !v.isNull()) {
        return Value::ofText(
            numberText(v.kind == Value::Kind::Integer ? static_cast<double>(v.integer) : v.real));
    }
    return v;
}

} // namespace daoengine
