// The engine behind the table record classes. Each record class describes its table once, as
// a list of columns (name, type, nullable); one RecordRow per record object keeps the current
// row, the null and changed flags and the add or edit state, and does the loading, seeking,
// moving and writing for every table alike. The record classes add only their own key
// finders and the getters and setters named after their columns.
#pragma once

#include "mfc/afxstr.h"
#include "mfc/oleauto.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <span>
#include <vector>

class CDBConnection;

enum class ColumnKind { Long, Double, Text, Bool };

struct RecordColumn {
    const wchar_t* name;
    ColumnKind kind;
    bool nullable;
};

struct RecordTableDef {
    const wchar_t* table;
    // Column order; the first column is the primary key, and the primary index has its name.
    std::span<const RecordColumn> columns;
    // The order in which Update sends changed columns, as positions in `columns`; empty for
    // column order.
    std::span<const int> writeOrder = {};

    const wchar_t* primaryIndex() const { return columns.front().name; }
};

// The two columns that tie a row to a master database; a record built not to write them
// passes them over in Update.
inline constexpr const wchar_t* kMasterDatabaseColumn = L"ixMasterDatabase";
inline constexpr const wchar_t* kMasterDatabaseIndexColumn = L"iMasterDatabaseIndex";

class RecordRow {
public:
    RecordRow(const RecordTableDef& def, CDBConnection* connection, bool noMasterColumns = false);
    ~RecordRow();
    RecordRow(const RecordRow&) = delete;
    RecordRow& operator=(const RecordRow&) = delete;

    const RecordTableDef& def() const { return m_def; }

    // Values. The nullable getters write the value in every case and answer "not null".
    long getLong(int column) const { return m_cells[column].l; }
    double getDouble(int column) const { return m_cells[column].d; }
    CString getText(int column) const { return m_cells[column].s; }
    bool getBool(int column) const { return m_cells[column].b; }
    bool getLong(int column, long& out) const;
    bool getDouble(int column, double& out) const;
    bool getText(int column, CString& out) const;
    bool getBool(int column, bool& out) const;
    void setLong(int column, long value);
    void setDouble(int column, double value);
    void setText(int column, const CString& value);
    void setBool(int column, bool value);
    // The value stays as it was; the column is written as null.
    void setNull(int column);
    bool isNull(int column) const { return m_cells[column].null; }
    bool isDirty(int column) const { return m_cells[column].dirty; }
    // For a record that fills its row in memory without marking it for writing.
    void setUnchanged(int column) { m_cells[column].dirty = false; }

    // Opens the table on `index` and seeks one to three keys; a found row is loaded.
    bool seekOn(const wchar_t* index, std::initializer_list<COleVariant> keys);

    // The operations every record class shares.
    bool Seek(long ix);
    void CloseTable();
    void SetIndex(const CString& index);
    bool IsBOF();
    bool IsEOF();
    void MoveFirst();
    void MoveNext();
    void MoveLast();
    void BeginAdd();
    void BeginEdit();
    void Delete();
    void GetFieldValue(const CString& column, COleVariant* out);
    void Update();
    void ClearDirty();
    void FromRecord(COleSafeArray& row);

    CDBConnection* pConn;
    bool bNoMasterColumns;
    bool bAdding = false;
    bool bEditing = false;
    long ixEdit = 0;

private:
    struct Cell {
        long l = 0;
        double d = 0.0;
        CString s;
        bool b = false;
        bool null = false;
        bool dirty = false;
    };

    template <class T> bool get(int column, T Cell::*member, T& out) const {
        out = m_cells[column].*member;
        return !m_cells[column].null;
    }
    template <class T> void set(int column, T Cell::*member, const T& value) {
        Cell& c = m_cells[column];
        c.*member = value;
        c.null = false;
        c.dirty = true;
    }
    // Loads a row array handed back by the connection.
    void load(VARIANT& row);
    bool isMasterColumn(int column) const;
    COleVariant encoded(int column) const;
    void decode(int column, const VARIANT& value);
    int columnNamed(const CString& name) const;

    const RecordTableDef& m_def;
    std::vector<Cell> m_cells;
};

// Column positions and accessors generated from a record class's column list. A column list
// is a macro taking COLUMN(name, Kind, Nullability) per column, Kind one of Long, Double,
// Text, Bool and Nullability NotNull or Nullable; the class holds its RecordRow as `row`.
#define QV_RECORD_COLUMN_POSITION(name, kind, nullability) col_##name,
#define QV_RECORD_COLUMN_DEF(name, kind, nullability)                                              \
    RecordColumn{L## #name, ColumnKind::kind, QV_RECORD_NULLABLE_##nullability},
#define QV_RECORD_NULLABLE_NotNull false
#define QV_RECORD_NULLABLE_Nullable true

#define QV_RECORD_ACCESSORS(name, kind, nullability) QV_RECORD_ACCESSORS_##nullability(name, kind)
#define QV_RECORD_ACCESSORS_NotNull(name, kind)                                                    \
    QV_RECORD_TYPE_##kind Get##name() const {                                                      \
        return row.get##kind(col_##name);                                                          \
    }                                                                                              \
    void Set##name(QV_RECORD_PARAM_##kind value) {                                                 \
        row.set##kind(col_##name, value);                                                          \
    }
#define QV_RECORD_ACCESSORS_Nullable(name, kind)                                                   \
    bool Get##name(QV_RECORD_TYPE_##kind& out) const {                                             \
        return row.get##kind(col_##name, out);                                                     \
    }                                                                                              \
    void Set##name(QV_RECORD_PARAM_##kind value) {                                                 \
        row.set##kind(col_##name, value);                                                          \
    }                                                                                              \
    void SetNull##name() {                                                                         \
        row.setNull(col_##name);                                                                   \
    }
#define QV_RECORD_TYPE_Long long
#define QV_RECORD_TYPE_Double double
#define QV_RECORD_TYPE_Text CString
#define QV_RECORD_TYPE_Bool bool
#define QV_RECORD_PARAM_Long long
#define QV_RECORD_PARAM_Double double
#define QV_RECORD_PARAM_Text CString
#define QV_RECORD_PARAM_Bool bool

// The operations every record class has (Delete and MoveLast only where a class has them).
#define QV_RECORD_OPERATIONS(Class, COLUMNS)                                                       \
public:                                                                                            \
    enum Column : int { COLUMNS(QV_RECORD_COLUMN_POSITION) kColumnCount };                         \
    static const RecordTableDef& columnTable();                                                    \
    bool Seek(long ix) {                                                                           \
        return row.Seek(ix);                                                                       \
    }                                                                                              \
    void CloseTable() {                                                                            \
        row.CloseTable();                                                                          \
    }                                                                                              \
    void SetIndex(CString index) {                                                                 \
        row.SetIndex(index);                                                                       \
    }                                                                                              \
    bool IsBOF() {                                                                                 \
        return row.IsBOF();                                                                        \
    }                                                                                              \
    bool IsEOF() {                                                                                 \
        return row.IsEOF();                                                                        \
    }                                                                                              \
    void MoveFirst() {                                                                             \
        row.MoveFirst();                                                                           \
    }                                                                                              \
    void MoveNext() {                                                                              \
        row.MoveNext();                                                                            \
    }                                                                                              \
    void BeginAdd() {                                                                              \
        row.BeginAdd();                                                                            \
    }                                                                                              \
    void BeginEdit() {                                                                             \
        row.BeginEdit();                                                                           \
    }                                                                                              \
    void GetFieldValue(CString column, COleVariant* out) {                                         \
        row.GetFieldValue(column, out);                                                            \
    }                                                                                              \
    void Update() {                                                                                \
        row.Update();                                                                              \
    }                                                                                              \
    void ClearDirty() {                                                                            \
        row.ClearDirty();                                                                          \
    }                                                                                              \
    void FromRecord(COleSafeArray& record) {                                                       \
        row.FromRecord(record);                                                                    \
    }                                                                                              \
    COLUMNS(QV_RECORD_ACCESSORS)                                                                   \
    Class(const Class&) = delete;                                                                  \
    Class& operator=(const Class&) = delete;                                                       \
                                                                                                   \
private:                                                                                           \
    RecordRow row;                                                                                 \
                                                                                                   \
public:

// The column table of a record class, for its .cpp file.
#define QV_RECORD_COLUMN_TABLE(Class, COLUMNS, ...)                                                \
    namespace {                                                                                    \
    constexpr RecordColumn k##Class##Columns[] = {COLUMNS(QV_RECORD_COLUMN_DEF)};                  \
    static_assert(std::size(k##Class##Columns) == Class::kColumnCount);                            \
    }                                                                                              \
    const RecordTableDef& Class::columnTable() {                                                   \
        static const RecordTableDef def{L## #Class, k##Class##Columns, __VA_ARGS__};               \
        return def;                                                                                \
    }
