/*
 * Gives DAO's recordsets over SQLite in two ways. A table-type recordset keeps its position and a
 * window of neighbouring rows, and answers moves and seeks from that window or by a SELECT ordered
 * by the current index and then by rowid. A dynaset or snapshot reads its whole result into memory
 * when opened and moves a cursor over it. Both share one RecordsetState: AddNew or Edit fills a
 * buffer, SetFieldValue changes it, and Update writes it as a new row or over the edited one. A
 * move, a seek or a requery drops a pending edit.
 */
#include "dao/daoengine.h"

#include <algorithm>
#include <cstring>

using daoengine::fail;
using daoengine::guarded;
using daoengine::wide;
using daoerr::Op;
using daosql::Value;

namespace daoengine {

// A walk reads this many rows at first, four times as many with each next read, up to the
// most; a seek or a bookmark reads one.
constexpr long kWindowFirst = 16;
constexpr long kWindowMost = 512;

// Rows that follow one another in the current index's order, read by one statement, from
// which the moves of a table-type recordset are answered while they still stand for the
// file: while its change counter (raised by every commit, whoever makes it) and this
// connection's count of writes are what they were when the rows were read. Nothing is
// held open meanwhile; a change made anywhere is seen by the next move.
struct Window {
    std::vector<int64_t> rowids; // in the index's order
    std::vector<Value> cells;    // their values, row after row, `width` a row
    size_t width = 0;
    bool first = false;              // no row comes before rows.front()
    bool last = false;               // none comes after rows.back()
    size_t at = 0;                   // the current row's place when it is one of these
    std::optional<uint32_t> counter; // empty: the rows cannot be trusted later
    uint64_t writes = 0;
    long nextSize = kWindowFirst;
};

// A recordset remembers where it stands (the current row's rowid and values) and asks the
// file again for every move it cannot answer from its window of rows known to be current,
// so it holds no statement and no lock between calls.
struct RecordsetState {
    bool open = false;
    int type = dbOpenTable;
    bool readOnly = false;
    bool appendOnly = false;
    bool pessimistic = true;
    std::wstring name;
    std::wstring sql;
    std::vector<jettypes::Column> fields;
    std::vector<Value> defaults;

    // table-type recordsets
    std::wstring table;
    std::optional<IndexDesc> index;

    // dynasets and snapshots: the rows read when opened
    std::vector<std::vector<Value>> rows;
    // Taken from the base table when the set is updatable, otherwise the row's place in the
    // result.
    std::vector<int64_t> rowids;
    // Deleted rows are marked, not removed, so the places of the other rows do not shift.
    std::vector<bool> rowDeleted;
    // -1 stands before the first row and rows.size() after the last.
    long cursor = -1;
    bool updatable = false; // a dynaset over one table
    std::wstring sourceName;
    std::wstring querySql;
    std::vector<std::pair<std::wstring, COleVariant>> parameters;

    // position
    bool bof = true;
    bool eof = true;
    // False with bof and eof also false means no position at all, as after a failed seek; bof and
    // eof both true means that no rows were found.
    bool onRow = false;
    // The position stays on a deleted row: reading it fails, but a move can still start from it.
    bool deleted = false;
    int64_t rowid = 0;
    // A copy of the current row, read only while inWindow is false; while it is true this copy may
    // be out of date.
    std::vector<Value> current;
    Window window;
    bool inWindow = false; // the current row is the window's row `at`

    short editMode = dbEditNone;
    std::vector<Value> buffer;
    // Marks the fields set since AddNew or Edit; an edit writes just these.
    std::vector<bool> dirty;
    // The row Edit began on, and the one Update writes to.
    int64_t editRowid = 0;
    std::optional<int64_t> lastModified;
};

} // namespace daoengine

namespace {

using daoengine::kWindowFirst;
using daoengine::kWindowMost;
using daoengine::RecordsetState;
using daoengine::Window;

constexpr const char* kRowidAlias = "rowid";

RecordsetState& openSet(const std::unique_ptr<RecordsetState>& s) {
    if (!s || !s->open) {
        fail(daoerr::kObjectClosed);
    }
    return *s;
}

bool isTable(const RecordsetState& s) {
    return s.type == dbOpenTable;
}

// The table a write goes to.
const std::wstring& writeTable(const RecordsetState& s) {
    return isTable(s) ? s.table : s.sourceName;
}

int fieldIndex(const RecordsetState& s, const wchar_t* name) {
    const std::wstring wanted = wide(name);
    for (size_t i = 0; i < s.fields.size(); ++i) {
        if (daoengine::equalsNoCase(s.fields[i].name, wanted)) {
            return static_cast<int>(i);
        }
    }
    fail(daoerr::kItemNotFound);
}

void checkFieldIndex(const RecordsetState& s, int index) {
    if (index < 0 || index >= static_cast<int>(s.fields.size())) {
        fail(daoerr::kItemNotFound);
    }
}

// The rowid comes first, so field i is read from column i + 1 in fetch and rowValues.
std::string selectColumns(const RecordsetState& s) {
    std::string out = kRowidAlias;
    for (const jettypes::Column& c : s.fields) {
        out += ", " + daosql::quoteName(c.name);
    }
    return out;
}

// One term of the order a table-type recordset walks: an index field, or the rowid that
// breaks ties.
struct Term {
    std::string expression;
    bool descending;
    Value value;
};

// The current row's values: the window's row while it is one, else those kept.
const Value* currentRow(const RecordsetState& s) {
    return s.inWindow ? s.window.cells.data() + s.window.at * s.window.width : s.current.data();
}

// Builds the order that moves and seeks rely on: the index's fields, then the rowid, which makes
// the order total, so rows with equal keys are neither skipped nor met twice. Without an index it
// is plain rowid order. The field values are needed only when a walk starts from the current row;
// for ORDER BY alone they stay null.
std::vector<Term> orderTerms(const RecordsetState& s, bool withValues) {
    std::vector<Term> terms;
    if (s.index) {
        for (const daoengine::IndexField& f : s.index->fields) {
            Term t{daosql::quoteName(f.name), f.descending, Value::null()};
            if (withValues) {
                for (size_t i = 0; i < s.fields.size(); ++i) {
                    if (daoengine::equalsNoCase(s.fields[i].name, f.name)) {
                        t.value = currentRow(s)[i];
                    }
                }
            }
            terms.push_back(t);
        }
    }
    terms.push_back(Term{kRowidAlias, false, Value::ofInteger(s.rowid)});
    return terms;
}

// Walking backward flips each term: an index on A ascending and B descending gives A, B DESC,
// rowid forwards and A DESC, B, rowid DESC backwards.
std::string orderBy(const std::vector<Term>& terms, bool backward) {
    std::string out;
    for (const Term& t : terms) {
        out += (out.empty() ? " ORDER BY " : ", ") + t.expression +
               (t.descending != backward ? " DESC" : "");
    }
    return out;
}

std::string equalTerm(const Term& t, std::vector<Value>& binds) {
    // In SQL a comparison with = never holds for NULL, so a null value needs IS NULL, and then
    // there is nothing to bind.
    if (t.value.isNull()) {
        return t.expression + " IS NULL";
    }
    binds.push_back(t.value);
    return t.expression + " = ?";
}

// Rows strictly after the terms' values in the walking direction. SQLite sorts nulls
// first in ascending order and last in descending order, as the comparisons here do.
std::string afterCondition(const std::vector<Term>& terms, bool backward,
                           std::vector<Value>& binds) {
    // A row comes after when some term is past its value and all terms before that one are equal.
    // Walking forward from A = 5 at rowid 7 gives (A > ?) OR (A = ? AND rowid > ?) with binds 5,
    // 5, 7. Each value is pushed as its ? is written, so the two stay in step.
    std::string out;
    for (size_t i = 0; i < terms.size(); ++i) {
        std::string part;
        for (size_t j = 0; j < i; ++j) {
            part += equalTerm(terms[j], binds) + " AND ";
        }
        const Term& t = terms[i];
        const bool descending = t.descending != backward;
        if (!descending) {
            // Nulls come first going up, so everything that is not null follows one. Going down
            // they come last, so nothing follows, and the part becomes a condition that is never
            // true.
            if (t.value.isNull()) {
                part += t.expression + " IS NOT NULL";
            } else {
                part += t.expression + " > ?";
                binds.push_back(t.value);
            }
        } else if (t.value.isNull()) {
            part += "0";
        } else {
            part += "(" + t.expression + " < ? OR " + t.expression + " IS NULL)";
            binds.push_back(t.value);
        }
        out += (out.empty() ? "(" : " OR (") + part + ")";
    }
    if (out.empty()) {
        return "1";
    }
    // every row after a value lies on one side of the first term's value: saying so lets
    // SQLite start in the index there instead of reading and sorting the rest of the table
    const Term& lead = terms.front();
    // In the example above this puts A >= ? in front and one more 5 at the head of the binds,
    // because its ? is now the first. A single term needs no such help, and with a null lead the
    // comparison would match no row at all.
    if (terms.size() > 1 && !lead.value.isNull()) {
        binds.insert(binds.begin(), lead.value);
        const bool descending = lead.descending != backward;
        return (descending ? "(" + lead.expression + " <= ? OR " + lead.expression + " IS NULL)"
                           : lead.expression + " >= ?") +
               " AND (" + out + ")";
    }
    return out;
}

std::vector<Value> rowValues(const RecordsetState& s, daosql::Statement& st) {
    std::vector<Value> values;
    values.reserve(s.fields.size());
    for (size_t i = 0; i < s.fields.size(); ++i) {
        values.push_back(st.column(static_cast<int>(i + 1)));
    }
    return values;
}

// Moves within the window without touching s.current; from here on currentRow reads the window's
// cells. The caller must pass a place below rowids.size().
void placeInWindow(RecordsetState& s, size_t at) {
    s.window.at = at;
    s.rowid = s.window.rowids[at];
    s.inWindow = true;
    s.onRow = true;
    s.deleted = false;
    s.bof = s.eof = false;
}

// True when the window's rows still stand for the file and the current row is among them.
bool windowHolds(const RecordsetState& s, const daosql::Connection& c) {
    // The unset counter is ruled out first: two unset optionals compare equal, and rows that
    // cannot be trusted would pass for current.
    return s.inWindow && s.window.counter && s.window.writes == c.writeCount() &&
           c.fileChangeCounter() == s.window.counter;
}

// Where a window's read starts: after the current row, at either end, or at a seek's or a
// bookmark's row, whose neighbours it does not read.
enum class From { Row, End, Seek };

// Reads up to `limit` rows that a condition and an order pick (skipping `offset`) into
// the window and makes the first of them current; false when there is none.
bool fetch(RecordsetState& s, daosql::Connection& c, const std::string& where,
           const std::vector<Value>& binds, const std::string& order, long offset,
           bool backward = false, long limit = 1, From from = From::Seek) {
    Window& w = s.window;
    if (s.inWindow) {
        // This has to come before the cells are cleared below, since the pointer leads into them.
        const Value* row = currentRow(s); // stays current when nothing is found
        s.current.assign(row, row + s.window.width);
        s.inWindow = false;
    }
    w.rowids.clear();
    w.cells.clear();
    w.width = s.fields.size();
    // the counter read before and again after the rows: equal, no commit came between,
    // and the rows are what the file held at that count
    const std::optional<uint32_t> before = c.fileChangeCounter();
    w.writes = c.writeCount();
    {
        // The inner block ends the statement before the counter is read a second time, so nothing
        // stays open past the read.
        daosql::Statement st(c,
                             "SELECT " + selectColumns(s) + " FROM " + daosql::quoteName(s.table) +
                                 " WHERE " + where + order + " LIMIT ? OFFSET ?",
                             daosql::Statement::Reuse::Yes);
        int n = 0;
        for (const Value& v : binds) {
            st.bind(++n, v);
        }
        // LIMIT and OFFSET stand last in the text, so they bind after the condition's values.
        st.bind(++n, Value::ofInteger(limit));
        st.bind(++n, Value::ofInteger(offset));
        w.rowids.reserve(static_cast<size_t>(limit));
        w.cells.reserve(static_cast<size_t>(limit) * w.width);
        while (st.step()) {
            w.rowids.push_back(st.column(0).integer);
            for (size_t i = 0; i < w.width; ++i) {
                w.cells.push_back(st.column(static_cast<int>(i + 1)));
            }
        }
    }
    const std::optional<uint32_t> after = c.fileChangeCounter();
    w.counter = before == after ? before : std::nullopt;
    // By now inWindow is false, while s.rowid and s.current still describe the old row, so the
    // caller decides what a miss means: SetBookmark keeps the old position, Move goes to BOF or
    // EOF.
    if (w.rowids.empty()) {
        return false;
    }
    // Fewer rows than asked for means the walk ran out of table. A full read proves nothing: 16
    // rows from a table of exactly 16 leave this false, and the next move past them finds the end
    // by an empty read.
    const bool short_ = static_cast<long>(w.rowids.size()) < limit;
    const bool fromEnd = from == From::End && offset == 0;
    size_t at = 0;
    if (backward) {
        // Rows read walking backward arrive nearest first. They are turned round into index order,
        // so 9, 8, 7 become 7, 8, 9 and the current row is the last of them. The cells are swapped
        // a whole row at a time to stay beside their rowids.
        std::reverse(w.rowids.begin(), w.rowids.end());
        for (size_t i = 0, j = w.rowids.size() - 1; i < j; ++i, --j) {
            std::swap_ranges(w.cells.begin() + static_cast<long>(i * w.width),
                             w.cells.begin() + static_cast<long>((i + 1) * w.width),
                             w.cells.begin() + static_cast<long>(j * w.width));
        }
        at = w.rowids.size() - 1;
        // The far side is known to be the table's end only when the read ran short, the near side
        // only when the read began at that end and skipped nothing. A seek reads one row and
        // learns nothing of its neighbours, so both flags stay false and the next move asks the
        // file.
        w.first = from != From::Seek && short_;
        w.last = fromEnd;
    } else {
        w.first = fromEnd;
        w.last = from != From::Seek && short_;
    }
    placeInWindow(s, at);
    return true;
}

// The size of the next read of a walk, growing while the walk goes on.
long walkSize(RecordsetState& s) {
    // Gives 16, 64, 256 and then 512 from there on, so a short hop reads few rows and a long walk
    // needs few statements.
    const long size = s.window.nextSize;
    s.window.nextSize = std::min(kWindowMost, size * 4);
    return size;
}

// Reads the values the file holds now for one row. When the row is gone it returns false and
// leaves out as it was.
bool rereadByRowid(RecordsetState& s, daosql::Connection& c, const std::wstring& table,
                   int64_t rowid, std::vector<Value>& out) {
    daosql::Statement st(
        c, "SELECT " + selectColumns(s) + " FROM " + daosql::quoteName(table) + " WHERE rowid = ?",
        daosql::Statement::Reuse::Yes);
    st.bind(1, Value::ofInteger(rowid));
    if (!st.step()) {
        return false;
    }
    out = rowValues(s, st);
    // The values are copied by now, so the read can end here; a SQLite statement left standing on
    // a row keeps its read transaction open.
    st.reset();
    return true;
}

// The last row is found as the first of the reversed order, so both ends take the same path. A
// table without rows is an error here, unlike in moveTableFirstQuietly.
void moveEnds(RecordsetState& s, daosql::Connection& c, bool last) {
    const std::vector<Term> terms = orderTerms(s, false);
    s.window.nextSize = kWindowFirst;
    if (!fetch(s, c, "1", {}, orderBy(terms, last), 0, last, walkSize(s), From::End)) {
        s.onRow = false;
        s.bof = s.eof = true;
        fail(daoerr::kNoCurrentRecord);
    }
}

// Serves opening, requerying and a change of index, where an empty table is no error but a state
// with bof and eof both true. It reads a single row and leaves the first full window to the first
// walk.
void moveTableFirstQuietly(RecordsetState& s, daosql::Connection& c) {
    const std::vector<Term> terms = orderTerms(s, false);
    s.window.nextSize = kWindowFirst;
    if (!fetch(s, c, "1", {}, orderBy(terms, false), 0, false, 1, From::End)) {
        s.onRow = false;
        s.bof = s.eof = true;
    }
}

// The Jet type of a result column: a base table's column, the declared type of the
// column it reads, or what its first value holds.
jettypes::Column resultColumn(const std::wstring& name, const std::string& declared,
                              const std::vector<std::vector<Value>>& rows, size_t index,
                              const std::vector<jettypes::Column>& base) {
    for (const jettypes::Column& c : base) {
        if (daoengine::equalsNoCase(c.name, name)) {
            jettypes::Column out = c;
            out.name = name;
            return out;
        }
    }
    if (auto c = jettypes::describeResult(name, declared)) {
        c->name = name;
        return *c;
    }
    // With neither a base column nor a declared type to go by, the first value that is not null
    // decides. A column of nulls, or one without rows, stays a memo.
    jettypes::Column c;
    c.name = name;
    c.type = jettypes::kMemo;
    for (const auto& row : rows) {
        if (row[index].kind == Value::Kind::Integer) {
            // An integer outside 32 bits, such as 3000000000, does not fit a Jet long and is
            // described as a double.
            c.type = row[index].integer >= INT32_MIN && row[index].integer <= INT32_MAX
                         ? jettypes::kLong
                         : jettypes::kDouble;
        } else if (row[index].kind == Value::Kind::Real) {
            c.type = jettypes::kDouble;
        } else if (row[index].kind == Value::Kind::Blob) {
            c.type = jettypes::kLongBinary;
        }
        if (!row[index].isNull()) {
            break;
        }
    }
    c.size = jettypes::fixedSize(c.type);
    return c;
}

// Reads the whole result into memory, so later moves need no statement. The last argument to
// translateSql is true only for a dynaset that may be written; whether the translation then has a
// rowid decides if the set is updatable. Requery comes through here again, so rows, fields and
// position are all rebuilt.
void runQuery(RecordsetState& s, daosql::Connection& c) {
    jetsql::Translation t =
        daoengine::translateSql(c, s.querySql, s.type == dbOpenDynaset && !s.readOnly);
    if (t.kind != jetsql::StatementKind::Select) {
        fail(daoerr::kInvalidOperation);
    }
    daosql::Statement st(c, t.sql);
    daoengine::bindParameters(st, t, s.parameters);
    // A rowid in column 0 is no field of the result, so the fields then start one column later.
    const int first = t.hasRowid ? 1 : 0;
    s.rows.clear();
    s.rowids.clear();
    while (st.step()) {
        std::vector<Value> row;
        for (int i = first; i < st.columnCount(); ++i) {
            row.push_back(st.column(i));
        }
        // Without a rowid the row's place (0, 1, 2 and so on) stands in for it, which is enough
        // for a bookmark within this result.
        s.rowids.push_back(t.hasRowid ? st.column(0).integer : static_cast<int64_t>(s.rows.size()));
        s.rows.push_back(std::move(row));
    }
    s.rowDeleted.assign(s.rows.size(), false);
    s.updatable = t.hasRowid;
    s.sourceName = t.baseTable;
    std::vector<jettypes::Column> base;
    if (s.updatable) {
        base = daoengine::columns(c, t.baseTable);
    }
    s.fields.clear();
    s.defaults.clear();
    // The fields are described after the rows are read, since resultColumn may have to look at
    // their values.
    for (int i = first; i < st.columnCount(); ++i) {
        jettypes::Column col = resultColumn(st.columnName(i), st.columnDeclaredType(i), s.rows,
                                            static_cast<size_t>(i - first), base);
        col.ordinal = static_cast<short>(i - first);
        // dateColumns counts the result's fields without the rowid, hence i - first. A match
        // overrides whatever type was found above.
        if (std::find(t.dateColumns.begin(), t.dateColumns.end(),
                      static_cast<size_t>(i - first)) != t.dateColumns.end()) {
            col.type = jettypes::kDate;
            col.size = jettypes::fixedSize(col.type);
        }
        s.fields.push_back(col);
        s.defaults.push_back(s.updatable ? daoengine::defaultValue(c, col) : Value::null());
    }
    s.cursor = s.rows.empty() ? -1 : 0;
    s.bof = s.eof = s.rows.empty();
    s.onRow = !s.rows.empty();
    s.deleted = false;
    if (s.onRow) {
        s.current = s.rows[0];
        s.rowid = s.rowids[0];
    }
}

// Takes any place from -1 to rows.size(), both included, and callers must keep to that range. A
// deleted row can be landed on and is then flagged. Without rows bof and eof are both true,
// whichever end was asked for.
void placeCursor(RecordsetState& s, long cursor) {
    s.cursor = cursor;
    s.bof = cursor < 0;
    s.eof = cursor >= static_cast<long>(s.rows.size());
    s.onRow = !s.bof && !s.eof;
    if (s.onRow) {
        s.current = s.rows[cursor];
        s.rowid = s.rowids[cursor];
        s.deleted = s.rowDeleted[cursor];
    }
    if (s.rows.empty()) {
        s.bof = s.eof = true;
    }
}

// While an add or an edit is pending, reads answer from the buffer. A value just set is thus seen
// before Update, and a new record's defaults can be read even when there is no current record.
const Value* valuesForRead(const RecordsetState& s) {
    if (s.editMode != dbEditNone) {
        return s.buffer.data();
    }
    if (!s.onRow) {
        fail(daoerr::kNoCurrentRecord);
    }
    if (s.deleted) {
        fail(daoerr::kRecordDeleted);
    }
    return currentRow(s);
}

void requireCurrent(const RecordsetState& s) {
    if (!s.onRow) {
        fail(daoerr::kNoCurrentRecord);
    }
    if (s.deleted) {
        fail(daoerr::kRecordDeleted);
    }
}

// A read-only recordset, a read-only database and a query result without rowids all end in the
// same error.
void requireWritable(const RecordsetState& s, const daoengine::DatabaseState& db) {
    if (s.readOnly || db.readOnly || (!isTable(s) && !s.updatable)) {
        fail(daoerr::kReadOnly);
    }
}

// The bookmark is an array of eight bytes holding the rowid as it lies in memory. The variant
// takes the array over, so it must not be destroyed here.
COleVariant bookmarkOf(int64_t rowid) {
    COleVariant v;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, sizeof(int64_t));
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    std::memcpy(data, &rowid, sizeof rowid);
    SafeArrayUnaccessData(array);
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = array;
    return v;
}

int64_t rowidOf(const COleVariant& bookmark) {
    // The form is checked before the copy, which reads eight bytes whatever the array's length.
    // Whether the row still exists is for SetBookmark to find out.
    if (bookmark.vt != (VT_ARRAY | VT_UI1) || !bookmark.parray ||
        bookmark.parray->rgsabound[0].cElements != sizeof(int64_t)) {
        fail(daoerr::kInvalidArgument);
    }
    int64_t rowid = 0;
    void* data = nullptr;
    SafeArrayAccessData(bookmark.parray, &data);
    std::memcpy(&rowid, data, sizeof rowid);
    SafeArrayUnaccessData(bookmark.parray);
    return rowid;
}

} // namespace

CDaoRecordset::CDaoRecordset(CDaoDatabase* database)
    : m_pDatabase(database), m_state(std::make_unique<RecordsetState>()) {}

CDaoRecordset::~CDaoRecordset() {
    Close();
}

void CDaoRecordset::Open(int openType, const wchar_t* source, int options) {
    auto& db = daoengine::openState(m_pDatabase);
    // The database is checked before this, so a closed one leaves the present recordset open; from
    // here on a failure leaves it closed. The new state is built apart in s and moved in only when
    // it is complete.
    Close();
    const std::wstring text = wide(source);
    RecordsetState s;
    s.type = openType == AFX_DAO_USE_DEFAULT_TYPE ? dbOpenDynaset : openType;
    s.readOnly = (options & dbReadOnly) != 0 || s.type == dbOpenSnapshot;
    s.appendOnly = (options & dbAppendOnly) != 0;
    s.name = text;
    guarded(Op::Read, text, [&] {
        auto table = daoengine::findTable(db.connection, text);
        if (s.type == dbOpenTable) {
            if (!table) {
                // Tells a saved query, which exists but cannot be opened as a table, from a name
                // that is neither.
                if (daoengine::findSavedQuery(db.connection, text)) {
                    fail(daoerr::kInvalidOperation);
                }
                fail(daoerr::kNoSuchTable, {text});
            }
            s.table = *table;
            s.name = *table;
            s.sql = *table;
            s.fields = daoengine::columns(db.connection, s.table);
            for (const jettypes::Column& c : s.fields) {
                s.defaults.push_back(daoengine::defaultValue(db.connection, c));
            }
            moveTableFirstQuietly(s, db.connection);
            return;
        }
        if (s.type != dbOpenDynaset && s.type != dbOpenSnapshot) {
            fail(daoerr::kInvalidArgument);
        }
        // The source is tried as a table, then as a saved query, and only then taken as SQL text,
        // so a table hides a query of the same name.
        if (table) {
            s.querySql = L"SELECT * FROM [" + *table + L"]";
            s.name = *table;
        } else if (auto q = daoengine::findSavedQuery(db.connection, text)) {
            s.querySql = q->sql;
            s.name = q->name;
        } else {
            s.querySql = text;
        }
        s.sql = s.querySql;
        runQuery(s, db.connection);
    });
    s.open = true;
    *m_state = std::move(s);
    m_pDatabase->attach(this);
}

void CDaoRecordset::Open(CDaoQueryDef* queryDef, int openType, int options) {
    if (!queryDef || !queryDef->IsOpen()) {
        fail(daoerr::kObjectClosed);
    }
    if (openType == dbOpenTable) {
        fail(daoerr::kInvalidOperation);
    }
    auto& db = daoengine::openState(m_pDatabase);
    Close();
    RecordsetState s;
    s.type = openType == AFX_DAO_USE_DEFAULT_TYPE ? dbOpenDynaset : openType;
    s.readOnly = (options & dbReadOnly) != 0 || s.type == dbOpenSnapshot;
    s.name = queryDef->m_state->name;
    s.querySql = queryDef->m_state->sql;
    s.sql = s.querySql;
    // This is a copy: Requery binds the same values again, and values set on the query afterwards
    // do not reach this recordset.
    s.parameters = queryDef->m_state->parameterValues;
    guarded(Op::Read, s.name, [&] { runQuery(s, db.connection); });
    s.open = true;
    *m_state = std::move(s);
    m_pDatabase->attach(this);
}

void CDaoRecordset::Open(CDaoTableDef* tableDef, int openType, int options) {
    if (!tableDef || !tableDef->IsOpen()) {
        fail(daoerr::kObjectClosed);
    }
    Open(openType, tableDef->GetName().GetString(), options);
}

void CDaoRecordset::Close() {
    if (m_state && m_state->open) {
        *m_state = RecordsetState();
        if (m_pDatabase) {
            m_pDatabase->detach(this);
        }
    }
}

// A table-type recordset goes back to the first row of its index; the others run their query again
// with the parameters kept from opening.
void CDaoRecordset::Requery() {
    auto& s = openSet(m_state);
    auto& db = daoengine::openState(m_pDatabase);
    s.editMode = dbEditNone;
    guarded(Op::Read, s.name, [&] {
        if (isTable(s)) {
            moveTableFirstQuietly(s, db.connection);
        } else {
            runQuery(s, db.connection);
        }
    });
}

BOOL CDaoRecordset::IsOpen() const {
    return m_state && m_state->open ? TRUE : FALSE;
}
BOOL CDaoRecordset::IsBOF() const {
    return openSet(m_state).bof ? TRUE : FALSE;
}
BOOL CDaoRecordset::IsEOF() const {
    return openSet(m_state).eof ? TRUE : FALSE;
}
BOOL CDaoRecordset::IsDeleted() const {
    return openSet(m_state).deleted ? TRUE : FALSE;
}

// An append-only recordset cannot be edited but can be added to; that is the one difference from
// CanAppend.
BOOL CDaoRecordset::CanUpdate() const {
    const auto& s = openSet(m_state);
    return !s.readOnly && !s.appendOnly && !m_pDatabase->state().readOnly &&
                   (isTable(s) || s.updatable)
               ? TRUE
               : FALSE;
}

BOOL CDaoRecordset::CanAppend() const {
    const auto& s = openSet(m_state);
    return !s.readOnly && !m_pDatabase->state().readOnly && (isTable(s) || s.updatable) ? TRUE
                                                                                        : FALSE;
}

CString CDaoRecordset::GetName() const {
    return openSet(m_state).name.c_str();
}
CString CDaoRecordset::GetSQL() const {
    return openSet(m_state).sql.c_str();
}
short CDaoRecordset::GetType() const {
    return static_cast<short>(openSet(m_state).type);
}
short CDaoRecordset::GetEditMode() const {
    return openSet(m_state).editMode;
}
void CDaoRecordset::SetLockingMode(BOOL pessimistic) {
    openSet(m_state).pessimistic = pessimistic != FALSE;
}
BOOL CDaoRecordset::GetLockingMode() const {
    return openSet(m_state).pessimistic ? TRUE : FALSE;
}

long CDaoRecordset::GetRecordCount() {
    auto& s = openSet(m_state);
    if (!isTable(s)) {
        // Deleted rows stay in the list and are left out by their flags. Records added through
        // this recordset count at once; those added elsewhere show only after Requery.
        long live = 0;
        for (bool d : s.rowDeleted) {
            live += d ? 0 : 1;
        }
        return live;
    }
    auto& db = daoengine::openState(m_pDatabase);
    return guarded(Op::Read, s.table, [&] {
        daosql::Statement st(db.connection, "SELECT count(*) FROM " + daosql::quoteName(s.table),
                             daosql::Statement::Reuse::Yes);
        st.step();
        return static_cast<long>(st.column(0).integer);
    });
}

long CDaoRecordset::GetAbsolutePosition() {
    auto& s = openSet(m_state);
    if (isTable(s)) {
        fail(daoerr::kNotSupported);
    }
    // Counts from zero, and deleted rows still take up a place.
    return s.onRow ? s.cursor : -1;
}

CString CDaoRecordset::GetCurrentIndex() const {
    const auto& s = openSet(m_state);
    if (!isTable(s)) {
        fail(daoerr::kNotSupported);
    }
    return s.index ? s.index->name.c_str() : L"";
}

// Another index means another order, so the position moves to the first row of the new one and a
// pending edit is dropped. An unknown name fails with the old index and position unchanged.
void CDaoRecordset::SetCurrentIndex(const wchar_t* index) {
    auto& s = openSet(m_state);
    auto& db = daoengine::openState(m_pDatabase);
    if (!isTable(s)) {
        fail(daoerr::kNotSupported);
    }
    const std::wstring wanted = wide(index);
    guarded(Op::Read, s.table, [&] {
        for (const daoengine::IndexDesc& d : daoengine::indexes(db.connection, s.table)) {
            if (daoengine::equalsNoCase(d.name, wanted)) {
                s.index = d;
                s.editMode = dbEditNone;
                moveTableFirstQuietly(s, db.connection);
                return;
            }
        }
        fail(daoerr::kNotAnIndex, {wanted});
    });
}

BOOL CDaoRecordset::Seek(const wchar_t* comparison, COleVariant* key1, COleVariant* key2,
                         COleVariant* key3) {
    // Keys are taken up to the first null pointer: key1 and key3 without key2 seek on key1 alone.
    // With no key at all the count is 0, which the overload below refuses.
    COleVariant keys[3];
    WORD count = 0;
    for (COleVariant* k : {key1, key2, key3}) {
        if (!k) {
            break;
        }
        keys[count++] = *k;
    }
    return Seek(comparison, keys, count);
}

BOOL CDaoRecordset::Seek(const wchar_t* comparison, COleVariant* keys, WORD keyCount) {
    auto& s = openSet(m_state);
    auto& db = daoengine::openState(m_pDatabase);
    if (!isTable(s)) {
        fail(daoerr::kNotSupported);
    }
    if (!s.index) {
        fail(daoerr::kNoCurrentIndex);
    }
    // Fewer keys than the index has fields are allowed; the comparison then covers the leading
    // fields only.
    if (keyCount < 1 || keyCount > s.index->fields.size() || !keys) {
        fail(daoerr::kInvalidArgument);
    }
    const std::wstring op = wide(comparison);
    // The rowid is left out of these terms on purpose: > has to pass over all rows with the same
    // key, not just those up to one rowid.
    std::vector<Term> terms;
    for (WORD i = 0; i < keyCount; ++i) {
        const daoengine::IndexField& f = s.index->fields[i];
        terms.push_back(
            Term{daosql::quoteName(f.name), f.descending, daoengine::keyValue(keys[i])});
    }
    std::vector<Value> binds;
    std::string where;
    bool backward = false;
    if (op == L"=") {
        for (const Term& t : terms) {
            where += (where.empty() ? "" : " AND ") + equalTerm(t, binds);
        }
    } else if (op == L">" || op == L">=" || op == L"<" || op == L"<=") {
        // For < and <= the walk runs backward, so the row nearest to the key is read first. The
        // comparison follows the index's order, not the size of the values: on a descending field,
        // > finds smaller ones.
        backward = op[0] == L'<';
        where = "(" + afterCondition(terms, backward, binds) + ")";
        // >= and <= add the equal rows as one more alternative, whose binds go last as its
        // placeholders do. With the one ascending key A = 5, >= gives ((A > ?)) OR (A = ?) with
        // binds 5, 5.
        if (op.size() == 2) {
            std::string equal;
            for (const Term& t : terms) {
                equal += (equal.empty() ? "" : " AND ") + equalTerm(t, binds);
            }
            where += " OR (" + equal + ")";
        }
    } else {
        fail(daoerr::kInvalidArgument);
    }
    s.editMode = dbEditNone;
    s.window.nextSize = kWindowFirst;
    // The order covers all the index's fields and the rowid, even when fewer keys were given, so =
    // lands on the first match in index order; among rows with fully equal keys that is the lowest
    // rowid.
    const std::vector<Term> order = orderTerms(s, false);
    bool found = guarded(Op::Read, s.table, [&] {
        return fetch(s, db.connection, where, binds, orderBy(order, backward), 0, backward);
    });
    if (!found) {
        s.onRow = false; // Jet leaves no current record after a failed seek
        // With both false and no row, Move fails until something sets a position again, such as
        // MoveFirst or a seek that finds its row.
        s.bof = s.eof = false;
    }
    return found ? TRUE : FALSE;
}

void CDaoRecordset::MoveFirst() {
    auto& s = openSet(m_state);
    auto& db = daoengine::openState(m_pDatabase);
    s.editMode = dbEditNone;
    if (!isTable(s)) {
        if (s.rows.empty()) {
            fail(daoerr::kNoCurrentRecord);
        }
        placeCursor(s, 0);
        return;
    }
    guarded(Op::Read, s.table, [&] { moveEnds(s, db.connection, false); });
}

void CDaoRecordset::MoveLast() {
    auto& s = openSet(m_state);
    auto& db = daoengine::openState(m_pDatabase);
    s.editMode = dbEditNone;
    if (!isTable(s)) {
        if (s.rows.empty()) {
            fail(daoerr::kNoCurrentRecord);
        }
        placeCursor(s, static_cast<long>(s.rows.size()) - 1);
        return;
    }
    guarded(Op::Read, s.table, [&] { moveEnds(s, db.connection, true); });
}

void CDaoRecordset::MoveNext() {
    Move(1);
}
void CDaoRecordset::MovePrev() {
    Move(-1);
}

void CDaoRecordset::Move(long rows) {
    auto& s = openSet(m_state);
    auto& db = daoengine::openState(m_pDatabase);
    s.editMode = dbEditNone;
    const bool backward = rows < 0;
    // Refuses to go past an end already reached, and refuses every move when there is no position,
    // as after a failed seek. Stepping back from EOF or forward from BOF is allowed.
    if ((rows > 0 && s.eof) || (rows < 0 && s.bof) || (!s.onRow && !s.bof && !s.eof)) {
        fail(daoerr::kNoCurrentRecord);
    }
    if (!isTable(s)) {
        // The two ends count as places, so one step back from EOF is the last row. A jump too far
        // stops at the nearer end: with 10 rows, Move(20) from place 3 aims at 23 and is cut to
        // 10, which is EOF.
        long from = s.bof ? -1 : s.eof ? static_cast<long>(s.rows.size()) : s.cursor;
        if (rows == 0) {
            requireCurrent(s);
            return;
        }
        long target = from + rows;
        target = std::max(-1L, std::min(target, static_cast<long>(s.rows.size())));
        placeCursor(s, target);
        return;
    }
    guarded(Op::Read, s.table, [&] {
        // Move(0) reads the current row afresh. The copy then stands in for the window's row, so
        // the next move goes to the file instead of the window.
        if (rows == 0) {
            requireCurrent(s);
            std::vector<Value> values;
            if (!rereadByRowid(s, db.connection, s.table, s.rowid, values)) {
                s.deleted = true;
                fail(daoerr::kRecordDeleted);
            }
            s.current = values;
            s.inWindow = false;
            return;
        }
        // The path without a SELECT: at place 3 of a window of 16 rows, Move(2) just goes to place
        // 5.
        if (s.onRow && windowHolds(s, db.connection)) {
            const long target = static_cast<long>(s.window.at) + rows;
            if (target >= 0 && target < static_cast<long>(s.window.rowids.size())) {
                placeInWindow(s, static_cast<size_t>(target));
                return;
            }
            // A target outside the window is settled here only if the window is known to touch
            // that end of the table; otherwise the file is asked.
            if ((target < 0 && s.window.first) || (target >= 0 && s.window.last)) {
                s.onRow = false;
                s.inWindow = false;
                s.bof = backward;
                s.eof = !backward;
                return;
            }
        }
        // The SELECT starts beside the current row, so Move(3) skips 2 rows and Move(-1) skips
        // none.
        const long offset = (rows < 0 ? -rows : rows) - 1;
        bool found = false;
        if (s.onRow) {
            std::vector<Value> binds;
            // The walk starts from the values kept for the current row, not from the row itself,
            // so it goes on correctly even when that row has been deleted.
            const std::vector<Term> terms = orderTerms(s, true);
            std::string where = afterCondition(terms, backward, binds);
            found = fetch(s, db.connection, where, binds, orderBy(terms, backward), offset,
                          backward, walkSize(s), From::Row);
        } else {
            // from BOF forwards or from EOF backwards: count from the end
            const std::vector<Term> terms = orderTerms(s, false);
            found = fetch(s, db.connection, "1", {}, orderBy(terms, backward), offset, backward,
                          walkSize(s), From::End);
        }
        if (!found) {
            s.onRow = false;
            s.bof = backward;
            s.eof = !backward;
        }
    });
}

COleVariant CDaoRecordset::GetBookmark() {
    auto& s = openSet(m_state);
    requireCurrent(s);
    return bookmarkOf(s.rowid);
}

void CDaoRecordset::SetBookmark(COleVariant bookmark) {
    auto& s = openSet(m_state);
    auto& db = daoengine::openState(m_pDatabase);
    const int64_t rowid = rowidOf(bookmark);
    s.editMode = dbEditNone;
    if (!isTable(s)) {
        // The rows are searched one by one, and a deleted row can still be found: placeCursor then
        // flags it and reading it fails.
        for (size_t i = 0; i < s.rowids.size(); ++i) {
            if (s.rowids[i] == rowid) {
                placeCursor(s, static_cast<long>(i));
                return;
            }
        }
        fail(daoerr::kRecordDeleted);
    }
    guarded(Op::Read, s.table, [&] {
        s.window.nextSize = kWindowFirst;
        // A miss leaves the former row current, because fetch keeps its values and rowid; only the
        // pending edit is lost.
        if (!fetch(s, db.connection, "rowid = ?", {Value::ofInteger(rowid)}, "", 0)) {
            fail(daoerr::kRecordDeleted);
        }
    });
}

COleVariant CDaoRecordset::GetLastModifiedBookmark() {
    auto& s = openSet(m_state);
    // Only Update sets this, so there is nothing to return until an Update has written or
    // confirmed a record.
    if (!s.lastModified) {
        fail(daoerr::kNoCurrentRecord);
    }
    return bookmarkOf(*s.lastModified);
}

void CDaoRecordset::AddNew() {
    auto& s = openSet(m_state);
    requireWritable(s, daoengine::openState(m_pDatabase));
    // The position does not move: the buffer is separate from the current row, which is still
    // there after CancelUpdate.
    s.buffer = s.defaults;
    s.dirty.assign(s.fields.size(), false);
    s.editMode = dbEditAdd;
}

void CDaoRecordset::Edit() {
    auto& s = openSet(m_state);
    auto& db = daoengine::openState(m_pDatabase);
    requireWritable(s, db);
    if (s.appendOnly) {
        fail(daoerr::kReadOnly);
    }
    requireCurrent(s);
    // The edit starts from what the file holds now, not from values read earlier, which may have
    // been changed elsewhere since. If the row is gone, the recordset marks it deleted and no edit
    // begins.
    guarded(Op::Edit, writeTable(s), [&] {
        std::vector<Value> fresh;
        if (!rereadByRowid(s, db.connection, writeTable(s), s.rowid, fresh)) {
            s.deleted = true;
            fail(daoerr::kRecordDeleted);
        }
        if (s.pessimistic) {
            // a lock held elsewhere stops the edit here, as Jet's page lock would, but none
            // is kept: the change is written in one step by Update
            db.connection.writeTransaction([] {});
        }
        s.current = fresh;
        s.inWindow = false;
    });
    s.buffer = s.current;
    s.dirty.assign(s.fields.size(), false);
    s.editRowid = s.rowid;
    s.editMode = dbEditInProgress;
}

void CDaoRecordset::Update() {
    auto& s = openSet(m_state);
    auto& db = daoengine::openState(m_pDatabase);
    if (s.editMode == dbEditNone) {
        fail(daoerr::kUpdateWithoutEdit);
    }
    // Checked before anything is written. An edit looks only at the fields that were set, so an
    // old empty text does not block it; a new record is checked whole, defaults included. A
    // failure here or in the write leaves the edit pending, since editMode is cleared only at the
    // end, and the caller can correct the value or try again.
    for (size_t i = 0; i < s.fields.size(); ++i) {
        const jettypes::Column& c = s.fields[i];
        if (c.textual() && !c.allowZeroLength && s.buffer[i].kind == Value::Kind::Text &&
            s.buffer[i].text.empty() && (s.dirty[i] || s.editMode == dbEditAdd)) {
            fail(daoerr::kZeroLength, {c.name});
        }
    }
    const std::wstring& table = writeTable(s);
    if (s.editMode == dbEditAdd) {
        guarded(Op::Write, table, [&] {
            std::string names, marks;
            std::vector<Value> values;
            for (size_t i = 0; i < s.fields.size(); ++i) {
                // A counter is left out of the INSERT so that the database supplies its value.
                // SetFieldValue refuses counters, so one is never dirty.
                if (s.fields[i].counter() && !s.dirty[i]) {
                    continue;
                }
                names += (names.empty() ? "" : ", ") + daosql::quoteName(s.fields[i].name);
                marks += marks.empty() ? "?" : ", ?";
                values.push_back(s.buffer[i]);
            }
            // When every field was skipped, an empty column list would not be valid SQL, hence the
            // DEFAULT VALUES form.
            std::string sql = names.empty()
                                  ? "INSERT INTO " + daosql::quoteName(table) + " DEFAULT VALUES"
                                  : "INSERT INTO " + daosql::quoteName(table) + " (" + names +
                                        ") VALUES (" + marks + ")";
            int64_t rowid = 0;
            db.connection.writeTransaction([&] {
                daosql::Statement st(db.connection, sql, daosql::Statement::Reuse::Yes);
                for (size_t i = 0; i < values.size(); ++i) {
                    st.bind(static_cast<int>(i + 1), values[i]);
                }
                st.step();
                rowid = db.connection.lastInsertRowid();
            });
            s.lastModified = rowid;
            if (!isTable(s)) {
                // A dynaset gets the new row at the end of its list, read back as stored, whatever
                // the query's order or condition says; the cursor stays where it was. A table-type
                // recordset needs no such step, as it meets the row in its next read.
                std::vector<Value> stored;
                if (rereadByRowid(s, db.connection, table, rowid, stored)) {
                    s.rows.push_back(stored);
                    s.rowids.push_back(rowid);
                    s.rowDeleted.push_back(false);
                }
            }
        });
    } else {
        guarded(Op::Edit, table, [&] {
            std::string sets;
            std::vector<Value> values;
            for (size_t i = 0; i < s.fields.size(); ++i) {
                // Only the fields that were set are written, so changes made elsewhere to the
                // others survive. Setting A and B gives SET A = ?, B = ? WHERE rowid = ?, with the
                // rowid as bind 3.
                if (s.dirty[i]) {
                    sets +=
                        (sets.empty() ? "" : ", ") + daosql::quoteName(s.fields[i].name) + " = ?";
                    values.push_back(s.buffer[i]);
                }
            }
            // With nothing set there is nothing to write, but the row is still read again below
            // and counts as the last one modified.
            if (!sets.empty()) {
                db.connection.writeTransaction([&] {
                    daosql::Statement st(db.connection,
                                         "UPDATE " + daosql::quoteName(table) + " SET " + sets +
                                             " WHERE rowid = ?",
                                         daosql::Statement::Reuse::Yes);
                    for (size_t i = 0; i < values.size(); ++i) {
                        st.bind(static_cast<int>(i + 1), values[i]);
                    }
                    st.bind(static_cast<int>(values.size() + 1), Value::ofInteger(s.editRowid));
                    st.step();
                    // To SQLite an UPDATE that matches no row is a success, so the count is the
                    // only sign that the record was deleted since Edit.
                    if (db.connection.changes() == 0) {
                        fail(daoerr::kRecordDeleted);
                    }
                });
            }
            s.lastModified = s.editRowid;
            std::vector<Value> stored;
            // Read back so that later reads show what was stored, and so that the next move starts
            // from the new key if an indexed field was changed.
            if (rereadByRowid(s, db.connection, table, s.editRowid, stored)) {
                s.current = stored;
                s.inWindow = false;
                if (!isTable(s) && s.cursor >= 0 && s.cursor < static_cast<long>(s.rows.size())) {
                    s.rows[s.cursor] = stored;
                }
            }
        });
    }
    s.editMode = dbEditNone;
    s.buffer.clear();
}

void CDaoRecordset::CancelUpdate() {
    auto& s = openSet(m_state);
    if (s.editMode == dbEditNone) {
        fail(daoerr::kUpdateWithoutEdit);
    }
    // The dirty marks can stay as they are, since AddNew and Edit both set them afresh.
    s.editMode = dbEditNone;
    s.buffer.clear();
}

void CDaoRecordset::Delete() {
    auto& s = openSet(m_state);
    auto& db = daoengine::openState(m_pDatabase);
    requireWritable(s, db);
    requireCurrent(s);
    s.editMode = dbEditNone;
    const std::wstring& table = writeTable(s);
    guarded(Op::Delete, table, [&] {
        db.connection.writeTransaction([&] {
            daosql::Statement st(db.connection,
                                 "DELETE FROM " + daosql::quoteName(table) + " WHERE rowid = ?",
                                 daosql::Statement::Reuse::Yes);
            st.bind(1, Value::ofInteger(s.rowid));
            st.step();
            // As in Update, a count of 0 reveals a row that was already gone.
            if (db.connection.changes() == 0) {
                fail(daoerr::kRecordDeleted);
            }
        });
    });
    // The position stays on the deleted row so that the next move can start from it; until then
    // reads fail with kRecordDeleted. In a dynaset the mark below keeps the row deleted when the
    // cursor comes back to it.
    s.deleted = true;
    if (!isTable(s) && s.cursor >= 0 && s.cursor < static_cast<long>(s.rowDeleted.size())) {
        s.rowDeleted[s.cursor] = true;
    }
}

COleVariant CDaoRecordset::GetFieldValue(const wchar_t* name) {
    return GetFieldValue(fieldIndex(openSet(m_state), name));
}

COleVariant CDaoRecordset::GetFieldValue(int index) {
    auto& s = openSet(m_state);
    checkFieldIndex(s, index);
    return daoengine::toVariant(valuesForRead(s)[index], s.fields[index]);
}

void CDaoRecordset::GetFieldValue(const wchar_t* name, COleVariant& value) {
    value = GetFieldValue(name);
}

void CDaoRecordset::GetFieldValue(int index, COleVariant& value) {
    value = GetFieldValue(index);
}

void CDaoRecordset::SetFieldValue(const wchar_t* name, const COleVariant& value) {
    SetFieldValue(fieldIndex(openSet(m_state), name), value);
}

void CDaoRecordset::SetFieldValue(int index, const COleVariant& value) {
    auto& s = openSet(m_state);
    checkFieldIndex(s, index);
    if (s.editMode == dbEditNone) {
        fail(daoerr::kUpdateWithoutEdit);
    }
    if (s.fields[index].counter()) {
        fail(daoerr::kFieldNotUpdatable, {s.fields[index].name});
    }
    s.buffer[index] = daoengine::toStorage(value, s.fields[index]);
    s.dirty[index] = true;
}

void CDaoRecordset::SetFieldValue(const wchar_t* name, const wchar_t* value) {
    SetFieldValue(name, COleVariant(value));
}

void CDaoRecordset::SetFieldValue(int index, const wchar_t* value) {
    SetFieldValue(index, COleVariant(value));
}

void CDaoRecordset::SetFieldValueNull(const wchar_t* name) {
    SetFieldValueNull(fieldIndex(openSet(m_state), name));
}

void CDaoRecordset::SetFieldValueNull(int index) {
    COleVariant null;
    null.vt = VT_NULL;
    SetFieldValue(index, null);
}

short CDaoRecordset::GetFieldCount() {
    return static_cast<short>(openSet(m_state).fields.size());
}

void CDaoRecordset::GetFieldInfo(int index, CDaoFieldInfo& info, DWORD level) {
    auto& s = openSet(m_state);
    checkFieldIndex(s, index);
    daoengine::fillFieldInfo(s.fields[index], info, level);
    if (!isTable(s) && (level & AFX_DAO_SECONDARY_INFO)) {
        info.m_strSourceTable = s.sourceName.c_str();
    }
}

// The pointer leads into the recordset's own field list and lasts no longer than that: Close,
// another Open, or a Requery that runs the query again ends it.
const wchar_t* CDaoRecordset::GetFieldNameAt(int index) {
    auto& s = openSet(m_state);
    checkFieldIndex(s, index);
    return s.fields[index].name.c_str();
}

void CDaoRecordset::GetFieldInfo(const wchar_t* name, CDaoFieldInfo& info, DWORD level) {
    GetFieldInfo(fieldIndex(openSet(m_state), name), info, level);
}

short CDaoRecordset::GetIndexCount() {
    auto& s = openSet(m_state);
    // Only a table-type recordset walks by index, so the others report none, and GetIndexInfo
    // finds none for them.
    if (!isTable(s)) {
        return 0;
    }
    auto& db = daoengine::openState(m_pDatabase);
    return guarded(Op::Read, s.table, [&] {
        return static_cast<short>(daoengine::indexes(db.connection, s.table).size());
    });
}

void CDaoRecordset::GetIndexInfo(int index, CDaoIndexInfo& info, DWORD) {
    auto& s = openSet(m_state);
    if (!isTable(s)) {
        fail(daoerr::kItemNotFound);
    }
    auto& db = daoengine::openState(m_pDatabase);
    auto all =
        guarded(Op::Read, s.table, [&] { return daoengine::indexes(db.connection, s.table); });
    if (index < 0 || index >= static_cast<int>(all.size())) {
        fail(daoerr::kItemNotFound);
    }
    daoengine::fillIndexInfo(all[index], info);
}

void CDaoRecordset::GetIndexInfo(const wchar_t* name, CDaoIndexInfo& info, DWORD level) {
    // Fills info with each index in turn until the name matches, so a failed search leaves the
    // last index tried in it. Each round reads the list of indexes afresh.
    const short count = GetIndexCount();
    for (short i = 0; i < count; ++i) {
        GetIndexInfo(i, info, level);
        if (daoengine::equalsNoCase(info.m_strName.GetString(), wide(name))) {
            return;
        }
    }
    fail(daoerr::kItemNotFound);
}
