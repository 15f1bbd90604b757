// One file shared with other users: a recordset that answers its moves from rows it read
// ahead still shows every change committed since, by another connection, another process,
// or another recordset of its own database; and a save that another user's reading keeps
// from committing fails at once, writing nothing, so that trying again adds the row once.
#include "daofixture.h"

#include "dao/daoerrors.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using daotest::DaoTest;
using daotest::jetCode;
using daotest::text;

namespace {

std::string narrow(const std::wstring& s) {
    return std::string(s.begin(), s.end());
}

// tblGlobal holding keys k00 .. k(n-1), in the order of its sKey index
void addKeys(CDaoRecordset& rs, int n) {
    for (int i = 0; i < n; ++i) {
        wchar_t key[8];
        swprintf(key, 8, L"k%02d", i);
        rs.AddNew();
        rs.SetFieldValue(L"sKey", COleVariant(key));
        rs.SetFieldValue(L"dNumber", COleVariant(static_cast<double>(i)));
        rs.Update();
    }
}

double numberOf(CDaoRecordset& rs) {
    return rs.GetFieldValue(L"dNumber").dblVal;
}

// A change another user commits while the recordset stands on k02 of k00 .. k39.
struct Change {
    const char* what;
    const wchar_t* sql;
    const wchar_t* keyAfterMove; // the key the next MoveNext reaches
    double numberAfterMove;
};

const Change kChanges[] = {
    {"a row ahead edited", L"update tblGlobal set dNumber = 99 where sKey = \"k03\"", L"k03", 99},
    {"a row ahead deleted", L"delete from tblGlobal where sKey = \"k03\"", L"k04", 4},
    {"a row added next", L"insert into tblGlobal (sKey, dNumber) values (\"k02a\", 7)", L"k02a", 7},
};

} // namespace

TEST_F(DaoTest, AWalkSeesWhatAnotherConnectionCommitsAtTheNextMove) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        makeProject();
        CDaoRecordset rs(&db);
        rs.Open(dbOpenTable, L"tblGlobal");
        rs.SetCurrentIndex(L"sKey");
        addKeys(rs, 40);
        rs.MoveFirst();
        rs.MoveNext();
        rs.MoveNext(); // on k02, with the rows after it read ahead
        ASSERT_EQ(text(rs.GetFieldValue(L"sKey")), L"k02");

        CDaoDatabase other;
        other.Open(path.c_str());
        other.Execute(change.sql);
        other.Close();

        rs.MoveNext();
        EXPECT_EQ(text(rs.GetFieldValue(L"sKey")), change.keyAfterMove);
        EXPECT_EQ(numberOf(rs), change.numberAfterMove);
        rs.Close();
        db.Close();
        std::filesystem::remove(narrow(path));
    }
}

TEST_F(DaoTest, AWalkAndASeekSeeWhatAnotherProcessCommits) {
    makeProject();
    {
        CDaoRecordset rs(&db);
        rs.Open(dbOpenTable, L"tblGlobal");
        addKeys(rs, 40);
    }
    db.Close();

    // the other process starts before this one opens the file: no connection crosses a fork
    int go[2], done[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(go[1]);
        close(done[0]);
        char byte = 0;
        int status = 1;
        if (read(go[0], &byte, 1) == 1) {
            try {
                CDaoDatabase other;
                other.Open(path.c_str());
                other.Execute(L"update tblGlobal set dNumber = dNumber + 100 where sKey in "
                              L"(\"k05\", \"k20\")");
                other.Close();
                status = 0;
            } catch (CDaoException* e) {
                e->Delete();
            }
        }
        (void)!write(done[1], &byte, 1);
        _exit(status);
    }
    close(go[0]);
    close(done[1]);

    db.Open(path.c_str());
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblGlobal");
    rs.SetCurrentIndex(L"sKey");
    rs.MoveFirst();
    for (int i = 0; i < 4; ++i) {
        rs.MoveNext(); // on k04, the rows after it read ahead
    }
    ASSERT_EQ(numberOf(rs), 4);

    const char byte = 1;
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    char answer = 0;
    ASSERT_EQ(read(done[0], &answer, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    rs.MoveNext();
    EXPECT_EQ(text(rs.GetFieldValue(L"sKey")), L"k05");
    EXPECT_EQ(numberOf(rs), 105);
    COleVariant key(L"k20");
    ASSERT_TRUE(rs.Seek(L"=", &key));
    EXPECT_EQ(numberOf(rs), 120);
    rs.MovePrev();
    EXPECT_EQ(text(rs.GetFieldValue(L"sKey")), L"k19");
    close(go[1]);
    close(done[0]);
}

TEST_F(DaoTest, AWalkSeesWritesOfAnotherRecordsetOfItsDatabase) {
    makeProject();
    CDaoRecordset walker(&db);
    walker.Open(dbOpenTable, L"tblGlobal");
    walker.SetCurrentIndex(L"sKey");
    addKeys(walker, 40);
    walker.MoveFirst(); // on k00, the rows after it read ahead

    CDaoRecordset editor(&db);
    editor.Open(dbOpenTable, L"tblGlobal");
    editor.SetCurrentIndex(L"sKey");
    COleVariant key(L"k01");
    ASSERT_TRUE(editor.Seek(L"=", &key));
    editor.Edit();
    editor.SetFieldValue(L"dNumber", COleVariant(50.0));
    editor.Update();

    walker.MoveNext();
    EXPECT_EQ(text(walker.GetFieldValue(L"sKey")), L"k01");
    EXPECT_EQ(numberOf(walker), 50);
}

TEST_F(DaoTest, ASaveThatAReaderElsewhereKeepsFromCommittingWritesNothing) {
    makeProject();
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblGlobal");
    addKeys(rs, 3);

    // another user in the middle of reading holds the file's shared lock
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(narrow(path).c_str(), &reader), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM tblGlobal", nullptr, nullptr, nullptr),
        SQLITE_OK);

    const long code = jetCode([&] {
        rs.AddNew();
        rs.SetFieldValue(L"sKey", COleVariant(L"new"));
        rs.Update();
    });
    EXPECT_TRUE(daoerr::isLockConflict(code)) << code;
    rs.CancelUpdate();
    // this connection is left with no transaction and no lock
    EXPECT_EQ(rs.GetRecordCount(), 3);

    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_EQ(rs.GetRecordCount(), 3); // the failed commit left nothing behind

    rs.AddNew(); // trying again adds the row once
    rs.SetFieldValue(L"sKey", COleVariant(L"new"));
    rs.Update();
    EXPECT_EQ(rs.GetRecordCount(), 4);
}

TEST_F(DaoTest, AReadStoppedByAnotherUsersCommitGivesUpWithALockConflict) {
    makeProject();
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblGlobal");
    addKeys(rs, 3);

    // a commit that never ends: the read waits a little, then says why it cannot read
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(narrow(path).c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const long code = jetCode([&] { rs.MoveFirst(); });
    EXPECT_TRUE(daoerr::isLockConflict(code)) << code;
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);

    rs.MoveFirst();
    EXPECT_EQ(text(rs.GetFieldValue(L"sKey")), L"k00");
}
