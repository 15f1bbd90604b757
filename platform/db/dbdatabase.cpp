/*
 * Implements the drawing database: it owns its objects through a table of stubs keyed by handle,
 * and ids lead to objects through those stubs. A default drawing is built by creating the five
 * symbol tables, filling them with standard records and then closing them. The current layer,
 * linetype and text style are ids that must name records of this same database. Changes to
 * resident objects are passed to the registered reactors, which the database does not own.
 * Destruction tells the reactors first, then deletes the objects, and drops the stubs last.
 */
#include "db/dbfiler.h"
#include "db/dbinternal.h"
#include "db/dbsymtb.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

ACRX_DEFINE_MEMBERS(AcDbDatabase, AcRxObject, nullptr)

namespace {

// The platform's classes are in the class dictionary from the start, so a module can derive
// from them by name.
const bool kClassesRegistered = [] {
    AcDbObject::desc();
    AcDbEntity::desc();
    AcDbCurve::desc();
    AcDbDatabase::desc();
    AcDbSymbolTable::desc();
    AcDbSymbolTableRecord::desc();
    AcDbBlockTable::desc();
    AcDbBlockTableRecord::desc();
    AcDbLayerTable::desc();
    AcDbLayerTableRecord::desc();
    AcDbLinetypeTable::desc();
    AcDbLinetypeTableRecord::desc();
    AcDbTextStyleTable::desc();
    AcDbTextStyleTableRecord::desc();
    AcDbRegAppTable::desc();
    AcDbRegAppTableRecord::desc();
    AcDbDwgFiler::desc();
    AcDbDxfFiler::desc();
    // This runs during static initialization; it works because the table of entity classes is
    // built on its first use.
    dbRegisterEntityClasses();
    return true;
}();

template <class Record>
AcDbObjectId addRecord(AcDbDatabase* db, AcDbSymbolTable* table, const ACHAR* name,
                       Record* record = nullptr) {
    // A caller may pass a record it has already filled in, as is done for the continuous linetype
    // and layer 0; otherwise a default one is made.
    if (record == nullptr) {
        record = new Record;
    }
    record->setName(name);
    AcDbObjectId id;
    table->add(id, record);
    // The record is still open after being added, so it is closed here and only its id is handed
    // back.
    record->close();
    (void)db;
    return id;
}

// Leaves the new table open through the reference so that records can be added;
// buildDefaultDrawing closes it. The table gets a null owner id.
template <class Table> AcDbObjectId addTable(AcDbDatabase* db, Table*& table) {
    table = new Table;
    return DbInternals::add(db, table, AcDbObjectId());
}

} // namespace

AcDbDatabase::AcDbDatabase(bool buildDefaultDrawing, bool /*noDocument*/)
    : m_stubs(std::make_unique<DbStubTable>()) {
    (void)kClassesRegistered;
    if (buildDefaultDrawing) {
        this->buildDefaultDrawing();
        // Set only after the standard objects exist, so the flag is not yet raised by this
        // constructor while they are being added.
        m_undoRecording = true;
    }
}

AcDbDatabase::~AcDbDatabase() {
    // Works on a copy, because a reactor may remove itself from the list inside goodbye. The
    // objects still exist at this point.
    std::vector<AcDbDatabaseReactor*> reactors = m_reactors;
    for (AcDbDatabaseReactor* reactor : reactors) {
        reactor->goodbye(this);
    }
    m_reactors.clear();
    // Otherwise the host services would go on pointing at a destroyed database.
    if (acdbHostApplicationServices()->workingDatabase() == this) {
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    }
    for (const auto& [handle, stub] : *m_stubs) {
        AcDbObject* object = stub->object;
        // Cleared before the delete, so anything that follows the id while the object is being
        // destroyed finds no object and not a half-destroyed one.
        stub->object = nullptr;
        delete object;
    }
    // Dropped only after the loop, so ids held by objects not yet deleted still point at existing
    // stubs.
    m_stubs->clear();
}

int AcDbDatabase::objectCount() const {
    return static_cast<int>(m_stubs->size());
}

void AcDbDatabase::buildDefaultDrawing() {
    AcDbBlockTable* blocks = nullptr;
    AcDbLayerTable* layers = nullptr;
    AcDbLinetypeTable* linetypes = nullptr;
    AcDbTextStyleTable* styles = nullptr;
    AcDbRegAppTable* apps = nullptr;
    // The tables come first because the records below are added to them while they are open.
    m_blockTableId = addTable(this, blocks);
    m_layerTableId = addTable(this, layers);
    m_linetypeTableId = addTable(this, linetypes);
    m_textStyleTableId = addTable(this, styles);
    m_regAppTableId = addTable(this, apps);

    m_modelSpaceId = addRecord<AcDbBlockTableRecord>(this, blocks, ACDB_MODEL_SPACE);
    m_paperSpaceId = addRecord<AcDbBlockTableRecord>(this, blocks, ACDB_PAPER_SPACE);
    m_byBlockLinetype = addRecord<AcDbLinetypeTableRecord>(this, linetypes, ACDB_BYBLOCK);
    m_byLayerLinetype = addRecord<AcDbLinetypeTableRecord>(this, linetypes, ACDB_BYLAYER);
    // Made before layer 0, which needs its id as the layer's linetype.
    auto* continuous = new AcDbLinetypeTableRecord;
    continuous->setComments(L"Solid line");
    m_continuousLinetype = addRecord(this, linetypes, ACDB_CONTINUOUS, continuous);
    auto* zero = new AcDbLayerTableRecord;
    zero->setLinetypeObjectId(m_continuousLinetype);
    m_layerZero = addRecord(this, layers, ACDB_LAYER_ZERO, zero);
    m_textstyle = addRecord<AcDbTextStyleTableRecord>(this, styles, ACDB_STANDARD);
    addRecord<AcDbRegAppTableRecord>(this, apps, L"ACAD");
    m_clayer = m_layerZero;
    m_celtype = m_byLayerLinetype;

    // addTable left these five open for writing. The casts give the braced list a single element
    // type.
    for (AcDbObject* table : {static_cast<AcDbObject*>(blocks), static_cast<AcDbObject*>(layers),
                              static_cast<AcDbObject*>(linetypes), static_cast<AcDbObject*>(styles),
                              static_cast<AcDbObject*>(apps)}) {
        table->close();
    }
}

Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObjectId& id, AcDbObject* object) {
    // Cleared first, so a refused call never leaves an old id behind.
    id.setNull();
    if (object == nullptr) {
        return Acad::eNullObjectPointer;
    }
    // An object belongs to one database at a time, so one that is already resident is refused.
    if (object->isDatabaseResident()) {
        return Acad::eAlreadyInDb;
    }
    // An owner set on the object beforehand is kept. Adding does not close the object; the caller
    // does that.
    id = DbInternals::add(this, object, object->ownerId());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObject* object) {
    AcDbObjectId id;
    return addAcDbObject(id, object);
}

Acad::ErrorStatus AcDbDatabase::getAcDbObjectId(AcDbObjectId& id, bool /*createIfNotFound*/,
                                                const AcDbHandle& handle,
                                                Adesk::UInt32 /*xRefId*/) {
    // An unknown handle gives a null id and eInvalidInput. Nothing is created for it, whatever
    // createIfNotFound says.
    AcDbStub* stub = stubForHandle(handle);
    id = AcDbObjectId(stub);
    return stub != nullptr ? Acad::eOk : Acad::eInvalidInput;
}

AcDbStub* AcDbDatabase::stubForHandle(const AcDbHandle& handle) const {
    return m_stubs->find(handle.value());
}

// Defines one getter for each symbol table. The pointer is cleared first, so it is null when the
// database has no such table. On success the caller must close the table.
#define QV_DB_GET_TABLE(FUNCTION, TYPE, MEMBER)                                                    \
    Acad::ErrorStatus AcDbDatabase::FUNCTION(TYPE*& table, AcDb::OpenMode mode) {                  \
        table = nullptr;                                                                           \
        if (MEMBER.isNull()) {                                                                     \
            return Acad::eNullObjectId;                                                            \
        }                                                                                          \
        return acdbOpenObject(table, MEMBER, mode);                                                \
    }
QV_DB_GET_TABLE(getBlockTable, AcDbBlockTable, m_blockTableId)
QV_DB_GET_TABLE(getLayerTable, AcDbLayerTable, m_layerTableId)
QV_DB_GET_TABLE(getTextStyleTable, AcDbTextStyleTable, m_textStyleTableId)
QV_DB_GET_TABLE(getLinetypeTable, AcDbLinetypeTable, m_linetypeTableId)
QV_DB_GET_TABLE(getRegAppTable, AcDbRegAppTable, m_regAppTableId)
#undef QV_DB_GET_TABLE

namespace {
// Accepts an id only if it belongs to db and leads to an object of the wanted record type, so a
// linetype's id is refused as the current layer.
template <class Record> bool isLiveRecordOf(AcDbObjectId id, AcDbDatabase* db) {
    return id.database() == db && Record::cast(DbInternals::peek(id)) != nullptr;
}
} // namespace

Acad::ErrorStatus AcDbDatabase::setClayer(AcDbObjectId layerId) {
    if (!isLiveRecordOf<AcDbLayerTableRecord>(layerId, this)) {
        return Acad::eInvalidInput;
    }
    m_clayer = layerId;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::setCeltype(AcDbObjectId linetypeId) {
    if (!isLiveRecordOf<AcDbLinetypeTableRecord>(linetypeId, this)) {
        return Acad::eInvalidInput;
    }
    m_celtype = linetypeId;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::setTextstyle(AcDbObjectId styleId) {
    if (!isLiveRecordOf<AcDbTextStyleTableRecord>(styleId, this)) {
        return Acad::eInvalidInput;
    }
    m_textstyle = styleId;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::setDimscale(double scale) {
    // Zero is allowed here; negative values and NaN are refused.
    if (!(scale >= 0.0)) {
        return Acad::eInvalidInput;
    }
    m_dimscale = scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::setUcsorg(const AcGePoint3d& origin) {
    // Moves only the origin; the axes stay as they were.
    m_ucsOrigin = origin;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::setUcs(const AcGePoint3d& origin, const AcGeVector3d& xAxis,
                                       const AcGeVector3d& yAxis) {
    // All checks come before the first assignment, so a refused call keeps the previous UCS whole.
    // Lengths do not matter: (2, 0, 0) and (0, 3, 0) are stored as (1, 0, 0) and (0, 1, 0).
    if (xAxis.isZeroLength() || yAxis.isZeroLength() || !xAxis.isPerpendicularTo(yAxis)) {
        return Acad::eInvalidInput;
    }
    m_ucsOrigin = origin;
    m_ucsXAxis = xAxis.normal();
    m_ucsYAxis = yAxis.normal();
    return Acad::eOk;
}

bool AcDbDatabase::isUcsWorld() const {
    // Compares within the geometry library's tolerance, so tiny rounding errors still count as the
    // world UCS.
    return m_ucsOrigin.isEqualTo(AcGePoint3d(0, 0, 0)) &&
           m_ucsXAxis.isEqualTo(AcGeVector3d(1, 0, 0)) &&
           m_ucsYAxis.isEqualTo(AcGeVector3d(0, 1, 0));
}

Acad::ErrorStatus AcDbDatabase::setViewSize(double height) {
    // Unlike the dimension scale, a height of zero is refused; so is NaN.
    if (!(height > 0.0)) {
        return Acad::eInvalidInput;
    }
    m_viewSize = height;
    return Acad::eOk;
}

AcDbHostApplicationServices* acdbHostApplicationServices() {
    // One instance for the whole process, made on the first call. Callers must not delete the
    // pointer.
    static AcDbHostApplicationServices services;
    return &services;
}

Acad::ErrorStatus AcDbHostApplicationServices::findFile(ACHAR* fileFound, int bufferLength,
                                                        const ACHAR* fileName,
                                                        AcDbDatabase* /*database*/,
                                                        FindFileHint /*hint*/) {
    namespace fs = std::filesystem;
    if (fileName == nullptr || *fileName == 0 || fileFound == nullptr || bufferLength <= 0) {
        return Acad::eInvalidInput;
    }
    // The name as given is tried first, which for a relative name means the current folder. The
    // support folders follow in their listed order, and an absolute name skips them.
    std::vector<fs::path> candidates{fs::path(fileName)};
    if (!fs::path(fileName).is_absolute()) {
        for (const auto& folder : m_supportPath) {
            candidates.push_back(fs::path(folder) / fileName);
        }
    }
    std::error_code error;
    for (const auto& candidate : candidates) {
        // The error_code form does not throw for a path that cannot be examined; it just counts as
        // not found and the search goes on.
        if (fs::is_regular_file(candidate, error)) {
            std::wstring full = fs::absolute(candidate, error).lexically_normal().wstring();
            // Equality is refused too, because the terminator needs a place: a 10-character path
            // needs a buffer of 11. The first match decides, so no later folder is tried.
            if (static_cast<int>(full.size()) >= bufferLength) {
                return Acad::eBufferTooSmall;
            }
            std::wcsncpy(fileFound, full.c_str(), bufferLength);
            return Acad::eOk;
        }
    }
    return Acad::eFileNotFound;
}

void AcDbDatabase::addReactor(AcDbDatabaseReactor* reactor) {
    // Null is ignored, and so is a reactor already listed, which keeps it from being told twice
    // about one change.
    if (reactor != nullptr &&
        std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end()) {
        m_reactors.push_back(reactor);
    }
}

void AcDbDatabase::removeReactor(AcDbDatabaseReactor* reactor) {
    // Removing a reactor that was not registered does nothing. The reactor itself is not deleted.
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

// These do nothing, so a reactor overrides only the events it cares about.
void AcDbDatabaseReactor::objectAppended(const AcDbDatabase*, const AcDbObject*) {}
void AcDbDatabaseReactor::objectModified(const AcDbDatabase*, const AcDbObject*) {}
void AcDbDatabaseReactor::objectErased(const AcDbDatabase*, const AcDbObject*, bool) {}
void AcDbDatabaseReactor::goodbye(const AcDbDatabase*) {}

void DbInternals::notify(const AcDbObject* object, Change change) {
    // An object without a stub is not in a database, so changes to it are reported to no one.
    AcDbDatabase* db = object->m_stub != nullptr ? object->m_stub->database : nullptr;
    if (db == nullptr || db->m_reactors.empty()) {
        return;
    }
    // A reactor may remove itself while it is told.
    std::vector<AcDbDatabaseReactor*> reactors = db->m_reactors;
    for (AcDbDatabaseReactor* reactor : reactors) {
        switch (change) {
        case Change::kAppended:
            reactor->objectAppended(db, object);
            break;
        case Change::kModified:
            reactor->objectModified(db, object);
            break;
        case Change::kErased:
        case Change::kUnerased:
            // Erasing and unerasing share one callback, and the flag tells them apart: true for
            // erased, false for restored.
            reactor->objectErased(db, object, change == Change::kErased);
            break;
        }
    }
}
