// The native drawing file (see db/dbdrawingfile.h for its layout).
#include "db/dbdrawingfile.h"
#include "db/dbfileformat.h"
#include "db/dbfiler.h"
#include "db/dbproxy.h"
#include "db/dbsymtb.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

using Tag = MemoryDwgFiler::ItemType;
// Both the opening magic and the end mark take this many bytes. The opening one fills them with
// its characters alone and its terminating zero is left out, so the two are compared by length and
// not as C strings.
constexpr size_t kMagicSize = 8;
constexpr char kEndMagic[] = "QVDEND\n";    // 8 bytes with its terminating zero
constexpr size_t kFrameSize = 8;            // length and CRC-32C before each block's contents
// Twenty bytes, written raw and without tags. With the frame in front, even a record without items
// takes 8 + 20 = 28 bytes, which read() uses to bound the record count.
constexpr size_t kRecordPrefix = 4 + 8 + 8; // a record's class index, handle and owner handle
// A foreign DWG file begins with its version text "AC10..".
constexpr char kForeignDwgPrefix[] = "AC10";

// --- CRC-32C (the Castagnoli polynomial, which the processor computes where it can) ---------

constexpr Adesk::UInt32 kCrcPolynomial = 0x82F63B78u; // reflected

// Built once, on first use, for hosts where the processor does not compute the checksum. Each
// entry is the effect of shifting one byte through the polynomial bit by bit: entry 0 stays 0,
// while 128 shifts down to 1 in seven steps and the eighth turns it into the polynomial itself,
// 0x82F63B78.
const std::array<Adesk::UInt32, 256>& crcTable() {
    static const std::array<Adesk::UInt32, 256> table = [] {
        std::array<Adesk::UInt32, 256> t{};
        for (Adesk::UInt32 n = 0; n < 256; ++n) {
            Adesk::UInt32 c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? kCrcPolynomial ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Works on the running remainder only. dbCrc32 inverts it before and after, so this and
// crcByProcessor must leave the inversion out to give the same result.
Adesk::UInt32 crcByTable(Adesk::UInt32 c, const char* data, size_t size) {
    const auto& table = crcTable();
    for (size_t i = 0; i < size; ++i) {
        c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
    }
    return c;
}

#if defined(__x86_64__)
// The target attribute lets this one function use SSE4.2 instructions while the rest is built for
// the plain processor, so it may be called only after processorHasCrc has answered true.
__attribute__((target("sse4.2"))) Adesk::UInt32 crcByProcessor(Adesk::UInt32 c, const char* data,
                                                               size_t size) {
    Adesk::UInt64 wide = c;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        // Copied rather than read through a cast pointer, because a block's contents can begin at
        // any address.
        Adesk::UInt64 word;
        std::memcpy(&word, data + i, 8);
        wide = __builtin_ia32_crc32di(wide, word);
    }
    auto narrow = static_cast<Adesk::UInt32>(wide);
    // The remaining bytes, fewer than eight, go one at a time: 20 bytes take two steps of eight
    // and then four single ones. The result is that of the table version for the same bytes.
    for (; i < size; ++i) {
        narrow = __builtin_ia32_crc32qi(narrow, static_cast<unsigned char>(data[i]));
    }
    return narrow;
}

bool processorHasCrc() {
    static const bool has = __builtin_cpu_supports("sse4.2");
    return has;
}
#endif

} // namespace

// Both branches must give the same value, since a file written on one machine is checked on
// another. The remainder starts as all ones, so leading zero bytes change the result, and is
// inverted at the end. An empty block therefore has checksum 0.
Adesk::UInt32 dbCrc32(const char* data, size_t size) {
    Adesk::UInt32 c = 0xFFFFFFFFu;
#if defined(__x86_64__)
    if (processorHasCrc()) {
        return crcByProcessor(c, data, size) ^ 0xFFFFFFFFu;
    }
#endif
    return crcByTable(c, data, size) ^ 0xFFFFFFFFu;
}

namespace {

// --- little-endian values -------------------------------------------------------------------

template <typename T> T getRaw(const char* p) {
    // Copies the bytes because the values in a file are not aligned: an item's value begins one
    // byte after its tag. The caller must have checked that sizeof(T) bytes are there.
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

std::wstring hexHandle(AcDbHandle handle) {
    // Room for the 16 hexadecimal digits of a 64-bit handle and the terminating zero.
    ACHAR text[17];
    handle.getIntoAsciiBuffer(text);
    return text;
}

// --- the item writer ------------------------------------------------------------------------

class NativeWriter : public AcDbDwgFiler {
public:
    // Appends items to a buffer it does not own, each as one tag byte followed by the raw value,
    // so objects can write themselves through the ordinary filer interface. A bad status sticks:
    // until it is reset, further writes add nothing. The read half of the interface is refused.
    // The buffer and the database must outlive the writer.
    NativeWriter(DbByteBuffer& out, const AcDbDatabase* db) : m_out(out), m_db(db) {}

    Acad::ErrorStatus filerStatus() const override { return m_status; }
    AcDb::FilerType filerType() const override { return AcDb::kFileFiler; }
    void setFilerStatus(Acad::ErrorStatus status) override { m_status = status; }
    void resetFilerStatus() override { m_status = Acad::eOk; }
    AcDbDatabase* database() const override { return const_cast<AcDbDatabase*>(m_db); }

    Acad::ErrorStatus readString(ACHAR**) override { return refuse(); }
    Acad::ErrorStatus readString(AcString&) override { return refuse(); }
    Acad::ErrorStatus readBytes(void*, Adesk::UInt64) override { return refuse(); }
    Acad::ErrorStatus readBool(bool*) override { return refuse(); }
    Acad::ErrorStatus readInt8(Adesk::Int8*) override { return refuse(); }
    Acad::ErrorStatus readUInt8(Adesk::UInt8*) override { return refuse(); }
    Acad::ErrorStatus readInt16(Adesk::Int16*) override { return refuse(); }
    Acad::ErrorStatus readUInt16(Adesk::UInt16*) override { return refuse(); }
    Acad::ErrorStatus readInt32(Adesk::Int32*) override { return refuse(); }
    Acad::ErrorStatus readUInt32(Adesk::UInt32*) override { return refuse(); }
    Acad::ErrorStatus readInt64(Adesk::Int64*) override { return refuse(); }
    Acad::ErrorStatus readUInt64(Adesk::UInt64*) override { return refuse(); }
    Acad::ErrorStatus readDouble(double*) override { return refuse(); }
    Acad::ErrorStatus readPoint2d(AcGePoint2d*) override { return refuse(); }
    Acad::ErrorStatus readPoint3d(AcGePoint3d*) override { return refuse(); }
    Acad::ErrorStatus readVector2d(AcGeVector2d*) override { return refuse(); }
    Acad::ErrorStatus readVector3d(AcGeVector3d*) override { return refuse(); }
    Acad::ErrorStatus readAcDbHandle(AcDbHandle*) override { return refuse(); }
    Acad::ErrorStatus readHardOwnershipId(AcDbHardOwnershipId*) override { return refuse(); }
    Acad::ErrorStatus readSoftOwnershipId(AcDbSoftOwnershipId*) override { return refuse(); }
    Acad::ErrorStatus readHardPointerId(AcDbHardPointerId*) override { return refuse(); }
    Acad::ErrorStatus readSoftPointerId(AcDbSoftPointerId*) override { return refuse(); }

    Acad::ErrorStatus writeString(const ACHAR* value) override {
        // A null text is written as an empty one, so a reader cannot tell the two apart.
        return text(value ? std::wstring_view(value) : std::wstring_view());
    }
    Acad::ErrorStatus writeString(const AcString& value) override { return text(value.str()); }
    Acad::ErrorStatus writeBytes(const void* buffer, Adesk::UInt64 size) override {
        if (buffer == nullptr && size > 0) {
            // The bad status makes tag() below answer false, so neither the tag nor the size is
            // written. A null buffer of size 0 is accepted and gives an item of 9 bytes: the tag
            // and a 64-bit size of 0.
            m_status = Acad::eInvalidInput;
        }
        if (tag(Tag::kBytes)) {
            m_out.put<Adesk::UInt64>(size);
            m_out.append(buffer, size);
        }
        return m_status;
    }
    Acad::ErrorStatus writeBool(bool value) override {
        // Stored as one byte, 0 or 1; readBool refuses other values.
        return scalar(Tag::kBool, Adesk::UInt8(value));
    }
    Acad::ErrorStatus writeInt8(Adesk::Int8 value) override { return scalar(Tag::kInt8, value); }
    Acad::ErrorStatus writeUInt8(Adesk::UInt8 value) override { return scalar(Tag::kUInt8, value); }
    Acad::ErrorStatus writeInt16(Adesk::Int16 value) override { return scalar(Tag::kInt16, value); }
    Acad::ErrorStatus writeUInt16(Adesk::UInt16 value) override {
        return scalar(Tag::kUInt16, value);
    }
    Acad::ErrorStatus writeInt32(Adesk::Int32 value) override { return scalar(Tag::kInt32, value); }
    Acad::ErrorStatus writeUInt32(Adesk::UInt32 value) override {
        return scalar(Tag::kUInt32, value);
    }
    Acad::ErrorStatus writeInt64(Adesk::Int64 value) override { return scalar(Tag::kInt64, value); }
    Acad::ErrorStatus writeUInt64(Adesk::UInt64 value) override {
        return scalar(Tag::kUInt64, value);
    }
    Acad::ErrorStatus writeDouble(double value) override { return scalar(Tag::kDouble, value); }
    Acad::ErrorStatus writePoint2d(const AcGePoint2d& v) override {
        return reals<2>(Tag::kPoint2d, {v.x, v.y});
    }
    Acad::ErrorStatus writePoint3d(const AcGePoint3d& v) override {
        return reals<3>(Tag::kPoint3d, {v.x, v.y, v.z});
    }
    Acad::ErrorStatus writeVector2d(const AcGeVector2d& v) override {
        return reals<2>(Tag::kVector2d, {v.x, v.y});
    }
    Acad::ErrorStatus writeVector3d(const AcGeVector3d& v) override {
        return reals<3>(Tag::kVector3d, {v.x, v.y, v.z});
    }
    Acad::ErrorStatus writeAcDbHandle(const AcDbHandle& value) override {
        return scalar(Tag::kHandle, value.value());
    }
    Acad::ErrorStatus writeHardOwnershipId(const AcDbHardOwnershipId& v) override {
        // The four kinds of id differ in the file only by their tag. The reader insists on the
        // same kind, so a class must read an id with the call that matches the one it was written
        // with.
        return id(Tag::kHardOwnershipId, v);
    }
    Acad::ErrorStatus writeSoftOwnershipId(const AcDbSoftOwnershipId& v) override {
        return id(Tag::kSoftOwnershipId, v);
    }
    Acad::ErrorStatus writeHardPointerId(const AcDbHardPointerId& v) override {
        return id(Tag::kHardPointerId, v);
    }
    Acad::ErrorStatus writeSoftPointerId(const AcDbSoftPointerId& v) override {
        return id(Tag::kSoftPointerId, v);
    }

    // The handle an id is written as: its object's, when the object is in this database and
    // is saved; 0 otherwise. The answers for the ids met last are kept at hand, as most
    // references are to a few records (layers, linetypes, owners).
    Adesk::UInt64 handleOf(AcDbObjectId value) const {
        // A slot is chosen from the stub's address with its low four bits dropped, as aligned
        // addresses differ little there: 0x1040 becomes 0x104, which is 260, and 260 % 64 gives
        // slot 4. A null stub is answered first, so it can never match a slot that is still empty.
        const AcDbStub* stub = value.stub();
        if (stub == nullptr) {
            return 0;
        }
        auto& slot = m_recent[(reinterpret_cast<std::uintptr_t>(stub) >> 4) % kSlots];
        if (slot.first != stub) {
            // The answer is kept for as long as the writer lives, unless another stub takes the
            // slot. Objects must therefore not be erased or change handle while a save is going
            // on, or an old answer would be written.
            bool saved = value.database() == m_db && !value.isErased();
            slot = {stub, saved ? value.handle().value() : 0};
        }
        return slot.second;
    }

private:
    Acad::ErrorStatus refuse() {
        // Replaces even an earlier failure, unlike the reader's fail(), which keeps the first one.
        m_status = Acad::eInvalidFiler;
        return m_status;
    }
    // Begins an item whose contents the caller appends itself. When it answers false nothing was
    // added, and the caller must add nothing either, or the bytes would stand without a tag.
    bool tag(Tag type) {
        if (m_status != Acad::eOk) {
            return false;
        }
        *m_out.room(1) = static_cast<char>(type);
        return true;
    }
    template <typename T> Acad::ErrorStatus scalar(Tag type, T value) {
        if (m_status == Acad::eOk) {
            // Tag and value are taken as one piece of room, so the buffer grows at most once per
            // item. A 16-bit integer takes 3 bytes, a double 9. The pointer is good only until the
            // buffer grows again.
            char* item = m_out.room(1 + sizeof(T));
            item[0] = static_cast<char>(type);
            std::memcpy(item + 1, &value, sizeof(T));
        }
        return m_status;
    }
    template <int N> Acad::ErrorStatus reals(Tag type, const std::array<double, N>& values) {
        if (m_status == Acad::eOk) {
            // The doubles follow one tag without a count, as the tag fixes their number: a 3d
            // point takes 1 + 24 = 25 bytes.
            char* item = m_out.room(1 + sizeof values);
            item[0] = static_cast<char>(type);
            std::memcpy(item + 1, values.data(), sizeof values);
        }
        return m_status;
    }
    // Encodes straight into the buffer. The length in UTF-8 is known only afterwards, so room is
    // taken for what dbUtf8Room answers, the prefix is filled in last and the unused rest is cut
    // off. For "AB" written at byte 100, the prefix takes 5 bytes and the text 2, and the buffer
    // ends at 107.
    Acad::ErrorStatus text(std::wstring_view value) {
        if (m_status == Acad::eOk) {
            constexpr size_t kPrefix = 1 + sizeof(Adesk::UInt32);
            size_t at = m_out.size();
            char* item = m_out.room(kPrefix + dbUtf8Room(value));
            auto length = static_cast<Adesk::UInt32>(dbEncodeUtf8(item + kPrefix, value));
            item[0] = static_cast<char>(Tag::kString);
            std::memcpy(item + 1, &length, sizeof length);
            m_out.truncate(at + kPrefix + length);
        }
        return m_status;
    }
    // References are stored as handles, since an object id is an address that means nothing in
    // another run. Null ids, erased objects and objects of another database all become 0.
    Acad::ErrorStatus id(Tag type, AcDbObjectId value) { return scalar(type, handleOf(value)); }

    static constexpr size_t kSlots = 64;
    DbByteBuffer& m_out;
    const AcDbDatabase* m_db;
    Acad::ErrorStatus m_status = Acad::eOk;
    // Mutable so that handleOf can stay const. Empty slots hold a null stub.
    mutable std::array<std::pair<const AcDbStub*, Adesk::UInt64>, kSlots> m_recent{};
};

// --- the item reader ------------------------------------------------------------------------

// The database's entries by handle (it holds just the objects of the file being read) with
// the handles met last kept at hand: most references are to a few records (layers,
// linetypes, the block that owns them).
class HandleLookup {
public:
    explicit HandleLookup(const AcDbDatabase* db) : m_db(db) {}
    AcDbStub* find(Adesk::UInt64 handle) const {
        // Handles 64 apart share a slot, such as 1 and 65, and the later one replaces the earlier.
        // Empty slots hold handle 0, so no other handle can match one by accident.
        auto& slot = m_recent[handle % kSlots];
        if (slot.first != handle) {
            // Whatever the database answers is kept, a null included. A lookup must therefore be
            // made only after every entry is in the database, which is why read() creates it after
            // its loop of addWithHandle calls.
            slot = {handle, m_db->stubForHandle(AcDbHandle(handle))};
        }
        return slot.second;
    }

private:
    static constexpr size_t kSlots = 64;
    const AcDbDatabase* m_db;
    mutable std::array<std::pair<Adesk::UInt64, AcDbStub*>, kSlots> m_recent{};
};

class NativeReader : public AcDbDwgFiler {
public:
    // Reads items in the order and with the types they were written, from bytes it only points to
    // and that must outlive it. The first failure sticks, and later reads then leave their targets
    // alone, so callers may read a whole group of items and check the status once. Without a
    // lookup, handles are resolved by asking the database each time.
    NativeReader(const char* begin, const char* end, AcDbDatabase* db,
                 const HandleLookup* handles = nullptr)
        : m_begin(begin), m_p(begin), m_end(end), m_db(db), m_handles(handles) {}

    // Reads another record from its start (one reader serves every record of a file).
    void restart(const char* begin, const char* end) {
        m_begin = m_p = begin;
        m_end = end;
        // An object may stop anywhere in its record and with any status, for instance when it asks
        // to be made a proxy, so nothing of that may carry over to the next record. The text
        // buffer is kept on purpose for its room.
        m_status = Acad::eOk;
        m_items = 0;
    }
    bool atEnd() const { return m_p >= m_end; }
    // Counted from the first item, after the record's prefix. recordFailure subtracts it from the
    // record's size to tell how many bytes were left unread.
    size_t offset() const { return static_cast<size_t>(m_p - m_begin); }
    int itemsRead() const { return m_items; }

    Acad::ErrorStatus filerStatus() const override { return m_status; }
    AcDb::FilerType filerType() const override { return AcDb::kFileFiler; }
    void setFilerStatus(Acad::ErrorStatus status) override { m_status = status; }
    void resetFilerStatus() override { m_status = Acad::eOk; }
    AcDbDatabase* database() const override { return m_db; }

    Acad::ErrorStatus writeString(const ACHAR*) override { return refuse(); }
    Acad::ErrorStatus writeString(const AcString&) override { return refuse(); }
    Acad::ErrorStatus writeBytes(const void*, Adesk::UInt64) override { return refuse(); }
    Acad::ErrorStatus writeBool(bool) override { return refuse(); }
    Acad::ErrorStatus writeInt8(Adesk::Int8) override { return refuse(); }
    Acad::ErrorStatus writeUInt8(Adesk::UInt8) override { return refuse(); }
    Acad::ErrorStatus writeInt16(Adesk::Int16) override { return refuse(); }
    Acad::ErrorStatus writeUInt16(Adesk::UInt16) override { return refuse(); }
    Acad::ErrorStatus writeInt32(Adesk::Int32) override { return refuse(); }
    Acad::ErrorStatus writeUInt32(Adesk::UInt32) override { return refuse(); }
    Acad::ErrorStatus writeInt64(Adesk::Int64) override { return refuse(); }
    Acad::ErrorStatus writeUInt64(Adesk::UInt64) override { return refuse(); }
    Acad::ErrorStatus writeDouble(double) override { return refuse(); }
    Acad::ErrorStatus writePoint2d(const AcGePoint2d&) override { return refuse(); }
    Acad::ErrorStatus writePoint3d(const AcGePoint3d&) override { return refuse(); }
    Acad::ErrorStatus writeVector2d(const AcGeVector2d&) override { return refuse(); }
    Acad::ErrorStatus writeVector3d(const AcGeVector3d&) override { return refuse(); }
    Acad::ErrorStatus writeAcDbHandle(const AcDbHandle&) override { return refuse(); }
    Acad::ErrorStatus writeHardOwnershipId(const AcDbHardOwnershipId&) override { return refuse(); }
    Acad::ErrorStatus writeSoftOwnershipId(const AcDbSoftOwnershipId&) override { return refuse(); }
    Acad::ErrorStatus writeHardPointerId(const AcDbHardPointerId&) override { return refuse(); }
    Acad::ErrorStatus writeSoftPointerId(const AcDbSoftPointerId&) override { return refuse(); }

    Acad::ErrorStatus readString(ACHAR** value) override {
        if (readText() && value != nullptr) {
            // The caller gets its own malloc copy, terminating zero included, and must release it
            // with free. When the read fails, the caller's pointer is not touched.
            size_t bytes = (m_text.size() + 1) * sizeof(ACHAR);
            *value = static_cast<ACHAR*>(std::malloc(bytes));
            std::memcpy(*value, m_text.c_str(), bytes);
        }
        return m_status;
    }
    Acad::ErrorStatus readString(AcString& value) override {
        if (readText()) {
            // Assigned in place where it can be, so a string kept by the caller keeps its room.
            if (m_text.find(L'\0') == std::wstring::npos) {
                value = m_text.c_str();
            } else {
                // A text with a zero inside is passed on as a whole string, because c_str() would
                // end it at that zero.
                value = AcString(m_text);
            }
        }
        return m_status;
    }
    Acad::ErrorStatus readBytes(void* buffer, Adesk::UInt64 size) override {
        // A chunk is read back whole: asking for another size is a different item.
        if (!expect(Tag::kBytes, sizeof(Adesk::UInt64))) {
            return m_status;
        }
        auto stored = getRaw<Adesk::UInt64>(m_p + 1);
        if (stored != size) {
            return fail(Acad::eWrongFieldType);
        }
        if (static_cast<Adesk::UInt64>(m_end - m_p) < 1 + sizeof(Adesk::UInt64) + stored) {
            return fail(Acad::eEndOfObject);
        }
        if (buffer != nullptr && size > 0) {
            std::memcpy(buffer, m_p + 1 + sizeof(Adesk::UInt64), size);
        }
        // The chunk counts as one item whatever its size: three stored bytes move the position by
        // 1 + 8 + 3 = 12.
        advance(1 + sizeof(Adesk::UInt64) + stored);
        return m_status;
    }
    Acad::ErrorStatus readBool(bool* value) override {
        Adesk::UInt8 raw = 0;
        if (scalar(Tag::kBool, &raw) == Acad::eOk) {
            // Read as a byte first, because a bool must not hold anything but 0 or 1. Another
            // value means the item is damaged and is not taken for true.
            if (raw > 1) {
                return fail(Acad::eDwgObjectImproperlyRead);
            }
            if (value) {
                *value = raw != 0;
            }
        }
        return m_status;
    }
    Acad::ErrorStatus readInt8(Adesk::Int8* v) override { return scalar(Tag::kInt8, v); }
    Acad::ErrorStatus readUInt8(Adesk::UInt8* v) override { return scalar(Tag::kUInt8, v); }
    Acad::ErrorStatus readInt16(Adesk::Int16* v) override { return scalar(Tag::kInt16, v); }
    Acad::ErrorStatus readUInt16(Adesk::UInt16* v) override { return scalar(Tag::kUInt16, v); }
    Acad::ErrorStatus readInt32(Adesk::Int32* v) override { return scalar(Tag::kInt32, v); }
    Acad::ErrorStatus readUInt32(Adesk::UInt32* v) override { return scalar(Tag::kUInt32, v); }
    Acad::ErrorStatus readInt64(Adesk::Int64* v) override { return scalar(Tag::kInt64, v); }
    Acad::ErrorStatus readUInt64(Adesk::UInt64* v) override { return scalar(Tag::kUInt64, v); }
    Acad::ErrorStatus readDouble(double* v) override { return scalar(Tag::kDouble, v); }
    Acad::ErrorStatus readPoint2d(AcGePoint2d* v) override {
        double r[2];
        // The item is read before the pointer is tested, so a null target skips the point and the
        // following items stay in step. The same holds for the other point and vector reads.
        if (reals(Tag::kPoint2d, r, 2) && v) {
            v->set(r[0], r[1]);
        }
        return m_status;
    }
    Acad::ErrorStatus readPoint3d(AcGePoint3d* v) override {
        double r[3];
        if (reals(Tag::kPoint3d, r, 3) && v) {
            v->set(r[0], r[1], r[2]);
        }
        return m_status;
    }
    Acad::ErrorStatus readVector2d(AcGeVector2d* v) override {
        double r[2];
        if (reals(Tag::kVector2d, r, 2) && v) {
            *v = AcGeVector2d(r[0], r[1]);
        }
        return m_status;
    }
    Acad::ErrorStatus readVector3d(AcGeVector3d* v) override {
        double r[3];
        if (reals(Tag::kVector3d, r, 3) && v) {
            v->set(r[0], r[1], r[2]);
        }
        return m_status;
    }
    Acad::ErrorStatus readAcDbHandle(AcDbHandle* value) override {
        Adesk::UInt64 raw = 0;
        // Gives the bare number as a handle and does not look for an object, unlike the id reads
        // below.
        if (scalar(Tag::kHandle, &raw) == Acad::eOk && value) {
            *value = AcDbHandle(raw);
        }
        return m_status;
    }
    Acad::ErrorStatus readHardOwnershipId(AcDbHardOwnershipId* v) override {
        return id(Tag::kHardOwnershipId, v);
    }
    Acad::ErrorStatus readSoftOwnershipId(AcDbSoftOwnershipId* v) override {
        return id(Tag::kSoftOwnershipId, v);
    }
    Acad::ErrorStatus readHardPointerId(AcDbHardPointerId* v) override {
        return id(Tag::kHardPointerId, v);
    }
    Acad::ErrorStatus readSoftPointerId(AcDbSoftPointerId* v) override {
        return id(Tag::kSoftPointerId, v);
    }

private:
    Acad::ErrorStatus refuse() { return fail(Acad::eInvalidFiler); }
    // Keeps the first failure, since that is the one that tells what went wrong; the calls after
    // it only follow from it.
    Acad::ErrorStatus fail(Acad::ErrorStatus status) {
        if (m_status == Acad::eOk) {
            m_status = status;
        }
        return m_status;
    }
    // Called once per item, after all its bytes were checked. The item count serves to name the
    // place in a failure message.
    void advance(size_t bytes) {
        m_p += bytes;
        ++m_items;
    }
    // True when the next item has that tag and its fixed part is there.
    bool expect(Tag type, size_t payload) {
        // Only looks and does not move: the caller advances after taking the value. A failed check
        // leaves the position at the item. The order matters, as the tag may be looked at only
        // once it is known that a byte is left.
        if (m_status != Acad::eOk) {
            return false;
        }
        if (atEnd()) {
            fail(Acad::eEndOfObject);
            return false;
        }
        // Goes through unsigned char so that a byte above 127 does not become a negative number
        // before it is compared.
        if (static_cast<Tag>(static_cast<unsigned char>(*m_p)) != type) {
            fail(Acad::eWrongFieldType);
            return false;
        }
        // For a double the payload is 8, so with 6 bytes left the test is 6 < 9 and the item is
        // refused as cut short. For texts and chunks the payload is only the size field, and their
        // own bytes are checked by the caller.
        if (static_cast<size_t>(m_end - m_p) < 1 + payload) {
            fail(Acad::eEndOfObject);
            return false;
        }
        return true;
    }
    template <typename T> Acad::ErrorStatus scalar(Tag type, T* value) {
        // A null target skips the item: it is still checked and passed over.
        if (expect(type, sizeof(T))) {
            if (value) {
                *value = getRaw<T>(m_p + 1);
            }
            advance(1 + sizeof(T));
        }
        return m_status;
    }
    bool reals(Tag type, double* out, int count) {
        // When this fails, the array of the caller is left unset, so callers must test the answer
        // before using it.
        if (!expect(type, count * sizeof(double))) {
            return false;
        }
        std::memcpy(out, m_p + 1, count * sizeof(double));
        advance(1 + count * sizeof(double));
        return true;
    }
    // Decodes the next text item into m_text (kept from item to item, so a text seldom
    // allocates there).
    bool readText() {
        if (!expect(Tag::kString, sizeof(Adesk::UInt32))) {
            return false;
        }
        // The size counts UTF-8 bytes, not characters. A text of 12 bytes needs 1 + 4 + 12 = 17
        // bytes from its tag on.
        auto size = getRaw<Adesk::UInt32>(m_p + 1);
        if (static_cast<size_t>(m_end - m_p) < 1 + sizeof(Adesk::UInt32) + size) {
            fail(Acad::eEndOfObject);
            return false;
        }
        // Bytes that cannot be decoded fail the item rather than give a changed text. On success
        // m_text holds the text only until the next one is read.
        if (!dbFromUtf8(std::string_view(m_p + 1 + sizeof(Adesk::UInt32), size), m_text)) {
            fail(Acad::eDwgObjectImproperlyRead);
            return false;
        }
        advance(1 + sizeof(Adesk::UInt32) + size);
        return true;
    }
    template <typename T> Acad::ErrorStatus id(Tag type, T* value) {
        // Reads the handle and turns it into the id of the entry with that handle. The entry must
        // exist by now, though its object need not have been read yet, so references may point
        // forward in the file.
        Adesk::UInt64 raw = 0;
        if (scalar(type, &raw) == Acad::eOk && value) {
            *value = T(AcDbObjectId(stubOf(raw)));
        }
        return m_status;
    }
    AcDbStub* stubOf(Adesk::UInt64 handle) const {
        // Zero is what handleOf writes for a reference that is not saved, and it comes back as a
        // null id.
        if (handle == 0) {
            return nullptr;
        }
        if (m_handles != nullptr) {
            return m_handles->find(handle);
        }
        return m_db->stubForHandle(AcDbHandle(handle));
    }

    const char* m_begin;
    const char* m_p;
    const char* m_end;
    AcDbDatabase* m_db;
    const HandleLookup* m_handles;
    Acad::ErrorStatus m_status = Acad::eOk;
    int m_items = 0;
    std::wstring m_text;
};

// --- blocks ---------------------------------------------------------------------------------

// Starts a block; endBlock fills in its length and checksum.
size_t beginBlock(DbByteBuffer& out) {
    // Answers a position and not a pointer, because the buffer may move as the contents grow. The
    // frame's eight bytes are filled in only by endBlock, so the buffer must not be sent away
    // between the two calls.
    size_t at = out.size();
    out.room(kFrameSize);
    return at;
}

void endBlock(DbByteBuffer& out, size_t at) {
    // The length leaves the frame out, and the checksum covers the contents only. A block begun at
    // byte 12 in a buffer that now ends at 52 has 52 - 12 - 8 = 32 bytes of contents.
    size_t length = out.size() - at - kFrameSize;
    Adesk::UInt32 crc = dbCrc32(out.data() + at + kFrameSize, length);
    auto size32 = static_cast<Adesk::UInt32>(length);
    std::memcpy(out.data() + at, &size32, sizeof size32);
    std::memcpy(out.data() + at + 4, &crc, sizeof crc);
}

// One row of the file's class table. Its position in the table is the number that records use to
// name their class, so rows must keep their order between the table and the records.
struct ClassEntry {
    std::wstring name, dxfName, appName;
    Adesk::Int32 proxyFlags = 0, dwgVersion = 0, maintenanceVersion = 0;
    bool entity = false;
};

// A proxy answers with the class it stands for, not with the proxy class, so a drawing saved where
// that class is not known still names it and can be read fully where it is.
ClassEntry classEntryOf(const AcDbObject* object) {
    if (const AcDbProxyRecord* proxy = acdbProxyRecord(object)) {
        return {proxy->className,  proxy->dxfName,    proxy->appName,
                proxy->proxyFlags, proxy->dwgVersion, proxy->maintenanceVersion,
                proxy->entity};
    }
    const AcRxClass* cls = object->isA();
    ClassEntry entry;
    if (cls != nullptr) {
        entry = {cls->name(),
                 cls->dxfName(),
                 cls->appName(),
                 cls->proxyFlags(),
                 cls->dwgVersion(),
                 cls->maintenanceVersion(),
                 false};
    }
    // Asked of the object itself, since the descriptor's values above do not include it. It later
    // decides which kind of proxy is made where the class is not known.
    entry.entity = AcDbEntity::cast(object) != nullptr;
    return entry;
}

// The order of these items is the file format: readHeader must take the same fields in the same
// order, with the same types. A change on one side needs the same change on the other, and files
// already written would no longer match.
void writeHeader(NativeWriter& w, const DbHeader& h) {
    for (AcDbObjectId id : {h.blockTable, h.layerTable, h.textStyleTable, h.linetypeTable,
                            h.regAppTable, h.modelSpace, h.paperSpace, h.clayer, h.layerZero,
                            h.celtype, h.byLayer, h.byBlock, h.continuous, h.textstyle}) {
        w.writeHardPointerId(id);
    }
    w.writeDouble(h.dimscale);
    w.writePoint3d(h.ucsOrigin);
    w.writeVector3d(h.ucsXAxis);
    w.writeVector3d(h.ucsYAxis);
    w.writePoint3d(h.viewCenter);
    w.writeDouble(h.viewSize);
    w.writeAcDbHandle(h.handseed);
}

// The status is asked for once at the end, because the reader does nothing more after its first
// failure. The header may then be half filled, so the caller must drop it unless the answer is
// eOk.
Acad::ErrorStatus readHeader(NativeReader& r, DbHeader& h) {
    for (AcDbObjectId* id : {&h.blockTable, &h.layerTable, &h.textStyleTable, &h.linetypeTable,
                             &h.regAppTable, &h.modelSpace, &h.paperSpace, &h.clayer, &h.layerZero,
                             &h.celtype, &h.byLayer, &h.byBlock, &h.continuous, &h.textstyle}) {
        AcDbHardPointerId read;
        r.readHardPointerId(&read);
        *id = read;
    }
    r.readDouble(&h.dimscale);
    r.readPoint3d(&h.ucsOrigin);
    r.readVector3d(&h.ucsXAxis);
    r.readVector3d(&h.ucsYAxis);
    r.readPoint3d(&h.viewCenter);
    r.readDouble(&h.viewSize);
    r.readAcDbHandle(&h.handseed);
    return r.filerStatus();
}

} // namespace

// --- writing --------------------------------------------------------------------------------

bool dbWriteNativeDrawing(const AcDbDatabase* db, DbByteBuffer& out, DbFileWriter& file) {
    // Builds the file in the buffer and hands it to the file writer in pieces. The objects are
    // walked twice: once to collect them and number their classes, then to write them, because the
    // class table stands before the records. False means that sending failed. On success the last
    // piece is still in the buffer for the caller to send.
    out.truncate(0);
    out.append(kNativeDrawingMagic, kMagicSize);
    out.put<Adesk::UInt32>(kNativeDrawingFormat);

    size_t header = beginBlock(out);
    NativeWriter headerWriter(out, db);
    writeHeader(headerWriter, DbInternals::header(db));
    endBlock(out, header);

    // The objects saved, and the classes they need, in handle order.
    std::vector<const AcDbObject*> objects;
    std::vector<Adesk::UInt32> classIndex;
    std::vector<ClassEntry> classes;
    std::unordered_map<std::wstring, Adesk::UInt32> classNumbers;
    // Most objects' classes are found by their descriptor, without building their entry.
    std::unordered_map<const AcRxClass*, Adesk::UInt32> classOfDescriptor;
    // An upper bound, since erased entries and entries without an object are left out.
    objects.reserve(DbInternals::stubs(db).size());
    classIndex.reserve(DbInternals::stubs(db).size());
    const DbStubTable& stubs = DbInternals::stubs(db);
    for (auto entry = stubs.begin(); entry != stubs.end(); ++entry) {
        // Only for speed: memory that will be needed soon is fetched ahead. The test keeps the
        // entry that far ahead inside the table.
        if (static_cast<size_t>(stubs.end() - entry) > 2 * kDbPrefetchAhead) {
            if (const AcDbObject* ahead = (entry + 2 * kDbPrefetchAhead)->second->object) {
                dbPrefetch(ahead, 1);
            }
        }
        const AcDbStub* stub = entry->second;
        const AcDbObject* object = stub->object;
        // An erased object gets no record, and handleOf writes 0 for references to it.
        if (object == nullptr || stub->erased) {
            continue;
        }
        // A proxy's class is the one it stands for, so it is never found by descriptor.
        const AcRxClass* descriptor = object->isA();
        if (descriptor == AcDbProxyEntity::desc() || descriptor == AcDbProxyObject::desc()) {
            descriptor = nullptr;
        }
        auto known = descriptor ? classOfDescriptor.find(descriptor) : classOfDescriptor.end();
        Adesk::UInt32 number = 0;
        if (known != classOfDescriptor.end()) {
            number = known->second;
        } else {
            ClassEntry entry = classEntryOf(object);
            // Keyed by name, so a proxy and a live object of the same class share one row, filled
            // from whichever comes first. The number offered is the row a new class would get:
            // with three rows present it is 3, which is where push_back then puts it. For a known
            // name, emplace changes nothing and answers the old number.
            auto [at, added] =
                classNumbers.emplace(entry.name, static_cast<Adesk::UInt32>(classes.size()));
            if (added) {
                classes.push_back(entry);
            }
            number = at->second;
            if (descriptor != nullptr) {
                classOfDescriptor.emplace(descriptor, number);
            }
        }
        // The two lists run in step: classIndex[i] is the class of objects[i].
        objects.push_back(object);
        classIndex.push_back(number);
    }
    // A piece and the record that ends it, so the buffer seldom grows.
    out.reserve(kDbFilePiece + (kDbFilePiece >> 4));

    // Placed before the records so that a reader can check each record's class number as soon as
    // it meets it.
    size_t classBlock = beginBlock(out);
    NativeWriter classWriter(out, db);
    classWriter.writeUInt32(static_cast<Adesk::UInt32>(classes.size()));
    for (const auto& c : classes) {
        classWriter.writeString(c.name.c_str());
        classWriter.writeString(c.dxfName.c_str());
        classWriter.writeString(c.appName.c_str());
        classWriter.writeInt32(c.proxyFlags);
        classWriter.writeInt32(c.dwgVersion);
        classWriter.writeInt32(c.maintenanceVersion);
        classWriter.writeBool(c.entity);
    }
    endBlock(out, classBlock);

    // The count stands outside any block and has no checksum, so read() tests it against the size
    // of the file.
    out.put<Adesk::UInt64>(objects.size());
    NativeWriter writer(out, db);
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i + kDbPrefetchAhead < objects.size()) {
            dbPrefetch(objects[i + kDbPrefetchAhead], 6);
        }
        const AcDbObject* object = objects[i];
        size_t record = beginBlock(out);
        // These three values make up the prefix. Their order and sizes must match kRecordPrefix
        // and the offsets used in Record: class number at 0, handle at 4, owner at 12.
        out.put<Adesk::UInt32>(classIndex[i]);
        out.put<Adesk::UInt64>(object->objectHandle().value());
        writer.resetFilerStatus();
        // Goes through handleOf like any other reference, so an owner that is not saved becomes 0.
        out.put<Adesk::UInt64>(writer.handleOf(object->ownerId()));
        const AcRxClass* cls = object->isA();
        bool isProxy = cls == AcDbProxyEntity::desc() || cls == AcDbProxyObject::desc();
        if (const AcDbProxyRecord* proxy = isProxy ? acdbProxyRecord(object) : nullptr) {
            // The items were kept as they stood in the file the proxy came from, tags included,
            // and go back byte for byte, as nothing here knows how to read them.
            out.append(proxy->bytes.data(), proxy->bytes.size());
        } else {
            // Read as it stands (its writer, if it has one, may be changing it).
            DbReadAccess access(object->objectId());
            object->dwgOut(&writer);
        }
        endBlock(out, record);
        // The buffer is sent only between records, because endBlock still has to write into the
        // frame at the record's start.
        if (out.size() >= kDbFilePiece && !file.send(out)) {
            return false;
        }
    }
    // Lets a reader tell a whole file from one that was cut off right after a record.
    out.append(kEndMagic, kMagicSize);
    return true;
}

// --- reading --------------------------------------------------------------------------------

namespace {

class NativeFileReader {
public:
    // Reads one file held whole in memory into a database, and is meant for a single call of
    // read(), as the position and the class table only grow. The records point into the given
    // bytes, which must stay in place during the call. Entries already added to the database are
    // not taken out again when a later step fails.
    NativeFileReader(AcDbDatabase* db, const std::wstring& path, std::string_view bytes)
        : m_db(db), m_path(path), m_bytes(bytes) {}

    Acad::ErrorStatus read();

private:
    // A record where the file holds it, and its object's entry once that is made. Its class,
    // handle and owner are read from its prefix when they are needed, so the list of a large
    // file's records stays small.
    struct Record {
        const char* items; // after the prefix
        AcDbStub* stub;
        Adesk::UInt32 size; // of the items
        bool proxy;         // made a proxy because its class is not known here

        const char* end() const { return items + size; }
        // The prefix lies just before the items: the class number 20 bytes back, the handle 16 and
        // the owner 8. They are read from the file's bytes each time, so they hold only as long as
        // those bytes do.
        Adesk::UInt32 classIndex() const { return getRaw<Adesk::UInt32>(items - kRecordPrefix); }
        AcDbHandle handle() const {
            return AcDbHandle(getRaw<Adesk::UInt64>(items - kRecordPrefix + 4));
        }
        AcDbHandle owner() const {
            return AcDbHandle(getRaw<Adesk::UInt64>(items - kRecordPrefix + 12));
        }
        AcDbObjectId id() const { return AcDbObjectId(stub); }
    };
    // Where the record's block begins in the file.
    size_t offsetOf(const Record& record) const {
        // Steps back over prefix and frame: items at byte 128 belong to a block that begins at 128
        // - 20 - 8 = 100. Used for messages only.
        return static_cast<size_t>(record.items - kRecordPrefix - kFrameSize - m_bytes.data());
    }

    Acad::ErrorStatus damaged(size_t offset, const std::wstring& what) {
        // Sets the message and answers the status, so a caller can return it directly. takeBlock
        // uses it only for the message and answers false itself.
        return dbFileFailure(Acad::eDwgObjectImproperlyRead, m_path + L": damaged at byte " +
                                                                 std::to_wstring(offset) + L": " +
                                                                 what);
    }
    // Takes the next framed block; false (with the message set) when it is cut short or its
    // checksum does not match.
    // what names the block, or (null) it is the record of that number.
    bool takeBlock(const char*& contents, const char*& end, const wchar_t* what,
                   Adesk::UInt64 record = 0);
    Acad::ErrorStatus readClasses(const char* begin, const char* end);
    Acad::ErrorStatus recordFailure(const Record& record, size_t index, const NativeReader& reader,
                                    Acad::ErrorStatus status);
    AcDbObject* newProxy(const Record& record) const;

    AcDbDatabase* m_db;
    std::wstring m_path;
    std::string_view m_bytes;
    size_t m_at = 0;
    std::vector<ClassEntry> m_classes;
};

bool NativeFileReader::takeBlock(const char*& contents, const char*& end, const wchar_t* name,
                                 Adesk::UInt64 record) {
    size_t offset = m_at;
    // A function, so that the text is put together only when something is wrong and not for every
    // record.
    auto whatText = [&] {
        return name != nullptr ? std::wstring(name) : L"record " + std::to_wstring(record);
    };
    // The position never passes the end of the file, so this difference cannot wrap around. Each
    // step that moves it first checks that the bytes are there.
    if (m_bytes.size() - m_at < kFrameSize) {
        damaged(offset, L"the file ends inside " + whatText() + L" (it is cut short)");
        return false;
    }
    auto length = getRaw<Adesk::UInt32>(m_bytes.data() + m_at);
    auto crc = getRaw<Adesk::UInt32>(m_bytes.data() + m_at + 4);
    // Compared with what is left instead of being added to the position. In a file of 100 bytes
    // with a frame at 40, 52 bytes are left for the contents, so a length of 60 is refused before
    // the checksum could read past the end.
    if (length > m_bytes.size() - m_at - kFrameSize) {
        damaged(offset, whatText() + L" claims " + std::to_wstring(length) +
                            L" bytes but the file ends after " +
                            std::to_wstring(m_bytes.size() - m_at - kFrameSize));
        return false;
    }
    contents = m_bytes.data() + m_at + kFrameSize;
    end = contents + length;
    if (dbCrc32(contents, length) != crc) {
        damaged(offset, whatText() + L" does not match its checksum");
        return false;
    }
    // Moves on only when the block is whole and matches, frame included.
    m_at += kFrameSize + length;
    return true;
}

Acad::ErrorStatus NativeFileReader::readClasses(const char* begin, const char* end) {
    NativeReader r(begin, end, m_db);
    Adesk::UInt32 count = 0;
    r.readUInt32(&count);
    // The count comes from the file, so the loop also stops at the first failed read, and no room
    // is reserved for it beforehand. A count that is too high simply runs into the end of the
    // block.
    for (Adesk::UInt32 i = 0; i < count && r.filerStatus() == Acad::eOk; ++i) {
        ClassEntry c;
        AcString name, dxfName, appName;
        r.readString(name);
        r.readString(dxfName);
        r.readString(appName);
        r.readInt32(&c.proxyFlags);
        r.readInt32(&c.dwgVersion);
        r.readInt32(&c.maintenanceVersion);
        r.readBool(&c.entity);
        c.name = name.str();
        c.dxfName = dxfName.str();
        c.appName = appName.str();
        m_classes.push_back(std::move(c));
    }
    // Bytes left over are as bad as missing ones: they mean that the table does not have the
    // layout expected here.
    if (r.filerStatus() != Acad::eOk || !r.atEnd()) {
        return damaged(static_cast<size_t>(begin - m_bytes.data()),
                       L"the class table cannot be read");
    }
    return Acad::eOk;
}

Acad::ErrorStatus NativeFileReader::recordFailure(const Record& record, size_t index,
                                                  const NativeReader& reader,
                                                  Acad::ErrorStatus status) {
    // In range, as read() checks the class number of each record before it keeps it.
    const ClassEntry& cls = m_classes[record.classIndex()];
    std::wstring what = L"record " + std::to_wstring(index + 1) + L" (" + cls.name + L", handle " +
                        hexHandle(record.handle()) + L") ";
    // An eOk status here means that the object was content but left bytes over. If its record
    // holds 50 bytes and the reader stands at 41, the message tells of 9 unread bytes. Otherwise
    // the message names the item and the failure. Records and items are numbered from 1.
    if (status == Acad::eOk) {
        what += L"has " + std::to_wstring(record.end() - record.items - reader.offset()) +
                L" bytes its class did not read";
    } else {
        what += L"cannot be read at item " + std::to_wstring(reader.itemsRead() + 1) + L" (" +
                acadErrorStatusText(status) + L")";
    }
    return damaged(offsetOf(record), what);
}

AcDbObject* NativeFileReader::newProxy(const Record& record) const {
    const ClassEntry& c = m_classes[record.classIndex()];
    // Copies the items, so the proxy does not depend on the file's bytes after reading. It takes
    // the whole record without the prefix, which is what the writer puts back on saving.
    AcDbProxyRecord proxy{c.name,       c.dxfName,
                          c.appName,    c.proxyFlags,
                          c.dwgVersion, c.maintenanceVersion,
                          c.entity,     std::string(record.items, record.end())};
    if (c.entity) {
        return new AcDbProxyEntity(std::move(proxy));
    }
    return new AcDbProxyObject(std::move(proxy));
}

Acad::ErrorStatus NativeFileReader::read() {
    // Tested before the magic, so that such a file gets a message of its own instead of being
    // called no drawing at all.
    if (m_bytes.size() >= 4 && m_bytes.compare(0, 4, kForeignDwgPrefix) == 0) {
        std::wstring version;
        // Up to six characters are shown as the version; a file of only four or five bytes gives
        // what it has.
        dbFromUtf8(m_bytes.substr(0, std::min<size_t>(6, m_bytes.size())), version);
        return dbFileFailure(Acad::eBadDwgHeader,
                             m_path + L": is a DWG file of another CAD program (version " +
                                 version +
                                 L"); this host opens only its own drawing files "
                                 L"and DXF");
    }
    // The size is tested first, as the format number right after the magic is read without another
    // check.
    if (m_bytes.size() < kMagicSize + 4 ||
        m_bytes.compare(0, kMagicSize, std::string_view(kNativeDrawingMagic, kMagicSize)) != 0) {
        return dbFileFailure(Acad::eBadDwgHeader, m_path + L": is not a drawing file");
    }
    auto format = getRaw<Adesk::UInt32>(m_bytes.data() + kMagicSize);
    if (format > kNativeDrawingFormat) {
        return dbFileFailure(Acad::eBadDwgHeader,
                             m_path + L": was written by a newer version of this host (format " +
                                 std::to_wstring(format) + L")");
    }
    m_at = kMagicSize + 4;

    // The header's block is checked now but read only at the very end, because its ids can be
    // resolved only once every object has its entry.
    const char* headerBegin = nullptr;
    const char* headerEnd = nullptr;
    const char* classesBegin = nullptr;
    const char* classesEnd = nullptr;
    if (!takeBlock(headerBegin, headerEnd, L"the header") ||
        !takeBlock(classesBegin, classesEnd, L"the class table")) {
        return Acad::eDwgObjectImproperlyRead;
    }
    Acad::ErrorStatus es = readClasses(classesBegin, classesEnd);
    if (es != Acad::eOk) {
        return es;
    }
    if (m_bytes.size() - m_at < sizeof(Adesk::UInt64)) {
        return damaged(m_at, L"the file ends before its records (it is cut short)");
    }
    auto count = getRaw<Adesk::UInt64>(m_bytes.data() + m_at);
    m_at += sizeof(Adesk::UInt64);
    // Each record takes at least 28 bytes, so with 2800 bytes left at most 100 are possible.
    // Without this test a damaged count would reach the reserve below and ask for a huge amount of
    // memory.
    if (count > (m_bytes.size() - m_at) / (kFrameSize + kRecordPrefix)) {
        return damaged(m_at - sizeof(Adesk::UInt64),
                       L"it claims " + std::to_wstring(count) +
                           L" records, more than the file can hold (it is cut short)");
    }

    // Every record's frame first, so a damaged file is refused before anything is built.
    std::vector<Record> records;
    records.reserve(count);
    // A file lists its records in handle order, so usually there is nothing to sort.
    bool inOrder = true;
    for (Adesk::UInt64 i = 0; i < count; ++i) {
        size_t offset = m_at;
        const char* begin = nullptr;
        const char* end = nullptr;
        auto what = [i] { return L"record " + std::to_wstring(i + 1); };
        if (!takeBlock(begin, end, nullptr, i + 1)) {
            return Acad::eDwgObjectImproperlyRead;
        }
        if (static_cast<size_t>(end - begin) < kRecordPrefix) {
            return damaged(offset, what() + L" is too short");
        }
        // The entry is still missing at this point; it is filled in once all frames have been
        // checked.
        Record r{begin + kRecordPrefix, nullptr,
                 static_cast<Adesk::UInt32>(end - begin - kRecordPrefix), false};
        // The later steps use the class number as an index without testing it again.
        if (r.classIndex() >= m_classes.size()) {
            return damaged(offset, what() + L" names class " + std::to_wstring(r.classIndex()) +
                                       L" of " + std::to_wstring(m_classes.size()));
        }
        // Handle 0 stands for no object in every reference, so an object that bore it could not be
        // referred to.
        if (r.handle().isNull()) {
            return damaged(offset, what() + L" has no handle");
        }
        // The comparison is strict, so a list found in order has no repeated handle either.
        // Handles 1F, 20, 20 count as out of order, and the repeat is then found after sorting.
        inOrder = inOrder && (records.empty() || records.back().handle() < r.handle());
        records.push_back(r);
    }
    // Exactly the end mark must be left. Fewer bytes mean that the file was cut short; anything
    // else means that the count does not match what follows.
    if (m_bytes.size() - m_at != kMagicSize ||
        m_bytes.compare(m_at, kMagicSize, std::string_view(kEndMagic, kMagicSize)) != 0) {
        return damaged(m_at, m_bytes.size() - m_at < kMagicSize
                                 ? L"the file ends before its end mark (it is cut short)"
                                 : L"unexpected bytes after the last record");
    }

    // Every object gets its entry before any is read, so references between them resolve.
    std::vector<const AcRxClass*> classes;
    for (const auto& c : m_classes) {
        // Looked up once per class and not per record. The list runs in step with m_classes, so a
        // record's class number serves for both.
        classes.push_back(acrxClassNamed(c.name.c_str()));
    }
    std::vector<std::pair<Adesk::UInt64, size_t>> order; // handle, record; empty when in order
    if (!inOrder) {
        order.reserve(records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            order.emplace_back(records[i].handle().value(), i);
        }
        // Sorts by handle and then by place in the file, so equal handles become neighbours and
        // the message names the later of the two.
        std::sort(order.begin(), order.end());
        for (size_t k = 1; k < order.size(); ++k) {
            if (order[k].first == order[k - 1].first) {
                const Record& r = records[order[k].second];
                return damaged(offsetOf(r), L"record " + std::to_wstring(order[k].second + 1) +
                                                L" repeats handle " + hexHandle(r.handle()));
            }
        }
    }
    // In handle order, so each entry goes in at the end of the database's index.
    DbInternals::reserveObjects(m_db, records.size());
    for (size_t k = 0; k < records.size(); ++k) {
        // Only in file order is it known that the records to come lie ahead in memory; the step is
        // for speed alone.
        if (inOrder && k + 2 * kDbPrefetchAhead < records.size()) {
            dbPrefetch(records[k + 2 * kDbPrefetchAhead].items - kRecordPrefix, 1);
        }
        Record& r = records[inOrder ? k : order[k].second];
        AcDbObject* object = acdbCreateObjectOf(classes[r.classIndex()]);
        if (object == nullptr) {
            // No object can be made of this class here, so a proxy keeps the record's bytes and
            // lets a later save write them back. The mark tells the loop below not to let it read
            // them as its own.
            object = newProxy(r);
            r.proxy = true;
        }
        // The owner is left null for now, because its entry may come later in the file. It is set
        // when the object is read.
        r.stub = DbInternals::addWithHandle(m_db, object, r.handle(), AcDbObjectId()).stub();
    }
    HandleLookup lookup(m_db);
    NativeReader reader(nullptr, nullptr, m_db, &lookup);
    // Each object is closed as soon as it is read, while it is at hand.
    auto closeRead = [](AcDbObjectId id) {
        // Taken from the entry again and not from the caller, because replaceObject may just have
        // put a proxy in the place of the object that was read.
        AcDbObject* object = id.stub()->object;
        object->close();
        DbInternals::markRead(object);
    };
    for (Record& r : records) {
        if (static_cast<size_t>(records.data() + records.size() - &r) > kDbPrefetchAhead) {
            dbPrefetch((&r + kDbPrefetchAhead)->stub->object, 6);
        }
        AcDbObject* object = r.stub->object;
        // Set before the object reads its items, when every possible owner already has an entry.
        DbInternals::setOwner(object, AcDbObjectId(lookup.find(r.owner().value())));
        reader.restart(r.items, r.end());
        if (r.proxy) {
            // A proxy entity still knows its layer and colour, filed first by its class.
            if (auto* entity = AcDbProxyEntity::cast(object)) {
                // Named with its class so that the entity's own reading runs and not that of the
                // proxy. Neither the status nor the end is checked afterwards, as the items that
                // follow belong to a class not known here.
                entity->AcDbEntity::dwgInFields(&reader);
            }
            closeRead(r.id());
            continue;
        }
        es = object->dwgIn(&reader);
        // The class is known but declines these contents. A proxy takes over the entry with the
        // record's original bytes, so references to it still hold and nothing of the record is
        // lost on saving.
        if (es == Acad::eMakeMeProxy) {
            DbInternals::replaceObject(r.id(), newProxy(r));
            closeRead(r.id());
            continue;
        }
        if (es == Acad::eOk) {
            // An object may answer eOk although one of its reads failed, so the reader is asked as
            // well. Bytes left over fail the record too.
            es = reader.filerStatus();
        }
        if (es != Acad::eOk || !reader.atEnd()) {
            return recordFailure(r, static_cast<size_t>(&r - records.data()), reader, es);
        }
        closeRead(r.id());
    }

    NativeReader headerReader(headerBegin, headerEnd, m_db, &lookup);
    DbHeader header;
    if (readHeader(headerReader, header) != Acad::eOk || !headerReader.atEnd()) {
        return damaged(static_cast<size_t>(headerBegin - m_bytes.data()),
                       L"the header cannot be read");
    }
    // The casts also refuse an id that leads to an object of the wrong kind. These four are
    // required for a drawing; the other ids of the header are taken as they were read.
    if (AcDbBlockTable::cast(DbInternals::peek(header.blockTable)) == nullptr ||
        AcDbBlockTableRecord::cast(DbInternals::peek(header.modelSpace)) == nullptr ||
        AcDbLayerTable::cast(DbInternals::peek(header.layerTable)) == nullptr ||
        AcDbLayerTableRecord::cast(DbInternals::peek(header.layerZero)) == nullptr) {
        return damaged(static_cast<size_t>(headerBegin - m_bytes.data()),
                       L"the header names no block table, model space or layer table");
    }
    // Done last, so the database gets its header only when every record and the header itself have
    // been read.
    DbInternals::setHeader(m_db, header);
    dbFileSuccess();
    return Acad::eOk;
}

} // namespace

Acad::ErrorStatus dbReadNativeDrawing(AcDbDatabase* db, const std::wstring& path,
                                      std::string_view bytes) {
    // A new reader for each call, since it keeps its position and class table. The bytes need to
    // last only for this call.
    return NativeFileReader(db, path, bytes).read();
}
