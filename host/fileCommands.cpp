/*
 * Carries out the drawing-file commands by handing each to the document manager. A command takes
 * the current document or asks for a name through the command input, calls the manager and turns
 * the outcome into a LISP result code: RTCAN when the question was cancelled, RTNORM on success or
 * when an open or save-as name is left empty, RTERROR on failure. Nothing is kept here between
 * commands.
 */
#include "host/fileCommands.h"

#include "apps/acdocman.h"
#include "db/dbdrawingfile.h"
#include "ed/aced.h"
#include "ed/edcommand.h"

#include <string>

namespace {

// The word in what is both the verb of the failure message and the switch for the success message:
// "open" gives "Opened", other words give "Saved". On failure the drawing file's own message is
// preferred, and the text of the status code is used when that is null or empty.
int reported(Acad::ErrorStatus es, const wchar_t* what, const std::wstring& name) {
    if (es == Acad::eOk) {
        acutPrintf(L"\n%ls %ls", std::wstring(what) == L"open" ? L"Opened" : L"Saved",
                   name.c_str());
        return RTNORM;
    }
    const ACHAR* why = acdbDrawingFileMessage();
    acutPrintf(L"\nCannot %ls %ls: %ls", what, name.c_str(),
               why && *why ? why : acadErrorStatusText(es));
    return RTERROR;
}

AcApDocument* current() {
    return acDocManagerPtr()->curDocument();
}

int openDrawing(EdCommandInput& input) {
    std::wstring name;
    if (!input.text(L"\nEnter name of drawing to open: ", name)) {
        return RTCAN;
    }
    if (name.empty()) {
        return RTNORM;
    }
    Acad::ErrorStatus es = Acad::eOk;
    AcApDocument* opened = acDocManagerPtr()->openDocument(name.c_str(), &es);
    // The returned document decides success; es matters only when there is none.
    return reported(opened ? Acad::eOk : es, L"open", name);
}

int newDrawing(EdCommandInput& input) {
    std::wstring name;
    if (!input.text(L"\nEnter name of the new drawing <none>: ", name)) {
        return RTCAN;
    }
    // An empty answer is passed as null, which makes the manager number the drawing itself.
    AcApDocument* made = acDocManagerPtr()->newDocument(name.empty() ? nullptr : name.c_str());
    return made ? RTNORM : RTERROR;
}

int saveDrawing(EdCommandInput&) {
    AcApDocument* document = current();
    if (document == nullptr) {
        return RTERROR;
    }
    return reported(acDocManagerPtr()->saveDocument(document), L"save", document->fileName());
}

int saveDrawingAs(EdCommandInput& input) {
    // Looked up before the question, so without a document the user is not asked for a name in
    // vain.
    AcApDocument* document = current();
    std::wstring name;
    if (document == nullptr) {
        return RTERROR;
    }
    if (!input.text(L"\nSave drawing as: ", name)) {
        return RTCAN;
    }
    if (name.empty()) {
        return RTNORM;
    }
    return reported(acDocManagerPtr()->saveDocumentAs(document, name.c_str()), L"save", name);
}

int closeDrawing(EdCommandInput&) {
    AcApDocument* document = current();
    if (document == nullptr) {
        return RTERROR;
    }
    return acDocManagerPtr()->closeDocument(document) == Acad::eOk ? RTNORM : RTERROR;
}

} // namespace

void defineFileCommands() {
    edDefineCommand(L"OPEN", openDrawing);
    edDefineCommand(L"NEW", newDrawing);
    edDefineCommand(L"QSAVE", saveDrawing);
    edDefineCommand(L"SAVEAS", saveDrawingAs);
    edDefineCommand(L"CLOSE", closeDrawing);
}
