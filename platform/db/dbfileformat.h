// The drawing files' private side: what the native and the DXF reader and writer share.
// Not for modules.
#pragma once

#include "db/dbinternal.h"

#include <cstring>
#include <string>
#include <string_view>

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
    std::string_view view() const { return {m_data, m_size}; }

private:
    void grow(size_t capacity); // throws std::bad_alloc

    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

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
// Writes the bytes to a new file beside path, flushes it to the disk and renames it over
// path; on any failure the new file is removed and path is left as it was.
Acad::ErrorStatus dbWriteFileAtomically(const std::wstring& path, std::string_view bytes);

// The formats. The readers fill an empty database (no default drawing) and answer a failure
// with the message set; the caller empties the database again on failure.
void dbWriteNativeDrawing(const AcDbDatabase* database, DbByteBuffer& out);
Acad::ErrorStatus dbReadNativeDrawing(AcDbDatabase* database, const std::wstring& path,
                                      std::string_view bytes);
std::string dbWriteDxfDrawing(const AcDbDatabase* database, int precision);
Acad::ErrorStatus dbReadDxfDrawing(AcDbDatabase* database, const std::wstring& path,
                                   std::string_view text);
