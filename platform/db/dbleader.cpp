/*
 * Keeps a leader as a list of vertices joined by straight segments, with an arrowhead at the first
 * vertex, a normal and the id of an annotation. The vertices are the only stored geometry: curve
 * queries build the segments afresh through pieces() and pass them to the shared path functions,
 * so an edit leaves nothing to update. A parameter counts vertices, so it is 2 at the third one.
 * Filing is described by one field table, whose custom entries handle the vertex list and the
 * arrow size. Reading methods assert read access and changing ones write access, so the leader
 * must be open accordingly.
 */
#include "db/dbleader.h"

#include "db/dbfields.h"
#include "db/dbfiler.h"
#include "db/dbgeom.h"
#include "db/dbinternal.h"
#include "db/dbline.h"
#include "gi/acgi.h"

ACRX_DEFINE_MEMBERS(AcDbLeader, AcDbCurve, L"LEADER")

namespace {
// Without annotation (the creation flag of DXF).
constexpr Adesk::Int16 kNoAnnotation = 3;
// Full width of the arrowhead over its length: a head 3 long is 1 wide, 0.5 to each side of the
// leader.
constexpr double kArrowWidthRatio = 1.0 / 3.0;
} // namespace

// The table is static, so it is built at the first call and shared by all leaders. Its entries
// must therefore reach the data through the object they are given and capture nothing.
const DbFieldTable& AcDbLeader::fieldTable() {
    using F = DbFieldTable;
    using L = AcDbLeader;
    F::Custom vertices;
    vertices.groups = {3, 73, 76, 10};
    vertices.dwgOut = [](const AcDbObject* object, AcDbDwgFiler* filer) {
        auto* self = static_cast<const L*>(object);
        // The count, the points, then the annotation id: dwgIn reads them in just this order, so
        // the two must be changed together.
        filer->writeInt32(static_cast<Adesk::Int32>(self->m_vertices.size()));
        for (const AcGePoint3d& p : self->m_vertices) {
            filer->writePoint3d(p);
        }
        filer->writeHardPointerId(self->m_annotation);
        return filer->filerStatus();
    };
    vertices.dwgIn = [](AcDbObject* object, AcDbDwgFiler* filer) {
        auto* self = static_cast<L*>(object);
        Adesk::Int32 count = 0;
        if (!dbReadCount(filer, count)) {
            return filer->filerStatus();
        }
        // Points and annotation are read into locals and handed over only when all have arrived,
        // so a record that breaks off leaves the leader as it was. The list grows point by point,
        // so a count far too large ends at the first failed read without a large allocation.
        std::vector<AcGePoint3d> read;
        for (Adesk::Int32 i = 0; i < count; ++i) {
            AcGePoint3d p;
            if (filer->readPoint3d(&p) != Acad::eOk) {
                return filer->filerStatus();
            }
            read.push_back(p);
        }
        AcDbHardPointerId annotation;
        if (filer->readHardPointerId(&annotation) != Acad::eOk) {
            return filer->filerStatus();
        }
        self->m_vertices = std::move(read);
        self->m_annotation = annotation;
        return filer->filerStatus();
    };
    vertices.dxfOut = [](const AcDbObject* object, AcDbDxfFiler* filer) {
        auto* self = static_cast<const L*>(object);
        filer->writeString(3, L"Standard");
        filer->writeInt16(73, self->m_annotation.isNull() ? kNoAnnotation : 0);
        filer->writeInt16(76, static_cast<Adesk::Int16>(self->m_vertices.size()));
        for (const AcGePoint3d& p : self->m_vertices) {
            filer->writePoint3d(10, p);
        }
        return filer->filerStatus();
    };
    // Group 10 only appends, so the old vertices have to go before a record is read; otherwise
    // reading into an existing leader would lengthen it.
    vertices.dxfInStart = [](AcDbObject* object) { static_cast<L*>(object)->m_vertices.clear(); };
    vertices.dxfIn = [](AcDbObject* object, const resbuf& item) {
        // Only group 10 is stored. The other groups listed above are accepted and dropped; the
        // number of vertices comes from the points themselves, not from group 76.
        if (item.restype == 10) {
            static_cast<L*>(object)->m_vertices.push_back(
                {item.resval.rpoint[0], item.resval.rpoint[1], item.resval.rpoint[2]});
        }
        return true;
    };
    // The arrowhead size is the leader's own in the native file; DXF keeps it in the
    // dimension style, which this leader does not carry.
    F::Custom arrowSize;
    arrowSize.dwgOut = [](const AcDbObject* object, AcDbDwgFiler* filer) {
        return filer->writeDouble(static_cast<const L*>(object)->m_arrowSize);
    };
    arrowSize.dwgIn = [](AcDbObject* object, AcDbDwgFiler* filer) {
        double size = 0.0;
        if (filer->readDouble(&size) == Acad::eOk) {
            // Keeps the rule of setDimasz for sizes from a file: a negative one becomes 0, and so
            // does a NaN, as it fails the comparison.
            static_cast<L*>(object)->m_arrowSize = size >= 0.0 ? size : 0.0;
        }
        return filer->filerStatus();
    };
    static const DbFieldTable table{
        F::subclass(L"AcDbLeader"),   F::boolean(71, &L::m_arrowHead),
        F::int16(72, &L::m_pathType), F::custom(vertices),
        F::custom(arrowSize),         F::vector(210, &L::m_normal),
    };
    return table;
}
QV_DB_TABLE_FILING(AcDbLeader, AcDbCurve)
QV_DB_PIECE_QUERIES(AcDbLeader)

int AcDbLeader::numVertices() const {
    assertReadEnabled();
    return static_cast<int>(m_vertices.size());
}
bool AcDbLeader::appendVertex(const AcGePoint3d& point) {
    assertWriteEnabled();
    // A point equal to the last vertex is refused with false, which keeps segments without length
    // off the end. Only the last vertex is compared, so a path may still return to its start.
    if (!m_vertices.empty() && m_vertices.back().isEqualTo(point)) {
        return false;
    }
    m_vertices.push_back(point);
    return true;
}
void AcDbLeader::removeLastVertex() {
    assertWriteEnabled();
    if (!m_vertices.empty()) {
        m_vertices.pop_back();
    }
}
AcGePoint3d AcDbLeader::firstVertex() const {
    return vertexAt(0);
}
AcGePoint3d AcDbLeader::lastVertex() const {
    // The size is cast before 1 is taken off, so an empty leader asks for index -1 and vertexAt
    // answers with the origin.
    return vertexAt(static_cast<int>(m_vertices.size()) - 1);
}
AcGePoint3d AcDbLeader::vertexAt(int index) const {
    assertReadEnabled();
    // An index out of range gives the origin, which a caller cannot tell from a vertex lying
    // there; check numVertices first.
    if (index < 0 || index >= static_cast<int>(m_vertices.size())) {
        return AcGePoint3d();
    }
    return m_vertices[index];
}
bool AcDbLeader::setVertexAt(int index, const AcGePoint3d& point) {
    if (index < 0 || index >= static_cast<int>(m_vertices.size())) {
        return false;
    }
    assertWriteEnabled();
    m_vertices[index] = point;
    return true;
}
bool AcDbLeader::hasArrowHead() const {
    assertReadEnabled();
    return m_arrowHead;
}
void AcDbLeader::enableArrowHead() {
    assertWriteEnabled();
    m_arrowHead = true;
}
void AcDbLeader::disableArrowHead() {
    assertWriteEnabled();
    m_arrowHead = false;
}
bool AcDbLeader::isSplined() const {
    assertReadEnabled();
    // Any path type other than 1 counts as straight, including one that came from a file.
    return m_pathType == 1;
}
void AcDbLeader::setToSplineLeader() {
    assertWriteEnabled();
    m_pathType = 1;
}
void AcDbLeader::setToStraightLeader() {
    assertWriteEnabled();
    m_pathType = 0;
}
double AcDbLeader::dimasz() const {
    assertReadEnabled();
    return m_arrowSize;
}
Acad::ErrorStatus AcDbLeader::setDimasz(double size) {
    // Zero is allowed and leaves the leader without a drawn arrowhead, as worldDraw wants a size
    // above 0.
    if (size < 0.0) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_arrowSize = size;
    return Acad::eOk;
}
AcGeVector3d AcDbLeader::normal() const {
    assertReadEnabled();
    return m_normal;
}
Acad::ErrorStatus AcDbLeader::setNormal(const AcGeVector3d& normal) {
    if (normal.isZeroLength()) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    // Stored at unit length whatever length is given.
    m_normal = normal.normal();
    return Acad::eOk;
}
AcDbObjectId AcDbLeader::annotationObjId() const {
    assertReadEnabled();
    return m_annotation;
}
Acad::ErrorStatus AcDbLeader::attachAnnotation(AcDbObjectId annotationId) {
    // Only a null id is refused, with detachAnnotation as the way to clear the link. What the id
    // names is not looked at.
    if (annotationId.isNull()) {
        return Acad::eNullObjectId;
    }
    assertWriteEnabled();
    m_annotation = annotationId;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLeader::detachAnnotation() {
    assertWriteEnabled();
    m_annotation.setNull();
    return Acad::eOk;
}

// Piece i runs from vertex i to vertex i + 1, so n vertices give n - 1 pieces. With none or one
// the result is empty, and callers that need a point must handle that case themselves.
std::vector<DbPiece> AcDbLeader::pieces() const {
    std::vector<DbPiece> result;
    for (size_t i = 1; i < m_vertices.size(); ++i) {
        result.push_back(DbPiece::segment(m_vertices[i - 1], m_vertices[i]));
    }
    return result;
}

bool AcDbLeader::worldDraw(AcGiWorldDraw* mode) {
    assertReadEnabled();
    if (m_vertices.size() < 2) {
        return true;
    }
    mode->geometry().polyline(static_cast<Adesk::UInt32>(m_vertices.size()), m_vertices.data());
    AcGeVector3d along = m_vertices[1] - m_vertices[0];
    // The head is left out unless the first segment is longer than it: with size 3, a first
    // segment of 3 or less shows none.
    if (m_arrowHead && m_arrowSize > 0.0 && along.length() > m_arrowSize) {
        AcGeVector3d u = along.normal();
        // For size 3, a first segment from 0,0,0 to 10,0,0 and the normal along Z, u is 1,0,0 and
        // across is 0,0.5,0. The base lies at 3,0,0, so the corners are 0,0,0, then 3,0.5,0 and
        // 3,-0.5,0.
        AcGeVector3d across =
            m_normal.crossProduct(u).normal() * (0.5 * kArrowWidthRatio * m_arrowSize);
        AcGePoint3d base = m_vertices[0] + u * m_arrowSize;
        AcGePoint3d arrow[3] = {m_vertices[0], base + across, base - across};
        mode->subEntityTraits().setFillType(kAcGiFillAlways);
        mode->geometry().polygon(3, arrow);
        // Turns filling off again, so what is drawn next with these traits is not filled.
        mode->subEntityTraits().setFillType(kAcGiFillNever);
    }
    return true;
}

Acad::ErrorStatus AcDbLeader::getGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    if (m_vertices.empty()) {
        return Acad::eNotApplicable;
    }
    // The points are added to the box as it was passed in; it is not cleared first.
    for (const AcGePoint3d& p : m_vertices) {
        extents.addPoint(p);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::transformBy(const AcGeMatrix3d& transform) {
    assertWriteEnabled();
    for (AcGePoint3d& p : m_vertices) {
        p.transformBy(transform);
    }
    AcGeVector3d n = transform * m_normal;
    // A transform that flattens the normal to nothing gives the Z axis, so the normal stays usable
    // for the arrowhead and the plane.
    m_normal = n.isZeroLength() ? AcGeVector3d(0, 0, 1) : n.normal();
    // The scale is the length the transform gives to a unit axis perpendicular to the new normal,
    // so the normal must be set first. Scaling by 2 turns a size of 3 into 6; a pure move or
    // rotation leaves it alone. Under uneven scaling that one axis decides.
    m_arrowSize *= (transform * acgeOcsXAxis(m_normal)).length();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&,
                                            AcDbIntArray&) const {
    return getStretchPoints(gripPoints);
}
Acad::ErrorStatus AcDbLeader::moveGripPointsAt(const AcDbIntArray& indices,
                                               const AcGeVector3d& offset) {
    return moveStretchPointsAt(indices, offset);
}
Acad::ErrorStatus AcDbLeader::getStretchPoints(AcGePoint3dArray& stretchPoints) const {
    assertReadEnabled();
    // One point per vertex in vertex order: moveStretchPointsAt takes an index as a vertex number,
    // and the grips go through the same two methods.
    for (const AcGePoint3d& p : m_vertices) {
        stretchPoints.append(p);
    }
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLeader::moveStretchPointsAt(const AcDbIntArray& indices,
                                                  const AcGeVector3d& offset) {
    assertWriteEnabled();
    for (int i = 0; i < indices.length(); ++i) {
        // An index that fits no vertex is skipped and the call still gives eOk. An index listed
        // twice moves its vertex twice.
        if (indices[i] >= 0 && static_cast<size_t>(indices[i]) < m_vertices.size()) {
            m_vertices[indices[i]] += offset;
        }
    }
    return Acad::eOk;
}

bool AcDbLeader::isPlanar() const {
    return true;
}
Acad::ErrorStatus AcDbLeader::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
    assertReadEnabled();
    plane = AcGePlane(m_vertices.empty() ? AcGePoint3d() : m_vertices[0], m_normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

// The segments as lines (the arrowhead is not an entity of its own).
Acad::ErrorStatus AcDbLeader::explode(AcDbVoidPtrArray& entitySet) const {
    assertReadEnabled();
    for (const DbPiece& piece : pieces()) {
        // The new lines are added to no database here; they pass to the caller through entitySet.
        auto* line = new AcDbLine(piece.line.startPoint(), piece.line.endPoint());
        if (database() != nullptr) {
            // The defaults come first, as they set layer and linetype themselves and would
            // otherwise overwrite the leader's. Layer and linetype are ids of a database, so
            // without one they are left out; the colour is a plain index and is always copied.
            line->setDatabaseDefaults(database());
            line->setLayer(layerId());
            line->setLinetype(linetypeId());
        }
        line->setColorIndex(colorIndex());
        entitySet.append(line);
    }
    return Acad::eOk;
}

void AcDbLeader::list() const {
    assertReadEnabled();
    dbListEntityHeader(this, L"LEADER");
    for (const AcGePoint3d& p : m_vertices) {
        dbListPoint(L"Vertex:", p);
    }
}

Acad::ErrorStatus AcDbLeader::getStartParam(double& param) const {
    param = 0.0;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLeader::getEndParam(double& param) const {
    assertReadEnabled();
    if (m_vertices.empty()) {
        return Acad::eNotApplicable;
    }
    // Four vertices give 3, and a single vertex gives 0, a path of one point.
    param = static_cast<double>(m_vertices.size() - 1);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLeader::getStartPoint(AcGePoint3d& point) const {
    // On a leader without vertices this fails with eInvalidInput, whereas getEndPoint passes on
    // eNotApplicable from getEndParam.
    return getPointAtParam(0.0, point);
}
Acad::ErrorStatus AcDbLeader::getEndPoint(AcGePoint3d& point) const {
    double end = 0.0;
    Acad::ErrorStatus es = getEndParam(end);
    return es == Acad::eOk ? getPointAtParam(end, point) : es;
}
Acad::ErrorStatus AcDbLeader::getPointAtParam(double param, AcGePoint3d& point) const {
    double end = 0.0;
    // The small slack admits parameters that rounding has pushed just past an end. An empty leader
    // fails in getEndParam, so m_vertices[0] below always exists.
    if (getEndParam(end) != Acad::eOk || param < -1e-12 || param > end + 1e-12) {
        return Acad::eInvalidInput;
    }
    std::vector<DbPiece> parts = pieces();
    point = parts.empty() ? m_vertices[0] : dbPathPoint(parts, param);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLeader::getParamAtPoint(const AcGePoint3d& point, double& param) const {
    assertReadEnabled();
    return dbPathParamAtPoint(pieces(), point, param) ? Acad::eOk : Acad::eInvalidInput;
}
Acad::ErrorStatus AcDbLeader::getDistAtParam(double param, double& dist) const {
    AcGePoint3d point;
    // Called for its range check only; the point is not used. With vertices 0,0,0, then 10,0,0 and
    // 10,5,0, parameter 2 gives the distance 15 and parameter 3 is refused.
    Acad::ErrorStatus es = getPointAtParam(param, point);
    if (es == Acad::eOk) {
        dist = dbPathDistAtParam(pieces(), param);
    }
    return es;
}
Acad::ErrorStatus AcDbLeader::getParamAtDist(double dist, double& param) const {
    assertReadEnabled();
    // On a path 15 long, a distance of 16 fails with eInvalidInput.
    return dbPathParamAtDist(pieces(), dist, param) ? Acad::eOk : Acad::eInvalidInput;
}
Acad::ErrorStatus AcDbLeader::getDistAtPoint(const AcGePoint3d& point, double& dist) const {
    double param = 0.0;
    Acad::ErrorStatus es = getParamAtPoint(point, param);
    return es == Acad::eOk ? getDistAtParam(param, dist) : es;
}
Acad::ErrorStatus AcDbLeader::getPointAtDist(double dist, AcGePoint3d& point) const {
    double param = 0.0;
    Acad::ErrorStatus es = getParamAtDist(dist, param);
    return es == Acad::eOk ? getPointAtParam(param, point) : es;
}
Acad::ErrorStatus AcDbLeader::getClosestPointTo(const AcGePoint3d& givenPoint,
                                                AcGePoint3d& pointOnCurve, bool) const {
    assertReadEnabled();
    if (m_vertices.empty()) {
        return Acad::eNotApplicable;
    }
    std::vector<DbPiece> parts = pieces();
    // A single vertex has no pieces, and dbClosestPoint would then return the given point itself,
    // so the vertex is given instead. The unnamed flag has no effect: the answer is taken from the
    // path as it is, never from an extension.
    pointOnCurve = parts.empty() ? m_vertices[0] : dbClosestPoint(parts, givenPoint);
    return Acad::eOk;
}
