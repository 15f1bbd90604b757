// Stands in for the host's leader: a path of straight segments through its vertices (world
// coordinates) with an arrowhead at the first vertex. Its parameter at vertex i is i.
#pragma once

#include "db/dbentitydecl.h"

class AcDbLeader : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbLeader);
    AcDbLeader() = default;

    int numVertices() const;
    // Appends a vertex; false when it repeats the last one.
    bool appendVertex(const AcGePoint3d& point);
    void removeLastVertex();
    AcGePoint3d firstVertex() const;
    AcGePoint3d lastVertex() const;
    // The vertex at index, or the origin for an index outside the vertices.
    AcGePoint3d vertexAt(int index) const;
    bool setVertexAt(int index, const AcGePoint3d& point);
    bool hasArrowHead() const;
    void enableArrowHead();
    void disableArrowHead();
    bool isSplined() const;
    void setToSplineLeader();
    void setToStraightLeader();
    // The arrowhead's length (its width is a third of it).
    double dimasz() const;
    Acad::ErrorStatus setDimasz(double size);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    AcDbObjectId annotationObjId() const;
    Acad::ErrorStatus attachAnnotation(AcDbObjectId annotationId);
    Acad::ErrorStatus detachAnnotation();

    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    QV_DB_ENTITY_INTERFACE;
    QV_DB_CURVE_INTERFACE;
    QV_DB_FILING_INTERFACE;

private:
    void extraOsnaps(AcDb::OsnapMode, AcGePoint3dArray&) const {}
    static const DbFieldTable& fieldTable();
    std::vector<AcGePoint3d> m_vertices;
    bool m_arrowHead = true;
    Adesk::Int16 m_pathType = 0; // 0 straight, 1 spline
    double m_arrowSize = 0.18;
    AcGeVector3d m_normal{0, 0, 1};
    AcDbObjectId m_annotation;
};
