/*
 * Represents a circular arc by a centre, a unit normal, a unit reference direction in its plane, a
 * radius and two angles, and computes points, nearest points and intersections from them. The
 * constructors bring their input into one stored form: the start lies within one turn and the end
 * lies above it by the sweep, so the end may exceed 2 pi. angleOf and evalPoint convert between
 * points and angles in this frame, and the range test builds on them. Both intersection routines
 * first find candidates on full circles and then drop those outside the arcs.
 */
#include "ge/gecircarc3d.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

} // namespace

double acgeNormalizedAngle(double angle) {
    // fmod keeps the sign of its argument, so a negative remainder is moved up by one turn: -pi/2
    // becomes 3 pi/2.
    angle = std::fmod(angle, kTwoPi);
    return angle < 0.0 ? angle + kTwoPi : angle;
}

AcGeVector3d acgeOcsXAxis(const AcGeVector3d& normal) {
    AcGeVector3d n = normal.normal();
    if (n.isZeroLength()) {
        return {1, 0, 0};
    }
    // Close to the z axis, a cross product with z would be nearly zero and its direction unstable,
    // so y is used there. The normal (0,0,1) gives x axis (1,0,0); the normal (1,0,0) gives
    // (0,1,0).
    constexpr double kArbitraryAxisLimit = 1.0 / 64.0;
    AcGeVector3d axis =
        (std::fabs(n.x) < kArbitraryAxisLimit && std::fabs(n.y) < kArbitraryAxisLimit)
            ? AcGeVector3d(0, 1, 0).crossProduct(n)
            : AcGeVector3d(0, 0, 1).crossProduct(n);
    return axis.normal();
}

AcGeMatrix3d acgePlaneToWorld(const AcGeVector3d& normal) {
    AcGeVector3d n = normal.normal();
    if (n.isZeroLength()) {
        n = {0, 0, 1};
    }
    AcGeVector3d x = acgeOcsXAxis(n);
    // Both factors are unit length and perpendicular, so y needs no normalising. For the normal
    // (0,0,-1), x is (-1,0,0) and y is (0,1,0).
    AcGeVector3d y = n.crossProduct(x);
    return AcGeMatrix3d().setCoordSystem(AcGePoint3d::kOrigin, x, y, n);
}

AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
    : AcGeCircArc3d(center, normal, acgeOcsXAxis(normal), radius, 0.0, kTwoPi) {}

AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& center, const AcGeVector3d& normal,
                             const AcGeVector3d& refVec, double radius, double startAngle,
                             double endAngle)
    : m_center(center), m_radius(std::fabs(radius)) {
    m_normal = normal.isZeroLength() ? AcGeVector3d(0, 0, 1) : normal.normal();
    // Removes the part of refVec along the normal, which requires the unit normal set just above:
    // (1,0,1) with normal (0,0,1) leaves (1,0,0). If nothing is left, refVec was parallel to the
    // normal and the default axis takes over.
    AcGeVector3d ref = refVec - m_normal * refVec.dotProduct(m_normal);
    m_refVec = ref.isZeroLength() ? acgeOcsXAxis(m_normal) : ref.normal();
    double sweep = endAngle - startAngle;
    // Tested before normalising, which would fold a sweep of 3 pi down to pi. Anything from a full
    // turn upwards becomes exactly one turn.
    if (sweep >= kTwoPi - 1e-12) {
        m_startAngle = acgeNormalizedAngle(startAngle);
        m_endAngle = m_startAngle + kTwoPi;
        return;
    }
    m_startAngle = acgeNormalizedAngle(startAngle);
    sweep = acgeNormalizedAngle(sweep);
    // From 3 pi/2 to pi/2 the sweep of -pi normalises to pi, and the arc is stored as 3 pi/2 to 5
    // pi/2. Equal angles give a full circle.
    m_endAngle = m_startAngle + (sweep == 0.0 ? kTwoPi : sweep);
}

AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& start, const AcGePoint3d& middle,
                             const AcGePoint3d& end) {
    AcGeVector3d a = middle - start;
    AcGeVector3d b = end - start;
    AcGeVector3d n = a.crossProduct(b);
    double nn = n.lengthSqrd();
    // The squared cross product is compared with the product of the squared side lengths, so the
    // test follows the angle between the sides rather than the size of large triangles. Coinciding
    // points end here too, before the division by nn.
    if (nn <= 1e-24 * std::max(1.0, a.lengthSqrd() * b.lengthSqrd())) {
        m_radius = 0.0;
        return;
    }
    // Circumcentre of the triangle.
    AcGeVector3d toCenter =
        (n.crossProduct(a) * b.lengthSqrd() + b.crossProduct(n) * a.lengthSqrd()) / (2.0 * nn);
    // For (1,0,0), (0,1,0), (-1,0,0), n is (0,0,2) and toCenter is (-1,0,0), which puts the centre
    // at the origin with radius 1.
    m_center = start + toCenter;
    // This normal makes start, middle, end run counter-clockwise, so the sweep from start to end
    // passes through the middle point.
    m_normal = n.normal();
    m_radius = toCenter.length();
    m_refVec = acgeOcsXAxis(m_normal);
    // angleOf reads the centre, normal and reference direction, so they have to be set before
    // this.
    m_startAngle = angleOf(start);
    double sweep = acgeNormalizedAngle(angleOf(end) - m_startAngle);
    m_endAngle = m_startAngle + (sweep == 0.0 ? kTwoPi : sweep);
}

bool AcGeCircArc3d::isClosed() const {
    // The small margin absorbs rounding, since the sweep is the difference of two stored angles.
    return sweep() >= kTwoPi - 1e-12;
}

AcGePoint3d AcGeCircArc3d::evalPoint(double angle) const {
    // The second in-plane axis, a quarter turn counter-clockwise from the reference direction.
    AcGeVector3d v = m_normal.crossProduct(m_refVec);
    return m_center + m_refVec * (m_radius * std::cos(angle)) + v * (m_radius * std::sin(angle));
}

AcGeVector3d AcGeCircArc3d::tangentAt(double angle) const {
    AcGeVector3d v = m_normal.crossProduct(m_refVec);
    // The radius is left out, so the result has unit length.
    return m_refVec * -std::sin(angle) + v * std::cos(angle);
}

double AcGeCircArc3d::angleOf(const AcGePoint3d& point) const {
    AcGeVector3d d = point - m_center;
    AcGeVector3d v = m_normal.crossProduct(m_refVec);
    double x = d.dotProduct(m_refVec);
    double y = d.dotProduct(v);
    // The centre, or a point straight above it, has no direction; it is given angle 0.
    if (x == 0.0 && y == 0.0) {
        return 0.0;
    }
    return acgeNormalizedAngle(std::atan2(y, x));
}

bool AcGeCircArc3d::isInAngleRange(double angle, const AcGeTol& tol) const {
    if (isClosed()) {
        return true;
    }
    // Turns the distance tolerance into an angle: 0.001 at radius 10 is 0.0001 radians.
    double slack = m_radius > 0.0 ? tol.equalPoint() / m_radius : 0.0;
    // Measuring from the start removes the wrap at 2 pi. On an arc from 3 pi/2 to 5 pi/2, angle 0
    // has offset pi/2, which is within the sweep of pi.
    double offset = acgeNormalizedAngle(angle - m_startAngle);
    // Just below the start counts as the start.
    if (offset > kTwoPi - slack) {
        return true;
    }
    return offset <= sweep() + slack;
}

AcGePoint3d AcGeCircArc3d::closestPointTo(const AcGePoint3d& point, bool extend) const {
    AcGeVector3d d = point - m_center;
    d = d - m_normal * d.dotProduct(m_normal);
    // All points of the circle are equally far from a point on its axis, so the start point is
    // chosen.
    if (d.isZeroLength()) {
        return startPoint();
    }
    double angle = angleOf(point);
    if (extend || isInAngleRange(angle)) {
        return evalPoint(angle);
    }
    AcGePoint3d s = startPoint();
    AcGePoint3d e = endPoint();
    // Beyond the arc's ends the nearest point is one of the two end points; a tie goes to the
    // start.
    return s.distanceTo(point) <= e.distanceTo(point) ? s : e;
}

int AcGeCircArc3d::intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d points[2], bool extendArc,
                                 const AcGeTol& tol) const {
    AcGePoint3d base = line.pointOnLine();
    AcGeVector3d dir = line.evalPoint(1.0) - base;
    if (dir.isZeroLength()) {
        return 0;
    }
    double candidates[2];
    int found = 0;
    double along = dir.dotProduct(m_normal);
    // The tolerance grows with radii above 1, in step with the rounding error of larger
    // coordinates.
    double planeTol = tol.equalPoint() * std::max(1.0, m_radius);
    if (std::fabs(along) > 1e-12 * dir.length()) {
        // The line crosses the arc's plane once.
        double t = (m_center - base).dotProduct(m_normal) / along;
        AcGePoint3d p = base + dir * t;
        if (std::fabs(p.distanceTo(m_center) - m_radius) <= planeTol) {
            candidates[found++] = t;
        }
    } else {
        if (std::fabs((base - m_center).dotProduct(m_normal)) > planeTol) {
            return 0;
        }
        // In the plane: |base + t dir - c|^2 = r^2.
        AcGeVector3d w = base - m_center;
        double a = dir.dotProduct(dir);
        double b = 2.0 * dir.dotProduct(w);
        double c = w.dotProduct(w) - m_radius * m_radius;
        double disc = b * b - 4.0 * a * c;
        // disc / (4a) equals r^2 minus the squared distance from the centre to the line. Dividing
        // touch by 4a leaves 2 * planeTol * r, so a line whose distance from the centre is within
        // about planeTol of the radius counts as tangent and yields one point.
        double touch = 2.0 * planeTol * m_radius * a * 4.0;
        if (disc < -touch) {
            return 0;
        }
        if (disc <= touch) {
            candidates[found++] = -b / (2.0 * a);
        } else {
            double root = std::sqrt(disc);
            // a is positive, so the smaller parameter comes first and the points follow the line's
            // direction.
            candidates[found++] = (-b - root) / (2.0 * a);
            candidates[found++] = (-b + root) / (2.0 * a);
        }
    }
    // Entries of points beyond the returned count are not written.
    int kept = 0;
    for (int i = 0; i < found; ++i) {
        AcGePoint3d p = base + dir * candidates[i];
        if (!line.isInBounds(candidates[i], tol)) {
            continue;
        }
        if (!extendArc && !isInAngleRange(angleOf(p), tol)) {
            continue;
        }
        points[kept++] = p;
    }
    return kept;
}

int AcGeCircArc3d::intersectWith(const AcGeCircArc3d& other, AcGePoint3d points[2], bool extendThis,
                                 bool extendOther, const AcGeTol& tol) const {
    AcGePoint3d found[2];
    int count = 0;
    if (m_normal.isParallelTo(other.m_normal, AcGeTol())) {
        double offset = (other.m_center - m_center).dotProduct(m_normal);
        if (std::fabs(offset) > tol.equalPoint() * std::max(1.0, m_radius)) {
            return 0;
        }
        AcGeVector3d d = other.m_center - m_center;
        double dist = d.length();
        if (dist <= tol.equalPoint()) {
            return 0; // concentric: no single points
        }
        double r1 = m_radius, r2 = other.m_radius;
        double slack = tol.equalPoint() * std::max(1.0, r1 + r2);
        // No contact when the circles lie too far apart or one lies inside the other.
        if (dist > r1 + r2 + slack || dist < std::fabs(r1 - r2) - slack) {
            return 0;
        }
        // The distance from this centre to the common chord. Two circles of radius 5 with centres
        // 6 apart give a = 3 and h = 4, so the points lie 3 along the centre line and 4 to either
        // side.
        double a = (r1 * r1 - r2 * r2 + dist * dist) / (2.0 * dist);
        double h2 = r1 * r1 - a * a;
        AcGeVector3d u = d / dist;
        AcGePoint3d foot = m_center + u * a;
        // Touching circles give one point. Tolerance can make h2 slightly negative, and this
        // branch keeps it away from the square root.
        if (h2 <= slack * r1) {
            found[count++] = foot;
        } else {
            double h = std::sqrt(h2);
            AcGeVector3d v = m_normal.crossProduct(u);
            found[count++] = foot + v * h;
            found[count++] = foot - v * h;
        }
    } else {
        // Different planes: points of this circle on the other's plane that lie on its circle.
        AcGeVector3d lineDir = m_normal.crossProduct(other.m_normal);
        // A point on both planes.
        double d1 = m_normal.dotProduct(m_center.asVector());
        // d1 and d2 are the planes' distances from the origin along their normals. For the planes
        // z = 0 and x = 2, p0 comes out as (2,0,0), which lies on both.
        double d2 = other.m_normal.dotProduct(other.m_center.asVector());
        AcGeVector3d p0 =
            (other.m_normal.crossProduct(lineDir) * d1 + lineDir.crossProduct(m_normal) * d2) /
            lineDir.lengthSqrd();
        AcGeLine3d common(AcGePoint3d(p0.x, p0.y, p0.z), lineDir);
        AcGePoint3d onThis[2];
        // This arc is treated as a full circle here because the loop at the end applies the range
        // tests and the two extend flags.
        int n = intersectWith(common, onThis, true, tol);
        for (int i = 0; i < n; ++i) {
            // The common line already lies in the other plane, so the right distance from the
            // other centre is enough to put the point on that circle.
            if (std::fabs(onThis[i].distanceTo(other.m_center) - other.m_radius) <=
                tol.equalPoint() * std::max(1.0, other.m_radius) * 1e3) {
                found[count++] = onThis[i];
            }
        }
    }
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (!extendThis && !isInAngleRange(angleOf(found[i]), tol)) {
            continue;
        }
        if (!extendOther && !other.isInAngleRange(other.angleOf(found[i]), tol)) {
            continue;
        }
        points[kept++] = found[i];
    }
    return kept;
}

AcGeCircArc3d& AcGeCircArc3d::transformBy(const AcGeMatrix3d& transform) {
    // Both in-plane axes are transformed before any member changes. The angles stay as they are,
    // so the transform must scale the plane evenly; the new radius takes its factor from the
    // reference axis alone. Mirroring x turns u to (-1,0,0) and leaves v at (0,1,0), which gives
    // the normal (0,0,-1).
    AcGeVector3d u = transform * m_refVec;
    AcGeVector3d v = transform * m_normal.crossProduct(m_refVec);
    double scale = u.length();
    m_center = transform * m_center;
    m_radius *= scale;
    // A mirror turns the normal over; the arc keeps its points because the frame turns too.
    m_normal = u.crossProduct(v).normal();
    m_refVec = u.normal();
    return *this;
}
