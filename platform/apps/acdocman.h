// Stands in for the host's documents and document manager: one document per open drawing,
// each with its own database and LISP namespace, one of them active; and the reactors that
// hear about documents being created, activated and destroyed.
//
// Events, in order:
//  - new document: documentCreateStarted, documentToBeDeactivated (the old active one),
//    documentToBeActivated, documentActivated, then every loaded module gets kLoadDwgMsg
//    (with the new document active), then documentCreated;
//  - activation of another document: documentToBeDeactivated, documentToBeActivated,
//    documentActivated;
//  - closing: documentToBeDestroyed, the next document is activated when the closed one was
//    active, documentDestroyed (with the file name).
// The active document's database is the working database and its LISP namespace is the
// selected one.
#pragma once

#include "db/acadstrc.h"
#include "db/dbmain.h"
#include "rx/rxclass.h"

#include <memory>
#include <string>
#include <vector>

class AcApDocument : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcApDocument);
    ~AcApDocument() override;

    // The drawing's full file name ("Drawing1.dwg" for one never saved).
    const ACHAR* fileName() const { return m_fileName.c_str(); }
    // The file name without its folder.
    const ACHAR* docTitle() const;
    AcDbDatabase* database() const { return m_database.get(); }
    bool isReadOnly() const { return false; }
    // True when no command or LISP evaluation is running in the document.
    bool isQuiescent() const { return m_commandDepth == 0; }
    // The host brackets every command and LISP evaluation it runs in a document.
    void beginCommand() { ++m_commandDepth; }
    void endCommand() {
        if (m_commandDepth > 0) {
            --m_commandDepth;
        }
    }

private:
    friend class AcApDocManager;
    AcApDocument(std::wstring fileName, std::unique_ptr<AcDbDatabase> database);
    std::wstring m_fileName;
    // Whether the file of that name was read into the document or written from it, so saving
    // may replace it.
    bool m_fileIsItsOwn = false;
    mutable std::wstring m_title;
    std::unique_ptr<AcDbDatabase> m_database;
    int m_commandDepth = 0;
};

class AcApDocManagerReactor : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcApDocManagerReactor);
    ~AcApDocManagerReactor() override = default;

    virtual void documentCreateStarted(AcApDocument* document);
    virtual void documentCreated(AcApDocument* document);
    virtual void documentToBeDestroyed(AcApDocument* document);
    virtual void documentDestroyed(const ACHAR* fileName);
    virtual void documentToBeActivated(AcApDocument* document);
    virtual void documentActivated(AcApDocument* document);
    virtual void documentToBeDeactivated(AcApDocument* document);

protected:
    AcApDocManagerReactor() = default;
};

class AcApDocumentIterator {
public:
    bool done() const { return m_index >= m_documents.size(); }
    void step() { ++m_index; }
    AcApDocument* document() const { return done() ? nullptr : m_documents[m_index]; }

private:
    friend class AcApDocManager;
    explicit AcApDocumentIterator(std::vector<AcApDocument*> documents)
        : m_documents(std::move(documents)) {}
    std::vector<AcApDocument*> m_documents;
    size_t m_index = 0;
};

class AcApDocManager : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcApDocManager);
    AcApDocManager() = default;
    ~AcApDocManager() override;

    AcApDocument* curDocument() const { return m_active; }
    AcApDocument* mdiActiveDocument() const { return m_active; }
    int documentCount() const { return static_cast<int>(m_documents.size()); }
    // The documents in the order they were created; the caller deletes the iterator.
    AcApDocumentIterator* newAcApDocumentIterator() const;

    // Reactors are not owned; adding one twice adds it once. A reactor removed while an
    // event is being sent hears no more.
    void addReactor(AcApDocManagerReactor* reactor);
    void removeReactor(AcApDocManagerReactor* reactor);

    // A new document with a default drawing, made active. Without a name it is called
    // "DrawingN.dwg" with the next free N; with one it takes that path (the drawing is not
    // read from the file: openDocument reads one).
    AcApDocument* newDocument(const ACHAR* fileName = nullptr);
    // eInvalidInput for a document the manager does not hold.
    Acad::ErrorStatus activateDocument(AcApDocument* document);
    Acad::ErrorStatus closeDocument(AcApDocument* document);
    void closeAllDocuments();
    // Records that the document's drawing was written under a new name: the document takes
    // the name and the editor reactors hear saveComplete. Writing the file is the caller's.
    Acad::ErrorStatus documentSavedAs(AcApDocument* document, const ACHAR* fileName);

    // Drawing files. A name ending in ".dxf" (any case) is DXF, any other the native drawing
    // file. On failure acdbDrawingFileMessage() (db/dbdrawingfile.h) says why in one line.
    // Opens the file as a new document, made active; null (and the status) when it cannot be
    // read, and then no document is made.
    AcApDocument* openDocument(const ACHAR* fileName, Acad::ErrorStatus* status = nullptr);
    // Writes the document to its own file. A document that was never read from or saved to
    // its file does not replace a file of that name that exists already (eFileAccessErr).
    Acad::ErrorStatus saveDocument(AcApDocument* document);
    // Writes the document to fileName, which it then takes (documentSavedAs).
    Acad::ErrorStatus saveDocumentAs(AcApDocument* document, const ACHAR* fileName);
    // Writes the document's drawing as DXF without renaming it.
    Acad::ErrorStatus exportDxf(AcApDocument* document, const ACHAR* fileName);
    AcApDocument* document(const AcDbDatabase* database) const;

private:
    template <typename Event> void notify(Event event);
    AcApDocument* addDocument(std::wstring name, std::unique_ptr<AcDbDatabase> database);
    bool holds(const AcApDocument* document) const;
    void makeActive(AcApDocument* document);
    std::vector<std::unique_ptr<AcApDocument>> m_documents;
    std::vector<AcApDocManagerReactor*> m_reactors;
    AcApDocument* m_active = nullptr;
    int m_unnamedCount = 0;
};

// The process's document manager; it lives until the process ends.
AcApDocManager* acDocManagerPtr();
#define acDocManager acDocManagerPtr()
// The active document, or null.
AcApDocument* curDoc();
