// Stands in for the host's drawing database: objects with their open and close protocol,
// entities, the database with its object table and header values, and the application
// services that name the working database.
//
// Open protocol: an object is opened through its id (acdbOpenObject) for read, write or
// notify and closed with close(). Any number of readers, or one writer, at a time; notify
// opens may overlap either. Answers as the host gives them: eWasOpenForWrite (a writer
// holds it), eWasOpenForRead (readers hold it, for a write open), eWasOpenForNotify,
// eWasErased (erased and openErased not asked), eNullObjectId, eNotThatKindOfClass (the
// typed forms, the object stays closed).
//
// A new object belongs to its maker and is open for write until it is added to a database
// (addAcDbObject, appendAcDbEntity), which keeps it open for write for the maker to close.
// Objects in a database are owned by it and freed with it; closing one never frees it.
// close() on an object that is not in a database does nothing (its maker deletes it).
#pragma once

#include "db/acadstrc.h"
#include "db/dbcolor.h"
#include "db/dbextents.h"
#include "db/dbid.h"
#include "ge/gearray.h"
#include "ge/gemat3d.h"
#include "ge/geplane.h"
#include "ge/gepnt.h"
#include "lisp/adsdef.h"
#include "rx/rxclass.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class AcDbDwgFiler;
class AcDbDxfFiler;
class AcDbBlockTable;
class AcDbLayerTable;
class AcDbTextStyleTable;
class AcDbLinetypeTable;
class AcDbRegAppTable;
class AcDbSymbolTable;
class AcGiWorldDraw;
class AcGiViewportDraw;
class AcDbAuditInfo;
class AcDbIdMapping;
class MemoryDwgFiler;
class DbStubTable;

typedef AcArray<int> AcDbIntArray;
typedef AcArray<void*> AcDbVoidPtrArray;
namespace Adesk {
typedef LongPtr GsMarker;
}

namespace AcDb {
enum OpenMode { kForRead = 0, kForWrite = 1, kForNotify = 2 };
enum Visibility { kVisible = 0, kInvisible = 1 };
enum FilerType {
    kFileFiler = 0,
    kCopyFiler = 1,
    kUndoFiler = 2,
    kBagFiler = 3,
    kIdXlateFiler = 4,
    kPageFiler = 5,
    kDeepCloneFiler = 6,
    kIdFiler = 7,
    kPurgeFiler = 8,
    kWblockCloneFiler = 9,
};
// Object snap modes an entity is asked for.
enum OsnapMode {
    kOsModeEnd = 1,
    kOsModeMid = 2,
    kOsModeCen = 3,
    kOsModeNode = 4,
    kOsModeQuad = 5,
    kOsModeIns = 6,
    kOsModePerp = 7,
    kOsModeTan = 8,
    kOsModeNear = 9,
};
// Which operands of an intersection are extended beyond their ends.
enum Intersect { kOnBothOperands = 0, kExtendThis = 1, kExtendArg = 2, kExtendBoth = 3 };
enum Planarity { kNonPlanar = 0, kPlanar = 1, kLinear = 2 };
enum SaveType { kR12Save = 0, kR13Save = 1 };
// Line weights in hundredths of a millimetre, and the three that defer to something else.
enum LineWeight : int {
    kLnWtByLwDefault = -3,
    kLnWtByBlock = -2,
    kLnWtByLayer = -1,
    kLnWt000 = 0,
    kLnWt025 = 25,
    kLnWt050 = 50,
    kLnWt100 = 100,
    kLnWt211 = 211,
};
// Colour indices with a meaning of their own.
enum ColorIndex : Adesk::UInt16 { kByBlockColor = 0, kByLayerColor = 256 };
enum DxfCode {
    kDxfInvalid = -9999,
    kDxfXDataStart = -3,
    kDxfStart = 0,
    kDxfText = 1,
    kDxfXTextString = 3,
    kDxfHandle = 5,
    kDxfLinetypeName = 6,
    kDxfTextStyleName = 7,
    kDxfLayerName = 8,
    kDxfXCoord = 10,
    kDxfYCoord = 20,
    kDxfZCoord = 30,
    kDxfReal = 40,
    kDxfLinetypeScale = 48,
    kDxfVisibility = 60,
    kDxfColor = 62,
    kDxfInt32 = 90,
    kDxfSubclass = 100,
    kDxfNormalX = 210,
    kDxfSoftPointerId = 330,
    kDxfHardPointerId = 340,
    kDxfSoftOwnershipId = 350,
    kDxfHardOwnershipId = 360,
    kDxfComment = 999,
    kDxfXdAsciiString = 1000,
    kDxfRegAppName = 1001,
    kDxfXdControlString = 1002,
    kDxfXdLayerName = 1003,
    kDxfXdBinaryChunk = 1004,
    kDxfXdHandle = 1005,
    kDxfXdXCoord = 1010,
    kDxfXdWorldXCoord = 1011,
    kDxfXdWorldXDisp = 1012,
    kDxfXdWorldXDir = 1013,
    kDxfXdReal = 1040,
    kDxfXdDist = 1041,
    kDxfXdScale = 1042,
    kDxfXdInteger16 = 1070,
    kDxfXdInteger32 = 1071,
};
} // namespace AcDb

class AcDbObject : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbObject);
    AcDbObject();
    ~AcDbObject() override;
    AcDbObject(const AcDbObject&) = delete;
    AcDbObject& operator=(const AcDbObject&) = delete;

    AcDbObjectId objectId() const;
    AcDbObjectId ownerId() const { return m_ownerId; }
    virtual Acad::ErrorStatus setOwnerId(AcDbObjectId ownerId);
    // The database holding the object; for an entity not yet added, the one whose defaults
    // it took (or null).
    AcDbDatabase* database() const;
    AcDbHandle objectHandle() const;
    void getAcDbHandle(AcDbHandle& handle) const { handle = objectHandle(); }
    bool isDatabaseResident() const { return m_stub != nullptr; }

    Acad::ErrorStatus close();
    // Marks the object erased (or unerased); it must be open for write. eWasErased when it is
    // erased already, eWasNotErased when unerasing one that is not.
    Acad::ErrorStatus erase(bool erasing = true);
    // Read to write when this is the only reader; write to read.
    Acad::ErrorStatus upgradeOpen();
    Acad::ErrorStatus downgradeOpen();

    bool isErased() const { return m_erased; }
    bool isReadEnabled() const;
    bool isWriteEnabled() const;
    bool isNotifyEnabled() const { return m_notifiers > 0; }
    bool isModified() const { return m_modified; }
    // Calls outside the open protocol are counted (acdbProtocolFaults) instead of stopping
    // the process, so a test can see them.
    void assertReadEnabled() const;
    void assertWriteEnabled(bool autoUndo = true, bool recordModified = true);
    void assertNotifyEnabled() const;

    // Extended data. With a name: the application's item (1001) and its data, or null;
    // without: every application's. The chain is the caller's (acutRelRb).
    resbuf* xData(const ACHAR* regappName = nullptr) const;
    // The chain holds one or more applications, each a 1001 item naming a registered
    // application of the object's database followed by its items; an application with no
    // items removes that application's data. Needs write access; eRegappIdNotFound for an
    // unregistered name, eBadXdataApplication / eInvalidInput for a malformed chain.
    Acad::ErrorStatus setXData(const resbuf* xdata);

    // Filing: the non-virtual entries check the filer and call the fields functions. Classes
    // override the fields functions and call their base's first.
    Acad::ErrorStatus dwgIn(AcDbDwgFiler* filer);
    Acad::ErrorStatus dwgOut(AcDbDwgFiler* filer) const;
    Acad::ErrorStatus dxfIn(AcDbDxfFiler* filer);
    Acad::ErrorStatus dxfOut(AcDbDxfFiler* filer) const;
    virtual Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer);
    virtual Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const;
    virtual Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer);
    virtual Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const;

    // A new object of the same class with the same fields (through a copy filer), in no
    // database, open for write, the caller's; null when the class cannot be made.
    virtual AcRxObject* clone() const;
    // Clones the object (with what it owns) into the owner: a block table record appends it,
    // another owner adds it to its database and owns it. The pair of ids goes into the map;
    // the clone stays open for write for the caller to close.
    virtual Acad::ErrorStatus deepClone(AcDbObject* owner, AcDbObject*& clonedObject,
                                        AcDbIdMapping& idMap, bool isPrimary = true) const;

private:
    friend struct DbInternals;

    struct XDataApp {
        std::wstring name;
        resbuf* items = nullptr; // owned; the items after the 1001 item
    };
    void clearXData();

    AcDbStub* m_stub = nullptr;
    AcDbDatabase* m_defaultsDatabase = nullptr;
    AcDbObjectId m_ownerId;
    std::vector<XDataApp> m_xdata;
    int m_readers = 0;
    int m_notifiers = 0;
    bool m_writer = true; // a new object is its maker's, open for write
    bool m_erased = false;
    bool m_modified = false;
    // Undo: the fields as they were when the object was opened for write (copied at its
    // first change, so an open that changes nothing costs nothing), and whether it changed;
    // kept in the database's undo log when the object closes changed.
    std::unique_ptr<MemoryDwgFiler> m_undoSnapshot;
    bool m_undoArmed = false;
    bool m_erasedAtOpen = false;
    bool m_changedSinceOpen = false;
};

class AcDbEntity : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbEntity);
    AcDbEntity() = default;

    AcDbObjectId blockId() const { return ownerId(); }

    // The layer's name, or empty while the entity has no layer.
    const ACHAR* layer() const;
    AcDbObjectId layerId() const { return m_layerId; }
    // eKeyNotFound when the database (the entity's, else the working one) has no such layer.
    Acad::ErrorStatus setLayer(const ACHAR* layerName, bool doSubents = true,
                               bool allowHiddenLayer = false);
    Acad::ErrorStatus setLayer(AcDbObjectId layerId, bool doSubents = true,
                               bool allowHiddenLayer = false);
    // 0 BYBLOCK, 1 to 255, 256 BYLAYER.
    Adesk::UInt16 colorIndex() const { return m_colorIndex; }
    Acad::ErrorStatus setColorIndex(Adesk::UInt16 color, bool doSubents = true);
    AcCmColor color() const;
    Acad::ErrorStatus setColor(const AcCmColor& color, bool doSubents = true);
    const ACHAR* linetype() const;
    AcDbObjectId linetypeId() const { return m_linetypeId; }
    Acad::ErrorStatus setLinetype(const ACHAR* linetypeName, bool doSubents = true);
    Acad::ErrorStatus setLinetype(AcDbObjectId linetypeId, bool doSubents = true);
    double linetypeScale() const { return m_linetypeScale; }
    Acad::ErrorStatus setLinetypeScale(double scale, bool doSubents = true);
    AcDb::Visibility visibility() const { return m_visibility; }
    Acad::ErrorStatus setVisibility(AcDb::Visibility visibility, bool doSubents = true);
    // The database's current layer and linetype, BYLAYER colour, scale 1, visible. Without a
    // database: the entity's own, else the working database.
    void setDatabaseDefaults(AcDbDatabase* database = nullptr);

    // Drawing. The host sets the traits from the entity's own properties, then asks for the
    // world drawing; when that answers false it asks for a viewport drawing as well. The
    // defaults draw nothing.
    virtual bool worldDraw(AcGiWorldDraw* mode);
    virtual void viewportDraw(AcGiViewportDraw* mode);
    // What is kept as the entity's graphics where its class is not available (proxy graphics).
    virtual void saveAs(AcGiWorldDraw* mode, AcDb::SaveType saveType);

    // Adds the box around what the entity draws to extents (the default takes it from the
    // entity's recorded graphics); an entity that draws nothing answers eNotApplicable and
    // leaves the box alone.
    virtual Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const;
    virtual Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform);
    // The entities the entity breaks into, new and not in any database (the caller's).
    virtual Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const;
    virtual Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                            AcDbIntArray& geomIds) const;
    virtual Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices,
                                               const AcGeVector3d& offset);
    virtual Acad::ErrorStatus getStretchPoints(AcGePoint3dArray& stretchPoints) const;
    virtual Acad::ErrorStatus moveStretchPointsAt(const AcDbIntArray& indices,
                                                  const AcGeVector3d& offset);
    virtual Acad::ErrorStatus
    getOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker gsSelectionMark,
                   const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                   const AcGeMatrix3d& viewTransform, AcGePoint3dArray& snapPoints,
                   AcDbIntArray& geomIds) const;
    virtual Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect intersectType,
                                            AcGePoint3dArray& points,
                                            Adesk::GsMarker thisGsMarker = 0,
                                            Adesk::GsMarker otherGsMarker = 0) const;
    virtual Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect intersectType,
                                            const AcGePlane& projectionPlane,
                                            AcGePoint3dArray& points,
                                            Adesk::GsMarker thisGsMarker = 0,
                                            Adesk::GsMarker otherGsMarker = 0) const;
    virtual bool isPlanar() const { return false; }
    virtual Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const;
    // Prints the entity's listing on the command line.
    virtual void list() const;
    virtual Acad::ErrorStatus audit(AcDbAuditInfo* auditInfo);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    // Takes one item of the entity's own part (layer, linetype, colour, linetype scale,
    // visibility) wherever it comes in a list; false for any other group.
    bool dxfInEntityItem(const resbuf& item, AcDbDatabase* database);

private:
    AcDbDatabase* lookupDatabase() const;
    AcDbObjectId m_layerId;
    AcDbObjectId m_linetypeId;
    Adesk::UInt16 m_colorIndex = AcDb::kByLayerColor;
    double m_linetypeScale = 1.0;
    AcDb::Visibility m_visibility = AcDb::kVisible;
    mutable std::wstring m_nameCache;
};

// A curve: a path with a parameter running from getStartParam to getEndParam. Every query
// answers eNotApplicable unless the class answers it.
class AcDbCurve : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbCurve);
    AcDbCurve() = default;

    virtual bool isClosed() const { return false; }
    virtual bool isPeriodic() const { return false; }
    virtual Acad::ErrorStatus getStartParam(double& param) const;
    virtual Acad::ErrorStatus getEndParam(double& param) const;
    virtual Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const;
    virtual Acad::ErrorStatus getDistAtParam(double param, double& dist) const;
    virtual Acad::ErrorStatus getParamAtDist(double dist, double& param) const;
    virtual Acad::ErrorStatus getDistAtPoint(const AcGePoint3d& point, double& dist) const;
    virtual Acad::ErrorStatus getPointAtDist(double dist, AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& firstDeriv) const;
    virtual Acad::ErrorStatus getFirstDeriv(const AcGePoint3d& point,
                                            AcGeVector3d& firstDeriv) const;
    virtual Acad::ErrorStatus getSecondDeriv(double param, AcGeVector3d& secondDeriv) const;
    virtual Acad::ErrorStatus getSecondDeriv(const AcGePoint3d& point,
                                             AcGeVector3d& secondDeriv) const;
    virtual Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint,
                                                AcGePoint3d& pointOnCurve,
                                                bool extend = false) const;
    virtual Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint,
                                                const AcGeVector3d& normal,
                                                AcGePoint3d& pointOnCurve,
                                                bool extend = false) const;
    virtual Acad::ErrorStatus getArea(double& area) const;
    virtual Acad::ErrorStatus extend(double newParam);
    virtual Acad::ErrorStatus extend(bool extendStart, const AcGePoint3d& toPoint);
};

// Where the default extents of an entity come from: the graphics layer installs a function
// that records what the entity draws and boxes it (the database itself draws nothing).
using AcDbGraphicsExtentsFunction = Acad::ErrorStatus (*)(const AcDbEntity* entity,
                                                          AcDbExtents& extents);
void acdbSetGraphicsExtentsFunction(AcDbGraphicsExtentsFunction function);

// Told of changes to the objects of a database it is added to: an object added, an object
// closed after it was open for write (its changes are complete then), an object erased or
// unerased, and the database going away.
class AcDbDatabaseReactor {
public:
    virtual ~AcDbDatabaseReactor() = default;
    virtual void objectAppended(const AcDbDatabase* database, const AcDbObject* object);
    virtual void objectModified(const AcDbDatabase* database, const AcDbObject* object);
    virtual void objectErased(const AcDbDatabase* database, const AcDbObject* object,
                              bool erased = true);
    virtual void goodbye(const AcDbDatabase* database);
};

// Where the entities' listings (list()) are printed: the command-line layer installs its
// printer; without one the text goes to standard output.
using AcDbListPrintFunction = void (*)(const ACHAR* text);
void acdbSetListPrintFunction(AcDbListPrintFunction function);

// A pair of the id map of a deep clone: the original (key) and its clone (value).
class AcDbIdPair {
public:
    AcDbIdPair() = default;
    AcDbIdPair(AcDbObjectId key, AcDbObjectId value, bool isCloned, bool isPrimary = false)
        : m_key(key), m_value(value), m_cloned(isCloned), m_primary(isPrimary) {}
    AcDbObjectId key() const { return m_key; }
    AcDbObjectId value() const { return m_value; }
    bool isCloned() const { return m_cloned; }
    bool isPrimary() const { return m_primary; }
    void setKey(AcDbObjectId key) { m_key = key; }
    void setValue(AcDbObjectId value) { m_value = value; }
    void setIsCloned(bool cloned) { m_cloned = cloned; }

private:
    AcDbObjectId m_key;
    AcDbObjectId m_value;
    bool m_cloned = false;
    bool m_primary = false;
};

class AcDbIdMapping {
public:
    AcDbIdMapping() = default;
    // Adds the pair, or replaces the one with its key.
    void assign(const AcDbIdPair& pair);
    // Fills in the value of the pair whose key is given; false when there is none.
    bool compute(AcDbIdPair& pair) const;
    AcDbDatabase* destDb() const { return m_destDb; }
    void setDestDb(AcDbDatabase* database) { m_destDb = database; }
    const std::vector<AcDbIdPair>& pairs() const { return m_pairs; }

private:
    std::vector<AcDbIdPair> m_pairs;
    AcDbDatabase* m_destDb = nullptr;
};

class AcDbDatabase : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbDatabase);
    // A default drawing has its symbol tables with the standard records ("*Model_Space",
    // "*Paper_Space", layer "0", linetypes "BYBLOCK", "BYLAYER", "CONTINUOUS", text style
    // "Standard", application "ACAD"); without it the database is empty until a drawing is
    // read into it.
    explicit AcDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
    ~AcDbDatabase() override;
    AcDbDatabase(const AcDbDatabase&) = delete;
    AcDbDatabase& operator=(const AcDbDatabase&) = delete;

    // Gives the object a handle and makes the database its owner; it stays open for write.
    // eNullObjectPointer, eAlreadyInDb.
    Acad::ErrorStatus addAcDbObject(AcDbObjectId& id, AcDbObject* object);
    Acad::ErrorStatus addAcDbObject(AcDbObject* object);
    // eInvalidInput for a handle the database does not hold (createIfNotFound is not
    // supported and answers the same).
    Acad::ErrorStatus getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound,
                                      const AcDbHandle& handle, Adesk::UInt32 xRefId = 0);
    AcDbHandle handseed() const { return m_nextHandle; }
    int objectCount() const;

    Acad::ErrorStatus getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getTextStyleTable(AcDbTextStyleTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getLinetypeTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getRegAppTable(AcDbRegAppTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getSymbolTable(AcDbBlockTable*& table, AcDb::OpenMode mode) {
        return getBlockTable(table, mode);
    }
    Acad::ErrorStatus getSymbolTable(AcDbLayerTable*& table, AcDb::OpenMode mode) {
        return getLayerTable(table, mode);
    }
    Acad::ErrorStatus getSymbolTable(AcDbTextStyleTable*& table, AcDb::OpenMode mode) {
        return getTextStyleTable(table, mode);
    }
    Acad::ErrorStatus getSymbolTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode) {
        return getLinetypeTable(table, mode);
    }
    Acad::ErrorStatus getSymbolTable(AcDbRegAppTable*& table, AcDb::OpenMode mode) {
        return getRegAppTable(table, mode);
    }
    AcDbObjectId blockTableId() const { return m_blockTableId; }
    AcDbObjectId layerTableId() const { return m_layerTableId; }
    AcDbObjectId textStyleTableId() const { return m_textStyleTableId; }
    AcDbObjectId linetypeTableId() const { return m_linetypeTableId; }
    AcDbObjectId regAppTableId() const { return m_regAppTableId; }
    AcDbObjectId modelSpaceId() const { return m_modelSpaceId; }
    AcDbObjectId paperSpaceId() const { return m_paperSpaceId; }
    AcDbObjectId currentSpaceId() const { return m_modelSpaceId; }

    // Header values.
    AcDbObjectId clayer() const { return m_clayer; }
    Acad::ErrorStatus setClayer(AcDbObjectId layerId);
    AcDbObjectId layerZero() const { return m_layerZero; }
    AcDbObjectId celtype() const { return m_celtype; }
    Acad::ErrorStatus setCeltype(AcDbObjectId linetypeId);
    AcDbObjectId byLayerLinetype() const { return m_byLayerLinetype; }
    AcDbObjectId byBlockLinetype() const { return m_byBlockLinetype; }
    AcDbObjectId continuousLinetype() const { return m_continuousLinetype; }
    AcDbObjectId textstyle() const { return m_textstyle; }
    Acad::ErrorStatus setTextstyle(AcDbObjectId styleId);
    double dimscale() const { return m_dimscale; }
    // eInvalidInput for a negative scale.
    Acad::ErrorStatus setDimscale(double scale);
    // The current UCS in world coordinates; the axes are unit vectors at right angles.
    AcGePoint3d ucsorg() const { return m_ucsOrigin; }
    AcGeVector3d ucsxdir() const { return m_ucsXAxis; }
    AcGeVector3d ucsydir() const { return m_ucsYAxis; }
    Acad::ErrorStatus setUcsorg(const AcGePoint3d& origin);
    // eInvalidInput unless the axes are non-zero and at right angles; they are normalised.
    Acad::ErrorStatus setUcs(const AcGePoint3d& origin, const AcGeVector3d& xAxis,
                             const AcGeVector3d& yAxis);
    bool isUcsWorld() const;
    // The view (kept with the drawing): its centre in UCS coordinates and its height.
    AcGePoint3d viewCenter() const { return m_viewCenter; }
    void setViewCenter(const AcGePoint3d& center) { m_viewCenter = center; }
    double viewSize() const { return m_viewSize; }
    Acad::ErrorStatus setViewSize(double height);

    // The platform's object table.
    AcDbStub* stubForHandle(const AcDbHandle& handle) const;

    // A reactor added twice is told once; removing one that is not added does nothing.
    void addReactor(AcDbDatabaseReactor* reactor);
    void removeReactor(AcDbDatabaseReactor* reactor);

    // Drawing files (db/dbdrawingfile.h has the formats and the message of the last failure).
    // Reading replaces everything the database held; a read that fails leaves it empty, never
    // half read. eFileNotFound, eFileAccessErr, eBadDwgHeader (not a drawing of this host,
    // or a DWG file of another program), eDwgObjectImproperlyRead (a damaged record),
    // eMakeMeProxy never (such records are kept as proxies).
    Acad::ErrorStatus readDwgFile(const ACHAR* fileName, int shareMode = 0,
                                  bool allowCPConversion = false,
                                  const wchar_t* password = nullptr);
    // Writes the drawing to its own file (the last one read or saved); eInvalidInput when it
    // has none.
    Acad::ErrorStatus save();
    // Writes a new file beside the target and renames it over, so a failed write (a full disk)
    // leaves the old file whole. eFileAccessErr with the message kept.
    Acad::ErrorStatus saveAs(const ACHAR* fileName);
    // DXF (ASCII, the 2000 layout). Reading replaces the database's contents as readDwgFile;
    // the drawing is imported, so it has no file of its own (save needs saveAs first).
    Acad::ErrorStatus readDxfFile(const ACHAR* fileName);
    Acad::ErrorStatus dxfIn(const ACHAR* fileName, const ACHAR* logFileName = nullptr) {
        (void)logFileName;
        return readDxfFile(fileName);
    }
    Acad::ErrorStatus dxfOut(const ACHAR* fileName, int precision = 16, bool saveThumbnail = false);
    // The file the drawing was read from or last saved to; empty for a new one.
    const ACHAR* filename() const { return m_fileName.c_str(); }
    Acad::ErrorStatus getFilename(const ACHAR*& fileName) const {
        fileName = m_fileName.c_str();
        return Acad::eOk;
    }
    // Copies the model space of source into this database as the block blockName (a copy of
    // every entity, with the layers, linetypes, text styles, registered applications and
    // blocks they use that this database lacks). eDuplicateRecordName when the block exists,
    // eInvalidInput for a null source or this database itself.
    Acad::ErrorStatus insert(AcDbObjectId& blockId, const ACHAR* blockName, AcDbDatabase* source,
                             bool preserveSourceDatabase = true);
    // Clones the objects into the owner (a block table record takes entities), in order;
    // each pair of original and clone goes into the map. The clones are closed.
    Acad::ErrorStatus deepCloneObjects(const AcDbObjectIdArray& objectIds, AcDbObjectId owner,
                                       AcDbIdMapping& idMap, bool deferXlation = false);

    // Undo. While recording, an object opened for write keeps a copy of its fields (through
    // the undo filer) and, when it closes changed, the copy goes into the undo log; a new
    // object added to the database is logged too. undo() takes back the last logged change:
    // the object gets its old fields and erase state back (a logged addition is erased).
    // eNotApplicable when the log is empty; the open status when the object is open.
    // Recording starts once the default drawing is built; a drawing reader turns it off
    // while it reads.
    void disableUndoRecording(bool disable) { m_undoRecording = !disable; }
    bool undoRecording() const { return m_undoRecording; }
    int undoRecordCount() const { return static_cast<int>(m_undoLog.size()); }
    Acad::ErrorStatus undo();

private:
    friend struct DbInternals;
    void buildDefaultDrawing();
    std::vector<AcDbDatabaseReactor*> m_reactors;

    std::wstring m_fileName;
    struct UndoRecord {
        AcDbObjectId id;
        std::shared_ptr<MemoryDwgFiler> fields; // null for an addition
        bool wasErased = false;
    };
    std::vector<UndoRecord> m_undoLog;
    bool m_undoRecording = false;

    std::unique_ptr<DbStubTable> m_stubs; // the entries, in handle order
    AcDbHandle m_nextHandle{1};
    AcDbObjectId m_blockTableId, m_layerTableId, m_textStyleTableId, m_linetypeTableId,
        m_regAppTableId;
    AcDbObjectId m_modelSpaceId, m_paperSpaceId;
    AcDbObjectId m_clayer, m_layerZero, m_celtype, m_byLayerLinetype, m_byBlockLinetype,
        m_continuousLinetype, m_textstyle;
    double m_dimscale = 1.0;
    AcGePoint3d m_ucsOrigin;
    AcGeVector3d m_ucsXAxis = AcGeVector3d(1.0, 0.0, 0.0);
    AcGeVector3d m_ucsYAxis = AcGeVector3d(0.0, 1.0, 0.0);
    AcGePoint3d m_viewCenter;
    double m_viewSize = 10.0;
};

Acad::ErrorStatus acdbOpenObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased = false);
inline Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& object, AcDbObjectId id,
                                            AcDb::OpenMode mode, bool openErased = false) {
    return acdbOpenObject(object, id, mode, openErased);
}
// Opens the object only when it is of class T (or derived); eNotThatKindOfClass otherwise.
template <class T>
Acad::ErrorStatus acdbOpenObject(T*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased = false) {
    object = nullptr;
    AcDbObject* opened = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(opened, id, mode, openErased);
    if (es != Acad::eOk) {
        return es;
    }
    object = T::cast(opened);
    if (object == nullptr) {
        opened->close();
        return Acad::eNotThatKindOfClass;
    }
    return Acad::eOk;
}
inline Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& entity, AcDbObjectId id,
                                            AcDb::OpenMode mode, bool openErased = false) {
    return acdbOpenObject(entity, id, mode, openErased);
}

// Holds an object open for its lifetime: closes it at the end (or deletes it when it is a
// new object that never went into a database).
template <class T> class AcDbObjectPointer {
public:
    AcDbObjectPointer() = default;
    AcDbObjectPointer(AcDbObjectId id, AcDb::OpenMode mode = AcDb::kForRead,
                      bool openErased = false) {
        open(id, mode, openErased);
    }
    ~AcDbObjectPointer() { finish(); }
    AcDbObjectPointer(const AcDbObjectPointer&) = delete;
    AcDbObjectPointer& operator=(const AcDbObjectPointer&) = delete;

    Acad::ErrorStatus open(AcDbObjectId id, AcDb::OpenMode mode = AcDb::kForRead,
                           bool openErased = false) {
        finish();
        m_status = acdbOpenObject(m_object, id, mode, openErased);
        return m_status;
    }
    Acad::ErrorStatus openStatus() const { return m_status; }
    Acad::ErrorStatus create() {
        finish();
        m_object = new T;
        m_status = Acad::eOk;
        return m_status;
    }
    // Takes over an object (new or open); the caller's pointer becomes null.
    Acad::ErrorStatus acquire(T*& object) {
        if (object == nullptr) {
            return Acad::eNullObjectPointer;
        }
        finish();
        m_object = object;
        object = nullptr;
        m_status = Acad::eOk;
        return m_status;
    }
    // Hands the object back without closing it.
    Acad::ErrorStatus release(T*& object) {
        if (m_object == nullptr) {
            return Acad::eNullObjectPointer;
        }
        object = m_object;
        m_object = nullptr;
        m_status = Acad::eNullObjectPointer;
        return Acad::eOk;
    }
    Acad::ErrorStatus close() {
        if (m_object == nullptr) {
            return Acad::eNullObjectPointer;
        }
        finish();
        return Acad::eOk;
    }
    T* object() const { return m_object; }
    T* operator->() const { return m_object; }
    operator T*() const { return m_object; }

private:
    void finish() {
        if (m_object != nullptr) {
            if (m_object->isDatabaseResident()) {
                m_object->close();
            } else {
                delete m_object;
            }
            m_object = nullptr;
        }
        m_status = Acad::eNullObjectPointer;
    }
    T* m_object = nullptr;
    Acad::ErrorStatus m_status = Acad::eNullObjectPointer;
};

typedef AcDbObjectPointer<AcDbObject> AcDbObjectPointerBase;
typedef AcDbObjectPointer<AcDbEntity> AcDbEntityPointer;

class AcDbHostApplicationServices {
public:
    enum FindFileHint { kDefault = 0, kFontFile, kCompiledShapeFile, kTrueTypeFontFile };

    AcDbDatabase* workingDatabase() const { return m_workingDatabase; }
    void setWorkingDatabase(AcDbDatabase* database) { m_workingDatabase = database; }

    // Looks the file up as given, then in the support folders. eFileNotFound, or
    // eBufferTooSmall when the full name does not fit.
    Acad::ErrorStatus findFile(ACHAR* fileFound, int bufferLength, const ACHAR* fileName,
                               AcDbDatabase* database = nullptr, FindFileHint hint = kDefault);
    void setSupportPath(const std::vector<std::wstring>& folders) { m_supportPath = folders; }
    const std::vector<std::wstring>& supportPath() const { return m_supportPath; }

private:
    AcDbDatabase* m_workingDatabase = nullptr;
    std::vector<std::wstring> m_supportPath;
};

AcDbHostApplicationServices* acdbHostApplicationServices();

// Calls of assertReadEnabled / assertWriteEnabled / assertNotifyEnabled on objects not open
// that way since the last reset, and the last such call's description.
int acdbProtocolFaults();
const wchar_t* acdbLastProtocolFault();
void acdbResetProtocolFaults();
