#include "shell/lispArgs.h"

#include "db/dbmain.h"
#include "lisp/adslib.h"
#include "lisp/rbtypes.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Types below this are drawing-file group codes, not LISP result types.
constexpr short kFirstResultType = 1000;
// Group codes 10 to 17 carry points in entity data, so an element with such a code reads like a
// point result.
constexpr short kFirstPointGroupCode = 10;
constexpr short kLastPointGroupCode = 17;

bool isPointElement(const resbuf* element) {
    return element->restype == RTPOINT || element->restype == RT3DPOINT ||
           (element->restype >= kFirstPointGroupCode && element->restype <= kLastPointGroupCode);
}

// Accepts null, so callers can pass a next element without testing it first. Unlike lispReadInt,
// it does not count group codes as numbers.
bool isNumberElement(const resbuf* element) {
    return element && (element->restype == RTREAL || element->restype == RTLONG ||
                       element->restype == RTSHORT);
}

// Call this only after isNumberElement: whatever is neither a real nor a long is read through the
// short member.
double numberValue(const resbuf* element) {
    switch (element->restype) {
    case RTREAL:
        return element->resval.rreal;
    case RTLONG:
        return element->resval.rlong;
    default:
        return element->resval.rint;
    }
}

// A real converts to an integer only when its truncation is a LISP integer (32 bits); a
// real outside that range, or not a number, is not an integer argument.
bool truncatedInteger(double real, long& value) {
    // The range test comes before the cast because casting a double that does not fit is
    // undefined. -2.7 gives -2 and 2147483647.9 still gives 2147483647, but 2147483648.0 is
    // refused. The negated test also refuses a value that is not a number, since its comparisons
    // are false.
    const double truncated = std::trunc(real);
    if (!(truncated >= std::numeric_limits<int32_t>::min() &&
          truncated <= std::numeric_limits<int32_t>::max())) {
        return false;
    }
    value = static_cast<long>(truncated);
    return true;
}

resbuf* elementAt(resbuf* cursor, int steps) {
    for (; cursor && steps > 0; --steps) {
        cursor = cursor->rbnext;
    }
    return cursor;
}

const wchar_t* textOrEmpty(const wchar_t* text) {
    return text ? text : L"";
}

// Single elements, built directly: these are made by the hundred for every result list.
resbuf* realElement(double value) {
    resbuf* rb = acutNewRb(RTREAL);
    rb->resval.rreal = value;
    return rb;
}

resbuf* longElement(int value) {
    resbuf* rb = acutNewRb(RTLONG);
    rb->resval.rlong = static_cast<int32_t>(value);
    return rb;
}

resbuf* stringElement(const wchar_t* text) {
    resbuf* rb = acutNewRb(RTSTR);
    // The element owns a copy of the text, so the caller's buffer may go away while the list is
    // still in use.
    rb->resval.rstring = acutNewString(textOrEmpty(text));
    return rb;
}

// Links a new chain after the tail and moves the tail to its last element. Without a list
// to append to the chain is dropped.
void appendChain(resbuf*& tail, resbuf* chain) {
    if (!chain) {
        return;
    }
    if (!tail) {
        acutRelRb(chain);
        return;
    }
    // A chain may hold several elements, as the nested pair of lispListAddRealTriple does, so the
    // tail walks to the real end; otherwise the next append would cut the chain off.
    tail->rbnext = chain;
    while (tail->rbnext) {
        tail = tail->rbnext;
    }
}

// The brackets and dot of (first . second) linked around two single elements; answers the
// opening bracket and sets end to the closing one.
[[gnu::always_inline]] inline resbuf* linkPair(resbuf* first, resbuf* second, resbuf*& end) {
    resbuf* head = acutNewRb(RTLB);
    resbuf* dot = acutNewRb(RTDOTE);
    end = acutNewRb(RTLE);
    // Both rbnext links are overwritten here, so each half must be a single element; the rest of a
    // longer chain would be lost. The result is five elements: bracket, first, dot, second,
    // bracket.
    head->rbnext = first;
    first->rbnext = dot;
    dot->rbnext = second;
    second->rbnext = end;
    return head;
}

// (first . second) from two single elements, which the pair takes over.
resbuf* makePairOf(resbuf* first, resbuf* second) {
    if (!first || !second) {
        // The half that was made is released here, so the caller has nothing to free on either
        // outcome.
        acutRelRb(first);
        acutRelRb(second);
        return nullptr;
    }
    resbuf* end = nullptr;
    return linkPair(first, second, end);
}

// Appends (first . second) after the tail, from two single elements that the pair takes over,
// and moves the tail to its end. Without a list (no tail) the elements are released.
[[gnu::always_inline]] inline void appendPair(resbuf*& tail, resbuf* first, resbuf* second) {
    if (!first || !second || !tail) {
        acutRelRb(first);
        acutRelRb(second);
        return;
    }
    resbuf* end = nullptr;
    tail->rbnext = linkPair(first, second, end);
    // The closing bracket is already known, so no walk along the chain is needed as in
    // appendChain.
    tail = end;
}

resbuf* keyElement(const wchar_t* key) {
    return stringElement(key);
}

// The entity name of an id as an element; null when the id has none.
resbuf* enameElement(AcDbObjectId id) {
    ads_name name;
    if (acdbGetAdsName(name, id) != Acad::eOk) {
        return nullptr;
    }
    return acutBuildList(RTENAME, name, 0);
}

// (key . name) of the id; nothing when it has no entity name, so the list stays well formed.
void appendPairName(const wchar_t* key, AcDbObjectId id, resbuf*& tail) {
    // The name is made before the key, so a failure leaves no key element to release.
    if (resbuf* name = enameElement(id)) {
        appendPair(tail, keyElement(key), name);
    }
}

bool readName(resbuf*& cursor, short type, ads_name name) {
    if (!cursor || cursor->restype != type) {
        return false;
    }
    // The name is copied out of the element, so it remains usable after the argument chain is
    // released.
    ads_name_set(cursor->resval.rlname, name);
    cursor = cursor->rbnext;
    return true;
}

CString trimmedRight(CString text) {
    text.TrimRight();
    return text;
}

resbuf* textElement(const CString& text) {
    return acutBuildList(RTSTR, static_cast<const wchar_t*>(text), 0);
}

// A variant's string as text; a null BSTR is empty.
CString bstrText(BSTR text) {
    // The length comes from the count stored with the BSTR, not from a search for a terminator.
    return text ? CString(text, static_cast<int>(SysStringLen(text))) : CString();
}

} // namespace

bool lispSkipListBegin(resbuf*& cursor) {
    if (!cursor || cursor->restype != RTLB) {
        return false;
    }
    cursor = cursor->rbnext;
    return true;
}

bool lispSkipListEnd(resbuf*& cursor) {
    if (!cursor || cursor->restype != RTLE) {
        return false;
    }
    cursor = cursor->rbnext;
    return true;
}

void lispNextArg(resbuf*& cursor) {
    if (cursor) {
        cursor = cursor->rbnext;
    }
}

bool lispReadPickset(resbuf*& cursor, ads_name pickset) {
    return readName(cursor, RTPICKS, pickset);
}

bool lispReadEname(resbuf*& cursor, ads_name ename) {
    return readName(cursor, RTENAME, ename);
}

bool lispReadObjectId(resbuf*& cursor, AcDbObjectId& id) {
    if (!cursor || cursor->restype != RTENAME) {
        return false;
    }
    // Converting into a local keeps the caller's id unchanged when the conversion fails.
    AcDbObjectId converted;
    if (acdbGetObjectId(converted, cursor->resval.rlname) != Acad::eOk) {
        return false;
    }
    id = converted;
    cursor = cursor->rbnext;
    return true;
}

bool lispReadString(resbuf*& cursor, CString& text) {
    if (!cursor || cursor->restype != RTSTR) {
        return false;
    }
    text = textOrEmpty(cursor->resval.rstring);
    cursor = cursor->rbnext;
    return true;
}

bool lispReadReal(resbuf*& cursor, double& value) {
    if (!cursor || cursor->restype != RTREAL) {
        return false;
    }
    value = cursor->resval.rreal;
    cursor = cursor->rbnext;
    return true;
}

// A true answer does not prove that the cursor moved: an element with group code 62 answers 62 and
// stays current. A loop over this reader therefore needs its own way to advance or stop. Reals are
// truncated, so 3.9 reads as 3, and a refused element leaves value unchanged.
bool lispReadInt(resbuf*& cursor, long& value) {
    if (!cursor) {
        return false;
    }
    switch (cursor->restype) {
    case RTSHORT:
        value = cursor->resval.rint;
        break;
    case RTLONG:
        value = cursor->resval.rlong;
        break;
    case RTREAL:
        if (!truncatedInteger(cursor->resval.rreal, value)) {
            return false;
        }
        break;
    default:
        if (cursor->restype >= kFirstResultType) {
            return false;
        }
        // A group code stands for itself; the element stays for the caller to read.
        value = cursor->restype;
        return true;
    }
    cursor = cursor->rbnext;
    return true;
}

bool lispReadInt2(resbuf*& cursor, long& value) {
    return lispReadInt(cursor, value);
}

// The real reader goes first so that 2.5 stays 2.5; lispReadInt alone would cut it to 2. Group
// codes behave as they do there: the code becomes the number and the cursor does not move.
bool lispReadNumber(resbuf*& cursor, double& value) {
    if (lispReadReal(cursor, value)) {
        return true;
    }
    long integer = 0;
    if (!lispReadInt(cursor, integer)) {
        return false;
    }
    value = static_cast<double>(integer);
    return true;
}

bool lispReadPoint(resbuf*& cursor, AcGePoint3d& point) {
    if (!cursor) {
        return false;
    }
    if (isPointElement(cursor)) {
        const double* xyz = cursor->resval.rpoint;
        // The third coordinate of a plain 2D point is not read; its height is set to zero.
        point = AcGePoint3d(xyz[0], xyz[1], cursor->restype == RTPOINT ? 0.0 : xyz[2]);
        cursor = cursor->rbnext;
        return true;
    }
    resbuf* second = cursor->rbnext;
    if (!isNumberElement(cursor) || !isNumberElement(second)) {
        return false;
    }
    point = AcGePoint3d(numberValue(cursor), numberValue(second), 0.0);
    cursor = second->rbnext;
    // A third number in a row is taken as the height, so 1 2 3 reads as one point (1, 2, 3). A
    // separate number argument cannot directly follow a point given as two loose numbers.
    if (isNumberElement(cursor)) {
        point.z = numberValue(cursor);
        cursor = cursor->rbnext;
    }
    return true;
}

bool lispReadPoint2d(resbuf*& cursor, AcGePoint2d& point) {
    if (!cursor) {
        return false;
    }
    if (isPointElement(cursor)) {
        point = AcGePoint2d(cursor->resval.rpoint[0], cursor->resval.rpoint[1]);
        cursor = cursor->rbnext;
        return true;
    }
    resbuf* second = cursor->rbnext;
    // Loose coordinates must both be reals here, whereas lispReadPoint also takes integers. Just
    // two are consumed: after 1.0 2.0 3.0 the cursor stands on 3.0.
    if (cursor->restype != RTREAL || !second || second->restype != RTREAL) {
        return false;
    }
    point = AcGePoint2d(cursor->resval.rreal, second->resval.rreal);
    cursor = second->rbnext;
    return true;
}

bool lispReadBool(resbuf*& cursor, bool& value) {
    if (!cursor || cursor->restype == RTLB) {
        return false;
    }
    if (cursor->restype == RTLE) {
        // A missing trailing flag: the closing bracket stays for the caller.
        value = false;
        return true;
    }
    // Whatever is not nil counts as true, the number 0 included.
    value = cursor->restype != RTNIL;
    cursor = cursor->rbnext;
    return true;
}

bool lispIsKeyPair(const resbuf* cursor) {
    // An incoming pair is an opening bracket, the key, the value and then the dot element, which
    // closes it, so the dot stands three steps from the bracket. Pairs built by linkPair for
    // output are laid out differently, with the dot between the halves.
    const resbuf* dot = elementAt(const_cast<resbuf*>(cursor), 3);
    return cursor && cursor->restype == RTLB && dot && dot->restype == RTDOTE;
}

bool lispReadKeyIntPair(resbuf*& cursor, CString& key, long& value) {
    if (!lispIsKeyPair(cursor)) {
        return false;
    }
    resbuf* const dot = elementAt(cursor, 3);
    resbuf* at = cursor->rbnext;
    // Both halves are read into locals first, so key, value and cursor change together or not at
    // all.
    CString readKey;
    long readValue = 0;
    if (!lispReadString(at, readKey) || !lispReadInt(at, readValue)) {
        return false;
    }
    key = readKey;
    value = readValue;
    // Past the dotted-pair element, wherever the value reader left its cursor.
    cursor = dot->rbnext;
    return true;
}

// The text is allocated with new[] and belongs to the caller, who must free it with delete[]; on
// refusal the pointer is left untouched. Each character keeps only its low byte, so plain ASCII
// passes unchanged while U+0141 becomes 0x41, the letter A.
bool lispReadNarrowString(resbuf*& cursor, char*& text) {
    if (!cursor || cursor->restype != RTSTR) {
        return false;
    }
    const wchar_t* wide = textOrEmpty(cursor->resval.rstring);
    const size_t length = std::wcslen(wide);
    text = new char[length + 1];
    for (size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>(wide[i] & 0xFF);
    }
    text[length] = '\0';
    cursor = cursor->rbnext;
    return true;
}

bool lispReadVariantBool(resbuf*& cursor, short& value) {
    bool flag = false;
    if (!lispReadBool(cursor, flag)) {
        return false;
    }
    // VARIANT_TRUE is -1, so the flag cannot simply be assigned as a number.
    value = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return true;
}

bool lispReadVariant(resbuf*& cursor, VARIANT& value) {
    if (!cursor) {
        return false;
    }
    if (cursor->restype != RTNIL) {
        // Unlike the other readers this one leaves the cursor on the element even on success; the
        // caller moves on, for instance with lispNextArg. The variant must be initialised
        // beforehand, because its old content is cleared.
        return resbufToVariant(cursor, value);
    }
    // Here nil is the boolean false rather than no value.
    VariantClear(&value);
    value.vt = VT_BOOL;
    value.boolVal = VARIANT_FALSE;
    return true;
}

bool resbufToVariant(const resbuf* element, VARIANT& value) {
    if (!element) {
        return false;
    }
    VARIANT result;
    VariantInit(&result);
    switch (element->restype) {
    case RTREAL:
        result.vt = VT_R8;
        result.dblVal = element->resval.rreal;
        break;
    case RTSHORT:
        result.vt = VT_I4;
        result.lVal = element->resval.rint;
        break;
    case RTLONG:
        result.vt = VT_I4;
        result.lVal = element->resval.rlong;
        break;
    case RTSTR:
        result.vt = VT_BSTR;
        result.bstrVal = SysAllocString(textOrEmpty(element->resval.rstring));
        break;
    case RTNIL:
        // The result stays VT_EMPTY, so nil means no value here, while lispReadVariant turns it
        // into false.
        break;
    case RTT:
        result.vt = VT_BOOL;
        result.boolVal = VARIANT_TRUE;
        break;
    default:
        return false;
    }
    // The old content is freed only once the conversion has succeeded, so a refused element leaves
    // value as it was. The plain assignment then hands any new string over to value, which is why
    // result is not cleared.
    VariantClear(&value);
    value = result;
    return true;
}

void lispListBegin(resbuf*& head, resbuf*& tail) {
    head = acutNewRb(RTLB);
    tail = head;
}

void lispListStart(resbuf*& head, resbuf*& tail) {
    lispListBegin(head, tail);
}

// Closes the list, passes it to LISP and frees the chain built here. Both pointers end up null, so
// an add call made afterwards releases its elements instead of touching freed memory. Without a
// head the answer is nil, which means that a second call for the same list would replace the
// answer with nil.
void lispListReturn(resbuf*& head, resbuf*& tail) {
    if (!head) {
        acedRetNil();
        tail = nullptr;
        return;
    }
    appendChain(tail, acutNewRb(RTLE));
    acedRetList(head);
    acutRelRb(head);
    head = nullptr;
    tail = nullptr;
}

void lispListEnd(resbuf*& head, resbuf*& tail) {
    lispListReturn(head, tail);
}

void lispListAddPairReal(const wchar_t* key, double value, resbuf*& tail) {
    appendPair(tail, keyElement(key), realElement(value));
}

void lispListAddPairLong(const wchar_t* key, long value, resbuf*& tail) {
    appendPair(tail, keyElement(key), longElement(value));
}

void lispListAddPairObjectId(const wchar_t* key, AcDbObjectId id, resbuf*& tail) {
    // A null id still gives a pair, (key . nil). An id that is set but has no entity name adds
    // nothing, so a reader of the list must cope with a missing key.
    if (id.isNull()) {
        lispListAddPairNil(key, tail);
    } else {
        appendPairName(key, id, tail);
    }
}

void lispListAddPairObject(const wchar_t* key, const AcDbObject* object, resbuf*& tail) {
    if (!object) {
        lispListAddPairNil(key, tail);
    } else {
        appendPairName(key, object->objectId(), tail);
    }
}

void lispListAddString(const wchar_t* text, resbuf*& tail) {
    appendChain(tail, stringElement(text));
}

void lispListAddReal(double value, resbuf*& tail) {
    appendChain(tail, realElement(value));
}

void lispListAddBool(bool value, resbuf*& tail) {
    appendChain(tail, acutNewRb(value ? RTT : RTNIL));
}

void lispListAddPoint(const AcGePoint3d& point, resbuf*& tail) {
    const ads_point xyz = {point.x, point.y, point.z};
    appendChain(tail, acutBuildList(RT3DPOINT, xyz, 0));
}

void lispListAddPoint3d(const AcGePoint3d& point, resbuf*& tail) {
    lispListAddPoint(point, tail);
}

void lispListAddVariant(const VARIANT& value, resbuf*& tail) {
    appendChain(tail, variantToResbuf(value, true));
}

void lispListAddPairNil(const wchar_t* key, resbuf*& tail) {
    appendPair(tail, keyElement(key), acutNewRb(RTNIL));
}

void lispListAddPairPoint(const wchar_t* key, const AcGePoint3d& point, resbuf*& tail) {
    const ads_point xyz = {point.x, point.y, point.z};
    appendPair(tail, keyElement(key), acutBuildList(RT3DPOINT, xyz, 0));
}

void lispListAddPairString(const wchar_t* key, const wchar_t* text, resbuf*& tail) {
    appendPair(tail, keyElement(key), stringElement(text));
}

void lispListAddPairVariant(const wchar_t* key, const VARIANT& value, resbuf*& tail) {
    // Keys of the "s_" kind hold texts whose trailing blanks matter.
    const bool keepBlanks = key && std::wcsncmp(key, L"s_", 2) == 0;
    // Under a key such as "s_note" the text "AB  " keeps its two blanks and a single blank becomes
    // empty; under other keys trailing blanks are cut.
    appendPair(tail, keyElement(key), variantToResbuf(value, !keepBlanks));
}

void lispListAddLongReal(long first, double second, resbuf*& tail) {
    appendPair(tail, longElement(first), realElement(second));
}

void lispListAddLongLong(long first, long second, resbuf*& tail) {
    appendPair(tail, longElement(first), longElement(second));
}

void lispListAddRealTriple(double x, double y, double z, resbuf*& tail) {
    // Builds ((x . y) . z): the inner pair is the first half of the outer one.
    appendChain(tail, acutBuildList(RTLB, RTLB, RTREAL, x, RTDOTE, RTREAL, y, RTLE, RTDOTE, RTREAL,
                                    z, RTLE, 0));
}

void lispListAddPointReal(const AcGePoint3d& point, double value, resbuf*& tail) {
    const ads_point xyz = {point.x, point.y, point.z};
    appendPair(tail, acutBuildList(RT3DPOINT, xyz, 0), realElement(value));
}

// Builds a detached pair that the caller must link or release. The cursor is only read and does
// not advance. The asked type, not the element's own code, decides the type of the value in the
// pair.
resbuf* lispMakePair(const wchar_t* key, short type, const resbuf* cursor) {
    // The element must carry a value of the asked kind (a group code of that kind counts):
    // its value is never read as something it is not.
    const RbValueKind kind = rbValueKind(type);
    if (!cursor || rbValueKind(cursor->restype) != kind) {
        return nullptr;
    }
    resbuf* value = nullptr;
    switch (type) {
    case RTREAL:
        value = realElement(cursor->resval.rreal);
        break;
    case RTPOINT:
    case RT3DPOINT:
        value = acutBuildList(type, cursor->resval.rpoint, 0);
        break;
    case RTSHORT:
        value = acutBuildList(RTSHORT, static_cast<int>(cursor->resval.rint), 0);
        break;
    case RTSTR:
        value = stringElement(cursor->resval.rstring);
        break;
    case RTLONG:
        value = longElement(cursor->resval.rlong);
        break;
    default:
        // The key element has not been made yet, so nothing needs releasing.
        return nullptr;
    }
    return makePairOf(keyElement(key), value);
}

resbuf* variantToResbuf(const VARIANT& value, bool trimText) {
    switch (value.vt) {
    case VT_I2:
        return longElement(value.iVal);
    case VT_BOOL:
        // A boolean leaves as the integer -1 or 0, not as T or nil. Sent back through
        // resbufToVariant it therefore becomes a VT_I4 rather than a VT_BOOL.
        return acutBuildList(RTLONG, value.boolVal ? -1 : 0, 0);
    case VT_UI1:
        return longElement(value.bVal);
    case VT_I4:
        return longElement(value.lVal);
    case VT_R4:
        // A value that is not a number goes out as 0.0, so LISP code does not receive it in
        // arithmetic.
        return realElement(std::isnan(value.fltVal) ? 0.0 : value.fltVal);
    case VT_R8:
        return realElement(std::isnan(value.dblVal) ? 0.0 : value.dblVal);
    case VT_DATE:
        return textElement(trimmedRight(qvDateToText(value.date)));
    case VT_BSTR: {
        CString text = bstrText(value.bstrVal);
        // Trimming turns "AB  " into "AB" and a text of blanks into an empty one. Without
        // trimming, only a text of exactly one blank changes.
        if (trimText) {
            text.TrimRight();
        } else if (text == L" ") {
            // A single blank is how an empty text is stored in the database.
            text.Empty();
        }
        return textElement(text);
    }
    default:
        // Empty and null variants, and types without a case above, become nil, so a pair built
        // from them still has a second half.
        return acutNewRb(RTNIL);
    }
}

void lispReturnInt(long value) {
    // Only values of 16 bits are returned as integers; larger ones go out as reals so that they
    // are not cut. 32767 stays an integer, while 32768 is returned as 32768.0.
    if (value >= std::numeric_limits<int16_t>::min() &&
        value <= std::numeric_limits<int16_t>::max()) {
        acedRetInt(static_cast<int>(value));
    } else {
        acedRetReal(static_cast<double>(value));
    }
}

void lispReturnObjectId(AcDbObjectId id) {
    ads_name name;
    if (acdbGetAdsName(name, id) == Acad::eOk) {
        acedRetName(name, RTENAME);
    } else {
        acedRetNil();
    }
}

void lispReturnObject(const AcDbObject* object) {
    // A null object is passed on as a null id, so both functions share one path to nil.
    lispReturnObjectId(object ? object->objectId() : AcDbObjectId());
}
