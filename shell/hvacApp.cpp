#include "shell/hvacApp.h"

#include "apps/acdocman.h"
#include "apps/aceditor.h"
#include "ed/aced.h"
#include "shell/paths.h"
#include "shell/reactors.h"

namespace {
hvacAppData* theAppData = nullptr;
} // namespace

hvacAppData* getAppData() { return theAppData; }

void createAppData() { theAppData = new hvacAppData(); }

void destroyAppData() {
    delete theAppData;
    theAppData = nullptr;
}

// ---------------------------------------------------------------------------------------
// Projects

qvPerProjectData::~qvPerProjectData() = default;

// Opening the project database belongs to the database subsystem; until it is part of the
// module no project has a connection, and every connect answers false.
bool qvPerProjectData::connect(const wchar_t*, bool) { return isConnected(); }

bool qvPerProjectData::isConnected() const { return pConnection != nullptr; }

hvacPerProjectData::hvacPerProjectData(const CString& folder) { sFolder = folder; }

// ---------------------------------------------------------------------------------------
// Drawing records

qvPerDocData::qvPerDocData(const CString& path, AcDbDatabase* database, qvPerProjectData* project)
    : sPath(path), sTitle(fileNameOfPath(path)), pProject(project), pDatabase(database) {
    if (pProject) {
        ++pProject->nRefCount;
    }
}

qvPerDocData::~qvPerDocData() {
    if (pProject) {
        --pProject->nRefCount;
    }
}

bool qvPerDocData::connect(bool bPrint) { return connectModuleDatabase(bPrint, this); }

bool qvPerDocData::connectDatabase(bool bPrint, const wchar_t* moduleKey) {
    if (pProject && pProject->isConnected()) {
        return true;
    }
    if (pProject && pProject->connect(moduleKey, bPrint)) {
        return true;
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
    loadAlignmentPoint();
    if (bAlignmentSet) {
        return true;
    }
    if (bPrint) {
        acutPrintf(L"\nAlignment point not set yet!\nIt must be set before ducts can be inserted.");
    }
    return false;
}

hvacPerDocData::hvacPerDocData(const CString& path, AcDbDatabase* database,
                               hvacPerProjectData* project)
    : qvPerDocData(path, database, project), pHvacProject(project) {}

// ---------------------------------------------------------------------------------------
// The application object

qvAppData::qvAppData() {
    pDocReactor = new qvDocReactor(this);
    if (AcApDocManager* manager = acDocManagerPtr()) {
        manager->addReactor(pDocReactor);
    }
    pEditorReactor = new qvEditorReactor(this);
    if (AcEditor* editor = acedEditor()) {
        editor->addReactor(pEditorReactor);
    }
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
        manager->removeReactor(pDocReactor);
    }
    delete pDocReactor;
    pDocReactor = nullptr;
    if (AcEditor* editor = acedEditor()) {
        editor->removeReactor(pEditorReactor);
    }
    delete pEditorReactor;
    pEditorReactor = nullptr;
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
        POSITION head = lstDocData.GetHeadPosition();
        qvPerDocData* record = lstDocData.GetAt(found);
        lstDocData.SetAt(found, lstDocData.GetAt(head));
        lstDocData.SetAt(head, record);
        return true;
    }
    CString folder = folderOfPath(path);
    qvPerProjectData* project = nullptr;
    POSITION projectPosition = nullptr;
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
        return true;
    }
    qvPerDocData* record = lstDocData.GetAt(found);
    qvPerProjectData* project = record->pProject;
    lstDocData.RemoveAt(found);
    deleteDocData(record);
    POSITION projectPosition = nullptr;
    if (project && project->nRefCount == 0 && findProjectPosition(project->sFolder, projectPosition)) {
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

hvacAppData::hvacAppData() { pHvacDocReactor = new HvacDocReactor(); }

hvacAppData::~hvacAppData() { delete pHvacDocReactor; }

hvacPerDocData* hvacAppData::getCurrentDocData() const {
    return static_cast<hvacPerDocData*>(qvAppData::getCurrentDocData());
}

// ---------------------------------------------------------------------------------------
// Module hooks

qvPerProjectData* createProjectData(const CString& folder) { return new hvacPerProjectData(folder); }

void deleteProjectData(qvPerProjectData* project) { delete static_cast<hvacPerProjectData*>(project); }

qvPerDocData* createDocData(const CString& path, AcDbDatabase* database, qvPerProjectData* project) {
    return new hvacPerDocData(path, database, static_cast<hvacPerProjectData*>(project));
}

void deleteDocData(qvPerDocData* record) { delete static_cast<hvacPerDocData*>(record); }

bool connectModuleDatabase(bool bPrint, qvPerDocData* record) {
    return record && record->connectDatabase(bPrint, kModuleKey);
}

void onDocumentCreated() {}
