/*
 * Keeps a circle as a centre, a radius and a unit normal, and answers geometric queries from those
 * fields alone. Queries that need points on the curve build a temporary AcGeCircArc3d from the
 * three fields, so no cached geometry has to be refreshed after a change. Curve parameters are
 * angles in radians from 0 to 2 pi, and distance along the curve is the parameter times the
 * radius. Setters that can refuse a value do so before asking for write access, so a refused call
 * leaves the object untouched.
 */
#include "db/dbcircle.h"

#include "db/dbfields.h"
#include "db/dbgeom.h"
#include "db/dbinternal.h"
#include "gi/acgi.h"

#include <cmath>

ACRX_DEFINE_MEMBERS(AcDbCircle, AcDbCurve, L"CIRCLE")

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
} // namespace

const DbFieldTable& AcDbCircle::fieldTable() {
    using F = DbFieldTable;
    // Built on the first call and shared by all circles. The centre goes through ocsPoint, while
    // the rest of this code uses m_center directly, with no conversion by the normal.
    static const DbFieldTable table{
        F::subclass(L"AcDbCircle"),
        F::real(39, &AcDbCircle::m_thickness),
        F::ocsPoint(10, &AcDbCircle::m_center),
        F::real(40, &AcDbCircle::m_radius),
        F::vector(210, &AcDbCircle::m_normal),
    };
    return table;
}
QV_DB_TABLE_FILING(AcDbCircle, AcDbCurve)
QV_DB_PIECE_QUERIES(AcDbCircle)

AcDbCircle::AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
    : m_center(center), m_radius(std::fabs(radius)),
      m_normal(normal.isZeroLength() ? AcGeVector3d(0, 0, 1) : normal.normal()) {}

AcGePoint3d AcDbCircle::center() const {
    assertReadEnabled();
    return m_center;
}
Acad::ErrorStatus AcDbCircle::setCenter(const AcGePoint3d& center) {
    assertWriteEnabled();
    m_center = center;
    return Acad::eOk;
}
double AcDbCircle::radius() const {
    assertReadEnabled();
    return m_radius;
}
Acad::ErrorStatus AcDbCircle::setRadius(double radius) {
    // Written as a negated test so that NaN is refused along with zero and negative values.
    if (!(radius > 0.0)) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_radius = radius;
    return Acad::eOk;
}
AcGeVector3d AcDbCircle::normal() const {
    assertReadEnabled();
    return m_normal;
}
Acad::ErrorStatus AcDbCircle::setNormal(const AcGeVector3d& normal) {
    if (normal.isZeroLength()) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    // Stored at unit length, which the grip projection in moveGripPointsAt relies on.
    m_normal = normal.normal();
    return Acad::eOk;
}
double AcDbCircle::thickness() const {
    assertReadEnabled();
    return m_thickness;
}
Acad::ErrorStatus AcDbCircle::setThickness(double thickness) {
    assertWriteEnabled();
    m_thickness = thickness;
    return Acad::eOk;
}
double AcDbCircle::circumference() const {
    assertReadEnabled();
    return kTwoPi * m_radius;
}
Acad::ErrorStatus AcDbCircle::getArea(double& area) const {
    assertReadEnabled();
    // Half of 2 pi times r squared is pi r squared: a radius of 2 gives about 12.566.
    area = 0.5 * kTwoPi * m_radius * m_radius;
    return Acad::eOk;
}

std::vector<DbPiece> AcDbCircle::pieces() const {
    return {DbPiece::circular(AcGeCircArc3d(m_center, m_normal, m_radius))};
}

bool AcDbCircle::worldDraw(AcGiWorldDraw* mode) {
    assertReadEnabled();
    mode->geometry().circle(m_center, m_radius, m_normal);
    return true;
}

Acad::ErrorStatus AcDbCircle::getGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    // Per axis the circle reaches r * sqrt(1 - n_axis^2) either side of its centre.
    AcGeVector3d n = m_normal.normal();
    // With radius 5 and normal (0.6, 0, 0.8) the reach is (4, 5, 3). The clamp to zero matters
    // when rounding puts a component a hair above 1, where the square root would otherwise give
    // NaN.
    AcGeVector3d reach(m_radius * std::sqrt(std::max(0.0, 1 - n.x * n.x)),
                       m_radius * std::sqrt(std::max(0.0, 1 - n.y * n.y)),
                       m_radius * std::sqrt(std::max(0.0, 1 - n.z * n.z)));
    extents.addPoint(m_center - reach);
    extents.addPoint(m_center + reach);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::transformBy(const AcGeMatrix3d& transform) {
    // Uneven scaling would turn the circle into an ellipse, which a single radius cannot hold.
    if (!transform.isUniScaledOrtho()) {
        return Acad::eCannotScaleNonUniformly;
    }
    assertWriteEnabled();
    // The axis must come from the old normal, so this runs before m_normal is replaced. Its length
    // after the transform is the scale factor: a uniform scale of 2 takes a radius of 3 to 6.
    AcGeVector3d x = transform * acgeOcsXAxis(m_normal);
    m_radius *= x.length();
    m_center.transformBy(transform);
    AcGeVector3d n = transform * m_normal;
    m_normal = n.isZeroLength() ? AcGeVector3d(0, 0, 1) : n.normal();
    return Acad::eOk;
}

// The centre, then the quadrants at 0, 90, 180 and 270 degrees.
Acad::ErrorStatus AcDbCircle::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&,
                                            AcDbIntArray&) const {
    assertReadEnabled();
    gripPoints.append(m_center);
    AcGeCircArc3d circle(m_center, m_normal, m_radius);
    // The order fixes the grip indices that moveGripPointsAt decodes: 0 is the centre and 1 to 4
    // are the quadrants.
    for (int q = 0; q < 4; ++q) {
        gripPoints.append(circle.evalPoint(q * kHalfPi));
    }
    return Acad::eOk;
}

// The centre grip moves the circle; a quadrant grip sets the radius to its new distance.
Acad::ErrorStatus AcDbCircle::moveGripPointsAt(const AcDbIntArray& indices,
                                               const AcGeVector3d& offset) {
    assertWriteEnabled();
    // The centre is looked for first across the whole list, so indices {2, 0} move the circle and
    // do not resize it.
    for (int i = 0; i < indices.length(); ++i) {
        if (indices[i] == 0) {
            m_center += offset;
            return Acad::eOk;
        }
    }
    for (int i = 0; i < indices.length(); ++i) {
        if (indices[i] >= 1 && indices[i] <= 4) {
            AcGeCircArc3d circle(m_center, m_normal, m_radius);
            AcGeVector3d moved = circle.evalPoint((indices[i] - 1) * kHalfPi) + offset - m_center;
            // Drops the part of the drag along the normal, so only movement in the circle's plane
            // counts. For radius 5 and normal (0, 0, 1), dragging grip 1 by (2, 0, 3) gives (7, 0,
            // 3), then (7, 0, 0), so the radius becomes 7.
            moved = moved - m_normal * moved.dotProduct(m_normal);
            // A quadrant dropped on the centre keeps the old radius, as zero is not a valid one.
            if (!moved.isZeroLength()) {
                m_radius = moved.length();
            }
            // Only the first quadrant index in the list takes effect.
            break;
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getStretchPoints(AcGePoint3dArray& stretchPoints) const {
    assertReadEnabled();
    stretchPoints.append(m_center);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::moveStretchPointsAt(const AcDbIntArray& indices,
                                                  const AcGeVector3d& offset) {
    assertWriteEnabled();
    // The centre is the only stretch point, so any index moves the whole circle; an empty list
    // changes nothing and still succeeds.
    if (indices.length() > 0) {
        m_center += offset;
    }
    return Acad::eOk;
}

bool AcDbCircle::isPlanar() const {
    return true;
}
Acad::ErrorStatus AcDbCircle::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
    assertReadEnabled();
    plane = AcGePlane(m_center, m_normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

void AcDbCircle::list() const {
    assertReadEnabled();
    dbListEntityHeader(this, L"CIRCLE");
    dbListPoint(L"center point,", m_center);
    dbListPrintf(L"%20ls%10.4f\n", L"radius", m_radius);
    dbListPrintf(L"%20ls%10.4f\n", L"circumference", kTwoPi * m_radius);
    dbListPrintf(L"%20ls%10.4f\n", L"area", 0.5 * kTwoPi * m_radius * m_radius);
}

Acad::ErrorStatus AcDbCircle::getStartParam(double& param) const {
    param = 0.0;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::getEndParam(double& param) const {
    param = kTwoPi;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::getStartPoint(AcGePoint3d& point) const {
    return getPointAtParam(0.0, point);
}
Acad::ErrorStatus AcDbCircle::getEndPoint(AcGePoint3d& point) const {
    // Evaluated at 0 and not at 2 pi, so the end point equals the start point exactly, with no
    // rounding difference.
    return getPointAtParam(0.0, point);
}
Acad::ErrorStatus AcDbCircle::getPointAtParam(double param, AcGePoint3d& point) const {
    assertReadEnabled();
    point = AcGeCircArc3d(m_center, m_normal, m_radius).evalPoint(param);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::getParamAtPoint(const AcGePoint3d& point, double& param) const {
    assertReadEnabled();
    AcGeCircArc3d circle(m_center, m_normal, m_radius);
    // The tolerance grows with the radius but never falls below 1e-8: at radius 1000 a point may
    // lie 1e-5 off the curve.
    if (circle.closestPointTo(point).distanceTo(point) > 1e-8 * std::max(1.0, m_radius)) {
        return Acad::eInvalidInput;
    }
    param = circle.angleOf(point);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::getDistAtParam(double param, double& dist) const {
    assertReadEnabled();
    // The slack at the upper end lets through a full turn that picked up a rounding error; below
    // zero there is none.
    if (param < 0.0 || param > kTwoPi + 1e-12) {
        return Acad::eInvalidInput;
    }
    dist = param * m_radius;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::getParamAtDist(double dist, double& param) const {
    assertReadEnabled();
    // The slack here is relative to the circumference, so it scales with the circle. For radius 2,
    // a distance of pi gives a parameter of pi / 2.
    if (dist < 0.0 || dist > kTwoPi * m_radius * (1 + 1e-12)) {
        return Acad::eInvalidInput;
    }
    param = dist / m_radius;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::getDistAtPoint(const AcGePoint3d& point, double& dist) const {
    double param = 0.0;
    Acad::ErrorStatus es = getParamAtPoint(point, param);
    // On failure the caller's dist keeps its old value.
    if (es == Acad::eOk) {
        dist = param * m_radius;
    }
    return es;
}
Acad::ErrorStatus AcDbCircle::getPointAtDist(double dist, AcGePoint3d& point) const {
    double param = 0.0;
    Acad::ErrorStatus es = getParamAtDist(dist, param);
    return es == Acad::eOk ? getPointAtParam(param, point) : es;
}
Acad::ErrorStatus AcDbCircle::getClosestPointTo(const AcGePoint3d& givenPoint,
                                                AcGePoint3d& pointOnCurve, bool) const {
    assertReadEnabled();
    // The unnamed flag is ignored: a closed curve has no ends to extend.
    pointOnCurve = AcGeCircArc3d(m_center, m_normal, m_radius).closestPointTo(givenPoint);
    return Acad::eOk;
}
