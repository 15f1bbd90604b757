/*
 * Exercises entities and symbol-table records as linked lists of group codes: reading an entity,
 * building one, changing one, deleting and restoring one, and walking tables. Each test gets a
 * fresh database that is made the working one, because the calls under test take no database
 * argument. Lists come from two sides: those returned by the platform are released by the test,
 * and those built by hand belong to a local chain that releases itself. Entity names, object ids
 * and handles are converted into one another to show that they denote the same object.
 */
#include "db/dbinternal.h"
#include "db/dbmain.h"
#include "db/dbsymtb.h"
#include "ed/edentity.h"
#include "support/testEntities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>

namespace {

using testents::Segment;

// Returns the first item with the code, so a repeated code hides later ones. Most callers
// dereference the result at once and rely on the group being there.
const resbuf* find(const resbuf* chain, int code) {
    for (; chain != nullptr; chain = chain->rbnext) {
        if (chain->restype == code) {
            return chain;
        }
    }
    return nullptr;
}

// A chain built here, released with the platform's rules.
struct Chain {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    ~Chain() { dbReleaseResbufs(head); }
    // Appends at the tail, so groups reach the platform in the order they were added. The value
    // stays as constructed, and the caller fills in the member that fits the code.
    resbuf* add(int code) {
        auto* rb = new resbuf;
        rb->restype = static_cast<short>(code);
        (tail ? tail->rbnext : head) = rb;
        tail = rb;
        return rb;
    }
    void text(int code, const wchar_t* value) {
        resbuf* rb = add(code);
        // The string comes from malloc because list strings are given back with free, as the type
        // change further down does by hand. The terminator is counted: "DUCT" takes (4 + 1) * 4 =
        // 20 bytes.
        rb->resval.rstring = static_cast<ACHAR*>(std::malloc((std::wcslen(value) + 1) * 4));
        std::wcscpy(rb->resval.rstring, value);
    }
    void point(int code, double x, double y) {
        resbuf* rb = add(code);
        rb->resval.rpoint[0] = x;
        rb->resval.rpoint[1] = y;
        rb->resval.rpoint[2] = 0;
    }
    void name(int code, const ads_name value) {
        resbuf* rb = add(code);
        rb->resval.rlname[0] = value[0];
        rb->resval.rlname[1] = value[1];
    }
};

class EntityLists : public ::testing::Test {
protected:
    void SetUp() override {
        testents::registerAll();
        acdbHostApplicationServices()->setWorkingDatabase(&db);
        testents::addLayer(&db, L"DUCT", 1);
        testents::addRegApp(&db, L"QV_HVAC");
    }
    // Clears the global pointer while db is still alive; the member is destroyed only after
    // TearDown.
    void TearDown() override { acdbHostApplicationServices()->setWorkingDatabase(nullptr); }
    AcDbDatabase db;
};

TEST_F(EntityLists, GetShowsTheEntitysOwnFields) {
    AcDbObjectId id = testents::append(&db, new Segment({1, 2, 0}, {3, 4, 0}), L"DUCT");
    ads_name name;
    acdbGetAdsName(name, id);
    resbuf* list = acdbEntGet(name);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->restype, -1);
    EXPECT_TRUE(ads_name_equal(list->resval.rlname, name));
    EXPECT_STREQ(find(list, 0)->resval.rstring, L"TESTSEGMENT");
    EXPECT_STREQ(find(list, 8)->resval.rstring, L"DUCT");
    EXPECT_DOUBLE_EQ(find(list, 11)->resval.rpoint[1], 4);
    // The owner is model space, as an entity name.
    ads_name space;
    acdbGetAdsName(space, db.modelSpaceId());
    EXPECT_TRUE(ads_name_equal(find(list, 330)->resval.rlname, space));
    // Sixteen hexadecimal digits of a 64-bit handle plus the terminator.
    ACHAR handle[17];
    id.handle().getIntoAsciiBuffer(handle);
    EXPECT_STREQ(find(list, 5)->resval.rstring, handle);
    ads_name again;
    ASSERT_EQ(acdbHandEnt(handle, again), RTNORM);
    EXPECT_TRUE(ads_name_equal(again, name));
    dbReleaseResbufs(list);
}

TEST_F(EntityLists, ModChangesAndMakeBuildsFromListsWithoutMarkers) {
    Chain make;
    make.text(0, L"TESTSEGMENT");
    // The end point comes before the start point and the layer sits between them, so the entity
    // must be built by group code and not by position.
    make.point(11, 9, 9);
    make.text(8, L"DUCT");
    make.point(10, 1, 1);
    resbuf* color = make.add(62);
    color->resval.rint = 4;
    // Opens the extended data and carries no value; the application name has to follow it, then
    // that application's values.
    make.add(-3);
    make.text(1001, L"QV_HVAC");
    make.text(1000, L"supply");
    ASSERT_EQ(acdbEntMake(make.head), RTNORM);
    ads_name last;
    ASSERT_EQ(acdbEntLast(last), RTNORM);
    AcDbObjectId id;
    ASSERT_EQ(acdbGetObjectId(id, last), Acad::eOk);
    {
        // The block closes the entity again before the later calls need to open it, in particular
        // for the change by acdbEntMod.
        AcDbObjectPointer<Segment> segment(id, AcDb::kForRead);
        ASSERT_EQ(segment.openStatus(), Acad::eOk);
        EXPECT_TRUE(segment->start.isEqualTo({1, 1, 0}));
        EXPECT_TRUE(segment->end.isEqualTo({9, 9, 0}));
        EXPECT_STREQ(segment->layer(), L"DUCT");
        EXPECT_EQ(segment->colorIndex(), 4);
    }
    Chain apps;
    apps.text(RTSTR, L"QV_HVAC");
    resbuf* list = acdbEntGetX(last, apps.head);
    const resbuf* marker = find(list, -3);
    ASSERT_NE(marker, nullptr);
    EXPECT_STREQ(marker->rbnext->resval.rstring, L"QV_HVAC");
    EXPECT_STREQ(marker->rbnext->rbnext->resval.rstring, L"supply");

    // The list back, changed, goes through the entity's own input.
    for (resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == 10) {
            // Only x is changed, so the start goes from (1, 1) to (-5, 1) while the other groups
            // return as they were read.
            rb->resval.rpoint[0] = -5;
        }
    }
    ASSERT_EQ(acdbEntMod(list), RTNORM);
    {
        AcDbObjectPointer<Segment> segment(id, AcDb::kForRead);
        EXPECT_DOUBLE_EQ(segment->start.x, -5);
    }
    // A list whose type is not the entity's is refused.
    for (resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == 0) {
            // The old string is freed before its pointer is overwritten, since releasing the list
            // frees just the string it finds there at the end.
            std::free(rb->resval.rstring);
            rb->resval.rstring = static_cast<ACHAR*>(std::malloc(16 * sizeof(ACHAR)));
            std::wcscpy(rb->resval.rstring, L"TESTRING");
        }
    }
    EXPECT_EQ(acdbEntMod(list), RTERROR);
    dbReleaseResbufs(list);

    Chain unknown;
    unknown.text(0, L"NOSUCHTHING");
    EXPECT_EQ(acdbEntMake(unknown.head), RTERROR);
    Chain badApp;
    badApp.text(0, L"TESTSEGMENT");
    badApp.add(-3);
    badApp.text(1001, L"NOT_REGISTERED");
    badApp.text(1000, L"x");
    EXPECT_EQ(acdbEntMake(badApp.head), RTERROR);
    // Registering the name is the only thing that changes between the two attempts with the same
    // list, which pins the earlier refusal on the application name. A second registration reports
    // an error.
    EXPECT_EQ(acdbRegApp(L"NOT_REGISTERED"), RTNORM);
    EXPECT_EQ(acdbRegApp(L"NOT_REGISTERED"), RTERROR);
    EXPECT_EQ(acdbEntMake(badApp.head), RTNORM);
}

TEST_F(EntityLists, DelWalkAndRestore) {
    AcDbObjectId a = testents::append(&db, new Segment({0, 0, 0}, {1, 0, 0}));
    AcDbObjectId b = testents::append(&db, new Segment({0, 1, 0}, {1, 1, 0}));
    ads_name first, second, next;
    // A null name starts the walk at the first entity; each later call passes the name before.
    ASSERT_EQ(acdbEntNext(nullptr, first), RTNORM);
    ASSERT_EQ(acdbEntNext(first, second), RTNORM);
    EXPECT_EQ(acdbEntNext(second, next), RTERROR);
    AcDbObjectId id;
    acdbGetObjectId(id, second);
    EXPECT_EQ(id, b);
    // Deletion toggles: the first call erases, and a second call on the same name brings the
    // entity back. In between, reading and walking both skip it.
    ASSERT_EQ(acdbEntDel(second), RTNORM);
    EXPECT_EQ(acdbEntGet(second), nullptr);
    ads_name last;
    ASSERT_EQ(acdbEntLast(last), RTNORM);
    EXPECT_TRUE(ads_name_equal(last, first));
    EXPECT_EQ(acdbEntNext(first, next), RTERROR);
    ASSERT_EQ(acdbEntDel(second), RTNORM); // restores it
    ASSERT_EQ(acdbEntLast(last), RTNORM);
    EXPECT_TRUE(ads_name_equal(last, second));
    (void)a;
    ads_name bogus = {42, 42};
    EXPECT_EQ(acdbEntDel(bogus), RTERROR);
}

TEST_F(EntityLists, SymbolTables) {
    // Table and record names are matched without regard to case, while the record returned keeps
    // its own spelling, "DUCT".
    resbuf* layer = acdbTblSearch(L"layer", L"duct", 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(find(layer, 0)->resval.rstring, L"LAYER");
    EXPECT_STREQ(find(layer, 2)->resval.rstring, L"DUCT");
    EXPECT_EQ(find(layer, 62)->resval.rint, 1);
    dbReleaseResbufs(layer);
    EXPECT_EQ(acdbTblSearch(L"LAYER", L"NOPE", 0), nullptr);
    EXPECT_EQ(acdbTblSearch(L"TABLES", L"0", 0), nullptr);

    std::vector<std::wstring> names;
    // The 1 rewinds the walk and the 0 continues it. The name is copied into a wstring before the
    // record that holds it is released.
    for (resbuf* rb = acdbTblNext(L"LAYER", 1); rb != nullptr; rb = acdbTblNext(L"LAYER", 0)) {
        names.push_back(find(rb, 2)->resval.rstring);
        dbReleaseResbufs(rb);
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"0", L"DUCT"}));
    // Searching with setNext makes the walk go on after the record found.
    dbReleaseResbufs(acdbTblSearch(L"LAYER", L"0", 1));
    resbuf* after = acdbTblNext(L"LAYER", 0);
    ASSERT_NE(after, nullptr);
    EXPECT_STREQ(find(after, 2)->resval.rstring, L"DUCT");
    dbReleaseResbufs(after);

    ads_name name;
    ASSERT_EQ(acdbTblObjName(L"BLOCK", L"*Model_Space", name), RTNORM);
    AcDbObjectId id;
    acdbGetObjectId(id, name);
    EXPECT_EQ(id, db.modelSpaceId());
    // Gives model space an entity, so that the block record has a first one for group -2 to name.
    testents::append(&db, new Segment({0, 0, 0}, {1, 0, 0}));
    resbuf* block = acdbTblSearch(L"BLOCK", L"*MODEL_SPACE", 0);
    ASSERT_NE(find(block, -2), nullptr);
    dbReleaseResbufs(block);
}

} // namespace
