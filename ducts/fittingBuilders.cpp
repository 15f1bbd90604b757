// The builders of the fittings between ducts: transitions and offsets, elbows, wyes and
// branches. Each reads its ducts, makes its pieces out of the drawing, checks that the lengths
// they take fit on the ducts, and only then appends the pieces and records the lengths.
#include "companion/qvSolidInterface.h"
#include "ducts/ductNetwork.h"
#include "ducts/fittingPieces.h"
#include "ducts/fittingSolids.h"
#include "ducts/solidGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265;
// The collar a mitred elbow and a wye keep beyond their reach.
constexpr double kCollar = 3.0;
// What a branch fitting's main body covers beyond every branch footprint.
constexpr double kBranchMargin = 3.0;
// Branch bodies are built a little smaller than their ducts so their faces do not coincide
// with the main body's.
constexpr double kBranchWidthInset = 0.01;
constexpr double kBranchDepthInset = 0.001;

void copyFrame(const AcGeVector3d from[3], AcGeVector3d to[3]) {
    for (int i = 0; i < 3; ++i) {
        to[i] = from[i];
    }
}

} // namespace

// Joins a duct to its single next duct. The taper lies wholly on the next duct, so the entering
// duct gives up no length and the next one gives up the taper's full length at its start.
bool buildTransitionSolid(long ixDuct, bool bConvert, int componentArg, AcDbObjectId& solid) {
    FittingDuct duct, next;
    long next1 = 0, next2 = 0, next3 = 0;
    if (!loadFittingDuct(ixDuct, bConvert, duct) ||
        !getNextDucts(ixDuct, next1, next2, next3, false) || next2 != 0 || next3 != 0 ||
        !loadFittingDuct(next1, bConvert, next)) {
        return false;
    }
    double length = leadingNumber(CString(duct.rec.FIT1).TrimRight());
    // A length given in FIT1 wins; 0 means it is worked out from the two sections at the standard
    // taper angle.
    if (length == 0.0) {
        length = transitionLength(duct.rec.getWidth(), duct.rec.getDepth(), duct.shapeCode(),
                                  next.rec.getWidth(), next.rec.getDepth(), next.shapeCode(),
                                  kTaperAngle);
    }
    FittingPieces pieces;
    // If the length is still 0 no piece is made, yet the zero lengths are recorded and the result
    // is true, so success does not promise a solid.
    if (length > 0.0) {
        if (!tailFits(next, length)) {
            return false;
        }
        const AcGePoint3d p2 = next.start + next.frame[0] * length;
        pieces.make(solid)->addTransition(duct.end, duct.shapeCode(), duct.rec.getWidth(),
                                          duct.rec.getDepth(), p2, next.shapeCode(),
                                          next.rec.getWidth(), next.rec.getDepth(), duct.frame,
                                          next.frame, componentArg);
        if (!pieces.append()) {
            return false;
        }
    } else if (length < 0.0) {
        // A negative length asked for in FIT1 is no transition at all.
        return false;
    }
    // Recorded after the append has succeeded, so a failed build leaves the earlier lengths on
    // both ducts.
    setHeadLength3D(ixDuct, 0.0);
    setTailLength3D(next1, length);
    return true;
}

// Replaces the duct between two others: next1 is passed over and the solid runs from this duct's
// end to the start of the duct after it. The second lookup reuses next2 and next3 as throwaway
// outputs, so just the first duct beyond next1 is considered.
bool buildOffsetSolid(long ixDuct, bool bConvert, int componentArg, AcDbObjectId& solid) {
    FittingDuct duct, far;
    long next1 = 0, next2 = 0, next3 = 0, far1 = 0;
    if (!loadFittingDuct(ixDuct, bConvert, duct) || !nextDucts(ixDuct, next1, next2, next3) ||
        next1 == 0 || !nextDucts(next1, far1, next2, next3) ||
        !loadFittingDuct(far1, bConvert, far)) {
        return false;
    }
    if (duct.end.distanceTo(far.start) < 0.01) {
        return false; // an offset of no length
    }
    FittingPieces pieces;
    pieces.make(solid)->addTransition(duct.end, duct.shapeCode(), duct.rec.getWidth(),
                                      duct.rec.getDepth(), far.start, far.shapeCode(),
                                      far.rec.getWidth(), far.rec.getDepth(), duct.frame, far.frame,
                                      componentArg);
    if (!pieces.append()) {
        return false;
    }
    // The piece fills the gap between the two ducts and covers neither of them, so both lengths
    // are 0 and no fit check is needed.
    setHeadLength3D(ixDuct, 0.0);
    setTailLength3D(far1, 0.0);
    return true;
}

bool buildElbowSolid(long ixDuct, bool square, double ratio, bool bConvert, int componentArg,
                     AcDbObjectId& elbow, AcDbObjectId& transition) {
    // A ratio above 0 and up to 0.5 is raised to 0.501. Zero is let through because it asks for
    // the default of 1.5 set further down.
    if (ratio > 0.0 && ratio <= 0.5) {
        ratio = 0.501;
    }
    FittingDuct in, out;
    long next1 = 0, next2 = 0, next3 = 0;
    if (!loadFittingDuct(ixDuct, bConvert, in) || !nextDucts(ixDuct, next1, next2, next3) ||
        next2 != 0 || next3 != 0 || !loadFittingDuct(next1, bConvert, out)) {
        return false;
    }
    AcGeVector3d F[3], G[3];
    copyFrame(in.frame, F);
    copyFrame(out.frame, G);
    const double w1 = in.rec.getWidth(), d1 = in.rec.getDepth();
    double w2 = out.rec.getWidth(), d2 = out.rec.getDepth();
    // Keeps the outlet's recorded size for the transition, since w2 and d2 are handed to
    // alignBranchFrame and then serve as the elbow's size.
    const double W2 = w2, D2 = d2;
    alignBranchFrame(F, G, w1, d1, in.rect(), w2, d2);
    double ow = w2, od = d2;
    bool outletTransition = false;
    // Both points begin at the outer ends of the two ducts and are passed to the elbow calls; the
    // code after those calls takes them as the elbow's two faces.
    AcGePoint3d s1 = in.start, e2 = out.end;

    FittingPieces pieces;
    qv_hvacSolid* solid = pieces.make(elbow);
    if (square) {
        // Outlet sizes in order of preference, the true one first. For an inlet of 20 x 10 and an
        // outlet of 12 x 8 the tries are 12 x 8, 20 x 8, 12 x 10 and 20 x 10. The first that fits
        // is kept in ow and od, and a later one than the first needs a transition to the true
        // size.
        const double sizes[4][2] = {{w2, d2}, {w1, d2}, {w2, d1}, {w1, d1}};
        AModeler::Point3d inlet[8], outlet[8];
        AcGePoint3d mitre[8];
        bool fits = false;
        for (int k = 0; k < 4 && !fits; ++k) {
            ow = sizes[k][0];
            od = sizes[k][1];
            fits = solid->addSquareElbowPrep(s1, w1, d1, e2, ow, od, F, G, in.shapeCode(), inlet,
                                             outlet, mitre, true, kCollar);
            outletTransition = k > 0;
        }
        if (!fits || !solid->addSquareElbow(s1, w1, d1, e2, ow, od, F, G, in.shapeCode(), inlet,
                                            outlet, mitre, componentArg)) {
            return false;
        }
    } else {
        // A radius elbow is built here with one section throughout, so a change of size or shape
        // is left to a transition behind an elbow of the inlet's size.
        if (w1 != w2 || d1 != d2 || in.rect() != out.rect()) {
            ow = w1;
            od = d1;
            outletTransition = true;
        }
        if (ratio == 0.0) {
            ratio = 1.5;
        }
        if (!solid->addRadiusElbow(s1, w1, d1, in.rec.LINING, in.rec.dExteriorLining, e2, ow, od, F,
                                   G, in.shapeCode(), ratio, true, componentArg, true)) {
            return false;
        }
    }
    if (outletTransition) {
        const double length = transitionLength(ow, od, in.rect(), W2, D2, out.rect(), kTaperAngle);
        const AcGePoint3d far = e2 + G[0] * length;
        pieces.make(transition)
            ->addTransition(e2, in.rect(), ow, od, far, out.rect(), W2, D2, G, G, componentArg);
        // Moving e2 to the far side of the transition makes the tail below cover both pieces: an
        // elbow reaching 6 along the outlet and a transition of 4 give a tail of 10.
        e2 = far;
    }
    const double head = F[0].dotProduct(in.end - s1);
    const double tail = G[0].dotProduct(e2 - out.start);
    // The order matters: append comes last, so it runs after both ducts have proved long enough.
    if (!headFits(in, head) || !tailFits(out, tail) || !pieces.append()) {
        return false;
    }
    setHeadLength3D(ixDuct, head);
    setTailLength3D(next1, tail);
    return true;
}

bool buildWyeSolid(long ixDuct, bool bConvert, int componentArg, AcDbObjectId& wye,
                   AcDbObjectId& transition1, AcDbObjectId& transition2) {
    FittingDuct in, branch[2];
    long next1 = 0, next2 = 0, next3 = 0;
    if (!loadFittingDuct(ixDuct, bConvert, in) || !nextDucts(ixDuct, next1, next2, next3) ||
        next3 != 0 || !loadFittingDuct(next1, bConvert, branch[0]) ||
        !loadFittingDuct(next2, bConvert, branch[1])) {
        return false;
    }
    const double w = in.rec.getWidth(), d = in.rec.getDepth();
    double ow[2], od[2];
    bool needsTransition[2];
    for (int k = 0; k < 2; ++k) {
        const double wk = branch[k].rec.getWidth(), dk = branch[k].rec.getDepth();
        needsTransition[k] = true;
        // Chooses the size of this leg's opening. The wye can take a change of width but keeps the
        // inlet's depth. From an inlet of 20 x 10, a 12 x 10 branch of the same shape is met
        // directly, a 20 x 8 one gets a 20 x 10 opening and a transition, and a 12 x 8 one or
        // another shape gets the full 20 x 10 opening and a transition.
        if ((wk != w && dk != d) || branch[k].rect() != in.rect()) {
            ow[k] = w;
            od[k] = d;
        } else if (dk != d) {
            ow[k] = wk;
            od[k] = d;
        } else {
            ow[k] = wk;
            od[k] = dk;
            needsTransition[k] = false;
        }
    }
    AcGePoint3d s = in.start, e = in.end;
    AcGePoint3d outlet[2] = {branch[0].end, branch[1].end};
    FittingPieces pieces;
    qv_hvacSolid* solid = pieces.make(wye);
    AModeler::Point3d work[3][8];
    AcGePoint3d points[3][8];
    // The preparation must run first, as addWye is given the same work and points arrays; if it
    // fails, addWye is not called.
    if (!solid->addWyePrep(s, w, d, outlet[0], ow[0], od[0], outlet[1], ow[1], od[1], in.frame,
                           branch[0].frame, branch[1].frame, in.rect(), work[0], work[1], work[2],
                           points[0], points[1], points[2], true, kCollar) ||
        !solid->addWye(s, w, d, outlet[0], ow[0], od[0], outlet[1], ow[1], od[1], e, in.frame,
                       branch[0].frame, branch[1].frame, in.rect(), work[0], work[1], work[2],
                       points[0], points[1], points[2], componentArg)) {
        return false;
    }
    AcDbObjectId* transitions[2] = {&transition1, &transition2};
    for (int k = 0; k < 2; ++k) {
        // A leg without a transition leaves the caller's transition id as it was.
        if (!needsTransition[k]) {
            continue;
        }
        const FittingDuct& b = branch[k];
        const double length = transitionLength(ow[k], od[k], in.rect(), b.rec.getWidth(),
                                               b.rec.getDepth(), b.rect(), kTaperAngle);
        const AcGePoint3d far = outlet[k] + b.frame[0] * length;
        pieces.make(*transitions[k])
            ->addTransition(outlet[k], in.rect(), ow[k], od[k], far, b.rect(), b.rec.getWidth(),
                            b.rec.getDepth(), b.frame, b.frame, componentArg);
        // The leg now ends behind its transition, so the tail measured below includes both.
        outlet[k] = far;
    }
    const double head = e.distanceTo(s);
    const double tails[2] = {branch[0].start.distanceTo(outlet[0]),
                             branch[1].start.distanceTo(outlet[1])};
    // The head and both tails have to fit before anything is appended, so one short duct rejects
    // the whole wye.
    if (!headFits(in, head) || !tailFits(branch[0], tails[0]) || !tailFits(branch[1], tails[1]) ||
        !pieces.append()) {
        return false;
    }
    setHeadLength3D(ixDuct, head);
    setTailLength3D(next1, tails[0]);
    setTailLength3D(next2, tails[1]);
    return true;
}

// Handles two or three next ducts. A straight body with the entering duct's section is laid across
// the joint, the branch bodies are fused onto it, and a transition follows where the run has a
// different section.
bool buildBranchSolid(long ixDuct, bool bConvert, int componentArg, AcDbObjectId& branchSolid,
                      AcDbObjectId& transition) {
    FittingDuct in, next[3];
    long keys[3] = {0, 0, 0};
    if (!loadFittingDuct(ixDuct, bConvert, in) || !nextDucts(ixDuct, keys[0], keys[1], keys[2]) ||
        !loadFittingDuct(keys[0], bConvert, next[0]) ||
        !loadFittingDuct(keys[1], bConvert, next[1]) ||
        (keys[2] != 0 && !loadFittingDuct(keys[2], bConvert, next[2]))) {
        return false;
    }
    const bool three = keys[2] != 0;
    AcGeVector3d F[3];
    copyFrame(in.frame, F);
    // The run is the next duct best aligned with the entering one.
    const double k1 = F[0].dotProduct(next[0].frame[0]);
    const double k2 = F[0].dotProduct(next[1].frame[0]);
    const double k3 = three ? F[0].dotProduct(next[2].frame[0]) : 0.0;
    // Ducts and keys are swapped together so that the lengths recorded at the end reach the right
    // rows. After this, index 0 is the run and 1 and 2 are branches; equal alignment keeps the
    // given order. With two ducts k3 is 0, so the second must also point forward to take the run's
    // place.
    if (k1 < k2 && k3 < k2) {
        std::swap(next[0], next[1]);
        std::swap(keys[0], keys[1]);
    } else if (three && k1 < k3 && k2 < k3) {
        std::swap(next[0], next[2]);
        std::swap(keys[0], keys[2]);
    }
    const FittingDuct& run = next[0];
    const AcGePoint3d ce = in.end;
    const double W = in.rec.getWidth(), D = in.rec.getDepth();
    const int branches = three ? 2 : 1;
    AcGeVector3d G[3][3];
    double Wk[3] = {0.0, 0.0, 0.0}, Dk[3] = {0.0, 0.0, 0.0};
    double lo[3] = {0.0, 0.0, 0.0}, hi[3] = {0.0, 0.0, 0.0}, g[3] = {0.0, 0.0, 0.0};
    for (int k = 1; k <= branches; ++k) {
        copyFrame(next[k].frame, G[k]);
        Wk[k] = next[k].rec.getWidth();
        Dk[k] = next[k].rec.getDepth();
        alignBranchFrame(F, G[k], W, D, in.rect(), Wk[k], Dk[k]);
    }
    for (int k = 1; k <= branches; ++k) {
        // The clamp keeps a dot product that rounding has pushed just past 1 from turning the
        // angle into NaN.
        const double a = std::acos(std::clamp(F[0].dotProduct(G[k][0]), -1.0, 1.0));
        const double b = std::asin(std::clamp(F[2].dotProduct(G[k][0]), -1.0, 1.0));
        if (a == 0.0 || std::sin(a) < 1e-9) {
            return false; // a branch along the main duct has no footprint on it
        }
        // A branch climbing more steeply than the section's diagonal leaves through the top or
        // bottom, so the depth is what it has to cross; otherwise it is the width. For 20 x 10 the
        // change comes at about 26.6 degrees.
        const double c = std::fabs(b) > std::atan(D / W) ? D : W;
        double e = 0.0;
        if (a != kPi * 0.5) {
            e = (c * 0.5) / std::tan(a);
            g[k] = std::fabs((Wk[k] * 0.5) / std::tan(a));
        }
        const double h = std::fabs(F[2].dotProduct(G[k][0])) >= 1.0 ? (Dk[k] * 0.5) / std::sin(a)
                                                                    : (Wk[k] * 0.5) / std::sin(a);
        // How far the footprint reaches back and on from the branch's start. For a 10 wide level
        // branch at 45 degrees on a 20 wide main, e is 10 and h is 7.07, giving lo -2.93 and hi
        // 17.07; a negative lo means the footprint begins ahead of that point.
        lo[k] = h - e;
        hi[k] = h + e;
        // The length along the branch's centre line until its whole width has cleared the main's
        // side; in the 45 degree case 5 + 14.14 = 19.14.
        g[k] += (c * 0.5) / std::sin(a);
    }
    double m1 = 0.0, m2 = 0.0;
    const double o2 = F[0].dotProduct(next[1].start - ce);
    if (!three) {
        // A single branch shifts the main body with it: with lo and hi both 5 and an offset of 4,
        // the body reaches 5 + 3 - 4 = 4 back and 5 + 3 + 4 = 12 on.
        m1 = m2 = o2;
    } else {
        const double o3 = F[0].dotProduct(next[2].start - ce);
        // With two branches the span also includes 0, so the body still covers the joint when both
        // start on the same side of it.
        m1 = std::min({0.0, o2, o3});
        m2 = std::max({0.0, o2, o3});
    }
    const double reachBack = std::max(lo[1], lo[2]) + kBranchMargin - m1;
    const double reachOn = std::max(hi[1], hi[2]) + kBranchMargin + m2;
    const AcGePoint3d pIn = ce - F[0] * reachBack;
    const AcGePoint3d pOut = ce + F[0] * reachOn;
    // Measured from the run's own start and not from the joint, because the run's tail is counted
    // from there.
    AcGePoint3d p1 = run.start + F[0] * reachOn;
    AcGePoint3d B[3];

    FittingPieces pieces;
    qv_hvacSolid* solid = pieces.make(branchSolid);
    if (!solid->addTransition(pIn, in.shapeCode(), W, D, pOut, in.shapeCode(), W, D, F, F,
                              componentArg)) {
        return false;
    }
    // Each branch body is cut at the main body's end planes and fused with it, so the fitting
    // is one body.
    for (int k = 1; k <= branches; ++k) {
        // The depth is reduced just where it equals the main's, 10 becoming 9.999; another depth
        // already keeps the faces apart. The width inset below is applied in either case.
        if (Dk[k] == D) {
            Dk[k] -= kBranchDepthInset;
        }
        const AcGePoint3d& sk = next[k].start;
        // The point on the branch's centre line nearest to the joint. Starting there makes the
        // branch body overlap the main body, and B then lies a margin beyond the length that
        // clears the main's side.
        const AcGePoint3d q = sk + G[k][0] * G[k][0].dotProduct(ce - sk);
        B[k] = q + G[k][0] * (g[k] + kBranchMargin);
        const bool code = next[k].shapeCode();
        qv_hvacSolid body;
        if (!body.addTransition(q, code, Wk[k] - kBranchWidthInset, Dk[k], B[k], code,
                                Wk[k] - kBranchWidthInset, Dk[k], G[k], G[k], componentArg)) {
            return false;
        }
        // The fourth point is the opposite end of the main body, which lies on the inner side of
        // the cutting plane.
        body.sliceLast(pIn, pIn + F[1], pIn + F[2], pOut);
        body.sliceLast(pOut, pOut + F[1], pOut + F[2], pIn);
        if (!solid->doUnion(&body)) {
            return false;
        }
    }
    if (sectionsDiffer(in.rec, run.rec)) {
        const double length = transitionLength(W, D, in.rect(), run.rec.getWidth(),
                                               run.rec.getDepth(), run.rect(), kTaperAngle);
        // The transition is built straight along the entering duct, and its length is added to the
        // run's tail: a reach of 12 and a transition of 6 take 18.
        p1 += F[0] * length;
        if (!pieces.make(transition)
                 ->addTransition(pOut, in.shapeCode(), W, D, p1, run.shapeCode(),
                                 run.rec.getWidth(), run.rec.getDepth(), F, F, componentArg)) {
            return false;
        }
    }
    const double head = ce.distanceTo(pIn);
    const double runTail = run.start.distanceTo(p1);
    bool fits = headFits(in, head) && tailFits(run, runTail);
    for (int k = 1; k <= branches; ++k) {
        fits = fits && tailFits(next[k], next[k].start.distanceTo(B[k]));
    }
    // One duct that is too short rejects the whole fitting before anything is appended or
    // recorded.
    if (!fits || !pieces.append()) {
        return false;
    }
    setHeadLength3D(ixDuct, head);
    setTailLength3D(keys[0], runTail);
    for (int k = 1; k <= branches; ++k) {
        setTailLength3D(keys[k], next[k].start.distanceTo(B[k]));
    }
    return true;
}
