// Text helpers of the runtime layer (it sits below the MFC stand-in and cannot use it).
#pragma once

#include <cstdarg>
#include <string>

// UTF-8 for file names and standard error.
std::string rxNarrow(const wchar_t* text);
std::wstring rxWiden(const std::string& text);
// printf conventions on wide text; %s takes a wide string.
std::wstring rxFormat(const wchar_t* format, va_list args);
