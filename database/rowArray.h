// Row arrays, result sets and name lists all travel as a one-dimensional array of VARIANT
// inside a VARIANT. These helpers read such an array in place and hand new ones out.
#pragma once

#include "mfc/oleauto.h"

#include <vector>

namespace rowArray {

// Reads a one-dimensional VT_ARRAY | VT_VARIANT value without copying it. Anything else
// (empty, a scalar, an array of another element type or shape) is not valid and has no
// elements.
class View {
public:
    explicit View(const VARIANT& value);
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    ~View();

    bool valid() const { return m_valid; }
    long lower() const { return m_lower; }
    long upper() const { return m_lower + m_count - 1; }
    long size() const { return m_count; }
    // index runs from lower() to upper().
    const VARIANT& operator[](long index) const { return m_data[index - m_lower]; }

private:
    SAFEARRAY* m_array = nullptr;
    const VARIANT* m_data = nullptr;
    long m_lower = 0;
    long m_count = 0;
    bool m_valid = false;
};

// Hands the values out in `out` (cleared first) as an array with lower bound 0; the values
// are moved, leaving them empty.
void put(VARIANT& out, std::vector<COleVariant>& values);

// The value following the element that is the text `name` at an even offset, or null.
const VARIANT* find(const VARIANT& row, const wchar_t* name);

// The text of a VT_BSTR value (embedded zeros kept), else "".
CString text(const VARIANT& value);

} // namespace rowArray
