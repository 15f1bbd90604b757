// Rows through the connection: row arrays, moves and seeks, adds, edits and deletes, and the
// waiting out of other users' locks.
#include "test_connectionFixture.h"

#include "dao/daoerrors.h"
#include "dao/daofaults.h"

#include <sqlite3.h>

#include <thread>

using namespace conntest;

namespace {

// Another user's write lock on the file, as their save holds it.
class WriteLockHolder {
public:
    // A second SQLite connection to the same file. BEGIN IMMEDIATE takes the write lock at once,
    // without changing anything, so others can still read but not write.
    explicit WriteLockHolder(const std::wstring& path) {
        sqlite3_open(narrow(path).c_str(), &m_db);
        sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    ~WriteLockHolder() { release(); }
    // A test may release early and the destructor calls this again; the null handle makes the
    // second call do nothing.
    void release() {
        if (m_db) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }

private:
    sqlite3* m_db = nullptr;
};

// Global, so its content outlasts a test; the tests that install recordPause clear it first.
std::vector<DWORD> g_pauses;
// Notes the requested pause and returns at once, so tests with many retries do not really wait.
void recordPause(DWORD ms) {
    g_pauses.push_back(ms);
}

} // namespace

TEST_F(ConnectionTest, ARowArrayNamesEveryFieldInOrder) {
    makeProject();
    const long key = addItem(L"duct", 2.5, 3);
    COleVariant row;
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    ASSERT_TRUE(conn.Seek1(COleVariant(key), row));
    ASSERT_EQ(row.vt, VT_ARRAY | VT_VARIANT);
    // Six fields, each as a name and its value: names sit at even positions, values at the odd
    // position after them.
    ASSERT_EQ(count(row), 12);
    const wchar_t* names[] = {L"ixItem", L"sName", L"sNote", L"iLevel", L"dValue", L"bFlag"};
    for (long i = 0; i < 6; ++i) {
        EXPECT_EQ(textAt(row, 2 * i), names[i]);
    }
    EXPECT_EQ(element(row, 1).vt, VT_I4);
    EXPECT_EQ(element(row, 3).vt, VT_BSTR);
    EXPECT_EQ(element(row, 5).vt, VT_NULL) << "a memo never written";
    EXPECT_EQ(element(row, 7).vt, VT_I2);
    EXPECT_EQ(element(row, 9).vt, VT_R8);
    EXPECT_EQ(element(row, 9).dblVal, 2.5);

    COleVariant blank;
    // A blank record is not typed like a stored row: the memo is "" instead of null, and iLevel
    // comes as a long instead of a short.
    ASSERT_TRUE(conn.GetBlankRecord(blank));
    ASSERT_EQ(count(blank), 12);
    EXPECT_EQ(element(blank, 1).vt, VT_I4);
    EXPECT_EQ(element(blank, 3).vt, VT_BSTR);
    EXPECT_EQ(textAt(blank, 3), L"");
    EXPECT_EQ(element(blank, 5).vt, VT_BSTR);
    EXPECT_EQ(element(blank, 7).vt, VT_I4);
    EXPECT_EQ(element(blank, 9).vt, VT_R8);
    EXPECT_EQ(element(blank, 11).vt, VT_I4) << "yes/no as a long 0";

    long n = 0;
    ASSERT_TRUE(conn.GetRecordCount(n));
    EXPECT_EQ(n, 1);
    COleVariant value;
    ASSERT_TRUE(conn.GetFieldValue(L"sName", value));
    EXPECT_EQ(rowArray::text(value), L"duct");
    // An unknown field overwrites the earlier "duct" with null and raises the error, so the old
    // value cannot be mistaken for the answer.
    EXPECT_FALSE(conn.GetFieldValue(L"noSuchField", value));
    EXPECT_EQ(value.vt, VT_NULL);
    EXPECT_TRUE(conn.HasError());
}

TEST_F(ConnectionTest, AddsStoreTextCutToSizeAndEmptyTextAsOneBlank) {
    makeProject();
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    COleVariant row;
    ASSERT_TRUE(conn.AddRecord(
        list({L"ixItem", COleVariant(777L), L"sName", L"fifteen chars!!", L"sNote", L""}), 0, row));
    EXPECT_NE(longOf(row, L"ixItem"), 777) << "the database assigns the key";
    const long first = longOf(row, L"ixItem");
    // sName holds 10 characters: "fifteen" is 7, the blank makes 8, and "ch" fills it up. The rest
    // is dropped without an error.
    EXPECT_EQ(textOf(row, L"sName"), L"fifteen ch");
    EXPECT_EQ(textOf(row, L"sNote"), L" ") << "memo too";

    ASSERT_TRUE(conn.AddRecord(list({L"sName", L"", L"sNote", CString(L'm', 400)}), 0, row));
    // The key follows directly on the first one, so the refused 777 did not disturb the numbering.
    EXPECT_EQ(longOf(row, L"ixItem"), first + 1);
    EXPECT_EQ(textOf(row, L"sName"), L" ");
    EXPECT_EQ(textOf(row, L"sNote").GetLength(), 400) << "memo is never cut";
}

TEST_F(ConnectionTest, AFieldTheTableLacksStoresNothing) {
    makeProject();
    addItem(L"kept", 1);
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    COleVariant row;
    // Clears the transcript so that the comparison below sees only the message of this add.
    printed();
    // sName is valid and comes before the unknown sColour, yet nothing of the row may remain: one
    // bad name cancels the whole add.
    EXPECT_FALSE(conn.AddRecord(list({L"sName", L"new", L"sColour", L"red"}), 0, row));
    EXPECT_EQ(printed(), L"\nAppend error: sColour");
    // The unknown field is reported in the transcript only. The connection's error flag stays
    // down, so callers learn of it from the false answer.
    EXPECT_FALSE(conn.HasError());
    EXPECT_EQ(row.vt, VT_EMPTY);
    EXPECT_EQ(countRows(L"tblItem"), 1);

    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    ASSERT_TRUE(conn.MoveFirst(row));
    EXPECT_FALSE(conn.EditCurrentRecord(list({L"sName", L"changed", L"sColour", L"red"}), row));
    EXPECT_EQ(printed(), L"\nAppend error: sColour");
    ASSERT_TRUE(conn.MoveFirst(row));
    // The edit had already met a valid sName before sColour stopped it; the old text shows that
    // this change was dropped as well.
    EXPECT_EQ(textOf(row, L"sName"), L"kept");

    // a name that is no text, or one without its value
    EXPECT_FALSE(conn.AddRecord(list({COleVariant(1L), L"x"}), 0, row));
    EXPECT_FALSE(conn.AddRecord(list({L"sName"}), 0, row));
    EXPECT_EQ(countRows(L"tblItem"), 1);
    // after a cancelled add the next one works
    EXPECT_EQ(addItem(L"next", 2) > 0, true);
}

TEST_F(ConnectionTest, RequiredTextGetsItsDefaultWhenAsked) {
    makeProject();
    ASSERT_TRUE(conn.OpenTable(L"tblRequired", L"ixRequired"));
    COleVariant row;
    // VARIANT_TRUE asks for the fill. Only iCount is given, so each required text field has to get
    // its value from the connection.
    ASSERT_TRUE(conn.AddRecord(list({L"iCount", COleVariant(1L)}), VARIANT_TRUE, row));
    // The fill uses the field's default when it has one ("dflt"), "" where zero length is allowed,
    // and a single blank where neither applies.
    EXPECT_EQ(textOf(row, L"sNoDefault"), L" ");
    EXPECT_EQ(textOf(row, L"sWithDefault"), L"dflt");
    EXPECT_EQ(textOf(row, L"sZero"), L"");
    EXPECT_EQ(textOf(row, L"mNote"), L" ");

    // without the fill the engine refuses the row: the error is kept, nothing stored
    EXPECT_FALSE(conn.AddRecord(list({L"iCount", COleVariant(2L)}), VARIANT_FALSE, row));
    EXPECT_TRUE(conn.HasError());
    EXPECT_EQ(countRows(L"tblRequired"), 1);
}

TEST_F(ConnectionTest, SeeksOnOneToThreeKeys) {
    makeProject();
    ASSERT_TRUE(conn.OpenTable(L"tblKey3", L"isxSystemKey"));
    COleVariant row;
    struct Row {
        COleVariant system;
        const wchar_t* key;
        short level;
    };
    // The rows receive the keys 1 to 5 in this order, and the expected keys of the cases below
    // refer to them.
    const Row rows[] = {{COleVariant(1L), L"ROOM", 0},
                        {COleVariant(1L), L"ROOM", 1},
                        {COleVariant(2L), L"ROOM", 0},
                        {null(), L"DUCT", 0},
                        {COleVariant(1L), L"DUCT", 2}};
    for (const Row& r : rows) {
        ASSERT_TRUE(conn.AddRecord(
            list({L"ixSystem", r.system, L"sKey", r.key, L"iLevel", COleVariant(r.level, VT_I2)}),
            0, row));
    }
    struct Case {
        const char* what;
        std::vector<COleVariant> keys;
        bool found;
        long key;
    };
    // Key 1 alone fits rows 1, 2 and 5, and the index puts DUCT before ROOM, so row 5 is found.
    // With ROOM added, rows 1 and 2 remain and level 0 comes first, which gives row 1. Level 1 as
    // third key gives row 2.
    const Case cases[] = {
        {"one key: the first in index order", {COleVariant(1L)}, true, 5},
        {"two keys", {COleVariant(1L), COleVariant(L"ROOM")}, true, 1},
        {"text compares without case", {COleVariant(1L), COleVariant(L"room")}, true, 1},
        {"three keys", {COleVariant(1L), COleVariant(L"ROOM"), COleVariant(1L)}, true, 2},
        {"an empty key matches null", {empty(), COleVariant(L"DUCT")}, true, 4},
        {"a null key matches null", {null()}, true, 4},
        {"not there", {COleVariant(3L)}, false, 0},
        {"not there on three keys",
         {COleVariant(2L), COleVariant(L"ROOM"), COleVariant(5L)},
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COleVariant found;
        bool answer = false;
        switch (c.keys.size()) {
        case 1:
            answer = conn.Seek1(c.keys[0], found);
            break;
        case 2:
            answer = conn.Seek2(c.keys[0], c.keys[1], found);
            break;
        default:
            answer = conn.Seek3(c.keys[0], c.keys[1], c.keys[2], found);
        }
        EXPECT_EQ(answer, c.found);
        EXPECT_FALSE(conn.HasError());
        if (c.found) {
            EXPECT_EQ(longOf(found, L"ixKey3"), c.key);
        } else {
            // A miss is no error: the answer is false, the flag stays down and the out row is left
            // empty.
            EXPECT_EQ(found.vt, VT_EMPTY);
        }
    }
    COleVariant found;
    // SeekN has ten key places, and the number after them says how many count; here the first
    // three.
    EXPECT_TRUE(conn.SeekN(COleVariant(1L), COleVariant(L"DUCT"), COleVariant(2L), empty(), empty(),
                           empty(), empty(), empty(), empty(), empty(), 3, found));
    EXPECT_EQ(longOf(found, L"ixKey3"), 5);
    // 11 is more than the ten key places, so the seek is refused.
    EXPECT_FALSE(conn.SeekN(COleVariant(1L), empty(), empty(), empty(), empty(), empty(), empty(),
                            empty(), empty(), empty(), 11, found));
    // more keys than the index has fields is the engine's error
    EXPECT_FALSE(conn.SeekN(COleVariant(1L), COleVariant(L"DUCT"), COleVariant(2L), COleVariant(1L),
                            empty(), empty(), empty(), empty(), empty(), empty(), 4, found));
    EXPECT_TRUE(conn.HasError());
}

TEST_F(ConnectionTest, ASeekWithoutACurrentIndexFindsNothing) {
    makeProject();
    addItem(L"a", 1);
    // addItem opened the table on ixItem, and opening it again with an empty name would keep that
    // index. Closing it first drops the cached choice.
    conn.CloseTable(L"tblItem");
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L""));
    ASSERT_EQ(conn.GetCurrentIndex(), L"");
    COleVariant row;
    // Without an index the seek answers false and raises no error, so it looks just like a key
    // that was not found.
    EXPECT_FALSE(conn.Seek1(COleVariant(1L), row));
    EXPECT_FALSE(conn.HasError());
}

TEST_F(ConnectionTest, MovesFollowTheCurrentIndex) {
    makeProject();
    addItem(L"charlie", 2);
    addItem(L"alpha", 3);
    addItem(L"Bravo", 1);
    auto walk = [&](const wchar_t* index) {
        std::vector<CString> names;
        COleVariant row;
        EXPECT_TRUE(conn.OpenTable(L"tblItem", index));
        // A move answers false once it leaves the rows, which ends the walk at the end position
        // and without an error.
        for (bool on = conn.MoveFirst(row); on; on = conn.Move(1, row)) {
            names.push_back(textOf(row, L"sName"));
        }
        EXPECT_TRUE(conn.IsEOF());
        EXPECT_FALSE(conn.HasError());
        return names;
    };
    EXPECT_EQ(walk(L"ixItem"), (std::vector<CString>{L"charlie", L"alpha", L"Bravo"}));
    // The order ignores case: a comparison by character code would put "Bravo" before "alpha".
    EXPECT_EQ(walk(L"sName"), (std::vector<CString>{L"alpha", L"Bravo", L"charlie"}));
    // The dValue index was defined with "D", so the values run 3, 2, 1.
    EXPECT_EQ(walk(L"dValue"), (std::vector<CString>{L"alpha", L"charlie", L"Bravo"}))
        << "descending";

    COleVariant row;
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"sName"));
    ASSERT_TRUE(conn.MoveLast(row));
    EXPECT_EQ(textOf(row, L"sName"), L"charlie");
    EXPECT_FALSE(conn.Move(1, row));
    EXPECT_TRUE(conn.IsEOF());
    EXPECT_FALSE(conn.Move(1, row)) << "already at the end";
    EXPECT_FALSE(conn.HasError());
    // Counted from the position after the last row: one step back is charlie, two steps are Bravo.
    // The second Move(1) at the end therefore did not go any further.
    EXPECT_TRUE(conn.Move(-2, row));
    EXPECT_EQ(textOf(row, L"sName"), L"Bravo");
    COleVariant same;
    // Move(0) answers false and leaves the out row unwritten although a row is current;
    // GetCurrentRecord is the call that reads it.
    EXPECT_FALSE(conn.Move(0, same));
    EXPECT_EQ(same.vt, VT_EMPTY);
    ASSERT_TRUE(conn.GetCurrentRecord(same));
    EXPECT_EQ(textOf(same, L"sName"), L"Bravo") << "Move(0) does not move";
    // Bravo is the second of three rows, so five steps back run past the start. The position stops
    // before the first row, where there is no current record.
    EXPECT_FALSE(conn.Move(-5, row));
    EXPECT_TRUE(conn.IsBOF());
    EXPECT_FALSE(conn.Move(-1, row));
    EXPECT_FALSE(conn.GetCurrentRecord(row));
}

TEST_F(ConnectionTest, AnEmptyTableHasNoFirstRow) {
    makeProject();
    COleVariant row;
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    EXPECT_FALSE(conn.MoveFirst(row));
    EXPECT_FALSE(conn.MoveLast(row));
    EXPECT_FALSE(conn.HasError());
    // With no rows the position counts as both end and beginning.
    EXPECT_TRUE(conn.IsEOF());
    EXPECT_TRUE(conn.IsBOF());
    // rows another user adds are found by the next move
    {
        // A second connection to the same file stands in for the other user; conn keeps its table
        // open meanwhile.
        CDBConnection other;
        ASSERT_EQ(other.OpenDatabase(path.c_str(), 0, 0), CString(path.c_str()));
        ASSERT_TRUE(other.OpenTable(L"tblItem", L"ixItem"));
        ASSERT_TRUE(other.AddRecord(list({L"sName", L"theirs"}), 0, row));
        other.Close();
    }
    ASSERT_TRUE(conn.MoveFirst(row));
    EXPECT_EQ(textOf(row, L"sName"), L"theirs");
}

TEST_F(ConnectionTest, EditsAndDeletesWorkOnTheCurrentRow) {
    makeProject();
    const long a = addItem(L"a", 1);
    const long b = addItem(L"b", 2);
    COleVariant row;
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    ASSERT_TRUE(conn.Seek1(COleVariant(a), row));
    ASSERT_TRUE(
        conn.EditCurrentRecord(list({L"sName", L"a2", L"dValue", 9.0, L"sNote", null()}), row));
    EXPECT_EQ(longOf(row, L"ixItem"), a) << "the edited row stays current";
    EXPECT_EQ(textOf(row, L"sName"), L"a2");
    EXPECT_EQ(field(row, L"sNote").vt, VT_NULL);
    ASSERT_TRUE(conn.Seek1(COleVariant(a), row));
    EXPECT_EQ(field(row, L"dValue").dblVal, 9.0);

    ASSERT_TRUE(conn.Seek1(COleVariant(b), row));
    ASSERT_TRUE(conn.DeleteCurrentRecord());
    // The deleted key is no longer found, and this failed seek also leaves no usable current row
    // for the checks below.
    EXPECT_FALSE(conn.Seek1(COleVariant(b), row));
    EXPECT_EQ(countRows(L"tblItem"), 1);
    // the deleted row is no row to delete or edit again
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    EXPECT_FALSE(conn.DeleteCurrentRecord());
    EXPECT_TRUE(conn.HasError());
}

TEST_F(ConnectionTest, LockConflictsAreWaitedOutAndRetried) {
    makeProject();
    const long key = addItem(L"a", 1);
    CDBConnection::SetLockPause(recordPause);
    g_pauses.clear();
    // The counter is static and runs on across tests, so only the difference is compared.
    const long retriesBefore = CDBConnection::LockConflictRetries();
    daofaults::Scope faults;
    COleVariant row;
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));

    // The first three writes are refused and the fourth goes through, which makes three retries.
    daofaults::inject(daofaults::Point::Write, SQLITE_BUSY, 3);
    ASSERT_TRUE(conn.AddRecord(list({L"sName", L"b"}), 0, row));
    EXPECT_EQ(textOf(row, L"sName"), L"b");
    EXPECT_FALSE(conn.HasError());
    ASSERT_TRUE(conn.Seek1(COleVariant(key), row));
    // Here the conflict comes at the commit, after the change itself was written, and still has to
    // be retried.
    daofaults::inject(daofaults::Point::Commit, SQLITE_BUSY, 2);
    ASSERT_TRUE(conn.EditCurrentRecord(list({L"sName", L"a2"}), row));
    // SQLITE_LOCKED counts as a lock conflict just like SQLITE_BUSY.
    daofaults::inject(daofaults::Point::Write, SQLITE_LOCKED, 1);
    ASSERT_TRUE(conn.DeleteCurrentRecord());

    // 3 for the add, 2 for the edit and 1 for the delete, with one pause before each retry.
    EXPECT_EQ(CDBConnection::LockConflictRetries() - retriesBefore, 6);
    ASSERT_EQ(g_pauses.size(), 6u);
    for (DWORD pause : g_pauses) {
        // Each pause must lie between 10 and 499 milliseconds.
        EXPECT_GE(pause, 10u);
        EXPECT_LE(pause, 499u);
    }
    // Two rows were added and one deleted. A retry that repeated a finished step would show in
    // this number.
    EXPECT_EQ(countRows(L"tblItem"), 1);
}

TEST_F(ConnectionTest, AConflictWhileReadingBackANewRowDoesNotAddItTwice) {
    makeProject();
    CDBConnection::SetLockPause(recordPause);
    g_pauses.clear();
    daofaults::Scope faults;
    COleVariant row;
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    // The fault hits reads, so the new row is already stored when the conflict comes. The retry
    // may repeat only the reading back; repeating the whole add would leave two rows.
    daofaults::inject(daofaults::Point::Read, SQLITE_BUSY, 2);
    ASSERT_TRUE(conn.AddRecord(list({L"sName", L"once"}), 0, row));
    EXPECT_EQ(g_pauses.size(), 2u);
    EXPECT_EQ(textOf(row, L"sName"), L"once");
    EXPECT_EQ(countRows(L"tblItem"), 1);
}

TEST_F(ConnectionTest, ALockHeldPastEveryAttemptLeavesTheRowsAsTheyWere) {
    makeProject();
    const long key = addItem(L"a", 1);
    CDBConnection::SetLockPause(recordPause);
    g_pauses.clear();
    COleVariant row;
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    ASSERT_TRUE(conn.Seek1(COleVariant(key), row));
    {
        // Holds the write lock to the end of this block, longer than all attempts, because the
        // recorded pauses take no time.
        WriteLockHolder other(path);
        EXPECT_FALSE(conn.AddRecord(list({L"sName", L"b"}), 0, row));
        // One pause for each allowed retry, after which the add gives up.
        EXPECT_EQ(g_pauses.size(), static_cast<size_t>(kLockRetryLimit));
        EXPECT_TRUE(conn.HasError()) << "the caller can say why nothing was written";
        long code = 0;
        BSTR description = nullptr;
        conn.GetLastError(&code, &description);
        SysFreeString(description);
        // The kept code must still be recognizable as a lock conflict, so a caller can tell "in
        // use" from other failures.
        EXPECT_TRUE(daoerr::isLockConflict(code)) << code;

        // Reading works while the other user holds the write lock. The seek makes the row current
        // again for the edit and the delete.
        ASSERT_TRUE(conn.Seek1(COleVariant(key), row));
        EXPECT_FALSE(conn.EditCurrentRecord(list({L"sName", L"changed"}), row));
        EXPECT_FALSE(conn.DeleteCurrentRecord());
        // Add, edit and delete each use up the full limit; the count does not carry over from one
        // operation to the next.
        EXPECT_EQ(g_pauses.size(), static_cast<size_t>(3 * kLockRetryLimit));
    }
    ASSERT_TRUE(conn.Seek1(COleVariant(key), row));
    EXPECT_EQ(textOf(row, L"sName"), L"a");
    EXPECT_EQ(countRows(L"tblItem"), 1);
}

TEST_F(ConnectionTest, ADeleteWaitsForAnotherUsersLockToGo) {
    makeProject();
    const long key = addItem(L"a", 1);
    COleVariant row;
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    ASSERT_TRUE(conn.Seek1(COleVariant(key), row));
    // On the heap and shared with the thread, which ends the lock while the main thread is busy in
    // the delete.
    auto other = std::make_unique<WriteLockHolder>(path);
    std::thread release([&] {
        // Long enough for the delete to meet the lock. The row was made current beforehand, so
        // only the write itself has to wait.
        Sleep(150);
        other->release();
    });
    const long before = CDBConnection::LockConflictRetries();
    EXPECT_TRUE(conn.DeleteCurrentRecord()); // real pauses: the loop outlasts the lock
    // Joined before the checks and before other goes out of scope, since the thread uses it by
    // reference.
    release.join();
    // The pauses are real here, so the number of retries varies; it is only certain that there was
    // at least one.
    EXPECT_GT(CDBConnection::LockConflictRetries(), before);
    EXPECT_EQ(countRows(L"tblItem"), 0);
}

TEST_F(ConnectionTest, AFailedWriteKeepsItsErrorAndLosesNothingSaved) {
    makeProject();
    const long key = addItem(L"saved", 1);
    daofaults::Scope faults;
    COleVariant row;
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    ASSERT_TRUE(conn.Seek1(COleVariant(key), row));
    const long before = CDBConnection::LockConflictRetries();

    // An I/O error at the commit, the last moment at which the edit can fail. It is no lock
    // conflict, so it must be reported at once.
    daofaults::inject(daofaults::Point::Commit, SQLITE_IOERR);
    EXPECT_FALSE(conn.EditCurrentRecord(list({L"sName", L"lost?"}), row));
    long code = 0;
    BSTR description = nullptr;
    conn.GetLastError(&code, &description);
    SysFreeString(description);
    EXPECT_EQ(code, 3043);
    // The second kind of failure, a full disk, strikes while the new row is being written.
    daofaults::inject(daofaults::Point::Write, SQLITE_FULL);
    EXPECT_FALSE(conn.AddRecord(list({L"sName", L"new"}), 0, row));
    EXPECT_TRUE(conn.HasError());
    EXPECT_EQ(CDBConnection::LockConflictRetries(), before) << "only lock conflicts are retried";

    // Closing and opening again makes the checks read from the file and not from rows the
    // connection still holds.
    conn.Close();
    ASSERT_EQ(conn.OpenDatabase(path.c_str(), 0, 0), CString(path.c_str()));
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    ASSERT_TRUE(conn.MoveFirst(row));
    EXPECT_EQ(textOf(row, L"sName"), L"saved");
    EXPECT_EQ(countRows(L"tblItem"), 1);
}
