// A thin layer over SQLite's C interface for the DAO classes: a connection with Jet's
// locking habits (lock conflicts surface instead of waiting, rollback journal), statements
// that hold nothing open once read, and one error type that keeps SQLite's code.
#pragma once

#include "dao/daofaults.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_file;

namespace daosql {

struct Value {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    int64_t integer = 0;
    double real = 0.0;
    std::wstring text;
    std::vector<unsigned char> blob;

    static Value null() { return {}; }
    static Value ofInteger(int64_t v) {
        Value x;
        x.kind = Kind::Integer;
        x.integer = v;
        return x;
    }
    static Value ofReal(double v) {
        Value x;
        x.kind = Kind::Real;
        x.real = v;
        return x;
    }
    static Value ofText(std::wstring v) {
        Value x;
        x.kind = Kind::Text;
        x.text = std::move(v);
        return x;
    }
    bool isNull() const { return kind == Kind::Null; }
};

// A failed SQLite call: its extended result code, message, and where it struck.
struct Error {
    int code;
    std::string message;
    daofaults::Point point;
};

class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Opens (or with create, makes) the file and reads its schema, so a file that is not a
    // database fails here. Throws Error.
    void open(const std::string& utf8Path, bool readOnly, bool create);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db; }

    // Runs statements that return no rows.
    void exec(const std::string& sql, daofaults::Point point = daofaults::Point::Write);
    int64_t changes() const;
    int64_t lastInsertRowid() const;
    bool inTransaction() const;

    // BEGIN IMMEDIATE ... COMMIT around body; rolled back when body or the commit fails.
    // Neither taking the write lock nor committing waits: a lock held elsewhere fails at
    // once, and a failed commit leaves nothing written, so the caller may try it all again.
    template <class Body> void writeTransaction(Body&& body);

    [[noreturn]] void raise(int code, daofaults::Point point) const;

    // Counts the writes made through this connection, so that rows kept from an earlier
    // read can tell they may be stale.
    uint64_t writeCount() const { return m_writes; }
    void noteWrite() { ++m_writes; }
    // The file's change counter as it is on disk now, read without taking a lock; SQLite
    // raises it with every commit of a rollback-journal file. Empty where it tells nothing
    // (a write-ahead-log file, a short read).
    std::optional<uint32_t> fileChangeCounter() const;
    // True while open() runs: its statements may wait for a commit in progress.
    bool opening() const { return m_opening; }

    // Prepared statements kept for reuse by SQL text; see Statement's reuse flag.
    sqlite3_stmt* takeCached(const std::string& sql);
    void giveBack(const std::string& sql, sqlite3_stmt* stmt);

private:
    void execStatements(const std::string& sql, daofaults::Point point);
    void beginWrite();
    void commitWrite();
    void rollbackQuietly();
    void execCached(const std::string& sql, daofaults::Point point);
    void dropCache();

    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };

    sqlite3* m_db = nullptr;
    sqlite3_file* m_file = nullptr;
    bool m_opening = false;
    uint64_t m_writes = 0;
    std::unordered_map<std::string, Cached> m_cache;
};

class Statement {
public:
    // reuse: the statement comes from and goes back to the connection's cache, so that
    // the same text is parsed once. It is always reset when given back, so a kept
    // statement holds no lock.
    enum class Reuse { No, Yes };
    Statement(Connection& connection, const std::string& sql, Reuse reuse = Reuse::No);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    void bind(int index, const Value& value); // 1-based
    // The next row; false at the end. Throws Error.
    bool step();
    void reset();
    int columnCount() const;
    std::wstring columnName(int index) const;
    std::string columnDeclaredType(int index) const; // "" for an expression
    Value column(int index) const;
    bool readOnly() const;
    int parameterCount() const;

private:
    friend class Connection;
    Connection& m_connection;
    std::string m_sql; // the cache's key when reused, else empty
    sqlite3_stmt* m_stmt = nullptr;
    bool m_reused = false;
    bool m_readOnly = false;
    bool m_started = false; // a row was read since the last reset
};

// How long a read (or an open) waits for another connection's commit in progress before
// it reports a lock conflict. Jet's readers never meet lock conflicts and the module
// never retries a read, while a commit holds the file for no more than its writes and
// syncs take; so a read waits a little, in our own loop, and writes never wait.
inline constexpr int kCommitWaitMs = 200;
inline constexpr int kCommitPollMs = 2;

template <class Body> void Connection::writeTransaction(Body&& body) {
    beginWrite();
    try {
        body();
        commitWrite();
    } catch (...) {
        rollbackQuietly();
        throw;
    }
}

std::string quoteName(const std::wstring& name); // "name" as UTF-8
std::string quoteText(const std::wstring& text); // 'text' as UTF-8

} // namespace daosql
