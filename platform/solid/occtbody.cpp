/*
 * Builds, combines, cuts, moves, measures, meshes and stores solid bodies as Open CASCADE shapes,
 * giving plain answers where the library would throw. The section and path wires made here serve
 * as input for the loft, extrusion, revolution and sweep builders, which run a solid check before
 * they report success. A null shape stands for an empty body: booleans and slices can succeed with
 * one, and the measuring functions answer it with zero or false. Output shapes are often assigned
 * before the last check, so a caller may rely on them only after a true answer. Meshing first
 * stores triangles on the shape's faces, then copies them out.
 */
#include "solid/occtbody.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BinTools.hxx>
#include <Bnd_Box.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <sstream>

namespace qvocc {

namespace {

// Lengths, section sizes and sweep angles at or below this count as zero, so they are refused
// before a division or a gp_Dir would fail on them.
constexpr double kTinyLength = 1e-9;
constexpr double kPi = 3.14159265358979323846;
// The relative error asked of the adaptive volume integration, not an absolute volume.
constexpr double kVolumeTolerance = 1e-9;

// Open CASCADE reports to standard output by default; the platform reports through statuses.
void silenceMessenger() {
    // The static initialiser runs once even with several threads. The default messenger is shared
    // by the process, so its printers are gone for other users of it too.
    static const bool silenced = [] {
        Message::DefaultMessenger()->ChangePrinters().Clear();
        return true;
    }();
    (void)silenced;
}

// A NaN passes a test such as length <= kTinyLength, because comparisons with it are false; hence
// callers test for finite components separately.
bool isFinite(const AcGeVector3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Runs an Open CASCADE step; any exception it raises becomes a false answer.
template <class Step> bool guarded(Step&& step) {
    // Done here so that the messenger is already quiet when the first modelling step runs.
    silenceMessenger();
    try {
        return step();
    } catch (const Standard_Failure&) {
        return false;
    } catch (const std::exception&) {
        return false;
    } catch (...) {
        // The last handler stops exceptions of unrelated types as well. Whatever the step had
        // already assigned through its captured references stays assigned.
        return false;
    }
}

// Coincident points make no edge, and Edge() then throws, so this must be called from inside a
// guarded step.
TopoDS_Edge segment(const AcGePoint3d& a, const AcGePoint3d& b) {
    return BRepBuilderAPI_MakeEdge(toPnt(a), toPnt(b)).Edge();
}

// The middle point picks which of the two possible arcs is built, since the end points of a half
// circle alone leave the side open. Collinear points throw, so this too belongs inside a guarded
// step.
TopoDS_Edge halfCircle(const AcGePoint3d& from, const AcGePoint3d& through, const AcGePoint3d& to) {
    Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(toPnt(from), toPnt(through), toPnt(to));
    return BRepBuilderAPI_MakeEdge(arc).Edge();
}

// Accepts a ready face or a wire. The true flag allows only a planar surface, so a wire that is
// not flat fails here instead of getting a curved face; the failure arrives as an exception.
TopoDS_Face faceOf(const TopoDS_Shape& profile) {
    if (profile.ShapeType() == TopAbs_FACE) {
        return TopoDS::Face(profile);
    }
    return BRepBuilderAPI_MakeFace(TopoDS::Wire(profile), true).Face();
}

} // namespace

// Builds a right-handed set of unit axes in which along is kept exactly, up is bent to be square
// to it, and across is derived from both. With along (5,0,0) and up (0,0,1) the frame gets along
// (1,0,0), up (0,0,1) and across (0,1,0). The frame is left untouched on false.
bool makeFrame(const AcGeVector3d& along, const AcGeVector3d& across, const AcGeVector3d& up,
               Frame& frame) {
    if (!isFinite(along) || !isFinite(across) || !isFinite(up)) {
        return false;
    }
    double length = along.length();
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(length > kTinyLength)) {
        return false;
    }
    AcGeVector3d a = along / length;
    AcGeVector3d u = up - a * up.dotProduct(a);
    // What is left of up is almost nothing when it runs parallel to along or is zero. The across
    // hint then decides: along Z with across X gives up Y, and the final cross product returns X
    // as across. If that hint is parallel as well, no frame can be made.
    if (u.length() <= kTinyLength * std::max(1.0, up.length())) {
        AcGeVector3d c = across - a * across.dotProduct(a);
        if (c.length() <= kTinyLength) {
            return false;
        }
        u = a.crossProduct(c);
    }
    u = u / u.length();
    frame.along = a;
    frame.up = u;
    frame.across = u.crossProduct(a);
    return true;
}

// Matches the shapes sectionWire draws. An oval of 4 by 2 is a circle of diameter 2 (about 3.14)
// plus a 2 by 2 middle (4), about 7.14 in total; with equal sizes the middle vanishes and the
// circle's area is left.
double sectionArea(bool rect, double w, double d) {
    if (rect) {
        return w * d;
    }
    double small = std::min(w, d);
    double large = std::max(w, d);
    return kPi * small * small * 0.25 + (large - small) * small;
}

// The across and up vectors are expected to be unit length and square to each other, as makeFrame
// gives them, because the sizes are scaled straight onto them. The rectangle, circle and oval all
// run the same way round across x up, so sections of different kinds keep a common direction when
// lofted.
bool sectionWire(const AcGePoint3d& c, const AcGeVector3d& across, const AcGeVector3d& up,
                 bool rect, double w, double d, TopoDS_Wire& wire) {
    if (!(w > kTinyLength) || !(d > kTinyLength) || !std::isfinite(w) || !std::isfinite(d)) {
        return false;
    }
    return guarded([&] {
        AcGeVector3d hw = across * (w * 0.5);
        AcGeVector3d hd = up * (d * 0.5);
        if (rect) {
            BRepBuilderAPI_MakePolygon polygon(toPnt(c + hw + hd), toPnt(c - hw + hd),
                                               toPnt(c - hw - hd), toPnt(c + hw - hd), true);
            wire = polygon.Wire();
            return !wire.IsNull();
        }
        // Equal sizes must take this branch: the oval below would get straight sides of zero
        // length, which cannot become edges.
        if (std::fabs(w - d) <= kTinyLength) {
            gp_Ax2 axes(toPnt(c), gp_Dir(toVec(across.crossProduct(up))), gp_Dir(toVec(across)));
            TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(axes, w * 0.5)).Edge();
            wire = BRepBuilderAPI_MakeWire(circle).Wire();
            return !wire.IsNull();
        }
        // Flat oval: straight sides along the larger size, half circles at its ends.
        AcGeVector3d longAxis = w > d ? across : up;
        // The minus sign keeps long x short pointing the same way as across x up when the section
        // is taller than wide; without it tall ovals would run the other way round.
        AcGeVector3d shortAxis = w > d ? up : -across;
        double radius = std::min(w, d) * 0.5;
        // This is the half length of the straight side. For 4 by 2 the radius is 1 and this is 1,
        // so the half circles reach 2 from the centre, half of the larger size.
        double straight = (std::max(w, d) - std::min(w, d)) * 0.5;
        AcGeVector3d s = longAxis * straight;
        AcGeVector3d r = shortAxis * radius;
        AcGePoint3d p1 = c + s + r, p2 = c - s + r, p3 = c - s - r, p4 = c + s - r;
        BRepBuilderAPI_MakeWire maker;
        // Edges are added in order round the outline, each starting where the one before ended,
        // because the wire maker has to connect every new edge to the wire so far.
        maker.Add(segment(p1, p2));
        maker.Add(halfCircle(p2, c - s - longAxis * radius, p3));
        maker.Add(segment(p3, p4));
        maker.Add(halfCircle(p4, c + s + longAxis * radius, p1));
        if (!maker.IsDone()) {
            return false;
        }
        wire = maker.Wire();
        return true;
    });
}

// Closes the outline itself and makes a face only if the points lie in one plane; a four-point
// outline with one corner lifted off the plane gives false. The face is set only on success.
bool polygonFace(const std::vector<AcGePoint3d>& points, TopoDS_Shape& face) {
    if (points.size() < 3) {
        return false;
    }
    return guarded([&] {
        BRepBuilderAPI_MakePolygon polygon;
        for (const auto& p : points) {
            polygon.Add(toPnt(p));
        }
        polygon.Close();
        if (!polygon.IsDone()) {
            return false;
        }
        BRepBuilderAPI_MakeFace maker(polygon.Wire(), true);
        if (!maker.IsDone()) {
            return false;
        }
        face = maker.Face();
        return true;
    });
}

bool loft(const std::vector<TopoDS_Wire>& sections, bool ruled, TopoDS_Shape& result) {
    if (sections.size() < 2) {
        return false;
    }
    return guarded([&] {
        // The first flag asks for a closed solid rather than an open shell; ruled gives straight
        // surfaces between neighbouring sections instead of one smooth surface through them.
        BRepOffsetAPI_ThruSections maker(true, ruled);
        for (const auto& wire : sections) {
            maker.AddWire(wire);
        }
        // Must come before Build. It lets the builder match up sections with different numbers of
        // edges, such as a four-edge rectangle and a circle of a single edge.
        maker.CheckCompatibility(true);
        maker.Build();
        if (!maker.IsDone()) {
            return false;
        }
        result = simplified(maker.Shape());
        return isValidSolid(result);
    });
}

// The length of the direction is the extrusion distance, so it must not be normalised on the way
// in. The profile may be a face or a closed planar wire.
bool extrude(const TopoDS_Shape& profile, const AcGeVector3d& direction, TopoDS_Shape& result) {
    if (profile.IsNull() || !isFinite(direction) || direction.length() <= kTinyLength) {
        return false;
    }
    return guarded([&] {
        BRepPrimAPI_MakePrism maker(faceOf(profile), toVec(direction));
        if (!maker.IsDone()) {
            return false;
        }
        result = maker.Shape();
        return isValidSolid(result);
    });
}

bool revolve(const TopoDS_Shape& profile, const AcGePoint3d& axisPoint,
             const AcGeVector3d& axisDirection, double angle, TopoDS_Shape& result) {
    if (profile.IsNull() || !isFinite(axisDirection) || axisDirection.length() <= kTinyLength ||
        !std::isfinite(angle) || std::fabs(angle) <= kTinyLength) {
        return false;
    }
    return guarded([&] {
        gp_Ax1 axis(toPnt(axisPoint), gp_Dir(toVec(axisDirection)));
        // More than a full turn is cut back to one, since a longer sweep would overlap itself.
        double sweep = std::min(std::fabs(angle), 2.0 * kPi);
        // The sweep passed on is positive, so a negative angle is expressed by flipping the axis:
        // -90 degrees about +Z becomes 90 degrees about -Z.
        gp_Ax1 turned = angle < 0.0 ? axis.Reversed() : axis;
        BRepPrimAPI_MakeRevol maker(faceOf(profile), turned, sweep, true);
        if (!maker.IsDone()) {
            return false;
        }
        result = maker.Shape();
        return isValidSolid(result);
    });
}

bool smoothPath(const std::vector<AcGePoint3d>& points, const AcGeVector3d& startTangent,
                const AcGeVector3d& endTangent, TopoDS_Wire& path) {
    std::vector<AcGePoint3d> distinct;
    for (const auto& p : points) {
        // Interpolation raises an error for neighbouring points within its 1e-7 tolerance, so near
        // repeats are dropped at a wider 1e-6. Points at x = 0, 0.0000005 and 1 leave 0 and 1.
        // Only the last kept point is compared, so a path may return to an earlier place.
        if (distinct.empty() || distinct.back().distanceTo(p) > 1e-6) {
            distinct.push_back(p);
        }
    }
    if (distinct.size() < 2) {
        return false;
    }
    return guarded([&] {
        Handle(TColgp_HArray1OfPnt) poles =
            new TColgp_HArray1OfPnt(1, static_cast<int>(distinct.size()));
        for (size_t i = 0; i < distinct.size(); ++i) {
            // Open CASCADE arrays made this way count from 1.
            poles->SetValue(static_cast<int>(i) + 1, toPnt(distinct[i]));
        }
        GeomAPI_Interpolate interpolate(poles, false, 1e-7);
        // Tangents are applied as a pair or not at all; a zero vector at either end leaves both
        // ends free. They are normalised and scaled by the interpolator, so only their directions
        // matter.
        if (isFinite(startTangent) && isFinite(endTangent) && startTangent.length() > kTinyLength &&
            endTangent.length() > kTinyLength) {
            interpolate.Load(toVec(startTangent.normal()), toVec(endTangent.normal()), true);
        }
        interpolate.Perform();
        if (!interpolate.IsDone()) {
            return false;
        }
        TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(interpolate.Curve()).Edge();
        path = BRepBuilderAPI_MakeWire(edge).Wire();
        return !path.IsNull();
    });
}

bool sweep(const TopoDS_Wire& section, const TopoDS_Wire& path, TopoDS_Shape& result) {
    return guarded([&] {
        BRepOffsetAPI_MakePipeShell maker(path);
        maker.Add(section);
        maker.Build();
        // MakeSolid closes the swept shell with end caps and works only after a successful Build.
        if (!maker.IsDone() || !maker.MakeSolid()) {
            return false;
        }
        result = simplified(maker.Shape());
        // A solid turned inside out has a negative volume, so the sign test refuses bodies the
        // checker alone may accept. A failed volume calculation gives zero and is refused as well.
        return isValidSolid(result) && volume(result) > 0.0;
    });
}

bool boolean(BooleanKind kind, const TopoDS_Shape& a, const TopoDS_Shape& b, TopoDS_Shape& result) {
    if (a.IsNull() || b.IsNull()) {
        return false;
    }
    return guarded([&] {
        TopoDS_Shape shape;
        switch (kind) {
        case BooleanKind::kUnite: {
            BRepAlgoAPI_Fuse op(a, b);
            if (!op.IsDone() || op.HasErrors()) {
                return false;
            }
            // Merges faces and edges that the union left split on the same underlying surface or
            // curve, such as the two coplanar sides of boxes set end to end.
            op.SimplifyResult();
            shape = op.Shape();
            break;
        }
        case BooleanKind::kIntersect: {
            BRepAlgoAPI_Common op(a, b);
            if (!op.IsDone() || op.HasErrors()) {
                return false;
            }
            shape = op.Shape();
            break;
        }
        case BooleanKind::kSubtract: {
            BRepAlgoAPI_Cut op(a, b);
            if (!op.IsDone() || op.HasErrors()) {
                return false;
            }
            shape = op.Shape();
            break;
        }
        }
        // Having no solid left is a success with a null result: intersecting two separate boxes,
        // or boxes that only touch, answers true and null. Callers must tell this apart from
        // false, which means the operation failed.
        result = solidCount(shape) == 0 ? TopoDS_Shape() : simplified(shape);
        return result.IsNull() || isValidSolid(result);
    });
}

// Keeps the side the normal points to; a second call with the normal negated gives the other part.
// As with the booleans, a true answer with a null shape means nothing lies on that side.
bool slice(const TopoDS_Shape& body, const AcGePoint3d& origin, const AcGeVector3d& normal,
           TopoDS_Shape& kept) {
    if (body.IsNull() || !isFinite(normal) || normal.length() <= kTinyLength) {
        return false;
    }
    return guarded([&] {
        gp_Pln plane(toPnt(origin), gp_Dir(toVec(normal)));
        TopoDS_Face face = BRepBuilderAPI_MakeFace(plane).Face();
        // The half space is the side of the plane holding this point. One unit along the normal is
        // clearly off the plane whatever length the normal was given.
        gp_Pnt inside = toPnt(origin + normal.normal());
        TopoDS_Shape halfSpace = BRepPrimAPI_MakeHalfSpace(face, inside).Solid();
        BRepAlgoAPI_Common op(body, halfSpace);
        if (!op.IsDone() || op.HasErrors()) {
            return false;
        }
        TopoDS_Shape shape = op.Shape();
        kept = solidCount(shape) == 0 ? TopoDS_Shape() : simplified(shape);
        return kept.IsNull() || isValidSolid(kept);
    });
}

bool transform(const TopoDS_Shape& body, const AcGeMatrix3d& m, TopoDS_Shape& result) {
    if (body.IsNull()) {
        return false;
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (!std::isfinite(m(r, c))) {
                return false;
            }
        }
    }
    return guarded([&] {
        // Rigid motions, mirrors and even scaling keep the exact geometry (gp_Trsf); anything
        // else goes through the general transform, which converts surfaces as it must.
        AcGeVector3d x(m(0, 0), m(1, 0), m(2, 0)), y(m(0, 1), m(1, 1), m(2, 1)),
            z(m(0, 2), m(1, 2), m(2, 2));
        double sx = x.length(), sy = y.length(), sz = z.length();
        double det = x.dotProduct(y.crossProduct(z));
        // A matrix that flattens space would destroy the body. The limit is absolute, so a very
        // small even scale is refused too: 1e-6 gives a determinant of 1e-18.
        if (std::fabs(det) <= 1e-15) {
            return false;
        }
        double scale = std::max({sx, sy, sz});
        // The columns are the images of the axes; equal lengths and right angles between them,
        // relative to the scale, mean that shape is kept. Scaling by (2,2,2) passes, while (1,1,2)
        // differs by 1 against a limit of 2e-9 and takes the general route. A mirror passes
        // because the sign of the determinant is not tested.
        bool conformal = std::fabs(sx - sy) <= 1e-9 * scale && std::fabs(sy - sz) <= 1e-9 * scale &&
                         std::fabs(x.dotProduct(y)) <= 1e-9 * scale * scale &&
                         std::fabs(y.dotProduct(z)) <= 1e-9 * scale * scale &&
                         std::fabs(x.dotProduct(z)) <= 1e-9 * scale * scale;
        if (conformal) {
            gp_Trsf trsf;
            trsf.SetValues(m(0, 0), m(0, 1), m(0, 2), m(0, 3), m(1, 0), m(1, 1), m(1, 2), m(1, 3),
                           m(2, 0), m(2, 1), m(2, 2), m(2, 3));
            // The true flag copies the geometry, so the result does not share it with the input
            // body.
            BRepBuilderAPI_Transform op(body, trsf, true);
            if (!op.IsDone()) {
                return false;
            }
            result = op.Shape();
        } else {
            gp_GTrsf trsf;
            for (int r = 1; r <= 3; ++r) {
                for (int c = 1; c <= 4; ++c) {
                    // gp_GTrsf counts rows and columns from 1, the matrix from 0; the fourth
                    // column carries the translation.
                    trsf.SetValue(r, c, m(r - 1, c - 1));
                }
            }
            BRepBuilderAPI_GTransform op(body, trsf, true);
            if (!op.IsDone()) {
                return false;
            }
            result = op.Shape();
        }
        return !result.IsNull();
    });
}

// Unwraps a compound holding exactly one solid, the usual form of a boolean result, and drops
// loose faces or edges beside it. With no solid or with two or more, the compound is returned
// unchanged so that no piece is lost.
TopoDS_Shape simplified(const TopoDS_Shape& shape) {
    if (shape.IsNull() || shape.ShapeType() != TopAbs_COMPOUND) {
        return shape;
    }
    TopExp_Explorer solids(shape, TopAbs_SOLID);
    if (!solids.More()) {
        return shape;
    }
    TopoDS_Shape first = solids.Current();
    solids.Next();
    return solids.More() ? shape : first;
}

int solidCount(const TopoDS_Shape& shape) {
    if (shape.IsNull()) {
        return 0;
    }
    int count = 0;
    for (TopExp_Explorer solids(shape, TopAbs_SOLID); solids.More(); solids.Next()) {
        ++count;
    }
    return count;
}

// The checker can accept a lone face or an empty compound, so the presence of a solid is tested
// first. Several solids in one compound are allowed.
bool isValidSolid(const TopoDS_Shape& shape) {
    if (solidCount(shape) == 0) {
        return false;
    }
    return guarded([&] {
        BRepCheck_Analyzer checker(shape);
        return checker.IsValid() == Standard_True;
    });
}

// The result is signed, negative for a body turned inside out. Zero is returned both for a null
// shape and when the integration throws, so zero alone does not tell them apart.
double volume(const TopoDS_Shape& shape) {
    if (shape.IsNull()) {
        return 0.0;
    }
    double result = 0.0;
    guarded([&] {
        GProp_GProps props;
        // The adaptive integration stays exact on the B-spline faces that uneven scaling
        // and sweeps make, where the fixed Gauss rule drifts by a percent.
        BRepGProp::VolumeProperties(shape, props, kVolumeTolerance, true);
        result = props.Mass();
        return true;
    });
    return result;
}

double surfaceArea(const TopoDS_Shape& shape) {
    if (shape.IsNull()) {
        return 0.0;
    }
    double result = 0.0;
    // The answer of guarded is dropped on purpose of the return value: an exception leaves result
    // at its starting zero.
    guarded([&] {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(shape, props);
        result = props.Mass();
        return true;
    });
    return result;
}

bool centroid(const TopoDS_Shape& shape, AcGePoint3d& centre) {
    if (shape.IsNull()) {
        return false;
    }
    return guarded([&] {
        GProp_GProps props;
        BRepGProp::VolumeProperties(shape, props);
        // The centre is a quotient by the mass, so a shape enclosing no volume has none. The
        // absolute value lets an inside-out body through, and the negated test refuses NaN.
        if (!(std::fabs(props.Mass()) > 0.0)) {
            return false;
        }
        centre = toPoint(props.CentreOfMass());
        return true;
    });
}

bool extents(const TopoDS_Shape& shape, AcDbExtents& box) {
    if (shape.IsNull()) {
        return false;
    }
    return guarded([&] {
        Bnd_Box bounds;
        // Both flags are off so that the box follows the exact geometry: neither an existing
        // coarse mesh nor the shape's tolerances affect it.
        BRepBndLib::AddOptimal(shape, bounds, false, false);
        if (bounds.IsVoid()) {
            return false;
        }
        double x0, y0, z0, x1, y1, z1;
        bounds.Get(x0, y0, z0, x1, y1, z1);
        // Starts from fresh extents, so earlier contents of the caller's box do not widen the
        // result.
        box = AcDbExtents();
        box.addPoint(AcGePoint3d(x0, y0, z0));
        box.addPoint(AcGePoint3d(x1, y1, z1));
        return true;
    });
}

namespace {

// Meshes the shape once, finely enough for drawing: a chord error of a thousandth of its size.
bool meshShape(const TopoDS_Shape& shape) {
    Bnd_Box bounds;
    BRepBndLib::Add(shape, bounds);
    if (bounds.IsVoid()) {
        return false;
    }
    // The size is the diagonal of the bounding box. A 300 by 400 by 1200 box has a diagonal of
    // about 1300 and gets a chord error of about 1.3. The floor of 1e-6 keeps tiny shapes from
    // asking for a near-zero error, and 0.35 radians limits the angle between neighbouring facets.
    double size = std::sqrt(bounds.SquareExtent());
    BRepMesh_IncrementalMesh mesher(shape, std::max(size * 1e-3, 1e-6), false, 0.35, false);
    return mesher.IsDone();
}

// Reads the triangles meshShape left on the face, so that must run first; a face without any adds
// nothing. Vertices are added per face, so points on a shared edge appear once for each face.
void appendFace(const TopoDS_Face& face, Mesh& mesh) {
    TopLoc_Location location;
    Handle(Poly_Triangulation) triangles = BRep_Tool::Triangulation(face, location);
    if (triangles.IsNull()) {
        return;
    }
    // Triangle nodes are stored in the face's own placement and must be moved by it, or parts of a
    // moved body would be drawn in the wrong place.
    const gp_Trsf placement = location.Transformation();
    int base = static_cast<int>(mesh.vertices.size());
    for (int i = 1; i <= triangles->NbNodes(); ++i) {
        mesh.vertices.push_back(toPoint(triangles->Node(i).Transformed(placement)));
    }
    bool reversed = face.Orientation() == TopAbs_REVERSED;
    for (int i = 1; i <= triangles->NbTriangles(); ++i) {
        int a, b, c;
        triangles->Triangle(i).Get(a, b, c);
        // Triangles follow the surface, not the face. Swapping two corners on a reversed face
        // turns the winding so that it agrees with the face's side.
        if (reversed) {
            std::swap(b, c);
        }
        // Each entry is a corner count followed by indices from 0. With 4 vertices already
        // present, the face's triangle 1, 2, 3 becomes 3, 4, 5, 6: the count, then the three
        // indices.
        mesh.faceList.insert(mesh.faceList.end(), {3, base + a - 1, base + b - 1, base + c - 1});
    }
}

} // namespace

bool triangulate(const TopoDS_Shape& shape, Mesh& mesh) {
    mesh = Mesh();
    if (shape.IsNull()) {
        return false;
    }
    return guarded([&] {
        if (!meshShape(shape)) {
            return false;
        }
        for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
            appendFace(TopoDS::Face(faces.Current()), mesh);
        }
        return !mesh.faceList.empty();
    });
}

// Gives one mesh per face. Faces without triangles are skipped, so a position in the list need not
// match the face's position in the shape. Unlike triangulate, an empty list still counts as
// success.
bool faceMeshes(const TopoDS_Shape& shape, std::vector<Mesh>& meshes) {
    meshes.clear();
    if (shape.IsNull()) {
        return false;
    }
    return guarded([&] {
        if (!meshShape(shape)) {
            return false;
        }
        for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
            Mesh mesh;
            appendFace(TopoDS::Face(faces.Current()), mesh);
            if (!mesh.faceList.empty()) {
                meshes.push_back(std::move(mesh));
            }
        }
        return true;
    });
}

namespace {

// One shape through a stream of the given mode, by Open CASCADE's writer or reader.
template <class Write>
bool writeShape(std::ios::openmode mode, std::string& result, Write&& write) {
    return guarded([&] {
        std::ostringstream out(mode);
        write(out);
        // The stream state is tested before the text is taken, so a failed write leaves the
        // caller's string as it was.
        if (!out) {
            return false;
        }
        result = out.str();
        return true;
    });
}

template <class Read>
bool readShape(const std::string& data, std::ios::openmode mode, TopoDS_Shape& shape, Read&& read) {
    return guarded([&] {
        std::istringstream in(data, mode);
        // Reading goes into a local shape, so the caller's shape is replaced only once a non-null
        // one has been read.
        TopoDS_Shape made;
        read(made, in);
        if (in.bad() || made.IsNull()) {
            return false;
        }
        shape = made;
        return true;
    });
}

} // namespace

bool writeBinary(const TopoDS_Shape& shape, std::string& bytes) {
    return writeShape(std::ios::out | std::ios::binary, bytes,
                      [&](std::ostream& out) { BinTools::Write(shape, out); });
}

bool readBinary(const std::string& bytes, TopoDS_Shape& shape) {
    return readShape(bytes, std::ios::in | std::ios::binary, shape,
                     [](TopoDS_Shape& made, std::istream& in) { BinTools::Read(made, in); });
}

bool writeText(const TopoDS_Shape& shape, std::string& text) {
    return writeShape(std::ios::out, text,
                      [&](std::ostream& out) { BRepTools::Write(shape, out); });
}

bool readText(const std::string& text, TopoDS_Shape& shape) {
    return readShape(text, std::ios::in, shape, [](TopoDS_Shape& made, std::istream& in) {
        BRep_Builder builder;
        BRepTools::Read(made, in, builder);
    });
}

bool writeStep(const std::vector<TopoDS_Shape>& bodies, const std::string& path,
               std::string& error) {
    bool ok = guarded([&] {
        STEPControl_Writer writer;
        for (const auto& body : bodies) {
            // Empty bodies are left out rather than failing the whole export.
            if (body.IsNull()) {
                continue;
            }
            if (writer.Transfer(body, STEPControl_AsIs) != IFSelect_RetDone) {
                error = "a body could not be converted to STEP";
                return false;
            }
        }
        if (writer.Write(path.c_str()) != IFSelect_RetDone) {
            error = "the file could not be written";
            return false;
        }
        return true;
    });
    // Covers exceptions, which leave no message of their own. The text is not cleared on entry, so
    // a caller should pass an empty string or an older message will remain.
    if (!ok && error.empty()) {
        error = "the STEP writer failed";
    }
    return ok;
}

bool readStep(const std::string& path, std::vector<TopoDS_Shape>& bodies) {
    bodies.clear();
    return guarded([&] {
        STEPControl_Reader reader;
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
            return false;
        }
        // The roots must be transferred before NbShapes and Shape have anything to give; the
        // shapes are numbered from 1.
        reader.TransferRoots();
        for (int i = 1; i <= reader.NbShapes(); ++i) {
            TopoDS_Shape shape = reader.Shape(i);
            // Flattens each shape to its solids, so loose surfaces and curves are ignored. A file
            // that reads well but holds no solid gives true with an empty list.
            for (TopExp_Explorer solids(shape, TopAbs_SOLID); solids.More(); solids.Next()) {
                bodies.push_back(solids.Current());
            }
        }
        return true;
    });
}

} // namespace qvocc
