// The document and editor reactors that keep the application object's drawing records in
// step with the host, and the one that runs the product's to-do hook on activation.
#pragma once

#include "apps/acdocman.h"
#include "apps/aceditor.h"

class qvAppData;

class qvDocReactor : public AcApDocManagerReactor {
public:
    qvDocReactor() = default;
    explicit qvDocReactor(qvAppData* owner) : pOwner(owner) {}
    void documentCreated(AcApDocument* document) override;
    void documentCreateStarted(AcApDocument* document) override;
    void documentToBeActivated(AcApDocument* document) override;
    void documentToBeDestroyed(AcApDocument* document) override;

    qvAppData* pOwner = nullptr;
};

class qvEditorReactor : public AcEditorReactor {
public:
    explicit qvEditorReactor(qvAppData* owner) : pOwner(owner) {}
    void saveComplete(AcDbDatabase* database, const ACHAR* actualName) override;

    qvAppData* pOwner = nullptr;
};

class HvacDocReactor : public AcApDocManagerReactor {
public:
    HvacDocReactor();
    ~HvacDocReactor() override;
    void documentActivated(AcApDocument* document) override;
    virtual void detach();
};

bool getDoDocumentActivated();
void setDoDocumentActivated(bool value);

// The body of qv_hvac-setDoDocumentActivated.
int lispSetDoDocumentActivated();
