/*
 * Wraps automation variants and safe arrays in C++ objects that own their contents, turning failed
 * result codes into exceptions. Constructors start from an empty variant and then fill it, so
 * assignment, clearing and destruction can rely on a valid type tag. Copies go through
 * VariantCopy, while moves, Attach and Detach transfer the raw fields and reset the giver with
 * VariantInit, which leaves one owner for each string or array. Most array methods first pass
 * through array(), which refuses a variant that holds no array, and then call the matching
 * SafeArray function.
 */
#include "mfc/oleauto.h"

#include <cstring>
#include <cwchar>
#include <vector>

namespace {

void checkCopy(VARIANT* target, const VARIANT* source) {
    AfxCheckError(VariantCopy(target, source));
}

// Overwrites v without clearing it, so v must own nothing on entry. Null text gives a VT_BSTR with
// a null pointer.
void setText(VARIANT& v, const wchar_t* text, UINT length) {
    v.vt = VT_BSTR;
    v.bstrVal = nullptr;
    if (text) {
        v.bstrVal = SysAllocStringLen(text, length);
        if (!v.bstrVal) {
            // The caller's destructor still runs after the throw, because its delegated
            // constructor has finished; the empty tag leaves it nothing to free.
            v.vt = VT_EMPTY;
            AfxThrowMemoryException();
        }
    }
}

bool arraysEqual(const SAFEARRAY* a, const SAFEARRAY* b);

// Compares without converting, so a VT_I2 of 5 differs from a VT_I4 of 5. It calls arraysEqual for
// arrays, which calls back here for variant and string elements.
bool variantsEqual(const VARIANT& a, const VARIANT& b) {
    if (a.vt != b.vt) {
        return false;
    }
    // Tested before VT_ARRAY because a reference to an array carries both flags, and its union
    // member is then not a SAFEARRAY*. References are equal only when they point to the same
    // place.
    if (a.vt & VT_BYREF) {
        return a.byref == b.byref;
    }
    if (a.vt & VT_ARRAY) {
        return arraysEqual(a.parray, b.parray);
    }
    switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_I1:
    case VT_UI1:
        return a.bVal == b.bVal;
    case VT_I2:
    case VT_UI2:
        return a.iVal == b.iVal;
    case VT_BOOL:
        // Any nonzero value counts as true, so 1 equals VARIANT_TRUE.
        return (a.boolVal != 0) == (b.boolVal != 0);
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        return a.lVal == b.lVal;
    case VT_R4:
        return a.fltVal == b.fltVal;
    case VT_R8:
        return a.dblVal == b.dblVal;
    case VT_DATE:
        return a.date == b.date;
    case VT_CY:
    case VT_I8:
    case VT_UI8:
        return a.llVal == b.llVal;
    case VT_BSTR: {
        UINT n = SysStringLen(a.bstrVal);
        // Comparing by length rather than up to a terminator includes embedded zeros. With length
        // 0 the pointers are never read.
        return n == SysStringLen(b.bstrVal) &&
               (n == 0 || std::wmemcmp(a.bstrVal, b.bstrVal, n) == 0);
    }
    default:
        return false;
    }
}

bool arraysEqual(const SAFEARRAY* a, const SAFEARRAY* b) {
    if (!a || !b) {
        return a == b;
    }
    if (a->vt != b->vt || a->cDims != b->cDims) {
        return false;
    }
    // Multiplies up to the total element count, 6 for 2 by 3. A dimension without elements makes
    // it 0, and the loop is skipped.
    size_t count = 1;
    for (USHORT d = 0; d < a->cDims; ++d) {
        if (a->rgsabound[d].cElements != b->rgsabound[d].cElements ||
            a->rgsabound[d].lLbound != b->rgsabound[d].lLbound) {
            return false;
        }
        count *= a->rgsabound[d].cElements;
    }
    for (size_t i = 0; i < count; ++i) {
        const char* x = static_cast<const char*>(a->pvData) + i * a->cbElements;
        const char* y = static_cast<const char*>(b->pvData) + i * b->cbElements;
        if (a->vt == VT_VARIANT) {
            if (!variantsEqual(*reinterpret_cast<const VARIANT*>(x),
                               *reinterpret_cast<const VARIANT*>(y))) {
                return false;
            }
        } else if (a->vt == VT_BSTR) {
            // These variants only borrow the strings from the arrays. They are plain VARIANTs
            // without a destructor, so nothing is freed when they go out of scope.
            VARIANT sx{};
            VARIANT sy{};
            sx.vt = sy.vt = VT_BSTR;
            std::memcpy(&sx.bstrVal, x, sizeof(BSTR));
            std::memcpy(&sy.bstrVal, y, sizeof(BSTR));
            if (!variantsEqual(sx, sy)) {
                return false;
            }
        } else if (std::memcmp(x, y, a->cbElements) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

COleVariant::COleVariant() : tagVARIANT() {
    VariantInit(this);
}

COleVariant::COleVariant(const VARIANT& source) : COleVariant() {
    checkCopy(this, &source);
}

COleVariant::COleVariant(LPCVARIANT source) : COleVariant() {
    if (source) {
        checkCopy(this, source);
    }
}

COleVariant::COleVariant(const COleVariant& source) : COleVariant() {
    checkCopy(this, &source);
}

// Takes the fields as they are; resetting source stops its destructor from freeing the same string
// or array.
COleVariant::COleVariant(COleVariant&& source) noexcept : tagVARIANT(source) {
    VariantInit(&source);
}

COleVariant::COleVariant(const wchar_t* text, VARTYPE) : COleVariant() {
    setText(*this, text, text ? static_cast<UINT>(std::wcslen(text)) : 0);
}

COleVariant::COleVariant(const CString& text) : COleVariant() {
    // The length comes from the CString, so characters after an embedded zero are kept.
    setText(*this, text.GetString(), static_cast<UINT>(text.GetLength()));
}

COleVariant::COleVariant(BYTE value) : COleVariant() {
    vt = VT_UI1;
    bVal = value;
}

COleVariant::COleVariant(short value, VARTYPE type) : COleVariant() {
    if (type == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        vt = VT_I2;
        iVal = value;
    }
}

COleVariant::COleVariant(long value, VARTYPE type) : COleVariant() {
    if (type == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (type == VT_ERROR) {
        vt = VT_ERROR;
        scode = static_cast<SCODE>(value);
    } else {
        vt = VT_I4;
        lVal = static_cast<LONG>(value);
    }
}

COleVariant::COleVariant(float value) : COleVariant() {
    vt = VT_R4;
    fltVal = value;
}

COleVariant::COleVariant(double value, VARTYPE type) : COleVariant() {
    if (type == VT_DATE) {
        vt = VT_DATE;
        date = value;
    } else {
        vt = VT_R8;
        dblVal = value;
    }
}

COleVariant::~COleVariant() {
    // The result is dropped because a destructor must not throw.
    VariantClear(this);
}

COleVariant& COleVariant::operator=(const VARIANT& source) {
    checkCopy(this, &source);
    return *this;
}

COleVariant& COleVariant::operator=(LPCVARIANT source) {
    if (source) {
        checkCopy(this, source);
    } else {
        Clear();
    }
    return *this;
}

COleVariant& COleVariant::operator=(const COleVariant& source) {
    checkCopy(this, &source);
    return *this;
}

COleVariant& COleVariant::operator=(COleVariant&& source) noexcept {
    // Without this test a self-move would free the value and leave the variant empty.
    if (this != &source) {
        VariantClear(this);
        static_cast<tagVARIANT&>(*this) = source;
        VariantInit(&source);
    }
    return *this;
}

COleVariant& COleVariant::operator=(const wchar_t* text) {
    // The copy is made before the old value is released, so text may point into this variant's own
    // string, and a failed allocation leaves the variant unchanged.
    COleVariant copy(text);
    return *this = std::move(copy);
}

COleVariant& COleVariant::operator=(const CString& text) {
    COleVariant copy(text);
    return *this = std::move(copy);
}

COleVariant& COleVariant::operator=(BYTE value) {
    Clear();
    vt = VT_UI1;
    bVal = value;
    return *this;
}

COleVariant& COleVariant::operator=(short value) {
    // The type is read before the assignment replaces it. The temporary's value is then moved in,
    // which also frees whatever was held.
    VARTYPE type = vt == VT_BOOL ? VT_BOOL : VT_I2;
    return *this = COleVariant(value, type);
}

COleVariant& COleVariant::operator=(long value) {
    VARTYPE type = vt == VT_BOOL || vt == VT_ERROR ? vt : VT_I4;
    return *this = COleVariant(value, type);
}

COleVariant& COleVariant::operator=(float value) {
    Clear();
    vt = VT_R4;
    fltVal = value;
    return *this;
}

COleVariant& COleVariant::operator=(double value) {
    VARTYPE type = vt == VT_DATE ? VT_DATE : VT_R8;
    return *this = COleVariant(value, type);
}

bool COleVariant::operator==(const VARIANT& other) const {
    return variantsEqual(*this, other);
}

bool COleVariant::operator==(LPCVARIANT other) const {
    return other && variantsEqual(*this, *other);
}

void COleVariant::Clear() {
    AfxCheckError(VariantClear(this));
}

void COleVariant::ChangeType(VARTYPE type, LPVARIANT source) {
    if (!source) {
        source = this;
    }
    // Flags of 0 mean that a boolean converted to text becomes "-1" or "0", not "True" or "False".
    AfxCheckError(VariantChangeType(this, source, 0, type));
}

void COleVariant::Attach(VARIANT& source) {
    Clear();
    static_cast<tagVARIANT&>(*this) = source;
    // VariantInit forgets the value without freeing it; VariantClear here would destroy what this
    // variant has just taken over.
    VariantInit(&source);
}

VARIANT COleVariant::Detach() {
    VARIANT result = *this;
    VariantInit(this);
    return result;
}

void COleVariant::SetString(const wchar_t* text, VARTYPE) {
    *this = text;
}

COleSafeArray::COleSafeArray() : tagVARIANT() {
    VariantInit(this);
}

COleSafeArray::COleSafeArray(const SAFEARRAY& source, VARTYPE type) : COleSafeArray() {
    SAFEARRAY* copy = nullptr;
    AfxCheckError(SafeArrayCopy(&source, &copy));
    // A type of 0 means the array's own element type. The tag is set only after the copy has
    // succeeded, so a throw above leaves an empty variant.
    vt = static_cast<VARTYPE>(VT_ARRAY | (type ? type : source.vt));
    parray = copy;
}

COleSafeArray::COleSafeArray(const VARIANT& source) : COleSafeArray() {
    *this = source;
}

COleSafeArray::COleSafeArray(const COleSafeArray& source) : COleSafeArray() {
    *this = source;
}

COleSafeArray::~COleSafeArray() {
    VariantClear(this);
}

COleSafeArray& COleSafeArray::operator=(const COleSafeArray& source) {
    checkCopy(this, &source);
    return *this;
}

COleSafeArray& COleSafeArray::operator=(const VARIANT& source) {
    // An empty source is allowed and empties this object. The test comes before the copy, so a
    // refused source leaves the current array in place.
    if (!(source.vt & VT_ARRAY) && source.vt != VT_EMPTY) {
        AfxThrowOleException(DISP_E_TYPEMISMATCH);
    }
    checkCopy(this, &source);
    return *this;
}

void COleSafeArray::Clear() {
    AfxCheckError(VariantClear(this));
}

void COleSafeArray::Attach(VARIANT& source) {
    // Unlike assignment, this refuses an empty source. If Clear throws, source still owns its
    // array.
    if (!(source.vt & VT_ARRAY)) {
        AfxThrowOleException(DISP_E_TYPEMISMATCH);
    }
    Clear();
    static_cast<tagVARIANT&>(*this) = source;
    VariantInit(&source);
}

VARIANT COleSafeArray::Detach() {
    VARIANT result = *this;
    VariantInit(this);
    return result;
}

void COleSafeArray::Create(VARTYPE type, DWORD dims, const DWORD* elements) {
    // Checking dims first keeps the loop inside the fixed bounds array. Each lower bound is set to
    // 0.
    if (!elements || dims == 0 || dims > kSafeArrayMaxDims) {
        AfxThrowInvalidArgException();
    }
    SAFEARRAYBOUND bounds[kSafeArrayMaxDims];
    for (DWORD d = 0; d < dims; ++d) {
        bounds[d] = SAFEARRAYBOUND{elements[d], 0};
    }
    Create(type, dims, bounds);
}

void COleSafeArray::Create(VARTYPE type, DWORD dims, const SAFEARRAYBOUND* bounds) {
    // The new array is made before the old one is cleared, so a failed creation keeps the current
    // contents.
    SAFEARRAY* created = SafeArrayCreate(type, dims, bounds);
    if (!created) {
        AfxThrowOleException(E_INVALIDARG);
    }
    try {
        Clear();
    } catch (...) {
        // Until parray is set nothing owns the new array, so it has to be destroyed here before
        // the exception goes on.
        SafeArrayDestroy(created);
        throw;
    }
    vt = static_cast<VARTYPE>(VT_ARRAY | type);
    parray = created;
}

void COleSafeArray::CreateOneDim(VARTYPE type, DWORD elements, const void* source,
                                 long lowerBound) {
    SAFEARRAYBOUND bound{elements, static_cast<LONG>(lowerBound)};
    Create(type, 1, &bound);
    if (!source) {
        return;
    }
    UINT size = parray->cbElements;
    for (DWORD i = 0; i < elements; ++i) {
        // Indices start at the lower bound: with lowerBound 5, the third value goes to index 7.
        LONG index = static_cast<LONG>(lowerBound + i);
        const char* from = static_cast<const char*>(source) + static_cast<size_t>(i) * size;
        void* value = const_cast<char*>(from);
        // A string element is passed as the BSTR itself, so the pointer is loaded from the source
        // slot; other types pass the slot's address.
        if (type == VT_BSTR) {
            std::memcpy(&value, from, sizeof(BSTR));
        }
        // The element is copied, so the caller keeps its own strings. A failure midway throws with
        // the array created and the earlier elements filled.
        AfxCheckError(SafeArrayPutElement(parray, &index, value));
    }
}

// Throws instead of returning null, so callers may use the result unchecked.
SAFEARRAY* COleSafeArray::array() const {
    if (!(vt & VT_ARRAY) || !parray) {
        AfxThrowInvalidArgException();
    }
    return parray;
}

DWORD COleSafeArray::GetOneDimSize() const {
    SAFEARRAY* a = array();
    if (a->cDims != 1) {
        AfxThrowInvalidArgException();
    }
    return a->rgsabound[0].cElements;
}

void COleSafeArray::ResizeOneDim(DWORD elements) {
    SAFEARRAY* a = array();
    if (a->cDims != 1) {
        AfxThrowInvalidArgException();
    }
    // Passes the old lower bound on, so the remaining elements keep their indices.
    SAFEARRAYBOUND bound{elements, a->rgsabound[0].lLbound};
    AfxCheckError(SafeArrayRedim(a, &bound));
}

DWORD COleSafeArray::GetDim() const {
    return SafeArrayGetDim(array());
}

UINT COleSafeArray::GetElemSize() const {
    return SafeArrayGetElemsize(array());
}

void COleSafeArray::GetLBound(DWORD dim, LONG* bound) const {
    AfxCheckError(SafeArrayGetLBound(array(), dim, bound));
}

void COleSafeArray::GetUBound(DWORD dim, LONG* bound) const {
    AfxCheckError(SafeArrayGetUBound(array(), dim, bound));
}

void COleSafeArray::GetLBound(DWORD dim, long* bound) const {
    // LONG and long are distinct types here, so the value goes through a LONG. A null bound is
    // ignored only after dim has been checked.
    LONG value = 0;
    GetLBound(dim, &value);
    if (bound) {
        *bound = value;
    }
}

void COleSafeArray::GetUBound(DWORD dim, long* bound) const {
    LONG value = 0;
    GetUBound(dim, &value);
    if (bound) {
        *bound = value;
    }
}

void COleSafeArray::GetElement(const LONG* indices, void* value) const {
    AfxCheckError(SafeArrayGetElement(array(), indices, value));
}

void COleSafeArray::PutElement(const LONG* indices, void* value) {
    AfxCheckError(SafeArrayPutElement(array(), indices, value));
}

namespace {

// Reads one index per dimension, so the caller must supply at least cDims of them.
std::vector<LONG> narrowIndices(const SAFEARRAY* array, const long* indices) {
    if (!indices) {
        AfxThrowInvalidArgException();
    }
    std::vector<LONG> result(array->cDims);
    for (USHORT d = 0; d < array->cDims; ++d) {
        result[d] = static_cast<LONG>(indices[d]);
        // Refuses an index that does not survive the narrowing. With a 32-bit LONG, 4294967297
        // would become 1 and silently address another element.
        if (result[d] != indices[d]) {
            AfxThrowOleException(DISP_E_BADINDEX);
        }
    }
    return result;
}

} // namespace

void COleSafeArray::GetElement(const long* indices, void* value) const {
    // The temporary vector lives until the whole call ends, so the pointer stays valid inside the
    // LONG overload.
    GetElement(narrowIndices(array(), indices).data(), value);
}

void COleSafeArray::PutElement(const long* indices, void* value) {
    PutElement(narrowIndices(array(), indices).data(), value);
}

// Locks the array, so each successful call needs a matching UnaccessData, and the pointer should
// not be used after that.
void COleSafeArray::AccessData(void** data) {
    AfxCheckError(SafeArrayAccessData(array(), data));
}

void COleSafeArray::UnaccessData() {
    AfxCheckError(SafeArrayUnaccessData(array()));
}
