// wcmatch patterns: # a digit, @ a letter, . a character that is neither, * any run of
// characters, ? any one, [...] one of a set (ranges with -, [~...] one not in it), ` takes
// the next character as itself, ~ at the start of a pattern matches what the rest does not,
// and commas separate alternatives. Matching is case-sensitive.
#include "lisp/lispengine.h"

#include <cwctype>
#include <vector>

namespace lisp {
namespace {

struct Element {
    enum Kind { Literal, Digit, Letter, Other, AnyOne, AnyRun, Set } kind = Literal;
    wchar_t literal = 0;
    std::vector<std::pair<wchar_t, wchar_t>> ranges; // Set: inclusive ranges
    bool negated = false;                            // Set: [~...]
};

struct Alternative {
    std::vector<Element> elements;
    bool negated = false;
};

// Reads "[...]" from just after the "[". Without a closing "]" the "[" is itself.
bool readSet(const std::wstring& pattern, size_t& pos, Element& out) {
    size_t at = pos;
    out.kind = Element::Set;
    if (at < pattern.size() && pattern[at] == L'~') {
        out.negated = true;
        ++at;
    }
    bool first = true;
    while (at < pattern.size() && (first || pattern[at] != L']')) {
        wchar_t c = pattern[at++];
        if (c == L'`' && at < pattern.size()) {
            c = pattern[at++];
        }
        wchar_t last = c;
        if (at + 1 < pattern.size() && pattern[at] == L'-' && pattern[at + 1] != L']') {
            last = pattern[at + 1];
            at += 2;
        }
        out.ranges.emplace_back(c, last);
        first = false;
    }
    if (at >= pattern.size()) {
        return false;
    }
    pos = at + 1;
    return true;
}

std::vector<Alternative> parse(const std::wstring& pattern) {
    std::vector<Alternative> alternatives(1);
    size_t pos = 0;
    bool atStart = true;
    while (pos < pattern.size()) {
        wchar_t c = pattern[pos++];
        Alternative& current = alternatives.back();
        Element e;
        switch (c) {
        case L',':
            alternatives.emplace_back();
            atStart = true;
            continue;
        case L'~':
            if (atStart) {
                current.negated = true;
                atStart = false;
                continue;
            }
            e.literal = c;
            break;
        case L'`':
            e.literal = pos < pattern.size() ? pattern[pos++] : c;
            break;
        case L'#':
            e.kind = Element::Digit;
            break;
        case L'@':
            e.kind = Element::Letter;
            break;
        case L'.':
            e.kind = Element::Other;
            break;
        case L'?':
            e.kind = Element::AnyOne;
            break;
        case L'*':
            e.kind = Element::AnyRun;
            break;
        case L'[':
            if (!readSet(pattern, pos, e)) {
                e = Element();
                e.literal = c;
            }
            break;
        default:
            e.literal = c;
        }
        atStart = false;
        current.elements.push_back(std::move(e));
    }
    return alternatives;
}

bool matchesOne(const Element& e, wchar_t c) {
    switch (e.kind) {
    case Element::Literal:
        return c == e.literal;
    case Element::Digit:
        return std::iswdigit(c);
    case Element::Letter:
        return std::iswalpha(c);
    case Element::Other:
        return !std::iswalnum(c);
    case Element::AnyOne:
        return true;
    case Element::AnyRun:
        return false;
    case Element::Set:
        for (const auto& [low, high] : e.ranges) {
            if (c >= low && c <= high) {
                return !e.negated;
            }
        }
        return e.negated;
    }
    return false;
}

// Every element but "*" takes one character, so going back to the last "*" and letting it
// take one more is enough: time at most text times pattern, no recursion.
bool matchesAll(const std::wstring& text, const std::vector<Element>& elements) {
    size_t t = 0;
    size_t p = 0;
    size_t starAt = std::wstring::npos;
    size_t starText = 0;
    while (t < text.size()) {
        if (p < elements.size() && elements[p].kind == Element::AnyRun) {
            starAt = p++;
            starText = t;
        } else if (p < elements.size() && matchesOne(elements[p], text[t])) {
            ++p;
            ++t;
        } else if (starAt != std::wstring::npos) {
            p = starAt + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < elements.size() && elements[p].kind == Element::AnyRun) {
        ++p;
    }
    return p == elements.size();
}

} // namespace

bool wildcardMatch(const std::wstring& text, const std::wstring& pattern) {
    for (const auto& alternative : parse(pattern)) {
        if (matchesAll(text, alternative.elements) != alternative.negated) {
            return true;
        }
    }
    return false;
}

} // namespace lisp
