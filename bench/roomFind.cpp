// Benchmark: qv_hvac-room-find as the product's LISP calls it, on a drawing of 1,024 rooms
// (32 by 32) and then of 10,000 (the same drawing grown to 100 by 100 at the same density),
// in one run of the module loaded as cadhost loads it. Each call asks for a point inside a
// room, a point in the gap between rooms or a point far outside the drawing, in turn.
//
// The goal is that a call on the larger drawing costs at most twice one on the smaller: the
// rooms tested are those the selection's spatial index finds on a short ray, never all.
//
//   bench_roomFind [calls]      (default 40000)
#include "host/hostSession.h"
#include "lisp/engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;
constexpr int kSmallSide = 32;
constexpr int kLargeSide = 100;

// Rooms of 10 by 10 drawing units, 12 apart, at the cells (i, j) of the grid of side cells
// that are not within the first `keep` by `keep` (already drawn).
std::wstring roomsOf(int side, int keep) {
    return L"(setq i 0) (repeat " + std::to_wstring(side) + L" (setq j 0) (repeat " +
           std::to_wstring(side) + L" (if (not (and (< i " + std::to_wstring(keep) + L") (< j " +
           std::to_wstring(keep) +
           L"))) (progn (setq x (* i 12.0) y (* j 12.0))"
           L" (entmake (list (cons 0 \"QV_HVACROOM\") (cons 90 (+ 1 (* i 1000) j))"
           L" (cons 100 \"hvacRoom\") (cons 91 4) (list 10 x y 0.0) (list 10 (+ x 10.0) y 0.0)"
           L" (list 10 (+ x 10.0) (+ y 10.0) 0.0) (list 10 x (+ y 10.0) 0.0) (cons 1 \"Room\")"
           L" (list 11 (+ x 2.0) (+ y 8.0) 0.0) (cons 40 0.5))))) (setq j (1+ j))) (setq i (1+ "
           L"i)))";
}

// calls of the function on points cycling through inside, gap and far away in a grid.
std::wstring findLoop(const std::wstring& function, int side, long calls) {
    return L"(setq k 0) (repeat " + std::to_wstring(calls) +
           L" (setq c (rem k 3) gx (* 12.0 (rem (* k 37) " + std::to_wstring(side) +
           L")) gy (* 12.0 (rem (* k 61) " + std::to_wstring(side) +
           L")))"
           L" (" +
           function +
           L" (cond ((= c 0) (list (+ gx 5.0) (+ gy 5.0))) ((= c 1) (list (+ gx 11.0) (+ gy 5.0)))"
           L" (T (list -5000.0 -5000.0)))) (setq k (1+ k)))";
}

double secondsOf(const std::wstring& code) {
    const auto start = Clock::now();
    const LispOutcome outcome = lispEvaluate(code);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!outcome.ok) {
        std::fprintf(stderr, "bench_roomFind: %ls\n", outcome.error.c_str());
        std::exit(1);
    }
    return seconds;
}

double bestOf(const std::wstring& code) {
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        best = std::min(best, secondsOf(code));
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const long calls = argc > 1 ? std::atol(argv[1]) : 40000;
    if (calls <= 0) {
        std::fprintf(stderr, "usage: bench_roomFind [calls]\n");
        return 2;
    }
    HostSession session;
    if (!session.start(false) || !session.openDrawings({})) {
        std::fprintf(stderr, "bench_roomFind: the module could not be loaded\n");
        return 1;
    }
    // The same loop around a function that answers at once: what the LISP side pays anyway.
    lispEvaluate(L"(defun nothing (p) nil)");

    secondsOf(roomsOf(kSmallSide, 0));
    if (lispEvaluate(L"(qv_hvac-room-find (list 17.0 17.0))").value != L"1002") {
        std::fprintf(stderr, "bench_roomFind: the rooms were not made\n");
        return 1;
    }
    const double loopSmall = bestOf(findLoop(L"nothing", kSmallSide, calls));
    const double small = bestOf(findLoop(L"qv_hvac-room-find", kSmallSide, calls));

    secondsOf(roomsOf(kLargeSide, kSmallSide));
    if (lispEvaluate(L"(length (ssgetx-room))").value != L"10000") {
        std::fprintf(stderr, "bench_roomFind: the larger drawing was not made\n");
        return 1;
    }
    const double loopLarge = bestOf(findLoop(L"nothing", kLargeSide, calls));
    const double large = bestOf(findLoop(L"qv_hvac-room-find", kLargeSide, calls));
    session.stop();

    const double perSmall = (small - loopSmall) / double(calls) * 1e6;
    const double perLarge = (large - loopLarge) / double(calls) * 1e6;
    std::printf("\nqv_hvac-room-find, %ld calls on each drawing, best of %d rounds\n", calls,
                kRounds);
    std::printf("%-14s %18s %22s\n", "rooms", "us per call", "us per call w/o loop");
    std::printf("%-14d %18.2f %22.2f\n", kSmallSide * kSmallSide, small / double(calls) * 1e6,
                perSmall);
    std::printf("%-14d %18.2f %22.2f\n", kLargeSide * kLargeSide, large / double(calls) * 1e6,
                perLarge);
    std::printf("ratio %.2f (goal: at most 2)\n", perLarge / perSmall);
    return 0;
}
