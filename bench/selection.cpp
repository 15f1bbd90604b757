// Benchmark: crossing selections on drawings of 10,000 and of 100,000 lines, then ducts (the
// same density, so a window of one size finds about as much in both), through acedSSGet as a
// module selects; and the time to draw the larger drawing as SVG.
//
// The goal is that a selection costs about the log of the drawing's size: the time per
// selection on the larger drawing at most 1.5 times that on the smaller one.
#include "db/dbline.h"
#include "db/dbmain.h"
#include "db/dbsymtb.h"
#include "ducts/qvDuct.h"
#include "ed/edselect.h"
#include "gi/gisvg.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>

namespace {

constexpr int kSelections = 10000;
constexpr double kDensitySide = 10.0; // the drawing's side is this times the root of its size
constexpr double kWindowSide = 25.0;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs of the module's duct entity or plain lines, each from a random start within reach.
enum class Kind { kLines, kDucts };

std::unique_ptr<AcDbDatabase> drawingOf(Kind kind, int count, unsigned seed) {
    auto db = std::make_unique<AcDbDatabase>();
    double side = kDensitySide * std::sqrt(static_cast<double>(count));
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> at(0, side), reach(-8, 8);
    AcDbBlockTableRecord* space = nullptr;
    acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite);
    for (int i = 0; i < count; ++i) {
        AcGePoint3d start(at(random), at(random), 0);
        AcGePoint3d end = start + AcGeVector3d(reach(random), reach(random), 0);
        AcDbEntity* entity = nullptr;
        if (kind == Kind::kLines) {
            entity = new AcDbLine(start, end);
        } else {
            auto* duct = new QvDuct;
            duct->setStartPoint(start, true);
            duct->setEndPoint(end, true);
            entity = duct;
        }
        entity->setDatabaseDefaults(db.get());
        space->appendAcDbEntity(entity);
        entity->close();
    }
    space->close();
    return db;
}

struct Result {
    double indexSeconds = 0;
    double perSelection = 0;
    double found = 0;
};

Result timeSelections(AcDbDatabase* db, int count) {
    acdbHostApplicationServices()->setWorkingDatabase(db);
    Result result;
    double side = kDensitySide * std::sqrt(static_cast<double>(count));
    // The first selection builds the index of the whole drawing.
    auto start = Clock::now();
    ads_point a = {0, 0, 0}, b = {1, 1, 0};
    ads_name set;
    if (acedSSGet(L"C", a, b, nullptr, set) == RTNORM) {
        acedSSFree(set);
    }
    result.indexSeconds = secondsSince(start);

    // The best of a few rounds, so other work on the machine disturbs the figures less.
    constexpr int kRounds = 3;
    result.perSelection = 1e9;
    long long found = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> at(0, side - kWindowSide);
        found = 0;
        start = Clock::now();
        for (int i = 0; i < kSelections; ++i) {
            a[0] = at(random);
            a[1] = at(random);
            b[0] = a[0] + kWindowSide;
            b[1] = a[1] + kWindowSide;
            if (acedSSGet(L"C", a, b, nullptr, set) == RTNORM) {
                Adesk::Int32 length = 0;
                acedSSLength(set, &length);
                found += length;
                acedSSFree(set);
            }
        }
        result.perSelection = std::min(result.perSelection, secondsSince(start) / kSelections);
    }
    result.found = static_cast<double>(found) / kSelections;
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    return result;
}

void compare(Kind kind) {
    const char* what = kind == Kind::kLines ? "lines" : "ducts";
    std::printf("Crossing selections (%d each, windows %.0f x %.0f) on drawings of %s\n",
                kSelections, kWindowSide, kWindowSide, what);
    auto small = drawingOf(kind, 10000, 1);
    auto large = drawingOf(kind, 100000, 2);
    Result a = timeSelections(small.get(), 10000);
    Result b = timeSelections(large.get(), 100000);
    std::printf("%10s  %14s  %16s  %14s\n", "entities", "index built", "per selection",
                "found (mean)");
    std::printf("%10d  %12.1f ms  %13.2f us  %14.1f\n", 10000, a.indexSeconds * 1e3,
                a.perSelection * 1e6, a.found);
    std::printf("%10d  %12.1f ms  %13.2f us  %14.1f\n", 100000, b.indexSeconds * 1e3,
                b.perSelection * 1e6, b.found);
    double ratio = b.perSelection / a.perSelection;
    std::printf("ratio 100,000 / 10,000 per selection: %.2f (goal: at most 1.5) %s\n", ratio,
                ratio <= 1.5 ? "met" : "NOT met");
    auto start = Clock::now();
    std::ostringstream svg;
    giWriteModelSpaceSvg(large.get(), svg);
    std::printf("SVG of the 100,000-%s drawing: %.2f s, %.1f MB\n\n", what, secondsSince(start),
                static_cast<double>(svg.str().size()) / 1e6);
}

} // namespace

int main() {
    QvDuct::rxInit();
    compare(Kind::kLines);
    compare(Kind::kDucts);
    QvDuct::rxUninit();
    return 0;
}
