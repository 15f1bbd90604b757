/*
 * Gives LISP three operations on fitting solids: union, slicing by a plane and explosion into
 * faces. Each checks its argument list, opens the solids for write, works on them and closes them
 * again, releasing the arguments on the way out. Union and slice set nil as the result first, so
 * an early exit leaves nil behind; explosion builds a list of the faces it managed to add to model
 * space.
 */
#include "ducts/solidEditing.h"

#include "companion/qvSolidInterface.h"
#include "db/dbsymtb.h"
#include "ed/aced.h"
#include "ed/edselect.h"
#include "lisp/adslib.h"
#include "lisp/rbtypes.h"
#include "shell/drawingUtils.h"
#include "shell/lispArgs.h"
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
    // Naming the same solid twice ends here, because an object already open for write cannot be
    // opened again; the first solid must be closed before leaving.
    if (acdbOpenObject(b, idB, AcDb::kForWrite) != Acad::eOk) {
        a->close();
        acutRelRb(args);
        return kLispWrongType;
    }
    // The second solid is erased only after a successful union, while it is still open for write;
    // otherwise both stay in the drawing.
    if (a->doUnion(b)) {
        b->erase();
    }
    b->close();
    a->close();
    acutRelRb(args);
    return kLispOk;
}

int lispSolidSlice() {
    acedRetNil();
    resbuf* args = acedGetArgs();
    constexpr int kPlanePoints = 4;
    AcGePoint3d points[kPlanePoints];
    bool readable = args != nullptr && args->restype == RTPICKS;
    const resbuf* item = readable ? args->rbnext : nullptr;
    // The arguments must be a selection set followed directly by four 3D points; a short list or
    // another type clears the flag before anything is opened.
    for (int i = 0; readable && i < kPlanePoints; ++i, item = item->rbnext) {
        if (item == nullptr || item->restype != RT3DPOINT) {
            readable = false;
            break;
        }
        points[i].set(item->resval.rpoint[0], item->resval.rpoint[1], item->resval.rpoint[2]);
    }
    Adesk::Int32 length = 0;
    if (!readable || acedSSLength(args->resval.rlname, &length) != RTNORM) {
        acutRelRb(args);
        return kLispWrongType;
    }
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name member;
        AcDbObjectId id;
        qv_hvacSolid* solid = nullptr;
        if (acedSSName(args->resval.rlname, i, member) != RTNORM ||
            acdbGetObjectId(id, member) != Acad::eOk ||
            acdbOpenObject(solid, id, AcDb::kForWrite) != Acad::eOk) {
            // A member that is not a fitting solid, or cannot be opened, is passed over without
            // stopping the rest.
            continue;
        }
        solid->sliceFirst(points[0], points[1], points[2], points[3]);
        solid->close();
    }
    // T means the arguments were usable, even if the set was empty or every member was skipped.
    acedRetT();
    acutRelRb(args);
    return kLispOk;
}

int lispExplodeSolid() {
    resbuf* args = acedGetArgs();
    if (args == nullptr) {
        return kLispOk;
    }
    resbuf* cursor = args;
    AcDbObjectId id;
    if (!lispReadObjectId(cursor, id)) {
        acutRelRb(args);
        return kLispWrongType;
    }
    AcDbObjectPointer<qv_hvacSolid> solid(id, AcDb::kForWrite);
    if (solid.openStatus() != Acad::eOk) {
        acutRelRb(args);
        return kLispBadData;
    }
    // Explode hands over new entities that belong to no database, so each must be either appended
    // or deleted below.
    AcDbVoidPtrArray faces;
    solid->explode(faces);
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    lispListBegin(head, tail);
    // One open of model space for all the faces; a face it refuses is deleted, never named.
    AcDbDatabase* database = currentDatabase();
    AcDbBlockTableRecord* space = nullptr;
    if (database == nullptr ||
        acdbOpenObject(space, database->modelSpaceId(), AcDb::kForWrite) != Acad::eOk) {
        acedAlert(L"Failed to get block table record!");
        // With no space the loop still runs, deleting every face, and the returned list has no
        // face pairs.
        space = nullptr;
    }
    for (int i = 0; i < faces.length(); ++i) {
        auto* face = static_cast<AcDbEntity*>(faces[i]);
        if (space == nullptr || space->appendAcDbEntity(face) != Acad::eOk) {
            delete face;
            continue;
        }
        // Once appended, the face belongs to the database and must be closed, not deleted.
        face->close();
        lispListAddPairObject(L"FACE", face, tail);
    }
    if (space != nullptr) {
        space->close();
    }
    lispListReturn(head, tail);
    acutRelRb(args);
    return kLispOk;
}

// Takes over the argument list, so the caller must not use or release it afterwards.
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
