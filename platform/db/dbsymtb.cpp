#include "db/dbsymtb.h"

#include "db/dbfiler.h"
#include "db/dbinternal.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

ACRX_DEFINE_MEMBERS(AcDbSymbolTableRecord, AcDbObject, nullptr)
ACRX_DEFINE_MEMBERS(AcDbSymbolTable, AcDbObject, nullptr)
ACRX_DEFINE_MEMBERS(AcDbBlockTableRecord, AcDbSymbolTableRecord, L"BLOCK_RECORD")
ACRX_DEFINE_MEMBERS(AcDbLayerTableRecord, AcDbSymbolTableRecord, L"LAYER")
ACRX_DEFINE_MEMBERS(AcDbLinetypeTableRecord, AcDbSymbolTableRecord, L"LTYPE")
ACRX_DEFINE_MEMBERS(AcDbTextStyleTableRecord, AcDbSymbolTableRecord, L"STYLE")
ACRX_DEFINE_MEMBERS(AcDbRegAppTableRecord, AcDbSymbolTableRecord, L"APPID")

namespace {

constexpr const wchar_t* kForbiddenNameCharacters = L"<>/\\\":;?*|,=`";

bool validName(const ACHAR* name) {
    if (name == nullptr || *name == 0) {
        return false;
    }
    // A leading '*' marks the host's own blocks ("*Model_Space").
    for (const ACHAR* p = name[0] == L'*' ? name + 1 : name; *p; ++p) {
        if (std::wcschr(kForbiddenNameCharacters, *p) != nullptr || *p < 0x20) {
            return false;
        }
    }
    return true;
}

// The live (or, when asked, erased too) record of that name in the table, not opened.
AcDbSymbolTableRecord* findRecord(const std::vector<AcDbObjectId>& ids, const ACHAR* name,
                                  bool erasedToo, AcDbObjectId* foundId = nullptr) {
    AcDbSymbolTableRecord* erasedMatch = nullptr;
    AcDbObjectId erasedId;
    for (AcDbObjectId id : ids) {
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
    if (erasedMatch && foundId) {
        *foundId = erasedId;
    }
    return erasedMatch;
}

ACHAR* copyText(const std::wstring& text) {
    size_t bytes = (text.size() + 1) * sizeof(ACHAR);
    auto* copy = static_cast<ACHAR*>(std::malloc(bytes));
    std::memcpy(copy, text.c_str(), bytes);
    return copy;
}

} // namespace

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

Acad::ErrorStatus AcDbSymbolTableRecord::setName(const ACHAR* name) {
    if (!validName(name)) {
        return Acad::eInvalidSymbolTableName;
    }
    if (auto* table = AcDbSymbolTable::cast(DbInternals::peek(ownerId()))) {
        AcDbSymbolTableRecord* other = findRecord(table->m_records, name, false);
        if (other != nullptr && other != this) {
            return Acad::eDuplicateRecordName;
        }
    }
    assertWriteEnabled();
    m_name = name;
    return Acad::eOk;
}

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
    AcString name;
    if (filer->readString(name) == Acad::eOk) {
        m_name = name.str();
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    filer->writeString(AcDb::kDxfSubclass, L"AcDbSymbolTableRecord");
    filer->writeString(2, m_name.c_str());
    filer->writeInt16(70, 0);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    filer->atSubclassData(L"AcDbSymbolTableRecord");
    resbuf item;
    while (filer->readItem(&item) == Acad::eOk) {
        if (item.restype == AcDb::kDxfSubclass) {
            filer->pushBackItem();
            break;
        }
        if (item.restype == 2 && validName(item.resval.rstring)) {
            m_name = item.resval.rstring;
        }
    }
    return filer->filerStatus();
}

// --- tables ---------------------------------------------------------------------------------

Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbObjectId& id,
                                         bool getErased) const {
    assertReadEnabled();
    id.setNull();
    return findRecord(m_records, name, getErased, &id) ? Acad::eOk : Acad::eKeyNotFound;
}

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

bool AcDbSymbolTable::has(AcDbObjectId id) const {
    for (AcDbObjectId own : m_records) {
        if (own == id) {
            return !id.isErased();
        }
    }
    return false;
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbSymbolTableRecord* record) {
    AcDbObjectId id;
    return add(id, record);
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& id, AcDbSymbolTableRecord* record) {
    id.setNull();
    if (record == nullptr) {
        return Acad::eNullObjectPointer;
    }
    if (!isWriteEnabled()) {
        return Acad::eNotOpenForWrite;
    }
    if (!isDatabaseResident()) {
        return Acad::eNotInDatabase;
    }
    if (record->isDatabaseResident()) {
        return Acad::eAlreadyInDb;
    }
    if (!acceptsRecord(record)) {
        return Acad::eWrongObjectType;
    }
    if (!validName(record->name())) {
        return Acad::eInvalidSymbolTableName;
    }
    if (findRecord(m_records, record->name(), false) != nullptr) {
        return Acad::eDuplicateRecordName;
    }
    id = DbInternals::add(database(), record, objectId());
    m_records.push_back(id);
    return Acad::eOk;
}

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
    filer->writeInt32(static_cast<Adesk::Int32>(m_records.size()));
    for (AcDbObjectId id : m_records) {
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
    m_records.clear();
    for (Adesk::Int32 i = 0; i < count; ++i) {
        AcDbHardOwnershipId id;
        if (filer->readHardOwnershipId(&id) != Acad::eOk) {
            break;
        }
        m_records.push_back(id);
    }
    return filer->filerStatus();
}

// --- iterators ------------------------------------------------------------------------------

namespace {
bool skippable(AcDbObjectId id) {
    return id.isErased();
}
} // namespace

void AcDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted) {
    m_skipDeleted = skipDeleted;
    m_index = atBeginning ? 0 : static_cast<int>(m_ids.size()) - 1;
    skipErased(atBeginning);
}

bool AcDbSymbolTableIterator::done() const {
    return m_index < 0 || m_index >= static_cast<int>(m_ids.size());
}

void AcDbSymbolTableIterator::step(bool forward, bool skipDeleted) {
    m_skipDeleted = skipDeleted;
    m_index += forward ? 1 : -1;
    skipErased(forward);
}

void AcDbSymbolTableIterator::skipErased(bool forward) {
    while (m_skipDeleted && !done() && skippable(m_ids[m_index])) {
        m_index += forward ? 1 : -1;
    }
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecordId(AcDbObjectId& id) const {
    if (done()) {
        id.setNull();
        return Acad::eInvalidIndex;
    }
    id = m_ids[m_index];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecord(AcDbSymbolTableRecord*& record,
                                                     AcDb::OpenMode mode, bool openErased) const {
    record = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getRecordId(id);
    return es != Acad::eOk ? es : acdbOpenObject(record, id, mode, openErased);
}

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

QV_DB_DEFINE_SYMBOL_TABLE(AcDbBlockTable, AcDbBlockTableRecord, L"TABLE")
QV_DB_DEFINE_SYMBOL_TABLE(AcDbLayerTable, AcDbLayerTableRecord, L"TABLE")
QV_DB_DEFINE_SYMBOL_TABLE(AcDbLinetypeTable, AcDbLinetypeTableRecord, L"TABLE")
QV_DB_DEFINE_SYMBOL_TABLE(AcDbTextStyleTable, AcDbTextStyleTableRecord, L"TABLE")
QV_DB_DEFINE_SYMBOL_TABLE(AcDbRegAppTable, AcDbRegAppTableRecord, L"TABLE")

// --- block records --------------------------------------------------------------------------

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbEntity* entity) {
    AcDbObjectId id;
    return appendAcDbEntity(id, entity);
}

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
    AcDbDatabase* prepared = DbInternals::defaultsDatabase(entity);
    if (prepared != nullptr && prepared != db) {
        return Acad::eWrongDatabase;
    }
    if (entity->layerId().isNull()) {
        entity->setDatabaseDefaults(db);
    }
    id = DbInternals::add(db, entity, objectId());
    m_entities.push_back(id);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& iterator,
                                                    bool atBeginning, bool skipDeleted) const {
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

bool AcDbBlockTableRecord::isLayout() const {
    return dbNamesEqual(name(), ACDB_MODEL_SPACE) || dbNamesEqual(name(), ACDB_PAPER_SPACE);
}

Acad::ErrorStatus AcDbBlockTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    filer->writePoint3d(m_origin);
    filer->writeInt32(static_cast<Adesk::Int32>(m_entities.size()));
    for (AcDbObjectId id : m_entities) {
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
    if (filer->readPoint3d(&m_origin) != Acad::eOk || filer->readInt32(&count) != Acad::eOk) {
        return filer->filerStatus();
    }
    m_entities.clear();
    for (Adesk::Int32 i = 0; i < count; ++i) {
        AcDbHardOwnershipId id;
        if (filer->readHardOwnershipId(&id) != Acad::eOk) {
            break;
        }
        m_entities.push_back(id);
    }
    return filer->filerStatus();
}

// --- other records --------------------------------------------------------------------------

Acad::ErrorStatus AcDbLayerTableRecord::setColorIndex(Adesk::UInt16 color) {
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

void AcDbLayerTableRecord::setLinetypeObjectId(AcDbObjectId linetypeId) {
    assertWriteEnabled();
    m_linetypeId = linetypeId;
}

Acad::ErrorStatus AcDbLayerTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    filer->writeUInt16(m_colorIndex);
    filer->writeBool(m_off);
    filer->writeBool(m_frozen);
    filer->writeBool(m_locked);
    filer->writeHardPointerId(m_linetypeId);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbLayerTableRecord::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    AcDbHardPointerId linetype;
    if (filer->readUInt16(&m_colorIndex) == Acad::eOk && filer->readBool(&m_off) == Acad::eOk &&
        filer->readBool(&m_frozen) == Acad::eOk && filer->readBool(&m_locked) == Acad::eOk &&
        filer->readHardPointerId(&linetype) == Acad::eOk) {
        m_linetypeId = linetype;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbLinetypeTableRecord::setComments(const ACHAR* comments) {
    assertWriteEnabled();
    m_comments = comments ? comments : L"";
    return Acad::eOk;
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
    AcString comments;
    if (filer->readString(comments) == Acad::eOk) {
        m_comments = comments.str();
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setTextSize(double size) {
    if (!(size >= 0.0)) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_textSize = size;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setXScale(double scale) {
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
    m_fileName = fileName ? fileName : L"";
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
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
    if (filer->readDouble(&m_textSize) == Acad::eOk && filer->readDouble(&m_xScale) == Acad::eOk &&
        filer->readDouble(&m_obliquingAngle) == Acad::eOk &&
        filer->readString(fileName) == Acad::eOk) {
        m_fileName = fileName.str();
    }
    return filer->filerStatus();
}
