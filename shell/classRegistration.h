// Registration of the module's drawing classes with the host. Each class keeps its descriptor
// in a module-wide pointer: desc() fills it from the class dictionary on first use, the
// module's initialisation registers the class and its unload deletes it again.
#pragma once

#include "rx/rxclass.h"

struct ModuleClassInfo {
    const ACHAR* name;
    int dwgVersion;
    int maintenanceVersion;
    int proxyFlags;
    const ACHAR* dxfName;
    const ACHAR* appName;
};

// The kept descriptor, looked up under the class's name while it is still empty.
AcRxClass* moduleClassDesc(AcRxClass*& kept, const ACHAR* name);
// Registers the class under the parent (a platform class, which exists once its desc() has
// been asked for) unless the kept descriptor is the one registered already. A different class
// registered under the same name stops the host ("Class mismatch").
void registerModuleClass(AcRxClass*& kept, const ModuleClassInfo& info, const AcRxClass* parent,
                         AcRxPseudoConstructor constructor);
// Deletes the registered class and forgets the kept descriptor, so nothing points to the
// freed class when the module is initialised again.
void deleteModuleClass(AcRxClass*& kept);

// The object as a T (a module class, or derived from one); null otherwise. An object made
// while its class is not registered is still recognised by its C++ type.
template <class T> T* castToModuleClass(const AcRxObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    auto* mutableObject = const_cast<AcRxObject*>(object);
    if (object->isA() == nullptr || T::desc() == nullptr) {
        return dynamic_cast<T*>(mutableObject);
    }
    return object->isKindOf(T::desc()) ? static_cast<T*>(mutableObject) : nullptr;
}
