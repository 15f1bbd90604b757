/*
 * Tracks the entities that belong to one owner in two lists: pointers held and freed here, and ids
 * of objects already in the database. adopt moves the first list into the second once the owner is
 * resident. append, the visitors, ids and dwgOut call it first, which is why both lists are
 * mutable. dwgIn replaces the whole content, with new pointers from a copy filer and with ids from
 * another filer.
 */
#include "db/dbowned.h"

#include "db/dbfiler.h"
#include "db/dbinternal.h"

// Deletes only the kept pointers. Objects known by id belong to the database.
DbOwnedEntities::~DbOwnedEntities() {
    for (AcDbEntity* entity : m_pending) {
        delete entity;
    }
}

void DbOwnedEntities::clear() {
    for (AcDbEntity* entity : m_pending) {
        delete entity;
    }
    m_pending.clear();
    m_ids.clear();
}

// On an error the entity stays with the caller. For an owner outside a database the result is eOk
// with a null id, since the entity has no id until adopt runs.
Acad::ErrorStatus DbOwnedEntities::append(const AcDbObject* owner, AcDbEntity* entity,
                                          AcDbObjectId& id) {
    id.setNull();
    if (entity == nullptr) {
        return Acad::eNullEntityPointer;
    }
    if (entity->isDatabaseResident()) {
        return Acad::eAlreadyInDb;
    }
    // Entities kept earlier go in first, so their ids come ahead of the new one.
    adopt(owner);
    if (!owner->isDatabaseResident()) {
        m_pending.push_back(entity);
        return Acad::eOk;
    }
    AcDbDatabase* db = owner->database();
    // A null layer marks an entity without defaults; one whose layer is set keeps its properties.
    if (entity->layerId().isNull()) {
        entity->setDatabaseDefaults(db);
    }
    id = DbInternals::add(db, entity, owner->objectId());
    m_ids.push_back(id);
    return Acad::eOk;
}

void DbOwnedEntities::adopt(const AcDbObject* owner) const {
    if (!owner->isDatabaseResident() || m_pending.empty()) {
        return;
    }
    AcDbDatabase* db = owner->database();
    for (AcDbEntity* entity : m_pending) {
        if (entity->layerId().isNull()) {
            entity->setDatabaseDefaults(db);
        }
        m_ids.push_back(DbInternals::add(db, entity, owner->objectId()));
        // Nobody else holds these entities open, unlike the one append hands back, so they are
        // closed here for the visitors to open by id.
        entity->close();
    }
    // The database owns them now; pointers left here would be deleted a second time by the
    // destructor.
    m_pending.clear();
}

std::vector<AcDbObjectId> DbOwnedEntities::ids(const AcDbObject* owner) const {
    adopt(owner);
    return m_ids;
}

void DbOwnedEntities::forEach(const AcDbObject* owner,
                              const std::function<void(const AcDbEntity*)>& f) const {
    adopt(owner);
    for (const AcDbEntity* entity : m_pending) {
        f(entity);
    }
    for (AcDbObjectId id : m_ids) {
        DbReadAccess access(id);
        if (auto* entity = AcDbEntity::cast(access.object())) {
            f(entity);
        }
    }
}

void DbOwnedEntities::forEachWritable(const AcDbObject* owner,
                                      const std::function<void(AcDbEntity*)>& f) {
    adopt(owner);
    for (AcDbEntity* entity : m_pending) {
        f(entity);
    }
    for (AcDbObjectId id : m_ids) {
        DbWriteAccess access(id);
        if (auto* entity = AcDbEntity::cast(access.object())) {
            f(entity);
        }
    }
}

// A copy carries each owned entity as its class name and fields; any other filer the ids.
Acad::ErrorStatus DbOwnedEntities::dwgOut(const AcDbObject* owner, AcDbDwgFiler* filer) const {
    adopt(owner);
    if (filer->filerType() == AcDb::kCopyFiler) {
        std::vector<const AcDbEntity*> all;
        forEach(owner, [&](const AcDbEntity* entity) { all.push_back(entity); });
        // Counts the entities visited, not the ids, so skipped ids cannot upset the number dwgIn
        // reads back.
        filer->writeInt32(static_cast<Adesk::Int32>(all.size()));
        for (const AcDbEntity* entity : all) {
            filer->writeString(entity->isA() ? entity->isA()->name() : L"");
            entity->dwgOutFields(filer);
        }
        return filer->filerStatus();
    }
    filer->writeInt32(static_cast<Adesk::Int32>(m_ids.size()));
    for (AcDbObjectId id : m_ids) {
        filer->writeHardOwnershipId(id);
    }
    return filer->filerStatus();
}

// Reads into a local list first, so a failed read leaves the present content as it was.
Acad::ErrorStatus DbOwnedEntities::dwgIn(const AcDbObject* owner, AcDbDwgFiler* filer) {
    Adesk::Int32 count = 0;
    if (!dbReadCount(filer, count)) {
        return filer->filerStatus();
    }
    if (filer->filerType() == AcDb::kCopyFiler) {
        std::vector<AcDbEntity*> copies;
        for (Adesk::Int32 i = 0; i < count; ++i) {
            AcString className;
            if (filer->readString(className) != Acad::eOk) {
                break;
            }
            auto* entity =
                AcDbEntity::cast(dbNewObjectOfClass(acrxClassNamed(className.kwszPtr())));
            if (entity == nullptr) {
                filer->setFilerStatus(Acad::eDwgObjectImproperlyRead);
                break;
            }
            DbInternals::setDefaultsDatabase(entity, owner->database());
            // Listed before its fields are read, so that a failure there still frees it below.
            copies.push_back(entity);
            if (entity->dwgInFields(filer) != Acad::eOk) {
                break;
            }
        }
        if (filer->filerStatus() != Acad::eOk) {
            for (AcDbEntity* entity : copies) {
                delete entity;
            }
            return filer->filerStatus();
        }
        clear();
        m_pending = std::move(copies);
        return Acad::eOk;
    }
    std::vector<AcDbObjectId> read;
    for (Adesk::Int32 i = 0; i < count; ++i) {
        AcDbHardOwnershipId id;
        if (filer->readHardOwnershipId(&id) != Acad::eOk) {
            return filer->filerStatus();
        }
        read.push_back(id);
    }
    clear();
    m_ids = std::move(read);
    return Acad::eOk;
}
