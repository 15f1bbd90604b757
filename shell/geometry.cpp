/*
 * Converts points between the 2D, 3D and plain array forms and computes angles, distances and
 * offsets in the xy plane, with angles in radians. The plan functions drop z by going through
 * toPoint2d, while the polar offsets of 3D points carry z along unchanged. segmentDirections and
 * pickWindowCorners are built from these pieces and the shared angle constants.
 */
#include "shell/geometry.h"

#include "lisp/adsdef.h"
#include "shell/angles.h"

#include <cmath>
#include <numbers>

namespace {

// Half the diagonal of the square window a duct pick crosses.
constexpr double kPickWindowReach = 6.0;

} // namespace

AcGePoint2d toPoint2d(const AcGePoint3d& p) {
    return {p.x, p.y};
}

AcGePoint3d toPoint3d(const AcGePoint2d& p) {
    return {p.x, p.y, 0.0};
}

AcGePoint3d toPoint3dAtZ(const AcGePoint2d& p, double z) {
    return {p.x, p.y, z};
}

int fromAdsPoint(const double point[3], AcGePoint3d* out) {
    *out = AcGePoint3d(point[0], point[1], point[2]);
    return RTNORM;
}

int toDoubles(const AcGePoint3d& p, double out[3]) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    return RTNORM;
}

AcGePoint3d polarPoint(const AcGePoint3d& p, double angle, double distance) {
    return {p.x + distance * std::cos(angle), p.y + distance * std::sin(angle), p.z};
}

AcGePoint2d polarPoint2d(const AcGePoint2d& p, double angle, double distance) {
    return {p.x + distance * std::cos(angle), p.y + distance * std::sin(angle)};
}

void polarOffset(const double p[3], double angle, double distance, double out[3]) {
    // Every coordinate is read before its slot in out is written, so p and out may be the same
    // array.
    const double z = p[2];
    out[0] = p[0] + distance * std::cos(angle);
    out[1] = p[1] + distance * std::sin(angle);
    out[2] = z;
}

double angle2d(const AcGePoint2d& from, const AcGePoint2d& to) {
    // A full-precision turn here, as the host's own angle measure has: only the derived
    // directions below carry the module's short PI.
    constexpr double kFullTurn = 2.0 * std::numbers::pi;
    // atan2 answers from -PI to PI, so directions below the x axis are shifted by a turn: straight
    // down goes from -PI/2 to 3*PI/2. Coincident points give 0.
    double angle = std::atan2(to.y - from.y, to.x - from.x);
    if (angle < 0.0) {
        angle += kFullTurn;
    }
    // A tiny negative angle can round up to a full turn.
    return angle >= kFullTurn ? 0.0 : angle;
}

double planAngle(const AcGePoint3d& from, const AcGePoint3d& to) {
    return angle2d(toPoint2d(from), toPoint2d(to));
}

double planDistance(const AcGePoint3d& a, const AcGePoint3d& b) {
    return toPoint2d(a).distanceTo(toPoint2d(b));
}

double degreesToRadians(double degrees) {
    return degrees * PI / 180.0;
}

double radiansToDegrees(double radians) {
    return radians * 180.0 / PI;
}

bool nearlyEqual(double a, double b, double tolerance) {
    // The comparison is strict: a difference equal to the tolerance does not count as near, and a
    // NaN never does.
    return std::fabs(a - b) < tolerance;
}

void segmentDirections(const AcGePoint3d& from, const AcGePoint3d& to, double out[4]) {
    out[0] = planAngle(from, to);
    out[1] = out[0] + PI_2;
    out[2] = out[1] + PI_2;
    out[3] = out[2] + PI_2;
}

void pickWindowCorners(const double p[3], double corner1[3], double corner2[3]) {
    // The two corners lie in opposite diagonal directions, so p is the window's centre. A reach of
    // 6 puts each corner about 4.24 away in x and in y.
    polarOffset(p, PI_4, kPickWindowReach, corner1);
    polarOffset(p, PI5_4, kPickWindowReach, corner2);
}
