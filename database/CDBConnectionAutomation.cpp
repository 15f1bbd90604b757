// The automation forms of the connection's operations: the same work as the direct forms,
// with text as BSTR, arrays inside a VARIANT and the result through a last out parameter.
// They answer status 0, except the three field reads after a DAO error.
#include "database/CDBConnection.h"

namespace {

// Status 0 says only that the call was made. Whether the operation worked is told by the last out
// parameter, so a caller has to look at that as well.
constexpr HRESULT kStatusOk = 0;
// The value is not negative, so SUCCEEDED accepts it too. Telling it from kStatusOk takes a
// comparison with 0.
constexpr HRESULT kStatusDaoError = 1;

// Null out pointers are tolerated: the value then goes nowhere.
void putBool(VARIANT_BOOL* target, bool value) {
    // VARIANT_TRUE is -1 with all bits set, not 1, so the bool is mapped instead of being assigned
    // directly.
    if (target) {
        *target = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
}

// Each call allocates a new BSTR that the caller must release with SysFreeString. The old pointer
// in target is overwritten without being freed, so it should not own a string on entry. Empty text
// gives an allocated BSTR of length 0, not a null one.
void putText(BSTR* target, const CString& value) {
    if (target) {
        *target = SysAllocStringLen(value.GetString(), static_cast<UINT>(value.GetLength()));
    }
}

// A text argument as the direct forms take it; a null BSTR is the empty text.
const wchar_t* text(BSTR value) {
    // The pointer is borrowed from the argument, not copied, so it is good only as long as the
    // BSTR lives. The const also matters: BSTR is a plain wchar_t*, and passing one on unchanged
    // could select the automation overload again and recurse.
    return value ? value : L"";
}

// The direct forms take arrays as an array object holding a copy; anything that is not an
// array becomes an empty one, which the direct forms refuse.
COleSafeArray arrayOf(const VARIANT& value) {
    // The array bit is tested alone because vt also carries the element type: VT_ARRAY |
    // VT_VARIANT passes, a lone VT_BSTR does not. An array type with a null parray counts as no
    // array.
    if ((value.vt & VT_ARRAY) && value.parray) {
        return COleSafeArray(value);
    }
    return COleSafeArray();
}

// Out values the caller may have passed as null pointers.
template <class T> struct OutSlot {
    // The slot must be a named local that outlives the call, since get() may hand out a reference
    // to its own member.
    explicit OutSlot(T* target) : target(target) {}
    T& get() { return target ? *target : local; }
    T* target;
    T local{};
};

// The VARIANT version of OutSlot, needed because a VARIANT may own a string or an array that has
// to be released. The caller's VARIANT is passed through as it is, neither initialised nor cleared
// here, so it must be initialised on entry. Its old content reaches the direct form, which lets
// GetCurrentRecord reuse the row array of the previous move.
struct OutVariant {
    explicit OutVariant(VARIANT* target) : target(target) { VariantInit(&local); }
    ~OutVariant() { VariantClear(&local); }
    // A copy would share the string or array in local, and both destructors would then release it.
    OutVariant(const OutVariant&) = delete;
    OutVariant& operator=(const OutVariant&) = delete;
    VARIANT& get() { return target ? *target : local; }
    VARIANT* target;
    VARIANT local;
};

} // namespace

// The out parameter alone tells this overload from the direct form, so the call without arguments
// goes to the direct one. The other forms here rely on the same rule.
HRESULT CDBConnection::IsConnected(VARIANT_BOOL* result) {
    putBool(result, IsConnected());
    return kStatusOk;
}

HRESULT CDBConnection::GetDatabaseName(BSTR* result) {
    putText(result, GetDatabaseName());
    return kStatusOk;
}

HRESULT CDBConnection::IsValid(VARIANT_BOOL* result) {
    putBool(result, IsValid());
    return kStatusOk;
}

HRESULT CDBConnection::CloseTable(BSTR table) {
    CloseTable(text(table));
    return kStatusOk;
}

// The row comes back as one array of names and values in turn, so three fields give six elements.
// Without a current table, or before the first or after the last row, result is false and row
// keeps its earlier content.
HRESULT CDBConnection::GetCurrentRecord(VARIANT* row, VARIANT_BOOL* result) {
    OutVariant rowOut(row);
    putBool(result, GetCurrentRecord(rowOut.get()));
    return kStatusOk;
}

HRESULT CDBConnection::HasOpenTables(VARIANT_BOOL* result) {
    putBool(result, HasOpenTables());
    return kStatusOk;
}

HRESULT CDBConnection::CloseCurrentTable(VARIANT_BOOL* result) {
    putBool(result, CloseCurrentTable());
    return kStatusOk;
}

HRESULT CDBConnection::CloseAllTables(VARIANT_BOOL* result) {
    putBool(result, CloseAllTables());
    return kStatusOk;
}

HRESULT CDBConnection::Close(VARIANT_BOOL* result) {
    putBool(result, Close());
    return kStatusOk;
}

HRESULT CDBConnection::CanUpdate(VARIANT_BOOL* result) {
    // The direct answer is stored as it comes, without the mapping of putBool, so test it against
    // zero. With a null result the direct form is not called at all.
    if (result) {
        *result = CanUpdate();
    }
    return kStatusOk;
}

// Here result receives the text answered by the direct form, not a boolean.
HRESULT CDBConnection::OpenDatabase(BSTR path, VARIANT_BOOL exclusive, VARIANT_BOOL readOnly,
                                    BSTR* result) {
    putText(result, OpenDatabase(text(path), exclusive, readOnly));
    return kStatusOk;
}

HRESULT CDBConnection::TryOpenDatabase(BSTR path, VARIANT_BOOL* locked, VARIANT_BOOL* result) {
    OutSlot<VARIANT_BOOL> lockedOut(locked);
    putBool(result, TryOpenDatabase(text(path), lockedOut.get()));
    return kStatusOk;
}

HRESULT CDBConnection::OpenTable(BSTR table, BSTR index, VARIANT_BOOL* result) {
    putBool(result, OpenTable(text(table), text(index)));
    return kStatusOk;
}

HRESULT CDBConnection::HasError(VARIANT_BOOL* result) {
    putBool(result, HasError());
    return kStatusOk;
}

// An empty table gives false without an error being kept, so HasError can tell it from a failed
// move.
HRESULT CDBConnection::MoveFirst(VARIANT* row, VARIANT_BOOL* result) {
    OutVariant rowOut(row);
    putBool(result, MoveFirst(rowOut.get()));
    return kStatusOk;
}

HRESULT CDBConnection::MoveLast(VARIANT* row, VARIANT_BOOL* result) {
    OutVariant rowOut(row);
    putBool(result, MoveLast(rowOut.get()));
    return kStatusOk;
}

// Zero rows is refused with false. From the last row, Move(1) does step past the end and then
// answers false because no row is there to read; a further Move(1) is refused before the recordset
// is touched.
HRESULT CDBConnection::Move(long rows, VARIANT* row, VARIANT_BOOL* result) {
    OutVariant rowOut(row);
    putBool(result, Move(rows, rowOut.get()));
    return kStatusOk;
}

// The direct form sets the count to 0 before it looks for a table, so a false result comes with 0
// unless the caller passed null.
HRESULT CDBConnection::GetRecordCount(long* count, VARIANT_BOOL* result) {
    OutSlot<long> countOut(count);
    putBool(result, GetRecordCount(countOut.get()));
    return kStatusOk;
}

// May block for a while, since the direct form pauses and tries again on lock conflicts. It makes
// no move afterwards, so the caller has to move before reading another row.
HRESULT CDBConnection::DeleteCurrentRecord(VARIANT_BOOL* result) {
    putBool(result, DeleteCurrentRecord());
    return kStatusOk;
}

HRESULT CDBConnection::TableExists(BSTR table, VARIANT_BOOL* exists, VARIANT_BOOL* result) {
    OutSlot<VARIANT_BOOL> existsOut(exists);
    putBool(result, TableExists(text(table), existsOut.get()));
    return kStatusOk;
}

// Only exactly VARIANT_TRUE turns the defaults on: the direct form compares with it, so a
// fillDefaults of 1 counts as off. A false result does not prove that nothing was added, because
// the row is saved first and read back afterwards, and that reading can fail too.
HRESULT CDBConnection::AddRecord(const VARIANT& values, VARIANT_BOOL fillDefaults, VARIANT* row,
                                 VARIANT_BOOL* result) {
    const COleSafeArray valuesArray = arrayOf(values);
    OutVariant rowOut(row);
    putBool(result, AddRecord(valuesArray, fillDefaults, rowOut.get()));
    return kStatusOk;
}

HRESULT CDBConnection::EditCurrentRecord(const VARIANT& values, VARIANT* row,
                                         VARIANT_BOOL* result) {
    // The copy is made before the row is written, so the caller may pass the same VARIANT as
    // values and row.
    const COleSafeArray valuesArray = arrayOf(values);
    OutVariant rowOut(row);
    putBool(result, EditCurrentRecord(valuesArray, rowOut.get()));
    return kStatusOk;
}

// Needs a current table but no current row. Numeric and boolean fields get zero, text, memo and
// date fields an empty text, and other types an empty VARIANT.
HRESULT CDBConnection::GetBlankRecord(VARIANT* row, VARIANT_BOOL* result) {
    OutVariant rowOut(row);
    putBool(result, GetBlankRecord(rowOut.get()));
    return kStatusOk;
}

HRESULT CDBConnection::GetIndexNames(VARIANT* names, VARIANT_BOOL* result) {
    OutVariant namesOut(names);
    putBool(result, GetIndexNames(namesOut.get()));
    return kStatusOk;
}

HRESULT CDBConnection::AlterTable(BSTR table, const VARIANT& definition, VARIANT_BOOL* result) {
    const COleSafeArray definitionArray = arrayOf(definition);
    putBool(result, AlterTable(text(table), definitionArray));
    return kStatusOk;
}

HRESULT CDBConnection::RenameTable(BSTR oldName, BSTR newName, VARIANT_BOOL* result) {
    putBool(result, RenameTable(text(oldName), text(newName)));
    return kStatusOk;
}

HRESULT CDBConnection::GetCurrentIndex(BSTR* result) {
    putText(result, GetCurrentIndex());
    return kStatusOk;
}

HRESULT CDBConnection::GetCurrentTableName(BSTR* result) {
    putText(result, GetCurrentTableName());
    return kStatusOk;
}

// Keys go through unconverted. The direct form looks for equality on the current index and answers
// false when none is set.
HRESULT CDBConnection::Seek1(const VARIANT& key1, VARIANT* row, VARIANT_BOOL* result) {
    OutVariant rowOut(row);
    putBool(result, Seek1(key1, rowOut.get()));
    return kStatusOk;
}

HRESULT CDBConnection::Seek2(const VARIANT& key1, const VARIANT& key2, VARIANT* row,
                             VARIANT_BOOL* result) {
    OutVariant rowOut(row);
    putBool(result, Seek2(key1, key2, rowOut.get()));
    return kStatusOk;
}

HRESULT CDBConnection::Seek3(const VARIANT& key1, const VARIANT& key2, const VARIANT& key3,
                             VARIANT* row, VARIANT_BOOL* result) {
    OutVariant rowOut(row);
    putBool(result, Seek3(key1, key2, key3, rowOut.get()));
    return kStatusOk;
}

// All ten keys must be passed, but only the first keyCount are used: with 3, key4 to key10 are
// ignored. A count of 0 or 11 gives false without a seek.
HRESULT CDBConnection::SeekN(const VARIANT& key1, const VARIANT& key2, const VARIANT& key3,
                             const VARIANT& key4, const VARIANT& key5, const VARIANT& key6,
                             const VARIANT& key7, const VARIANT& key8, const VARIANT& key9,
                             const VARIANT& key10, long keyCount, VARIANT* row,
                             VARIANT_BOOL* result) {
    OutVariant rowOut(row);
    putBool(result, SeekN(key1, key2, key3, key4, key5, key6, key7, key8, key9, key10, keyCount,
                          rowOut.get()));
    return kStatusOk;
}

HRESULT CDBConnection::CreateDatabase(BSTR path, VARIANT_BOOL* result) {
    putBool(result, CreateDatabase(text(path)));
    return kStatusOk;
}

HRESULT CDBConnection::CreateTable(BSTR table, const VARIANT& definition, VARIANT_BOOL* result) {
    const COleSafeArray definitionArray = arrayOf(definition);
    putBool(result, CreateTable(text(table), definitionArray));
    return kStatusOk;
}

HRESULT CDBConnection::IsReadOnly(VARIANT_BOOL* result) {
    putBool(result, IsReadOnly());
    return kStatusOk;
}

// The direct form clears the kept error first, so a loop that tests for the end must ask HasError
// about its last move before this.
HRESULT CDBConnection::IsEOF(VARIANT_BOOL* result) {
    putBool(result, IsEOF());
    return kStatusOk;
}

HRESULT CDBConnection::IsBOF(VARIANT_BOOL* result) {
    putBool(result, IsBOF());
    return kStatusOk;
}

HRESULT CDBConnection::DeleteTable(BSTR table, VARIANT_BOOL dropRelations, VARIANT_BOOL* result) {
    putBool(result, DeleteTable(text(table), dropRelations));
    return kStatusOk;
}

HRESULT CDBConnection::GetTableNames(VARIANT* names, VARIANT_BOOL* result) {
    OutVariant namesOut(names);
    putBool(result, GetTableNames(namesOut.get()));
    return kStatusOk;
}

HRESULT CDBConnection::SelectSQL(BSTR sql, VARIANT* resultSet, VARIANT_BOOL* result) {
    // With a null resultSet the query still runs, and what it returned is released when this local
    // goes out of scope.
    OutVariant resultSetOut(resultSet);
    putBool(result, SelectSQL(text(sql), resultSetOut.get()));
    return kStatusOk;
}

HRESULT CDBConnection::ExecuteSQL(BSTR sql, VARIANT_BOOL* result) {
    putBool(result, ExecuteSQL(text(sql)));
    return kStatusOk;
}

HRESULT CDBConnection::ExecuteSQLCount(BSTR sql, long* recordsAffected, VARIANT_BOOL* result) {
    OutSlot<long> recordsAffectedOut(recordsAffected);
    putBool(result, ExecuteSQLCount(text(sql), recordsAffectedOut.get()));
    return kStatusOk;
}

HRESULT CDBConnection::RelationExists(BSTR relation, VARIANT_BOOL* exists, VARIANT_BOOL* result) {
    OutSlot<VARIANT_BOOL> existsOut(exists);
    putBool(result, RelationExists(text(relation), existsOut.get()));
    return kStatusOk;
}

HRESULT CDBConnection::DeleteRelationsBetween(BSTR table, BSTR foreignTable, VARIANT_BOOL* result) {
    putBool(result, DeleteRelationsBetween(text(table), text(foreignTable)));
    return kStatusOk;
}

HRESULT CDBConnection::CompactDatabase(BSTR source, BSTR destination, VARIANT_BOOL* result) {
    putBool(result, CompactDatabase(text(source), text(destination)));
    return kStatusOk;
}

HRESULT CDBConnection::AttachTable(BSTR table, BSTR databasePath, BSTR sourceTable,
                                   VARIANT_BOOL* attached, VARIANT_BOOL* result) {
    OutSlot<VARIANT_BOOL> attachedOut(attached);
    putBool(result,
            AttachTable(text(table), text(databasePath), text(sourceTable), attachedOut.get()));
    return kStatusOk;
}

HRESULT CDBConnection::RunSavedQuery(BSTR query, const VARIANT& parameters, VARIANT* resultSet,
                                     VARIANT_BOOL* result) {
    const COleSafeArray parametersArray = arrayOf(parameters);
    OutVariant resultSetOut(resultSet);
    putBool(result, RunSavedQuery(text(query), parametersArray, resultSetOut.get()));
    return kStatusOk;
}

HRESULT CDBConnection::CreateIndex(BSTR table, BSTR field, VARIANT_BOOL unique,
                                   VARIANT_BOOL primary, VARIANT_BOOL* result) {
    putBool(result, CreateIndex(text(table), text(field), unique, primary));
    return kStatusOk;
}

HRESULT CDBConnection::SaveQuery(BSTR query, BSTR sql, VARIANT_BOOL* result) {
    putBool(result, SaveQuery(text(query), text(sql)));
    return kStatusOk;
}

HRESULT CDBConnection::AllowsZeroLength(BSTR table, BSTR field, VARIANT_BOOL* allowed,
                                        VARIANT_BOOL* result) {
    OutSlot<VARIANT_BOOL> allowedOut(allowed);
    putBool(result, AllowsZeroLength(text(table), text(field), allowedOut.get()));
    return kStatusOk;
}

HRESULT CDBConnection::GetFieldInfo(BSTR field, VARIANT* description, VARIANT_BOOL* result) {
    OutVariant descriptionOut(description);
    putBool(result, GetFieldInfo(text(field), descriptionOut.get()));
    return kStatusOk;
}

// The direct form sets the value to VT_NULL before it reads, so a failed read leaves VT_NULL and
// not the earlier content. GetFieldValueAt differs in this.
HRESULT CDBConnection::GetFieldValue(BSTR field, VARIANT* value, VARIANT_BOOL* result) {
    OutVariant valueOut(value);
    putBool(result, GetFieldValue(text(field), valueOut.get()));
    return kStatusOk;
}

HRESULT CDBConnection::AlwaysTrue(VARIANT_BOOL* result) {
    // Writes 1, not VARIANT_TRUE, so callers should test for nonzero.
    if (result) {
        *result = 1;
    }
    return kStatusOk;
}

// Shared frame of the three reads by position: it finds the recordset, runs read on it and
// reports. No current table is an ordinary false with status 0. After a DAO error the status is
// kStatusDaoError and ok is left unwritten, so a caller must check the status before ok.
template <class Read> HRESULT CDBConnection::ReadField(VARIANT_BOOL* ok, Read read) {
    CDaoRecordset* recordset = CurrentRecordset();
    if (!recordset) {
        putBool(ok, false);
        return kStatusOk;
    }
    // The second argument is what keepingErrors answers after a DAO error. Both paths must give
    // the same type, HRESULT.
    return keepingErrors(
        [&] {
            // An exception from read skips the next line, so ok turns true only after the read is
            // complete.
            read(*recordset);
            putBool(ok, true);
            return kStatusOk;
        },
        kStatusDaoError);
}

HRESULT CDBConnection::GetFieldCount(short* count, VARIANT_BOOL* ok) {
    return ReadField(ok, [&](CDaoRecordset& recordset) {
        // Read even when count is null, so that ok and the status still tell whether the read
        // works.
        const short fields = recordset.GetFieldCount();
        if (count) {
            *count = fields;
        }
    });
}

HRESULT CDBConnection::GetFieldName(short position, BSTR* name, VARIANT_BOOL* ok) {
    return ReadField(ok, [&](CDaoRecordset& recordset) {
        CDaoFieldInfo info;
        // Positions start at 0, and one out of range makes DAO throw, which ends as
        // kStatusDaoError. The primary level of detail is enough, since it includes the name.
        recordset.GetFieldInfo(position, info, AFX_DAO_PRIMARY_INFO);
        putText(name, info.m_strName);
    });
}

HRESULT CDBConnection::GetFieldValueAt(short position, VARIANT* value, VARIANT_BOOL* ok) {
    return ReadField(ok, [&](CDaoRecordset& recordset) {
        // Read into a local first, so a failed read leaves the caller's value as it was.
        COleVariant read = recordset.GetFieldValue(static_cast<int>(position));
        if (value) {
            // Releases the string or array the caller's VARIANT still holds, which the assignment
            // would leak. Detach then hands over the new content; without it the destructor of
            // read would free what the caller has just received.
            VariantClear(value);
            *value = read.Detach();
        }
    });
}

// Reading does not clear the kept error, so it can be asked repeatedly. Ask before the next
// operation, though, as many of the direct forms begin by clearing it.
HRESULT CDBConnection::GetLastError(long* code, BSTR* description) {
    if (code) {
        *code = daoError.m_lErrorCode;
    }
    putText(description, daoError.m_strDescription);
    return kStatusOk;
}
