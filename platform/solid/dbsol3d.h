// Stands in for the host's 3D solid entity (AcDb3dSolid): a real B-rep body held by Open
// CASCADE. Primitives are made about the origin as the host makes them; booleans, slicing and
// transforms change the body in place. A solid that holds no body (new, or sliced away) draws
// nothing and has no extents. Every modelling failure, Open CASCADE's exceptions included, is
// an error status and leaves the body as it was.
#pragma once

#include "db/dbmain.h"
#include "ge/geplane.h"
#include "solid/solidbodies.h"

#include <memory>

namespace AcDb {
enum BoolOperType { kBoolUnite = 0, kBoolIntersect = 1, kBoolSubtract = 2 };
}

class AcDb3dSolid : public AcDbEntity, public SolidBodySource {
public:
    ACRX_DECLARE_MEMBERS(AcDb3dSolid);
    AcDb3dSolid();
    ~AcDb3dSolid() override;

    // An axis-aligned box centred at the origin. eInvalidInput for a size that is not positive.
    Acad::ErrorStatus createBox(double xLen, double yLen, double zLen);
    // A frustum on the Z axis centred at the origin: its base (z = -height/2) an ellipse of
    // radii xRadius and yRadius, its top scaled by topXRadius / xRadius (0 gives a cone).
    // Equal radii all round make a cylinder.
    Acad::ErrorStatus createFrustum(double height, double xRadius, double yRadius,
                                    double topXRadius);
    // A torus about the Z axis centred at the origin; the minor radius must be below the major.
    Acad::ErrorStatus createTorus(double majorRadius, double minorRadius);
    // The region bounded by a closed planar outline (its points in order), extruded along a
    // vector or revolved about an axis by an angle in radians.
    Acad::ErrorStatus createExtrudedSolid(const AcGePoint3dArray& outline,
                                          const AcGeVector3d& direction);
    Acad::ErrorStatus createRevolvedSolid(const AcGePoint3dArray& outline,
                                          const AcGePoint3d& axisPoint,
                                          const AcGeVector3d& axisDirection, double angle);

    // Unites, intersects or subtracts the other solid; on success the other is left empty.
    // eInvalidInput for a null or empty operand, eGeneralModelingFailure when the modeller
    // fails (both stay as they were).
    Acad::ErrorStatus booleanOper(AcDb::BoolOperType operation, AcDb3dSolid* other);
    // Keeps the part on the side the plane's normal points to. With getNegHalfToo the other
    // part becomes a new solid for the caller (null when nothing lies there).
    Acad::ErrorStatus getSlice(const AcGePlane& plane, bool getNegHalfToo,
                               AcDb3dSolid*& negHalfSolid);

    bool isNull() const;
    // Volume and centre of mass; eNotApplicable for an empty solid.
    Acad::ErrorStatus getMassProp(double& volume, AcGePoint3d& centroid,
                                  AcDbExtents& extents) const;
    Acad::ErrorStatus getArea(double& area) const;
    // Open CASCADE's checker passes on the body (false for an empty solid).
    bool isValidBody() const;

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    bool worldDraw(AcGiWorldDraw* mode) override;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    void collectSolidBodies(SolidBodyList& bodies) const override;

    // Platform access to the body (solid/occtbody.h).
    struct Body;
    const Body& body() const { return *m_body; }
    Body& body() { return *m_body; }

private:
    std::unique_ptr<Body> m_body;
};
