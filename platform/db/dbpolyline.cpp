/*
 * Implements a flat polyline as a list of 2D vertices in the coordinates of a plane given by a
 * normal and an elevation. A vertex also holds the bulge and widths of the segment that leaves it.
 * The editing methods change this list, and pieces turns it into world lines and arcs. Drawing,
 * arc extents, exploding, listing and the curve queries work from those pieces, which are built
 * anew on each call, so there is no cached geometry to refresh after an edit. Saving and loading
 * go through one field table, with the vertices as a custom part.
 */
#include "db/dbpolyline.h"

#include "db/dbarc.h"
#include "db/dbfields.h"
#include "db/dbfiler.h"
#include "db/dbgeom.h"
#include "db/dbinternal.h"
#include "db/dbline.h"
#include "gi/acgi.h"

#include <cmath>

ACRX_DEFINE_MEMBERS(AcDbPolyline, AcDbCurve, L"LWPOLYLINE")

namespace {

// Bit of DXF group 70 that marks a closed polyline. Input tests this bit alone, so other bits in
// the group do not matter.
constexpr int kClosedFlag = 1;

// The arc of a bulged segment in its plane's coordinates (z 0): through the ends and the
// point the bulge reaches at the middle of the chord.
AcGeCircArc3d bulgeArc(const AcGePoint2d& a, const AcGePoint2d& b, double bulge) {
    // The ends must differ and the bulge must not be zero, or the three points would not fix a
    // circle. pieces makes both checks before it calls this.
    AcGeVector2d chord = b - a;
    AcGeVector2d left(-chord.y, chord.x);
    AcGePoint2d mid(0.5 * (a.x + b.x), 0.5 * (a.y + b.y));
    double sagitta = 0.5 * bulge; // times the chord length; left is that long too
    // A positive bulge puts the arc to the right of the direction of travel, so it runs
    // counterclockwise. From (0,0) to (2,0) with bulge 1, left is (0,2), the sagitta factor 0.5
    // and the middle (1,0), so top is (1,-1): a half circle of radius 1.
    AcGePoint2d top = mid - left * sagitta;
    return AcGeCircArc3d(AcGePoint3d(a.x, a.y, 0), AcGePoint3d(top.x, top.y, 0),
                         AcGePoint3d(b.x, b.y, 0));
}

} // namespace

const DbFieldTable& AcDbPolyline::fieldTable() {
    using F = DbFieldTable;
    F::Custom vertices;
    // The DXF groups the vertex part takes on input. Groups 43, 38 and 39 are not among them,
    // though dxfOut below writes them, because they are read by the plain fields at the end of the
    // table.
    vertices.groups = {10, 40, 41, 42, 90, 70};
    vertices.dwgOut = [](const AcDbObject* object, AcDbDwgFiler* filer) {
        auto* self = static_cast<const AcDbPolyline*>(object);
        // The order here is the format: closed flag, count, then point, bulge, start width and end
        // width for each vertex. dwgIn must read in the same order.
        filer->writeBool(self->m_closed);
        filer->writeInt32(static_cast<Adesk::Int32>(self->m_vertices.size()));
        for (const Vertex& v : self->m_vertices) {
            filer->writePoint2d(v.point);
            filer->writeDouble(v.bulge);
            filer->writeDouble(v.startWidth);
            filer->writeDouble(v.endWidth);
        }
        return filer->filerStatus();
    };
    vertices.dwgIn = [](AcDbObject* object, AcDbDwgFiler* filer) {
        auto* self = static_cast<AcDbPolyline*>(object);
        Adesk::Int32 count = 0;
        bool closed = false;
        if (filer->readBool(&closed) != Acad::eOk || !dbReadCount(filer, count)) {
            return filer->filerStatus();
        }
        // Filled apart from the object, so a read that fails midway changes neither the vertices
        // nor the closed flag.
        std::vector<Vertex> read;
        for (Adesk::Int32 i = 0; i < count; ++i) {
            Vertex v;
            if (filer->readPoint2d(&v.point) != Acad::eOk ||
                filer->readDouble(&v.bulge) != Acad::eOk ||
                filer->readDouble(&v.startWidth) != Acad::eOk ||
                filer->readDouble(&v.endWidth) != Acad::eOk) {
                return filer->filerStatus();
            }
            read.push_back(v);
        }
        self->m_vertices = std::move(read);
        self->m_closed = closed;
        return filer->filerStatus();
    };
    vertices.dxfOut = [](const AcDbObject* object, AcDbDxfFiler* filer) {
        auto* self = static_cast<const AcDbPolyline*>(object);
        filer->writeInt32(90, static_cast<Adesk::Int32>(self->m_vertices.size()));
        filer->writeInt16(70, self->m_closed ? kClosedFlag : 0);
        filer->writeDouble(43, self->m_constantWidth);
        filer->writeDouble(38, self->m_elevation);
        filer->writeDouble(39, self->m_thickness);
        for (const Vertex& v : self->m_vertices) {
            filer->writePoint2d(10, v.point);
            // The widths go out as a pair when either is set, and a zero bulge is left out. On
            // input a vertex without these groups keeps the values it was created with.
            if (v.startWidth != 0.0 || v.endWidth != 0.0) {
                filer->writeDouble(40, v.startWidth);
                filer->writeDouble(41, v.endWidth);
            }
            if (v.bulge != 0.0) {
                filer->writeDouble(42, v.bulge);
            }
        }
        return filer->filerStatus();
    };
    // Drops the old vertices before input, since each group 10 appends and would otherwise add to
    // them.
    vertices.dxfInStart = [](AcDbObject* object) {
        static_cast<AcDbPolyline*>(object)->m_vertices.clear();
    };
    vertices.dxfIn = [](AcDbObject* object, const resbuf& item) {
        auto* self = static_cast<AcDbPolyline*>(object);
        switch (item.restype) {
        case 10:
            // A point opens a new vertex. The groups 40, 41 and 42 that follow belong to it until
            // the next point comes.
            self->m_vertices.push_back({{item.resval.rpoint[0], item.resval.rpoint[1]}});
            return true;
        case 70:
            self->m_closed = (item.resval.rint & kClosedFlag) != 0;
            return true;
        case 90:
            return true; // the count follows from the vertices
        default:
            break;
        }
        // A width or bulge ahead of the first point has no vertex to go to, so it is reported as
        // not taken. The check also keeps back() off an empty list.
        if (self->m_vertices.empty()) {
            return false;
        }
        // Only 40, 41 and 42 get this far out of the claimed groups, so the final branch of the
        // choice stands for 42.
        Vertex& last = self->m_vertices.back();
        (item.restype == 40   ? last.startWidth
         : item.restype == 41 ? last.endWidth
                              : last.bulge) = item.resval.rreal;
        return true;
    };
    // Built once, on the first call, and shared by all polylines. The order of the entries
    // matters, because dxfOutFields picks them by position.
    static const DbFieldTable table{
        F::subclass(L"AcDbPolyline"),
        F::custom(vertices),
        F::vector(210, &AcDbPolyline::m_normal),
        // Read only: written with the vertices, where other readers expect them.
        F::real(43, &AcDbPolyline::m_constantWidth),
        F::real(38, &AcDbPolyline::m_elevation),
        F::real(39, &AcDbPolyline::m_thickness),
    };
    return table;
}

// The table's last three fields are written inside the vertex part, so DXF output stops
// before them; DWG keeps them as fields of their own.
Acad::ErrorStatus AcDbPolyline::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbCurve::dxfOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    const auto& fields = fieldTable().fields();
    // The three entries are the subclass marker, the vertex part and the normal. An entry added or
    // moved near the front of the table needs a matching change here, or DXF output would lose a
    // field or write one twice.
    DbFieldTable written{fields[0], fields[1], fields[2]};
    return written.dxfOut(this, filer);
}
// The base class handles its fields first, and the table is used only if that succeeds. The DWG
// pair below works the same way, which keeps the sequence equal for reading and writing.
Acad::ErrorStatus AcDbPolyline::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbCurve::dxfInFields(filer);
    return es == Acad::eOk ? fieldTable().dxfIn(this, filer) : es;
}
Acad::ErrorStatus AcDbPolyline::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbCurve::dwgOutFields(filer);
    return es == Acad::eOk ? fieldTable().dwgOut(this, filer) : es;
}
Acad::ErrorStatus AcDbPolyline::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbCurve::dwgInFields(filer);
    return es == Acad::eOk ? fieldTable().dwgIn(this, filer) : es;
}
QV_DB_PIECE_QUERIES(AcDbPolyline)

AcDbPolyline::AcDbPolyline(unsigned int reservedVertices) {
    m_vertices.reserve(reservedVertices);
}

// The elevation serves as z in the plane's coordinates, so it is measured along the normal and not
// along the world Z axis. The result depends on the current m_normal and m_elevation, which
// transformBy has to respect.
AcGePoint3d AcDbPolyline::toWorld(const AcGePoint2d& point) const {
    return acgePlaneToWorld(m_normal) * AcGePoint3d(point.x, point.y, m_elevation);
}

unsigned int AcDbPolyline::numVerts() const {
    assertReadEnabled();
    return static_cast<unsigned int>(m_vertices.size());
}

// Inserts before the given index, and an index equal to the count appends: with 4 vertices, 0 to 4
// are accepted. A negative width means the polyline's constant width. The index is checked before
// assertWriteEnabled, so a refused call ends before any change is announced.
Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& point,
                                            double bulge, double startWidth, double endWidth) {
    if (index > m_vertices.size()) {
        return Acad::eInvalidIndex;
    }
    assertWriteEnabled();
    Vertex v{point, bulge, startWidth < 0.0 ? m_constantWidth : startWidth,
             endWidth < 0.0 ? m_constantWidth : endWidth};
    m_vertices.insert(m_vertices.begin() + index, v);
    return Acad::eOk;
}

// The bulge and widths of the vertex go with it. The segment before it then runs on to the next
// vertex and keeps its own bulge. With 4 vertices the last valid index is 3.
Acad::ErrorStatus AcDbPolyline::removeVertexAt(unsigned int index) {
    if (index >= m_vertices.size()) {
        return Acad::eInvalidIndex;
    }
    assertWriteEnabled();
    m_vertices.erase(m_vertices.begin() + index);
    return Acad::eOk;
}

// Gives the point in the plane's coordinates, without the elevation; the 3D overload gives the
// world point.
Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint2d& point) const {
    assertReadEnabled();
    if (index >= m_vertices.size()) {
        return Acad::eInvalidIndex;
    }
    point = m_vertices[index].point;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint3d& point) const {
    assertReadEnabled();
    if (index >= m_vertices.size()) {
        return Acad::eInvalidIndex;
    }
    point = toWorld(m_vertices[index].point);
    return Acad::eOk;
}
// Takes plane coordinates. The bulges stay as they are, so arcs next to the vertex keep their
// included angle and change radius with the chord.
Acad::ErrorStatus AcDbPolyline::setPointAt(unsigned int index, const AcGePoint2d& point) {
    if (index >= m_vertices.size()) {
        return Acad::eInvalidIndex;
    }
    assertWriteEnabled();
    m_vertices[index].point = point;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getBulgeAt(unsigned int index, double& bulge) const {
    assertReadEnabled();
    if (index >= m_vertices.size()) {
        return Acad::eInvalidIndex;
    }
    bulge = m_vertices[index].bulge;
    return Acad::eOk;
}
// Sets the bulge of the segment from this vertex to the next. On the last vertex of an open
// polyline it is stored but shapes nothing until the polyline is closed, though isOnlyLines does
// count it.
Acad::ErrorStatus AcDbPolyline::setBulgeAt(unsigned int index, double bulge) {
    if (index >= m_vertices.size()) {
        return Acad::eInvalidIndex;
    }
    assertWriteEnabled();
    m_vertices[index].bulge = bulge;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getWidthsAt(unsigned int index, double& startWidth,
                                            double& endWidth) const {
    assertReadEnabled();
    if (index >= m_vertices.size()) {
        return Acad::eInvalidIndex;
    }
    startWidth = m_vertices[index].startWidth;
    endWidth = m_vertices[index].endWidth;
    return Acad::eOk;
}
// Negative widths are refused here, while addVertexAt reads them as the constant width. The
// constant width itself is not touched, so getConstantWidth may fail afterwards.
Acad::ErrorStatus AcDbPolyline::setWidthsAt(unsigned int index, double startWidth,
                                            double endWidth) {
    if (index >= m_vertices.size() || startWidth < 0.0 || endWidth < 0.0) {
        // With both a bad index and a bad width, the index error is the one returned.
        return index >= m_vertices.size() ? Acad::eInvalidIndex : Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_vertices[index].startWidth = startWidth;
    m_vertices[index].endWidth = endWidth;
    return Acad::eOk;
}

// The number of vertices decides first: with none or one, the index is not looked at. With 4
// vertices, index 3 is kEmpty when open; when closed it is the segment back to vertex 0, as (3 +
// 1) % 4 is 0.
AcDbPolyline::SegType AcDbPolyline::segType(unsigned int index) const {
    assertReadEnabled();
    size_t n = m_vertices.size();
    if (n == 0) {
        return kEmpty;
    }
    if (n == 1) {
        return kPoint;
    }
    if (index >= n || (index == n - 1 && !m_closed)) {
        return kEmpty;
    }
    const Vertex& a = m_vertices[index];
    const Vertex& b = m_vertices[(index + 1) % n];
    // Tested before the bulge, so a bulged segment whose ends meet counts as coincident and not as
    // an arc.
    if (a.point.isEqualTo(b.point)) {
        return kCoincident;
    }
    return a.bulge != 0.0 ? kArc : kLine;
}

// Changes the flag only. The closing segment, from the last vertex to the first, follows from it
// and needs no repeated vertex.
void AcDbPolyline::setClosed(bool closed) {
    assertWriteEnabled();
    m_closed = closed;
}
bool AcDbPolyline::isClosed() const {
    assertReadEnabled();
    return m_closed;
}
bool AcDbPolyline::isOnlyLines() const {
    assertReadEnabled();
    for (const Vertex& v : m_vertices) {
        if (v.bulge != 0.0) {
            return false;
        }
    }
    return true;
}
double AcDbPolyline::elevation() const {
    assertReadEnabled();
    return m_elevation;
}
void AcDbPolyline::setElevation(double elevation) {
    assertWriteEnabled();
    m_elevation = elevation;
}
AcGeVector3d AcDbPolyline::normal() const {
    assertReadEnabled();
    return m_normal;
}
// A zero vector has no direction and is refused; other normals are stored at unit length. The 2D
// points stay unchanged, so the polyline turns in the world together with its plane.
Acad::ErrorStatus AcDbPolyline::setNormal(const AcGeVector3d& normal) {
    if (normal.isZeroLength()) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_normal = normal.normal();
    return Acad::eOk;
}
double AcDbPolyline::thickness() const {
    assertReadEnabled();
    return m_thickness;
}
Acad::ErrorStatus AcDbPolyline::setThickness(double thickness) {
    assertWriteEnabled();
    m_thickness = thickness;
    return Acad::eOk;
}
// Succeeds only if both widths of every vertex equal the stored value exactly. The output is set
// even when the result is eInvalidInput, and an empty polyline returns the stored value.
Acad::ErrorStatus AcDbPolyline::getConstantWidth(double& width) const {
    assertReadEnabled();
    width = m_constantWidth;
    for (const Vertex& v : m_vertices) {
        if (v.startWidth != width || v.endWidth != width) {
            return Acad::eInvalidInput;
        }
    }
    return Acad::eOk;
}
// Overwrites the widths of all vertices, and the value also serves later addVertexAt calls that
// pass negative widths.
Acad::ErrorStatus AcDbPolyline::setConstantWidth(double width) {
    if (width < 0.0) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_constantWidth = width;
    for (Vertex& v : m_vertices) {
        v.startWidth = v.endWidth = width;
    }
    return Acad::eOk;
}

// Gives one piece per segment in vertex order, so a piece's index is its segment's index. Four
// vertices make 3 pieces when open and 4 when closed. Fewer than two make none, a case that
// callers needing a point handle themselves.
std::vector<DbPiece> AcDbPolyline::pieces() const {
    std::vector<DbPiece> result;
    size_t n = m_vertices.size();
    size_t segments = n < 2 ? 0 : (m_closed ? n : n - 1);
    AcGeMatrix3d toWorld = acgePlaneToWorld(m_normal);
    for (size_t i = 0; i < segments; ++i) {
        const Vertex& a = m_vertices[i];
        const Vertex& b = m_vertices[(i + 1) % n];
        AcGePoint3d pa = toWorld * AcGePoint3d(a.point.x, a.point.y, m_elevation);
        AcGePoint3d pb = toWorld * AcGePoint3d(b.point.x, b.point.y, m_elevation);
        // A segment without length is kept as a straight piece instead of being skipped, so that
        // the numbering of the later pieces holds. bulgeArc could not build an arc for it.
        if (a.bulge == 0.0 || a.point.isEqualTo(b.point)) {
            result.push_back(DbPiece::segment(pa, pb));
            continue;
        }
        AcGeCircArc3d arc = bulgeArc(a.point, b.point, a.bulge);
        // The arc is made at z 0 in the plane. The lift to the elevation has to come before the
        // turn into the world, because it runs along the plane's own z axis.
        arc.transformBy(AcGeMatrix3d::translation({0, 0, m_elevation}));
        arc.transformBy(toWorld);
        result.push_back(DbPiece::circular(arc));
    }
    return result;
}

// Shoelace over the vertices plus the circular segment of every bulge.
Acad::ErrorStatus AcDbPolyline::getArea(double& area) const {
    assertReadEnabled();
    size_t n = m_vertices.size();
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const AcGePoint2d& a = m_vertices[i].point;
        // The index wraps even for an open polyline, so its area is taken as if a straight line
        // joined the last vertex to the first.
        const AcGePoint2d& b = m_vertices[(i + 1) % n].point;
        sum += a.x * b.y - b.x * a.y;
    }
    double signedArea = 0.5 * sum;
    for (size_t i = 0; i < n; ++i) {
        double bulge = m_vertices[i].bulge;
        // That joining line is straight, so a bulge stored on the last vertex of an open polyline
        // does not count.
        if (bulge == 0.0 || (i == n - 1 && !m_closed)) {
            continue;
        }
        double d = m_vertices[i].point.distanceTo(m_vertices[(i + 1) % n].point);
        // The bulge is the tangent of a quarter of the included angle. For a chord of 2 and bulge
        // 1, theta is pi, r is 2 / (2 * 1) = 1, and the segment is 0.5 * (pi - 0), half the unit
        // circle.
        double theta = 4.0 * std::atan(std::fabs(bulge));
        double r = d / (2.0 * std::sin(theta / 2.0));
        double segment = 0.5 * r * r * (theta - std::sin(theta));
        // A bulge to the outside adds to the area; one to the inside takes from it.
        signedArea += (bulge > 0.0 ? 1.0 : -1.0) * segment;
    }
    // The sign is dropped only at the end. Clockwise vertices give a negative sum, and a positive
    // bulge then lies inside and moves it towards zero, so the same signs serve both directions. A
    // clockwise unit square sums to -2 and gives area 1.
    area = std::fabs(signedArea);
    return Acad::eOk;
}

bool AcDbPolyline::worldDraw(AcGiWorldDraw* mode) {
    assertReadEnabled();
    std::vector<DbPiece> parts = pieces();
    // A single vertex has no pieces, so it is drawn as a line of no length at that point.
    if (parts.empty() && m_vertices.size() == 1) {
        AcGePoint3d p = toWorld(m_vertices[0].point);
        AcGePoint3d points[2] = {p, p};
        mode->geometry().polyline(2, points);
        return true;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const DbPiece& piece = parts[i];
        // Markers count from 1, so segment 0 carries marker 1 and a picked marker less one is the
        // segment index.
        mode->subEntityTraits().setSelectionMarker(static_cast<Adesk::LongPtr>(i + 1));
        if (piece.kind == DbPiece::Kind::kLine) {
            AcGePoint3d points[2] = {piece.line.startPoint(), piece.line.endPoint()};
            mode->geometry().polyline(2, points);
        } else {
            mode->geometry().circularArc(piece.arc.center(), piece.arc.radius(), piece.arc.normal(),
                                         piece.arc.startPoint() - piece.arc.center(),
                                         piece.arc.sweep());
        }
    }
    return true;
}

Acad::ErrorStatus AcDbPolyline::getGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    if (m_vertices.empty()) {
        return Acad::eNotApplicable;
    }
    for (const Vertex& v : m_vertices) {
        extents.addPoint(toWorld(v.point));
    }
    // The vertices bound the straight segments, but an arc can reach beyond its ends. The half
    // circle from (0,0) to (2,0) with bulge 1 goes down to y = -1, which neither end shows.
    for (const DbPiece& piece : pieces()) {
        if (piece.kind == DbPiece::Kind::kArc) {
            AcDbArc arc(piece.arc.center(), piece.arc.normal(), piece.arc.radius(), 0, 0);
            // Same turning points as the arc entity.
            AcGeCircArc3d frame(piece.arc.center(), piece.arc.normal(), piece.arc.radius());
            arc.setStartAngle(frame.angleOf(piece.arc.startPoint()));
            arc.setEndAngle(frame.angleOf(piece.arc.endPoint()));
            arc.getGeomExtents(extents);
        }
    }
    return Acad::eOk;
}

// Only moves, turns, mirrors and uniform scales are accepted, since an uneven scale could turn an
// arc into an ellipse, which a bulge cannot describe. The check comes before any change.
Acad::ErrorStatus AcDbPolyline::transformBy(const AcGeMatrix3d& transform) {
    if (!transform.isUniScaledOrtho()) {
        return Acad::eCannotScaleNonUniformly;
    }
    assertWriteEnabled();
    AcGeVector3d n = transform * m_normal;
    AcGeVector3d newNormal = n.isZeroLength() ? AcGeVector3d(0, 0, 1) : n.normal();
    AcGeMatrix3d toNew = acgePlaneToWorld(newNormal).inverse();
    // The scale is the same in all directions, so the new length of one plane axis gives it. At
    // scale 2 a width of 0.5 becomes 1.
    double scale = (transform * acgeOcsXAxis(m_normal)).length();
    bool mirrored = transform.det() < 0.0;
    double elevation = m_elevation;
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        Vertex& v = m_vertices[i];
        // toWorld still needs the old normal and elevation here. The new ones therefore stay in
        // locals until the loop has converted all vertices.
        AcGePoint3d p = toNew * (transform * toWorld(v.point));
        v.point.set(p.x, p.y);
        // The vertices share one plane, so each gives the same z up to rounding, and the last one
        // is kept.
        elevation = p.z;
        v.startWidth *= scale;
        v.endWidth *= scale;
        // A mirror reverses the direction of turning as seen along the new normal, so an arc with
        // bulge 1 needs -1 to stay on its side.
        if (mirrored) {
            v.bulge = -v.bulge;
        }
    }
    // Without vertices the plane's origin is transformed to find the elevation. This too must
    // happen before m_normal is replaced.
    m_elevation = m_vertices.empty() ? (toNew * (transform * toWorld({0, 0}))).z : elevation;
    m_constantWidth *= scale;
    m_normal = newNormal;
    return Acad::eOk;
}

// The grips are the stretch points, one per vertex in order, so a grip index is also a vertex
// index for moveGripPointsAt.
Acad::ErrorStatus AcDbPolyline::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&,
                                              AcDbIntArray&) const {
    return getStretchPoints(gripPoints);
}
Acad::ErrorStatus AcDbPolyline::moveGripPointsAt(const AcDbIntArray& indices,
                                                 const AcGeVector3d& offset) {
    return moveStretchPointsAt(indices, offset);
}
Acad::ErrorStatus AcDbPolyline::getStretchPoints(AcGePoint3dArray& stretchPoints) const {
    assertReadEnabled();
    for (const Vertex& v : m_vertices) {
        stretchPoints.append(toWorld(v.point));
    }
    return Acad::eOk;
}
// The offset is in world coordinates. Each moved point is taken back into the plane and its z
// dropped, so the polyline stays flat at its elevation: with normal (0,0,1), an offset of (1,0,5)
// moves a vertex by 1 and loses the 5. An index listed twice moves its vertex twice.
Acad::ErrorStatus AcDbPolyline::moveStretchPointsAt(const AcDbIntArray& indices,
                                                    const AcGeVector3d& offset) {
    assertWriteEnabled();
    AcGeMatrix3d toPlane = acgePlaneToWorld(m_normal).inverse();
    for (int i = 0; i < indices.length(); ++i) {
        // Indices out of range are skipped and the result is still eOk. The negative test comes
        // first because the cast would turn such a value into a huge one.
        if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= m_vertices.size()) {
            continue;
        }
        Vertex& v = m_vertices[indices[i]];
        AcGePoint3d p = toPlane * (toWorld(v.point) + offset);
        v.point.set(p.x, p.y);
    }
    return Acad::eOk;
}

bool AcDbPolyline::isPlanar() const {
    return true;
}
Acad::ErrorStatus AcDbPolyline::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
    assertReadEnabled();
    // Goes through the point at the elevation above the plane's origin, so it needs no vertices.
    plane = AcGePlane(acgePlaneToWorld(m_normal) * AcGePoint3d(0, 0, m_elevation), m_normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

// Appends a new line or arc for each piece and leaves the polyline unchanged. The parts are not
// added to a database here; they pass to the caller through entitySet. With fewer than two
// vertices nothing is appended and the result is eOk.
Acad::ErrorStatus AcDbPolyline::explode(AcDbVoidPtrArray& entitySet) const {
    assertReadEnabled();
    for (const DbPiece& piece : pieces()) {
        AcDbEntity* part = nullptr;
        if (piece.kind == DbPiece::Kind::kLine) {
            part = new AcDbLine(piece.line.startPoint(), piece.line.endPoint());
        } else {
            // This circle has only the centre, normal and radius, as the new arc does, so the
            // angles do not depend on where the piece's own arc starts.
            AcGeCircArc3d frame(piece.arc.center(), piece.arc.normal(), piece.arc.radius());
            part = new AcDbArc(piece.arc.center(), piece.arc.normal(), piece.arc.radius(),
                               frame.angleOf(piece.arc.startPoint()),
                               frame.angleOf(piece.arc.endPoint()));
        }
        AcDbDatabase* db = database();
        if (db != nullptr) {
            // The defaults go first so that the polyline's own layer and linetype replace them.
            // Outside a database only the color is passed on.
            part->setDatabaseDefaults(db);
            part->setLayer(layerId());
            part->setLinetype(linetypeId());
        }
        part->setColorIndex(colorIndex());
        entitySet.append(part);
    }
    return Acad::eOk;
}

void AcDbPolyline::list() const {
    assertReadEnabled();
    dbListEntityHeader(this, L"LWPOLYLINE");
    dbListPrintf(L"%16ls%ls\n", L"", m_closed ? L"Closed" : L"Open");
    dbListPrintf(L"%20ls%10.4f\n", L"Constant width", m_constantWidth);
    double area = 0.0;
    // For an open polyline the area includes the straight closing line, while the length below
    // does not.
    getArea(area);
    double length = 0.0;
    for (const DbPiece& piece : pieces()) {
        length += piece.length();
    }
    dbListPrintf(L"%20ls%10.4f\n", L"area", area);
    dbListPrintf(L"%20ls%10.4f\n", m_closed ? L"perimeter" : L"length", length);
    for (const Vertex& v : m_vertices) {
        dbListPoint(L"at point", toWorld(v.point));
    }
}

Acad::ErrorStatus AcDbPolyline::getStartParam(double& param) const {
    param = 0.0;
    return Acad::eOk;
}
// The end parameter is the number of segments: 4 vertices give 3 when open and 4 when closed. The
// empty case must be caught first, because size() - 1 would wrap around.
Acad::ErrorStatus AcDbPolyline::getEndParam(double& param) const {
    assertReadEnabled();
    if (m_vertices.empty()) {
        return Acad::eNotApplicable;
    }
    param = static_cast<double>(m_closed ? m_vertices.size() : m_vertices.size() - 1);
    return Acad::eOk;
}
// With no vertices this returns eInvalidInput from getPointAtParam, while getEndPoint returns
// eNotApplicable from getEndParam.
Acad::ErrorStatus AcDbPolyline::getStartPoint(AcGePoint3d& point) const {
    return getPointAtParam(0.0, point);
}
Acad::ErrorStatus AcDbPolyline::getEndPoint(AcGePoint3d& point) const {
    double end = 0.0;
    Acad::ErrorStatus es = getEndParam(end);
    return es == Acad::eOk ? getPointAtParam(end, point) : es;
}
Acad::ErrorStatus AcDbPolyline::getPointAtParam(double param, AcGePoint3d& point) const {
    assertReadEnabled();
    double end = 0.0;
    // The small tolerance admits parameters that rounding has pushed just past an end. An empty
    // polyline fails here through getEndParam, so the first vertex can be used below.
    if (getEndParam(end) != Acad::eOk || param < -1e-12 || param > end + 1e-12) {
        return Acad::eInvalidInput;
    }
    std::vector<DbPiece> parts = pieces();
    if (parts.empty()) {
        point = toWorld(m_vertices[0].point);
        return Acad::eOk;
    }
    point = dbPathPoint(parts, param);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getParamAtPoint(const AcGePoint3d& point, double& param) const {
    assertReadEnabled();
    return dbPathParamAtPoint(pieces(), point, param) ? Acad::eOk : Acad::eInvalidInput;
}
Acad::ErrorStatus AcDbPolyline::getDistAtParam(double param, double& dist) const {
    AcGePoint3d point;
    // Called for its checks on the range and on an empty polyline; the point is not used. When it
    // fails, dist is left alone.
    Acad::ErrorStatus es = getPointAtParam(param, point);
    if (es == Acad::eOk) {
        dist = dbPathDistAtParam(pieces(), param);
    }
    return es;
}
Acad::ErrorStatus AcDbPolyline::getParamAtDist(double dist, double& param) const {
    assertReadEnabled();
    return dbPathParamAtDist(pieces(), dist, param) ? Acad::eOk : Acad::eInvalidInput;
}
// Goes by way of the parameter, so a failure in either step is returned and dist stays unchanged.
Acad::ErrorStatus AcDbPolyline::getDistAtPoint(const AcGePoint3d& point, double& dist) const {
    double param = 0.0;
    Acad::ErrorStatus es = getParamAtPoint(point, param);
    return es == Acad::eOk ? getDistAtParam(param, dist) : es;
}
Acad::ErrorStatus AcDbPolyline::getPointAtDist(double dist, AcGePoint3d& point) const {
    double param = 0.0;
    Acad::ErrorStatus es = getParamAtDist(dist, param);
    return es == Acad::eOk ? getPointAtParam(param, point) : es;
}
Acad::ErrorStatus AcDbPolyline::getClosestPointTo(const AcGePoint3d& givenPoint,
                                                  AcGePoint3d& pointOnCurve, bool) const {
    assertReadEnabled();
    if (m_vertices.empty()) {
        return Acad::eNotApplicable;
    }
    std::vector<DbPiece> parts = pieces();
    // With a single vertex, that vertex is the closest point whatever point is given.
    pointOnCurve = parts.empty() ? toWorld(m_vertices[0].point) : dbClosestPoint(parts, givenPoint);
    return Acad::eOk;
}
