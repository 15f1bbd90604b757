// Stands in for the host geometry library's scale factors along the three axes.
#pragma once

#include "ge/gemat3d.h"

class AcGeScale3d {
public:
    AcGeScale3d() = default;
    explicit AcGeScale3d(double factor) : sx(factor), sy(factor), sz(factor) {}
    AcGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}
    double operator[](int i) const { return i == 0 ? sx : (i == 1 ? sy : sz); }
    bool isEqualTo(const AcGeScale3d& other, double tol = 1e-12) const {
        return std::fabs(sx - other.sx) <= tol && std::fabs(sy - other.sy) <= tol &&
               std::fabs(sz - other.sz) <= tol;
    }
    // The matrix scaling about the origin.
    AcGeMatrix3d matrix() const {
        AcGeMatrix3d m;
        m(0, 0) = sx;
        m(1, 1) = sy;
        m(2, 2) = sz;
        return m;
    }
    double sx = 1.0;
    double sy = 1.0;
    double sz = 1.0;
};
