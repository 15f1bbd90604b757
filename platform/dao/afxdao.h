// Stands in for MFC's DAO classes over the Jet engine, on SQLite. A project database is a
// SQLite file; these classes keep Jet's behaviour on it: Jet's column types and error codes,
// per-table index names, table-type recordsets with a current index and Seek, saved
// queries, relations and compaction. Recordsets hold no statement or read transaction
// between calls, and a lock held by another user surfaces at once as Jet's lock-conflict
// code, so that other processes can share the file and the caller's retries govern.
// Errors are thrown as `CDaoException*` (throw new), as MFC does.
#pragma once

#include "dao/jettypes.h"
#include "mfc/afxexcept.h"
#include "mfc/afxstr.h"
#include "mfc/oleauto.h"

#include <memory>
#include <vector>

// Recordset types and options.
constexpr int dbOpenTable = 1;
constexpr int dbOpenDynaset = 2;
constexpr int dbOpenSnapshot = 4;
constexpr int AFX_DAO_USE_DEFAULT_TYPE = -1;

constexpr int dbDenyWrite = 0x1;
constexpr int dbDenyRead = 0x2;
constexpr int dbReadOnly = 0x4;
constexpr int dbAppendOnly = 0x8;
constexpr int dbInconsistent = 0x10;
constexpr int dbConsistent = 0x20;
constexpr int dbSQLPassThrough = 0x40;
constexpr int dbFailOnError = 0x80;
constexpr int dbForwardOnly = 0x100;
constexpr int dbSeeChanges = 0x200;

constexpr short dbEditNone = 0;
constexpr short dbEditInProgress = 1;
constexpr short dbEditAdd = 2;

// Field types and attributes.
constexpr short dbBoolean = jettypes::kBoolean;
constexpr short dbByte = jettypes::kByte;
constexpr short dbInteger = jettypes::kInteger;
constexpr short dbLong = jettypes::kLong;
constexpr short dbCurrency = jettypes::kCurrency;
constexpr short dbSingle = jettypes::kSingle;
constexpr short dbDouble = jettypes::kDouble;
constexpr short dbDate = jettypes::kDate;
constexpr short dbBinary = jettypes::kBinary;
constexpr short dbText = jettypes::kText;
constexpr short dbLongBinary = jettypes::kLongBinary;
constexpr short dbMemo = jettypes::kMemo;

constexpr long dbFixedField = jettypes::kFixedField;
constexpr long dbVariableField = jettypes::kVariableField;
constexpr long dbAutoIncrField = jettypes::kAutoIncrField;
constexpr long dbUpdatableField = jettypes::kUpdatableField;
constexpr long dbDescending = 0x1; // an index field's order

// How much an info call fills.
constexpr DWORD AFX_DAO_PRIMARY_INFO = 0x1;
constexpr DWORD AFX_DAO_SECONDARY_INFO = 0x2;
constexpr DWORD AFX_DAO_ALL_INFO = 0x3;

// Table definition attributes.
constexpr long dbAttachExclusive = 0x10000;
constexpr long dbAttachedTable = 0x40000000;
constexpr long dbSystemObject = static_cast<long>(0x80000002u);
constexpr long dbHiddenObject = 0x1;

// Relation attributes.
constexpr long dbRelationUnique = 0x1;
constexpr long dbRelationDontEnforce = 0x2;
constexpr long dbRelationInherited = 0x4;
constexpr long dbRelationUpdateCascade = 0x100;
constexpr long dbRelationDeleteCascade = 0x1000;
constexpr long dbRelationLeft = 0x1000000;
constexpr long dbRelationRight = 0x2000000;

// Query definition types.
constexpr short dbQSelect = 0;
constexpr short dbQDelete = 32;
constexpr short dbQUpdate = 48;
constexpr short dbQAppend = 64;

// Database creation and compaction.
constexpr const wchar_t* dbLangGeneral = L";LANGID=0x0409;CP=1252;COUNTRY=0";
constexpr int dbEncrypt = 0x2;
constexpr int dbDecrypt = 0x4;
constexpr int dbVersion30 = 0x20;
constexpr int dbVersion40 = 0x40;
constexpr int dbFreeLocks = 0x1;

constexpr int NO_AFX_DAO_ERROR = 0;

struct CDaoErrorInfo {
    long m_lErrorCode = 0;
    CString m_strSource;
    CString m_strDescription;
    CString m_strHelpFile;
    long m_lHelpContext = 0;
};

class CDaoException : public CException {
public:
    CDaoException();
    CDaoException(long errorCode, const CString& description);
    CDaoException(const CDaoException&) = delete;
    CDaoException& operator=(const CDaoException&) = delete;
    ~CDaoException() override;

    bool GetErrorMessage(wchar_t* text, unsigned maxChars,
                         unsigned* helpContext = nullptr) const override;
    short GetErrorCount() const { return m_pErrorInfo ? 1 : 0; }
    // Fills m_pErrorInfo with error `index` (this engine reports one error at a time).
    void GetErrorInfo(int index);

    CDaoErrorInfo* m_pErrorInfo;
    SCODE m_scode;
    int m_nAfxDaoError;
};

// Throws a CDaoException with Jet's code and its text.
[[noreturn]] void AfxThrowDaoException(int nAfxDaoError = NO_AFX_DAO_ERROR, SCODE scode = S_OK);
[[noreturn]] void qvThrowDaoError(long jetCode, const CString& description);

struct CDaoFieldInfo {
    CString m_strName;
    short m_nType = 0;
    long m_lSize = 0;
    long m_lAttributes = 0;
    short m_nOrdinalPosition = 0;
    BOOL m_bRequired = FALSE;
    BOOL m_bAllowZeroLength = FALSE;
    long m_lCollatingOrder = 0;
    CString m_strForeignName;
    CString m_strSourceField;
    CString m_strSourceTable;
    CString m_strValidationRule;
    CString m_strValidationText;
    CString m_strDefaultValue;
};

struct CDaoIndexFieldInfo {
    CString m_strName;
    BOOL m_bDescending = FALSE;
};

// m_pFieldInfos points to the caller's array for CreateIndex; GetIndexInfo points it to
// fields the info object owns.
struct CDaoIndexInfo {
    CDaoIndexInfo() = default;
    CDaoIndexInfo(const CDaoIndexInfo& other);
    CDaoIndexInfo& operator=(const CDaoIndexInfo& other);

    CString m_strName;
    CDaoIndexFieldInfo* m_pFieldInfos = nullptr;
    short m_nFields = 0;
    BOOL m_bPrimary = FALSE;
    BOOL m_bUnique = FALSE;
    BOOL m_bClustered = FALSE;
    BOOL m_bIgnoreNulls = FALSE;
    BOOL m_bRequired = FALSE;
    BOOL m_bForeign = FALSE;
    long m_lDistinctCount = 0;

    void setFields(std::vector<CDaoIndexFieldInfo> fields);

private:
    std::vector<CDaoIndexFieldInfo> m_ownedFields;
};

struct CDaoTableDefInfo {
    CString m_strName;
    BOOL m_bUpdatable = FALSE;
    long m_lAttributes = 0;
    CString m_strSrcTableName;
    CString m_strConnect;
    CString m_strValidationRule;
    CString m_strValidationText;
    long m_lRecordCount = 0;
};

struct CDaoQueryDefInfo {
    CString m_strName;
    short m_nType = 0;
    BOOL m_bUpdatable = FALSE;
    BOOL m_bReturnsRecords = FALSE;
    CString m_strSQL;
    CString m_strConnect;
};

struct CDaoRelationFieldInfo {
    CString m_strName;
    CString m_strForeignName;
};

struct CDaoRelationInfo {
    CDaoRelationInfo() = default;
    CDaoRelationInfo(const CDaoRelationInfo& other);
    CDaoRelationInfo& operator=(const CDaoRelationInfo& other);

    CString m_strName;
    CString m_strTable;
    CString m_strForeignTable;
    long m_lAttributes = 0;
    CDaoRelationFieldInfo* m_pFieldInfos = nullptr;
    short m_nFields = 0;

    void setFields(std::vector<CDaoRelationFieldInfo> fields);

private:
    std::vector<CDaoRelationFieldInfo> m_ownedFields;
};

struct CDaoParameterInfo {
    CString m_strName;
    short m_nType = dbText;
    COleVariant m_varValue;
};

namespace daoengine {
struct DatabaseState;
struct RecordsetState;
struct TableDefState;
struct QueryDefState;
} // namespace daoengine

class CDaoRecordset;
class CDaoTableDef;
class CDaoQueryDef;

class CDaoWorkspace : public CObject {
public:
    CDaoWorkspace() = default;

    void Open(const wchar_t* name = nullptr);
    void Close();
    BOOL IsOpen() const { return m_bOpen; }

    // Copies the source into a new, compacted file; the destination must not exist.
    static void CompactDatabase(const wchar_t* source, const wchar_t* destination,
                                const wchar_t* locale = dbLangGeneral, int options = 0);
    static void CompactDatabase(const wchar_t* source, const wchar_t* destination,
                                const wchar_t* locale, int options, const wchar_t* password);
    // Checks the file and rebuilds it in place from what can be read.
    static void RepairDatabase(const wchar_t* name);
    static void Idle(int action = dbFreeLocks);
    static CString GetVersion();

private:
    BOOL m_bOpen = FALSE;
};

class CDaoDatabase : public CObject {
public:
    explicit CDaoDatabase(CDaoWorkspace* workspace = nullptr);
    CDaoDatabase(const CDaoDatabase&) = delete;
    CDaoDatabase& operator=(const CDaoDatabase&) = delete;
    ~CDaoDatabase() override;

    virtual void Open(const wchar_t* name, BOOL exclusive = FALSE, BOOL readOnly = FALSE,
                      const wchar_t* connect = L"");
    virtual void Create(const wchar_t* name, const wchar_t* locale = dbLangGeneral,
                        int options = 0);
    // Closes the recordsets, table and query definitions still open on it, then the file.
    virtual void Close();

    BOOL IsOpen() const;
    BOOL CanUpdate() const;
    BOOL CanTransact() const { return IsOpen(); }
    CString GetName() const;
    CString GetConnect() const;
    CString GetVersion() const;
    long GetRecordsAffected() const;

    // Runs an action query (Jet SQL).
    void Execute(const wchar_t* sql, int options = dbFailOnError);

    short GetTableDefCount();
    void GetTableDefInfo(int index, CDaoTableDefInfo& info, DWORD level = AFX_DAO_PRIMARY_INFO);
    void GetTableDefInfo(const wchar_t* name, CDaoTableDefInfo& info,
                         DWORD level = AFX_DAO_PRIMARY_INFO);
    void DeleteTableDef(const wchar_t* name);

    short GetQueryDefCount();
    void GetQueryDefInfo(int index, CDaoQueryDefInfo& info, DWORD level = AFX_DAO_PRIMARY_INFO);
    void GetQueryDefInfo(const wchar_t* name, CDaoQueryDefInfo& info,
                         DWORD level = AFX_DAO_PRIMARY_INFO);
    void DeleteQueryDef(const wchar_t* name);

    short GetRelationCount();
    void GetRelationInfo(int index, CDaoRelationInfo& info, DWORD level = AFX_DAO_PRIMARY_INFO);
    void GetRelationInfo(const wchar_t* name, CDaoRelationInfo& info,
                         DWORD level = AFX_DAO_PRIMARY_INFO);
    void CreateRelation(const wchar_t* name, const wchar_t* table, const wchar_t* foreignTable,
                        long attributes, const wchar_t* field, const wchar_t* foreignField);
    void CreateRelation(CDaoRelationInfo& info);
    void DeleteRelation(const wchar_t* name);

    CDaoWorkspace* m_pWorkspace;
    // 0 closed, 1 open; never above 1 here.
    int m_nStatus = 0;

    daoengine::DatabaseState& state() const;

private:
    friend class CDaoRecordset;
    friend class CDaoTableDef;
    friend class CDaoQueryDef;
    void attach(CObject* child);
    void detach(CObject* child);

    std::unique_ptr<daoengine::DatabaseState> m_state;
};

class CDaoTableDef : public CObject {
public:
    explicit CDaoTableDef(CDaoDatabase* database);
    CDaoTableDef(const CDaoTableDef&) = delete;
    CDaoTableDef& operator=(const CDaoTableDef&) = delete;
    ~CDaoTableDef() override;

    // A new definition, written to the file by Append.
    virtual void Create(const wchar_t* name, long attributes = 0,
                        const wchar_t* sourceTable = nullptr, const wchar_t* connect = nullptr);
    virtual void Append();
    // An existing table's definition; changes go to the file at once.
    virtual void Open(const wchar_t* name);
    virtual void Close();

    BOOL IsOpen() const;
    BOOL CanUpdate() const;
    CString GetName() const;
    void SetName(const wchar_t* name);
    CString GetConnect() const;
    void SetConnect(const wchar_t* connect);
    CString GetSourceTableName() const;
    void SetSourceTableName(const wchar_t* source);
    long GetAttributes() const;
    long GetRecordCount();
    // Checks a linked table's source: the file opens and holds the table.
    void RefreshLink();

    void CreateField(const wchar_t* name, short type, long size, long attributes = 0);
    void CreateField(CDaoFieldInfo& info);
    void DeleteField(const wchar_t* name);
    void DeleteField(int index);
    short GetFieldCount();
    void GetFieldInfo(int index, CDaoFieldInfo& info, DWORD level = AFX_DAO_PRIMARY_INFO);
    void GetFieldInfo(const wchar_t* name, CDaoFieldInfo& info, DWORD level = AFX_DAO_PRIMARY_INFO);

    void CreateIndex(CDaoIndexInfo& info);
    void DeleteIndex(const wchar_t* name);
    void DeleteIndex(int index);
    short GetIndexCount();
    void GetIndexInfo(int index, CDaoIndexInfo& info, DWORD level = AFX_DAO_PRIMARY_INFO);
    void GetIndexInfo(const wchar_t* name, CDaoIndexInfo& info, DWORD level = AFX_DAO_PRIMARY_INFO);

    CDaoDatabase* m_pDatabase;

private:
    friend class CDaoDatabase;
    friend class CDaoRecordset;
    std::unique_ptr<daoengine::TableDefState> m_state;
};

class CDaoQueryDef : public CObject {
public:
    explicit CDaoQueryDef(CDaoDatabase* database);
    CDaoQueryDef(const CDaoQueryDef&) = delete;
    CDaoQueryDef& operator=(const CDaoQueryDef&) = delete;
    ~CDaoQueryDef() override;

    // A name of "" or null makes a temporary query that is never saved.
    virtual void Create(const wchar_t* name = nullptr, const wchar_t* sql = nullptr);
    virtual void Append();
    virtual void Open(const wchar_t* name);
    virtual void Close();

    BOOL IsOpen() const;
    CString GetName() const;
    CString GetSQL() const;
    // A saved query keeps its new text at once.
    void SetSQL(const wchar_t* sql);
    short GetType();
    BOOL ReturnsRecords();
    BOOL CanUpdate() const;
    void Execute(int options = dbFailOnError);
    long GetRecordsAffected() const;

    short GetParameterCount();
    void GetParameterInfo(int index, CDaoParameterInfo& info, DWORD level = AFX_DAO_PRIMARY_INFO);
    COleVariant GetParamValue(const wchar_t* name);
    COleVariant GetParamValue(int index);
    void SetParamValue(const wchar_t* name, const COleVariant& value);
    void SetParamValue(int index, const COleVariant& value);

    CDaoDatabase* m_pDatabase;

private:
    friend class CDaoDatabase;
    friend class CDaoRecordset;
    std::unique_ptr<daoengine::QueryDefState> m_state;
};

class CDaoRecordset : public CObject {
public:
    explicit CDaoRecordset(CDaoDatabase* database = nullptr);
    CDaoRecordset(const CDaoRecordset&) = delete;
    CDaoRecordset& operator=(const CDaoRecordset&) = delete;
    ~CDaoRecordset() override;

    // source: a table name (any type), a saved query's name or Jet SQL (dynaset, snapshot).
    virtual void Open(int openType = AFX_DAO_USE_DEFAULT_TYPE, const wchar_t* source = nullptr,
                      int options = 0);
    virtual void Open(CDaoQueryDef* queryDef, int openType = dbOpenDynaset, int options = 0);
    virtual void Open(CDaoTableDef* tableDef, int openType = dbOpenTable, int options = 0);
    virtual void Close();
    // Reads the rows again (dynaset, snapshot) or moves to the first row (table).
    virtual void Requery();

    BOOL IsOpen() const;
    BOOL IsBOF() const;
    BOOL IsEOF() const;
    BOOL IsDeleted() const;
    BOOL CanUpdate() const;
    BOOL CanAppend() const;
    BOOL CanBookmark() const { return IsOpen(); }
    BOOL CanScroll() const { return IsOpen(); }
    CString GetName() const;
    CString GetSQL() const;
    short GetType() const;
    short GetEditMode() const;
    long GetRecordCount();
    long GetAbsolutePosition();
    void SetLockingMode(BOOL pessimistic);
    BOOL GetLockingMode() const;

    // Table-type recordsets: the index whose order the moves follow and Seek searches.
    CString GetCurrentIndex() const;
    void SetCurrentIndex(const wchar_t* index);
    // comparison "=", ">=", ">", "<=" or "<"; an empty key matches null. True when found;
    // otherwise there is no current record.
    BOOL Seek(const wchar_t* comparison, COleVariant* key1, COleVariant* key2 = nullptr,
              COleVariant* key3 = nullptr);
    BOOL Seek(const wchar_t* comparison, COleVariant* keys, WORD keyCount);

    void MoveFirst();
    void MoveNext();
    void MovePrev();
    void MoveLast();
    void Move(long rows);

    COleVariant GetBookmark();
    void SetBookmark(COleVariant bookmark);
    COleVariant GetLastModifiedBookmark();

    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();

    COleVariant GetFieldValue(const wchar_t* name);
    COleVariant GetFieldValue(int index);
    void GetFieldValue(const wchar_t* name, COleVariant& value);
    void GetFieldValue(int index, COleVariant& value);
    void SetFieldValue(const wchar_t* name, const COleVariant& value);
    void SetFieldValue(int index, const COleVariant& value);
    void SetFieldValue(const wchar_t* name, const wchar_t* value);
    void SetFieldValue(int index, const wchar_t* value);
    void SetFieldValueNull(const wchar_t* name);
    void SetFieldValueNull(int index);

    short GetFieldCount();
    void GetFieldInfo(int index, CDaoFieldInfo& info, DWORD level = AFX_DAO_PRIMARY_INFO);
    void GetFieldInfo(const wchar_t* name, CDaoFieldInfo& info, DWORD level = AFX_DAO_PRIMARY_INFO);
    // The field's name without copying it, for callers that compare names row after row;
    // valid while the recordset stays open.
    const wchar_t* GetFieldNameAt(int index);
    short GetIndexCount();
    void GetIndexInfo(int index, CDaoIndexInfo& info, DWORD level = AFX_DAO_PRIMARY_INFO);
    void GetIndexInfo(const wchar_t* name, CDaoIndexInfo& info, DWORD level = AFX_DAO_PRIMARY_INFO);

    CDaoDatabase* m_pDatabase;

private:
    friend class CDaoDatabase;
    std::unique_ptr<daoengine::RecordsetState> m_state;
};
