// A thin layer over SQLite's C interface for the DAO classes: a connection with Jet's
// locking habits (lock conflicts surface instead of waiting, rollback journal), statements
// that hold nothing open once read, and one error type that keeps SQLite's code.
#pragma once

#include "dao/daofaults.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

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

    // How long a read or a commit may wait for another connection's brief lock; writes
    // never wait (their conflicts are the caller's to retry).
    void setBusyWait(int milliseconds) { m_busyWaitMs = milliseconds; }
    int busyWait() const { return m_busyWaitMs; }

    // BEGIN IMMEDIATE ... COMMIT around body; rolled back when body or the commit fails.
    template <class Body> void writeTransaction(Body&& body);

    [[noreturn]] void raise(int code, daofaults::Point point) const;

private:
    void beginWrite();
    void commitWrite();
    void rollbackQuietly();
    static int onBusy(void* self, int attempts);

    sqlite3* m_db = nullptr;
    int m_busyWaitMs = 0;
};

class Statement {
public:
    Statement(Connection& connection, const std::string& sql);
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
    Connection& m_connection;
    sqlite3_stmt* m_stmt = nullptr;
};

// Milliseconds a read or a commit waits out a lock held for a moment by another connection.
inline constexpr int kTransientLockWaitMs = 500;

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
