/*
 * Checks CString's formatting, slicing, searching, editing, buffer access and tokenizing, together
 * with the BSTR copy it hands out. Trim, Replace and Remove change the string in place and also
 * return a result, so later checks in a test start from what earlier ones left. Bad positions and
 * lengths are expected to clamp, do nothing or answer -1, not to throw.
 */
#include "mfc/afxstr.h"
#include "mfc/oleauto.h"

#include <gtest/gtest.h>

namespace {

TEST(CStringFormat, WideArgumentsFollowWindowsConventions) {
    CString s;
    // In a wide format %s takes wide text and %S narrow text. The four spaces before ab are one
    // from the format and three of padding from %5s; %-3d pads after the 7.
    s.Format(L"%s=%d (%.2f) [%c] %S %5s|%-3d|", L"Duct", 42, 3.14159, L'x', "narrow", L"ab", 7);
    EXPECT_EQ(s, L"Duct=42 (3.14) [x] narrow    ab|7  |");
    // 1 shifted by 40 needs more than 32 bits, so a 32-bit read of the argument would show.
    s.Format(L"%I64d %%", static_cast<long long>(1) << 40);
    EXPECT_EQ(s, L"1099511627776 %");
    s.AppendFormat(L"%ld", 5L);
    EXPECT_EQ(s, L"1099511627776 %5");
}

TEST(CStringFormat, CStringArgumentsTravelAsTheirText) {
    CString name(L"Supply");
    CString s;
    // The object itself and its GetString pointer must print the same text.
    s.Format(L"%s / %s", name, name.GetString());
    EXPECT_EQ(s, L"Supply / Supply");
}

TEST(CStringFormat, LongResultsAreNotCut) {
    // 1000 letters and the two brackets give the length of 1002.
    CString piece(L'a', 1000);
    CString s;
    s.Format(L"<%s>", piece.GetString());
    EXPECT_EQ(s.GetLength(), 1002);
    EXPECT_EQ(s.Right(3), L"aa>");
}

// Each row feeds three calls: first is the start for Mid and the length for Left, while count is
// the length for both Mid and Right. With 10 and 2, Mid is empty, Left is the whole text and Right
// is ef. A negative start becomes 0 without shortening the count, so -2 and 3 give abc.
struct SliceCase {
    const wchar_t* text;
    int first;
    int count;
    const wchar_t* mid;
    const wchar_t* left;
    const wchar_t* right;
};

// Out-of-range arguments clamp instead of failing.
const SliceCase kSlices[] = {
    {L"abcdef", 2, 3, L"cde", L"ab", L"def"},
    {L"abcdef", 0, 100, L"abcdef", L"", L"abcdef"},
    {L"abcdef", -2, 3, L"abc", L"", L"def"},
    {L"abcdef", 6, 1, L"", L"abcdef", L"f"},
    {L"abcdef", 10, 2, L"", L"abcdef", L"ef"},
    {L"abcdef", 1, -1, L"", L"a", L""},
    {L"", 0, 1, L"", L"", L""},
};

TEST(CStringSlices, MidLeftRightClampTheirBounds) {
    for (const SliceCase& c : kSlices) {
        CString s(c.text);
        SCOPED_TRACE(testing::Message() << "text " << s.GetString() << " first " << c.first);
        EXPECT_EQ(s.Mid(c.first, c.count), c.mid);
        EXPECT_EQ(s.Left(c.first), c.left);
        EXPECT_EQ(s.Right(c.count), c.right);
    }
    EXPECT_EQ(CString(L"abcdef").Mid(4), L"ef");
    EXPECT_EQ(CString(L"abcdef").Mid(-1), L"abcdef");
}

TEST(CStringEdit, TrimReplaceFindAndRemove) {
    CString s(L" \t value  \n");
    EXPECT_EQ(s.Trim(), L"value");
    CString padded(L"xxvaluexx");
    EXPECT_EQ(padded.TrimLeft(L'x'), L"valuexx");
    EXPECT_EQ(padded.TrimRight(L"x"), L"value");
    CString blank(L"   ");
    EXPECT_TRUE(blank.TrimRight().IsEmpty());

    CString text(L"a--b--c");
    EXPECT_EQ(text.Replace(L"--", L"-+-"), 2);
    EXPECT_EQ(text, L"a-+-b-+-c");
    EXPECT_EQ(text.Replace(L"", L"x"), 0);
    // A null replacement deletes the matches: the four dashes in a-+-b-+-c go and the plus signs
    // stay.
    EXPECT_EQ(text.Replace(L"-", nullptr), 4);
    EXPECT_EQ(text, L"a+b+c");
    EXPECT_EQ(text.Replace(L'+', L'/'), 2);
    EXPECT_EQ(text.Remove(L'/'), 2);
    EXPECT_EQ(text, L"abc");

    CString hay(L"ZA REDE - [plan]");
    EXPECT_EQ(hay.Find(L" - ["), 7);
    EXPECT_EQ(hay.Find(L"za"), -1); // case-sensitive
    // The E at index 4 lies before the start, so the one at index 6 is found.
    EXPECT_EQ(hay.Find(L'E', 5), 6);
    EXPECT_EQ(hay.Find(L'E', 100), -1);
    EXPECT_EQ(hay.Find(L'E', -1), -1);
    EXPECT_EQ(hay.Find(nullptr), -1);
    EXPECT_EQ(hay.ReverseFind(L'E'), 6);
    EXPECT_EQ(hay.FindOneOf(L"[]"), 10);
}

TEST(CStringEdit, CompareNoCaseAndCharacterAccess) {
    CString s(L"Duct");
    EXPECT_EQ(s.CompareNoCase(L"DUCT"), 0);
    EXPECT_LT(s.Compare(L"duct"), 0);
    EXPECT_EQ(s.GetAt(10), L'\0'); // out of range reads as zero rather than past the buffer
    // A write outside the text is ignored, as the next check shows.
    s.SetAt(-1, L'x');
    EXPECT_EQ(s, L"Duct");
}

TEST(CStringBuffer, ReleaseBufferTakesTextUpToTheZero) {
    CString s(L"old");
    wchar_t* buffer = s.GetBuffer(16);
    wcscpy(buffer, L"new text");
    s.ReleaseBuffer();
    EXPECT_EQ(s, L"new text");
    // The earlier text stays in the buffer, so releasing it with length 3 cuts it to new.
    s.GetBuffer(0);
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, L"new");
}

TEST(CStringBuffer, AllocSysStringGivesAnOwnedCopy) {
    CString s(L"tblDuct");
    BSTR copy = s.AllocSysString();
    EXPECT_EQ(SysStringLen(copy), 7u);
    EXPECT_STREQ(copy, L"tblDuct");
    // The caller owns the BSTR and must free it with SysFreeString.
    SysFreeString(copy);
}

TEST(CStringTokenize, SkipsEmptyTokensAndEnds) {
    CString s(L",a,,b,");
    // The position carries over from call to call, so it must start at 0; -1 marks the end.
    int at = 0;
    EXPECT_EQ(s.Tokenize(L",", at), L"a");
    EXPECT_EQ(s.Tokenize(L",", at), L"b");
    EXPECT_TRUE(s.Tokenize(L",", at).IsEmpty());
    EXPECT_EQ(at, -1);
}

} // namespace
