/*
 * Exercises the drawing database through its public calls: opening and closing, erasing, entity
 * names and handles, symbol tables, extended data and header values, judged mostly by the status
 * each call returns. The fixture gives every test its own database and can put a closed entity in
 * model space for the test to open as it needs. An open object changes what later opens answer, so
 * the order of opens and closes is part of what is tested. Protocol faults are counted outside the
 * database and are reset before each fixture test.
 */
#include "db/dbfiler.h"
#include "db/dbsymtb.h"
#include "lisp/adsdef.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Extended data chains built here are released the way the caller of xData() does.
void release(resbuf* chain) {
    // The strings under 1001 and 1000 came from malloc and the items from new, so each is given
    // back in its own way. The link is read first, because the item is gone after the delete.
    while (chain) {
        resbuf* next = chain->rbnext;
        if (chain->restype == 1001 || chain->restype == 1000) {
            std::free(chain->resval.rstring);
        }
        delete chain;
        chain = next;
    }
}

// Borrows the text and does not copy it, so chains made here go to releaseBuilt; release would
// call free on a literal. Nested calls build a chain with its head outermost.
resbuf* item(short code, const wchar_t* text, resbuf* next = nullptr) {
    auto* rb = new resbuf;
    rb->restype = code;
    rb->resval.rstring = const_cast<wchar_t*>(text);
    rb->rbnext = next;
    return rb;
}

void releaseBuilt(resbuf* chain) {
    while (chain) {
        resbuf* next = chain->rbnext;
        delete chain;
        chain = next;
    }
}

class Drawing : public ::testing::Test {
protected:
    // The fault count is shared by the whole program, so faults of an earlier test would otherwise
    // be added to this one's.
    void SetUp() override { acdbResetProtocolFaults(); }

    // Appends a fresh entity to model space and closes everything.
    AcDbObjectId addEntity() {
        AcDbBlockTableRecord* space = nullptr;
        EXPECT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        auto* entity = new AcDbEntity;
        AcDbObjectId id;
        EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
        // The append leaves the new entity open for write, so it needs a close of its own besides
        // that of the space.
        EXPECT_TRUE(entity->isWriteEnabled());
        entity->close();
        space->close();
        return id;
    }

    AcDbDatabase db;
};

TEST_F(Drawing, DefaultTablesHoldTheStandardRecords) {
    struct Case {
        AcDbObjectId tableId;
        const wchar_t* name;
    };
    const Case cases[] = {
        {db.blockTableId(), L"*Model_Space"},
        {db.blockTableId(), L"*PAPER_SPACE"},
        {db.layerTableId(), L"0"},
        {db.linetypeTableId(), L"CONTINUOUS"},
        {db.linetypeTableId(), L"ByLayer"},
        {db.linetypeTableId(), L"BYBLOCK"},
        {db.textStyleTableId(), L"Standard"},
        {db.regAppTableId(), L"ACAD"},
    };
    for (const auto& c : cases) {
        // The pointer is of the base table class, so one loop can open five kinds of table.
        AcDbSymbolTable* table = nullptr;
        ASSERT_EQ(acdbOpenObject(table, c.tableId, AcDb::kForRead), Acad::eOk);
        EXPECT_TRUE(table->has(c.name)) << c.name;
        table->close();
    }
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db.getLayerTable(layers, AcDb::kForRead), Acad::eOk);
    AcDbLayerTableRecord* zero = nullptr;
    ASSERT_EQ(layers->getAt(L"0", zero, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(zero->colorIndex(), 7);
    // A new drawing has layer 0 as its current layer.
    EXPECT_EQ(zero->objectId(), db.clayer());
    zero->close();
    EXPECT_EQ(layers->getAt(L"missing", zero, AcDb::kForRead), Acad::eKeyNotFound);
    layers->close();
    EXPECT_EQ(db.dimscale(), 1.0);
    EXPECT_TRUE(db.isUcsWorld());
}

TEST_F(Drawing, OpenProtocolAnswersAsTheHost) {
    AcDbObjectId id = addEntity();
    AcDbObject *a = nullptr, *b = nullptr;
    ASSERT_EQ(acdbOpenObject(a, id, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(b, id, AcDb::kForRead), Acad::eOk); // several readers
    AcDbObject* w = nullptr;
    EXPECT_EQ(acdbOpenObject(w, id, AcDb::kForWrite), Acad::eWasOpenForRead);
    EXPECT_EQ(w, nullptr);
    // Upgrading needs a sole reader: with two readers open it is refused, and once the other has
    // closed the same call succeeds.
    EXPECT_EQ(a->upgradeOpen(), Acad::eWasOpenForRead); // not the only reader
    b->close();
    EXPECT_EQ(a->upgradeOpen(), Acad::eOk);
    // The upgraded object now has a writer, which shuts out further readers as well as writers.
    EXPECT_EQ(acdbOpenObject(b, id, AcDb::kForRead), Acad::eWasOpenForWrite);
    EXPECT_EQ(acdbOpenObject(b, id, AcDb::kForWrite), Acad::eWasOpenForWrite);
    a->close();
    // One close ended the writer's open, so a second finds nothing to close.
    EXPECT_EQ(a->close(), Acad::eInvalidOpenState);

    AcDbObject* n = nullptr;
    ASSERT_EQ(acdbOpenObject(n, id, AcDb::kForNotify), Acad::eOk);
    // An open for notify also keeps a writer out, and has a status of its own.
    EXPECT_EQ(acdbOpenObject(w, id, AcDb::kForWrite), Acad::eWasOpenForNotify);
    n->close();

    EXPECT_EQ(acdbOpenObject(w, AcDbObjectId::kNull, AcDb::kForRead), Acad::eNullObjectId);
    AcDbBlockTableRecord* notASpace = nullptr;
    // The id is that of a plain entity, so opening it through a block record pointer fails on the
    // type.
    EXPECT_EQ(acdbOpenObject(notASpace, id, AcDb::kForRead), Acad::eNotThatKindOfClass);
    // The refused typed open left the object closed: a writer gets it.
    ASSERT_EQ(acdbOpenObject(w, id, AcDb::kForWrite), Acad::eOk);
    w->close();
}

TEST_F(Drawing, EraseHidesTheObjectAndItsEntityName) {
    AcDbObjectId id = addEntity();
    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
    AcDbObjectId back;
    ASSERT_EQ(acdbGetObjectId(back, name), Acad::eOk);
    EXPECT_EQ(back, id);

    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
    // Erasing counts as a change and needs the object open for write; the refused call leaves it
    // unerased, as the eOk below shows.
    EXPECT_EQ(entity->erase(), Acad::eNotOpenForWrite);
    entity->close();
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(entity->erase(), Acad::eOk);
    EXPECT_EQ(entity->erase(), Acad::eWasErased);
    entity->close();

    EXPECT_TRUE(id.isErased());
    EXPECT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eWasErased);
    EXPECT_EQ(acdbGetObjectId(back, name), Acad::eWasErased);
    // The last argument asks for erased objects too. Without it the object could not be reached to
    // be restored with erase(false).
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForWrite, true), Acad::eOk);
    EXPECT_EQ(entity->erase(false), Acad::eOk);
    entity->close();
    // The name taken before the erase converts again, so it was out of use for a time and not
    // given up.
    EXPECT_EQ(acdbGetObjectId(back, name), Acad::eOk);

    // Skipped by the model-space walk while erased.
    AcDbObjectId second = addEntity();
    ASSERT_EQ(acdbOpenObject(entity, second, AcDb::kForWrite), Acad::eOk);
    entity->erase();
    entity->close();
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecordIterator* it = nullptr;
    space->newIterator(it);
    int seen = 0;
    for (; !it->done(); it->step()) {
        ++seen;
    }
    // The iterator belongs to the caller, who deletes it.
    delete it;
    space->close();
    // Two entities were appended; the first was restored and the second is erased, so one is
    // counted.
    EXPECT_EQ(seen, 1);
}

TEST(EntityNames, MadeUpOrStaleNamesDoNotConvert) {
    ads_name name;
    AcDbObjectId id;
    {
        // The database lives only in this inner scope, so the name is already stale when it is
        // converted below.
        AcDbDatabase db;
        ASSERT_EQ(acdbGetAdsName(name, db.modelSpaceId()), Acad::eOk);
    }
    EXPECT_EQ(acdbGetObjectId(id, name), Acad::eInvalidInput); // its database is gone
    ads_name madeUp = {12345, 1};
    EXPECT_EQ(acdbGetObjectId(id, madeUp), Acad::eInvalidInput);
    EXPECT_TRUE(id.isNull());
    EXPECT_EQ(acdbGetAdsName(name, AcDbObjectId::kNull), Acad::eNullObjectId);
}

// Entries are made in blocks, each with its own run of names: names and handles of many
// objects in databases made side by side find their own objects, and a database that goes
// takes only its own names with it.
TEST(EntityNames, ManyObjectsInSeveralDatabasesKeepTheirNamesAndHandles) {
    constexpr int kObjects = 5000; // several blocks of entries
    // Held by pointer so that it can be destroyed in mid-test while the second database lives on.
    auto first = std::make_unique<AcDbDatabase>();
    AcDbDatabase second;
    std::vector<AcDbObjectId> firstIds, secondIds;
    for (int i = 0; i < kObjects; ++i) {
        // Each round adds one object to either database, so their entries are made alternately and
        // neither gets all its names in one stretch.
        for (auto [db, ids] : {std::pair{first.get(), &firstIds}, std::pair{&second, &secondIds}}) {
            auto* object = new AcDbObject;
            AcDbObjectId id;
            ASSERT_EQ(db->addAcDbObject(id, object), Acad::eOk);
            object->close();
            ids->push_back(id);
        }
    }
    auto convertsBack = [](const std::vector<AcDbObjectId>& ids) {
        int good = 0;
        for (AcDbObjectId id : ids) {
            ads_name name;
            // An id counts as good if both ways back reach it: through its entity name, and
            // through its handle in its own database. Handles are looked up per database, as two
            // drawings may use the same ones.
            AcDbObjectId back, byHandle;
            if (acdbGetAdsName(name, id) == Acad::eOk && acdbGetObjectId(back, name) == Acad::eOk &&
                back == id &&
                id.database()->getAcDbObjectId(byHandle, false, id.handle()) == Acad::eOk &&
                byHandle == id) {
                ++good;
            }
        }
        return good;
    };
    EXPECT_EQ(convertsBack(firstIds), kObjects);
    EXPECT_EQ(convertsBack(secondIds), kObjects);

    // ads_name is a plain array and cannot be a vector element, so its two numbers are copied into
    // a std::array.
    std::vector<std::array<Adesk::Int64, 2>> staleNames;
    for (AcDbObjectId id : firstIds) {
        ads_name name;
        ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
        staleNames.push_back({name[0], name[1]});
    }
    first.reset();
    // If names were handed out again, some of the stale ones would now find objects of this
    // database and be counted below.
    AcDbDatabase third; // made after: its names are never those of the one that went
    int staleConverting = 0;
    for (const auto& stale : staleNames) {
        ads_name name = {stale[0], stale[1]};
        AcDbObjectId id;
        // The comparison adds 1 for each name that gives anything other than eInvalidInput.
        staleConverting += acdbGetObjectId(id, name) != Acad::eInvalidInput;
    }
    EXPECT_EQ(staleConverting, 0);
    EXPECT_EQ(convertsBack(secondIds), kObjects);
    AcDbObjectId none;
    // The seed is the next handle to be given out, so one that lies 7 past it belongs to no object
    // yet.
    EXPECT_EQ(second.getAcDbObjectId(none, false, AcDbHandle(second.handseed().value() + 7)),
              Acad::eInvalidInput);
}

TEST_F(Drawing, AppendRefusesWhatTheHostRefuses) {
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    // A refused append leaves the entity with the caller, so it is held by unique_ptr until the
    // call that should succeed.
    auto entity = std::make_unique<AcDbEntity>();
    EXPECT_EQ(space->appendAcDbEntity(entity.get()), Acad::eNotOpenForWrite);
    ASSERT_EQ(space->upgradeOpen(), Acad::eOk);
    EXPECT_EQ(space->appendAcDbEntity(nullptr), Acad::eNullEntityPointer);
    // Ownership is let go just before the append, because the database owns the entity from then
    // on and a second delete would follow otherwise.
    AcDbEntity* added = entity.release();
    ASSERT_EQ(space->appendAcDbEntity(added), Acad::eOk);
    EXPECT_EQ(space->appendAcDbEntity(added), Acad::eAlreadyInDb);
    // An entity appended with nothing set gets layer 0 and takes its linetype and colour from the
    // layer; colour 256 means by layer.
    EXPECT_STREQ(added->layer(), L"0");
    EXPECT_STREQ(added->linetype(), L"BYLAYER");
    EXPECT_EQ(added->colorIndex(), 256);
    added->close();
    space->close();

    AcDbDatabase other;
    auto foreign = std::make_unique<AcDbEntity>();
    foreign->setDatabaseDefaults(&other);
    ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    // The defaults tied the entity to the other database. It is refused here, so the unique_ptr
    // still frees it.
    EXPECT_EQ(space->appendAcDbEntity(foreign.get()), Acad::eWrongDatabase);
    space->close();
}

TEST_F(Drawing, SymbolTableAddAndRename) {
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db.getLayerTable(layers, AcDb::kForRead), Acad::eOk);
    auto* ducts = new AcDbLayerTableRecord;
    ducts->setName(L"Ducts");
    EXPECT_EQ(layers->add(ducts), Acad::eNotOpenForWrite);
    ASSERT_EQ(layers->upgradeOpen(), Acad::eOk);
    ASSERT_EQ(layers->add(ducts), Acad::eOk);
    auto duplicate = std::make_unique<AcDbLayerTableRecord>();
    // A record outside a table can be given any valid name; the clash with "Ducts", compared
    // without regard to case, comes up when it is added.
    duplicate->setName(L"DUCTS");
    EXPECT_EQ(layers->add(duplicate.get()), Acad::eDuplicateRecordName);
    auto wrongKind = std::make_unique<AcDbTextStyleTableRecord>();
    wrongKind->setName(L"Other");
    EXPECT_EQ(layers->add(wrongKind.get()), Acad::eWrongObjectType);
    // Once the record is in the table, setName checks the other records at once. A refused rename
    // leaves the old name in place.
    EXPECT_EQ(ducts->setName(L"0"), Acad::eDuplicateRecordName);
    EXPECT_EQ(ducts->setName(L"bad|name"), Acad::eInvalidSymbolTableName);
    EXPECT_EQ(ducts->setName(L"Supply"), Acad::eOk);
    ducts->close();

    AcDbLayerTableIterator* it = nullptr;
    layers->newIterator(it);
    std::wstring names;
    for (; !it->done(); it->step()) {
        AcDbLayerTableRecord* record = nullptr;
        ASSERT_EQ(it->getRecord(record, AcDb::kForRead), Acad::eOk);
        names += record->name();
        names += L";";
        record->close();
    }
    delete it;
    layers->close();
    // The rename kept the record's place after layer 0, and neither refused record got in.
    EXPECT_EQ(names, L"0;Supply;");

    AcDbObjectId entity = addEntity();
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, entity, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(e->setLayer(L"supply"), Acad::eOk);
    // The layer is found without regard to case, and the name comes back as the table spells it.
    EXPECT_STREQ(e->layer(), L"Supply");
    EXPECT_EQ(e->setLayer(L"Nope"), Acad::eKeyNotFound);
    EXPECT_EQ(e->setColorIndex(257), Acad::eInvalidInput);
    e->close();
}

TEST_F(Drawing, ExtendedDataNeedsRegisteredNamesAndRoundTrips) {
    AcDbObjectId id = addEntity();
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForWrite), Acad::eOk);
    resbuf* chain = item(1001, L"VELLORAN", item(1000, L"K", item(1000, L"YES")));
    // The refusal leaves the chain unchanged and still the caller's, so the same one is used again
    // once the application is registered.
    EXPECT_EQ(entity->setXData(chain), Acad::eRegappIdNotFound);

    AcDbRegAppTable* apps = nullptr;
    ASSERT_EQ(db.getRegAppTable(apps, AcDb::kForWrite), Acad::eOk);
    auto* app = new AcDbRegAppTableRecord;
    app->setName(L"VELLORAN");
    ASSERT_EQ(apps->add(app), Acad::eOk);
    app->close();
    apps->close();

    ASSERT_EQ(entity->setXData(chain), Acad::eOk);
    // The chain is freed before the data is read back, so the entity must have kept its own copy
    // of items and strings.
    releaseBuilt(chain);
    entity->close();

    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(entity->xData(L"OTHER"), nullptr);
    // The application is found in lower case, while the 1001 item carries the name as it was
    // registered.
    resbuf* read = entity->xData(L"velloran");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->restype, 1001);
    EXPECT_STREQ(read->resval.rstring, L"VELLORAN");
    ASSERT_NE(read->rbnext, nullptr);
    EXPECT_STREQ(read->rbnext->resval.rstring, L"K");
    ASSERT_NE(read->rbnext->rbnext, nullptr);
    EXPECT_STREQ(read->rbnext->rbnext->resval.rstring, L"YES");
    EXPECT_EQ(read->rbnext->rbnext->rbnext, nullptr);
    release(read);
    // Reading does not allow writing.
    chain = item(1001, L"VELLORAN");
    EXPECT_EQ(entity->setXData(chain), Acad::eNotOpenForWrite);
    // A write without write access is both refused by status and counted as a fault.
    EXPECT_EQ(acdbProtocolFaults(), 1);
    entity->close();
    // An application with no items removes its data.
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForWrite), Acad::eOk);
    // The chain refused above is used again: a lone 1001 item removes what is stored under that
    // application.
    EXPECT_EQ(entity->setXData(chain), Acad::eOk);
    releaseBuilt(chain);
    EXPECT_EQ(entity->xData(L"VELLORAN"), nullptr);
    entity->close();
}

TEST_F(Drawing, AssertionsOutsideTheProtocolAreCounted) {
    AcDbObjectId id = addEntity();
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
    entity->assertReadEnabled();
    // A check that holds adds nothing to the count.
    EXPECT_EQ(acdbProtocolFaults(), 0);
    entity->setColorIndex(3); // a change while open for read
    EXPECT_EQ(acdbProtocolFaults(), 1);
    // The last fault's text names the check that failed.
    EXPECT_NE(std::wstring(acdbLastProtocolFault()).find(L"assertWriteEnabled"),
              std::wstring::npos);
    entity->close();
}

TEST_F(Drawing, HeaderValues) {
    EXPECT_EQ(db.setDimscale(48.0), Acad::eOk);
    EXPECT_EQ(db.setDimscale(-1.0), Acad::eInvalidInput);
    // The refused -1 left the earlier 48 in place.
    EXPECT_EQ(db.dimscale(), 48.0);
    EXPECT_EQ(db.setUcs({1, 2, 3}, {0, 2, 0}, {-1, 0, 0}), Acad::eOk);
    // The x axis was given as (0, 2, 0) and is stored with length 1. It is at right angles to (-1,
    // 0, 0), as the axes must be.
    EXPECT_TRUE(db.ucsxdir().isEqualTo({0, 1, 0}));
    EXPECT_FALSE(db.isUcsWorld());
    // These axes are not at right angles, their dot product being 1, so the call is refused.
    EXPECT_EQ(db.setUcs({0, 0, 0}, {1, 0, 0}, {1, 1, 0}), Acad::eInvalidInput);
    AcDbObjectId handleId;
    EXPECT_EQ(db.getAcDbObjectId(handleId, false, db.modelSpaceId().handle()), Acad::eOk);
    EXPECT_EQ(handleId, db.modelSpaceId());
    EXPECT_EQ(db.getAcDbObjectId(handleId, false, AcDbHandle(0xFFFFFF)), Acad::eInvalidInput);
}

} // namespace
