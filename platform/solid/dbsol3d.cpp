/*
 * Implements the solid entity over Open CASCADE: the geometry is one shape in m_body, and a null
 * shape means an empty solid. Creation, boolean, slice and transform methods build their result in
 * local shapes and store it only on success, so a failed call leaves the earlier body. Queries and
 * drawing read the same shape. Filing writes the base entity's fields, then a version, then the
 * body, and the readers take them back in that order.
 */
#include "solid/dbsol3d.h"

#include "db/dbdrawingfile.h"

#include "solid/solidbody.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <Standard_Failure.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include <cmath>

ACRX_DEFINE_MEMBERS(AcDb3dSolid, AcDbEntity, L"3DSOLID")
QV_DB_OBJECT_FACTORY(AcDb3dSolid)

SolidBodySource::~SolidBodySource() = default;

namespace {

// In the class dictionary from the start, so a drawing read first finds the class.
[[maybe_unused]] const bool kRegistered = AcDb3dSolid::desc() != nullptr;

// dwgInFields answers a higher number with eMakeMeProxy, so a change in the filed layout needs a
// higher number here.
constexpr Adesk::Int16 kFiledVersion = 1;
// The modeler version the DXF subclass of a solid's body carries.
constexpr Adesk::Int16 kDxfModelerVersion = 1;

bool positive(double value) {
    return std::isfinite(value) && value > 0.0;
}

// Makes a primitive through Open CASCADE, catching whatever it throws.
template <class Make> Acad::ErrorStatus make(TopoDS_Shape& shape, Make&& build) {
    try {
        TopoDS_Shape made = build();
        if (made.IsNull() || !qvocc::isValidSolid(made)) {
            return Acad::eGeneralModelingFailure;
        }
        // Assigned last: callers pass m_body's shape by reference, and it must keep its old value
        // when building or checking fails.
        shape = made;
        return Acad::eOk;
    } catch (const Standard_Failure&) {
        return Acad::eGeneralModelingFailure;
    } catch (...) {
        return Acad::eGeneralModelingFailure;
    }
}

// An ellipse in the plane z with radii rx along X and ry along Y, as an edge loop.
TopoDS_Wire ellipseWire(double z, double rx, double ry) {
    gp_Pnt centre(0, 0, z);
    if (std::fabs(rx - ry) <= 1e-12 * std::max(rx, ry)) {
        gp_Circ circle(gp_Ax2(centre, gp::DZ(), gp::DX()), rx);
        return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
    }
    // gp_Elips takes the major radius along its X direction.
    gp_Ax2 axes =
        rx >= ry ? gp_Ax2(centre, gp::DZ(), gp::DX()) : gp_Ax2(centre, gp::DZ(), gp::DY());
    // For rx 3 and ry 5 the axes' X direction is world Y, so the major radius 5 lies along Y and
    // the minor radius 3 along X.
    gp_Elips ellipse(axes, std::max(rx, ry), std::min(rx, ry));
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(ellipse).Edge()).Wire();
}

std::vector<AcGePoint3d> pointsOf(const AcGePoint3dArray& outline) {
    std::vector<AcGePoint3d> points;
    for (int i = 0; i < outline.length(); ++i) {
        points.push_back(outline[i]);
    }
    // An outline closed by repeating its first point loses the repeat: a square given as five
    // points becomes four. The size test keeps a single point, which would equal itself.
    if (points.size() > 1 && points.front().isEqualTo(points.back())) {
        points.pop_back();
    }
    return points;
}

} // namespace

// The Body exists from the start, so methods reach through m_body without a test; emptiness is
// told by its null shape.
AcDb3dSolid::AcDb3dSolid() : m_body(std::make_unique<Body>()) {}

AcDb3dSolid::~AcDb3dSolid() = default;

Acad::ErrorStatus AcDb3dSolid::createBox(double xLen, double yLen, double zLen) {
    assertWriteEnabled();
    if (!positive(xLen) || !positive(yLen) || !positive(zLen)) {
        return Acad::eInvalidInput;
    }
    return make(m_body->shape, [&] {
        // Centred on the origin: an xLen of 10 runs from -5 to 5.
        gp_Pnt corner(-xLen * 0.5, -yLen * 0.5, -zLen * 0.5);
        return BRepPrimAPI_MakeBox(corner, xLen, yLen, zLen).Shape();
    });
}

Acad::ErrorStatus AcDb3dSolid::createFrustum(double height, double xRadius, double yRadius,
                                             double topXRadius) {
    assertWriteEnabled();
    // topXRadius may be zero, unlike the other sizes; the body then ends in a point.
    if (!positive(height) || !positive(xRadius) || !positive(yRadius) ||
        !std::isfinite(topXRadius) || topXRadius < 0.0) {
        return Acad::eInvalidInput;
    }
    // The top keeps the base's proportions: radii 4 and 2 with a topXRadius of 2 give a topYRadius
    // of 1.
    double topYRadius = topXRadius * yRadius / xRadius;
    bool round = std::fabs(xRadius - yRadius) <= 1e-12 * xRadius;
    return make(m_body->shape, [&]() -> TopoDS_Shape {
        gp_Ax2 axes(gp_Pnt(0, 0, -height * 0.5), gp::DZ(), gp::DX());
        // Equal radii go to the cylinder maker, as a cone needs two different ones.
        if (round && std::fabs(topXRadius - xRadius) <= 1e-12 * xRadius) {
            return BRepPrimAPI_MakeCylinder(axes, xRadius, height).Shape();
        }
        if (round) {
            return BRepPrimAPI_MakeCone(axes, xRadius, topXRadius, height).Shape();
        }
        // The flags ask for a solid with ruled, that is straight, sides between the sections. For
        // a height of 6 these lie at z -3 and 3. An apex goes in as a vertex, since a loop of zero
        // radius has no edge.
        BRepOffsetAPI_ThruSections loft(true, true);
        loft.AddWire(ellipseWire(-height * 0.5, xRadius, yRadius));
        if (topXRadius > 0.0) {
            loft.AddWire(ellipseWire(height * 0.5, topXRadius, topYRadius));
        } else {
            loft.AddVertex(BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, height * 0.5)).Vertex());
        }
        loft.Build();
        return qvocc::simplified(loft.Shape());
    });
}

Acad::ErrorStatus AcDb3dSolid::createTorus(double majorRadius, double minorRadius) {
    assertWriteEnabled();
    // A minor radius equal to or above the major one would make the tube touch or cross itself at
    // the axis.
    if (!positive(majorRadius) || !positive(minorRadius) || minorRadius >= majorRadius) {
        return Acad::eInvalidInput;
    }
    return make(m_body->shape, [&] {
        return BRepPrimAPI_MakeTorus(gp_Ax2(gp::Origin(), gp::DZ()), majorRadius, minorRadius)
            .Shape();
    });
}

Acad::ErrorStatus AcDb3dSolid::createExtrudedSolid(const AcGePoint3dArray& outline,
                                                   const AcGeVector3d& direction) {
    assertWriteEnabled();
    TopoDS_Shape face, made;
    // extrude runs only once a face was made. Either failure answers eInvalidInput, with m_body
    // untouched.
    if (!qvocc::polygonFace(pointsOf(outline), face) || !qvocc::extrude(face, direction, made)) {
        return Acad::eInvalidInput;
    }
    m_body->shape = made;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dSolid::createRevolvedSolid(const AcGePoint3dArray& outline,
                                                   const AcGePoint3d& axisPoint,
                                                   const AcGeVector3d& axisDirection,
                                                   double angle) {
    assertWriteEnabled();
    TopoDS_Shape face, made;
    if (!qvocc::polygonFace(pointsOf(outline), face) ||
        !qvocc::revolve(face, axisPoint, axisDirection, angle, made)) {
        return Acad::eInvalidInput;
    }
    m_body->shape = made;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dSolid::booleanOper(AcDb::BoolOperType operation, AcDb3dSolid* other) {
    assertWriteEnabled();
    // The operand must be another solid because it is emptied at the end; with this solid as its
    // own operand the result would be lost.
    if (other == nullptr || other == this || other->isNull() || isNull()) {
        return Acad::eInvalidInput;
    }
    // An operation other than unite and intersect is taken as subtract.
    qvocc::BooleanKind kind = operation == AcDb::kBoolUnite       ? qvocc::BooleanKind::kUnite
                              : operation == AcDb::kBoolIntersect ? qvocc::BooleanKind::kIntersect
                                                                  : qvocc::BooleanKind::kSubtract;
    TopoDS_Shape result;
    if (!qvocc::boolean(kind, m_body->shape, other->m_body->shape, result)) {
        return Acad::eGeneralModelingFailure;
    }
    m_body->shape = result;
    // The operand is used up, but its object remains, now empty. After a failure above, both
    // bodies stay as they were.
    other->m_body->shape = TopoDS_Shape();
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dSolid::getSlice(const AcGePlane& plane, bool getNegHalfToo,
                                        AcDb3dSolid*& negHalfSolid) {
    assertWriteEnabled();
    negHalfSolid = nullptr;
    if (isNull()) {
        return Acad::eInvalidInput;
    }
    AcGeVector3d normal = plane.normal();
    TopoDS_Shape kept, other;
    if (!qvocc::slice(m_body->shape, plane.pointOnPlane(), normal, kept)) {
        return Acad::eGeneralModelingFailure;
    }
    // The second cut uses the reversed normal and must start from the uncut body, so m_body is
    // replaced only after both cuts succeed.
    if (getNegHalfToo && !qvocc::slice(m_body->shape, plane.pointOnPlane(), -normal, other)) {
        return Acad::eGeneralModelingFailure;
    }
    m_body->shape = kept;
    if (getNegHalfToo && !other.IsNull()) {
        // Made with new and entered nowhere here, so the caller takes it over. It gets this
        // solid's layer, colour and linetype. When the cut leaves nothing on that side, the
        // pointer stays null with eOk.
        negHalfSolid = new AcDb3dSolid;
        negHalfSolid->m_body->shape = other;
        negHalfSolid->setLayer(layerId());
        negHalfSolid->setColorIndex(colorIndex());
        negHalfSolid->setLinetype(linetypeId());
    }
    return Acad::eOk;
}

bool AcDb3dSolid::isNull() const {
    assertReadEnabled();
    return m_body->shape.IsNull();
}

Acad::ErrorStatus AcDb3dSolid::getMassProp(double& volume, AcGePoint3d& centroid,
                                           AcDbExtents& extents) const {
    assertReadEnabled();
    // volume is set after the other two succeed, so the outputs count only together with eOk.
    if (m_body->shape.IsNull() || !qvocc::centroid(m_body->shape, centroid) ||
        !qvocc::extents(m_body->shape, extents)) {
        return Acad::eNotApplicable;
    }
    volume = qvocc::volume(m_body->shape);
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dSolid::getArea(double& area) const {
    assertReadEnabled();
    if (m_body->shape.IsNull()) {
        return Acad::eNotApplicable;
    }
    area = qvocc::surfaceArea(m_body->shape);
    return Acad::eOk;
}

bool AcDb3dSolid::isValidBody() const {
    assertReadEnabled();
    return qvocc::isValidSolid(m_body->shape);
}

Acad::ErrorStatus AcDb3dSolid::transformBy(const AcGeMatrix3d& transform) {
    assertWriteEnabled();
    // An empty solid has nothing to move, which counts as success.
    if (m_body->shape.IsNull()) {
        return Acad::eOk;
    }
    TopoDS_Shape moved;
    if (!qvocc::transform(m_body->shape, transform, moved)) {
        return Acad::eCannotScaleNonUniformly;
    }
    m_body->shape = moved;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dSolid::getGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    AcDbExtents box;
    if (!qvocc::extents(m_body->shape, box)) {
        return Acad::eNotApplicable;
    }
    // Grows the caller's box instead of replacing it, so the boxes of several entities can be
    // gathered in one.
    extents.addExt(box);
    return Acad::eOk;
}

bool AcDb3dSolid::worldDraw(AcGiWorldDraw* mode) {
    assertReadEnabled();
    qvocc::drawBody(mode, m_body->shape);
    return true;
}

void AcDb3dSolid::collectSolidBodies(SolidBodyList& bodies) const {
    if (!m_body->shape.IsNull()) {
        bodies.shapes.push_back(m_body->shape);
    }
}

Acad::ErrorStatus AcDb3dSolid::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    filer->writeInt16(kFiledVersion);
    return qvocc::dwgOutBody(filer, m_body->shape);
}

Acad::ErrorStatus AcDb3dSolid::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    Adesk::Int16 version = 0;
    if (filer->readInt16(&version) != Acad::eOk) {
        return filer->filerStatus();
    }
    // With kFiledVersion at 1, a stored 2 answers eMakeMeProxy, while 0 or less is reported as
    // improperly read.
    if (version > kFiledVersion) {
        return Acad::eMakeMeProxy;
    }
    if (version < 1) {
        return Acad::eDwgObjectImproperlyRead;
    }
    TopoDS_Shape shape;
    es = qvocc::dwgInBody(filer, shape);
    if (es != Acad::eOk) {
        return es;
    }
    m_body->shape = shape;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dSolid::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // The body goes under this marker; the AcDb3dSolid marker written after it carries no data
    // here.
    filer->writeString(AcDb::kDxfSubclass, L"AcDbModelerGeometry");
    filer->writeInt16(70, kDxfModelerVersion);
    es = qvocc::dxfOutBody(filer, m_body->shape);
    if (es != Acad::eOk) {
        return es;
    }
    filer->writeString(AcDb::kDxfSubclass, L"AcDb3dSolid");
    return filer->filerStatus();
}

Acad::ErrorStatus AcDb3dSolid::dxfInFields(AcDbDxfFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    if (!filer->atSubclassData(L"AcDbModelerGeometry")) {
        return Acad::eBadDxfSequence;
    }
    resbuf item;
    // Group 70 must come right after the marker; its value is not checked.
    if (filer->readItem(&item) != Acad::eOk || item.restype != 70) {
        return Acad::eBadDxfSequence;
    }
    TopoDS_Shape shape;
    es = qvocc::dxfInBody(filer, shape);
    if (es != Acad::eOk) {
        return es;
    }
    // The answer is ignored, so a solid without the second marker still loads; its body has been
    // read by then.
    filer->atSubclassData(L"AcDb3dSolid");
    m_body->shape = shape;
    return Acad::eOk;
}
