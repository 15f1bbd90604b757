// Stands in for the host geometry library's 2D line segment.
#pragma once

#include "ge/gepnt.h"

class AcGeLineSeg2d {
public:
    AcGeLineSeg2d() : m_end(1.0, 0.0) {}
    AcGeLineSeg2d(const AcGePoint2d& start, const AcGePoint2d& end) : m_start(start), m_end(end) {}
    AcGeLineSeg2d& set(const AcGePoint2d& start, const AcGePoint2d& end);

    AcGePoint2d startPoint() const { return m_start; }
    AcGePoint2d endPoint() const { return m_end; }
    AcGePoint2d midPoint() const;
    AcGeVector2d direction() const { return (m_end - m_start).normal(); }
    double length() const { return m_start.distanceTo(m_end); }
    AcGePoint2d evalPoint(double param) const { return m_start + (m_end - m_start) * param; }

    bool isOn(const AcGePoint2d& p, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isParallelTo(const AcGeLineSeg2d& other, const AcGeTol& tol = AcGeContext::gTol) const;
    AcGePoint2d closestPointTo(const AcGePoint2d& p) const;
    double distanceTo(const AcGePoint2d& p) const { return closestPointTo(p).distanceTo(p); }
    // The one point both segments share; false for parallel (also overlapping) segments
    // and for segments that miss each other.
    bool intersectWith(const AcGeLineSeg2d& other, AcGePoint2d& result,
                       const AcGeTol& tol = AcGeContext::gTol) const;

private:
    AcGePoint2d m_start;
    AcGePoint2d m_end;
};
