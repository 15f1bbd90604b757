/*
 * Owns the open documents, keeps one of them active and tells registered reactors about each
 * change. Creating and opening both end in addDocument(), which lists the document and then
 * activates it; makeActive() is where the working database, the LISP namespace and the frame title
 * are switched together. Saving picks DXF or the drawing format by file extension and guards
 * existing files through a flag in the document that says whether the file is its own. Events are
 * sent in a fixed order around each change, so a reactor can rely on what is already in place when
 * it is called.
 */
#include "apps/acdocman.h"

#include "apps/aceditor.h"
#include "apps/mainframe.h"
#include "db/dbdrawingfile.h"
#include "lisp/engine.h"
#include "rx/rxregsvc.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>

ACRX_DEFINE_MEMBERS(AcApDocument, AcRxObject, nullptr)
ACRX_DEFINE_MEMBERS(AcApDocManagerReactor, AcRxObject, nullptr)
ACRX_DEFINE_MEMBERS(AcApDocManager, AcRxObject, nullptr)

AcApDocument::AcApDocument(std::wstring fileName, std::unique_ptr<AcDbDatabase> database)
    : m_fileName(std::move(fileName)), m_database(std::move(database)) {}

AcApDocument::~AcApDocument() = default;

// The title is built anew in m_title on each call, so the pointer holds only until the next call
// or the end of the document. Both kinds of slash separate: "jobs\\a.dwg" and "jobs/a.dwg" both
// give "a.dwg".
const ACHAR* AcApDocument::docTitle() const {
    size_t slash = m_fileName.find_last_of(L"/\\");
    m_title = slash == std::wstring::npos ? m_fileName : m_fileName.substr(slash + 1);
    return m_title.c_str();
}

void AcApDocManagerReactor::documentCreateStarted(AcApDocument*) {}
void AcApDocManagerReactor::documentCreated(AcApDocument*) {}
void AcApDocManagerReactor::documentToBeDestroyed(AcApDocument*) {}
void AcApDocManagerReactor::documentDestroyed(const ACHAR*) {}
void AcApDocManagerReactor::documentToBeActivated(AcApDocument*) {}
void AcApDocManagerReactor::documentActivated(AcApDocument*) {}
void AcApDocManagerReactor::documentToBeDeactivated(AcApDocument*) {}

AcApDocManager::~AcApDocManager() {
    m_reactors.clear(); // reactors may be gone already while the process ends
    closeAllDocuments();
}

// A snapshot of the list that the caller must delete. Documents opened later are not in it, and
// one closed meanwhile leaves a dangling pointer behind.
AcApDocumentIterator* AcApDocManager::newAcApDocumentIterator() const {
    std::vector<AcApDocument*> documents;
    for (const auto& document : m_documents) {
        documents.push_back(document.get());
    }
    return new AcApDocumentIterator(std::move(documents));
}

void AcApDocManager::addReactor(AcApDocManagerReactor* reactor) {
    // Null and repeated registrations are ignored, so a reactor hears each event once and a single
    // removal is enough.
    if (reactor != nullptr &&
        std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end()) {
        m_reactors.push_back(reactor);
    }
}

void AcApDocManager::removeReactor(AcApDocManagerReactor* reactor) {
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

// Reactors may add or remove reactors (themselves included) while hearing an event.
template <typename Event> void AcApDocManager::notify(Event event) {
    // Iterates over a copy, because a change to m_reactors would invalidate its iterators. The
    // lookup before each call skips reactors removed during this event, which may already be
    // deleted; those added during it hear the next one.
    std::vector<AcApDocManagerReactor*> listeners = m_reactors;
    for (AcApDocManagerReactor* reactor : listeners) {
        if (std::find(m_reactors.begin(), m_reactors.end(), reactor) != m_reactors.end()) {
            event(reactor);
        }
    }
}

// During both "to be" events the old document is still the active one. After a close m_active is
// null, so no deactivation is announced for a document that is going away.
void AcApDocManager::makeActive(AcApDocument* document) {
    if (m_active != nullptr && m_active != document) {
        AcApDocument* old = m_active;
        notify([&](AcApDocManagerReactor* r) { r->documentToBeDeactivated(old); });
    }
    notify([&](AcApDocManagerReactor* r) { r->documentToBeActivated(document); });
    // Everything that follows the current document changes between the two activation events, so
    // that documentActivated finds database, namespace and title in agreement.
    m_active = document;
    acdbHostApplicationServices()->setWorkingDatabase(document->database());
    lispSelectNamespace(document);
    acedGetAcadFrame()->showDocument(document->docTitle());
    notify([&](AcApDocManagerReactor* r) { r->documentActivated(document); });
}

AcApDocument* AcApDocManager::newDocument(const ACHAR* fileName) {
    std::wstring name;
    if (fileName != nullptr && *fileName != 0) {
        name = fileName;
    } else {
        // Only unnamed drawings use up a number: the first is Drawing1.dwg and the second
        // Drawing2.dwg, whatever named ones come between.
        name = L"Drawing" + std::to_wstring(++m_unnamedCount) + L".dwg";
    }
    return addDocument(name, std::make_unique<AcDbDatabase>());
}

AcApDocument* AcApDocManager::addDocument(std::wstring name,
                                          std::unique_ptr<AcDbDatabase> database) {
    auto* document = new AcApDocument(std::move(name), std::move(database));
    // The list takes ownership before the first event, so a reactor that looks the document up
    // during documentCreateStarted already finds it.
    m_documents.emplace_back(document);
    notify([&](AcApDocManagerReactor* r) { r->documentCreateStarted(document); });
    makeActive(document);
    // Sent after activation, so a module that handles the message finds the new document current.
    acrxSendModuleMessage(AcRx::kLoadDwgMsg);
    notify([&](AcApDocManagerReactor* r) { r->documentCreated(document); });
    return document;
}

Acad::ErrorStatus AcApDocManager::activateDocument(AcApDocument* document) {
    auto found = std::find_if(m_documents.begin(), m_documents.end(),
                              [&](const auto& d) { return d.get() == document; });
    if (document == nullptr || found == m_documents.end()) {
        return Acad::eInvalidInput;
    }
    // Activating the document that is already active succeeds without sending events.
    if (document != m_active) {
        makeActive(document);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::closeDocument(AcApDocument* document) {
    auto found = std::find_if(m_documents.begin(), m_documents.end(),
                              [&](const auto& d) { return d.get() == document; });
    if (document == nullptr || found == m_documents.end()) {
        return Acad::eInvalidInput;
    }
    // Sent while the document is still listed and its database intact, the last moment for
    // reactors to use either.
    notify([&](AcApDocManagerReactor* r) { r->documentToBeDestroyed(document); });
    // The move leaves a null slot, which the next line finds and removes. The document itself
    // lives on in closing, since its database and name are still needed below.
    std::unique_ptr<AcApDocument> closing = std::move(*found);
    m_documents.erase(std::find(m_documents.begin(), m_documents.end(), nullptr));
    if (m_active == document) {
        // Cleared first so that makeActive() does not announce a deactivation for the closing
        // document. The last document in the list takes over; with none left, namespace and frame
        // are set to nothing.
        m_active = nullptr;
        if (acdbHostApplicationServices()->workingDatabase() == document->database()) {
            acdbHostApplicationServices()->setWorkingDatabase(nullptr);
        }
        if (!m_documents.empty()) {
            makeActive(m_documents.back().get());
        } else {
            lispSelectNamespace(nullptr);
            acedGetAcadFrame()->showDocument(nullptr);
        }
    }
    lispDropNamespace(document);
    // Copied before the document is freed, because documentDestroyed can pass on only the name by
    // then.
    std::wstring fileName = document->fileName();
    closing.reset();
    notify([&](AcApDocManagerReactor* r) { r->documentDestroyed(fileName.c_str()); });
    return Acad::eOk;
}

void AcApDocManager::closeAllDocuments() {
    // Each pass removes one document, so the loop ends. When the active one closes, its
    // predecessor in the list becomes active for a moment and the usual events are sent.
    while (!m_documents.empty()) {
        closeDocument(m_documents.back().get());
    }
}

// Records a save that has already happened and writes nothing itself: the document takes the name
// and from then on counts as owner of that file, so a later plain save may replace it.
Acad::ErrorStatus AcApDocManager::documentSavedAs(AcApDocument* document, const ACHAR* fileName) {
    if (document == nullptr || fileName == nullptr || *fileName == 0 ||
        std::none_of(m_documents.begin(), m_documents.end(),
                     [&](const auto& d) { return d.get() == document; })) {
        return Acad::eInvalidInput;
    }
    document->m_fileName = fileName;
    document->m_fileIsItsOwn = true;
    if (document == m_active) {
        acedGetAcadFrame()->showDocument(document->docTitle());
    }
    acedEditor()->fireSaveComplete(document->database(), fileName);
    return Acad::eOk;
}

bool AcApDocManager::holds(const AcApDocument* document) const {
    return document != nullptr && std::any_of(m_documents.begin(), m_documents.end(),
                                              [&](const auto& d) { return d.get() == document; });
}

namespace {

// Lower-cased before comparing, so "plan.DXF" is treated as DXF too.
bool isDxfName(const std::wstring& name) {
    std::filesystem::path path(name);
    std::wstring extension = path.extension().wstring();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::towlower);
    return extension == L".dxf";
}

} // namespace

AcApDocument* AcApDocManager::openDocument(const ACHAR* fileName, Acad::ErrorStatus* status) {
    // Made without the default drawing content, as a database about to be filled from a file has
    // to be.
    auto database = std::make_unique<AcDbDatabase>(false);
    Acad::ErrorStatus es = Acad::eInvalidInput;
    if (fileName != nullptr && *fileName != 0) {
        es =
            isDxfName(fileName) ? database->readDxfFile(fileName) : database->readDwgFile(fileName);
    }
    if (status != nullptr) {
        *status = es;
    }
    // The document is added only after a successful read. On failure the database is freed here,
    // and the open documents and the active one stay as they were.
    if (es != Acad::eOk) {
        return nullptr;
    }
    AcApDocument* document = addDocument(fileName, std::move(database));
    document->m_fileIsItsOwn = true;
    return document;
}

Acad::ErrorStatus AcApDocManager::saveDocument(AcApDocument* document) {
    if (!holds(document)) {
        return Acad::eInvalidInput;
    }
    std::wstring name = document->fileName();
    AcDbDatabase* db = document->database();
    std::error_code error;
    // Only a drawing read from its file, or saved to it before, may replace it.
    if (!document->m_fileIsItsOwn && std::filesystem::exists(std::filesystem::path(name), error)) {
        return acdbDrawingFileFailure(
            Acad::eFileAccessErr,
            name + L": exists and was not read into this drawing; it is not replaced (save the "
                   L"drawing under another name)");
    }
    // A new drawing whose name is free on disk becomes owner of the file with its first successful
    // save, so the second save passes the check above. After a failed save the flag keeps its
    // value.
    Acad::ErrorStatus es = isDxfName(name) ? db->dxfOut(name.c_str()) : db->saveAs(name.c_str());
    if (es == Acad::eOk) {
        document->m_fileIsItsOwn = true;
        acedEditor()->fireSaveComplete(db, name.c_str());
    }
    return es;
}

Acad::ErrorStatus AcApDocManager::saveDocumentAs(AcApDocument* document, const ACHAR* fileName) {
    if (!holds(document) || fileName == nullptr || *fileName == 0) {
        return Acad::eInvalidInput;
    }
    AcDbDatabase* db = document->database();
    // Written first and renamed only on success, so a failed save leaves the document with its old
    // name. The ownership check of saveDocument() is not made here, because the caller has named
    // the target.
    Acad::ErrorStatus es = isDxfName(fileName) ? db->dxfOut(fileName) : db->saveAs(fileName);
    if (es != Acad::eOk) {
        return es;
    }
    return documentSavedAs(document, fileName);
}

Acad::ErrorStatus AcApDocManager::exportDxf(AcApDocument* document, const ACHAR* fileName) {
    if (!holds(document) || fileName == nullptr || *fileName == 0) {
        return Acad::eInvalidInput;
    }
    // A copy only: neither the name nor the ownership flag changes, and no save event is sent from
    // here.
    return document->database()->dxfOut(fileName);
}

AcApDocument* AcApDocManager::document(const AcDbDatabase* database) const {
    for (const auto& document : m_documents) {
        if (document->database() == database) {
            return document.get();
        }
    }
    return nullptr;
}

AcApDocManager* acDocManagerPtr() {
    // Built on the first call and shared from then on. Nothing here deletes it, so documents are
    // closed by calling closeAllDocuments(), as the host session does when it stops.
    static AcApDocManager* manager = [] {
        acedEditor(); // the editor is registered before anyone looks for it
        return new AcApDocManager;
    }();
    return manager;
}

AcApDocument* curDoc() {
    return acDocManagerPtr()->curDocument();
}
