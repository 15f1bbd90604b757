/*
 * Hands conversion and formatting to the qvfmt helpers; rxNarrow turns null into an empty string.
 */
#include "rx/rxtext.h"

#include "mfc/wformat.h"

std::string rxNarrow(const wchar_t* text) {
    return text ? qvfmt::narrow(text) : std::string();
}

std::wstring rxWiden(const std::string& text) {
    return qvfmt::widen(text);
}

std::wstring rxFormat(const wchar_t* format, va_list args) {
    return qvfmt::vformat(format, args);
}
