/*
 * Keeps a flat polyline as one object plus separate vertex entities, and answers most geometric
 * questions by building a temporary AcDbPolyline with toLightweight and asking that. transformBy
 * goes the other way as well: it changes the temporary, then copies the results back into the
 * vertices in the same order. A vertex holds plane x and y, while the polyline holds the normal
 * and elevation, and vertexPosition joins the two into a world point for grips and listing. The
 * temporary is not kept between calls, so a query sees the vertices as they are at that moment.
 */
#include "db/db2dpoly.h"

#include "db/dbfields.h"
#include "db/dbfiler.h"
#include "db/dbgeom.h"
#include "db/dbinternal.h"
#include "db/dbpolyline.h"
#include "gi/acgi.h"

#include <memory>

ACRX_DEFINE_MEMBERS(AcDb2dVertex, AcDbEntity, L"VERTEX")
ACRX_DEFINE_MEMBERS(AcDb2dPolyline, AcDbCurve, L"POLYLINE")

namespace {
// The two bits belong to different fields: kClosed is tested in the polyline's m_flags and
// kTangentUsed in the vertex's m_flags. A new bit must be free only among those of its own class.
constexpr Adesk::Int16 kClosed = 1;
constexpr Adesk::Int16 kTangentUsed = 2;
} // namespace

// --- vertices -------------------------------------------------------------------------------

const DbFieldTable& AcDb2dVertex::fieldTable() {
    using F = DbFieldTable;
    using V = AcDb2dVertex;
    // Built on the first call and then shared by all vertices, so entries hold member pointers and
    // must not depend on a particular vertex.
    static const DbFieldTable table{
        F::subclass(L"AcDbVertex"),    F::subclass(L"AcDb2dVertex"), F::point(10, &V::m_position),
        F::real(40, &V::m_startWidth), F::real(41, &V::m_endWidth),  F::real(42, &V::m_bulge),
        F::int16(70, &V::m_flags),     F::angle(50, &V::m_tangent),
    };
    return table;
}
QV_DB_TABLE_FILING(AcDb2dVertex, AcDbEntity)

AcDb2dVertex::AcDb2dVertex(const AcGePoint3d& position, double bulge, double startWidth,
                           double endWidth, double tangent)
    : m_position(position.x, position.y, 0.0), m_bulge(bulge), m_startWidth(startWidth),
      m_endWidth(endWidth), m_tangent(tangent), m_flags(tangent != 0.0 ? kTangentUsed : 0) {}

AcDb::Vertex2dType AcDb2dVertex::vertexType() const {
    assertReadEnabled();
    return AcDb::k2dVertex;
}
AcGePoint3d AcDb2dVertex::position() const {
    assertReadEnabled();
    return m_position;
}
Acad::ErrorStatus AcDb2dVertex::setPosition(const AcGePoint3d& position) {
    assertWriteEnabled();
    // Dropping z keeps a vertex from carrying a height that disagrees with the polyline's
    // m_elevation: (3, 4, 9) is stored as (3, 4, 0). moveStretchPointsAt relies on this when it
    // passes a point that still has its z.
    m_position.set(position.x, position.y, 0.0);
    return Acad::eOk;
}
double AcDb2dVertex::bulge() const {
    assertReadEnabled();
    return m_bulge;
}
Acad::ErrorStatus AcDb2dVertex::setBulge(double bulge) {
    assertWriteEnabled();
    // A bulge is the tangent of a quarter of the segment's included angle, so 0 is a straight
    // segment and 1 a half circle, since tan(180/4 degrees) = 1. The sign tells which side the arc
    // bends to.
    m_bulge = bulge;
    return Acad::eOk;
}
double AcDb2dVertex::startWidth() const {
    assertReadEnabled();
    return m_startWidth;
}
Acad::ErrorStatus AcDb2dVertex::setStartWidth(double width) {
    // Checked before write access is asked for, so a refused width leaves the vertex unchanged.
    // Zero is accepted.
    if (width < 0.0) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_startWidth = width;
    return Acad::eOk;
}
double AcDb2dVertex::endWidth() const {
    assertReadEnabled();
    return m_endWidth;
}
Acad::ErrorStatus AcDb2dVertex::setEndWidth(double width) {
    if (width < 0.0) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_endWidth = width;
    return Acad::eOk;
}
bool AcDb2dVertex::isTangentUsed() const {
    assertReadEnabled();
    return (m_flags & kTangentUsed) != 0;
}
double AcDb2dVertex::tangent() const {
    assertReadEnabled();
    return m_tangent;
}
Acad::ErrorStatus AcDb2dVertex::setTangent(double tangent) {
    assertWriteEnabled();
    m_tangent = tangent;
    // The bit is set even for an angle of 0, unlike in the constructor, where a tangent of 0 means
    // none was given. After setTangent(0.0), isTangentUsed therefore answers true.
    m_flags |= kTangentUsed;
    return Acad::eOk;
}

// --- the polyline ---------------------------------------------------------------------------

const DbFieldTable& AcDb2dPolyline::fieldTable() {
    using F = DbFieldTable;
    using P = AcDb2dPolyline;
    // The vertex list cannot be described by a member pointer, so this entry carries four
    // functions. The dwg pair hands the whole list to m_vertices; the dxf pair deals with groups
    // 66 and 10 alone.
    F::Custom vertices;
    vertices.groups = {66, 10};
    vertices.dwgOut = [](const AcDbObject* object, AcDbDwgFiler* filer) {
        // The cast from the base type is unchecked, here and in the three functions below, so this
        // table may be used only with AcDb2dPolyline objects.
        auto* self = static_cast<const P*>(object);
        return self->m_vertices.dwgOut(self, filer);
    };
    vertices.dwgIn = [](AcDbObject* object, AcDbDwgFiler* filer) {
        auto* self = static_cast<P*>(object);
        return self->m_vertices.dwgIn(self, filer);
    };
    // The vertices follow the polyline in a DXF file (VERTEX ... SEQEND); the polyline's own
    // point carries only its elevation.
    vertices.dxfOut = [](const AcDbObject* object, AcDbDxfFiler* filer) {
        auto* self = static_cast<const P*>(object);
        filer->writeInt16(66, 1);
        // With an elevation of 2.5 the point goes out as (0, 0, 2.5), and dxfIn takes the
        // elevation back from the z.
        filer->writePoint3d(10, AcGePoint3d(0, 0, self->m_elevation));
        return filer->filerStatus();
    };
    vertices.dxfIn = [](AcDbObject* object, const resbuf& item) {
        // Group 66 is accepted but nothing is stored for it, because the vertices themselves show
        // whether there are any. The x and y of group 10 are ignored.
        if (item.restype == 10) {
            static_cast<P*>(object)->m_elevation = item.resval.rpoint[2];
        }
        return true;
    };
    // m_flags and m_type are filed as plain 16-bit numbers, so renumbering kClosed or Poly2dType
    // would change the meaning of drawings already saved.
    static const DbFieldTable table{
        F::subclass(L"AcDb2dPolyline"),
        F::custom(vertices),
        F::real(39, &P::m_thickness),
        F::int16(70, &P::m_flags),
        F::real(40, &P::m_defaultStartWidth),
        F::real(41, &P::m_defaultEndWidth),
        F::int16(75, &P::m_type),
        F::vector(210, &P::m_normal),
        // The native file keeps the elevation as a field of its own.
        F::real(38, &P::m_elevation),
    };
    return table;
}
QV_DB_TABLE_FILING(AcDb2dPolyline, AcDbCurve)
QV_DB_PIECE_QUERIES(AcDb2dPolyline)

AcDb2dPolyline::AcDb2dPolyline(AcDb::Poly2dType type, const AcGePoint3dArray& vertices,
                               double elevation, bool closed, double defaultStartWidth,
                               double defaultEndWidth, const AcGeDoubleArray* bulges)
    : m_flags(closed ? kClosed : 0), m_type(static_cast<Adesk::Int16>(type)),
      m_elevation(elevation), m_defaultStartWidth(defaultStartWidth),
      m_defaultEndWidth(defaultEndWidth) {
    for (int i = 0; i < vertices.length(); ++i) {
        // The bulge array may be absent or shorter than the vertex array; vertices beyond it get
        // 0. Four vertices with two bulges leave the segments starting at the third and fourth
        // straight.
        double bulge = bulges != nullptr && i < bulges->length() ? (*bulges)[i] : 0.0;
        // The default widths are copied into each vertex here. From then on the vertex's own
        // widths count, so changing the polyline's defaults later does not alter vertices it
        // already has.
        appendVertex(new AcDb2dVertex(vertices[i], bulge, defaultStartWidth, defaultEndWidth));
    }
}

AcDb::Poly2dType AcDb2dPolyline::polyType() const {
    assertReadEnabled();
    return static_cast<AcDb::Poly2dType>(m_type);
}
// Changes the stored kind and nothing else: no vertex is added, moved or refitted to a curve.
Acad::ErrorStatus AcDb2dPolyline::setPolyType(AcDb::Poly2dType type) {
    assertWriteEnabled();
    m_type = static_cast<Adesk::Int16>(type);
    return Acad::eOk;
}
// The closing segment needs no extra vertex. Closing is a flag that toLightweight passes on, and
// the last vertex's bulge and widths then describe the segment back to the first.
Acad::ErrorStatus AcDb2dPolyline::makeClosed() {
    assertWriteEnabled();
    m_flags |= kClosed;
    return Acad::eOk;
}
Acad::ErrorStatus AcDb2dPolyline::makeOpen() {
    assertWriteEnabled();
    // The bit operation is done in int, hence the cast back. Other bits, such as those read from a
    // file, are kept.
    m_flags = static_cast<Adesk::Int16>(m_flags & ~kClosed);
    return Acad::eOk;
}
bool AcDb2dPolyline::isClosed() const {
    assertReadEnabled();
    return (m_flags & kClosed) != 0;
}
double AcDb2dPolyline::elevation() const {
    assertReadEnabled();
    return m_elevation;
}
// No vertex has to be touched, since none stores a height; the whole polyline shifts along its
// normal.
Acad::ErrorStatus AcDb2dPolyline::setElevation(double elevation) {
    assertWriteEnabled();
    m_elevation = elevation;
    return Acad::eOk;
}
AcGeVector3d AcDb2dPolyline::normal() const {
    assertReadEnabled();
    return m_normal;
}
Acad::ErrorStatus AcDb2dPolyline::setNormal(const AcGeVector3d& normal) {
    // A zero vector gives no direction for a plane, so it is refused before anything changes.
    // Other vectors are stored at unit length: (0, 0, 5) becomes (0, 0, 1). The vertices keep
    // their plane coordinates, so a new normal swings the polyline round in the world.
    if (normal.isZeroLength()) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_normal = normal.normal();
    return Acad::eOk;
}
double AcDb2dPolyline::thickness() const {
    assertReadEnabled();
    return m_thickness;
}
Acad::ErrorStatus AcDb2dPolyline::setThickness(double thickness) {
    assertWriteEnabled();
    m_thickness = thickness;
    return Acad::eOk;
}
double AcDb2dPolyline::defaultStartWidth() const {
    assertReadEnabled();
    return m_defaultStartWidth;
}
double AcDb2dPolyline::defaultEndWidth() const {
    assertReadEnabled();
    return m_defaultEndWidth;
}
Acad::ErrorStatus AcDb2dPolyline::setDefaultStartWidth(double width) {
    assertWriteEnabled();
    m_defaultStartWidth = width;
    return Acad::eOk;
}
Acad::ErrorStatus AcDb2dPolyline::setDefaultEndWidth(double width) {
    assertWriteEnabled();
    m_defaultEndWidth = width;
    return Acad::eOk;
}

// Unlike the overload that returns the id, this one closes the vertex once the append has given it
// an id. The caller must then reopen it by id and not go on writing through the pointer. With a
// null id or a failed append it is not closed here.
Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDb2dVertex* vertex) {
    AcDbObjectId id;
    Acad::ErrorStatus es = appendVertex(id, vertex);
    if (es == Acad::eOk && !id.isNull()) {
        vertex->close();
    }
    return es;
}
Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDbObjectId& id, AcDb2dVertex* vertex) {
    // A null vertex is refused before the write check, so the polyline and the id stay as they
    // were.
    if (vertex == nullptr) {
        return Acad::eNullEntityPointer;
    }
    assertWriteEnabled();
    return m_vertices.append(this, vertex, id);
}

AcDbObjectIterator* AcDb2dPolyline::vertexIterator() const {
    assertReadEnabled();
    return new AcDbObjectIterator(m_vertices.ids(this));
}

AcGePoint3d AcDb2dPolyline::vertexPosition(const AcDb2dVertex& vertex) const {
    assertReadEnabled();
    AcGePoint3d p = vertex.position();
    // The stored z is replaced by the elevation before the matrix turns the point into the world:
    // vertex (3, 4) at elevation 2 enters as (3, 4, 2).
    return acgePlaneToWorld(m_normal) * AcGePoint3d(p.x, p.y, m_elevation);
}

// Copies the shape alone: layer, linetype and colour are left for explode to add. m_type is not
// passed on, so the copy runs straight or bulged through the stored vertices whatever the kind.
// Read access is not checked here but in the calling methods.
AcDbPolyline* AcDb2dPolyline::toLightweight() const {
    auto* lightweight = new AcDbPolyline;
    lightweight->setNormal(m_normal);
    lightweight->setElevation(m_elevation);
    lightweight->setThickness(m_thickness);
    unsigned int index = 0;
    m_vertices.forEach(this, [&](const AcDbEntity* entity) {
        // Entities that are not vertices are skipped without using up an index, so the copy has no
        // gaps. transformBy counts in the same way and depends on it.
        if (auto* vertex = AcDb2dVertex::cast(entity)) {
            AcGePoint3d p = vertex->position();
            lightweight->addVertexAt(index++, AcGePoint2d(p.x, p.y), vertex->bulge(),
                                     vertex->startWidth(), vertex->endWidth());
        }
    });
    lightweight->setClosed((m_flags & kClosed) != 0);
    return lightweight;
}

std::vector<DbPiece> AcDb2dPolyline::pieces() const {
    // The temporary is deleted on return, after its pieces have been collected.
    std::unique_ptr<AcDbPolyline> lightweight(toLightweight());
    return lightweight->pieces();
}

Acad::ErrorStatus AcDb2dPolyline::getArea(double& area) const {
    assertReadEnabled();
    std::unique_ptr<AcDbPolyline> lightweight(toLightweight());
    return lightweight->getArea(area);
}

Acad::ErrorStatus AcDb2dPolyline::explode(AcDbVoidPtrArray& entitySet) const {
    assertReadEnabled();
    std::unique_ptr<AcDbPolyline> lightweight(toLightweight());
    // The temporary starts without the polyline's properties, so they are put on it before it is
    // exploded and can hand them to the resulting entities.
    DbInternals::setDefaultsDatabase(lightweight.get(), database());
    if (database() != nullptr) {
        // The defaults must come first: they set layer, linetype and colour from the database's
        // current settings, and the calls after them put the polyline's own values in their place.
        lightweight->setDatabaseDefaults(database());
        lightweight->setLayer(layerId());
        lightweight->setLinetype(linetypeId());
    }
    lightweight->setColorIndex(colorIndex());
    return lightweight->explode(entitySet);
}

bool AcDb2dPolyline::worldDraw(AcGiWorldDraw* mode) {
    assertReadEnabled();
    std::unique_ptr<AcDbPolyline> lightweight(toLightweight());
    // The temporary lives only until this call returns, so the drawing has to be finished within
    // it.
    return lightweight->worldDraw(mode);
}

Acad::ErrorStatus AcDb2dPolyline::getGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    std::unique_ptr<AcDbPolyline> lightweight(toLightweight());
    return lightweight->getGeomExtents(extents);
}

// The vertices follow the lightweight polyline's transformation (bulges turn over in a
// mirror).
Acad::ErrorStatus AcDb2dPolyline::transformBy(const AcGeMatrix3d& transform) {
    assertWriteEnabled();
    std::unique_ptr<AcDbPolyline> lightweight(toLightweight());
    // The copy is transformed first, so a transformation it refuses returns before any vertex, the
    // normal or the elevation has changed.
    Acad::ErrorStatus es = lightweight->transformBy(transform);
    if (es != Acad::eOk) {
        return es;
    }
    // Counts vertices as toLightweight did, so position n in the copy belongs to the n-th vertex
    // here. Changing the skipping rule in one place alone would give vertices each other's data.
    unsigned int index = 0;
    m_vertices.forEachWritable(this, [&](AcDbEntity* entity) {
        auto* vertex = AcDb2dVertex::cast(entity);
        if (vertex == nullptr) {
            return;
        }
        AcGePoint2d p;
        double bulge = 0.0, startWidth = 0.0, endWidth = 0.0;
        lightweight->getPointAt(index, p);
        lightweight->getBulgeAt(index, bulge);
        lightweight->getWidthsAt(index, startWidth, endWidth);
        vertex->setPosition(AcGePoint3d(p.x, p.y, 0.0));
        vertex->setBulge(bulge);
        vertex->setStartWidth(startWidth);
        vertex->setEndWidth(endWidth);
        ++index;
    });
    // The new vertex coordinates are valid only in the new plane, so normal and elevation must be
    // taken over with them. With a normal of +z, moving by (1, 0, 5) turns vertex (3, 4) at
    // elevation 2 into (4, 4) at elevation 7.
    m_normal = lightweight->normal();
    m_elevation = lightweight->elevation();
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&,
                                                AcDbIntArray&) const {
    // Grips and stretch points are the same list, so an index means the same vertex in both pairs
    // of methods.
    return getStretchPoints(gripPoints);
}
Acad::ErrorStatus AcDb2dPolyline::moveGripPointsAt(const AcDbIntArray& indices,
                                                   const AcGeVector3d& offset) {
    return moveStretchPointsAt(indices, offset);
}
Acad::ErrorStatus AcDb2dPolyline::getStretchPoints(AcGePoint3dArray& stretchPoints) const {
    assertReadEnabled();
    m_vertices.forEach(this, [&](const AcDbEntity* entity) {
        if (auto* vertex = AcDb2dVertex::cast(entity)) {
            // Points are appended in vertex order, and their place in that order is the index
            // moveStretchPointsAt expects.
            stretchPoints.append(vertexPosition(*vertex));
        }
    });
    return Acad::eOk;
}
Acad::ErrorStatus AcDb2dPolyline::moveStretchPointsAt(const AcDbIntArray& indices,
                                                      const AcGeVector3d& offset) {
    assertWriteEnabled();
    // The offset comes in world coordinates but vertices are stored in the plane, so the way back
    // is worked out once for the whole walk.
    AcGeMatrix3d toPlane = acgePlaneToWorld(m_normal).inverse();
    int index = 0;
    m_vertices.forEachWritable(this, [&](AcDbEntity* entity) {
        auto* vertex = AcDb2dVertex::cast(entity);
        for (int i = 0; vertex != nullptr && i < indices.length(); ++i) {
            if (indices[i] == index) {
                // The part of the offset along the normal is lost, because setPosition drops z and
                // m_elevation is not changed. With a normal of +z, offset (1, 0, 5) moves vertex
                // (3, 4) to (4, 4) at the same height. The break makes an index listed twice count
                // once.
                vertex->setPosition(toPlane * (vertexPosition(*vertex) + offset));
                break;
            }
        }
        ++index;
    });
    return Acad::eOk;
}

// One normal and one elevation serve all vertices, so they cannot leave a common plane.
bool AcDb2dPolyline::isPlanar() const {
    return true;
}
Acad::ErrorStatus AcDb2dPolyline::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
    assertReadEnabled();
    // The plane passes through the origin of the plane coordinates raised by the elevation. No
    // vertex is needed, so an empty polyline also has a plane.
    plane = AcGePlane(acgePlaneToWorld(m_normal) * AcGePoint3d(0, 0, m_elevation), m_normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

void AcDb2dPolyline::list() const {
    assertReadEnabled();
    dbListEntityHeader(this, L"POLYLINE");
    dbListPrintf(L"%16ls%ls\n", L"", (m_flags & kClosed) ? L"Closed" : L"Open");
    // The status of getArea is not looked at; starting from 0 gives the line a defined value if no
    // area is written.
    double area = 0.0;
    getArea(area);
    dbListPrintf(L"%20ls%10.4f\n", L"area", area);
    m_vertices.forEach(this, [&](const AcDbEntity* entity) {
        if (auto* vertex = AcDb2dVertex::cast(entity)) {
            dbListPrintf(L"%18ls    Layer: \"%ls\"\n", L"VERTEX", vertex->layer());
            dbListPoint(L"at point", vertexPosition(*vertex));
        }
    });
}

// The curve queries are the lightweight polyline's.
#define QV_2DPOLY_CURVE_QUERY(NAME, SIGNATURE, ARGUMENTS)                                          \
    Acad::ErrorStatus AcDb2dPolyline::NAME SIGNATURE const {                                       \
        assertReadEnabled();                                                                       \
        std::unique_ptr<AcDbPolyline> lightweight(toLightweight());                                \
        return lightweight->NAME ARGUMENTS;                                                        \
    }
// Each use below expands to a whole method that builds the temporary, forwards the arguments and
// deletes it again, so sampling many points rebuilds it each time. Parameters follow the
// lightweight polyline: whole numbers fall on vertices, and 1.5 lies within the second segment.
QV_2DPOLY_CURVE_QUERY(getStartParam, (double& param), (param))
QV_2DPOLY_CURVE_QUERY(getEndParam, (double& param), (param))
QV_2DPOLY_CURVE_QUERY(getStartPoint, (AcGePoint3d & point), (point))
QV_2DPOLY_CURVE_QUERY(getEndPoint, (AcGePoint3d & point), (point))
QV_2DPOLY_CURVE_QUERY(getPointAtParam, (double param, AcGePoint3d& point), (param, point))
QV_2DPOLY_CURVE_QUERY(getParamAtPoint, (const AcGePoint3d& point, double& param), (point, param))
QV_2DPOLY_CURVE_QUERY(getDistAtParam, (double param, double& dist), (param, dist))
QV_2DPOLY_CURVE_QUERY(getParamAtDist, (double dist, double& param), (dist, param))
QV_2DPOLY_CURVE_QUERY(getDistAtPoint, (const AcGePoint3d& point, double& dist), (point, dist))
QV_2DPOLY_CURVE_QUERY(getPointAtDist, (double dist, AcGePoint3d& point), (dist, point))
QV_2DPOLY_CURVE_QUERY(getClosestPointTo,
                      (const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve, bool extend),
                      (givenPoint, pointOnCurve, extend))
#undef QV_2DPOLY_CURVE_QUERY
