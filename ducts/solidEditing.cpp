#include "ducts/solidEditing.h"

#include "companion/qvSolidInterface.h"
#include "lisp/adslib.h"
#include "lisp/rbtypes.h"
#include "shell/lispTable.h"

int lispSolidUnion() {
    acedRetNil();
    resbuf* args = acedGetArgs();
    if (args == nullptr || args->rbnext == nullptr || args->restype != RTENAME ||
        args->rbnext->restype != RTENAME) {
        acutRelRb(args);
        return kLispWrongType;
    }
    AcDbObjectId idA, idB;
    qv_hvacSolid* a = nullptr;
    qv_hvacSolid* b = nullptr;
    if (acdbGetObjectId(idA, args->resval.rlname) != Acad::eOk ||
        acdbGetObjectId(idB, args->rbnext->resval.rlname) != Acad::eOk ||
        acdbOpenObject(a, idA, AcDb::kForWrite) != Acad::eOk) {
        acutRelRb(args);
        return kLispWrongType;
    }
    if (acdbOpenObject(b, idB, AcDb::kForWrite) != Acad::eOk) {
        a->close();
        acutRelRb(args);
        return kLispWrongType;
    }
    if (a->doUnion(b)) {
        b->erase();
    }
    b->close();
    a->close();
    acutRelRb(args);
    return kLispOk;
}

long lispFirstInteger(resbuf* args) {
    long value = 0;
    if (args != nullptr && args->restype == RTLONG) {
        value = args->resval.rlong;
    } else if (args != nullptr && args->restype == RTSHORT) {
        value = args->resval.rint;
    }
    acutRelRb(args);
    return value;
}
