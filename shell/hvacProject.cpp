/*
 * Keeps a project's duct settings, its metric flag and the six table record objects that work on
 * the project's connection. The constructors load the defaults, createRecords fills the record
 * pointers that are still null once the connection is open, and releaseRecords deletes the objects
 * and returns to the defaults. Because setDefaults nulls the pointers without deleting anything, a
 * project in use must delete its records before calling it. lispSetIsMetric writes the flag on the
 * current drawing's project.
 */
#include "shell/hvacProject.h"

#include "database/CDBConnection.h"
#include "database/QvDuctDbInfo.h"
#include "database/tblDiffL.h"
#include "database/tblDiffS.h"
#include "database/tblDuct.h"
#include "database/tblDwgDiff.h"
#include "database/tblLoadRoomCooling.h"
#include "database/tblLoadRoomHeating.h"
#include "lisp/adslib.h"
#include "shell/hvacApp.h"
#include "shell/lispArgs.h"
#include "shell/lispTable.h"

#include <cwchar>

// A null text gives an empty setting. Stopping at kCapacity - 1 leaves room for the terminator: a
// text of 25 characters keeps its first 19.
SettingText& SettingText::operator=(const wchar_t* text) {
    std::size_t length = 0;
    for (; text && text[length] && length + 1 < kCapacity; ++length) {
        m_text[length] = text[length];
    }
    m_text[length] = L'\0';
    return *this;
}

hvacPerProjectData::hvacPerProjectData() {
    setDefaults();
}

hvacPerProjectData::hvacPerProjectData(const CString& folder) {
    setDefaults();
    openIfProjectDrawing(folder, kModuleKey, false);
}

hvacPerProjectData::~hvacPerProjectData() {
    releaseRecords();
}

void hvacPerProjectData::setDefaults() {
    // A duct made from default settings equals a default duct in its lining and hangers.
    const QvDuctDbInfo duct;
    MATERIAL = L"GS";
    SHAPE = L"rd";
    OFFSET = L"c";
    VERTICALOFFSET = L"c";
    ixLayerSystem = 0;
    AIRFLOW = L"sa";
    DOUBLE_LINE = L"a";
    LINING = 0.0;
    dExteriorLining = duct.dExteriorLining;
    WIDTH = 12.0;
    DEPTH = 12.0;
    SIZEFOR = L"P";
    SIZESHAPE = L"RD2RC";
    SIZEVAL1 = 0.08;
    SIZEVAL2 = 0.0;
    SIZEVAL3 = 0.0;
    SIZEMAX = 24;
    Z1 = 0.0;
    Z2 = 0.0;
    dHangerZ = duct.dHangerZ;
    dHangerSize = duct.dHangerSize;
    dHangerDepth = duct.dHangerDepth;
    dHangerStartOffset = duct.dHangerStartOffset;
    dHangerSpacing = duct.dHangerSpacing;
    dHangerEndOffset = duct.dHangerEndOffset;
    dHangerLeftExtension = duct.dHangerLeftExtension;
    dHangerRightExtension = duct.dHangerRightExtension;
    iHangerType = duct.iHangerType;
    pTblDuct = nullptr;
    pTblDiffL = nullptr;
    pTblDiffS = nullptr;
    pTblDwgDiff = nullptr;
    pTblLoadRoomCooling = nullptr;
    pTblLoadRoomHeating = nullptr;
    bIsMetric = false;
}

bool hvacPerProjectData::createRecords(bool) {
    if (!getAppData() || !pConnection) {
        return false;
    }
    // A closed connection counts as success and leaves the pointers as they were, so a true answer
    // does not prove that a record object exists.
    if (!pConnection->IsConnected()) {
        return true;
    }
    if (!pTblDuct) {
        pTblDuct = new tblDuct(pConnection);
    }
    if (!pTblDiffL) {
        pTblDiffL = new tblDiffL(pConnection);
    }
    if (!pTblDiffS) {
        pTblDiffS = new tblDiffS(pConnection);
    }
    if (!pTblDwgDiff) {
        pTblDwgDiff = new tblDwgDiff(pConnection);
    }
    if (!pTblLoadRoomCooling) {
        pTblLoadRoomCooling = new tblLoadRoomCooling(pConnection);
    }
    if (!pTblLoadRoomHeating) {
        pTblLoadRoomHeating = new tblLoadRoomHeating(pConnection);
    }
    return true;
}

void hvacPerProjectData::releaseRecords() {
    delete pTblDuct;
    delete pTblDiffL;
    delete pTblDiffS;
    delete pTblDwgDiff;
    delete pTblLoadRoomHeating;
    delete pTblLoadRoomCooling;
    // Nulls the pointers just deleted, so that a later release, such as the one in the destructor,
    // deletes nothing twice. The duct settings and the metric flag fall back to their defaults as
    // well.
    setDefaults();
    if (pConnection) {
        pConnection->CloseAllTables();
    }
}

void releaseModuleRecords(qvPerProjectData* project) {
    if (project) {
        // The cast is unchecked: the project must have been made as an hvacPerProjectData.
        static_cast<hvacPerProjectData*>(project)->releaseRecords();
    }
}

int lispSetIsMetric() {
    resbuf* args = acedGetArgs();
    resbuf* cursor = args;
    bool metric = false;
    const bool read = lispReadBool(cursor, metric);
    if (read) {
        getAppData()->getCurrentDocData()->pHvacProject->bIsMetric = metric;
    }
    acutRelRb(args);
    return read ? kLispOk : kLispWrongType;
}
