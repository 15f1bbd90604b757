/*
 * Maps names to object pointers it does not own, and makes the class dictionary and the system
 * registry on first call. A displaced or removed pointer goes back to the caller, who decides its
 * fate; class registration uses this to retire old descriptors.
 */
#include "rx/rxdict.h"

#include "rx/aced_cmdstack.h"

ACRX_DEFINE_MEMBERS(AcRxDictionary, AcRxObject, nullptr)

AcRxObject* AcRxDictionary::at(const ACHAR* key) const {
    if (key == nullptr) {
        return nullptr;
    }
    auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : found->second;
}

AcRxObject* AcRxDictionary::atPut(const ACHAR* key, AcRxObject* object) {
    if (key == nullptr) {
        return nullptr;
    }
    if (object == nullptr) {
        return remove(key);
    }
    // A new key gets a null slot here, so old is null when nothing was replaced.
    AcRxObject*& slot = m_entries[key];
    AcRxObject* old = slot;
    slot = object;
    // Putting the same object again reports no replacement; otherwise class registration would
    // retire a descriptor still in use.
    return old == object ? nullptr : old;
}

AcRxObject* AcRxDictionary::remove(const ACHAR* key) {
    if (key == nullptr) {
        return nullptr;
    }
    auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        return nullptr;
    }
    AcRxObject* old = found->second;
    m_entries.erase(found);
    return old;
}

// Made apart from the system registry: registering a class must not need the registry to be
// complete (the registry's own classes register while it is being made).
AcRxDictionary* acrxClassDictionary() {
    static AcRxDictionary* classes = new AcRxDictionary;
    return classes;
}

AcRxDictionary* acrxSysRegistry() {
    static AcRxDictionary* registry = [] {
        auto* made = new AcRxDictionary;
        made->atPut(ACRX_CLASS_DICTIONARY, acrxClassDictionary());
        made->atPut(L"ACAD_REGISTERED_COMMANDS", new AcEdCommandStack);
        return made;
    }();
    return registry;
}
