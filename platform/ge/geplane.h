// Stands in for the host geometry library's infinite plane.
#pragma once

#include "ge/gepnt.h"

class AcGeLinearEnt3d;

class AcGePlane {
public:
    // The world XY plane.
    AcGePlane();
    AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& normal);
    AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& uAxis, const AcGeVector3d& vAxis);
    // The plane through three points; collinear points give no plane (normal() is zero).
    AcGePlane(const AcGePoint3d& p1, const AcGePoint3d& origin, const AcGePoint3d& p2);

    static const AcGePlane kXYPlane;
    static const AcGePlane kYZPlane;
    static const AcGePlane kZXPlane;

    AcGePoint3d pointOnPlane() const { return m_origin; }
    AcGePoint3d origin() const { return m_origin; }
    AcGeVector3d normal() const { return m_normal; }
    void getCoordSystem(AcGePoint3d& origin, AcGeVector3d& uAxis, AcGeVector3d& vAxis) const;
    AcGePlane& set(const AcGePoint3d& origin, const AcGeVector3d& normal);
    AcGePlane& set(const AcGePoint3d& origin, const AcGeVector3d& uAxis, const AcGeVector3d& vAxis);

    // Signed: positive on the side the normal points to.
    double signedDistanceTo(const AcGePoint3d& p) const;
    double distanceTo(const AcGePoint3d& p) const;
    bool isOn(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const;
    AcGePoint3d closestPointTo(const AcGePoint3d& p) const;
    bool isParallelTo(const AcGeLinearEnt3d& line, const AcGeTol& tol = AcGeContext::gTol) const;
    // False when the line is parallel to the plane or its bounds stop short of it.
    bool intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d& result,
                       const AcGeTol& tol = AcGeContext::gTol) const;
    // The line shared by two planes; false for parallel planes.
    bool intersectWith(const AcGePlane& other, class AcGeLine3d& result,
                       const AcGeTol& tol = AcGeContext::gTol) const;
    AcGePlane& transformBy(const class AcGeMatrix3d& m);

private:
    AcGePoint3d m_origin;
    AcGeVector3d m_uAxis = AcGeVector3d(1.0, 0.0, 0.0);
    AcGeVector3d m_vAxis = AcGeVector3d(0.0, 1.0, 0.0);
    AcGeVector3d m_normal = AcGeVector3d(0.0, 0.0, 1.0);
};
