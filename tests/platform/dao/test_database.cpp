// Files as Jet meets them: damaged, foreign, read-only, locked by another user, failing
// disks; SQL the module and its dialogs run; saved queries, relations and compaction.
#include "daofixture.h"

#include "dao/daoerrors.h"
#include "dao/daofaults.h"

#include <fstream>
#include <sqlite3.h>

using daotest::DaoTest;
using daotest::jetCode;
using daotest::text;

namespace {

// Each wide character of the path is cut to one byte, so the path must be plain ASCII. Opening the
// stream replaces an existing file, and an empty string still leaves a file of zero bytes behind.
void writeFile(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(std::string(path.begin(), path.end()), std::ios::binary);
    out << bytes;
}

// Exact for ASCII only, since each wide character keeps just its low byte. The paths made here
// meet that condition.
std::string narrow(const std::wstring& s) {
    return std::string(s.begin(), s.end());
}

// Foreign text, an empty file and a damaged database must all give the same error code, and a
// failed open must leave the object closed and ready for another try.
TEST_F(DaoTest, DamagedForeignAndMissingFiles) {
    writeFile(file("foreign.qv"), "Standard Jet DB\nthis is no SQLite database at all........");
    CDaoDatabase foreign;
    EXPECT_EQ(jetCode([&] { foreign.Open(file("foreign.qv").c_str()); }),
              daoerr::kUnrecognizedFormat);
    EXPECT_FALSE(foreign.IsOpen());

    // SQLite itself accepts a file of zero bytes as a new, empty database, so this refusal has to
    // come from the layer above it.
    writeFile(file("empty.qv"), "");
    EXPECT_EQ(jetCode([&] { foreign.Open(file("empty.qv").c_str()); }),
              daoerr::kUnrecognizedFormat);

    makeProject();
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblGlobal");
    for (int i = 0; i < 40; ++i) {
        addGlobal(rs, (L"key" + std::to_wstring(i)).c_str(), true, i);
    }
    // The database is closed before its bytes are changed, so the later open reads them afresh
    // from disk instead of from a live connection.
    db.Close();
    {
        // overwrite the pages after the first with garbage
        std::fstream f(narrow(path), std::ios::in | std::ios::out | std::ios::binary);
        // Bytes 8192 to 16383 are overwritten. The SQLite header at the start of the file stays
        // intact, so this damage can't be noticed from the header alone. Opening with both in and
        // out keeps the rest of the file.
        f.seekp(4096 * 2);
        f << std::string(4096 * 2, '\x5a');
    }
    EXPECT_EQ(jetCode([&] { db.Open(path.c_str()); }), daoerr::kUnrecognizedFormat);
    EXPECT_FALSE(db.IsOpen());

    // A missing file in an existing folder and a missing folder are told apart by their codes.
    EXPECT_EQ(jetCode([&] { db.Open(file("nothere.qv").c_str()); }), daoerr::kFileNotFound);
    EXPECT_EQ(jetCode([&] { db.Open(file("nofolder/x.qv").c_str()); }), daoerr::kInvalidPath);
    // The text file written at the start of the test is still there. Create refuses any existing
    // file, even one that is no database, and so doesn't overwrite it.
    EXPECT_EQ(jetCode([&] { db.Create(file("foreign.qv").c_str()); }), daoerr::kDatabaseExists);
}

TEST_F(DaoTest, AFileThatMayNotBeWrittenOpensReadOnly) {
    makeProject();
    db.Close();
    std::filesystem::permissions(narrow(path), std::filesystem::perms::owner_read);
    // The mode bits don't bind a superuser, for whom access still reports the file as writable.
    // The plain open is therefore expected to fail only where writing is really denied.
    if (access(narrow(path).c_str(), W_OK) != 0) { // a user whose rights the mode limits
        EXPECT_EQ(jetCode([&] { db.Open(path.c_str()); }), daoerr::kCannotOpen);
    }
    // The second argument asks for exclusive use and the third for reading only. Where the plain
    // open was tried and failed, this also shows that the same object can be opened afterwards.
    db.Open(path.c_str(), FALSE, TRUE);
    EXPECT_FALSE(db.CanUpdate());
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblGlobal");
    EXPECT_FALSE(rs.CanUpdate());
    // Writing through a recordset and writing through SQL must both end in the same code.
    EXPECT_EQ(jetCode([&] { rs.AddNew(); }), daoerr::kReadOnly);
    EXPECT_EQ(jetCode([&] { db.Execute(L"delete from tblGlobal"); }), daoerr::kReadOnly);
}

// A second connection that holds the file's write lock, as another user's save does.
class WriteLockHolder {
public:
    // BEGIN IMMEDIATE takes the write lock at once instead of at the first write, so the conflict
    // exists as soon as the constructor returns. The transaction changes nothing in the file.
    explicit WriteLockHolder(const std::wstring& path) {
        sqlite3_open(narrow(path).c_str(), &m_db);
        sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    // Gives the lock back even when a test leaves early, before its own call to release.
    ~WriteLockHolder() { release(); }
    // May be called more than once: the first call clears the pointer, so the destructor finds
    // nothing to do after an explicit release.
    void release() {
        if (m_db) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }

private:
    // Null once the lock has been given back, which is what release tests.
    sqlite3* m_db = nullptr;
};

// Adding, editing, deleting and running SQL are each tried while a second connection holds the
// write lock. Each must report a lock conflict, and reading must go on undisturbed.
TEST_F(DaoTest, AnotherUsersLockSurfacesAtOnceAsALockConflict) {
    makeProject();
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblGlobal");
    // Edit and Delete need a current record, so one row is written and made current before the
    // lock is taken.
    addGlobal(rs, L"a", false, 0);
    rs.MoveFirst();

    WriteLockHolder other(path);
    // reading goes on while the other user writes
    EXPECT_EQ(text(rs.GetFieldValue(L"sKey")), L"a");
    rs.MoveFirst();

    long addCode = jetCode([&] { addGlobal(rs, L"b", false, 0); });
    // Only membership in the group of lock errors is required, not one exact code; the code is
    // printed if the check fails.
    EXPECT_TRUE(daoerr::isLockConflict(addCode)) << addCode;
    // Drops whatever the failed add left pending, so that Edit starts from the current record.
    rs.CancelUpdate();
    // The conflict must come from Edit itself, before a field is set, and not wait until Update.
    long editCode = jetCode([&] { rs.Edit(); });
    EXPECT_TRUE(daoerr::isLockConflict(editCode)) << editCode;
    long deleteCode = jetCode([&] { rs.Delete(); });
    EXPECT_TRUE(daoerr::isLockConflict(deleteCode)) << deleteCode;
    long executeCode = jetCode([&] { db.Execute(L"update tblGlobal set dNumber = 1"); });
    EXPECT_TRUE(daoerr::isLockConflict(executeCode)) << executeCode;

    other.release();
    addGlobal(rs, L"b", false, 0); // the retry after the lock is gone succeeds
    // The first row and the retried one make two. A third would mean that the refused add had been
    // written after all.
    EXPECT_EQ(rs.GetRecordCount(), 2);
}

// Each fault is armed just before the call that should meet it and is used up there, so the next
// call runs normally. This order lets one test walk through writing, committing, reading and
// opening.
TEST_F(DaoTest, InjectedFaultsSurfaceAsJetCodesAndWriteNothing) {
    makeProject();
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblGlobal");
    daofaults::Scope faults;

    daofaults::inject(daofaults::Point::Write, SQLITE_IOERR);
    EXPECT_EQ(jetCode([&] { addGlobal(rs, L"a", false, 0); }), daoerr::kDiskOrNetworkError);
    rs.CancelUpdate();

    // This failure comes at the commit and not at the write, so the row has to be taken back by a
    // rollback; the count of 0 below checks that.
    daofaults::inject(daofaults::Point::Commit, SQLITE_BUSY);
    long commitCode = jetCode([&] { addGlobal(rs, L"a", false, 0); });
    EXPECT_TRUE(daoerr::isLockConflict(commitCode)) << commitCode;
    rs.CancelUpdate();
    EXPECT_EQ(rs.GetRecordCount(), 0) << "a failed commit is rolled back";

    addGlobal(rs, L"a", false, 0);
    daofaults::inject(daofaults::Point::Read, SQLITE_BUSY);
    long readCode = jetCode([&] { rs.MoveFirst(); });
    EXPECT_TRUE(daoerr::isLockConflict(readCode)) << readCode;
    // In SQLite, BUSY means a conflict with another connection, while LOCKED means one within the
    // same connection or a shared cache. They therefore map to different codes.
    daofaults::inject(daofaults::Point::Read, SQLITE_LOCKED);
    EXPECT_EQ(jetCode([&] { rs.MoveFirst(); }), daoerr::kLockedBySession);

    db.Close();
    daofaults::inject(daofaults::Point::Open, SQLITE_IOERR);
    EXPECT_EQ(jetCode([&] { db.Open(path.c_str()); }), daoerr::kDiskOrNetworkError);
    // Five faults were armed: one write, one commit, two reads and one open. None may be left
    // over, or some call above would have failed for another reason than the one intended.
    EXPECT_EQ(daofaults::pending(), 0);
    db.Open(path.c_str());
    CDaoRecordset again(&db);
    again.Open(dbOpenTable, L"tblGlobal");
    // The one row is from the only add that ran without a fault, and it outlived both the failures
    // and the reopening.
    EXPECT_EQ(again.GetRecordCount(), 1);
}

TEST_F(DaoTest, ExclusiveOpenKeepsOthersOut) {
    makeProject();
    db.Close();
    // TRUE asks for exclusive use, FALSE for an ordinary writable open.
    db.Open(path.c_str(), TRUE, FALSE);
    CDaoDatabase other;
    EXPECT_EQ(jetCode([&] { other.Open(path.c_str()); }), daoerr::kCannotOpen);
    // Even a read-only open must be turned away. Its exact code is left free, so the test only
    // asks for something other than 0, which stands for no error.
    EXPECT_NE(jetCode([&] { other.Open(path.c_str(), FALSE, TRUE); }), 0);
    // The exclusive hold ends with Close, after which the object that was refused twice opens
    // normally.
    db.Close();
    other.Open(path.c_str());
    EXPECT_TRUE(other.IsOpen());
}

TEST_F(DaoTest, TheDialogsStatementsRunAgainstRealTables) {
    db.Create(path.c_str());
    // The default of No on bDoCalculation matters below: month 3 is inserted without a value and
    // must then be left out by the query for calculated months.
    makeTable(L"tblMonth",
              {{L"ixMonth", dbLong, 4, dbAutoIncrField, true, false, L""},
               {L"iMonth", dbLong, 4, 0, true, false, L""},
               {L"bDoCalculation", dbBoolean, 1, 0, false, false, L"No"}},
              {});
    makeTable(L"tblDiffS",
              {{L"ixDiffS", dbLong, 4, dbAutoIncrField, true, false, L""},
               {L"ixDwgDiff", dbLong, 4, 0, false, false, L"0"},
               {L"AIRFLOW", dbText, 10, 0, false, true, L""}},
              {});
    makeTable(L"tblDiffL",
              {{L"ixDiffL", dbLong, 4, dbAutoIncrField, true, false, L""},
               {L"ixDiffS", dbLong, 4, 0, false, false, L""},
               {L"AIRFLOW", dbText, 10, 0, false, true, L""},
               {L"DRAWING", dbText, 50, 0, false, true, L""},
               {L"bDeleted", dbBoolean, 1, 0, false, false, L"0"}},
              {});
    // True and Yes are two spellings of the same stored value, -1. Month 7 goes in before month 1,
    // so only the query's ordering can bring them back as 1, 7.
    db.Execute(L"insert into tblMonth (iMonth, bDoCalculation) values (7, True)");
    db.Execute(L"insert into tblMonth (iMonth, bDoCalculation) values (1, Yes)");
    db.Execute(L"insert into tblMonth (iMonth) values (3)");
    db.Execute(L"insert into tblDiffS (ixDwgDiff, AIRFLOW) values (3, \"sa\")");
    // The 1 is the counter value of the single tblDiffS row inserted just before, so this order of
    // inserts is needed for the join to find a match.
    db.Execute(L"insert into tblDiffL (ixDiffS, AIRFLOW, DRAWING) values (1, \"SA\", \"M-1\")");
    db.Execute(L"insert into tblDiffL (ixDiffS, AIRFLOW, DRAWING, bDeleted) values (1, "
               L"\"ra\", \"M-2\", -1)");

    CDaoQueryDef temp(&db);
    // An empty name makes the query temporary. It can feed a recordset but stays out of the saved
    // queries, as the count of 0 below shows.
    temp.Create(L"", L"select iMonth from tblMonth where bDoCalculation = -1 order by iMonth");
    CDaoRecordset months(&db);
    months.Open(&temp, dbOpenSnapshot);
    std::vector<long> seen;
    for (; !months.IsEOF(); months.MoveNext()) {
        COleVariant v = months.GetFieldValue(0);
        // A Long field must arrive as a 32-bit variant, although SQLite keeps integers in up to 64
        // bits; reading lVal depends on it.
        EXPECT_EQ(v.vt, VT_I4);
        seen.push_back(v.lVal);
    }
    EXPECT_EQ(seen, (std::vector<long>{1, 7}));
    EXPECT_EQ(db.GetQueryDefCount(), 0) << "a temporary query is never saved";

    CDaoRecordset join(&db);
    // Of the two tblDiffL rows, the one marked deleted drops out. ixDiffS and AIRFLOW occur in
    // both tables, so their names carry the table as a prefix, while DRAWING occurs once and keeps
    // its plain name.
    join.Open(dbOpenSnapshot, L"Select * from tblDiffL, tblDiffS  where tblDiffL.ixDiffS = "
                              L"tblDiffS.ixDiffS and tblDiffL.bDeleted = 0");
    ASSERT_EQ(join.GetRecordCount(), 1);
    CDaoFieldInfo info;
    join.GetFieldInfo(1, info);
    EXPECT_EQ(info.m_strName, L"tblDiffL.ixDiffS");
    EXPECT_EQ(text(join.GetFieldValue(L"DRAWING")), L"M-1");
    // The case tells the tables apart: tblDiffS holds "sa" and tblDiffL holds "SA", so a mix-up of
    // the two columns would show here.
    EXPECT_EQ(text(join.GetFieldValue(L"tblDiffS.AIRFLOW")), L"sa");
    EXPECT_EQ(join.GetFieldValue(L"bDeleted").vt, VT_BOOL);

    CDaoRecordset duct(&db);
    duct.Open(dbOpenSnapshot, L"Select * from tblDiffL where AIRFLOW= \"sa\" and bDeleted = 0");
    EXPECT_EQ(duct.GetRecordCount(), 1) << "text compares without regard to case";

    db.Execute(L"update tblDiffS set ixDwgDiff = 7 where ixDwgDiff = 3", dbFailOnError);
    EXPECT_EQ(db.GetRecordsAffected(), 1);
    // A SELECT returns rows and changes nothing, so Execute refuses it; it has to be opened as a
    // recordset.
    EXPECT_EQ(jetCode([&] { db.Execute(L"select * from tblDiffS"); }),
              daoerr::kCannotExecuteSelect);
    EXPECT_EQ(jetCode([&] { db.Execute(L"delete from tblNothing"); }), daoerr::kNoSuchTable);
    // Jet takes an unknown name for a parameter. As no value was given for it, the error speaks of
    // too few parameters and not of a missing column.
    EXPECT_EQ(jetCode([&] { db.Execute(L"update tblDiffS set nosuch = 1"); }),
              daoerr::kTooFewParameters);
    EXPECT_EQ(jetCode([&] { db.Execute(L"update tblDiffS set AIRFLOW = 1 xor 2"); }),
              daoerr::kSyntaxInExpression);
}

TEST_F(DaoTest, DynasetsOverOneTableCanBeEdited) {
    makeProject();
    db.Execute(L"insert into tblGlobal (sKey, bNumeric) values (\"a\", 0)");
    CDaoRecordset rs(&db);
    // The stored key is "a", and the condition finds it by "A" because text compares without case.
    // A dynaset over one table can trace its row back to that table, which is what makes it
    // updatable.
    rs.Open(dbOpenDynaset, L"select * from tblGlobal where sKey = \"A\"");
    ASSERT_TRUE(rs.CanUpdate());
    rs.Edit();
    rs.SetFieldValue(L"sText", COleVariant(L"note"));
    rs.Update();
    // A separate recordset reads the row again, so the value comes from the database and not from
    // the fields just set. A snapshot serves for reading only, hence the refusals below.
    CDaoRecordset check(&db);
    check.Open(dbOpenSnapshot, L"select sText from tblGlobal");
    EXPECT_EQ(text(check.GetFieldValue(0)), L"note");
    EXPECT_FALSE(check.CanUpdate());
    EXPECT_EQ(jetCode([&] { check.Edit(); }), daoerr::kReadOnly);
}

TEST_F(DaoTest, SavedQueriesWithParametersAndAsTables) {
    makeProject();
    db.Execute(L"insert into tblGlobal (sKey, bNumeric, dNumber) values (\"units\", -1, 2)");
    db.Execute(L"insert into tblGlobal (sKey, bNumeric, dNumber) values (\"scale\", -1, 48)");
    CDaoQueryDef q(&db);
    // Create only prepares the query; Append is what saves it under its name.
    q.Create(L"qryByKey", L"PARAMETERS pKey Text; select dNumber from tblGlobal where sKey = pKey");
    q.Append();
    q.Close();
    EXPECT_EQ(db.GetQueryDefCount(), 1);

    CDaoQueryDef saved(&db);
    // The name is looked up without regard to case, but GetName returns the spelling it was saved
    // with.
    saved.Open(L"QRYBYKEY");
    EXPECT_EQ(saved.GetName(), L"qryByKey");
    EXPECT_EQ(saved.GetParameterCount(), 1);
    CDaoRecordset rs(&db);
    // A parameter without a value stops the open. The recordset stays closed, so the same object
    // can be opened once the value is set.
    EXPECT_EQ(jetCode([&] { rs.Open(&saved, dbOpenSnapshot); }), daoerr::kTooFewParameters);
    saved.SetParamValue(L"pKey", COleVariant(L"SCALE"));
    rs.Open(&saved, dbOpenSnapshot);
    // "SCALE" matches the stored "scale", so the result is 48; the other row would give 2.
    EXPECT_EQ(rs.GetFieldValue(0).dblVal, 48.0);
    rs.Close();

    // Changing the SQL of a saved query takes effect in the database at once, without another
    // Append: a second object opened by name sees the new text.
    saved.SetSQL(L"select sKey from tblGlobal where bNumeric = True");
    CDaoQueryDef reopened(&db);
    reopened.Open(L"qryByKey");
    EXPECT_EQ(reopened.GetSQL(), L"select sKey from tblGlobal where bNumeric = True");
    rs.Open(dbOpenSnapshot, L"select count(*) from qryByKey");
    EXPECT_EQ(rs.GetFieldValue(0).lVal, 2) << "a saved query reads as a table";
    rs.Close();

    CDaoQueryDef dup(&db);
    dup.Create(L"qryByKey", L"select * from tblGlobal");
    // The clash of names is reported by Append, since Create has not yet touched the saved
    // queries.
    EXPECT_EQ(jetCode([&] { dup.Append(); }), daoerr::kObjectExists);
    db.DeleteQueryDef(L"qryByKey");
    EXPECT_EQ(jetCode([&] { reopened.Open(L"qryByKey"); }), daoerr::kItemNotFound);
    EXPECT_EQ(jetCode([&] { db.DeleteQueryDef(L"qryByKey"); }), daoerr::kItemNotFound);
}

TEST_F(DaoTest, RelationsAndTableDefinitions) {
    makeProject();
    // tblGlobal is the primary side and tblLayerKey the foreign one; ixLayer there refers to
    // ixGlobal.
    db.CreateRelation(L"relKeyGlobal", L"tblGlobal", L"tblLayerKey", 0, L"ixGlobal", L"ixLayer");
    CDaoRelationInfo info;
    db.GetRelationInfo(L"relKeyGlobal", info);
    EXPECT_EQ(info.m_strForeignTable, L"tblLayerKey");
    ASSERT_EQ(info.m_nFields, 1);
    EXPECT_EQ(info.m_pFieldInfos[0].m_strForeignName, L"ixLayer");
    EXPECT_EQ(jetCode([&] { db.GetRelationInfo(L"nosuch", info); }), daoerr::kItemNotFound);
    // A table that takes part in a relation can't be dropped. Once the relation is deleted below,
    // the same table can be, as the end of this test shows.
    EXPECT_EQ(jetCode([&] { db.DeleteTableDef(L"tblLayerKey"); }), daoerr::kInRelationship);
    db.DeleteRelation(L"relKeyGlobal");
    EXPECT_EQ(db.GetRelationCount(), 0);

    std::vector<CString> names;
    for (short i = 0; i < db.GetTableDefCount(); ++i) {
        CDaoTableDefInfo t;
        db.GetTableDefInfo(i, t);
        names.push_back(t.m_strName);
        // The system attribute and the MSys prefix must go together, in both directions.
        EXPECT_EQ(t.m_lAttributes == dbSystemObject, t.m_strName.Left(4) == L"MSys");
    }
    // The table that holds the relations stays in place after the last relation is deleted.
    EXPECT_EQ(names, (std::vector<CString>{L"tblGlobal", L"tblLayerKey", L"MSysQvRelations"}));

    CDaoTableDef def(&db);
    def.Open(L"tblLayerKey");
    def.CreateField(L"sNote", dbText, 20);
    CDaoFieldInfo required;
    required.m_strName = L"iOrder";
    required.m_nType = dbLong;
    required.m_bRequired = TRUE;
    // The row has to exist before the required field is added, because that is the hard case: it
    // has no value for the new field yet. It reads back as 0 further down.
    db.Execute(L"insert into tblLayerKey (ixLayer, sKey) values (1, \"k\")");
    def.CreateField(required); // on a table with rows
    // The definition is read back into the same structure, so the check below looks at what the
    // table reports.
    def.GetFieldInfo(L"iOrder", required, AFX_DAO_ALL_INFO);
    EXPECT_TRUE(required.m_bRequired);
    def.SetName(L"tblKeys");
    // Renaming the table keeps its three indexes.
    EXPECT_EQ(def.GetIndexCount(), 3);
    def.DeleteField(L"sNote");
    // sNote belongs to no index and goes away without trouble, but sKey is held by one and is
    // refused.
    EXPECT_EQ(jetCode([&] { def.DeleteField(L"sKey"); }), daoerr::kFieldInIndex);
    def.Close();
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblKeys");
    rs.SetCurrentIndex(L"sKey");
    EXPECT_EQ(rs.GetFieldValue(L"iOrder").lVal, 0);
    rs.Close();
    db.DeleteTableDef(L"tblKeys");
    // The same missing table gives two codes: the recordset reports an unknown table, the table
    // definition an item not found in its collection.
    EXPECT_EQ(jetCode([&] { rs.Open(dbOpenTable, L"tblKeys"); }), daoerr::kNoSuchTable);
    EXPECT_EQ(jetCode([&] { def.Open(L"tblKeys"); }), daoerr::kItemNotFound);
}

TEST_F(DaoTest, CompactionCopiesIntoANewFile) {
    makeProject();
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblGlobal");
    addGlobal(rs, L"kept", true, 5);
    // The source is closed before it is compacted.
    db.Close();
    const std::wstring compacted = file("compacted.qv");
    CDaoWorkspace::CompactDatabase(path.c_str(), compacted.c_str(), dbLangGeneral);
    // An existing target is never overwritten. The refused second call must also leave the first
    // copy intact, since it is opened next.
    EXPECT_EQ(jetCode([&] { CDaoWorkspace::CompactDatabase(path.c_str(), compacted.c_str()); }),
              daoerr::kDatabaseExists);
    db.Open(compacted.c_str());
    CDaoRecordset copy(&db);
    copy.Open(dbOpenTable, L"tblGlobal");
    copy.SetCurrentIndex(L"sKey");
    COleVariant key(L"KEPT");
    // Finding "kept" by "KEPT" through the index shows that the copy brought over the index and
    // its case folding, not just the rows.
    ASSERT_TRUE(copy.Seek(L"=", &key));
    EXPECT_EQ(copy.GetFieldValue(L"dNumber").dblVal, 5.0);
}

TEST_F(DaoTest, ClosingTheDatabaseClosesItsRecordsets) {
    makeProject();
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblGlobal");
    // Closing the database also closes the recordset that was opened on it. Later calls then fail
    // with a clear code instead of reaching a connection that is gone.
    db.Close();
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_EQ(jetCode([&] { rs.MoveFirst(); }), daoerr::kObjectClosed);
}

} // namespace
