// Text helpers of the runtime layer, over the header-only conversions of mfc/wformat.h (the
// runtime layer links nothing of the MFC stand-in).
#pragma once

#include <cstdarg>
#include <string>

// UTF-8 for file names and standard error.
std::string rxNarrow(const wchar_t* text);
std::wstring rxWiden(const std::string& text);
// printf conventions on wide text; %s takes a wide string.
std::wstring rxFormat(const wchar_t* format, va_list args);
