// The room outline entity: a closed outline in plan whose corners can each flag the edge
// that starts there for point information, the room's number on the LISP side, a framed
// multi-line label and a leader from the label to the outline. The room never touches the
// project database.
//
// Edge i runs from corner i to corner i + 1; the closing edge from the last corner back to
// corner 0. A room numbered -1 has no number yet and shows only its outline.
#pragma once

#include "db/dbmain.h"
#include "db/dbmtext.h"
#include "mfc/afxcoll.h"
#include "rooms/qvLeader.h"

struct roomVertex {
    roomVertex() = default;
    roomVertex(const AcGePoint2d& point, bool pointInfo) : pt(point), bPointInfo(pointInfo) {}
    explicit roomVertex(const AcGePoint2d& point) : pt(point) {}
    explicit roomVertex(const AcGePoint3d& point) : pt(point.x, point.y) {}

    AcGePoint2d pt;
    bool bPointInfo = false;
};

class hvacRoom : public AcDbEntity {
public:
    static AcRxClass* desc();
    static hvacRoom* cast(const AcRxObject* object);
    AcRxClass* isA() const override;
    static AcRxClass* rxInit();
    static void rxUninit();

    static constexpr Adesk::Int32 kCurrentVersion = 2;
    static constexpr Adesk::Int32 kNoIndex = -1;

    hvacRoom();
    ~hvacRoom() override;

    void setRoomIndex(Adesk::Int32 index);
    Adesk::Int32 roomIndex() const;
    void setTextStyle(AcDbObjectId id);
    void setLabelLayer(AcDbObjectId id);
    void setTextHeight(double height);
    void setLeaderLayer(AcDbObjectId id);
    void setLeaderBlock(const CString& blockName, double scale);
    void setLabelWidth(bool useWidth, double width);
    void setLabelLocation(const AcGePoint2d& point);
    void setLabelLocation(const AcGePoint3d& point);
    bool isLeaderShown() const;
    void getLeaderPoints(AcGePoint3d& start, AcGePoint3d& middle, AcGePoint3d& end) const;
    void setLabelText(const CString& text);
    void setLeaderShown(bool shown);
    void toggleLeader();
    void setLeaderPoints(const AcGePoint3d& end, const AcGePoint3d& middle);
    void placeLeader();
    void updateLeaderStart();
    bool containsPoint(const AcGePoint2d& point) const;
    Acad::ErrorStatus getArea(double& area) const;
    // Read access for the LISP functions and tests.
    const AcDbMText& labelText() const { return label; }
    const QVLeader& roomLeader() const { return leader; }
    double textHeight() const { return dTextHeight; }
    AcDbObjectId labelLayer() const { return idLabelLayer; }
    AcDbObjectId textStyle() const { return idTextStyle; }
    AcDbObjectId leaderLayer() const { return idLeaderLayer; }

    // Label geometry.
    double labelWidth() const;
    AcGePoint2d labelCorner() const;
    AcGePoint2d labelCenter() const;
    void labelFrame(AcGePoint2d frame[5]) const;
    void labelSidePoints(AcGePoint2d sides[4]) const;
    AcGePoint2d nearestLabelSidePoint(const AcGePoint2d& point) const;
    AcGePoint3d labelGripPoint() const;

    // Host operations.
    bool worldDraw(AcGiWorldDraw* mode) override;
    Acad::ErrorStatus audit(AcDbAuditInfo* auditInfo) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                    AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker gsSelectionMark,
                                     const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                                     const AcGeMatrix3d& viewTransform,
                                     AcGePoint3dArray& snapPoints,
                                     AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus getStretchPoints(AcGePoint3dArray& stretchPoints) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices,
                                       const AcGeVector3d& offset) override;
    Acad::ErrorStatus moveStretchPointsAt(const AcDbIntArray& indices,
                                          const AcGeVector3d& offset) override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    void saveAs(AcGiWorldDraw* mode, AcDb::SaveType saveType) override;

    virtual bool subWorldDraw(AcGiWorldDraw* worldDraw);
    virtual Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const;
    virtual Acad::ErrorStatus subGetGripPoints(AcGePoint3dArray& gripPoints,
                                               AcDbIntArray& osnapModes,
                                               AcDbIntArray& geomIds) const;
    virtual Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices,
                                                  const AcGeVector3d& offset);
    virtual Acad::ErrorStatus
    subGetOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker gsSelectionMark,
                      const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                      const AcGeMatrix3d& viewTransform, AcGePoint3dArray& snapPoints,
                      AcDbIntArray& geomIds) const;

    Acad::ErrorStatus moveGripPoints(const AcDbIntArray& indices, const AcGeVector3d& offset,
                                     bool moveEdgeMidpoints);
    Acad::ErrorStatus stretchPoints(AcGePoint3dArray& points) const;
    Acad::ErrorStatus moveStretchPoints(const AcDbIntArray& indices, const AcGeVector3d& offset);
    Acad::ErrorStatus applyTransform(const AcGeMatrix3d& transform);
    void drawEdge(AcGiWorldDraw* worldDraw, const AcGePoint2d& a, const AcGePoint2d& b,
                  bool band) const;

    // The corners; whoever changes them holds the room open for write and asserts it.
    CArray<roomVertex, const roomVertex&> vertices;

private:
    Acad::ErrorStatus dwgInFieldsV1(AcDbDwgFiler* filer);
    Acad::ErrorStatus dwgInFieldsV2(AcDbDwgFiler* filer);
    // Items 4 to 13 of both versions: the corners, the label's ids, height and text.
    Acad::ErrorStatus readOutlineAndLabel(AcDbDwgFiler* filer);
    Acad::ErrorStatus readLeaderLayer(AcDbDwgFiler* filer);
    void drawOutline(AcGiWorldDraw* worldDraw, bool markers) const;

    Adesk::Int32 iRoomIndex = kNoIndex;
    AcDbHardPointerId idLabelLayer;
    AcDbHardPointerId idTextStyle;
    double dTextHeight = 0.0;
    AcDbMText label;
    QVLeader leader;
    bool bLeaderShown = false;
    AcDbHardPointerId idLeaderLayer;
};

// Whether the entity is a room (or derived) numbered index (any number for -1).
bool isRoomWithIndex(const AcDbEntity* entity, Adesk::Int32 index);
