// The drawing files' private side: what the native and the DXF reader and writer share.
// Not for modules.
#pragma once

#include "db/dbinternal.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// CRC-32C (the Castagnoli polynomial), the checksum of every block of the native file.
Adesk::UInt32 dbCrc32(const char* data, size_t size);

// The bytes of a drawing file being written or read: grown without the zero fill of a
// string, so each byte is written once.
class DbByteBuffer {
public:
    DbByteBuffer() = default;
    ~DbByteBuffer();
    DbByteBuffer(const DbByteBuffer&) = delete;
    DbByteBuffer& operator=(const DbByteBuffer&) = delete;

    // Room for n more bytes at the end (not initialised); where they start.
    char* room(size_t n) {
        if (m_capacity - m_size < n) {
            grow(m_size + n);
        }
        char* at = m_data + m_size;
        m_size += n;
        return at;
    }
    void append(const void* bytes, size_t n) {
        if (n > 0) {
            std::memcpy(room(n), bytes, n);
        }
    }
    template <typename T> void put(T value) { std::memcpy(room(sizeof(T)), &value, sizeof(T)); }
    // Forgets the bytes past size.
    void truncate(size_t size) { m_size = size < m_size ? size : m_size; }
    void reserve(size_t capacity) {
        if (capacity > m_capacity) {
            grow(capacity);
        }
    }
    size_t size() const { return m_size; }
    char* data() { return m_data; }
    void swap(DbByteBuffer& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }
    std::string_view view() const { return {m_data, m_size}; }

private:
    void grow(size_t capacity); // throws std::bad_alloc

    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// Asks for an object's first bytes some turns ahead of its filing: the objects of a large
// drawing are long out of the processor's cache by the time a file is written or read.
constexpr size_t kDbPrefetchAhead = 4;
inline void dbPrefetch(const void* object, int lines) {
    const char* at = static_cast<const char*>(object);
    for (int line = 0; line < lines; ++line) {
        __builtin_prefetch(at + 64 * line);
    }
}

std::string dbToUtf8(std::wstring_view text);
void dbAppendUtf8(std::string& out, std::wstring_view text);
// The most bytes dbEncodeUtf8 writes for the text.
inline size_t dbUtf8Room(std::wstring_view text) {
    return 4 * text.size();
}
// Writes the text as UTF-8 at out (which has dbUtf8Room bytes); the number of bytes written.
size_t dbEncodeUtf8(char* out, std::wstring_view text);
// False for bytes that are not UTF-8.
bool dbFromUtf8(std::string_view bytes, std::wstring& text);

// Sets the message of the last failure (and answers the status), or clears it.
Acad::ErrorStatus dbFileFailure(Acad::ErrorStatus status, const std::wstring& message);
void dbFileSuccess(const std::wstring& notes = std::wstring());

// Reads the whole file; eFileNotFound or eFileAccessErr with the message set.
Acad::ErrorStatus dbReadWholeFile(const std::wstring& path, DbByteBuffer& bytes);

// The bytes of a whole file being read: a plain file is mapped (its bytes are not copied),
// anything else is read into a buffer.
class DbFileBytes {
public:
    DbFileBytes() = default;
    ~DbFileBytes();
    DbFileBytes(const DbFileBytes&) = delete;
    DbFileBytes& operator=(const DbFileBytes&) = delete;

    // eFileNotFound or eFileAccessErr with the message set, as dbReadWholeFile.
    Acad::ErrorStatus read(const std::wstring& path);
    std::string_view view() const {
        return m_mapped != nullptr ? std::string_view(m_mapped, m_mappedSize) : m_buffer.view();
    }

private:
    const char* m_mapped = nullptr;
    size_t m_mappedSize = 0;
    DbByteBuffer m_buffer;
};
// Writes the bytes to a new file beside path, flushes it to the disk and renames it over
// path; on any failure the new file is removed and path is left as it was.
Acad::ErrorStatus dbWriteFileAtomically(const std::wstring& path, std::string_view bytes);

// A file being saved in pieces: the bytes go to a new file beside path, written out by a
// thread of its own while the caller makes the next pieces (and the disk is set to work on
// each piece at once); commit flushes the new file to the disk and renames it over path. A
// new file that is not committed, or whose writing failed, is removed, and path is left as
// it was. Where no thread can be started, each piece is written as it is sent.
class DbFileWriter {
public:
    explicit DbFileWriter(const std::wstring& path);
    ~DbFileWriter();
    DbFileWriter(const DbFileWriter&) = delete;
    DbFileWriter& operator=(const DbFileWriter&) = delete;

    // Makes the new file; eFileAccessErr with the message set.
    Acad::ErrorStatus open();
    // Takes the buffer's bytes to be written and leaves it empty (with room for as many).
    // False once a write has failed: what follows need not be made.
    bool send(DbByteBuffer& bytes);
    // Writes the last bytes, flushes the new file to the disk and renames it over path; on a
    // failure of this or an earlier write, eFileAccessErr with the message set.
    Acad::ErrorStatus commit(std::string_view last);

private:
    void writeLoop();
    // Writes at the end of the new file (honouring the fault seam); 0 or the error number.
    int writeOut(std::string_view bytes);
    void stopThread();
    Acad::ErrorStatus failure(int error);

    std::wstring m_path;
    std::string m_target, m_folder, m_temporary;
    int m_fd = -1;
    long long m_faultAfter = -1; // the fault seam as it was at open
    unsigned long long m_written = 0;
    bool m_committed = false;
    bool m_inline = false; // the pieces are written by the caller's thread

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<DbByteBuffer>> m_queue;  // handed over, to be written in turn
    std::vector<std::unique_ptr<DbByteBuffer>> m_spare; // written, to be filled again
    bool m_stop = false;                                // once the queue is written
    int m_error = 0;                                    // of the first failed write
};

// The formats. The readers fill an empty database (no default drawing) and answer a failure
// with the message set; the caller empties the database again on failure.
// The native writer sends its bytes to the file in pieces of about kDbFilePiece, each ending
// with a record; what is left in out at the end is the file's last piece. False when the
// file refused a piece (its writing failed).
constexpr size_t kDbFilePiece = 1 << 20;
bool dbWriteNativeDrawing(const AcDbDatabase* database, DbByteBuffer& out, DbFileWriter& file);
Acad::ErrorStatus dbReadNativeDrawing(AcDbDatabase* database, const std::wstring& path,
                                      std::string_view bytes);
std::string dbWriteDxfDrawing(const AcDbDatabase* database, int precision);
Acad::ErrorStatus dbReadDxfDrawing(AcDbDatabase* database, const std::wstring& path,
                                   std::string_view text);
