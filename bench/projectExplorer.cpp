// The Project Explorer opened on a project of many ducts, against the SQL it runs. Everything
// runs in one process as cadhost runs it: the module and the product's stand-ins loaded as
// plug-ins, the explorer opened by its LISP function on a duct (so that the duct's drawing
// and its device list are filled too) and closed by a dialog script. The statements the
// explorer sent through "hvac-projectExplorer_sqlQuery" are recorded, and the same
// statements are then run alone through the DAO layer, reading the value column of every
// row. Prints both times (best of the rounds) and their ratio.
//
//   bench_projectExplorer [ducts]      (default 5000)
#include "dao/afxdao.h"
#include "host/hostSession.h"
#include "lisp/engine.h"
#include "mfc/wformat.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;

bool fail(const char* what) {
    std::fprintf(stderr, "bench_projectExplorer: %s\n", what);
    return false;
}

// Ducts of two drawings (four in five on the first) and two airflows, stored directly.
bool storeDucts(const fs::path& database, long ducts) {
    sqlite3* db = nullptr;
    if (sqlite3_open(database.string().c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return fail("the project database cannot be opened");
    }
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (long i = 1; ok && i <= ducts; ++i) {
        const std::string sql =
            "INSERT INTO tblDuct (ixDuct, AIRFLOW, DRAWING, bDeleted) VALUES (" +
            std::to_string(i) + ", '" + (i % 10 == 0 ? "ra" : "sa") + "', '" +
            (i % 5 == 0 ? "M-102" : "M-101") + "', 0)";
        ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok || fail("the ducts cannot be stored");
}

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the statement as the product's callback does, reading the value column of each row.
long runSelect(CDaoDatabase& database, const std::wstring& sql, const std::wstring& column) {
    CDaoRecordset rows(&database);
    rows.Open(dbOpenSnapshot, sql.c_str());
    long count = 0;
    for (; !rows.IsEOF(); rows.MoveNext()) {
        COleVariant value = rows.GetFieldValue(column.c_str());
        count += value.vt != VT_EMPTY ? 1 : 0;
    }
    rows.Close();
    return count;
}

} // namespace

int main(int argc, char** argv) {
    const long ducts = argc > 1 ? std::atol(argv[1]) : 5000;
    if (ducts <= 0) {
        std::fprintf(stderr, "usage: bench_projectExplorer [ducts]\n");
        return 2;
    }
    const fs::path folder =
        fs::temp_directory_path() / ("bench-explorer-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
    const std::string make =
        "'" + (self / "cadhost").string() + "' --new-project '" + folder.string() + "' > /dev/null";
    if (std::system(make.c_str()) != 0 || !storeDucts(folder / "qv_hvac.qv", ducts)) {
        fs::remove_all(folder);
        return 1;
    }
    std::string script;
    for (int i = 0; i <= kRounds; ++i) {
        script += "dialog \"qv_elec:dwgSwitchCustomization\"\n  click IDOK\nend\n";
    }
    std::ofstream(folder / "close.ui") << script;

    HostSession session;
    std::string error;
    if (!session.start() || !session.useDialogScript((folder / "close.ui").string(), error) ||
        !session.openDrawings({(folder / "plan.dwg").string()})) {
        std::fprintf(stderr, "bench_projectExplorer: cadhost could not start %s\n", error.c_str());
        fs::remove_all(folder);
        return 1;
    }
    // Records what the explorer asks for, then answers through the product's own function.
    lispEvaluate(L"(setq explorer-sql hvac-projectExplorer_sqlQuery explorer-sent nil)"
                 L"(defun hvac-projectExplorer_sqlQuery (sql value second)"
                 L"  (setq explorer-sent (cons (list sql value) explorer-sent))"
                 L"  (explorer-sql sql value second))");
    const std::wstring open =
        L"(qv_hvac-ProjectExplorer " + std::to_wstring(ducts - 1) + L" 1 \"\")";
    double explorerBest = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        lispEvaluate(L"(setq explorer-sent nil)");
        const auto start = Clock::now();
        const LispOutcome outcome = lispEvaluate(open);
        explorerBest = std::min(explorerBest, seconds(start));
        if (!outcome.ok ||
            outcome.value.find(L"(\"ixL\" . " + std::to_wstring(ducts - 1)) == std::wstring::npos) {
            std::fprintf(stderr, "bench_projectExplorer: the explorer answered %ls %ls\n",
                         outcome.value.c_str(), outcome.error.c_str());
            fs::remove_all(folder);
            return 1;
        }
    }
    // The statements of the last round, oldest first.
    std::vector<std::pair<std::wstring, std::wstring>> statements;
    const LispOutcome count = lispEvaluate(L"(length explorer-sent)");
    const int sent = std::atoi(qvfmt::narrow(count.value).c_str());
    for (int i = sent - 1; i >= 0; --i) {
        const std::wstring at = L"(nth " + std::to_wstring(i) + L" explorer-sent)";
        statements.push_back(
            {lispEvaluate(L"(car " + at + L")").value, lispEvaluate(L"(cadr " + at + L")").value});
    }
    session.stop();
    for (auto& [sql, column] : statements) {
        // The printed forms are quoted strings.
        sql = sql.substr(1, sql.size() - 2);
        column = column.substr(1, column.size() - 2);
        for (size_t at = sql.find(L"\\\""); at != std::wstring::npos; at = sql.find(L"\\\"", at)) {
            sql.erase(at, 1);
            ++at;
        }
    }

    double sqlBest = 1e300;
    long rows = 0;
    for (int round = 0; round < kRounds; ++round) {
        CDaoDatabase database;
        const auto start = Clock::now();
        database.Open(qvfmt::widen((folder / "qv_hvac.qv").string()).c_str(), FALSE, TRUE);
        rows = 0;
        for (const auto& [sql, column] : statements) {
            rows += runSelect(database, sql, column);
        }
        database.Close();
        sqlBest = std::min(sqlBest, seconds(start));
    }
    fs::remove_all(folder);

    std::printf("\n%ld ducts; the explorer opened on duct %ld, best of %d rounds\n", ducts,
                ducts - 1, kRounds);
    std::printf("%-40s %10.1f ms\n", "explorer (open, fill, go to, close)", explorerBest * 1e3);
    std::printf("%-40s %10.1f ms  (%zu selects, %ld rows)\n", "the same SQL through DAO alone",
                sqlBest * 1e3, statements.size(), rows);
    std::printf("%-40s %10.2f\n", "ratio", explorerBest / sqlBest);
    return 0;
}
