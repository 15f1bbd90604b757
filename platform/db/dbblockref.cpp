/*
 * Shows the contents of a block table record at a position, with a normal, a rotation and three
 * scale factors, and carries its own list of attributes. blockTransform builds one matrix from
 * those values and setBlockTransform splits a matrix back into them; transformBy runs through
 * both. Drawing, pieces, extents and explode walk the record's entities, which are in block
 * coordinates, and apply that matrix. Attributes are already in the reference's own space, so they
 * are used without it and have to be moved separately whenever the reference moves.
 */
#include "db/dbblockref.h"

#include "db/dbattdef.h"
#include "db/dbattrib.h"
#include "db/dbfields.h"
#include "db/dbfiler.h"
#include "db/dbgeom.h"
#include "db/dbinternal.h"
#include "db/dbsymtb.h"
#include "gi/acgi.h"

#include <cmath>

ACRX_DEFINE_MEMBERS(AcDbBlockReference, AcDbEntity, L"INSERT")

namespace {

// A block that holds a reference to itself ends here instead of recursing without end.
constexpr int kMaxNesting = 32;
// Counted per thread and shared by worldDraw, pieces and getGeomExtents, so references being drawn
// on one thread do not use up the depth of another.
thread_local int nesting = 0;

// Counts one level for as long as it lives. The destructor brings the count down on every way out
// of the scope, early returns included.
struct NestingGuard {
    NestingGuard() { ++nesting; }
    ~NestingGuard() { --nesting; }
    // The guard counts itself, so 32 nested levels pass and the 33rd is too deep.
    bool tooDeep() const { return nesting > kMaxNesting; }
};

} // namespace

// Moves at least once, then on over erased ids if asked: from A in A, B (erased), C it lands on C,
// or on B when skipErased is false. done() is tested before m_ids is read, so erased ids at the
// end stop the walk instead of being indexed past.
void AcDbObjectIterator::step(bool backwards, bool skipErased) {
    do {
        m_index += backwards ? -1 : 1;
    } while (skipErased && !done() && m_ids[m_index].isErased());
}

// Null at the end of the walk, and also when the id's object is not an entity.
AcDbEntity* AcDbObjectIterator::entity() const {
    return done() ? nullptr : AcDbEntity::cast(DbInternals::peek(m_ids[m_index]));
}

const DbFieldTable& AcDbBlockReference::fieldTable() {
    using F = DbFieldTable;
    using B = AcDbBlockReference;
    F::Custom attributes;
    // Claims group 66 for the attribute list, which is no plain member value and so needs its own
    // functions. In DWG the list files itself through the filer.
    attributes.groups = {66};
    attributes.dwgOut = [](const AcDbObject* object, AcDbDwgFiler* filer) {
        auto* self = static_cast<const B*>(object);
        return self->m_attributes.dwgOut(self, filer);
    };
    attributes.dwgIn = [](AcDbObject* object, AcDbDwgFiler* filer) {
        auto* self = static_cast<B*>(object);
        return self->m_attributes.dwgIn(self, filer);
    };
    // The attributes themselves follow the insert in a DXF file (ATTRIB ... SEQEND).
    attributes.dxfOut = [](const AcDbObject* object, AcDbDxfFiler* filer) {
        auto* self = static_cast<const B*>(object);
        // The flag is written only when attributes follow; a reference without them leaves the
        // group out.
        if (self->m_attributes.count() > 0) {
            filer->writeInt16(66, 1);
        }
        return filer->filerStatus();
    };
    // Accepts group 66 and drops its value: the flag holds no attribute data.
    attributes.dxfIn = [](AcDbObject*, const resbuf&) { return true; };
    static const DbFieldTable table{
        F::subclass(L"AcDbBlockReference"),
        F::custom(attributes),
        F::symbol(2, &B::m_block, &AcDbDatabase::blockTableId),
        F::ocsPoint(10, &B::m_position),
        F::real(41, &B::m_scaleX),
        F::real(42, &B::m_scaleY),
        F::real(43, &B::m_scaleZ),
        F::angle(50, &B::m_rotation),
        F::vector(210, &B::m_normal),
    };
    return table;
}
QV_DB_TABLE_FILING(AcDbBlockReference, AcDbEntity)
QV_DB_PIECE_QUERIES(AcDbBlockReference)

AcDbBlockReference::AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord)
    : m_block(blockTableRecord), m_position(position) {}

AcDbObjectId AcDbBlockReference::blockTableRecord() const {
    assertReadEnabled();
    return m_block;
}
Acad::ErrorStatus AcDbBlockReference::setBlockTableRecord(AcDbObjectId blockId) {
    // A null id is allowed and leaves the reference without a block; any other id must lead to a
    // block table record.
    if (!blockId.isNull() && AcDbBlockTableRecord::cast(DbInternals::peek(blockId)) == nullptr) {
        return Acad::eWrongObjectType;
    }
    assertWriteEnabled();
    m_block = blockId;
    return Acad::eOk;
}
AcGePoint3d AcDbBlockReference::position() const {
    assertReadEnabled();
    return m_position;
}
Acad::ErrorStatus AcDbBlockReference::setPosition(const AcGePoint3d& position) {
    assertWriteEnabled();
    m_position = position;
    return Acad::eOk;
}
AcGeScale3d AcDbBlockReference::scaleFactors() const {
    assertReadEnabled();
    return {m_scaleX, m_scaleY, m_scaleZ};
}
Acad::ErrorStatus AcDbBlockReference::setScaleFactors(const AcGeScale3d& scale) {
    // A zero factor would flatten the block and give a matrix with no inverse, which
    // setBlockTransform would refuse too. Negative factors are allowed and mirror the block.
    if (scale.sx == 0.0 || scale.sy == 0.0 || scale.sz == 0.0) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_scaleX = scale.sx;
    m_scaleY = scale.sy;
    m_scaleZ = scale.sz;
    return Acad::eOk;
}
double AcDbBlockReference::rotation() const {
    assertReadEnabled();
    return m_rotation;
}
Acad::ErrorStatus AcDbBlockReference::setRotation(double angle) {
    assertWriteEnabled();
    m_rotation = angle;
    return Acad::eOk;
}
AcGeVector3d AcDbBlockReference::normal() const {
    assertReadEnabled();
    return m_normal;
}
Acad::ErrorStatus AcDbBlockReference::setNormal(const AcGeVector3d& normal) {
    if (normal.isZeroLength()) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    // Kept at unit length; the zero vector is refused above because it has no direction.
    m_normal = normal.normal();
    return Acad::eOk;
}

// With no block record the origin is (0, 0, 0), so the transform can still be built.
AcGePoint3d AcDbBlockReference::blockOrigin() const {
    auto* record = AcDbBlockTableRecord::cast(DbInternals::peek(m_block));
    return record ? record->origin() : AcGePoint3d();
}

AcGeMatrix3d AcDbBlockReference::blockTransform() const {
    assertReadEnabled();
    AcGeMatrix3d toWorld = acgePlaneToWorld(m_normal);
    // Applied from right to left: base point to zero, scale, rotate, turn to the normal, move to
    // the position. With origin (1, 0, 0), scale 2, rotation 90 degrees, normal along z and
    // position (10, 5, 0), block point (3, 0, 0) goes to (2, 0, 0), (4, 0, 0), (0, 4, 0) and ends
    // at (10, 9, 0).
    return AcGeMatrix3d::translation(m_position.asVector()) * toWorld *
           AcGeMatrix3d::rotation(m_rotation, {0, 0, 1}) *
           AcGeScale3d(m_scaleX, m_scaleY, m_scaleZ).matrix() *
           AcGeMatrix3d::translation(-blockOrigin().asVector());
}

// Splits the matrix into position, normal, rotation and scale factors; a mirror becomes a
// negative x scale.
Acad::ErrorStatus AcDbBlockReference::setBlockTransform(const AcGeMatrix3d& transform) {
    AcGePoint3d origin;
    AcGeVector3d x, y, z;
    // Cancels the base point shift that blockTransform applies first, so the translation left in
    // the matrix is the position itself.
    AcGeMatrix3d withoutOrigin = transform * AcGeMatrix3d::translation(blockOrigin().asVector());
    withoutOrigin.getCoordSystem(origin, x, y, z);
    // An axis of no length has no direction to take a normal or rotation from. Refusing it before
    // any member is written keeps the old placement whole.
    if (x.isZeroLength() || y.isZeroLength() || z.isZeroLength()) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    double sx = x.length(), sy = y.length(), sz = z.length();
    AcGeVector3d n = z.normal();
    // The axes are left-handed when x cross y points against z. Mirrored in x, the axes (-2, 0,
    // 0), (0, 1, 0), (0, 0, 1) give -2, so the x scale becomes -2 and x turns to (2, 0, 0),
    // rotation 0. A mirror in y ends as a negative x scale with a rotation of pi, which is the
    // same matrix.
    if (x.crossProduct(y).dotProduct(z) < 0.0) {
        sx = -sx;
        x = -x;
    }
    m_position = origin;
    m_normal = n;
    // The rotation is measured in the plane of the normal, so x is first brought into that plane's
    // axes. This uses x after the flip above; the unflipped one would be half a turn off.
    AcGeVector3d local = acgePlaneToWorld(n).inverse() * x;
    m_rotation = std::atan2(local.y, local.x);
    // atan2 gives -pi to pi; negative angles gain a full turn, so -pi/2 is kept as 3 pi/2.
    if (m_rotation < 0.0) {
        m_rotation += 6.283185307179586;
    }
    m_scaleX = sx;
    m_scaleY = sy;
    m_scaleZ = sz;
    return Acad::eOk;
}

// For callers with no use for the id.
Acad::ErrorStatus AcDbBlockReference::appendAttribute(AcDbAttribute* attribute) {
    AcDbObjectId id;
    return appendAttribute(id, attribute);
}
Acad::ErrorStatus AcDbBlockReference::appendAttribute(AcDbObjectId& id, AcDbAttribute* attribute) {
    if (attribute == nullptr) {
        return Acad::eNullEntityPointer;
    }
    assertWriteEnabled();
    return m_attributes.append(this, attribute, id);
}

// The iterator is made with new and not kept here, so the caller has to delete it.
AcDbObjectIterator* AcDbBlockReference::attributeIterator() const {
    assertReadEnabled();
    return new AcDbObjectIterator(m_attributes.ids(this));
}

void AcDbBlockReference::forEachAttribute(
    const std::function<void(const AcDbEntity*)>& visit) const {
    m_attributes.forEach(this, visit);
}

bool AcDbBlockReference::worldDraw(AcGiWorldDraw* mode) {
    assertReadEnabled();
    NestingGuard guard;
    // Past the limit neither the contents nor the attributes are drawn.
    if (guard.tooDeep()) {
        return true;
    }
    auto* record = AcDbBlockTableRecord::cast(DbInternals::peek(m_block));
    if (record != nullptr) {
        // Push and pop must stay paired: the loop leaves entities out with continue, never with
        // return, so the pop below is always reached.
        mode->geometry().pushModelTransform(blockTransform());
        for (AcDbObjectId id : record->entityIds()) {
            DbReadAccess access(id);
            auto* entity = AcDbEntity::cast(access.object());
            // Attribute definitions show in the block itself; in a reference their values
            // are the reference's attributes.
            if (entity == nullptr || (AcDbAttributeDefinition::cast(entity) != nullptr &&
                                      !AcDbAttributeDefinition::cast(entity)->isConstant())) {
                continue;
            }
            mode->geometry().draw(entity);
        }
        // Popped before the attributes are drawn, as they would otherwise be placed by the block
        // transform a second time.
        mode->geometry().popModelTransform();
    }
    m_attributes.forEach(this,
                         [&](const AcDbEntity* attribute) { mode->geometry().draw(attribute); });
    return true;
}

// A reference inside the block returns pieces already placed by its own transform, and this one is
// applied on top, so nesting works out level by level. Past the depth limit the result is empty.
std::vector<DbPiece> AcDbBlockReference::pieces() const {
    std::vector<DbPiece> result;
    NestingGuard guard;
    if (guard.tooDeep()) {
        return result;
    }
    auto* record = AcDbBlockTableRecord::cast(DbInternals::peek(m_block));
    if (record != nullptr) {
        AcGeMatrix3d transform = blockTransform();
        for (AcDbObjectId id : record->entityIds()) {
            DbReadAccess access(id);
            auto* entity = AcDbEntity::cast(access.object());
            DbPieces own;
            if (entity != nullptr && AcDbAttributeDefinition::cast(entity) == nullptr &&
                dbEntityPieces(entity, own)) {
                DbPieces placed = dbTransformPieces(own, transform);
                result.insert(result.end(), placed.begin(), placed.end());
            }
        }
    }
    // Attribute pieces go in as they are, without the transform.
    m_attributes.forEach(this, [&](const AcDbEntity* attribute) {
        DbPieces own;
        if (dbEntityPieces(attribute, own)) {
            result.insert(result.end(), own.begin(), own.end());
        }
    });
    return result;
}

void AcDbBlockReference::extraOsnaps(AcDb::OsnapMode mode, AcGePoint3dArray& points) const {
    if (mode == AcDb::kOsModeIns) {
        points.append(m_position);
        m_attributes.forEach(this, [&](const AcDbEntity* attribute) {
            auto* text = AcDbText::cast(attribute);
            // A text with default alignment is inserted at its position, any other at its
            // alignment point. The grips and transformBy choose the same way.
            points.append(text->isDefaultAlignment() ? text->position() : text->alignmentPoint());
        });
    }
}

// Collects into a local box and adds it to the caller's only when something was found, so on
// eNotApplicable extents is unchanged. Past the depth limit the contents are left out but the
// attributes still count.
Acad::ErrorStatus AcDbBlockReference::getGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    NestingGuard guard;
    AcDbExtents box;
    auto* record = AcDbBlockTableRecord::cast(DbInternals::peek(m_block));
    if (record != nullptr && !guard.tooDeep()) {
        AcGeMatrix3d transform = blockTransform();
        for (AcDbObjectId id : record->entityIds()) {
            DbReadAccess access(id);
            auto* entity = AcDbEntity::cast(access.object());
            if (entity == nullptr || AcDbAttributeDefinition::cast(entity) != nullptr) {
                continue;
            }
            AcDbExtents part;
            if (entity->getGeomExtents(part) == Acad::eOk) {
                // What is transformed is the entity's box, not the entity, so the result can be
                // larger than the drawn shape: a unit square box turned by 45 degrees comes out
                // about 1.414 wide.
                part.transformBy(transform);
                box.addExt(part);
            }
        }
    }
    m_attributes.forEach(this,
                         [&](const AcDbEntity* attribute) { attribute->getGeomExtents(box); });
    if (box.isEmpty()) {
        return Acad::eNotApplicable;
    }
    extents.addExt(box);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::transformBy(const AcGeMatrix3d& transform) {
    assertWriteEnabled();
    // The new transform goes on the left, so it acts after the present placement. If the product
    // is refused, nothing has been written and the attributes have not moved, so reference and
    // attributes stay together.
    Acad::ErrorStatus es = setBlockTransform(transform * blockTransform());
    if (es != Acad::eOk) {
        return es;
    }
    m_attributes.forEachWritable(this, [&](AcDbEntity* attribute) {
        if (attribute->transformBy(transform) != Acad::eOk) {
            // An attribute cannot follow uneven scaling: it moves with its insertion point.
            auto* text = AcDbText::cast(attribute);
            AcGePoint3d at = text->isDefaultAlignment() ? text->position() : text->alignmentPoint();
            attribute->transformBy(AcGeMatrix3d::translation(transform * at - at));
        }
    });
    return Acad::eOk;
}

// The position, then each attribute's insertion point.
Acad::ErrorStatus AcDbBlockReference::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&,
                                                    AcDbIntArray&) const {
    assertReadEnabled();
    // Must stay first: moveGripPointsAt takes index 0 for the position and counts the attributes
    // from 1 in list order.
    gripPoints.append(m_position);
    m_attributes.forEach(this, [&](const AcDbEntity* attribute) {
        auto* text = AcDbText::cast(attribute);
        gripPoints.append(text->isDefaultAlignment() ? text->position() : text->alignmentPoint());
    });
    return Acad::eOk;
}

// Grip 0 moves the reference with its attributes; grip i moves attribute i alone.
Acad::ErrorStatus AcDbBlockReference::moveGripPointsAt(const AcDbIntArray& indices,
                                                       const AcGeVector3d& offset) {
    assertWriteEnabled();
    // Grip 0 is looked for before any attribute is moved, as it takes them all along: indices {0,
    // 2} move everything once, and attribute 2 not twice.
    for (int i = 0; i < indices.length(); ++i) {
        if (indices[i] == 0) {
            return transformBy(AcGeMatrix3d::translation(offset));
        }
    }
    int index = 0;
    m_attributes.forEachWritable(this, [&](AcDbEntity* attribute) {
        // Raised before the comparison, so the first attribute has index 1.
        ++index;
        for (int i = 0; i < indices.length(); ++i) {
            if (indices[i] == index) {
                attribute->transformBy(AcGeMatrix3d::translation(offset));
                // Stops at the first match, so an index given twice moves its attribute once.
                break;
            }
        }
    });
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::getStretchPoints(AcGePoint3dArray& stretchPoints) const {
    assertReadEnabled();
    stretchPoints.append(m_position);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbBlockReference::moveStretchPointsAt(const AcDbIntArray& indices,
                                                          const AcGeVector3d& offset) {
    // There is a single stretch point, so any index moves the whole reference with its attributes,
    // and an empty list moves nothing.
    if (indices.length() == 0) {
        return Acad::eOk;
    }
    return transformBy(AcGeMatrix3d::translation(offset));
}

bool AcDbBlockReference::isPlanar() const {
    return false;
}
// Gives the plane of the position and normal but reports kNonPlanar, in step with isPlanar: the
// block's contents need not lie in that plane.
Acad::ErrorStatus AcDbBlockReference::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
    assertReadEnabled();
    plane = AcGePlane(m_position, m_normal);
    planarity = AcDb::kNonPlanar;
    return Acad::eOk;
}

// Copies of the block's entities placed by the block transform, on the reference's layer
// where they are on layer "0" and in its colour where theirs is BYBLOCK. An entity that
// cannot follow the transform (uneven scaling of a circle) makes the explode fail, with
// nothing handed out.
Acad::ErrorStatus AcDbBlockReference::explode(AcDbVoidPtrArray& entitySet) const {
    // Goes one level deep: a reference inside the block comes out as a reference. The attributes
    // of this reference are not part of the result.
    assertReadEnabled();
    auto* record = AcDbBlockTableRecord::cast(DbInternals::peek(m_block));
    if (record == nullptr) {
        return Acad::eNotApplicable;
    }
    AcGeMatrix3d transform = blockTransform();
    // Holds the copies until all have been placed, so the caller's array is not touched by a
    // failed run.
    AcDbVoidPtrArray made;
    Acad::ErrorStatus es = Acad::eOk;
    for (AcDbObjectId id : record->entityIds()) {
        DbReadAccess access(id);
        auto* entity = AcDbEntity::cast(access.object());
        if (entity == nullptr) {
            continue;
        }
        auto* copy = AcDbEntity::cast(entity->clone());
        if (copy == nullptr) {
            continue;
        }
        es = copy->transformBy(transform);
        if (es != Acad::eOk) {
            // This copy is not in made yet, so the cleanup after the loop would miss it.
            delete copy;
            break;
        }
        if (copy->colorIndex() == AcDb::kByBlockColor) {
            copy->setColorIndex(colorIndex());
        }
        // The layer name is read from the entity in the block, while the new layer is set on the
        // copy; the block itself stays as it is.
        const ACHAR* layerName = entity->layer();
        if (layerName != nullptr && dbNamesEqual(L"0", layerName) && !layerId().isNull()) {
            copy->setLayer(layerId());
        }
        made.append(copy);
    }
    if (es != Acad::eOk) {
        for (int i = 0; i < made.length(); ++i) {
            // The array holds void pointers; the cast back to AcDbEntity, the type they were
            // stored from, is needed for delete to run the destructor.
            delete static_cast<AcDbEntity*>(made[i]);
        }
        return es;
    }
    // From here the copies belong to the caller.
    for (int i = 0; i < made.length(); ++i) {
        entitySet.append(made[i]);
    }
    return Acad::eOk;
}

void AcDbBlockReference::list() const {
    assertReadEnabled();
    dbListEntityHeader(this, L"BLOCK REFERENCE");
    std::wstring name = dbRecordName(m_block);
    dbListPrintf(L"%20ls%ls\n", L"Block Name: ", name.c_str());
    dbListPoint(L"at point,", m_position);
    dbListPrintf(L"%20ls%10.4f\n", L"X scale factor:", m_scaleX);
    dbListPrintf(L"%20ls%10.4f\n", L"Y scale factor:", m_scaleY);
    // The factor turns radians into degrees, shown without decimals: 0.7854 prints as 45.
    dbListPrintf(L"%20ls%10.0f\n", L"rotation angle:", m_rotation * 57.29577951308232);
    dbListPrintf(L"%20ls%10.4f\n", L"Z scale factor:", m_scaleZ);
    m_attributes.forEach(this, [](const AcDbEntity* attribute) { attribute->list(); });
}
