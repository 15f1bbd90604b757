/*
 * Searches, cuts, edits and formats the wide text that a CString keeps in one std::wstring.
 * Positions are int, with -1 for "not found", and positions out of range are clamped, ignored or
 * answered with an empty result instead of throwing. The extracting members return new strings and
 * leave the object alone, while the Make, Trim, Replace, Insert and Delete families change it in
 * place. Direct writing goes through GetBuffer and then ReleaseBuffer, which sets the length
 * again.
 */
#include "mfc/afxstr.h"

#include "mfc/wformat.h"

#include <algorithm>
#include <cwctype>

BSTR SysAllocString(const wchar_t* text);

namespace {
bool isTrimSpace(wchar_t c) {
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}
} // namespace

CString::CString(const char* s) : m_str(s ? qvfmt::widen(s) : std::wstring()) {}

wchar_t CString::GetAt(int index) const {
    if (index < 0 || index >= GetLength()) {
        return L'\0';
    }
    return m_str[index];
}

void CString::SetAt(int index, wchar_t ch) {
    if (index >= 0 && index < GetLength()) {
        m_str[index] = ch;
    }
}

int CString::Compare(const wchar_t* s) const {
    int r = m_str.compare(s ? s : L"");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Both sides are compared as upper-case copies, so "_" sorts after the letters. A null s counts as
// empty text.
int CString::CompareNoCase(const wchar_t* s) const {
    CString a(*this);
    CString b(s);
    a.MakeUpper();
    b.MakeUpper();
    return a.Compare(b);
}

CString CString::Mid(int first) const {
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
    first = std::max(first, 0);
    count = std::max(count, 0);
    if (first >= GetLength()) {
        return CString();
    }
    // The count is cut to what is left: Mid(2, 10) on "abcd" gives "cd". Mid(first) relies on this
    // when it passes the whole length.
    return CString(m_str.substr(first, std::min(count, GetLength() - first)));
}

CString CString::Left(int count) const {
    return Mid(0, count);
}

CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(m_str.substr(GetLength() - count));
}

CString CString::SpanIncluding(const wchar_t* chars) const {
    // When every character is in the set, n is npos and substr returns the whole text. A null set
    // gives an empty result.
    size_t n = m_str.find_first_not_of(chars ? chars : L"");
    return CString(m_str.substr(0, n));
}

CString CString::SpanExcluding(const wchar_t* chars) const {
    size_t n = m_str.find_first_of(chars ? chars : L"");
    return CString(m_str.substr(0, n));
}

// Returns the next token and moves start behind the delimiter that ended it. On "a,b" start goes
// 0, 2, 4, and the call after that returns an empty string and sets -1. Runs of delimiters are
// skipped, so no empty tokens come out between them.
CString CString::Tokenize(const wchar_t* delimiters, int& start) const {
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CString();
    }
    std::wstring delims = delimiters ? delimiters : L"";
    size_t begin = m_str.find_first_not_of(delims, start);
    if (begin == std::wstring::npos) {
        start = -1;
        return CString();
    }
    size_t end = m_str.find_first_of(delims, begin);
    if (end == std::wstring::npos) {
        end = m_str.size();
    }
    // Goes one past the end after the last token, so that the next call fails the range check at
    // the top.
    start = static_cast<int>(std::min(end + 1, m_str.size() + 1));
    return CString(m_str.substr(begin, end - begin));
}

int CString::Find(wchar_t ch, int start) const {
    if (start < 0 || start > GetLength()) {
        return -1;
    }
    size_t i = m_str.find(ch, start);
    return i == std::wstring::npos ? -1 : static_cast<int>(i);
}

int CString::Find(const wchar_t* sub, int start) const {
    if (!sub || start < 0 || start > GetLength()) {
        return -1;
    }
    size_t i = m_str.find(sub, start);
    return i == std::wstring::npos ? -1 : static_cast<int>(i);
}

int CString::ReverseFind(wchar_t ch) const {
    size_t i = m_str.rfind(ch);
    return i == std::wstring::npos ? -1 : static_cast<int>(i);
}

int CString::FindOneOf(const wchar_t* chars) const {
    size_t i = m_str.find_first_of(chars ? chars : L"");
    return i == std::wstring::npos ? -1 : static_cast<int>(i);
}

CString& CString::MakeUpper() {
    for (auto& c : m_str) {
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    }
    return *this;
}

CString& CString::MakeLower() {
    for (auto& c : m_str) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

CString& CString::Trim() {
    return TrimRight().TrimLeft();
}
CString& CString::Trim(wchar_t ch) {
    return TrimRight(ch).TrimLeft(ch);
}
CString& CString::Trim(const wchar_t* chars) {
    return TrimRight(chars).TrimLeft(chars);
}

CString& CString::TrimLeft() {
    auto it = std::find_if_not(m_str.begin(), m_str.end(), isTrimSpace);
    m_str.erase(m_str.begin(), it);
    return *this;
}

CString& CString::TrimLeft(wchar_t ch) {
    size_t n = m_str.find_first_not_of(ch);
    // When all characters match, n is npos and the erase empties the string.
    m_str.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(const wchar_t* chars) {
    size_t n = m_str.find_first_not_of(chars ? chars : L"");
    m_str.erase(0, n);
    return *this;
}

CString& CString::TrimRight() {
    while (!m_str.empty() && isTrimSpace(m_str.back())) {
        m_str.pop_back();
    }
    return *this;
}

CString& CString::TrimRight(wchar_t ch) {
    while (!m_str.empty() && m_str.back() == ch) {
        m_str.pop_back();
    }
    return *this;
}

CString& CString::TrimRight(const wchar_t* chars) {
    size_t n = m_str.find_last_not_of(chars ? chars : L"");
    // npos means that only trimmed characters were found; it is handled by name because npos + 1
    // would rest on wrapping round to 0.
    m_str.erase(n == std::wstring::npos ? 0 : n + 1);
    return *this;
}

int CString::Replace(wchar_t oldCh, wchar_t newCh) {
    int count = 0;
    for (auto& c : m_str) {
        if (c == oldCh) {
            c = newCh;
            ++count;
        }
    }
    return count;
}

int CString::Replace(const wchar_t* oldText, const wchar_t* newText) {
    // An empty search text would match at every position and the loop would not end.
    if (!oldText || !*oldText) {
        return 0;
    }
    std::wstring from = oldText;
    std::wstring to = newText ? newText : L"";
    int count = 0;
    size_t pos = 0;
    while ((pos = m_str.find(from, pos)) != std::wstring::npos) {
        m_str.replace(pos, from.size(), to);
        // Steps over the inserted text, so replacing "a" with "aa" does not find its own output
        // again.
        pos += to.size();
        ++count;
    }
    return count;
}

int CString::Remove(wchar_t ch) {
    size_t before = m_str.size();
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int index, wchar_t ch) {
    index = std::clamp(index, 0, GetLength());
    m_str.insert(m_str.begin() + index, ch);
    return GetLength();
}

int CString::Insert(int index, const wchar_t* text) {
    index = std::clamp(index, 0, GetLength());
    m_str.insert(index, text ? text : L"");
    return GetLength();
}

int CString::Delete(int index, int count) {
    if (index >= 0 && index < GetLength() && count > 0) {
        m_str.erase(index, count);
    }
    return GetLength();
}

void CString::Truncate(int length) {
    if (length >= 0 && length < GetLength()) {
        m_str.resize(length);
    }
}

void CString::FormatV(const wchar_t* format, va_list args) {
    // The result is complete before m_str is assigned, so an argument may point at this string's
    // own text.
    m_str = qvfmt::vformat(format, args);
}

void CString::formatPlain(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    m_str = qvfmt::vformat(format, args);
    va_end(args);
}

void CString::appendFormatPlain(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    m_str += qvfmt::vformat(format, args);
    va_end(args);
}

// Growing fills with zeros and GetLength reports the larger size until ReleaseBuffer cuts it back.
// The pointer goes stale when the string is next resized.
wchar_t* CString::GetBuffer(int minLength) {
    if (minLength > GetLength()) {
        m_str.resize(minLength);
    }
    return m_str.data();
}

wchar_t* CString::GetBufferSetLength(int length) {
    m_str.resize(std::max(length, 0));
    return m_str.data();
}

void CString::ReleaseBuffer(int newLength) {
    // A negative length means "up to the first zero"; with no zero in the text the length stays. A
    // length beyond the current one is ignored.
    if (newLength < 0) {
        size_t zero = m_str.find(L'\0');
        if (zero != std::wstring::npos) {
            m_str.resize(zero);
        }
    } else if (newLength <= GetLength()) {
        m_str.resize(newLength);
    }
}

BSTR CString::AllocSysString() const {
    // No length is passed, so the text counts only up to its first embedded zero. By the BSTR
    // convention the caller frees the result with SysFreeString.
    return SysAllocString(m_str.c_str());
}
