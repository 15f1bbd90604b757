/*
 * Puts workspace and database objects with the DAO interface on top of SQLite files: opening,
 * creating, compacting, running action queries, and describing or changing tables, saved queries
 * and relations. Work on an open database takes its DatabaseState from openState, runs inside
 * guarded, which turns SQLite and translator errors into CDaoException, and calls fail where a Jet
 * rule is broken. Open or Create has to succeed before Execute and the schema calls. Recordsets
 * and definitions register in the shared children list, and Close shuts them before the connection
 * goes.
 */
#include "dao/daoengine.h"

#include <algorithm>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using daoengine::DatabaseState;
using daoengine::fail;
using daoengine::guarded;
using daoengine::wide;
using daoerr::Op;

namespace {

namespace fs = std::filesystem;

std::string narrowPath(const std::wstring& path) {
    return jetsql::toUtf8(path);
}

// A bare name such as orders.mdb has no parent, and access() on an empty string fails, so "."
// stands in; /data/orders.mdb gives /data.
std::string folderOf(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// The checks Jet makes before it touches a file: a missing folder, a missing file, a file
// that may not be read, or written when writing is asked for.
void checkFile(const std::wstring& path, bool forWriting) {
    const std::string p = narrowPath(path);
    struct stat info {};
    // The folder is looked at after the file has failed, to choose between two errors: with /data
    // present but no /data/a.mdb the result is kFileNotFound, without /data it is kInvalidPath.
    if (::stat(p.c_str(), &info) != 0) {
        if (::access(folderOf(p).c_str(), F_OK) != 0) {
            fail(daoerr::kInvalidPath, {path});
        }
        fail(daoerr::kFileNotFound, {path});
    }
    if (!S_ISREG(info.st_mode) || ::access(p.c_str(), R_OK) != 0) {
        fail(daoerr::kCannotOpen, {path});
    }
    // the rollback journal is made next to the file, so writing needs the folder too
    if (forWriting &&
        (::access(p.c_str(), W_OK) != 0 || ::access(folderOf(p).c_str(), W_OK) != 0)) {
        fail(daoerr::kCannotOpen, {path});
    }
    // SQLite opens a zero-byte file as a new database without an error, so the size has to be
    // tested here. Create writes a header at once, which carries its files past this test.
    if (info.st_size == 0) {
        fail(daoerr::kUnrecognizedFormat, {path}); // a truncated file, not an empty database
    }
}

// quick_check(1) stops at the first problem and gives a single row "ok" when it finds none. Damage
// is thrown as a SQLite error and not through fail, so this has to run inside guarded; fromSqlite
// maps SQLITE_CORRUPT to kUnrecognizedFormat.
void checkIntegrity(daosql::Connection& c) {
    daosql::Statement s(c, "PRAGMA quick_check(1)");
    if (!s.step() || s.column(0).text != L"ok") {
        throw daosql::Error{SQLITE_CORRUPT, "damaged", daofaults::Point::Open};
    }
    s.reset();
}

} // namespace

// --- workspace

void CDaoWorkspace::Open(const wchar_t*) {
    m_bOpen = TRUE;
}
void CDaoWorkspace::Close() {
    m_bOpen = FALSE;
}
void CDaoWorkspace::Idle(int) {}
CString CDaoWorkspace::GetVersion() {
    return L"3.6";
}

void CDaoWorkspace::CompactDatabase(const wchar_t* source, const wchar_t* destination,
                                    const wchar_t* locale, int options) {
    CompactDatabase(source, destination, locale, options, nullptr);
}

// Writes a compacted copy of the source with VACUUM INTO and leaves the source as it was. The
// locale, the options and the last argument are ignored. The destination must not exist yet. A
// source locked by another connection is reported as kFileInUse through Op::Compact.
void CDaoWorkspace::CompactDatabase(const wchar_t* source, const wchar_t* destination,
                                    const wchar_t*, int, const wchar_t*) {
    const std::wstring from = wide(source);
    const std::wstring to = wide(destination);
    checkFile(from, false);
    if (::access(narrowPath(to).c_str(), F_OK) == 0) {
        fail(daoerr::kDatabaseExists);
    }
    if (::access(folderOf(narrowPath(to)).c_str(), W_OK) != 0) {
        fail(daoerr::kInvalidPath, {to});
    }
    guarded(Op::Compact, from, [&] {
        daosql::Connection c;
        c.open(narrowPath(from), true, false);
        c.exec("VACUUM INTO " + daosql::quoteText(to), daofaults::Point::Read);
    });
}

void CDaoWorkspace::RepairDatabase(const wchar_t* name) {
    // SQLite keeps its file consistent through the journal; what is left to do is to find
    // damage and to rebuild the file, which compaction into a neighbour does
    const std::wstring path = wide(name);
    checkFile(path, true);
    const std::wstring rebuilt = path + L".repair";
    std::error_code ignored;
    // A copy left by an interrupted run would make CompactDatabase stop with kDatabaseExists; when
    // there is none, remove does nothing.
    fs::remove(narrowPath(rebuilt), ignored);
    CompactDatabase(path.c_str(), rebuilt.c_str());
    // The copy sits in the same folder, so the rename replaces the file in one step. It sets or
    // clears the error code anew, so the test below sees the rename's result and not that of the
    // earlier remove.
    fs::rename(narrowPath(rebuilt), narrowPath(path), ignored);
    if (ignored) {
        fs::remove(narrowPath(rebuilt), ignored);
        fail(daoerr::kDiskOrNetworkError);
    }
}

// --- database

CDaoDatabase::CDaoDatabase(CDaoWorkspace* workspace)
    : m_pWorkspace(workspace), m_state(std::make_unique<DatabaseState>()) {}

CDaoDatabase::~CDaoDatabase() {
    Close();
}

DatabaseState& CDaoDatabase::state() const {
    return *m_state;
}

// The list holds plain pointers and owns nothing: a child must detach before it is destroyed, or
// Close would call into a dead object.
void CDaoDatabase::attach(CObject* child) {
    m_state->children.push_back(child);
}

void CDaoDatabase::detach(CObject* child) {
    auto& c = m_state->children;
    c.erase(std::remove(c.begin(), c.end(), child), c.end());
}

// Opens an existing file after closing whatever this object had open, children included. The file
// checks run next, so a bad path leaves the object closed. Path, flags and status are set once the
// connection has opened and passed the integrity check. The last argument is ignored.
void CDaoDatabase::Open(const wchar_t* name, BOOL exclusive, BOOL readOnly, const wchar_t*) {
    if (IsOpen()) {
        Close();
    }
    const std::wstring path = wide(name);
    checkFile(path, !readOnly);
    DatabaseState& s = *m_state;
    // a read-only open is stopped only by an exclusive holder: Jet calls it "in use"
    guarded(readOnly ? Op::Compact : Op::Open, path, [&] {
        s.connection.open(narrowPath(path), readOnly != FALSE, false);
        // IsOpen asks the connection itself, so a failure after the open must close it again, or
        // the object would count as open. The rethrow lets guarded translate the error.
        try {
            checkIntegrity(s.connection);
            if (exclusive) {
                // hold the file's lock for as long as the database is open
                s.connection.exec("PRAGMA locking_mode=EXCLUSIVE");
                s.connection.exec(readOnly ? "BEGIN; SELECT count(*) FROM sqlite_master; COMMIT"
                                           : "BEGIN EXCLUSIVE; COMMIT");
            }
        } catch (...) {
            s.connection.close();
            throw;
        }
    });
    s.path = path;
    s.readOnly = readOnly != FALSE;
    s.exclusive = exclusive != FALSE;
    s.recordsAffected = 0;
    m_nStatus = 1;
}

// Makes a new file and leaves it open for reading and writing. A file already there is refused,
// even an empty one.
void CDaoDatabase::Create(const wchar_t* name, const wchar_t*, int) {
    if (IsOpen()) {
        Close();
    }
    const std::wstring path = wide(name);
    const std::string p = narrowPath(path);
    if (::access(p.c_str(), F_OK) == 0) {
        fail(daoerr::kDatabaseExists);
    }
    if (::access(folderOf(p).c_str(), W_OK) != 0) {
        fail(daoerr::kInvalidPath, {path});
    }
    DatabaseState& s = *m_state;
    guarded(Op::Open, path, [&] {
        s.connection.open(p, false, true);
        // writes the file's header, so the new file is a database and not an empty file
        s.connection.exec("PRAGMA user_version = 1");
    });
    s.path = path;
    s.readOnly = false;
    s.exclusive = false;
    m_nStatus = 1;
}

// The loop runs until the children list is empty, so each child's Close must end in a detach. The
// newest child goes first, and the connection closes last because children may still hold
// statements on it.
void CDaoDatabase::Close() {
    if (!m_state) {
        return;
    }
    // children detach themselves as they close
    while (!m_state->children.empty()) {
        CObject* child = m_state->children.back();
        if (auto* rs = dynamic_cast<CDaoRecordset*>(child)) {
            rs->Close();
        } else if (auto* td = dynamic_cast<CDaoTableDef*>(child)) {
            td->Close();
        } else if (auto* qd = dynamic_cast<CDaoQueryDef*>(child)) {
            qd->Close();
        } else {
            // A child of another type has no Close known here; dropping it from the list lets the
            // loop reach its end.
            detach(child);
        }
    }
    m_state->connection.close();
    m_state->path.clear();
    m_nStatus = 0;
}

BOOL CDaoDatabase::IsOpen() const {
    return m_state && m_state->connection.isOpen();
}

BOOL CDaoDatabase::CanUpdate() const {
    if (!IsOpen()) {
        fail(daoerr::kObjectClosed);
    }
    return m_state->readOnly ? FALSE : TRUE;
}

CString CDaoDatabase::GetName() const {
    if (!IsOpen()) {
        fail(daoerr::kObjectClosed);
    }
    return m_state->path.c_str();
}

CString CDaoDatabase::GetConnect() const {
    return L"";
}
CString CDaoDatabase::GetVersion() const {
    return L"4.0";
}
long CDaoDatabase::GetRecordsAffected() const {
    return m_state->recordsAffected;
}

// Translates the Jet SQL, refuses selects and unfilled parameters, then runs the statement in a
// write transaction. With two parameters the message reads "Too few parameters. Expected 2."
// Exceptions from fail pass through guarded, which catches just SQLite and syntax errors. The
// options are ignored.
void CDaoDatabase::Execute(const wchar_t* sql, int) {
    DatabaseState& s = daoengine::openState(this);
    const std::wstring text = wide(sql);
    guarded(Op::Execute, s.path, [&] {
        jetsql::Translation t = daoengine::translateSql(s.connection, text);
        if (t.kind == jetsql::StatementKind::Select) {
            fail(daoerr::kCannotExecuteSelect);
        }
        if (!t.parameters.empty()) {
            fail(daoerr::kTooFewParameters, {std::to_wstring(t.parameters.size())});
        }
        if (s.readOnly) {
            fail(daoerr::kReadOnly);
        }
        s.connection.writeTransaction([&] {
            daosql::Statement st(s.connection, t.sql);
            st.step();
            // The count is read straight after the step, before another statement on this
            // connection can replace it; if the step throws, the previous count stays.
            s.recordsAffected = static_cast<long>(s.connection.changes());
        });
    });
}

// --- table definitions

short CDaoDatabase::GetTableDefCount() {
    DatabaseState& s = daoengine::openState(this);
    return guarded(Op::Read, s.path,
                   [&] { return static_cast<short>(daoengine::tableNames(s.connection).size()); });
}

// Turns the zero-based position into a name and leaves the rest to the overload by name. The list
// is read afresh on each call, so a position holds only until a table is added or removed.
void CDaoDatabase::GetTableDefInfo(int index, CDaoTableDefInfo& info, DWORD level) {
    DatabaseState& s = daoengine::openState(this);
    auto names = guarded(Op::Read, s.path, [&] { return daoengine::tableNames(s.connection); });
    if (index < 0 || index >= static_cast<int>(names.size())) {
        fail(daoerr::kItemNotFound);
    }
    GetTableDefInfo(names[index].c_str(), info, level);
}

void CDaoDatabase::GetTableDefInfo(const wchar_t* name, CDaoTableDefInfo& info, DWORD level) {
    DatabaseState& s = daoengine::openState(this);
    guarded(Op::Read, s.path, [&] {
        auto table = daoengine::findTable(s.connection, wide(name));
        if (!table) {
            fail(daoerr::kItemNotFound);
        }
        // Starting from an empty object keeps a record count from an earlier call from showing
        // when this level does not ask for one.
        info = CDaoTableDefInfo();
        info.m_strName = table->c_str();
        const bool system = daoengine::isSystemTable(*table);
        info.m_lAttributes = system ? dbSystemObject : 0;
        info.m_bUpdatable = !s.readOnly && !system ? TRUE : FALSE;
        // SQLite counts by walking the table, which takes time on a large one, so the count waits
        // until secondary information is asked for.
        if (level & AFX_DAO_SECONDARY_INFO) {
            daosql::Statement count(s.connection,
                                    "SELECT count(*) FROM " + daosql::quoteName(*table));
            count.step();
            info.m_lRecordCount = static_cast<long>(count.column(0).integer);
        }
    });
}

void CDaoDatabase::DeleteTableDef(const wchar_t* name) {
    DatabaseState& s = daoengine::openState(this);
    if (s.readOnly) {
        fail(daoerr::kReadOnly);
    }
    guarded(Op::Schema, wide(name), [&] {
        auto table = daoengine::findTable(s.connection, wide(name));
        if (!table) {
            fail(daoerr::kItemNotFound);
        }
        // SQLite knows nothing of these relations and would allow the drop, leaving a relation
        // that names a missing table. The table is looked for on both sides, whatever the letter
        // case.
        for (const daoengine::Relation& r : daoengine::relations(s.connection)) {
            if (daoengine::equalsNoCase(r.table, *table) ||
                daoengine::equalsNoCase(r.foreignTable, *table)) {
                fail(daoerr::kInRelationship, {*table});
            }
        }
        s.connection.writeTransaction(
            [&] { s.connection.exec("DROP TABLE " + daosql::quoteName(*table)); });
    });
}

// --- query definitions

short CDaoDatabase::GetQueryDefCount() {
    DatabaseState& s = daoengine::openState(this);
    return guarded(Op::Read, s.path, [&] {
        return static_cast<short>(daoengine::savedQueries(s.connection).size());
    });
}

void CDaoDatabase::GetQueryDefInfo(int index, CDaoQueryDefInfo& info, DWORD level) {
    DatabaseState& s = daoengine::openState(this);
    auto all = guarded(Op::Read, s.path, [&] { return daoengine::savedQueries(s.connection); });
    if (index < 0 || index >= static_cast<int>(all.size())) {
        fail(daoerr::kItemNotFound);
    }
    GetQueryDefInfo(all[index].name.c_str(), info, level);
}

void CDaoDatabase::GetQueryDefInfo(const wchar_t* name, CDaoQueryDefInfo& info, DWORD) {
    DatabaseState& s = daoengine::openState(this);
    auto q = guarded(Op::Read, s.path,
                     [&] { return daoengine::findSavedQuery(s.connection, wide(name)); });
    if (!q) {
        fail(daoerr::kItemNotFound);
    }
    info = CDaoQueryDefInfo();
    info.m_strName = q->name.c_str();
    info.m_strSQL = q->sql.c_str();
    jetsql::StatementKind kind = jetsql::StatementKind::Select;
    // The text is translated on its own, without the database's saved queries. One that fails
    // keeps the starting kind, so it is reported as dbQSelect and as returning records.
    try {
        kind = jetsql::translate(q->sql).kind;
    } catch (const jetsql::SyntaxError&) {
        // a saved text that no longer translates still has its name and text
    }
    // StatementKind serves as the position in this array, so the order must follow the enum, and a
    // new kind needs a new entry.
    static const short kTypes[] = {dbQSelect, dbQUpdate, dbQAppend, dbQDelete};
    info.m_nType = kTypes[static_cast<int>(kind)];
    info.m_bReturnsRecords = kind == jetsql::StatementKind::Select ? TRUE : FALSE;
    info.m_bUpdatable = s.readOnly ? FALSE : TRUE;
}

void CDaoDatabase::DeleteQueryDef(const wchar_t* name) {
    DatabaseState& s = daoengine::openState(this);
    if (s.readOnly) {
        fail(daoerr::kReadOnly);
    }
    guarded(Op::Schema, wide(name), [&] { daoengine::deleteSavedQuery(s.connection, wide(name)); });
}

// --- relations (kept as definitions; the engine does not enforce them)

short CDaoDatabase::GetRelationCount() {
    DatabaseState& s = daoengine::openState(this);
    return guarded(Op::Read, s.path,
                   [&] { return static_cast<short>(daoengine::relations(s.connection).size()); });
}

void CDaoDatabase::GetRelationInfo(int index, CDaoRelationInfo& info, DWORD level) {
    DatabaseState& s = daoengine::openState(this);
    auto all = guarded(Op::Read, s.path, [&] { return daoengine::relations(s.connection); });
    if (index < 0 || index >= static_cast<int>(all.size())) {
        fail(daoerr::kItemNotFound);
    }
    GetRelationInfo(all[index].name.c_str(), info, level);
}

void CDaoDatabase::GetRelationInfo(const wchar_t* name, CDaoRelationInfo& info, DWORD) {
    DatabaseState& s = daoengine::openState(this);
    auto all = guarded(Op::Read, s.path, [&] { return daoengine::relations(s.connection); });
    for (const daoengine::Relation& r : all) {
        if (!daoengine::equalsNoCase(r.name, wide(name))) {
            continue;
        }
        info = CDaoRelationInfo();
        info.m_strName = r.name.c_str();
        info.m_strTable = r.table.c_str();
        info.m_strForeignTable = r.foreignTable.c_str();
        info.m_lAttributes = r.attributes;
        std::vector<CDaoRelationFieldInfo> fields;
        for (const auto& [field, foreign] : r.fields) {
            CDaoRelationFieldInfo f;
            f.m_strName = field.c_str();
            f.m_strForeignName = foreign.c_str();
            fields.push_back(f);
        }
        info.setFields(std::move(fields));
        return;
    }
    fail(daoerr::kItemNotFound);
}

// Packs a single pair of fields into an info object, so the checks are made in one place, the
// overload below.
void CDaoDatabase::CreateRelation(const wchar_t* name, const wchar_t* table,
                                  const wchar_t* foreignTable, long attributes,
                                  const wchar_t* field, const wchar_t* foreignField) {
    CDaoRelationInfo info;
    info.m_strName = name;
    info.m_strTable = table;
    info.m_strForeignTable = foreignTable;
    info.m_lAttributes = attributes;
    CDaoRelationFieldInfo f;
    f.m_strName = field;
    f.m_strForeignName = foreignField;
    info.setFields({f});
    CreateRelation(info);
}

// Checks a relation and stores it. Table names are stored as the database spells them, so "orders"
// becomes "Orders" when that is the table's name, while field names are kept as the caller wrote
// them.
void CDaoDatabase::CreateRelation(CDaoRelationInfo& info) {
    DatabaseState& s = daoengine::openState(this);
    if (s.readOnly) {
        fail(daoerr::kReadOnly);
    }
    guarded(Op::Schema, info.m_strName.GetString(), [&] {
        daoengine::Relation r;
        r.name = info.m_strName.GetString();
        r.attributes = info.m_lAttributes;
        auto table = daoengine::findTable(s.connection, info.m_strTable.GetString());
        auto foreign = daoengine::findTable(s.connection, info.m_strForeignTable.GetString());
        if (!table || !foreign) {
            fail(daoerr::kNoSuchTable,
                 {!table ? info.m_strTable.GetString() : info.m_strForeignTable.GetString()});
        }
        r.table = *table;
        r.foreignTable = *foreign;
        auto hasField = [&](const std::wstring& t, const CString& f) {
            for (const jettypes::Column& c : daoengine::columns(s.connection, t)) {
                if (daoengine::equalsNoCase(c.name, f.GetString())) {
                    return true;
                }
            }
            return false;
        };
        // Each pair must exist on both sides. Without a field array the loop does not run, fields
        // stays empty, and the test below raises kInvalidArgument.
        for (short i = 0; info.m_pFieldInfos && i < info.m_nFields; ++i) {
            const CDaoRelationFieldInfo& f = info.m_pFieldInfos[i];
            if (!hasField(r.table, f.m_strName) || !hasField(r.foreignTable, f.m_strForeignName)) {
                fail(daoerr::kItemNotFound);
            }
            r.fields.emplace_back(f.m_strName.GetString(), f.m_strForeignName.GetString());
        }
        if (r.name.empty() || r.fields.empty()) {
            fail(daoerr::kInvalidArgument);
        }
        daoengine::storeRelation(s.connection, r);
    });
}

void CDaoDatabase::DeleteRelation(const wchar_t* name) {
    DatabaseState& s = daoengine::openState(this);
    if (s.readOnly) {
        fail(daoerr::kReadOnly);
    }
    guarded(Op::Schema, wide(name), [&] { daoengine::deleteRelation(s.connection, wide(name)); });
}
