// The application object with its records of open drawings and of projects (one per
// drawing folder). The head of the drawing list is the current drawing.
#pragma once

#include "db/dbid.h"
#include "ge/gepnt.h"
#include "mfc/afxcoll.h"
#include "mfc/afxstr.h"
#include "shell/hvacProject.h"

class AcApDocument;
class AcDbDatabase;
class CDBConnection;
class qvDocReactor;
class qvEditorReactor;
class HvacDocReactor;
class tblDuct;
class tblDiffL;
class tblDiffS;
class tblDwgDiff;
class tblGlobal;
class tblLayer;
class tblLayerKey;
class tblLayerSystem;
class tblTextStyle;
class tblLoadRoomCooling;
class tblLoadRoomHeating;

// One older room outline of a drawing: its box in plan and its polyline.
struct RoomInfo {
    double dMinX = 1.0;
    double dMaxX = 0.0;
    double dMinY = 1.0;
    double dMaxY = 0.0;
    AcDbObjectId idPolyline;
};

// The record of one open drawing.
class qvPerDocData {
public:
    qvPerDocData() = default;
    qvPerDocData(const CString& path, AcDbDatabase* database, qvPerProjectData* project);
    // The host document's file name and drawing.
    qvPerDocData(AcApDocument* document, qvPerProjectData* project);
    ~qvPerDocData();
    qvPerDocData(const qvPerDocData&) = delete;
    qvPerDocData& operator=(const qvPerDocData&) = delete;

    bool connect(bool bPrint);
    bool connectDatabase(bool bPrint, const wchar_t* moduleKey);
    bool checkAlignmentPoint(bool bPrint);
    void loadAlignmentPoint() {}
    // Drawing coordinates to coordinates about the alignment point and angle, and back;
    // unchanged while no alignment point is set. Heights stay as they are.
    AcGePoint2d toAlignment(const AcGePoint2d& point);
    AcGePoint2d fromAlignment(const AcGePoint2d& point);
    AcGePoint3d toAlignment(const AcGePoint3d& point);
    AcGePoint3d fromAlignment(const AcGePoint3d& point);

    CList<RoomInfo, const RoomInfo&> lstRoomInfo{10};
    CString sPath;
    CString sTitle;
    double dAlignX = 0.0;
    double dAlignY = 0.0;
    AcGePoint2d ptAlignment;
    double dAlignmentAngle = 0.0;
    bool bAlignmentSet = false;
    qvPerProjectData* pProject = nullptr;
    AcDbDatabase* pDatabase = nullptr;
};

class hvacPerDocData : public qvPerDocData {
public:
    hvacPerDocData(const CString& path, AcDbDatabase* database, hvacPerProjectData* project);
    virtual ~hvacPerDocData() = default;
    virtual void unused() {}

    hvacPerProjectData* pHvacProject = nullptr;
};

class qvAppData {
public:
    qvAppData();
    ~qvAppData();
    qvAppData(const qvAppData&) = delete;
    qvAppData& operator=(const qvAppData&) = delete;

    bool documentAdded(AcApDocument* document);
    bool addOrActivate(const CString& path, AcDbDatabase* database);
    bool documentRemoved(AcApDocument* document);
    bool removeDocument(const CString& path);
    qvPerDocData* getCurrentDocData() const;
    CDBConnection* getCurrentConnection() const;
    bool findDocPosition(const CString& path, POSITION& position) const;
    bool findProjectPosition(const CString& folder, POSITION& position) const;
    bool findDocData(AcApDocument* document, POSITION& position) const;
    // The connection whose open database has this path, compared in upper case.
    CDBConnection* findConnectionByPath(const CString& path) const;
    void clearRoomList();
    void printLists() const;

    // Layers and text styles by key (layersByKey.cpp). The record objects of the current
    // drawing's project; null without a current drawing or while it is not connected.
    tblLayer* getTblLayer() const;
    tblLayerKey* getTblLayerKey() const;
    tblLayerSystem* getTblLayerSystem() const;
    tblTextStyle* getTblTextStyle() const;
    // True when the current drawing has the key's layer (made now from its tblLayer row when
    // it was missing, unlocked either way) and layerId holds it. Without useSystem only the
    // keys of no layer system count. A key the database lacks prints why and answers false.
    bool ensureLayer(const CString& key, AcDbObjectId& layerId, bool useSystem, long ixLayerSystem);
    // True when the current drawing has the key's text style (made now when missing) and
    // styleId holds it; height receives the key's text height times the dimension scale (it
    // keeps the caller's value when the key has no row).
    bool ensureTextStyle(const CString& key, AcDbObjectId& styleId, double& height);
    // Reads (key layer-system-or-nil) and answers the layer's name, or nil.
    void lispLayerName();

    bool bCreatingDocument = false;
    qvEditorReactor* pEditorReactor = nullptr;
    qvDocReactor* pDocReactor = nullptr;
    CList<qvPerProjectData*, qvPerProjectData*> lstProjectData{10};
    CList<qvPerDocData*, qvPerDocData*> lstDocData{10};
};

class hvacAppData : public qvAppData {
public:
    hvacAppData();
    ~hvacAppData();

    hvacPerDocData* getCurrentDocData() const;
    // The current drawing's project's record objects; null without a current drawing or
    // while its project is not connected.
    tblDuct* getTblDuct() const;
    tblDiffL* getTblDiffL() const;
    tblDiffS* getTblDiffS() const;
    tblDwgDiff* getTblDwgDiff() const;
    tblLoadRoomCooling* getTblLoadRoomCooling() const;
    tblLoadRoomHeating* getTblLoadRoomHeating() const;
    tblGlobal* getTblGlobal() const;

    HvacDocReactor* pHvacDocReactor = nullptr;
};

hvacAppData* getAppData();
void createAppData();
void destroyAppData();

// Hooks through which the shared records make and connect this module's own kinds.
qvPerProjectData* createProjectData(const CString& folder);
void deleteProjectData(qvPerProjectData* project);
qvPerDocData* createDocData(const CString& path, AcDbDatabase* database, qvPerProjectData* project);
void deleteDocData(qvPerDocData* record);
bool connectModuleDatabase(bool bPrint, qvPerDocData* record);
void onDocumentCreated();
void releaseModuleRecords(qvPerProjectData* project);

// The bodies of qv_hvac-disconnect and c:checkqv.
int lispDisconnect();
int lispCheckqv();
// The body of qv_hvac-getLayer.
int lispGetLayer();

// The module key selects this module's messages and marks its project drawings.
inline constexpr const wchar_t* kModuleKey = L"qv_hvac";
