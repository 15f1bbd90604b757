/*
 * Stores, draws and edits a face of four corners whose sides can be hidden one by one. Edge i runs
 * from corner i to corner (i + 1) % 4, and bit i of m_invisibleEdges hides it; the drawing and the
 * edge calls depend on that pairing. pieces() supplies the edges to the snap and intersection
 * queries, and the grip calls reuse the stretch points.
 */
#include "db/dbface.h"

#include "db/dbfields.h"
#include "db/dbgeom.h"
#include "db/dbinternal.h"
#include "gi/acgi.h"

ACRX_DEFINE_MEMBERS(AcDbFace, AcDbEntity, L"3DFACE")

namespace {
// The arguments say visible but the bits say hidden, so each is inverted: with e1 and e3 false the
// result is 2 | 8 = 10.
Adesk::Int16 invisibleFlags(bool e0, bool e1, bool e2, bool e3) {
    return static_cast<Adesk::Int16>((e0 ? 0 : 1) | (e1 ? 0 : 2) | (e2 ? 0 : 4) | (e3 ? 0 : 8));
}
} // namespace

const DbFieldTable& AcDbFace::fieldTable() {
    using F = DbFieldTable;
    // Built on the first call and then shared by all faces, which works because the entries are
    // pointers to members, not to one face's data.
    static const DbFieldTable table{
        F::subclass(L"AcDbFace"),      F::point(10, &AcDbFace::m_p0),
        F::point(11, &AcDbFace::m_p1), F::point(12, &AcDbFace::m_p2),
        F::point(13, &AcDbFace::m_p3), F::int16(70, &AcDbFace::m_invisibleEdges),
    };
    return table;
}
QV_DB_TABLE_FILING(AcDbFace, AcDbEntity)
QV_DB_PIECE_QUERIES(AcDbFace)

AcDbFace::AcDbFace(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2,
                   const AcGePoint3d& pt3, bool e0vis, bool e1vis, bool e2vis, bool e3vis)
    : m_p0(pt0), m_p1(pt1), m_p2(pt2), m_p3(pt3),
      m_invisibleEdges(invisibleFlags(e0vis, e1vis, e2vis, e3vis)) {}

// A triangle repeats pt2 as the fourth corner. Edge 2 then has no length and is skipped, while
// edge 3 runs from pt2 back to pt0, so e3vis governs the closing side.
AcDbFace::AcDbFace(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2,
                   bool e0vis, bool e1vis, bool e2vis, bool e3vis)
    : AcDbFace(pt0, pt1, pt2, pt2, e0vis, e1vis, e2vis, e3vis) {}

// Any index other than 0, 1 or 2 gives m_p3, so callers must check the range first.
AcGePoint3d& AcDbFace::corner(int index) {
    return index == 0 ? m_p0 : index == 1 ? m_p1 : index == 2 ? m_p2 : m_p3;
}
const AcGePoint3d& AcDbFace::corner(int index) const {
    return index == 0 ? m_p0 : index == 1 ? m_p1 : index == 2 ? m_p2 : m_p3;
}

Acad::ErrorStatus AcDbFace::getVertexAt(Adesk::UInt16 index, AcGePoint3d& point) const {
    assertReadEnabled();
    if (index > 3) {
        return Acad::eInvalidIndex;
    }
    point = corner(index);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbFace::setVertexAt(Adesk::UInt16 index, const AcGePoint3d& point) {
    if (index > 3) {
        return Acad::eInvalidIndex;
    }
    assertWriteEnabled();
    corner(index) = point;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbFace::isEdgeVisibleAt(Adesk::UInt16 index, bool& visible) const {
    assertReadEnabled();
    if (index > 3) {
        return Acad::eInvalidIndex;
    }
    visible = (m_invisibleEdges & (1 << index)) == 0;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbFace::makeEdgeVisibleAt(Adesk::UInt16 index) {
    if (index > 3) {
        return Acad::eInvalidIndex;
    }
    assertWriteEnabled();
    // Clears one bit and keeps the others: flags 10 with index 1 become 10 & ~2 = 8.
    m_invisibleEdges = static_cast<Adesk::Int16>(m_invisibleEdges & ~(1 << index));
    return Acad::eOk;
}
Acad::ErrorStatus AcDbFace::makeEdgeInvisibleAt(Adesk::UInt16 index) {
    if (index > 3) {
        return Acad::eInvalidIndex;
    }
    assertWriteEnabled();
    m_invisibleEdges = static_cast<Adesk::Int16>(m_invisibleEdges | (1 << index));
    return Acad::eOk;
}

// The edges, visible or not (snaps and intersections find them all); a repeated corner gives
// no edge.
std::vector<DbPiece> AcDbFace::pieces() const {
    std::vector<DbPiece> result;
    for (int i = 0; i < 4; ++i) {
        const AcGePoint3d& a = corner(i);
        const AcGePoint3d& b = corner((i + 1) % 4);
        if (!a.isEqualTo(b)) {
            result.push_back(DbPiece::segment(a, b));
        }
    }
    return result;
}

bool AcDbFace::worldDraw(AcGiWorldDraw* mode) {
    assertReadEnabled();
    for (int i = 0; i < 4; ++i) {
        const AcGePoint3d& a = corner(i);
        const AcGePoint3d& b = corner((i + 1) % 4);
        if ((m_invisibleEdges & (1 << i)) != 0 || a.isEqualTo(b)) {
            continue;
        }
        AcGePoint3d edge[2] = {a, b};
        mode->geometry().polyline(2, edge);
    }
    return true;
}

Acad::ErrorStatus AcDbFace::getGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    for (int i = 0; i < 4; ++i) {
        // Adds to what the box already holds, so a caller wanting this face alone must pass an
        // empty one.
        extents.addPoint(corner(i));
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::transformBy(const AcGeMatrix3d& transform) {
    assertWriteEnabled();
    for (int i = 0; i < 4; ++i) {
        corner(i).transformBy(transform);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&,
                                          AcDbIntArray&) const {
    return getStretchPoints(gripPoints);
}
Acad::ErrorStatus AcDbFace::moveGripPointsAt(const AcDbIntArray& indices,
                                             const AcGeVector3d& offset) {
    return moveStretchPointsAt(indices, offset);
}
Acad::ErrorStatus AcDbFace::getStretchPoints(AcGePoint3dArray& stretchPoints) const {
    assertReadEnabled();
    for (int i = 0; i < 4; ++i) {
        stretchPoints.append(corner(i));
    }
    return Acad::eOk;
}
Acad::ErrorStatus AcDbFace::moveStretchPointsAt(const AcDbIntArray& indices,
                                                const AcGeVector3d& offset) {
    assertWriteEnabled();
    for (int i = 0; i < indices.length(); ++i) {
        // Indices follow the order of getStretchPoints, and others are ignored. On a triangle
        // corners 2 and 3 are separate entries, so moving just one opens it into a four-sided
        // face.
        if (indices[i] >= 0 && indices[i] <= 3) {
            corner(indices[i]) += offset;
        }
    }
    return Acad::eOk;
}

bool AcDbFace::isPlanar() const {
    assertReadEnabled();
    AcGePlane plane(m_p1, m_p0, m_p2);
    // A zero normal means the first three corners lie on one line, and a line and one more point
    // always share a plane.
    return plane.normal().isZeroLength() || plane.isOn(m_p3, AcGeTol());
}
Acad::ErrorStatus AcDbFace::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
    assertReadEnabled();
    plane = AcGePlane(m_p1, m_p0, m_p2);
    if (plane.normal().isZeroLength()) {
        planarity = AcDb::kLinear;
        // Three corners in line fix no plane, so one is chosen whose normal is perpendicular to
        // that line.
        plane = AcGePlane(m_p0, (m_p2 - m_p0).perpVector());
        return Acad::eOk;
    }
    // The plane comes from the first three corners even when the fourth is off it: a unit square
    // at z = 0 with m_p3 raised to z = 1 gives kNonPlanar and the plane z = 0.
    planarity = plane.isOn(m_p3, AcGeTol()) ? AcDb::kPlanar : AcDb::kNonPlanar;
    return Acad::eOk;
}

void AcDbFace::list() const {
    assertReadEnabled();
    dbListEntityHeader(this, L"3D FACE");
    for (int i = 0; i < 4; ++i) {
        bool visible = (m_invisibleEdges & (1 << i)) == 0;
        dbListPoint(visible ? L"point," : L"invisible point,", corner(i));
    }
}
