// The platform's one font metric, so text sizes are exact everywhere (drawing, extents,
// multi-line text layout): every character is 0.6 of the text height wide, and the lines of
// a multi-line text are 5/3 of the height apart (times its line spacing factor).
#pragma once

#include <string>

constexpr double kDbCharacterWidthRatio = 0.6;
constexpr double kDbLineAdvanceRatio = 5.0 / 3.0;

inline double dbTextWidth(const std::wstring& text, double height, double widthFactor) {
    return static_cast<double>(text.size()) * kDbCharacterWidthRatio * height * widthFactor;
}
