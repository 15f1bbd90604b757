#include "ducts/hostSolids.h"

#include "db/dbsymtb.h"
#include "ducts/hostSolidBodies.h"
#include "ducts/solidGeometry.h"
#include "ed/aced.h"
#include "ge/gelinear3d.h"
#include "ge/gemat3d.h"
#include "ge/geplane.h"
#include "shell/drawingUtils.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265;
// The corner cones of a change between a rectangle and a round end start as a circle this
// small, this far inside the rectangle's corner.
constexpr double kCornerConeRadius = 0.01;
// A cone is made to stop this short of its apex.
constexpr double kApexGap = 0.0001;
// Below this offset from the start centre the cone's height above the axis is taken as the
// start radius itself.
constexpr double kCentredOffset = 0.1;

const AcGeVector3d kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

AcGePoint3d midPoint(const AcGePoint3d& a, const AcGePoint3d& b) {
    return a + (b - a) * 0.5;
}

// The frame of a piece: X along the duct, Z up, Y = Z x X across; false when along or up is
// zero or the two are parallel, which leaves no plane to build in.
struct PieceFrame {
    AcGeVector3d x, y, z;
    AcGeMatrix3d toWorld;
    AcGePoint3d end; // the second section's centre in the frame
};

bool makePieceFrame(const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGeVector3d& along,
                    const AcGeVector3d& up, PieceFrame& frame) {
    frame.x = along.normal();
    frame.z = up.normal();
    frame.y = frame.z.crossProduct(frame.x).normal();
    if (frame.x.isZeroLength() || frame.y.isZeroLength() || frame.z.isZeroLength()) {
        return false;
    }
    const AcGeVector3d offset = p2 - p1;
    frame.end.set(frame.x.dotProduct(offset), frame.y.dotProduct(offset),
                  frame.z.dotProduct(offset));
    frame.toWorld = AcGeMatrix3d::alignCoordSys(AcGePoint3d::kOrigin, kX, kY, kZ, p1, frame.x,
                                                frame.y, frame.z);
    return true;
}

SolidPtr rectangularBody(const AcGePoint3d& e, double w1, double d1, double w2, double d2) {
    const double yMax = std::max(e.y + w2 / 2, w1 / 2);
    const double yMin = std::min(e.y - w2 / 2, -w1 / 2);
    const double zMax = std::max(e.z + d2 / 2, d1 / 2);
    const double zMin = std::min(e.z - d2 / 2, -d1 / 2);
    // Longer than the piece; the end cut brings it back.
    const double length = e.x + w2 / 2;
    auto box = std::make_unique<AcDb3dSolid>();
    if (box->createBox(length, yMax - yMin, zMax - zMin) != Acad::eOk) {
        return nullptr;
    }
    AcGeMatrix3d move;
    translationMatrix({-length / 2, (yMax - yMin) / 2, (zMax - zMin) / 2}, {0, yMax, zMax}, &move);
    box->transformBy(move);

    const AcGePoint3d s0(0, w1 / 2, d1 / 2);
    const AcGePoint3d s1 = s0 - kZ * d1;
    const AcGePoint3d s2 = s1 - kY * w1;
    const AcGePoint3d s3 = s2 + kZ * d1;
    const AcGePoint3d e0 = e + kY * (w2 / 2) + kZ * (d2 / 2);
    const AcGePoint3d e1 = e0 - kZ * d2;
    const AcGePoint3d e2 = e1 - kY * w2;
    const AcGePoint3d e3 = e2 + kZ * d2;
    // A start of no depth or no width has coincident corners; the plane then takes its third
    // point from the other end.
    sliceSolidByThreePoints(s0, d1 == 0 ? e1 : s1, e0, s2, box.get());
    sliceSolidByThreePoints(s2, d1 == 0 ? e3 : s3, e2, s0, box.get());
    sliceSolidByThreePoints(s1, w1 == 0 ? e2 : s2, e1, s3, box.get());
    sliceSolidByThreePoints(s3, w1 == 0 ? e0 : s0, e3, s2, box.get());
    if (w2 != 0 && d2 != 0) {
        sliceSolidByThreePoints(e0, e1, e2, s2, box.get());
    } else {
        sliceSolidByThreePoints(e + kY + kZ, e + kY, e, s2, box.get());
    }
    return box;
}

SolidPtr roundBody(const AcGePoint3d& a, const AcGePoint3d& b, double r1, double r2) {
    auto solid = std::make_unique<AcDb3dSolid>();
    if (!buildRoundFrustum(a, b, r1, r2, solid.get())) {
        return nullptr;
    }
    return solid;
}

// The two whole round pieces at the ends of an oval's band.
bool ovalSideBodies(const PieceFrame& frame, double w1, double d1, double w2, double d2,
                    std::vector<SolidPtr>& sides) {
    const AcGeVector3d half1 = kY * ((w1 - d1) / 2), half2 = kY * ((w2 - d2) / 2);
    SolidPtr plus = roundBody(AcGePoint3d::kOrigin + half1, frame.end + half2, d1 / 2, d2 / 2);
    SolidPtr minus = roundBody(AcGePoint3d::kOrigin - half1, frame.end - half2, d1 / 2, d2 / 2);
    if (!plus || !minus) {
        return false;
    }
    plus->transformBy(frame.toWorld);
    minus->transformBy(frame.toWorld);
    sides.push_back(std::move(plus));
    sides.push_back(std::move(minus));
    return true;
}

// A rectangle at one end, a round or oval section at the other: the main body to the oval's
// band, a flat body to a band as wide as the round end, and four corner cones, all trimmed to
// the hull between the rectangle and the round end.
bool mixedBodies(const AcGePoint3d& p1, bool rectStart, double w1, double d1, const AcGePoint3d& p2,
                 double w2, double d2, const AcGeVector3d& along, const AcGeVector3d& up,
                 const PieceFrame& frame, HostSolidBodies& bodies) {
    const AcGePoint3d& e = frame.end;
    const AcGePoint3d origin = AcGePoint3d::kOrigin;
    HostSolidBodies main, flat;
    std::vector<SolidPtr> cones;
    AcGePoint3d p[4], q[4];
    const auto inward = [](const AcGeVector3d& diagonal) {
        return diagonal.normal() * kCornerConeRadius;
    };
    if (rectStart) {
        if (!buildDuctPieceBodies(p1, true, w1, d1, p2, true, w2 - d2, d2, along, up, main) ||
            !buildDuctPieceBodies(p1, true, w1, d1, p2, true, w2, 0, along, up, flat)) {
            return false;
        }
        const AcGePoint3d ePlus = e + kY * ((w2 - d2) / 2), eMinus = e - kY * ((w2 - d2) / 2);
        const AcGePoint3d r1(0, w1 / 2, d1 / 2), r2(0, w1 / 2, -d1 / 2), r3(0, -w1 / 2, d1 / 2),
            r4(0, -w1 / 2, -d1 / 2);
        cones.push_back(roundBody(r1 + inward(-kY - kZ), ePlus, kCornerConeRadius, d2 / 2));
        cones.push_back(roundBody(r2 + inward(-kY + kZ), ePlus, kCornerConeRadius, d2 / 2));
        cones.push_back(roundBody(r3 + inward(kY - kZ), eMinus, kCornerConeRadius, d2 / 2));
        cones.push_back(roundBody(r4 + inward(kY + kZ), eMinus, kCornerConeRadius, d2 / 2));
        p[0] = r1, p[1] = r3, p[2] = r4, p[3] = r2;
        // The hull reaches half the round end's width up and down as well as across.
        q[0] = e + kZ * (w2 / 2), q[1] = e - kY * (w2 / 2), q[2] = e - kZ * (w2 / 2),
        q[3] = e + kY * (w2 / 2);
    } else {
        if (!buildDuctPieceBodies(p1, true, w1 - d1, d1, p2, true, w2, d2, along, up, main) ||
            !buildDuctPieceBodies(p1, true, w1, 0, p2, true, w2, d2, along, up, flat)) {
            return false;
        }
        const AcGePoint3d sPlus = origin + kY * ((w1 - d1) / 2);
        const AcGePoint3d sMinus = origin - kY * ((w1 - d1) / 2);
        const AcGePoint3d k1 = e + kY * (w2 / 2) + kZ * (d2 / 2),
                          k2 = e + kY * (w2 / 2) - kZ * (d2 / 2),
                          k3 = e - kY * (w2 / 2) + kZ * (d2 / 2),
                          k4 = e - kY * (w2 / 2) - kZ * (d2 / 2);
        cones.push_back(roundBody(sPlus, k1 + inward(-kY - kZ), d1 / 2, kCornerConeRadius));
        cones.push_back(roundBody(sPlus, k2 + inward(-kY + kZ), d1 / 2, kCornerConeRadius));
        cones.push_back(roundBody(sMinus, k3 + inward(kY - kZ), d1 / 2, kCornerConeRadius));
        cones.push_back(roundBody(sMinus, k4 + inward(kY + kZ), d1 / 2, kCornerConeRadius));
        p[0] = k1, p[1] = k3, p[2] = k4, p[3] = k2;
        q[0] = origin + kZ * (w1 / 2), q[1] = origin - kY * (w1 / 2), q[2] = origin - kZ * (w1 / 2),
        q[3] = origin + kY * (w1 / 2);
    }
    if (std::any_of(cones.begin(), cones.end(), [](const SolidPtr& c) { return !c; })) {
        return false;
    }
    for (SolidPtr& cone : cones) {
        cone->transformBy(frame.toWorld);
    }
    for (int i = 0; i < 4; ++i) {
        p[i].transformBy(frame.toWorld);
        q[i].transformBy(frame.toWorld);
    }
    const auto trim = [&](AcDb3dSolid* solid) {
        sliceToQuadSides(p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3], solid);
    };
    trim(main.main.get());
    for (SolidPtr& cone : cones) {
        trim(cone.get());
    }
    trim(flat.main.get());
    bodies.main = std::move(main.main);
    bodies.extras.push_back(std::move(flat.main));
    for (SolidPtr& cone : cones) {
        bodies.extras.push_back(std::move(cone));
    }
    return true;
}

} // namespace

bool buildDuctPieceBodies(AcGePoint3d p1, bool rect1, double w1, double d1, AcGePoint3d p2,
                          bool rect2, double w2, double d2, AcGeVector3d along, AcGeVector3d up,
                          HostSolidBodies& bodies) {
    PieceFrame frame;
    // A second section at or behind the first would give a piece turned inside out.
    if (!makePieceFrame(p1, p2, along, up, frame) || !(frame.end.x > 0)) {
        return false;
    }
    const AcGePoint3d& e = frame.end;
    if (rect1 && rect2) {
        SolidPtr box = rectangularBody(e, w1, d1, w2, d2);
        if (!box) {
            return false;
        }
        box->transformBy(frame.toWorld);
        bodies.main = std::move(box);
        return true;
    }
    if (!rect1 && !rect2) {
        if (w1 == d1 && w2 == d2) {
            SolidPtr round = roundBody(AcGePoint3d::kOrigin, e, w1 / 2, w2 / 2);
            if (!round) {
                return false;
            }
            round->transformBy(frame.toWorld);
            bodies.main = std::move(round);
            return true;
        }
        HostSolidBodies band;
        std::vector<SolidPtr> sides;
        if (!buildDuctPieceBodies(p1, true, w1 - d1, d1, p2, true, w2 - d2, d2, along, up, band) ||
            !ovalSideBodies(frame, w1, d1, w2, d2, sides)) {
            return false;
        }
        bodies.main = std::move(band.main);
        for (SolidPtr& side : sides) {
            bodies.extras.push_back(std::move(side));
        }
        return true;
    }
    return mixedBodies(p1, rect1, w1, d1, p2, w2, d2, along, up, frame, bodies);
}

AcDb3dSolid* buildDuctPieceSolid(AcGePoint3d p1, bool rect1, double w1, double d1, AcGePoint3d p2,
                                 bool rect2, double w2, double d2, AcGeVector3d along,
                                 AcGeVector3d up) {
    HostSolidBodies bodies;
    if (!buildDuctPieceBodies(p1, rect1, w1, d1, p2, rect2, w2, d2, along, up, bodies) ||
        !appendAllToModelSpace(bodies.extras)) {
        return nullptr;
    }
    return bodies.main.release();
}

bool buildRoundFrustum(AcGePoint3d a, AcGePoint3d b, double r1, double r2, AcDb3dSolid* solid) {
    if (solid == nullptr || !(b.x > a.x) || !(r1 > 0) || !(r2 > 0) || !std::isfinite(r1) ||
        !std::isfinite(r2)) {
        return false;
    }
    if (r2 > r1) {
        // Built from the larger end, then turned end for end through the middle.
        if (!buildRoundFrustum(a, b, r2, r1, solid)) {
            return false;
        }
        solid->transformBy(AcGeMatrix3d::alignCoordSys(a, kX, kY, kZ, b, -kX, -kY, -kZ));
        return true;
    }
    // Fold the end's offset into the XY plane of a; the turn about X brings it back.
    const double dy = b.y - a.y, dz = b.z - a.z;
    const double offset = std::sqrt(dy * dy + dz * dz);
    const bool rising = a.y <= b.y;
    b.set(b.x, rising ? a.y + offset : a.y - offset, a.z);
    const double fold = (dy == 0 && dz == 0) ? 0.0 : std::atan(dz / dy);

    const AcGeLine3d upper(a + kY * r1, b + kY * r2);
    const AcGeLine3d lower(a - kY * r1, b - kY * r2);
    AcGePoint3d base, far;
    double height = 0;
    double baseRadiusX = 0, baseRadiusY = 0, topRadiusX = 0;
    if (r1 == r2) {
        // An oblique cylinder, made as an elliptic cylinder square to its own axis.
        const AcGeLine3d top(a + kZ * r1, b + kZ * r2);
        const AcGeLine3d axis(a, b);
        const AcGePlane square = rising ? AcGePlane(a - kY * r1, lower.direction())
                                        : AcGePlane(a + kY * r1, upper.direction());
        AcGePoint3d onLower, onTop;
        if (!lower.intersectWith(square, onLower) || !top.intersectWith(square, onTop) ||
            !axis.intersectWith(square, base)) {
            return false;
        }
        height = 2 * base.distanceTo(b);
        far = base + upper.direction() * height;
        baseRadiusX = base.distanceTo(onTop);
        baseRadiusY = base.distanceTo(onLower);
        topRadiusX = baseRadiusX;
    } else {
        // An oblique cone, made as an elliptic cone about the bisector of its silhouettes.
        AcGePoint3d apex;
        if (!upper.intersectWith(lower, apex)) {
            return false;
        }
        AcGePoint3d b1, b2;
        if (rising) {
            b2 = a - kY * r1;
            b1 = apex - upper.direction() * apex.distanceTo(b2);
        } else {
            b1 = a + kY * r1;
            b2 = apex - lower.direction() * apex.distanceTo(b1);
        }
        base = midPoint(b1, b2);
        const AcGeLine3d axis(base, apex);
        AcGePoint3d onStart;
        if (!AcGeLine3d(a + kY * r1, a - kY * r1).intersectWith(axis, onStart)) {
            return false;
        }
        const double t = onStart.distanceTo(a);
        const double raise = t > kCentredOffset ? std::tan(std::acos(t / r1)) * t : r1;
        const AcGePoint3d raised = onStart + kZ * raise;
        AcGePoint3d onBase, tipOnAxis;
        const AcGePoint3d tip = apex - (apex - raised).normal() * kApexGap;
        if (!std::isfinite(raise) ||
            !AcGeLine3d(apex, raised).intersectWith(AcGePlane(base, apex - base), onBase) ||
            !AcGeLine3d(tip, kZ).intersectWith(axis, tipOnAxis)) {
            return false;
        }
        height = base.distanceTo(tipOnAxis);
        baseRadiusX = base.distanceTo(onBase);
        baseRadiusY = b1.distanceTo(b2) / 2;
        topRadiusX = tipOnAxis.distanceTo(tip);
        far = apex;
    }
    if (solid->createFrustum(height, baseRadiusX, baseRadiusY, topRadiusX) != Acad::eOk) {
        return false;
    }
    AcGeMatrix3d step;
    translationMatrix({0, 0, -height / 2}, AcGePoint3d::kOrigin, &step);
    solid->transformBy(step);
    solid->transformBy(AcGeMatrix3d::rotation(kPi / 2, kY));
    solid->transformBy(AcGeMatrix3d::rotation(std::atan((far.y - base.y) / (far.x - base.x)), kZ));
    translationMatrix(AcGePoint3d::kOrigin, base, &step);
    solid->transformBy(step);
    solid->transformBy(AcGeMatrix3d::rotation(fold, kX, a));

    const AcGePoint3d middle = midPoint(a, b);
    sliceSolidByThreePoints(a, a + kY * r1, a + kZ, middle, solid);
    sliceSolidByThreePoints(b, b + kY * r2, b + kZ, middle, solid);
    return true;
}

void sliceToQuadSides(AcGePoint3d p0, AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3,
                      AcGePoint3d q0, AcGePoint3d q1, AcGePoint3d q2, AcGePoint3d q3,
                      AcDb3dSolid* solid) {
    sliceSolidByThreePoints(p0, p1, q0, q2, solid);
    sliceSolidByThreePoints(p1, p2, q1, q3, solid);
    sliceSolidByThreePoints(p2, p3, q2, q0, solid);
    sliceSolidByThreePoints(p3, p0, q3, q1, solid);
}

bool appendAllToModelSpace(std::vector<SolidPtr>& bodies) {
    if (bodies.empty()) {
        return true;
    }
    std::vector<SolidPtr> pending;
    pending.swap(bodies);
    AcDbDatabase* db = currentDatabase();
    AcDbBlockTable* blockTable = nullptr;
    if (db == nullptr || db->getBlockTable(blockTable, AcDb::kForRead) != Acad::eOk) {
        acedAlert(L"Failed to get block table!");
        return false;
    }
    AcDbBlockTableRecord* model = nullptr;
    const Acad::ErrorStatus es = blockTable->getAt(ACDB_MODEL_SPACE, model, AcDb::kForWrite);
    blockTable->close();
    if (es != Acad::eOk) {
        acedAlert(L"Failed to get block table record!");
        return false;
    }
    size_t appended = 0;
    while (appended < pending.size() &&
           model->appendAcDbEntity(pending[appended].get()) == Acad::eOk) {
        ++appended;
    }
    model->close();
    const bool all = appended == pending.size();
    if (!all) {
        acedAlert(L"Failed to append entity!");
    }
    // Appended bodies belong to the drawing now; after a failure they are erased again.
    for (size_t i = 0; i < appended; ++i) {
        AcDb3dSolid* body = pending[i].release();
        if (!all) {
            body->erase();
        }
        body->close();
    }
    return all;
}
