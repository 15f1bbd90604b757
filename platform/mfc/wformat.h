// printf-style formatting with the Windows wide-character conventions: in a wide format
// "%s" and "%c" take wide arguments, "%S", "%hs" and "%C" narrow ones, and "%I64d" is a
// 64-bit integer. The C library reads these differently, so formats are translated first.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

namespace qvfmt {

// Copies ordinary text and rewrites each conversion in the order it is written: flags, width and
// precision, then the size prefix, then the type letter. For example, "%-8s|%S" becomes
// "%-8ls|%s".
inline std::wstring translateWindowsFormat(const wchar_t* format) {
    std::wstring out;
    for (const wchar_t* p = format; *p; ++p) {
        out += *p;
        if (*p != L'%') {
            continue;
        }
        ++p;
        if (*p == L'%') {
            out += *p;
            continue;
        }
        // flags, width, precision
        while (*p && std::wcschr(L"-+ #0123456789.*", *p)) {
            out += *p++;
        }
        bool narrow = false;
        bool wide = false;
        // An h before a string or character letter is dropped, since plain "%s" is already narrow
        // in the C library: "%hs" becomes "%s". Before other letters it is a size and must stay,
        // so "%hd" and "%hhd" come out unchanged.
        if (*p == L'h') {
            narrow = true;
            ++p;
            if (*p == L'h') {
                out += L"hh";
                ++p;
                narrow = false;
            } else if (*p != L's' && *p != L'c' && *p != L'S' && *p != L'C') {
                out += L'h';
                narrow = false;
            }
        } else if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            // "%I64d" becomes "%lld", and "%I64u" becomes "%llu".
            out += L"ll";
            p += 3;
        } else if (*p == L'l' && (p[1] == L's' || p[1] == L'c')) {
            // The l is swallowed here because the switch below writes it again; copying it as well
            // would turn "%ls" into "%lls".
            wide = true;
            ++p;
        } else {
            // The test of *p is needed because wcschr also finds the terminating null of its set,
            // and the loop would run past the end of the format.
            while (*p && std::wcschr(L"lLqjzt", *p)) {
                out += *p++;
            }
        }
        // A format that ends inside a conversion stops here, before the outer loop can step over
        // the terminating null.
        if (!*p) {
            break;
        }
        switch (*p) {
        case L's':
            out += narrow ? L"s" : L"ls";
            break;
        case L'c':
            out += narrow ? L"c" : L"lc";
            break;
        case L'S':
            out += wide ? L"ls" : L"s";
            break;
        case L'C':
            out += wide ? L"lc" : L"c";
            break;
        default:
            out += *p;
            break;
        }
    }
    return out;
}

// Formats into a buffer that grows until the text fits. A null format gives an empty string.
inline std::wstring vformat(const wchar_t* format, va_list args) {
    if (!format) {
        return {};
    }
    std::wstring fmt = translateWindowsFormat(format);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        // Each try consumes its argument list, so every round works on a fresh copy of args.
        va_list copy;
        va_copy(copy, args);
        // Unlike vsnprintf, vswprintf reports a short buffer with a negative value and not with
        // the size needed, so the size is found by trying 256, 1024, 4096 and so on.
        int n = std::vswprintf(buffer.data(), buffer.size(), fmt.c_str(), copy);
        va_end(copy);
        if (n >= 0 && static_cast<size_t>(n) < buffer.size()) {
            return std::wstring(buffer.data(), n);
        }
        // A character that cannot be converted also gives a negative result, however large the
        // buffer is. This limit ends the loop in that case.
        if (buffer.size() > (1u << 24)) {
            return std::wstring(buffer.data());
        }
        buffer.resize(buffer.size() * 4);
    }
}

inline std::wstring format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring s = vformat(format, args);
    va_end(args);
    return s;
}

// Narrow <-> wide for file names and C library calls: UTF-8 on this platform.
inline std::string narrow(std::wstring_view s) {
    // Each wchar_t is taken as a whole code point, and its size decides between one and four
    // bytes. For example, 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
    std::string out;
    for (wchar_t wc : s) {
        auto c = static_cast<uint32_t>(wc);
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

// A byte that is not part of valid UTF-8 stands for itself (as Latin-1), so nothing is lost.
inline std::wstring widen(std::string_view utf8) {
    std::wstring out;
    size_t i = 0;
    while (i < utf8.size()) {
        auto c = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        uint32_t code = c;
        // Bytes 0x80 to 0xC1 and from 0xF5 up cannot start a sequence. They match none of these
        // ranges, so extra stays 0 and the byte stands for itself.
        if (c >= 0xC2 && c < 0xE0) {
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c < 0xF0) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c < 0xF5) {
            extra = 3;
            code = c & 0x07;
        }
        // All continuation bytes must lie inside the text before the loop reads them; a sequence
        // cut off at the end counts as invalid.
        bool valid = i + extra < utf8.size();
        for (int k = 1; valid && k <= extra; ++k) {
            auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            // Only the lead byte is used up, so the bytes after it are examined again as possible
            // starts of their own.
            extra = 0;
            code = c;
        }
        out += static_cast<wchar_t>(code);
        i += extra + 1;
    }
    return out;
}

} // namespace qvfmt
