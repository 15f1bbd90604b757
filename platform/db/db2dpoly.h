// Stands in for the host's old-style 2D polyline and its vertices: the vertices are
// entities of their own that the polyline owns (walked with vertexIterator and opened by
// id), each with its position in the plane of the polyline's normal at its elevation, the
// bulge of the segment that starts there and its widths. Its geometry, parameters and area
// are those of the lightweight polyline through the same vertices.
#pragma once

#include "db/dbblockref.h"
#include "db/dbentitydecl.h"
#include "db/dbowned.h"

class AcDbPolyline;

namespace AcDb {
enum Poly2dType {
    k2dSimplePoly = 0,
    k2dFitCurvePoly = 1,
    k2dQuadSplinePoly = 2,
    k2dCubicSplinePoly = 3
};
enum Vertex2dType {
    k2dVertex = 0,
    k2dSplineCtlVertex = 1,
    k2dSplineFitVertex = 2,
    k2dCurveFitVertex = 3
};
} // namespace AcDb

class AcDb2dVertex : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDb2dVertex);
    AcDb2dVertex() = default;
    // position is in the polyline's plane coordinates (z is ignored: the elevation is the
    // polyline's).
    explicit AcDb2dVertex(const AcGePoint3d& position, double bulge = 0.0, double startWidth = 0.0,
                          double endWidth = 0.0, double tangent = 0.0);

    AcDb::Vertex2dType vertexType() const;
    AcGePoint3d position() const;
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    double bulge() const;
    Acad::ErrorStatus setBulge(double bulge);
    double startWidth() const;
    Acad::ErrorStatus setStartWidth(double width);
    double endWidth() const;
    Acad::ErrorStatus setEndWidth(double width);
    bool isTangentUsed() const;
    double tangent() const;
    Acad::ErrorStatus setTangent(double tangent);

    QV_DB_FILING_INTERFACE;

private:
    static const DbFieldTable& fieldTable();
    AcGePoint3d m_position;
    double m_bulge = 0.0;
    double m_startWidth = 0.0;
    double m_endWidth = 0.0;
    double m_tangent = 0.0;
    Adesk::Int16 m_flags = 0;
};

class AcDb2dPolyline : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDb2dPolyline);
    AcDb2dPolyline() = default;
    AcDb2dPolyline(AcDb::Poly2dType type, const AcGePoint3dArray& vertices, double elevation = 0.0,
                   bool closed = false, double defaultStartWidth = 0.0,
                   double defaultEndWidth = 0.0, const AcGeDoubleArray* bulges = nullptr);

    AcDb::Poly2dType polyType() const;
    Acad::ErrorStatus setPolyType(AcDb::Poly2dType type);
    Acad::ErrorStatus makeClosed();
    Acad::ErrorStatus makeOpen();
    double elevation() const;
    Acad::ErrorStatus setElevation(double elevation);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);
    double defaultStartWidth() const;
    double defaultEndWidth() const;
    Acad::ErrorStatus setDefaultStartWidth(double width);
    Acad::ErrorStatus setDefaultEndWidth(double width);

    // Takes the vertex (see DbOwnedEntities for when it enters the database); it stays open
    // for write for the caller to close.
    Acad::ErrorStatus appendVertex(AcDb2dVertex* vertex);
    Acad::ErrorStatus appendVertex(AcDbObjectId& id, AcDb2dVertex* vertex);
    // The caller deletes the iterator.
    AcDbObjectIterator* vertexIterator() const;
    // A vertex's position in world coordinates.
    AcGePoint3d vertexPosition(const AcDb2dVertex& vertex) const;

    bool isClosed() const override;
    Acad::ErrorStatus getArea(double& area) const override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    QV_DB_ENTITY_INTERFACE;
    QV_DB_CURVE_INTERFACE;
    QV_DB_FILING_INTERFACE;

    // The platform's own: the lightweight polyline through the same vertices (the caller's).
    AcDbPolyline* toLightweight() const;

private:
    void extraOsnaps(AcDb::OsnapMode, AcGePoint3dArray&) const {}
    static const DbFieldTable& fieldTable();
    Adesk::Int16 m_flags = 0;
    Adesk::Int16 m_type = AcDb::k2dSimplePoly;
    double m_elevation = 0.0;
    double m_thickness = 0.0;
    double m_defaultStartWidth = 0.0;
    double m_defaultEndWidth = 0.0;
    AcGeVector3d m_normal{0, 0, 1};
    DbOwnedEntities m_vertices;
};
