/*
 * Stores an arc as centre, unit normal, radius and two angles in radians, and turns them into an
 * AcGeCircArc3d through geometry() when points, sweep or length are needed. The stored end angle
 * may be smaller than the start, and geometry() lifts it, so the sweep must be taken from there
 * and not by subtracting the members. Reshaping runs backwards, from points to angles, measured on
 * a circle with the new centre and normal; those must therefore be known before the angles. The
 * curve parameter is the angle itself, and distance along the arc is angle times radius.
 */
#include "db/dbarc.h"

#include "db/dbfields.h"
#include "db/dbgeom.h"
#include "db/dbinternal.h"
#include "gi/acgi.h"

#include <cmath>

ACRX_DEFINE_MEMBERS(AcDbArc, AcDbCurve, L"ARC")

namespace {
constexpr double kTwoPi = 6.283185307179586;
} // namespace

const DbFieldTable& AcDbArc::fieldTable() {
    using F = DbFieldTable;
    // The circle's fields stand under the AcDbCircle marker and only the two angles under AcDbArc,
    // as a DXF arc is laid out. Moving an entry across a marker would file it under the other
    // class.
    static const DbFieldTable table{
        F::subclass(L"AcDbCircle"),           F::real(39, &AcDbArc::m_thickness),
        F::ocsPoint(10, &AcDbArc::m_center),  F::real(40, &AcDbArc::m_radius),
        F::vector(210, &AcDbArc::m_normal),   F::subclass(L"AcDbArc"),
        F::angle(50, &AcDbArc::m_startAngle), F::angle(51, &AcDbArc::m_endAngle),
    };
    return table;
}
QV_DB_TABLE_FILING(AcDbArc, AcDbCurve)
QV_DB_PIECE_QUERIES(AcDbArc)

AcDbArc::AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle)
    : AcDbArc(center, AcGeVector3d(0, 0, 1), radius, startAngle, endAngle) {}

// A constructor has no status to return, so it mends input that the setters refuse: a radius of -2
// becomes 2, and a zero normal becomes +z.
AcDbArc::AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius,
                 double startAngle, double endAngle)
    : m_center(center), m_radius(std::fabs(radius)), m_startAngle(acgeNormalizedAngle(startAngle)),
      m_endAngle(acgeNormalizedAngle(endAngle)),
      m_normal(normal.isZeroLength() ? AcGeVector3d(0, 0, 1) : normal.normal()) {}

AcGeCircArc3d AcDbArc::geometry() const {
    double end = m_endAngle;
    // The arc runs counter-clockwise from start to end, so the end must be the larger angle. Start
    // 270 and end 90 degrees give an end of 450 and a sweep of 180. Equal angles give a full
    // circle, because the test is <= and adds one whole turn.
    while (end <= m_startAngle) {
        end += kTwoPi;
    }
    // Angles are counted from an axis that depends on the normal alone, so the same angles with
    // another normal describe a differently turned arc.
    return AcGeCircArc3d(m_center, m_normal, acgeOcsXAxis(m_normal), m_radius, m_startAngle, end);
}

void AcDbArc::setFromGeometry(const AcGeCircArc3d& arc) {
    m_center = arc.center();
    m_radius = arc.radius();
    m_normal = arc.normal();
    // The given arc may count its angles from another axis, so they are not copied but measured
    // again from its end points on a circle with this normal. The caller must already have write
    // access.
    AcGeCircArc3d frame(m_center, m_normal, m_radius);
    m_startAngle = frame.angleOf(arc.startPoint());
    m_endAngle = frame.angleOf(arc.endPoint());
}

AcGePoint3d AcDbArc::center() const {
    assertReadEnabled();
    return m_center;
}
Acad::ErrorStatus AcDbArc::setCenter(const AcGePoint3d& center) {
    assertWriteEnabled();
    m_center = center;
    return Acad::eOk;
}
double AcDbArc::radius() const {
    assertReadEnabled();
    return m_radius;
}
Acad::ErrorStatus AcDbArc::setRadius(double radius) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    // getParamAtDist divides by the radius.
    if (!(radius > 0.0)) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_radius = radius;
    return Acad::eOk;
}
double AcDbArc::startAngle() const {
    assertReadEnabled();
    return m_startAngle;
}
Acad::ErrorStatus AcDbArc::setStartAngle(double angle) {
    assertWriteEnabled();
    // The end stays where it is, so the sweep changes. On an arc from 0 to 90 degrees, a start of
    // 180 leaves an arc running on to 450, a sweep of 270.
    m_startAngle = acgeNormalizedAngle(angle);
    return Acad::eOk;
}
double AcDbArc::endAngle() const {
    assertReadEnabled();
    return m_endAngle;
}
Acad::ErrorStatus AcDbArc::setEndAngle(double angle) {
    assertWriteEnabled();
    m_endAngle = acgeNormalizedAngle(angle);
    return Acad::eOk;
}
AcGeVector3d AcDbArc::normal() const {
    assertReadEnabled();
    return m_normal;
}
Acad::ErrorStatus AcDbArc::setNormal(const AcGeVector3d& normal) {
    if (normal.isZeroLength()) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    // Centre and angles keep their numbers, but the angles are now counted in the new plane, so
    // the end points move.
    m_normal = normal.normal();
    return Acad::eOk;
}
double AcDbArc::thickness() const {
    assertReadEnabled();
    return m_thickness;
}
Acad::ErrorStatus AcDbArc::setThickness(double thickness) {
    assertWriteEnabled();
    m_thickness = thickness;
    return Acad::eOk;
}
double AcDbArc::totalAngle() const {
    assertReadEnabled();
    // Subtracting the members would fail for an arc across angle 0: from 350 to 10 degrees that
    // gives -340, while the lifted end gives 20.
    return geometry().sweep();
}
double AcDbArc::length() const {
    assertReadEnabled();
    return geometry().length();
}
// The area between the arc and its chord.
Acad::ErrorStatus AcDbArc::getArea(double& area) const {
    assertReadEnabled();
    double sweep = geometry().sweep();
    // Sector minus triangle. For radius 2 and a half turn this is 0.5 * 4 * pi = 6.283, half the
    // disc. Beyond a half turn the sine is negative, so the triangle is added, and a full turn
    // gives the whole disc.
    area = 0.5 * m_radius * m_radius * (sweep - std::sin(sweep));
    return Acad::eOk;
}

std::vector<DbPiece> AcDbArc::pieces() const {
    return {DbPiece::circular(geometry())};
}

bool AcDbArc::worldDraw(AcGiWorldDraw* mode) {
    assertReadEnabled();
    AcGeCircArc3d arc = geometry();
    // The start is passed as a direction from the centre, not as a point, and the sweep is counted
    // from it about the normal.
    mode->geometry().circularArc(m_center, m_radius, m_normal, arc.startPoint() - m_center,
                                 arc.sweep());
    return true;
}

Acad::ErrorStatus AcDbArc::getGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    AcGeCircArc3d arc = geometry();
    extents.addPoint(arc.startPoint());
    extents.addPoint(arc.endPoint());
    // Where the arc turns in x, y or z: the points whose tangent is across that axis.
    for (int axis = 0; axis < 3; ++axis) {
        AcGeVector3d e(axis == 0, axis == 1, axis == 2);
        // Takes the part of the axis that lies in the arc's plane; the circle reaches furthest
        // along the axis in that direction and its opposite.
        AcGeVector3d inPlane = e - m_normal * e.dotProduct(m_normal);
        // The axis is parallel to the normal, so the arc is flat in that direction and its end
        // points already give the extent.
        if (inPlane.isZeroLength()) {
            continue;
        }
        for (double sign : {1.0, -1.0}) {
            AcGePoint3d p = m_center + inPlane.normal() * (sign * m_radius);
            // A turning point counts only if the arc reaches it. For radius 1 about the origin
            // from 0 to 90 degrees, (-1, 0) and (0, -1) are left out, and the box runs from 0 to 1
            // in x and y.
            if (arc.isInAngleRange(arc.angleOf(p))) {
                extents.addPoint(p);
            }
        }
    }
    return Acad::eOk;
}

// A mirror reverses the way round: the images of the end and start become start and end.
Acad::ErrorStatus AcDbArc::transformBy(const AcGeMatrix3d& transform) {
    // Uneven scaling would turn the arc into an ellipse, which these fields cannot hold. It is
    // refused before anything changes.
    if (!transform.isUniScaledOrtho()) {
        return Acad::eCannotScaleNonUniformly;
    }
    assertWriteEnabled();
    // The end points must be computed before m_center is moved, since geometry() reads the
    // members.
    AcGeCircArc3d arc = geometry();
    AcGePoint3d start = transform * arc.startPoint();
    AcGePoint3d end = transform * arc.endPoint();
    m_center.transformBy(transform);
    // Measuring from the moved centre to the moved start picks up the scale: radius 2 scaled by 3
    // gives 6.
    m_radius = m_center.distanceTo(start);
    AcGeVector3d n = transform * m_normal;
    m_normal = n.isZeroLength() ? AcGeVector3d(0, 0, 1) : n.normal();
    // Mirroring x to -x takes an arc from 0 to 90 degrees to images at 180 and 90. Without the
    // swap it would run from 180 round to 90, a sweep of 270 instead of 90.
    if (transform.det() < 0.0) {
        std::swap(start, end);
    }
    AcGeCircArc3d frame(m_center, m_normal, m_radius);
    m_startAngle = frame.angleOf(start);
    m_endAngle = frame.angleOf(end);
    return Acad::eOk;
}

// Start, middle, end, centre.
Acad::ErrorStatus AcDbArc::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&,
                                         AcDbIntArray&) const {
    assertReadEnabled();
    AcGeCircArc3d arc = geometry();
    // The order fixes the grip numbers 0 to 3 that moveGripPointsAt tests for.
    gripPoints.append(arc.startPoint());
    gripPoints.append(arc.midPoint());
    gripPoints.append(arc.endPoint());
    gripPoints.append(m_center);
    return Acad::eOk;
}

// The centre moves the arc; a moved start, middle or end point gives the arc through the
// three points.
Acad::ErrorStatus AcDbArc::moveGripPointsAt(const AcDbIntArray& indices,
                                            const AcGeVector3d& offset) {
    assertWriteEnabled();
    AcGeCircArc3d arc = geometry();
    AcGePoint3d points[3] = {arc.startPoint(), arc.midPoint(), arc.endPoint()};
    bool reshaped = false;
    for (int i = 0; i < indices.length(); ++i) {
        // The centre grip wins over the others: the whole arc moves once and the method returns,
        // dropping any end or middle points shifted so far, which exist only in the local array.
        if (indices[i] == 3) {
            m_center += offset;
            return Acad::eOk;
        }
        if (indices[i] >= 0 && indices[i] <= 2) {
            points[indices[i]] += offset;
            reshaped = true;
        }
    }
    if (reshaped) {
        AcGeCircArc3d through(points[0], points[1], points[2]);
        // Three points in a line or on top of each other give no circle. The arc is still
        // unchanged at this point.
        if (!through.isValid()) {
            return Acad::eInvalidInput;
        }
        if (through.normal().dotProduct(m_normal) < 0.0) {
            // Keep the arc's own normal: run the other way from the same points.
            through = AcGeCircArc3d(points[2], points[1], points[0]);
            AcGeCircArc3d flipped(through.center(), -through.normal(), through.radius());
            m_center = through.center();
            m_radius = through.radius();
            m_normal = -through.normal();
            m_startAngle = flipped.angleOf(points[0]);
            m_endAngle = flipped.angleOf(points[2]);
            return Acad::eOk;
        }
        setFromGeometry(through);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getStretchPoints(AcGePoint3dArray& stretchPoints) const {
    assertReadEnabled();
    AcGeCircArc3d arc = geometry();
    stretchPoints.append(arc.startPoint());
    stretchPoints.append(arc.endPoint());
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::moveStretchPointsAt(const AcDbIntArray& indices,
                                               const AcGeVector3d& offset) {
    AcDbIntArray grips;
    for (int i = 0; i < indices.length(); ++i) {
        // Stretch points have no middle, so index 1, the end, must become grip 2. Any index other
        // than 0 is taken as the end.
        grips.append(indices[i] == 0 ? 0 : 2);
    }
    return moveGripPointsAt(grips, offset);
}

bool AcDbArc::isPlanar() const {
    return true;
}
Acad::ErrorStatus AcDbArc::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
    assertReadEnabled();
    // The centre lies in the arc's plane, so with the normal it fixes the plane without computing
    // a point on the arc.
    plane = AcGePlane(m_center, m_normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

void AcDbArc::list() const {
    assertReadEnabled();
    dbListEntityHeader(this, L"ARC");
    dbListPoint(L"center point,", m_center);
    dbListPrintf(L"%20ls%10.4f\n", L"radius", m_radius);
    // Angles are stored in radians and printed in whole degrees. The end is the stored one, not
    // the lifted one, so an arc from 270 to 90 lists 90.
    dbListPrintf(L"%20ls%10.0f\n", L"start angle", m_startAngle * 57.29577951308232);
    dbListPrintf(L"%20ls%10.0f\n", L"end angle", m_endAngle * 57.29577951308232);
    dbListPrintf(L"%20ls%10.4f\n", L"length", geometry().length());
}

Acad::ErrorStatus AcDbArc::getStartParam(double& param) const {
    assertReadEnabled();
    param = m_startAngle;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getEndParam(double& param) const {
    assertReadEnabled();
    // The lifted end keeps the end parameter above the start parameter: 270 to 90 degrees gives
    // 4.712 to 7.854.
    param = geometry().endAng();
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getStartPoint(AcGePoint3d& point) const {
    assertReadEnabled();
    point = geometry().startPoint();
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getEndPoint(AcGePoint3d& point) const {
    assertReadEnabled();
    point = geometry().endPoint();
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getPointAtParam(double param, AcGePoint3d& point) const {
    assertReadEnabled();
    AcGeCircArc3d arc = geometry();
    // The small margin lets through an end parameter that carries rounding. Parameters are not
    // wrapped: on an arc from 4.712 to 7.854, 1.571 is refused although 7.854 names the same
    // point.
    if (param < arc.startAng() - 1e-12 || param > arc.endAng() + 1e-12) {
        return Acad::eInvalidInput;
    }
    point = arc.evalPoint(param);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getParamAtPoint(const AcGePoint3d& point, double& param) const {
    assertReadEnabled();
    AcGeCircArc3d arc = geometry();
    double angle = arc.angleOf(point);
    // An angle can be found for a point off the circle too, so the point on the arc at that angle
    // must also lie close to the given one. The allowed gap grows with the radius: 1e-8 up to
    // radius 1, 1e-5 at radius 1000.
    if (!arc.isInAngleRange(angle, AcGeTol()) ||
        arc.evalPoint(angle).distanceTo(point) > 1e-8 * std::max(1.0, m_radius)) {
        return Acad::eInvalidInput;
    }
    // Brings the angle into the arc's own range. On an arc from 270 to 90 degrees, a point at 45
    // degrees goes from 0.785 to 7.069.
    param = angle < arc.startAng() ? angle + kTwoPi : angle;
    // A point a hair before the start passes the tolerant range test but has just had a full turn
    // added. With start 0.5 and end 1, an angle just under 0.5 becomes about 6.783, and the nearer
    // end brings it back to 0.5.
    if (param > arc.endAng()) {
        param = point.distanceTo(arc.startPoint()) < point.distanceTo(arc.endPoint())
                    ? arc.startAng()
                    : arc.endAng();
    }
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getDistAtParam(double param, double& dist) const {
    AcGePoint3d point;
    // The point is not used; the call checks read access and the parameter's range. If it fails,
    // dist is left untouched.
    Acad::ErrorStatus es = getPointAtParam(param, point);
    if (es == Acad::eOk) {
        dist = (param - m_startAngle) * m_radius;
    }
    return es;
}
Acad::ErrorStatus AcDbArc::getParamAtDist(double dist, double& param) const {
    assertReadEnabled();
    if (dist < 0.0 || dist > geometry().length() * (1 + 1e-12)) {
        return Acad::eInvalidInput;
    }
    // The inverse of getDistAtParam: with start 1 and radius 4, a distance of 2 gives 1.5, and 1.5
    // gives 2 again.
    param = m_startAngle + dist / m_radius;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getDistAtPoint(const AcGePoint3d& point, double& dist) const {
    double param = 0.0;
    Acad::ErrorStatus es = getParamAtPoint(point, param);
    // Only a point on the arc gets a distance; otherwise the status of getParamAtPoint is returned
    // and dist is not written.
    return es == Acad::eOk ? getDistAtParam(param, dist) : es;
}
Acad::ErrorStatus AcDbArc::getPointAtDist(double dist, AcGePoint3d& point) const {
    double param = 0.0;
    Acad::ErrorStatus es = getParamAtDist(dist, param);
    return es == Acad::eOk ? getPointAtParam(param, point) : es;
}
Acad::ErrorStatus AcDbArc::getClosestPointTo(const AcGePoint3d& givenPoint,
                                             AcGePoint3d& pointOnCurve, bool extend) const {
    assertReadEnabled();
    // The given point may lie off the arc, whereas getParamAtPoint refuses such a point. Callers
    // wanting the parameter of a nearby point can come here first.
    pointOnCurve = geometry().closestPointTo(givenPoint, extend);
    return Acad::eOk;
}
