#include "apps/acdocman.h"

#include "apps/aceditor.h"
#include "apps/mainframe.h"
#include "lisp/engine.h"
#include "rx/rxregsvc.h"

#include <algorithm>

ACRX_DEFINE_MEMBERS(AcApDocument, AcRxObject, nullptr)
ACRX_DEFINE_MEMBERS(AcApDocManagerReactor, AcRxObject, nullptr)
ACRX_DEFINE_MEMBERS(AcApDocManager, AcRxObject, nullptr)

AcApDocument::AcApDocument(std::wstring fileName, std::unique_ptr<AcDbDatabase> database)
    : m_fileName(std::move(fileName)), m_database(std::move(database)) {}

AcApDocument::~AcApDocument() = default;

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

AcApDocumentIterator* AcApDocManager::newAcApDocumentIterator() const {
    std::vector<AcApDocument*> documents;
    for (const auto& document : m_documents) {
        documents.push_back(document.get());
    }
    return new AcApDocumentIterator(std::move(documents));
}

void AcApDocManager::addReactor(AcApDocManagerReactor* reactor) {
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
    std::vector<AcApDocManagerReactor*> listeners = m_reactors;
    for (AcApDocManagerReactor* reactor : listeners) {
        if (std::find(m_reactors.begin(), m_reactors.end(), reactor) != m_reactors.end()) {
            event(reactor);
        }
    }
}

void AcApDocManager::makeActive(AcApDocument* document) {
    if (m_active != nullptr && m_active != document) {
        AcApDocument* old = m_active;
        notify([&](AcApDocManagerReactor* r) { r->documentToBeDeactivated(old); });
    }
    notify([&](AcApDocManagerReactor* r) { r->documentToBeActivated(document); });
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
        name = L"Drawing" + std::to_wstring(++m_unnamedCount) + L".dwg";
    }
    auto* document = new AcApDocument(name, std::make_unique<AcDbDatabase>());
    m_documents.emplace_back(document);
    notify([&](AcApDocManagerReactor* r) { r->documentCreateStarted(document); });
    makeActive(document);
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
    notify([&](AcApDocManagerReactor* r) { r->documentToBeDestroyed(document); });
    std::unique_ptr<AcApDocument> closing = std::move(*found);
    m_documents.erase(std::find(m_documents.begin(), m_documents.end(), nullptr));
    if (m_active == document) {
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
    std::wstring fileName = document->fileName();
    closing.reset();
    notify([&](AcApDocManagerReactor* r) { r->documentDestroyed(fileName.c_str()); });
    return Acad::eOk;
}

void AcApDocManager::closeAllDocuments() {
    while (!m_documents.empty()) {
        closeDocument(m_documents.back().get());
    }
}

Acad::ErrorStatus AcApDocManager::documentSavedAs(AcApDocument* document, const ACHAR* fileName) {
    if (document == nullptr || fileName == nullptr || *fileName == 0 ||
        std::none_of(m_documents.begin(), m_documents.end(),
                     [&](const auto& d) { return d.get() == document; })) {
        return Acad::eInvalidInput;
    }
    document->m_fileName = fileName;
    if (document == m_active) {
        acedGetAcadFrame()->showDocument(document->docTitle());
    }
    acedEditor()->fireSaveComplete(document->database(), fileName);
    return Acad::eOk;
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
    static AcApDocManager* manager = [] {
        acedEditor(); // the editor is registered before anyone looks for it
        return new AcApDocManager;
    }();
    return manager;
}

AcApDocument* curDoc() {
    return acDocManagerPtr()->curDocument();
}
