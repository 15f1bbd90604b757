/*
 * Checks the text helpers that turn numbers, lengths and names into display or SQL text, and the
 * small list searches beside them. Real numbers are rounded on their exact binary value, and the
 * grouped and trimmed forms are checked both on plain text and through the number formatters. Feet
 * and inches are checked in both directions, so what one helper writes the other can read. The
 * list checks at the end fix where trailing blanks and letter case count and what a null list
 * gives.
 */
#include "shell/formatting.h"
#include "shell/textLists.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// One row of the table below; trim asks for trailing zeros, and a bare point, to be dropped.
struct RealCase {
    double value;
    int decimals;
    bool trim;
    const wchar_t* expected;
};

class FormatRealTest : public testing::TestWithParam<RealCase> {};

TEST_P(FormatRealTest, RoundsByExactDecimalDigits) {
    const RealCase& c = GetParam();
    EXPECT_EQ(formatReal(c.value, c.decimals, c.trim), CString(c.expected))
        << c.value << " with " << c.decimals << " decimals, trim " << c.trim;
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. A nonzero value smaller than a tenth
// of the last place collapses to a bare "0" even without trimming: with two decimals the limit is
// 0.001, so 0.0004 gives "0" but 0.004 gives "0.00". True zero keeps its decimals. Above that
// limit the sign survives rounding, so -0.004 gives "-0.00".
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatRealTest,
    testing::Values(
        RealCase{2.0, 2, true, L"2"}, RealCase{2.0, 2, false, L"2.00"},
        RealCase{2.5, 0, false, L"3"}, RealCase{3.5, 0, true, L"4"},
        RealCase{-2.5, 0, false, L"-3"}, RealCase{-1.25, 1, false, L"-1.3"},
        RealCase{0.125, 2, false, L"0.13"}, RealCase{-0.125, 2, true, L"-0.13"},
        RealCase{0.0, 2, true, L"0"}, RealCase{0.0, 2, false, L"0.00"},
        RealCase{0.004, 2, false, L"0.00"}, RealCase{0.0004, 2, false, L"0"},
        RealCase{0.0004, 2, true, L"0"}, RealCase{-0.0004, 2, false, L"0"},
        RealCase{0.006, 2, true, L"0.01"}, RealCase{12.30, 4, true, L"12.3"},
        RealCase{12.30, 4, false, L"12.3000"}, RealCase{1234567.891, 2, false, L"1234567.89"},
        RealCase{-0.004, 2, true, L"-0"}, RealCase{-0.004, 2, false, L"-0.00"},
        // 1.005 and 2.675 lie just below their halves in binary, so they round down.
        RealCase{1.005, 2, false, L"1.00"}, RealCase{2.675, 2, false, L"2.67"},
        // 0.15 and 1.45 lie just above/below: the exact digits decide, not a printed guess.
        RealCase{0.15, 1, false, L"0.1"}, RealCase{1.45, 1, false, L"1.4"},
        RealCase{0.375, 2, false, L"0.38"}, RealCase{9.995, 2, false, L"9.99"},
        RealCase{9.9951, 2, false, L"10.00"}, RealCase{99.5, 0, false, L"100"},
        RealCase{0.05, 1, false, L"0.1"}, RealCase{0.0501, 1, true, L"0.1"},
        RealCase{0.01, 1, false, L"0.0"}, RealCase{0.009, 1, false, L"0"},
        RealCase{1.0, 9, false, L"1.000000000"}, RealCase{0.1, 9, false, L"0.100000000"},
        RealCase{0.5, 0, true, L"1"}, RealCase{0.4, 0, true, L"0"}, RealCase{0.04, 0, true, L"0"},
        RealCase{1e20, 0, true, L"100000000000000000000"},
        RealCase{-1234.5678, 3, false, L"-1234.568"}, RealCase{100.0, 2, true, L"100"},
        RealCase{5e-324, 2, false, L"0"}));

// Decimals are held between 0 and 9: -3 acts as 0, so 1.5 rounds to 2, and 20 acts as 9.
// Infinities and NaN become words, whatever the decimals.
TEST(FormatReal, ClampsDecimalsAndNamesNonNumbers) {
    EXPECT_EQ(formatReal(1.5, -3, false), CString(L"2"));
    EXPECT_EQ(formatReal(1.0, 20, false), CString(L"1.000000000"));
    EXPECT_EQ(formatReal(std::numeric_limits<double>::infinity(), 2, true), CString(L"inf"));
    EXPECT_EQ(formatReal(-std::numeric_limits<double>::infinity(), 2, true), CString(L"-inf"));
    EXPECT_EQ(formatReal(std::numeric_limits<double>::quiet_NaN(), 2, true), CString(L"nan"));
}

// The sign is not counted as a digit, so "-123" gets no comma after the minus. Digits behind the
// point are left ungrouped, and text with two points comes back as it was.
TEST(InsertThousandsSeparators, GroupsDigitsLeftOfThePoint) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"1234567", L"1,234,567"},
        {L"-123456", L"-123,456"},
        {L"-123", L"-123"},
        {L"123", L"123"},
        {L"12345.678", L"12,345.678"},
        {L"1234.5", L"1,234.5"},
        {L"", L""},
        {L"1000", L"1,000"},
        {L"-1000", L"-1,000"},
        {L"1.2.3456", L"1.2.3456"},
        {L"123456.7", L"123,456.7"},
        {L".5", L".5"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(insertThousandsSeparators(text), CString(expected)) << text;
    }
}

// The value gets 0.5 added and is then cut toward zero, so 999.6 becomes 1000 but -2.4 becomes
// -1.9 and ends as -1. From a thousand up, three leading digits are kept: 12345.6 gives 12,300.
// Negative values skip that step, so -12345.6 keeps all its digits.
TEST(FormatRoundedNumber, KeepsThreeSignificantDigitsAboveAThousand) {
    const std::pair<double, const wchar_t*> cases[] = {
        {999.4, L"999"},        {999.6, L"1,000"},
        {1000.0, L"1,000"},     {1000.4, L"1,000"},
        {12345.6, L"12,300"},   {5432.1, L"5,430"},
        {10000.0, L"10,000"},   {0.4, L"0"},
        {-2.7, L"-2"},          {-2.4, L"-1"},
        {-0.6, L"0"},           {123456789.0, L"123,000,000"},
        {-12345.6, L"-12,345"}, {1e12, L"1,000,000,000,000"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(formatRoundedNumber(value), CString(expected)) << value;
    }
}

TEST(FormatRoundedNumber, StaysExactBeyondTheIntegerRange) {
    // Loads never get here; the text is still the exact scaled number, not a wrapped one.
    EXPECT_EQ(formatRoundedNumber(98765432109.0), CString(L"98,800,000,000"));
    EXPECT_EQ(formatRoundedNumber(-3e10), CString(L"-29,999,999,999")); // -3e10 + 0.5, truncated
    EXPECT_EQ(formatRoundedNumber(std::numeric_limits<double>::infinity()), CString(L"inf"));
}

TEST(FormatInt, PlainDecimalDigits) {
    EXPECT_EQ(formatInt(-42), CString(L"-42"));
    EXPECT_EQ(formatInt(0), CString(L"0"));
    // The smallest int has no positive counterpart in the same type, so its digits cannot be had
    // by simply negating it.
    EXPECT_EQ(intToString(INT_MIN), CString(L"-2147483648"));
    EXPECT_EQ(formatIntWithSeparators(-1234567), CString(L"-1,234,567"));
    // Two decimals are allowed, yet the text ends in .5 and not .50: this form trims its zeros.
    EXPECT_EQ(formatRealWithSeparators(12345.5, 2), CString(L"12,345.5"));
}

// Zeros go first and then at most one point, and nothing after that: "0.0" becomes "0." and then
// "0". No point is needed for zeros to go, so "100" becomes "1" and "000" becomes empty; pass only
// text that has decimals.
TEST(TrimTrailingZeros, DropsZerosThenOnePoint) {
    EXPECT_EQ(trimTrailingZeros(L"12.500"), CString(L"12.5"));
    EXPECT_EQ(trimTrailingZeros(L"3.000"), CString(L"3"));
    EXPECT_EQ(trimTrailingZeros(L"100"), CString(L"1"));
    EXPECT_EQ(trimTrailingZeros(L"0.0"), CString(L"0"));
    EXPECT_EQ(trimTrailingZeros(L"000"), CString(L""));
    EXPECT_EQ(trimTrailingZeros(L""), CString(L""));
    EXPECT_EQ(trimTrailingZeros(L"5.."), CString(L"5."));
}

// A leading minus covers the whole length: "-5-6" is -(5 * 12 + 6) = -66. A lone number is feet,
// so "10" is 120 inches. Text without a number gives 0 and no error.
TEST(FeetInches, ParsesHyphenatedFeetAndInches) {
    EXPECT_DOUBLE_EQ(parseFeetInchesPlain(L"5-6"), 66.0);
    EXPECT_DOUBLE_EQ(parseFeetInchesPlain(L"-5-6"), -66.0);
    EXPECT_DOUBLE_EQ(parseFeetInchesPlain(L"10"), 120.0);
    EXPECT_DOUBLE_EQ(parseFeetInchesPlain(L"2-3.5"), 27.5);
    EXPECT_DOUBLE_EQ(parseFeetInchesPlain(L""), 0.0);
    EXPECT_DOUBLE_EQ(parseFeetInchesPlain(L"-"), 0.0);
    EXPECT_DOUBLE_EQ(parseFeetInchesPlain(L"abc"), 0.0);
}

// Both parts are always written, even when zero: 24.0 gives "2-0" and 7.5 gives "0-7.5". The sign
// stands once in front, which is the form the parser reads back.
TEST(FeetInches, FormatsFeetAndRemainingInches) {
    EXPECT_EQ(feetInchesText(66.0), CString(L"5-6"));
    EXPECT_EQ(feetInchesText(-66.0), CString(L"-5-6"));
    EXPECT_EQ(feetInchesText(27.125), CString(L"2-3.125"));
    EXPECT_EQ(feetInchesText(24.0), CString(L"2-0"));
    EXPECT_EQ(feetInchesText(7.5), CString(L"0-7.5"));
    EXPECT_EQ(feetInchesText(0.0), CString(L"0-0"));
    EXPECT_DOUBLE_EQ(parseFeetInchesPlain(feetInchesText(-123.25)), -123.25);
}

// Unlike the plain form, whole feet drop the inches, so 60.0 is just 5'. The large case needs more
// than a 32-bit count of feet: 83333333333333 * 12 leaves 4 inches of 1e15.
TEST(FeetInches, MarksFeetAndInches) {
    EXPECT_EQ(feetInchesMarks(63.5, 2), CString(L"5'-3.5\""));
    EXPECT_EQ(feetInchesMarks(60.0, 2), CString(L"5'"));
    EXPECT_EQ(feetInchesMarks(5.0, 2), CString(L"0'-5\""));
    EXPECT_EQ(feetInchesMarks(1e15, 0), CString(L"83333333333333'-4\""));
}

// The result includes the outer quotes. Two quotes in the text become four, six with the outer
// pair, and empty text becomes one blank between quotes.
TEST(SqlQuoted, DoublesQuotesAndKeepsEmptyAsBlank) {
    EXPECT_EQ(sqlQuoted(L"O'Brien"), CString(L"'O''Brien'"));
    EXPECT_EQ(sqlQuoted(L""), CString(L"' '"));
    EXPECT_EQ(sqlQuoted(L"''"), CString(L"''''''"));
}

TEST(EqualsNoCase, IgnoresCaseOnly) {
    EXPECT_TRUE(equalsNoCase(L"Supply", L"SUPPLY"));
    EXPECT_FALSE(equalsNoCase(L"Supply ", L"SUPPLY"));
}

} // namespace

namespace {

std::vector<CString> itemsOf(const CStringList& list) {
    std::vector<CString> items;
    // GetNext moves the position on, so the item is read first; the position is null after the
    // last one.
    for (POSITION p = list.GetHeadPosition(); p;) {
        items.push_back(list.GetAt(p));
        list.GetNext(p);
    }
    return items;
}

// Trailing blanks are cut before comparing, so "Exhaust  " and "Exhaust" make one entry. Case
// still counts: "supply" is a second entry and sorts behind "Supply", as capitals have lower
// codes. A null list is ignored.
TEST(TextLists, SortedUniqueInsert) {
    CStringList list;
    for (const wchar_t* text :
         {L"Supply", L"Exhaust  ", L"Return", L"Supply ", L"Outside", L"supply", L"Exhaust"}) {
        insertSortedUnique(&list, text);
    }
    const std::vector<CString> expected = {L"Exhaust", L"Outside", L"Return", L"Supply", L"supply"};
    EXPECT_EQ(itemsOf(list), expected);
    insertSortedUnique(nullptr, L"x");
}

TEST(TextLists, Searches) {
    CStringArray array;
    array.Add(L"A");
    array.Add(L"b");
    array.Add(L"B");
    // The match is by exact case, so "B" passes over "b" at index 1.
    EXPECT_EQ(indexOfText(L"B", &array), 2);
    EXPECT_EQ(indexOfText(L"c", &array), -1);
    EXPECT_EQ(indexOfText(L"A", nullptr), -1);

    CStringList list;
    EXPECT_FALSE(containsTrimmed(&list, L"x"));
    list.AddTail(L"One  ");
    list.AddTail(L"Two");
    // Trailing blanks are ignored on either side, in the stored item as in the searched text, but
    // case is not.
    EXPECT_TRUE(containsTrimmed(&list, L"One"));
    EXPECT_TRUE(containsTrimmed(&list, L"Two   "));
    EXPECT_FALSE(containsTrimmed(&list, L"one"));
    // findText compares the item as stored, so "One  " is not found here although containsTrimmed
    // accepts it.
    EXPECT_EQ(findText(L"One", &list), nullptr);
    POSITION two = findText(L"Two", &list);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(list.GetAt(two), CString(L"Two"));
    EXPECT_EQ(findText(L"Two", nullptr), nullptr);
}

} // namespace
