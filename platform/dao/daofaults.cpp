#include "dao/daofaults.h"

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

} // namespace

void inject(Point point, int sqliteCode, int count, int skip) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_faults.push_back(Fault{point, sqliteCode, count, skip});
}

void clear() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_faults.clear();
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
        }
        return code;
    }
    return 0;
}

} // namespace daofaults
