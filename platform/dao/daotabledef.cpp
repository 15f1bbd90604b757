/*
 * Implements a DAO table definition on top of SQLite. A definition has two phases: after Create,
 * its fields and indexes collect in memory until Append writes them out in one transaction; after
 * Append or Open, the same methods read and change the database's own schema. The appended flag
 * picks the phase for field and index calls, so a change to one branch usually needs a look at the
 * other. Calls that need an open definition pass through openDef, and database work runs inside
 * guarded and, for writes, writeTransaction. Closing detaches the object from its database.
 */
#include "dao/daoengine.h"

using daoengine::fail;
using daoengine::guarded;
using daoengine::wide;
using daoerr::Op;

namespace daoengine {

// State behind one CDaoTableDef. Create and Open replace it whole, so nothing of an earlier
// definition carries over into the next.
struct TableDefState {
    bool open = false;
    bool appended = false; // false while a new definition waits for Append
    std::wstring name;
    long attributes = 0;
    std::wstring connect;
    std::wstring sourceTable;
    // Both lists are filled while appended is false and emptied by a successful Append; from then
    // on the schema is read from the database at each call.
    std::vector<jettypes::Column> pendingFields;
    std::vector<IndexDesc> pendingIndexes;
};

} // namespace daoengine

namespace {

// Gate for the methods that need an open definition. Callers use the returned reference without a
// test of their own, relying on fail not to return.
daoengine::TableDefState& openDef(const std::unique_ptr<daoengine::TableDefState>& s) {
    if (!s->open) {
        fail(daoerr::kObjectClosed);
    }
    return *s;
}

// Before Append a table's fields and indexes exist only in its definition; deleting one
// there takes it out of the list, and a name not in it is not in the collection (3265).
template <class Item> void erasePending(std::vector<Item>& pending, const std::wstring& name) {
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        // Names match without regard to case. The return right after erase matters because erase
        // invalidates the iterator.
        if (daoengine::equalsNoCase(it->name, name)) {
            pending.erase(it);
            return;
        }
    }
    fail(daoerr::kItemNotFound);
}

// Turns the caller's field description into a column and refuses bad ones before anything is
// stored. CreateField runs it ahead of both its branches, so pending and live tables obey the same
// rules.
jettypes::Column columnFrom(const CDaoFieldInfo& info) {
    jettypes::Column c;
    c.name = info.m_strName.GetString();
    c.type = info.m_nType;
    // The caller's size counts for text alone; other types get the size fixed by their type,
    // whatever was passed in.
    c.size = info.m_nType == dbText ? info.m_lSize : jettypes::fixedSize(info.m_nType);
    // Attribute bits other than auto-increment are dropped here.
    c.attributes = info.m_lAttributes & dbAutoIncrField;
    if (c.counter() && c.type != dbLong) {
        fail(daoerr::kInvalidFieldType);
    }
    // A counter counts as required even when the caller left m_bRequired false.
    c.required = info.m_bRequired != FALSE || c.counter();
    c.allowZeroLength = info.m_bAllowZeroLength != FALSE;
    c.defaultValue = info.m_strDefaultValue.GetString();
    if (c.name.empty()) {
        fail(daoerr::kInvalidArgument);
    }
    if (!jettypes::isKnownType(c.type)) {
        fail(daoerr::kInvalidFieldType);
    }
    return c;
}

// SQLite adds no required column without a default to a table, so the table is made again
// with it; rows that exist get the type's blank in it, keeping their rowids.
void rebuildWithRequiredField(daosql::Connection& c, const std::wstring& table,
                              const jettypes::Column& field) {
    // Columns and indexes are read while the old table still exists. Dropping a table in SQLite
    // drops its indexes too, and this copy is what they are made from again.
    const auto cols = daoengine::columns(c, table);
    const auto indexes = daoengine::indexes(c, table);
    const std::wstring scratch = table + L"!rebuild";
    std::string create = "CREATE TABLE " + daosql::quoteName(scratch) + " (";
    // One name list serves both the INSERT and the SELECT, so old values keep their columns. For a
    // table T with column A and a new number field B, the copy fills (rowid, A, B) from SELECT
    // rowid, A, 0.
    std::string names = "rowid";
    for (const jettypes::Column& col : cols) {
        create += jettypes::declaration(col) + ", ";
        names += ", " + daosql::quoteName(col.name);
    }
    create += jettypes::declaration(field) + ")";
    // A null would break the rule that the field is required, hence an empty string for textual
    // types and 0 for the rest.
    const std::string blank = field.textual() ? "''" : "0";
    // These steps belong in one transaction: between the DROP and the RENAME no table carries the
    // real name.
    c.writeTransaction([&] {
        c.exec(create);
        c.exec("INSERT INTO " + daosql::quoteName(scratch) + " (" + names + ", " +
               daosql::quoteName(field.name) + ") SELECT " + names + ", " + blank + " FROM " +
               daosql::quoteName(table));
        c.exec("DROP TABLE " + daosql::quoteName(table));
        c.exec("ALTER TABLE " + daosql::quoteName(scratch) + " RENAME TO " +
               daosql::quoteName(table));
        // Indexes come after the rename because createIndex is given the final table name.
        for (const daoengine::IndexDesc& index : indexes) {
            daoengine::createIndex(c, table, index);
        }
    });
}

} // namespace

CDaoTableDef::CDaoTableDef(CDaoDatabase* database)
    : m_pDatabase(database), m_state(std::make_unique<daoengine::TableDefState>()) {}

CDaoTableDef::~CDaoTableDef() {
    // Detaches from the database, so that it is not left with a pointer to a destroyed object.
    Close();
}

// Starts a new definition in memory; no table is made until Append, which is also where a name
// already in use is noticed.
void CDaoTableDef::Create(const wchar_t* name, long attributes, const wchar_t* sourceTable,
                          const wchar_t* connect) {
    // Called for its check alone, and before Close, so a failure here leaves the current
    // definition as it was.
    daoengine::openState(m_pDatabase);
    // Has to come before the state is replaced: Close reads the old open flag to decide whether to
    // detach.
    Close();
    *m_state = daoengine::TableDefState();
    m_state->open = true;
    m_state->name = wide(name);
    m_state->attributes = attributes;
    m_state->sourceTable = wide(sourceTable);
    m_state->connect = wide(connect);
    m_pDatabase->attach(this);
}

// Writes the collected definition to the database. Checks on the object itself come first, then
// the lookup by name, and a refusal at either stage leaves the state as it was.
void CDaoTableDef::Append() {
    auto& d = openDef(m_state);
    auto& db = daoengine::openState(m_pDatabase);
    if (d.appended) {
        fail(daoerr::kObjectExists, {d.name});
    }
    if (!d.connect.empty() || !d.sourceTable.empty()) {
        fail(daoerr::kNotSupported); // linked tables are not carried by this engine
    }
    if (db.readOnly) {
        fail(daoerr::kReadOnly);
    }
    if (d.pendingFields.empty()) {
        fail(daoerr::kInvalidOperation); // Jet refuses a table without fields
    }
    guarded(Op::Schema, d.name, [&] {
        // Tables and saved queries share one set of names, so either kind blocks the new table.
        if (daoengine::findTable(db.connection, d.name) ||
            daoengine::findSavedQuery(db.connection, d.name)) {
            fail(daoerr::kTableExists, {d.name});
        }
        std::string sql = "CREATE TABLE " + daosql::quoteName(d.name) + " (";
        // The separator goes before each column but the first: two fields give "CREATE TABLE name
        // (first, second", and the closing bracket is added at exec.
        for (size_t i = 0; i < d.pendingFields.size(); ++i) {
            sql += (i ? ", " : "") + jettypes::declaration(d.pendingFields[i]);
        }
        // The table and its indexes are made in one transaction, so they stand or fall together.
        db.connection.writeTransaction([&] {
            db.connection.exec(sql + ")");
            for (const daoengine::IndexDesc& index : d.pendingIndexes) {
                daoengine::createIndex(db.connection, d.name, index);
            }
        });
    });
    // Reached after the writes succeeded; clearing the lists earlier would lose the definition
    // when Append fails.
    d.pendingFields.clear();
    d.pendingIndexes.clear();
    d.appended = true;
}

// Binds the object to an existing table. The previous definition is closed before the lookup, so
// an unknown name leaves the object closed.
void CDaoTableDef::Open(const wchar_t* name) {
    auto& db = daoengine::openState(m_pDatabase);
    Close();
    auto table =
        guarded(Op::Read, db.path, [&] { return daoengine::findTable(db.connection, wide(name)); });
    if (!table) {
        fail(daoerr::kItemNotFound);
    }
    *m_state = daoengine::TableDefState();
    m_state->open = true;
    m_state->appended = true;
    // Keeps the name as findTable returned it rather than the caller's argument.
    m_state->name = *table;
    // Attributes are worked out from the name, since Append writes none to the database; an
    // ordinary table reports 0.
    m_state->attributes = daoengine::isSystemTable(*table) ? dbSystemObject : 0;
    m_pDatabase->attach(this);
}

// A second call does nothing. The flag is cleared before detach, so a Close arriving from there
// would return without detaching again. The other values stay until the next Create or Open, but
// openDef refuses access to them.
void CDaoTableDef::Close() {
    if (m_state && m_state->open) {
        m_state->open = false;
        if (m_pDatabase) {
            m_pDatabase->detach(this);
        }
    }
}

BOOL CDaoTableDef::IsOpen() const {
    return m_state->open ? TRUE : FALSE;
}

// Answers FALSE for a closed definition instead of failing. The order matters: the open flag is
// tested before m_pDatabase is followed, and the database's IsOpen before its state is read.
BOOL CDaoTableDef::CanUpdate() const {
    return m_state->open && m_pDatabase->IsOpen() && !m_pDatabase->state().readOnly &&
                   !daoengine::isSystemTable(m_state->name)
               ? TRUE
               : FALSE;
}

CString CDaoTableDef::GetName() const {
    return openDef(m_state).name.c_str();
}

// Before Append a rename just changes the definition, and a clash shows up at Append. Afterwards
// the table is renamed in the database and its indexes are made again.
void CDaoTableDef::SetName(const wchar_t* name) {
    auto& d = openDef(m_state);
    const std::wstring newName = wide(name);
    if (!d.appended) {
        d.name = newName;
        return;
    }
    auto& db = daoengine::openState(m_pDatabase);
    if (db.readOnly) {
        fail(daoerr::kReadOnly);
    }
    guarded(Op::Schema, d.name, [&] {
        if (!daoengine::equalsNoCase(newName, d.name) &&
            (daoengine::findTable(db.connection, newName) ||
             daoengine::findSavedQuery(db.connection, newName))) {
            fail(daoerr::kTableExists, {newName});
        }
        // Read before the rename, while the old name still finds them.
        auto indexes = daoengine::indexes(db.connection, d.name);
        db.connection.writeTransaction([&] {
            db.connection.exec("ALTER TABLE " + daosql::quoteName(d.name) + " RENAME TO " +
                               daosql::quoteName(newName));
            // SQLite's index names carry the table's name; make them again under the new one
            for (daoengine::IndexDesc index : indexes) {
                // The DROP needs the old sqlName, so the new one is assigned after it. The loop
                // variable is a copy because it is modified here.
                db.connection.exec("DROP INDEX " +
                                   daosql::quoteName(jetsql::fromUtf8(index.sqlName)));
                index.sqlName = daoengine::sqlIndexName(newName, index.name, index.primary);
                daoengine::createIndex(db.connection, newName, index);
            }
        });
    });
    // Changed last, so that after a failed rename the object still refers to the name it had.
    d.name = newName;
}

CString CDaoTableDef::GetConnect() const {
    return openDef(m_state).connect.c_str();
}
// Kept in the object alone. A connect string or source table that is not empty makes a later
// Append fail as unsupported.
void CDaoTableDef::SetConnect(const wchar_t* connect) {
    openDef(m_state).connect = wide(connect);
}
CString CDaoTableDef::GetSourceTableName() const {
    return openDef(m_state).sourceTable.c_str();
}
void CDaoTableDef::SetSourceTableName(const wchar_t* source) {
    openDef(m_state).sourceTable = wide(source);
}
long CDaoTableDef::GetAttributes() const {
    return openDef(m_state).attributes;
}

void CDaoTableDef::RefreshLink() {
    // Called for its check: a closed definition reports that it is closed before links are
    // reported as unsupported.
    openDef(m_state);
    fail(daoerr::kNotSupported);
}

// Runs a count query at each call, so the result is not cached. A pending definition has no rows
// and gives 0, though its database must still be open.
long CDaoTableDef::GetRecordCount() {
    auto& d = openDef(m_state);
    auto& db = daoengine::openState(m_pDatabase);
    if (!d.appended) {
        return 0;
    }
    return guarded(Op::Read, d.name, [&] {
        daosql::Statement s(db.connection, "SELECT count(*) FROM " + daosql::quoteName(d.name));
        s.step();
        return static_cast<long>(s.column(0).integer);
    });
}

// Packs the arguments into a CDaoFieldInfo for the other overload; the required flag, default
// value and zero-length permission stay as its constructor leaves them.
void CDaoTableDef::CreateField(const wchar_t* name, short type, long size, long attributes) {
    CDaoFieldInfo info;
    info.m_strName = name;
    info.m_nType = type;
    info.m_lSize = size;
    info.m_lAttributes = attributes;
    CreateField(info);
}

// Adds a field to the definition or to the live table. A live table has two routes: ADD COLUMN
// where SQLite accepts it, and a rebuild of the whole table where it does not.
void CDaoTableDef::CreateField(CDaoFieldInfo& info) {
    auto& d = openDef(m_state);
    jettypes::Column c = columnFrom(info);
    if (!d.appended) {
        for (const jettypes::Column& existing : d.pendingFields) {
            if (daoengine::equalsNoCase(existing.name, c.name)) {
                fail(daoerr::kFieldDefinedTwice);
            }
        }
        // Position counted from 0, taken before the push: the third field gets 2.
        c.ordinal = static_cast<short>(d.pendingFields.size());
        jettypes::declaration(c); // a default that is no constant fails here, not at Append
        d.pendingFields.push_back(c);
        return;
    }
    auto& db = daoengine::openState(m_pDatabase);
    if (db.readOnly) {
        fail(daoerr::kReadOnly);
    }
    guarded(Op::Schema, d.name, [&] {
        for (const jettypes::Column& existing : daoengine::columns(db.connection, d.name)) {
            if (daoengine::equalsNoCase(existing.name, c.name)) {
                fail(daoerr::kFieldDefinedTwice);
            }
        }
        if (c.counter()) {
            fail(daoerr::kInvalidOperation); // a counter is the rowid, fixed when made
        }
        // A plain ADD COLUMN does for an optional field or one with a default. A required Long
        // without a default, for instance, goes on to the rebuild, since existing rows would have
        // no value for it.
        if (!c.required || !c.defaultValue.empty()) {
            db.connection.writeTransaction([&] {
                db.connection.exec("ALTER TABLE " + daosql::quoteName(d.name) + " ADD COLUMN " +
                                   jettypes::declaration(c));
            });
            return;
        }
        rebuildWithRequiredField(db.connection, d.name, c);
    });
}

void CDaoTableDef::DeleteField(const wchar_t* name) {
    auto& d = openDef(m_state);
    const std::wstring field = wide(name);
    if (!d.appended) {
        erasePending(d.pendingFields, field);
        return;
    }
    auto& db = daoengine::openState(m_pDatabase);
    if (db.readOnly) {
        fail(daoerr::kReadOnly);
    }
    guarded(Op::Schema, d.name, [&] {
        // Takes the table's own spelling of the name; if it is still empty after the loop, no
        // column matched.
        std::wstring stored;
        for (const jettypes::Column& c : daoengine::columns(db.connection, d.name)) {
            if (daoengine::equalsNoCase(c.name, field)) {
                stored = c.name;
                // A counter cannot be dropped and is reported with the same code as an indexed
                // field.
                if (c.counter()) {
                    fail(daoerr::kFieldInIndex);
                }
            }
        }
        if (stored.empty()) {
            fail(daoerr::kItemNotFound);
        }
        // SQLite refuses to drop a column that an index uses, so the case is found beforehand and
        // given its DAO error. The index has to be deleted first.
        for (const daoengine::IndexDesc& index : daoengine::indexes(db.connection, d.name)) {
            for (const daoengine::IndexField& f : index.fields) {
                if (daoengine::equalsNoCase(f.name, stored)) {
                    fail(daoerr::kFieldInIndex);
                }
            }
        }
        db.connection.writeTransaction([&] {
            db.connection.exec("ALTER TABLE " + daosql::quoteName(d.name) + " DROP COLUMN " +
                               daosql::quoteName(stored));
        });
    });
}

// Turns the position into a name, with GetFieldInfo rejecting one out of range. Later fields move
// down after a deletion, so a loop that deletes by position should run from the end.
void CDaoTableDef::DeleteField(int index) {
    CDaoFieldInfo info;
    GetFieldInfo(index, info);
    DeleteField(info.m_strName.GetString());
}

short CDaoTableDef::GetFieldCount() {
    auto& d = openDef(m_state);
    if (!d.appended) {
        return static_cast<short>(d.pendingFields.size());
    }
    auto& db = daoengine::openState(m_pDatabase);
    return guarded(Op::Read, d.name, [&] {
        return static_cast<short>(daoengine::columns(db.connection, d.name).size());
    });
}

// Positions run from 0 to the count less one. For a live table the whole column list is read again
// at each call, so a position is good only until the schema changes.
void CDaoTableDef::GetFieldInfo(int index, CDaoFieldInfo& info, DWORD level) {
    auto& d = openDef(m_state);
    std::vector<jettypes::Column> cols = d.pendingFields;
    if (d.appended) {
        auto& db = daoengine::openState(m_pDatabase);
        cols = guarded(Op::Read, d.name, [&] { return daoengine::columns(db.connection, d.name); });
    }
    if (index < 0 || index >= static_cast<int>(cols.size())) {
        fail(daoerr::kItemNotFound);
    }
    daoengine::fillFieldInfo(cols[index], info, level);
}

// Tries the fields in order and leaves info filled with the match. Each probe overwrites info, so
// after a failed search it holds the last field tried.
void CDaoTableDef::GetFieldInfo(const wchar_t* name, CDaoFieldInfo& info, DWORD level) {
    const short count = GetFieldCount();
    for (short i = 0; i < count; ++i) {
        GetFieldInfo(i, info, level);
        if (daoengine::equalsNoCase(info.m_strName.GetString(), wide(name))) {
            return;
        }
    }
    fail(daoerr::kItemNotFound);
}

// Builds the description first, then checks it against the pending lists or the live schema before
// storing it there.
void CDaoTableDef::CreateIndex(CDaoIndexInfo& info) {
    auto& d = openDef(m_state);
    daoengine::IndexDesc index;
    index.name = info.m_strName.GetString();
    index.primary = info.m_bPrimary != FALSE;
    // A primary key is unique even if the caller did not say so.
    index.unique = info.m_bUnique != FALSE || index.primary;
    // A null m_pFieldInfos skips the loop whatever m_nFields says; the empty list is then refused
    // below.
    for (short i = 0; info.m_pFieldInfos && i < info.m_nFields; ++i) {
        index.fields.push_back({info.m_pFieldInfos[i].m_strName.GetString(),
                                info.m_pFieldInfos[i].m_bDescending != FALSE});
    }
    if (index.name.empty() || index.fields.empty() || index.name.find(L'!') != std::wstring::npos) {
        fail(daoerr::kInvalidArgument);
    }
    index.sqlName = daoengine::sqlIndexName(d.name, index.name, index.primary);
    // Shared by both phases so that they refuse the same things: a name already taken, a second
    // primary key, and a field the table lacks.
    auto check = [&](const std::vector<daoengine::IndexDesc>& existing,
                     const std::vector<jettypes::Column>& cols) {
        for (const daoengine::IndexDesc& e : existing) {
            if (daoengine::equalsNoCase(e.name, index.name)) {
                fail(daoerr::kIndexExists);
            }
            if (e.primary && index.primary) {
                fail(daoerr::kPrimaryKeyExists);
            }
        }
        for (const daoengine::IndexField& f : index.fields) {
            bool found = false;
            for (const jettypes::Column& c : cols) {
                found = found || daoengine::equalsNoCase(c.name, f.name);
            }
            if (!found) {
                fail(daoerr::kItemNotFound);
            }
        }
    };
    if (!d.appended) {
        // Checked against the fields collected so far, so a field has to be created before an
        // index that uses it.
        check(d.pendingIndexes, d.pendingFields);
        d.pendingIndexes.push_back(index);
        return;
    }
    auto& db = daoengine::openState(m_pDatabase);
    if (db.readOnly) {
        fail(daoerr::kReadOnly);
    }
    guarded(Op::Schema, d.name, [&] {
        // Runs inside guarded because it reads the live schema.
        check(daoengine::indexes(db.connection, d.name), daoengine::columns(db.connection, d.name));
        db.connection.writeTransaction(
            [&] { daoengine::createIndex(db.connection, d.name, index); });
    });
}

void CDaoTableDef::DeleteIndex(const wchar_t* name) {
    auto& d = openDef(m_state);
    const std::wstring wanted = wide(name);
    if (!d.appended) {
        erasePending(d.pendingIndexes, wanted);
        return;
    }
    auto& db = daoengine::openState(m_pDatabase);
    if (db.readOnly) {
        fail(daoerr::kReadOnly);
    }
    guarded(Op::Schema, d.name, [&] {
        for (const daoengine::IndexDesc& index : daoengine::indexes(db.connection, d.name)) {
            if (daoengine::equalsNoCase(index.name, wanted)) {
                db.connection.writeTransaction([&] {
                    // SQLite knows the index by sqlName, while the caller's name was matched
                    // against index.name, so the DROP must use the former.
                    db.connection.exec("DROP INDEX " +
                                       daosql::quoteName(jetsql::fromUtf8(index.sqlName)));
                });
                // Leaves the lambda before the fail below, which is reached when no index matched.
                return;
            }
        }
        fail(daoerr::kItemNotFound);
    });
}

void CDaoTableDef::DeleteIndex(int index) {
    CDaoIndexInfo info;
    GetIndexInfo(index, info);
    DeleteIndex(info.m_strName.GetString());
}

short CDaoTableDef::GetIndexCount() {
    auto& d = openDef(m_state);
    if (!d.appended) {
        return static_cast<short>(d.pendingIndexes.size());
    }
    auto& db = daoengine::openState(m_pDatabase);
    return guarded(Op::Read, d.name, [&] {
        return static_cast<short>(daoengine::indexes(db.connection, d.name).size());
    });
}

// The level is ignored; fillIndexInfo takes no such argument.
void CDaoTableDef::GetIndexInfo(int index, CDaoIndexInfo& info, DWORD) {
    auto& d = openDef(m_state);
    std::vector<daoengine::IndexDesc> all = d.pendingIndexes;
    if (d.appended) {
        auto& db = daoengine::openState(m_pDatabase);
        all = guarded(Op::Read, d.name, [&] { return daoengine::indexes(db.connection, d.name); });
    }
    if (index < 0 || index >= static_cast<int>(all.size())) {
        fail(daoerr::kItemNotFound);
    }
    daoengine::fillIndexInfo(all[index], info);
}

// Searches as GetFieldInfo by name does, overwriting info at each probe and reading a live table's
// indexes again for each position.
void CDaoTableDef::GetIndexInfo(const wchar_t* name, CDaoIndexInfo& info, DWORD level) {
    const short count = GetIndexCount();
    for (short i = 0; i < count; ++i) {
        GetIndexInfo(i, info, level);
        if (daoengine::equalsNoCase(info.m_strName.GetString(), wide(name))) {
            return;
        }
    }
    fail(daoerr::kItemNotFound);
}
