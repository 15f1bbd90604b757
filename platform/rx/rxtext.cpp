#include "rx/rxtext.h"

#include <cwchar>
#include <vector>

std::string rxNarrow(const wchar_t* text) {
    std::string out;
    if (text == nullptr) {
        return out;
    }
    for (const wchar_t* p = text; *p; ++p) {
        auto c = static_cast<unsigned long>(*p);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring rxWiden(const std::string& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80           ? 0
                    : (c >> 5) == 0x6  ? 1
                    : (c >> 4) == 0xE  ? 2
                    : (c >> 3) == 0x1E ? 3
                                       : -1;
        if (extra < 0 || i + extra >= text.size()) {
            out += L'?'; // not UTF-8: keep going rather than lose the rest
            ++i;
            continue;
        }
        unsigned long code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out += static_cast<wchar_t>(code);
        i += extra + 1;
    }
    return out;
}

std::wstring rxFormat(const wchar_t* format, va_list args) {
    if (format == nullptr) {
        return {};
    }
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        // glibc's wide printf reads %s as a narrow string; %ls is the wide one.
        std::wstring fixed;
        for (const wchar_t* p = format; *p; ++p) {
            fixed += *p;
            if (*p == L'%') {
                const wchar_t* q = p + 1;
                while (*q && std::wcschr(L"-+ #0123456789.*", *q)) {
                    ++q;
                }
                if (*q == L's' || *q == L'S' || *q == L'c') {
                    fixed.append(p + 1, q);
                    fixed += L'l';
                    fixed += *q == L'S' ? L's' : *q;
                    p = q;
                } else if (*q == L'%') {
                    fixed += L'%';
                    p = q;
                }
            }
        }
        int n = std::vswprintf(buffer.data(), buffer.size(), fixed.c_str(), copy);
        va_end(copy);
        if (n >= 0) {
            return std::wstring(buffer.data(), n);
        }
        if (buffer.size() > (1u << 20)) {
            return fixed; // a format vswprintf cannot handle at any size
        }
        buffer.resize(buffer.size() * 4);
    }
}
