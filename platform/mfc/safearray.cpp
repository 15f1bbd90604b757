/*
 * Implements typed, multi-dimensional arrays of automation values, each held in one zero-filled
 * block, with strings and variants copied deeply on the way in and out. Both creation calls and
 * SafeArrayCopy go through createArray; element access goes through offsetOf and elementAt, while
 * copyIn and releaseElements manage what the elements own. A lock count ties the calls together:
 * SafeArrayLock and SafeArrayAccessData raise it, SafeArrayUnlock and SafeArrayUnaccessData lower
 * it, and SafeArrayRedim and SafeArrayDestroy refuse to run until it is back at zero.
 */
#include "mfc/oleauto.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// A result of 0 marks a type these arrays do not hold, and createArray refuses it. A type added
// here that owns memory also needs a branch in copyIn and releaseElements.
UINT elementSize(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_UI8:
        return 8;
    case VT_BSTR:
        return sizeof(BSTR);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

// A single empty dimension makes the product, and so the whole array, 0 elements.
size_t elementCount(const SAFEARRAY* array) {
    size_t count = 1;
    for (USHORT d = 0; d < array->cDims; ++d) {
        count *= array->rgsabound[d].cElements;
    }
    return count;
}

// Elements in order with dimension 1 varying fastest, so the last dimension can be resized
// in place.
HRESULT offsetOf(const SAFEARRAY* array, const LONG* indices, size_t& offset) {
    if (!array || !indices) {
        return E_INVALIDARG;
    }
    // The stride is how many elements one step in the current dimension skips. With 3 elements
    // from 1 and 2 elements from 0, indices {2, 1} give (2 - 1) * 1 + (1 - 0) * 3 = 4.
    size_t stride = 1;
    offset = 0;
    for (USHORT d = 0; d < array->cDims; ++d) {
        const SAFEARRAYBOUND& bound = array->rgsabound[d];
        // Widened because a 32-bit difference could overflow: 2000000000 minus a lower bound of
        // -2000000000 is 4000000000. An empty dimension rejects every index.
        long long index = static_cast<long long>(indices[d]) - bound.lLbound;
        if (index < 0 || index >= static_cast<long long>(bound.cElements)) {
            return DISP_E_BADINDEX;
        }
        offset += static_cast<size_t>(index) * stride;
        stride *= bound.cElements;
    }
    return S_OK;
}

void* elementAt(const SAFEARRAY* array, size_t offset) {
    return static_cast<char*>(array->pvData) + offset * array->cbElements;
}

// Frees what the elements from first up to, but not including, end own. Freed string slots keep
// their old pointers, so the caller must overwrite or drop them.
void releaseElements(SAFEARRAY* array, size_t first, size_t end) {
    for (size_t i = first; i < end; ++i) {
        void* element = elementAt(array, i);
        if (array->vt == VT_BSTR) {
            SysFreeString(*static_cast<BSTR*>(element));
        } else if (array->vt == VT_VARIANT) {
            VariantClear(static_cast<VARIANT*>(element));
        }
    }
}

// Copies one element from a value in the caller's form into an element's storage, which
// holds nothing that needs freeing.
HRESULT copyIn(const SAFEARRAY* array, void* element, const void* value) {
    // For strings, value is the BSTR itself, not the address of one. Taking the length from
    // SysStringLen keeps embedded zero characters; a null string is stored as null and is no
    // error.
    if (array->vt == VT_BSTR) {
        BSTR text = const_cast<BSTR>(static_cast<const wchar_t*>(value));
        BSTR copy = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
        if (text && !copy) {
            return E_OUTOFMEMORY;
        }
        *static_cast<BSTR*>(element) = copy;
        return S_OK;
    }
    if (array->vt == VT_VARIANT) {
        // VariantCopy clears its destination before writing, so raw storage must first become a
        // valid empty variant.
        VariantInit(static_cast<VARIANT*>(element));
        return VariantCopy(static_cast<VARIANT*>(element), static_cast<const VARIANT*>(value));
    }
    std::memcpy(element, value, array->cbElements);
    return S_OK;
}

SAFEARRAY* createArray(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds) {
    UINT size = elementSize(vt);
    if (size == 0 || dims == 0 || dims > kSafeArrayMaxDims || !bounds) {
        return nullptr;
    }
    size_t count = 1;
    for (UINT d = 0; d < dims; ++d) {
        // Dividing tests whether count * cElements * size fits in size_t without the test itself
        // overflowing. Zero is skipped because it cannot be a divisor.
        if (bounds[d].cElements != 0 &&
            count > std::numeric_limits<size_t>::max() / size / bounds[d].cElements) {
            return nullptr;
        }
        count *= bounds[d].cElements;
    }
    auto* array = new (std::nothrow) SAFEARRAY{};
    if (!array) {
        return nullptr;
    }
    // Zeroed storage gives untouched elements a valid state: a null BSTR or, as VT_EMPTY is 0, an
    // empty VARIANT. An array without elements still gets room for one, so a null pointer here
    // means only that allocation failed.
    array->pvData = std::calloc(count == 0 ? 1 : count, size);
    if (!array->pvData) {
        delete array;
        return nullptr;
    }
    array->cDims = static_cast<USHORT>(dims);
    array->cbElements = size;
    array->vt = vt;
    for (UINT d = 0; d < dims; ++d) {
        array->rgsabound[d] = bounds[d];
    }
    return array;
}

} // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds) {
    return createArray(vt, dims, bounds);
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
    SAFEARRAYBOUND bound{elements, lowerBound};
    return createArray(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (!array) {
        return S_OK;
    }
    if (array->cLocks > 0) {
        return DISP_E_ARRAYISLOCKED;
    }
    // The elements must go before the block, which holds the only pointers to their strings and
    // variants.
    releaseElements(array, 0, elementCount(array));
    std::free(array->pvData);
    delete array;
    return S_OK;
}

HRESULT SafeArrayCopy(const SAFEARRAY* source, SAFEARRAY** copy) {
    if (!source || !copy) {
        return E_INVALIDARG;
    }
    *copy = nullptr;
    SAFEARRAY* target = createArray(source->vt, source->cDims, source->rgsabound);
    if (!target) {
        return E_OUTOFMEMORY;
    }
    size_t count = elementCount(source);
    for (size_t i = 0; i < count; ++i) {
        const void* from = elementAt(source, i);
        // copyIn expects the string itself, so a BSTR slot is dereferenced; other types are passed
        // by address.
        const void* value = source->vt == VT_BSTR ? *static_cast<const BSTR*>(from) : from;
        HRESULT hr = copyIn(target, elementAt(target, i), value);
        if (FAILED(hr)) {
            SafeArrayDestroy(target); // elements not reached yet are still zero
            return hr;
        }
    }
    *copy = target;
    return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* array, const SAFEARRAYBOUND* lastDimension) {
    if (!array || !lastDimension) {
        return E_INVALIDARG;
    }
    if (array->cLocks > 0) {
        return DISP_E_ARRAYISLOCKED;
    }
    // The last dimension varies slowest, so resizing it leaves the kept elements at their offsets.
    // Growing 2 by 3 to 2 by 4 raises the count from 6 to 8 and zeroes elements 6 and 7.
    SAFEARRAYBOUND& last = array->rgsabound[array->cDims - 1];
    size_t sliceSize = 1;
    for (USHORT d = 0; d + 1 < array->cDims; ++d) {
        sliceSize *= array->rgsabound[d].cElements;
    }
    size_t oldCount = elementCount(array);
    size_t newCount = sliceSize * lastDimension->cElements;
    if (newCount > oldCount) {
        // A failed growth leaves the old block and bounds untouched, because both are replaced
        // only after success.
        void* data = std::realloc(array->pvData, newCount * array->cbElements);
        if (!data) {
            return E_OUTOFMEMORY;
        }
        array->pvData = data;
        std::memset(elementAt(array, oldCount), 0, (newCount - oldCount) * array->cbElements);
    } else {
        // Elements being cut off are released while still in the block, since realloc would
        // discard their pointers. With equal counts the range is empty.
        releaseElements(array, newCount, oldCount);
        // A shrink that cannot be given back keeps the larger block.
        if (void* data =
                std::realloc(array->pvData, (newCount == 0 ? 1 : newCount) * array->cbElements)) {
            array->pvData = data;
        }
    }
    last = *lastDimension;
    return S_OK;
}

UINT SafeArrayGetDim(const SAFEARRAY* array) {
    return array ? array->cDims : 0;
}
UINT SafeArrayGetElemsize(const SAFEARRAY* array) {
    return array ? array->cbElements : 0;
}

HRESULT SafeArrayGetVartype(const SAFEARRAY* array, VARTYPE* vt) {
    if (!array || !vt) {
        return E_INVALIDARG;
    }
    *vt = array->vt;
    return S_OK;
}

HRESULT SafeArrayGetLBound(const SAFEARRAY* array, UINT dim, LONG* bound) {
    if (!array || !bound) {
        return E_INVALIDARG;
    }
    // Dimensions are numbered from 1 in the call but from 0 in rgsabound.
    if (dim < 1 || dim > array->cDims) {
        return DISP_E_BADINDEX;
    }
    *bound = array->rgsabound[dim - 1].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(const SAFEARRAY* array, UINT dim, LONG* bound) {
    if (!array || !bound) {
        return E_INVALIDARG;
    }
    if (dim < 1 || dim > array->cDims) {
        return DISP_E_BADINDEX;
    }
    // The upper bound is inclusive: 3 elements from 1 give 3. An empty dimension gives one less
    // than its lower bound, so 0 elements from 0 give -1.
    const SAFEARRAYBOUND& b = array->rgsabound[dim - 1];
    *bound = static_cast<LONG>(static_cast<long long>(b.lLbound) + b.cElements - 1);
    return S_OK;
}

// The receiving string or variant is overwritten, not freed first: it is taken as holding
// nothing, as on Windows.
HRESULT SafeArrayGetElement(const SAFEARRAY* array, const LONG* indices, void* value) {
    if (!value) {
        return E_INVALIDARG;
    }
    size_t offset = 0;
    HRESULT hr = offsetOf(array, indices, offset);
    if (FAILED(hr)) {
        return hr;
    }
    // The caller gets its own copy of a string or variant and has to free it; the array keeps the
    // original.
    const void* element = elementAt(array, offset);
    if (array->vt == VT_BSTR) {
        return copyIn(array, value, *static_cast<const BSTR*>(element));
    }
    return copyIn(array, value, element);
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, void* value) {
    size_t offset = 0;
    HRESULT hr = offsetOf(array, indices, offset);
    if (FAILED(hr)) {
        return hr;
    }
    // Null is a valid string value, but other types need something to read from.
    if (!value && array->vt != VT_BSTR) {
        return E_INVALIDARG;
    }
    void* element = elementAt(array, offset);
    // Copy into a scratch element first, so a failed copy leaves the old value in place.
    alignas(VARIANT) unsigned char scratch[sizeof(VARIANT)];
    hr = copyIn(array, scratch, value);
    if (FAILED(hr)) {
        return hr;
    }
    // Freeing the old value only now also lets value be the string or variant already stored here.
    // The bitwise move then passes ownership of the copy to the array, so scratch must not be
    // cleared.
    releaseElements(array, offset, offset + 1);
    std::memcpy(element, scratch, array->cbElements);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array) {
    if (!array) {
        return E_INVALIDARG;
    }
    ++array->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array) {
    if (!array) {
        return E_INVALIDARG;
    }
    // An unlock with no matching lock is refused, so the count cannot drop below zero.
    if (array->cLocks == 0) {
        return E_UNEXPECTED;
    }
    --array->cLocks;
    return S_OK;
}

// The lock taken here keeps the returned pointer valid by stopping SafeArrayRedim from moving the
// block and SafeArrayDestroy from freeing it. Each successful call needs one
// SafeArrayUnaccessData.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
    if (!array || !data) {
        return E_INVALIDARG;
    }
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
    return SafeArrayUnlock(array);
}
