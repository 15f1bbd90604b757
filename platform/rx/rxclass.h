// Stands in for the host's runtime class system: every host object derives from AcRxObject
// and names its class through an AcRxClass descriptor kept in the class dictionary of the
// system registry ("ClassDictionary"). Modules register their own classes with
// newAcRxClass and remove them with deleteAcRxClass.
//
// An object whose class was never registered (or was deleted) answers a null isA(); every
// function here treats a null descriptor as "no class" and never follows it.
#pragma once

#include "rx/adesk.h"

#include <string>
#include <type_traits>
#include <vector>

class AcRxClass;

class AcRxObject {
public:
    virtual ~AcRxObject() = default;

    static AcRxClass* desc();
    static AcRxObject* cast(const AcRxObject* object) { return const_cast<AcRxObject*>(object); }
    virtual AcRxClass* isA() const;
    // False when either class is unknown.
    bool isKindOf(const AcRxClass* cls) const;

protected:
    AcRxObject() = default;
};

typedef AcRxObject* (*AcRxPseudoConstructor)();
// Called when a drawing is saved in another format, so a class can give another application
// name; the callee may replace newAppName (keeping the pointer valid until the save ends).
typedef void (*AppNameChangeFuncPtr)(const AcRxClass* cls, ACHAR*& newAppName, int saveVersion);

class AcRxClass : public AcRxObject {
public:
    AcRxClass(const ACHAR* name, const ACHAR* parentName, int dwgVersion, int maintenanceVersion,
              int proxyFlags, AcRxPseudoConstructor constructor, const ACHAR* dxfName,
              const ACHAR* appName, AppNameChangeFuncPtr appNameChange);

    static AcRxClass* desc();
    static AcRxClass* cast(const AcRxObject* object);
    AcRxClass* isA() const override;

    const ACHAR* name() const { return m_name.c_str(); }
    const ACHAR* dxfName() const { return m_dxfName.c_str(); }
    const ACHAR* appName() const { return m_appName.c_str(); }
    const ACHAR* parentName() const { return m_parentName.c_str(); }
    // Null until the parent is registered and the hierarchy is built.
    AcRxClass* myParent() const { return m_parent; }
    int dwgVersion() const { return m_dwgVersion; }
    int maintenanceVersion() const { return m_maintenanceVersion; }
    int proxyFlags() const { return m_proxyFlags; }
    AppNameChangeFuncPtr appNameCallbackPtr() const { return m_appNameChange; }
    AcRxPseudoConstructor constructor() const { return m_constructor; }
    // A new object of the class through its pseudo-constructor; null without one.
    AcRxObject* create() const { return m_constructor ? m_constructor() : nullptr; }
    bool isDerivedFrom(const AcRxClass* other) const;

    // Used by the registry while building the hierarchy.
    void setParent(AcRxClass* parent) { m_parent = parent; }

private:
    std::wstring m_name;
    std::wstring m_parentName;
    std::wstring m_dxfName;
    std::wstring m_appName;
    AcRxClass* m_parent = nullptr;
    int m_dwgVersion;
    int m_maintenanceVersion;
    int m_proxyFlags;
    AcRxPseudoConstructor m_constructor;
    AppNameChangeFuncPtr m_appNameChange;
};

// Makes a class and enters it into "ClassDictionary" under its name. The parent is found by
// name now, or by acrxBuildClassHierarchy once it is registered. Registering a name again
// replaces the dictionary entry; the older descriptor stays valid (never freed) so objects
// that still point to it are safe.
AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int dwgVersion = 0,
                        int maintenanceVersion = 0, int proxyFlags = 0,
                        AcRxPseudoConstructor pseudoConstructor = nullptr,
                        const ACHAR* dxfName = nullptr, const ACHAR* appName = nullptr,
                        AppNameChangeFuncPtr appNameChange = nullptr);
// Removes the class from "ClassDictionary" and frees it. Classes derived from it lose
// their parent until one of that name is registered again. Null is ignored.
void deleteAcRxClass(AcRxClass* cls);
// Links every registered class to its parent by name.
void acrxBuildClassHierarchy();
// The registered class of that name, or null.
AcRxClass* acrxClassNamed(const ACHAR* className);

// Prints the formatted text (printf conventions, %s takes a wide string) to standard error
// and to the host's message sink, then aborts the process. The one way the platform stops.
[[noreturn]] void acrx_abort(const ACHAR* format, ...);

// Where the runtime layer prints (module load messages, the abort text): the host points it
// at its command line; by default text goes to standard error.
typedef void (*AcRxMessageSink)(const ACHAR* text);
void acrxSetMessageSink(AcRxMessageSink sink);
void acrxPrintMessage(const ACHAR* text);

// Declares the runtime members of a platform class and defines them against a class
// registered on first use (so platform classes exist in "ClassDictionary" before any module
// derives from them by name).
#define ACRX_DECLARE_MEMBERS(CLASS_NAME)                                                           \
    static AcRxClass* desc();                                                                      \
    static CLASS_NAME* cast(const AcRxObject* object);                                             \
    AcRxClass* isA() const override

// Platform classes have C++ identity too: an object whose own class is unregistered (null
// isA()) is still recognised by its C++ type, so it is never mistaken for something else.
#define QV_RX_WIDEN2(text) L##text
#define QV_RX_WIDEN(text) QV_RX_WIDEN2(text)
#define ACRX_DEFINE_MEMBERS(CLASS_NAME, PARENT_NAME, DXF_NAME)                                     \
    AcRxClass* CLASS_NAME::desc() {                                                                \
        static AcRxClass* cls =                                                                    \
            acrxPlatformClass(QV_RX_WIDEN(#CLASS_NAME), PARENT_NAME::desc(), DXF_NAME,             \
                              qvRxPseudoConstructor<CLASS_NAME>());                                \
        return cls;                                                                                \
    }                                                                                              \
    CLASS_NAME* CLASS_NAME::cast(const AcRxObject* object) {                                       \
        if (object == nullptr) {                                                                   \
            return nullptr;                                                                        \
        }                                                                                          \
        if (object->isA() != nullptr) {                                                            \
            return object->isKindOf(CLASS_NAME::desc())                                            \
                       ? static_cast<CLASS_NAME*>(const_cast<AcRxObject*>(object))                 \
                       : nullptr;                                                                  \
        }                                                                                          \
        return dynamic_cast<CLASS_NAME*>(const_cast<AcRxObject*>(object));                         \
    }                                                                                              \
    AcRxClass* CLASS_NAME::isA() const {                                                           \
        return CLASS_NAME::desc();                                                                 \
    }

// Registers one of the platform's own classes (used by ACRX_DEFINE_MEMBERS). A class that can
// be made with new and no arguments gets a pseudo-constructor, so entities can be made by
// their class (entmake, drawing readers) like those of modules.
AcRxClass* acrxPlatformClass(const ACHAR* name, AcRxClass* parent, const ACHAR* dxfName,
                             AcRxPseudoConstructor constructor = nullptr);
template <class T> AcRxPseudoConstructor qvRxPseudoConstructor() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        return []() -> AcRxObject* { return new T; };
    } else {
        return nullptr;
    }
}
