#include "dao/sqlitedb.h"

#include "dao/fieldchecks.h"
#include "dao/jetsql.h"
#include "dao/jettext.h"

#include <chrono>
#include <cmath>
#include <sqlite3.h>
#include <sys/vfs.h>
#include <thread>

namespace daosql {
namespace {

// More distinct reused texts than this and the cache starts again.
constexpr size_t kCachedStatements = 128;

int applyFault(daofaults::Point point) {
    int code = daofaults::strike(point);
    return code;
}

// Jet's own functions that translated SQL calls.
void concatFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Jet's '&': a null side counts as empty text, both null give null
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL && sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string out;
    for (int i = 0; i < 2; ++i) {
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL) {
            out += reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
        }
    }
    sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void likePatternFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    try {
        std::wstring pattern = jetsql::likePattern(
            jetsql::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0]))));
        std::string utf8 = jetsql::toUtf8(pattern);
        sqlite3_result_text(ctx, utf8.c_str(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    } catch (const jetsql::SyntaxError& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void powerFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx,
                          std::pow(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1])));
}

void intFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx,
                         static_cast<sqlite3_int64>(std::floor(sqlite3_value_double(argv[0]))));
}

void registerFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, jetsql::kConcatFunction, 2, flags, nullptr, concatFunction, nullptr,
                            nullptr);
    sqlite3_create_function(db, jetsql::kLikePatternFunction, 1, flags, nullptr,
                            likePatternFunction, nullptr, nullptr);
    sqlite3_create_function(db, jetsql::kPowerFunction, 2, flags, nullptr, powerFunction, nullptr,
                            nullptr);
    sqlite3_create_function(db, jetsql::kIntFunction, 1, flags, nullptr, intFunction, nullptr,
                            nullptr);
}

// Whether a read of the file without a lock shows every commit already made by any
// process: true on local disks, whose page cache all processes share. Network file
// systems may answer from a client's cache until a lock is taken, so there nothing is
// trusted that was read earlier.
bool onLocalDisk(const std::string& path) {
    struct statfs info {};
    if (::statfs(path.c_str(), &info) != 0) {
        return false;
    }
    constexpr long kLocal[] = {
        0xEF53,     // ext2, ext3, ext4
        0x58465342, // xfs
        0x9123683E, // btrfs
        0x01021994, // tmpfs
        0x794C7630, // overlay
        0x2FC12FC1, // zfs
        0xF2F52010, // f2fs
    };
    for (long type : kLocal) {
        if (static_cast<long>(info.f_type) == type) {
            return true;
        }
    }
    return false;
}

} // namespace

Connection::~Connection() {
    close();
}

void Connection::raise(int code, daofaults::Point point) const {
    std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
    if (m_db && sqlite3_extended_errcode(m_db) != code) {
        message = sqlite3_errstr(code);
    }
    throw Error{code, message, point};
}

void Connection::open(const std::string& utf8Path, bool readOnly, bool create) {
    close();
    if (int fault = applyFault(daofaults::Point::Open)) {
        throw Error{fault, sqlite3_errstr(fault), daofaults::Point::Open};
    }
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create) {
        flags |= SQLITE_OPEN_CREATE;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(utf8Path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        Error e{db ? sqlite3_extended_errcode(db) : rc,
                db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), daofaults::Point::Open};
        sqlite3_close(db);
        throw e;
    }
    m_db = db;
    // no busy handler: SQLite answers SQLITE_BUSY at once, and the only waits are ours
    sqlite3_extended_result_codes(m_db, 1);
    // a double-quoted word that names no column is an error, never a string
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    registerFunctions(m_db);
    jettext::registerOn(m_db);
    m_file = nullptr;
    if (onLocalDisk(utf8Path) &&
        sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &m_file) == SQLITE_OK) {
        // the header's page mapped, so that reading the change counter is a memory read
        // and not a system call; only this page, so a damaged disk or a file cut short
        // elsewhere cannot reach the rest through the mapping
        sqlite3_exec(m_db, "PRAGMA mmap_size=4096", nullptr, nullptr, nullptr);
    } else {
        m_file = nullptr;
    }
    try {
        m_opening = true;
        Statement probe(*this, "SELECT count(*) FROM sqlite_master");
        probe.step();
        probe.reset();
        if (!readOnly) {
            // project folders are often network shares, where a write-ahead log is unsafe
            Statement journal(*this, "PRAGMA journal_mode=DELETE");
            journal.step();
            journal.reset();
            try {
                fieldchecks::install(*this);
            } catch (const Error&) {
                // a design the checks cannot describe: record writes still check their fields
            }
        }
        m_opening = false;
    } catch (const Error& e) {
        m_opening = false;
        close();
        throw Error{e.code, e.message, daofaults::Point::Open};
    }
}

void Connection::dropCache() {
    for (auto& [sql, cached] : m_cache) {
        sqlite3_finalize(cached.stmt);
    }
    m_cache.clear();
}

void Connection::close() {
    if (m_db) {
        dropCache();
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        m_file = nullptr;
    }
}

sqlite3_stmt* Connection::takeCached(const std::string& sql) {
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        if (m_cache.size() >= kCachedStatements) {
            // texts built from many different tables and columns: start again rather than
            // keep every one
            for (auto i = m_cache.begin(); i != m_cache.end();) {
                if (i->second.inUse) {
                    ++i;
                } else {
                    sqlite3_finalize(i->second.stmt);
                    i = m_cache.erase(i);
                }
            }
        }
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            raise(sqlite3_extended_errcode(m_db), daofaults::Point::Read);
        }
        if (!stmt) {
            throw Error{SQLITE_MISUSE, "empty statement", daofaults::Point::Read};
        }
        it = m_cache.emplace(sql, Cached{stmt, false}).first;
    }
    if (it->second.inUse) {
        return nullptr; // the same text is being read further out: the caller prepares its own
    }
    it->second.inUse = true;
    return it->second.stmt;
}

void Connection::giveBack(const std::string& sql, sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    auto it = m_cache.find(sql);
    if (it != m_cache.end() && it->second.stmt == stmt) {
        it->second.inUse = false;
    } else {
        sqlite3_finalize(stmt);
    }
}

std::optional<uint32_t> Connection::fileChangeCounter() const {
    if (!m_file || !m_file->pMethods) {
        return std::nullopt;
    }
    // bytes 16 to 27 of the header: 18 and 19 are 1 for a rollback journal (2 for a
    // write-ahead log, whose commits leave the counter alone); 24 to 27 the counter
    unsigned char header[12];
    if (m_file->pMethods->xRead(m_file, header, sizeof header, 16) != SQLITE_OK || header[2] != 1 ||
        header[3] != 1) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(header[8]) << 24 | static_cast<uint32_t>(header[9]) << 16 |
           static_cast<uint32_t>(header[10]) << 8 | static_cast<uint32_t>(header[11]);
}

namespace {

// A change of a table's design, which the field checks would block and must follow.
bool changesTableDesign(const std::string& sql) {
    for (const char* prefix : {"CREATE TABLE", "ALTER TABLE", "DROP TABLE"}) {
        if (sql.compare(0, std::char_traits<char>::length(prefix), prefix) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

void Connection::exec(const std::string& sql, daofaults::Point point) {
    if (changesTableDesign(sql)) {
        fieldchecks::remove(*this);
        try {
            execStatements(sql, point);
        } catch (...) {
            fieldchecks::install(*this);
            throw;
        }
        fieldchecks::install(*this);
        return;
    }
    execStatements(sql, point);
}

void Connection::execStatements(const std::string& sql, daofaults::Point point) {
    if (int fault = applyFault(point)) {
        raise(fault, point);
    }
    if (point != daofaults::Point::Read) {
        noteWrite();
    }
    // a read (VACUUM INTO reads its source) waits for a commit in progress, as reads do
    const bool mayWait = point == daofaults::Point::Read && !inTransaction();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kCommitWaitMs);
    for (;;) {
        char* message = nullptr;
        int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
        if (message) {
            sqlite3_free(message);
        }
        if (rc == SQLITE_OK) {
            return;
        }
        const int code = sqlite3_extended_errcode(m_db);
        if (mayWait && (code & 0xff) == SQLITE_BUSY &&
            std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kCommitPollMs));
            continue;
        }
        raise(code, point);
    }
}

// The transaction's own statements, parsed once.
void Connection::execCached(const std::string& sql, daofaults::Point point) {
    Statement st(*this, sql, Statement::Reuse::Yes);
    if (int fault = applyFault(point)) {
        raise(fault, point);
    }
    noteWrite();
    int rc = sqlite3_step(st.m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        raise(sqlite3_extended_errcode(m_db), point);
    }
}

int64_t Connection::changes() const {
    return sqlite3_changes64(m_db);
}
int64_t Connection::lastInsertRowid() const {
    return sqlite3_last_insert_rowid(m_db);
}
bool Connection::inTransaction() const {
    return sqlite3_get_autocommit(m_db) == 0;
}

void Connection::beginWrite() {
    execCached("BEGIN IMMEDIATE", daofaults::Point::Write);
}

void Connection::commitWrite() {
    // a reader elsewhere keeps the commit from writing: that is a lock conflict like any
    // other, and the caller's rollback leaves the file as it was
    execCached("COMMIT", daofaults::Point::Commit);
}

void Connection::rollbackQuietly() {
    if (m_db && inTransaction()) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

Statement::Statement(Connection& connection, const std::string& sql, Reuse reuse)
    : m_connection(connection) {
    if (reuse == Reuse::Yes) {
        m_stmt = connection.takeCached(sql);
        if (m_stmt) {
            m_sql = sql;
            m_reused = true;
            m_readOnly = sqlite3_stmt_readonly(m_stmt) != 0;
            return;
        }
    }
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(connection.handle(), sql.c_str(), static_cast<int>(sql.size()),
                                &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        connection.raise(sqlite3_extended_errcode(connection.handle()), daofaults::Point::Read);
    }
    if (!m_stmt) {
        throw Error{SQLITE_MISUSE, "empty statement", daofaults::Point::Read};
    }
    m_readOnly = sqlite3_stmt_readonly(m_stmt) != 0;
}

Statement::~Statement() {
    if (m_reused) {
        m_connection.giveBack(m_sql, m_stmt);
    } else {
        sqlite3_finalize(m_stmt);
    }
}

void Statement::bind(int index, const Value& value) {
    int rc = SQLITE_OK;
    switch (value.kind) {
    case Value::Kind::Null:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case Value::Kind::Integer:
        rc = sqlite3_bind_int64(m_stmt, index, value.integer);
        break;
    case Value::Kind::Real:
        rc = sqlite3_bind_double(m_stmt, index, value.real);
        break;
    case Value::Kind::Text: {
        std::string utf8 = jetsql::toUtf8(value.text);
        rc = sqlite3_bind_text(m_stmt, index, utf8.c_str(), static_cast<int>(utf8.size()),
                               SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::Blob:
        rc = sqlite3_bind_blob(m_stmt, index, value.blob.data(),
                               static_cast<int>(value.blob.size()), SQLITE_TRANSIENT);
        break;
    }
    if (rc != SQLITE_OK) {
        m_connection.raise(rc, daofaults::Point::Read);
    }
}

bool Statement::readOnly() const {
    return m_readOnly;
}
int Statement::parameterCount() const {
    return sqlite3_bind_parameter_count(m_stmt);
}

bool Statement::step() {
    const daofaults::Point point = readOnly() ? daofaults::Point::Read : daofaults::Point::Write;
    if (int fault = applyFault(point)) {
        m_connection.raise(fault, point);
    }
    if (point == daofaults::Point::Write) {
        m_connection.noteWrite();
    }
    // A read that has not begun waits (in our loop, for kCommitWaitMs at most) for another
    // connection's commit to end; within a transaction the lock is already held, and a
    // write never waits.
    const bool mayWait = !m_started && !m_connection.inTransaction() &&
                         (point == daofaults::Point::Read || m_connection.opening());
    std::chrono::steady_clock::time_point deadline{};
    for (;;) {
        int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            m_started = true;
            return true;
        }
        if (rc == SQLITE_DONE) {
            reset(); // let go of the read lock at once
            return false;
        }
        int code = sqlite3_extended_errcode(m_connection.handle());
        std::string message = sqlite3_errmsg(m_connection.handle());
        reset();
        if (mayWait && (code & 0xff) == SQLITE_BUSY) {
            const auto now = std::chrono::steady_clock::now();
            if (deadline == std::chrono::steady_clock::time_point{}) {
                deadline = now + std::chrono::milliseconds(kCommitWaitMs);
            }
            if (now < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kCommitPollMs));
                continue;
            }
        }
        throw Error{code, message, point};
    }
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    m_started = false;
}
int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

std::wstring Statement::columnName(int index) const {
    const char* name = sqlite3_column_name(m_stmt, index);
    return name ? jetsql::fromUtf8(name) : std::wstring();
}

std::string Statement::columnDeclaredType(int index) const {
    const char* type = sqlite3_column_decltype(m_stmt, index);
    return type ? type : "";
}

Value Statement::column(int index) const {
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return Value::ofInteger(sqlite3_column_int64(m_stmt, index));
    case SQLITE_FLOAT:
        return Value::ofReal(sqlite3_column_double(m_stmt, index));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
        return Value::ofText(jetsql::fromUtf8(
            std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(m_stmt, index)))));
    }
    case SQLITE_BLOB: {
        Value v;
        v.kind = Value::Kind::Blob;
        const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(m_stmt, index));
        v.blob.assign(data, data + sqlite3_column_bytes(m_stmt, index));
        return v;
    }
    default:
        return Value::null();
    }
}

std::string quoteName(const std::wstring& name) {
    std::string out = "\"";
    for (char c : jetsql::toUtf8(name)) {
        out += c;
        if (c == '"') {
            out += c;
        }
    }
    return out + "\"";
}

std::string quoteText(const std::wstring& text) {
    std::string out = "'";
    for (char c : jetsql::toUtf8(text)) {
        out += c;
        if (c == '\'') {
            out += c;
        }
    }
    return out + "'";
}

} // namespace daosql
