// Stands in for the automation types: VARIANT, BSTR, SAFEARRAY, their functions, and MFC's
// COleVariant and COleSafeArray wrappers. A BSTR is length-prefixed as on Windows, so it may
// hold zeros and SysStringLen is exact. A variant owns its string or array: clearing frees
// them and copying copies them deeply.
#pragma once

#include "mfc/afxexcept.h"
#include "mfc/afxstr.h"
#include "mfc/afxtypes.h"

typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
typedef double DATE;
typedef wchar_t OLECHAR;
typedef const wchar_t* LPCOLESTR;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_NULL = 1;
constexpr VARTYPE VT_I2 = 2;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_R4 = 4;
constexpr VARTYPE VT_R8 = 5;
constexpr VARTYPE VT_CY = 6;
constexpr VARTYPE VT_DATE = 7;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_ERROR = 10;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_VARIANT = 12;
constexpr VARTYPE VT_DECIMAL = 14;
constexpr VARTYPE VT_I1 = 16;
constexpr VARTYPE VT_UI1 = 17;
constexpr VARTYPE VT_UI2 = 18;
constexpr VARTYPE VT_UI4 = 19;
constexpr VARTYPE VT_I8 = 20;
constexpr VARTYPE VT_UI8 = 21;
constexpr VARTYPE VT_INT = 22;
constexpr VARTYPE VT_UINT = 23;
constexpr VARTYPE VT_ARRAY = 0x2000;
constexpr VARTYPE VT_BYREF = 0x4000;
constexpr VARTYPE VT_TYPEMASK = 0x0fff;

// VariantChangeType flag: booleans become "True" / "False" instead of "-1" / "0".
constexpr USHORT VARIANT_ALPHABOOL = 0x02;

// Currency: a 64-bit integer of ten-thousandths.
union CY {
    LONGLONG int64;
};

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

constexpr USHORT kSafeArrayMaxDims = 8;

// Bounds are kept in the order of the dimensions: rgsabound[0] is dimension 1.
struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    VARTYPE vt;
    SAFEARRAYBOUND rgsabound[kSafeArrayMaxDims];
};
typedef SAFEARRAY* LPSAFEARRAY;

struct tagVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        SAFEARRAY* parray;
        tagVARIANT* pvarVal;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        void* byref;
    };
};
typedef tagVARIANT VARIANT;
typedef tagVARIANT VARIANTARG;
typedef VARIANT* LPVARIANT;
typedef const VARIANT* LPCVARIANT;

// Strings.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Replaces *target with a copy of text; false when out of memory.
BOOL SysReAllocString(BSTR* target, const OLECHAR* text);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

// Variants.
void VariantInit(VARIANTARG* value);
HRESULT VariantClear(VARIANTARG* value);
HRESULT VariantCopy(VARIANTARG* target, const VARIANTARG* source);
// The conversions between empty, null, numbers, currency, dates, booleans and strings.
// target may be source. Fails with DISP_E_TYPEMISMATCH (null to a value, text that is not a
// number, arrays) or DISP_E_OVERFLOW (out of the target's range); target is then unchanged.
HRESULT VariantChangeType(VARIANTARG* target, const VARIANTARG* source, USHORT flags, VARTYPE vt);

// Dates: days since 30 December 1899, the fraction being the time of day.
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
INT SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date);
INT VariantTimeToSystemTime(DATE date, SYSTEMTIME* time);
// "M/D/YYYY h:mm:ss AM"; the date alone when there is no time, the time alone on day 0.
CString qvDateToText(DATE date);
// Reads what qvDateToText writes, and "YYYY-MM-DD[ HH:MM[:SS]]".
bool qvTextToDate(const wchar_t* text, DATE& date);

// Safe arrays of VT_I1..VT_UINT, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BSTR, VT_BOOL, VT_ERROR and
// VT_VARIANT. Elements start zeroed (empty variants, null strings).
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
HRESULT SafeArrayDestroy(SAFEARRAY* array);
HRESULT SafeArrayCopy(const SAFEARRAY* source, SAFEARRAY** copy);
// Changes the element count of the last dimension, keeping the elements that remain.
HRESULT SafeArrayRedim(SAFEARRAY* array, const SAFEARRAYBOUND* lastDimension);
UINT SafeArrayGetDim(const SAFEARRAY* array);
UINT SafeArrayGetElemsize(const SAFEARRAY* array);
HRESULT SafeArrayGetVartype(const SAFEARRAY* array, VARTYPE* vt);
HRESULT SafeArrayGetLBound(const SAFEARRAY* array, UINT dim, LONG* bound);
HRESULT SafeArrayGetUBound(const SAFEARRAY* array, UINT dim, LONG* bound);
// As on Windows, a string element travels as the BSTR itself and a variant as a VARIANT*;
// every other element as a pointer to its value. Both copy.
HRESULT SafeArrayGetElement(const SAFEARRAY* array, const LONG* indices, void* value);
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, void* value);
HRESULT SafeArrayLock(SAFEARRAY* array);
HRESULT SafeArrayUnlock(SAFEARRAY* array);
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);

// MFC's owning variant. Failures of ChangeType throw COleException (CMemoryException when
// memory runs out).
class COleVariant : public tagVARIANT {
public:
    COleVariant();
    COleVariant(const VARIANT& source);
    COleVariant(LPCVARIANT source);
    COleVariant(const COleVariant& source);
    COleVariant(COleVariant&& source) noexcept;
    COleVariant(const wchar_t* text, VARTYPE vt = VT_BSTR);
    COleVariant(const CString& text);
    COleVariant(BYTE value);
    // vt VT_BOOL makes a boolean: any value but 0 is true.
    COleVariant(short value, VARTYPE vt = VT_I2);
    // vt VT_BOOL makes a boolean, VT_ERROR an error code.
    COleVariant(long value, VARTYPE vt = VT_I4);
    COleVariant(int value, VARTYPE vt = VT_I4) : COleVariant(static_cast<long>(value), vt) {}
    COleVariant(float value);
    // vt VT_DATE makes a date.
    COleVariant(double value, VARTYPE vt = VT_R8);
    ~COleVariant();

    COleVariant& operator=(const VARIANT& source);
    COleVariant& operator=(LPCVARIANT source);
    COleVariant& operator=(const COleVariant& source);
    COleVariant& operator=(COleVariant&& source) noexcept;
    COleVariant& operator=(const wchar_t* text);
    COleVariant& operator=(const CString& text);
    COleVariant& operator=(BYTE value);
    // A boolean variant stays boolean; anything else becomes VT_I2.
    COleVariant& operator=(short value);
    // A boolean or error variant keeps its type; anything else becomes VT_I4.
    COleVariant& operator=(long value);
    COleVariant& operator=(int value) { return *this = static_cast<long>(value); }
    COleVariant& operator=(float value);
    // A date stays a date; anything else becomes VT_R8.
    COleVariant& operator=(double value);

    // Same type and same value; strings by their characters.
    bool operator==(const VARIANT& other) const;
    bool operator==(LPCVARIANT other) const;
    bool operator==(const COleVariant& other) const {
        return *this == static_cast<const VARIANT&>(other);
    }

    void Clear();
    // Converts source (this variant when null) to vt, in place.
    void ChangeType(VARTYPE vt, LPVARIANT source = nullptr);
    // Takes over source's value; source is left empty.
    void Attach(VARIANT& source);
    // Hands the value to the caller, who must clear it; this variant is left empty.
    VARIANT Detach();
    void SetString(const wchar_t* text, VARTYPE vt = VT_BSTR);

    operator LPVARIANT() { return this; }
    operator LPCVARIANT() const { return this; }
};

// MFC's owning safe-array variant. Failures throw COleException / CMemoryException.
class COleSafeArray : public tagVARIANT {
public:
    COleSafeArray();
    COleSafeArray(const SAFEARRAY& source, VARTYPE vt);
    COleSafeArray(const VARIANT& source);
    COleSafeArray(const COleSafeArray& source);
    ~COleSafeArray();

    COleSafeArray& operator=(const COleSafeArray& source);
    COleSafeArray& operator=(const VARIANT& source);

    void Clear();
    void Destroy() { Clear(); }
    void Attach(VARIANT& source);
    VARIANT Detach();

    void Create(VARTYPE vt, DWORD dims, const DWORD* elements);
    void Create(VARTYPE vt, DWORD dims, const SAFEARRAYBOUND* bounds);
    // source, when given, holds elements values of the element type to copy in.
    void CreateOneDim(VARTYPE vt, DWORD elements, const void* source = nullptr,
                      long lowerBound = 0);
    DWORD GetOneDimSize() const;
    void ResizeOneDim(DWORD elements);
    DWORD GetDim() const;
    UINT GetElemSize() const;
    void GetLBound(DWORD dim, long* bound) const;
    void GetUBound(DWORD dim, long* bound) const;
    void GetLBound(DWORD dim, LONG* bound) const;
    void GetUBound(DWORD dim, LONG* bound) const;
    void GetElement(const long* indices, void* value) const;
    void PutElement(const long* indices, void* value);
    void GetElement(const LONG* indices, void* value) const;
    void PutElement(const LONG* indices, void* value);
    void AccessData(void** data);
    void UnaccessData();

    operator LPVARIANT() { return this; }
    operator LPCVARIANT() const { return this; }

private:
    SAFEARRAY* array() const;
};
