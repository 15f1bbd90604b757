// The application object's look-ups of older room outlines for LISP.
#include "db/dbmain.h"
#include "lisp/adslib.h"
#include "rooms/legacyRoomOutlines.h"
#include "shell/drawingUtils.h"
#include "shell/hvacApp.h"
#include "shell/lispArgs.h"

#include <cwchar>

namespace {

constexpr const wchar_t* kRoomIndexKey = L"ixRoomL";

// An integer item, or a text holding nothing but a decimal integer.
bool readIndex(const resbuf* value, long& index) {
    if (!value) {
        return false;
    }
    if (value->restype == RTSTR) {
        const wchar_t* text = value->resval.rstring;
        if (!text || !*text) {
            return false;
        }
        wchar_t* end = nullptr;
        // The parse must end at the terminator: "12" gives 12, while "12a" stops at the letter and
        // is refused, although index already holds 12 by then.
        index = std::wcstol(text, &end, 10);
        return *end == L'\0';
    }
    if (value->restype != RTSHORT && value->restype != RTLONG) {
        return false;
    }
    // Reals were refused above because lispReadInt would truncate them. The call moves only this
    // local cursor, so the const chain stays unchanged.
    resbuf* cursor = const_cast<resbuf*>(value);
    return lispReadInt(cursor, index);
}

} // namespace

// A bad argument or a missing current drawing sets nil as the LISP answer. When the look-up itself
// finds no outline the answer is left alone, so callers set their own default before calling.
AcDbObjectId qvAppData::findLegacyRoomAtArgPoint() {
    resbuf* args = acedGetArgs();
    qvPerDocData* current = getCurrentDocData();
    const bool onePoint =
        args && (args->restype == RTPOINT || args->restype == RT3DPOINT) && !args->rbnext;
    if (!onePoint || !current) {
        acutRelRb(args);
        acedRetNil();
        return AcDbObjectId();
    }
    const AcGePoint2d point(args->resval.rpoint[0], args->resval.rpoint[1]);
    acutRelRb(args);
    return findLegacyRoomOutline(point, current->lstRoomInfo);
}

void qvAppData::lispGetLegacyRoomOutline() {
    acedRetStr(L"");
    const AcDbObjectId id = findLegacyRoomAtArgPoint();
    ads_name name;
    if (!id.isNull() && acdbGetAdsName(name, id) == Acad::eOk) {
        acedRetName(name, RTENAME);
    }
}

void qvAppData::lispGetLegacyRoomIndex() {
    acedRetStr(L"");
    const AcDbObjectId id = findLegacyRoomAtArgPoint();
    AcDbObject* outline = nullptr;
    // An id that is null or cannot be opened keeps the answer set so far: the empty text, or the
    // nil of a refused argument.
    if (id.isNull() || acdbOpenObject(outline, id, AcDb::kForRead) != Acad::eOk) {
        return;
    }
    resbuf* value = getXDataValue(outline, kRoomIndexKey);
    outline->close();
    long index = 0;
    if (readIndex(value, index)) {
        lispReturnInt(index);
    } else {
        // An outline without a readable index answers nil, unlike the empty text for no outline.
        acedRetNil();
    }
    acutRelRb(value);
}
