/*
 * Defines the shared tolerance, the constant axes and origins, and the vector operations that need
 * trigonometry or a length test. Zero-length input gives a zero vector, a zero angle or false,
 * never a division by zero. The 3D parallel and perpendicular tests first scale both vectors
 * through normal, so direction counts and size does not.
 */
#include "ge/gepnt.h"

#include <algorithm>

AcGeTol AcGeContext::gTol;

const AcGeVector2d AcGeVector2d::kXAxis(1.0, 0.0);
const AcGeVector2d AcGeVector2d::kYAxis(0.0, 1.0);
const AcGeVector3d AcGeVector3d::kIdentity(0.0, 0.0, 0.0);
const AcGeVector3d AcGeVector3d::kXAxis(1.0, 0.0, 0.0);
const AcGeVector3d AcGeVector3d::kYAxis(0.0, 1.0, 0.0);
const AcGeVector3d AcGeVector3d::kZAxis(0.0, 0.0, 1.0);
const AcGePoint2d AcGePoint2d::kOrigin(0.0, 0.0);
const AcGePoint3d AcGePoint3d::kOrigin(0.0, 0.0, 0.0);

double AcGeVector2d::angle() const {
    // atan2 answers from -π to π, so a negative angle gains a full turn: (0, -1) gives -π/2 and
    // comes out as 3π/2.
    double a = std::atan2(y, x);
    return a < 0.0 ? a + 2.0 * M_PI : a;
}

AcGeVector2d AcGeVector2d::normal() const {
    double len = length();
    return len == 0.0 ? AcGeVector2d() : AcGeVector2d(x / len, y / len);
}

AcGeVector3d AcGeVector3d::normal(const AcGeTol& tol) const {
    double len = length();
    if (len <= tol.equalVector()) {
        return AcGeVector3d();
    }
    return *this / len;
}

double AcGeVector3d::angleTo(const AcGeVector3d& v) const {
    double lengths = length() * v.length();
    if (lengths == 0.0) {
        return 0.0;
    }
    // Rounding can push the cosine just past 1, where acos gives NaN; the clamp prevents that. The
    // result is unsigned, from 0 to π.
    return std::acos(std::clamp(dotProduct(v) / lengths, -1.0, 1.0));
}

bool AcGeVector3d::isParallelTo(const AcGeVector3d& v, const AcGeTol& tol) const {
    AcGeVector3d a = normal(tol);
    AcGeVector3d b = v.normal(tol);
    if (a.isZeroLength(tol) || b.isZeroLength(tol)) {
        return false;
    }
    // For unit vectors this length is the sine of the angle between them, so opposite directions
    // count as parallel too.
    return a.crossProduct(b).length() <= tol.equalVector();
}

bool AcGeVector3d::isPerpendicularTo(const AcGeVector3d& v, const AcGeTol& tol) const {
    AcGeVector3d a = normal(tol);
    AcGeVector3d b = v.normal(tol);
    if (a.isZeroLength(tol) || b.isZeroLength(tol)) {
        return false;
    }
    return std::fabs(a.dotProduct(b)) <= tol.equalVector();
}

AcGeVector3d AcGeVector3d::perpVector() const {
    if (isZeroLength()) {
        return AcGeVector3d();
    }
    // Cross with the axis least aligned with this vector, so the result is well conditioned.
    AcGeVector3d axis = kXAxis;
    if (std::fabs(y) <= std::fabs(x) && std::fabs(y) <= std::fabs(z)) {
        axis = kYAxis;
    } else if (std::fabs(z) <= std::fabs(x) && std::fabs(z) <= std::fabs(y)) {
        axis = kZAxis;
    }
    // For (0, 0, 1) the Y axis is picked and the result is (-1, 0, 0).
    return crossProduct(axis).normal();
}
