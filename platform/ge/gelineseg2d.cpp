/*
 * A 2D segment is held as its two end points, and its direction is derived when needed. Parameters
 * run from 0 at the start to 1 at the end. Projection, parallelism and intersection rest on dot
 * and cross products of the end point differences.
 */
#include "ge/gelineseg2d.h"

#include <cmath>

AcGeLineSeg2d& AcGeLineSeg2d::set(const AcGePoint2d& start, const AcGePoint2d& end) {
    m_start = start;
    m_end = end;
    return *this;
}

AcGePoint2d AcGeLineSeg2d::midPoint() const {
    return {(m_start.x + m_end.x) * 0.5, (m_start.y + m_end.y) * 0.5};
}

namespace {
// Zero for parallel vectors; for unit vectors it is the sine of the angle from a to b.
double cross(const AcGeVector2d& a, const AcGeVector2d& b) {
    return a.x * b.y - a.y * b.x;
}
} // namespace

AcGePoint2d AcGeLineSeg2d::closestPointTo(const AcGePoint2d& p) const {
    AcGeVector2d d = m_end - m_start;
    double lengthSqrd = d.dotProduct(d);
    if (lengthSqrd == 0.0) {
        return m_start;
    }
    // Clamping sends points beyond an end to that end: on (0,0)-(4,0), p = (6,3) gives t = 24 / 16
    // = 1.5, cut to 1, hence (4,0).
    double t = (p - m_start).dotProduct(d) / lengthSqrd;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return evalPoint(t);
}

bool AcGeLineSeg2d::isOn(const AcGePoint2d& p, const AcGeTol& tol) const {
    return distanceTo(p) <= tol.equalPoint();
}

bool AcGeLineSeg2d::isParallelTo(const AcGeLineSeg2d& other, const AcGeTol& tol) const {
    AcGeVector2d a = direction();
    AcGeVector2d b = other.direction();
    if (a.length() == 0.0 || b.length() == 0.0) {
        return false;
    }
    // Opposite directions count as parallel too, because the sign is dropped.
    return std::fabs(cross(a, b)) <= tol.equalVector();
}

bool AcGeLineSeg2d::intersectWith(const AcGeLineSeg2d& other, AcGePoint2d& result,
                                  const AcGeTol& tol) const {
    AcGeVector2d d1 = m_end - m_start;
    AcGeVector2d d2 = other.m_end - other.m_start;
    // The length tests must stay beside the parallel test: isParallelTo() answers false for a
    // zero-length segment, which would let a zero denominator through.
    if (d1.length() <= tol.equalPoint() || d2.length() <= tol.equalPoint() ||
        isParallelTo(other, tol)) {
        return false;
    }
    double denominator = cross(d1, d2);
    AcGeVector2d w = other.m_start - m_start;
    // Crossing start + s * d1 = other start + t * d2 with d2 removes t, and with d1 removes s. For
    // (0,0)-(4,0) and (1,-1)-(1,3) the denominator is 16, s = 4 / 16 = 0.25 and the result is
    // (1,0).
    double s = cross(w, d2) / denominator;
    double t = cross(w, d1) / denominator;
    double slack1 = tol.equalPoint() / d1.length();
    double slack2 = tol.equalPoint() / d2.length();
    if (s < -slack1 || s > 1.0 + slack1 || t < -slack2 || t > 1.0 + slack2) {
        return false;
    }
    result = evalPoint(s);
    return true;
}
