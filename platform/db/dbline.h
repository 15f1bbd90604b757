// Stands in for the host's line entity: a straight segment between two points. Its
// parameter is the distance from the start point.
#pragma once

#include "db/dbmain.h"

// Declares the line entity: a curve held as two end points, with a thickness and a normal beside
// them. Callers edit it through the setters, grips, stretch points, transformBy or extend, and the
// drawing, snap, intersection and curve queries read the same fields, so an edit shows in the next
// query. An object must be open for read before a query and for write before a change. Results
// come back through reference arguments, with the status as the return value.
struct DbPiece;

class AcDbLine : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbLine);
    // Both ends start at the origin, so the line has zero length until they are set; the queries
    // that divide by the length or need a direction for a plane handle that case.
    AcDbLine() = default;
    AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end);

    AcGePoint3d startPoint() const;
    Acad::ErrorStatus setStartPoint(const AcGePoint3d& point);
    AcGePoint3d endPoint() const;
    Acad::ErrorStatus setEndPoint(const AcGePoint3d& point);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);
    AcGeVector3d normal() const;
    // Takes a vector of any length but zero, which answers eInvalidInput.
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);

    bool worldDraw(AcGiWorldDraw* mode) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    // Appends start, middle and end in that order; moveGripPointsAt takes indices into this list.
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                    AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices,
                                       const AcGeVector3d& offset) override;
    Acad::ErrorStatus getStretchPoints(AcGePoint3dArray& stretchPoints) const override;
    Acad::ErrorStatus moveStretchPointsAt(const AcDbIntArray& indices,
                                          const AcGeVector3d& offset) override;
    Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker gsSelectionMark,
                                     const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                                     const AcGeMatrix3d& viewTransform,
                                     AcGePoint3dArray& snapPoints,
                                     AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect intersectType,
                                    AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker = 0,
                                    Adesk::GsMarker otherGsMarker = 0) const override;
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect intersectType,
                                    const AcGePlane& projectionPlane, AcGePoint3dArray& points,
                                    Adesk::GsMarker thisGsMarker = 0,
                                    Adesk::GsMarker otherGsMarker = 0) const override;
    // True even for a zero-length line, for which getPlane still answers a plane.
    bool isPlanar() const override { return true; }
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    void list() const override;

    Acad::ErrorStatus getStartParam(double& param) const override;
    // Equals the current length, so it changes whenever an end moves on its own.
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const override;
    Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    // eInvalidInput for a point off the segment, including one on its prolongation; param is then
    // left unset.
    Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    Acad::ErrorStatus getDistAtPoint(const AcGePoint3d& point, double& dist) const override;
    Acad::ErrorStatus getPointAtDist(double dist, AcGePoint3d& point) const override;
    // Declaring this form hides the base's overload that takes a point, so a call with a point
    // must go through an AcDbCurve reference. The same holds for getSecondDeriv, getClosestPointTo
    // with a normal, and extend with a parameter.
    Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& firstDeriv) const override;
    Acad::ErrorStatus getSecondDeriv(double param, AcGeVector3d& secondDeriv) const override;
    Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                        bool extend = false) const override;
    // Replaces the chosen end with toPoint, which may also lie between the ends and so shorten the
    // line.
    Acad::ErrorStatus extend(bool extendStart, const AcGePoint3d& toPoint) override;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    // The platform's own: the outline as pieces.
    std::vector<DbPiece> pieces() const;

private:
    // The word class declares DbFieldTable on the spot, so this header needs no include for it.
    static const class DbFieldTable& fieldTable();
    AcGePoint3d m_start;
    AcGePoint3d m_end;
    // Kept, filed and returned, but it plays no part in the drawing or the extents.
    double m_thickness = 0.0;
    // setNormal and transformBy keep this a unit vector.
    AcGeVector3d m_normal{0, 0, 1};
};
