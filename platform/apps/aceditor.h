// Stands in for the host's editor object and its reactors. The editor is registered in the
// system registry as "AcEditor".
#pragma once

#include "db/dbmain.h"
#include "rx/rxclass.h"

#include <vector>

class AcEditorReactor : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcEditorReactor);
    ~AcEditorReactor() override = default;

    // A drawing was written; actualName is the file it went to (the automatic save file for
    // an automatic save).
    virtual void saveComplete(AcDbDatabase* database, const ACHAR* actualName);
    virtual void beginSave(AcDbDatabase* database, const ACHAR* intendedName);

protected:
    AcEditorReactor() = default;
};

class AcEditor : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcEditor);

    // Reactors are not owned; adding one twice adds it once.
    void addReactor(AcEditorReactor* reactor);
    void removeReactor(AcEditorReactor* reactor);
    // Sent by the host once a drawing has been written.
    void fireSaveComplete(AcDbDatabase* database, const ACHAR* actualName);
    void fireBeginSave(AcDbDatabase* database, const ACHAR* intendedName);

private:
    std::vector<AcEditorReactor*> m_reactors;
};

// The editor registered as "AcEditor" (registered on first use and when the platform loads).
AcEditor* acedEditor();
