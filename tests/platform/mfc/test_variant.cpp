/*
 * Checks the automation value types from the bottom up: length-counted strings, plain VARIANT
 * functions, date conversion, and the COleVariant class over them. Ownership runs through all of
 * it: a variant owns its string, copying duplicates it, and clearing frees it and resets the type
 * to empty. The plain functions return a status, while COleVariant::ChangeType throws. A table
 * covers the conversion rules, and its expected values are compared by type as well as by value.
 */
#include "mfc/oleauto.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Bstr, IsLengthPrefixedAndMayHoldZeros) {
    // The middle zero would end an ordinary string, so the length must come from the stored count.
    const wchar_t withZero[] = {L'a', L'\0', L'b'};
    BSTR s = SysAllocStringLen(withZero, 3);
    EXPECT_EQ(SysStringLen(s), 3u);
    // Measured through sizeof because wchar_t isn't the same width on every platform.
    EXPECT_EQ(SysStringByteLen(s), 3 * sizeof(wchar_t));
    EXPECT_EQ(s[2], L'b');
    // A terminator follows the counted characters and isn't part of the length.
    EXPECT_EQ(s[3], L'\0');
    // The call takes the string's address because it replaces the string, so the old pointer is no
    // longer valid.
    EXPECT_TRUE(SysReAllocString(&s, L"longer text"));
    EXPECT_EQ(SysStringLen(s), 11u);
    SysFreeString(s);
    // A null string is a legal value: it has length zero and may be freed.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(VariantOwnership, CopyIsDeepAndClearFreesOnce) {
    VARIANT original;
    VariantInit(&original);
    original.vt = VT_BSTR;
    original.bstrVal = SysAllocString(L"Supply");
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &original), S_OK);
    EXPECT_NE(copy.bstrVal, original.bstrVal);
    // The original is cleared before the copy is read, so a shared string would show up as freed
    // memory.
    EXPECT_EQ(VariantClear(&original), S_OK);
    EXPECT_EQ(original.vt, VT_EMPTY);
    EXPECT_STREQ(copy.bstrVal, L"Supply");
    // copying onto a variant that holds a string frees that string first
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 5;
    ASSERT_EQ(VariantCopy(&copy, &number), S_OK);
    EXPECT_EQ(copy.lVal, 5);
    // Copying a variant onto itself must not clear it first, since that would destroy the source.
    EXPECT_EQ(VariantCopy(&copy, &copy), S_OK);
    EXPECT_EQ(VariantClear(&copy), S_OK);
}

// One conversion: a source variant, the target type, and the expected status and result.
struct ChangeCase {
    const char* name;
    COleVariant source;
    VARTYPE vt;
    HRESULT hr;
    // Looked at only when the conversion succeeds; the rows that fail leave it empty.
    COleVariant expected;
};

COleVariant nullVariant() {
    COleVariant v;
    // Null is a type of its own without a value, different from the empty type a new variant has.
    v.vt = VT_NULL;
    return v;
}

// Currency is a whole number of ten-thousandths: 123450 stands for 12.345, and 1.23456 is rounded
// to 12346.
COleVariant currency(LONGLONG tenThousandths) {
    COleVariant v;
    v.vt = VT_CY;
    v.cyVal.int64 = tenThousandths;
    return v;
}

// Empty and null behave differently: empty converts to 0 or to empty text, while null converts
// only to null. True is stored as -1, which is why it becomes the text "-1" and the long -1. Text
// must be a number as a whole: surrounding spaces are accepted, but "12abc", hex and empty text
// are not.
TEST(VariantChangeTypeTable, ConvertsAsAutomationDoes) {
    // Rounding goes to the nearest number, and a half goes to the even neighbour: 2.5 gives 2 and
    // -2.6 gives -3. Out of range is an overflow, not a wrap: 40000 exceeds the 32767 of a short.
    // Dates count days from 30 December 1899 with the time as the fraction, so 45000 is 15 March
    // 2023, .25 adds six hours and .5 means noon.
    const ChangeCase cases[] = {
        {"real to long rounds half to even", COleVariant(2.5), VT_I4, S_OK, COleVariant(2L)},
        {"real to long rounds", COleVariant(-2.6), VT_I4, S_OK, COleVariant(-3L)},
        {"long to short overflow", COleVariant(40000L), VT_I2, DISP_E_OVERFLOW, COleVariant()},
        {"negative to byte overflow", COleVariant(-1L), VT_UI1, DISP_E_OVERFLOW, COleVariant()},
        {"digits to long", COleVariant(L" 123 "), VT_I4, S_OK, COleVariant(123L)},
        {"text to long fails", COleVariant(L"12abc"), VT_I4, DISP_E_TYPEMISMATCH, COleVariant()},
        {"empty text to real fails", COleVariant(L""), VT_R8, DISP_E_TYPEMISMATCH, COleVariant()},
        {"hex text is not a number", COleVariant(L"0x10"), VT_R8, DISP_E_TYPEMISMATCH,
         COleVariant()},
        {"text to real", COleVariant(L"-1.5e2"), VT_R8, S_OK, COleVariant(-150.0)},
        {"real to text", COleVariant(0.1), VT_BSTR, S_OK, COleVariant(L"0.1")},
        {"single to text", COleVariant(1.1f), VT_BSTR, S_OK, COleVariant(L"1.1")},
        {"long to text", COleVariant(-42L), VT_BSTR, S_OK, COleVariant(L"-42")},
        {"true to text", COleVariant(short(1), VT_BOOL), VT_BSTR, S_OK, COleVariant(L"-1")},
        {"text True to bool", COleVariant(L"true"), VT_BOOL, S_OK, COleVariant(short(-1), VT_BOOL)},
        {"number text to bool", COleVariant(L"0"), VT_BOOL, S_OK, COleVariant(short(0), VT_BOOL)},
        {"bool to long", COleVariant(short(1), VT_BOOL), VT_I4, S_OK, COleVariant(-1L)},
        {"long to bool", COleVariant(7L), VT_BOOL, S_OK, COleVariant(short(1), VT_BOOL)},
        {"empty to long", COleVariant(), VT_I4, S_OK, COleVariant(0L)},
        {"empty to text", COleVariant(), VT_BSTR, S_OK, COleVariant(L"")},
        {"null to long fails", nullVariant(), VT_I4, DISP_E_TYPEMISMATCH, COleVariant()},
        {"null to text fails", nullVariant(), VT_BSTR, DISP_E_TYPEMISMATCH, COleVariant()},
        {"null stays null", nullVariant(), VT_NULL, S_OK, nullVariant()},
        {"anything to empty", COleVariant(L"x"), VT_EMPTY, S_OK, COleVariant()},
        {"currency to text", currency(123450), VT_BSTR, S_OK, COleVariant(L"12.345")},
        {"real to currency", COleVariant(1.23456), VT_CY, S_OK, currency(12346)},
        {"byte to short", COleVariant(BYTE(200)), VT_I2, S_OK, COleVariant(short(200))},
        {"date to text", COleVariant(45000.5, VT_DATE), VT_BSTR, S_OK,
         COleVariant(L"3/15/2023 12:00:00 PM")},
        {"text to date", COleVariant(L"3/15/2023"), VT_DATE, S_OK, COleVariant(45000.0, VT_DATE)},
        {"iso text to date", COleVariant(L"2023-03-15 06:00"), VT_DATE, S_OK,
         COleVariant(45000.25, VT_DATE)},
        {"bad date text", COleVariant(L"13/45/2023"), VT_DATE, DISP_E_TYPEMISMATCH, COleVariant()},
    };
    for (const ChangeCase& c : cases) {
        // Names the row in the output of a failed check, since the checks share the same lines.
        SCOPED_TRACE(c.name);
        VARIANT target;
        // The target must be a valid variant beforehand, because a conversion replaces what it
        // holds.
        VariantInit(&target);
        HRESULT hr = VariantChangeType(&target, &c.source, 0, c.vt);
        EXPECT_EQ(hr, c.hr);
        if (SUCCEEDED(hr)) {
            EXPECT_TRUE(c.expected == target) << "vt " << target.vt;
        } else {
            EXPECT_EQ(target.vt, VT_EMPTY); // a failed conversion leaves the target alone
        }
        // Frees the string that a conversion to text leaves in the target.
        VariantClear(&target);
    }
}

TEST(VariantChangeTypeInPlace, ReplacesTheSourceWithoutLeakingIt) {
    COleVariant v(L"  17");
    // Source and target are the same object, so the result has to be worked out before the old
    // string is released.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I2), S_OK);
    EXPECT_EQ(v.vt, VT_I2);
    EXPECT_EQ(v.iVal, 17);
    // 17 is not zero and becomes true; the flag then makes the text "True" where the table,
    // without it, gets "-1".
    ASSERT_EQ(VariantChangeType(&v, &v, VARIANT_ALPHABOOL, VT_BOOL), S_OK);
    ASSERT_EQ(VariantChangeType(&v, &v, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_STREQ(v.bstrVal, L"True");
}

TEST(Dates, SystemTimeRoundTripsAndRejectsImpossibleDays) {
    // The third field is the day of the week and the fourth the day. The weekday is given as 0,
    // Sunday, yet comes back as 4, so it is worked out from the date and not carried along.
    SYSTEMTIME t{2024, 2, 0, 29, 23, 59, 59, 0};
    DATE d = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&t, &d));
    SYSTEMTIME back{};
    ASSERT_TRUE(VariantTimeToSystemTime(d, &back));
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wMonth, 2);
    EXPECT_EQ(back.wDay, 29);
    EXPECT_EQ(back.wDayOfWeek, 4); // a Thursday
    // The time is stored as a fraction of a day, so the way back has to round; cutting off could
    // give 58.
    EXPECT_EQ(back.wSecond, 59);
    // 2023 is not a leap year, so 29 February must be refused and not moved to 1 March.
    SYSTEMTIME bad{2023, 2, 0, 29, 0, 0, 0, 0};
    EXPECT_FALSE(SystemTimeToVariantTime(&bad, &d));
    // before the epoch the fraction still counts forward from midnight
    ASSERT_TRUE(VariantTimeToSystemTime(-1.25, &back));
    // For -1.25 the whole part goes one day back from 30 December to the 29th, and the fraction
    // .25 is then 6:00 on that day.
    EXPECT_EQ(back.wDay, 29);
    EXPECT_EQ(back.wMonth, 12);
    EXPECT_EQ(back.wYear, 1899);
    EXPECT_EQ(back.wHour, 6);
    // Day zero prints only the time, and a whole number, being midnight, prints only the date.
    EXPECT_EQ(qvDateToText(0.75), L"6:00:00 PM");
    EXPECT_EQ(qvDateToText(2.0), L"1/1/1900");
}

TEST(COleVariantConstruction, TypesFollowTheConstructorArguments) {
    EXPECT_EQ(COleVariant(short(3)).vt, VT_I2);
    COleVariant yes(short(5), VT_BOOL);
    EXPECT_EQ(yes.vt, VT_BOOL);
    // Any non-zero number is stored as VARIANT_TRUE, here from 5.
    EXPECT_EQ(yes.boolVal, VARIANT_TRUE);
    EXPECT_EQ(COleVariant(3L).vt, VT_I4);
    COleVariant error(-5L, VT_ERROR);
    EXPECT_EQ(error.vt, VT_ERROR);
    EXPECT_EQ(error.scode, -5);
    EXPECT_EQ(COleVariant(1.5f).vt, VT_R4);
    EXPECT_EQ(COleVariant(1.5).vt, VT_R8);
    EXPECT_EQ(COleVariant(1.5, VT_DATE).vt, VT_DATE);
    EXPECT_EQ(COleVariant(BYTE(9)).vt, VT_UI1);
    COleVariant text(CString(L"abc"));
    EXPECT_EQ(text.vt, VT_BSTR);
    EXPECT_EQ(SysStringLen(text.bstrVal), 3u);
}

TEST(COleVariantAssignment, KeepsBooleanDateAndErrorKinds) {
    COleVariant flag(short(0), VT_BOOL);
    // Assigning a short would normally give VT_I2. A variant that is already boolean stays so, and
    // 1 is turned into VARIANT_TRUE; the date below keeps its kind in the same way.
    flag = short(1);
    EXPECT_EQ(flag.vt, VT_BOOL);
    EXPECT_EQ(flag.boolVal, VARIANT_TRUE);
    COleVariant when(1.0, VT_DATE);
    when = 2.5;
    EXPECT_EQ(when.vt, VT_DATE);
    COleVariant text(L"was text");
    // A string has no such rule: the long replaces both type and value.
    text = 7L;
    EXPECT_EQ(text.vt, VT_I4);
    text = L"again";
    text = text; // self-assignment keeps the string
    EXPECT_STREQ(text.bstrVal, L"again");
}

TEST(COleVariantCompare, SameTypeAndValue) {
    EXPECT_TRUE(COleVariant(L"a") == COleVariant(L"a"));
    EXPECT_FALSE(COleVariant(L"a") == COleVariant(L"A"));
    // Equality doesn't convert, so a long 1 and a short 1 differ.
    EXPECT_FALSE(COleVariant(1L) == COleVariant(short(1)));
    EXPECT_TRUE(COleVariant() == COleVariant());
    // A null text pointer makes an empty string, not an empty variant.
    EXPECT_TRUE(COleVariant(L"") == COleVariant(static_cast<const wchar_t*>(nullptr)));
}

TEST(COleVariantOwnership, CopiesAttachAndDetach) {
    COleVariant a(L"shared?");
    COleVariant b(a);
    EXPECT_NE(a.bstrVal, b.bstrVal);
    // Moving hands over the string and leaves the source empty, so its destructor has nothing to
    // free.
    COleVariant moved(std::move(a));
    EXPECT_EQ(a.vt, VT_EMPTY);
    // After Detach the plain struct holds the string and nothing would free it automatically.
    // Attach takes it over and empties the struct, so there is one owner at each step.
    VARIANT raw = moved.Detach();
    EXPECT_EQ(moved.vt, VT_EMPTY);
    COleVariant owner;
    owner.Attach(raw);
    EXPECT_EQ(raw.vt, VT_EMPTY);
    EXPECT_STREQ(owner.bstrVal, L"shared?");
    owner.Clear();
    EXPECT_EQ(owner.vt, VT_EMPTY);
}

TEST(COleVariantChangeType, ThrowsOnFailureAndKeepsTheValue) {
    COleVariant v(L"not a number");
    try {
        v.ChangeType(VT_I4);
        ADD_FAILURE() << "the conversion succeeded";
    } catch (COleException* e) {
        EXPECT_EQ(e->m_sc, DISP_E_TYPEMISMATCH);
        e->Delete();
    }
    // The old value must survive the exception, so it may be replaced only after the conversion
    // has succeeded.
    EXPECT_STREQ(v.bstrVal, L"not a number");
    COleVariant source(9.0);
    // With a source given, that value is converted and stored here, replacing the old text; the
    // source is only read.
    v.ChangeType(VT_I2, &source);
    EXPECT_EQ(v.vt, VT_I2);
    EXPECT_EQ(v.iVal, 9);
}

} // namespace
