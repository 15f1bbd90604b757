// Work on the database as a whole: SQL and saved queries, the schema (tables, fields,
// indexes, relations, attached tables) and the making and compacting of database files.
#include "database/CDBConnection.h"

#include "database/rowArray.h"

#include <vector>

namespace {

// DAO's error number for a name that is not in a collection. RelationExists takes it as the answer
// "no" and passes other errors on.
constexpr long kJetItemNotFound = 3265;

// ReadResultSet puts this before each row of a result with two or more fields, so that a reader
// can find where a row starts in the flat array.
constexpr const wchar_t* kNewRecordMark = L"*NewRecord*";
constexpr const wchar_t* kListBegin = L"*RTLB*";
constexpr const wchar_t* kListEnd = L"*RTLE*";
constexpr const wchar_t* kSystemTablePrefix = L"MS";
constexpr const wchar_t* kAttachPrefix = L";DATABASE=";
constexpr long kEnglishCollatingOrder = 1033;

// The type test has to come first, so that only a string reaches rowArray::text.
bool isText(const VARIANT& value, const wchar_t* text) {
    return value.vt == VT_BSTR && rowArray::text(value) == text;
}

struct FieldType {
    const wchar_t* name;
    short daoType;
};

// The type names of a definition list.
constexpr FieldType kFieldTypes[] = {
    {L"BOOL", dbBoolean}, {L"BYTE", dbByte},         {L"INT", dbInteger},
    {L"LONG", dbLong},    {L"CURRENCY", dbCurrency}, {L"REAL", dbDouble},
    {L"DATE", dbDate},    {L"MEMO", dbMemo},         {L"TEXT", dbText},
};

// The name comes by value, so raising its case leaves the caller's text alone: "Text" and "TEXT"
// both find dbText. The result points into the constant table and must not be freed; an unknown
// name gives null.
const FieldType* fieldType(CString name) {
    name.MakeUpper();
    for (const FieldType& type : kFieldTypes) {
        if (name == type.name) {
            return &type;
        }
    }
    return nullptr;
}

// Ascending, not clustered, not ignoring nulls, not required, not foreign: the only kind of
// index these operations make, one field named after it.
void createFieldIndex(CDaoTableDef& tableDef, const CString& field, bool descending, bool unique,
                      bool primary) {
    // The index info below only points at this local, so it has to live until CreateIndex has
    // returned.
    CDaoIndexFieldInfo indexField;
    indexField.m_strName = field;
    indexField.m_bDescending = descending ? TRUE : FALSE;
    CDaoIndexInfo index;
    index.m_strName = field;
    index.m_pFieldInfos = &indexField;
    index.m_nFields = 1;
    index.m_bPrimary = primary ? TRUE : FALSE;
    index.m_bUnique = unique ? TRUE : FALSE;
    tableDef.CreateIndex(index);
}

// With eitherSide a match on one side is enough; without it both must match, and direction counts:
// a relation from A to B is found for (A, B) but not for (B, A). Returning names lets the callers
// delete relations after the loop, when that can no longer shift the indexes being counted
// through.
std::vector<CString> relationsWhere(CDaoDatabase& database, const wchar_t* table,
                                    const wchar_t* foreignTable, bool eitherSide) {
    std::vector<CString> names;
    const short count = database.GetRelationCount();
    CDaoRelationInfo info;
    for (short i = 0; i < count; ++i) {
        database.GetRelationInfo(i, info, AFX_DAO_PRIMARY_INFO);
        const bool isTable = info.m_strTable.CompareNoCase(table) == 0;
        const bool isForeign = info.m_strForeignTable.CompareNoCase(foreignTable) == 0;
        if (eitherSide ? (isTable || isForeign) : (isTable && isForeign)) {
            names.push_back(info.m_strName);
        }
    }
    return names;
}

} // namespace

// Only an empty value and a VT_BOOL of false count as false. A numeric 0 or a null variant counts
// as true.
bool CDBConnection::IsTrueVariant(const VARIANT& value) {
    if (value.vt == VT_EMPTY) {
        return false;
    }
    return !(value.vt == VT_BOOL && value.boolVal == VARIANT_FALSE);
}

bool CDBConnection::IsListEnd(const VARIANT& value) {
    return isText(value, kListEnd);
}

bool CDBConnection::IsListBegin(const VARIANT& value) {
    return isText(value, kListBegin);
}

// --- SQL ---------------------------------------------------------------------------------

bool CDBConnection::ReadResultSet(CDaoRecordset& recordset, VARIANT& resultSet) {
    return keepingErrors([&] {
        // Both ends at once means no records. The result is then an empty variant, not an empty
        // array, and the call succeeds; MoveFirst would throw here.
        if (recordset.IsEOF() && recordset.IsBOF()) {
            // VariantClear reads the type to free what is held, so the caller must pass an
            // initialised VARIANT.
            VariantClear(&resultSet);
            resultSet.vt = VT_EMPTY;
            return true;
        }
        const short fieldCount = recordset.GetFieldCount();
        std::vector<CString> names;
        CDaoFieldInfo info;
        for (short i = 0; i < fieldCount; ++i) {
            recordset.GetFieldInfo(i, info, AFX_DAO_PRIMARY_INFO);
            names.push_back(info.m_strName);
        }
        std::vector<COleVariant> values;
        recordset.MoveFirst();
        while (!recordset.IsEOF()) {
            // One field gives a plain list of values. With more, each row is the mark followed by
            // name and value pairs: 3 rows of 2 fields take 3 * (1 + 2 * 2) = 15 elements.
            if (fieldCount == 1) {
                values.push_back(recordset.GetFieldValue(0));
            } else {
                values.emplace_back(kNewRecordMark);
                for (short i = 0; i < fieldCount; ++i) {
                    values.emplace_back(names[i]);
                    values.push_back(recordset.GetFieldValue(i));
                }
            }
            recordset.MoveNext();
        }
        // The array is stored after the last row, so an error while reading leaves resultSet as
        // the caller passed it.
        rowArray::put(resultSet, values);
        return true;
    });
}

bool CDBConnection::SelectSQL(const wchar_t* sql, VARIANT& resultSet) {
    ClearError();
    if (!IsConnected()) {
        return false;
    }
    return keepingErrors([&] {
        CDaoQueryDef query(&daoDatabase);
        // No Append follows, so this query is not saved in the database as the one in SaveQuery
        // is.
        query.Create(L"", sql);
        CDaoRecordset recordset(&daoDatabase);
        recordset.Open(&query, dbOpenSnapshot, 0);
        // A reading error comes back as false instead of leaving this block, so both closes below
        // still run, the recordset before the query it came from.
        const bool read = ReadResultSet(recordset, resultSet);
        recordset.Close();
        query.Close();
        return read;
    });
}

bool CDBConnection::ExecuteSQL(const wchar_t* sql) {
    long recordsAffected = 0;
    return ExecuteSQLCount(sql, recordsAffected);
}

bool CDBConnection::ExecuteSQLCount(const wchar_t* sql, long& recordsAffected) {
    ClearError();
    // Set before the first return, so the count is 0 also when there is no connection, which
    // counts as success here, or when the database is read-only, which does not.
    recordsAffected = 0;
    if (!IsConnected()) {
        return true;
    }
    if (!daoDatabase.CanUpdate()) {
        return false;
    }
    return keepingErrors([&] {
        // With dbFailOnError a statement that fails on some row is rolled back and raises an
        // error. Without it Jet would skip such rows silently.
        daoDatabase.Execute(sql, dbFailOnError);
        recordsAffected = daoDatabase.GetRecordsAffected();
        return true;
    });
}

bool CDBConnection::RunSavedQuery(const wchar_t* query, const COleSafeArray& parameters,
                                  VARIANT& resultSet) {
    ClearError();
    if (!IsConnected()) {
        return true;
    }
    return keepingErrors([&] {
        CDaoQueryDef saved(&daoDatabase);
        saved.Open(query);
        // Parameters come as a flat list of names and values: with From, 1, To, 9 the loop stops
        // at elements 0 and 2. An array that is not valid means no parameters, and the query still
        // runs.
        rowArray::View pairs(parameters);
        for (long i = pairs.lower(); pairs.valid() && i <= pairs.upper(); i += 2) {
            // A name that is not a string, or a last name without a value, ends the call before
            // the query runs. With elements 0 to 2, i = 2 asks for element 3 and fails.
            if (pairs[i].vt != VT_BSTR || i + 1 > pairs.upper()) {
                return false;
            }
            // Each parameter has to be set before the recordset opens, because opening it runs the
            // query.
            saved.SetParamValue(rowArray::text(pairs[i]), COleVariant(pairs[i + 1]));
        }
        CDaoRecordset recordset(&daoDatabase);
        recordset.Open(&saved, dbOpenSnapshot, 0);
        const bool read = ReadResultSet(recordset, resultSet);
        recordset.Close();
        saved.Close();
        return read;
    });
}

bool CDBConnection::SaveQuery(const wchar_t* query, const wchar_t* sql) {
    ClearError();
    if (!IsConnected()) {
        return true;
    }
    // Open throws when there is no query of that name, which makes changed false and leads to the
    // second attempt below.
    const bool changed = keepingErrors([&] {
        CDaoQueryDef saved(&daoDatabase);
        saved.Open(query);
        saved.SetSQL(sql);
        saved.Close();
        return true;
    });
    if (changed) {
        return true;
    }
    // Usually: no query of that name yet. It stays kept while the query is made.
    return keepingErrors([&] {
        CDaoQueryDef created(&daoDatabase);
        created.Create(query, sql);
        // Append is what stores the new query in the database.
        created.Append();
        created.Close();
        return true;
    });
}

// --- looking at the schema ---------------------------------------------------------------

bool CDBConnection::TableExists(const wchar_t* table, VARIANT_BOOL& exists) {
    ClearError();
    if (!IsConnected()) {
        return false;
    }
    return keepingErrors([&] {
        // Set only once connected: without a connection the call fails and leaves exists
        // untouched.
        exists = VARIANT_FALSE;
        const short count = daoDatabase.GetTableDefCount();
        CDaoTableDefInfo info;
        for (short i = 0; i < count; ++i) {
            daoDatabase.GetTableDefInfo(i, info, AFX_DAO_PRIMARY_INFO);
            // The comparison respects case, so "ducts" does not find "Ducts", although Jet itself
            // treats them as one name. Attached tables are in this collection too.
            if (info.m_strName == table) {
                exists = VARIANT_TRUE;
            }
        }
        return true;
    });
}

bool CDBConnection::GetTableNames(VARIANT& names) {
    ClearError();
    if (!IsConnected()) {
        return false;
    }
    return keepingErrors([&] {
        std::vector<COleVariant> found;
        const short count = daoDatabase.GetTableDefCount();
        CDaoTableDefInfo info;
        for (short i = 0; i < count; ++i) {
            daoDatabase.GetTableDefInfo(i, info, AFX_DAO_PRIMARY_INFO);
            // This drops Jet's own tables such as MSysObjects, and with them any other name
            // starting with a capital "MS"; "Msg" stays in the list.
            if (info.m_strName.Left(2) != kSystemTablePrefix) {
                found.emplace_back(info.m_strName);
            }
        }
        rowArray::put(names, found);
        return true;
    });
}

bool CDBConnection::GetIndexNames(VARIANT& names) {
    ClearError();
    // The indexes are those of the current recordset, not of a named table, so one must be
    // current. MFC lists indexes only for a recordset of the table type.
    CDaoRecordset* recordset = CurrentRecordset();
    if (!recordset) {
        return false;
    }
    return keepingErrors([&] {
        std::vector<COleVariant> found;
        const short count = recordset->GetIndexCount();
        CDaoIndexInfo info;
        for (short i = 0; i < count; ++i) {
            recordset->GetIndexInfo(i, info, AFX_DAO_PRIMARY_INFO);
            found.emplace_back(info.m_strName);
        }
        rowArray::put(names, found);
        return true;
    });
}

bool CDBConnection::GetFieldInfo(const wchar_t* field, VARIANT& description) {
    ClearError();
    CDaoRecordset* recordset = CurrentRecordset();
    if (!recordset) {
        return false;
    }
    return keepingErrors([&] {
        CDaoFieldInfo info;
        // The default value is filled in only at this level of detail; the primary level used for
        // plain names leaves it out, as it does the required and zero-length flags.
        recordset->GetFieldInfo(field, info, AFX_DAO_ALL_INFO);
        // The result is a flat list of eight names, each followed by its value, 16 elements in
        // all. A reader can look values up by name.
        std::vector<COleVariant> pairs;
        pairs.emplace_back(L"strName");
        pairs.emplace_back(info.m_strName);
        pairs.emplace_back(L"nType");
        pairs.emplace_back(info.m_nType, VT_I2);
        pairs.emplace_back(L"lSize");
        pairs.emplace_back(info.m_lSize, VT_I4);
        pairs.emplace_back(L"lAttributes");
        pairs.emplace_back(info.m_lAttributes, VT_I4);
        pairs.emplace_back(L"nOrdinalPosition");
        pairs.emplace_back(info.m_nOrdinalPosition, VT_I2);
        pairs.emplace_back(L"bRequired");
        // The two flags go out as the short integers 1 and 0, not as VT_BOOL. IsTrueVariant would
        // therefore take both for true.
        pairs.emplace_back(static_cast<short>(info.m_bRequired ? 1 : 0), VT_I2);
        pairs.emplace_back(L"bAllowZeroLength");
        pairs.emplace_back(static_cast<short>(info.m_bAllowZeroLength ? 1 : 0), VT_I2);
        pairs.emplace_back(L"strDefaultValue");
        pairs.emplace_back(info.m_strDefaultValue);
        rowArray::put(description, pairs);
        return true;
    });
}

bool CDBConnection::AllowsZeroLength(const wchar_t* table, const wchar_t* field,
                                     VARIANT_BOOL& allowed) {
    ClearError();
    allowed = VARIANT_FALSE;
    if (!IsConnected()) {
        return true;
    }
    return keepingErrors([&] {
        CDaoRecordset* recordset = MakeCurrent(table);
        // Without a field name the call succeeds and allowed stays false.
        if (field && *field) {
            CDaoFieldInfo info;
            recordset->GetFieldInfo(field, info, AFX_DAO_ALL_INFO);
            allowed = info.m_bAllowZeroLength ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return true;
    });
}

bool CDBConnection::RelationExists(const wchar_t* relation, VARIANT_BOOL& exists) {
    ClearError();
    exists = VARIANT_FALSE;
    if (!IsConnected()) {
        return true;
    }
    return keepingErrors([&] {
        // A missing relation shows itself as an exception, so this inner block turns that one
        // error into an answer before the outer handler can record it as a failure.
        try {
            CDaoRelationInfo info;
            daoDatabase.GetRelationInfo(relation, info, AFX_DAO_PRIMARY_INFO);
            exists = VARIANT_TRUE;
        } catch (CDaoException* e) {
            if (ErrorCode(e) != kJetItemNotFound) {
                // Rethrowing passes the same exception object on, so it must not be deleted on
                // this path.
                throw;
            }
            // MFC exceptions are caught by pointer, and the handler that ends one has to delete
            // it.
            e->Delete();
        }
        return true;
    });
}

// --- changing the schema -----------------------------------------------------------------

bool CDBConnection::DefineFields(CDaoTableDef& tableDef, const COleSafeArray& definition) {
    // An entry is: begin mark, name, type, size for TEXT only, required, default, index flag,
    // unique, primary, end mark. The last three before the end mark may be left out. For Code,
    // TEXT, 20, True, None, D, True between marks, the flag is element 6, True at 7 is unique, and
    // the end mark at 8 leaves primary false.
    rowArray::View list(definition);
    if (!list.valid()) {
        return false;
    }
    const long last = list.upper();
    long i = list.lower();
    // The element at i when there is one.
    auto at = [&](long index) -> const VARIANT* { return index <= last ? &list[index] : nullptr; };
    while (i <= last) {
        const VARIANT& element = list[i];
        if (element.vt != VT_BSTR) {
            return false;
        }
        // End marks are skipped wherever an entry could begin, so this takes both the one closing
        // a field and the one closing the whole list.
        if (IsListEnd(element)) {
            ++i;
            continue;
        }
        if (!IsListBegin(element)) {
            return false;
        }
        ++i;
        const VARIANT* item = at(i);
        // The mark that opens the whole list stands directly before that of its first field, so a
        // second begin mark is passed over.
        if (item && IsListBegin(*item)) {
            item = at(++i);
        }
        if (!item || item->vt != VT_BSTR) {
            return false;
        }
        const CString name = rowArray::text(*item);
        item = at(++i);
        if (!item || item->vt != VT_BSTR) {
            return false;
        }
        const FieldType* type = fieldType(rowArray::text(*item));
        if (!type) {
            return false;
        }
        long size = 0;
        // Only TEXT carries a size, and it must be a VT_I4. Reading one for another type would
        // shift each later element by one.
        if (type->daoType == dbText) {
            item = at(++i);
            if (!item || item->vt != VT_I4) {
                return false;
            }
            size = item->lVal;
        }
        item = at(++i);
        if (!item) {
            return false;
        }
        const bool required = IsTrueVariant(*item);
        item = at(++i);
        if (!item) {
            return false;
        }
        // A default that is not a string is read past and counts as no default.
        const CString defaultValue = item->vt == VT_BSTR ? rowArray::text(*item) : CString();
        item = at(++i);
        if (!item || item->vt != VT_BSTR) {
            return false;
        }
        const CString flag = rowArray::text(*item);
        ++i;
        // This place holds either the index flag or the end mark. An end mark means no index, and
        // i already stands behind it.
        const bool indexed = !IsListEnd(*item);
        bool unique = false;
        bool primary = false;
        if (indexed) {
            // Both values are optional and read by position, so a single one is unique. The end
            // mark is not consumed here but skipped at the top of the loop.
            if (at(i) && !IsListEnd(*at(i))) {
                unique = IsTrueVariant(*at(i++));
                if (at(i) && !IsListEnd(*at(i))) {
                    primary = IsTrueVariant(*at(i++));
                }
            }
        }
        // Flag "I" makes a counter whatever type was named: an entry of TEXT with size 10 becomes
        // a dbLong of size 0 that numbers itself. It still gets its index. "D" gives a descending
        // index and other flags an ascending one.
        const bool counter = indexed && flag == L"I";
        CDaoFieldInfo field;
        field.m_strName = name;
        field.m_nType = counter ? dbLong : type->daoType;
        field.m_lSize = counter ? 0 : size;
        field.m_lAttributes = counter ? dbAutoIncrField : 0;
        field.m_nOrdinalPosition = 0;
        field.m_bRequired = required ? TRUE : FALSE;
        // This reads the type just set, not the named one, so a counter declared as TEXT does not
        // get a setting that only text and memo fields have.
        field.m_bAllowZeroLength = field.m_nType == dbText || field.m_nType == dbMemo;
        field.m_lCollatingOrder = kEnglishCollatingOrder;
        field.m_strDefaultValue = defaultValue;
        // The field comes before its index, which refers to it by name. The first entry that fails
        // ends the list.
        const bool created = keepingErrors([&] {
            tableDef.CreateField(field);
            if (indexed) {
                createFieldIndex(tableDef, name, flag == L"D", unique, primary);
            }
            return true;
        });
        if (!created) {
            return false;
        }
    }
    return true;
}

bool CDBConnection::DefineTable(const wchar_t* table, const COleSafeArray& definition,
                                bool create) {
    ClearError();
    if (!IsConnected()) {
        return true;
    }
    // Jet refuses to change the design of a table that is in use, so it is closed first.
    CloseTable(table);
    return keepingErrors([&] {
        CDaoTableDef tableDef(&daoDatabase);
        if (create) {
            tableDef.Create(table);
        } else {
            tableDef.Open(table);
        }
        // For a new table the fields gather in the unsaved definition and reach the database with
        // Append. For an opened one each takes effect at once, so fields made before a bad entry
        // stay.
        const bool defined = DefineFields(tableDef, definition);
        if (create) {
            tableDef.Append();
        }
        tableDef.Close();
        return defined;
    });
}

bool CDBConnection::CreateTable(const wchar_t* table, const COleSafeArray& definition) {
    return DefineTable(table, definition, true);
}

bool CDBConnection::AlterTable(const wchar_t* table, const COleSafeArray& definition) {
    return DefineTable(table, definition, false);
}

bool CDBConnection::RenameTable(const wchar_t* oldName, const wchar_t* newName) {
    ClearError();
    if (!IsConnected()) {
        return true;
    }
    CloseTable(oldName);
    return keepingErrors([&] {
        CDaoTableDef tableDef(&daoDatabase);
        tableDef.Open(oldName);
        // On a table that is already in the database the new name takes effect at once, without an
        // Append.
        tableDef.SetName(newName);
        tableDef.Close();
        return true;
    });
}

bool CDBConnection::DeleteTable(const wchar_t* table, VARIANT_BOOL dropRelations) {
    ClearError();
    if (!IsConnected()) {
        return true;
    }
    CloseTable(table);
    return keepingErrors([&] {
        if (dropRelations == VARIANT_TRUE) {
            // Jet will not delete a table that takes part in a relation, so these go first.
            // Passing the table for both sides finds the relations in which it is either one.
            for (const CString& relation : relationsWhere(daoDatabase, table, table, true)) {
                daoDatabase.DeleteRelation(relation);
            }
        }
        daoDatabase.DeleteTableDef(table);
        return true;
    });
}

bool CDBConnection::CreateIndex(const wchar_t* table, const wchar_t* field, VARIANT_BOOL unique,
                                VARIANT_BOOL primary) {
    ClearError();
    if (!IsConnected()) {
        return true;
    }
    return keepingErrors([&] {
        CDaoTableDef tableDef(&daoDatabase);
        tableDef.Open(table);
        // A nonzero flag counts as true here, whereas DeleteTable accepts only VARIANT_TRUE.
        createFieldIndex(tableDef, field, false, unique != 0, primary != 0);
        tableDef.Close();
        return true;
    });
}

bool CDBConnection::AttachTable(const wchar_t* table, const wchar_t* databasePath,
                                const wchar_t* sourceTable, VARIANT_BOOL& attached) {
    ClearError();
    attached = VARIANT_FALSE;
    if (!IsConnected()) {
        return true;
    }
    // A failed attach is kept and told by attached; the call itself still succeeds.
    keepingErrors([&] {
        CDaoTableDef tableDef(&daoDatabase);
        // For parts.mdb this gives ";DATABASE=parts.mdb". Nothing before the semicolon means that
        // the source is a Jet database.
        const CString connect = CString(kAttachPrefix) + databasePath;
        tableDef.Create(table, 0, sourceTable, connect);
        tableDef.Append();
        tableDef.RefreshLink();
        tableDef.Close();
        // Set after the last step that can throw, so an attach that fails halfway still reports
        // false.
        attached = VARIANT_TRUE;
        return true;
    });
    return true;
}

bool CDBConnection::DeleteRelationsBetween(const wchar_t* table, const wchar_t* foreignTable) {
    ClearError();
    if (!IsConnected()) {
        return true;
    }
    return keepingErrors([&] {
        // Only relations in this direction go; those from foreignTable to table stay.
        for (const CString& relation : relationsWhere(daoDatabase, table, foreignTable, false)) {
            daoDatabase.DeleteRelation(relation);
        }
        return true;
    });
}

// --- database files ----------------------------------------------------------------------

bool CDBConnection::CreateDatabase(const wchar_t* path) {
    return keepingErrors([&] {
        // A separate database object in the default workspace, so the connection held in
        // daoDatabase is not touched.
        CDaoDatabase created(nullptr);
        created.Create(path, dbLangGeneral, 0);
        created.Close();
        return true;
    });
}

bool CDBConnection::CompactDatabase(const wchar_t* source, const wchar_t* destination) {
    ClearError();
    return keepingErrors([&] {
        // Jet writes a compacted copy: the source must not be open, and the destination must be
        // another file.
        CDaoWorkspace::CompactDatabase(source, destination, dbLangGeneral, 0);
        return true;
    });
}
