/*
 * Keeps the named records of a drawing (blocks, layers, linetypes, text styles, registered
 * applications) in tables, and the entities in block records. A table holds ids, not records:
 * lookups go through findRecord, which compares names without opening anything, and the typed
 * calls then open the id that was found. New objects enter through add or appendAcDbEntity, which
 * run their checks before the database gives out an id, and that id is then listed in the owner.
 * Iterators walk these id lists in either direction. The filing methods call their base class
 * first, and each DWG reader takes values in the order its writer put them.
 */
#include "db/dbsymtb.h"

#include "db/dbfiler.h"
#include "db/dbinternal.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

// The last argument is the class's DXF name. The two base classes have none, since what goes into
// a drawing is one of the concrete kinds.
ACRX_DEFINE_MEMBERS(AcDbSymbolTableRecord, AcDbObject, nullptr)
ACRX_DEFINE_MEMBERS(AcDbSymbolTable, AcDbObject, nullptr)
ACRX_DEFINE_MEMBERS(AcDbBlockTableRecord, AcDbSymbolTableRecord, L"BLOCK_RECORD")
ACRX_DEFINE_MEMBERS(AcDbLayerTableRecord, AcDbSymbolTableRecord, L"LAYER")
ACRX_DEFINE_MEMBERS(AcDbLinetypeTableRecord, AcDbSymbolTableRecord, L"LTYPE")
ACRX_DEFINE_MEMBERS(AcDbTextStyleTableRecord, AcDbSymbolTableRecord, L"STYLE")
ACRX_DEFINE_MEMBERS(AcDbRegAppTableRecord, AcDbSymbolTableRecord, L"APPID")

namespace {

// '*' is in this list too, so it is refused everywhere except in first place, which validName
// steps over.
constexpr const wchar_t* kForbiddenNameCharacters = L"<>/\\\":;?*|,=`";

// Tells whether a name may be given to a record. "*Model_Space" passes because its first '*' is
// not looked at, while "A*B" and "A|B" fail. Null and empty names are refused here, so callers can
// pass what they got without testing it first.
bool validName(const ACHAR* name) {
    if (name == nullptr || *name == 0) {
        return false;
    }
    // A leading '*' marks the host's own blocks ("*Model_Space").
    for (const ACHAR* p = name[0] == L'*' ? name + 1 : name; *p; ++p) {
        // Codes below 0x20 are control characters such as tab and newline.
        if (std::wcschr(kForbiddenNameCharacters, *p) != nullptr || *p < 0x20) {
            return false;
        }
    }
    return true;
}

// The live (or, when asked, erased too) record of that name in the table, not opened.
AcDbSymbolTableRecord* findRecord(const std::vector<AcDbObjectId>& ids, const ACHAR* name,
                                  bool erasedToo, AcDbObjectId* foundId = nullptr) {
    // The first erased match is held back while the search goes on, because a live record of the
    // same name wins even when it stands later in the list. With an erased "A" at 0 and a live "A"
    // at 2, the answer is the one at 2 whether or not erased records were asked for.
    AcDbSymbolTableRecord* erasedMatch = nullptr;
    AcDbObjectId erasedId;
    for (AcDbObjectId id : ids) {
        // Erased records are asked for here as well, and the record's own flag is tested below.
        // The cast gives null for an object of another kind, and such an id is passed over.
        auto* record = AcDbSymbolTableRecord::cast(DbInternals::peek(id, true));
        if (record == nullptr || !dbNamesEqual(record->name(), name)) {
            continue;
        }
        if (!record->isErased()) {
            if (foundId) {
                *foundId = id;
            }
            return record;
        }
        if (erasedToo && erasedMatch == nullptr) {
            erasedMatch = record;
            erasedId = id;
        }
    }
    // When nothing matches, foundId is left as it was, so a caller that reads it without checking
    // the result must set it to null beforehand.
    if (erasedMatch && foundId) {
        *foundId = erasedId;
    }
    return erasedMatch;
}

// A drawing file keeps no erased objects, so it lists none; copies and undo keep them all.
std::vector<AcDbObjectId> filedIds(const std::vector<AcDbObjectId>& ids, AcDbDwgFiler* filer) {
    if (filer->filerType() != AcDb::kFileFiler) {
        return ids;
    }
    // The result is a new list in the same order. Writers take their count from it, so the count
    // and the ids that follow it agree.
    std::vector<AcDbObjectId> kept;
    kept.reserve(ids.size());
    for (AcDbObjectId id : ids) {
        if (!id.isErased()) {
            kept.push_back(id);
        }
    }
    return kept;
}

// Returns a copy from malloc that belongs to the caller, who must release it to match. The size
// includes the closing zero: "ABC" takes four characters.
ACHAR* copyText(const std::wstring& text) {
    size_t bytes = (text.size() + 1) * sizeof(ACHAR);
    auto* copy = static_cast<ACHAR*>(std::malloc(bytes));
    std::memcpy(copy, text.c_str(), bytes);
    return copy;
}

} // namespace

// Finds a live record by name without opening the table or the record. The id comes back null when
// tableId is not a table, when the name is null, or when no live record has that name, so one
// isNull test covers all three cases.
AcDbObjectId dbFindRecord(AcDbObjectId tableId, const ACHAR* name) {
    auto* table = AcDbSymbolTable::cast(DbInternals::peek(tableId));
    AcDbObjectId id;
    if (table != nullptr && name != nullptr) {
        findRecord(table->recordIds(), name, false, &id);
    }
    return id;
}

// --- records --------------------------------------------------------------------------------

Acad::ErrorStatus AcDbSymbolTableRecord::getName(ACHAR*& name) const {
    assertReadEnabled();
    name = copyText(m_name);
    return Acad::eOk;
}

// Hands out a pointer into the record's own string. It stays good only while the record exists and
// its name is unchanged; the overload taking a non-const pointer gives the caller a buffer of its
// own instead.
Acad::ErrorStatus AcDbSymbolTableRecord::getName(const ACHAR*& name) const {
    assertReadEnabled();
    name = m_name.c_str();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::getName(AcString& name) const {
    assertReadEnabled();
    name = m_name.c_str();
    return Acad::eOk;
}

// Both checks come before the write, so a refused name leaves the record as it was.
Acad::ErrorStatus AcDbSymbolTableRecord::setName(const ACHAR* name) {
    if (!validName(name)) {
        return Acad::eInvalidSymbolTableName;
    }
    // Names must be unique among the live records of the owning table. A record that has no table
    // as its owner yet skips this test, and AcDbSymbolTable::add makes it when the record goes in.
    if (auto* table = AcDbSymbolTable::cast(DbInternals::peek(ownerId()))) {
        AcDbSymbolTableRecord* other = findRecord(table->m_records, name, false);
        // The record finds itself when it is given a name equal to its present one; that is not a
        // duplicate.
        if (other != nullptr && other != this) {
            return Acad::eDuplicateRecordName;
        }
    }
    assertWriteEnabled();
    m_name = name;
    return Acad::eOk;
}

// The base fields go first and the name next, ahead of anything a derived record adds. A change of
// this order has to be made in dwgInFields too, since the values carry no tags here.
Acad::ErrorStatus AcDbSymbolTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    filer->writeString(m_name.c_str());
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTableRecord::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // Read into a local first, so that a failed read keeps the present name.
    AcString name;
    if (filer->readString(name) == Acad::eOk) {
        m_name = name.str();
    }
    return filer->filerStatus();
}

// Writes just the marker of this class level. The name follows under the derived class's own
// marker, through writeNameAndFlags or, for block records, directly.
Acad::ErrorStatus AcDbSymbolTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    filer->writeString(AcDb::kDxfSubclass, L"AcDbSymbolTableRecord");
    return filer->filerStatus();
}

// Shared start of a derived record's DXF section: its subclass marker, the name in group 2 and the
// flags in group 70. Call it after the base dxfOutFields and before the groups of the derived
// class, because groups belong to the marker that precedes them.
Acad::ErrorStatus AcDbSymbolTableRecord::writeNameAndFlags(AcDbDxfFiler* filer,
                                                           const ACHAR* subclass,
                                                           Adesk::Int16 flags) const {
    filer->writeString(AcDb::kDxfSubclass, subclass);
    filer->writeString(2, m_name.c_str());
    filer->writeInt16(70, flags);
    return filer->filerStatus();
}

// Takes the name from group 2. The result says whether the item was a name, not whether it was
// used: a null or invalid name also returns true and leaves the present name alone.
bool AcDbSymbolTableRecord::takeNameItem(const resbuf& item) {
    if (item.restype != 2) {
        return false;
    }
    if (validName(item.resval.rstring)) {
        m_name = item.resval.rstring;
    }
    return true;
}

Acad::ErrorStatus AcDbSymbolTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // This level has no groups to keep, so the handler drops what it is given. The derived reader
    // then goes on with its own subclass section.
    return readSubclassItems(filer, L"AcDbSymbolTableRecord", [](const resbuf&) {});
}

// --- tables ---------------------------------------------------------------------------------

Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbObjectId& id,
                                         bool getErased) const {
    assertReadEnabled();
    // findRecord does not touch the id on a miss, so it is cleared here and a failed lookup cannot
    // return an id from an earlier call.
    id.setNull();
    return findRecord(m_records, name, getErased, &id) ? Acad::eOk : Acad::eKeyNotFound;
}

// Works in two steps, name to id and then id to open record. openErased goes to both: the lookup
// needs it to find an erased record, and the open needs it to accept one.
Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbSymbolTableRecord*& record,
                                         AcDb::OpenMode mode, bool openErased) const {
    record = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getAt(name, id, openErased);
    if (es != Acad::eOk) {
        return es;
    }
    return acdbOpenObject(record, id, mode, openErased);
}

bool AcDbSymbolTable::has(const ACHAR* name) const {
    AcDbObjectId id;
    return getAt(name, id) == Acad::eOk;
}

// An id that is listed but erased counts as absent, in line with the lookup by name when erased
// records are not asked for. Erasing a record does not take its id out of m_records by itself.
bool AcDbSymbolTable::has(AcDbObjectId id) const {
    for (AcDbObjectId own : m_records) {
        if (own == id) {
            return !id.isErased();
        }
    }
    return false;
}

// For callers that do not need the new id.
Acad::ErrorStatus AcDbSymbolTable::add(AcDbSymbolTableRecord* record) {
    AcDbObjectId id;
    return add(id, record);
}

// Puts a new record into the database and lists it here. Every refusal comes before the database
// is touched, so after an error the record is still outside the database and still the caller's to
// delete.
Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& id, AcDbSymbolTableRecord* record) {
    id.setNull();
    if (record == nullptr) {
        return Acad::eNullObjectPointer;
    }
    if (!isWriteEnabled()) {
        return Acad::eNotOpenForWrite;
    }
    // The table's own id becomes the owner of the record, so the table must be in a database
    // first.
    if (!isDatabaseResident()) {
        return Acad::eNotInDatabase;
    }
    if (record->isDatabaseResident()) {
        return Acad::eAlreadyInDb;
    }
    // Each table kind answers this for its own record class, so a layer record offered to the
    // linetype table stops here.
    if (!acceptsRecord(record)) {
        return Acad::eWrongObjectType;
    }
    if (!validName(record->name())) {
        return Acad::eInvalidSymbolTableName;
    }
    // Live names alone are compared. The name of an erased record can therefore be used again, and
    // both ids then stand in m_records; this is why findRecord prefers the live one.
    if (findRecord(m_records, record->name(), false) != nullptr) {
        return Acad::eDuplicateRecordName;
    }
    // The id exists only once the database has taken the record, so this call has to come before
    // the list is extended.
    id = DbInternals::add(database(), record, objectId());
    m_records.push_back(id);
    return Acad::eOk;
}

// The iterator is allocated with new and belongs to the caller, who deletes it. It is already
// placed on its first record, or is done at once when there is none to visit.
Acad::ErrorStatus AcDbSymbolTable::newIterator(AcDbSymbolTableIterator*& iterator, bool atBeginning,
                                               bool skipDeleted) const {
    assertReadEnabled();
    iterator = new AcDbSymbolTableIterator(m_records);
    iterator->start(atBeginning, skipDeleted);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // Filtered before the count is written, because the reader trusts that count to tell it how
    // many ids follow. Three records with one erased give a count of 2 in a drawing file and 3 for
    // other filers.
    std::vector<AcDbObjectId> records = filedIds(m_records, filer);
    filer->writeInt32(static_cast<Adesk::Int32>(records.size()));
    for (AcDbObjectId id : records) {
        filer->writeHardOwnershipId(id);
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTable::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    Adesk::Int32 count = 0;
    if (filer->readInt32(&count) != Acad::eOk) {
        return filer->filerStatus();
    }
    // The present list is dropped only after the count was read, so a failure before this point
    // keeps it. If an id cannot be read later, the ids taken so far stay and the filer's status
    // reports the error.
    m_records.clear();
    for (Adesk::Int32 i = 0; i < count; ++i) {
        AcDbHardOwnershipId id;
        if (filer->readHardOwnershipId(&id) != Acad::eOk) {
            break;
        }
        if (!id.isNull()) { // a record that was erased when the drawing was saved
            m_records.push_back(id);
        }
    }
    return filer->filerStatus();
}

// --- iterators ------------------------------------------------------------------------------

namespace {
// The one test of what an iterator passes over, shared by the table and the block iterators.
bool skippable(AcDbObjectId id) {
    return id.isErased();
}
} // namespace

// A walk from the end begins at size - 1. For an empty list that is -1, and a walk from the
// beginning has 0 against a size of 0, so done() is true at once either way. Erased ids at the
// starting end are passed in the direction of the walk.
void AcDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted) {
    m_skipDeleted = skipDeleted;
    m_index = atBeginning ? 0 : static_cast<int>(m_ids.size()) - 1;
    skipErased(atBeginning);
}

// Both ends are tested because a walk can leave the list on either side.
bool AcDbSymbolTableIterator::done() const {
    return m_index < 0 || m_index >= static_cast<int>(m_ids.size());
}

// Moves one place and then past erased ids in the same direction. With a live, an erased and a
// live record, a forward step from 0 goes to 1 and on to 2 when skipDeleted is set, and stops at 1
// when it is not. The setting given here replaces the one from start.
void AcDbSymbolTableIterator::step(bool forward, bool skipDeleted) {
    m_skipDeleted = skipDeleted;
    m_index += forward ? 1 : -1;
    skipErased(forward);
}

void AcDbSymbolTableIterator::skipErased(bool forward) {
    // done() must be tested before m_ids is indexed; it ends the loop when the remaining ids are
    // all erased.
    while (m_skipDeleted && !done() && skippable(m_ids[m_index])) {
        m_index += forward ? 1 : -1;
    }
}

// Past either end the id is set to null and the call fails, so a caller cannot go on with the id
// of the previous step.
Acad::ErrorStatus AcDbSymbolTableIterator::getRecordId(AcDbObjectId& id) const {
    if (done()) {
        id.setNull();
        return Acad::eInvalidIndex;
    }
    id = m_ids[m_index];
    return Acad::eOk;
}

// Opens the current record. With openErased unset, how an erased record is met depends on the
// walk: skipDeleted keeps it from being reached at all.
Acad::ErrorStatus AcDbSymbolTableIterator::getRecord(AcDbSymbolTableRecord*& record,
                                                     AcDb::OpenMode mode, bool openErased) const {
    record = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getRecordId(id);
    return es != Acad::eOk ? es : acdbOpenObject(record, id, mode, openErased);
}

// Walks a block's entities by the same index rules as the table iterator: the walk starts at
// either end and passes erased ids on the way when asked.
void AcDbBlockTableRecordIterator::start(bool atBeginning, bool skipDeleted) {
    m_skipDeleted = skipDeleted;
    m_index = atBeginning ? 0 : static_cast<int>(m_ids.size()) - 1;
    skipErased(atBeginning);
}

bool AcDbBlockTableRecordIterator::done() const {
    return m_index < 0 || m_index >= static_cast<int>(m_ids.size());
}

void AcDbBlockTableRecordIterator::step(bool forward, bool skipDeleted) {
    m_skipDeleted = skipDeleted;
    m_index += forward ? 1 : -1;
    skipErased(forward);
}

// Keep this in step with the loop in AcDbSymbolTableIterator; the bounds test must again come
// before the index.
void AcDbBlockTableRecordIterator::skipErased(bool forward) {
    while (m_skipDeleted && !done() && skippable(m_ids[m_index])) {
        m_index += forward ? 1 : -1;
    }
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntityId(AcDbObjectId& id) const {
    if (done()) {
        id.setNull();
        return Acad::eInvalidIndex;
    }
    id = m_ids[m_index];
    return Acad::eOk;
}

// The pointer is cleared first, so it is null when the iterator has already run off the list.
Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntity(AcDbEntity*& entity, AcDb::OpenMode mode,
                                                          bool openErased) const {
    entity = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getEntityId(id);
    return es != Acad::eOk ? es : acdbOpenObject(entity, id, mode, openErased);
}

// --- the table kinds ------------------------------------------------------------------------

#define QV_DB_DEFINE_SYMBOL_TABLE(TABLE, RECORD, DXF_NAME)                                         \
    ACRX_DEFINE_MEMBERS(TABLE, AcDbSymbolTable, DXF_NAME)                                          \
    Acad::ErrorStatus TABLE::getAt(const ACHAR* name, RECORD*& record, AcDb::OpenMode mode,        \
                                   bool openErased) const {                                        \
        record = nullptr;                                                                          \
        AcDbObjectId id;                                                                           \
        Acad::ErrorStatus es = AcDbSymbolTable::getAt(name, id, openErased);                       \
        return es != Acad::eOk ? es : acdbOpenObject(record, id, mode, openErased);                \
    }                                                                                              \
    Acad::ErrorStatus TABLE::newIterator(TABLE##Iterator*& iterator, bool atBeginning,             \
                                         bool skipDeleted) const {                                 \
        AcDbSymbolTableIterator* base = nullptr;                                                   \
        Acad::ErrorStatus es = AcDbSymbolTable::newIterator(base, atBeginning, skipDeleted);       \
        iterator = new TABLE##Iterator(std::move(*base));                                          \
        delete base;                                                                               \
        return es;                                                                                 \
    }                                                                                              \
    bool TABLE::acceptsRecord(const AcDbSymbolTableRecord* record) const {                         \
        return RECORD::cast(record) != nullptr;                                                    \
    }                                                                                              \
    Acad::ErrorStatus TABLE##Iterator::getRecord(RECORD*& record, AcDb::OpenMode mode,             \
                                                 bool openErased) const {                          \
        record = nullptr;                                                                          \
        AcDbObjectId id;                                                                           \
        Acad::ErrorStatus es = getRecordId(id);                                                    \
        return es != Acad::eOk ? es : acdbOpenObject(record, id, mode, openErased);                \
    }

// Each use defines the typed layer of one table kind over AcDbSymbolTable: getAt and getRecord
// find an id through the base and open it as RECORD, and acceptsRecord is the test add makes. The
// typed newIterator lets the base build and place an iterator, moves it into a TABLE##Iterator and
// deletes the emptied base object, so the position and the skip setting carry over. The iterator
// class must be named after its table for this to work.
QV_DB_DEFINE_SYMBOL_TABLE(AcDbBlockTable, AcDbBlockTableRecord, L"TABLE")
QV_DB_DEFINE_SYMBOL_TABLE(AcDbLayerTable, AcDbLayerTableRecord, L"TABLE")
QV_DB_DEFINE_SYMBOL_TABLE(AcDbLinetypeTable, AcDbLinetypeTableRecord, L"TABLE")
QV_DB_DEFINE_SYMBOL_TABLE(AcDbTextStyleTable, AcDbTextStyleTableRecord, L"TABLE")
QV_DB_DEFINE_SYMBOL_TABLE(AcDbRegAppTable, AcDbRegAppTableRecord, L"TABLE")

// --- block records --------------------------------------------------------------------------

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbEntity* entity) {
    // For callers that do not need the entity's id.
    AcDbObjectId id;
    return appendAcDbEntity(id, entity);
}

// The block's counterpart of AcDbSymbolTable::add, without the name checks, as entities have none.
// After an error the entity has not entered the database and remains the caller's.
Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity) {
    id.setNull();
    if (entity == nullptr) {
        return Acad::eNullEntityPointer;
    }
    if (!isWriteEnabled()) {
        return Acad::eNotOpenForWrite;
    }
    if (!isDatabaseResident()) {
        return Acad::eNotInDatabase;
    }
    if (entity->isDatabaseResident()) {
        return Acad::eAlreadyInDb;
    }
    AcDbDatabase* db = database();
    // An entity may have been given its defaults before it is appended, and those can include ids,
    // such as its layer, that mean something in that one database alone. Null means no such
    // database is known, and then any target will do.
    AcDbDatabase* prepared = DbInternals::defaultsDatabase(entity);
    if (prepared != nullptr && prepared != db) {
        return Acad::eWrongDatabase;
    }
    // A null layer shows that the defaults were not set yet, so they are filled in before the
    // entity enters the database. An entity that already has a layer keeps its settings.
    if (entity->layerId().isNull()) {
        entity->setDatabaseDefaults(db);
    }
    // The block becomes the owner; listing the id afterwards also fixes the entity's place in the
    // order iterators and filers use.
    id = DbInternals::add(db, entity, objectId());
    m_entities.push_back(id);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& iterator,
                                                    bool atBeginning, bool skipDeleted) const {
    // As with tables, the caller owns the iterator and deletes it.
    assertReadEnabled();
    iterator = new AcDbBlockTableRecordIterator(m_entities);
    iterator->start(atBeginning, skipDeleted);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::setOrigin(const AcGePoint3d& origin) {
    assertWriteEnabled();
    m_origin = origin;
    return Acad::eOk;
}

// Decided by the name alone, and only by a full match with one of the two space names. Nothing
// else in the record marks it as a layout.
bool AcDbBlockTableRecord::isLayout() const {
    return dbNamesEqual(name(), ACDB_MODEL_SPACE) || dbNamesEqual(name(), ACDB_PAPER_SPACE);
}

// The block's entities are written by the drawing writer between its BLOCK and ENDBLK.
Acad::ErrorStatus AcDbBlockTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // Marker and name are written directly, not through writeNameAndFlags, so a block record gets
    // no group 70 here.
    filer->writeString(AcDb::kDxfSubclass, L"AcDbBlockTableRecord");
    filer->writeString(2, name());
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbBlockTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    filer->writePoint3d(m_origin);
    // Origin first, then the count and that many ids, with erased entities left out for a drawing
    // file just as tables do it.
    std::vector<AcDbObjectId> entities = filedIds(m_entities, filer);
    filer->writeInt32(static_cast<Adesk::Int32>(entities.size()));
    for (AcDbObjectId id : entities) {
        filer->writeHardOwnershipId(id);
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbBlockTableRecord::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    Adesk::Int32 count = 0;
    // The origin goes straight into its field, so it is already replaced if the count then fails
    // to read. The entity list is still the old one in that case.
    if (filer->readPoint3d(&m_origin) != Acad::eOk || filer->readInt32(&count) != Acad::eOk) {
        return filer->filerStatus();
    }
    m_entities.clear();
    for (Adesk::Int32 i = 0; i < count; ++i) {
        AcDbHardOwnershipId id;
        if (filer->readHardOwnershipId(&id) != Acad::eOk) {
            break;
        }
        if (!id.isNull()) { // an entity that was erased when the drawing was saved
            m_entities.push_back(id);
        }
    }
    return filer->filerStatus();
}

// --- other records --------------------------------------------------------------------------

Acad::ErrorStatus AcDbLayerTableRecord::setColorIndex(Adesk::UInt16 color) {
    // Only the indexes of real colours are taken. 0 (by block) and 256 (by layer) mean nothing for
    // a layer itself, and 0 could not carry the minus sign that marks an off layer in DXF.
    if (color < 1 || color > 255) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_colorIndex = color;
    return Acad::eOk;
}

void AcDbLayerTableRecord::setIsOff(bool off) {
    assertWriteEnabled();
    m_off = off;
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsFrozen(bool frozen) {
    assertWriteEnabled();
    m_frozen = frozen;
    return Acad::eOk;
}

void AcDbLayerTableRecord::setIsLocked(bool locked) {
    assertWriteEnabled();
    m_locked = locked;
}

// The id is stored without a look at what it refers to. dxfOutFields copes with one that leads to
// no record by writing the continuous linetype.
void AcDbLayerTableRecord::setLinetypeObjectId(AcDbObjectId linetypeId) {
    assertWriteEnabled();
    m_linetypeId = linetypeId;
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsPlottable(bool plottable) {
    assertWriteEnabled();
    m_plottable = plottable;
    return Acad::eOk;
}

namespace {
// A range test between the lowest and the highest enumerator, shared by the setter and by the DXF
// and DWG readers so that all three accept the same weights.
bool validLineWeight(int weight) {
    return weight >= AcDb::kLnWtByLwDefault && weight <= AcDb::kLnWt211;
}
} // namespace

Acad::ErrorStatus AcDbLayerTableRecord::setLineWeight(AcDb::LineWeight weight) {
    if (!validLineWeight(weight)) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_lineWeight = weight;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::setPlotStyleName(const ACHAR* name) {
    // Empty names are refused here, and dwgInFields puts "Normal" in place of an empty one, so
    // neither leaves the layer without a plot style name.
    if (name == nullptr || *name == 0) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_plotStyleName = name;
    return Acad::eOk;
}

namespace {
// Bits of a layer's flags (group 70) in DXF.
constexpr Adesk::Int16 kLayerFrozen = 1;
// The two bits are combined with or: a layer that is both frozen and locked has flags 1 + 4 = 5.
// The off state is not among them; it travels in the sign of the colour.
constexpr Adesk::Int16 kLayerLocked = 4;
} // namespace

Acad::ErrorStatus AcDbLayerTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    writeNameAndFlags(
        filer, L"AcDbLayerTableRecord",
        static_cast<Adesk::Int16>((m_frozen ? kLayerFrozen : 0) | (m_locked ? kLayerLocked : 0)));
    // An off layer has a negative colour.
    filer->writeInt16(AcDb::kDxfColor,
                      static_cast<Adesk::Int16>(m_off ? -m_colorIndex : m_colorIndex));
    // Erased linetypes are accepted here, so a layer that still refers to one keeps its name in
    // the output.
    auto* linetype = AcDbSymbolTableRecord::cast(DbInternals::peek(m_linetypeId, true));
    filer->writeString(AcDb::kDxfLinetypeName, linetype ? linetype->name() : ACDB_CONTINUOUS);
    filer->writeBool(290, m_plottable);
    filer->writeInt16(370, static_cast<Adesk::Int16>(m_lineWeight));
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbLayerTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // The linetype arrives as a name and needs a database to look it up in. The filer's comes
    // first, and the layer's own serves when the filer has none.
    AcDbDatabase* db = filer->database() ? filer->database() : database();
    return readSubclassItems(filer, L"AcDbLayerTableRecord", [&](const resbuf& item) {
        switch (item.restype) {
        case 70:
            // Any other bits in the flags are ignored.
            m_frozen = (item.resval.rint & kLayerFrozen) != 0;
            m_locked = (item.resval.rint & kLayerLocked) != 0;
            break;
        case AcDb::kDxfColor: {
            int color = item.resval.rint;
            // The sign is split from the index: -3 gives an off layer with colour 3. The two are
            // judged apart, so -300 still turns the layer off while its colour stays as it was,
            // 300 being out of range.
            m_off = color < 0;
            color = color < 0 ? -color : color;
            if (color >= 1 && color <= 255) {
                m_colorIndex = static_cast<Adesk::UInt16>(color);
            }
            break;
        }
        case AcDb::kDxfLinetypeName:
            if (db != nullptr) {
                // This finds only linetypes that are already in the table, so they must be there
                // before layers are read. An unknown name leaves the present linetype in place.
                AcDbObjectId id = dbFindRecord(db->linetypeTableId(), item.resval.rstring);
                if (!id.isNull()) {
                    m_linetypeId = id;
                }
            }
            break;
        case 290:
            m_plottable = item.resval.rint != 0;
            break;
        case 370:
            // A weight out of range is skipped and the layer keeps the one it had; the DWG reader
            // falls back to the default instead.
            if (validLineWeight(item.resval.rint)) {
                m_lineWeight = static_cast<AcDb::LineWeight>(item.resval.rint);
            }
            break;
        default:
            break;
        }
    });
}

Acad::ErrorStatus AcDbLayerTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // The order of these eight values is the format: dwgInFields reads them back by position and
    // type.
    filer->writeUInt16(m_colorIndex);
    filer->writeBool(m_off);
    filer->writeBool(m_frozen);
    filer->writeBool(m_locked);
    filer->writeHardPointerId(m_linetypeId);
    filer->writeBool(m_plottable);
    filer->writeInt16(static_cast<Adesk::Int16>(m_lineWeight));
    filer->writeString(m_plotStyleName.c_str());
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbLayerTableRecord::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // These three go through locals because they need a conversion or a check before they are
    // stored.
    AcDbHardPointerId linetype;
    Adesk::Int16 weight = 0;
    AcString plotStyle;
    // The chain stops at the first read that fails. Fields read directly before that point already
    // have their new values, while linetype, weight and plot style are set only when all eight
    // reads succeed.
    if (filer->readUInt16(&m_colorIndex) == Acad::eOk && filer->readBool(&m_off) == Acad::eOk &&
        filer->readBool(&m_frozen) == Acad::eOk && filer->readBool(&m_locked) == Acad::eOk &&
        filer->readHardPointerId(&linetype) == Acad::eOk &&
        filer->readBool(&m_plottable) == Acad::eOk && filer->readInt16(&weight) == Acad::eOk &&
        filer->readString(plotStyle) == Acad::eOk) {
        m_linetypeId = linetype;
        // A stored number that is no valid weight becomes the default, so the cast never makes a
        // LineWeight outside the range.
        m_lineWeight = validLineWeight(weight) ? static_cast<AcDb::LineWeight>(weight)
                                               : AcDb::kLnWtByLwDefault;
        m_plotStyleName = plotStyle.str().empty() ? L"Normal" : plotStyle.str();
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbLinetypeTableRecord::setComments(const ACHAR* comments) {
    assertWriteEnabled();
    // Null is taken as no comment; a std::wstring must not be assigned from a null pointer.
    m_comments = comments ? comments : L"";
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    writeNameAndFlags(filer, L"AcDbLinetypeTableRecord", 0);
    filer->writeString(3, m_comments.c_str());
    filer->writeInt16(72, 65); // the alignment code every linetype has
    filer->writeInt16(73, 0);  // no dashes: every linetype here draws solid
    filer->writeDouble(40, 0.0);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // The description in group 3 is all that is taken. The alignment, dash count and pattern
    // length are written as constants, so there is nothing to restore from them.
    return readSubclassItems(filer, L"AcDbLinetypeTableRecord", [&](const resbuf& item) {
        if (item.restype == 3) {
            m_comments = item.resval.rstring;
        }
    });
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    filer->writeString(m_comments.c_str());
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // The local keeps the present comment if the read fails.
    AcString comments;
    if (filer->readString(comments) == Acad::eOk) {
        m_comments = comments.str();
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setTextSize(double size) {
    // Written as a negated test so that NaN is refused too: every comparison with NaN is false,
    // and size < 0.0 would let it through. Zero is allowed and stands for a style without a fixed
    // height.
    if (!(size >= 0.0)) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_textSize = size;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setXScale(double scale) {
    // Zero is refused here, unlike for the size, since it would flatten the text to no width. The
    // negated form again catches NaN.
    if (!(scale > 0.0)) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_xScale = scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setObliquingAngle(double angle) {
    assertWriteEnabled();
    m_obliquingAngle = angle;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setFileName(const ACHAR* fileName) {
    assertWriteEnabled();
    // Null clears the file name.
    m_fileName = fileName ? fileName : L"";
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    writeNameAndFlags(filer, L"AcDbTextStyleTableRecord", 0);
    filer->writeDouble(40, m_textSize);
    filer->writeDouble(41, m_xScale);
    filer->writeDouble(50, m_obliquingAngle);
    filer->writeInt16(71, 0);
    // A style of fixed height 3 writes 3 here; one with height 0 writes 2.5, so the group always
    // has a usable height. dxfInFields does not read it back.
    filer->writeDouble(42, m_textSize > 0.0 ? m_textSize : 2.5); // last height used
    filer->writeString(3, m_fileName.c_str());
    filer->writeString(4, L"");
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // Bad numbers are replaced here, where the setters refuse them, so one odd value does not stop
    // the reading of a drawing. Groups without a case are passed over.
    return readSubclassItems(filer, L"AcDbTextStyleTableRecord", [&](const resbuf& item) {
        switch (item.restype) {
        case 40:
            // A negative size or NaN becomes 0, the style without a fixed height.
            m_textSize = item.resval.rreal >= 0.0 ? item.resval.rreal : 0.0;
            break;
        case 41:
            // Zero, negative and NaN widths become 1, the unscaled width.
            m_xScale = item.resval.rreal > 0.0 ? item.resval.rreal : 1.0;
            break;
        case 50:
            m_obliquingAngle = item.resval.rreal;
            break;
        case 3:
            m_fileName = item.resval.rstring;
            break;
        default:
            break;
        }
    });
}

Acad::ErrorStatus AcDbRegAppTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfOutFields(filer);
    // A registered application has nothing but its name, so the shared start is its whole section.
    return es != Acad::eOk ? es : writeNameAndFlags(filer, L"AcDbRegAppTableRecord", 0);
}

Acad::ErrorStatus AcDbRegAppTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfInFields(filer);
    return es != Acad::eOk
               ? es
               : readSubclassItems(filer, L"AcDbRegAppTableRecord", [](const resbuf&) {});
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // Three numbers and the file name, in the order dwgInFields expects.
    filer->writeDouble(m_textSize);
    filer->writeDouble(m_xScale);
    filer->writeDouble(m_obliquingAngle);
    filer->writeString(m_fileName.c_str());
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    AcString fileName;
    // As with layers, reading stops at the first failure. The numbers read up to then are already
    // in their fields, and the file name is replaced only when the whole chain succeeds.
    if (filer->readDouble(&m_textSize) == Acad::eOk && filer->readDouble(&m_xScale) == Acad::eOk &&
        filer->readDouble(&m_obliquingAngle) == Acad::eOk &&
        filer->readString(fileName) == Acad::eOk) {
        m_fileName = fileName.str();
    }
    return filer->filerStatus();
}
