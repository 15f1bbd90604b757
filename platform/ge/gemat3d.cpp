/*
 * Builds, combines and inverts 4x4 transformations and applies them to points and vectors. The
 * first three columns hold the images of the axes, the fourth the translation, and the bottom row
 * stays 0, 0, 0, 1 in the matrices made by the setTo functions from affine input. Those functions
 * overwrite the whole matrix and return it for chaining; the static factories run them on a
 * temporary and return a copy. Determinant and inverse share one elimination routine.
 */
#include "ge/gemat3d.h"

#include "ge/gelinear3d.h"
#include "ge/geplane.h"

#include <algorithm>
#include <cmath>

// The default constructor fills in the identity. Static objects of other files cannot count on
// this one being built before them.
const AcGeMatrix3d AcGeMatrix3d::kIdentity;

AcGeMatrix3d::AcGeMatrix3d() {
    setToIdentity();
}

AcGeMatrix3d& AcGeMatrix3d::setToIdentity() {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            entry[r][c] = r == c ? 1.0 : 0.0;
        }
    }
    return *this;
}

// The tolerance is absolute and applies to single entries, translations as well as axis
// components.
bool AcGeMatrix3d::isEqualTo(const AcGeMatrix3d& m, const AcGeTol& tol) const {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (std::fabs(entry[r][c] - m.entry[r][c]) > tol.equalVector()) {
                return false;
            }
        }
    }
    return true;
}

// The sums go into a separate matrix, so the operands may be the same object and the in-place
// products below can assign the result over one of their own factors.
AcGeMatrix3d AcGeMatrix3d::operator*(const AcGeMatrix3d& m) const {
    AcGeMatrix3d result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += entry[r][k] * m.entry[k][c];
            }
            result.entry[r][c] = sum;
        }
    }
    return result;
}

// The existing transformation still acts first, then left. postMultBy() is the reverse: right acts
// first, then what the matrix held before.
AcGeMatrix3d& AcGeMatrix3d::preMultBy(const AcGeMatrix3d& left) {
    return *this = left * *this;
}
AcGeMatrix3d& AcGeMatrix3d::postMultBy(const AcGeMatrix3d& right) {
    return *this = *this * right;
}
AcGeMatrix3d& AcGeMatrix3d::setToProduct(const AcGeMatrix3d& a, const AcGeMatrix3d& b) {
    return *this = a * b;
}

namespace {

// Inverse by Gauss-Jordan elimination with partial pivoting; false when singular.
bool invert4(const double in[4][4], double out[4][4], double& determinant) {
    // The left half starts as the input and the right half as the identity. The row operations
    // that turn the left half into the identity turn the right half into the inverse.
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = in[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    }
    determinant = 1.0;
    for (int col = 0; col < 4; ++col) {
        // Taking the largest entry in the column as pivot limits rounding errors and copes with a
        // zero on the diagonal, as in a matrix that swaps two axes.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) {
                pivot = r;
            }
        }
        // On failure out is left unwritten, so callers must look at the return value before using
        // it.
        if (std::fabs(a[pivot][col]) < 1e-300) {
            determinant = 0.0;
            return false;
        }
        if (pivot != col) {
            for (int c = 0; c < 8; ++c) {
                std::swap(a[pivot][c], a[col][c]);
            }
            // Swapping two rows flips the sign of the determinant, which is otherwise the product
            // of the pivots: a diagonal of 2, 3, 4, 1 gives 24.
            determinant = -determinant;
        }
        // The pivot needs its own copy, because the division below turns a[col][col] into 1 before
        // the rest of the row is done. The factor f is copied for the same reason.
        double p = a[col][col];
        determinant *= p;
        for (int c = 0; c < 8; ++c) {
            a[col][c] /= p;
        }
        for (int r = 0; r < 4; ++r) {
            if (r != col && a[r][col] != 0.0) {
                double f = a[r][col];
                for (int c = 0; c < 8; ++c) {
                    a[r][c] -= f * a[col][c];
                }
            }
        }
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out[r][c] = a[r][c + 4];
        }
    }
    return true;
}

} // namespace

double AcGeMatrix3d::det() const {
    double out[4][4];
    double determinant = 0.0;
    // The return value can be ignored, since a failed elimination has already set the determinant
    // to 0.
    invert4(entry, out, determinant);
    return determinant;
}

// The determinant follows the cube of a uniform scale: a factor of 0.01 gives 0.000001. The
// verdict therefore depends on tol, while invert() gives up only when a pivot practically
// vanishes.
bool AcGeMatrix3d::isSingular(const AcGeTol& tol) const {
    return std::fabs(det()) <= tol.equalVector();
}

AcGeMatrix3d AcGeMatrix3d::inverse() const {
    AcGeMatrix3d result = *this;
    return result.invert();
}

AcGeMatrix3d& AcGeMatrix3d::invert() {
    double out[4][4];
    double determinant = 0.0;
    // The elimination works into out, so a failure leaves the entries as they were.
    if (invert4(entry, out, determinant)) {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                entry[r][c] = out[r][c];
            }
        }
    }
    return *this;
}

AcGeMatrix3d AcGeMatrix3d::transpose() const {
    AcGeMatrix3d result = *this;
    return result.transposeIt();
}

AcGeMatrix3d& AcGeMatrix3d::transposeIt() {
    for (int r = 0; r < 4; ++r) {
        // Starting right of the diagonal swaps a pair once; a full loop would swap it back.
        for (int c = r + 1; c < 4; ++c) {
            std::swap(entry[r][c], entry[c][r]);
        }
    }
    return *this;
}

// Reads the columns as they stand, so the axes carry the scale of the matrix and need not be unit
// vectors.
void AcGeMatrix3d::getCoordSystem(AcGePoint3d& origin, AcGeVector3d& xAxis, AcGeVector3d& yAxis,
                                  AcGeVector3d& zAxis) const {
    origin.set(entry[0][3], entry[1][3], entry[2][3]);
    xAxis = {entry[0][0], entry[1][0], entry[2][0]};
    yAxis = {entry[0][1], entry[1][1], entry[2][1]};
    zAxis = {entry[0][2], entry[1][2], entry[2][2]};
}

AcGeMatrix3d& AcGeMatrix3d::setCoordSystem(const AcGePoint3d& origin, const AcGeVector3d& xAxis,
                                           const AcGeVector3d& yAxis, const AcGeVector3d& zAxis) {
    // Sets the bottom row, which the loop below does not touch.
    setToIdentity();
    for (int r = 0; r < 3; ++r) {
        entry[r][0] = xAxis[r];
        entry[r][1] = yAxis[r];
        entry[r][2] = zAxis[r];
        entry[r][3] = origin[r];
    }
    return *this;
}

// The longest axis image: a matrix scaling by 2, 3 and 1 along the axes answers 3. A mirroring
// does not show, as lengths have no sign.
double AcGeMatrix3d::scale() const {
    AcGePoint3d origin;
    AcGeVector3d x, y, z;
    getCoordSystem(origin, x, y, z);
    return std::max({x.length(), y.length(), z.length()});
}

// True when the axis images are equally long and mutually perpendicular. Translation is not looked
// at, and a mirrored system passes as well, because handedness is not tested.
bool AcGeMatrix3d::isUniScaledOrtho(const AcGeTol& tol) const {
    AcGePoint3d origin;
    AcGeVector3d x, y, z;
    getCoordSystem(origin, x, y, z);
    double s = x.length();
    if (s <= tol.equalVector()) {
        return false;
    }
    // Dot products of the axes grow with the square of the scale and lengths with the scale
    // itself, so the tolerances are multiplied to match.
    double scaledTol = tol.equalVector() * s * s * 1e3;
    return std::fabs(y.length() - s) <= tol.equalPoint() * s * 1e3 &&
           std::fabs(z.length() - s) <= tol.equalPoint() * s * 1e3 &&
           std::fabs(x.dotProduct(y)) <= scaledTol && std::fabs(y.dotProduct(z)) <= scaledTol &&
           std::fabs(x.dotProduct(z)) <= scaledTol;
}

AcGeMatrix3d& AcGeMatrix3d::setToTranslation(const AcGeVector3d& v) {
    setToIdentity();
    entry[0][3] = v.x;
    entry[1][3] = v.y;
    entry[2][3] = v.z;
    return *this;
}

// The angle is in radians, counterclockwise when the axis points at the viewer. The axis may have
// any nonzero length, as it is normalized first.
AcGeMatrix3d& AcGeMatrix3d::setToRotation(double angle, const AcGeVector3d& axis,
                                          const AcGePoint3d& center) {
    setToIdentity();
    AcGeVector3d u = axis.normal();
    if (u.isZeroLength()) {
        return *this; // no axis, no rotation
    }
    double c = std::cos(angle);
    double s = std::sin(angle);
    double t = 1.0 - c;
    double r[3][3] = {
        {t * u.x * u.x + c, t * u.x * u.y - s * u.z, t * u.x * u.z + s * u.y},
        {t * u.x * u.y + s * u.z, t * u.y * u.y + c, t * u.y * u.z - s * u.x},
        {t * u.x * u.z - s * u.y, t * u.y * u.z + s * u.x, t * u.z * u.z + c},
    };
    for (int i = 0; i < 3; ++i) {
        double moved = 0.0;
        for (int j = 0; j < 3; ++j) {
            entry[i][j] = r[i][j];
            moved += r[i][j] * center[j];
        }
        // The translation is center minus rotated center, which keeps the center fixed. A quarter
        // turn about Z at (1,0,0) gets the translation (1,-1,0) and takes (2,0,0) to (1,1,0).
        entry[i][3] = center[i] - moved;
    }
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToScaling(double factor, const AcGePoint3d& center) {
    setToIdentity();
    for (int i = 0; i < 3; ++i) {
        entry[i][i] = factor;
        // Comes from center + factor * (p - center): with factor 2 and center 10, the coordinate
        // 12 becomes 24 - 10 = 14.
        entry[i][3] = center[i] * (1.0 - factor);
    }
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGePlane& plane) {
    setToIdentity();
    AcGeVector3d n = plane.normal();
    if (n.isZeroLength()) {
        return *this;
    }
    AcGePoint3d p = plane.pointOnPlane();
    // d is the plane's distance from the origin along its unit normal. Moving a point by twice its
    // distance to the plane gives the entries below: for the plane z = 3, a point at z = 1 goes to
    // -1 + 6 = 5.
    double d = n.dotProduct(p.asVector());
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            entry[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * n[i] * n[j];
        }
        entry[i][3] = 2.0 * d * n[i];
    }
    return *this;
}

// Scaling by -1 about the point takes p to 2 * point - p.
AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGePoint3d& point) {
    setToScaling(-1.0, point);
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGeLine3d& line) {
    // Reflection in a line is the half turn about it.
    return setToRotation(M_PI, line.direction(), line.pointOnLine());
}

AcGeMatrix3d& AcGeMatrix3d::setToAlignCoordSys(const AcGePoint3d& fromOrigin,
                                               const AcGeVector3d& fromX, const AcGeVector3d& fromY,
                                               const AcGeVector3d& fromZ,
                                               const AcGePoint3d& toOrigin, const AcGeVector3d& toX,
                                               const AcGeVector3d& toY, const AcGeVector3d& toZ) {
    AcGeMatrix3d from;
    from.setCoordSystem(fromOrigin, fromX, fromY, fromZ);
    AcGeMatrix3d to;
    to.setCoordSystem(toOrigin, toX, toY, toZ);
    // The inverse turns a world point into coordinates of the first system, and to places these in
    // the second. With equal axes and origins (1,0,0) and (0,5,0), the point (3,0,0) has
    // coordinates (2,0,0) and lands at (2,5,0). The from axes must be linearly independent for the
    // inverse to exist.
    return *this = to * from.inverse();
}

AcGeMatrix3d AcGeMatrix3d::translation(const AcGeVector3d& v) {
    return AcGeMatrix3d().setToTranslation(v);
}
AcGeMatrix3d AcGeMatrix3d::rotation(double angle, const AcGeVector3d& axis,
                                    const AcGePoint3d& center) {
    return AcGeMatrix3d().setToRotation(angle, axis, center);
}
AcGeMatrix3d AcGeMatrix3d::scaling(double factor, const AcGePoint3d& center) {
    return AcGeMatrix3d().setToScaling(factor, center);
}
AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGePlane& plane) {
    return AcGeMatrix3d().setToMirroring(plane);
}
AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGePoint3d& point) {
    return AcGeMatrix3d().setToMirroring(point);
}
AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGeLine3d& line) {
    return AcGeMatrix3d().setToMirroring(line);
}
AcGeMatrix3d AcGeMatrix3d::alignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromX,
                                         const AcGeVector3d& fromY, const AcGeVector3d& fromZ,
                                         const AcGePoint3d& toOrigin, const AcGeVector3d& toX,
                                         const AcGeVector3d& toY, const AcGeVector3d& toZ) {
    return AcGeMatrix3d().setToAlignCoordSys(fromOrigin, fromX, fromY, fromZ, toOrigin, toX, toY,
                                             toZ);
}

AcGePoint3d& AcGePoint3d::transformBy(const AcGeMatrix3d& m) {
    // The old coordinates are copied first, because x, y and z all feed the three results.
    double in[4] = {x, y, z, 1.0};
    double out[4] = {0.0, 0.0, 0.0, 0.0};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out[r] += m.entry[r][c] * in[c];
        }
    }
    // Projective matrices divide by w; affine ones have w = 1.
    double w = out[3] != 0.0 ? out[3] : 1.0;
    x = out[0] / w;
    y = out[1] / w;
    z = out[2] / w;
    return *this;
}

// Uses the upper left 3x3 part alone: a vector has no position, so translation leaves it
// unchanged. Scaling changes its length, and nothing is normalized afterwards.
AcGeVector3d& AcGeVector3d::transformBy(const AcGeMatrix3d& m) {
    double in[3] = {x, y, z};
    double out[3] = {0.0, 0.0, 0.0};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            out[r] += m.entry[r][c] * in[c];
        }
    }
    x = out[0];
    y = out[1];
    z = out[2];
    return *this;
}
