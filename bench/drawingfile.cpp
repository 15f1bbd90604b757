// Saving and reopening a drawing of many ducts against writing and reading the same bytes with
// plain file I/O, in one process on one disk. The save is the host's atomic save (a new file
// flushed to the disk and renamed over); the plain write flushes and renames the same way, so
// both sides pay the disk alike. Prints both times, their ratio, and the peak memory.
//
//   bench_drawingfile [ducts]      (default 100000)
#include "db/dbdrawingfile.h"
#include "db/dbsymtb.h"
#include "ducts/qvDuct.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;

double millisecondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "bench_drawingfile: %s failed: %ls\n", what, acdbDrawingFileMessage());
        std::exit(1);
    }
}

void buildDucts(AcDbDatabase& db, int count) {
    AcDbBlockTableRecord* model = nullptr;
    check(acdbOpenObject(model, db.modelSpaceId(), AcDb::kForWrite) == Acad::eOk, "model space");
    for (int i = 0; i < count; ++i) {
        auto* duct = new QvDuct;
        double x = 12.0 * (i % 500);
        double y = 12.0 * (i / 500);
        duct->setStartPoint({x, y, 96.0}, true);
        duct->setEndPoint({x + 10.0, y, 96.0}, true);
        duct->setDuctId(i + 1);
        duct->sSizeFor = L"12x8";
        duct->arHangerDist.Add(2.0);
        duct->arHangerDist.Add(-6.0);
        check(model->appendAcDbEntity(duct) == Acad::eOk, "append");
        duct->close();
    }
    model->close();
}

// The same bytes with the plain calls: write, flush, rename; read whole.
void plainWrite(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".plain";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    check(fd >= 0, "plain open");
    check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
          "plain write");
    check(::fsync(fd) == 0, "plain flush");
    ::close(fd);
    check(::rename(temporary.c_str(), path.c_str()) == 0, "plain rename");
}

std::string plainRead(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    check(file != nullptr, "plain read");
    std::string bytes;
    char buffer[1 << 16];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, got);
    }
    std::fclose(file);
    return bytes;
}

// Page faults so far (taken outside the timed parts): fresh memory costs the kernel a fault
// per page, which shows how much of a time is the allocator handing out new pages.
long minorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

long peakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QvDuct::rxInit();
    auto folder =
        std::filesystem::temp_directory_path() / ("qv-bench-drawing-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string drawing = (folder / "ducts.dwg").string();
    std::string plain = (folder / "plain.dwg").string();
    std::wstring wide(drawing.begin(), drawing.end());

    AcDbDatabase db;
    buildDucts(db, count);
    long peakBuilt = peakMegabytes();

    double save = 0.0, open = 0.0, write = 0.0, read = 0.0;
    long saveFaults = 0, openFaults = 0, writeFaults = 0, readFaults = 0;
    size_t size = 0;
    for (int round = 0; round < kRounds; ++round) {
        long faults = minorFaults();
        save += millisecondsOf([&] { check(db.saveAs(wide.c_str()) == Acad::eOk, "save"); });
        saveFaults += minorFaults() - faults;
        {
            AcDbDatabase reopened(false);
            faults = minorFaults();
            open += millisecondsOf(
                [&] { check(reopened.readDwgFile(wide.c_str()) == Acad::eOk, "reopen"); });
            openFaults += minorFaults() - faults;
            check(reopened.objectCount() == db.objectCount(), "the reopened drawing's objects");
        }
        std::string bytes = plainRead(drawing);
        size = bytes.size();
        faults = minorFaults();
        write += millisecondsOf([&] { plainWrite(plain, bytes); });
        writeFaults += minorFaults() - faults;
        faults = minorFaults();
        read += millisecondsOf([&] { check(plainRead(plain).size() == size, "plain size"); });
        readFaults += minorFaults() - faults;
    }
    save /= kRounds;
    open /= kRounds;
    write /= kRounds;
    read /= kRounds;
    std::printf("drawing of %d ducts, %.1f MB on disk (mean of %d rounds)\n", count,
                static_cast<double>(size) / 1e6, kRounds);
    std::printf("  save %.1f ms + reopen %.1f ms = %.1f ms\n", save, open, save + open);
    std::printf("  plain write %.1f ms + read %.1f ms = %.1f ms\n", write, read, write + read);
    std::printf("  ratio %.2f (save and reopen against plain file I/O)\n",
                (save + open) / (write + read));
    std::printf("  peak memory %ld MB (%ld MB after building the drawing)\n", peakMegabytes(),
                peakBuilt);
    std::printf("  page faults per round: save %ld, reopen %ld, plain write %ld, read %ld\n",
                saveFaults / kRounds, openFaults / kRounds, writeFaults / kRounds,
                readFaults / kRounds);
    std::filesystem::remove_all(folder);
    return 0;
}
