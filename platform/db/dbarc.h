// Stands in for the host's arc entity: part of a circle, counter-clockwise about its normal
// from the start angle to the end angle (angles from the plane's x axis). Its parameter is
// the angle; past a full turn the end parameter is the end angle plus 2 pi.
#pragma once

#include "db/dbentitydecl.h"

class AcGeCircArc3d;

class AcDbArc : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbArc);
    AcDbArc() = default;
    AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle);
    AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
            double endAngle);

    AcGePoint3d center() const;
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    double radius() const;
    Acad::ErrorStatus setRadius(double radius);
    double startAngle() const;
    Acad::ErrorStatus setStartAngle(double angle);
    double endAngle() const;
    Acad::ErrorStatus setEndAngle(double angle);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);
    double length() const;
    double totalAngle() const;

    Acad::ErrorStatus getArea(double& area) const override;
    QV_DB_ENTITY_INTERFACE;
    QV_DB_CURVE_INTERFACE;
    QV_DB_FILING_INTERFACE;

    // The platform's own: the arc as geometry.
    AcGeCircArc3d geometry() const;

private:
    void extraOsnaps(AcDb::OsnapMode, AcGePoint3dArray&) const {}
    void setFromGeometry(const AcGeCircArc3d& arc);
    static const DbFieldTable& fieldTable();
    AcGePoint3d m_center;
    double m_radius = 1.0;
    double m_startAngle = 0.0;
    double m_endAngle = 0.0;
    double m_thickness = 0.0;
    AcGeVector3d m_normal{0, 0, 1};
};
