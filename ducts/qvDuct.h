// The drawing object of one straight duct run. Its one link to the duct's engineering data is
// ixDuct, the key of its row in the project's duct table; the entity itself holds only what
// the drawing needs: the two ends (their z values are the elevations), a size-label code, the
// drawing-to-drawing link, the lock marks, the hanger positions and the display flags.
//
// Editing moves the ends in plan only: elevations change through the LISP setter, the duct
// commands and filing, never through grips, stretching or transforms. A duct whose ends share
// their plan position is a vertical duct (a riser).
#pragma once

#include "db/dbmain.h"
#include "ducts/ductHangers.h"
#include "mfc/afxstr.h"

class QvDuct : public AcDbCurve {
public:
    static AcRxClass* desc();
    static QvDuct* cast(const AcRxObject* object);
    AcRxClass* isA() const override;
    // Registers the class with the host (module initialisation) and deletes it (unload).
    static void rxInit();
    static void rxUninit();

    // The version dwgOutFields writes; dwgInFields reads every version up to it.
    static constexpr Adesk::Int32 kCurrentVersion = 6;
    // More hanger distances than this are not filed.
    static constexpr int kMaxFiledHangers = 100;

    QvDuct();
    ~QvDuct() override;

    void startPoint(AcGePoint3d& point) const;
    void endPoint(AcGePoint3d& point) const;
    // x and y always; z only when withZ, otherwise the elevation stays.
    void setStartPoint(const AcGePoint3d& point, bool withZ);
    void setEndPoint(const AcGePoint3d& point, bool withZ, int unused = 1);
    int getDuctId() const;
    void setDuctId(int ductId);
    void setDwgStart(bool value);
    void setDwgEnd(bool value);
    void setReverseArrows(bool value);
    void clearHangerDistances();
    void addHangerDistance(double distance);
    // The hanger distances as the running LISP function's result.
    void retHangerList() const;
    void getReservedPoint(AcGePoint3d& point) const;
    void setReservedPoint(const AcGePoint3d& point);
    void clearReservedPoint();
    bool isVertical() const;

    // Host operations.
    bool worldDraw(AcGiWorldDraw* mode) override;
    void viewportDraw(AcGiViewportDraw* mode) override;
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
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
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
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    bool isPlanar() const override { return true; }
    void list() const override;
    void saveAs(AcGiWorldDraw* mode, AcDb::SaveType saveType) override;

    // The duct as a curve: the segment from start to end, its parameter the distance from the
    // start along it.
    Acad::ErrorStatus extend(double newParam) override;
    Acad::ErrorStatus extend(bool extendStart, const AcGePoint3d& toPoint) override;
    Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, const AcGeVector3d& normal,
                                        AcGePoint3d& pointOnCurve,
                                        bool extend = false) const override;
    Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                        bool extend = false) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Acad::ErrorStatus getDistAtPoint(const AcGePoint3d& point, double& dist) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const override;
    Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& firstDeriv) const override;
    Acad::ErrorStatus getFirstDeriv(const AcGePoint3d& point,
                                    AcGeVector3d& firstDeriv) const override;
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;
    Acad::ErrorStatus getPointAtDist(double dist, AcGePoint3d& point) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getSecondDeriv(double param, AcGeVector3d& secondDeriv) const override;
    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const override;
    bool isClosed() const override { return false; }
    bool isPeriodic() const override { return false; }

    // The class's own forms, which the host operations above forward to.
    virtual bool subWorldDraw(AcGiWorldDraw* worldDraw);
    virtual void subViewportDraw(AcGiViewportDraw* viewportDraw);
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

    // Exactly one of the two contexts is given.
    bool drawGraphics(AcGiWorldDraw* worldDraw, AcGiViewportDraw* viewportDraw);

    // The fields. Whoever assigns one directly holds the duct open for write and asserts it.
    CString sSizeFor;
    CString sDwg;
    bool bLockWidth = false;
    bool bLockDepth = false;
    bool bLockShape = false;
    AcGePoint3d ptStart;
    AcGePoint3d ptEnd;
    Adesk::Int32 ixDuct = 0;
    AcGePoint3d ptReserved;
    bool bReserved = true;
    bool bVisible = true;
    bool bReverseArrows = false;
    bool bDwgStart = false;
    bool bDwgEnd = false;
    HangerDistances arHangerDist;

private:
    Acad::ErrorStatus readCommonFields(AcDbDwgFiler* filer);
    Acad::ErrorStatus readLinkFlags(AcDbDwgFiler* filer);
    Acad::ErrorStatus readLabelTexts(AcDbDwgFiler* filer);
    Acad::ErrorStatus readHangersAndArrows(AcDbDwgFiler* filer);
    Acad::ErrorStatus readLocks(AcDbDwgFiler* filer);
    Acad::ErrorStatus readVersion1(AcDbDwgFiler* filer);
    Acad::ErrorStatus readVersion2(AcDbDwgFiler* filer);
    Acad::ErrorStatus readVersion3(AcDbDwgFiler* filer);
    Acad::ErrorStatus readVersion4(AcDbDwgFiler* filer);
    Acad::ErrorStatus readVersion5(AcDbDwgFiler* filer);
    Acad::ErrorStatus readVersion6(AcDbDwgFiler* filer);
    void drawPlanSymbol(AcGiWorldDraw* worldDraw, AcGiViewportDraw* viewportDraw, double scale);
    void drawVerticalSymbol(AcGiWorldDraw* worldDraw, AcGiViewportDraw* viewportDraw, double scale);
    void drawLockMarkers(AcGiWorldDraw* worldDraw, AcGePoint3d& lineStart,
                         const AcGePoint3d& lineEnd, double textHeight, double symbolSize);
};
