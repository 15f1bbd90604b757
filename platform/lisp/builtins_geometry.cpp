// Plane and space geometry on points given as lists of two or three numbers.
#include "lisp/lispengine.h"
#include "lisp/lispstate.h"

#include <cmath>

namespace lisp {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Lines closer to parallel than this have no intersection, as with the host's own tests.
constexpr double kParallelTolerance = 1e-10;

Value angleValue(double radians) {
    double angle = std::fmod(radians, 2 * kPi);
    return makeReal(angle < 0 ? angle + 2 * kPi : angle);
}

// The intersection of the lines a-b and c-d, in the plane when flat and in space otherwise;
// false when they are parallel, do not meet, or (onSegments) meet outside either segment.
bool intersection(const Point& a, const Point& b, const Point& c, const Point& d, bool flat,
                  bool onSegments, Point& out) {
    const double ux = b.x - a.x, uy = b.y - a.y, uz = flat ? 0 : b.z - a.z;
    const double vx = d.x - c.x, vy = d.y - c.y, vz = flat ? 0 : d.z - c.z;
    const double wx = c.x - a.x, wy = c.y - a.y, wz = flat ? 0 : c.z - a.z;
    // u x v, and the parameters along each line from (w x v) and (w x u).
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double nn = nx * nx + ny * ny + nz * nz;
    const double scale = (ux * ux + uy * uy + uz * uz) * (vx * vx + vy * vy + vz * vz);
    if (nn <= kParallelTolerance * kParallelTolerance * scale || scale == 0) {
        return false;
    }
    // Skew lines in space do not meet.
    if (!flat && std::fabs(wx * nx + wy * ny + wz * nz) >
                     kParallelTolerance * std::sqrt(nn) *
                         std::max(1.0, std::sqrt(wx * wx + wy * wy + wz * wz))) {
        return false;
    }
    const double s =
        ((wy * vz - wz * vy) * nx + (wz * vx - wx * vz) * ny + (wx * vy - wy * vx) * nz) / nn;
    const double t =
        ((wy * uz - wz * uy) * nx + (wz * ux - wx * uz) * ny + (wx * uy - wy * ux) * nz) / nn;
    constexpr double kEnds = 1e-12;
    if (onSegments && (s < -kEnds || s > 1 + kEnds || t < -kEnds || t > 1 + kEnds)) {
        return false;
    }
    out = {a.x + s * ux, a.y + s * uy, flat ? 0.0 : a.z + s * uz, !flat};
    return true;
}

} // namespace

Value pointValue(const Point& p) {
    Args coords = {makeReal(p.x), makeReal(p.y)};
    if (p.is3d) {
        coords.push_back(makeReal(p.z));
    }
    return makeList(coords);
}

Point pointArg(const Value& v) {
    double coords[3] = {0, 0, 0};
    size_t count = 0;
    Value cell = v;
    for (; isCons(cell) && count < 3; cell = cell->cdr) {
        if (!isNumber(cell->car)) {
            break;
        }
        coords[count++] = numberOf(cell->car);
    }
    if (cell || count < 2) {
        badArgument(L"2D/3D point", v);
    }
    return {coords[0], coords[1], coords[2], count == 3};
}

void registerGeometryBuiltins() {
    // With either point flat, the distance is measured in the plane.
    defineFunction(L"DISTANCE", [](Args& a) {
        checkArity(a, 2, 2);
        Point p = pointArg(a[0]);
        Point q = pointArg(a[1]);
        double dz = p.is3d && q.is3d ? q.z - p.z : 0.0;
        return makeReal(std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + dz * dz));
    });
    // In the plane of the current construction, measured counter-clockwise from the x axis.
    defineFunction(L"ANGLE", [](Args& a) {
        checkArity(a, 2, 2);
        Point p = pointArg(a[0]);
        Point q = pointArg(a[1]);
        return angleValue(std::atan2(q.y - p.y, q.x - p.x));
    });
    defineFunction(L"POLAR", [](Args& a) {
        checkArity(a, 3, 3);
        Point p = pointArg(a[0]);
        double angle = numberArg(a[1]);
        double distance = numberArg(a[2]);
        p.x += distance * std::cos(angle);
        p.y += distance * std::sin(angle);
        return pointValue(p);
    });
    // With a fifth argument of nil the lines are taken as endless.
    defineFunction(L"INTERS", [](Args& a) {
        checkArity(a, 4, 5);
        Point p[4];
        bool flat = false;
        for (int i = 0; i < 4; ++i) {
            p[i] = pointArg(a[i]);
            flat = flat || !p[i].is3d;
        }
        bool onSegments = a.size() < 5 || a[4];
        Point out;
        if (!intersection(p[0], p[1], p[2], p[3], flat, onSegments, out)) {
            return Value();
        }
        return pointValue(out);
    });
}

} // namespace lisp
