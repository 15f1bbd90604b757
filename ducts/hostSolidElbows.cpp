#include "ducts/hostSolids.h"

#include "ducts/hostSolidBodies.h"
#include "ducts/solidGeometry.h"
#include "ge/gelinear3d.h"
#include "ge/gemat3d.h"

#include <algorithm>

namespace {

// How close the lines through matching section points of the two ends must pass to meet.
constexpr double kMitreTolerance = 0.1;
constexpr int kRectPoints = 4;
constexpr int kOvalPoints = 8;

const AcGeVector3d kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

// The frames of the two ends: across = up x dir, all unit vectors; false when a direction or
// up is zero or a direction runs along up.
struct EndFrames {
    AcGeVector3d dir1, dir2, across1, across2, up;
};

bool makeEndFrames(const AcGeVector3d& dir1, const AcGeVector3d& dir2, const AcGeVector3d& up,
                   EndFrames& f) {
    f.up = up.normal();
    f.dir1 = dir1.normal();
    f.dir2 = dir2.normal();
    f.across1 = f.up.crossProduct(f.dir1).normal();
    f.across2 = f.up.crossProduct(f.dir2).normal();
    return !f.up.isZeroLength() && !f.dir1.isZeroLength() && !f.dir2.isZeroLength() &&
           !f.across1.isZeroLength() && !f.across2.isZeroLength();
}

int sectionPoints(const AcGePoint3d& p, double w, double d, const AcGeVector3d& across,
                  const AcGeVector3d& up, bool rect, AcGePoint3d* points) {
    if (rect) {
        rectSectionCorners(&p, w, d, &across, &up, &points[0], &points[1], &points[2], &points[3]);
        return kRectPoints;
    }
    ovalSectionPoints(&p, w, d, &across, &up, &points[0], &points[1], &points[2], &points[3],
                      &points[4], &points[5], &points[6], &points[7]);
    return kOvalPoints;
}

AcGePoint3d midPoint(const AcGePoint3d& a, const AcGePoint3d& b) {
    return a + (b - a) * 0.5;
}

bool unite(HostSolidBodies& into, HostSolidBodies& other) {
    if (into.main->booleanOper(AcDb::kBoolUnite, other.main.get()) != Acad::eOk) {
        return false;
    }
    for (SolidPtr& extra : other.extras) {
        into.extras.push_back(std::move(extra));
    }
    other.extras.clear();
    return true;
}

// Rings and cylinders are made about the Z axis; they stand on up at the centre.
void standOnUp(AcDb3dSolid* solid, const AcGePoint3d& centre, const EndFrames& f) {
    const AcGeVector3d along = f.across1.crossProduct(f.up).normal();
    solid->transformBy(AcGeMatrix3d::alignCoordSys(AcGePoint3d::kOrigin, kX, kY, kZ, centre, along,
                                                   f.across1, f.up));
}

SolidPtr cylinderAt(double height, double radius, const AcGePoint3d& centre, const EndFrames& f) {
    auto solid = std::make_unique<AcDb3dSolid>();
    if (solid->createFrustum(height, radius, radius, radius) != Acad::eOk) {
        return nullptr;
    }
    standOnUp(solid.get(), centre, f);
    return solid;
}

SolidPtr torusAt(double major, double minor, const AcGePoint3d& centre, const EndFrames& f) {
    auto solid = std::make_unique<AcDb3dSolid>();
    if (solid->createTorus(major, minor) != Acad::eOk) {
        return nullptr;
    }
    standOnUp(solid.get(), centre, f);
    return solid;
}

bool subtract(AcDb3dSolid* from, SolidPtr tool) {
    return tool && from->booleanOper(AcDb::kBoolSubtract, tool.get()) == Acad::eOk;
}

bool uniteInto(AcDb3dSolid* into, SolidPtr other) {
    return other && into->booleanOper(AcDb::kBoolUnite, other.get()) == Acad::eOk;
}

} // namespace

void rectSectionCorners(const AcGePoint3d* p, double w, double d, const AcGeVector3d* across,
                        const AcGeVector3d* up, AcGePoint3d* c0, AcGePoint3d* c1, AcGePoint3d* c2,
                        AcGePoint3d* c3) {
    *c0 = *p + *up * (d / 2) + *across * (w / 2);
    *c1 = *c0 - *across * w;
    *c2 = *c0 - *up * d;
    *c3 = *c1 - *up * d;
}

void ovalSectionPoints(const AcGePoint3d* p, double w, double d, const AcGeVector3d* across,
                       const AcGeVector3d* up, AcGePoint3d* o0, AcGePoint3d* o1, AcGePoint3d* o2,
                       AcGePoint3d* o3, AcGePoint3d* o4, AcGePoint3d* o5, AcGePoint3d* o6,
                       AcGePoint3d* o7) {
    *o0 = *p + *up * (d / 2);
    *o1 = *p - *up * (d / 2);
    *o2 = *p + *across * (w / 2);
    *o3 = *p - *across * (w / 2);
    *o4 = *p + *up * (d / 2) + *across * ((w - d) / 2);
    *o5 = *o4 - *across * (w - d);
    *o6 = *o4 - *up * d;
    *o7 = *o5 - *up * d;
}

bool mitreElbowPoints(AcGePoint3d* p1, double w1, double d1, AcGeVector3d dir1, AcGePoint3d* p2,
                      double w2, double d2, AcGeVector3d dir2, bool rect, AcGeVector3d up,
                      AcArray<AcGePoint3d>* out, bool adjust) {
    EndFrames f;
    if (p1 == nullptr || p2 == nullptr || out == nullptr || !makeEndFrames(dir1, dir2, up, f)) {
        return false;
    }
    // Rectangles may change width across the mitre, never depth; round ends keep their size.
    if (rect ? d1 != d2 : (w1 != w2 || d1 != d2)) {
        return false;
    }
    AcGePoint3d end1[kOvalPoints], end2[kOvalPoints], mitre[kOvalPoints];
    const int count = sectionPoints(*p1, w1, d1, f.across1, f.up, rect, end1);
    sectionPoints(*p2, w2, d2, f.across2, f.up, rect, end2);
    AcGeTol tol;
    tol.setEqualPoint(kMitreTolerance);
    for (int k = 0; k < count; ++k) {
        if (!AcGeLine3d(end1[k], f.dir1)
                 .intersectWith(AcGeLine3d(end2[k], f.dir2), mitre[k], tol)) {
            return false;
        }
    }
    if (adjust) {
        // The two sides: c0 and c1 of a rectangle, o2 and o3 of a round or oval end.
        const int side = rect ? 0 : 2;
        *p1 += f.dir1 * std::max(end1[side].distanceTo(mitre[side]),
                                 end1[side + 1].distanceTo(mitre[side + 1]));
        *p2 -= f.dir2 * std::max(end2[side].distanceTo(mitre[side]),
                                 end2[side + 1].distanceTo(mitre[side + 1]));
    }
    out->removeAll();
    for (const AcGePoint3d* list : {end1, end2, mitre}) {
        for (int k = 0; k < count; ++k) {
            out->append(list[k]);
        }
    }
    return true;
}

AcDb3dSolid* buildMitredElbowSolid(AcGePoint3d p1, double w1, double d1, AcGeVector3d dir1,
                                   AcGePoint3d p2, double w2, double d2, AcGeVector3d dir2,
                                   bool rect, AcGeVector3d up, const AcArray<AcGePoint3d>* points) {
    EndFrames f;
    const int count = rect ? kRectPoints : kOvalPoints;
    if (points == nullptr || points->length() < 3 * count || !makeEndFrames(dir1, dir2, up, f)) {
        return nullptr;
    }
    const auto end1 = [&](int k) { return points->at(k); };
    const auto end2 = [&](int k) { return points->at(count + k); };
    const auto mitre = [&](int k) { return points->at(2 * count + k); };
    // The length of each piece reaches the farther of the two side mitre points.
    const int side = rect ? 0 : 2;
    const double side0 = end1(side).distanceTo(mitre(side));
    const double side1 = end1(side + 1).distanceTo(mitre(side + 1));
    const double length1 = std::max(side0, side1);
    const double length2 =
        std::max(end2(side).distanceTo(mitre(side)), end2(side + 1).distanceTo(mitre(side + 1)));

    HostSolidBodies first, second;
    if (!buildDuctPieceBodies(p1, rect, w1, d1, p1 + f.dir1 * length1, rect, w1, d1, dir1, up,
                              first) ||
        !buildDuctPieceBodies(p2 - f.dir2 * length2, rect, w2, d2, p2, rect, w2, d2, dir2, up,
                              second)) {
        return nullptr;
    }
    if (rect) {
        if (!unite(first, second)) {
            return nullptr;
        }
        // The outer corner is the one with the longer side.
        const int k = side1 <= side0 ? 0 : 1;
        AcDb3dSolid* body = first.main.get();
        sliceSolidByThreePoints(end1(k), end1(k + 2), mitre(k), p2, body);
        sliceSolidByThreePoints(mitre(k), end2(k), end2(k + 2), p1, body);
        sliceSolidByThreePoints(end1(1), end1(0), end1(3), p2, body);
        sliceSolidByThreePoints(end2(1), end2(0), end2(3), p1, body);
    } else {
        // An oval's side pieces are mitred with its band.
        const auto cutAt = [&](HostSolidBodies& piece, const AcGePoint3d& keep) {
            sliceSolidByThreePoints(mitre(2), mitre(3), mitre(0), keep, piece.main.get());
            for (SolidPtr& sidePiece : piece.extras) {
                sliceSolidByThreePoints(mitre(2), mitre(3), mitre(0), keep, sidePiece.get());
            }
        };
        cutAt(first, p1);
        cutAt(second, p2);
        if (!unite(first, second)) {
            return nullptr;
        }
    }
    if (!appendAllToModelSpace(first.extras)) {
        return nullptr;
    }
    return first.main.release();
}

AcDb3dSolid* buildRadiusElbowSolid(AcGePoint3d p1, double w1, double d1, AcGeVector3d dir1,
                                   AcGePoint3d p2, double w2, double d2, AcGeVector3d dir2,
                                   bool rect, double ratio, AcGeVector3d up) {
    EndFrames f;
    if (!(ratio >= 0.5) || d1 != d2 || !makeEndFrames(dir1, dir2, up, f)) {
        return nullptr;
    }
    // The side the run turns to, where the arc centres lie.
    const double s = f.across1.dotProduct(f.dir2) > 0 ? 1.0 : -1.0;
    // Offsets from the two duct axes of the centres of the outer arc (C1) and the inner arc
    // (C2): both lie the centreline radius from the wider duct's axis, and each is as far
    // from the narrower duct's wall on its side as from the wider one's.
    double a1, b1, a2, b2;
    AcGeVector3d boxDir, boxAcross;
    const double widest = std::max(w1, w2);
    if (w2 < w1) {
        a1 = ratio * w1, b1 = ratio * w1 + (w1 - w2) / 2;
        a2 = ratio * w1, b2 = ratio * w1 - (w1 - w2) / 2;
        boxDir = f.dir1, boxAcross = f.across1;
    } else {
        a1 = ratio * w2 + (w2 - w1) / 2, b1 = ratio * w2;
        a2 = ratio * w2 - (w2 - w1) / 2, b2 = ratio * w2;
        boxDir = f.dir2, boxAcross = f.across2;
    }
    // The inner radius, which is also how far the straight inner wall between the two
    // centres lies from their line.
    const double inner = (ratio - 0.5) * widest;
    AcGePoint3d c1, c2, vertex;
    const auto centre = [&](double a, double b, AcGePoint3d& c) {
        return AcGeLine3d(p1 + f.across1 * (s * a), f.dir1)
            .intersectWith(AcGeLine3d(p2 + f.across2 * (s * b), f.dir2), c);
    };
    // Ducts in line or passing each other have no arc between them.
    if (!centre(a1, b1, c1) || !centre(a2, b2, c2) ||
        !AcGeLine3d(p1, f.dir1).intersectWith(AcGeLine3d(p2, f.dir2), vertex)) {
        return nullptr;
    }

    SolidPtr body;
    if (rect) {
        body = cylinderAt(d1, (ratio + 0.5) * widest, c1, f);
        if (!body) {
            return nullptr;
        }
        // At the smallest ratio the inner radius is 0 and there is nothing to take away.
        if (inner > 0 && !subtract(body.get(), cylinderAt(d1, inner, c2, f))) {
            return nullptr;
        }
        const double gap = c1.distanceTo(c2);
        if (gap > 0 && inner > 0) {
            const AcGePoint3d q = c2 - boxAcross * (s * inner);
            auto box = std::make_unique<AcDb3dSolid>();
            if (box->createBox(gap, inner, d1) != Acad::eOk) {
                return nullptr;
            }
            box->transformBy(AcGeMatrix3d::alignCoordSys(AcGePoint3d::kOrigin, kX, kY, kZ,
                                                         midPoint(c1, q), boxDir, boxAcross, f.up));
            if (!subtract(body.get(), std::move(box))) {
                return nullptr;
            }
        }
    } else if (w1 == w2 && d1 == w1) {
        body = torusAt(ratio * w1, w1 / 2, c1, f);
    } else {
        // An oval: the two half-circle rings and the straight band between them.
        const double band = w1 - d1;
        if (!(band > 0)) {
            return nullptr;
        }
        body = torusAt(ratio * w1 + band / 2, d1 / 2, c1, f);
        if (!body || !uniteInto(body.get(), torusAt(ratio * w1 - band / 2, d1 / 2, c2, f)) ||
            !uniteInto(body.get(),
                       SolidPtr(buildRadiusElbowSolid(p1, band, d1, dir1, p2, w2 - d2, d2, dir2,
                                                      true, ratio * w1 / band, up)))) {
            return nullptr;
        }
    }
    if (!body) {
        return nullptr;
    }
    // What remains is the arc between the two planes through C1 square to each duct.
    sliceSolidByThreePoints(c1, c1 + f.across1, c1 + f.up, vertex, body.get());
    sliceSolidByThreePoints(c1, c1 + f.across2, c1 + f.up, vertex, body.get());
    return body.release();
}
