// The whole 3D model of the example duct network (examples/ductwork-3d.lsp) as the product's
// 3D command builds it: the fitting at every duct's end, the diffuser and every duct's body,
// through the module's drawTriple functions, in one process as cadhost runs them. The network
// is drawn once in a scratch project; the model is then built again and again for about the
// time given, each time in place of the one before (its solids erased untimed, as a new run of
// the 3D command replaces them), and the pieces made per second are printed.
//
//   bench_fittingModel [seconds]      (default 3)
#include "database/projectTemplate.h"
#include "host/hostSession.h"
#include "lisp/engine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

bool evaluate(const std::wstring& text, std::wstring* value = nullptr) {
    const LispOutcome outcome = lispEvaluate(text);
    if (!outcome.ok) {
        std::fprintf(stderr, "bench_fittingModel: %ls\n", outcome.error.c_str());
        return false;
    }
    if (value) {
        *value = outcome.value;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (!(seconds > 0.0)) {
        std::fprintf(stderr, "usage: bench_fittingModel [seconds]\n");
        return 2;
    }
    std::string folder =
        (std::filesystem::temp_directory_path() / "bench-fittingModel-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::fprintf(stderr, "bench_fittingModel: no scratch folder\n");
        return 1;
    }
    CString created, error;
    if (!createProjectDatabase(CString(folder.c_str()), created, error,
                               CString(QV_SOURCE_DIR "/product/project-template.txt"))) {
        std::fprintf(stderr, "bench_fittingModel: %ls\n", error.GetString());
        return 1;
    }
    int status = 1;
    {
        HostSession session;
        const std::string example = QV_SOURCE_DIR "/examples/ductwork-3d.lsp";
        std::wstring pieces;
        if (session.start() && session.openDrawings({folder + "/plan.dwg"}) &&
            session.run({HostSession::Step::kLoadFile, example}) &&
            evaluate(L"net-pieces", &pieces)) {
            const long perModel = std::stol(pieces);
            long models = 0;
            double elapsed = 0.0;
            bool ok = true;
            while (ok && elapsed < seconds) {
                ok = evaluate(
                    L"(if (setq old (ssget \"X\" '((0 . \"QV_HVACSOLID\"))))"
                    L"  (repeat (setq i (sslength old)) (entdel (ssname old (setq i (1- i))))))");
                const auto start = Clock::now();
                ok = ok && evaluate(L"(net-build-3d)");
                elapsed += std::chrono::duration<double>(Clock::now() - start).count();
                ++models;
            }
            std::wstring total;
            if (ok && evaluate(L"net-pieces", &total) && perModel > 0 &&
                std::stol(total) == perModel * (models + 1)) {
                std::printf("\nexample network: %ld pieces a model, %ld models in %.2f s\n",
                            perModel, models, elapsed);
                std::printf("%.1f pieces per second, %.1f models per second\n",
                            perModel * models / elapsed, models / elapsed);
                status = 0;
            } else {
                std::fprintf(stderr, "bench_fittingModel: a model came out incomplete\n");
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
