// The point type of the solid modeller library that the companion module's fitting
// operations take in their work arrays: three doubles, convertible to and from the host's
// point.
#pragma once

#include "ge/gepnt.h"

namespace AModeler {

struct Point3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Point3d() = default;
    Point3d(double px, double py, double pz) : x(px), y(py), z(pz) {}
    explicit Point3d(const AcGePoint3d& p) : x(p.x), y(p.y), z(p.z) {}
    AcGePoint3d toAcGe() const { return AcGePoint3d(x, y, z); }
    bool operator==(const Point3d& other) const = default;
};

} // namespace AModeler
