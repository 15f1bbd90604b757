// Stands in for the host's own wide string class, used by its filers and symbol tables.
#pragma once

#include "rx/adesk.h"

#include <string>

// Wraps a std::wstring and turns a null pointer into empty text, so the pointers it gives out are
// not null. They hold only until the string is changed or destroyed.
class AcString {
public:
    AcString() = default;
    AcString(const ACHAR* s) : m_str(s ? s : L"") {}
    AcString(const std::wstring& s) : m_str(s) {}

    const ACHAR* kwszPtr() const { return m_str.c_str(); }
    const ACHAR* constPtr() const { return m_str.c_str(); }
    operator const ACHAR*() const { return m_str.c_str(); }
    int length() const { return static_cast<int>(m_str.size()); }
    bool isEmpty() const { return m_str.empty(); }
    const std::wstring& str() const { return m_str; }

    AcString& operator=(const ACHAR* s) {
        m_str = s ? s : L"";
        return *this;
    }
    AcString& operator+=(const AcString& s) {
        m_str += s.m_str;
        return *this;
    }
    bool operator==(const AcString& s) const { return m_str == s.m_str; }
    bool operator!=(const AcString& s) const { return m_str != s.m_str; }
    // Null compares equal to an empty string, matching the constructor and the assignment. The
    // comparison respects case, unlike command lookup.
    bool operator==(const ACHAR* s) const { return m_str == (s ? s : L""); }

private:
    std::wstring m_str;
};
