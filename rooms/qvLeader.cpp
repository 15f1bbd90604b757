// QVLeader: points, arrow, drawing, editing and filing of the room leader, and the bodies of
// the stand-alone leader functions.
#include "rooms/qvLeader.h"

#include "db/dbfiler.h"
#include "db/dbline.h"
#include "ed/aced.h"
#include "gi/acgi.h"
#include "lisp/adslib.h"
#include "rooms/roomScale.h"
#include "shell/classRegistration.h"
#include "shell/drawingUtils.h"
#include "shell/lispArgs.h"
#include "shell/lispTable.h"

#include <cmath>

namespace {

// Null at start. rxInit hands it to registerModuleClass, and desc passes it to moduleClassDesc
// together with the class name.
AcRxClass* leaderClass = nullptr;

const ModuleClassInfo kLeaderClassInfo = {
    .name = L"QVLeader",
    .dwgVersion = 1,
    .maintenanceVersion = 1,
    .proxyFlags = 1,
    .dxfName = L"QVLEADER",
    .appName = L"\"Leader|Velloran Software, Inc|www.velloran.example\"",
};

constexpr const ACHAR* kDxfSubclass = L"QVLeader";
// The group codes are shared by dxfOutFields and dxfInFields, so changing one makes files already
// written unreadable for that field. Codes 10 to 12 carry points and 40 carries a real number.
constexpr int kDxfStart = 10;
constexpr int kDxfMiddle = 11;
constexpr int kDxfEnd = 12;
constexpr int kDxfScale = 40;
// Stretch point indexes run 0 start, 1 middle, 2 end, the order in which subGetStretchPoints
// appends them.
constexpr int kPointIndexes = 3;

AcRxObject* makeLeader() {
    return new QVLeader;
}

// Runs the operation on the two segments and then the arrow, as one entity answers it: the
// first failure is the answer.
template <class Operation>
Acad::ErrorStatus onEachPart(const AcDbEntity& first, const AcDbEntity& second,
                             const AcDbEntity& arrow, Operation operation) {
    const AcDbEntity* parts[3] = {&first, &second, &arrow};
    for (const AcDbEntity* part : parts) {
        Acad::ErrorStatus es = operation(*part);
        // Points that earlier parts added to the caller's array stay there even when a later part
        // fails.
        if (es != Acad::eOk) {
            return es;
        }
    }
    return Acad::eOk;
}

// Angle in radians of the direction from one point to the other, seen in plan: z is ignored. From
// (0, 0) to (0, 5) it is pi / 2; for coincident points atan2 gives 0.
double planAngle(const AcGePoint3d& from, const AcGePoint3d& to) {
    return std::atan2(to.y - from.y, to.x - from.x);
}

AcGePoint3d asDxfPoint(const ads_real point[3]) {
    return {point[0], point[1], point[2]};
}

} // namespace

AcRxClass* QVLeader::desc() {
    return moduleClassDesc(leaderClass, kLeaderClassInfo.name);
}

QVLeader* QVLeader::cast(const AcRxObject* object) {
    return castToModuleClass<QVLeader>(object);
}

AcRxClass* QVLeader::isA() const {
    return desc();
}

AcRxClass* QVLeader::rxInit() {
    registerModuleClass(leaderClass, kLeaderClassInfo, AcDbCurve::desc(), makeLeader);
    return leaderClass;
}

QVLeader::QVLeader() {
    // The arrow is a full block reference with its own position, rotation and scale factors, so
    // even a leader without points brings it into step with its fields here.
    updateArrow();
    setScale(kDefaultScale);
}

// Takes scaleValue as the final size; a caller with a size relative to the drawing scale
// multiplies first, as lispLeaderCreate does.
QVLeader::QVLeader(const AcGePoint3d& start, const AcGePoint3d& middle, const AcGePoint3d& end,
                   double scaleValue, AcDbObjectId blockId, AcDbObjectId layerId)
    : startPoint(start), middlePoint(middle), endPoint(end) {
    setLayer(layerId, true, false);
    referToBlock(blockId);
    // setLayer above returns before reaching the arrow when the leader's own layer change fails;
    // this call tries the arrow in that case too.
    arrow.setLayer(layerId, true, false);
    updateArrow();
    setScale(scaleValue);
}

QVLeader::~QVLeader() = default;

// --- points, block and scale ----------------------------------------------------------------

void QVLeader::setPoints(const AcGePoint3d& start, const AcGePoint3d& middle,
                         const AcGePoint3d& end) {
    assertWriteEnabled();
    startPoint = start;
    middlePoint = middle;
    endPoint = end;
    // The arrow keeps its own copy of position and rotation. Recomputing them once, after all
    // three points are in place, keeps it from staying at the old tip.
    updateArrow();
}

void QVLeader::setStartPoint(const AcGePoint3d& point) {
    assertWriteEnabled();
    startPoint = point;
    // Position and rotation depend on the middle and end points only, so a new start point leaves
    // the arrow as it was.
    updateArrow();
}

void QVLeader::setMiddlePoint(const AcGePoint3d& point) {
    assertWriteEnabled();
    middlePoint = point;
    // Moving the bend turns the arrow about the tip without shifting it.
    updateArrow();
}

void QVLeader::setEndPoint(const AcGePoint3d& point) {
    assertWriteEnabled();
    endPoint = point;
    updateArrow();
}

void QVLeader::getPoints(AcGePoint3d& start, AcGePoint3d& middle, AcGePoint3d& end) const {
    assertReadEnabled();
    start = startPoint;
    middle = middlePoint;
    end = endPoint;
}

void QVLeader::setBlock(const CString& blockName) {
    assertWriteEnabled();
    AcDbObjectId id;
    if (ensureBlockDefinition(blockName, id)) {
        referToBlock(id);
    }
}

void QVLeader::setBlockId(AcDbObjectId id) {
    assertWriteEnabled();
    referToBlock(id);
}

void QVLeader::setScale(double value) {
    assertWriteEnabled();
    // The field takes any value, zero included. With 0 the second segment runs right up to the
    // tip, because lineEndPoint reads this field and not the arrow's factors.
    scale = value;
    // The platform's insert takes no zero factor; such an arrow keeps its last size.
    arrow.setScaleFactors(AcGeScale3d(value));
}

double QVLeader::getScale() const {
    assertReadEnabled();
    return scale;
}

AcDbObjectId QVLeader::blockId() const {
    assertReadEnabled();
    return arrowBlockId;
}

// Keeps the two references to the block equal: arrowBlockId is the one filed in the drawing, the
// arrow's own record is the one drawn. Changing one alone would save a different block from the
// one shown.
void QVLeader::referToBlock(AcDbObjectId id) {
    arrowBlockId = AcDbHardPointerId(id);
    arrow.setBlockTableRecord(id);
}

// Puts the insertion point on the tip and turns the block along the last segment, from bend to
// tip. With the middle at (0, 0) and the end at (0, 10) the rotation is pi / 2. Block and scale
// are left alone; referToBlock and setScale look after those.
void QVLeader::updateArrow() {
    arrow.setPosition(endPoint);
    arrow.setRotation(planAngle(middlePoint, endPoint));
}

AcGePoint3d QVLeader::lineEndPoint() const {
    // Measured from the tip back to the bend, the reverse of the arrow's rotation. With the middle
    // at (0, 0), the end at (10, 0) and scale 2, the angle is pi and the result is (8, 0), leaving
    // 2 units for the arrow. The height is that of the tip.
    const double angle = planAngle(endPoint, middlePoint);
    return {endPoint.x + scale * std::cos(angle), endPoint.y + scale * std::sin(angle), endPoint.z};
}

Acad::ErrorStatus QVLeader::setLayer(AcDbObjectId layerId, bool doSubents, bool allowHiddenLayer) {
    Acad::ErrorStatus es = AcDbEntity::setLayer(layerId, doSubents, allowHiddenLayer);
    // A refused layer change leaves the arrow where it is, so the two do not end up on different
    // layers.
    if (es != Acad::eOk) {
        return es;
    }
    return doSubents ? arrow.setLayer(layerId, doSubents, allowHiddenLayer) : Acad::eOk;
}

// --- drawing --------------------------------------------------------------------------------

bool QVLeader::worldDraw(AcGiWorldDraw* mode) {
    // The host's override only forwards; the work sits in a virtual sub method that a derived
    // class can replace. Exploding, listing, grips, snaps, intersections, extents and
    // transformation are split the same way.
    return subWorldDraw(mode);
}

bool QVLeader::subWorldDraw(AcGiWorldDraw* worldDraw) {
    assertReadEnabled();
    const AcGePoint3d first[2] = {startPoint, middlePoint};
    worldDraw->geometry().polyline(2, first, nullptr, -1);
    // Stops short of the tip by the scale, so the line does not run through the arrow block.
    const AcGePoint3d second[2] = {middlePoint, lineEndPoint()};
    worldDraw->geometry().polyline(2, second, nullptr, -1);
    AcGiSubEntityTraits& traits = worldDraw->subEntityTraits();
    // Read before the arrow is drawn and put back afterwards, so that whatever is drawn next with
    // these traits finds the colour it had here.
    const Adesk::UInt16 color = traits.color();
    traits.setLayer(layerId());
    // Without a block there is nothing to insert, and the answer is false although both segments
    // have already been drawn.
    bool result = arrow.blockTableRecord().isNull() ? false : worldDraw->geometry().draw(&arrow);
    traits.setColor(color);
    return result;
}

void QVLeader::saveAs(AcGiWorldDraw* mode, AcDb::SaveType) {
    // Draws the same geometry for every save type.
    worldDraw(mode);
}

Acad::ErrorStatus QVLeader::explode(AcDbVoidPtrArray& entitySet) const {
    return subExplode(entitySet);
}

Acad::ErrorStatus QVLeader::subExplode(AcDbVoidPtrArray& entitySet) const {
    assertReadEnabled();
    // The caller owns the new lines. They go in before the arrow is exploded, so they remain in
    // the array even when that last step fails and its status is returned.
    entitySet.append(new AcDbLine(startPoint, middlePoint));
    entitySet.append(new AcDbLine(middlePoint, lineEndPoint()));
    return arrow.explode(entitySet);
}

Acad::ErrorStatus QVLeader::explodeToModelSpace(AcDbObjectIdArray& ids) const {
    assertReadEnabled();
    // The arrow piece is a fresh block reference, not the member itself, which stays part of the
    // leader. Until appendToModelSpace takes them, the pieces belong to this method.
    AcDbEntity* pieces[3] = {
        new AcDbLine(startPoint, middlePoint),
        new AcDbLine(middlePoint, lineEndPoint()),
        new AcDbBlockReference(arrow.position(), arrowBlockId),
    };
    auto* reference = static_cast<AcDbBlockReference*>(pieces[2]);
    // The constructor sets position and block only; without the next two calls the piece would
    // appear unrotated and at natural size.
    reference->setRotation(arrow.rotation());
    reference->setScaleFactors(arrow.scaleFactors());
    Acad::ErrorStatus result = Acad::eOk;
    for (AcDbEntity* piece : pieces) {
        // All three pieces take the leader's layer and linetype, the arrow piece included,
        // whatever the arrow member itself carries.
        piece->setLayer(layerId(), true);
        piece->setLinetype(linetypeId(), true);
        Acad::ErrorStatus es = appendToModelSpace(piece);
        if (es != Acad::eOk) {
            // A failed append has disposed of the piece; the rest are still made.
            result = es;
            continue;
        }
        // Only pieces that were made add an id. If the second append fails, ids holds the first
        // line and the arrow, so after a failure an index no longer tells which piece it is. The
        // status returned is that of the last failure.
        ids.append(piece->objectId());
        // A successful append leaves the piece open; it must be closed here, after its id has been
        // taken.
        piece->close();
    }
    return result;
}

void QVLeader::list() const {
    subList();
}

void QVLeader::subList() const {
    assertReadEnabled();
    AcDbEntity::list();
    acutPrintf(L"                   Starting point = %f, %f, %f\n", startPoint.x, startPoint.y,
               startPoint.z);
    acutPrintf(L"                   Middle point = %f, %f, %f\n", middlePoint.x, middlePoint.y,
               middlePoint.z);
    acutPrintf(L"                   End point = %f, %f, %f\n", endPoint.x, endPoint.y, endPoint.z);
    acutPrintf(L"\n\n");
    arrow.list();
}

Acad::ErrorStatus QVLeader::audit(AcDbAuditInfo*) {
    return Acad::eOk;
}

// --- grips, snaps, intersections, extents, transformation -----------------------------------

Acad::ErrorStatus QVLeader::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                          AcDbIntArray& geomIds) const {
    return subGetGripPoints(gripPoints, osnapModes, geomIds);
}

Acad::ErrorStatus QVLeader::subGetGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&,
                                             AcDbIntArray&) const {
    // Grips are the stretch points in the same order; the snap mode and id arrays are left
    // untouched.
    return subGetStretchPoints(gripPoints);
}

Acad::ErrorStatus QVLeader::getStretchPoints(AcGePoint3dArray& stretchPoints) const {
    return subGetStretchPoints(stretchPoints);
}

Acad::ErrorStatus QVLeader::subGetStretchPoints(AcGePoint3dArray& stretchPoints) const {
    assertReadEnabled();
    // The order of these three calls defines the indexes that subMoveStretchPointsAt receives
    // back, so both must change together.
    stretchPoints.append(startPoint);
    stretchPoints.append(middlePoint);
    stretchPoints.append(endPoint);
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::moveGripPointsAt(const AcDbIntArray& indices,
                                             const AcGeVector3d& offset) {
    return subMoveGripPointsAt(indices, offset);
}

Acad::ErrorStatus QVLeader::subMoveGripPointsAt(const AcDbIntArray& indices,
                                                const AcGeVector3d& offset) {
    assertWriteEnabled();
    // Grip i is stretch point i, so the indexes pass through unchanged.
    return moveStretchPointsAt(indices, offset);
}

Acad::ErrorStatus QVLeader::moveStretchPointsAt(const AcDbIntArray& indices,
                                                const AcGeVector3d& offset) {
    return subMoveStretchPointsAt(indices, offset);
}

Acad::ErrorStatus QVLeader::subMoveStretchPointsAt(const AcDbIntArray& indices,
                                                   const AcGeVector3d& offset) {
    assertWriteEnabled();
    // Marking first makes a repeated index move its point once, and indexes out of range are
    // ignored: with {2, 2, 7} the end point moves by a single offset and nothing else does.
    bool marked[kPointIndexes] = {false, false, false};
    for (int i = 0; i < indices.length(); ++i) {
        if (indices[i] >= 0 && indices[i] < kPointIndexes) {
            marked[indices[i]] = true;
        }
    }
    // Same order as in subGetStretchPoints.
    AcGePoint3d* points[kPointIndexes] = {&startPoint, &middlePoint, &endPoint};
    for (int i = 0; i < kPointIndexes; ++i) {
        if (marked[i]) {
            *points[i] += offset;
        }
    }
    updateArrow();
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::transformBy(const AcGeMatrix3d& transform) {
    return subTransformBy(transform);
}

Acad::ErrorStatus QVLeader::subTransformBy(const AcGeMatrix3d& transform) {
    assertWriteEnabled();
    startPoint.transformBy(transform);
    middlePoint.transformBy(transform);
    endPoint.transformBy(transform);
    // The arrow is not transformed itself; its position and rotation are derived from the moved
    // points. The scale stays, so enlarging by 2 doubles the first segment while the arrow keeps
    // its size.
    updateArrow();
    return Acad::eOk;
}

Acad::ErrorStatus
QVLeader::getOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker gsSelectionMark,
                         const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                         const AcGeMatrix3d& viewTransform, AcGePoint3dArray& snapPoints,
                         AcDbIntArray& geomIds) const {
    return subGetOsnapPoints(osnapMode, gsSelectionMark, pickPoint, lastPoint, viewTransform,
                             snapPoints, geomIds);
}

Acad::ErrorStatus
QVLeader::subGetOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker gsSelectionMark,
                            const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                            const AcGeMatrix3d& viewTransform, AcGePoint3dArray& snapPoints,
                            AcDbIntArray& geomIds) const {
    assertReadEnabled();
    // Temporary lines that match what is drawn, with the second ending at lineEndPoint. They live
    // on the stack for the length of the call and never enter a drawing.
    AcDbLine first(startPoint, middlePoint);
    AcDbLine second(middlePoint, lineEndPoint());
    return onEachPart(first, second, arrow, [&](const AcDbEntity& part) {
        return part.getOsnapPoints(osnapMode, gsSelectionMark, pickPoint, lastPoint, viewTransform,
                                   snapPoints, geomIds);
    });
}

Acad::ErrorStatus QVLeader::intersectWith(const AcDbEntity* other, AcDb::Intersect intersectType,
                                          const AcGePlane& projectionPlane,
                                          AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker,
                                          Adesk::GsMarker otherGsMarker) const {
    return subIntersectWith(other, intersectType, projectionPlane, points, thisGsMarker,
                            otherGsMarker);
}

Acad::ErrorStatus QVLeader::intersectWith(const AcDbEntity* other, AcDb::Intersect intersectType,
                                          AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker,
                                          Adesk::GsMarker otherGsMarker) const {
    return subIntersectWith(other, intersectType, points, thisGsMarker, otherGsMarker);
}

Acad::ErrorStatus QVLeader::subIntersectWith(const AcDbEntity* other, AcDb::Intersect intersectType,
                                             const AcGePlane& projectionPlane,
                                             AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker,
                                             Adesk::GsMarker otherGsMarker) const {
    assertReadEnabled();
    // Intersections are taken with the bent shape as drawn, not with the straight start-to-end
    // line that the curve methods use.
    AcDbLine first(startPoint, middlePoint);
    AcDbLine second(middlePoint, lineEndPoint());
    return onEachPart(first, second, arrow, [&](const AcDbEntity& part) {
        return part.intersectWith(other, intersectType, projectionPlane, points, thisGsMarker,
                                  otherGsMarker);
    });
}

Acad::ErrorStatus QVLeader::subIntersectWith(const AcDbEntity* other, AcDb::Intersect intersectType,
                                             AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker,
                                             Adesk::GsMarker otherGsMarker) const {
    assertReadEnabled();
    AcDbLine first(startPoint, middlePoint);
    AcDbLine second(middlePoint, lineEndPoint());
    // Each part is handed the same points array, so the caller gets the hits of segments and arrow
    // in one list.
    return onEachPart(first, second, arrow, [&](const AcDbEntity& part) {
        return part.intersectWith(other, intersectType, points, thisGsMarker, otherGsMarker);
    });
}

Acad::ErrorStatus QVLeader::getGeomExtents(AcDbExtents& extents) const {
    return subGetGeomExtents(extents);
}

Acad::ErrorStatus QVLeader::subGetGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    AcDbLine first(startPoint, middlePoint);
    AcDbLine second(middlePoint, lineEndPoint());
    Acad::ErrorStatus es;
    // The chain stops at the first call that fails, and es then holds that call's status.
    if ((es = first.getGeomExtents(extents)) != Acad::eOk ||
        (es = second.getGeomExtents(extents)) != Acad::eOk) {
        return es;
    }
    // An arrow without a block draws nothing and has no extents of its own.
    return arrow.blockTableRecord().isNull() ? Acad::eOk : arrow.getGeomExtents(extents);
}

// --- the curve ------------------------------------------------------------------------------

AcGeVector3d QVLeader::direction() const {
    // Unit vector from start to end. Its unit length is what makes a curve parameter equal to a
    // distance in drawing units.
    return (endPoint - startPoint).normal(AcGeContext::gTol);
}

Acad::ErrorStatus QVLeader::getStartPoint(AcGePoint3d& point) const {
    assertReadEnabled();
    point = startPoint;
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::getEndPoint(AcGePoint3d& point) const {
    assertReadEnabled();
    // The curve ends at the tip itself, not at lineEndPoint where the drawn segment stops.
    point = endPoint;
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::getStartParam(double& param) const {
    assertReadEnabled();
    param = 0.0;
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::getEndParam(double& param) const {
    assertReadEnabled();
    // Parameters run from 0 to the straight length: with the start at (0, 0, 0) and the end at (3,
    // 4, 0) this is 5, however far the bend lies to the side.
    param = (endPoint - startPoint).length();
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::getPointAtParam(double param, AcGePoint3d& point) const {
    assertReadEnabled();
    // For the line from (0, 0, 0) to (3, 4, 0), parameter 2.5 gives (1.5, 2, 0). The parameter is
    // not clamped, so values below 0 or beyond the end give points on the extended line.
    point = startPoint + direction() * param;
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::getPointAtDist(double dist, AcGePoint3d& point) const {
    // Parameter and distance are the same number on this curve, so the conversions between them
    // just copy the value.
    return getPointAtParam(dist, point);
}

Acad::ErrorStatus QVLeader::getParamAtPoint(const AcGePoint3d& point, double& param) const {
    assertReadEnabled();
    // Projects the point onto the line, so it need not lie on it: with the line from (0, 0, 0) to
    // (3, 4, 0), the point (3, 0, 0) gives 3 * 0.6 = 1.8. A point behind the start gives a
    // negative value.
    param = (point - startPoint).dotProduct(direction());
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::getDistAtPoint(const AcGePoint3d& point, double& dist) const {
    assertReadEnabled();
    // Straight distance from the start, without projection. It equals the parameter for points on
    // the line from the start onward.
    dist = (point - startPoint).length();
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::getDistAtParam(double param, double& dist) const {
    assertReadEnabled();
    dist = param;
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::getParamAtDist(double dist, double& param) const {
    assertReadEnabled();
    param = dist;
    return Acad::eOk;
}

// --- DWG and DXF ----------------------------------------------------------------------------

Acad::ErrorStatus QVLeader::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    AcDbEntity::dwgOutFields(filer);
    // An erased block counts as none, so no pointer to it is filed. The flag tells readFields
    // whether a pointer follows.
    const bool hasBlock = arrowBlockId.isValid() && !arrowBlockId.isErased();
    Acad::ErrorStatus es;
    // The order must match dwgInFields and readFields exactly, since a DWG record has no field
    // names. The arrow's position, rotation and factors are not filed, as reading derives them
    // again. An older record saved again comes out in the current version.
    if ((es = filer->writeInt32(kCurrentVersion)) != Acad::eOk ||
        (es = filer->writePoint3d(startPoint)) != Acad::eOk ||
        (es = filer->writePoint3d(middlePoint)) != Acad::eOk ||
        (es = filer->writePoint3d(endPoint)) != Acad::eOk ||
        (es = filer->writeDouble(scale)) != Acad::eOk ||
        (es = filer->writeBool(hasBlock)) != Acad::eOk) {
        return es;
    }
    if (hasBlock && (es = filer->writeHardPointerId(arrowBlockId)) != Acad::eOk) {
        return es;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus QVLeader::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    AcDbEntity::dwgInFields(filer);
    Adesk::Int32 version = 0;
    Acad::ErrorStatus es = filer->readInt32(&version);
    if (es != Acad::eOk) {
        return es;
    }
    // Tested before any field is read, as the layout of a newer version is unknown here. This
    // status asks the host to keep the object as a proxy.
    if (version > kCurrentVersion) {
        return Acad::eMakeMeProxy;
    }
    // No leader field is read for such a version; points, scale and block stay as they were.
    if (version <= 0) {
        return filer->filerStatus();
    }
    return readFields(filer, version == 1);
}

Acad::ErrorStatus QVLeader::readFields(AcDbDwgFiler* filer, bool version1) {
    Acad::ErrorStatus es;
    if ((es = filer->readPoint3d(&startPoint)) != Acad::eOk ||
        (es = filer->readPoint3d(&middlePoint)) != Acad::eOk ||
        (es = filer->readPoint3d(&endPoint)) != Acad::eOk ||
        (es = filer->readDouble(&scale)) != Acad::eOk) {
        return es;
    }
    // Applies to version 1 only, since later records hold the final size. A filed 0.125 at a
    // drawing scale of 96 becomes 12.
    if (version1) {
        // The first version kept the arrow's scale relative to the drawing scale.
        scale *= currentDrawingScale();
    }
    // Cleared first, so that a record without a block does not leave the previous block in place.
    arrowBlockId = AcDbHardPointerId();
    bool hasBlock = false;
    if ((es = filer->readBool(&hasBlock)) != Acad::eOk) {
        return es;
    }
    if (hasBlock && (es = filer->readHardPointerId(&arrowBlockId)) != Acad::eOk) {
        return es;
    }
    // The pointer was read straight into the field, so only the arrow's side is still to be set; a
    // null id takes the block away from it.
    arrow.setBlockTableRecord(arrowBlockId);
    updateArrow();
    // The field already holds this value; the call is there to pass it on to the arrow's factors.
    setScale(scale);
    // The layer was read by the base class in dwgInFields. For version 1 the arrow's layer is not
    // touched.
    if (!version1) {
        arrow.setLayer(layerId(), true, false);
    }
    return filer->filerStatus();
}

Acad::ErrorStatus QVLeader::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    AcDbEntity::dxfOutFields(filer);
    // The marker has to come ahead of the leader's groups, because dxfInFields looks for it before
    // it reads them. This form carries the points and the scale, with no version number.
    filer->writeString(AcDb::kDxfSubclass, kDxfSubclass);
    filer->writePoint3d(kDxfStart, startPoint);
    filer->writePoint3d(kDxfMiddle, middlePoint);
    filer->writePoint3d(kDxfEnd, endPoint);
    filer->writeDouble(kDxfScale, scale);
    return filer->filerStatus();
}

Acad::ErrorStatus QVLeader::dxfInFields(AcDbDxfFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // Without the marker the groups that follow are not the leader's, so reading stops before any
    // of its fields change.
    if (!filer->atSubclassData(kDxfSubclass)) {
        return Acad::eBadDxfSequence;
    }
    resbuf item;
    // Extended data is tested for first, so that none of it is consumed here. Groups may come in
    // any order, unknown ones are skipped, and a field whose group is absent keeps its value.
    while (!filer->atExtendedData() && filer->readItem(&item) == Acad::eOk) {
        switch (item.restype) {
        case kDxfStart:
            startPoint = asDxfPoint(item.resval.rpoint);
            break;
        case kDxfMiddle:
            middlePoint = asDxfPoint(item.resval.rpoint);
            break;
        case kDxfEnd:
            endPoint = asDxfPoint(item.resval.rpoint);
            break;
        case kDxfScale:
            // Goes through setScale so that the arrow's factors follow; the points wait for
            // updateArrow after the loop, which needs both the middle and the end.
            setScale(item.resval.rreal);
            break;
        default:
            break;
        }
    }
    updateArrow();
    // Running out of items is a normal way for the loop to end, so that status is turned into
    // success.
    return filer->filerStatus() == Acad::eEndOfFile ? Acad::eOk : filer->filerStatus();
}

// --- the stand-alone leader bodies ----------------------------------------------------------

namespace {

// Reads "(start middle end)".
bool readThreePoints(resbuf*& cursor, AcGePoint3d points[3]) {
    // The cursor is the caller's own and moves as items are read. On failure it stays partway
    // through the list, so callers give up on the remaining arguments.
    if (!lispSkipListBegin(cursor)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (!lispReadPoint(cursor, points[i])) {
            return false;
        }
    }
    lispSkipListEnd(cursor);
    return true;
}

// Runs change on the leader named by the first argument, open for write; nil when it is not
// a leader.
template <class Change> int changeLeader(Change change) {
    resbuf* args = acedGetArgs();
    // A second pointer, because reading moves the cursor while acutRelRb needs the head of the
    // list.
    resbuf* cursor = args;
    // Set before anything can fail, so each path that does not return something else answers nil.
    acedRetNil();
    AcDbObjectId id;
    int status = kLispOk;
    if (!lispReadObjectId(cursor, id)) {
        status = kLispWrongType;
    } else {
        // Closes the leader when this block ends, before the arguments are released. An id that
        // does not open as a leader leaves the status at kLispOk, so the caller sees nil and not a
        // wrong type.
        AcDbObjectPointer<QVLeader> leader(id, AcDb::kForWrite);
        if (leader.openStatus() == Acad::eOk) {
            status = change(leader.object(), cursor);
        }
    }
    acutRelRb(args);
    return status;
}

} // namespace

int lispLeaderCreate() {
    resbuf* args = acedGetArgs();
    resbuf* cursor = args;
    acedRetNil();
    AcGePoint3d points[3];
    CString layerName;
    CString blockName;
    double scaleValue = 0.0;
    int status = kLispOk;
    // Arguments are read in the order points, layer, block, scale, and the first that does not fit
    // ends the reading.
    if (!readThreePoints(cursor, points) || !lispReadString(cursor, layerName) ||
        !lispReadString(cursor, blockName) || !lispReadNumber(cursor, scaleValue)) {
        status = kLispWrongType;
    } else {
        AcDbObjectId layerId;
        AcDbObjectId blockId;
        // The layer is looked up first, so an unknown one stops the call before the block is
        // brought into the drawing. Either failure answers nil.
        if (getLayerId(layerName, layerId) && ensureBlockDefinition(blockName, blockId)) {
            // The argument is relative to the drawing scale, while the leader stores the product:
            // 0.1 at a drawing scale of 48 is kept as 4.8.
            auto* leader = new QVLeader(points[0], points[1], points[2],
                                        scaleValue * currentDrawingScale(), blockId, layerId);
            // There is no delete on failure, because a failed append has already disposed of the
            // leader.
            if (appendToModelSpace(leader) == Acad::eOk) {
                // Must come before close, after which the pointer may no longer be used.
                lispReturnObject(leader);
                leader->close();
            }
        }
    }
    acutRelRb(args);
    return status;
}

int lispLeaderSetPoints() {
    return changeLeader([](QVLeader* leader, resbuf*& cursor) {
        AcGePoint3d points[3];
        // Read into a local array first, so a malformed list changes nothing on the leader.
        if (!readThreePoints(cursor, points)) {
            return static_cast<int>(kLispWrongType);
        }
        leader->setPoints(points[0], points[1], points[2]);
        acedRetT();
        return static_cast<int>(kLispOk);
    });
}

int lispLeaderSetBlock() {
    return changeLeader([](QVLeader* leader, resbuf*& cursor) {
        CString name;
        if (!lispReadString(cursor, name)) {
            return static_cast<int>(kLispWrongType);
        }
        leader->setBlock(name);
        acedRetT();
        return static_cast<int>(kLispOk);
    });
}

int lispLeaderSetScale() {
    return changeLeader([](QVLeader* leader, resbuf*& cursor) {
        double value = 0.0;
        if (!lispReadNumber(cursor, value)) {
            return static_cast<int>(kLispWrongType);
        }
        // Scaled the same way as in lispLeaderCreate, so the same argument gives the same arrow
        // size in both.
        leader->setScale(value * currentDrawingScale());
        acedRetT();
        return static_cast<int>(kLispOk);
    });
}

int lispLeaderExplode() {
    resbuf* args = acedGetArgs();
    resbuf* cursor = args;
    acedRetNil();
    AcDbObjectId id;
    int status = kLispOk;
    if (!lispReadObjectId(cursor, id)) {
        status = kLispWrongType;
    } else {
        // Read access is enough: the pieces are new entities, and the leader itself stays in the
        // drawing unchanged.
        AcDbObjectPointer<QVLeader> leader(id, AcDb::kForRead);
        AcDbObjectIdArray ids;
        if (leader.openStatus() == Acad::eOk) {
            // The status is not used; the list returned shows what was made, with one pair for
            // each piece that reached model space.
            leader->explodeToModelSpace(ids);
            resbuf* head = nullptr;
            resbuf* tail = nullptr;
            // head is kept for the return, while tail moves along as pairs are added.
            lispListBegin(head, tail);
            for (int i = 0; i < ids.length(); ++i) {
                lispListAddPairObjectId(L"obj", ids[i], tail);
            }
            lispListReturn(head, tail);
        }
    }
    acutRelRb(args);
    return status;
}
