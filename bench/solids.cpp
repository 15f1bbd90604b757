// Fitting bodies per second through the companion module's solid class: lofted transitions,
// radius and mitred elbows, and unions of two overlapping bodies. Each body is real (built and
// checked by Open CASCADE), so these are the costs a drawing of fittings pays.
#include "companion/qvSolidInterface.h"
#include "rx/rxregsvc.h"

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr double kSeconds = 1.0;

AcGeVector3d kAlongX[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
AcGeVector3d kAlongY[3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};

// Runs the step for about kSeconds and answers how many it managed per second; a failed step
// stops the run with a message.
double perSecond(const char* name, const std::function<bool()>& step) {
    using Clock = std::chrono::steady_clock;
    int count = 0;
    auto start = Clock::now();
    double elapsed = 0.0;
    while (elapsed < kSeconds) {
        if (!step()) {
            std::printf("%-28s failed\n", name);
            return 0.0;
        }
        ++count;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    double rate = count / elapsed;
    std::printf("%-28s %10.1f per second (%d in %.2f s)\n", name, rate, count, elapsed);
    return rate;
}

} // namespace

int main() {
    if (!acrxLoadModule(L"qv_qv-solidZuv15.arx", false, false)) {
        std::printf("cannot load the companion module\n");
        return 1;
    }
    perSecond("rectangular transition", [] {
        qv_hvacSolid solid;
        return solid.addTransition({0, 0, 0}, true, 12, 12, {20, 0, 0}, true, 8, 8, kAlongX,
                                   kAlongX, 0);
    });
    perSecond("rectangle to round loft", [] {
        qv_hvacSolid solid;
        return solid.addTransition({0, 0, 0}, true, 12, 8, {20, 0, 0}, false, 10, 10, kAlongX,
                                   kAlongX, 0);
    });
    perSecond("radius elbow", [] {
        qv_hvacSolid solid;
        AcGePoint3d p1(0, 0, 0), p2(50, 50, 0);
        return solid.addRadiusElbow(p1, 12, 8, 0, 0, p2, 12, 8, kAlongX, kAlongY, true, 1.5, true,
                                    0, true);
    });
    perSecond("mitred elbow", [] {
        qv_hvacSolid solid;
        AcGePoint3d p1(0, 0, 0), p2(50, 50, 0);
        AModeler::Point3d inlet[8], outlet[8];
        AcGePoint3d mitre[8];
        return solid.addSquareElbowPrep(p1, 12, 8, p2, 12, 8, kAlongX, kAlongY, true, inlet, outlet,
                                        mitre, true, 3.0) &&
               solid.addSquareElbow(p1, 12, 8, p2, 12, 8, kAlongX, kAlongY, true, inlet, outlet,
                                    mitre, 0);
    });
    perSecond("union of two bodies", [] {
        qv_hvacSolid a, b;
        return a.addTransition({0, 0, 0}, true, 10, 10, {20, 0, 0}, true, 10, 10, kAlongX, kAlongX,
                               0) &&
               b.addTransition({10, 0, 0}, false, 8, 8, {30, 0, 0}, false, 8, 8, kAlongX, kAlongX,
                               0) &&
               a.doUnion(&b);
    });
    acrxUnloadModule(L"qv_qv-solidZuv15.arx", false);
    return 0;
}
