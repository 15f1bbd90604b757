#include "rooms/loadsStore.h"

#include "lisp/adslib.h"
#include "rooms/callArguments.h"
#include "shell/lispArgs.h"
#include "shell/lispTable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

CMap<LoadsKey, LoadsKey, wallData, const wallData&> mapWallData(10);
CMap<LoadsKey, LoadsKey, roomData, const roomData&> mapRoomData(10);

namespace {

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

int32_t saturateToInt32(int64_t value) {
    return int32_t(std::clamp(value, kInt32Min, kInt32Max));
}

// Toward zero; a value beyond the 32-bit range counts as the range's end, and one that is
// no number at all adds nothing.
int32_t truncateToInt32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    return int32_t(std::clamp(std::trunc(value), double(kInt32Min), double(kInt32Max)));
}

bool readKeyPart(resbuf*& cursor, int32_t& part) {
    long value = 0;
    if (!lispReadInt(cursor, value)) {
        return false;
    }
    part = saturateToInt32(value);
    return true;
}

bool readKey(resbuf*& cursor, LoadsKey& key) {
    int32_t a = 0, b = 0, c = 0;
    if (!readKeyPart(cursor, a) || !readKeyPart(cursor, b) || !readKeyPart(cursor, c)) {
        return false;
    }
    key = loadsKey(a, b, c);
    return true;
}

template <class Record>
const LoadField<Record>* findField(std::span<const LoadField<Record>> fields, const CString& name) {
    for (const auto& field : fields) {
        if (name == field.name) {
            return &field;
        }
    }
    return nullptr;
}

// An integer field takes each addition truncated on its own, and saturates rather than wraps.
template <class Record>
void addToField(Record& record, const LoadField<Record>& field, double value) {
    if (field.real) {
        record.*field.real += value;
    } else {
        int32_t& sum = record.*field.integer;
        sum = saturateToInt32(int64_t(sum) + truncateToInt32(value));
    }
}

// Names and numbers may come flat, as two-element lists or as dotted pairs: brackets and dots
// are skipped as not being names. A name without a number is dropped and what follows it is
// tried as the next name.
template <class Record>
int storeLoads(CMap<LoadsKey, LoadsKey, Record, const Record&>& map,
               std::span<const LoadField<Record>> fields) {
    CallArguments args;
    resbuf* cursor = args.head();
    LoadsKey key = 0;
    if (!readKey(cursor, key)) {
        return kLispWrongType;
    }
    Record record;
    map.Lookup(key, record);
    while (cursor) {
        CString name;
        if (!lispReadString(cursor, name)) {
            lispNextArg(cursor);
            continue;
        }
        double value = 0.0;
        if (!lispReadNumber(cursor, value)) {
            continue;
        }
        if (const LoadField<Record>* field = findField(fields, name)) {
            addToField(record, *field, value);
        }
    }
    // Also with no pair at all: a store call always leaves a record behind.
    map.SetAt(key, record);
    return kLispOk;
}

// Records without integer fields never take the integer branch; saying so at compile time
// also keeps the optimiser from reasoning about a member that does not exist.
template <class Record, bool withIntegers>
void returnLoads(const Record& record, std::span<const LoadField<Record>> fields,
                 const CString& suffix) {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    lispListBegin(head, tail);
    for (const auto& field : fields) {
        const CString key = field.name + suffix;
        if (field.real) {
            lispListAddPairReal(key, record.*field.real, tail);
        } else if constexpr (withIntegers) {
            lispListAddPairLong(key, record.*field.integer, tail);
        }
    }
    lispListReturn(head, tail);
}

} // namespace

LoadsKey loadsKey(int32_t a, int32_t b, int32_t c) {
    return LoadsKey(a) * 10000 + LoadsKey(b) * 100 + LoadsKey(c);
}

int lispLoadsStoreWallData() {
    return storeLoads<wallData>(mapWallData, wallDataFields);
}

int lispLoadsStoreRoomData() {
    return storeLoads<roomData>(mapRoomData, roomDataFields);
}

int lispLoadsGetWallData() {
    CallArguments args;
    resbuf* cursor = args.head();
    LoadsKey key = 0;
    if (!readKey(cursor, key)) {
        return kLispWrongType;
    }
    wallData record;
    if (mapWallData.Lookup(key, record)) {
        returnLoads<wallData, hasIntegerFields(wallDataFields)>(record, wallDataFields, CString());
    }
    return kLispOk;
}

int lispLoadsGetRoomData() {
    CallArguments args;
    resbuf* cursor = args.head();
    LoadsKey key = 0;
    if (!readKey(cursor, key)) {
        return kLispWrongType;
    }
    // Anything but a text where the suffix would be leaves the names plain.
    CString suffix;
    if (!lispReadString(cursor, suffix)) {
        suffix = L"";
    }
    roomData record;
    if (mapRoomData.Lookup(key, record)) {
        returnLoads<roomData, hasIntegerFields(roomDataFields)>(record, roomDataFields, suffix);
    }
    return kLispOk;
}

int lispLoadsResetWallData() {
    mapWallData.RemoveAll();
    return kLispOk;
}

int lispLoadsResetRoomData() {
    mapRoomData.RemoveAll();
    return kLispOk;
}
