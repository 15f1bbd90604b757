// Stands in for the host geometry library's points and vectors (AcGePoint2d/3d,
// AcGeVector2d/3d) and its global tolerance.
#pragma once

#include <cmath>

// transformBy takes the matrix by reference, so this header needs only the name and not the
// definition.
class AcGeMatrix3d;

// Two absolute limits, one for points and one for vectors. A difference exactly at the limit still
// counts as equal, since the comparisons use <=. Keep both at zero or above: with a negative limit
// no value equals even itself.
class AcGeTol {
public:
    AcGeTol() = default;
    double equalPoint() const { return m_equalPoint; }
    double equalVector() const { return m_equalVector; }
    void setEqualPoint(double value) { m_equalPoint = value; }
    void setEqualVector(double value) { m_equalVector = value; }

private:
    double m_equalPoint = 1e-10;
    double m_equalVector = 1e-12;
};

struct AcGeContext {
    // Default argument of the comparisons below, read at each call, so changing it at run time
    // affects later calls that pass no tolerance, the == operators included.
    static AcGeTol gTol;
};

class AcGeVector2d {
public:
    AcGeVector2d() = default;
    AcGeVector2d(double xx, double yy) : x(xx), y(yy) {}
    // hypot keeps the squares from overflowing or vanishing for very large or very small
    // components.
    double length() const { return std::hypot(x, y); }
    double angle() const;
    AcGeVector2d normal() const;
    double dotProduct(const AcGeVector2d& v) const { return x * v.x + y * v.y; }
    AcGeVector2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGeVector2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    AcGeVector2d operator-() const { return {-x, -y}; }
    AcGeVector2d operator*(double s) const { return {x * s, y * s}; }
    bool isEqualTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const {
        return (*this - v).length() <= tol.equalVector();
    }
    // Equal within the global tolerance, not bit for bit. Such equality is not transitive: a can
    // equal b and b equal c while a and c differ, so it does not suit hashing or sorting.
    bool operator==(const AcGeVector2d& v) const { return isEqualTo(v); }

    static const AcGeVector2d kXAxis;
    static const AcGeVector2d kYAxis;
    double x = 0.0;
    double y = 0.0;
};

class AcGeVector3d {
public:
    AcGeVector3d() = default;
    AcGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    AcGeVector3d& set(double xx, double yy, double zz) {
        x = xx;
        y = yy;
        z = zz;
        return *this;
    }
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    double lengthSqrd() const { return x * x + y * y + z * z; }
    // A zero vector stays a zero vector.
    AcGeVector3d normal(const AcGeTol& tol = AcGeContext::gTol) const;
    // Works in place through normal, so a vector no longer than the tolerance becomes exactly zero
    // and not a unit vector; test isZeroLength before relying on length 1.
    AcGeVector3d& normalize(const AcGeTol& tol = AcGeContext::gTol) {
        *this = normal(tol);
        return *this;
    }
    double dotProduct(const AcGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    // Right-handed: X cross Y gives Z, and swapping the operands flips the sign. The length is
    // both lengths times the sine of the angle between them, so parallel vectors give zero.
    AcGeVector3d crossProduct(const AcGeVector3d& v) const {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    double angleTo(const AcGeVector3d& v) const;
    bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const {
        return length() <= tol.equalVector();
    }
    // Measures the gap between the tips, so both direction and length must agree; isParallelTo
    // compares direction alone.
    bool isEqualTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const {
        return (*this - v).length() <= tol.equalVector();
    }
    bool isParallelTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isPerpendicularTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    // Some unit vector perpendicular to this one (zero for a zero vector).
    AcGeVector3d perpVector() const;
    // Only the linear part of the matrix applies: vectors have no position.
    AcGeVector3d& transformBy(const AcGeMatrix3d& m);
    AcGeVector3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGeVector3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    AcGeVector3d operator-() const { return {-x, -y, -z}; }
    AcGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    // The divisor must not be zero, or the components become infinite or NaN; normal checks the
    // length before it divides.
    AcGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
    AcGeVector3d& operator+=(const AcGeVector3d& v) { return *this = *this + v; }
    AcGeVector3d& operator-=(const AcGeVector3d& v) { return *this = *this - v; }
    AcGeVector3d& operator*=(double s) { return *this = *this * s; }
    bool operator==(const AcGeVector3d& v) const { return isEqualTo(v); }
    // Index 0 is x and 1 is y; any other index, negative ones included, gives z without an error.
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    static const AcGeVector3d kIdentity;
    static const AcGeVector3d kXAxis;
    static const AcGeVector3d kYAxis;
    static const AcGeVector3d kZAxis;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Lets the factor stand on the left, as in 2.0 * v.
inline AcGeVector3d operator*(double s, const AcGeVector3d& v) {
    return v * s;
}

// A position, kept apart from vectors by its operators: point minus point gives a vector, point
// plus or minus a vector gives a point, and two points cannot be added.
class AcGePoint2d {
public:
    AcGePoint2d() = default;
    AcGePoint2d(double xx, double yy) : x(xx), y(yy) {}
    AcGePoint2d& set(double xx, double yy) {
        x = xx;
        y = yy;
        return *this;
    }
    double distanceTo(const AcGePoint2d& p) const { return std::hypot(x - p.x, y - p.y); }
    // Uses the point limit, by default a hundred times wider than the vector one: points 5e-11
    // apart are equal, while vectors that differ by as much are not.
    bool isEqualTo(const AcGePoint2d& p, const AcGeTol& tol = AcGeContext::gTol) const {
        return distanceTo(p) <= tol.equalPoint();
    }
    AcGeVector2d operator-(const AcGePoint2d& p) const { return {x - p.x, y - p.y}; }
    AcGePoint2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGePoint2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    bool operator==(const AcGePoint2d& p) const { return isEqualTo(p); }
    double operator[](int i) const { return i == 0 ? x : y; }
    double& operator[](int i) { return i == 0 ? x : y; }

    static const AcGePoint2d kOrigin;
    double x = 0.0;
    double y = 0.0;
};

class AcGePoint3d {
public:
    AcGePoint3d() = default;
    AcGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    AcGePoint3d& set(double xx, double yy, double zz) {
        x = xx;
        y = yy;
        z = zz;
        return *this;
    }
    double distanceTo(const AcGePoint3d& p) const { return (*this - p).length(); }
    bool isEqualTo(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const {
        return distanceTo(p) <= tol.equalPoint();
    }
    AcGeVector3d operator-(const AcGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    AcGePoint3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGePoint3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    AcGePoint3d& operator+=(const AcGeVector3d& v) { return *this = *this + v; }
    AcGePoint3d& operator-=(const AcGeVector3d& v) { return *this = *this - v; }
    // The offset from the origin, for vector operations such as dotProduct that a point does not
    // offer.
    AcGeVector3d asVector() const { return {x, y, z}; }
    AcGePoint3d& transformBy(const AcGeMatrix3d& m);
    bool operator==(const AcGePoint3d& p) const { return isEqualTo(p); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    static const AcGePoint3d kOrigin;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
