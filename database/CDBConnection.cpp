// The connection itself: opening and closing the database, the cache of table-type
// recordsets, the state queries and the kept error.
#include "database/CDBConnection.h"

namespace {

// The file cannot be opened as asked: held exclusively elsewhere, or not writable.
constexpr long kJetCannotOpen = 3051;

// Stands where a database name is expected; Windows file names cannot contain an asterisk, so it
// cannot be mistaken for a path.
constexpr const wchar_t* kRepairAnswer = L"*REPAIR*";

// Jet compares object names without case, so one table has one cache entry whatever case
// callers spell its name in.
bool sameTable(CDaoRecordset* recordset, const wchar_t* table) {
    // A null entry matches no table, and a null name is compared as "".
    return recordset && recordset->GetName().CompareNoCase(table ? table : L"") == 0;
}

// Closes and deletes a recordset whose errors nobody asks about any more.
void discard(CDaoRecordset* recordset) {
    if (!recordset) {
        return;
    }
    // A failed Close is swallowed here so that the delete below still runs.
    try {
        if (recordset->IsOpen()) {
            recordset->Close();
        }
    } catch (CDaoException* e) {
        e->Delete();
    }
    delete recordset;
}

} // namespace

std::atomic<long> CDBConnection::s_lockRetries{0};
std::atomic<CDBConnection::LockPause> CDBConnection::s_lockPause{nullptr};

// With a null workspace, MFC opens the database in its default workspace.
CDBConnection::CDBConnection() : daoDatabase(nullptr) {}

CDBConnection::~CDBConnection() {
    // Close returns early when the status is not valid, which can leave cached recordsets;
    // DropRecordsets then deletes them while daoDatabase, which they point to, still exists.
    Close();
    DropRecordsets();
}

// --- error keeping -----------------------------------------------------------------------

void CDBConnection::ClearError() {
    // Only the flag falls; the code and description stay until the next SetError.
    bError = false;
}

void CDBConnection::SetError(CDaoException* e) {
    bError = true;
    if (e && e->m_pErrorInfo) {
        daoError.m_lErrorCode = e->m_pErrorInfo->m_lErrorCode;
        daoError.m_strDescription = e->m_pErrorInfo->m_strDescription;
    } else {
        // Without error details the old ones are wiped, so an earlier failure's text is not
        // reported for this one. The flag is still set, with code 0.
        daoError.m_lErrorCode = 0;
        daoError.m_strDescription.Empty();
    }
}

long CDBConnection::ErrorCode(const CDaoException* e) {
    return e && e->m_pErrorInfo ? e->m_pErrorInfo->m_lErrorCode : 0;
}

bool CDBConnection::HasError() {
    return bError;
}

// --- state -------------------------------------------------------------------------------

bool CDBConnection::IsValid() {
    // Says nothing about whether the database is open; IsConnected adds that test.
    return daoDatabase.m_nStatus == 0 || daoDatabase.m_nStatus == 1;
}

bool CDBConnection::IsConnected() {
    return IsValid() && daoDatabase.IsOpen();
}

bool CDBConnection::HasCurrentTable() {
    if (!IsConnected() || lstRecordsets.IsEmpty()) {
        return false;
    }
    // Only the head counts as current. If it is null or closed the answer is false, even when open
    // recordsets follow it and HasOpenTables answers true.
    CDaoRecordset* head = lstRecordsets.GetHead();
    return head && head->IsOpen();
}

CDaoRecordset* CDBConnection::CurrentRecordset() {
    // The list keeps ownership; callers must not delete the result.
    return HasCurrentTable() ? lstRecordsets.GetHead() : nullptr;
}

bool CDBConnection::HasOpenTables() {
    return !lstRecordsets.IsEmpty();
}

VARIANT_BOOL CDBConnection::CanUpdate() {
    return IsConnected() && daoDatabase.CanUpdate() ? VARIANT_TRUE : VARIANT_FALSE;
}

bool CDBConnection::IsReadOnly() {
    ClearError();
    return !IsConnected() || !daoDatabase.CanUpdate();
}

CString CDBConnection::GetDatabaseName() {
    ClearError();
    if (!IsConnected()) {
        return CString();
    }
    // A DAO error yields an empty string, the same answer as without a connection. Only HasError
    // tells the two apart, which is why the flag is cleared first.
    return keepingErrors([&] { return daoDatabase.GetName(); });
}

CString CDBConnection::GetCurrentTableName() {
    ClearError();
    CDaoRecordset* recordset = CurrentRecordset();
    if (!recordset) {
        return CString();
    }
    return keepingErrors([&] { return recordset->GetName(); });
}

CString CDBConnection::GetCurrentIndex() {
    ClearError();
    CDaoRecordset* recordset = CurrentRecordset();
    if (!recordset) {
        return CString();
    }
    return keepingErrors([&] { return recordset->GetCurrentIndex(); });
}

bool CDBConnection::AlwaysTrue() {
    return true;
}

// --- opening and closing -----------------------------------------------------------------

void CDBConnection::CloseDatabaseQuietly() {
    // The recordsets belong to the database that goes away; keeping them would leave stale
    // entries that a later OpenTable of the same name would find.
    CloseAllTables();
    // CloseAllTables stops at the first recordset that fails to close; this deletes that one and
    // those behind it before the database closes.
    DropRecordsets();
    try {
        if (daoDatabase.IsOpen()) {
            daoDatabase.Close();
        }
    } catch (CDaoException* e) {
        e->Delete();
    }
}

void CDBConnection::DropRecordsets() {
    while (!lstRecordsets.IsEmpty()) {
        // The entry leaves the list before it is deleted, so the loop ends even if closing fails.
        discard(lstRecordsets.RemoveHead());
    }
}

CString CDBConnection::OpenDatabase(const wchar_t* path, VARIANT_BOOL exclusive,
                                    VARIANT_BOOL readOnly) {
    ClearError();
    if (daoDatabase.IsOpen()) {
        CloseDatabaseQuietly();
    }
    try {
        daoDatabase.Open(path, exclusive != 0, readOnly != 0, L"");
        return daoDatabase.GetName();
    } catch (CDaoException* e) {
        // This error leads to a second attempt, read-only whatever the caller asked for. If that
        // fails too, keepingErrors keeps its error and answers an empty string.
        if (ErrorCode(e) == kJetCannotOpen) {
            e->Delete();
            return keepingErrors([&] {
                daoDatabase.Open(path, exclusive != 0, TRUE, L"");
                return daoDatabase.GetName();
            });
        }
        // Closing clears the kept error, so the error is kept only afterwards.
        CloseDatabaseQuietly();
        SetError(e);
        e->Delete();
        return CString(kRepairAnswer);
    }
}

bool CDBConnection::TryOpenDatabase(const wchar_t* path, VARIANT_BOOL& locked) {
    ClearError();
    if (daoDatabase.IsOpen()) {
        CloseDatabaseQuietly();
    }
    locked = VARIANT_FALSE;
    return keepingErrors([&] {
        try {
            daoDatabase.Open(path, FALSE, FALSE, L"");
        } catch (CDaoException* e) {
            if (ErrorCode(e) != kJetCannotOpen) {
                // Rethrown to the surrounding keepingErrors, which keeps the error and makes the
                // answer false.
                throw;
            }
            e->Delete();
            // A locked file still answers true with no error flagged, so callers must check locked
            // before relying on an open database.
            locked = VARIANT_TRUE;
        }
        return true;
    });
}

CDaoRecordset* CDBConnection::MakeCurrent(const wchar_t* table) {
    if (!lstRecordsets.IsEmpty() && lstRecordsets.GetHead()) {
        POSITION headPosition = lstRecordsets.GetHeadPosition();
        CDaoRecordset* head = lstRecordsets.GetHead();
        if (sameTable(head, table) && head->IsOpen()) {
            return head;
        }
        POSITION position = headPosition;
        // Steps past the head, which was tested above.
        lstRecordsets.GetNext(position);
        while (position) {
            // GetNext moves position on, so the entry's own place is remembered for SetAt and
            // RemoveAt.
            POSITION found = position;
            CDaoRecordset* candidate = lstRecordsets.GetNext(position);
            if (sameTable(candidate, table)) {
                // A closed recordset is not reopened: its entry goes and a new one is opened
                // below.
                if (!candidate->IsOpen()) {
                    delete candidate;
                    lstRecordsets.RemoveAt(found);
                    break;
                }
                // The two entries swap places and the rest stay put: with A, B, C cached, asking
                // for C gives C, B, A.
                lstRecordsets.SetAt(found, head);
                lstRecordsets.SetAt(headPosition, candidate);
                return candidate;
            }
        }
        if (sameTable(head, table)) { // cached but closed under us: open it anew
            delete head;
            lstRecordsets.RemoveHead();
        }
    }
    auto* recordset = new CDaoRecordset(&daoDatabase);
    try {
        // The table follows the database's mode, so one opened through the read-only fallback gets
        // read-only recordsets.
        recordset->Open(dbOpenTable, table, daoDatabase.CanUpdate() ? 0 : dbReadOnly);
        // TRUE is pessimistic locking: the lock is taken at Edit, so a conflict with another user
        // shows there and not first at Update.
        recordset->SetLockingMode(TRUE);
    } catch (CDaoException*) {
        // The recordset is not in the list yet, so nothing else would free it. OpenTable keeps the
        // rethrown error.
        delete recordset;
        throw;
    }
    lstRecordsets.AddHead(recordset);
    return recordset;
}

bool CDBConnection::OpenTable(const wchar_t* table, const wchar_t* index) {
    ClearError();
    if (!IsConnected()) {
        // Nothing is opened and no error is flagged here; HasCurrentTable tells whether there is a
        // table.
        return true;
    }
    return keepingErrors([&] {
        CDaoRecordset* recordset = MakeCurrent(table);
        // A null or empty index leaves the recordset's present one, which a cached table keeps
        // between calls.
        if (index && *index && recordset->GetCurrentIndex() != index) {
            recordset->SetCurrentIndex(index);
        }
        return true;
    });
}

void CDBConnection::CloseTable(const wchar_t* table) {
    if (lstRecordsets.IsEmpty() || !lstRecordsets.GetHead()) {
        return;
    }
    POSITION position = lstRecordsets.GetHeadPosition();
    while (position) {
        POSITION found = position;
        CDaoRecordset* recordset = lstRecordsets.GetNext(position);
        if (!sameTable(recordset, table)) {
            continue;
        }
        discard(recordset);
        // Removing the head makes the next entry the current table.
        lstRecordsets.RemoveAt(found);
        return;
    }
}

bool CDBConnection::CloseCurrentTable() {
    ClearError();
    // A closed head is not removed here; the answer is just false.
    if (!HasCurrentTable()) {
        return false;
    }
    discard(lstRecordsets.RemoveHead());
    return true;
}

bool CDBConnection::CloseAllTables() {
    ClearError();
    while (!lstRecordsets.IsEmpty()) {
        CDaoRecordset* recordset = lstRecordsets.GetHead();
        if (recordset && IsValid()) {
            try {
                if (recordset->IsOpen()) {
                    recordset->Close();
                }
            } catch (CDaoException* e) {
                e->Delete();
                // The failing recordset stays at the head with the rest behind it. The error is
                // not kept, so false is the only sign.
                return false;
            } catch (CMemoryException* e) {
                e->Delete();
                return false;
            }
            delete recordset;
        }
        lstRecordsets.RemoveHead();
    }
    return true;
}

bool CDBConnection::Close() {
    CloseAllTables();
    if (!IsValid()) {
        return true;
    }
    bool closed = true;
    try {
        if (daoDatabase.IsOpen()) {
            daoDatabase.Close();
        }
    } catch (CDaoException* e) {
        e->Delete();
        // As in CloseAllTables, the error is released and not kept, so HasError does not show this
        // failure.
        closed = false;
    }
    // Whatever CloseAllTables could not close went with the database.
    DropRecordsets();
    return closed;
}
