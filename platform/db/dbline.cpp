/*
 * Implements a straight segment that stores two end points, a thickness and a normal. Length,
 * direction, midpoint and outline are worked out from the end points on each call, so no cached
 * value can go stale after an edit. The curve queries rest on one fact: the parameter is the
 * distance from the start, so parameter and distance convert without change, and getPointAtParam
 * and getParamAtPoint do the work for the others. Snaps and intersections hand the outline from
 * pieces() to shared helpers. Readers assert read access before they use the fields, and changes
 * assert write access before they assign.
 */
#include "db/dbline.h"

#include "db/dbfields.h"
#include "db/dbfiler.h"
#include "db/dbgeom.h"
#include "db/dbinternal.h"
#include "gi/acgi.h"

#include <cmath>

ACRX_DEFINE_MEMBERS(AcDbLine, AcDbCurve, L"LINE")

const DbFieldTable& AcDbLine::fieldTable() {
    using F = DbFieldTable;
    // Built once, on the first call. The entries point to members rather than to one object's
    // values, so the same table serves each line. The numbers are DXF group codes: 10 and 11 for
    // the ends, 39 for the thickness, 210 for the normal.
    static const DbFieldTable table{
        F::subclass(L"AcDbLine"),
        F::real(39, &AcDbLine::m_thickness),
        F::point(10, &AcDbLine::m_start),
        F::point(11, &AcDbLine::m_end),
        F::vector(210, &AcDbLine::m_normal),
    };
    return table;
}

AcDbLine::AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) : m_start(start), m_end(end) {}

AcGePoint3d AcDbLine::startPoint() const {
    assertReadEnabled();
    return m_start;
}
Acad::ErrorStatus AcDbLine::setStartPoint(const AcGePoint3d& point) {
    // Must come before the assignment: undo keeps the fields as they were before the first change.
    assertWriteEnabled();
    m_start = point;
    return Acad::eOk;
}
AcGePoint3d AcDbLine::endPoint() const {
    assertReadEnabled();
    return m_end;
}
Acad::ErrorStatus AcDbLine::setEndPoint(const AcGePoint3d& point) {
    assertWriteEnabled();
    m_end = point;
    return Acad::eOk;
}
double AcDbLine::thickness() const {
    assertReadEnabled();
    return m_thickness;
}
Acad::ErrorStatus AcDbLine::setThickness(double thickness) {
    assertWriteEnabled();
    m_thickness = thickness;
    return Acad::eOk;
}
AcGeVector3d AcDbLine::normal() const {
    assertReadEnabled();
    return m_normal;
}
Acad::ErrorStatus AcDbLine::setNormal(const AcGeVector3d& normal) {
    // Rejected before write access is asserted, so a zero vector, which has no direction, leaves
    // the line untouched. Other lengths are accepted and scaled: (0,0,5) is stored as (0,0,1).
    if (normal.isZeroLength()) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_normal = normal.normal();
    return Acad::eOk;
}

// Makes no access check of its own; the snap and intersection methods assert read access before
// calling it.
std::vector<DbPiece> AcDbLine::pieces() const {
    return {DbPiece::segment(m_start, m_end)};
}

bool AcDbLine::worldDraw(AcGiWorldDraw* mode) {
    assertReadEnabled();
    AcGePoint3d points[2] = {m_start, m_end};
    mode->geometry().polyline(2, points);
    // True tells the host that the world drawing is enough, so it does not ask for a viewport
    // drawing.
    return true;
}

// Grows the caller's box without resetting it, so extents of several entities can be gathered in
// one box.
Acad::ErrorStatus AcDbLine::getGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    extents.addPoint(m_start);
    extents.addPoint(m_end);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::transformBy(const AcGeMatrix3d& transform) {
    assertWriteEnabled();
    m_start.transformBy(transform);
    m_end.transformBy(transform);
    AcGeVector3d n = transform * m_normal;
    // A scaling transform changes the normal's length, so it is made a unit vector again: scaled
    // by 2, (0,0,1) becomes (0,0,2) and is stored as (0,0,1). A transform that flattens it to zero
    // leaves no direction, and world Z takes its place.
    m_normal = n.isZeroLength() ? AcGeVector3d(0, 0, 1) : n.normal();
    return Acad::eOk;
}

// The order of the points is a contract with moveGripPointsAt, which is given these positions as
// indices. The snap mode and id arrays are left as they came.
Acad::ErrorStatus AcDbLine::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&,
                                          AcDbIntArray&) const {
    assertReadEnabled();
    gripPoints.append(m_start);
    gripPoints.append(m_start + (m_end - m_start) * 0.5);
    gripPoints.append(m_end);
    return Acad::eOk;
}

// Grip 0 moves the start, 1 (the middle) the whole line, 2 the end.
Acad::ErrorStatus AcDbLine::moveGripPointsAt(const AcDbIntArray& indices,
                                             const AcGeVector3d& offset) {
    assertWriteEnabled();
    // Flags are gathered first so that each end moves at most once: indices 0 and 1 together still
    // shift the start by a single offset. Indices outside 0 to 2 are ignored.
    bool moveStart = false, moveEnd = false;
    for (int i = 0; i < indices.length(); ++i) {
        moveStart = moveStart || indices[i] == 0 || indices[i] == 1;
        moveEnd = moveEnd || indices[i] == 2 || indices[i] == 1;
    }
    if (moveStart) {
        m_start += offset;
    }
    if (moveEnd) {
        m_end += offset;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getStretchPoints(AcGePoint3dArray& stretchPoints) const {
    assertReadEnabled();
    stretchPoints.append(m_start);
    stretchPoints.append(m_end);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::moveStretchPointsAt(const AcDbIntArray& indices,
                                                const AcGeVector3d& offset) {
    assertWriteEnabled();
    for (int i = 0; i < indices.length(); ++i) {
        // Indices follow getStretchPoints, which has no middle point, so the end is 1 here but 2
        // among the grips.
        if (indices[i] == 0) {
            m_start += offset;
        } else if (indices[i] == 1) {
            m_end += offset;
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker,
                                           const AcGePoint3d& pickPoint,
                                           const AcGePoint3d& lastPoint, const AcGeMatrix3d&,
                                           AcGePoint3dArray& snapPoints, AcDbIntArray&) const {
    assertReadEnabled();
    dbPieceOsnaps(pieces(), osnapMode, pickPoint, lastPoint, snapPoints);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                          AcGePoint3dArray& points, Adesk::GsMarker,
                                          Adesk::GsMarker) const {
    assertReadEnabled();
    // The null stands where the other overload passes its projection plane.
    return dbIntersectWith(this, pieces(), other, type, nullptr, points);
}

Acad::ErrorStatus AcDbLine::intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                          const AcGePlane& projectionPlane,
                                          AcGePoint3dArray& points, Adesk::GsMarker,
                                          Adesk::GsMarker) const {
    assertReadEnabled();
    return dbIntersectWith(this, pieces(), other, type, &projectionPlane, points);
}

Acad::ErrorStatus AcDbLine::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
    assertReadEnabled();
    AcGeVector3d along = m_end - m_start;
    // Without a direction the cross products below would vanish, so the stored normal defines the
    // plane through the point.
    if (along.isZeroLength()) {
        plane = AcGePlane(m_start, m_normal);
        planarity = AcDb::kLinear;
        return Acad::eOk;
    }
    // A line lies in many planes: the one holding its normal's direction across it.
    AcGeVector3d across = m_normal.crossProduct(along);
    // The normal runs along the line, as for a vertical line with normal (0,0,1), so any
    // perpendicular will do.
    if (across.isZeroLength()) {
        across = along.perpVector();
    }
    // Gives the part of the stored normal that is square to the line. For along (2,0,0) and normal
    // (0,0,1), across is (0,2,0) and the product (0,0,4), which becomes (0,0,1).
    plane = AcGePlane(m_start, along.crossProduct(across).normal());
    planarity = AcDb::kLinear;
    return Acad::eOk;
}

void AcDbLine::list() const {
    assertReadEnabled();
    dbListEntityHeader(this, L"LINE");
    dbListPoint(L"from point,", m_start);
    dbListPoint(L"to point,", m_end);
    AcGeVector3d d = m_end - m_start;
    double angle = std::atan2(d.y, d.x) * 57.29577951308232;
    // atan2 answers from -180 to 180 degrees; the listing counts from 0 upwards, so a line
    // pointing down the Y axis shows 270, not -90.
    if (angle < 0.0) {
        angle += 360.0;
    }
    dbListPrintf(L"%20ls%10.4f,  Angle in XY Plane = %6.0f\n", L"Length = ", d.length(), angle);
    dbListPrintf(L"%20ls%10.4f,  Delta Y = %10.4f,  Delta Z = %10.4f\n", L"Delta X = ", d.x, d.y,
                 d.z);
}

Acad::ErrorStatus AcDbLine::getStartParam(double& param) const {
    assertReadEnabled();
    param = 0.0;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getEndParam(double& param) const {
    assertReadEnabled();
    param = m_start.distanceTo(m_end);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getStartPoint(AcGePoint3d& point) const {
    assertReadEnabled();
    point = m_start;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getEndPoint(AcGePoint3d& point) const {
    assertReadEnabled();
    point = m_end;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getPointAtParam(double param, AcGePoint3d& point) const {
    assertReadEnabled();
    double length = m_start.distanceTo(m_end);
    // The tolerance lets a parameter through that rounding has pushed just past an end. It is not
    // clamped, so the resulting point may lie that little bit outside the segment.
    if (param < -AcGeContext::gTol.equalPoint() ||
        param > length + AcGeContext::gTol.equalPoint()) {
        return Acad::eInvalidInput;
    }
    // On a line from (0,0,0) to (10,0,0), parameter 2.5 gives the fraction 0.25 and the point
    // (2.5,0,0). A zero length would divide by zero, so it answers the start.
    point = length > 0.0 ? m_start + (m_end - m_start) * (param / length) : m_start;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getParamAtPoint(const AcGePoint3d& point, double& param) const {
    assertReadEnabled();
    AcGeLineSeg3d segment(m_start, m_end);
    if (!segment.isOn(point, AcGeTol())) {
        AcGeTol loose;
        // Rounding error grows with the size of the coordinates, so a second try allows more on
        // long lines: 1e-8 up to length 1, and 0.01 at length 1,000,000.
        loose.setEqualPoint(1e-8 * std::max(1.0, segment.length()));
        if (!segment.isOn(point, loose)) {
            return Acad::eInvalidInput;
        }
    }
    param = m_start.distanceTo(point);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getDistAtParam(double param, double& dist) const {
    AcGePoint3d point;
    // Called for its range and access checks; the point is dropped. On failure dist keeps the
    // caller's value.
    Acad::ErrorStatus es = getPointAtParam(param, point);
    if (es == Acad::eOk) {
        dist = param;
    }
    return es;
}
Acad::ErrorStatus AcDbLine::getParamAtDist(double dist, double& param) const {
    AcGePoint3d point;
    Acad::ErrorStatus es = getPointAtParam(dist, point);
    if (es == Acad::eOk) {
        param = dist;
    }
    return es;
}
Acad::ErrorStatus AcDbLine::getDistAtPoint(const AcGePoint3d& point, double& dist) const {
    return getParamAtPoint(point, dist);
}
Acad::ErrorStatus AcDbLine::getPointAtDist(double dist, AcGePoint3d& point) const {
    return getPointAtParam(dist, point);
}
Acad::ErrorStatus AcDbLine::getFirstDeriv(double, AcGeVector3d& firstDeriv) const {
    assertReadEnabled();
    // A unit vector, because the parameter advances by one for each unit of length. The parameter
    // is not looked at, so its range is not checked.
    firstDeriv = (m_end - m_start).normal();
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getSecondDeriv(double, AcGeVector3d& secondDeriv) const {
    assertReadEnabled();
    secondDeriv = AcGeVector3d();
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getClosestPointTo(const AcGePoint3d& givenPoint,
                                              AcGePoint3d& pointOnCurve, bool extend) const {
    assertReadEnabled();
    if (extend) {
        // For a line from (0,0,0) to (10,0,0) and the point (15,3,0), the unbounded line answers
        // (15,0,0) and the segment below answers (10,0,0).
        pointOnCurve = AcGeLine3d(m_start, m_end).closestPointTo(givenPoint);
    } else {
        pointOnCurve = AcGeLineSeg3d(m_start, m_end).closestPointTo(givenPoint);
    }
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::extend(bool extendStart, const AcGePoint3d& toPoint) {
    assertWriteEnabled();
    AcGeLine3d line(m_start, m_end);
    // The new end must lie on the unbounded line, so the direction cannot bend. Moving the start
    // also moves parameter 0: extending (0,0,0)-(10,0,0) back to (-5,0,0) puts the old start at
    // parameter 5.
    if (!line.isOn(toPoint, AcGeTol())) {
        return Acad::eInvalidInput;
    }
    (extendStart ? m_start : m_end) = toPoint;
    return Acad::eOk;
}

// Supplies the filing overrides declared in the class, which have no bodies above. A new stored
// member needs an entry in fieldTable to be filed with the rest.
QV_DB_TABLE_FILING(AcDbLine, AcDbCurve)
