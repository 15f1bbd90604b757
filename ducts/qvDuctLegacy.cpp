/*
 * Reads a duct's old data block item by item, driven by a table of runs that gives each item's
 * kind and destination. Each block becomes a record in one process-wide store, which the LISP
 * function later searches by id and upper-cased name to hand the values back as a list. Reading
 * and returning rely on the same value kinds, and a compile-time check keeps the table in step
 * with them. The duct's link flags must be set before its block is read, because they decide which
 * drawing name becomes the key.
 */
#include "ducts/qvDuctLegacy.h"

#include "ducts/qvDuct.h"
#include "lisp/adslib.h"
#include "shell/lispArgs.h"
#include "shell/lispTable.h"

namespace {

using Kind = LegacyValueKind;

// Where one item of the block goes: a value (1 to 35) or one of these.
enum LegacyTarget {
    // Special targets are negative so that they cannot collide with value numbers; a target above
    // zero is how the layout check recognises a run of values.
    kId = -1,
    kDropped = -2,
    kFirstDwgName = -3,
    kSecondDwgName = -4,
};
// Value 18 is also the duct's size-label code.
constexpr int kSizeForValue = 18;

// A run of items of one kind; a run into values fills consecutive values.
struct LegacyItemRun {
    Kind kind;
    int target;
    int count;
};

// The block's 51 items in order.
constexpr LegacyItemRun kLegacyBlock[] = {
    {Kind::kInteger, kId, 1},
    {Kind::kInteger, 1, 1},
    {Kind::kText, 2, 1},
    {Kind::kInteger, 3, 1},
    {Kind::kInteger, kDropped, 1},
    {Kind::kText, 4, 2},
    {Kind::kText, kDropped, 1},
    {Kind::kInteger, 6, 2},
    {Kind::kInteger, kDropped, 1},
    {Kind::kText, 8, 2},
    {Kind::kDouble, 10, 2},
    {Kind::kText, 12, 5},
    {Kind::kInteger, 17, 1},
    {Kind::kText, kSizeForValue, 1},
    {Kind::kDouble, 19, 3},
    {Kind::kInteger, 23, 1},
    {Kind::kDouble, kDropped, 6},
    {Kind::kInteger, kDropped, 2},
    {Kind::kDouble, kDropped, 3},
    {Kind::kText, kFirstDwgName, 1},
    {Kind::kText, kSecondDwgName, 1},
    {Kind::kDouble, 24, 9},
    {Kind::kText, 33, 1},
    {Kind::kInteger, 34, 1},
    {Kind::kDouble, 35, 1},
};

constexpr int kLegacyBlockItems = 51;

// The block and the value kinds describe one layout.
constexpr bool blockMatchesValueKinds() {
    int items = 0;
    for (const LegacyItemRun& run : kLegacyBlock) {
        items += run.count;
        // Values count from 1 but the kinds array from 0: the run {kText, 4, 2} checks values 4
        // and 5 against entries 3 and 4. A run beyond the last value, or of another kind, stops
        // the build.
        for (int i = 0; run.target > 0 && i < run.count; ++i) {
            if (run.target + i > kLegacyDuctValueCount ||
                kLegacyDuctValueKinds[run.target + i - 1] != run.kind) {
                return false;
            }
        }
    }
    return items == kLegacyBlockItems;
}
static_assert(blockMatchesValueKinds());

// Owns the records for the life of the module.
struct OldDuctStore {
    // The 10 is the step in which the list allocates its nodes, not a limit on the records.
    OldDuctList records{10};
    ~OldDuctStore() {
        // The list frees only its own nodes, so the records they point to are deleted here.
        POSITION position = records.GetHeadPosition();
        while (position) {
            delete records.GetNext(position);
        }
    }
};

OldDuctStore& store() {
    static OldDuctStore instance;
    return instance;
}

// Reads one item of the kind; the text, integer or real that was read is in the value.
Acad::ErrorStatus readItemOfKind(AcDbDwgFiler* filer, Kind kind, LegacyDuctValue& value) {
    switch (kind) {
    case Kind::kInteger:
        return filer->readInt32(&value.integer);
    case Kind::kDouble:
        return filer->readDouble(&value.real);
    case Kind::kText: {
        AcString text;
        Acad::ErrorStatus es = filer->readString(text);
        if (es == Acad::eOk) {
            value.text = text.kwszPtr();
        }
        return es;
    }
    }
    return Acad::eInvalidInput;
}

} // namespace

const OldDuctList& oldDuctList() {
    return store().records;
}

Acad::ErrorStatus readLegacyDuctBlock(AcDbDwgFiler* filer, QvDuct* duct) {
    auto* record = new oldDuctFields;
    // The record joins the list before the first read, so the store already owns it when a failed
    // read returns early.
    store().records.AddHead(record);

    CString firstDwgName;
    CString secondDwgName;
    for (const LegacyItemRun& run : kLegacyBlock) {
        for (int i = 0; i < run.count; ++i) {
            // A fresh value for each item leaves the two fields of the other kinds at their
            // defaults.
            LegacyDuctValue read;
            Acad::ErrorStatus es = readItemOfKind(filer, run.kind, read);
            if (es != Acad::eOk) {
                return es;
            }
            switch (run.target) {
            case kId:
                record->id = read.integer;
                break;
            // Dropped items are still read, since the filer is sequential and skipping one would
            // shift all later items.
            case kDropped:
                break;
            case kFirstDwgName:
                firstDwgName = read.text;
                break;
            case kSecondDwgName:
                secondDwgName = read.text;
                break;
            default:
                // In the run {kText, 12, 5}, i = 4 fills value 16 at index 15.
                record->values[run.target + i - 1] = read;
                if (run.target == kSizeForValue) {
                    duct->sSizeFor = read.text;
                }
                break;
            }
        }
    }

    // The link flag decides which of the two names is the key; the other becomes the duct's link
    // name. The start flag wins if both are set, and with neither the link name is emptied.
    if (duct->bDwgStart) {
        record->key = firstDwgName;
        duct->sDwg = secondDwgName;
    } else if (duct->bDwgEnd) {
        record->key = secondDwgName;
        duct->sDwg = firstDwgName;
    } else {
        record->key = firstDwgName;
        duct->sDwg = L"";
    }
    // The lookup compares exactly, and the LISP function upper-cases its name too, so both sides
    // must be folded.
    record->key.MakeUpper();
    return filer->filerStatus();
}

const oldDuctFields* findOldDuctRecord(Adesk::Int32 id, const CString& upperCaseName) {
    POSITION position = oldDuctList().GetHeadPosition();
    while (position) {
        // Records are added at the head, so scanning from there finds the latest one when id and
        // key occur twice.
        const oldDuctFields* record = oldDuctList().GetNext(position);
        if (record->id == id && record->key == upperCaseName) {
            return record;
        }
    }
    return nullptr;
}

namespace {

void returnOldDuctValues(const oldDuctFields& record) {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    lispListBegin(head, tail);
    // The list has one entry per value even where the block supplies none: no run fills value 22,
    // so it goes out as empty text and later positions hold.
    for (int i = 0; i < kLegacyDuctValueCount; ++i) {
        const LegacyDuctValue& value = record.values[i];
        switch (kLegacyDuctValueKinds[i]) {
        case Kind::kInteger:
            tail->rbnext = acutBuildList(RTLONG, static_cast<int>(value.integer), 0);
            tail = tail->rbnext;
            break;
        case Kind::kText:
            lispListAddString(value.text, tail);
            break;
        case Kind::kDouble:
            lispListAddReal(value.real, tail);
            break;
        }
    }
    lispListReturn(head, tail);
}

} // namespace

int lispGetOldDuctInfo() {
    resbuf* args = acedGetArgs();
    resbuf* cursor = args;
    long id = 0;
    CString name;
    if (!lispReadInt(cursor, id) || !lispReadString(cursor, name)) {
        acutRelRb(args);
        return kLispWrongType;
    }
    // The id and name are held in locals by now, so the arguments can go before the search.
    acutRelRb(args);
    name.MakeUpper();
    if (const oldDuctFields* record = findOldDuctRecord(static_cast<Adesk::Int32>(id), name)) {
        returnOldDuctValues(*record);
    }
    return kLispOk;
}
