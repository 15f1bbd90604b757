/*
 * Turns reals, integers and lengths into text, and reads feet-inches text back into inches. Real
 * numbers go through formatReal, which expands the double into its exact decimal digits with
 * big-integer arithmetic, rounds that digit string and then assembles sign, whole part and
 * fraction. The separator, rounded-load and feet-inches functions are layers over it that work on
 * the finished text or on parts of the value split off beforehand. lispRtosRound stands apart and
 * takes its text from the LISP side.
 */
#include "shell/formatting.h"

#include "shell/productLisp.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

namespace {

constexpr int kMaxDecimals = 9;
constexpr double kInchesPerFoot = 12.0;

// An unsigned integer of any size in base 10^9, least significant limb first.
class BigDecimal {
public:
    explicit BigDecimal(uint64_t value) {
        do {
            m_limbs.push_back(static_cast<uint32_t>(value % kBase));
            value /= kBase;
        } while (value != 0);
    }

    void multiply(uint32_t factor) {
        uint64_t carry = 0;
        for (uint32_t& limb : m_limbs) {
            uint64_t product = static_cast<uint64_t>(limb) * factor + carry;
            limb = static_cast<uint32_t>(product % kBase);
            carry = product / kBase;
        }
        // What is left after the top limb becomes new limbs. The loop also covers a carry of 10^9
        // or more, which a factor near 2^32 can leave.
        while (carry != 0) {
            m_limbs.push_back(static_cast<uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }

    // Multiplies by base^exponent in steps whose products stay inside 64 bits.
    void multiplyByPower(uint32_t base, uint32_t stepFactor, int stepExponent, int exponent) {
        for (; exponent >= stepExponent; exponent -= stepExponent) {
            multiply(stepFactor);
        }
        for (; exponent > 0; --exponent) {
            multiply(base);
        }
    }

    std::string digits() const {
        // The top limb is printed bare and each lower one padded to nine digits, since a limb
        // loses its leading zeros as text: limbs {5, 1} read "1" and "000000005". The constructor
        // stores at least one limb, even for 0, so back() is valid.
        std::string text = std::to_string(m_limbs.back());
        for (auto it = m_limbs.rbegin() + 1; it != m_limbs.rend(); ++it) {
            std::string limb = std::to_string(*it);
            text.append(9 - limb.size(), '0');
            text += limb;
        }
        return text;
    }

private:
    static constexpr uint64_t kBase = 1000000000;
    std::vector<uint32_t> m_limbs;
};

// The exact decimal digits of a finite double's magnitude: every binary fraction has a finite
// decimal expansion, so rounding can look at the true digits instead of a printed guess.
struct ExactDecimal {
    std::string whole;    // at least one digit
    std::string fraction; // may be empty
};

ExactDecimal exactDecimal(double magnitude) {
    const auto bits = std::bit_cast<uint64_t>(magnitude);
    const int biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    int exponent = 0;
    if (biasedExponent == 0) {
        // Zero and subnormals have no implied leading bit and share one fixed exponent: the value
        // is mantissa x 2^-1074.
        exponent = -1074;
    } else {
        // Normal numbers get their implied leading bit back. The 1075 is the exponent bias 1023
        // plus the 52 fraction bits, which makes the mantissa a whole number: 1.0 becomes 2^52 x
        // 2^-52.
        mantissa |= uint64_t{1} << 52;
        exponent = biasedExponent - 1075;
    }
    BigDecimal number(mantissa);
    int fractionDigits = 0;
    if (exponent >= 0) {
        // The step factors here and below are 2^29 and 5^12. They only shorten the loop; the
        // remaining exponent is multiplied in one base at a time.
        number.multiplyByPower(2, 1u << 29, 29, exponent);
    } else {
        // m / 2^k = m * 5^k / 10^k
        fractionDigits = -exponent;
        number.multiplyByPower(5, 244140625u, 12, fractionDigits);
    }
    std::string digits = number.digits();
    if (static_cast<int>(digits.size()) <= fractionDigits) {
        // Pads so that one digit stays left of the point. For 0.5 the product is 5 x 10^52, 53
        // digits with 53 of them fractional, so one zero goes in front and the split gives "0" and
        // "5000...".
        digits.insert(0, fractionDigits + 1 - digits.size(), '0');
    }
    const size_t split = digits.size() - fractionDigits;
    return {digits.substr(0, split), digits.substr(split)};
}

// Adds one to the last digit of a decimal digit string.
void incrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // Reached only when every digit was 9 and has turned to 0: "999" becomes "1000", one digit
    // longer than before.
    digits.insert(digits.begin(), '1');
}

CString widenAscii(const std::string& text) {
    return CString(std::wstring(text.begin(), text.end()));
}

// The whole-number text of a truncated double, for values that may leave the int range.
CString wholeNumberText(double value) {
    return formatReal(std::trunc(value), 0, true);
}

double leadingNumber(const CString& text, int start) {
    if (start >= text.GetLength()) {
        return 0.0;
    }
    const wchar_t* begin = text.GetString() + start;
    double value = std::wcstod(begin, nullptr);
    // wcstod stops at the first character that does not belong to the number and gives 0 when
    // there is none. Infinities, NaN and overflowing input are turned into 0 as well.
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

CString formatReal(double value, int decimals, bool trimZeros) {
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    if (!std::isfinite(value)) {
        return std::isnan(value) ? CString(L"nan") : CString(value < 0 ? L"-inf" : L"inf");
    }
    ExactDecimal exact = exactDecimal(std::fabs(value));
    std::string fraction = exact.fraction;
    // Guarantees a digit at index `decimals`, the one that decides the rounding.
    if (static_cast<int>(fraction.size()) < decimals + 1) {
        fraction.append(decimals + 1 - fraction.size(), '0');
    }
    const bool wholeIsZero = exact.whole.find_first_not_of('0') == std::string::npos;
    // The search covers the shown places and the rounding digit. With one decimal, 0.004 has its
    // first nonzero digit beyond them and returns a bare "0" even when trimZeros is false, while
    // 0.0 itself goes on and becomes "0.0".
    const bool reachesLastPlace =
        !wholeIsZero || fraction.find_first_not_of('0', 0) < static_cast<size_t>(decimals + 1);
    if (value != 0.0 && !reachesLastPlace) {
        return L"0";
    }

    std::string rounded = exact.whole + fraction.substr(0, decimals);
    // One digit is enough to decide because the digits are exact. 2.5 to no places gives 3, but
    // 2.675 to two places gives 2.67, since the stored double is slightly below 2.675.
    if (fraction[decimals] >= '5') {
        incrementDigits(rounded);
    }
    // The places are counted from the right because incrementDigits may have lengthened the
    // string: 9.96 to one place goes from "99" to "100", split into "10" and "0".
    std::string whole = rounded.substr(0, rounded.size() - decimals);
    std::string shownFraction = rounded.substr(rounded.size() - decimals);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.empty()) {
        whole = "0";
    }
    if (trimZeros) {
        // When all places are zero the search gives npos, and npos + 1 is 0, so the whole fraction
        // goes and no point is written.
        shownFraction.erase(shownFraction.find_last_not_of('0') + 1);
    }

    std::string text = value < 0.0 ? "-" + whole : whole;
    if (!shownFraction.empty()) {
        text += "." + shownFraction;
    }
    return widenAscii(text);
}

CString insertThousandsSeparators(CString text) {
    int point = text.ReverseFind(L'.');
    int index = point >= 0 ? point : text.GetLength();
    const int firstDigit = text.GetLength() > 0 && text[0] == L'-' ? 1 : 0;
    // Works from right to left so that an insertion does not shift the places still to come.
    // Stopping at firstDigit keeps a comma from following the sign: "-123456" becomes "-123,456"
    // and "-123" stays as it is.
    for (index -= 3; index > firstDigit; index -= 3) {
        text.Insert(index, L',');
    }
    return text;
}

CString formatRoundedNumber(double value) {
    if (!std::isfinite(value)) {
        return formatReal(value, 0, true);
    }
    int powerOfTen = 0;
    // 12345 is divided twice to 123.45. Adding 0.5 and truncating gives 123, and two zeros follow:
    // "12,300". Exactly 1000 is not scaled.
    while (value > 1000.0) {
        value /= 10.0;
        ++powerOfTen;
    }
    // The scaled whole number followed by its zeros: the same text as the integer product,
    // without a product that could leave the integer range for very large or negative values.
    CString text = wholeNumberText(value + 0.5);
    if (powerOfTen > 0) {
        text += CString(L'0', powerOfTen);
    }
    return insertThousandsSeparators(text);
}

CString formatInt(int value) {
    return CString(std::to_wstring(value));
}

CString intToString(int value) {
    return formatInt(value);
}

CString formatRealWithSeparators(double value, int decimals) {
    return insertThousandsSeparators(formatReal(value, decimals, true));
}

CString formatIntWithSeparators(int value) {
    return insertThousandsSeparators(formatInt(value));
}

CString trimTrailingZeros(CString text) {
    while (!text.IsEmpty() && text[text.GetLength() - 1] == L'0') {
        text.Truncate(text.GetLength() - 1);
    }
    if (!text.IsEmpty() && text[text.GetLength() - 1] == L'.') {
        text.Truncate(text.GetLength() - 1);
    }
    return text;
}

double parseFeetInchesPlain(CString text) {
    // The sign is taken off first so that the first hyphen left is the one between feet and
    // inches: "-5-3.5" is read as 5 x 12 + 3.5 and returned as -63.5. Without a hyphen the whole
    // text is feet.
    const bool negative = !text.IsEmpty() && text[0] == L'-';
    if (negative) {
        text.Delete(0);
    }
    const double feet = leadingNumber(text, 0);
    const int hyphen = text.Find(L'-');
    const double inches = hyphen >= 0 ? leadingNumber(text, hyphen + 1) : 0.0;
    const double total = feet * kInchesPerFoot + inches;
    return negative ? -total : total;
}

CString feetInchesText(double value) {
    const bool negative = value < 0.0;
    if (negative) {
        value = -value;
    }
    // The split is made on the magnitude, so one minus stands in front of both parts: -63.5 gives
    // 5 feet and 3.5 inches, "-5-3.5".
    const double feet = std::floor(std::trunc(value) / kInchesPerFoot);
    const double inches = value - feet * kInchesPerFoot;
    CString feetText = feet == 0.0 ? CString(L"0") : formatReal(feet, 0, true);
    CString inchesText = inches == 0.0 ? CString(L"0") : formatReal(inches, 4, true);
    CString text = feetText + L"-" + inchesText;
    return negative ? L"-" + text : text;
}

CString feetInchesMarks(double value, int decimals) {
    const double feet = std::trunc(value / kInchesPerFoot);
    const double rest = value - feet * kInchesPerFoot;
    CString text = wholeNumberText(feet) + L"'";
    if (rest != 0.0) {
        text += L"-" + formatReal(rest, decimals, true) + L"\"";
    }
    return text;
}

CString lispRtosRound(double value, int mode, int precision) {
    ProductLispCall call = callRtosRound(value, mode, precision);
    const resbuf* reply = call.reply();
    if (!reply || reply->restype != RTSTR || !reply->resval.rstring) {
        return L"";
    }
    return CString(reply->resval.rstring);
}

CString sqlQuoted(CString text) {
    if (text.IsEmpty()) {
        return L"' '";
    }
    // A doubled quote keeps the literal from ending early: 5' duct becomes '5'' duct'.
    text.Replace(L"'", L"''");
    return L"'" + text + L"'";
}

// The arguments are copies because MakeUpper changes its string in place.
bool equalsNoCase(CString first, CString second) {
    return first.MakeUpper() == second.MakeUpper();
}
