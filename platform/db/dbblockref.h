// Stands in for the host's block reference (insert): a block table record placed at a
// position with scale factors, a rotation about its normal, and the attributes it owns. It
// draws its block's entities through its block transform (nested blocks too), then its
// attributes; it explodes into copies of its block's entities placed by that transform.
#pragma once

#include "db/dbentitydecl.h"
#include "db/dbowned.h"
#include "ge/gescale3d.h"

#include <vector>

class AcDbAttribute;

// Walks the attributes of a block reference (or another owner's entities).
class AcDbObjectIterator {
public:
    explicit AcDbObjectIterator(std::vector<AcDbObjectId> ids) : m_ids(std::move(ids)) {}
    void start(bool atEnd = false) { m_index = atEnd ? static_cast<int>(m_ids.size()) - 1 : 0; }
    bool done() const { return m_index < 0 || m_index >= static_cast<int>(m_ids.size()); }
    void step(bool backwards = false, bool skipErased = true);
    AcDbObjectId objectId() const { return done() ? AcDbObjectId() : m_ids[m_index]; }
    // The entity without opening it; open it with the id to use it.
    AcDbEntity* entity() const;

private:
    std::vector<AcDbObjectId> m_ids;
    int m_index = 0;
};

class AcDbBlockReference : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbBlockReference);
    AcDbBlockReference() = default;
    AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord);

    AcDbObjectId blockTableRecord() const;
    Acad::ErrorStatus setBlockTableRecord(AcDbObjectId blockId);
    AcGePoint3d position() const;
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    AcGeScale3d scaleFactors() const;
    // eInvalidInput for a zero factor.
    Acad::ErrorStatus setScaleFactors(const AcGeScale3d& scale);
    double rotation() const;
    Acad::ErrorStatus setRotation(double angle);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    // From the block's coordinates (about its origin) to world coordinates.
    AcGeMatrix3d blockTransform() const;
    Acad::ErrorStatus setBlockTransform(const AcGeMatrix3d& transform);

    // Takes the attribute (see DbOwnedEntities for when it enters the database); it stays
    // open for write for the caller to close.
    Acad::ErrorStatus appendAttribute(AcDbAttribute* attribute);
    Acad::ErrorStatus appendAttribute(AcDbObjectId& id, AcDbAttribute* attribute);
    // The caller deletes the iterator.
    AcDbObjectIterator* attributeIterator() const;

    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    QV_DB_ENTITY_INTERFACE;
    QV_DB_FILING_INTERFACE;

    // The platform's own: each attribute, readable.
    void forEachAttribute(const std::function<void(const AcDbEntity*)>& visit) const;

private:
    void extraOsnaps(AcDb::OsnapMode mode, AcGePoint3dArray& points) const;
    AcGePoint3d blockOrigin() const;
    static const DbFieldTable& fieldTable();
    AcDbObjectId m_block;
    AcGePoint3d m_position;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    double m_scaleZ = 1.0;
    double m_rotation = 0.0;
    AcGeVector3d m_normal{0, 0, 1};
    DbOwnedEntities m_attributes;
};
