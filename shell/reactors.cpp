/*
 * Reacts to document events in three ways. qvDocReactor passes created, activated and closing
 * documents on to the application object, qvEditorReactor moves a drawing's record when it is
 * saved under another name, and HvacDocReactor calls the LISP to-do function on activation. A
 * static flag, set from C++ or LISP, switches off only the last of these.
 */
#include "shell/reactors.h"

#include "ed/aced.h"

#include "lisp/adslib.h"
#include "shell/hvacApp.h"
#include "shell/lispArgs.h"
#include "shell/productLisp.h"
#include <cstdlib>

namespace {
bool doDocumentActivated = true;
} // namespace

bool getDoDocumentActivated() {
    return doDocumentActivated;
}
void setDoDocumentActivated(bool value) {
    doDocumentActivated = value;
}

void qvDocReactor::documentCreateStarted(AcApDocument* document) {
    if (pOwner && document) {
        pOwner->bCreatingDocument = true;
    }
}

void qvDocReactor::documentCreated(AcApDocument* document) {
    if (!pOwner || !document) {
        return;
    }
    // Ends the state begun in documentCreateStarted before the record is added; the alignment
    // check comes after, as it needs a current record.
    pOwner->bCreatingDocument = false;
    pOwner->documentAdded(document);
    if (qvPerDocData* current = pOwner->getCurrentDocData()) {
        current->checkAlignmentPoint(false);
    }
    onDocumentCreated();
}

void qvDocReactor::documentToBeActivated(AcApDocument* document) {
    if (pOwner && document) {
        // Activation repeats the call made on creation, so documentAdded must cope with a document
        // it already knows.
        pOwner->documentAdded(document);
    }
}

void qvDocReactor::documentToBeDestroyed(AcApDocument* document) {
    if (pOwner && document) {
        pOwner->documentRemoved(document);
    }
}

void qvEditorReactor::saveComplete(AcDbDatabase* database, const ACHAR* actualName) {
    if (!pOwner || !actualName) {
        return;
    }
    AcApDocument* current = curDoc();
    // Saves of any database other than the current document's leave the records alone.
    if (!current || current->database() != database) {
        return;
    }
    CString autoSaveName;
    resbuf value;
    if (acedGetVar(L"savefile", &value) == RTNORM && value.restype == RTSTR) {
        autoSaveName = value.resval.rstring;
        // acedGetVar allocates the string, so it is freed once copied.
        free(value.resval.rstring);
    }
    qvPerDocData* record = pOwner->getCurrentDocData();
    if (!record) {
        return;
    }
    CString newPath(actualName);
    // An automatic save also arrives here under another path and must not count as a rename.
    // Saving C:\a.dwg as C:\b.dwg drops the record of a and adds or activates one for b.
    if (record->sPath != newPath && newPath != autoSaveName) {
        CString oldPath = record->sPath;
        pOwner->removeDocument(oldPath);
        pOwner->addOrActivate(newPath, database);
    }
}

HvacDocReactor::HvacDocReactor() {
    if (AcApDocManager* manager = acDocManagerPtr()) {
        manager->addReactor(this);
    }
}

HvacDocReactor::~HvacDocReactor() {
    detach();
}

void HvacDocReactor::detach() {
    if (AcApDocManager* manager = acDocManagerPtr()) {
        manager->removeReactor(this);
    }
}

void HvacDocReactor::documentActivated(AcApDocument* document) {
    if (!doDocumentActivated || !document) {
        return;
    }
    // Only a document that is idle gets the product's to-do hook.
    if (!document->isQuiescent()) {
        return;
    }
    callDoToDo();
}

int lispSetDoDocumentActivated() {
    resbuf* args = acedGetArgs();
    // A separate cursor keeps args at the head of the list, which acutRelRb needs.
    resbuf* cursor = args;
    bool value = false;
    // A missing or unreadable flag changes nothing and is not reported.
    if (lispReadBool(cursor, value)) {
        doDocumentActivated = value;
    }
    acutRelRb(args);
    return 0;
}
