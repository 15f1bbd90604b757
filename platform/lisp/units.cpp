// Distances and angles as text and back: rtos, angtos, distof and angtof in every unit mode.
// The settings a drawing would supply are the defaults of a new drawing: decimal units with
// four places, angles in whole degrees, zero feet and precisely zero inches left out.
#include "lisp/lispengine.h"
#include "lisp/lispstate.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <numeric>
#include <vector>

namespace lisp {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kInchesPerFoot = 12.0;
// Also keeps the integer arithmetic in range: 12 * 10^15, times ten during the long division,
// still fits in 64 bits.
constexpr int kMaxPrecision = 15;
constexpr int kMaxFractionBits = 8; // the finest fraction is 1/256
// Enough places for every digit of a double: the smallest has 1074 after the point.
constexpr int kExactPlaces = 1100;

// The exact decimal digits of a finite magnitude, so rounding sees the true digits.
struct Digits {
    // Has at least one digit, "0" for magnitudes below one; fraction holds exactly kExactPlaces
    // digits.
    std::string whole;
    std::string fraction;
};

Digits exactDigits(double magnitude) {
    // The largest double has 309 digits before the point, so 400 extra characters hold them with
    // the point and the terminator.
    std::vector<char> buffer(kExactPlaces + 400);
    std::snprintf(buffer.data(), buffer.size(), "%.*f", kExactPlaces, magnitude);
    std::string text(buffer.data());
    size_t point = text.find('.');
    return {text.substr(0, point), text.substr(point + 1)};
}

// Adds one to a number held as digits, carrying from the right: 199 becomes 200. When every digit
// is 9 the string grows, so 99 becomes 100, and callers that count digits must allow for that.
void incrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// The magnitude times 10^places, rounded to a whole number with halves away from zero, as
// digits.
std::string roundedScaled(double magnitude, int places) {
    Digits d = exactDigits(magnitude);
    std::string digits = d.whole + d.fraction.substr(0, places);
    // One digit decides, because the digits are exact and not already rounded. 0.125 to two places
    // sees a 5 and gives 13, while 2.675 is stored slightly below its name, sees a 4 and gives
    // 267.
    if (d.fraction[places] >= '5') {
        incrementDigits(digits);
    }
    // Drops leading zeros but keeps the last digit, so a result of zero is "0" and not an empty
    // string.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    return digits;
}

bool allZeros(const std::string& digits) {
    return digits.find_first_not_of('0') == std::string::npos;
}

// Digits of a whole number with a point put in before the last `places` of them.
std::wstring withPoint(std::string digits, int places) {
    // Pads with zeros until one digit stands before the point: "5" with two places becomes "005"
    // and then 0.05.
    if (static_cast<int>(digits.size()) <= places) {
        digits.insert(0, places + 1 - digits.size(), '0');
    }
    if (places > 0) {
        digits.insert(digits.size() - places, ".");
    }
    return std::wstring(digits.begin(), digits.end());
}

// Looks at the rounded digits as well as the value, so -0.001 at two places shows as 0.00 without
// a minus.
std::wstring sign(double value, const std::string& roundedDigits) {
    return value < 0 && !allZeros(roundedDigits) ? L"-" : L"";
}

std::wstring fixedText(double value, int places) {
    std::string digits = roundedScaled(std::fabs(value), places);
    return sign(value, digits) + withPoint(digits, places);
}

// Works on the exact digits rather than scaling the value, so the rounding sees the true digits
// here too.
std::wstring scientificText(double value, int places) {
    std::string digits;
    int exponent = 0;
    if (value != 0.0) {
        Digits d = exactDigits(std::fabs(value));
        std::string all = d.whole + d.fraction;
        size_t first = all.find_first_not_of('0');
        // The distance from the units digit to the first nonzero digit. For 0.00123 the digits
        // begin 000123, so first is 3, whole has one digit and the exponent is -3.
        exponent = static_cast<int>(d.whole.size()) - 1 - static_cast<int>(first);
        // The smallest doubles have their first nonzero digit near the end of the string; these
        // zeros keep the slice and the rounding digit within it.
        all.append(places + 2, '0');
        digits = all.substr(first, places + 1);
        if (all[first + places + 1] >= '5') {
            incrementDigits(digits);
            // Rounding 9.996 to two places turns 999 into 1000. The extra zero is dropped and the
            // exponent raised, giving 1.00E+01.
            if (static_cast<int>(digits.size()) > places + 1) {
                digits.pop_back();
                ++exponent;
            }
        }
    } else {
        digits.assign(places + 1, '0');
    }
    wchar_t power[16];
    std::swprintf(power, 16, L"E%c%02d", exponent < 0 ? L'-' : L'+', std::abs(exponent));
    // A nonzero value keeps a nonzero first digit in this form, so the sign needs no test for a
    // result rounded to zero.
    std::wstring text = value < 0 ? L"-" : L"";
    text += static_cast<wchar_t>(digits[0]);
    if (places > 0) {
        text += L"." + std::wstring(digits.begin() + 1, digits.end());
    }
    return text + power;
}

// Divides a decimal digit string by a small divisor: the quotient's digits and the rest.
std::string divideDigits(const std::string& digits, uint64_t divisor, uint64_t& rest) {
    std::string quotient;
    rest = 0;
    for (char c : digits) {
        rest = rest * 10 + static_cast<uint64_t>(c - '0');
        quotient += static_cast<char>('0' + rest / divisor);
        rest %= divisor;
    }
    quotient.erase(0, std::min(quotient.find_first_not_of('0'), quotient.size() - 1));
    return quotient;
}

uint64_t powerOfTen(int exponent) {
    uint64_t result = 1;
    for (int i = 0; i < exponent; ++i) {
        result *= 10;
    }
    return result;
}

std::wstring digitsText(const std::string& digits) {
    return std::wstring(digits.begin(), digits.end());
}

// Feet and inches put together; zero feet and precisely zero inches are left out.
std::wstring feetAndInches(bool negative, const std::wstring& feet, bool feetZero,
                           const std::wstring& inches, bool inchesZero) {
    std::wstring text = negative ? L"-" : L"";
    // Both parts zero still need some text, so zero is the one case in which zero inches are
    // written.
    if (feetZero && inchesZero) {
        return L"0\"";
    }
    if (feetZero) {
        return text + inches + L"\"";
    }
    if (inchesZero) {
        return text + feet + L"'";
    }
    return text + feet + L"'-" + inches + L"\"";
}

// Rounds once, in the smallest unit shown, and only then splits off the feet, so inches never show
// as 12. 17.5 at two places is 1750 units; dividing by 1200 gives 1 foot and 550 left, which reads
// 1'-5.50", while 11.999 rounds to 1200 and reads 1'.
std::wstring engineeringText(double value, int places) {
    std::string scaled = roundedScaled(std::fabs(value), places);
    uint64_t rest = 0;
    std::string feet = divideDigits(scaled, 12 * powerOfTen(places), rest);
    return feetAndInches(value < 0 && !allZeros(scaled), digitsText(feet), allZeros(feet),
                         withPoint(std::to_string(rest), places), rest == 0);
}

// A whole number and a fraction of 2^bits parts, the fraction in lowest terms.
std::wstring mixedNumber(double whole, int64_t numerator, int64_t denominator) {
    std::wstring text = fixedText(whole, 0);
    if (numerator == 0) {
        return text;
    }
    int64_t common = std::gcd(numerator, denominator);
    std::wstring fraction =
        std::to_wstring(numerator / common) + L"/" + std::to_wstring(denominator / common);
    return whole == 0 ? fraction : text + L" " + fraction;
}

std::wstring architecturalText(double value, int bits) {
    const double parts = std::ldexp(1.0, bits);
    // The length is counted in whole fraction parts before it is split, so rounding carries into
    // inches and feet by itself. 17.5 with 4 bits is 280 sixteenths: 1 foot takes 192, the other
    // 88 make 5 inches and 8 parts, and the text is 1'-5 1/2".
    const double count = std::round(std::fabs(value) * parts);
    const double feet = std::floor(count / (kInchesPerFoot * parts));
    const double rest = count - feet * kInchesPerFoot * parts;
    const double wholeInches = std::floor(rest / parts);
    const auto numerator = static_cast<int64_t>(rest - wholeInches * parts);
    // With feet shown the whole inches are too, as in 1'-0 1/4".
    std::wstring inches = mixedNumber(wholeInches, numerator, static_cast<int64_t>(parts));
    if (feet != 0 && wholeInches == 0 && numerator != 0) {
        inches = L"0 " + inches;
    }
    return feetAndInches(value < 0 && count != 0, fixedText(feet, 0), feet == 0, inches, rest == 0);
}

std::wstring fractionalText(double value, int bits) {
    const double parts = std::ldexp(1.0, bits);
    const double count = std::round(std::fabs(value) * parts);
    const double whole = std::floor(count / parts);
    const auto numerator = static_cast<int64_t>(count - whole * parts);
    // Tests the rounded count, so a small negative length that rounds to nothing shows as plain 0.
    std::wstring text = value < 0 && count != 0 ? L"-" : L"";
    return text + mixedNumber(whole, numerator, static_cast<int64_t>(parts));
}

// Has to run before any formatting, since the precision is used as a string index and as an
// exponent of ten.
void checkPrecision(int32_t precision) {
    if (precision < 0 || precision > kMaxPrecision) {
        throw LispError(L"bad argument value: precision: " + std::to_wstring(precision));
    }
}

// Infinities and NaN have no decimal digits for exactDigits to split, so the formatting functions
// rely on this check having been made.
void checkFinite(double value, const Value& v) {
    if (!std::isfinite(value)) {
        throw LispError(L"bad argument value: " + prin1Text(v));
    }
}

// rtos modes: 1 scientific, 2 decimal, 3 engineering (feet and decimal inches),
// 4 architectural (feet and fractional inches), 5 fractional.
std::wstring realToString(double value, int32_t mode, int32_t precision) {
    checkPrecision(precision);
    // In the fraction modes precision is the power of two of the denominator, so 4 means
    // sixteenths. Values from 9 to 15 pass the check and are held at 1/256.
    const int bits = std::min(precision, kMaxFractionBits);
    switch (mode) {
    case 1:
        return scientificText(value, precision);
    case 2:
        return fixedText(value, precision);
    case 3:
        return engineeringText(value, precision);
    case 4:
        return architecturalText(value, bits);
    case 5:
        return fractionalText(value, bits);
    default:
        throw LispError(L"bad argument value: mode: " + std::to_wstring(mode));
    }
}

double normalizedAngle(double radians) {
    double angle = std::fmod(radians, 2 * kPi);
    // fmod keeps the sign of its argument, so -pi/2 needs a full turn added to become 3pi/2. A
    // tiny negative angle can round to 2pi itself, so the upper end of the range can occur.
    return angle < 0 ? angle + 2 * kPi : angle;
}

// Degrees as 45d30'15": whole degrees up to precision 2, minutes at 3, seconds at 4 and
// their decimals from 5 on.
std::wstring dmsText(double degrees, int precision) {
    if (precision <= 2) {
        return fixedText(degrees, 0) + L"d";
    }
    if (precision == 3) {
        // Rounding to whole minutes before the split carries into the degrees: 45.9999 is 2760
        // minutes and reads 46d0'.
        auto minutes = static_cast<int64_t>(std::llround(degrees * 60));
        return std::to_wstring(minutes / 60) + L"d" + std::to_wstring(minutes % 60) + L"'";
    }
    // The cap of 8 is reused here to limit the seconds to four decimals; a higher precision shows
    // no more.
    const int places = std::min(precision, kMaxFractionBits) - 4;
    const auto perSecond = static_cast<int64_t>(powerOfTen(places));
    // Counts the whole angle in the smallest unit shown. 45.5 at precision 4 is 163800 seconds,
    // which splits into 45 degrees, 30 minutes and 0 seconds.
    auto units = static_cast<int64_t>(std::llround(degrees * 3600 * perSecond));
    const int64_t perMinute = 60 * perSecond;
    int64_t whole = units / (60 * perMinute);
    int64_t minutes = units % (60 * perMinute) / perMinute;
    int64_t seconds = units % perMinute;
    return std::to_wstring(whole) + L"d" + std::to_wstring(minutes) + L"'" +
           withPoint(std::to_string(seconds), places) + L"\"";
}

// Bearings: N 45d E, or only the letter of an axis.
std::wstring surveyorText(double degrees, int precision) {
    const wchar_t northSouth = degrees <= 180 ? L'N' : L'S';
    double bearing = 0;
    wchar_t eastWest = L'E';
    if (degrees <= 90) {
        bearing = 90 - degrees;
    } else if (degrees <= 180) {
        bearing = degrees - 90;
        eastWest = L'W';
    } else if (degrees <= 270) {
        bearing = 270 - degrees;
        eastWest = L'W';
    } else {
        bearing = degrees - 270;
    }
    std::wstring text = dmsText(bearing, precision);
    // The axes are recognized by comparing rounded text, so an angle that only rounds to one
    // counts too: 89.9 at precision 0 leaves a bearing of 0.1, which reads 0d and gives N.
    if (text == dmsText(0, precision)) {
        return std::wstring(1, northSouth);
    }
    if (text == dmsText(90, precision)) {
        return std::wstring(1, eastWest);
    }
    return std::wstring(1, northSouth) + L" " + text + L" " + eastWest;
}

// angtos modes: 0 degrees, 1 degrees/minutes/seconds, 2 grads, 3 radians, 4 surveyor's.
std::wstring angleToString(double radians, int32_t mode, int32_t precision) {
    checkPrecision(precision);
    const double angle = normalizedAngle(radians);
    const double degrees = angle * 180 / kPi;
    // A value that rounds up to the full circle is shown as zero.
    auto circular = [precision](double value, double circle) {
        std::wstring text = fixedText(value, precision);
        // Comparing the texts catches rounding at the chosen precision: 359.6 degrees with no
        // places gives 360 and is replaced by 0. The unit letter has to be added after this test.
        return text == fixedText(circle, precision) ? fixedText(0, precision) : text;
    };
    switch (mode) {
    case 0:
        return circular(degrees, 360);
    case 1: {
        std::wstring text = dmsText(degrees, precision);
        return text == dmsText(360, precision) ? dmsText(0, precision) : text;
    }
    case 2:
        return circular(angle * 200 / kPi, 400) + L"g";
    case 3:
        return fixedText(angle, precision) + L"r";
    case 4:
        return surveyorText(degrees, precision);
    default:
        throw LispError(L"bad argument value: mode: " + std::to_wstring(mode));
    }
}

// Reading text back. Each parser takes what it understands from the front of the text and
// answers false when there is nothing it can read.
class Scanner {
public:
    explicit Scanner(const std::wstring& text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    void skipSpaces() {
        while (!atEnd() && std::iswspace(m_text[m_pos])) {
            ++m_pos;
        }
    }
    // Ignores case and moves on only when the character matches, so a failed take can be followed
    // by another attempt.
    bool take(wchar_t c) {
        if (!atEnd() && std::towupper(m_text[m_pos]) == std::towupper(c)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    wchar_t peek() const { return atEnd() ? 0 : m_text[m_pos]; }
    size_t position() const { return m_pos; }
    void rewind(size_t position) { m_pos = position; }

    // An unsigned decimal number, with an exponent only when allowed.
    bool number(double& value, bool exponent = false) {
        size_t start = m_pos;
        size_t end = m_pos;
        while (end < m_text.size() && std::iswdigit(m_text[end])) {
            ++end;
        }
        if (end < m_text.size() && m_text[end] == L'.') {
            ++end;
            while (end < m_text.size() && std::iswdigit(m_text[end])) {
                ++end;
            }
        }
        // Rejects an empty match and a lone point, while 5. and .5 both pass.
        if (end == start || (end == start + 1 && m_text[start] == L'.')) {
            return false;
        }
        if (exponent && end < m_text.size() && (m_text[end] == L'e' || m_text[end] == L'E')) {
            size_t mark = end + 1;
            if (mark < m_text.size() && (m_text[mark] == L'+' || m_text[mark] == L'-')) {
                ++mark;
            }
            // The exponent counts only when a digit follows. In 2e the letter is left unread, and
            // the caller then finds text left over.
            if (mark < m_text.size() && std::iswdigit(m_text[mark])) {
                end = mark;
                while (end < m_text.size() && std::iswdigit(m_text[end])) {
                    ++end;
                }
            }
        }
        // Only the matched slice is converted, so wcstod cannot run on into an exponent or a
        // hexadecimal form that was not allowed. A number too large for a double comes back
        // infinite and is reported as a failure.
        value = std::wcstod(m_text.substr(start, end - start).c_str(), nullptr);
        m_pos = end;
        return std::isfinite(value);
    }

    // 3, 3.5, 1/2, 3 1/2 or 3-1/2.
    bool mixed(double& value) {
        size_t start = m_pos;
        double whole = 0;
        if (!number(whole)) {
            return false;
        }
        size_t afterWhole = m_pos;
        double denominator = 0;
        // A slash right after the first number makes that number the numerator, so 1/2 gives 0.5.
        // A zero denominator is refused.
        if (take(L'/')) {
            if (!number(denominator) || denominator == 0) {
                m_pos = start;
                return false;
            }
            value = whole / denominator;
            return true;
        }
        if (take(L' ') || take(L'-')) {
            while (take(L' ')) {
            }
            double numerator = 0;
            if (number(numerator) && take(L'/') && number(denominator) && denominator != 0) {
                value = whole + numerator / denominator;
                return true;
            }
        }
        // What followed the separator was no fraction, so everything after the whole number is
        // given back. For "3 1" the value is 3, and the rest fails the caller's test for the end
        // of the text.
        m_pos = afterWhole;
        value = whole;
        return true;
    }

private:
    const std::wstring& m_text;
    size_t m_pos = 0;
};

std::wstring trimmed(const std::wstring& text) {
    size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos) {
        return L"";
    }
    size_t last = text.find_last_not_of(L" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Feet and inches: 1'-5.5", 1'5 1/2", 1', 5.5", 5 1/2 (plain inches).
bool readFeetInches(Scanner& in, double& inches) {
    size_t start = in.position();
    double feet = 0;
    // The first number counts as feet only if a foot mark follows; otherwise the scanner goes back
    // and reads it as inches. 1'-5.5" gives 12 + 5.5 = 17.5, and 1' alone gives 12.
    if (in.number(feet) && in.take(L'\'')) {
        in.take(L'-');
        in.skipSpaces();
        inches = feet * kInchesPerFoot;
        if (in.atEnd()) {
            return true;
        }
        double rest = 0;
        if (!in.mixed(rest)) {
            return false;
        }
        in.take(L'"');
        inches += rest;
        return true;
    }
    in.rewind(start);
    if (!in.mixed(inches)) {
        return false;
    }
    // The closing inch mark is optional, so the result of take is ignored.
    in.take(L'"');
    return true;
}

// Text that cannot be read gives a null Value, which prints as nil, while an unknown mode throws.
Value stringToDistance(const std::wstring& text, int32_t mode) {
    std::wstring body = trimmed(text);
    Scanner in(body);
    // The sign is taken once and applied to the whole length, so -1'-6" is -18; the inner hyphen
    // is only a separator.
    bool negative = in.take(L'-');
    if (!negative) {
        in.take(L'+');
    }
    double value = 0;
    bool ok = false;
    switch (mode) {
    case 1:
    case 2:
        ok = in.number(value, true);
        break;
    case 3:
    case 4:
        ok = readFeetInches(in, value);
        break;
    case 5:
        ok = in.mixed(value);
        break;
    default:
        throw LispError(L"bad argument value: mode: " + std::to_wstring(mode));
    }
    // A parser may stop early and still succeed, so text left over has to count as a failure here.
    if (!ok || !in.atEnd()) {
        return nullptr;
    }
    return makeReal(negative ? -value : value);
}

// 45d30'15.5", 45d30', 45d or plain degrees.
bool readDms(Scanner& in, double& degrees) {
    double whole = 0;
    if (!in.number(whole)) {
        return false;
    }
    degrees = whole;
    if (!in.take(L'd')) {
        return true;
    }
    double minutes = 0;
    // Minutes and seconds count only with their marks. Without one the scanner returns to this
    // point and the degrees stand alone, so 45d30 leaves 30 unread for the caller to reject.
    size_t mark = in.position();
    if (in.number(minutes) && in.take(L'\'')) {
        degrees += minutes / 60;
        double seconds = 0;
        mark = in.position();
        if (in.number(seconds) && in.take(L'"')) {
            degrees += seconds / 3600;
        } else {
            in.rewind(mark);
        }
    } else {
        in.rewind(mark);
    }
    return true;
}

// Undoes surveyorText, giving degrees counted from east. A lone letter is an axis: E is 0, N is
// 90, W is 180 and S is 270.
bool readBearing(Scanner& in, double& degrees) {
    wchar_t first = static_cast<wchar_t>(std::towupper(in.peek()));
    if (first == L'E' || first == L'W') {
        in.take(first);
        degrees = first == L'E' ? 0 : 180;
        return true;
    }
    if (first != L'N' && first != L'S') {
        return false;
    }
    in.take(first);
    in.skipSpaces();
    if (in.atEnd()) {
        degrees = first == L'N' ? 90 : 270;
        return true;
    }
    double bearing = 0;
    if (!readDms(in, bearing) || bearing > 90) {
        return false;
    }
    in.skipSpaces();
    wchar_t side = static_cast<wchar_t>(std::towupper(in.peek()));
    if (side != L'E' && side != L'W') {
        return false;
    }
    in.take(side);
    const bool north = first == L'N';
    const bool east = side == L'E';
    // N 30d W gives 90 + 30 = 120, and S 30d E gives 270 + 30 = 300.
    degrees = north ? (east ? 90 - bearing : 90 + bearing) : (east ? 270 + bearing : 270 - bearing);
    return true;
}

Value stringToAngle(const std::wstring& text, int32_t mode) {
    std::wstring body = trimmed(text);
    Scanner in(body);
    // In mode 4 a leading minus is left in place, where neither parser accepts it, so the answer
    // is null.
    bool negative = mode != 4 && in.take(L'-');
    double value = 0;
    bool ok = false;
    double radians = 0;
    switch (mode) {
    case 0:
        ok = in.number(value, true);
        radians = value * kPi / 180;
        break;
    case 1:
        ok = readDms(in, value);
        radians = value * kPi / 180;
        break;
    case 2:
        ok = in.number(value, true);
        // The unit letter is optional, as is the r for radians below, so text written by angtos
        // reads back and a bare number does too.
        in.take(L'g');
        radians = value * kPi / 200;
        break;
    case 3:
        ok = in.number(value, true);
        in.take(L'r');
        radians = value;
        break;
    case 4:
        ok = readBearing(in, value) || readDms(in, value);
        radians = value * kPi / 180;
        break;
    default:
        throw LispError(L"bad argument value: mode: " + std::to_wstring(mode));
    }
    if (!ok || !in.atEnd()) {
        return nullptr;
    }
    // The result is brought into one turn, so -90 degrees comes back as 3pi/2 and the sign is
    // lost.
    return makeReal(normalizedAngle(negative ? -radians : radians));
}

// An argument that is absent and one given as nil both select the fallback, so a caller can pass
// nil for the mode and still set the precision.
int32_t optionalInt(const Args& a, size_t index, int32_t fallback) {
    return a.size() > index && a[index] ? intArg(a[index]) : fallback;
}

} // namespace

// Defines the four functions under their Lisp names. The two that write text share one wrapper,
// and the two that read text check their own arguments.
void registerUnitBuiltins() {
    constexpr int32_t kDefaultLinearMode = 2;
    constexpr int32_t kDefaultLinearPrecision = 4;
    constexpr int32_t kDefaultAngularMode = 0;
    constexpr int32_t kDefaultAngularPrecision = 0;
    // rtos and angtos: a finite number, then the optional mode and precision.
    auto toText = [](std::wstring (*format)(double, int32_t, int32_t), int32_t mode,
                     int32_t precision) {
        // Captures by copy because the closure outlives this call, whose parameters would be gone
        // if held by reference.
        return [=](Args& a) {
            // The arity check comes first, so a[0] exists when it is read below.
            checkArity(a, 1, 3);
            double value = numberArg(a[0]);
            checkFinite(value, a[0]);
            return makeStr(format(value, optionalInt(a, 1, mode), optionalInt(a, 2, precision)));
        };
    };
    defineFunction(L"RTOS", toText(realToString, kDefaultLinearMode, kDefaultLinearPrecision));
    defineFunction(L"ANGTOS", toText(angleToString, kDefaultAngularMode, kDefaultAngularPrecision));
    defineFunction(L"DISTOF", [](Args& a) {
        checkArity(a, 1, 2);
        return stringToDistance(stringArg(a[0]), optionalInt(a, 1, kDefaultLinearMode));
    });
    defineFunction(L"ANGTOF", [](Args& a) {
        checkArity(a, 1, 2);
        return stringToAngle(stringArg(a[0]), optionalInt(a, 1, kDefaultAngularMode));
    });
}

} // namespace lisp
