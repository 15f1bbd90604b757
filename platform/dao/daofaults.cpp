#include "dao/daofaults.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace daofaults {
namespace {

struct Fault {
    Point point;
    int code;
    int count;
    int skip;
};

std::mutex g_mutex;
std::vector<Fault> g_faults;
// Whether any fault is armed: the engine asks before every step of every statement, so
// the answer without a test's faults must not cost a lock.
std::atomic<bool> g_armed{false};

} // namespace

void inject(Point point, int sqliteCode, int count, int skip) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_faults.push_back(Fault{point, sqliteCode, count, skip});
    g_armed = true;
}

void clear() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_faults.clear();
    g_armed = false;
}

int pending() {
    std::lock_guard<std::mutex> lock(g_mutex);
    int n = 0;
    for (const Fault& f : g_faults) {
        n += f.count;
    }
    return n;
}

int strike(Point point) {
    if (!g_armed) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto it = g_faults.begin(); it != g_faults.end(); ++it) {
        if (it->point != point && it->point != Point::Any) {
            continue;
        }
        if (it->skip > 0) {
            --it->skip;
            return 0;
        }
        int code = it->code;
        if (--it->count <= 0) {
            g_faults.erase(it);
            g_armed = !g_faults.empty();
        }
        return code;
    }
    return 0;
}

} // namespace daofaults
