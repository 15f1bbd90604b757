#include "dao/daoengine.h"

#include <algorithm>

namespace daoengine {
namespace {

using daosql::Statement;
using daosql::Value;

constexpr wchar_t kIndexSeparator = L'!'; // never part of a Jet name
// Third part of an index name, present just for a primary index; indexes compares it exactly, so
// changing it would orphan the primary flag of existing databases.
constexpr const wchar_t* kPrimaryMark = L"P";

// Runs a query and collects its first column as text. SQLite numbers parameters from 1, so args[0]
// fills ?1.
std::vector<std::wstring> column0(daosql::Connection& c, const std::string& sql,
                                  const std::vector<Value>& args = {}) {
    Statement s(c, sql);
    for (size_t i = 0; i < args.size(); ++i) {
        s.bind(static_cast<int>(i + 1), args[i]);
    }
    std::vector<std::wstring> out;
    while (s.step()) {
        out.push_back(s.column(0).text);
    }
    return out;
}

bool tableExists(daosql::Connection& c, const wchar_t* name) {
    return findTable(c, name).has_value();
}

} // namespace

// Gate for code that starts from a CDaoDatabase: a null pointer and a closed database are both
// reported as kObjectClosed before the state is touched.
DatabaseState& openState(CDaoDatabase* database) {
    if (!database || !database->IsOpen()) {
        fail(daoerr::kObjectClosed);
    }
    return database->state();
}

// The length test comes first so that short names are plainly not system tables: "MSy" fails,
// while "msysObjects" and "MSys" itself pass.
bool isSystemTable(std::wstring_view name) {
    return name.size() >= 4 && equalsNoCase(name.substr(0, 4), L"MSys");
}

// In LIKE a bare underscore matches any character, hence the escape: without it a user table
// called "sqliteXdata" would be hidden along with SQLite's own. MSys tables are not filtered out
// here.
std::vector<std::wstring> tableNames(daosql::Connection& c) {
    return column0(c, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                      "'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
}

// Looks the name up ignoring ASCII case and returns the spelling stored in the schema, not the
// caller's: asking for "orders" can give "Orders".
std::optional<std::wstring> findTable(daosql::Connection& c, std::wstring_view name) {
    auto found = column0(c,
                         "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                         "COLLATE NOCASE AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                         {Value::ofText(std::wstring(name))});
    if (found.empty()) {
        return std::nullopt;
    }
    return found.front();
}

// Reads table_info, whose columns are position, name, declared type, not-null flag, default and
// primary key position. An unknown table gives no rows and so an empty list, not an error.
std::vector<jettypes::Column> columns(daosql::Connection& c, const std::wstring& table) {
    Statement s(c, "PRAGMA table_info(" + daosql::quoteName(table) + ")");
    std::vector<jettypes::Column> out;
    while (s.step()) {
        Value def = s.column(4);
        std::optional<std::wstring> term;
        // A column without a default gives SQL null, which stays nullopt so that it differs from a
        // default whose text is empty.
        if (!def.isNull()) {
            term = def.text;
        }
        out.push_back(jettypes::describe(s.column(1).text, jetsql::toUtf8(s.column(2).text),
                                         s.column(3).integer != 0, term, s.column(5).integer != 0,
                                         static_cast<short>(s.column(0).integer)));
    }
    return out;
}

// SQLite index names share one namespace across the database, so the table name goes in front to
// let two tables use the same index name. Index PrimaryKey on Orders becomes "Orders!PrimaryKey!P"
// when primary, and "Orders!ByDate" shows the plain form.
std::string sqlIndexName(const std::wstring& table, const std::wstring& index, bool primary) {
    std::wstring name = table + kIndexSeparator + index;
    if (primary) {
        name += std::wstring(1, kIndexSeparator) + kPrimaryMark;
    }
    return jetsql::toUtf8(name);
}

std::vector<IndexDesc> indexes(daosql::Connection& c, const std::wstring& table) {
    std::vector<IndexDesc> out;
    // This comparison is case-sensitive, unlike findTable, so table must have the spelling the
    // schema holds or no index is found.
    std::vector<std::wstring> names = column0(
        c, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 ORDER BY rowid",
        {Value::ofText(table)});
    // Name of the table's counter column, needed below for index fields that SQLite reports
    // without a name; it stays empty if there is none.
    std::wstring counter;
    for (const jettypes::Column& col : columns(c, table)) {
        if (col.counter()) {
            counter = col.name;
        }
    }
    for (const std::wstring& sqlName : names) {
        IndexDesc d;
        d.sqlName = jetsql::toUtf8(sqlName);
        // A name without a separator, such as one SQLite made for a constraint, is kept whole and
        // not marked primary here.
        d.name = sqlName;
        // In "Orders!PrimaryKey!P" the separators are at 6 and 17, so the name is the 10
        // characters from 7 and the rest, "P", sets the primary flag.
        size_t first = sqlName.find(kIndexSeparator);
        if (first != std::wstring::npos) {
            size_t second = sqlName.find(kIndexSeparator, first + 1);
            d.name = sqlName.substr(first + 1, second == std::wstring::npos ? std::wstring::npos
                                                                            : second - first - 1);
            d.primary = second != std::wstring::npos && sqlName.substr(second + 1) == kPrimaryMark;
        }
        Statement fields(c, "PRAGMA index_xinfo(" + daosql::quoteName(sqlName) + ")");
        while (fields.step()) {
            if (fields.column(5).integer == 0) {
                continue; // the rowid SQLite appends
            }
            IndexField f;
            // index_xinfo gives a null name when the indexed column is the rowid itself, which is
            // how a counter column shows up.
            f.name = fields.column(2).isNull() ? counter : fields.column(2).text;
            f.descending = fields.column(3).integer != 0;
            d.fields.push_back(f);
        }
        out.push_back(d);
    }
    // Uniqueness is reported by index_list and not by the queries above, so it is merged in by
    // matching the full SQLite name.
    Statement list(c, "PRAGMA index_list(" + daosql::quoteName(table) + ")");
    while (list.step()) {
        std::string name = jetsql::toUtf8(list.column(1).text);
        for (IndexDesc& d : out) {
            if (d.sqlName == name) {
                d.unique = list.column(2).integer != 0;
            }
        }
    }
    return out;
}

// Uses sqlName as given and ignores name, so the caller fills it from sqlIndexName first;
// otherwise indexes cannot recover the parts. A primary index is created UNIQUE even if its unique
// flag is off. At least one field is needed, as SQLite rejects an empty column list.
void createIndex(daosql::Connection& c, const std::wstring& table, const IndexDesc& index) {
    std::string sql = std::string("CREATE ") + (index.unique || index.primary ? "UNIQUE " : "") +
                      "INDEX " + daosql::quoteName(jetsql::fromUtf8(index.sqlName)) + " ON " +
                      daosql::quoteName(table) + " (";
    for (size_t i = 0; i < index.fields.size(); ++i) {
        sql += (i ? ", " : "") + daosql::quoteName(index.fields[i].name) +
               (index.fields[i].descending ? " DESC" : "");
    }
    c.exec(sql + ")");
}

// Both callbacks hold the connection by reference, so the returned options must not outlive it.
jetsql::Options translateOptions(daosql::Connection& c) {
    jetsql::Options o;
    o.columnsOf = [&c](const std::wstring& source) {
        // Preparing the statement is enough to learn the column names, so it is never stepped. The
        // source is inserted unquoted and must already be valid after FROM in SQLite.
        Statement s(c, "SELECT * FROM " + jetsql::toUtf8(source) + " LIMIT 0");
        std::vector<std::wstring> names;
        for (int i = 0; i < s.columnCount(); ++i) {
            names.push_back(s.columnName(i));
        }
        return names;
    };
    o.savedQuery = [&c](const std::wstring& name) -> std::optional<std::wstring> {
        // A table takes precedence over a saved query of the same name, so the name is then left
        // for SQLite to resolve.
        if (findTable(c, name)) {
            return std::nullopt;
        }
        auto q = findSavedQuery(c, name);
        if (!q) {
            return std::nullopt;
        }
        return q->sql;
    };
    return o;
}

jetsql::Translation translateSql(daosql::Connection& c, std::wstring_view sql, bool prependRowid) {
    jetsql::Options o = translateOptions(c);
    o.prependRowid = prependRowid;
    return jetsql::translate(sql, o);
}

std::vector<SavedQuery> savedQueries(daosql::Connection& c) {
    std::vector<SavedQuery> out;
    // The table appears with the first stored query, so its absence means an empty list; preparing
    // the SELECT without it would fail.
    if (!tableExists(c, kQueriesTable)) {
        return out;
    }
    Statement s(c, "SELECT Name, SQL FROM " + daosql::quoteName(kQueriesTable) + " ORDER BY rowid");
    while (s.step()) {
        out.push_back({s.column(0).text, s.column(1).text});
    }
    return out;
}

std::optional<SavedQuery> findSavedQuery(daosql::Connection& c, std::wstring_view name) {
    for (SavedQuery& q : savedQueries(c)) {
        if (equalsNoCase(q.name, name)) {
            return q;
        }
    }
    return std::nullopt;
}

// With isNew set, the name must be free among both saved queries and tables. Without it, an
// existing query is overwritten and an unknown name is simply added.
void storeSavedQuery(daosql::Connection& c, const SavedQuery& query, bool isNew) {
    const std::string table = daosql::quoteName(kQueriesTable);
    c.writeTransaction([&] {
        c.exec("CREATE TABLE IF NOT EXISTS " + table +
               " (Name TEXT(64) PRIMARY KEY COLLATE NOCASE, SQL LONGTEXT)");
        if (isNew && (findSavedQuery(c, query.name) || findTable(c, query.name))) {
            fail(daoerr::kObjectExists, {query.name});
        }
        // Name is a NOCASE primary key, so storing "orders" replaces "Orders" and takes the new
        // spelling. REPLACE deletes and reinserts the row, which moves the query to the end of
        // savedQueries.
        Statement s(c, "INSERT OR REPLACE INTO " + table + " (Name, SQL) VALUES (?1, ?2)");
        s.bind(1, Value::ofText(query.name));
        s.bind(2, Value::ofText(query.sql));
        s.step();
    });
}

void deleteSavedQuery(daosql::Connection& c, std::wstring_view name) {
    // Checking first turns an unknown name into kItemNotFound, and also covers a database where
    // the queries table does not exist yet and the DELETE could not be prepared.
    if (!findSavedQuery(c, name)) {
        fail(daoerr::kItemNotFound);
    }
    c.writeTransaction([&] {
        Statement s(c, "DELETE FROM " + daosql::quoteName(kQueriesTable) + " WHERE Name = ?1");
        s.bind(1, Value::ofText(std::wstring(name)));
        s.step();
    });
}

// The table holds one row per field pair, and neighbouring rows with the same name are folded
// together: a relation over two fields is two rows but one Relation with two entries. Table names
// and attributes come from the first row. This relies on a relation's rows being adjacent, as
// storeRelation writes them.
std::vector<Relation> relations(daosql::Connection& c) {
    std::vector<Relation> out;
    if (!tableExists(c, kRelationsTable)) {
        return out;
    }
    Statement s(c, "SELECT Name, TableName, ForeignTableName, Attributes, FieldName, "
                   "ForeignFieldName FROM " +
                       daosql::quoteName(kRelationsTable) + " ORDER BY rowid");
    while (s.step()) {
        std::wstring name = s.column(0).text;
        if (out.empty() || !equalsNoCase(out.back().name, name)) {
            out.push_back(Relation{name,
                                   s.column(1).text,
                                   s.column(2).text,
                                   static_cast<long>(s.column(3).integer),
                                   {}});
        }
        out.back().fields.emplace_back(s.column(4).text, s.column(5).text);
    }
    return out;
}

void storeRelation(daosql::Connection& c, const Relation& r) {
    const std::string table = daosql::quoteName(kRelationsTable);
    c.writeTransaction([&] {
        c.exec("CREATE TABLE IF NOT EXISTS " + table +
               " (Name TEXT(64) COLLATE NOCASE, TableName TEXT(64), ForeignTableName TEXT(64), "
               "Attributes LONG, FieldName TEXT(64), ForeignFieldName TEXT(64))");
        // Name repeats across the rows of one relation and so has no unique constraint; this scan
        // is what keeps names distinct. A second relation with the same name could otherwise be
        // merged into the first when read.
        for (const Relation& existing : relations(c)) {
            if (equalsNoCase(existing.name, r.name)) {
                fail(daoerr::kObjectExists, {r.name});
            }
        }
        // A relation without field pairs writes no rows, so relations will not list it afterwards.
        for (const auto& [field, foreign] : r.fields) {
            Statement s(c, "INSERT INTO " + table +
                               " (Name, TableName, ForeignTableName, Attributes, FieldName, "
                               "ForeignFieldName) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
            s.bind(1, Value::ofText(r.name));
            s.bind(2, Value::ofText(r.table));
            s.bind(3, Value::ofText(r.foreignTable));
            s.bind(4, Value::ofInteger(r.attributes));
            s.bind(5, Value::ofText(field));
            s.bind(6, Value::ofText(foreign));
            s.step();
        }
    });
}

void deleteRelation(daosql::Connection& c, std::wstring_view name) {
    auto all = relations(c);
    if (std::none_of(all.begin(), all.end(),
                     [&](const Relation& r) { return equalsNoCase(r.name, name); })) {
        fail(daoerr::kItemNotFound);
    }
    c.writeTransaction([&] {
        // Removes all field rows of the relation at once; the column's NOCASE collation lets the
        // name match in any ASCII case.
        Statement s(c, "DELETE FROM " + daosql::quoteName(kRelationsTable) + " WHERE Name = ?1");
        s.bind(1, Value::ofText(std::wstring(name)));
        s.step();
    });
}

void fillFieldInfo(const jettypes::Column& col, CDaoFieldInfo& info, DWORD level) {
    // filled in place: a caller reading every field's information reuses one object
    info.m_strName = col.name.c_str();
    info.m_nType = col.type;
    info.m_lSize = col.size;
    info.m_lAttributes = col.attributes;
    // The members from here on are reset first, so that a reused object does not carry over values
    // from the previous field when level asks for less.
    info.m_nOrdinalPosition = 0;
    info.m_bRequired = FALSE;
    info.m_bAllowZeroLength = FALSE;
    info.m_lCollatingOrder = 0;
    for (CString* text :
         {&info.m_strForeignName, &info.m_strSourceField, &info.m_strSourceTable,
          &info.m_strValidationRule, &info.m_strValidationText, &info.m_strDefaultValue}) {
        text->Empty();
    }
    if (level & AFX_DAO_SECONDARY_INFO) {
        info.m_nOrdinalPosition = col.ordinal;
        info.m_bRequired = col.required ? TRUE : FALSE;
        info.m_bAllowZeroLength = col.allowZeroLength ? TRUE : FALSE;
        info.m_lCollatingOrder = jettypes::kJetCollatingOrder;
    }
    // Compares against the whole mask, so a level with just some of its bits leaves the default
    // value empty. The other texts cleared above stay empty at any level.
    if ((level & AFX_DAO_ALL_INFO) == AFX_DAO_ALL_INFO) {
        info.m_strDefaultValue = col.defaultValue.c_str();
    }
}

// Starts from a fresh object so nothing remains from earlier use. A primary index is reported as
// unique and required whatever its own unique flag says.
void fillIndexInfo(const IndexDesc& d, CDaoIndexInfo& info) {
    info = CDaoIndexInfo();
    info.m_strName = d.name.c_str();
    info.m_bPrimary = d.primary ? TRUE : FALSE;
    info.m_bUnique = d.unique || d.primary ? TRUE : FALSE;
    info.m_bRequired = d.primary ? TRUE : FALSE;
    std::vector<CDaoIndexFieldInfo> fields;
    for (const IndexField& f : d.fields) {
        CDaoIndexFieldInfo fi;
        fi.m_strName = f.name.c_str();
        fi.m_bDescending = f.descending ? TRUE : FALSE;
        fields.push_back(fi);
    }
    info.setFields(std::move(fields));
}

} // namespace daoengine
