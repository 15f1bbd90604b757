/*
 * Turns Lisp values into text, either with strings quoted and escaped or as plain display text.
 * prin1Text and princText differ only in the escape flag they hand to print, which appends to one
 * shared output string and calls itself for list elements and dotted tails. Reals go through
 * formatReal, strings through quoted when escaping, and entity and selection set names through
 * hexOf.
 */
#include "lisp/lispengine.h"

#include <cstdio>
#include <cwchar>

namespace lisp {
namespace {

std::wstring hexOf(int64_t value) {
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%llx", static_cast<unsigned long long>(value));
    return buffer;
}

std::wstring quoted(const std::wstring& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        switch (c) {
        case L'"':
            out += L"\\\"";
            break;
        case L'\\':
            out += L"\\\\";
            break;
        case L'\n':
            out += L"\\n";
            break;
        case L'\r':
            out += L"\\r";
            break;
        case L'\t':
            out += L"\\t";
            break;
        case 27:
            out += L"\\e";
            break;
        default:
            // Other control characters are padded to three octal digits, the most the reader
            // takes. Character 1 followed by the digit 5 gives \0015, which reads back as the same
            // two characters.
            if (c < 32) {
                wchar_t buffer[8];
                std::swprintf(buffer, 8, L"\\%03o", static_cast<unsigned>(c));
                out += buffer;
            } else {
                out += c;
            }
        }
    }
    return out + L"\"";
}

void print(const Value& v, bool escape, int depth, std::wstring& out) {
    // A null Value stands for nil, so this test has to come before v->type is read.
    if (!v) {
        out += L"nil";
        return;
    }
    switch (v->type) {
    case Type::Int:
        out += std::to_wstring(v->integer);
        return;
    case Type::Real:
        out += formatReal(v->real);
        return;
    case Type::Str:
        out += escape ? quoted(v->text) : v->text;
        return;
    case Type::Sym:
        out += v->text;
        return;
    case Type::Ename:
        out += L"<Entity name: " + hexOf(v->name[0]) + L">";
        return;
    case Type::Pickset:
        out += L"<Selection set: " + hexOf(v->name[0]) + L">";
        return;
    case Type::Subr:
        out += L"#<SUBR @" + v->text + L">";
        return;
    case Type::Usubr:
        out += L"#<USUBR @" + (v->lambda->name.empty() ? L"LAMBDA" : v->lambda->name) + L">";
        return;
    case Type::Exsubr:
        out += L"#<EXSUBR @" + v->text + L">";
        return;
    case Type::File:
        out += fileDescription(*v->file);
        return;
    case Type::CatchAllError:
        out += L"#<%catch-all-apply-error%>";
        return;
    case Type::List:
        break;
    }
    // Elements and dotted tails go one level deeper, while cells along the cdr chain are walked by
    // the loop. The limit therefore caps nesting and recursion, not the length of a list.
    if (depth >= kMaxDepth) {
        out += L"(...)";
        return;
    }
    out += L'(';
    Value cell = v;
    bool first = true;
    while (isCons(cell)) {
        if (!first) {
            out += L' ';
        }
        first = false;
        print(cell->car, escape, depth + 1, out);
        cell = cell->cdr;
    }
    // A proper list leaves cell null here. Anything else is a dotted tail, so the pair of 1 and 2
    // prints as (1 . 2).
    if (cell) {
        out += L" . ";
        print(cell, escape, depth + 1, out);
    }
    out += L')';
}

} // namespace

// Six significant digits, always with a decimal point, as the interpreter's default shows.
std::wstring formatReal(double value) {
    // NaN is the one value that differs from itself. It and the infinities are settled before
    // swprintf, whose spelling of them has no digits to put a point into.
    if (value != value) {
        return L"NaN";
    }
    if (value == 1.0 / 0.0) {
        return L"1.#INF";
    }
    if (value == -1.0 / 0.0) {
        return L"-1.#INF";
    }
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%.6g", value);
    std::wstring text = buffer;
    // 2 becomes 2.0 and 1e+20 becomes 1.0e+20. Without the added point the reader would take 2
    // back as an integer.
    if (text.find_first_of(L".e") == std::wstring::npos) {
        text += L".0";
    } else if (text.find(L'.') == std::wstring::npos) {
        text.insert(text.find(L'e'), L".0");
    }
    return text;
}

std::wstring prin1Text(const Value& v) {
    std::wstring out;
    print(v, true, 0, out);
    return out;
}

std::wstring princText(const Value& v) {
    std::wstring out;
    print(v, false, 0, out);
    return out;
}

} // namespace lisp
