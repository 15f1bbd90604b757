// Stands in for MFC's CString in a Unicode build: a wide-character string with MFC's
// members and its formatting conventions.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

typedef wchar_t TCHAR;
typedef const wchar_t* LPCTSTR;
typedef const wchar_t* LPCWSTR;
typedef wchar_t* LPTSTR;
typedef wchar_t* LPWSTR;
typedef const char* LPCSTR;
typedef wchar_t* BSTR;
#ifndef _T
#define _T(x) L##x
#endif

// The length is counted, not found by a terminator, so text may hold zeros. Constructors,
// assignment, joining and comparison take a null pointer as empty text, which spares callers a
// test.
class CString {
public:
    CString() = default;
    CString(const wchar_t* s) : m_str(s ? s : L"") {}
    // Takes exactly length characters, zeros included, so s needs no terminator but must have that
    // many to read.
    CString(const wchar_t* s, int length) : m_str(s ? std::wstring(s, length) : std::wstring()) {}
    CString(const char* s);
    // The clamp keeps a negative repeat from turning into a huge unsigned count; zero or less
    // gives an empty string.
    CString(wchar_t ch, int repeat = 1) : m_str(repeat > 0 ? repeat : 0, ch) {}
    CString(const std::wstring& s) : m_str(s) {}
    CString(std::wstring_view s) : m_str(s) {}

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    wchar_t GetAt(int index) const;
    void SetAt(int index, wchar_t ch);
    // Returns a copy of the character, so writing goes through SetAt. An index outside the text
    // reads as zero.
    wchar_t operator[](int index) const { return GetAt(index); }
    // The pointer leads into m_str: it ends with this object and goes stale when the text changes,
    // so one taken from a temporary must not be kept.
    operator const wchar_t*() const { return m_str.c_str(); }
    const wchar_t* GetString() const { return m_str.c_str(); }
    const std::wstring& str() const { return m_str; }

    CString& operator=(const wchar_t* s) {
        m_str = s ? s : L"";
        return *this;
    }
    CString& operator=(wchar_t ch) {
        m_str.assign(1, ch);
        return *this;
    }
    CString& operator+=(const CString& s) {
        m_str += s.m_str;
        return *this;
    }
    CString& operator+=(const wchar_t* s) {
        if (s) {
            m_str += s;
        }
        return *this;
    }
    CString& operator+=(wchar_t ch) {
        m_str += ch;
        return *this;
    }
    void Append(const wchar_t* s) { *this += s; }
    void AppendChar(wchar_t ch) { m_str += ch; }

    friend CString operator+(const CString& a, const CString& b) {
        return CString(a.m_str + b.m_str);
    }
    friend CString operator+(const CString& a, const wchar_t* b) {
        return CString(a.m_str + (b ? b : L""));
    }
    friend CString operator+(const wchar_t* a, const CString& b) {
        return CString((a ? a : L"") + b.m_str);
    }
    friend CString operator+(const CString& a, wchar_t b) { return CString(a.m_str + b); }
    friend CString operator+(wchar_t a, const CString& b) { return CString(a + b.m_str); }

    int Compare(const wchar_t* s) const;
    int CompareNoCase(const wchar_t* s) const;
    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    // A null pointer equals an empty string. CString converts both to and from a pointer, so the
    // exact overloads for each side keep mixed comparisons from being ambiguous.
    friend bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
    friend bool operator==(const wchar_t* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return a.m_str != b.m_str; }
    friend bool operator!=(const CString& a, const wchar_t* b) { return a.Compare(b) != 0; }
    friend bool operator!=(const wchar_t* a, const CString& b) { return b.Compare(a) != 0; }
    // Orders by character value and therefore by case: "Z" comes before "a". CompareNoCase is the
    // one to use for lists shown to people.
    friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }
    friend bool operator>(const CString& a, const CString& b) { return a.m_str > b.m_str; }
    friend bool operator<=(const CString& a, const CString& b) { return a.m_str <= b.m_str; }
    friend bool operator>=(const CString& a, const CString& b) { return a.m_str >= b.m_str; }

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const wchar_t* chars) const;
    CString SpanExcluding(const wchar_t* chars) const;
    // Start with 0 and pass the same variable each time; it carries the position and becomes -1
    // when no token is left.
    CString Tokenize(const wchar_t* delimiters, int& start) const;

    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* sub, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    int FindOneOf(const wchar_t* chars) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(wchar_t ch);
    CString& Trim(const wchar_t* chars);
    CString& TrimLeft();
    CString& TrimLeft(wchar_t ch);
    CString& TrimLeft(const wchar_t* chars);
    CString& TrimRight();
    CString& TrimRight(wchar_t ch);
    CString& TrimRight(const wchar_t* chars);
    int Replace(wchar_t oldCh, wchar_t newCh);
    int Replace(const wchar_t* oldText, const wchar_t* newText);
    int Remove(wchar_t ch);
    int Insert(int index, wchar_t ch);
    int Insert(int index, const wchar_t* text);
    // A count that runs past the end deletes to the end. Like Insert, it returns the new length.
    int Delete(int index, int count = 1);
    void Truncate(int length);

    // MFC code passes CString arguments straight to "%s"; they are handed on as their text,
    // since a CString object itself cannot travel through a C argument list.
    template <class... Args> void Format(const wchar_t* format, const Args&... args) {
        formatPlain(format, formatArg(args)...);
    }
    template <class... Args> void AppendFormat(const wchar_t* format, const Args&... args) {
        appendFormatPlain(format, formatArg(args)...);
    }
    void FormatV(const wchar_t* format, va_list args);

    // The buffer protocol: a writable buffer of at least minLength characters, valid until
    // ReleaseBuffer, which takes the text up to the first zero (or newLength characters).
    wchar_t* GetBuffer(int minLength = 0);
    // Sets the length exactly, cutting the text or padding it with zeros; a negative length counts
    // as 0.
    wchar_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    BSTR AllocSysString() const;

private:
    // Overload resolution prefers this to the template for a CString. The pointer stays good
    // during the call because Format holds its arguments by reference.
    static const wchar_t* formatArg(const CString& s) { return s.GetString(); }
    template <class T> static const T& formatArg(const T& value) {
        // Turns a class such as std::wstring into a compile error, where the C argument list would
        // otherwise receive an object that the format cannot read.
        static_assert(std::is_trivially_copyable_v<T>, "only plain values can be formatted");
        return value;
    }
    // va_start needs a true C variadic function, which the Format template is not, so the template
    // converts the arguments and passes them here.
    void formatPlain(const wchar_t* format, ...);
    void appendFormatPlain(const wchar_t* format, ...);

    std::wstring m_str;
};

// Hashes the same text that operator== compares, so equal strings hash alike; strings that differ
// in case are different keys.
inline size_t hashCString(const CString& s) {
    return std::hash<std::wstring>()(s.str());
}
