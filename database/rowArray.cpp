/*
 * Reads VARIANT arrays in place and builds new ones. View locks an array's data on construction
 * and unlocks it in the destructor, and find runs on a View and uses text to compare names. put
 * works the other way, moving a list of values into a fresh array.
 */
#include "database/rowArray.h"

namespace rowArray {

View::View(const VARIANT& value) {
    if (value.vt != (VT_ARRAY | VT_VARIANT) || !value.parray || value.parray->cDims != 1) {
        return;
    }
    m_array = value.parray;
    m_lower = m_array->rgsabound[0].lLbound;
    m_count = static_cast<long>(m_array->rgsabound[0].cElements);
    void* data = nullptr;
    if (SafeArrayAccessData(m_array, &data) != S_OK) {
        m_array = nullptr;
        m_count = 0;
        return;
    }
    m_data = static_cast<const VARIANT*>(data);
    m_valid = true;
}

View::~View() {
    if (m_array && m_data) {
        SafeArrayUnaccessData(m_array);
    }
}

void put(VARIANT& out, std::vector<COleVariant>& values) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
    if (!array) {
        throw new CMemoryException;
    }
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    VARIANT* elements = static_cast<VARIANT*>(data);
    for (size_t i = 0; i < values.size(); ++i) {
        // Detach moves the contents, so strings are not copied and are freed only with the new
        // array.
        elements[i] = values[i].Detach();
    }
    SafeArrayUnaccessData(array);
    VariantClear(&out);
    out.vt = VT_ARRAY | VT_VARIANT;
    out.parray = array;
}

const VARIANT* find(const VARIANT& row, const wchar_t* name) {
    View view(row);
    // upper() is the last index, so stopping short of it keeps i + 1 inside: five elements from 0
    // test only 0 and 2.
    for (long i = view.lower(); i < view.upper(); i += 2) {
        if (view[i].vt == VT_BSTR && text(view[i]) == name) {
            return &view[i + 1]; // the array outlives the view
        }
    }
    return nullptr;
}

CString text(const VARIANT& value) {
    if (value.vt != VT_BSTR || !value.bstrVal) {
        return CString();
    }
    return CString(value.bstrVal, static_cast<int>(SysStringLen(value.bstrVal)));
}

} // namespace rowArray
