// Entities an entity owns (a block reference's attributes, a 2D polyline's vertices). While
// the owner is not in a database they are kept here; once it is, they become objects of the
// database owned by it (the database frees them). Copies (the copy filer) carry the owned
// entities' fields inline, so a clone owns copies; the undo and file filers carry their ids.
// Not for modules.
#pragma once

#include "db/dbmain.h"

#include <functional>
#include <vector>

class DbOwnedEntities {
public:
    DbOwnedEntities() = default;
    ~DbOwnedEntities();
    DbOwnedEntities(const DbOwnedEntities&) = delete;
    DbOwnedEntities& operator=(const DbOwnedEntities&) = delete;

    // Takes the entity (new, not in a database); eAlreadyInDb otherwise. Once the owner is in
    // a database the entity goes in too, with the owner's defaults where it has none; the
    // entity stays open for write for the caller to close.
    Acad::ErrorStatus append(const AcDbObject* owner, AcDbEntity* entity, AcDbObjectId& id);
    // Moves the kept entities into the owner's database when it has one.
    void adopt(const AcDbObject* owner) const;
    // The owned entities' ids (after adopt), in order.
    std::vector<AcDbObjectId> ids(const AcDbObject* owner) const;
    int count() const { return static_cast<int>(m_pending.size() + m_ids.size()); }
    // Visits each owned entity readable (open for read, or as its writer holds it).
    void forEach(const AcDbObject* owner, const std::function<void(const AcDbEntity*)>& f) const;
    // Visits each writable (changes an owner makes to what it owns).
    void forEachWritable(const AcDbObject* owner, const std::function<void(AcDbEntity*)>& f);

    Acad::ErrorStatus dwgOut(const AcDbObject* owner, AcDbDwgFiler* filer) const;
    Acad::ErrorStatus dwgIn(const AcDbObject* owner, AcDbDwgFiler* filer);

private:
    void clear();
    mutable std::vector<AcDbEntity*> m_pending;
    mutable std::vector<AcDbObjectId> m_ids;
};
