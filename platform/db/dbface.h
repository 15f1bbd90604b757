// Stands in for the host's 3D face: three or four corners (a triangle repeats its third
// corner as the fourth), each edge visible unless its flag (1, 2, 4, 8) is set.
#pragma once

#include "db/dbentitydecl.h"

class AcDbFace : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbFace);
    AcDbFace() = default;
    AcDbFace(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2,
             const AcGePoint3d& pt3, bool e0vis = true, bool e1vis = true, bool e2vis = true,
             bool e3vis = true);
    AcDbFace(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2,
             bool e0vis = true, bool e1vis = true, bool e2vis = true, bool e3vis = true);

    // eInvalidIndex outside 0 to 3.
    Acad::ErrorStatus getVertexAt(Adesk::UInt16 index, AcGePoint3d& point) const;
    Acad::ErrorStatus setVertexAt(Adesk::UInt16 index, const AcGePoint3d& point);
    Acad::ErrorStatus isEdgeVisibleAt(Adesk::UInt16 index, bool& visible) const;
    Acad::ErrorStatus makeEdgeVisibleAt(Adesk::UInt16 index);
    Acad::ErrorStatus makeEdgeInvisibleAt(Adesk::UInt16 index);

    QV_DB_ENTITY_INTERFACE;
    QV_DB_FILING_INTERFACE;

private:
    void extraOsnaps(AcDb::OsnapMode, AcGePoint3dArray&) const {}
    AcGePoint3d& corner(int index);
    const AcGePoint3d& corner(int index) const;
    static const DbFieldTable& fieldTable();
    AcGePoint3d m_p0, m_p1, m_p2, m_p3;
    Adesk::Int16 m_invisibleEdges = 0;
};
