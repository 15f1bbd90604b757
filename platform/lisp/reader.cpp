/*
 * Parses Lisp source text into values, one expression for each outer call of Reader::read. The
 * methods share the position m_pos, which moves forward as text is consumed, so repeated calls
 * walk through the whole text. Blank space and comments are dropped by skipBlank, lists and quotes
 * recurse, and what remains goes to atomFromText as an integer, a real or a symbol. Text that ends
 * too early throws Incomplete, while text that is wrong or nested too deeply throws LispError, so
 * a caller can tell them apart.
 */
#include "lisp/lispengine.h"

#include <cerrno>
#include <cmath>
#include <cwchar>
#include <cwctype>

namespace lisp {
namespace {

bool isDelimiter(wchar_t c) {
    return std::iswspace(c) || c == L'(' || c == L')' || c == L'\'' || c == L'"' || c == L';';
}

// Integers too large for 32 bits read as reals, as the interpreter does.
Value atomFromText(const std::wstring& token) {
    const wchar_t* begin = token.c_str();
    wchar_t* end = nullptr;
    bool digits = false;
    for (wchar_t c : token) {
        digits = digits || std::iswdigit(c);
    }
    // A number needs at least one digit, which keeps words that wcstod would accept, such as inf,
    // as symbols.
    if (digits) {
        // wcstoll reports overflow through errno but does not clear it on success, so an old error
        // would otherwise turn a small integer into a real.
        errno = 0;
        long long integer = std::wcstoll(begin, &end, 10);
        // The whole token has to be used up: 1+ stops at the plus sign in both conversions and
        // ends as a symbol. 3000000000 converts fully but exceeds 32 bits, so it becomes a real.
        if (*end == 0 && end != begin) {
            if (errno == 0 && integer >= INT32_MIN && integer <= INT32_MAX) {
                return makeInt(static_cast<int32_t>(integer));
            }
            return makeReal(std::wcstod(begin, nullptr));
        }
        double real = std::wcstod(begin, &end);
        if (*end == 0 && end != begin && !std::iswalpha(token.back()) &&
            token.find_first_of(L"xXnN") == std::wstring::npos) {
            return makeReal(real);
        }
    }
    return makeSym(token);
}

} // namespace

Reader::Reader(const std::wstring& text) : m_text(text) {}

void Reader::skipBlank() {
    while (m_pos < m_text.size()) {
        wchar_t c = m_text[m_pos];
        if (std::iswspace(c)) {
            ++m_pos;
        } else if (c == L';' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == L'|') {
            // The search starts past both opening characters, so the bar in ;|; cannot also close
            // the comment. A block comment that is never closed swallows the rest of the text.
            size_t close = m_text.find(L"|;", m_pos + 2);
            m_pos = close == std::wstring::npos ? m_text.size() : close + 2;
        } else if (c == L';') {
            while (m_pos < m_text.size() && m_text[m_pos] != L'\n') {
                ++m_pos;
            }
        } else {
            return;
        }
    }
}

bool Reader::atEnd() {
    skipBlank();
    return m_pos >= m_text.size();
}

// Expects m_pos on the opening quote and leaves it just past the closing one.
Value Reader::readString() {
    std::wstring out;
    ++m_pos; // opening quote
    while (m_pos < m_text.size()) {
        wchar_t c = m_text[m_pos++];
        if (c == L'"') {
            return makeStr(out);
        }
        // A backslash as the very last character has nothing to escape. It is kept as text, and
        // the loop then ends in Incomplete.
        if (c != L'\\' || m_pos >= m_text.size()) {
            out += c;
            continue;
        }
        wchar_t e = m_text[m_pos++];
        switch (e) {
        case L'n':
            out += L'\n';
            break;
        case L'r':
            out += L'\r';
            break;
        case L't':
            out += L'\t';
            break;
        case L'e':
            out += wchar_t(27);
            break;
        default:
            if (e >= L'0' && e <= L'7') {
                unsigned code = e - L'0';
                // Takes at most two more octal digits after the first: \101 gives 1, then 8, then
                // 65, the letter A.
                for (int i = 0; i < 2 && m_pos < m_text.size() && m_text[m_pos] >= L'0' &&
                                m_text[m_pos] <= L'7';
                     ++i) {
                    code = code * 8 + (m_text[m_pos++] - L'0');
                }
                out += static_cast<wchar_t>(code);
            } else {
                out += e;
            }
        }
    }
    throw Incomplete{true};
}

std::wstring incompleteMessage(const Incomplete& e) {
    return e.inString ? L"malformed string on input" : L"malformed list on input";
}

Value Reader::read(int depth) {
    // Lists, dotted tails and quotes each recurse, so this bound keeps deeply nested input from
    // exhausting the stack.
    if (depth > kMaxDepth) {
        throw LispError(L"malformed list on input");
    }
    if (atEnd()) {
        throw Incomplete();
    }
    wchar_t c = m_text[m_pos];
    if (c == L'(') {
        ++m_pos;
        Args items;
        Value tail;
        bool dotted = false;
        for (;;) {
            if (atEnd()) {
                throw Incomplete();
            }
            if (m_text[m_pos] == L')') {
                ++m_pos;
                return makeList(items, tail);
            }
            // A dot separates a tail only when a delimiter follows and an element came before it,
            // so .5 is still read as a number.
            if (m_text[m_pos] == L'.' && m_pos + 1 < m_text.size() &&
                isDelimiter(m_text[m_pos + 1]) && !items.empty() && !dotted) {
                ++m_pos;
                tail = read(depth + 1);
                dotted = true;
                if (atEnd()) {
                    throw Incomplete();
                }
                if (m_text[m_pos] != L')') {
                    throw LispError(L"malformed list on input");
                }
                continue;
            }
            if (dotted) {
                throw LispError(L"malformed list on input");
            }
            items.push_back(read(depth + 1));
        }
    }
    if (c == L')') {
        // The stray paren is consumed before the throw, so a later read goes on after it instead
        // of failing on it again.
        ++m_pos;
        throw LispError(L"extra right paren on input");
    }
    if (c == L'\'') {
        ++m_pos;
        return makeList({makeSym(L"QUOTE"), read(depth + 1)});
    }
    if (c == L'"') {
        return readString();
    }
    // Blanks and comments were skipped and the other delimiters handled above, so the token holds
    // at least one character and m_pos moves on.
    size_t start = m_pos;
    while (m_pos < m_text.size() && !isDelimiter(m_text[m_pos])) {
        ++m_pos;
    }
    return atomFromText(m_text.substr(start, m_pos - start));
}

} // namespace lisp
