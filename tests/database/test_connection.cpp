// The connection itself: how files open, the table cache, the kept error, and the answers
// of a connection that has no database.
#include "test_connectionFixture.h"

#include "dao/daofaults.h"

#include <sqlite3.h>

#include <fstream>
#include <unistd.h>

using namespace conntest;

namespace {

// Runs CDBConnection against real database files in a folder of the test's own. Most tests start
// with makeProject, which leaves conn open on a new database, then close it, damage or lock the
// file, or open tables, and compare return values, the HasError flag and the code kept for
// GetLastError. Where file permissions do not stop the user running the tests, an injected engine
// fault takes their place. One test skips makeProject to pin down what a connection without a
// database answers.
void writeFile(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(narrow(path), std::ios::binary);
    out << bytes;
}

} // namespace

TEST_F(ConnectionTest, DamagedAndForeignFilesAskForRepair) {
    makeProject();
    for (int i = 0; i < 60; ++i) {
        addItem((L"item" + std::to_wstring(i)).c_str(), i);
    }
    // Closed before its file is overwritten; the loop below uses the same conn to open both
    // damaged files.
    conn.Close();
    {
        std::fstream f(narrow(path), std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites bytes 4096 to 16383 (three blocks of 4096) and leaves the first 4096 alone.
        // The file therefore still starts with a valid SQLite header, and the damage shows only
        // when the open looks further in.
        f.seekp(4096);
        f << std::string(4096 * 3, '\x5a');
    }
    writeFile(file("foreign_qv_hvac.qv"), "Standard Jet DB\nnot a database of this kind.......");

    for (const std::wstring& damaged : {path, file("foreign_qv_hvac.qv")}) {
        SCOPED_TRACE(narrow(damaged));
        EXPECT_EQ(conn.OpenDatabase(damaged.c_str(), 0, 0), CString(L"*REPAIR*"));
        EXPECT_FALSE(conn.IsConnected());
        EXPECT_TRUE(conn.HasError());
        long code = 0;
        BSTR description = nullptr;
        // The return value is only the call's status. The error itself comes back through the two
        // pointers, and the description is a BSTR that the caller frees.
        EXPECT_EQ(conn.GetLastError(&code, &description), 0);
        EXPECT_EQ(code, 3343);
        EXPECT_GT(SysStringLen(description), 0u);
        SysFreeString(description);
        // the row operations after it find nothing open
        COleVariant row;
        // OpenTable answers true although no table was opened, so its result does not prove that
        // there is a current table; the failed move after it does.
        EXPECT_TRUE(conn.OpenTable(L"tblItem", L""));
        EXPECT_FALSE(conn.MoveFirst(row));
    }
}

TEST_F(ConnectionTest, AFileThatCannotBeWrittenOpensReadOnly) {
    makeProject();
    addItem(L"kept", 1);
    conn.Close();
    // Replaces all permission bits, so the owner can read but not write. TearDown adds the owner's
    // rights again.
    std::filesystem::permissions(narrow(path), std::filesystem::perms::owner_read);
    daofaults::Scope faults;
    if (access(narrow(path).c_str(), W_OK) == 0) {
        // a user whom the mode does not stop: the engine refuses the first open instead
        daofaults::inject(daofaults::Point::Open, SQLITE_PERM);
    }

    EXPECT_EQ(conn.OpenDatabase(path.c_str(), 0, 0), CString(path.c_str()));
    EXPECT_TRUE(conn.IsConnected());
    EXPECT_FALSE(conn.HasError());
    EXPECT_TRUE(conn.IsReadOnly());
    EXPECT_EQ(conn.CanUpdate(), VARIANT_FALSE);

    COleVariant row;
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    ASSERT_TRUE(conn.MoveFirst(row));
    EXPECT_EQ(textOf(row, L"sName"), L"kept");
    // Changes on a read-only connection answer false and leave the error flag down. A caller has
    // to check the answer or IsReadOnly, because HasError says nothing here.
    EXPECT_FALSE(conn.AddRecord(list({L"sName", L"new"}), 0, row));
    EXPECT_FALSE(conn.EditCurrentRecord(list({L"sName", L"changed"}), row));
    EXPECT_FALSE(conn.DeleteCurrentRecord());
    long affected = -1;
    EXPECT_FALSE(conn.ExecuteSQLCount(L"DELETE FROM tblItem", affected));
    EXPECT_FALSE(conn.HasError());
    EXPECT_EQ(countRows(L"tblItem"), 1);
}

TEST_F(ConnectionTest, AnUnreadableFileAnswersTheOpenFailure) {
    makeProject();
    conn.Close();
    std::filesystem::permissions(narrow(path), std::filesystem::perms::none);
    daofaults::Scope faults;
    if (access(narrow(path).c_str(), R_OK) == 0) {
        // Two refusals, not one: the first fails the normal open, the second the read-only open
        // that rescued the test above. That leaves the empty string as the answer.
        daofaults::inject(daofaults::Point::Open, SQLITE_PERM, 2);
    }
    EXPECT_EQ(conn.OpenDatabase(path.c_str(), 0, 0), CString());
    EXPECT_FALSE(conn.IsConnected());
    EXPECT_TRUE(conn.HasError());
    long code = 0;
    BSTR description = nullptr;
    conn.GetLastError(&code, &description);
    SysFreeString(description);
    EXPECT_EQ(code, 3051);
}

TEST_F(ConnectionTest, AFileHeldExclusivelyFailsBothAttempts) {
    makeProject();
    conn.Close();
    CDBConnection holder;
    // The holder stays open through the checks below and keeps the file in exclusive use until its
    // Close.
    ASSERT_EQ(holder.OpenDatabase(path.c_str(), VARIANT_TRUE, 0), CString(path.c_str()));

    EXPECT_EQ(conn.OpenDatabase(path.c_str(), 0, 0), CString());
    EXPECT_TRUE(conn.HasError());
    EXPECT_FALSE(conn.IsConnected());

    VARIANT_BOOL locked = 0;
    // A file in use is an expected outcome for TryOpenDatabase: it answers true, sets locked and
    // raises no error, though nothing is connected. OpenDatabase reports the same situation as a
    // failure. Callers must read locked before they rely on the connection.
    EXPECT_TRUE(conn.TryOpenDatabase(path.c_str(), locked));
    EXPECT_EQ(locked, VARIANT_TRUE);
    EXPECT_FALSE(conn.HasError());
    EXPECT_FALSE(conn.IsConnected());

    holder.Close();
    EXPECT_TRUE(conn.TryOpenDatabase(path.c_str(), locked));
    EXPECT_EQ(locked, VARIANT_FALSE);
    EXPECT_TRUE(conn.IsConnected());

    // A file that is not there is a real failure: false with the error raised, unlike a locked
    // one.
    EXPECT_FALSE(conn.TryOpenDatabase(file("missing.qv").c_str(), locked));
    EXPECT_TRUE(conn.HasError());
}

TEST_F(ConnectionTest, TheTableCacheSwapsAFoundTableWithTheHead) {
    makeProject();
    ASSERT_TRUE(
        conn.CreateTable(L"tblB", list({L"*RTLB*", L"x", L"LONG", empty(), empty(), L"*RTLE*"})));
    ASSERT_TRUE(
        conn.CreateTable(L"tblC", list({L"*RTLB*", L"y", L"LONG", empty(), empty(), L"*RTLE*"})));
    EXPECT_FALSE(conn.HasOpenTables());
    for (const wchar_t* t : {L"tblItem", L"tblB", L"tblC"}) {
        ASSERT_TRUE(conn.OpenTable(t, L""));
    }
    // C, B, A; A again swaps with the head: A, B, C
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L""));
    EXPECT_EQ(conn.GetCurrentTableName(), L"tblItem");
    // a name in another case is the same table, not a second recordset
    ASSERT_TRUE(conn.OpenTable(L"TBLITEM", L""));
    std::vector<CString> order;
    // Closing the current table makes the next one in the cache current, so emptying the cache
    // this way lists its order.
    while (conn.HasOpenTables()) {
        order.push_back(conn.GetCurrentTableName());
        ASSERT_TRUE(conn.CloseCurrentTable());
    }
    // Pulling tblItem to the front would give tblItem, tblC, tblB; swapping it with the head gives
    // tblItem, tblB, tblC. Three names instead of four also show that TBLITEM reused the entry.
    EXPECT_EQ(order, (std::vector<CString>{L"tblItem", L"tblB", L"tblC"}));
    EXPECT_FALSE(conn.CloseCurrentTable());

    ASSERT_TRUE(conn.OpenTable(L"tblItem", L""));
    ASSERT_TRUE(conn.OpenTable(L"tblB", L""));
    ASSERT_TRUE(conn.OpenTable(L"tblC", L""));
    conn.CloseTable(L"tblB"); // not the current one: only it goes
    conn.CloseTable(L"tblNotOpen");
    EXPECT_EQ(conn.GetCurrentTableName(), L"tblC");
    ASSERT_TRUE(conn.CloseCurrentTable());
    EXPECT_EQ(conn.GetCurrentTableName(), L"tblItem");
    ASSERT_TRUE(conn.CloseCurrentTable());
    EXPECT_FALSE(conn.HasOpenTables());
}

TEST_F(ConnectionTest, OpenTableSetsTheIndexOnlyWhenNamed) {
    makeProject();
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"sName"));
    EXPECT_EQ(conn.GetCurrentIndex(), L"sName");
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L""));
    // An empty index name keeps the index chosen earlier. Code that depends on a row order has to
    // name its index on each open.
    EXPECT_EQ(conn.GetCurrentIndex(), L"sName");
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    EXPECT_EQ(conn.GetCurrentIndex(), L"ixItem");

    EXPECT_FALSE(conn.OpenTable(L"tblItem", L"noSuchIndex"));
    EXPECT_TRUE(conn.HasError());
    EXPECT_EQ(conn.GetCurrentTableName(), L"tblItem") << "the table stays current";

    EXPECT_FALSE(conn.OpenTable(L"tblMissing", L""));
    EXPECT_TRUE(conn.HasError());
    EXPECT_EQ(conn.GetCurrentTableName(), L"tblItem") << "nothing was added";
}

TEST_F(ConnectionTest, TheKeptErrorOutlivesTheFlag) {
    makeProject();
    EXPECT_FALSE(conn.OpenTable(L"tblMissing", L""));
    EXPECT_TRUE(conn.HasError());
    EXPECT_TRUE(conn.OpenTable(L"tblItem", L""));
    EXPECT_FALSE(conn.HasError());

    long code = 0;
    BSTR description = nullptr;
    // The successful open lowered the flag but left code and description in place. GetLastError
    // therefore tells what failed last, not whether the latest call failed.
    conn.GetLastError(&code, &description);
    EXPECT_EQ(code, 3078);
    // Find answers -1 when the text does not occur, so this checks that the description names the
    // table.
    EXPECT_NE(CString(description).Find(L"tblMissing"), -1);
    SysFreeString(description);
}

TEST_F(ConnectionTest, ReopeningDropsTheTablesOfTheOldDatabase) {
    makeProject();
    addItem(L"first", 1);
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    // Opens again without a Close in between. The cached table belongs to the previous opening and
    // must go with it.
    ASSERT_EQ(conn.OpenDatabase(path.c_str(), 0, 0), CString(path.c_str()));
    EXPECT_FALSE(conn.HasOpenTables());
    COleVariant row;
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    ASSERT_TRUE(conn.MoveFirst(row));
    EXPECT_EQ(textOf(row, L"sName"), L"first");
    EXPECT_EQ(conn.GetDatabaseName(), CString(path.c_str()));
}

TEST_F(ConnectionTest, WithoutADatabaseEveryOperationAnswersWithoutWork) {
    COleVariant out;
    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so the check for VARIANT_FALSE further down
    // proves that the flag was written.
    VARIANT_BOOL flag = 7;
    long n = 7;
    EXPECT_TRUE(conn.Close()) << "a connection that never opened";
    EXPECT_FALSE(conn.IsConnected());
    EXPECT_FALSE(conn.IsOpen());
    EXPECT_TRUE(conn.IsValid());
    EXPECT_TRUE(conn.IsReadOnly());
    EXPECT_EQ(conn.CanUpdate(), VARIANT_FALSE);
    EXPECT_EQ(conn.GetDatabaseName(), L"");
    EXPECT_EQ(conn.GetCurrentTableName(), L"");
    EXPECT_EQ(conn.GetCurrentIndex(), L"");
    EXPECT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    EXPECT_FALSE(conn.HasOpenTables());
    EXPECT_FALSE(conn.MoveFirst(out));
    EXPECT_FALSE(conn.Move(1, out));
    EXPECT_FALSE(conn.Seek1(COleVariant(1L), out));
    EXPECT_FALSE(conn.GetCurrentRecord(out));
    EXPECT_FALSE(conn.AddRecord(list({L"sName", L"x"}), 0, out));
    EXPECT_FALSE(conn.DeleteCurrentRecord());
    EXPECT_EQ(out.vt, VT_EMPTY) << "no out row is written";
    // a walk that tests for the end stops at once
    EXPECT_TRUE(conn.IsEOF());
    EXPECT_TRUE(conn.IsBOF());
    EXPECT_FALSE(conn.SelectSQL(L"SELECT 1", out));
    EXPECT_FALSE(conn.TableExists(L"tblItem", flag));
    EXPECT_FALSE(conn.GetTableNames(out));
    // Statements, table changes and saved queries answer true here although there is no database
    // to work on. Code that needs their effect has to ask IsConnected first.
    EXPECT_TRUE(conn.ExecuteSQL(L"DELETE FROM tblItem"));
    EXPECT_TRUE(conn.ExecuteSQLCount(L"DELETE FROM tblItem", n));
    EXPECT_TRUE(conn.CreateTable(L"t", list({L"*RTLE*"})));
    EXPECT_TRUE(conn.DeleteTable(L"t", VARIANT_TRUE));
    EXPECT_TRUE(conn.RelationExists(L"r", flag));
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_TRUE(conn.SaveQuery(L"q", L"SELECT 1"));
    EXPECT_TRUE(conn.RunSavedQuery(L"q", list({}), out));
    EXPECT_FALSE(conn.HasError());
    EXPECT_TRUE(conn.AlwaysTrue());
}

TEST_F(ConnectionTest, TheAutomationFormsHandBackTheDirectAnswers) {
    makeProject();
    addItem(L"one", 1.5);
    VARIANT_BOOL result = 5;
    // These forms return a status and put the direct answer into the last argument. Status 0 only
    // means that the call ran; the answer may still be false.
    EXPECT_EQ(conn.IsConnected(&result), 0);
    EXPECT_EQ(result, VARIANT_TRUE);

    BSTR table = SysAllocString(L"tblItem");
    BSTR index = SysAllocString(L"ixItem");
    EXPECT_EQ(conn.OpenTable(table, index, &result), 0);
    EXPECT_EQ(result, VARIANT_TRUE);
    BSTR name = nullptr;
    EXPECT_EQ(conn.GetCurrentTableName(&name), 0);
    EXPECT_EQ(CString(name), L"tblItem");
    SysFreeString(name);

    VARIANT row;
    VariantInit(&row);
    // The returned row belongs to the caller, who clears it before the variable is used for the
    // next one.
    EXPECT_EQ(conn.Seek1(COleVariant(1L), &row, &result), 0);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(textOf(row, L"sName"), L"one");
    VariantClear(&row);

    COleVariant values = list({L"sName", L"two"});
    EXPECT_EQ(conn.AddRecord(values, 0, &row, &result), 0);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(textOf(row, L"sName"), L"two");
    VariantClear(&row);
    // Values that are no array give status 0 with a false result: a refused add, not a DAO error.
    EXPECT_EQ(conn.AddRecord(COleVariant(L"not an array"), 0, &row, &result), 0);
    EXPECT_EQ(result, VARIANT_FALSE);

    short fields = 0;
    VARIANT_BOOL ok = 0;
    EXPECT_EQ(conn.GetFieldCount(&fields, &ok), 0);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(fields, 6);
    // Fields are counted from 0, so 1 is sName, the second field of tblItem.
    EXPECT_EQ(conn.GetFieldName(1, &name, &ok), 0);
    EXPECT_EQ(CString(name), L"sName");
    SysFreeString(name);
    EXPECT_EQ(conn.GetFieldValueAt(1, &row, &ok), 0);
    // The value comes from the row just added, which AddRecord made the current one.
    EXPECT_EQ(rowArray::text(row), L"two");
    VariantClear(&row);
    ok = 5;
    EXPECT_EQ(conn.GetFieldName(99, &name, &ok), 1) << "a DAO error answers status 1";
    EXPECT_EQ(ok, 5) << "and leaves ok unwritten";
    EXPECT_TRUE(conn.HasError());

    EXPECT_EQ(conn.CloseTable(table), 0);
    EXPECT_FALSE(conn.HasOpenTables());
    // With no table open the status is still 0 and only ok turns false, unlike the bad field
    // number above, which answers status 1.
    EXPECT_EQ(conn.GetFieldCount(&fields, &ok), 0);
    EXPECT_EQ(ok, VARIANT_FALSE);
    SysFreeString(table);
    SysFreeString(index);

    EXPECT_EQ(conn.AlwaysTrue(&result), 0);
    // The answer is 1 and not VARIANT_TRUE, which is -1, so it has to be tested against zero.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(conn.Close(&result), 0);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_FALSE(conn.IsConnected());
}
