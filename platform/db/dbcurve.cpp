/*
 * Supplies the fallback behaviour of entities and curves, so a derived class overrides only the
 * operations it supports. Most fallbacks return eNotApplicable and leave the caller's output
 * arguments as they were, so the status must be checked before an output is used. The exceptions
 * are drawing, which succeeds with nothing drawn, auditing, which reports success, and extents,
 * which are handed to a function installed from outside.
 */
#include "db/dbmain.h"

ACRX_DEFINE_MEMBERS(AcDbCurve, AcDbEntity, L"CURVE")

namespace {
// One function serves all entities in the process. It is null until acdbSetGraphicsExtentsFunction
// is called, and passing null there removes it again.
AcDbGraphicsExtentsFunction graphicsExtents = nullptr;
} // namespace

void acdbSetGraphicsExtentsFunction(AcDbGraphicsExtentsFunction function) {
    graphicsExtents = function;
}

// Returning true tells the caller that no separate viewportDraw pass is needed.
bool AcDbEntity::worldDraw(AcGiWorldDraw*) {
    return true;
}
void AcDbEntity::viewportDraw(AcGiViewportDraw*) {}
void AcDbEntity::saveAs(AcGiWorldDraw* mode, AcDb::SaveType) {
    // Dispatches to the derived class, so an entity that overrides only worldDraw is saved with
    // the same graphics it shows. The save type makes no difference here.
    worldDraw(mode);
}

Acad::ErrorStatus AcDbEntity::getGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    // Lets a class without its own extents code still have extents, worked out by the installed
    // function. Without one the extents stay unchanged and the status says so.
    return graphicsExtents ? graphicsExtents(this, extents) : Acad::eNotApplicable;
}

// A class that does not override this cannot be moved, rotated or scaled through a matrix.
Acad::ErrorStatus AcDbEntity::transformBy(const AcGeMatrix3d&) {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbEntity::explode(AcDbVoidPtrArray&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbEntity::getGripPoints(AcGePoint3dArray&, AcDbIntArray&, AcDbIntArray&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbEntity::moveGripPointsAt(const AcDbIntArray&, const AcGeVector3d&) {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbEntity::getStretchPoints(AcGePoint3dArray&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbEntity::moveStretchPointsAt(const AcDbIntArray&, const AcGeVector3d&) {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbEntity::getOsnapPoints(AcDb::OsnapMode, Adesk::GsMarker, const AcGePoint3d&,
                                             const AcGePoint3d&, const AcGeMatrix3d&,
                                             AcGePoint3dArray&, AcDbIntArray&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbEntity::intersectWith(const AcDbEntity*, AcDb::Intersect, AcGePoint3dArray&,
                                            Adesk::GsMarker, Adesk::GsMarker) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbEntity::intersectWith(const AcDbEntity*, AcDb::Intersect, const AcGePlane&,
                                            AcGePoint3dArray&, Adesk::GsMarker,
                                            Adesk::GsMarker) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbEntity::getPlane(AcGePlane&, AcDb::Planarity& planarity) const {
    // Set even though the call fails, so a caller that reads the planarity gets a defined value;
    // the plane itself is not touched.
    planarity = AcDb::kNonPlanar;
    return Acad::eNotApplicable;
}
void AcDbEntity::list() const {
    // Prints nothing, but still insists that the entity is open, as the overrides do.
    assertReadEnabled();
}
Acad::ErrorStatus AcDbEntity::audit(AcDbAuditInfo*) {
    // Having nothing to check counts as passing, so this is eOk and not eNotApplicable.
    return Acad::eOk;
}

// From here on the curve queries leave their output parameters unnamed and unwritten. A caller's
// variable keeps its earlier value, which is why AcDbCircle's own chained queries test the status
// first.
Acad::ErrorStatus AcDbCurve::getStartParam(double&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getEndParam(double&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getStartPoint(AcGePoint3d&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getEndPoint(AcGePoint3d&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getPointAtParam(double, AcGePoint3d&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getParamAtPoint(const AcGePoint3d&, double&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getDistAtParam(double, double&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getParamAtDist(double, double&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getDistAtPoint(const AcGePoint3d&, double&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getPointAtDist(double, AcGePoint3d&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getFirstDeriv(double, AcGeVector3d&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getFirstDeriv(const AcGePoint3d&, AcGeVector3d&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getSecondDeriv(double, AcGeVector3d&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getSecondDeriv(const AcGePoint3d&, AcGeVector3d&) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getClosestPointTo(const AcGePoint3d&, AcGePoint3d&, bool) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getClosestPointTo(const AcGePoint3d&, const AcGeVector3d&,
                                               AcGePoint3d&, bool) const {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getArea(double&) const {
    return Acad::eNotApplicable;
}
// Neither form of extend changes the curve.
Acad::ErrorStatus AcDbCurve::extend(double) {
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::extend(bool, const AcGePoint3d&) {
    return Acad::eNotApplicable;
}
