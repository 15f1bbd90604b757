/*
 * Keeps a record for each open drawing and one project record per folder, shared by the drawings
 * in it, all owned by a single application object. The head of the drawing list is the current
 * drawing, and the connection and table getters start from it. Drawings enter through
 * addOrActivate and leave through removeDocument, which also drops a project once no drawing
 * counts on it. The general qv classes create, delete and connect their records through the module
 * hooks at the end, which supply the hvac types.
 */
#include "shell/hvacApp.h"

#include "apps/acdocman.h"
#include "apps/aceditor.h"
#include "database/CDBConnection.h"
#include "ed/aced.h"
#include "shell/paths.h"
#include "shell/reactors.h"

#include <cmath>

namespace {
hvacAppData* theAppData = nullptr;
} // namespace

hvacAppData* getAppData() {
    return theAppData;
}

void createAppData() {
    // The pointer is set only after the constructor has finished, so getAppData does not yet
    // return the new object while it registers reactors and adds the open drawings.
    theAppData = new hvacAppData();
}

void destroyAppData() {
    delete theAppData;
    theAppData = nullptr;
}

// ---------------------------------------------------------------------------------------
// Drawing records

qvPerDocData::qvPerDocData(const CString& path, AcDbDatabase* database, qvPerProjectData* project)
    : sPath(path), sTitle(fileNameOfPath(path)), pProject(project), pDatabase(database) {
    // Each drawing record holds one count on its project, given back in the destructor.
    // removeDocument relies on it to see when a project is no longer used.
    if (pProject) {
        ++pProject->nRefCount;
    }
}

qvPerDocData::qvPerDocData(AcApDocument* document, qvPerProjectData* project)
    : qvPerDocData(document ? CString(document->fileName()) : CString(),
                   document ? document->database() : nullptr, project) {}

qvPerDocData::~qvPerDocData() {
    if (pProject) {
        --pProject->nRefCount;
    }
}

bool qvPerDocData::connect(bool bPrint) {
    // The call goes out to the module hook, which comes back into connectDatabase with the
    // module's key and then creates the module's own records.
    return connectModuleDatabase(bPrint, this);
}

bool qvPerDocData::connectDatabase(bool bPrint, const wchar_t* moduleKey) {
    if (!pProject) {
        return false;
    }
    // The connection belongs to the project, so a second drawing of the same folder finds it open.
    // Success is judged by asking isConnected again, not by what connect returns.
    if (!pProject->isConnected()) {
        pProject->connect(moduleKey, bPrint);
    }
    if (pProject->isConnected()) {
        // Runs on every call, also when the project was already connected.
        return pProject->createGeneralRecords(bPrint);
    }
    if (bPrint) {
        CString key(moduleKey);
        if (key == L"qv_elec") {
            acutPrintf(L"\nCannot connect to the electrical database (Connection Error Code 1).");
        } else if (key == L"qv_hvac") {
            acutPrintf(L"\nCannot connect to the HVAC database (Connection Error Code 1).");
        } else if (key == L"qv_plumb") {
            acutPrintf(L"\nCannot connect to the plumbing database (Connection Error Code 1).");
        }
    }
    return false;
}

bool qvPerDocData::checkAlignmentPoint(bool bPrint) {
    if (bAlignmentSet) {
        return true;
    }
    // As long as no point is set, each call tries to load it again, so a point stored later is
    // picked up without reopening the drawing.
    loadAlignmentPoint();
    if (bAlignmentSet) {
        return true;
    }
    if (bPrint) {
        acutPrintf(L"\nAlignment point not set yet!\nIt must be set before ducts can be inserted.");
    }
    return false;
}

AcGePoint2d qvPerDocData::toAlignment(const AcGePoint2d& point) {
    if (!checkAlignmentPoint(false)) {
        return point;
    }
    // Turns the point about the alignment point by way of its polar form. With the alignment point
    // at (10, 0) and an angle of 90 degrees, (10, 5) lies at 90 - 90 = 0 degrees and distance 5,
    // so it becomes (5, 0). Without an alignment point the input comes back unchanged and nothing
    // is printed.
    const double angle =
        std::atan2(point.y - ptAlignment.y, point.x - ptAlignment.x) - dAlignmentAngle;
    const double distance = std::hypot(point.x - ptAlignment.x, point.y - ptAlignment.y);
    return AcGePoint2d(distance * std::cos(angle), distance * std::sin(angle));
}

AcGePoint2d qvPerDocData::fromAlignment(const AcGePoint2d& point) {
    if (!checkAlignmentPoint(false)) {
        return point;
    }
    // The inverse of toAlignment: the angle is added back before the alignment point, so (5, 0) in
    // the example there returns to (10, 5).
    const double angle = std::atan2(point.y, point.x) + dAlignmentAngle;
    const double distance = std::hypot(point.x, point.y);
    return AcGePoint2d(ptAlignment.x + distance * std::cos(angle),
                       ptAlignment.y + distance * std::sin(angle));
}

AcGePoint3d qvPerDocData::toAlignment(const AcGePoint3d& point) {
    const AcGePoint2d plan = toAlignment(AcGePoint2d(point.x, point.y));
    return AcGePoint3d(plan.x, plan.y, point.z);
}

AcGePoint3d qvPerDocData::fromAlignment(const AcGePoint3d& point) {
    const AcGePoint2d plan = fromAlignment(AcGePoint2d(point.x, point.y));
    return AcGePoint3d(plan.x, plan.y, point.z);
}

// pHvacProject is the same project as the base's pProject under its full type. Only the base
// constructor counts the reference.
hvacPerDocData::hvacPerDocData(const CString& path, AcDbDatabase* database,
                               hvacPerProjectData* project)
    : qvPerDocData(path, database, project), pHvacProject(project) {}

// ---------------------------------------------------------------------------------------
// The application object

qvAppData::qvAppData() {
    // The reactor is created even when there is no document manager, so the destructor can delete
    // it either way.
    pDocReactor = new qvDocReactor(this);
    if (AcApDocManager* manager = acDocManagerPtr()) {
        manager->addReactor(pDocReactor);
    }
    pEditorReactor = new qvEditorReactor(this);
    if (AcEditor* editor = acedEditor()) {
        editor->addReactor(pEditorReactor);
    }
    // Drawings already open at this moment get their records here. Each new one goes to the head
    // of the list, and the iterator is the caller's to delete.
    if (AcApDocManager* manager = acDocManagerPtr()) {
        AcApDocumentIterator* it = manager->newAcApDocumentIterator();
        for (; it && !it->done(); it->step()) {
            documentAdded(it->document());
        }
        delete it;
    }
}

qvAppData::~qvAppData() {
    if (AcApDocManager* manager = acDocManagerPtr()) {
        // Reactors are taken off the host before they are deleted, or the host would keep pointers
        // to freed objects.
        manager->removeReactor(pDocReactor);
    }
    delete pDocReactor;
    pDocReactor = nullptr;
    if (AcEditor* editor = acedEditor()) {
        editor->removeReactor(pEditorReactor);
    }
    delete pEditorReactor;
    pEditorReactor = nullptr;
    // Drawing records must go before the projects: their destructor lowers nRefCount in the
    // project, which would be freed memory in the reverse order.
    while (!lstDocData.IsEmpty()) {
        deleteDocData(lstDocData.RemoveHead());
    }
    while (!lstProjectData.IsEmpty()) {
        deleteProjectData(lstProjectData.RemoveHead());
    }
}

bool qvAppData::documentAdded(AcApDocument* document) {
    if (!document) {
        return false;
    }
    return addOrActivate(CString(document->fileName()), document->database());
}

bool qvAppData::addOrActivate(const CString& path, AcDbDatabase* database) {
    POSITION found = nullptr;
    if (findDocPosition(path, found)) {
        // Activation swaps the found record with the head and leaves the others in place: A, B, C
        // becomes C, B, A when C is activated. Positions stay valid, but the order after the head
        // is no history of use.
        POSITION head = lstDocData.GetHeadPosition();
        qvPerDocData* record = lstDocData.GetAt(found);
        lstDocData.SetAt(found, lstDocData.GetAt(head));
        lstDocData.SetAt(head, record);
        return true;
    }
    CString folder = folderOfPath(path);
    qvPerProjectData* project = nullptr;
    POSITION projectPosition = nullptr;
    // A drawing joins the project of its folder if there is one. The record created below adds the
    // count, so a new project does not stay at zero.
    if (findProjectPosition(folder, projectPosition)) {
        project = lstProjectData.GetAt(projectPosition);
    } else {
        project = createProjectData(folder);
        lstProjectData.AddHead(project);
    }
    lstDocData.AddHead(createDocData(path, database, project));
    return true;
}

bool qvAppData::documentRemoved(AcApDocument* document) {
    if (!document) {
        return false;
    }
    return removeDocument(CString(document->fileName()));
}

bool qvAppData::removeDocument(const CString& path) {
    POSITION found = nullptr;
    if (!findDocPosition(path, found)) {
        // A path without a record counts as already removed. The result is false only in
        // documentRemoved, for a null document.
        return true;
    }
    qvPerDocData* record = lstDocData.GetAt(found);
    // The project pointer is read before the record is deleted, and the count is tested after,
    // because the record's destructor lowers it. If the removed drawing was the head, the next in
    // the list becomes current.
    qvPerProjectData* project = record->pProject;
    lstDocData.RemoveAt(found);
    deleteDocData(record);
    POSITION projectPosition = nullptr;
    if (project && project->nRefCount == 0 &&
        findProjectPosition(project->sFolder, projectPosition)) {
        lstProjectData.RemoveAt(projectPosition);
        deleteProjectData(project);
    }
    return true;
}

qvPerDocData* qvAppData::getCurrentDocData() const {
    return lstDocData.IsEmpty() ? nullptr : lstDocData.GetHead();
}

CDBConnection* qvAppData::getCurrentConnection() const {
    qvPerDocData* current = getCurrentDocData();
    if (!current || !current->pProject) {
        return nullptr;
    }
    return current->pProject->pConnection;
}

bool qvAppData::findDocPosition(const CString& path, POSITION& position) const {
    for (POSITION pos = lstDocData.GetHeadPosition(); pos;) {
        // GetNext moves pos on to the following element, so the position of the one being tested
        // is saved first. The comparison respects case, and `position` is written only on a match.
        POSITION here = pos;
        if (lstDocData.GetNext(pos)->sPath == path) {
            position = here;
            return true;
        }
    }
    return false;
}

bool qvAppData::findProjectPosition(const CString& folder, POSITION& position) const {
    for (POSITION pos = lstProjectData.GetHeadPosition(); pos;) {
        POSITION here = pos;
        if (lstProjectData.GetNext(pos)->sFolder == folder) {
            position = here;
            return true;
        }
    }
    return false;
}

bool qvAppData::findDocData(AcApDocument* document, POSITION& position) const {
    return document && findDocPosition(CString(document->fileName()), position);
}

CDBConnection* qvAppData::findConnectionByPath(const CString& path) const {
    // Both names are compared in upper case, unlike the case-sensitive drawing and folder
    // searches. Projects without an open connection are skipped before pConnection is used.
    CString wanted = path;
    wanted.MakeUpper();
    for (POSITION pos = lstProjectData.GetHeadPosition(); pos;) {
        qvPerProjectData* project = lstProjectData.GetNext(pos);
        if (!project->isConnected()) {
            continue;
        }
        CString name = project->pConnection->GetDatabaseName();
        name.MakeUpper();
        if (name == wanted) {
            return project->pConnection;
        }
    }
    return nullptr;
}

void qvAppData::clearRoomList() {
    if (qvPerDocData* current = getCurrentDocData()) {
        current->lstRoomInfo.RemoveAll();
    }
}

void qvAppData::printLists() const {
    acutPrintf(L"\nDocument list");
    for (POSITION pos = lstDocData.GetHeadPosition(); pos;) {
        acutPrintf(L"\n%s", static_cast<const wchar_t*>(lstDocData.GetNext(pos)->sPath));
    }
    acutPrintf(L"\nProject list");
    for (POSITION pos = lstProjectData.GetHeadPosition(); pos;) {
        acutPrintf(L"\n%s", static_cast<const wchar_t*>(lstProjectData.GetNext(pos)->sFolder));
    }
}

hvacAppData::hvacAppData() {
    // The base constructor has already run by now, so the open drawings have their records before
    // this reactor exists.
    pHvacDocReactor = new HvacDocReactor();
}

hvacAppData::~hvacAppData() {
    delete pHvacDocReactor;
}

hvacPerDocData* hvacAppData::getCurrentDocData() const {
    // The cast holds because the list is filled through createDocData, which makes hvacPerDocData
    // objects.
    return static_cast<hvacPerDocData*>(qvAppData::getCurrentDocData());
}

namespace {

// A record object of the current drawing's project, null without one.
template <class Record, class Project>
Record* currentRecord(const hvacAppData* app, Record* Project::*member) {
    hvacPerDocData* current = app->getCurrentDocData();
    return current && current->pHvacProject ? current->pHvacProject->*member : nullptr;
}

} // namespace

tblDuct* hvacAppData::getTblDuct() const {
    return currentRecord(this, &hvacPerProjectData::pTblDuct);
}
tblDiffL* hvacAppData::getTblDiffL() const {
    return currentRecord(this, &hvacPerProjectData::pTblDiffL);
}
tblDiffS* hvacAppData::getTblDiffS() const {
    return currentRecord(this, &hvacPerProjectData::pTblDiffS);
}
tblDwgDiff* hvacAppData::getTblDwgDiff() const {
    return currentRecord(this, &hvacPerProjectData::pTblDwgDiff);
}
tblLoadRoomCooling* hvacAppData::getTblLoadRoomCooling() const {
    return currentRecord(this, &hvacPerProjectData::pTblLoadRoomCooling);
}
tblLoadRoomHeating* hvacAppData::getTblLoadRoomHeating() const {
    return currentRecord(this, &hvacPerProjectData::pTblLoadRoomHeating);
}
tblGlobal* hvacAppData::getTblGlobal() const {
    return currentRecord(this, &qvPerProjectData::pTblGlobal);
}

int lispDisconnect() {
    hvacAppData* app = getAppData();
    if (qvPerDocData* current = app ? app->getCurrentDocData() : nullptr) {
        if (current->pProject) {
            // The connection is shared, so other drawings of the same folder lose it too.
            // connectDatabase connects again when it finds the project not connected.
            current->pProject->disconnect();
        }
    }
    return 0;
}

int lispCheckqv() {
    if (hvacAppData* app = getAppData()) {
        app->printLists();
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Module hooks

qvPerProjectData* createProjectData(const CString& folder) {
    return new hvacPerProjectData(folder);
}

void deleteProjectData(qvPerProjectData* project) {
    // Casts back to the type createProjectData made, so that the whole hvac object is destroyed.
    // deleteDocData does the same for drawing records.
    delete static_cast<hvacPerProjectData*>(project);
}

qvPerDocData* createDocData(const CString& path, AcDbDatabase* database,
                            qvPerProjectData* project) {
    // The project comes from createProjectData, so it is an hvacPerProjectData and the cast is
    // valid.
    return new hvacPerDocData(path, database, static_cast<hvacPerProjectData*>(project));
}

void deleteDocData(qvPerDocData* record) {
    delete static_cast<hvacPerDocData*>(record);
}

bool connectModuleDatabase(bool bPrint, qvPerDocData* record) {
    // The general connection and records come first; the module's own records are created only
    // once that has succeeded. A failure in either step makes the whole call false.
    if (!record || !record->connectDatabase(bPrint, kModuleKey)) {
        return false;
    }
    hvacPerProjectData* project = static_cast<hvacPerDocData*>(record)->pHvacProject;
    return project && project->createRecords(bPrint);
}

void onDocumentCreated() {}
