// Stands in for the host's lightweight polyline: vertices in the plane of its normal (2D
// points at an elevation), each with the bulge of the segment that starts there (the tangent
// of a quarter of its included angle, positive counter-clockwise) and its widths. Its
// parameter at vertex i is i.
#pragma once

#include "db/dbentitydecl.h"

class AcDbPolyline : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbPolyline);
    AcDbPolyline() = default;
    explicit AcDbPolyline(unsigned int reservedVertices);

    enum SegType { kLine = 0, kArc = 1, kCoincident = 2, kPoint = 3, kEmpty = 4 };

    unsigned int numVerts() const;
    // index may be numVerts() (append); a width below 0 means the polyline's constant width.
    Acad::ErrorStatus addVertexAt(unsigned int index, const AcGePoint2d& point, double bulge = 0.0,
                                  double startWidth = -1.0, double endWidth = -1.0);
    Acad::ErrorStatus removeVertexAt(unsigned int index);
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint2d& point) const;
    // The vertex in world coordinates.
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint3d& point) const;
    Acad::ErrorStatus setPointAt(unsigned int index, const AcGePoint2d& point);
    Acad::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const;
    Acad::ErrorStatus setBulgeAt(unsigned int index, double bulge);
    Acad::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
    Acad::ErrorStatus setWidthsAt(unsigned int index, double startWidth, double endWidth);
    SegType segType(unsigned int index) const;
    void setClosed(bool closed);
    bool isOnlyLines() const;
    double elevation() const;
    void setElevation(double elevation);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);
    Acad::ErrorStatus getConstantWidth(double& width) const;
    Acad::ErrorStatus setConstantWidth(double width);

    bool isClosed() const override;
    Acad::ErrorStatus getArea(double& area) const override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    QV_DB_ENTITY_INTERFACE;
    QV_DB_CURVE_INTERFACE;
    QV_DB_FILING_INTERFACE;

private:
    struct Vertex {
        AcGePoint2d point;
        double bulge = 0.0;
        double startWidth = 0.0;
        double endWidth = 0.0;
    };
    void extraOsnaps(AcDb::OsnapMode, AcGePoint3dArray&) const {}
    AcGePoint3d toWorld(const AcGePoint2d& point) const;
    // The pieces of the segments in order, one per segment (a zero-length segment too).
    static const DbFieldTable& fieldTable();
    std::vector<Vertex> m_vertices;
    bool m_closed = false;
    double m_elevation = 0.0;
    double m_thickness = 0.0;
    double m_constantWidth = 0.0;
    AcGeVector3d m_normal{0, 0, 1};
};
