// Stands in for the host geometry library's circular arc in 3D (AcGeCircArc3d) and the plane
// coordinate system of an entity (the arbitrary-axis rule of its normal), with the
// intersections and closest points the entities need.
#pragma once

#include "ge/gelinear3d.h"
#include "ge/gemat3d.h"
#include "ge/gepnt.h"

// The x axis of the coordinate system an entity with this normal is drawn in (the host's
// arbitrary-axis rule), and the matrix from that system to world coordinates.
AcGeVector3d acgeOcsXAxis(const AcGeVector3d& normal);
AcGeMatrix3d acgePlaneToWorld(const AcGeVector3d& normal);
// The angle brought into [0, 2 pi).
double acgeNormalizedAngle(double angle);

class AcGeCircArc3d {
public:
    // A full unit circle about the origin in the XY plane.
    AcGeCircArc3d() = default;
    // A full circle.
    AcGeCircArc3d(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);
    // An arc from startAngle to endAngle, counter-clockwise about normal, angles measured from
    // refVec (which is projected into the plane).
    AcGeCircArc3d(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& refVec,
                  double radius, double startAngle, double endAngle);
    // The arc through three points; a circle of radius 0 when they are collinear (isValid).
    AcGeCircArc3d(const AcGePoint3d& start, const AcGePoint3d& middle, const AcGePoint3d& end);

    bool isValid() const { return m_radius > 0.0; }
    AcGePoint3d center() const { return m_center; }
    AcGeVector3d normal() const { return m_normal; }
    AcGeVector3d refVec() const { return m_refVec; }
    double radius() const { return m_radius; }
    double startAng() const { return m_startAngle; }
    double endAng() const { return m_endAngle; }
    bool isClosed() const;
    // The sweep, in (0, 2 pi].
    double sweep() const { return m_endAngle - m_startAngle; }
    double length() const { return m_radius * sweep(); }
    AcGePoint3d startPoint() const { return evalPoint(m_startAngle); }
    AcGePoint3d endPoint() const { return evalPoint(m_endAngle); }
    AcGePoint3d midPoint() const { return evalPoint(0.5 * (m_startAngle + m_endAngle)); }
    // The point at that angle from refVec.
    AcGePoint3d evalPoint(double angle) const;
    // The tangent direction (counter-clockwise) at that angle.
    AcGeVector3d tangentAt(double angle) const;
    // The angle of a point's projection into the arc's plane, in [0, 2 pi).
    double angleOf(const AcGePoint3d& point) const;
    // Whether the angle (of a point) lies on the arc; the full circle holds every angle.
    bool isInAngleRange(double angle, const AcGeTol& tol = AcGeContext::gTol) const;
    // The nearest point of the arc (of the whole circle when extend).
    AcGePoint3d closestPointTo(const AcGePoint3d& point, bool extend = false) const;

    // Common points with a line (within the bounds of both unless extended), in line order.
    int intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d points[2], bool extendArc = false,
                      const AcGeTol& tol = AcGeContext::gTol) const;
    int intersectWith(const AcGeCircArc3d& other, AcGePoint3d points[2], bool extendThis = false,
                      bool extendOther = false, const AcGeTol& tol = AcGeContext::gTol) const;

    AcGeCircArc3d& transformBy(const AcGeMatrix3d& transform);

private:
    AcGePoint3d m_center;
    AcGeVector3d m_normal{0, 0, 1};
    AcGeVector3d m_refVec{1, 0, 0};
    double m_radius = 1.0;
    double m_startAngle = 0.0;
    double m_endAngle = 6.283185307179586;
};
