// Stands in for the host geometry library's straight 3D lines: the unbounded line, the ray
// and the segment, with their intersections and closest points.
#pragma once

#include "ge/gepnt.h"

class AcGePlane;
class AcGeMatrix3d;

class AcGeLinearEnt3d {
public:
    virtual ~AcGeLinearEnt3d() = default;

    AcGePoint3d pointOnLine() const { return m_point; }
    // A unit vector; for a segment it points from the start to the end point.
    AcGeVector3d direction() const { return m_direction.normal(); }
    AcGePoint3d evalPoint(double param) const { return m_point + m_direction * param; }
    // The parameter of the foot of p on the unbounded line (0 at pointOnLine, 1 one
    // direction length further).
    double paramOf(const AcGePoint3d& p) const;
    // Parameters outside the bounds do not belong to the entity.
    virtual bool isInBounds(double param, const AcGeTol& tol = AcGeContext::gTol) const = 0;

    bool isOn(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isParallelTo(const AcGeLinearEnt3d& other, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isColinearTo(const AcGeLinearEnt3d& other, const AcGeTol& tol = AcGeContext::gTol) const;
    AcGePoint3d closestPointTo(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const;
    double distanceTo(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const;
    // The one point both entities share, within their bounds; false for parallel, skew or
    // missing lines.
    bool intersectWith(const AcGeLinearEnt3d& other, AcGePoint3d& result,
                       const AcGeTol& tol = AcGeContext::gTol) const;
    bool intersectWith(const AcGePlane& plane, AcGePoint3d& result,
                       const AcGeTol& tol = AcGeContext::gTol) const;
    bool isDegenerate(const AcGeTol& tol = AcGeContext::gTol) const {
        return m_direction.length() <= tol.equalPoint();
    }

protected:
    AcGeLinearEnt3d() = default;
    AcGeLinearEnt3d(const AcGePoint3d& point, const AcGeVector3d& direction)
        : m_point(point), m_direction(direction) {}
    AcGePoint3d m_point;
    AcGeVector3d m_direction = AcGeVector3d(1.0, 0.0, 0.0);
};

class AcGeLine3d : public AcGeLinearEnt3d {
public:
    // The world X axis.
    AcGeLine3d() = default;
    AcGeLine3d(const AcGePoint3d& point, const AcGeVector3d& direction)
        : AcGeLinearEnt3d(point, direction) {}
    AcGeLine3d(const AcGePoint3d& p1, const AcGePoint3d& p2) : AcGeLinearEnt3d(p1, p2 - p1) {}
    AcGeLine3d& set(const AcGePoint3d& point, const AcGeVector3d& direction);
    AcGeLine3d& set(const AcGePoint3d& p1, const AcGePoint3d& p2);
    bool isInBounds(double, const AcGeTol& = AcGeContext::gTol) const override { return true; }
    AcGeLine3d& transformBy(const AcGeMatrix3d& m);

    static const AcGeLine3d kXAxis;
    static const AcGeLine3d kYAxis;
    static const AcGeLine3d kZAxis;
};

class AcGeRay3d : public AcGeLinearEnt3d {
public:
    AcGeRay3d() = default;
    AcGeRay3d(const AcGePoint3d& start, const AcGeVector3d& direction)
        : AcGeLinearEnt3d(start, direction) {}
    AcGeRay3d(const AcGePoint3d& start, const AcGePoint3d& through)
        : AcGeLinearEnt3d(start, through - start) {}
    AcGePoint3d startPoint() const { return m_point; }
    bool isInBounds(double param, const AcGeTol& tol = AcGeContext::gTol) const override;
    AcGeRay3d& transformBy(const AcGeMatrix3d& m);
};

class AcGeLineSeg3d : public AcGeLinearEnt3d {
public:
    AcGeLineSeg3d() : AcGeLinearEnt3d(AcGePoint3d(0, 0, 0), AcGeVector3d(1, 0, 0)) {}
    AcGeLineSeg3d(const AcGePoint3d& start, const AcGePoint3d& end)
        : AcGeLinearEnt3d(start, end - start) {}
    AcGeLineSeg3d& set(const AcGePoint3d& start, const AcGePoint3d& end);
    AcGePoint3d startPoint() const { return m_point; }
    AcGePoint3d endPoint() const { return m_point + m_direction; }
    AcGePoint3d midPoint() const { return m_point + m_direction * 0.5; }
    double length() const { return m_direction.length(); }
    bool isInBounds(double param, const AcGeTol& tol = AcGeContext::gTol) const override;
    AcGeLineSeg3d& transformBy(const AcGeMatrix3d& m);
};
