// Two processes writing one project file at once, as two drawings of one folder open in two
// sessions do. The engine never waits for a lock itself, so every conflict surfaces in the
// connection's retry loop; the rows all arrive only because that loop waits them out.
#include "test_connectionFixture.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace conntest;

namespace {

constexpr int kRowsPerProcess = 300;

// The drawn pause, shortened so that a writer that waited is soon back among the other's
// writes instead of finding the file to itself; the loop and its draw stay as they are.
void shortPause(DWORD ms) {
    Sleep(ms / 10);
}

struct WriterReport {
    int added;
    long retries;
};

// The body of one writing process: waits for the start signal, adds its rows, reports.
[[noreturn]] void writeRows(const std::wstring& path, int writer, int startSignal, int report) {
    char go = 0;
    (void)!read(startSignal, &go, 1); // returns when the parent closes its end
    srand(static_cast<unsigned>(getpid()));
    CDBConnection::SetLockPause(shortPause);
    WriterReport result{0, 0};
    CDBConnection conn;
    if (conn.OpenDatabase(path.c_str(), 0, 0) == CString(path.c_str())) {
        const long before = CDBConnection::LockConflictRetries();
        for (int i = 0; i < kRowsPerProcess; ++i) {
            COleVariant row;
            const std::wstring name = L"w" + std::to_wstring(writer) + L"-" + std::to_wstring(i);
            if (conn.OpenTable(L"tblItem", L"ixItem") &&
                conn.AddRecord(list({L"sName", name.c_str(), L"iLevel",
                                     COleVariant(static_cast<short>(writer), VT_I2)}),
                               0, row)) {
                ++result.added;
            }
        }
        result.retries = CDBConnection::LockConflictRetries() - before;
        conn.Close();
    }
    (void)!write(report, &result, sizeof result);
    _exit(0);
}

} // namespace

TEST_F(ConnectionTest, TwoProcessesAddingToOneFileBothFinishWithEveryRow) {
    makeProject();
    conn.Close();

    int start[2];
    ASSERT_EQ(pipe(start), 0);
    int reports[2][2];
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        ASSERT_EQ(pipe(reports[w]), 0);
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            close(start[1]);
            close(reports[w][0]);
            writeRows(path, w + 1, start[0], reports[w][1]);
        }
        close(reports[w][1]);
    }
    close(start[0]);
    close(start[1]); // both start at once

    WriterReport results[2] = {};
    for (int w = 0; w < 2; ++w) {
        ASSERT_EQ(read(reports[w][0], &results[w], sizeof results[w]),
                  static_cast<ssize_t>(sizeof results[w]));
        close(reports[w][0]);
        int status = 0;
        ASSERT_EQ(waitpid(writers[w], &status, 0), writers[w]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    EXPECT_EQ(results[0].added, kRowsPerProcess);
    EXPECT_EQ(results[1].added, kRowsPerProcess);
    EXPECT_GT(results[0].retries + results[1].retries, 0)
        << "the writers never met; the loop was not exercised";

    ASSERT_EQ(conn.OpenDatabase(path.c_str(), 0, 0), CString(path.c_str()));
    EXPECT_EQ(countRows(L"tblItem"), 2 * kRowsPerProcess);
    for (int w = 1; w <= 2; ++w) {
        COleVariant names;
        ASSERT_TRUE(conn.SelectSQL(
            (L"SELECT DISTINCT sName FROM tblItem WHERE iLevel = " + std::to_wstring(w)).c_str(),
            names));
        EXPECT_EQ(count(names), kRowsPerProcess) << "writer " << w;
    }
}
