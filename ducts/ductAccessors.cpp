// The LISP side's access to a duct's drawing fields: qv_hvac-setDuctInfo,
// qv_hvac-duct-getHangerList and ssgetx-duct. None of them needs the project database.
#include "ducts/ductCommands.h"
#include "ducts/qvDuct.h"
#include "lisp/adslib.h"
#include "shell/drawingUtils.h"
#include "shell/lispArgs.h"
#include "shell/lispTable.h"

namespace {

// The last filter of ssgetx-duct: a key, or -1 for every duct.
long ductFilter = -1;

// A point given as a point element, a run of numbers, or a list of two or three numbers.
bool readPointValue(resbuf*& cursor, AcGePoint3d& point) {
    if (lispReadPoint(cursor, point)) {
        return true;
    }
    resbuf* inside = cursor;
    // The list is tried on a copy, and the caller's cursor moves only once the closing element has
    // been read, so a half-read list does not shift it.
    if (lispSkipListBegin(inside) && lispReadPoint(inside, point) && lispSkipListEnd(inside)) {
        cursor = inside;
        return true;
    }
    return false;
}

// Reads the current point first so that x and y survive: a start at (10, 20, 0) with z 120 becomes
// (10, 20, 120).
void setElevation(QvDuct* duct, bool start, double z) {
    AcGePoint3d point;
    if (start) {
        duct->startPoint(point);
        point.z = z;
        duct->setStartPoint(point, true);
    } else {
        duct->endPoint(point);
        point.z = z;
        duct->setEndPoint(point, true);
    }
}

// The member pointer lets one function serve all three lock flags. assertWriteEnabled must come
// before the direct write, so that undo records the old state.
void setLockFlag(QvDuct* duct, bool QvDuct::*flag, bool value) {
    duct->assertWriteEnabled();
    duct->*flag = value;
}

// Applies one item (key value...) whose key the cursor is on, past the key.
void applyItem(QvDuct* duct, const CString& key, resbuf*& cursor) {
    AcGePoint3d point;
    double number = 0.0;
    long integer = 0;
    CString text;
    bool flag = false;
    // Items apply in the order given. P1 writes the whole point, so a Z1 meant to override its
    // height has to follow it. Here and in most branches below, a value that cannot be read leaves
    // the field alone.
    if (key == L"P1" || key == L"P2") {
        if (readPointValue(cursor, point)) {
            key == L"P1" ? duct->setStartPoint(point, true) : duct->setEndPoint(point, true);
        }
    } else if (key == L"ixDuct") {
        if (lispReadInt(cursor, integer)) {
            duct->setDuctId(static_cast<int>(integer));
        }
    } else if (key == L"Z1" || key == L"Z2") {
        if (lispReadNumber(cursor, number)) {
            setElevation(duct, key == L"Z1", number);
        }
    } else if (key == L"SIZEFOR" || key == L"DWG") {
        if (lispReadString(cursor, text)) {
            duct->assertWriteEnabled();
            (key == L"SIZEFOR" ? duct->sSizeFor : duct->sDwg) = text;
        }
    } else if (key == L"DWGSTART" || key == L"DWGEND" || key == L"REVERSEARROWS") {
        if (lispReadBool(cursor, flag)) {
            if (key == L"DWGSTART") {
                duct->setDwgStart(flag);
            } else if (key == L"DWGEND") {
                duct->setDwgEnd(flag);
            } else {
                // Reached by elimination: a key added to the outer condition without its own test
                // would end up here.
                duct->setReverseArrows(flag);
            }
        }
    } else if (key == L"HANGERDIST") {
        // The item replaces the old list instead of adding to it; without numbers it leaves the
        // list empty.
        duct->clearHangerDistances();
        for (; cursor != nullptr && cursor->restype != RTLE; cursor = cursor->rbnext) {
            // Reads through a copy because the loop itself steps one element at a time; an element
            // that is not a number is passed over.
            resbuf* at = cursor;
            if (lispReadNumber(at, number)) {
                duct->addHangerDistance(number);
            }
        }
    } else if (key == L"bLockWidth" || key == L"bLockDepth" || key == L"bLockShape") {
        if (lispReadBool(cursor, flag)) {
            setLockFlag(duct,
                        key == L"bLockWidth"   ? &QvDuct::bLockWidth
                        : key == L"bLockDepth" ? &QvDuct::bLockDepth
                                               : &QvDuct::bLockShape,
                        flag);
        }
    }
}

// The callback receives only the entity, so the key reaches it through ductFilter. The cast gives
// null for other entity types, which drops them.
bool isDuctWithFilter(AcDbEntity* entity) {
    const QvDuct* duct = QvDuct::cast(entity);
    return duct != nullptr && (ductFilter == -1 || duct->getDuctId() == ductFilter);
}

} // namespace

// Expects the duct followed by one list per item. An unreadable first argument is a type error, a
// duct that cannot be opened gives nil, and otherwise the result is T, even if some items were not
// applied.
int lispSetDuctInfo() {
    resbuf* args = acedGetArgs();
    resbuf* cursor = args;
    AcDbObjectId id;
    if (!lispReadObjectId(cursor, id)) {
        acutRelRb(args);
        return kLispWrongType;
    }
    AcDbObjectPointer<QvDuct> duct(id, AcDb::kForWrite);
    if (duct.openStatus() != Acad::eOk) {
        acutRelRb(args);
        acedRetNil();
        return kLispOk;
    }
    while (cursor != nullptr) {
        if (cursor->restype != RTLB) {
            cursor = cursor->rbnext;
            continue;
        }
        cursor = cursor->rbnext;
        CString key;
        if (lispReadString(cursor, key)) {
            applyItem(duct.object(), key, cursor);
        }
        // On to the next item's opening: the rest of this item is skipped.
        int depth = 1;
        // Starts at 1 for the list already entered. For an unknown key with the value (1 2), depth
        // goes to 2, back to 1 and then to 0, so the inner close does not end the item early.
        for (; cursor != nullptr && depth > 0; cursor = cursor->rbnext) {
            if (cursor->restype == RTLB) {
                ++depth;
            } else if (cursor->restype == RTLE) {
                --depth;
            }
        }
    }
    duct.close();
    acutRelRb(args);
    acedRetT();
    return kLispOk;
}

int lispDuctGetHangerList() {
    resbuf* args = acedGetArgs();
    resbuf* cursor = args;
    AcDbObjectId id;
    const bool read = lispReadObjectId(cursor, id);
    // The id is a value of its own, so the arguments can be released before it is checked.
    acutRelRb(args);
    if (!read) {
        return kLispWrongType;
    }
    // Set first, so nil remains the result when the duct cannot be opened.
    acedRetNil();
    AcDbObjectPointer<QvDuct> duct(id, AcDb::kForRead);
    if (duct.openStatus() == Acad::eOk) {
        duct->retHangerList();
    }
    return kLispOk;
}

int lispSsgetxDuct() {
    resbuf* args = acedGetArgs();
    resbuf* cursor = args;
    long key = -1;
    // Set on every call, so an earlier key does not linger. Without a readable integer, or with -1
    // itself, all ducts match.
    ductFilter = lispReadInt(cursor, key) ? key : -1;
    acutRelRb(args);
    acedRetNil();
    lispReturnModelSpaceSelection(isDuctWithFilter);
    return kLispOk;
}
