// Reading LISP arguments element by element, building LISP result lists, and handing single
// values back to LISP. Readers work on a cursor into a list the caller owns: success moves
// the cursor past what was read, failure leaves it where it was (unless noted).
#pragma once

#include "db/dbid.h"
#include "ge/gepnt.h"
#include "lisp/adsdef.h"
#include "lisp/adslib.h"
#include "mfc/afxstr.h"
#include "mfc/oleauto.h"

class AcDbObject;

// Readers.
bool lispSkipListBegin(resbuf*& cursor);
bool lispSkipListEnd(resbuf*& cursor);
void lispNextArg(resbuf*& cursor);
bool lispReadPickset(resbuf*& cursor, ads_name pickset);
bool lispReadEname(resbuf*& cursor, ads_name ename);
bool lispReadObjectId(resbuf*& cursor, AcDbObjectId& id);
bool lispReadString(resbuf*& cursor, CString& text);
bool lispReadReal(resbuf*& cursor, double& value);
// A group code below 1000 reads as the code itself and leaves the cursor on the element.
bool lispReadInt(resbuf*& cursor, long& value);
bool lispReadInt2(resbuf*& cursor, long& value);
bool lispReadNumber(resbuf*& cursor, double& value);
bool lispReadPoint(resbuf*& cursor, AcGePoint3d& point);
bool lispReadPoint2d(resbuf*& cursor, AcGePoint2d& point);
// A closing bracket reads as false and stays, leaving it for the caller.
bool lispReadBool(resbuf*& cursor, bool& value);
bool lispReadKeyIntPair(resbuf*& cursor, CString& key, long& value);
// A new zero-terminated copy of the low byte of each character; release it with delete[].
bool lispReadNarrowString(resbuf*& cursor, char*& text);
bool lispIsKeyPair(const resbuf* cursor);
bool lispReadVariantBool(resbuf*& cursor, short& value);
// The element at the cursor as a variant, without moving; value must be a valid (initialised)
// variant, whose old contents are released. Here nil reads as the boolean false.
bool lispReadVariant(resbuf*& cursor, VARIANT& value);
// The same for one element, except that nil gives an empty variant.
bool resbufToVariant(const resbuf* element, VARIANT& value);

// Result lists, built between a head and a tail.
void lispListBegin(resbuf*& head, resbuf*& tail);
void lispListAddPairReal(const wchar_t* key, double value, resbuf*& tail);
void lispListAddPairObject(const wchar_t* key, const AcDbObject* object, resbuf*& tail);
void lispListAddPairLong(const wchar_t* key, long value, resbuf*& tail);
// Tables answer these by the hundred, so it is made here in the caller: the five elements
// taken in a row, then filled and linked.
inline void lispListAddRealLong(double first, long second, resbuf*& tail) {
    if (!tail) {
        return;
    }
    resbuf* open = acutNewRb(RTLB);
    resbuf* real = acutNewRb(RTREAL);
    resbuf* dot = acutNewRb(RTDOTE);
    resbuf* integer = acutNewRb(RTLONG);
    resbuf* end = acutNewRb(RTLE);
    real->resval.rreal = first;
    integer->resval.rlong = static_cast<int32_t>(second);
    tail->rbnext = open;
    open->rbnext = real;
    real->rbnext = dot;
    dot->rbnext = integer;
    integer->rbnext = end;
    tail = end;
}
void lispListReturn(resbuf*& head, resbuf*& tail);
void lispListAddString(const wchar_t* text, resbuf*& tail);
void lispListAddReal(double value, resbuf*& tail);
void lispListAddBool(bool value, resbuf*& tail);
void lispListAddPoint(const AcGePoint3d& point, resbuf*& tail);
void lispListAddPoint3d(const AcGePoint3d& point, resbuf*& tail);
void lispListAddVariant(const VARIANT& value, resbuf*& tail);
void lispListAddPairNil(const wchar_t* key, resbuf*& tail);
void lispListAddPairObjectId(const wchar_t* key, AcDbObjectId id, resbuf*& tail);
void lispListAddPairPoint(const wchar_t* key, const AcGePoint3d& point, resbuf*& tail);
void lispListAddPairString(const wchar_t* key, const wchar_t* text, resbuf*& tail);
void lispListAddPairVariant(const wchar_t* key, const VARIANT& value, resbuf*& tail);
void lispListAddLongReal(long first, double second, resbuf*& tail);
void lispListAddLongLong(long first, long second, resbuf*& tail);
void lispListAddRealTriple(double x, double y, double z, resbuf*& tail);
void lispListAddPointReal(const AcGePoint3d& point, double value, resbuf*& tail);
void lispListStart(resbuf*& head, resbuf*& tail);
void lispListEnd(resbuf*& head, resbuf*& tail);
resbuf* lispMakePair(const wchar_t* key, short type, const resbuf* cursor);
resbuf* variantToResbuf(const VARIANT& value, bool trimText);

// Single results of the running LISP function.
void lispReturnInt(long value);
void lispReturnObject(const AcDbObject* object);
void lispReturnObjectId(AcDbObjectId id);
