/*
 * Keeps database objects reachable by id, handle and entity name, and governs how they are opened,
 * changed, erased and taken back. An id points at a table entry holding the object pointer, so it
 * outlives the object and can tell when the object is gone. Opening sets reader, writer or
 * notifier state on the object; the first recorded change in a write session takes a snapshot of
 * its fields, and closing or downgrading moves that snapshot to the database's undo log. The
 * extended data kept here is what the base class files, so it travels in snapshots as well as in
 * drawings.
 */
#include "db/dbfiler.h"
#include "db/dbinternal.h"
#include "db/dbsymtb.h"
#include "lisp/adsdef.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>

ACRX_DEFINE_MEMBERS(AcDbObject, AcRxObject, nullptr)

namespace {

// The 256th reader still gets in; a further read open returns eAtMaxReaders until one of them
// closes.
constexpr int kMaxReaders = 256;
// The second half of every entity name this host makes, so a made-up name is refused.
constexpr Adesk::Int64 kEntityNameMark = 0x5156454e;

// The blocks of entries of every live database by the first serial of their run.
struct NamedBlock {
    // Borrowed from the DbStubTable that allocated the block. DbStubTable::clear must take the
    // block out of this map before deleting the array, or named() would follow a dead pointer.
    AcDbStub* stubs;
    size_t size;
};
// Shared by the tables of all databases, because an entity name carries a serial but not the
// database it belongs to. Being a function-local static, the map is built on first use.
std::map<Adesk::Int64, NamedBlock>& namedBlocks() {
    static std::map<Adesk::Int64, NamedBlock> blocks;
    return blocks;
}
// Names look like the host's, which are addresses; they only need to be unique, so a run
// of serials is never given twice.
Adesk::Int64 nextSerial = 0x7ff70e1a0010;

// Blocks grow with the table, from a few entries for a small drawing to this many.
constexpr size_t kFirstBlock = 16;
constexpr size_t kLargestBlock = 4096;

// Running count of calls made on objects that were not open in the needed way, with the text of
// the latest one only.
struct ProtocolFaults {
    int count = 0;
    std::wstring last;
};
ProtocolFaults& protocolFaults() {
    static ProtocolFaults faults;
    return faults;
}

// Group codes setXData accepts as items. The application name code also falls in the first range,
// but setXData handles it before asking here, since there it starts a new application.
bool validXDataCode(int code) {
    return (code >= 1000 && code <= 1005) || (code >= 1010 && code <= 1013) ||
           (code >= 1040 && code <= 1042) || code == 1070 || code == 1071;
}

} // namespace

// --- result buffers -------------------------------------------------------------------------

bool dbGroupIsText(int code) {
    // Decides which member of the resval union is live, so copying, releasing and filing must all
    // ask the same question. Code 1004 is left out between 1003 and 1005 because it holds binary
    // data.
    return (code >= 0 && code <= 9) || code == RTSTR || (code >= 100 && code <= 109) ||
           (code >= 300 && code <= 309) || (code >= 999 && code <= 1003) ||
           (code >= 1005 && code <= 1009);
}
bool dbGroupIsBinary(int code) {
    return code == 1004 || (code >= 310 && code <= 319);
}
bool dbGroupIsPoint(int code) {
    return (code >= 10 && code <= 17) || code == RTPOINT || code == RT3DPOINT ||
           (code >= 1010 && code <= 1013);
}

// Copies one item, not the chain behind it; callers link the copies themselves. Strings and binary
// data are duplicated with malloc because dbReleaseResbufs returns them with free, while the node
// itself uses new and delete.
resbuf* dbCopyResbuf(const resbuf* item) {
    auto* copy = new resbuf;
    copy->restype = item->restype;
    copy->resval = item->resval;
    if (dbGroupIsText(item->restype) && item->resval.rstring != nullptr) {
        size_t bytes = (std::wcslen(item->resval.rstring) + 1) * sizeof(ACHAR);
        copy->resval.rstring = static_cast<ACHAR*>(std::malloc(bytes));
        std::memcpy(copy->resval.rstring, item->resval.rstring, bytes);
    } else if (dbGroupIsBinary(item->restype)) {
        short length = item->resval.rbinary.clen > 0 ? item->resval.rbinary.clen : 0;
        copy->resval.rbinary.clen = length;
        // An empty chunk still gets one byte, so the result does not depend on what malloc(0)
        // returns.
        copy->resval.rbinary.buf = static_cast<char*>(std::malloc(length > 0 ? length : 1));
        if (length > 0 && item->resval.rbinary.buf != nullptr) {
            std::memcpy(copy->resval.rbinary.buf, item->resval.rbinary.buf, length);
        }
    }
    return copy;
}

// Frees a whole chain with its strings and buffers. The next pointer is read before the node is
// deleted, and a null chain is fine. Strings placed in a chain must come from malloc, so never
// hand it one that borrows its text, such as the name item built in xData.
void dbReleaseResbufs(resbuf* chain) {
    while (chain != nullptr) {
        resbuf* next = chain->rbnext;
        if (dbGroupIsText(chain->restype)) {
            std::free(chain->resval.rstring);
        } else if (dbGroupIsBinary(chain->restype)) {
            std::free(chain->resval.rbinary.buf);
        }
        delete chain;
        chain = next;
    }
}

// Compares without regard to case, one character at a time, so L"Acad" equals L"ACAD". A null
// second name equals nothing, not even an empty name.
bool dbNamesEqual(const std::wstring& a, const ACHAR* b) {
    if (b == nullptr) {
        return false;
    }
    size_t n = std::wcslen(b);
    if (n != a.size()) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (std::towupper(a[i]) != std::towupper(b[i])) {
            return false;
        }
    }
    return true;
}

// --- ids and names --------------------------------------------------------------------------

const AcDbObjectId AcDbObjectId::kNull;

bool AcDbObjectId::isValid() const {
    // True for an erased object too, as long as it still exists in memory; only a null id or a
    // deleted object fails.
    return m_stub != nullptr && m_stub->object != nullptr;
}

bool AcDbObjectId::isErased() const {
    // A deleted object counts as erased, since its entry stays behind with a null pointer. A null
    // id is not erased.
    return m_stub != nullptr && (m_stub->object == nullptr || m_stub->erased);
}

AcDbHandle AcDbObjectId::handle() const {
    return m_stub ? m_stub->handle : AcDbHandle();
}

AcDbDatabase* AcDbObjectId::database() const {
    return m_stub ? m_stub->database : nullptr;
}

AcDbHandle::AcDbHandle(const ACHAR* hexText) {
    // Sixteen hex digits are the most that fit in 64 bits, so longer text is refused instead of
    // overflowing.
    if (hexText == nullptr || *hexText == 0 || std::wcslen(hexText) > 16) {
        return;
    }
    // The number is built apart from m_value, so a bad digit halfway leaves no partial handle. For
    // L"1F" the value goes 0, 1, then 1 * 16 + 15 = 31.
    Adesk::UInt64 value = 0;
    for (const ACHAR* p = hexText; *p; ++p) {
        int digit = std::iswdigit(*p) ? *p - L'0'
                    : (std::towupper(*p) >= L'A' && std::towupper(*p) <= L'F')
                        ? std::towupper(*p) - L'A' + 10
                        : -1;
        if (digit < 0) {
            return;
        }
        value = value * 16 + static_cast<Adesk::UInt64>(digit);
    }
    m_value = value;
}

void AcDbHandle::getIntoAsciiBuffer(ACHAR* buffer, size_t size) const {
    if (buffer != nullptr && size > 0) {
        std::swprintf(buffer, size, L"%llX", static_cast<unsigned long long>(m_value));
    }
}

Acad::ErrorStatus acdbGetAdsName(ads_name name, AcDbObjectId id) {
    if (id.isNull()) {
        return Acad::eNullObjectId;
    }
    // The name holds the entry's serial, not a pointer, so a stale name can be looked up and
    // refused without touching freed memory.
    name[0] = id.stub()->serial;
    name[1] = kEntityNameMark;
    return Acad::eOk;
}

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name) {
    // Cleared first, so id is null after every failure. Both halves of the name must hold: the
    // mark, and a serial that belongs to a live block.
    id.setNull();
    if (name == nullptr || name[1] != kEntityNameMark) {
        return Acad::eInvalidInput;
    }
    AcDbStub* stub = DbStubTable::named(name[0]);
    if (stub == nullptr || stub->object == nullptr) {
        return Acad::eInvalidInput;
    }
    if (stub->object->isErased()) {
        return Acad::eWasErased;
    }
    id = AcDbObjectId(stub);
    return Acad::eOk;
}

// --- the table of entries -------------------------------------------------------------------

AcDbStub* DbStubTable::named(Adesk::Int64 serial) {
    // Finds the block whose run could hold the serial: the last one starting at or before it. With
    // runs starting at S (16 entries) and S+16 (32 entries), serial S+20 gives the second block
    // and offset 4.
    const auto& blocks = namedBlocks();
    auto after = blocks.upper_bound(serial);
    if (after == blocks.begin()) {
        return nullptr;
    }
    const auto& [first, block] = *std::prev(after);
    auto offset = static_cast<Adesk::UInt64>(serial - first);
    // The size check catches serials in the gap left by a cleared table. An entry without a
    // database has not been handed out by add yet.
    if (offset >= block.size || block.stubs[offset].database == nullptr) {
        return nullptr;
    }
    return &block.stubs[offset];
}

// Adds a block as large as the table already is, within 16 to 4096, unless the caller needs more.
// Filled one by one, blocks hold 16, 16, 32, 64 entries and so on, doubling the table until the
// cap. Existing blocks are never moved, because ids and objects hold pointers to their entries.
void DbStubTable::newBlock(size_t atLeast) {
    size_t size = std::max(atLeast, std::clamp(m_index.size(), kFirstBlock, kLargestBlock));
    Block block{new AcDbStub[size], size, 0};
    for (size_t i = 0; i < size; ++i) {
        block.stubs[i].serial = nextSerial + static_cast<Adesk::Int64>(i);
    }
    namedBlocks().emplace(nextSerial, NamedBlock{block.stubs, size});
    // Moves on past the whole run, used or not, and is never set back, so a name from a cleared
    // table cannot come to mean another object.
    nextSerial += static_cast<Adesk::Int64>(size);
    m_blocks.push_back(block);
}

AcDbStub* DbStubTable::add(AcDbDatabase* database, AcDbHandle handle, AcDbObject* object) {
    if (m_blocks.empty() || m_blocks.back().used == m_blocks.back().size) {
        newBlock(1);
    }
    Block& block = m_blocks.back();
    AcDbStub* stub = &block.stubs[block.used++];
    stub->database = database;
    stub->handle = handle;
    stub->object = object;
    // The entry keeps its own erased flag, which AcDbObjectId::isErased reads, so it has to start
    // out in step with an object that arrives already erased.
    stub->erased = object != nullptr && object->isErased();
    Entry entry{handle.value(), stub};
    // The index stays sorted by handle, which find relies on. New handles normally rise, so
    // appending is the usual case; a lower one, as may come from outside the running sequence, is
    // inserted in its place.
    if (m_index.empty() || m_index.back().first < entry.first) {
        m_index.push_back(entry);
    } else {
        m_index.insert(std::lower_bound(m_index.begin(), m_index.end(), entry), entry);
    }
    return stub;
}

AcDbStub* DbStubTable::find(Adesk::UInt64 handle) const {
    if (m_index.empty()) {
        return nullptr;
    }
    // Handles are mostly dense from the first one, so the place is usually known.
    Adesk::UInt64 guess = handle - m_index.front().first;
    // If the first handle is 0x10 and none is skipped, handle 0x13 sits at index 3. A handle below
    // the first wraps round to a huge unsigned guess and fails the size test. Any gap makes the
    // comparison fail and the binary search takes over.
    if (guess < m_index.size() && m_index[guess].first == handle) {
        return m_index[guess].second;
    }
    auto found =
        std::lower_bound(m_index.begin(), m_index.end(), handle,
                         [](const Entry& entry, Adesk::UInt64 h) { return entry.first < h; });
    return found != m_index.end() && found->first == handle ? found->second : nullptr;
}

void DbStubTable::reserve(size_t count) {
    m_index.reserve(m_index.size() + count);
    // Makes one block big enough for the whole batch. Entries still free in the previous block are
    // then passed over, because add only takes from the last block.
    if (count > 0 && (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < count)) {
        newBlock(count);
    }
}

void DbStubTable::clear() {
    for (const Block& block : m_blocks) {
        // The map entry is found through the first stub's serial, so it must go before the array
        // is deleted. Ids that still point into these blocks are dangling after this.
        namedBlocks().erase(block.stubs[0].serial);
        delete[] block.stubs;
    }
    m_blocks.clear();
    m_index.clear();
}

// --- the database's side of objects ---------------------------------------------------------

AcDbObject* DbInternals::peek(AcDbObjectId id, bool erasedToo) {
    if (id.isNull() || id.stub()->object == nullptr) {
        return nullptr;
    }
    AcDbObject* object = id.stub()->object;
    return (object->isErased() && !erasedToo) ? nullptr : object;
}

// Counts the fault and keeps its text; nothing is thrown or returned, so the calling code carries
// on.
void DbInternals::recordProtocolFault(const wchar_t* what, const AcDbObject* object) {
    ProtocolFaults& faults = protocolFaults();
    ++faults.count;
    AcRxClass* cls = object->isA();
    faults.last = std::wstring(what) + L" on " + (cls ? cls->name() : L"an unregistered class");
}

// Many readers may share an object, but a writer needs it with no reader, writer or notifier on
// it. Opening for notify is granted in any state. A refused open changes nothing, so it must not
// be matched by a close.
Acad::ErrorStatus DbInternals::open(AcDbObject* object, AcDb::OpenMode mode) {
    switch (mode) {
    case AcDb::kForRead:
        if (object->m_writer) {
            return Acad::eWasOpenForWrite;
        }
        if (object->m_readers >= kMaxReaders) {
            return Acad::eAtMaxReaders;
        }
        ++object->m_readers;
        return Acad::eOk;
    case AcDb::kForWrite:
        if (object->m_writer) {
            return Acad::eWasOpenForWrite;
        }
        if (object->m_readers > 0) {
            return Acad::eWasOpenForRead;
        }
        if (object->m_notifiers > 0) {
            return Acad::eWasOpenForNotify;
        }
        object->m_writer = true;
        // Only arms the undo; the snapshot waits for the first change, so a write open that
        // changes nothing costs no copy.
        beginUndo(object);
        return Acad::eOk;
    case AcDb::kForNotify:
        ++object->m_notifiers;
        return Acad::eOk;
    }
    return Acad::eInvalidOpenState;
}

AcDbObjectId DbInternals::add(AcDbDatabase* database, AcDbObject* object, AcDbObjectId owner) {
    AcDbStub* stub = database->m_stubs->add(database, database->m_nextHandle, object);
    ++database->m_nextHandle;
    // The stub has to be set before logAddition, which reaches both the database and the object's
    // id through it. The notice goes out last, when owner and database are in place.
    object->m_stub = stub;
    object->m_ownerId = owner;
    object->m_defaultsDatabase = database;
    logAddition(object);
    notify(object, Change::kAppended);
    return AcDbObjectId(stub);
}

Acad::ErrorStatus acdbOpenObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased) {
    // Stays null unless the open succeeds. Erased objects are refused unless asked for, and the
    // locked layer test applies to write opens only, so entities on such a layer can still be
    // read.
    object = nullptr;
    if (id.isNull()) {
        return Acad::eNullObjectId;
    }
    AcDbObject* target = id.stub()->object;
    if (target == nullptr) {
        return Acad::eWasErased;
    }
    if (target->isErased() && !openErased) {
        return Acad::eWasErased;
    }
    if (mode == AcDb::kForWrite && dbIsOnLockedLayer(target)) {
        return Acad::eOnLockedLayer;
    }
    Acad::ErrorStatus es = DbInternals::open(target, mode);
    if (es == Acad::eOk) {
        object = target;
    }
    return es;
}

// Starts a session with no snapshot. Objects outside a database, or in one not recording, stay
// unarmed, which makes recordUndo do nothing for them.
void DbInternals::beginUndo(AcDbObject* object) {
    object->m_undoSnapshot.reset();
    object->m_changedSinceOpen = false;
    AcDbDatabase* db = object->m_stub ? object->m_stub->database : nullptr;
    object->m_undoArmed = db != nullptr && db->m_undoRecording;
}

// Must run before the first change, as it files the fields as they stand now. Disarming makes
// later calls in the same session do nothing, so the snapshot keeps the state from before all the
// changes, not just the last.
void DbInternals::recordUndo(AcDbObject* object) {
    if (!object->m_undoArmed) {
        return;
    }
    object->m_undoArmed = false;
    auto snapshot = std::make_unique<MemoryDwgFiler>(AcDb::kUndoFiler, object->database());
    // If filing fails no snapshot is kept, and endUndo then logs nothing for this session.
    if (object->dwgOutFields(snapshot.get()) == Acad::eOk) {
        object->m_undoSnapshot = std::move(snapshot);
        object->m_erasedAtOpen = object->m_erased;
    }
}

// Turns a write session into at most one undo record, however many changes it made. It needs both
// a snapshot and a recorded change: a caller using assertWriteEnabled with recordModified false
// takes a snapshot that may be dropped here.
void DbInternals::endUndo(AcDbObject* object) {
    AcDbDatabase* db = object->m_stub ? object->m_stub->database : nullptr;
    if (db != nullptr && object->m_undoSnapshot != nullptr && object->m_changedSinceOpen) {
        db->m_undoLog.push_back({object->objectId(),
                                 std::shared_ptr<MemoryDwgFiler>(object->m_undoSnapshot.release()),
                                 object->m_erasedAtOpen});
    }
    object->m_undoSnapshot.reset();
    object->m_undoArmed = false;
    object->m_changedSinceOpen = false;
}

void DbInternals::logAddition(AcDbObject* object) {
    AcDbDatabase* db = object->m_stub ? object->m_stub->database : nullptr;
    if (db != nullptr && db->m_undoRecording) {
        // A record without fields stands for an addition; restore takes it back by erasing the
        // object.
        db->m_undoLog.push_back({object->objectId(), nullptr, false});
    }
}

// Takes back the latest record only. A record whose object no longer exists is dropped and
// reported as eWasErased, so the next call reaches the one before it.
Acad::ErrorStatus AcDbDatabase::undo() {
    if (m_undoLog.empty()) {
        return Acad::eNotApplicable;
    }
    UndoRecord record = m_undoLog.back();
    AcDbObject* object = record.id.isNull() ? nullptr : record.id.stub()->object;
    if (object == nullptr) {
        m_undoLog.pop_back();
        return Acad::eWasErased;
    }
    // An object that is open keeps its record in the log, so the call can be repeated once it is
    // closed.
    if (object->isWriteEnabled()) {
        return Acad::eWasOpenForWrite;
    }
    if (object->isReadEnabled()) {
        return Acad::eWasOpenForRead;
    }
    // Popping first is fine because record is a copy, and its shared pointer keeps the snapshot
    // alive through the restore.
    m_undoLog.pop_back();
    return DbInternals::restore(object, record.fields.get(), record.wasErased);
}

// Sets m_writer directly instead of going through open, so the write check in dwgInFields passes
// while beginUndo never arms a snapshot for the restore itself.
Acad::ErrorStatus DbInternals::restore(AcDbObject* object, MemoryDwgFiler* fields, bool wasErased) {
    // Restoring is not itself a change to take back.
    object->m_writer = true;
    Acad::ErrorStatus es = Acad::eOk;
    if (fields == nullptr) {
        setErased(object, true);
    } else {
        // The filer was last used for writing, so it must go back to the start before the fields
        // are read from it.
        fields->rewind();
        fields->resetFilerStatus();
        es = object->dwgInFields(fields);
        setErased(object, wasErased);
    }
    object->m_modified = true;
    object->m_writer = false;
    object->m_undoSnapshot.reset();
    object->m_undoArmed = false;
    notify(object, Change::kModified);
    return es;
}

int acdbProtocolFaults() {
    return protocolFaults().count;
}
const wchar_t* acdbLastProtocolFault() {
    // The text belongs to the fault record: the next fault or a reset replaces it, so copy it if
    // it has to last.
    return protocolFaults().last.c_str();
}
void acdbResetProtocolFaults() {
    protocolFaults() = ProtocolFaults();
}

// --- AcDbObject -----------------------------------------------------------------------------

AcDbObject::AcDbObject() = default;

AcDbObject::~AcDbObject() {
    clearXData();
    if (m_stub != nullptr) {
        // Deleting an object its database holds would leave the id dangling: the entry now
        // says the object is gone.
        m_stub->object = nullptr;
    }
}

AcDbObjectId AcDbObject::objectId() const {
    return AcDbObjectId(m_stub);
}

Acad::ErrorStatus AcDbObject::setOwnerId(AcDbObjectId ownerId) {
    assertWriteEnabled();
    m_ownerId = ownerId;
    return Acad::eOk;
}

AcDbDatabase* AcDbObject::database() const {
    // An object not yet in a database answers with m_defaultsDatabase, which may be null. Its id
    // and handle stay null until it has an entry.
    return m_stub != nullptr ? m_stub->database : m_defaultsDatabase;
}

AcDbHandle AcDbObject::objectHandle() const {
    return m_stub != nullptr ? m_stub->handle : AcDbHandle();
}

// Ends one open and has no mode argument: a writer is closed first, then a reader, then a
// notifier. An object without an entry has nothing to close and returns eOk, while one that is not
// open returns eInvalidOpenState.
Acad::ErrorStatus AcDbObject::close() {
    if (m_stub == nullptr) {
        return Acad::eOk;
    }
    if (m_writer) {
        // The write state ends before the undo record and the notice, so whoever is notified finds
        // the object no longer open for write.
        m_writer = false;
        DbInternals::endUndo(this);
        DbInternals::notify(this, DbInternals::Change::kModified);
    } else if (m_readers > 0) {
        --m_readers;
    } else if (m_notifiers > 0) {
        --m_notifiers;
    } else {
        return Acad::eInvalidOpenState;
    }
    return Acad::eOk;
}

// Marks the object or, with erasing false, brings it back; the object itself is not deleted.
// Asking for the state it already has is an error and leaves no undo record.
Acad::ErrorStatus AcDbObject::erase(bool erasing) {
    if (!m_writer) {
        return Acad::eNotOpenForWrite;
    }
    if (erasing && m_erased) {
        return Acad::eWasErased;
    }
    if (!erasing && !m_erased) {
        return Acad::eWasNotErased;
    }
    // Taken before the flag changes, because recordUndo stores the current erased state for undo
    // to put back.
    DbInternals::recordUndo(this);
    DbInternals::setErased(this, erasing);
    m_modified = true;
    m_changedSinceOpen = true;
    DbInternals::notify(this,
                        erasing ? DbInternals::Change::kErased : DbInternals::Change::kUnerased);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::upgradeOpen() {
    if (m_writer) {
        return Acad::eWasOpenForWrite;
    }
    if (m_readers == 0) {
        return Acad::eNotOpenForRead;
    }
    // The one reader must be the caller itself; with a second one, an object someone else is
    // reading would change under them.
    if (m_readers > 1) {
        return Acad::eWasOpenForRead;
    }
    if (m_notifiers > 0) {
        return Acad::eWasOpenForNotify;
    }
    m_readers = 0;
    m_writer = true;
    DbInternals::beginUndo(this);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::downgradeOpen() {
    if (!m_writer) {
        return Acad::eNotOpenForWrite;
    }
    m_writer = false;
    // Closes the undo record for the changes made so far; a later upgradeOpen starts a fresh one.
    DbInternals::endUndo(this);
    m_readers = 1;
    return Acad::eOk;
}

bool AcDbObject::isReadEnabled() const {
    return m_writer || m_readers > 0;
}
bool AcDbObject::isWriteEnabled() const {
    return m_writer;
}

void AcDbObject::assertReadEnabled() const {
    if (!isReadEnabled()) {
        DbInternals::recordProtocolFault(L"assertReadEnabled", this);
    }
}

// Setters call this before they assign, because it takes the undo snapshot. It cannot stop the
// caller: without write access it records a fault and returns, and the setter goes on.
void AcDbObject::assertWriteEnabled(bool autoUndo, bool recordModified) {
    if (!isWriteEnabled()) {
        DbInternals::recordProtocolFault(L"assertWriteEnabled", this);
        return;
    }
    if (autoUndo) {
        DbInternals::recordUndo(this);
    }
    if (recordModified) {
        m_modified = true;
        m_changedSinceOpen = true;
    }
}

void AcDbObject::assertNotifyEnabled() const {
    if (!isNotifyEnabled() && !isWriteEnabled()) {
        DbInternals::recordProtocolFault(L"assertNotifyEnabled", this);
    }
}

// --- extended data --------------------------------------------------------------------------

void AcDbObject::clearXData() {
    for (auto& app : m_xdata) {
        // The item chains are plain pointers owned by m_xdata, so clearing the vector alone would
        // leak them.
        dbReleaseResbufs(app.items);
    }
    m_xdata.clear();
}

// Returns copies as one chain, each application's name followed by its items; the caller owns it.
// A null name asks for every application, and the result is null if nothing matches.
resbuf* AcDbObject::xData(const ACHAR* regappName) const {
    assertReadEnabled();
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (const auto& app : m_xdata) {
        if (regappName != nullptr && !dbNamesEqual(app.name, regappName)) {
            continue;
        }
        resbuf nameItem;
        nameItem.restype = AcDb::kDxfRegAppName;
        // Borrows the stored name without copying; dbCopyResbuf makes the real copy, and nameItem
        // is never released as a chain.
        nameItem.resval.rstring = const_cast<ACHAR*>(app.name.c_str());
        *tail = dbCopyResbuf(&nameItem);
        tail = &(*tail)->rbnext;
        for (const resbuf* item = app.items; item != nullptr; item = item->rbnext) {
            *tail = dbCopyResbuf(item);
            tail = &(*tail)->rbnext;
        }
    }
    return head;
}

// Replaces data per application named in the chain and leaves the others alone. A name with no
// items after it removes that application: given A, one string, B, application A ends up with just
// that string and B is gone.
Acad::ErrorStatus AcDbObject::setXData(const resbuf* xdata) {
    if (!isWriteEnabled()) {
        DbInternals::recordProtocolFault(L"assertWriteEnabled", this);
        return Acad::eNotOpenForWrite;
    }
    if (xdata == nullptr) {
        return Acad::eInvalidInput;
    }
    if (xdata->restype != AcDb::kDxfRegAppName) {
        return Acad::eBadXdataApplication;
    }
    // An object outside any database has its application names checked against the working
    // database.
    AcDbDatabase* db = database() ? database() : acdbHostApplicationServices()->workingDatabase();
    AcDbObjectId regAppTableId = db ? db->regAppTableId() : AcDbObjectId();
    // Check the whole chain before changing anything.
    for (const resbuf* item = xdata; item != nullptr; item = item->rbnext) {
        if (item->restype == AcDb::kDxfRegAppName) {
            if (item->resval.rstring == nullptr || *item->resval.rstring == 0) {
                return Acad::eBadXdataApplication;
            }
            // Names must already be registered in the application table; nothing is registered
            // here.
            if (dbFindRecord(regAppTableId, item->resval.rstring).isNull()) {
                return Acad::eRegappIdNotFound;
            }
        } else if (!validXDataCode(item->restype) ||
                   (dbGroupIsText(item->restype) && item->resval.rstring == nullptr)) {
            return Acad::eInvalidInput;
        }
    }
    DbInternals::recordUndo(this);
    for (const resbuf* item = xdata; item != nullptr;) {
        std::wstring name = item->resval.rstring;
        resbuf* items = nullptr;
        resbuf** tail = &items;
        // Copies up to the next application name and leaves item there, or at null, which is why
        // the outer loop has no step of its own.
        for (item = item->rbnext; item != nullptr && item->restype != AcDb::kDxfRegAppName;
             item = item->rbnext) {
            *tail = dbCopyResbuf(item);
            tail = &(*tail)->rbnext;
        }
        // The match ignores case, and a replaced application keeps the spelling it was first
        // stored under.
        auto existing = std::find_if(m_xdata.begin(), m_xdata.end(), [&](const XDataApp& app) {
            return dbNamesEqual(app.name, name.c_str());
        });
        if (existing != m_xdata.end()) {
            dbReleaseResbufs(existing->items);
            if (items == nullptr) {
                m_xdata.erase(existing);
            } else {
                existing->items = items;
            }
        } else if (items != nullptr) {
            m_xdata.push_back({name, items});
        }
    }
    m_modified = true;
    m_changedSinceOpen = true;
    return Acad::eOk;
}

// --- filing ---------------------------------------------------------------------------------

Acad::ErrorStatus AcDbObject::dwgIn(AcDbDwgFiler* filer) {
    // The null check sits in these four wrappers because the fields functions use the filer
    // straight away.
    return filer == nullptr ? Acad::eInvalidFiler : dwgInFields(filer);
}
Acad::ErrorStatus AcDbObject::dwgOut(AcDbDwgFiler* filer) const {
    return filer == nullptr ? Acad::eInvalidFiler : dwgOutFields(filer);
}
Acad::ErrorStatus AcDbObject::dxfIn(AcDbDxfFiler* filer) {
    return filer == nullptr ? Acad::eInvalidFiler : dxfInFields(filer);
}
Acad::ErrorStatus AcDbObject::dxfOut(AcDbDxfFiler* filer) const {
    return filer == nullptr ? Acad::eInvalidFiler : dxfOutFields(filer);
}

// The object's own part of a record is its extended data: the number of applications, then
// per application its name, the number of items and each item as its group code and value.
Acad::ErrorStatus AcDbObject::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    filer->writeInt32(static_cast<Adesk::Int32>(m_xdata.size()));
    for (const auto& app : m_xdata) {
        filer->writeString(app.name.c_str());
        // Counted ahead because the number of items goes before them, and dwgInFields uses it to
        // know where the application ends.
        Adesk::Int32 count = 0;
        for (const resbuf* item = app.items; item != nullptr; item = item->rbnext) {
            ++count;
        }
        filer->writeInt32(count);
        for (const resbuf* item = app.items; item != nullptr; item = item->rbnext) {
            filer->writeInt16(item->restype);
            // The code is written first and alone decides the form of the value. dwgInFields tests
            // the same groups in the same order; a change to one side without the other makes it
            // misread everything that follows.
            if (dbGroupIsText(item->restype)) {
                filer->writeString(item->resval.rstring);
            } else if (dbGroupIsBinary(item->restype)) {
                filer->writeInt32(item->resval.rbinary.clen);
                filer->writeBytes(item->resval.rbinary.buf, item->resval.rbinary.clen);
            } else if (dbGroupIsPoint(item->restype)) {
                filer->writePoint3d(AcGePoint3d(item->resval.rpoint[0], item->resval.rpoint[1],
                                                item->resval.rpoint[2]));
            } else if (item->restype == AcDb::kDxfXdInteger16) {
                filer->writeInt16(item->resval.rint);
            } else if (item->restype == AcDb::kDxfXdInteger32) {
                filer->writeInt32(item->resval.rlong);
            } else {
                filer->writeDouble(item->resval.rreal);
            }
        }
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    Adesk::Int32 apps = 0;
    if (filer->readInt32(&apps) != Acad::eOk) {
        return filer->filerStatus();
    }
    if (apps < 0) {
        filer->setFilerStatus(Acad::eDwgObjectImproperlyRead);
        return filer->filerStatus();
    }
    // Old data goes only after the count was read and found not negative, so a record that fails
    // right there leaves it as it was.
    clearXData();
    for (Adesk::Int32 a = 0; a < apps; ++a) {
        AcString name;
        Adesk::Int32 count = 0;
        if (filer->readString(name) != Acad::eOk || filer->readInt32(&count) != Acad::eOk) {
            return filer->filerStatus();
        }
        XDataApp app{name.str(), nullptr};
        resbuf** tail = &app.items;
        for (Adesk::Int32 i = 0; i < count; ++i) {
            Adesk::Int16 code = 0;
            if (filer->readInt16(&code) != Acad::eOk) {
                break;
            }
            // Linked into the chain before its value is read, so an item cut short by a read error
            // is still released with the rest.
            auto* item = new resbuf;
            item->restype = code;
            *tail = item;
            tail = &item->rbnext;
            if (dbGroupIsText(code)) {
                ACHAR* text = nullptr;
                filer->readString(&text);
                item->resval.rstring = text;
            } else if (dbGroupIsBinary(code)) {
                Adesk::Int32 length = 0;
                filer->readInt32(&length);
                // The bound of 32767 keeps the length within clen, which is a short.
                length = length > 0 && length < 32768 ? length : 0;
                item->resval.rbinary.clen = static_cast<short>(length);
                item->resval.rbinary.buf = static_cast<char*>(std::malloc(length > 0 ? length : 1));
                filer->readBytes(item->resval.rbinary.buf, length);
            } else if (dbGroupIsPoint(code)) {
                AcGePoint3d p;
                filer->readPoint3d(&p);
                item->resval.rpoint[0] = p.x;
                item->resval.rpoint[1] = p.y;
                item->resval.rpoint[2] = p.z;
            } else if (code == AcDb::kDxfXdInteger16) {
                filer->readInt16(&item->resval.rint);
            } else if (code == AcDb::kDxfXdInteger32) {
                filer->readInt32(&item->resval.rlong);
            } else {
                filer->readDouble(&item->resval.rreal);
            }
            if (filer->filerStatus() != Acad::eOk) {
                break;
            }
        }
        // Stored even when reading broke off, so that m_xdata owns the chain and clearXData can
        // free it; the error is returned just after.
        m_xdata.push_back(app);
        if (filer->filerStatus() != Acad::eOk) {
            return filer->filerStatus();
        }
    }
    return filer->filerStatus();
}

// In DXF the object's part (handle, owner, extended data) is written around the record by
// the drawing writer, so the fields functions of the object itself carry nothing.
Acad::ErrorStatus AcDbObject::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::dxfInFields(AcDbDxfFiler* filer) {
    assertWriteEnabled();
    return filer->filerStatus();
}

// --- status texts ---------------------------------------------------------------------------

const wchar_t* acadErrorStatusText(Acad::ErrorStatus status) {
    // Each QV_STATUS line becomes a case returning the enumerator's own name as a wide literal, so
    // eOk gives L"eOk" and the caller frees nothing. A status not listed here falls through to the
    // text at the end.
    switch (status) {
        // clang-format off
#define QV_STATUS(name)                                                                            \
    case Acad::name:                                                                               \
        return QV_RX_WIDEN(#name);
        QV_STATUS(eOk)
        QV_STATUS(eNotImplementedYet)
        QV_STATUS(eNotApplicable)
        QV_STATUS(eInvalidInput)
        QV_STATUS(eOutOfMemory)
        QV_STATUS(eBufferTooSmall)
        QV_STATUS(eInvalidOpenState)
        QV_STATUS(eKeyNotFound)
        QV_STATUS(eDuplicateKey)
        QV_STATUS(eInvalidIndex)
        QV_STATUS(eNullObjectId)
        QV_STATUS(eNullObjectPointer)
        QV_STATUS(eNullEntityPointer)
        QV_STATUS(eNullHandle)
        QV_STATUS(eNotInDatabase)
        QV_STATUS(eAlreadyInDb)
        QV_STATUS(eWrongDatabase)
        QV_STATUS(eNotThatKindOfClass)
        QV_STATUS(eWrongObjectType)
        QV_STATUS(eWasErased)
        QV_STATUS(eWasNotErased)
        QV_STATUS(eWasOpenForRead)
        QV_STATUS(eWasOpenForWrite)
        QV_STATUS(eWasOpenForNotify)
        QV_STATUS(eWasNotOpenForWrite)
        QV_STATUS(eNotOpenForRead)
        QV_STATUS(eNotOpenForWrite)
        QV_STATUS(eAtMaxReaders)
        QV_STATUS(eWasNotifying)
        QV_STATUS(eDuplicateRecordName)
        QV_STATUS(eInvalidSymbolTableName)
        QV_STATUS(eBadDwgHeader)
        QV_STATUS(eEndOfObject)
        QV_STATUS(eEndOfFile)
        QV_STATUS(eFileNotFound)
        QV_STATUS(eFilerError)
        QV_STATUS(eInvalidFiler)
        QV_STATUS(eDwgObjectImproperlyRead)
        QV_STATUS(eBadDxfSequence)
        QV_STATUS(eWrongFieldType)
        QV_STATUS(eRegappIdNotFound)
        QV_STATUS(eXdataSizeExceeded)
        QV_STATUS(eBadXdataApplication)
        QV_STATUS(eFileAccessErr)
        QV_STATUS(eFileSharingViolation)
        QV_STATUS(eNotAnEntity)
        QV_STATUS(eOnLockedLayer)
        QV_STATUS(eAppNotLoaded)
        QV_STATUS(eGeneralModelingFailure)
        QV_STATUS(eNoDocument)
        QV_STATUS(eDocumentBusy)
        QV_STATUS(eCommandWasInProgress)
        QV_STATUS(eCannotScaleNonUniformly)
        QV_STATUS(eMakeMeProxy)
#undef QV_STATUS
        // clang-format on
    }
    return L"unknown status";
}
