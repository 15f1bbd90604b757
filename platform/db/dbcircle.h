// Stands in for the host's circle entity: a centre, a radius and the normal of its plane.
// Its parameter is the angle from the plane's x axis (the arbitrary-axis rule).
#pragma once

#include "db/dbentitydecl.h"

class AcDbCircle : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbCircle);
    AcDbCircle() = default;
    AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);

    AcGePoint3d center() const;
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    double radius() const;
    // eInvalidInput for a radius that is not positive.
    Acad::ErrorStatus setRadius(double radius);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);
    double circumference() const;

    bool isClosed() const override { return true; }
    bool isPeriodic() const override { return true; }
    Acad::ErrorStatus getArea(double& area) const override;
    QV_DB_ENTITY_INTERFACE;
    QV_DB_CURVE_INTERFACE;
    QV_DB_FILING_INTERFACE;

private:
    void extraOsnaps(AcDb::OsnapMode, AcGePoint3dArray&) const {}
    static const DbFieldTable& fieldTable();
    AcGePoint3d m_center;
    double m_radius = 1.0;
    double m_thickness = 0.0;
    AcGeVector3d m_normal{0, 0, 1};
};
