// Rows of the current table: moves and seeks, the row arrays read from them, and adds,
// edits and deletes that wait out other users' locks.
#include "database/CDBConnection.h"

#include "database/rowArray.h"
#include "ed/aced.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace {

// The engine's codes for "another user holds a lock on what you are changing".
constexpr long kLockConflictCodes[] = {3009, 3046, 3158, 3164, 3186, 3187, 3188, 3189, 3202,
                                       3211, 3212, 3218, 3225, 3260, 3261, 3262, 3624};

// The engine's "no current record": a move or read where no row is.
constexpr long kJetNoCurrentRecord = 3021;

constexpr WORD kMaxSeekKeys = 10;

COleVariant blankValue(short daoType) {
    switch (daoType) {
    case dbBoolean:
    case dbByte:
    case dbInteger:
    case dbLong:
        return COleVariant(0L);
    case dbSingle:
    case dbDouble:
        return COleVariant(0.0);
    case dbDate:
    case dbText:
    case dbMemo:
        return COleVariant(L"");
    default:
        return COleVariant();
    }
}

// Leaves no add or edit pending on the recordset, so that the next attempt starts clean.
void cancelPendingEdit(CDaoRecordset& recordset) {
    try {
        if (recordset.GetEditMode() != dbEditNone) {
            recordset.CancelUpdate();
        }
    } catch (CDaoException* e) {
        e->Delete();
    }
}

// After a failed attempt of an add, edit or delete: true when another attempt follows. A
// lock conflict is kept only when it ends the attempts, so that the caller can tell the
// user why nothing was written; any other error is kept and ends them at once.
bool retryAfter(CDBConnection& connection, CDaoException* e, int attempt) {
    const bool conflict = CDBConnection::IsLockConflict(e);
    connection.SetError(e);
    e->Delete();
    if (!conflict) {
        return false;
    }
    if (attempt + 1 < kLockRetryLimit) {
        connection.ClearError();
        return true;
    }
    return false;
}

// Makes attempts, counted in attempt, until one ends without a DAO error, and answers what
// that one answers. After a failed attempt undo runs, then retryAfter decides.
template <class Attempt, class Undo>
bool waitingOutLocks(CDBConnection& connection, int& attempt, Attempt work, Undo undo) {
    for (;; ++attempt) {
        try {
            return work();
        } catch (CDaoException* e) {
            undo();
            if (!retryAfter(connection, e, attempt)) {
                return false;
            }
        }
    }
}

} // namespace

// --- lock conflicts ----------------------------------------------------------------------

bool CDBConnection::IsLockConflict(CDaoException* e) {
    const long code = ErrorCode(e);
    if (std::find(std::begin(kLockConflictCodes), std::end(kLockConflictCodes), code) ==
        std::end(kLockConflictCodes)) {
        return false;
    }
    const DWORD pause = static_cast<DWORD>(rand() % kLockPauseSpanMs + kLockPauseMinMs);
    LockPause hook = s_lockPause.load();
    if (hook) {
        hook(pause);
    } else {
        Sleep(pause);
    }
    ++s_lockRetries;
    return true;
}

long CDBConnection::LockConflictRetries() {
    return s_lockRetries.load();
}

void CDBConnection::SetLockPause(LockPause pause) {
    s_lockPause.store(pause);
}

// --- reading rows ------------------------------------------------------------------------

namespace {

// A walk hands the row of its last move back in. When that row array holds the recordset's
// field names in order, only its values need replacing: the names and the array are kept,
// which spares most of a row's copying. The values are all read before any is replaced,
// so a failed read leaves the row as it was. False, with the row untouched, otherwise.
bool replaceValues(CDaoRecordset& recordset, short count, VARIANT& row) {
    if (row.vt != (VT_ARRAY | VT_VARIANT) || !row.parray || row.parray->cDims != 1 ||
        row.parray->cLocks != 0 || row.parray->rgsabound[0].cElements != 2u * count) {
        return false;
    }
    rowArray::View pairs(row);
    if (!pairs.valid()) {
        return false;
    }
    for (short i = 0; i < count; ++i) {
        const VARIANT& name = pairs[pairs.lower() + 2 * i];
        const wchar_t* field = recordset.GetFieldNameAt(i);
        const size_t length = std::wcslen(field);
        if (name.vt != VT_BSTR || !name.bstrVal || SysStringLen(name.bstrVal) != length ||
            std::wmemcmp(name.bstrVal, field, length) != 0) {
            return false;
        }
    }
    std::vector<COleVariant> values;
    values.reserve(static_cast<size_t>(count));
    for (short i = 0; i < count; ++i) {
        values.push_back(recordset.GetFieldValue(i));
    }
    auto* elements = const_cast<VARIANT*>(&pairs[pairs.lower()]);
    for (short i = 0; i < count; ++i) {
        VariantClear(&elements[2 * i + 1]);
        elements[2 * i + 1] = values[i].Detach();
    }
    return true;
}

} // namespace

bool CDBConnection::GetCurrentRecord(VARIANT& row) {
    ClearError();
    CDaoRecordset* recordset = CurrentRecordset();
    if (!recordset) {
        return false;
    }
    return keepingErrors([&] {
        if (recordset->IsBOF() || recordset->IsEOF()) {
            return false;
        }
        const short count = recordset->GetFieldCount();
        if (replaceValues(*recordset, count, row)) {
            return true;
        }
        std::vector<COleVariant> values(static_cast<size_t>(count) * 2);
        CDaoFieldInfo info;
        for (short i = 0; i < count; ++i) {
            recordset->GetFieldInfo(i, info, AFX_DAO_PRIMARY_INFO);
            values[2 * i] = info.m_strName;
            recordset->GetFieldValue(i, values[2 * i + 1]);
        }
        rowArray::put(row, values);
        return true;
    });
}

bool CDBConnection::GetBlankRecord(VARIANT& row) {
    ClearError();
    CDaoRecordset* recordset = CurrentRecordset();
    if (!recordset) {
        return false;
    }
    return keepingErrors([&] {
        const short count = recordset->GetFieldCount();
        std::vector<COleVariant> values(static_cast<size_t>(count) * 2);
        CDaoFieldInfo info;
        for (short i = 0; i < count; ++i) {
            recordset->GetFieldInfo(i, info, AFX_DAO_PRIMARY_INFO);
            values[2 * i] = info.m_strName;
            values[2 * i + 1] = blankValue(info.m_nType);
        }
        rowArray::put(row, values);
        return true;
    });
}

bool CDBConnection::GetFieldValue(const wchar_t* field, VARIANT& value) {
    VariantClear(&value);
    value.vt = VT_NULL;
    ClearError();
    CDaoRecordset* recordset = CurrentRecordset();
    if (!recordset) {
        return false;
    }
    return keepingErrors([&] {
        COleVariant read = recordset->GetFieldValue(field);
        VariantClear(&value);
        value = read.Detach();
        return true;
    });
}

bool CDBConnection::GetRecordCount(long& count) {
    count = 0;
    ClearError();
    CDaoRecordset* recordset = CurrentRecordset();
    if (!recordset) {
        return false;
    }
    return keepingErrors([&] {
        count = recordset->GetRecordCount();
        return true;
    });
}

// Without a current table there is no row on either side: true, so that a walk that tests
// IsEOF ends instead of spinning on moves that cannot happen.
bool CDBConnection::IsEOF() {
    ClearError();
    CDaoRecordset* recordset = CurrentRecordset();
    return !recordset || recordset->IsEOF();
}

bool CDBConnection::IsBOF() {
    ClearError();
    CDaoRecordset* recordset = CurrentRecordset();
    return !recordset || recordset->IsBOF();
}

// --- moves and seeks ---------------------------------------------------------------------

// Moves to one end; an empty table answers false with nothing kept. The move is tried even
// when the recordset believes the table empty, since another user may have added rows.
bool CDBConnection::MoveToEnd(void (CDaoRecordset::*move)(), VARIANT& row) {
    ClearError();
    CDaoRecordset* recordset = CurrentRecordset();
    if (!recordset) {
        return false;
    }
    const bool moved = keepingErrors([&] {
        try {
            (recordset->*move)();
        } catch (CDaoException* e) {
            if (ErrorCode(e) != kJetNoCurrentRecord) {
                throw;
            }
            e->Delete();
            return false;
        }
        return true;
    });
    return moved && GetCurrentRecord(row);
}

bool CDBConnection::MoveFirst(VARIANT& row) {
    return MoveToEnd(&CDaoRecordset::MoveFirst, row);
}

bool CDBConnection::MoveLast(VARIANT& row) {
    return MoveToEnd(&CDaoRecordset::MoveLast, row);
}

bool CDBConnection::Move(long rows, VARIANT& row) {
    ClearError();
    CDaoRecordset* recordset = CurrentRecordset();
    if (!recordset || rows == 0) {
        return false;
    }
    const bool moved = keepingErrors([&] {
        if ((rows > 0 && recordset->IsEOF()) || (rows < 0 && recordset->IsBOF())) {
            return false;
        }
        recordset->Move(rows);
        return true;
    });
    return moved && GetCurrentRecord(row);
}

bool CDBConnection::SeekKeys(COleVariant* keys, WORD keyCount, VARIANT& row) {
    ClearError();
    CDaoRecordset* recordset = CurrentRecordset();
    if (!recordset) {
        return false;
    }
    const bool found = keepingErrors([&] {
        return !recordset->GetCurrentIndex().IsEmpty() &&
               recordset->Seek(L"=", keys, keyCount) != FALSE;
    });
    return found && GetCurrentRecord(row);
}

bool CDBConnection::Seek1(const VARIANT& key1, VARIANT& row) {
    COleVariant keys[] = {key1};
    return SeekKeys(keys, 1, row);
}

bool CDBConnection::Seek2(const VARIANT& key1, const VARIANT& key2, VARIANT& row) {
    COleVariant keys[] = {key1, key2};
    return SeekKeys(keys, 2, row);
}

bool CDBConnection::Seek3(const VARIANT& key1, const VARIANT& key2, const VARIANT& key3,
                          VARIANT& row) {
    COleVariant keys[] = {key1, key2, key3};
    return SeekKeys(keys, 3, row);
}

bool CDBConnection::SeekN(const VARIANT& key1, const VARIANT& key2, const VARIANT& key3,
                          const VARIANT& key4, const VARIANT& key5, const VARIANT& key6,
                          const VARIANT& key7, const VARIANT& key8, const VARIANT& key9,
                          const VARIANT& key10, long keyCount, VARIANT& row) {
    if (keyCount < 1 || keyCount > kMaxSeekKeys) {
        ClearError();
        return false;
    }
    COleVariant keys[] = {key1, key2, key3, key4, key5, key6, key7, key8, key9, key10};
    return SeekKeys(keys, static_cast<WORD>(keyCount), row);
}

// --- writing rows ------------------------------------------------------------------------

bool CDBConnection::PutFieldValues(const COleSafeArray& values, CDaoRecordset& recordset) {
    rowArray::View pairs(values);
    if (!pairs.valid()) {
        return false;
    }
    CDaoFieldInfo info;
    for (long i = pairs.lower(); i <= pairs.upper(); i += 2) {
        const VARIANT& nameValue = pairs[i];
        if (nameValue.vt != VT_BSTR || i + 1 > pairs.upper()) {
            return false;
        }
        const CString name = rowArray::text(nameValue);
        const VARIANT& value = pairs[i + 1];
        try {
            recordset.GetFieldInfo(name, info, AFX_DAO_PRIMARY_INFO);
            if (info.m_lAttributes & dbAutoIncrField) {
                continue; // the database assigns it
            }
            if (value.vt == VT_BSTR) {
                CString text = rowArray::text(value);
                if (info.m_nType == dbText && info.m_lSize > 0 && text.GetLength() > info.m_lSize) {
                    text = text.Left(info.m_lSize);
                }
                if (text.IsEmpty()) {
                    text = L" ";
                }
                recordset.SetFieldValue(name, COleVariant(text));
            } else {
                recordset.SetFieldValue(name, COleVariant(value));
            }
        } catch (CDaoException* e) {
            acutPrintf(L"\nAppend error: %ls", static_cast<const wchar_t*>(name));
            e->Delete();
            return false;
        }
    }
    return true;
}

void CDBConnection::FillRequiredDefaults(CDaoRecordset& recordset) {
    try {
        const short count = recordset.GetFieldCount();
        CDaoFieldInfo info;
        for (short i = 0; i < count; ++i) {
            recordset.GetFieldInfo(i, info, AFX_DAO_ALL_INFO);
            if ((info.m_nType != dbText && info.m_nType != dbMemo) || !info.m_bRequired) {
                continue;
            }
            const wchar_t* fill = !info.m_strDefaultValue.IsEmpty()
                                      ? info.m_strDefaultValue.GetString()
                                  : info.m_bAllowZeroLength ? L""
                                                            : L" ";
            recordset.SetFieldValue(i, COleVariant(fill));
        }
    } catch (CDaoException* e) {
        e->Delete();
    }
}

bool CDBConnection::AddRecord(const COleSafeArray& values, VARIANT_BOOL fillDefaults,
                              VARIANT& row) {
    ClearError();
    CDaoRecordset* recordset = CurrentRecordset();
    if (!recordset || !daoDatabase.CanUpdate()) {
        return false;
    }
    const auto cancel = [&] { cancelPendingEdit(*recordset); };
    int attempt = 0;
    const bool saved = waitingOutLocks(
        *this, attempt,
        [&] {
            recordset->AddNew();
            if (fillDefaults == VARIANT_TRUE) {
                FillRequiredDefaults(*recordset);
            }
            if (!PutFieldValues(values, *recordset)) {
                cancel();
                return false;
            }
            recordset->Update();
            return true;
        },
        cancel);
    if (!saved) {
        return false;
    }
    // The row is saved: a conflict from here on only delays reading it back, and must
    // not make another attempt add it a second time.
    return waitingOutLocks(
        *this, attempt,
        [&] {
            recordset->SetBookmark(recordset->GetLastModifiedBookmark());
            return GetCurrentRecord(row);
        },
        [] {});
}

bool CDBConnection::EditCurrentRecord(const COleSafeArray& values, VARIANT& row) {
    ClearError();
    CDaoRecordset* recordset = CurrentRecordset();
    if (!recordset || !daoDatabase.CanUpdate()) {
        return false;
    }
    const auto cancel = [&] { cancelPendingEdit(*recordset); };
    int attempt = 0;
    return waitingOutLocks(
        *this, attempt,
        [&] {
            recordset->Edit();
            if (!PutFieldValues(values, *recordset)) {
                cancel();
                return false;
            }
            recordset->Update();
            return GetCurrentRecord(row);
        },
        cancel);
}

bool CDBConnection::DeleteCurrentRecord() {
    ClearError();
    CDaoRecordset* recordset = CurrentRecordset();
    if (!recordset || !daoDatabase.CanUpdate()) {
        return false;
    }
    int attempt = 0;
    return waitingOutLocks(
        *this, attempt,
        [&] {
            recordset->Delete();
            return true;
        },
        [] {});
}
