/*
 * Keeps the list of editor reactors and sends them the two save events in the order they were
 * added. The one editor is built by the first acedEditor() call, which also puts it in the system
 * registry; the constant at the end makes that call during static initialisation.
 */
#include "apps/aceditor.h"

#include "rx/rxdict.h"

#include <algorithm>

ACRX_DEFINE_MEMBERS(AcEditorReactor, AcRxObject, nullptr)
ACRX_DEFINE_MEMBERS(AcEditor, AcRxObject, nullptr)

void AcEditorReactor::saveComplete(AcDbDatabase*, const ACHAR*) {}
void AcEditorReactor::beginSave(AcDbDatabase*, const ACHAR*) {}

void AcEditor::addReactor(AcEditorReactor* reactor) {
    if (reactor != nullptr &&
        std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end()) {
        m_reactors.push_back(reactor);
    }
}

void AcEditor::removeReactor(AcEditorReactor* reactor) {
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

namespace {
template <typename Event>
void notifyAll(const std::vector<AcEditorReactor*>& reactors, Event event) {
    // The loop walks a copy because a handler may add or remove reactors, which would invalidate
    // iterators into the live list. The live list is still asked before each call, so a reactor
    // removed meanwhile is skipped, and one added meanwhile waits for the next event.
    std::vector<AcEditorReactor*> listeners = reactors;
    for (AcEditorReactor* reactor : listeners) {
        if (std::find(reactors.begin(), reactors.end(), reactor) != reactors.end()) {
            event(reactor);
        }
    }
}
} // namespace

void AcEditor::fireSaveComplete(AcDbDatabase* database, const ACHAR* actualName) {
    notifyAll(m_reactors, [&](AcEditorReactor* r) { r->saveComplete(database, actualName); });
}

void AcEditor::fireBeginSave(AcDbDatabase* database, const ACHAR* intendedName) {
    notifyAll(m_reactors, [&](AcEditorReactor* r) { r->beginSave(database, intendedName); });
}

AcEditor* acedEditor() {
    static AcEditor* editor = [] {
        auto* made = new AcEditor;
        acrxSysRegistry()->atPut(L"AcEditor", made);
        return made;
    }();
    return editor;
}

namespace {
// Modules look the editor up in the registry, so it is there once the platform is loaded.
const bool kEditorRegistered = (acedEditor(), true);
} // namespace
