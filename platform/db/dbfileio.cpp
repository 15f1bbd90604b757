// The parts of the drawing files that do not depend on the format: messages, the atomic
// writer with its fault seam, object factories, and the database's file functions.
#include "db/dbdrawingfile.h"
#include "db/dbfileformat.h"
#include "db/dbproxy.h"
#include "db/dbsymtb.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// One set for the whole process, without a lock. The writer's thread stays away from it: it leaves
// an error number behind, which commit turns into a message on the caller's thread.
struct FileMessages {
    std::wstring message;
    std::wstring notes;
};
FileMessages& fileMessages() {
    static FileMessages messages;
    return messages;
}

// A negative value switches the fault off. DbFileWriter copies the value in open, so a later
// change does not touch a file already being written.
long long& writeFault() {
    static long long failAfter = -1;
    return failAfter;
}

// Built on the first call, so a registration made while static objects are still being set up
// finds the map ready.
std::map<std::wstring, AcDbObjectFactory>& factories() {
    static std::map<std::wstring, AcDbObjectFactory> table;
    return table;
}

// Takes the number rather than reading errno, which later calls may overwrite; callers save it
// right after the failing call.
std::wstring errnoText(int error) {
    std::wstring text;
    dbFromUtf8(std::strerror(error), text);
    return text;
}

} // namespace

QV_DB_OBJECT_FACTORY(AcDbBlockTable)
QV_DB_OBJECT_FACTORY(AcDbLayerTable)
QV_DB_OBJECT_FACTORY(AcDbLinetypeTable)
QV_DB_OBJECT_FACTORY(AcDbTextStyleTable)
QV_DB_OBJECT_FACTORY(AcDbRegAppTable)
QV_DB_OBJECT_FACTORY(AcDbBlockTableRecord)
QV_DB_OBJECT_FACTORY(AcDbLayerTableRecord)
QV_DB_OBJECT_FACTORY(AcDbLinetypeTableRecord)
QV_DB_OBJECT_FACTORY(AcDbTextStyleTableRecord)
QV_DB_OBJECT_FACTORY(AcDbRegAppTableRecord)
QV_DB_OBJECT_FACTORY(AcDbProxyObject)
QV_DB_OBJECT_FACTORY(AcDbProxyEntity)

const ACHAR* acdbDrawingFileMessage() {
    // The pointer leads into the shared string and holds only until the next dbFileFailure or
    // dbFileSuccess changes it. The same goes for the notes.
    return fileMessages().message.c_str();
}
const ACHAR* acdbDrawingFileNotes() {
    return fileMessages().notes.c_str();
}
Acad::ErrorStatus acdbDrawingFileFailure(Acad::ErrorStatus status, const std::wstring& message) {
    return dbFileFailure(status, message);
}
void acdbSetDrawingWriteFault(long long failAfterBytes) {
    writeFault() = failAfterBytes;
}

// A second registration under the same name replaces the first; a null name or factory is ignored.
void acdbRegisterObjectFactory(const ACHAR* className, AcDbObjectFactory factory) {
    if (className != nullptr && factory != nullptr) {
        factories()[className] = factory;
    }
}

AcDbObject* acdbCreateObjectOf(const AcRxClass* cls) {
    return dbNewObjectOfClass(cls);
}

// The map is keyed by class name, so a DXF name takes a walk over the entries. If two classes
// share a DXF name, the one whose class name sorts first wins. Names without a runtime class are
// passed over.
AcRxClass* dbRegisteredClassOfDxfName(const ACHAR* dxfName) {
    for (const auto& [name, factory] : factories()) {
        AcRxClass* cls = acrxClassNamed(name.c_str());
        if (cls != nullptr && dbNamesEqual(cls->dxfName(), dxfName)) {
            return cls;
        }
    }
    return nullptr;
}

// Looks for this very class: a base class's factory is not tried, and null comes back when none is
// registered.
AcDbObject* dbRegisteredObjectOf(const AcRxClass* cls) {
    if (cls == nullptr) {
        return nullptr;
    }
    auto found = factories().find(cls->name());
    return found == factories().end() ? nullptr : found->second();
}

// Goes by the constructor in the runtime class, not by the factory table, so having a factory does
// not make a class custom.
bool acdbIsCustomClass(const AcRxClass* cls) {
    return cls != nullptr && cls->constructor() != nullptr;
}

// --- text -----------------------------------------------------------------------------------

std::string dbToUtf8(std::wstring_view text) {
    std::string out;
    dbAppendUtf8(out, text);
    return out;
}

// Grows the string to the worst case, encodes in place and cuts off the rest. Three characters of
// 1, 2 and 3 bytes get room for 12 and keep 6.
void dbAppendUtf8(std::string& out, std::wstring_view text) {
    size_t at = out.size();
    out.resize(at + dbUtf8Room(text));
    out.resize(at + dbEncodeUtf8(out.data() + at, text));
}

// Each wchar_t is taken as a whole code point, as it is 32 bits wide on Linux; surrogate pairs are
// not joined. U+20AC falls in the three-byte range and becomes E2 82 AC. No branch writes more
// than 4 bytes, which is what dbUtf8Room counts on.
size_t dbEncodeUtf8(char* out, std::wstring_view text) {
    char* p = out;
    for (wchar_t wc : text) {
        auto c = static_cast<char32_t>(wc);
        if (c < 0x80) {
            *p++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *p++ = static_cast<char>(0xC0 | (c >> 6));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (c >> 12));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | ((c >> 18) & 0x07));
            *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return static_cast<size_t>(p - out);
}

DbByteBuffer::~DbByteBuffer() {
    // The block comes from realloc, so it has to go back through free, not delete.
    std::free(m_data);
}

void DbByteBuffer::grow(size_t capacity) {
    // At least doubling keeps the number of moves small when many short pieces are appended. From
    // a capacity of 100, a need of 130 gives 200 and a need of 500 gives 500. The test against
    // SIZE_MAX / 2 keeps the doubling from wrapping round.
    size_t doubled = m_capacity > SIZE_MAX / 2 ? SIZE_MAX : 2 * m_capacity;
    capacity = std::max(capacity, doubled);
    // A large block grows in place where the system can move its pages.
    void* grown = std::realloc(m_data, capacity);
    // A failed realloc leaves the old block alone, and m_data still points to it, so the buffer
    // keeps its bytes and the destructor can free them.
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    m_data = static_cast<char*>(grown);
    m_capacity = capacity;
}

// When the answer is false, text holds what was decoded before the bad byte, so callers must not
// take it for the whole.
bool dbFromUtf8(std::string_view bytes, std::wstring& text) {
    // Plain ASCII, the usual case, goes straight across.
    size_t ascii = 0;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) {
        ++ascii;
    }
    text.resize(ascii);
    for (size_t i = 0; i < ascii; ++i) {
        text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    }
    if (ascii == bytes.size()) {
        return true;
    }
    // The byte count is an upper bound, as every character takes at least one byte.
    text.reserve(bytes.size());
    for (size_t i = ascii; i < bytes.size();) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            text += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        // The lead byte's high bits tell how many bytes follow. A stray continuation byte, or one
        // from F8 up, fits no pattern and gives -1.
        int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        // The last byte of the sequence, at i + extra, must lie inside. A three-byte character at
        // index 4 needs index 6, so 6 bytes are too few and 7 are enough.
        if (extra < 0 || i + static_cast<size_t>(extra) >= bytes.size()) {
            return false;
        }
        // The mask keeps the lead byte's payload: 1F, 0F or 07 for one, two or three bytes to
        // follow. E2 82 AC starts with 2, grows to 82 and ends as 20AC, each step adding six bits.
        char32_t c = b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            c = (c << 6) | (next & 0x3F);
        }
        text += static_cast<wchar_t>(c);
        i += extra + 1;
    }
    return true;
}

// --- messages -------------------------------------------------------------------------------

Acad::ErrorStatus dbFileFailure(Acad::ErrorStatus status, const std::wstring& message) {
    // Failure and success each clear the other's text, so message and notes do not come from
    // different operations.
    fileMessages().message = message;
    fileMessages().notes.clear();
    return status;
}

void dbFileSuccess(const std::wstring& notes) {
    fileMessages().message.clear();
    fileMessages().notes = notes;
}

// --- files ----------------------------------------------------------------------------------

Acad::ErrorStatus dbReadWholeFile(const std::wstring& path, DbByteBuffer& bytes) {
    namespace fs = std::filesystem;
    std::string narrow = dbToUtf8(path);
    std::FILE* file = std::fopen(narrow.c_str(), "rb");
    if (file == nullptr) {
        int error = errno;
        if (error == ENOENT) {
            return dbFileFailure(Acad::eFileNotFound, path + L": no such file");
        }
        return dbFileFailure(Acad::eFileAccessErr,
                             path + L": cannot open it (" + errnoText(error) + L")");
    }
    std::error_code code;
    // On Linux a folder can be opened for reading and fails only at the first read, so it is
    // caught here with a clearer message.
    if (fs::is_directory(fs::path(narrow), code)) {
        std::fclose(file);
        return dbFileFailure(Acad::eFileAccessErr, path + L": is a folder, not a drawing file");
    }
    // Read in one piece at the size the file has, and in chunks past it (a file that grows).
    struct stat info {};
    size_t expected = ::fstat(::fileno(file), &info) == 0 && info.st_size > 0
                          ? static_cast<size_t>(info.st_size)
                          : 0;
    // Drops the buffer's old content but keeps its memory.
    bytes.truncate(0);
    size_t got = expected > 0 ? std::fread(bytes.room(expected), 1, expected, file) : 0;
    bytes.truncate(got);
    char buffer[1 << 16];
    // Runs only if the first read got all it expected; a short read means the end of the file or
    // an error. Setting expected to got after each chunk keeps the loop going until a read returns
    // 0. A file without a known size starts with 0 == 0 and is read entirely here.
    while (got == expected && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, got);
        expected = got;
    }
    bool failed = std::ferror(file) != 0;
    int error = errno;
    std::fclose(file);
    if (failed) {
        return dbFileFailure(Acad::eFileAccessErr,
                             path + L": reading it failed (" + errnoText(error) + L")");
    }
    return Acad::eOk;
}

DbFileBytes::~DbFileBytes() {
    // Views handed out by view() end with the mapping, so this object has to outlive whatever
    // reads them.
    if (m_mapped != nullptr) {
        ::munmap(const_cast<char*>(m_mapped), m_mappedSize);
    }
}

Acad::ErrorStatus DbFileBytes::read(const std::wstring& path) {
    std::string narrow = dbToUtf8(path);
    int fd = ::open(narrow.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // Empty files are left out because mmap refuses a length of 0.
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        auto size = static_cast<size_t>(info.st_size);
        // All its pages at once, so reading them takes no fault each.
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        // A mapping stays valid after its descriptor is closed, so only the address and size are
        // kept.
        if (mapped != MAP_FAILED) {
            ::close(fd);
            m_mapped = static_cast<const char*>(mapped);
            m_mappedSize = size;
            return Acad::eOk;
        }
    }
    if (fd >= 0) {
        ::close(fd);
    }
    // What cannot be mapped (a folder, an empty or special file) is read the usual way, which
    // also tells what is wrong with it.
    return dbReadWholeFile(path, m_buffer);
}

DbFileWriter::DbFileWriter(const std::wstring& path) : m_path(path) {}

DbFileWriter::~DbFileWriter() {
    if (m_thread.joinable()) {
        // Given up (the caller failed before its commit): the pieces left need no writing.
        std::lock_guard<std::mutex> lock(m_mutex);
        // An error makes writeLoop take the remaining pieces off the queue without writing them.
        // After a commit the thread has been joined already and this block is skipped.
        if (m_error == 0) {
            m_error = ECANCELED;
        }
    }
    // The lock above has ended with its block, as it must: stopThread takes the same mutex. The
    // thread has to be gone before the descriptor is closed, or it could still write to it.
    stopThread();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    // The name is set once mkstemp has made the file. After a commit the file is the target
    // itself, so there is nothing to remove.
    if (!m_temporary.empty() && !m_committed) {
        ::unlink(m_temporary.c_str());
    }
}

Acad::ErrorStatus DbFileWriter::open() {
    namespace fs = std::filesystem;
    fs::path target(dbToUtf8(m_path));
    fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    m_target = target.string();
    m_folder = folder.string();
    // The new file is made in the target's own folder because rename replaces a file in one step
    // only within a file system. For plans/a.dwg the pattern is plans/.a.dwg.XXXXXX.
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp writes the chosen name over the X's, so it needs a writable copy with its closing
    // zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_fd = ::mkstemp(name.data());
    if (m_fd < 0) {
        int error = errno;
        return dbFileFailure(Acad::eFileAccessErr,
                             m_path + L": cannot write in its folder (" + errnoText(error) + L")");
    }
    m_temporary = name.data();
    // Keep the old file's permissions; a new file gets the usual ones.
    struct stat old {};
    ::fchmod(m_fd, ::stat(m_target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    m_faultAfter = writeFault();
    return Acad::eOk;
}

bool DbFileWriter::send(DbByteBuffer& bytes) {
    if (m_fd < 0) {
        return false;
    }
    // The thread starts with the first piece, so a file written by commit alone does without one.
    if (!m_thread.joinable() && !m_inline) {
        try {
            m_thread = std::thread([this] { writeLoop(); });
        } catch (const std::system_error&) {
            m_inline = true;
        }
    }
    if (m_inline) {
        if (m_error == 0) {
            m_error = writeOut(bytes.view());
        }
        bytes.truncate(0);
        return m_error == 0;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    // Errors arrive late: a piece accepted now may fail while the caller makes the next one, and
    // that shows in a later send or in commit.
    if (m_error != 0) {
        bytes.truncate(0);
        return false;
    }
    // The piece is queued as it is; the caller goes on in a buffer that was written already.
    std::unique_ptr<DbByteBuffer> piece;
    if (m_spare.empty()) {
        piece = std::make_unique<DbByteBuffer>();
    } else {
        piece = std::move(m_spare.back());
        m_spare.pop_back();
    }
    // Swaps the pointers, not the bytes, and the caller goes on with the memory of the spare
    // buffer.
    piece->swap(bytes);
    bytes.truncate(0);
    m_queue.push_back(std::move(piece));
    // Unlocked first, so the woken thread does not run straight into a held mutex.
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void DbFileWriter::writeLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_stop; });
        // Tests the queue rather than m_stop, so pieces still queued when the stop comes are dealt
        // with before the thread ends.
        if (m_queue.empty()) {
            return;
        }
        std::unique_ptr<DbByteBuffer> piece = std::move(m_queue.front());
        m_queue.pop_front();
        // After an error the pieces are still taken and recycled, but nothing more is written,
        // which would leave a gap in the file.
        bool failed = m_error != 0;
        // Writing happens without the lock so that send can queue pieces meanwhile. m_written
        // needs no lock, as it belongs to this thread until stopThread has joined it.
        lock.unlock();
        unsigned long long at = m_written;
        int error = failed ? 0 : writeOut(piece->view());
        if (!failed && error == 0) {
            // The disk starts on the piece now rather than at the flush.
            ::sync_file_range(m_fd, static_cast<off_t>(at), static_cast<off_t>(piece->size()),
                              SYNC_FILE_RANGE_WRITE);
        }
        lock.lock();
        // Keeps the first error, including the cancellation the destructor may have set during the
        // write.
        if (error != 0 && m_error == 0) {
            m_error = error;
        }
        piece->truncate(0);
        m_spare.push_back(std::move(piece));
        m_changed.notify_all();
    }
}

int DbFileWriter::writeOut(std::string_view bytes) {
    size_t limit = bytes.size();
    bool faulted = false;
    // With the fault at 100 bytes and 80 written, a piece of 50 is cut to 20 and reported as a
    // full disk. A piece of 20 ends exactly at 100 and still passes.
    if (m_faultAfter >= 0 && m_written + limit > static_cast<unsigned long long>(m_faultAfter)) {
        limit =
            m_written >= static_cast<unsigned long long>(m_faultAfter)
                ? 0
                : static_cast<size_t>(static_cast<unsigned long long>(m_faultAfter) - m_written);
        faulted = true;
    }
    size_t done = 0;
    while (done < limit) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped; an
        // interruption by a signal is simply tried again.
        ssize_t wrote = ::write(m_fd, bytes.data() + done, limit - done);
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        done += static_cast<size_t>(wrote);
    }
    m_written += done;
    return faulted ? ENOSPC : 0;
}

void DbFileWriter::stopThread() {
    if (!m_thread.joinable()) {
        return;
    }
    {
        // Set under the mutex, since otherwise the thread could test its condition, miss the
        // change and then sleep through the notification. After the join, m_error and m_written
        // can be read without a lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

Acad::ErrorStatus DbFileWriter::failure(int error) {
    if (m_fd >= 0) {
        ::close(m_fd);
        // Marks the descriptor as closed, so the destructor does not close it again and another
        // commit fails at once.
        m_fd = -1;
    }
    ::unlink(m_temporary.c_str());
    return dbFileFailure(Acad::eFileAccessErr, m_path + L": writing it failed (" +
                                                   errnoText(error) +
                                                   L"); the file on disk is unchanged");
}

Acad::ErrorStatus DbFileWriter::commit(std::string_view last) {
    if (m_fd < 0) {
        return dbFileFailure(Acad::eFileAccessErr,
                             m_path + L": writing it failed; the file on disk is unchanged");
    }
    // The queue has to be written out before the last bytes are added, or they would land in the
    // middle of the file.
    stopThread();
    int error = m_error;
    if (error == 0) {
        error = writeOut(last);
    }
    // The content must be on the disk before the rename; otherwise a crash could leave path naming
    // a file whose bytes never arrived.
    if (error == 0 && ::fsync(m_fd) != 0) {
        error = errno;
    }
    if (error != 0) {
        return failure(error);
    }
    int fd = m_fd;
    // Cleared before the close, because Linux frees the descriptor even when close reports an
    // error, and closing it twice could hit another file.
    m_fd = -1;
    if (::close(fd) != 0) {
        error = errno;
    }
    // The switch is a single step: whoever opens path gets the old file or the complete new one.
    if (error == 0 && ::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        return failure(error);
    }
    m_committed = true;
    // The rename itself reaches the disk with the folder.
    int dirFd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    dbFileSuccess();
    return Acad::eOk;
}

Acad::ErrorStatus dbWriteFileAtomically(const std::wstring& path, std::string_view bytes) {
    // No piece is sent, so all the bytes go out in commit on the caller's thread.
    DbFileWriter file(path);
    Acad::ErrorStatus es = file.open();
    return es != Acad::eOk ? es : file.commit(bytes);
}

// --- the database's side --------------------------------------------------------------------

AcDbObjectId DbInternals::addWithHandle(AcDbDatabase* database, AcDbObject* object,
                                        AcDbHandle handle, AcDbObjectId owner) {
    // A file's handles come in order, so most are above every handle held: no search.
    const DbStubTable& stubs = *database->m_stubs;
    bool taken = handle.value() <= stubs.highestHandle() && stubs.find(handle.value()) != nullptr;
    if (handle.isNull() || taken) {
        return add(database, object, owner);
    }
    // The wanted handle is lent to add as the next one, then the counter is set past both. With
    // the counter at 50, handle 20 leaves it at 50 and handle 80 moves it to 81, so a later object
    // cannot get a handle already used.
    AcDbHandle saved = database->m_nextHandle;
    database->m_nextHandle = handle;
    AcDbObjectId id = add(database, object, owner);
    database->m_nextHandle =
        saved.value() > handle.value() ? saved : AcDbHandle(handle.value() + 1);
    return id;
}

// Swaps the object behind an id while the stub stays, so ids held elsewhere now lead to the
// replacement. The id must have a stub with an object, as neither is tested. The old object is
// deleted, and plain pointers to it are dead afterwards.
void DbInternals::replaceObject(AcDbObjectId id, AcDbObject* replacement) {
    AcDbStub* stub = id.stub();
    AcDbObject* old = stub->object;
    replacement->m_stub = stub;
    replacement->m_ownerId = old->m_ownerId;
    replacement->m_defaultsDatabase = stub->database;
    // Cut off before the delete, so the old object's destructor cannot reach the stub that now
    // serves the replacement.
    old->m_stub = nullptr;
    stub->object = replacement;
    stub->erased = replacement->isErased();
    delete old;
}

void DbInternals::clearDatabase(AcDbDatabase* database) {
    for (const auto& [handle, stub] : *database->m_stubs) {
        AcDbObject* object = stub->object;
        // Emptied first, so a lookup made while the object is being destroyed does not find it
        // half gone.
        stub->object = nullptr;
        delete object;
    }
    database->m_stubs->clear();
    database->m_undoLog.clear(); // it names objects that are gone
    // Has to come before setHeader, which raises the next handle but does not lower it.
    database->m_nextHandle = AcDbHandle(1);
    setHeader(database, DbHeader());
}

void DbInternals::setFileName(AcDbDatabase* database, const std::wstring& fileName) {
    database->m_fileName = fileName;
}

// Copies the settings out as setHeader puts them in; a setting added to one has to be added to the
// other, or it is lost between saving and reading.
DbHeader DbInternals::header(const AcDbDatabase* db) {
    DbHeader h;
    h.blockTable = db->m_blockTableId;
    h.layerTable = db->m_layerTableId;
    h.textStyleTable = db->m_textStyleTableId;
    h.linetypeTable = db->m_linetypeTableId;
    h.regAppTable = db->m_regAppTableId;
    h.modelSpace = db->m_modelSpaceId;
    h.paperSpace = db->m_paperSpaceId;
    h.clayer = db->m_clayer;
    h.layerZero = db->m_layerZero;
    h.celtype = db->m_celtype;
    h.byLayer = db->m_byLayerLinetype;
    h.byBlock = db->m_byBlockLinetype;
    h.continuous = db->m_continuousLinetype;
    h.textstyle = db->m_textstyle;
    h.dimscale = db->m_dimscale;
    h.ucsOrigin = db->m_ucsOrigin;
    h.ucsXAxis = db->m_ucsXAxis;
    h.ucsYAxis = db->m_ucsYAxis;
    h.viewCenter = db->m_viewCenter;
    h.viewSize = db->m_viewSize;
    h.handseed = db->m_nextHandle;
    return h;
}

void DbInternals::setHeader(AcDbDatabase* db, const DbHeader& h) {
    db->m_blockTableId = h.blockTable;
    db->m_layerTableId = h.layerTable;
    db->m_textStyleTableId = h.textStyleTable;
    db->m_linetypeTableId = h.linetypeTable;
    db->m_regAppTableId = h.regAppTable;
    db->m_modelSpaceId = h.modelSpace;
    db->m_paperSpaceId = h.paperSpace;
    db->m_clayer = h.clayer;
    db->m_layerZero = h.layerZero;
    db->m_celtype = h.celtype;
    db->m_byLayerLinetype = h.byLayer;
    db->m_byBlockLinetype = h.byBlock;
    db->m_continuousLinetype = h.continuous;
    db->m_textstyle = h.textstyle;
    // A negative scale falls back to 1, as does NaN, which fails the comparison; 0 is kept. The
    // view size below must be above 0, or it becomes 10.
    db->m_dimscale = h.dimscale >= 0.0 ? h.dimscale : 1.0;
    db->m_ucsOrigin = h.ucsOrigin;
    db->m_ucsXAxis = h.ucsXAxis;
    db->m_ucsYAxis = h.ucsYAxis;
    db->m_viewCenter = h.viewCenter;
    db->m_viewSize = h.viewSize > 0.0 ? h.viewSize : 10.0;
    // The handle counter only goes up. With objects read up to 80 and the counter at 81, a stored
    // seed of 50 is ignored, as it would hand out used handles again.
    if (h.handseed.value() > db->m_nextHandle.value()) {
        db->m_nextHandle = h.handseed;
    }
}

namespace {

// Reads with the format's reader into the emptied database; a failure empties it again.
// A drawing read from DXF is imported: it has no drawing file of its own until it is saved.
template <typename Reader>
Acad::ErrorStatus readInto(AcDbDatabase* db, const ACHAR* fileName, Reader reader,
                           bool fileIsItsOwn) {
    if (fileName == nullptr || *fileName == 0) {
        return dbFileFailure(Acad::eInvalidInput, L"no file name given");
    }
    std::wstring path = fileName;
    DbFileBytes bytes;
    // The bytes are fetched before the database is cleared, so a missing or unreadable file leaves
    // the open drawing alone.
    Acad::ErrorStatus es = bytes.read(path);
    if (es != Acad::eOk) {
        return es;
    }
    // Remembered here and set again below, whether the reader succeeds or fails.
    AcDbDatabase* working = acdbHostApplicationServices()->workingDatabase();
    // What a reader builds is the drawing as it was saved, not a change to undo.
    db->disableUndoRecording(true);
    DbInternals::clearDatabase(db);
    es = reader(db, path, bytes.view());
    if (es != Acad::eOk) {
        DbInternals::clearDatabase(db);
    } else {
        // With an empty name save() refuses until saveAs has given the drawing a file.
        DbInternals::setFileName(db, fileIsItsOwn ? path : std::wstring());
        db->disableUndoRecording(false);
    }
    acdbHostApplicationServices()->setWorkingDatabase(working);
    return es;
}

} // namespace

Acad::ErrorStatus AcDbDatabase::readDwgFile(const ACHAR* fileName, int, bool, const wchar_t*) {
    return readInto(this, fileName, dbReadNativeDrawing, true);
}

Acad::ErrorStatus AcDbDatabase::readDxfFile(const ACHAR* fileName) {
    return readInto(this, fileName, dbReadDxfDrawing, false);
}

Acad::ErrorStatus AcDbDatabase::saveAs(const ACHAR* fileName) {
    if (fileName == nullptr || *fileName == 0) {
        return dbFileFailure(Acad::eInvalidInput, L"no file name given");
    }
    // The new file is made before the drawing is encoded, so a folder that cannot be written to
    // shows at once.
    DbFileWriter file(fileName);
    Acad::ErrorStatus es = file.open();
    if (es != Acad::eOk) {
        return es;
    }
    DbByteBuffer bytes;
    if (!dbWriteNativeDrawing(this, bytes, file)) {
        bytes.truncate(0); // the writing failed: commit tells how
    }
    es = file.commit(bytes.view());
    if (es == Acad::eOk) {
        // The name changes only after a successful commit, so a failed save under a new name
        // leaves save() on the old file. save() passes this string's own buffer, which the
        // assignment copes with.
        m_fileName = fileName;
    }
    return es;
}

Acad::ErrorStatus AcDbDatabase::save() {
    if (m_fileName.empty()) {
        return dbFileFailure(Acad::eInvalidInput, L"the drawing has no file yet (save it as one)");
    }
    return saveAs(m_fileName.c_str());
}

Acad::ErrorStatus AcDbDatabase::dxfOut(const ACHAR* fileName, int precision, bool) {
    if (fileName == nullptr || *fileName == 0) {
        return dbFileFailure(Acad::eInvalidInput, L"no file name given");
    }
    // The whole text is made in memory before the file is touched. m_fileName stays as it is, so
    // an export does not change where save() writes.
    return dbWriteFileAtomically(fileName, dbWriteDxfDrawing(this, precision));
}
