/*
 * Checks the calls that turn LISP arguments, which arrive as a linked chain of resbuf elements,
 * into C++ values, and those that build such chains as answers. A reader takes the cursor by
 * reference, normally moves it past what it has read, and on failure leaves it where it was, so
 * that another reader can be tried on the same element. The builders append at a tail pointer
 * after the list has been begun, and the outer list stays open until it is returned to LISP. The
 * last tests run small bodies inside the LISP engine to show that both halves agree with what it
 * really passes and prints.
 */
#include "shell/lispArgs.h"

#include "db/dbmain.h"
#include "lisp/adslib.h"
#include "lisp/engine.h"
#include "lisp/rbtypes.h"

#include "resbufChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

using resbuftest::Chain;
using resbuftest::typesOf;

// ---- readers ------------------------------------------------------------------------------

TEST(LispReadInt, ConvertsIntegersAndTruncatesReals) {
    struct Case {
        resbuf* list;
        long expected;
    };
    // Reals are cut towards zero, so -2.9 gives -2. The last row is cut to the smallest 32-bit
    // value and must still be accepted. That value is written as -2147483647 - 1 because
    // 2147483648 alone does not fit a 32-bit long.
    const Case cases[] = {
        {acutBuildList(RTSHORT, -5, 0), -5},
        {acutBuildList(RTLONG, 100000, 0), 100000},
        {acutBuildList(RTREAL, 2.9, 0), 2},
        {acutBuildList(RTREAL, -2.9, 0), -2},
        {acutBuildList(RTREAL, -2147483648.5, 0), -2147483647 - 1},
    };
    for (const Case& c : cases) {
        // The row's list is hung behind an opening bracket so that one Chain holds both. Reading
        // starts at the second element.
        Chain chain(acutBuildList(RTLB, 0));
        chain.head->rbnext = c.list;
        resbuf* cursor = chain.head->rbnext;
        long value = 0;
        ASSERT_TRUE(lispReadInt(cursor, value));
        EXPECT_EQ(value, c.expected);
        // A null cursor is the normal state after the last argument has been read.
        EXPECT_EQ(cursor, nullptr);
    }
}

TEST(LispReadInt, GroupCodeReadsAsItselfAndStays) {
    // An element whose type is a group code yields the code, 62, and not the 5 stored with it. The
    // cursor does not move, so a caller that wants the next element has to step on by itself.
    Chain chain(acutBuildList(62, 5, RTSTR, L"x", 0));
    resbuf* cursor = chain.head;
    long value = 0;
    ASSERT_TRUE(lispReadInt(cursor, value));
    EXPECT_EQ(value, 62);
    EXPECT_EQ(cursor, chain.head);
}

TEST(LispReadInt, RefusesOtherTypesAndRealsThatAreNoInteger) {
    // Text is not parsed even when it looks like a number, 1e12 does not fit a 32-bit long, and
    // NaN has no integer value. In these cases both the cursor and the caller's 99 must stay as
    // they were.
    Chain chain(acutBuildList(RTSTR, L"7", RTREAL, 1e12, RTREAL,
                              std::numeric_limits<double>::quiet_NaN(), RTNIL, 0));
    for (int i = 0; i < 4; ++i) {
        resbuf* cursor = chain.at(i);
        long value = 99;
        EXPECT_FALSE(lispReadInt(cursor, value)) << i;
        EXPECT_EQ(cursor, chain.at(i));
        EXPECT_EQ(value, 99);
    }
    // A null cursor means that the arguments have run out. It counts as a failed read, not as an
    // error.
    resbuf* none = nullptr;
    long value = 0;
    EXPECT_FALSE(lispReadInt(none, value));
    EXPECT_FALSE(lispReadInt2(none, value));
}

TEST(LispReadNumber, TakesRealsAndIntegers) {
    // Short, long and real elements are all taken as a double, in contrast to lispReadReal, which
    // refuses integers.
    Chain chain(acutBuildList(RTSHORT, 7, RTREAL, 1.5, RTLONG, 70000, RTSTR, L"x", 0));
    resbuf* cursor = chain.head;
    double value = 0;
    ASSERT_TRUE(lispReadNumber(cursor, value));
    EXPECT_EQ(value, 7.0);
    ASSERT_TRUE(lispReadNumber(cursor, value));
    EXPECT_EQ(value, 1.5);
    ASSERT_TRUE(lispReadNumber(cursor, value));
    EXPECT_EQ(value, 70000.0);
    EXPECT_FALSE(lispReadNumber(cursor, value));
    EXPECT_EQ(cursor, chain.at(3));
}

TEST(LispReaders, SimpleTypesCheckTheirType) {
    ads_name ename = {11, 12};
    ads_name pickset = {21, 22};
    Chain chain(acutBuildList(RTSTR, L"duct", RTREAL, 2.5, RTENAME, ename, RTPICKS, pickset,
                              RTSHORT, 1, 0));
    resbuf* cursor = chain.head;
    double real = 0;
    CString text;
    // Wrong readers are tried before the right one on purpose. The right one can succeed
    // afterwards only if the failed attempt left the cursor in place.
    EXPECT_FALSE(lispReadReal(cursor, real));
    ASSERT_TRUE(lispReadString(cursor, text));
    EXPECT_EQ(text, CString(L"duct"));
    EXPECT_FALSE(lispReadString(cursor, text));
    ASSERT_TRUE(lispReadReal(cursor, real));
    EXPECT_EQ(real, 2.5);

    ads_name name = {0, 0};
    EXPECT_FALSE(lispReadPickset(cursor, name));
    ASSERT_TRUE(lispReadEname(cursor, name));
    EXPECT_TRUE(ads_name_equal(name, ename));
    EXPECT_FALSE(lispReadEname(cursor, name));
    ASSERT_TRUE(lispReadPickset(cursor, name));
    EXPECT_TRUE(ads_name_equal(name, pickset));

    // An integer is not a real here.
    EXPECT_FALSE(lispReadReal(cursor, real));
    EXPECT_FALSE(lispSkipListBegin(cursor));
    EXPECT_FALSE(lispSkipListEnd(cursor));
    // Steps over an element whatever its type. At the end of the chain it leaves the cursor null,
    // so it may be called once too often.
    lispNextArg(cursor);
    EXPECT_EQ(cursor, nullptr);
    lispNextArg(cursor);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_FALSE(lispReadString(cursor, text));
}

TEST(LispReaders, ListBracketsAreSkipped) {
    Chain chain(acutBuildList(RTLB, RTLE, 0));
    resbuf* cursor = chain.head;
    // The two skip functions accept just their own bracket, so a caller can use them to test for
    // the start or the end of a list.
    EXPECT_FALSE(lispSkipListEnd(cursor));
    ASSERT_TRUE(lispSkipListBegin(cursor));
    EXPECT_FALSE(lispSkipListBegin(cursor));
    ASSERT_TRUE(lispSkipListEnd(cursor));
    EXPECT_EQ(cursor, nullptr);
}

TEST(LispReadObjectId, MadeUpNameDoesNotConvert) {
    // The two numbers belong to no object in a database. Having the right element type is not
    // enough: the name must also convert to an id, or the read fails and the id stays null.
    ads_name bogus = {123456, 654321};
    Chain chain(acutBuildList(RTENAME, bogus, 0));
    resbuf* cursor = chain.head;
    AcDbObjectId id;
    EXPECT_FALSE(lispReadObjectId(cursor, id));
    EXPECT_EQ(cursor, chain.head);
    EXPECT_TRUE(id.isNull());
}

TEST(LispReadObjectId, NameOfADatabaseObjectConverts) {
    AcDbDatabase database;
    auto* object = new AcDbObject;
    AcDbObjectId id;
    ASSERT_EQ(database.addAcDbObject(id, object), Acad::eOk);
    // A newly added object is still open. It now belongs to the database and is closed here, not
    // deleted.
    object->close();
    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
    Chain chain(acutBuildList(RTENAME, name, RTSTR, L"next", 0));
    resbuf* cursor = chain.head;
    AcDbObjectId read;
    ASSERT_TRUE(lispReadObjectId(cursor, read));
    EXPECT_EQ(read, id);
    EXPECT_EQ(cursor, chain.at(1));

    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    // Begins an outer list that is not closed in this test, so the expected types hold one opening
    // bracket more than closing ones. The id's pair takes positions 1 to 5, with the entity name
    // at position 4.
    lispListBegin(head, tail);
    lispListAddPairObjectId(L"id", id, tail);
    AcDbObject loose; // in no database: it has no entity name, so nothing is added
    lispListAddPairObject(L"loose", &loose, tail);
    Chain list(head);
    EXPECT_EQ(typesOf(list.head), (std::vector<short>{RTLB, RTLB, RTSTR, RTDOTE, RTENAME, RTLE}));
    EXPECT_TRUE(ads_name_equal(list.at(4)->resval.rlname, name));
}

TEST(LispReadPoint, PointElementsAndRunsOfNumbers) {
    const ads_point xyz = {1, 2, 3};
    // Three forms of a point: the 2D type, the 3D type and a group code of 10 that carries a
    // point. The group code form moves the cursor on, unlike a group code read as an integer.
    Chain chain(acutBuildList(RTPOINT, xyz, RT3DPOINT, xyz, 10, xyz, 0));
    resbuf* cursor = chain.head;
    AcGePoint3d p;
    ASSERT_TRUE(lispReadPoint(cursor, p));
    EXPECT_EQ(p.z, 0.0); // a 2D point's third coordinate is not used
    EXPECT_EQ(p.y, 2.0);
    ASSERT_TRUE(lispReadPoint(cursor, p));
    EXPECT_EQ(p.z, 3.0);
    ASSERT_TRUE(lispReadPoint(cursor, p));
    EXPECT_EQ(p.z, 3.0);
    EXPECT_EQ(cursor, nullptr);

    // Two numbers in a row are enough for a point. The string ends the run, z becomes 0.0, and the
    // cursor stops on the string.
    Chain reals(acutBuildList(RTREAL, 1.0, RTREAL, 2.0, RTSTR, L"next", 0));
    cursor = reals.head;
    ASSERT_TRUE(lispReadPoint(cursor, p));
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, 2.0);
    EXPECT_EQ(p.z, 0.0);
    EXPECT_EQ(cursor, reals.at(2));

    // A run takes three numbers at most, so the fourth is left for the next reader. Short and long
    // integers may be mixed.
    Chain ints(acutBuildList(RTSHORT, 1, RTLONG, 2, RTSHORT, 3, RTSHORT, 4, 0));
    cursor = ints.head;
    ASSERT_TRUE(lispReadPoint(cursor, p));
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, 2.0);
    EXPECT_EQ(p.z, 3.0);
    EXPECT_EQ(cursor, ints.at(3));
}

TEST(LispReadPoint, OneNumberOrOtherTypesFail) {
    // The first number is valid but has no second beside it. The reader must look ahead before it
    // commits, so that neither the cursor nor the point changes.
    Chain chain(acutBuildList(RTREAL, 1.0, RTSTR, L"x", 0));
    resbuf* cursor = chain.head;
    AcGePoint3d p(9, 9, 9);
    EXPECT_FALSE(lispReadPoint(cursor, p));
    EXPECT_EQ(cursor, chain.head);
    EXPECT_EQ(p.x, 9.0);
    cursor = chain.at(1);
    EXPECT_FALSE(lispReadPoint(cursor, p));
    resbuf* none = nullptr;
    EXPECT_FALSE(lispReadPoint(none, p));
    // The same failure when the chain ends right after the number, where looking ahead meets a
    // null pointer.
    Chain lone(acutBuildList(RTREAL, 1.0, 0));
    cursor = lone.head;
    EXPECT_FALSE(lispReadPoint(cursor, p));
}

TEST(LispReadPoint2d, OnlyPointsOrTwoReals) {
    AcGePoint2d p;
    // Stricter than lispReadPoint: a run of integers is refused here, and two reals are needed.
    Chain ints(acutBuildList(RTSHORT, 1, RTSHORT, 2, 0));
    resbuf* cursor = ints.head;
    EXPECT_FALSE(lispReadPoint2d(cursor, p));
    EXPECT_EQ(cursor, ints.head);

    const ads_point xyz = {4, 5, 6};
    Chain chain(acutBuildList(RTREAL, 1.0, RTREAL, 2.0, RT3DPOINT, xyz, RTREAL, 3.0, 0));
    cursor = chain.head;
    ASSERT_TRUE(lispReadPoint2d(cursor, p));
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, 2.0);
    ASSERT_TRUE(lispReadPoint2d(cursor, p));
    // The 3D point (4, 5, 6) is taken as (4, 5), with its height dropped.
    EXPECT_EQ(p.x, 4.0);
    EXPECT_EQ(p.y, 5.0);
    EXPECT_FALSE(lispReadPoint2d(cursor, p)); // a lone real
    EXPECT_EQ(cursor, chain.at(3));
}

TEST(LispReadBool, NilFalseClosingBracketStaysAnythingElseTrue) {
    Chain chain(acutBuildList(RTNIL, RTSHORT, 0, RTSTR, L"", RTT, RTLE, 0));
    resbuf* cursor = chain.head;
    bool value = true;
    ASSERT_TRUE(lispReadBool(cursor, value));
    EXPECT_FALSE(value);
    ASSERT_TRUE(lispReadBool(cursor, value));
    EXPECT_TRUE(value); // any element, even the integer 0
    ASSERT_TRUE(lispReadBool(cursor, value));
    EXPECT_TRUE(value);
    ASSERT_TRUE(lispReadBool(cursor, value));
    EXPECT_TRUE(value);
    // A closing bracket means that the list ended before the flag came. This reads as false and
    // leaves the bracket for lispSkipListEnd, so a trailing flag can be omitted.
    resbuf* closing = cursor;
    ASSERT_TRUE(lispReadBool(cursor, value));
    EXPECT_FALSE(value);
    EXPECT_EQ(cursor, closing);

    Chain open(acutBuildList(RTLB, RTLE, 0));
    cursor = open.head;
    // An opening bracket is refused, since a nested list is not one element that could be skipped
    // as true.
    EXPECT_FALSE(lispReadBool(cursor, value));
    EXPECT_EQ(cursor, open.head);

    short flag = 5;
    cursor = chain.at(3);
    // The same reading with the values of an Automation boolean: -1 for true and 0 for false.
    ASSERT_TRUE(lispReadVariantBool(cursor, flag));
    EXPECT_EQ(flag, -1);
    ASSERT_TRUE(lispReadVariantBool(cursor, flag));
    EXPECT_EQ(flag, 0);
}

TEST(LispReadKeyIntPair, PairInArgumentOrder) {
    // An argument pair has its dot marker after the value: bracket, key, value, RTDOTE. The cursor
    // ends on the element after the marker, here position 4.
    Chain chain(acutBuildList(RTLB, RTSTR, L"A", RTSHORT, 3, RTDOTE, RTSTR, L"after", 0));
    EXPECT_TRUE(lispIsKeyPair(chain.head));
    EXPECT_FALSE(lispIsKeyPair(chain.at(1)));
    resbuf* cursor = chain.head;
    CString key;
    long value = 0;
    ASSERT_TRUE(lispReadKeyIntPair(cursor, key, value));
    EXPECT_EQ(key, CString(L"A"));
    EXPECT_EQ(value, 3);
    EXPECT_EQ(cursor, chain.at(4));
}

TEST(LispReadKeyIntPair, WrongShapesFailAndLeaveTheCursor) {
    // The first chain has a good key and a bad value, so the key must not be handed out before the
    // value has been checked. The third lacks the dot marker. The fourth has the order that the
    // list builders produce, with the dot before the value, so a pair built by them cannot be read
    // back with this reader.
    Chain wrongValue(acutBuildList(RTLB, RTSTR, L"A", RTSTR, L"B", RTDOTE, 0));
    Chain wrongKey(acutBuildList(RTLB, RTSHORT, 1, RTSHORT, 3, RTDOTE, 0));
    Chain tooShort(acutBuildList(RTLB, RTSTR, L"A", RTSHORT, 3, 0));
    Chain builtOrder(acutBuildList(RTLB, RTSTR, L"A", RTDOTE, RTSHORT, 3, RTLE, 0));
    for (Chain* chain : {&wrongValue, &wrongKey, &tooShort, &builtOrder}) {
        resbuf* cursor = chain->head;
        CString key = L"old";
        long value = 42;
        EXPECT_FALSE(lispReadKeyIntPair(cursor, key, value));
        EXPECT_EQ(cursor, chain->head);
        EXPECT_EQ(key, CString(L"old"));
        EXPECT_EQ(value, 42);
    }
    EXPECT_FALSE(lispIsKeyPair(tooShort.head));
    EXPECT_FALSE(lispIsKeyPair(nullptr));
}

TEST(LispReadKeyIntPair, GroupCodeValueStillEndsPastThePair) {
    // Reading 62 as an integer leaves the cursor on it, so the pair reader has to step over the
    // value itself. Otherwise it would stop short of position 4.
    Chain chain(acutBuildList(RTLB, RTSTR, L"color", 62, 1, RTDOTE, RTSTR, L"next", 0));
    resbuf* cursor = chain.head;
    CString key;
    long value = 0;
    ASSERT_TRUE(lispReadKeyIntPair(cursor, key, value));
    EXPECT_EQ(value, 62);
    EXPECT_EQ(cursor, chain.at(4));
}

TEST(LispReadNarrowString, LowBytesOfEachCharacter) {
    // Characters are cut to their low byte, not converted: U+00E9 becomes E9, but U+0141 becomes
    // 41, the letter A. Text outside Latin-1 is therefore changed without a failure.
    Chain chain(acutBuildList(RTSTR, L"Ab\u00e9\u0141", RTREAL, 1.0, 0));
    resbuf* cursor = chain.head;
    char* text = nullptr;
    ASSERT_TRUE(lispReadNarrowString(cursor, text));
    EXPECT_EQ(std::strlen(text), 4u);
    EXPECT_EQ(text[0], 'A');
    EXPECT_EQ(static_cast<unsigned char>(text[2]), 0xE9);
    EXPECT_EQ(static_cast<unsigned char>(text[3]), 0x41);
    // The reader allocates the buffer with new[] and the caller has to free it. A failed read
    // leaves the pointer untouched.
    delete[] text;
    text = nullptr;
    EXPECT_FALSE(lispReadNarrowString(cursor, text));
    EXPECT_EQ(text, nullptr);
}

TEST(LispVariants, ElementsToVariants) {
    // Short and long integers both become VT_I4, nil becomes VT_EMPTY and T becomes a true
    // VT_BOOL. A bracket has no variant form.
    Chain chain(
        acutBuildList(RTREAL, 1.5, RTSHORT, -3, RTLONG, 70000, RTSTR, L"abc", RTNIL, RTT, RTLB, 0));
    VARIANT v;
    VariantInit(&v);
    ASSERT_TRUE(resbufToVariant(chain.at(0), v));
    EXPECT_EQ(v.vt, VT_R8);
    EXPECT_EQ(v.dblVal, 1.5);
    ASSERT_TRUE(resbufToVariant(chain.at(1), v));
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, -3);
    ASSERT_TRUE(resbufToVariant(chain.at(2), v));
    EXPECT_EQ(v.lVal, 70000);
    ASSERT_TRUE(resbufToVariant(chain.at(3), v));
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(CString(v.bstrVal), CString(L"abc"));
    ASSERT_TRUE(resbufToVariant(chain.at(4), v));
    EXPECT_EQ(v.vt, VT_EMPTY);
    ASSERT_TRUE(resbufToVariant(chain.at(5), v));
    EXPECT_EQ(v.vt, VT_BOOL);
    EXPECT_EQ(v.boolVal, VARIANT_TRUE);
    EXPECT_FALSE(resbufToVariant(chain.at(6), v));
    EXPECT_EQ(v.vt, VT_BOOL); // unchanged on failure
    EXPECT_FALSE(resbufToVariant(nullptr, v));

    // Differs from resbufToVariant in two ways: nil becomes a false boolean instead of an empty
    // variant, and the caller moves the cursor on.
    resbuf* cursor = chain.at(4);
    ASSERT_TRUE(lispReadVariant(cursor, v));
    EXPECT_EQ(cursor, chain.at(4)); // it does not move
    EXPECT_EQ(v.vt, VT_BOOL);
    EXPECT_EQ(v.boolVal, VARIANT_FALSE);
    cursor = chain.at(5);
    ASSERT_TRUE(lispReadVariant(cursor, v));
    EXPECT_EQ(v.boolVal, VARIANT_TRUE);
    cursor = chain.at(3);
    ASSERT_TRUE(lispReadVariant(cursor, v));
    EXPECT_EQ(CString(v.bstrVal), CString(L"abc"));
    // The last read left a string in the variant, which has to be freed.
    VariantClear(&v);
}

// ---- result lists ------------------------------------------------------------------------

TEST(LispResultLists, PairsAreFiveElements) {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    lispListBegin(head, tail);
    // Beginning a list creates its opening bracket at once, so head and tail are the same element
    // and never null for the calls that follow.
    ASSERT_EQ(head, tail);
    lispListAddPairReal(L"dWidth", 12.5, tail);
    lispListAddPairLong(L"ixDuct", 40000, tail);
    lispListAddRealLong(1.5, 7, tail);
    lispListAddPairNil(L"none", tail);
    lispListAddPairString(L"sName", L"Main", tail);
    EXPECT_EQ(tail->rbnext, nullptr);
    // One outer bracket, then five elements to a pair, so the values stand at positions 4, 9, 14
    // and so on. Here the dot comes before the value, unlike in arguments. The outer closing
    // bracket is still absent.
    const std::vector<short> expected = {
        RTLB,                               //
        RTLB, RTSTR,  RTDOTE, RTREAL, RTLE, //
        RTLB, RTSTR,  RTDOTE, RTLONG, RTLE, //
        RTLB, RTREAL, RTDOTE, RTLONG, RTLE, //
        RTLB, RTSTR,  RTDOTE, RTNIL,  RTLE, //
        RTLB, RTSTR,  RTDOTE, RTSTR,  RTLE, //
    };
    EXPECT_EQ(typesOf(head), expected);
    Chain chain(head);
    EXPECT_EQ(CString(chain.at(2)->resval.rstring), CString(L"dWidth"));
    EXPECT_EQ(chain.at(4)->resval.rreal, 12.5);
    EXPECT_EQ(chain.at(9)->resval.rlong, 40000);
    EXPECT_EQ(chain.at(14)->resval.rlong, 7);
}

TEST(LispResultLists, NestedAndPointForms) {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    lispListStart(head, tail);
    // The triple nests a pair as the first half of another, ((1.0 . 2.0) . 3.0), and takes nine
    // elements.
    lispListAddRealTriple(1, 2, 3, tail);
    lispListAddPointReal({4, 5, 6}, 7, tail);
    // Both point calls give the same 3D element type.
    lispListAddPoint({1, 1, 1}, tail);
    lispListAddPoint3d({2, 2, 2}, tail);
    lispListAddPairPoint(L"pt", {3, 3, 3}, tail);
    lispListAddLongReal(1, 2.0, tail);
    lispListAddLongLong(3, 4, tail);
    lispListAddString(L"s", tail);
    lispListAddReal(0.5, tail);
    lispListAddBool(true, tail);
    lispListAddBool(false, tail);
    const std::vector<short> expected = {
        RTLB,  RTLB,   RTLB,      RTREAL, RTDOTE, RTREAL, RTLE,      RTDOTE,    RTREAL,
        RTLE,  RTLB,   RT3DPOINT, RTDOTE, RTREAL, RTLE,   RT3DPOINT, RT3DPOINT, RTLB,
        RTSTR, RTDOTE, RT3DPOINT, RTLE,   RTLB,   RTLONG, RTDOTE,    RTREAL,    RTLE,
        RTLB,  RTLONG, RTDOTE,    RTLONG, RTLE,   RTSTR,  RTREAL,    RTT,       RTNIL,
    };
    EXPECT_EQ(typesOf(head), expected);
    EXPECT_EQ(tail->rbnext, nullptr);
    acutRelRb(head);
}

TEST(LispResultLists, ObjectsWithoutNamesAddNothingAndNullAddsNil) {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    lispListBegin(head, tail);
    // A null object and a null id still produce their pair, with nil as the value, so the key is
    // present in the answer. An object that exists but has no entity name is the case that adds
    // nothing.
    lispListAddPairObject(L"obj", nullptr, tail);
    lispListAddPairObjectId(L"id", AcDbObjectId(), tail);
    const std::vector<short> expected = {RTLB, RTLB,  RTSTR,  RTDOTE, RTNIL, RTLE,
                                         RTLB, RTSTR, RTDOTE, RTNIL,  RTLE};
    EXPECT_EQ(typesOf(head), expected);
    acutRelRb(head);
}

TEST(LispResultLists, VariantsBecomeElements) {
    COleVariant padded(L"Main  ");
    COleVariant blank(L" ");
    COleVariant flag(static_cast<short>(-1), VT_BOOL);
    COleVariant nan(std::numeric_limits<double>::quiet_NaN());
    COleVariant byteValue(static_cast<BYTE>(200));
    COleVariant empty;
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    lispListBegin(head, tail);
    // The key affects the text. Under sName the trailing spaces are cut and Main is left, while
    // under s_Name they are kept. A value of one space becomes empty under an s_ key too.
    lispListAddPairVariant(L"sName", padded, tail);
    lispListAddPairVariant(L"s_Name", padded, tail);
    lispListAddPairVariant(L"s_Blank", blank, tail);
    lispListAddVariant(flag, tail);
    lispListAddVariant(nan, tail);
    lispListAddVariant(byteValue, tail);
    lispListAddVariant(empty, tail);
    Chain chain(head);
    EXPECT_EQ(CString(chain.at(4)->resval.rstring), CString(L"Main"));
    EXPECT_EQ(CString(chain.at(9)->resval.rstring), CString(L"Main  "));
    EXPECT_EQ(CString(chain.at(14)->resval.rstring), CString(L""));
    // A boolean variant goes to LISP as the integer -1, not as T. A false one sent as the integer
    // 0 would still count as true there, so such a value needs a numeric comparison.
    EXPECT_EQ(chain.at(16)->restype, RTLONG);
    EXPECT_EQ(chain.at(16)->resval.rlong, -1);
    EXPECT_EQ(chain.at(17)->restype, RTREAL);
    // NaN is replaced by 0.0 before it reaches LISP.
    EXPECT_EQ(chain.at(17)->resval.rreal, 0.0);
    EXPECT_EQ(chain.at(18)->resval.rlong, 200);
    EXPECT_EQ(chain.at(19)->restype, RTNIL);

    // The single space also becomes empty when the flag is true. The returned element belongs to
    // the caller, who releases it.
    resbuf* text = variantToResbuf(blank, true);
    EXPECT_EQ(CString(text->resval.rstring), CString(L""));
    acutRelRb(text);
}

TEST(LispMakePair, TakesTheElementAsTheGivenKind) {
    const ads_point xyz = {1, 2, 3};
    // Two values carry group codes, 40 for a real and 10 for a point. The kind passed to
    // lispMakePair says how to read them, and the new pair holds the plain type, not the code.
    Chain chain(acutBuildList(RTREAL, 2.5, 40, 4.5, RTSTR, L"t", 10, xyz, 0));
    Chain real(lispMakePair(L"k", RTREAL, chain.at(1)));
    EXPECT_EQ(typesOf(real.head), (std::vector<short>{RTLB, RTSTR, RTDOTE, RTREAL, RTLE}));
    EXPECT_EQ(real.at(3)->resval.rreal, 4.5);
    Chain point(lispMakePair(L"k", RT3DPOINT, chain.at(3)));
    ASSERT_NE(point.head, nullptr);
    EXPECT_EQ(point.at(3)->resval.rpoint[2], 3.0);
    // A value is never read as a kind it is not.
    EXPECT_EQ(lispMakePair(L"k", RTSTR, chain.at(0)), nullptr);
    EXPECT_EQ(lispMakePair(L"k", RTENAME, chain.at(0)), nullptr);
    EXPECT_EQ(lispMakePair(L"k", RTREAL, nullptr), nullptr);
}

// ---- through the LISP engine ---------------------------------------------------------------

std::function<void()> g_body;

int runBody() {
    g_body();
    // Tells the engine that the call succeeded. The value itself is whatever the body set with one
    // of the return functions.
    return RSRSLT;
}

std::wstring callWith(const std::function<void()>& body, const wchar_t* call = L"(shell-test)") {
    // Set before the evaluation, since runBody calls whatever is stored here. The body stays
    // stored afterwards, so one that captures locals by reference must not run again once its test
    // has ended.
    g_body = body;
    lispDefineHostFunction(L"shell-test", runBody);
    LispOutcome outcome = lispEvaluate(call);
    EXPECT_TRUE(outcome.ok) << std::wstring(outcome.error).c_str();
    return outcome.value;
}

TEST(LispResults, IntegersAbove16BitsBecomeReals) {
    // LISP integers have 16 bits at this interface, so 32767 and -32768 are the last values that
    // stay integers. One step further on either side a real is returned, which keeps the value
    // instead of wrapping it.
    EXPECT_EQ(callWith([] { lispReturnInt(32767); }), L"32767");
    EXPECT_EQ(callWith([] { lispReturnInt(-32768); }), L"-32768");
    std::wstring big = callWith([] { lispReturnInt(32768); });
    EXPECT_EQ(callWith([] { lispReturnInt(32768); }, L"(type (shell-test))"), L"REAL");
    // fix turns the real back into an integer, so the number can be compared without depending on
    // how a real is printed.
    EXPECT_EQ(callWith([] { lispReturnInt(-32769); }, L"(fix (shell-test))"), L"-32769");
    EXPECT_EQ(callWith([] { lispReturnInt(32767); }, L"(type (shell-test))"), L"INT");
    EXPECT_NE(big.find(L"32768"), std::wstring::npos);
}

TEST(LispResults, ListReachesLispAndIsReleased) {
    // Starts as a non-null marker, so finding null later proves that the body ran and that the
    // return call cleared the head.
    resbuf* seenHead = reinterpret_cast<resbuf*>(1);
    std::wstring value = callWith([&] {
        resbuf* head = nullptr;
        resbuf* tail = nullptr;
        lispListBegin(head, tail);
        lispListAddPairLong(L"ixDuct", 5, tail);
        lispListAddPairReal(L"dWidth", 1.5, tail);
        // Closes the outer list, hands it to LISP and releases it. Both pointers are set to null,
        // so the body must not release the list again.
        lispListReturn(head, tail);
        seenHead = head;
        EXPECT_EQ(tail, nullptr);
    });
    EXPECT_EQ(seenHead, nullptr);
    EXPECT_EQ(value, L"((\"ixDuct\" . 5) (\"dWidth\" . 1.5))");
}

TEST(LispResults, ObjectWithoutNameAnswersNil) {
    // A missing object is an ordinary answer, nil, and the call itself still succeeds.
    EXPECT_EQ(callWith([] { lispReturnObjectId(AcDbObjectId()); }), L"nil");
    EXPECT_EQ(callWith([] { lispReturnObject(nullptr); }), L"nil");
}

TEST(LispResults, ObjectsReturnTheirEntityNames) {
    AcDbDatabase database;
    auto* object = new AcDbObject;
    ASSERT_EQ(database.addAcDbObject(object), Acad::eOk);
    // Static, so that the lambda can use it without a capture.
    static AcDbObject* s_object = nullptr;
    s_object = object;
    // The type is compared because the entity name itself is not a fixed text.
    EXPECT_EQ(callWith([] { lispReturnObject(s_object); }, L"(type (shell-test))"), L"ENAME");
    AcDbObject loose;
    static AcDbObject* s_loose = nullptr;
    s_loose = &loose;
    // This object exists but is in no database, so it has no name to return. The answer is nil, as
    // for a null pointer.
    EXPECT_EQ(callWith([] { lispReturnObject(s_loose); }), L"nil");
    object->close();
}

TEST(LispResults, ReadersOnRealArguments) {
    // The bridge hands a dotted pair as RTLB a b RTDOTE and a list of two reals as a point.
    std::wstring value = callWith(
        [] {
            resbuf* args = acedGetArgs();
            resbuf* cursor = args;
            CString key;
            long number = 0;
            AcGePoint3d point;
            bool flag = true;
            // The order of the terms matters: a reader starts where the one before it stopped. The
            // final test shows that the three readers together used up the arguments exactly.
            const bool ok = lispReadKeyIntPair(cursor, key, number) &&
                            lispReadPoint(cursor, point) && lispReadBool(cursor, flag) &&
                            cursor == nullptr;
            // The cursor points into this chain, so it is released only after the last read.
            acutRelRb(args);
            resbuf* head = nullptr;
            resbuf* tail = nullptr;
            lispListBegin(head, tail);
            lispListAddBool(ok, tail);
            lispListAddPairLong(key, number, tail);
            lispListAddPoint(point, tail);
            lispListAddBool(flag, tail);
            lispListReturn(head, tail);
        },
        L"(shell-test '(\"A\" . 3) '(1.0 2.0) nil)");
    // The pair goes in with the dot last and comes out with the dot in the middle, and both mean
    // the same pair to LISP. The two-number point comes back with a third coordinate of 0.0.
    EXPECT_EQ(value, L"(T (\"A\" . 3) (1.0 2.0 0.0) nil)");
}

} // namespace
