// The CLTD and SCL look-ups as the product's LISP calls them, against the floor any LISP call
// of that shape has to pay: the same count of calls, with the same arguments, of a LISP
// function that answers a constant list of 24 (hour . value) pairs. Everything runs in one
// process as cadhost runs it: the module loaded as a plug-in into a drawing, the calls made by
// the LISP interpreter through the bridge. The sides take turns and each keeps its best
// round. Prints calls and looked-up values per second and each side's ratio to the constant
// list; a LISP function that builds the same pairs anew is shown beside it for scale. The
// process keeps to the processor it starts on, so that every side runs on the same one: on a
// machine whose processors differ in speed from moment to moment, sides that moved between
// them would compare processors rather than calls.
//
//   bench_cltdLookups [calls]      (default 100000)
#include "host/hostSession.h"
#include "lisp/engine.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr int kHoursPerMonth = 24;

struct Side {
    const char* name;
    std::wstring call;
    double bestSeconds = 1e300;
};

// The constant answer, shaped like a look-up's: one month of keys and integer values. The
// second function builds the same pairs anew on every call, what LISP itself pays to make
// such a list.
std::wstring referenceFunctions() {
    std::wstring pairs;
    std::wstring keys;
    std::wstring values;
    for (int hour = 0; hour < kHoursPerMonth; ++hour) {
        const std::wstring key = std::to_wstring(hour) + L".06";
        const std::wstring value = std::to_wstring(hour * 3 - 2);
        pairs += L" (" + key + L" . " + value + L")";
        keys += L" " + key;
        values += L" " + value;
    }
    return L"(defun constantPairs (a b c d) '(" + pairs + L"))" +
           L"(defun freshPairs (a b c d) (mapcar 'cons '(" + keys + L") '(" + values + L")))";
}

double secondsOf(const std::wstring& loop) {
    const auto start = Clock::now();
    const LispOutcome outcome = lispEvaluate(loop);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!outcome.ok) {
        std::fprintf(stderr, "bench_cltdLookups: %ls\n", outcome.error.c_str());
        std::exit(1);
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    const long calls = argc > 1 ? std::atol(argv[1]) : 100000;
    if (calls <= 0) {
        std::fprintf(stderr, "usage: bench_cltdLookups [calls]\n");
        return 2;
    }
    // Before any thread starts, so that the evaluation's thread keeps to it too.
    const int processor = sched_getcpu();
    if (processor >= 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor, &one);
        if (sched_setaffinity(0, sizeof(one), &one) != 0) {
            std::fprintf(stderr, "bench_cltdLookups: could not keep to processor %d\n", processor);
        }
    }
    HostSession session;
    if (!session.start() || !session.openDrawings({})) {
        std::fprintf(stderr, "bench_cltdLookups: the module could not be loaded\n");
        return 1;
    }
    if (!lispEvaluate(referenceFunctions()).ok) {
        std::fprintf(stderr, "bench_cltdLookups: the reference functions could not be defined\n");
        return 1;
    }
    std::vector<Side> sides = {
        {"constant list of 24 pairs", L"(constantPairs 40 1 \"ENE\" 6)"},
        {"LISP building the 24 pairs", L"(freshPairs 40 1 \"ENE\" 6)"},
        {"qv_hvac-getRoofCLTDDxf", L"(qv_hvac-getRoofCLTDDxf 40 1 6)"},
        {"qv_hvac-getWallCLTDDxf ENE", L"(qv_hvac-getWallCLTDDxf 40 1 \"ENE\" 6)"},
        {"qv_hvac-getGlassCLTDDxf", L"(qv_hvac-getGlassCLTDDxf 40 \"B\" \"SSW\" 6)"},
    };
    // Warm up and check that every side answers 24 pairs.
    for (const auto& side : sides) {
        const LispOutcome outcome = lispEvaluate(L"(length " + side.call + L")");
        if (!outcome.ok || outcome.value != L"24") {
            std::fprintf(stderr, "bench_cltdLookups: %s answers %ls\n", side.name,
                         outcome.value.c_str());
            return 1;
        }
    }
    const std::wstring count = std::to_wstring(calls);
    for (int round = 0; round < kRounds; ++round) {
        for (auto& side : sides) {
            side.bestSeconds = std::min(side.bestSeconds,
                                        secondsOf(L"(repeat " + count + L" " + side.call + L")"));
        }
    }
    session.stop();

    const double floorSeconds = sides.front().bestSeconds;
    std::printf("\n%ld calls of each, best of %d rounds, on processor %d\n", calls, kRounds,
                processor);
    std::printf("%-28s %14s %16s %8s\n", "function", "calls/s", "values/s", "ratio");
    for (const auto& side : sides) {
        const double perSecond = double(calls) / side.bestSeconds;
        std::printf("%-28s %14.0f %16.0f %8.2f\n", side.name, perSecond, perSecond * kHoursPerMonth,
                    side.bestSeconds / floorSeconds);
    }
    return 0;
}
