/*
 * Keeps one row of a table in memory and moves it between its cells and the database connection.
 * Rows come in through load, which hands the connection's array to FromRecord, where name and
 * value pairs are matched to columns and decoded. Setters mark cells as changed, and Update turns
 * the marked cells back into such pairs and adds or edits a record. BeginAdd or BeginEdit has to
 * come before the setters, since both clear the change marks, and Update writes nothing without
 * one of them. Loading a row clears the marks too, so a successful move or seek drops unwritten
 * changes.
 */
#include "database/recordTable.h"

#include "database/CDBConnection.h"
#include "shell/variantConvert.h"

#include <cstdlib>
#include <cwchar>

namespace {

// A yes/no value is true only as -1, whatever integer type carries it.
constexpr long kStoredTrue = -1;

} // namespace

// Nullable columns start out null, so their getters answer false until a row is loaded or a value
// set. The definition is kept by reference and has to outlive the row.
RecordRow::RecordRow(const RecordTableDef& def, CDBConnection* connection, bool noMasterColumns)
    : pConn(connection), bNoMasterColumns(noMasterColumns), m_def(def),
      m_cells(def.columns.size()) {
    for (size_t i = 0; i < m_cells.size(); ++i) {
        m_cells[i].null = def.columns[i].nullable;
    }
}

RecordRow::~RecordRow() {
    pConn = nullptr;
}

bool RecordRow::getLong(int column, long& out) const {
    return get(column, &Cell::l, out);
}
bool RecordRow::getDouble(int column, double& out) const {
    return get(column, &Cell::d, out);
}
bool RecordRow::getText(int column, CString& out) const {
    return get(column, &Cell::s, out);
}
bool RecordRow::getBool(int column, bool& out) const {
    return get(column, &Cell::b, out);
}
void RecordRow::setLong(int column, long value) {
    set(column, &Cell::l, value);
}
void RecordRow::setDouble(int column, double value) {
    set(column, &Cell::d, value);
}
void RecordRow::setText(int column, const CString& value) {
    set(column, &Cell::s, value);
}
void RecordRow::setBool(int column, bool value) {
    set(column, &Cell::b, value);
}

void RecordRow::setNull(int column) {
    m_cells[column].null = true;
    m_cells[column].dirty = true;
}

void RecordRow::load(VARIANT& row) {
    COleSafeArray array;
    if ((row.vt & VT_ARRAY) != 0) {
        // Attach takes the array over from the caller's variant, so it is freed once, when the
        // local array goes.
        array.Attach(row);
    }
    FromRecord(array);
}

// A key that is not found leaves the cells and their change marks as they were.
bool RecordRow::seekOn(const wchar_t* index, std::initializer_list<COleVariant> keys) {
    if (!pConn || keys.size() == 0 || keys.size() > 3 || !pConn->OpenTable(m_def.table, index)) {
        return false;
    }
    const COleVariant* k = keys.begin();
    COleVariant row;
    bool found = false;
    switch (keys.size()) {
    case 1:
        found = pConn->Seek1(k[0], row);
        break;
    case 2:
        found = pConn->Seek2(k[0], k[1], row);
        break;
    default:
        found = pConn->Seek3(k[0], k[1], k[2], row);
        break;
    }
    if (found) {
        load(row);
    }
    return found;
}

bool RecordRow::Seek(long ix) {
    return seekOn(m_def.primaryIndex(), {makeVariantLong(ix)});
}

void RecordRow::CloseTable() {
    if (!pConn) {
        return;
    }
    BSTR name = SysAllocString(m_def.table);
    pConn->CloseTable(name);
    SysFreeString(name);
}

void RecordRow::SetIndex(const CString& index) {
    if (pConn) {
        pConn->OpenTable(m_def.table, index);
    }
}

bool RecordRow::IsBOF() {
    if (!pConn) {
        return true;
    }
    pConn->OpenTable(m_def.table, L"");
    return pConn->IsBOF();
}

bool RecordRow::IsEOF() {
    if (!pConn) {
        return true;
    }
    pConn->OpenTable(m_def.table, L"");
    return pConn->IsEOF();
}

void RecordRow::MoveFirst() {
    COleVariant row;
    if (pConn && pConn->OpenTable(m_def.table, L"") && pConn->MoveFirst(row)) {
        load(row);
    }
}

// When the move fails, the cells keep the previous row, so a loop over the table has to ask IsEOF
// and cannot tell the end from the cells.
void RecordRow::MoveNext() {
    COleVariant row;
    if (pConn && pConn->OpenTable(m_def.table, L"") && pConn->Move(1, row)) {
        load(row);
    }
}

void RecordRow::MoveLast() {
    COleVariant row;
    if (pConn && pConn->OpenTable(m_def.table, L"") && pConn->MoveLast(row)) {
        load(row);
    }
}

void RecordRow::BeginAdd() {
    bAdding = true;
    bEditing = false;
    ClearDirty();
}

void RecordRow::BeginEdit() {
    bAdding = false;
    bEditing = true;
    ClearDirty();
    // Must follow ClearDirty, which zeroes ixEdit. Remembering the key here lets the key column
    // itself be changed: begun on key 7 and then set to 9, Update still seeks 7 and sends 9.
    ixEdit = m_cells.front().l;
}

// Seek loads the stored row before it is deleted, so the cells afterwards hold the deleted
// record's values.
void RecordRow::Delete() {
    if (pConn && pConn->OpenTable(m_def.table, m_def.primaryIndex()) && Seek(m_cells.front().l)) {
        pConn->DeleteCurrentRecord();
    }
}

void RecordRow::GetFieldValue(const CString& column, COleVariant* out) {
    if (pConn && out) {
        pConn->OpenTable(m_def.table, L"");
        pConn->GetFieldValue(column, *out);
    }
}

bool RecordRow::isMasterColumn(int column) const {
    const wchar_t* name = m_def.columns[column].name;
    return std::wcscmp(name, kMasterDatabaseColumn) == 0 ||
           std::wcscmp(name, kMasterDatabaseIndexColumn) == 0;
}

COleVariant RecordRow::encoded(int column) const {
    const Cell& c = m_cells[column];
    const RecordColumn& col = m_def.columns[column];
    // A column that is not nullable ignores the null mark and sends the value its cell still
    // holds.
    if (col.nullable && c.null) {
        COleVariant null;
        null.vt = VT_NULL;
        return null;
    }
    switch (col.kind) {
    case ColumnKind::Long:
        return COleVariant(c.l, VT_I4);
    case ColumnKind::Double:
        return COleVariant(c.d);
    case ColumnKind::Text:
        return COleVariant(c.s);
    case ColumnKind::Bool:
        return COleVariant(static_cast<short>(c.b ? kStoredTrue : 0), VT_I2);
    }
    return COleVariant();
}

void RecordRow::Update() {
    if (!pConn) {
        return;
    }
    std::vector<int> order;
    // A column missing from a given write order is never sent, even when it was changed.
    if (m_def.writeOrder.empty()) {
        for (size_t i = 0; i < m_cells.size(); ++i) {
            order.push_back(static_cast<int>(i));
        }
    } else {
        order.assign(m_def.writeOrder.begin(), m_def.writeOrder.end());
    }
    // The pairs are collected before the seek further down, because Seek loads the stored row over
    // the cells and clears the marks.
    std::vector<COleVariant> values;
    for (int column : order) {
        if (!m_cells[column].dirty || (bNoMasterColumns && isMasterColumn(column))) {
            continue;
        }
        values.emplace_back(m_def.columns[column].name);
        values.push_back(encoded(column));
    }
    if (values.empty()) {
        return;
    }
    // Names sit at even positions with their values right after: two changed columns make four
    // elements, names at 0 and 2, values at 1 and 3.
    COleSafeArray array;
    array.CreateOneDim(VT_VARIANT, static_cast<DWORD>(values.size()));
    for (long i = 0; i < static_cast<long>(values.size()); ++i) {
        array.PutElement(&i, &values[i]);
    }
    COleVariant stored;
    if (bAdding) {
        if (pConn->OpenTable(m_def.table, m_def.primaryIndex()) &&
            pConn->AddRecord(array, 0, stored)) {
            load(stored);
        }
    } else if (bEditing) {
        if (Seek(ixEdit) && pConn->EditCurrentRecord(array, stored)) {
            load(stored);
        }
    }
    // State and marks are reset even when the write failed, so a second attempt has to begin and
    // set the values again.
    bAdding = false;
    bEditing = false;
    ClearDirty();
}

void RecordRow::ClearDirty() {
    for (Cell& c : m_cells) {
        c.dirty = false;
    }
    ixEdit = 0;
}

int RecordRow::columnNamed(const CString& name) const {
    for (size_t i = 0; i < m_def.columns.size(); ++i) {
        if (std::wcscmp(m_def.columns[i].name, name.GetString()) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void RecordRow::decode(int column, const VARIANT& value) {
    Cell& c = m_cells[column];
    const RecordColumn& col = m_def.columns[column];
    const bool absent = value.vt == VT_EMPTY || value.vt == VT_NULL;
    if (col.nullable) {
        c.null = absent;
    }
    // A column that is not nullable but comes null takes its type's blank.
    switch (col.kind) {
    case ColumnKind::Long:
        c.l = absent ? 0 : variantToLong(&value);
        break;
    case ColumnKind::Double:
        c.d = absent ? 0.0 : variantToDouble(&value);
        break;
    case ColumnKind::Text:
        variantToString(c.s, &value);
        c.s.TrimRight();
        break;
    case ColumnKind::Bool:
        c.b = !absent && variantToLong(&value) == kStoredTrue;
        break;
    }
}

void RecordRow::FromRecord(COleSafeArray& row) {
    if (row.vt == (VT_ARRAY | VT_VARIANT) && row.parray && row.GetDim() == 1) {
        long lower = 0;
        long upper = -1;
        row.GetLBound(1, &lower);
        row.GetUBound(1, &upper);
        // The step needs a whole pair: with bounds 0 to 4 it reads the pairs at 0 and 2 and passes
        // over the lone element at 4.
        for (long i = lower; i + 1 <= upper; i += 2) {
            COleVariant name;
            row.GetElement(&i, &name);
            CString text;
            variantToString(text, &name);
            const int column = columnNamed(text);
            // Names unknown to the definition are skipped, and columns the array does not carry
            // keep their earlier values.
            if (column < 0) {
                continue;
            }
            COleVariant value;
            const long valueIndex = i + 1;
            row.GetElement(&valueIndex, &value);
            decode(column, value);
        }
    }
    ClearDirty();
}
