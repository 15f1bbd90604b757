// Stands in for the host's extents box: the smallest axis-aligned box around what was added.
// A new box is empty (its minimum above its maximum) until a point is added.
#pragma once

#include "ge/gemat3d.h"
#include "ge/gepnt.h"

#include <algorithm>
#include <limits>

class AcDbExtents {
public:
    AcDbExtents() = default;
    AcDbExtents(const AcGePoint3d& minPoint, const AcGePoint3d& maxPoint)
        : m_min(minPoint), m_max(maxPoint) {}

    AcGePoint3d minPoint() const { return m_min; }
    AcGePoint3d maxPoint() const { return m_max; }
    bool isEmpty() const { return m_min.x > m_max.x; }

    void addPoint(const AcGePoint3d& point) {
        m_min.set(std::min(m_min.x, point.x), std::min(m_min.y, point.y),
                  std::min(m_min.z, point.z));
        m_max.set(std::max(m_max.x, point.x), std::max(m_max.y, point.y),
                  std::max(m_max.z, point.z));
    }
    void addExt(const AcDbExtents& other) {
        if (!other.isEmpty()) {
            addPoint(other.m_min);
            addPoint(other.m_max);
        }
    }
    // The box around the transformed corners (a rotated box grows to stay axis-aligned).
    void transformBy(const AcGeMatrix3d& transform) {
        if (isEmpty()) {
            return;
        }
        AcDbExtents result;
        for (int corner = 0; corner < 8; ++corner) {
            AcGePoint3d p((corner & 1) ? m_max.x : m_min.x, (corner & 2) ? m_max.y : m_min.y,
                          (corner & 4) ? m_max.z : m_min.z);
            result.addPoint(transform * p);
        }
        *this = result;
    }

private:
    static constexpr double kHuge = std::numeric_limits<double>::max();
    AcGePoint3d m_min{kHuge, kHuge, kHuge};
    AcGePoint3d m_max{-kHuge, -kHuge, -kHuge};
};
