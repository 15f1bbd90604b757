// The bodies of the ducts themselves (straight pieces between the fittings, flex tubes along a
// run of flex ducts) and the diffuser connections at the ends of ducts.
#include "companion/qvSolidInterface.h"
#include "database/tblDiffL.h"
#include "database/tblDiffS.h"
#include "database/tblDuct.h"
#include "database/tblDwgDiff.h"
#include "ducts/ductNetwork.h"
#include "ducts/fittingPieces.h"
#include "ducts/fittingSolids.h"
#include "ducts/solidGeometry.h"
#include "shell/hvacApp.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

constexpr double kPi = 3.14159265;
// Below this a duct or what its fittings leave of it has no body.
constexpr double kShortestPiece = 0.01;
constexpr double kFlippedTilt = 180.0;

// The material code alone decides whether buildDuctBodySolid draws a straight piece for a duct or
// leaves it to its flex run.
bool isFlex(const QvDuctDbInfo& duct) {
    return duct.MATERIAL == L"FX";
}

// Answers false for key 0, a missing table or a missing row, so a failed lookup ends a run just as
// a rigid duct does.
bool flexAt(long ixDuct) {
    hvacAppData* app = getAppData();
    tblDuct* table = app ? app->getTblDuct() : nullptr;
    return ixDuct != 0 && table != nullptr && table->Seek(ixDuct) && table->GetMATERIAL() == L"FX";
}

// Draws what the fittings leave of the duct: the tail length comes off the start and the head
// length off the end, both along frame[0]. The caller must first zero the length of an end without
// a fitting. A duct of length 10 with a tail of 2 and a head of 3 gets a piece from 2 to 7.
bool buildStraightSolid(bool bConvert, int componentArg, AcDbObjectId& solid,
                        const QvDuctDbInfo& duct, const AcGeVector3d frame[3]) {
    AcGePoint3d p1, p2;
    duct.getStartPoint(p1, frame, bConvert);
    duct.getEndPoint(p2, frame, bConvert);
    if (p1.distanceTo(p2) < kShortestPiece) {
        return false;
    }
    // With length 10, a tail of 6 and a head of 5, p1 moves to 6 and p2 to 5. They lie 1 apart,
    // which passes the distance test, but the dot product with frame[0] is -1 and the piece is
    // refused.
    p1 += frame[0] * duct.TAILLENGTH3D;
    p2 -= frame[0] * duct.HEADLENGTH3D;
    // Fittings that together take more than the duct would turn the piece round.
    if (p1.distanceTo(p2) < kShortestPiece || frame[0].dotProduct(p2 - p1) < kShortestPiece) {
        return false;
    }
    // Shape, size and frame are the same at both ends, which makes the transition a plain straight
    // body.
    const bool code = isRectangularShape(duct.SHAPE);
    FittingPieces pieces;
    if (!pieces.make(solid)->addTransition(p1, code, duct.getWidth(), duct.getDepth(), p2, code,
                                           duct.getWidth(), duct.getDepth(), frame, frame,
                                           componentArg)) {
        return false;
    }
    return pieces.append();
}

// The keys of the flex run that ends with the duct, first duct first. A run that comes back
// to a duct already in it ends there.
std::vector<long> flexRun(long ixDuct) {
    std::vector<long> run{ixDuct};
    std::set<long> seen{ixDuct};
    long key = ixDuct, prev = 0;
    // Inserting into seen fails for a key already met, and that breaks a closed loop. With 5
    // feeding 6, 6 feeding 7 and 7 feeding 5, a call for 7 collects 6 and 5, meets 7 again and
    // returns 5, 6, 7.
    while (findPrevDuct(key, prev) && flexAt(prev) && seen.insert(prev).second) {
        run.insert(run.begin(), prev);
        key = prev;
    }
    return run;
}

} // namespace

// True does not promise a body: a duct whose DOUBLE_LINE is n and a flex duct followed by another
// flex duct both succeed with nothing drawn. Callers must allow for body staying unset.
bool buildDuctBodySolid(long ixDuct, bool bConvert, int componentArg, AcDbObjectId& body,
                        AcDbObjectId& transition) {
    QvDuctDbInfo duct;
    if (ixDuct == 0 || !loadDuctSectionOutside(ixDuct, &duct, true)) {
        return false;
    }
    if (duct.DOUBLE_LINE == L"n") {
        return true;
    }
    long next1 = 0, next2 = 0, next3 = 0;
    if (!isFlex(duct)) {
        AcGeVector3d frame[3];
        getDuctFrame(duct, frame, bConvert, true);
        long prev = 0;
        // Nothing feeds this duct, so a stored tail length must not shorten it.
        if (!findPrevDuct(ixDuct, prev)) {
            duct.TAILLENGTH3D = 0.0;
        }
        const CString fitting = CString(duct.FITTING).TrimRight();
        // A duct with no duct after it has no fitting at its end, unless a diffuser's.
        const bool hasNext = getNextDucts(ixDuct, next1, next2, next3, true) && next1 != 0;
        // NONE drops the head length even when a duct follows. DCONN keeps it when none follows,
        // because buildDiffuserSolid stores there the length that the diffuser's connection takes.
        if ((!hasNext && fitting != L"DCONN") || fitting == L"NONE") {
            duct.HEADLENGTH3D = 0.0;
        }
        return buildStraightSolid(bConvert, componentArg, body, duct, frame);
    }
    // A failed lookup is an error here, though a straight duct takes it as having no next duct:
    // without the answer it is unknown whether this duct is the last of its run.
    if (!getNextDucts(ixDuct, next1, next2, next3, true)) {
        return false;
    }
    if (next1 != 0) {
        QvDuctDbInfo next;
        if (!loadDuctSectionOutside(next1, &next, true)) {
            return false;
        }
        if (isFlex(next)) {
            return true; // the run goes on; its last duct draws it
        }
    }
    return buildFlexSolid(ixDuct, bConvert, componentArg, body, transition);
}

// Draws one tube for the whole run, so ixDuct must be the run's last duct. Each end is settled
// first as a point and a frame, pA with A and pB with B; the tube is then led between them through
// the joints of the run.
bool buildFlexSolid(long ixDuct, bool bConvert, int componentArg, AcDbObjectId& flex,
                    AcDbObjectId& transition) {
    FittingDuct duct;
    if (!loadFittingDuct(ixDuct, bConvert, duct)) {
        return false;
    }
    const std::vector<long> run = flexRun(ixDuct);
    long before = 0;
    if (!findPrevDuct(run.front(), before) ||
        std::find(run.begin(), run.end(), before) != run.end()) {
        before = 0; // a loop of flex ducts has no duct before it
    }
    FittingPieces pieces;
    const double flexWidth = duct.rec.getWidth();
    AcGePoint3d pA, pB;
    AcGeVector3d A[3], B[3];
    long clearHead = 0, clearTail = 0;
    if (before != 0) {
        FittingDuct feed;
        if (!loadFittingDuct(before, bConvert, feed)) {
            return false;
        }
        clearHead = before;
        for (int i = 0; i < 3; ++i) {
            A[i] = feed.frame[i];
        }
        pA = feed.end;
        QvDuctDbInfo roundFlex = duct.rec;
        roundFlex.DEPTH = roundFlex.WIDTH; // a flex tube is round
        if (sectionsDiffer(roundFlex, feed.rec)) {
            // A length of 0 means that no taper is needed and the tube starts right at the feeding
            // duct's end. Otherwise the taper runs along the feed's axis and pA moves to its far
            // end: with a length of 6 the tube starts 6 further on.
            const double length =
                transitionLength(feed.rec.getWidth(), feed.rec.getDepth(), feed.shapeCode(),
                                 flexWidth, flexWidth, false, kTaperAngle);
            if (length != 0.0) {
                const AcGePoint3d far = pA + A[0] * length;
                pieces.make(transition)
                    ->addTransition(pA, feed.shapeCode(), feed.rec.getWidth(), feed.rec.getDepth(),
                                    far, false, flexWidth, flexWidth, A, A, componentArg);
                pA = far;
            }
        }
    } else {
        FittingDuct first;
        if (!loadFittingDuct(run.front(), bConvert, first)) {
            return false;
        }
        for (int i = 0; i < 3; ++i) {
            A[i] = first.frame[i];
        }
        pA = first.start;
    }
    hvacAppData* app = getAppData();
    long ixDiffL = 0;
    // A diffuser on the duct takes precedence over a next duct in fixing the tube's end.
    if (getDuctIxDiffL(ixDuct, ixDiffL)) {
        tblDiffL* diffusers = app ? app->getTblDiffL() : nullptr;
        tblDiffS* schedules = app ? app->getTblDiffS() : nullptr;
        if (diffusers == nullptr || schedules == nullptr || !diffusers->Seek(ixDiffL) ||
            !schedules->Seek(diffusers->GetixDiffS())) {
            return false;
        }
        duct.rec.getEndPoint(pB, nullptr, bConvert);
        if (CString(diffusers->GetCONTYPE()).TrimRight() == L"T") {
            // With connection type T the tube arrives vertically, upward at the flipped tilt and
            // downward otherwise. B[2] is the cross product of B[0] and B[1], which keeps the
            // frame right-handed: up = 1 gives (-1, 0, 0).
            const double up = diffusers->GetTILT() == kFlippedTilt ? 1.0 : -1.0;
            B[0].set(0.0, 0.0, up);
            B[1].set(0.0, 1.0, 0.0);
            B[2].set(-up, 0.0, 0.0);
        } else {
            for (int i = 0; i < 3; ++i) {
                B[i] = duct.frame[i];
            }
        }
        // Backs off from the duct's end against the direction of arrival. The head length is the
        // one buildDiffuserSolid stores, so the diffuser has to be built before the tube. Arriving
        // downward with a head length of 0.5, the tube stops 0.5 above the duct's end.
        pB -= B[0] * duct.rec.HEADLENGTH3D;
    } else {
        long next1 = 0, next2 = 0, next3 = 0;
        nextDucts(run.back(), next1, next2, next3);
        FittingDuct end;
        if (next1 != 0) {
            if (!loadFittingDuct(next1, bConvert, end)) {
                return false;
            }
            clearTail = next1;
            pB = end.start;
        } else {
            if (!loadFittingDuct(run.back(), bConvert, end)) {
                return false;
            }
            pB = end.end;
        }
        for (int i = 0; i < 3; ++i) {
            B[i] = end.frame[i];
        }
    }
    AcArray<AcGePoint3d> path;
    path.append(pA);
    // The loop starts at 1 because pA already stands for the first duct's start. A run of three
    // ducts gives four points: pA, the starts of the second and third ducts, and pB.
    for (std::size_t i = 1; i < run.size(); ++i) {
        FittingDuct member;
        if (!loadFittingDuct(run[i], bConvert, member)) {
            return false;
        }
        path.append(member.start);
    }
    path.append(pB);
    if (!pieces.make(flex)->addFlex(path, flexWidth * 0.5, A[0], B[0], componentArg) ||
        !pieces.append()) {
        return false;
    }
    // The tube meets its neighbours without a fitting that shortens them, so their lengths there
    // become 0. This is done last, so an earlier failure leaves the stored lengths alone.
    setHeadLength3D(clearHead, 0.0);
    setTailLength3D(clearTail, 0.0);
    return true;
}

// Either key may be 0 and is then looked up from the other; with both 0 the call fails. A diffuser
// without a linked duct is drawn from its own insertion point and rotation.
bool buildDiffuserSolid(long ixDuct, long ixDiffL, bool bConvert, int componentArg,
                        AcDbObjectId& solid) {
    FittingDuct duct;
    if (ixDuct != 0 && !loadFittingDuct(ixDuct, bConvert, duct)) {
        return false;
    }
    if (ixDiffL == 0 && (ixDuct == 0 || !getDuctIxDiffL(ixDuct, ixDiffL))) {
        return false;
    }
    hvacAppData* app = getAppData();
    tblDiffL* diffuser = app ? app->getTblDiffL() : nullptr;
    tblDiffS* schedule = app ? app->getTblDiffS() : nullptr;
    tblDwgDiff* blocks = app ? app->getTblDwgDiff() : nullptr;
    if (diffuser == nullptr || schedule == nullptr || blocks == nullptr ||
        !diffuser->Seek(ixDiffL)) {
        return false;
    }
    long linkedDuct = 0;
    if (ixDuct == 0 && diffuser->GetixDuct(linkedDuct) && linkedDuct != 0) {
        ixDuct = linkedDuct;
        // The second Seek puts the table back on this diffuser after the duct was loaded, since
        // the getters below read the current row.
        if (!loadFittingDuct(ixDuct, bConvert, duct) || !diffuser->Seek(ixDiffL)) {
            return false;
        }
    }
    const bool withDuct = ixDuct != 0;
    const CString contype = CString(diffuser->GetCONTYPE()).TrimRight();
    const double tilt = diffuser->GetTILT();
    const double rotation = diffuser->GetROTATION();
    AcGeVector3d Fl[3];
    diffuser->GetFrame(Fl, bConvert);
    const AcGePoint3d insertion = diffuser->GetInsertionPoint(bConvert);
    if (!schedule->Seek(diffuser->GetixDiffS())) {
        return false;
    }
    const double width = schedule->GetWIDTHDrawingUnits();
    const double length = schedule->GetLENGTHDrawingUnits();
    double neck1 = schedule->GetNECKDrawingUnits();
    double neck2 = schedule->GetNECK2DrawingUnits();
    const long kind = blocks->GetDiffuserType(schedule->GetixDwgDiff());

    AcGeVector3d Fd[3];
    AcGePoint3d p;
    if (withDuct) {
        for (int i = 0; i < 3; ++i) {
            Fd[i] = duct.frame[i];
        }
        duct.rec.getEndPoint(p, nullptr, bConvert);
    } else {
        Fd[0].set(std::cos(rotation), std::sin(rotation), 0.0);
        Fd[1].set(std::cos(rotation + kPi * 0.5), std::sin(rotation + kPi * 0.5), 0.0);
        Fd[2].set(0.0, 0.0, 1.0);
        p = insertion;
    }
    // p may be shifted below; p0 keeps the duct's end, from which the head length is measured.
    const AcGePoint3d p0 = p;
    FittingPieces pieces;
    qv_hvacSolid* made = pieces.make(solid);
    double head = 0.0;
    if (kind == kSidewallDiffuser) {
        if (withDuct) {
            const QvDuctDbInfo& r = duct.rec;
            // The duct's vertical alignment decides the shift. With a length of 8, t lowers the
            // point by 4, b raises it by 4, and h raises it by 4 plus the hanger depth, provided a
            // hanger type is set.
            if (r.VERTICALOFFSET == L"t") {
                p.z -= length * 0.5;
            } else if (r.VERTICALOFFSET == L"h" && r.iHangerType != 0) {
                p.z += length * 0.5 + r.dHangerDepth;
            } else if (r.VERTICALOFFSET == L"b") {
                p.z += length * 0.5;
            }
            if (r.OFFSET == L"l") {
                p += Fd[1] * (width * 0.5);
            } else if (r.OFFSET == L"r") {
                p -= Fd[1] * (width * 0.5);
            }
        }
        if (!made->addSidewallDiffuser(p, width, length, Fd, componentArg)) {
            return false;
        }
    } else {
        // A schedule without a neck size takes the duct's section. A 10 by 6 rectangular duct
        // gives a neck of 10 by 6; a round duct of 10 gives neck2 = 0, which marks the neck as
        // round before neck2 is set to 10 as well.
        if (neck1 == 0.0 && withDuct) {
            neck1 = duct.rec.getWidth();
            neck2 = duct.rect() ? duct.rec.getDepth() : 0.0;
        }
        const bool rectNeck = neck2 != 0.0;
        if (!rectNeck) {
            neck2 = neck1;
        }
        const double transition =
            withDuct ? transitionLength(neck1, neck2, rectNeck, duct.rec.getWidth(),
                                        duct.rec.getDepth(), duct.rect(), kTaperAngle)
                     : 0.0;
        AcGePoint3d connection = p;
        if (!made->addDiffuser(p, connection, static_cast<DiffuserType>(kind), width, length,
                               rectNeck, neck1, neck2, transition, withDuct && duct.rect(),
                               withDuct ? duct.rec.getWidth() : 0.0,
                               withDuct ? duct.rec.getDepth() : 0.0, contype != L"T",
                               tilt != kFlippedTilt, Fl, Fd, componentArg)) {
            return false;
        }
        // A sidewall diffuser leaves head at 0; here it is the distance from the duct's end to the
        // point that addDiffuser returned in connection.
        head = p0.distanceTo(connection);
    }
    // Tested before the append, so a connection longer than the duct can spare adds nothing to the
    // drawing.
    if (withDuct && !headFits(duct, head)) {
        return false;
    }
    if (!pieces.append()) {
        return false;
    }
    setHeadLength3D(ixDuct, head);
    return true;
}
