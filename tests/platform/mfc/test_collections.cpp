/*
 * Checks the list, map and array classes on the points callers depend on: positions and value
 * addresses that survive other changes, CInvalidArgException for bad positions and indexes, and
 * arguments that refer into the collection itself. The exceptions arrive as pointers to heap
 * objects, so each handler deletes what it caught. contents copies a list into a vector for
 * comparison, and throwsAndDeletes reduces a throwing call to true or false.
 */
#include "mfc/afxcoll.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Copies a list from front to back. GetNext returns the element at p and then moves p on, to null
// after the last one, which ends the loop. decay_t strips the reference and const that GetHead may
// return, since a vector cannot hold such elements.
template <class List>
std::vector<typename std::decay_t<decltype(std::declval<List>().GetHead())>>
contents(const List& list) {
    std::vector<std::decay_t<decltype(list.GetHead())>> out;
    for (POSITION p = list.GetHeadPosition(); p;) {
        out.push_back(list.GetNext(p));
    }
    return out;
}

TEST(CListPositions, StayValidAcrossInsertsAndOtherRemovals) {
    CList<int, int> list(2); // small blocks, so inserts allocate new ones
    POSITION two = list.AddTail(2);
    POSITION five = list.AddTail(5);
    for (int i = 0; i < 20; ++i) {
        list.InsertBefore(five, 3);
    }
    list.InsertAfter(two, 1);
    list.AddHead(0);
    EXPECT_EQ(list.GetAt(two), 2);
    EXPECT_EQ(list.GetAt(five), 5);
    list.RemoveAt(list.Find(1));
    EXPECT_EQ(list.GetAt(two), 2);
    // 2, 5, twenty 3s, the 1 and the 0 make 24 elements; removing the 1 leaves 23.
    EXPECT_EQ(list.GetCount(), 23);
    EXPECT_EQ(list.GetHead(), 0);
    EXPECT_EQ(list.GetTail(), 5);
    POSITION back = five;
    // GetPrev returns the element at back before stepping, so it gives 5 and leaves back on the
    // last inserted 3.
    EXPECT_EQ(list.GetPrev(back), 5);
    EXPECT_EQ(list.GetAt(back), 3);
}

TEST(CListPositions, RemovedOrForeignPositionsAreRefused) {
    CList<CString, const CString&> list;
    POSITION gone = list.AddTail(L"a");
    list.AddTail(L"b");
    list.RemoveAt(gone);
    CList<CString, const CString&> other;
    POSITION foreign = other.AddTail(L"x");
    // One position was removed from this list, one belongs to another list and one is null. None
    // of them may be read or change the count.
    for (POSITION bad : {gone, foreign, static_cast<POSITION>(nullptr)}) {
        try {
            list.GetAt(bad);
            ADD_FAILURE() << "a bad position was accepted";
        } catch (CException* e) {
            // Catching the base class turns a wrong kind of exception into a failed check and
            // still lets it be deleted.
            EXPECT_NE(dynamic_cast<CInvalidArgException*>(e), nullptr);
            e->Delete();
        }
    }
    EXPECT_EQ(list.GetCount(), 1);
}

// Exceptions are heap objects: a test that expects one takes it and deletes it.
template <class Kind, class Call> bool throwsAndDeletes(Call call) {
    try {
        call();
    } catch (Kind* e) {
        // This handler must stay ahead of the one for CException, which would otherwise take Kind
        // as well.
        e->Delete();
        return true;
    } catch (CException* e) {
        e->Delete();
    }
    // Reached when nothing was thrown and also when another CException was, so the caller's check
    // fails in both cases.
    return false;
}

TEST(CListEnds, EmptyListsThrowInsteadOfCrashing) {
    CList<int, int> list;
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_TRUE(throwsAndDeletes<CInvalidArgException>([&] { list.RemoveHead(); }));
    EXPECT_TRUE(throwsAndDeletes<CInvalidArgException>([&] { list.GetTail(); }));
    // GetNext changes its argument, so the null has to be in a variable.
    POSITION end = nullptr;
    EXPECT_TRUE(throwsAndDeletes<CInvalidArgException>([&] { list.GetNext(end); }));
}

TEST(CListSearch, FindAndFindIndexAndSelfAppend) {
    CStringList names;
    names.AddTail(L"duct");
    names.AddTail(L"room");
    names.AddTail(L"duct");
    POSITION first = names.Find(L"duct");
    // A search that is given a position starts after it, so the second duct, at index 2, is found
    // and not the first again.
    EXPECT_EQ(names.Find(L"duct", first), names.FindIndex(2));
    EXPECT_EQ(names.Find(L"zone"), nullptr);
    EXPECT_EQ(names.FindIndex(3), nullptr);
    // Appending a list to itself must stop after the three elements it had at the start, not
    // follow its own growing tail.
    names.AddTail(&names);
    EXPECT_EQ(names.GetCount(), 6);
    EXPECT_EQ(names.RemoveHead(), L"duct");
    EXPECT_EQ(names.GetHead(), L"room");

    CList<CString, const CString&> copy(names);
    names.RemoveAll();
    // Six elements less the removed head were copied, and emptying names leaves the copy's own
    // elements alone.
    EXPECT_EQ(copy.GetCount(), 5);
    EXPECT_TRUE(names.IsEmpty());
}

TEST(CPtrListUse, HoldsPointersWithoutOwningThem) {
    int a = 1;
    int b = 2;
    CPtrList list;
    list.AddTail(&a);
    list.AddHead(&b);
    EXPECT_EQ(contents(list), (std::vector<void*>{&b, &a}));
    EXPECT_NE(list.Find(&a), nullptr);
}

TEST(CMapKeys, CStringKeysLookUpByCharactersNotByPointer) {
    CMap<CString, const wchar_t*, int, int> map;
    map.SetAt(L"tblDuct", 1);
    map[CString(L"tblRoom")] = 2;
    // Building the key in two steps gives it a buffer of its own, so hashing or comparing pointers
    // would miss the entry.
    CString key(L"tbl");
    key += L"Duct";
    int value = 0;
    EXPECT_TRUE(map.Lookup(key, value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(map.Lookup(L"TBLDUCT", value)); // keys are case-sensitive
    // Writing to an existing key replaces its value, so the count stays at 2.
    map[L"tblDuct"] = 10;
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_TRUE(map.RemoveKey(L"tblDuct"));
    EXPECT_FALSE(map.RemoveKey(L"tblDuct"));
    EXPECT_FALSE(map.Lookup(L"tblDuct", value));
    EXPECT_EQ(map.GetCount(), 1);
}

TEST(CMapGrowth, ManyIntKeysSurviveRehashingAndIterateOnce) {
    CMap<int, int, CString, const CString&> map(10);
    // This address is held across the thousand inserts below and read again afterwards.
    CString* early = &map[-7];
    *early = L"minus seven";
    std::map<int, CString> expected{{-7, L"minus seven"}};
    for (int i = 0; i < 1000; ++i) {
        CString text;
        text.Format(L"%d", i * 31);
        // The keys are multiples of 31 from 0 to 30969; -7 is not among them, which makes 1001
        // different keys.
        map.SetAt(i * 31, text);
        expected[i * 31] = text;
    }
    EXPECT_EQ(map.GetCount(), 1001);
    EXPECT_EQ(*early, L"minus seven"); // values do not move when the table grows
    std::map<int, CString> seen;
    POSITION p = map.GetStartPosition();
    while (p) {
        int key = 0;
        CString value;
        map.GetNextAssoc(p, key, value);
        // emplace reports false in second when the key is already there, which exposes a repeated
        // visit.
        EXPECT_TRUE(seen.emplace(key, value).second) << "key visited twice: " << key;
    }
    EXPECT_EQ(seen, expected);
    map.RemoveAll();
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    CString missing;
    EXPECT_FALSE(map.Lookup(31, missing));
}

TEST(CArrayGrowth, SetAtGrowInsertAndRemove) {
    CArray<int, int> numbers;
    EXPECT_EQ(numbers.Add(4), 0);
    // The contents go from 4 to 4,0,0,7 here, to 4,9,9,0,0,7 after InsertAt, and to 0,0,7 after
    // RemoveAt.
    numbers.SetAtGrow(3, 7);
    EXPECT_EQ(numbers.GetSize(), 4);
    EXPECT_EQ(numbers[1], 0);
    numbers.InsertAt(1, 9, 2);
    EXPECT_EQ(numbers.GetUpperBound(), 5);
    numbers.RemoveAt(0, 3);
    EXPECT_EQ(numbers.GetSize(), 3);
    EXPECT_EQ(numbers[2], 7);
    numbers.SetAtGrow(numbers.GetSize(), numbers[0]); // an element of the array itself
    EXPECT_EQ(numbers[3], 0);

    CStringArray names;
    names.Add(L"a");
    // The argument refers into the array's own storage, which may move while the array grows.
    names.Add(names[0]);
    CStringArray more;
    more.Add(L"b");
    // Append returns the index of the first element it added, not the new size.
    EXPECT_EQ(names.Append(more), 2);
    EXPECT_EQ(names[2], L"b");
}

TEST(CArrayBounds, BadIndexesThrowInvalidArgument) {
    CArray<int, int> numbers;
    numbers.SetSize(2);
    // With two elements the valid indexes are 0 and 1, so these are the nearest bad ones on either
    // side.
    for (INT_PTR bad : {INT_PTR(-1), INT_PTR(2)}) {
        try {
            numbers.GetAt(bad);
            ADD_FAILURE() << "index " << bad << " was accepted";
        } catch (CInvalidArgException* e) {
            e->Delete();
        }
    }
    try {
        // Index 1 is valid, but two elements from there would reach index 2. The call must throw
        // before removing anything, so the size stays 2.
        numbers.RemoveAt(1, 2);
        ADD_FAILURE() << "removing past the end was accepted";
    } catch (CInvalidArgException* e) {
        e->Delete();
    }
    EXPECT_EQ(numbers.GetSize(), 2);
}

} // namespace
