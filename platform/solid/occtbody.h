// The platform's own face of Open CASCADE: B-rep bodies as shapes, with the few operations the
// host solids and the companion module build on. Every function catches Open CASCADE's
// exceptions and answers false (or an empty result) instead; nothing here throws.
//
// Only platform code includes this header (it pulls in Open CASCADE); the module sees solids
// through dbsol3d.h and the companion's interface.
#pragma once

#include "db/dbextents.h"
#include "ge/gemat3d.h"
#include "ge/gepnt.h"

#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <string>
#include <vector>

// The bodies an entity holds, handed out for export (STEP) without the caller knowing the
// entity's class.
struct SolidBodyList {
    std::vector<TopoDS_Shape> shapes;
};

namespace qvocc {

inline gp_Pnt toPnt(const AcGePoint3d& p) {
    return gp_Pnt(p.x, p.y, p.z);
}
inline gp_Vec toVec(const AcGeVector3d& v) {
    return gp_Vec(v.x, v.y, v.z);
}
inline AcGePoint3d toPoint(const gp_Pnt& p) {
    return AcGePoint3d(p.X(), p.Y(), p.Z());
}

// A right-handed orthonormal frame: along, across, up (along x across = up).
struct Frame {
    AcGeVector3d along, across, up;
};
// Makes a usable frame from three vectors as callers pass them (along, across, up): along is
// kept, up is made square to it (the across vector stands in when up is parallel to along),
// and across is up x along, so a left-handed input becomes right-handed. False for a zero or
// not-a-number along vector or when no up direction can be found.
bool makeFrame(const AcGeVector3d& along, const AcGeVector3d& across, const AcGeVector3d& up,
               Frame& frame);

// Closed planar outline of a duct section centred at centre in the plane of across and up:
// a w x d rectangle (rect), a circle (w equal to d), else a flat oval whose long side is the
// larger size. False for sizes that are not positive.
bool sectionWire(const AcGePoint3d& centre, const AcGeVector3d& across, const AcGeVector3d& up,
                 bool rect, double w, double d, TopoDS_Wire& wire);
// The section's area, as sectionWire draws it.
double sectionArea(bool rect, double w, double d);

// A face bounded by a closed polygon (the points in order; the last need not repeat the
// first). False for fewer than three points or points not in one plane.
bool polygonFace(const std::vector<AcGePoint3d>& points, TopoDS_Shape& face);

// Lofts a solid through closed wires in order (ruled: straight between sections).
bool loft(const std::vector<TopoDS_Wire>& sections, bool ruled, TopoDS_Shape& result);
// Extrudes a face (or wire, made a face first) along a vector.
bool extrude(const TopoDS_Shape& profile, const AcGeVector3d& direction, TopoDS_Shape& result);
// Revolves a face about an axis by an angle in radians (sign by the right-hand rule).
bool revolve(const TopoDS_Shape& profile, const AcGePoint3d& axisPoint,
             const AcGeVector3d& axisDirection, double angle, TopoDS_Shape& result);
// Sweeps a closed section wire along a path wire, keeping the section square to the path.
bool sweep(const TopoDS_Wire& section, const TopoDS_Wire& path, TopoDS_Shape& result);
// A smooth path through the points with the given end tangents (zero: free ends).
bool smoothPath(const std::vector<AcGePoint3d>& points, const AcGeVector3d& startTangent,
                const AcGeVector3d& endTangent, TopoDS_Wire& path);

enum class BooleanKind { kUnite, kIntersect, kSubtract };
// The boolean of a and b, reduced to one solid where it is one (see simplified).
bool boolean(BooleanKind kind, const TopoDS_Shape& a, const TopoDS_Shape& b, TopoDS_Shape& result);
// Keeps the part of the body on the side of the plane that the normal points to. An empty
// result (nothing on that side) is a null shape and still answers true.
bool slice(const TopoDS_Shape& body, const AcGePoint3d& origin, const AcGeVector3d& normal,
           TopoDS_Shape& kept);
// The body moved by a matrix; uneven scaling is allowed, a singular matrix is refused.
bool transform(const TopoDS_Shape& body, const AcGeMatrix3d& matrix, TopoDS_Shape& result);

// A compound of one solid becomes that solid; others stay as they are.
TopoDS_Shape simplified(const TopoDS_Shape& shape);
int solidCount(const TopoDS_Shape& shape);
// Open CASCADE's checker (BRepCheck_Analyzer) passes and the shape holds a solid.
bool isValidSolid(const TopoDS_Shape& shape);

double volume(const TopoDS_Shape& shape);
double surfaceArea(const TopoDS_Shape& shape);
bool centroid(const TopoDS_Shape& shape, AcGePoint3d& centre);
// The tight box around the shape; false for a null or empty shape.
bool extents(const TopoDS_Shape& shape, AcDbExtents& box);

// Triangles of the shape's faces, as the drawing interface's shell takes them: world vertices
// and a face list of (3, i, j, k) entries, outward normals by the right-hand rule.
struct Mesh {
    std::vector<AcGePoint3d> vertices;
    std::vector<int> faceList;
};
bool triangulate(const TopoDS_Shape& shape, Mesh& mesh);
// The faces of the shape, each triangulated on its own (for exploding into plain faces).
bool faceMeshes(const TopoDS_Shape& shape, std::vector<Mesh>& meshes);

// Open CASCADE's binary B-rep format, for the native drawing file.
bool writeBinary(const TopoDS_Shape& shape, std::string& bytes);
bool readBinary(const std::string& bytes, TopoDS_Shape& shape);
// Open CASCADE's text B-rep format, for DXF, where a body is lines of text.
bool writeText(const TopoDS_Shape& shape, std::string& text);
bool readText(const std::string& text, TopoDS_Shape& shape);

// Writes the bodies as one STEP file, one solid per body. error says why not.
bool writeStep(const std::vector<TopoDS_Shape>& bodies, const std::string& path,
               std::string& error);
// Reads a STEP file's shapes back (for checks); false when it cannot be read.
bool readStep(const std::string& path, std::vector<TopoDS_Shape>& bodies);

} // namespace qvocc
