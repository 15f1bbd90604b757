/*
 * Keeps drawing data in memory as an ordered list of items that is written by appending and read
 * back through a cursor. The DWG side tags each item with its exact type, and a read must ask for
 * the type that was written, in the same order. The DXF side carries values in a resbuf and lets
 * the group code decide which union member holds the value, both when storing and when reading.
 * Both sides check a status before they store or fetch an item; on the DWG side a failed read sets
 * it, and later calls then return that same error until it is cleared.
 */
#include "db/dbfiler.h"

#include "db/dbinternal.h"

#include <cstdlib>
#include <cstring>

// The second argument is the runtime parent class, so a type test against AcDbDwgFiler or
// AcDbDxfFiler also accepts the matching memory filer.
ACRX_DEFINE_MEMBERS(AcDbDwgFiler, AcRxObject, nullptr)
ACRX_DEFINE_MEMBERS(MemoryDwgFiler, AcDbDwgFiler, nullptr)
ACRX_DEFINE_MEMBERS(AcDbDxfFiler, AcRxObject, nullptr)
ACRX_DEFINE_MEMBERS(MemoryDxfFiler, AcDbDxfFiler, nullptr)

// --- memory DWG filer -----------------------------------------------------------------------

void MemoryDwgFiler::clear() {
    // The status is reset along with the items and the cursor; otherwise put and take would go on
    // refusing work after an earlier error.
    m_items.clear();
    m_next = 0;
    m_status = Acad::eOk;
}

// Peeks without moving the cursor. At the end it returns false and leaves type untouched, so
// callers must test the result before using it.
bool MemoryDwgFiler::nextItemType(ItemType& type) const {
    if (atEnd()) {
        return false;
    }
    type = m_items[m_next].type;
    return true;
}

// Every DWG write funnels through here. Once the status is bad nothing more is appended, and
// because reads share that status, a failed read also blocks later writes.
Acad::ErrorStatus MemoryDwgFiler::put(ItemType type, Value value) {
    if (m_status != Acad::eOk) {
        return m_status;
    }
    m_items.push_back({type, std::move(value)});
    return Acad::eOk;
}

// Every DWG read fetches its item here. The cursor moves only on success, so a type mismatch
// leaves it on the offending item, while the recorded error makes later reads fail too. The
// returned pointer refers into m_items, so use it before anything is appended or cleared.
const MemoryDwgFiler::Item* MemoryDwgFiler::take(ItemType type) {
    if (m_status != Acad::eOk) {
        return nullptr;
    }
    if (atEnd()) {
        m_status = Acad::eEndOfObject;
        return nullptr;
    }
    if (m_items[m_next].type != type) {
        m_status = Acad::eWrongFieldType;
        return nullptr;
    }
    return &m_items[m_next++];
}

namespace {
// The status comes in by reference because take() runs while the arguments of this call are being
// evaluated and may change m_status. A copy could be made before that change and report eOk for a
// failed read. A null out skips the value, though the item has already been consumed.
template <typename Out, typename Stored, typename Item>
Acad::ErrorStatus readAs(const Item* item, Out* out, const Acad::ErrorStatus& status) {
    if (item == nullptr) {
        return status;
    }
    if (out != nullptr) {
        *out = static_cast<Out>(std::get<Stored>(item->value));
    }
    return Acad::eOk;
}
} // namespace

// Integers are widened to 64 bits for storage, signed or unsigned to match, while the tag keeps
// the original width. A value written with writeInt16 is held as an Int64 tagged kInt16, so
// readInt16 returns it but readInt32 fails with eWrongFieldType. That tag check is what makes the
// narrowing cast on reading lossless.
#define QV_FILER_INTEGER(NAME, TYPE, TAG, STORED)                                                  \
    Acad::ErrorStatus MemoryDwgFiler::read##NAME(TYPE* value) {                                    \
        return readAs<TYPE, STORED>(take(ItemType::TAG), value, m_status);                         \
    }                                                                                              \
    Acad::ErrorStatus MemoryDwgFiler::write##NAME(TYPE value) {                                    \
        return put(ItemType::TAG, static_cast<STORED>(value));                                     \
    }
QV_FILER_INTEGER(Bool, bool, kBool, bool)
QV_FILER_INTEGER(Int8, Adesk::Int8, kInt8, Adesk::Int64)
QV_FILER_INTEGER(UInt8, Adesk::UInt8, kUInt8, Adesk::UInt64)
QV_FILER_INTEGER(Int16, Adesk::Int16, kInt16, Adesk::Int64)
QV_FILER_INTEGER(UInt16, Adesk::UInt16, kUInt16, Adesk::UInt64)
QV_FILER_INTEGER(Int32, Adesk::Int32, kInt32, Adesk::Int64)
QV_FILER_INTEGER(UInt32, Adesk::UInt32, kUInt32, Adesk::UInt64)
QV_FILER_INTEGER(Int64, Adesk::Int64, kInt64, Adesk::Int64)
QV_FILER_INTEGER(UInt64, Adesk::UInt64, kUInt64, Adesk::UInt64)
QV_FILER_INTEGER(Double, double, kDouble, double)
#undef QV_FILER_INTEGER

Acad::ErrorStatus MemoryDwgFiler::readString(ACHAR** value) {
    const Item* item = take(ItemType::kString);
    if (item == nullptr) {
        return m_status;
    }
    const auto& text = std::get<std::wstring>(item->value);
    if (value != nullptr) {
        // The extra element is the terminator: a two-character string copies three ACHARs.
        size_t bytes = (text.size() + 1) * sizeof(ACHAR);
        *value = static_cast<ACHAR*>(std::malloc(bytes));
        std::memcpy(*value, text.c_str(), bytes);
    }
    return Acad::eOk;
}

Acad::ErrorStatus MemoryDwgFiler::writeString(const ACHAR* value) {
    // A null pointer is stored as an empty string, so it reads back as empty and not as null.
    return put(ItemType::kString, std::wstring(value ? value : L""));
}

Acad::ErrorStatus MemoryDwgFiler::readString(AcString& value) {
    const Item* item = take(ItemType::kString);
    if (item == nullptr) {
        return m_status;
    }
    value = AcString(std::get<std::wstring>(item->value));
    return Acad::eOk;
}

Acad::ErrorStatus MemoryDwgFiler::writeString(const AcString& value) {
    return put(ItemType::kString, value.str());
}

// A chunk is read back whole: asking for another size is a different item.
Acad::ErrorStatus MemoryDwgFiler::readBytes(void* buffer, Adesk::UInt64 size) {
    // The size can only be compared once the item is known to be a byte chunk, since std::get
    // throws on another alternative; hence the status, end and type tests come first. On a size
    // mismatch the cursor stays put and the error is recorded. Any other failure falls through to
    // take(), which sets the fitting status.
    if (m_status == Acad::eOk && !atEnd() && m_items[m_next].type == ItemType::kBytes &&
        std::get<std::vector<unsigned char>>(m_items[m_next].value).size() != size) {
        m_status = Acad::eWrongFieldType;
        return m_status;
    }
    const Item* item = take(ItemType::kBytes);
    if (item == nullptr) {
        return m_status;
    }
    const auto& bytes = std::get<std::vector<unsigned char>>(item->value);
    // The stored size equals the requested size here, so the copy fills exactly the buffer the
    // caller described. An empty chunk may have a null data pointer and is skipped.
    if (buffer != nullptr && !bytes.empty()) {
        std::memcpy(buffer, bytes.data(), bytes.size());
    }
    return Acad::eOk;
}

Acad::ErrorStatus MemoryDwgFiler::writeBytes(const void* buffer, Adesk::UInt64 size) {
    // A null buffer is accepted only with size 0, which stores an empty chunk. Otherwise the error
    // is recorded in the status, so later reads and writes fail as well.
    if (buffer == nullptr && size > 0) {
        m_status = Acad::eInvalidInput;
        return m_status;
    }
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    return put(ItemType::kBytes, std::vector<unsigned char>(bytes, bytes + size));
}

Acad::ErrorStatus MemoryDwgFiler::readPoint2d(AcGePoint2d* value) {
    const Item* item = take(ItemType::kPoint2d);
    if (item == nullptr) {
        return m_status;
    }
    const auto& p = std::get<AcGePoint3d>(item->value);
    if (value) {
        value->set(p.x, p.y);
    }
    return Acad::eOk;
}

Acad::ErrorStatus MemoryDwgFiler::writePoint2d(const AcGePoint2d& value) {
    // 2D points and all vectors share the AcGePoint3d storage, with z set to 0 for the 2D ones.
    // Only the tag tells them apart, so a vector cannot be read back as a point.
    return put(ItemType::kPoint2d, AcGePoint3d(value.x, value.y, 0.0));
}

Acad::ErrorStatus MemoryDwgFiler::readPoint3d(AcGePoint3d* value) {
    return readAs<AcGePoint3d, AcGePoint3d>(take(ItemType::kPoint3d), value, m_status);
}

Acad::ErrorStatus MemoryDwgFiler::writePoint3d(const AcGePoint3d& value) {
    return put(ItemType::kPoint3d, value);
}

Acad::ErrorStatus MemoryDwgFiler::readVector2d(AcGeVector2d* value) {
    const Item* item = take(ItemType::kVector2d);
    if (item == nullptr) {
        return m_status;
    }
    const auto& p = std::get<AcGePoint3d>(item->value);
    if (value) {
        *value = AcGeVector2d(p.x, p.y);
    }
    return Acad::eOk;
}

Acad::ErrorStatus MemoryDwgFiler::writeVector2d(const AcGeVector2d& value) {
    return put(ItemType::kVector2d, AcGePoint3d(value.x, value.y, 0.0));
}

Acad::ErrorStatus MemoryDwgFiler::readVector3d(AcGeVector3d* value) {
    const Item* item = take(ItemType::kVector3d);
    if (item == nullptr) {
        return m_status;
    }
    const auto& p = std::get<AcGePoint3d>(item->value);
    if (value) {
        value->set(p.x, p.y, p.z);
    }
    return Acad::eOk;
}

Acad::ErrorStatus MemoryDwgFiler::writeVector3d(const AcGeVector3d& value) {
    return put(ItemType::kVector3d, AcGePoint3d(value.x, value.y, value.z));
}

Acad::ErrorStatus MemoryDwgFiler::readAcDbHandle(AcDbHandle* value) {
    const Item* item = take(ItemType::kHandle);
    if (item == nullptr) {
        return m_status;
    }
    if (value) {
        *value = AcDbHandle(std::get<Adesk::UInt64>(item->value));
    }
    return Acad::eOk;
}

Acad::ErrorStatus MemoryDwgFiler::writeAcDbHandle(const AcDbHandle& value) {
    return put(ItemType::kHandle, value.value());
}

// All four reference kinds are stored as a plain AcDbObjectId, and the tag alone preserves whether
// the reference is hard or soft, owner or pointer. Reading an id with a different kind than it was
// written with fails with eWrongFieldType.
#define QV_FILER_ID(NAME, TYPE, TAG)                                                               \
    Acad::ErrorStatus MemoryDwgFiler::read##NAME(TYPE* value) {                                    \
        const Item* item = take(ItemType::TAG);                                                    \
        if (item == nullptr) {                                                                     \
            return m_status;                                                                       \
        }                                                                                          \
        if (value) {                                                                               \
            *value = TYPE(std::get<AcDbObjectId>(item->value));                                    \
        }                                                                                          \
        return Acad::eOk;                                                                          \
    }                                                                                              \
    Acad::ErrorStatus MemoryDwgFiler::write##NAME(const TYPE& value) {                             \
        return put(ItemType::TAG, AcDbObjectId(value));                                            \
    }
QV_FILER_ID(HardOwnershipId, AcDbHardOwnershipId, kHardOwnershipId)
QV_FILER_ID(SoftOwnershipId, AcDbSoftOwnershipId, kSoftOwnershipId)
QV_FILER_ID(HardPointerId, AcDbHardPointerId, kHardPointerId)
QV_FILER_ID(SoftPointerId, AcDbSoftPointerId, kSoftPointerId)
#undef QV_FILER_ID

// --- DXF ------------------------------------------------------------------------------------

DxfValueKind dxfValueKind(int code) {
    // Bounds are inclusive and the first matching range wins. Code 62 falls in 60-79 and gives
    // kInt16, 1011 falls in 1010-1059 and gives kPoint, and 1040 lies in that same range but is
    // turned into kReal below.
    struct Range {
        int first, last;
        DxfValueKind kind;
    };
    static constexpr Range kRanges[] = {
        {0, 9, DxfValueKind::kText},        {10, 37, DxfValueKind::kPoint},
        {38, 59, DxfValueKind::kReal},      {60, 79, DxfValueKind::kInt16},
        {90, 99, DxfValueKind::kInt32},     {100, 109, DxfValueKind::kText},
        {110, 139, DxfValueKind::kPoint},   {140, 149, DxfValueKind::kReal},
        {160, 169, DxfValueKind::kInt64},   {170, 179, DxfValueKind::kInt16},
        {210, 239, DxfValueKind::kPoint},   {270, 289, DxfValueKind::kInt16},
        {290, 299, DxfValueKind::kBool},    {300, 309, DxfValueKind::kText},
        {310, 319, DxfValueKind::kBinary},  {320, 369, DxfValueKind::kHandle},
        {370, 389, DxfValueKind::kInt16},   {390, 399, DxfValueKind::kHandle},
        {400, 409, DxfValueKind::kInt16},   {410, 419, DxfValueKind::kText},
        {420, 429, DxfValueKind::kInt32},   {430, 439, DxfValueKind::kText},
        {440, 459, DxfValueKind::kInt32},   {460, 469, DxfValueKind::kReal},
        {470, 479, DxfValueKind::kText},    {480, 481, DxfValueKind::kHandle},
        {999, 1003, DxfValueKind::kText},   {1004, 1004, DxfValueKind::kBinary},
        {1005, 1009, DxfValueKind::kText},  {1010, 1059, DxfValueKind::kPoint},
        {1060, 1070, DxfValueKind::kInt16}, {1071, 1071, DxfValueKind::kInt32},
    };
    for (const auto& range : kRanges) {
        if (code >= range.first && code <= range.last) {
            // Only the first code of each ten of a point range starts a point; 1040-1059
            // are reals.
            if (range.kind == DxfValueKind::kPoint && code >= 1040) {
                return DxfValueKind::kReal;
            }
            return range.kind;
        }
    }
    // Codes in the gaps between ranges, such as 85, and negative codes are treated as text.
    return DxfValueKind::kText;
}

namespace {
// The item borrows the caller's characters without copying them, so it is valid only while that
// string lives. The const_cast is needed because rstring is not const; writeItem takes the item by
// const reference.
resbuf textItem(int group, const ACHAR* value) {
    resbuf item;
    item.restype = static_cast<short>(group);
    item.resval.rstring = const_cast<ACHAR*>(value ? value : L"");
    return item;
}
} // namespace

Acad::ErrorStatus AcDbDxfFiler::writeString(int groupCode, const ACHAR* value) {
    return writeItem(textItem(groupCode, value));
}

Acad::ErrorStatus AcDbDxfFiler::writeBool(int groupCode, bool value) {
    // A bool travels as 0 or 1 in rint, the member that MemoryDxfFiler reads for both kBool and
    // kInt16 codes.
    return writeInt16(groupCode, value ? 1 : 0);
}

// The group code must suit the writer, because MemoryDxfFiler picks the union member from the code
// and not from the method called. Code 70 reads rint, which is set here, while code 90 reads rlong
// and needs writeInt32.
Acad::ErrorStatus AcDbDxfFiler::writeInt16(int groupCode, Adesk::Int16 value) {
    resbuf item;
    item.restype = static_cast<short>(groupCode);
    item.resval.rint = value;
    return writeItem(item);
}

Acad::ErrorStatus AcDbDxfFiler::writeInt32(int groupCode, Adesk::Int32 value) {
    resbuf item;
    item.restype = static_cast<short>(groupCode);
    item.resval.rlong = value;
    return writeItem(item);
}

// The unnamed last argument is ignored here and in the point and vector writers, so values are
// passed on as full doubles.
Acad::ErrorStatus AcDbDxfFiler::writeDouble(int groupCode, double value, int) {
    resbuf item;
    item.restype = static_cast<short>(groupCode);
    item.resval.rreal = value;
    return writeItem(item);
}

Acad::ErrorStatus AcDbDxfFiler::writePoint2d(int groupCode, const AcGePoint2d& value, int) {
    return writePoint3d(groupCode, AcGePoint3d(value.x, value.y, 0.0));
}

Acad::ErrorStatus AcDbDxfFiler::writePoint3d(int groupCode, const AcGePoint3d& value, int) {
    resbuf item;
    item.restype = static_cast<short>(groupCode);
    item.resval.rpoint[0] = value.x;
    item.resval.rpoint[1] = value.y;
    item.resval.rpoint[2] = value.z;
    return writeItem(item);
}

Acad::ErrorStatus AcDbDxfFiler::writeVector3d(int groupCode, const AcGeVector3d& value, int) {
    return writePoint3d(groupCode, AcGePoint3d(value.x, value.y, value.z));
}

Acad::ErrorStatus AcDbDxfFiler::writeObjectId(int groupCode, const AcDbObjectId& id) {
    // Sixteen hexadecimal digits of a 64-bit handle plus the terminator. The id is written as its
    // handle's text, so the group code should be of a handle or text kind, such as 330.
    ACHAR text[17];
    id.handle().getIntoAsciiBuffer(text);
    return writeString(groupCode, text);
}

MemoryDxfFiler::~MemoryDxfFiler() = default;

// Copies the value out of source, which lets callers pass temporaries such as the local buffer in
// writeObjectId.
Acad::ErrorStatus MemoryDxfFiler::writeItem(const resbuf& source) {
    if (m_status != Acad::eOk) {
        return m_status;
    }
    Item item;
    item.group = source.restype;
    // The kind is derived from the group code again in readItem, so both switches must use the
    // same storage field for each kind.
    switch (dxfValueKind(source.restype)) {
    case DxfValueKind::kText:
    case DxfValueKind::kHandle:
        item.text = source.resval.rstring ? source.resval.rstring : L"";
        break;
    case DxfValueKind::kPoint:
        std::memcpy(item.real, source.resval.rpoint, sizeof(item.real));
        break;
    case DxfValueKind::kReal:
        item.real[0] = source.resval.rreal;
        break;
    case DxfValueKind::kInt16:
    case DxfValueKind::kBool:
        item.integer = source.resval.rint;
        break;
    case DxfValueKind::kInt32:
        item.integer = source.resval.rlong;
        break;
    case DxfValueKind::kInt64:
        item.integer = source.resval.mnLongPtr;
        break;
    case DxfValueKind::kBinary:
        // A null buffer or a length of zero or less still appends an item, with no bytes in it.
        if (source.resval.rbinary.buf != nullptr && source.resval.rbinary.clen > 0) {
            item.bytes.assign(source.resval.rbinary.buf,
                              source.resval.rbinary.buf + source.resval.rbinary.clen);
        }
        break;
    }
    m_items.push_back(std::move(item));
    return Acad::eOk;
}

// Reaching the end of the items is the end of the object, not a fault: the status stays.
Acad::ErrorStatus MemoryDxfFiler::readItem(resbuf* out) {
    if (m_status != Acad::eOk) {
        return m_status;
    }
    // A null out is rejected before the cursor moves and without touching the status, so the same
    // item can still be read.
    if (out == nullptr) {
        return Acad::eInvalidInput;
    }
    if (atEOF()) {
        return Acad::eEndOfFile;
    }
    const Item& item = m_items[m_next++];
    out->rbnext = nullptr;
    out->restype = static_cast<short>(item.group);
    out->resval = ads_u_val{};
    switch (dxfValueKind(item.group)) {
    case DxfValueKind::kText:
    case DxfValueKind::kHandle:
        // The text is copied into a member of the filer and out points at that copy. The filer
        // owns it: the caller must not free it and must copy it before the next text or handle
        // item is read. Binary data below works the same way through m_readBytes.
        m_readText = item.text;
        out->resval.rstring = m_readText.data();
        break;
    case DxfValueKind::kPoint:
        std::memcpy(out->resval.rpoint, item.real, sizeof(item.real));
        break;
    case DxfValueKind::kReal:
        out->resval.rreal = item.real[0];
        break;
    case DxfValueKind::kInt16:
    case DxfValueKind::kBool:
        out->resval.rint = static_cast<short>(item.integer);
        break;
    case DxfValueKind::kInt32:
        out->resval.rlong = static_cast<int32_t>(item.integer);
        break;
    case DxfValueKind::kInt64:
        out->resval.mnLongPtr = item.integer;
        break;
    case DxfValueKind::kBinary:
        m_readBytes.assign(item.bytes.begin(), item.bytes.end());
        out->resval.rbinary.clen = static_cast<short>(m_readBytes.size());
        out->resval.rbinary.buf = m_readBytes.data();
        break;
    }
    return Acad::eOk;
}

// Steps the cursor back by one so the last item is read again, including a subclass marker that
// atSubclassData consumed. At the start there is nothing to return to, and the call fails without
// changing the status.
Acad::ErrorStatus MemoryDxfFiler::pushBackItem() {
    if (m_next == 0) {
        return Acad::eInvalidInput;
    }
    --m_next;
    return Acad::eOk;
}

bool MemoryDxfFiler::atSubclassData(const ACHAR* subClassName) {
    if (atEOF() || subClassName == nullptr) {
        return false;
    }
    const Item& item = m_items[m_next];
    // The marker is consumed only when both the group and the name match. On a mismatch the cursor
    // stays, so the caller can try another class name or read the item normally.
    if (item.group == AcDb::kDxfSubclass && item.text == subClassName) {
        ++m_next;
        return true;
    }
    return false;
}

bool MemoryDxfFiler::atExtendedData() {
    // True at the end of the items as well as at a registered application name, so a loop reading
    // until this holds also stops when there is no extended data. The name itself is left unread.
    return atEOF() || m_items[m_next].group == AcDb::kDxfRegAppName;
}
