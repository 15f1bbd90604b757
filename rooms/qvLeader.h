// The leader from a room's label to its outline: two straight segments (start to middle,
// middle to end) and an arrow block inserted at the end. A room holds one by value and files
// it inside its own record; the class is never registered, so a leader never stands alone in
// a drawing this module writes.
#pragma once

#include "db/dbblockref.h"
#include "db/dbmain.h"
#include "mfc/afxstr.h"

class QVLeader : public AcDbCurve {
public:
    static AcRxClass* desc();
    static QVLeader* cast(const AcRxObject* object);
    AcRxClass* isA() const override;
    // The registration the module holds but never runs (the leader lives inside rooms).
    static AcRxClass* rxInit();

    static constexpr Adesk::Int32 kCurrentVersion = 2;
    // Before any scale is set or read: the arrow at its natural size, the line to the tip.
    static constexpr double kDefaultScale = 1.0;

    QVLeader();
    QVLeader(const AcGePoint3d& start, const AcGePoint3d& middle, const AcGePoint3d& end,
             double scale, AcDbObjectId blockId, AcDbObjectId layerId);
    ~QVLeader() override;

    void setPoints(const AcGePoint3d& start, const AcGePoint3d& middle, const AcGePoint3d& end);
    void setStartPoint(const AcGePoint3d& point);
    void setMiddlePoint(const AcGePoint3d& point);
    void setEndPoint(const AcGePoint3d& point);
    void getPoints(AcGePoint3d& start, AcGePoint3d& middle, AcGePoint3d& end) const;
    // The block by name (read from the support path when the drawing lacks it); an unknown
    // name leaves the leader as it was.
    void setBlock(const CString& blockName);
    // The block by id, for a form read from a file of the same drawing.
    void setBlockId(AcDbObjectId id);
    void setScale(double value);
    double getScale() const;
    AcDbObjectId blockId() const;
    const AcDbBlockReference& arrowReference() const { return arrow; }
    // Where the second segment stops: scale units from the tip toward the bend, in plan.
    AcGePoint3d lineEndPoint() const;
    // Lines and the arrow as new model-space entities; their ids in that order.
    Acad::ErrorStatus explodeToModelSpace(AcDbObjectIdArray& ids) const;

    // Host operations.
    bool worldDraw(AcGiWorldDraw* mode) override;
    Acad::ErrorStatus audit(AcDbAuditInfo* auditInfo) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                    AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker gsSelectionMark,
                                     const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                                     const AcGeMatrix3d& viewTransform,
                                     AcGePoint3dArray& snapPoints,
                                     AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus getStretchPoints(AcGePoint3dArray& stretchPoints) const override;
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect intersectType,
                                    const AcGePlane& projectionPlane, AcGePoint3dArray& points,
                                    Adesk::GsMarker thisGsMarker = 0,
                                    Adesk::GsMarker otherGsMarker = 0) const override;
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect intersectType,
                                    AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker = 0,
                                    Adesk::GsMarker otherGsMarker = 0) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices,
                                       const AcGeVector3d& offset) override;
    Acad::ErrorStatus moveStretchPointsAt(const AcDbIntArray& indices,
                                          const AcGeVector3d& offset) override;
    using AcDbEntity::setLayer;
    // The arrow goes to the layer too when doSubents is true.
    Acad::ErrorStatus setLayer(AcDbObjectId layerId, bool doSubents = true,
                               bool allowHiddenLayer = false);
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    void list() const override;
    void saveAs(AcGiWorldDraw* mode, AcDb::SaveType saveType) override;

    // The curve is the straight line from start to end; the bend plays no part.
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Acad::ErrorStatus getDistAtPoint(const AcGePoint3d& point, double& dist) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const override;
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;
    Acad::ErrorStatus getPointAtDist(double dist, AcGePoint3d& point) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const override;

    virtual bool subWorldDraw(AcGiWorldDraw* worldDraw);
    virtual Acad::ErrorStatus subExplode(AcDbVoidPtrArray& entitySet) const;
    virtual void subList() const;
    virtual Acad::ErrorStatus
    subGetOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker gsSelectionMark,
                      const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                      const AcGeMatrix3d& viewTransform, AcGePoint3dArray& snapPoints,
                      AcDbIntArray& geomIds) const;
    virtual Acad::ErrorStatus subGetGripPoints(AcGePoint3dArray& gripPoints,
                                               AcDbIntArray& osnapModes,
                                               AcDbIntArray& geomIds) const;
    virtual Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices,
                                                  const AcGeVector3d& offset);
    virtual Acad::ErrorStatus subGetStretchPoints(AcGePoint3dArray& stretchPoints) const;
    virtual Acad::ErrorStatus subMoveStretchPointsAt(const AcDbIntArray& indices,
                                                     const AcGeVector3d& offset);
    virtual Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& transform);
    virtual Acad::ErrorStatus
    subIntersectWith(const AcDbEntity* other, AcDb::Intersect intersectType,
                     const AcGePlane& projectionPlane, AcGePoint3dArray& points,
                     Adesk::GsMarker thisGsMarker, Adesk::GsMarker otherGsMarker) const;
    virtual Acad::ErrorStatus subIntersectWith(const AcDbEntity* other,
                                               AcDb::Intersect intersectType,
                                               AcGePoint3dArray& points,
                                               Adesk::GsMarker thisGsMarker,
                                               Adesk::GsMarker otherGsMarker) const;
    virtual Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const;

private:
    void updateArrow();
    void referToBlock(AcDbObjectId id);
    Acad::ErrorStatus readFields(AcDbDwgFiler* filer, bool version1);
    AcGeVector3d direction() const;

    AcGePoint3d startPoint;
    AcGePoint3d middlePoint;
    AcGePoint3d endPoint;
    AcDbHardPointerId arrowBlockId;
    AcDbBlockReference arrow;
    double scale = kDefaultScale;
};

// The stand-alone leader bodies: built, but no function code names them.
int lispLeaderCreate();
int lispLeaderSetPoints();
int lispLeaderSetBlock();
int lispLeaderSetScale();
int lispLeaderExplode();
