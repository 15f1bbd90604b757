// Two processes writing one project file at once, as two drawings of one folder open in two
// sessions do. The engine never waits for a write lock itself, so every conflict surfaces in
// the connection's retry loop; the rows all arrive only because that loop waits them out.
//
// So that both writers are sure to meet conflicts, a third user (this process, through
// SQLite itself) holds the file's write lock when they start, and lets go only once each
// writer has reported its first conflict; after that the two write against each other.
#include "test_connectionFixture.h"

#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace conntest;

namespace {

constexpr int kRowsPerProcess = 300;
// How long the parent waits for a writer's first conflict before it gives up on it.
constexpr int kConflictWaitMs = 20000;

int g_conflictSignal = -1;

// The loop's own pause, whole: a writer that writes without pause holds the write lock
// nearly all the time, and it is the length of the drawn pauses over the loop's attempts
// that lets the other outlast it. The first pause tells the parent that this writer has
// met a conflict.
void pauseAndTell(DWORD ms) {
    if (g_conflictSignal >= 0) {
        const char met = 1;
        (void)!write(g_conflictSignal, &met, 1);
        close(g_conflictSignal);
        g_conflictSignal = -1;
    }
    Sleep(ms);
}

struct WriterReport {
    int added;
    long retries;
};

struct Pipe {
    int read = -1;
    int write = -1;
};

// The body of one writing process: opens the file and the table, says it is ready, waits
// for the start signal, adds its rows, reports.
[[noreturn]] void writeRows(const std::wstring& path, int writer, Pipe ready, Pipe start,
                            Pipe conflict, Pipe report) {
    close(ready.read);
    close(start.write);
    close(conflict.read);
    close(report.read);
    srand(static_cast<unsigned>(getpid()));
    g_conflictSignal = conflict.write;
    CDBConnection::SetLockPause(pauseAndTell);
    WriterReport result{0, 0};
    CDBConnection conn;
    const bool opened = conn.OpenDatabase(path.c_str(), 0, 0) == CString(path.c_str()) &&
                        conn.OpenTable(L"tblItem", L"ixItem");
    close(ready.write);
    char go = 0;
    (void)!read(start.read, &go, 1); // returns when the parent closes its end
    if (opened) {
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
    (void)!write(report.write, &result, sizeof result);
    _exit(0);
}

Pipe makePipe() {
    int ends[2] = {-1, -1};
    EXPECT_EQ(pipe(ends), 0);
    return Pipe{ends[0], ends[1]};
}

// Waits for one byte or the end of the pipe: true for the byte.
bool awaitByte(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) {
        return false;
    }
    char byte = 0;
    return read(fd, &byte, 1) == 1;
}

} // namespace

TEST_F(ConnectionTest, TwoProcessesAddingToOneFileBothFinishWithEveryRow) {
    makeProject();
    conn.Close();

    const Pipe start = makePipe();
    Pipe ready[2], conflict[2], reports[2];
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        ready[w] = makePipe();
        conflict[w] = makePipe();
        reports[w] = makePipe();
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            writeRows(path, w + 1, ready[w], start, conflict[w], reports[w]);
        }
        close(ready[w].write);
        close(conflict[w].write);
        close(reports[w].write);
    }
    // both are open and waiting: take the write lock as another user would while saving
    // (only now: a connection must not be carried into a forked process), then start both
    for (int w = 0; w < 2; ++w) {
        char none = 0;
        EXPECT_EQ(read(ready[w].read, &none, 1), 0);
        close(ready[w].read);
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open_v2(narrow(path).c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    close(start.read);
    close(start.write);

    // neither can write while the lock is held: each must meet a conflict and retry
    bool met[2];
    for (int w = 0; w < 2; ++w) {
        met[w] = awaitByte(conflict[w].read, kConflictWaitMs);
        close(conflict[w].read);
    }
    EXPECT_EQ(sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);

    WriterReport results[2] = {};
    for (int w = 0; w < 2; ++w) {
        ASSERT_EQ(read(reports[w].read, &results[w], sizeof results[w]),
                  static_cast<ssize_t>(sizeof results[w]));
        close(reports[w].read);
        int status = 0;
        ASSERT_EQ(waitpid(writers[w], &status, 0), writers[w]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    for (int w = 0; w < 2; ++w) {
        EXPECT_TRUE(met[w]) << "writer " << w + 1 << " never met the held lock";
        EXPECT_EQ(results[w].added, kRowsPerProcess) << "writer " << w + 1;
        EXPECT_GT(results[w].retries, 0) << "writer " << w + 1;
    }

    // every row there exactly once: none lost, none added twice by a retry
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
