/*
 * Straight 3D entities share one representation, a base point plus a direction whose length is
 * kept, so a position is point + direction * parameter. The queries in AcGeLinearEnt3d work on the
 * unbounded line first, then ask the virtual isInBounds() whether the parameter belongs to the
 * concrete entity. Lines accept all parameters, rays those from 0 on, segments those from 0 to 1,
 * the last two with a small slack. Both intersectWith() overloads write the result only when they
 * return true.
 */
#include "ge/gelinear3d.h"

#include "ge/gemat3d.h"
#include "ge/geplane.h"

#include <cmath>

// Constants of other files may not be built yet while these are, hence the literals.

const AcGeLine3d AcGeLine3d::kXAxis(AcGePoint3d(0, 0, 0), AcGeVector3d(1, 0, 0));
const AcGeLine3d AcGeLine3d::kYAxis(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 1, 0));
const AcGeLine3d AcGeLine3d::kZAxis(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1));

// Projects p onto the direction and divides by the squared length, so the answer counts direction
// lengths, not distance. From point (1,0,0) with direction (4,0,0), p = (3,7,0) gives 8 / 16 =
// 0.5. A zero direction answers 0, which evalPoint() turns back into the base point.
double AcGeLinearEnt3d::paramOf(const AcGePoint3d& p) const {
    double lengthSqrd = m_direction.lengthSqrd();
    if (lengthSqrd == 0.0) {
        return 0.0;
    }
    return m_direction.dotProduct(p - m_point) / lengthSqrd;
}

bool AcGeLinearEnt3d::isOn(const AcGePoint3d& p, const AcGeTol& tol) const {
    double t = paramOf(p);
    return isInBounds(t, tol) && evalPoint(t).distanceTo(p) <= tol.equalPoint();
}

bool AcGeLinearEnt3d::isParallelTo(const AcGeLinearEnt3d& other, const AcGeTol& tol) const {
    return m_direction.isParallelTo(other.m_direction, tol);
}

// Bounds play no part here: two separate segments on one infinite line are colinear. Once the
// directions are parallel, testing a single point of the other entity is enough.
bool AcGeLinearEnt3d::isColinearTo(const AcGeLinearEnt3d& other, const AcGeTol& tol) const {
    if (!isParallelTo(other, tol)) {
        return false;
    }
    double t = paramOf(other.m_point);
    return evalPoint(t).distanceTo(other.m_point) <= tol.equalPoint();
}

AcGePoint3d AcGeLinearEnt3d::closestPointTo(const AcGePoint3d& p, const AcGeTol& tol) const {
    double t = paramOf(p);
    // A parameter inside the slack is kept as it is, so the answer may lie up to the point
    // tolerance beyond an end.
    if (!isInBounds(t, tol)) {
        // The nearer bound: 0 for rays and segments below their start, 1 past a segment end.
        t = t < 0.0 ? 0.0 : 1.0;
    }
    return evalPoint(t);
}

double AcGeLinearEnt3d::distanceTo(const AcGePoint3d& p, const AcGeTol& tol) const {
    return closestPointTo(p, tol).distanceTo(p);
}

bool AcGeLinearEnt3d::intersectWith(const AcGeLinearEnt3d& other, AcGePoint3d& result,
                                    const AcGeTol& tol) const {
    if (isDegenerate(tol) || other.isDegenerate(tol) || isParallelTo(other, tol)) {
        return false;
    }
    // Closest points of the two unbounded lines; they meet when those coincide.
    AcGeVector3d d1 = m_direction;
    AcGeVector3d d2 = other.m_direction;
    AcGeVector3d w = m_point - other.m_point;
    // With the X axis (direction 1,0,0) and a segment from (3,-2,0) along (0,4,0), w is (-3,2,0),
    // a = 1, b = 0, c = 16, d = -3, e = 8; that gives s = 48 / 16 = 3 and t = 8 / 16 = 0.5, both
    // at (3,0,0).
    double a = d1.dotProduct(d1);
    double b = d1.dotProduct(d2);
    double c = d2.dotProduct(d2);
    double d = d1.dotProduct(w);
    double e = d2.dotProduct(w);
    double denominator = a * c - b * b;
    if (denominator == 0.0) {
        return false;
    }
    double s = (b * e - c * d) / denominator;
    double t = (a * e - b * d) / denominator;
    AcGePoint3d p1 = evalPoint(s);
    AcGePoint3d p2 = other.evalPoint(t);
    // The allowed gap grows with the distance from the origin, since rounding errors grow with the
    // coordinates.
    if (p1.distanceTo(p2) > tol.equalPoint() * std::max(1.0, p1.asVector().length())) {
        return false;
    }
    if (!isInBounds(s, tol) || !other.isInBounds(t, tol)) {
        return false;
    }
    result = p1;
    return true;
}

bool AcGeLinearEnt3d::intersectWith(const AcGePlane& plane, AcGePoint3d& result,
                                    const AcGeTol& tol) const {
    AcGeVector3d n = plane.normal();
    double along = n.dotProduct(m_direction);
    // The plane normal has unit length, so dividing along by the direction length would give the
    // sine of the angle between line and plane. Scaling the tolerance instead avoids that division
    // and also rejects a zero direction.
    if (n.isZeroLength(tol) || std::fabs(along) <= tol.equalVector() * m_direction.length()) {
        return false;
    }
    double t = n.dotProduct(plane.pointOnPlane() - m_point) / along;
    if (!isInBounds(t, tol)) {
        return false;
    }
    result = evalPoint(t);
    return true;
}

AcGeLine3d& AcGeLine3d::set(const AcGePoint3d& point, const AcGeVector3d& direction) {
    m_point = point;
    m_direction = direction;
    return *this;
}

// Parameter 0 falls on p1 and parameter 1 on p2.
AcGeLine3d& AcGeLine3d::set(const AcGePoint3d& p1, const AcGePoint3d& p2) {
    return set(p1, p2 - p1);
}

AcGeLine3d& AcGeLine3d::transformBy(const AcGeMatrix3d& m) {
    m_point.transformBy(m);
    m_direction.transformBy(m);
    return *this;
}

namespace {
// A bound in parameter space allows the point tolerance measured along the entity.
double paramTolerance(const AcGeVector3d& direction, const AcGeTol& tol) {
    // A tolerance of 0.001 on a direction of length 10 becomes 0.0001 in parameter units.
    double length = direction.length();
    return length > 0.0 ? tol.equalPoint() / length : 0.0;
}
} // namespace

bool AcGeRay3d::isInBounds(double param, const AcGeTol& tol) const {
    return param >= -paramTolerance(m_direction, tol);
}

AcGeRay3d& AcGeRay3d::transformBy(const AcGeMatrix3d& m) {
    m_point.transformBy(m);
    m_direction.transformBy(m);
    return *this;
}

AcGeLineSeg3d& AcGeLineSeg3d::set(const AcGePoint3d& start, const AcGePoint3d& end) {
    m_point = start;
    m_direction = end - start;
    return *this;
}

bool AcGeLineSeg3d::isInBounds(double param, const AcGeTol& tol) const {
    double slack = paramTolerance(m_direction, tol);
    return param >= -slack && param <= 1.0 + slack;
}

// Both ends are mapped as points and the direction is rebuilt from them, so the end point stays
// exact even under a projective matrix, where mapping the direction as a vector would miss it.
AcGeLineSeg3d& AcGeLineSeg3d::transformBy(const AcGeMatrix3d& m) {
    AcGePoint3d start = m * startPoint();
    AcGePoint3d end = m * endPoint();
    return set(start, end);
}
