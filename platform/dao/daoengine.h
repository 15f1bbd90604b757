// What the DAO classes share inside: the open file's state, the schema as Jet shows it
// (columns, per-table index names, saved queries, relations), value conversion between
// variants and stored values, and the throwing of Jet's errors.
#pragma once

#include "dao/afxdao.h"
#include "dao/daoerrors.h"
#include "dao/jetsql.h"
#include "dao/jettypes.h"
#include "dao/sqlitedb.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace daoengine {

[[noreturn]] void fail(long code, std::initializer_list<std::wstring_view> args = {});
[[noreturn]] void failSqlite(const daosql::Error& error, daoerr::Op op, std::wstring_view name);
[[noreturn]] void failSyntax(const jetsql::SyntaxError& error);

// Runs work, turning SQLite's and the translator's errors into CDaoException.
template <class Work> decltype(auto) guarded(daoerr::Op op, std::wstring_view name, Work&& work) {
    try {
        return work();
    } catch (const daosql::Error& e) {
        failSqlite(e, op, name);
    } catch (const jetsql::SyntaxError& e) {
        failSyntax(e);
    }
}

std::wstring wide(const wchar_t* text); // null as ""
bool equalsNoCase(std::wstring_view a, std::wstring_view b);

struct DatabaseState {
    daosql::Connection connection;
    std::wstring path;
    bool readOnly = false;
    bool exclusive = false;
    long recordsAffected = 0;
    std::vector<CObject*> children; // open recordsets and definitions, closed with it
};

// The database's state, or 3420 when it is not open.
DatabaseState& openState(CDaoDatabase* database);

// --- schema

struct IndexField {
    std::wstring name;
    bool descending = false;
};

struct IndexDesc {
    std::wstring name;   // as Jet shows it, unique within its table
    std::string sqlName; // SQLite's name, unique within the file
    std::vector<IndexField> fields;
    bool unique = false;
    bool primary = false;
};

inline constexpr const wchar_t* kQueriesTable = L"MSysQvQueries";
inline constexpr const wchar_t* kRelationsTable = L"MSysQvRelations";

bool isSystemTable(std::wstring_view name);
std::vector<std::wstring> tableNames(daosql::Connection& c);
// The table's name as stored, for a name in any case.
std::optional<std::wstring> findTable(daosql::Connection& c, std::wstring_view name);
std::vector<jettypes::Column> columns(daosql::Connection& c, const std::wstring& table);
std::vector<IndexDesc> indexes(daosql::Connection& c, const std::wstring& table);
std::string sqlIndexName(const std::wstring& table, const std::wstring& index, bool primary);
void createIndex(daosql::Connection& c, const std::wstring& table, const IndexDesc& index);

// Jet SQL with the database's saved queries usable as tables.
jetsql::Options translateOptions(daosql::Connection& c);
jetsql::Translation translateSql(daosql::Connection& c, std::wstring_view sql,
                                 bool prependRowid = false);

struct SavedQuery {
    std::wstring name;
    std::wstring sql;
};
std::vector<SavedQuery> savedQueries(daosql::Connection& c);
std::optional<SavedQuery> findSavedQuery(daosql::Connection& c, std::wstring_view name);
void storeSavedQuery(daosql::Connection& c, const SavedQuery& query, bool isNew);
void deleteSavedQuery(daosql::Connection& c, std::wstring_view name);

struct Relation {
    std::wstring name;
    std::wstring table;
    std::wstring foreignTable;
    long attributes = 0;
    std::vector<std::pair<std::wstring, std::wstring>> fields; // field, foreign field
};
std::vector<Relation> relations(daosql::Connection& c);
void storeRelation(daosql::Connection& c, const Relation& relation);
void deleteRelation(daosql::Connection& c, std::wstring_view name);

// --- values

COleVariant toVariant(const daosql::Value& value, const jettypes::Column& column);
// The value to store in the column; throws 3421 (conversion), 3163 (too long), 3349.
daosql::Value toStorage(const VARIANT& value, const jettypes::Column& column);
// A Seek key as SQLite compares it; an empty or null variant is null.
daosql::Value keyValue(const VARIANT& value);
// The column's default as a value (null without one).
daosql::Value defaultValue(daosql::Connection& c, const jettypes::Column& column);

struct QueryDefState {
    bool open = false;
    bool saved = false;
    std::wstring name;
    std::wstring sql;
    std::vector<std::pair<std::wstring, COleVariant>> parameterValues;
    long recordsAffected = 0;
};

// The statement's declared parameters bound from the values set on the query; 3061 when
// one has no value.
void bindParameters(daosql::Statement& statement, const jetsql::Translation& translation,
                    const std::vector<std::pair<std::wstring, COleVariant>>& values);

void fillFieldInfo(const jettypes::Column& column, CDaoFieldInfo& info, DWORD level);
void fillIndexInfo(const IndexDesc& index, CDaoIndexInfo& info);

} // namespace daoengine
