/*
 * A plane is an origin, two axes and a unit normal derived from them or given. Both set()
 * functions keep these members consistent, and the constructors with arguments and transformBy()
 * go through them. Distances and projections are dot products with the normal and rely on its unit
 * length. Intersection with a line is left to the line, which knows its own bounds.
 */
#include "ge/geplane.h"

#include "ge/gelinear3d.h"
#include "ge/gemat3d.h"

#include <cmath>

// Constants of other files may not be built yet while these are, hence the literals.

const AcGePlane AcGePlane::kXYPlane(AcGePoint3d(0, 0, 0), AcGeVector3d(1, 0, 0),
                                    AcGeVector3d(0, 1, 0));
// The axes are taken in cyclic order, so the normals come out as +X here and +Y for the ZX plane.
const AcGePlane AcGePlane::kYZPlane(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 1, 0),
                                    AcGeVector3d(0, 0, 1));
const AcGePlane AcGePlane::kZXPlane(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1),
                                    AcGeVector3d(1, 0, 0));

AcGePlane::AcGePlane() = default;

AcGePlane::AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& normal) {
    set(origin, normal);
}

AcGePlane::AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& uAxis,
                     const AcGeVector3d& vAxis) {
    set(origin, uAxis, vAxis);
}

// The middle argument is the origin, and the normal follows (p1 - origin) x (p2 - origin), so
// exchanging p1 and p2 turns the plane over.
AcGePlane::AcGePlane(const AcGePoint3d& p1, const AcGePoint3d& origin, const AcGePoint3d& p2) {
    set(origin, p1 - origin, p2 - origin);
}

AcGePlane& AcGePlane::set(const AcGePoint3d& origin, const AcGeVector3d& normal) {
    m_origin = origin;
    m_normal = normal.normal();
    m_uAxis = m_normal.perpVector();
    // Normal cross u makes u, v and normal a right-handed system.
    m_vAxis = m_normal.crossProduct(m_uAxis).normal();
    return *this;
}

AcGePlane& AcGePlane::set(const AcGePoint3d& origin, const AcGeVector3d& uAxis,
                          const AcGeVector3d& vAxis) {
    m_origin = origin;
    // The axes are stored as given, without being made unit length or perpendicular; only the
    // normal is normalized.
    m_uAxis = uAxis;
    m_vAxis = vAxis;
    m_normal = uAxis.crossProduct(vAxis).normal();
    return *this;
}

void AcGePlane::getCoordSystem(AcGePoint3d& origin, AcGeVector3d& uAxis,
                               AcGeVector3d& vAxis) const {
    origin = m_origin;
    uAxis = m_uAxis;
    vAxis = m_vAxis;
}

double AcGePlane::signedDistanceTo(const AcGePoint3d& p) const {
    return m_normal.dotProduct(p - m_origin);
}

double AcGePlane::distanceTo(const AcGePoint3d& p) const {
    return std::fabs(signedDistanceTo(p));
}

bool AcGePlane::isOn(const AcGePoint3d& p, const AcGeTol& tol) const {
    return distanceTo(p) <= tol.equalPoint();
}

AcGePoint3d AcGePlane::closestPointTo(const AcGePoint3d& p) const {
    // Going back along the normal by the signed distance works from either side: for the XY plane,
    // (1,2,5) becomes (1,2,0).
    return p - m_normal * signedDistanceTo(p);
}

bool AcGePlane::isParallelTo(const AcGeLinearEnt3d& line, const AcGeTol& tol) const {
    // The dot product of two unit vectors is here the sine of the angle between line and plane, so
    // it is near 0 for a parallel line.
    return std::fabs(m_normal.dotProduct(line.direction())) <= tol.equalVector();
}

bool AcGePlane::intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d& result,
                              const AcGeTol& tol) const {
    return line.intersectWith(*this, result, tol);
}

bool AcGePlane::intersectWith(const AcGePlane& other, AcGeLine3d& result,
                              const AcGeTol& tol) const {
    // The cross product of the unit normals runs along the shared line, and its length is the sine
    // of the angle between the planes.
    AcGeVector3d direction = m_normal.crossProduct(other.m_normal);
    if (direction.length() <= tol.equalVector()) {
        return false;
    }
    // The point of the line closest to the origin solves n1.p = d1, n2.p = d2, dir.p = 0.
    double d1 = m_normal.dotProduct(m_origin.asVector());
    double d2 = other.m_normal.dotProduct(other.m_origin.asVector());
    // For z = 2 and x = 3 the direction is (0,1,0), the two terms are (0,0,2) and (3,0,0), and p
    // is (3,0,2).
    AcGeVector3d p =
        (other.m_normal.crossProduct(direction) * d1 + direction.crossProduct(m_normal) * d2) /
        direction.lengthSqrd();
    result.set(AcGePoint3d(p.x, p.y, p.z), direction.normal());
    return true;
}

// The normal is recomputed from the mapped axes rather than mapped itself, which keeps it
// perpendicular to the plane under uneven scaling. Mirroring in the XY plane thus leaves that
// plane's normal at +Z.
AcGePlane& AcGePlane::transformBy(const AcGeMatrix3d& m) {
    AcGePoint3d origin = m * m_origin;
    AcGeVector3d u = m * m_uAxis;
    AcGeVector3d v = m * m_vAxis;
    return set(origin, u, v);
}
