// The project database's everyday work through CDBConnection against the same work through
// SQLite's own C interface, in one process on one file: adds (each saved on its own and read
// back, as the connection answers the stored row), seeks by key with the row read, and a
// full walk in index order (the time of one walk, the mean of a few). Both sides read every
// column of every row they reach, and the sides take turns so that both meet the same disk
// and machine. Prints the times and each pair's ratio.
//
//   bench_dbconnection [rows]      (default 10000)
#include "database/CDBConnection.h"
#include "database/rowArray.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

COleSafeArray list(std::initializer_list<COleVariant> items) {
    std::vector<COleVariant> values(items);
    COleSafeArray array;
    rowArray::put(array, values);
    return array;
}

COleSafeArray benchTable() {
    const COleVariant none;
    const COleVariant yes(static_cast<short>(-1), VT_BOOL);
    return list({L"*RTLB*", L"ixBench", L"LONG",   yes,     none,     L"I", yes,       yes,
                 L"*RTLE*", L"*RTLB*",  L"sName",  L"TEXT", 50L,      none, none,      L"A",
                 L"*RTLE*", L"*RTLB*",  L"dValue", L"REAL", none,     none, L"*RTLE*", L"*RTLB*",
                 L"iLevel", L"INT",     none,      none,    L"*RTLE*"});
}

std::wstring nameOf(int i) {
    return L"name" + std::to_wstring((i * 7919) % 100003);
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "bench_dbconnection: %s failed\n", what);
        std::exit(1);
    }
}

void checkSqlite(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
        std::fprintf(stderr, "bench_dbconnection: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

struct Pair {
    const char* work;
    double connection;
    double raw;
};

// What each side does with a row it read: takes every column's value, so that neither
// side is spared the reading of a column the other reads.
struct Digest {
    double sum = 0;
    long textChars = 0;

    void take(const COleVariant& row) {
        rowArray::View values(row);
        for (long i = values.lower() + 1; i <= values.upper(); i += 2) {
            const VARIANT& v = values[i];
            switch (v.vt) {
            case VT_BSTR:
                textChars += static_cast<long>(SysStringLen(v.bstrVal));
                break;
            case VT_I4:
                sum += v.lVal;
                break;
            case VT_I2:
                sum += v.iVal;
                break;
            case VT_R8:
                sum += v.dblVal;
                break;
            default:
                break;
            }
        }
    }
    // ixBench, sName, dValue, iLevel, as the connection's row holds them
    void take(sqlite3_stmt* row) {
        sum += static_cast<double>(sqlite3_column_int64(row, 0));
        const void* text = sqlite3_column_text16(row, 1);
        textChars += text ? sqlite3_column_bytes16(row, 1) / 2 : 0;
        sum += sqlite3_column_double(row, 2);
        sum += sqlite3_column_int(row, 3);
    }
    bool operator==(const Digest& other) const {
        return sum == other.sum && textChars == other.textChars;
    }
};

// Runs both sides in turns of `turn` items, so that both meet the same conditions of the
// disk and the machine; answers their total times.
void inTurns(Pair& pair, int items, int turn, const std::function<void(int, int)>& connection,
             const std::function<void(int, int)>& raw) {
    for (int from = 0; from < items; from += turn) {
        const int to = std::min(items, from + turn);
        pair.connection += millisecondsOf([&] { connection(from, to); });
        pair.raw += millisecondsOf([&] { raw(from, to); });
    }
}

} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    std::string pattern = (std::filesystem::temp_directory_path() / "qvbenchXXXXXX").string();
    const std::string folder = mkdtemp(pattern.data());
    const std::string file = folder + "/qv_hvac.qv";
    const std::wstring path(file.begin(), file.end());

    CDBConnection conn;
    check(conn.CreateDatabase(path.c_str()), "CreateDatabase");
    check(conn.OpenDatabase(path.c_str(), 0, 0) == CString(path.c_str()), "OpenDatabase");
    check(conn.CreateTable(L"tblBench", benchTable()), "CreateTable");
    check(conn.CreateTable(L"tblRaw", benchTable()), "CreateTable");

    sqlite3* raw = nullptr;
    checkSqlite(sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), raw, "open");
    checkSqlite(sqlite3_exec(raw, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), raw,
                "journal");

    std::vector<Pair> pairs;
    std::vector<long> keys;
    std::vector<long> rawKeys;
    Digest connectionDigest;
    Digest rawDigest;

    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* readBack = nullptr;
    checkSqlite(sqlite3_prepare_v2(raw,
                                   "INSERT INTO tblRaw (sName, dValue, iLevel) VALUES (?, ?, ?)",
                                   -1, &insert, nullptr),
                raw, "prepare insert");
    checkSqlite(sqlite3_prepare_v2(raw,
                                   "SELECT ixBench, sName, dValue, iLevel FROM tblRaw "
                                   "WHERE rowid = ?",
                                   -1, &readBack, nullptr),
                raw, "prepare read");

    // --- adds, each saved on its own and read back
    Pair adds{"adds", 0, 0};
    inTurns(
        adds, rows, 500,
        [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                COleVariant row;
                const std::wstring name = nameOf(i);
                check(conn.OpenTable(L"tblBench", L"ixBench"), "OpenTable");
                check(conn.AddRecord(list({L"sName", name.c_str(), L"dValue", i * 0.5, L"iLevel",
                                           COleVariant(static_cast<short>(i % 100), VT_I2)}),
                                     0, row),
                      "AddRecord");
                keys.push_back(rowArray::find(row, L"ixBench")->lVal);
                connectionDigest.take(row);
            }
        },
        [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                const std::wstring wide = nameOf(i);
                const std::string name(wide.begin(), wide.end());
                checkSqlite(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), raw,
                            "begin");
                sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(insert, 2, i * 0.5);
                sqlite3_bind_int(insert, 3, i % 100);
                checkSqlite(sqlite3_step(insert), raw, "insert");
                sqlite3_reset(insert);
                checkSqlite(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw, "commit");
                sqlite3_bind_int64(readBack, 1, sqlite3_last_insert_rowid(raw));
                check(sqlite3_step(readBack) == SQLITE_ROW, "raw read back");
                rawKeys.push_back(static_cast<long>(sqlite3_column_int64(readBack, 0)));
                rawDigest.take(readBack);
                sqlite3_reset(readBack);
            }
        });
    sqlite3_finalize(insert);
    sqlite3_finalize(readBack);
    pairs.push_back(adds);
    check(connectionDigest == rawDigest && keys == rawKeys, "the rows added");

    // --- seeks by key, reading the row
    std::mt19937 random(42);
    std::vector<long> order(keys);
    std::shuffle(order.begin(), order.end(), random);
    sqlite3_stmt* seek = nullptr;
    checkSqlite(sqlite3_prepare_v2(raw,
                                   "SELECT ixBench, sName, dValue, iLevel FROM tblRaw "
                                   "WHERE ixBench = ?",
                                   -1, &seek, nullptr),
                raw, "prepare seek");
    Pair seeks{"seeks", 0, 0};
    inTurns(
        seeks, static_cast<int>(order.size()), 1000,
        [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                COleVariant row;
                check(conn.OpenTable(L"tblBench", L"ixBench"), "OpenTable");
                check(conn.Seek1(COleVariant(order[i]), row), "Seek1");
                connectionDigest.take(row);
            }
        },
        [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                sqlite3_bind_int64(seek, 1, order[i]);
                check(sqlite3_step(seek) == SQLITE_ROW, "raw seek");
                rawDigest.take(seek);
                sqlite3_reset(seek);
            }
        });
    sqlite3_finalize(seek);
    pairs.push_back(seeks);
    check(connectionDigest == rawDigest, "the rows sought");

    // --- a full walk in the order of the name index, a few times over in turns, each
    // time from opening the table on that index
    constexpr int kWalks = 5;
    long walked = 0;
    long rawWalked = 0;
    Pair walk{"index-order walk", 0, 0};
    inTurns(
        walk, kWalks, 1,
        [&](int, int) {
            COleVariant row;
            check(conn.CloseAllTables(), "CloseAllTables");
            check(conn.OpenTable(L"tblBench", L"sName"), "OpenTable");
            for (bool on = conn.MoveFirst(row); on; on = conn.Move(1, row)) {
                connectionDigest.take(row);
                ++walked;
            }
        },
        [&](int, int) {
            sqlite3_stmt* all = nullptr;
            checkSqlite(sqlite3_prepare_v2(raw,
                                           "SELECT ixBench, sName, dValue, iLevel FROM tblRaw "
                                           "ORDER BY sName, rowid",
                                           -1, &all, nullptr),
                        raw, "prepare walk");
            while (sqlite3_step(all) == SQLITE_ROW) {
                rawDigest.take(all);
                ++rawWalked;
            }
            sqlite3_finalize(all);
        });
    walk.connection /= kWalks;
    walk.raw /= kWalks;
    pairs.push_back(walk);
    check(walked == kWalks * rows && rawWalked == kWalks * rows, "the walk's row count");
    check(connectionDigest == rawDigest, "the rows walked");

    sqlite3_close(raw);
    conn.Close();
    std::filesystem::remove_all(folder);

    std::printf("%d rows, one file\n", rows);
    std::printf("%-18s %14s %14s %8s\n", "work", "connection ms", "SQLite ms", "ratio");
    for (const Pair& p : pairs) {
        std::printf("%-18s %14.1f %14.1f %8.2f\n", p.work, p.connection, p.raw,
                    p.connection / p.raw);
    }
    return 0;
}
