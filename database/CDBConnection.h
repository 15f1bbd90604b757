// The module's one way into a project database: one open database, the table-type recordsets
// open on it (the head of the list is the current table), and the last database error. Every
// operation answers success and keeps a DAO error instead of letting it escape; callers ask
// HasError / GetLastError afterwards.
//
// Rows travel as row arrays: a one-dimensional array of VARIANT holding a field's name then its
// value, for every field in the recordset's order. Values arrays (AddRecord, EditCurrentRecord)
// have the same shape but name only the fields to write.
//
// Each operation exists twice under one name: the direct form, which the module calls, and a
// virtual form with automation types (text as BSTR, arrays as a VARIANT, out values by pointer,
// the result through a last out parameter) that always answers status 0. Text arguments of the
// direct forms are `const wchar_t*`, so a CString or a literal picks the direct form and a
// BSTR picks the virtual one.
#pragma once

#include "dao/afxdao.h"
#include "mfc/afxcoll.h"
#include "mfc/afxstr.h"
#include "mfc/oleauto.h"
#include "win32/winbase.h"

#include <atomic>
#include <type_traits>

// Add, edit and delete try this often while another user holds a lock ...
constexpr int kLockRetryLimit = 20;
// ... pausing a random time of kLockPauseMinMs to kLockPauseMinMs + kLockPauseSpanMs - 1 ms
// before each next attempt.
constexpr int kLockPauseMinMs = 10;
constexpr int kLockPauseSpanMs = 490;

class CDBConnection final {
public:
    CDBConnection();
    CDBConnection(const CDBConnection&) = delete;
    CDBConnection& operator=(const CDBConnection&) = delete;
    // Owners Close first; whatever is still open is closed here so nothing leaks.
    ~CDBConnection();

    // --- Connection, table cache, state (direct forms) ---------------------------------
    bool IsConnected();
    bool IsOpen() { return IsConnected(); }
    CString GetDatabaseName();
    bool IsValid();
    void CloseTable(const wchar_t* table);
    bool HasOpenTables();
    bool HasCurrentTable();
    bool CloseCurrentTable();
    bool CloseAllTables();
    bool Close();
    VARIANT_BOOL CanUpdate();
    // Answers the database's name, "" when even the read-only attempt failed, or "*REPAIR*"
    // when the file is damaged or not a database.
    CString OpenDatabase(const wchar_t* path, VARIANT_BOOL exclusive, VARIANT_BOOL readOnly);
    bool TryOpenDatabase(const wchar_t* path, VARIANT_BOOL& locked);
    bool OpenTable(const wchar_t* table, const wchar_t* index);
    bool HasError();
    bool IsReadOnly();
    CString GetCurrentIndex();
    CString GetCurrentTableName();
    bool AlwaysTrue();

    // --- Rows and record edits (direct forms) ------------------------------------------
    bool GetCurrentRecord(VARIANT& row);
    bool GetBlankRecord(VARIANT& row);
    bool GetFieldValue(const wchar_t* field, VARIANT& value);
    bool GetRecordCount(long& count);
    // True also without a current table: there is no row on either side.
    bool IsEOF();
    bool IsBOF();
    bool MoveFirst(VARIANT& row);
    bool MoveLast(VARIANT& row);
    bool Move(long rows, VARIANT& row);
    bool Seek1(const VARIANT& key1, VARIANT& row);
    bool Seek2(const VARIANT& key1, const VARIANT& key2, VARIANT& row);
    bool Seek3(const VARIANT& key1, const VARIANT& key2, const VARIANT& key3, VARIANT& row);
    bool SeekN(const VARIANT& key1, const VARIANT& key2, const VARIANT& key3, const VARIANT& key4,
               const VARIANT& key5, const VARIANT& key6, const VARIANT& key7, const VARIANT& key8,
               const VARIANT& key9, const VARIANT& key10, long keyCount, VARIANT& row);
    // fillDefaults -1: required text fields the values do not name get their default, ""
    // where allowed, else " ".
    // Add, edit and delete wait out lock conflicts (kLockRetryLimit attempts); when the lock
    // outlasts them the last conflict is kept, so HasError tells why nothing was written.
    bool AddRecord(const COleSafeArray& values, VARIANT_BOOL fillDefaults, VARIANT& row);
    bool EditCurrentRecord(const COleSafeArray& values, VARIANT& row);
    bool DeleteCurrentRecord();

    // --- SQL, schema, maintenance (direct forms) ---------------------------------------
    // Result set: VT_EMPTY without rows; one column: one value per row; more columns: per row
    // "*NewRecord*" then name, value for each column.
    bool SelectSQL(const wchar_t* sql, VARIANT& resultSet);
    bool ExecuteSQL(const wchar_t* sql);
    bool ExecuteSQLCount(const wchar_t* sql, long& recordsAffected);
    bool RunSavedQuery(const wchar_t* query, const COleSafeArray& parameters, VARIANT& resultSet);
    bool SaveQuery(const wchar_t* query, const wchar_t* sql);
    bool TableExists(const wchar_t* table, VARIANT_BOOL& exists);
    bool GetTableNames(VARIANT& names);
    bool GetIndexNames(VARIANT& names);
    bool GetFieldInfo(const wchar_t* field, VARIANT& description);
    bool AllowsZeroLength(const wchar_t* table, const wchar_t* field, VARIANT_BOOL& allowed);
    bool CreateDatabase(const wchar_t* path);
    bool CompactDatabase(const wchar_t* source, const wchar_t* destination);
    // Definition list: per field "*RTLB*" name type [size] required default flag
    // [unique [primary]] "*RTLE*".
    bool CreateTable(const wchar_t* table, const COleSafeArray& definition);
    bool AlterTable(const wchar_t* table, const COleSafeArray& definition);
    bool RenameTable(const wchar_t* oldName, const wchar_t* newName);
    bool DeleteTable(const wchar_t* table, VARIANT_BOOL dropRelations);
    bool CreateIndex(const wchar_t* table, const wchar_t* field, VARIANT_BOOL unique,
                     VARIANT_BOOL primary);
    bool AttachTable(const wchar_t* table, const wchar_t* databasePath, const wchar_t* sourceTable,
                     VARIANT_BOOL& attached);
    bool RelationExists(const wchar_t* relation, VARIANT_BOOL& exists);
    bool DeleteRelationsBetween(const wchar_t* table, const wchar_t* foreignTable);

    // --- Virtual forms, in their fixed order; each answers status 0 ---------------------
    virtual HRESULT IsConnected(VARIANT_BOOL* result);
    virtual HRESULT GetDatabaseName(BSTR* result);
    virtual HRESULT IsValid(VARIANT_BOOL* result);
    virtual HRESULT CloseTable(BSTR table);
    virtual HRESULT GetCurrentRecord(VARIANT* row, VARIANT_BOOL* result);
    virtual HRESULT HasOpenTables(VARIANT_BOOL* result);
    virtual HRESULT CloseCurrentTable(VARIANT_BOOL* result);
    virtual HRESULT CloseAllTables(VARIANT_BOOL* result);
    virtual HRESULT Close(VARIANT_BOOL* result);
    virtual HRESULT CanUpdate(VARIANT_BOOL* result);
    virtual HRESULT OpenDatabase(BSTR path, VARIANT_BOOL exclusive, VARIANT_BOOL readOnly,
                                 BSTR* result);
    virtual HRESULT TryOpenDatabase(BSTR path, VARIANT_BOOL* locked, VARIANT_BOOL* result);
    virtual HRESULT OpenTable(BSTR table, BSTR index, VARIANT_BOOL* result);
    virtual HRESULT HasError(VARIANT_BOOL* result);
    virtual HRESULT MoveFirst(VARIANT* row, VARIANT_BOOL* result);
    virtual HRESULT MoveLast(VARIANT* row, VARIANT_BOOL* result);
    virtual HRESULT Move(long rows, VARIANT* row, VARIANT_BOOL* result);
    virtual HRESULT GetRecordCount(long* count, VARIANT_BOOL* result);
    virtual HRESULT DeleteCurrentRecord(VARIANT_BOOL* result);
    virtual HRESULT TableExists(BSTR table, VARIANT_BOOL* exists, VARIANT_BOOL* result);
    virtual HRESULT AddRecord(const VARIANT& values, VARIANT_BOOL fillDefaults, VARIANT* row,
                              VARIANT_BOOL* result);
    virtual HRESULT EditCurrentRecord(const VARIANT& values, VARIANT* row, VARIANT_BOOL* result);
    virtual HRESULT GetBlankRecord(VARIANT* row, VARIANT_BOOL* result);
    virtual HRESULT GetIndexNames(VARIANT* names, VARIANT_BOOL* result);
    virtual HRESULT AlterTable(BSTR table, const VARIANT& definition, VARIANT_BOOL* result);
    virtual HRESULT RenameTable(BSTR oldName, BSTR newName, VARIANT_BOOL* result);
    virtual HRESULT GetCurrentIndex(BSTR* result);
    virtual HRESULT GetCurrentTableName(BSTR* result);
    virtual HRESULT Seek1(const VARIANT& key1, VARIANT* row, VARIANT_BOOL* result);
    virtual HRESULT Seek2(const VARIANT& key1, const VARIANT& key2, VARIANT* row,
                          VARIANT_BOOL* result);
    virtual HRESULT Seek3(const VARIANT& key1, const VARIANT& key2, const VARIANT& key3,
                          VARIANT* row, VARIANT_BOOL* result);
    virtual HRESULT SeekN(const VARIANT& key1, const VARIANT& key2, const VARIANT& key3,
                          const VARIANT& key4, const VARIANT& key5, const VARIANT& key6,
                          const VARIANT& key7, const VARIANT& key8, const VARIANT& key9,
                          const VARIANT& key10, long keyCount, VARIANT* row, VARIANT_BOOL* result);
    virtual HRESULT CreateDatabase(BSTR path, VARIANT_BOOL* result);
    virtual HRESULT CreateTable(BSTR table, const VARIANT& definition, VARIANT_BOOL* result);
    virtual HRESULT IsReadOnly(VARIANT_BOOL* result);
    virtual HRESULT IsEOF(VARIANT_BOOL* result);
    virtual HRESULT IsBOF(VARIANT_BOOL* result);
    virtual HRESULT DeleteTable(BSTR table, VARIANT_BOOL dropRelations, VARIANT_BOOL* result);
    virtual HRESULT GetTableNames(VARIANT* names, VARIANT_BOOL* result);
    virtual HRESULT SelectSQL(BSTR sql, VARIANT* resultSet, VARIANT_BOOL* result);
    virtual HRESULT ExecuteSQL(BSTR sql, VARIANT_BOOL* result);
    virtual HRESULT ExecuteSQLCount(BSTR sql, long* recordsAffected, VARIANT_BOOL* result);
    virtual HRESULT RelationExists(BSTR relation, VARIANT_BOOL* exists, VARIANT_BOOL* result);
    virtual HRESULT DeleteRelationsBetween(BSTR table, BSTR foreignTable, VARIANT_BOOL* result);
    virtual HRESULT CompactDatabase(BSTR source, BSTR destination, VARIANT_BOOL* result);
    virtual HRESULT AttachTable(BSTR table, BSTR databasePath, BSTR sourceTable,
                                VARIANT_BOOL* attached, VARIANT_BOOL* result);
    virtual HRESULT RunSavedQuery(BSTR query, const VARIANT& parameters, VARIANT* resultSet,
                                  VARIANT_BOOL* result);
    virtual HRESULT CreateIndex(BSTR table, BSTR field, VARIANT_BOOL unique, VARIANT_BOOL primary,
                                VARIANT_BOOL* result);
    virtual HRESULT SaveQuery(BSTR query, BSTR sql, VARIANT_BOOL* result);
    virtual HRESULT AllowsZeroLength(BSTR table, BSTR field, VARIANT_BOOL* allowed,
                                     VARIANT_BOOL* result);
    virtual HRESULT GetFieldInfo(BSTR field, VARIANT* description, VARIANT_BOOL* result);
    virtual HRESULT GetFieldValue(BSTR field, VARIANT* value, VARIANT_BOOL* result);
    virtual HRESULT AlwaysTrue(VARIANT_BOOL* result);
    // Virtual only. These three answer status 1 after a DAO error and leave ok unwritten.
    virtual HRESULT GetFieldCount(short* count, VARIANT_BOOL* ok);
    virtual HRESULT GetFieldName(short position, BSTR* name, VARIANT_BOOL* ok);
    virtual HRESULT GetFieldValueAt(short position, VARIANT* value, VARIANT_BOOL* ok);
    // The kept code and description, whether or not an error is flagged now.
    virtual HRESULT GetLastError(long* code, BSTR* description);

    // --- Error keeping and internals ----------------------------------------------------
    void ClearError();
    // Keeps the exception's code and description; the caller still releases the exception.
    void SetError(CDaoException* e);

    // True for the engine's lock-conflict codes, after pausing before the next attempt.
    static bool IsLockConflict(CDaoException* e);
    static bool IsTrueVariant(const VARIANT& value);
    static bool IsListEnd(const VARIANT& value);
    static bool IsListBegin(const VARIANT& value);

    // For tests: the lock-conflict retries made by every connection of the process, and the
    // pause between attempts (Sleep unless replaced; null restores it).
    using LockPause = void (*)(DWORD milliseconds);
    static long LockConflictRetries();
    static void SetLockPause(LockPause pause);

private:
    // Runs the work and answers what it answers. A DAO error it throws is kept instead, the
    // exception released, and `failed` answered; any other exception passes through.
    template <class Work, class Result = std::invoke_result_t<Work&>>
    Result keepingErrors(Work work, Result failed = Result{}) {
        try {
            return work();
        } catch (CDaoException* e) {
            SetError(e);
            e->Delete();
            return failed;
        }
    }
    // The virtual-only field reads: ok false without a current table, else read(recordset)
    // under keepingErrors with status 1 for a DAO error.
    template <class Read> HRESULT ReadField(VARIANT_BOOL* ok, Read read);
    // The engine's error code of e, 0 when it carries none.
    static long ErrorCode(const CDaoException* e);
    // MoveFirst or MoveLast, then the row there.
    bool MoveToEnd(void (CDaoRecordset::*move)(), VARIANT& row);
    // CreateTable (create true) and AlterTable (create false).
    bool DefineTable(const wchar_t* table, const COleSafeArray& definition, bool create);
    bool ReadResultSet(CDaoRecordset& recordset, VARIANT& resultSet);
    bool DefineFields(CDaoTableDef& tableDef, const COleSafeArray& definition);
    bool PutFieldValues(const COleSafeArray& values, CDaoRecordset& recordset);
    void FillRequiredDefaults(CDaoRecordset& recordset);
    bool SeekKeys(COleVariant* keys, WORD keyCount, VARIANT& row);
    // The head recordset when there is a current table, else null.
    CDaoRecordset* CurrentRecordset();
    // Moves the table's recordset to the head of the list, opening it when it has none.
    // Throws the DAO error of a failed open (nothing is added then).
    CDaoRecordset* MakeCurrent(const wchar_t* table);
    // Deletes every cached recordset, releasing errors; for a database that is going away.
    void DropRecordsets();
    void CloseDatabaseQuietly();

    CDaoDatabase daoDatabase;
    CList<CDaoRecordset*, CDaoRecordset*> lstRecordsets{10};
    CDaoErrorInfo daoError;
    bool bError = false;

    static std::atomic<long> s_lockRetries;
    static std::atomic<LockPause> s_lockPause;
};
