// QvDuct as a host curve: curve queries, closest points, extending, grips, stretch points,
// object snaps, transforms, intersections, extents and the listing. Every edit moves the ends
// in plan only, so elevations survive the host's editing commands.
#include "ducts/qvDuct.h"

#include "db/dbline.h"
#include "ed/aced.h"
#include "shell/formatting.h"
#include "shell/geometry.h"

namespace {

// These three numbers are positions in the array that subGetGripPoints fills. The host hands the
// same positions back to subMoveGripPointsAt, so the append order there and the values here must
// change together.
constexpr int kStartGrip = 0;
constexpr int kMiddleGrip = 1;
constexpr int kEndGrip = 2;
constexpr int kListingDecimals = 2;

// Works in all three coordinates, so the z lies halfway between the two elevations: ends (0,0,2)
// and (10,0,4) give (5,0,3).
AcGePoint3d midpoint(const AcGePoint3d& start, const AcGePoint3d& end) {
    return start + (end - start) * 0.5;
}

AcGePoint3d planOnly(const AcGePoint3d& p) {
    return {p.x, p.y, 0.0};
}

} // namespace

// --- forwarding host operations -------------------------------------------------------------

bool QvDuct::worldDraw(AcGiWorldDraw* mode) {
    // The call goes on to a virtual method, as in the other forwards below, so a derived class
    // changes the behaviour by overriding the sub form and leaves this one alone.
    return subWorldDraw(mode);
}

void QvDuct::viewportDraw(AcGiViewportDraw* mode) {
    subViewportDraw(mode);
}

Acad::ErrorStatus QvDuct::explode(AcDbVoidPtrArray& entitySet) const {
    return subExplode(entitySet);
}

Acad::ErrorStatus QvDuct::getGeomExtents(AcDbExtents& extents) const {
    return subGetGeomExtents(extents);
}

Acad::ErrorStatus QvDuct::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                        AcDbIntArray& geomIds) const {
    return subGetGripPoints(gripPoints, osnapModes, geomIds);
}

Acad::ErrorStatus QvDuct::getOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker gsSelectionMark,
                                         const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                                         const AcGeMatrix3d& viewTransform,
                                         AcGePoint3dArray& snapPoints,
                                         AcDbIntArray& geomIds) const {
    return subGetOsnapPoints(osnapMode, gsSelectionMark, pickPoint, lastPoint, viewTransform,
                             snapPoints, geomIds);
}

Acad::ErrorStatus QvDuct::getStretchPoints(AcGePoint3dArray& stretchPoints) const {
    return subGetStretchPoints(stretchPoints);
}

Acad::ErrorStatus QvDuct::intersectWith(const AcDbEntity* other, AcDb::Intersect intersectType,
                                        const AcGePlane& projectionPlane, AcGePoint3dArray& points,
                                        Adesk::GsMarker thisGsMarker,
                                        Adesk::GsMarker otherGsMarker) const {
    return subIntersectWith(other, intersectType, projectionPlane, points, thisGsMarker,
                            otherGsMarker);
}

Acad::ErrorStatus QvDuct::intersectWith(const AcDbEntity* other, AcDb::Intersect intersectType,
                                        AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker,
                                        Adesk::GsMarker otherGsMarker) const {
    return subIntersectWith(other, intersectType, points, thisGsMarker, otherGsMarker);
}

Acad::ErrorStatus QvDuct::moveGripPointsAt(const AcDbIntArray& indices,
                                           const AcGeVector3d& offset) {
    return subMoveGripPointsAt(indices, offset);
}

Acad::ErrorStatus QvDuct::moveStretchPointsAt(const AcDbIntArray& indices,
                                              const AcGeVector3d& offset) {
    return subMoveStretchPointsAt(indices, offset);
}

Acad::ErrorStatus QvDuct::transformBy(const AcGeMatrix3d& transform) {
    return subTransformBy(transform);
}

void QvDuct::list() const {
    subList();
}

// --- curve queries --------------------------------------------------------------------------

Acad::ErrorStatus QvDuct::getStartParam(double& param) const {
    assertReadEnabled();
    param = 0.0;
    return Acad::eOk;
}

// The end parameter is the true length in space, elevation difference included. A riser from z 0
// to z 3 therefore ends at 3, although its plan length is zero.
Acad::ErrorStatus QvDuct::getEndParam(double& param) const {
    assertReadEnabled();
    param = ptStart.distanceTo(ptEnd);
    return Acad::eOk;
}

Acad::ErrorStatus QvDuct::getStartPoint(AcGePoint3d& point) const {
    assertReadEnabled();
    point = ptStart;
    return Acad::eOk;
}

Acad::ErrorStatus QvDuct::getEndPoint(AcGePoint3d& point) const {
    assertReadEnabled();
    point = ptEnd;
    return Acad::eOk;
}

// Steps from the start along the unit direction, so the parameter is a distance. With ends (0,0,0)
// and (3,4,0), parameter 2.5 gives (1.5,2,0). The value is not limited to the duct: 10 gives
// (6,8,0), and a negative value lands before the start.
Acad::ErrorStatus QvDuct::getPointAtParam(double param, AcGePoint3d& point) const {
    assertReadEnabled();
    point = ptStart + (ptEnd - ptStart).normal() * param;
    return Acad::eOk;
}

// Distance and parameter are the same number on this curve, so no conversion is needed here.
Acad::ErrorStatus QvDuct::getPointAtDist(double dist, AcGePoint3d& point) const {
    return getPointAtParam(dist, point);
}

// Projects the point onto the duct's line and returns the signed distance of its foot from the
// start. With ends (0,0,0) and (3,4,0), the point (3,0,0) gives 3 * 0.6 = 1.8. A point whose foot
// lies before the start gives a negative value, and one off the line is accepted as well.
Acad::ErrorStatus QvDuct::getParamAtPoint(const AcGePoint3d& point, double& param) const {
    assertReadEnabled();
    param = (point - ptStart).dotProduct((ptEnd - ptStart).normal());
    return Acad::eOk;
}

Acad::ErrorStatus QvDuct::getDistAtPoint(const AcGePoint3d& point, double& dist) const {
    assertReadEnabled();
    dist = ptStart.distanceTo(point);
    return Acad::eOk;
}

Acad::ErrorStatus QvDuct::getDistAtParam(double param, double& dist) const {
    assertReadEnabled();
    dist = param;
    return Acad::eOk;
}

Acad::ErrorStatus QvDuct::getParamAtDist(double dist, double& param) const {
    assertReadEnabled();
    param = dist;
    return Acad::eOk;
}

Acad::ErrorStatus QvDuct::getFirstDeriv(double, AcGeVector3d& firstDeriv) const {
    assertReadEnabled();
    firstDeriv = ptEnd - ptStart;
    return Acad::eOk;
}

Acad::ErrorStatus QvDuct::getFirstDeriv(const AcGePoint3d&, AcGeVector3d& firstDeriv) const {
    assertReadEnabled();
    firstDeriv = ptEnd - ptStart;
    return Acad::eOk;
}

// A straight segment has a constant direction, so its second derivative is zero at every
// parameter.
Acad::ErrorStatus QvDuct::getSecondDeriv(double, AcGeVector3d& secondDeriv) const {
    assertReadEnabled();
    secondDeriv = AcGeVector3d(0.0, 0.0, 0.0);
    return Acad::eOk;
}

// Drops a perpendicular in space from the given point onto the duct's line. Without extend, a foot
// outside the segment is refused rather than moved to the nearer end, and pointOnCurve stays
// untouched. With ends (0,0,0) and (10,0,0), the point (12,5,0) gives t = 12: eInvalidInput
// without extend, (12,0,0) with it.
Acad::ErrorStatus QvDuct::getClosestPointTo(const AcGePoint3d& givenPoint,
                                            AcGePoint3d& pointOnCurve, bool extend) const {
    assertReadEnabled();
    const AcGeVector3d along = (ptEnd - ptStart).normal();
    const double t = (givenPoint - ptStart).dotProduct(along);
    if (!extend && (t < 0.0 || t > ptStart.distanceTo(ptEnd))) {
        return Acad::eInvalidInput;
    }
    pointOnCurve = ptStart + along * t;
    return Acad::eOk;
}

// Finds the closest point as seen along the normal, then returns the matching point on the real
// duct with its own elevation. With ends (0,0,0) and (10,0,10), normal z and the point (4,3,0),
// the flattened duct is 10 long and t is 4, so the result lies 0.4 of the way along, at (4,0,4).
Acad::ErrorStatus QvDuct::getClosestPointTo(const AcGePoint3d& givenPoint,
                                            const AcGeVector3d& normal, AcGePoint3d& pointOnCurve,
                                            bool extend) const {
    assertReadEnabled();
    const AcGeVector3d n = normal.normal();
    // A zero-length normal gives no direction to look along, so it is refused before the
    // projection uses it.
    if (n.isZeroLength()) {
        return Acad::eInvalidInput;
    }
    // Both ends are moved along the normal into the plane through the given point, so the
    // measuring below takes place in that one plane.
    const AcGePoint3d start = ptStart - n * (ptStart - givenPoint).dotProduct(n);
    const AcGePoint3d end = ptEnd - n * (ptEnd - givenPoint).dotProduct(n);
    const double projectedLength = start.distanceTo(end);
    // This case must leave before the division by projectedLength further down.
    if (projectedLength == 0.0) {
        // Seen along the normal the duct is one point: every point of it is as close.
        pointOnCurve = ptStart;
        return Acad::eOk;
    }
    const double t = (givenPoint - start).dotProduct((end - start).normal());
    if (!extend && (t < 0.0 || t > projectedLength)) {
        return Acad::eInvalidInput;
    }
    // t is measured on the flattened duct, which may be shorter than the real one, so it is turned
    // into a fraction and applied to the full vector between the ends.
    pointOnCurve = ptStart + (ptEnd - ptStart) * (t / projectedLength);
    return Acad::eOk;
}

// The sign of the parameter picks the end that moves: below zero the start, otherwise the end. For
// a duct from (0,0,0) to (10,0,0), 15 moves the end to x = 15, 4 shortens the duct to x = 4, and
// -5 moves the start to x = -5.
Acad::ErrorStatus QvDuct::extend(double newParam) {
    assertWriteEnabled();
    // The target is worked out from the ends as they stand, before either setter changes one of
    // them.
    const AcGePoint3d to = ptStart + (ptEnd - ptStart).normal() * newParam;
    if (newParam < 0.0) {
        setStartPoint(to, false);
    } else {
        setEndPoint(to, false);
    }
    return Acad::eOk;
}

Acad::ErrorStatus QvDuct::extend(bool extendStart, const AcGePoint3d& toPoint) {
    assertWriteEnabled();
    if (extendStart) {
        setStartPoint(toPoint, false);
    } else {
        setEndPoint(toPoint, false);
    }
    return Acad::eOk;
}

// A line lies in many planes, so kLinear is reported and the plane offered is the one through the
// start that is square to the current UCS normal.
Acad::ErrorStatus QvDuct::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
    assertReadEnabled();
    plane.set(ptStart, currentUcsNormal());
    planarity = AcDb::kLinear;
    return Acad::eOk;
}

// --- the class's own operations -------------------------------------------------------------

Acad::ErrorStatus QvDuct::subExplode(AcDbVoidPtrArray&) const {
    assertReadEnabled();
    return Acad::eNotApplicable;
}

Acad::ErrorStatus QvDuct::subGetGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    // addPoint only widens the box, so whatever the caller has already collected in extents is
    // kept.
    extents.addPoint(ptStart);
    if (!isVertical()) {
        extents.addPoint(ptEnd);
    }
    return Acad::eOk;
}

void QvDuct::subList() const {
    assertReadEnabled();
    // The base class is named explicitly: a plain list() would reach this class's override, which
    // calls subList again without end.
    AcDbCurve::list();
    acutPrintf(L"                   Duct ID = %d\n", static_cast<int>(ixDuct));
    acutPrintf(L"                   Starting elevation = %s\n",
               formatReal(ptStart.z, kListingDecimals, true).GetString());
    acutPrintf(L"                   Ending elevation = %s\n",
               formatReal(ptEnd.z, kListingDecimals, true).GetString());
}

// A riser gets all three grips too, and each point carries its real elevation. The snap mode and
// id arrays are left untouched.
Acad::ErrorStatus QvDuct::subGetGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&,
                                           AcDbIntArray&) const {
    assertReadEnabled();
    gripPoints.append(ptStart);
    gripPoints.append(midpoint(ptStart, ptEnd));
    gripPoints.append(ptEnd);
    return Acad::eOk;
}

// Each listed grip applies the offset once, and an unknown index is skipped. The false passed to
// the setters drops the z of the offset: (2,0,5) takes a start at (1,1,3) to (3,1,3).
Acad::ErrorStatus QvDuct::subMoveGripPointsAt(const AcDbIntArray& indices,
                                              const AcGeVector3d& offset) {
    assertWriteEnabled();
    for (int i = 0; i < indices.length(); ++i) {
        switch (indices[i]) {
        case kStartGrip:
            setStartPoint(ptStart + offset, false);
            break;
        case kMiddleGrip:
            setStartPoint(ptStart + offset, false);
            setEndPoint(ptEnd + offset, false);
            break;
        case kEndGrip:
            setEndPoint(ptEnd + offset, false);
            break;
        default:
            break;
        }
    }
    return Acad::eOk;
}

// The order is the contract with subMoveStretchPointsAt: index 0 is the start, index 1 the end.
// The points are given at z 0, so they serve for plan positions only and must not be read as
// elevations.
Acad::ErrorStatus QvDuct::subGetStretchPoints(AcGePoint3dArray& stretchPoints) const {
    assertReadEnabled();
    stretchPoints.append(planOnly(ptStart));
    if (!isVertical()) {
        stretchPoints.append(planOnly(ptEnd));
    }
    return Acad::eOk;
}

Acad::ErrorStatus QvDuct::subMoveStretchPointsAt(const AcDbIntArray& indices,
                                                 const AcGeVector3d& offset) {
    assertWriteEnabled();
    // The shape is tested once, before anything moves, because moving a single end would change
    // the answer. Both ends take the same offset, so a riser stays a riser.
    if (isVertical()) {
        // A riser has one stretch point, which carries both ends.
        if (indices.length() > 0 && indices[0] == 0) {
            setStartPoint(ptStart + offset, false);
            setEndPoint(ptEnd + offset, false);
        }
        return Acad::eOk;
    }
    for (int i = 0; i < indices.length(); ++i) {
        if (indices[i] == 0) {
            setStartPoint(ptStart + offset, false);
        } else if (indices[i] == 1) {
            setEndPoint(ptEnd + offset, false);
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus QvDuct::subTransformBy(const AcGeMatrix3d& transform) {
    assertWriteEnabled();
    // The full point is transformed first, elevation included, and only then are x and y kept. A
    // move by (2,0,3) takes an end at (1,0,5) to (3,0,5).
    setStartPoint(transform * ptStart, false);
    setEndPoint(transform * ptEnd, false);
    return Acad::eOk;
}

Acad::ErrorStatus QvDuct::subGetOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker,
                                            const AcGePoint3d& pickPoint,
                                            const AcGePoint3d& lastPoint, const AcGeMatrix3d&,
                                            AcGePoint3dArray& snapPoints, AcDbIntArray&) const {
    assertReadEnabled();
    auto addEndPoints = [&] {
        snapPoints.append(ptStart);
        // The ends of a riser coincide in plan, so one snap point stands for both.
        if (!isVertical()) {
            snapPoints.append(ptEnd);
        }
    };
    auto addNearest = [&](const AcGePoint3d& to) {
        if (isVertical()) {
            addEndPoints();
            return;
        }
        AcGePoint3d nearest;
        // The search looks along the current UCS normal and does not extend. When the foot falls
        // outside the duct no point is added, yet the snap request itself still returns eOk.
        if (getClosestPointTo(to, currentUcsNormal(), nearest, false) == Acad::eOk) {
            snapPoints.append(nearest);
        }
    };
    switch (osnapMode) {
    case AcDb::kOsModeEnd:
        addEndPoints();
        appendHangerPoints(snapPoints, &arHangerDist, ptStart, ptEnd);
        return Acad::eOk;
    case AcDb::kOsModeMid:
        snapPoints.append(midpoint(ptStart, ptEnd));
        appendHangerPoints(snapPoints, &arHangerDist, ptStart, ptEnd);
        return Acad::eOk;
    case AcDb::kOsModeCen:
        // Centre snapping is offered on risers only; any other duct refuses the mode.
        if (!isVertical()) {
            return Acad::eInvalidInput;
        }
        addEndPoints();
        return Acad::eOk;
    case AcDb::kOsModePerp:
        // Perpendicular snapping measures from the last point entered, while nearest snapping
        // below measures from the cursor's pick point.
        addNearest(lastPoint);
        return Acad::eOk;
    case AcDb::kOsModeNear:
        addNearest(pickPoint);
        return Acad::eOk;
    default:
        return Acad::eInvalidInput;
    }
}

// The other entity intersects a stand-in line of the duct, so the host's own intersection
// rules apply; the roles change, so extending this and extending the argument swap.
namespace {

// The question is put to the other entity, which makes the duct's line the argument. A request to
// extend the duct, kExtendThis, must therefore reach it as kExtendArg. The remaining modes treat
// both sides alike and pass unchanged.
AcDb::Intersect swapExtendRoles(AcDb::Intersect intersectType) {
    switch (intersectType) {
    case AcDb::kExtendThis:
        return AcDb::kExtendArg;
    case AcDb::kExtendArg:
        return AcDb::kExtendThis;
    default:
        return intersectType;
    }
}

// Asks the other entity about a line along the duct; the line lives only for the question.
template <class Ask>
Acad::ErrorStatus intersectAsLine(const AcGePoint3d& start, const AcGePoint3d& end,
                                  const AcDbEntity* other, Ask ask) {
    // This test has to come before ask runs, because the callers' lambdas use other without
    // testing it themselves.
    if (other == nullptr) {
        return Acad::eNullEntityPointer;
    }
    // The line is a local object that is never added to a drawing. The results survive it because
    // they go into the caller's points array.
    AcDbLine line(start, end);
    line.setNormal(currentUcsNormal());
    return ask(line);
}

} // namespace

Acad::ErrorStatus QvDuct::subIntersectWith(const AcDbEntity* other, AcDb::Intersect intersectType,
                                           const AcGePlane& projectionPlane,
                                           AcGePoint3dArray& points, Adesk::GsMarker,
                                           Adesk::GsMarker) const {
    assertReadEnabled();
    return intersectAsLine(ptStart, ptEnd, other, [&](const AcDbLine& line) {
        // The markers are passed as 0 because the caller's values refer to the duct, not to the
        // line that takes its place.
        return other->intersectWith(&line, swapExtendRoles(intersectType), projectionPlane, points,
                                    0, 0);
    });
}

Acad::ErrorStatus QvDuct::subIntersectWith(const AcDbEntity* other, AcDb::Intersect intersectType,
                                           AcGePoint3dArray& points, Adesk::GsMarker,
                                           Adesk::GsMarker) const {
    assertReadEnabled();
    return intersectAsLine(ptStart, ptEnd, other, [&](const AcDbLine& line) {
        return other->intersectWith(&line, swapExtendRoles(intersectType), points, 0, 0);
    });
}
