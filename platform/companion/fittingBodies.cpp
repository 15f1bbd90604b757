/*
 * Turns duct ends, given as points, section sizes and direction frames, into solid bodies for
 * fittings, with Open CASCADE behind the qvocc helpers. The layout functions check that the ducts
 * leave room for the fitting and place its ends; the body functions make prisms, lofts,
 * revolutions or sweeps and join separate parts into one solid. wyeBody needs the layout that
 * wyeLayout fills, while the mitred elbow runs its own layout. Nothing is kept between calls. Bad
 * input or a failed modelling step gives false, and the outputs count only after true.
 */
#include "companion/fittingBodies.h"

#include <BRepAdaptor_CompCurve.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Wire.hxx>

#include <cmath>

namespace qvfit {

namespace {

// Serves both as the smallest length that counts as non-zero and as the slack in length
// comparisons, so rounding does not refuse a duct that is exactly long enough.
constexpr double kTiny = 1e-9;
// Turns closer than this to straight or to a U-turn have no usable corner.
constexpr double kMinTurn = 1e-6;

bool sizesUsable(const Section& s) {
    return std::isfinite(s.w) && std::isfinite(s.d) && s.w > kTiny && s.d > kTiny;
}

bool pointUsable(const AcGePoint3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A prism of the section from start along direction for length.
bool prism(const AcGePoint3d& start, const AcGeVector3d& across, const AcGeVector3d& up,
           const Section& s, const AcGeVector3d& direction, double length, TopoDS_Shape& body) {
    // The length test comes first, so a zero or negative length gives false instead of a prism
    // built backwards.
    TopoDS_Wire wire;
    return length > kTiny && qvocc::sectionWire(start, across, up, s.rect, s.w, s.d, wire) &&
           qvocc::extrude(wire, direction * length, body);
}

// The section's size in the plane in which the duct turns towards inward.
double bendSize(const qvocc::Frame& f, const Section& s, const AcGeVector3d& inward) {
    // Picks the section side that lies closest to the bend direction; a tie goes to the width. A
    // 20 by 10 section turning towards its across vector gives 20, turning towards its up vector
    // gives 10.
    return std::fabs(inward.dotProduct(f.across)) >= std::fabs(inward.dotProduct(f.up)) ? s.w : s.d;
}

// The unit vector square to a, in the plane of a and b, towards b.
AcGeVector3d inwardOf(const AcGeVector3d& a, const AcGeVector3d& b) {
    // Taking away b's part along a leaves the square part, which holds only for a unit a. Parallel
    // vectors leave nothing to normalise and get the default vector; bendOf rules them out before
    // it calls this.
    AcGeVector3d n = b - a * a.dotProduct(b);
    double length = n.length();
    return length > kTiny ? n / length : AcGeVector3d();
}

double turnAngle(const AcGeVector3d& a, const AcGeVector3d& b) {
    // Rounding can bring the dot product of two unit vectors slightly above 1, where acos gives
    // NaN, and NaN would slip through both range tests in bendOf.
    return std::acos(std::clamp(a.dotProduct(b), -1.0, 1.0));
}

// Where and how far the duct entering along f1 turns into the one leaving along f2.
struct Bend {
    // In radians: 0 is straight on, pi / 2 a square turn.
    double angle = 0.0;
    AcGePoint3d corner;
    AcGeVector3d inward; // square to the inlet direction, towards the outlet's
    double size = 0.0;   // the section's size in the plane of the bend
};
bool bendOf(const AcGePoint3d& p1, const qvocc::Frame& f1, const AcGePoint3d& p2,
            const qvocc::Frame& f2, const Section& s, Bend& bend) {
    bend.angle = turnAngle(f1.along, f2.along);
    // The upper limit also bounds tan(angle / 2), which sets the leg lengths of both elbows: at pi
    // - 0.001 it is already about 2000.
    if (bend.angle < kMinTurn || bend.angle > M_PI - 1e-3 ||
        !cornerOf(p1, f1.along, p2, f2.along, bend.corner)) {
        return false;
    }
    bend.inward = inwardOf(f1.along, f2.along);
    // Measured on the inlet section alone, so callers must have the same section at both ends.
    bend.size = bendSize(f1, s, bend.inward);
    return true;
}

// The ducts must hold what the fitting takes from each: a shorter one would be built reversed.
bool ductsHold(const AcGePoint3d& p1, const AcGeVector3d& a, const AcGePoint3d& p2,
               const AcGeVector3d& b, const AcGePoint3d& corner, double length) {
    // The lengths are measured with a sign along the duct directions, so a corner behind p1 or
    // beyond p2 counts as negative length and not as room.
    return (corner - p1).dotProduct(a) + kTiny >= length &&
           (p2 - corner).dotProduct(b) + kTiny >= length;
}

bool fuseAll(const std::vector<TopoDS_Shape>& parts, TopoDS_Shape& body) {
    if (parts.empty()) {
        return false;
    }
    // Parts are united one after another onto the first. The caller's body is assigned only after
    // the last check, so a failed union leaves it as it was.
    TopoDS_Shape result = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) {
        TopoDS_Shape next;
        if (!qvocc::boolean(qvocc::BooleanKind::kUnite, result, parts[i], next) || next.IsNull()) {
            return false;
        }
        result = next;
    }
    // Each union was checked as it was made; what is left is whether it is one piece.
    if (qvocc::solidCount(result) != 1) {
        return false;
    }
    body = result;
    return true;
}

} // namespace

// The vectors are taken in the order along, across, up; a null array gives false.
bool frameOf(const AcGeVector3d vectors[3], qvocc::Frame& frame) {
    return vectors != nullptr && qvocc::makeFrame(vectors[0], vectors[1], vectors[2], frame);
}

// Both shapes go round in the same sense from the across side, so an index keeps its place from
// one end of a fitting to the other. With c at the origin, w 4 and d 2, a rectangle gives (2, 1),
// (-2, 1), (-2, -1), (2, -1) in across and up, and a round section its quadrant points (2, 0), (0,
// 1), (-2, 0), (0, -1).
void sectionPoints(const AcGePoint3d& c, const qvocc::Frame& f, const Section& s,
                   AcGePoint3d points[4]) {
    AcGeVector3d hw = f.across * (s.w * 0.5), hd = f.up * (s.d * 0.5);
    if (s.rect) {
        points[0] = c + hw + hd;
        points[1] = c - hw + hd;
        points[2] = c - hw - hd;
        points[3] = c + hw - hd;
    } else {
        points[0] = c + hw;
        points[1] = c + hd;
        points[2] = c - hw;
        points[3] = c - hd;
    }
}

bool transitionBody(const AcGePoint3d& p1, const Section& s1, const qvocc::Frame& f1,
                    const AcGePoint3d& p2, const Section& s2, const qvocc::Frame& f2,
                    TopoDS_Shape& body) {
    if (!sizesUsable(s1) || !sizesUsable(s2) || !pointUsable(p1) || !pointUsable(p2) ||
        p1.distanceTo(p2) <= kTiny) {
        return false;
    }
    // The loft needs p2 ahead of p1 along both sections' normals, or it would turn inside out.
    AcGeVector3d axis = p2 - p1;
    // The ends may be offset as long as some forward distance remains. With both normals along +x
    // and p1 at the origin, p2 at (10, 3, 0) passes and p2 at (0, 3, 0) is refused.
    if (axis.dotProduct(f1.along) <= kTiny || axis.dotProduct(f2.along) <= kTiny) {
        return false;
    }
    TopoDS_Wire w1, w2;
    if (!qvocc::sectionWire(p1, f1.across, f1.up, s1.rect, s1.w, s1.d, w1) ||
        !qvocc::sectionWire(p2, f2.across, f2.up, s2.rect, s2.w, s2.d, w2)) {
        return false;
    }
    return qvocc::loft({w1, w2}, true, body);
}

// The corner is where the inlet line, run forward, meets the outlet line, run backward; a and b
// must be unit vectors. For p1 (0, 0, 0) along +x and p2 (10, 5, 0) along +y, s is 10 and t is -5,
// and both closest points are (10, 0, 0).
bool cornerOf(const AcGePoint3d& p1, const AcGeVector3d& a, const AcGePoint3d& p2,
              const AcGeVector3d& b, AcGePoint3d& corner) {
    // Closest points p1 + s a and p2 + t b of the two lines.
    AcGeVector3d r = p1 - p2;
    double ab = a.dotProduct(b);
    double denominator = 1.0 - ab * ab;
    // This is the squared sine of the angle between the lines. It goes to zero for parallel and
    // for opposite directions, and the divisions below would blow up.
    if (denominator <= kMinTurn * kMinTurn) {
        return false;
    }
    double s = (ab * b.dotProduct(r) - a.dotProduct(r)) / denominator;
    double t = (b.dotProduct(r) - ab * a.dotProduct(r)) / denominator;
    AcGePoint3d q1 = p1 + a * s, q2 = p2 + b * t;
    // Positive s puts the corner ahead of p1 and negative t puts it before p2, so the path runs
    // p1, corner, p2. The negated comparisons also turn away NaN.
    if (q1.distanceTo(q2) > kMeetTolerance || !(s > 0.0) || !(t < 0.0)) {
        return false;
    }
    // Lines that miss each other within the tolerance share the middle of the gap.
    corner = q1 + (q2 - q1) * 0.5;
    return pointUsable(corner);
}

bool mitreLayout(const AcGePoint3d& p1, const qvocc::Frame& f1, const Section& s1,
                 const AcGePoint3d& p2, const qvocc::Frame& f2, const Section& s2, double collar,
                 ElbowLayout& layout) {
    if (!sizesUsable(s1) || !sizesUsable(s2) || s1.rect != s2.rect || !std::isfinite(collar) ||
        collar < 0.0) {
        return false;
    }
    // A clean mitre joins equal sections only.
    if (std::fabs(s1.w - s2.w) > kTiny || std::fabs(s1.d - s2.d) > kTiny) {
        return false;
    }
    const AcGeVector3d& a = f1.along;
    const AcGeVector3d& b = f2.along;
    Bend bend;
    if (!bendOf(p1, f1, p2, f2, s1, bend)) {
        return false;
    }
    AcGePoint3d corner = bend.corner;
    // How far the inner edge of the mitre lies back from the corner. A size of 10 turning 90
    // degrees gives 5 * tan(45) = 5; with a collar of 2 each leg is 7 long, and both ducts must
    // have that much before the corner and after it.
    double reach = bend.size * 0.5 * std::tan(bend.angle * 0.5);
    double legLength = reach + collar;
    if (!ductsHold(p1, a, p2, b, corner, legLength)) {
        return false;
    }
    layout.corner = corner;
    layout.inlet = corner - a * legLength;
    layout.outlet = corner + b * legLength;
    // The sum of two unit directions halves the turn, so the plane square to it cuts both legs in
    // matching outlines.
    layout.mitreNormal = (a + b).normal();
    return true;
}

bool mitredElbowBody(const AcGePoint3d& inlet, const qvocc::Frame& f1, const AcGePoint3d& outlet,
                     const qvocc::Frame& f2, const Section& s, TopoDS_Shape& body,
                     ElbowLayout& layout) {
    // With a collar of 0 this tests the shortest possible elbow and yields the corner and the
    // mitre plane.
    if (!mitreLayout(inlet, f1, s, outlet, f2, s, 0.0, layout)) {
        return false;
    }
    const AcGeVector3d& a = f1.along;
    const AcGeVector3d& b = f2.along;
    AcGePoint3d corner = layout.corner;
    // Each leg is first built past the corner so that the mitre plane cuts its whole section, the
    // outer edge included. The outer edge needs as much beyond the corner as the inner edge gives
    // up, and the layout has just shown that the inlet leg is that long. A 10 by 10 section with
    // 20 to the corner overshoots by 40.
    double overshoot = std::max(s.w, s.d) * 2.0 + (corner - inlet).length();
    TopoDS_Shape leg1, leg2, cut1, cut2;
    double in = (corner - inlet).dotProduct(a);
    double out = (outlet - corner).dotProduct(b);
    // One plane is used with opposite normals, so the legs are cut on opposite sides of it and
    // meet in a common face.
    if (!prism(inlet, f1.across, f1.up, s, a, in + overshoot, leg1) ||
        !prism(corner - b * overshoot, f2.across, f2.up, s, b, out + overshoot, leg2) ||
        !qvocc::slice(leg1, corner, -layout.mitreNormal, cut1) ||
        !qvocc::slice(leg2, corner, layout.mitreNormal, cut2) || cut1.IsNull() || cut2.IsNull()) {
        return false;
    }
    // The layout placed the ends at the shortest legs, but this body runs all the way to the given
    // points.
    layout.inlet = inlet;
    layout.outlet = outlet;
    return fuseAll({cut1, cut2}, body);
}

// The centre line radius is ratio times the section's size in the bend plane. On success p1 and p2
// move to the ends of the arc, and the straight duct left over is not part of the body. A failure
// leaves p1, p2 and body untouched.
bool radiusElbowBody(AcGePoint3d& p1, const qvocc::Frame& f1, AcGePoint3d& p2,
                     const qvocc::Frame& f2, const Section& s, double ratio, TopoDS_Shape& body) {
    if (!sizesUsable(s) || !std::isfinite(ratio)) {
        return false;
    }
    const AcGeVector3d& a = f1.along;
    const AcGeVector3d& b = f2.along;
    Bend bend;
    if (!bendOf(p1, f1, p2, f2, s, bend)) {
        return false;
    }
    double radius = ratio * bend.size;
    // The inner edge needs a positive radius.
    if (!(radius > bend.size * 0.5 + kTiny)) {
        return false;
    }
    double theta = bend.angle;
    AcGePoint3d corner = bend.corner;
    AcGeVector3d inward = bend.inward;
    // Distance from the corner to where the arc touches each centre line. At radius 15 and 90
    // degrees it is 15: for a corner at (20, 0, 0) turning from +x to +y, the inlet is (5, 0, 0),
    // the outlet (20, 15, 0) and the centre (5, 15, 0).
    double tangent = radius * std::tan(theta * 0.5);
    if (!ductsHold(p1, a, p2, b, corner, tangent)) {
        return false;
    }
    AcGePoint3d inlet = corner - a * tangent;
    AcGePoint3d outlet = corner + b * tangent;
    AcGePoint3d centre = inlet + inward * radius;
    // About a x b, a turn by theta carries a onto b; the reversed axis would sweep away from the
    // outlet.
    AcGeVector3d axis = a.crossProduct(b).normal();
    TopoDS_Wire wire;
    TopoDS_Shape made;
    if (!qvocc::sectionWire(inlet, f1.across, f1.up, s.rect, s.w, s.d, wire) ||
        !qvocc::revolve(wire, centre, axis, theta, made)) {
        return false;
    }
    body = made;
    p1 = inlet;
    p2 = outlet;
    return true;
}

bool wyeJunction(const AcGePoint3d& main, const qvocc::Frame& f0, const AcGePoint3d branch[2],
                 const qvocc::Frame f[2], AcGePoint3d& junction) {
    // The first branch whose line meets the main line decides. A branch that runs straight on has
    // no corner, so the other one is tried; wyeLayout later checks both branches against the
    // junction.
    for (int k = 0; k < 2; ++k) {
        if (cornerOf(main, f0.along, branch[k], f[k].along, junction)) {
            return true;
        }
    }
    return false;
}

// Expects a junction near the main centre line and branch points on lines through it. The outlet
// of the first branch may already be written when the second one fails.
bool wyeLayout(const AcGePoint3d& main, const Section& s0, const qvocc::Frame& f0,
               const AcGePoint3d branch[2], const Section s[2], const qvocc::Frame f[2],
               const AcGePoint3d& junctionGiven, double collar, WyeLayout& layout) {
    if (!sizesUsable(s0) || !sizesUsable(s[0]) || !sizesUsable(s[1]) || !std::isfinite(collar) ||
        collar < 0.0 || !pointUsable(junctionGiven)) {
        return false;
    }
    const AcGeVector3d& a = f0.along;
    // The junction sits on the main centre line.
    AcGePoint3d junction = main + a * (junctionGiven - main).dotProduct(a);
    if (junction.distanceTo(junctionGiven) > kMeetTolerance) {
        return false;
    }
    double mainLength = (junction - main).dotProduct(a);
    if (mainLength + kTiny < collar) {
        return false;
    }
    // Half the larger main side keeps the branch ends away from the junction. For a 12 by 8 main
    // and a collar of 3, reach is 6 + 3 = 9, so each branch duct must start at least 9 from the
    // junction.
    double clearance = std::max(s0.w, s0.d) * 0.5;
    for (int k = 0; k < 2; ++k) {
        const AcGeVector3d& g = f[k].along;
        // Refuses a branch that doubles back within about 2.6 degrees of the main duct.
        if (g.dotProduct(a) < -0.999) {
            return false;
        }
        AcGeVector3d toBranch = branch[k] - junction;
        double along = toBranch.dotProduct(g);
        // What remains after taking away the part along g is the sideways distance of the branch
        // point from its line through the junction.
        if ((toBranch - g * along).length() > kMeetTolerance) {
            return false;
        }
        double reach = clearance + collar;
        if (along + kTiny < reach) {
            return false;
        }
        layout.outlet[k] = junction + g * reach;
    }
    layout.junction = junction;
    layout.inlet = junction - a * collar;
    return true;
}

bool wyeBody(const WyeLayout& layout, const Section& s0, const qvocc::Frame& f0, const Section s[2],
             const qvocc::Frame f[2], TopoDS_Shape& body) {
    std::vector<TopoDS_Shape> parts(3);
    double mainLength = (layout.junction - layout.inlet).length();
    // Without a collar the main stub is only the junction's own length.
    if (mainLength <= kTiny) {
        mainLength = std::min(s0.w, s0.d) * 0.5;
    }
    if (!prism(layout.junction - f0.along * mainLength, f0.across, f0.up, s0, f0.along, mainLength,
               parts[0])) {
        return false;
    }
    // Both branches start at the junction itself, where they meet the end of the main stub, so the
    // parts can fuse into one solid.
    for (int k = 0; k < 2; ++k) {
        double length = (layout.outlet[k] - layout.junction).length();
        if (!prism(layout.junction, f[k].across, f[k].up, s[k], f[k].along, length, parts[k + 1])) {
            return false;
        }
    }
    return fuseAll(parts, body);
}

// Stacks a plate, a plenum for a side connection, a neck and, if asked for, a transition to the
// duct. connection receives the free end of the last piece, where the duct attaches.
bool diffuserBody(const DiffuserInput& in, TopoDS_Shape& body, AcGePoint3d& connection) {
    if (!pointUsable(in.p) || !(in.width > kTiny) || !(in.length > kTiny) ||
        !sizesUsable(in.neck) || !std::isfinite(in.transitionLength) || in.transitionLength < 0.0) {
        return false;
    }
    // A duct width of zero or less means that no duct is joined, and its depth is then ignored.
    bool withDuct = in.duct.w > 0.0;
    if (withDuct && !sizesUsable(in.duct)) {
        return false;
    }
    const qvocc::Frame& fl = in.diffuser;
    std::vector<TopoDS_Shape> parts;
    TopoDS_Shape plate;
    Section plateSection{true, in.width, in.length};
    // The plate lies in the diffuser's along-across plane, its thickness along up.
    if (!prism(in.p, fl.across, fl.along, plateSection, fl.up, kPlateThickness, plate)) {
        return false;
    }
    parts.push_back(plate);
    AcGePoint3d neckStart;
    AcGeVector3d direction, sectionAcross, sectionUp;
    if (in.topConnection) {
        neckStart = in.p + fl.up * kPlateThickness;
        direction = fl.up;
        sectionAcross = fl.across;
        sectionUp = fl.along;
    } else {
        // Leaves one plate thickness above and below the neck, whichever of its sides stands
        // upright.
        double plenumHeight = std::max(in.neck.w, in.neck.d) + 2.0 * kPlateThickness;
        TopoDS_Shape plenum;
        if (!prism(in.p + fl.up * kPlateThickness, fl.across, fl.along, plateSection, fl.up,
                   plenumHeight, plenum)) {
            return false;
        }
        parts.push_back(plenum);
        // The side inlet faces the duct: against the duct's direction, level in the plenum.
        AcGeVector3d h = -in.duct_frame.along;
        // Dropping the part along up levels the neck. A duct running straight up or down leaves
        // nothing, so the neck then faces against the diffuser's along vector.
        h = h - fl.up * h.dotProduct(fl.up);
        if (h.length() <= kTiny) {
            h = -fl.along;
        }
        h = h.normal();
        // Half the plenum's extent measured in direction h. For width 24 and length 12 it is 6
        // when h runs along and 12 when h runs across.
        double halfExtent = 0.5 * (std::fabs(h.dotProduct(fl.along)) * in.length +
                                   std::fabs(h.dotProduct(fl.across)) * in.width);
        AcGePoint3d plenumCentre = in.p + fl.up * (kPlateThickness + plenumHeight * 0.5);
        // Starts inside the plenum wall so that the two fuse into one body.
        neckStart = plenumCentre + h * (halfExtent - kPlateThickness);
        direction = h;
        sectionUp = fl.up;
        // Keeps along x across = up for the neck: with up +z and h +x this gives +y.
        sectionAcross = fl.up.crossProduct(h);
    }
    TopoDS_Shape neck;
    // The extra plate thickness makes up for the side neck starting that far inside the plenum.
    double neckLength = in.topConnection ? kNeckLength : kNeckLength + kPlateThickness;
    if (!prism(neckStart, sectionAcross, sectionUp, in.neck, direction, neckLength, neck)) {
        return false;
    }
    parts.push_back(neck);
    AcGePoint3d neckEnd = neckStart + direction * neckLength;
    connection = neckEnd;
    // With a transition length of zero the duct attaches directly to the neck. Otherwise the
    // transition runs straight on from it, so both of its ends use the same frame.
    if (withDuct && in.transitionLength > kTiny) {
        qvocc::Frame from{direction, sectionAcross, sectionUp};
        qvocc::Frame to = from;
        AcGePoint3d end = neckEnd + direction * in.transitionLength;
        TopoDS_Shape transition;
        if (!qvocc::makeFrame(direction, sectionAcross, sectionUp, from) ||
            !qvocc::makeFrame(direction, sectionAcross, sectionUp, to) ||
            !transitionBody(neckEnd, in.neck, from, end, in.duct, to, transition)) {
            return false;
        }
        parts.push_back(transition);
        connection = end;
    }
    return fuseAll(parts, body);
}

bool sidewallBody(const AcGePoint3d& p, double width, double length, const qvocc::Frame& frame,
                  TopoDS_Shape& body) {
    if (!pointUsable(p)) {
        return false;
    }
    // The width lies along across and the length along up; the plate grows from p in the frame's
    // along direction.
    return prism(p, frame.across, frame.up, Section{true, width, length}, frame.along,
                 kPlateThickness, body);
}

bool flexBody(const std::vector<AcGePoint3d>& path, double radius, const AcGeVector3d& startDir,
              const AcGeVector3d& endDir, TopoDS_Shape& body) {
    if (!std::isfinite(radius) || !(radius > kTiny)) {
        return false;
    }
    for (const auto& p : path) {
        if (!pointUsable(p)) {
            return false;
        }
    }
    TopoDS_Wire spine;
    if (!qvocc::smoothPath(path, startDir, endDir, spine)) {
        return false;
    }
    try {
        BRepAdaptor_CompCurve curve(spine);
        gp_Pnt start;
        gp_Vec tangent;
        // The circle has to stand square to the spine where the sweep begins, so the direction is
        // read from the finished curve and not from startDir.
        curve.D1(curve.FirstParameter(), start, tangent);
        if (tangent.Magnitude() <= kTiny) {
            return false;
        }
        AcGeVector3d along(tangent.X(), tangent.Y(), tangent.Z());
        qvocc::Frame frame;
        // A circle looks the same however it is rolled about the path, so an arbitrary
        // perpendicular will do.
        if (!qvocc::makeFrame(along, along.perpVector(), along.perpVector(), frame)) {
            return false;
        }
        TopoDS_Wire circle;
        // sectionWire takes full sizes, hence the doubling: radius 3 gives 6 by 6.
        if (!qvocc::sectionWire(qvocc::toPoint(start), frame.across, frame.up, false, radius * 2.0,
                                radius * 2.0, circle)) {
            return false;
        }
        return qvocc::sweep(circle, spine, body);
    } catch (const Standard_Failure&) {
        return false;
    } catch (...) {
        return false;
    }
}

} // namespace qvfit
