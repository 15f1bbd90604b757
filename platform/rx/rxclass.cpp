/*
 * Keeps the run-time class tree. A descriptor is made with new, entered in the class dictionary
 * under its name and linked to its parent; isKindOf then climbs those links from the object's own
 * descriptor. Module classes come in through newAcRxClass and find their parent by name, platform
 * classes through acrxPlatformClass with the parent's pointer. The dictionary does not own
 * descriptors, so one pushed out by a later registration moves to the retired list.
 */
#include "rx/rxclass.h"

#include "rx/rxdict.h"
#include "rx/rxtext.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Descriptors replaced by a later registration of the same name: objects may still point
// to them, so they live on.
std::vector<std::unique_ptr<AcRxClass>>& retiredClasses() {
    // Made on first call, so registrations run by static initialisers of other files find it
    // ready.
    static std::vector<std::unique_ptr<AcRxClass>> retired;
    return retired;
}

AcRxMessageSink& messageSink() {
    static AcRxMessageSink sink = nullptr;
    return sink;
}

constexpr int kMaxClassDepth = 256; // guards against a parent cycle made by re-registration

} // namespace

AcRxClass* AcRxObject::desc() {
    static AcRxClass* cls = acrxPlatformClass(L"AcRxObject", nullptr, nullptr);
    return cls;
}

AcRxClass* AcRxObject::isA() const {
    return AcRxObject::desc();
}

bool AcRxObject::isKindOf(const AcRxClass* cls) const {
    const AcRxClass* own = isA();
    return own != nullptr && own->isDerivedFrom(cls);
}

// Null strings are stored as empty ones; acrxBuildClassHierarchy relies on this when it reads the
// first character of parentName.
AcRxClass::AcRxClass(const ACHAR* name, const ACHAR* parentName, int dwgVersion,
                     int maintenanceVersion, int proxyFlags, AcRxPseudoConstructor constructor,
                     const ACHAR* dxfName, const ACHAR* appName, AppNameChangeFuncPtr appNameChange)
    : m_name(name ? name : L""), m_parentName(parentName ? parentName : L""),
      m_dxfName(dxfName ? dxfName : L""), m_appName(appName ? appName : L""),
      m_dwgVersion(dwgVersion), m_maintenanceVersion(maintenanceVersion), m_proxyFlags(proxyFlags),
      m_constructor(constructor), m_appNameChange(appNameChange) {}

AcRxClass* AcRxClass::desc() {
    static AcRxClass* cls = acrxPlatformClass(L"AcRxClass", AcRxObject::desc(), nullptr);
    return cls;
}

AcRxClass* AcRxClass::cast(const AcRxObject* object) {
    if (object == nullptr || !object->isKindOf(AcRxClass::desc())) {
        return nullptr;
    }
    return static_cast<AcRxClass*>(const_cast<AcRxObject*>(object));
}

AcRxClass* AcRxClass::isA() const {
    return AcRxClass::desc();
}

// A class counts as derived from itself, and descriptors are compared by address, not by name.
// With A under B and B under A, a search for C goes round until 256 descriptors have been
// compared, then answers false.
bool AcRxClass::isDerivedFrom(const AcRxClass* other) const {
    if (other == nullptr) {
        return false;
    }
    const AcRxClass* cls = this;
    for (int depth = 0; cls != nullptr && depth < kMaxClassDepth; ++depth) {
        if (cls == other) {
            return true;
        }
        cls = cls->myParent();
    }
    return false;
}

AcRxClass* acrxClassNamed(const ACHAR* className) {
    if (className == nullptr) {
        return nullptr;
    }
    // The runtime layer's own classes exist before anything can derive from them; other
    // components register theirs when they are loaded.
    AcRxObject::desc();
    AcRxClass::desc();
    return static_cast<AcRxClass*>(acrxClassDictionary()->at(className));
}

AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int dwgVersion,
                        int maintenanceVersion, int proxyFlags,
                        AcRxPseudoConstructor pseudoConstructor, const ACHAR* dxfName,
                        const ACHAR* appName, AppNameChangeFuncPtr appNameChange) {
    if (className == nullptr || *className == 0) {
        return nullptr;
    }
    auto* cls = new AcRxClass(className, parentClassName, dwgVersion, maintenanceVersion,
                              proxyFlags, pseudoConstructor, dxfName, appName, appNameChange);
    // Null when the parent is unnamed or not registered yet. If B names A before A exists, B
    // starts without a parent; registering A runs the rebuild below, which links B.
    cls->setParent(acrxClassNamed(parentClassName));
    AcRxObject* replaced = acrxClassDictionary()->atPut(className, cls);
    if (replaced != nullptr) {
        retiredClasses().emplace_back(static_cast<AcRxClass*>(replaced));
    }
    // Classes registered earlier under this parent name now find it.
    acrxBuildClassHierarchy();
    return cls;
}

void deleteAcRxClass(AcRxClass* cls) {
    if (cls == nullptr) {
        return;
    }
    AcRxDictionary* classes = acrxClassDictionary();
    // Children hold a bare pointer to their parent, so the links of registered and retired
    // descriptors are cleared before the memory goes.
    for (const auto& [name, entry] : classes->entries()) {
        auto* other = static_cast<AcRxClass*>(entry);
        if (other->myParent() == cls) {
            other->setParent(nullptr);
        }
    }
    for (const auto& retired : retiredClasses()) {
        if (retired->myParent() == cls) {
            retired->setParent(nullptr);
        }
    }
    // The name may by now belong to a later registration, which must stay. The entry goes before
    // the delete because cls->name() supplies its key.
    if (classes->at(cls->name()) == cls) {
        classes->remove(cls->name());
        delete cls;
        return;
    }
    // A retired descriptor is freed only with the process: objects may still point to it.
}

// Links by name afresh, so children follow a parent that was replaced, and a parent name that is
// not found clears the link. A lookup here can add the runtime's own classes on first use;
// inserting into a std::map leaves the running iteration valid.
void acrxBuildClassHierarchy() {
    for (const auto& [name, entry] : acrxClassDictionary()->entries()) {
        auto* cls = static_cast<AcRxClass*>(entry);
        if (cls->parentName()[0] != 0) {
            cls->setParent(acrxClassNamed(cls->parentName()));
        }
    }
}

// The parent comes as a pointer because a lookup through acrxClassNamed would call
// AcRxObject::desc() again while its static is still being initialised.
AcRxClass* acrxPlatformClass(const ACHAR* name, AcRxClass* parent, const ACHAR* dxfName,
                             AcRxPseudoConstructor constructor) {
    auto* cls = new AcRxClass(name, parent ? parent->name() : L"", 0, 0, 0, constructor, dxfName,
                              nullptr, nullptr);
    cls->setParent(parent);
    AcRxObject* replaced = acrxClassDictionary()->atPut(name, cls);
    if (replaced != nullptr) {
        retiredClasses().emplace_back(static_cast<AcRxClass*>(replaced));
    }
    return cls;
}

void acrxSetMessageSink(AcRxMessageSink sink) {
    messageSink() = sink;
}

void acrxPrintMessage(const ACHAR* text) {
    if (messageSink() != nullptr) {
        messageSink()(text);
    } else {
        std::fputs(rxNarrow(text).c_str(), stderr);
    }
}

void acrx_abort(const ACHAR* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = rxFormat(format, args);
    va_end(args);
    std::fprintf(stderr, "acrx_abort: %s\n", rxNarrow(text.c_str()).c_str());
    // Flushed before the sink runs, so the text is already on standard error if host code fails in
    // the sink.
    std::fflush(stderr);
    if (messageSink() != nullptr) {
        messageSink()((L"\n" + text + L"\n").c_str());
    }
    std::abort();
}
