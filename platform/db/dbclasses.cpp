// The platform's own classes that can be made by name (copies, drawing readers).
#include "db/dbents.h"
#include "db/dbinternal.h"

#include <string>

namespace {

// Holds functions and not a class pointer, so the descriptor is fetched only when an entry is
// used.
struct Maker {
    AcRxClass* (*desc)();
    AcDbObject* (*make)();
};

template <class T> Maker maker() {
    return {&T::desc, []() -> AcDbObject* { return new T; }};
}

const std::vector<Maker>& makers() {
    // Built on first use, so it is ready even when called during static initialization, as the
    // database code does.
    static const std::vector<Maker> table = {
        maker<AcDbLine>(),
        maker<AcDbCircle>(),
        maker<AcDbArc>(),
        maker<AcDbPolyline>(),
        maker<AcDbText>(),
        maker<AcDbMText>(),
        maker<AcDbAttributeDefinition>(),
        maker<AcDbAttribute>(),
        maker<AcDbBlockReference>(),
        maker<AcDbFace>(),
        maker<AcDb2dPolyline>(),
        maker<AcDb2dVertex>(),
        maker<AcDbLeader>(),
        maker<AcDbSpline>(),
    };
    return table;
}

} // namespace

// Tries the class's own create first, then the table by name, then the registered classes. The
// caller owns the result, and a null class gives null.
AcDbObject* dbNewObjectOfClass(const AcRxClass* cls) {
    if (cls == nullptr) {
        return nullptr;
    }
    if (AcRxObject* made = cls->create()) {
        if (auto* object = AcDbObject::cast(made)) {
            return object;
        }
        // An instance that is not a database object is discarded, and the search ends there.
        delete made;
        return nullptr;
    }
    for (const Maker& m : makers()) {
        if (std::wstring(m.desc()->name()) == cls->name()) {
            return m.make();
        }
    }
    return dbRegisteredObjectOf(cls);
}

AcRxClass* dbPlatformClassOfDxfName(const ACHAR* dxfName) {
    for (const Maker& m : makers()) {
        if (dbNamesEqual(m.desc()->dxfName(), dxfName)) {
            return m.desc();
        }
    }
    return dbRegisteredClassOfDxfName(dxfName);
}

void dbRegisterEntityClasses() {
    for (const Maker& m : makers()) {
        // Called only for its effect of making the class known; the result is not needed.
        m.desc();
    }
}
