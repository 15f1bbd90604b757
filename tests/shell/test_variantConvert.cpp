/*
 * Pins down how variants are turned into C++ values and text, and how the make functions build
 * them. Each test feeds hand-made variants to the converters and compares the results exactly, so
 * a changed fallback or rounding shows up here. The readers are expected to fall back to 0, false
 * or empty text for a type they do not handle, rather than to parse or fail. Null pointers are
 * tried as well as odd variants. The tests share no state and can run in any order.
 */
#include "shell/variantConvert.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The same CString is reused throughout, so each empty result also proves that the earlier text
// was cleared and not just left alone.
TEST(VariantToString, OnlyStringsGiveText) {
    CString text = L"old";
    variantToString(text, makeVariantLong(5));
    EXPECT_EQ(text, CString(L""));
    variantToString(text, makeVariantString(L"Main"));
    EXPECT_EQ(text, CString(L"Main"));
    COleVariant null;
    null.vt = VT_NULL;
    variantToString(text, null);
    EXPECT_EQ(text, CString(L""));
    // A null BSTR is a legal empty string, so a VT_BSTR tag alone does not promise a pointer that
    // can be read.
    VARIANT nullString;
    VariantInit(&nullString);
    nullString.vt = VT_BSTR;
    nullString.bstrVal = nullptr;
    variantToString(text, &nullString);
    EXPECT_EQ(text, CString(L""));
    variantToString(text, nullptr);
    EXPECT_EQ(text, CString(L""));
}

TEST(VariantToLong, TypesAndTruncation) {
    // Truncation goes toward zero: -2.9 gives -2, where rounding down would give -3.
    EXPECT_EQ(variantToLong(COleVariant(-2.9)), -2);
    EXPECT_EQ(variantToLong(COleVariant(2.9f)), 2);
    // True reads as -1 because VARIANT_TRUE is stored with all bits set.
    EXPECT_EQ(variantToLong(makeVariantBool(true)), -1);
    EXPECT_EQ(variantToLong(makeVariantBool(false)), 0);
    EXPECT_EQ(variantToLong(COleVariant(static_cast<short>(-7))), -7);
    EXPECT_EQ(variantToLong(makeVariantLong(123456)), 123456);
    EXPECT_EQ(variantToLong(COleVariant(static_cast<BYTE>(250))), 250);
    // Text is not parsed, even when it holds digits.
    EXPECT_EQ(variantToLong(makeVariantString(L"42")), 0);
    EXPECT_EQ(variantToLong(makeVariantEmpty()), 0);
    EXPECT_EQ(variantToLong(nullptr), 0);
    // Out-of-range reals stay inside the integer range instead of wrapping.
    EXPECT_EQ(variantToLong(COleVariant(1e12)), 2147483647);
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int
    // before the minus sign is applied.
    EXPECT_EQ(variantToLong(COleVariant(-1e12)), -2147483647 - 1);
    EXPECT_EQ(variantToLong(COleVariant(std::numeric_limits<double>::quiet_NaN())), 0);
}

TEST(MakeVariant, Types) {
    EXPECT_EQ(makeVariantEmpty().vt, VT_EMPTY);
    COleVariant text = makeVariantString(L"abc");
    // An assertion, since bstrVal shares a union with the other values and means nothing under
    // another type.
    ASSERT_EQ(text.vt, VT_BSTR);
    EXPECT_EQ(CString(text.bstrVal), CString(L"abc"));
    EXPECT_EQ(CString(makeVariantString(CString(L"x")).bstrVal), CString(L"x"));
    EXPECT_EQ(makeVariantString(static_cast<const wchar_t*>(nullptr)).vt, VT_BSTR);
    EXPECT_EQ(makeVariantString(L"t", VT_BSTR).vt, VT_BSTR);
    // 40000 is beyond a signed 16-bit integer, so this would fail if the value were kept as VT_I2.
    COleVariant key = makeVariantLong(40000);
    EXPECT_EQ(key.vt, VT_I4);
    EXPECT_EQ(key.lVal, 40000);
    const long stored = -9;
    EXPECT_EQ(makeVariantLong(&stored).lVal, -9);
    COleVariant flag = makeVariantBool(true);
    EXPECT_EQ(flag.vt, VT_BOOL);
    EXPECT_EQ(flag.boolVal, VARIANT_TRUE);
    const double d = 2.5;
    COleVariant real = makeVariantDouble(&d);
    EXPECT_EQ(real.vt, VT_R8);
    EXPECT_EQ(real.dblVal, 2.5);
}

TEST(VariantToNumberOrText, SortsNumbersFromTextAndKeepsTheVariant) {
    CString text;
    double number = 0;
    COleVariant real(1.5);
    EXPECT_EQ(variantToNumberOrText(real, &text, &number), 1);
    EXPECT_EQ(number, 1.5);
    EXPECT_EQ(variantToNumberOrText(COleVariant(static_cast<short>(3)), &text, &number), 1);
    EXPECT_EQ(number, 3.0);
    COleVariant word = makeVariantString(L"Supply");
    // A return of 2 means text, handed back in upper case; 1 means a number and 0 neither.
    EXPECT_EQ(variantToNumberOrText(word, &text, &number), 2);
    EXPECT_EQ(text, CString(L"SUPPLY"));
    // The caller's string is still intact and owned by the caller.
    EXPECT_EQ(CString(word.bstrVal), CString(L"Supply"));
    EXPECT_EQ(variantToNumberOrText(makeVariantBool(true), &text, &number), 0);
    EXPECT_EQ(variantToNumberOrText(makeVariantEmpty(), nullptr, nullptr), 0);
}

TEST(VariantTexts, NullGivesEmptyText) {
    COleVariant null;
    null.vt = VT_NULL;
    EXPECT_EQ(variantToIntText(null), CString(L""));
    EXPECT_EQ(variantToRealText(null, 2, true), CString(L""));
    EXPECT_EQ(variantToIntText(makeVariantLong(-12)), CString(L"-12"));
    EXPECT_EQ(variantToIntText(COleVariant(7.9)), CString(L"7"));
    EXPECT_EQ(variantToRealText(COleVariant(2.345), 2, false), CString(L"2.35"));
    EXPECT_EQ(variantToRealText(makeVariantLong(2), 2, false), CString(L"2.00"));
    // VT_EMPTY counts as zero here, whereas VT_NULL above gives no text.
    EXPECT_EQ(variantToRealText(makeVariantEmpty(), 1, true), CString(L"0"));
    EXPECT_EQ(variantToDouble(COleVariant(static_cast<BYTE>(9))), 9.0);
    EXPECT_EQ(variantToDouble(makeVariantString(L"3")), 0.0);
}

TEST(VariantIsTrue, OnlyBooleanMinusOne) {
    EXPECT_TRUE(variantIsTrue(makeVariantBool(true)));
    EXPECT_FALSE(variantIsTrue(makeVariantBool(false)));
    EXPECT_FALSE(variantIsTrue(makeVariantLong(-1)));
    // Built by hand because makeVariantBool yields VARIANT_TRUE; a boolean holding 1 must not
    // count as true.
    VARIANT oddTrue;
    VariantInit(&oddTrue);
    oddTrue.vt = VT_BOOL;
    oddTrue.boolVal = 1;
    EXPECT_FALSE(variantIsTrue(&oddTrue));
    EXPECT_FALSE(variantIsTrue(nullptr));
}

TEST(VariantToText, DisplayTextByType) {
    EXPECT_EQ(variantToText(makeVariantLong(12345), 2), CString(L"12345"));
    EXPECT_EQ(variantToText(COleVariant(12345.678), 2), CString(L"12,345.68"));
    // Two decimals is an upper limit here: 12345.678 is rounded to it, while 2.0 loses its zeros.
    EXPECT_EQ(variantToText(COleVariant(2.0), 2), CString(L"2"));
    EXPECT_EQ(variantToText(makeVariantString(L"Main   "), 2), CString(L"Main"));
    EXPECT_EQ(variantToText(makeVariantBool(true), 0), CString(L"-1"));
    EXPECT_EQ(variantToText(makeVariantBool(false), 0), CString(L"0"));
    EXPECT_EQ(variantToText(makeVariantEmpty(), 0), CString(L""));
    EXPECT_EQ(variantToText(COleVariant(36526.0, VT_DATE), 0), qvDateToText(36526.0));
}

} // namespace
