/*
 * Looks up, creates and deletes class descriptors in the host's runtime class dictionary. The only
 * state is the caller's kept pointer: lookup fills it when empty, registration replaces it unless
 * it already matches, and deletion clears it.
 */
#include "shell/classRegistration.h"

#include "rx/rxdict.h"

namespace {

AcRxClass* registeredClassNamed(const ACHAR* name) {
    AcRxDictionary* registry = acrxSysRegistry();
    if (registry == nullptr) {
        return nullptr;
    }
    auto* classes = AcRxDictionary::cast(registry->at(ACRX_CLASS_DICTIONARY));
    if (classes == nullptr) {
        return nullptr;
    }
    return AcRxClass::cast(classes->at(name));
}

} // namespace

AcRxClass* moduleClassDesc(AcRxClass*& kept, const ACHAR* name) {
    if (kept == nullptr) {
        kept = registeredClassNamed(name);
    }
    return kept;
}

void registerModuleClass(AcRxClass*& kept, const ModuleClassInfo& info, const AcRxClass* parent,
                         AcRxPseudoConstructor constructor) {
    // A kept descriptor whose name is no longer in the dictionary falls through and is registered
    // anew.
    if (kept != nullptr) {
        if (AcRxClass* registered = registeredClassNamed(info.name)) {
            if (registered == kept) {
                return;
            }
            acrx_abort(L"Class mismatch");
        }
    }
    kept = newAcRxClass(info.name, parent->name(), info.dwgVersion, info.maintenanceVersion,
                        info.proxyFlags, constructor, info.dxfName, info.appName);
}

void deleteModuleClass(AcRxClass*& kept) {
    deleteAcRxClass(kept);
    kept = nullptr;
}
