// Drawing connected ducts with qvDuct as the product's LISP draws them: each duct starts where
// the last one ended, so every call finds its upstream neighbour, takes its data and adds a
// row. Runs of 2,000 and 20,000 ducts (or the counts given), each in a new project, through
// cadhost beside this program; the ducts snake over rows of 100 so that the drawing's density
// stays the same, and the view shows the whole run as a person's would. Prints the time per
// duct of each run and the ratio of the last to the first.
//
//   bench_ductDrawing [count ...]      (default 2000 20000)
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kDuctsPerRow = 100;
constexpr double kDuctLength = 120.0;

fs::path ownFolder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path() : self.parent_path();
}

std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.append(buffer.data(), n);
    }
    pclose(pipe);
    return output;
}

// The LISP that draws count ducts and prints "SECONDS <s> KEYS <n>".
std::string drawingLisp(int count) {
    const int rows = count / kDuctsPerRow + 1;
    const double width = kDuctsPerRow * kDuctLength;
    const double height = rows * kDuctLength;
    const double size = std::max(width, height) * 1.2;
    return "(progn (command \"ZOOM\" \"C\" (list " + std::to_string(width / 2) + " " +
           std::to_string(height / 2) + ") " + std::to_string(size) +
           ")"
           " (setq i 0 x 0.0 y 0.0 dir 1.0 last nil)"
           " (clocks-start \"ducts\")"
           " (while (< i " +
           std::to_string(count) +
           ")"
           "   (if (= (rem (1+ i) " +
           std::to_string(kDuctsPerRow) +
           ") 0)"
           "     (setq nx x ny (+ y " +
           std::to_string(kDuctLength) +
           ") ndir (- dir))"
           "     (setq nx (+ x (* dir " +
           std::to_string(kDuctLength) +
           ")) ny y ndir dir))"
           "   (setq last (qvDuct (list x y) (list nx ny)) x nx y ny dir ndir i (1+ i)))"
           " (princ (strcat \"\\nSECONDS \" (rtos (clocks-end \"ducts\") 2 6) \" KEYS \""
           " (itoa (length (ssgetx-duct))) \" LAST \" (if last (rtos last 2 0) \"nil\")))"
           " (princ))";
}

bool timeRun(const fs::path& cadhost, int count, double& perDuct) {
    const fs::path project =
        fs::temp_directory_path() /
        ("bench-ducts-" + std::to_string(getpid()) + "-" + std::to_string(count));
    fs::remove_all(project);
    fs::create_directories(project);
    const std::string quotedHost = "'" + cadhost.string() + "'";
    run(quotedHost + " --new-project '" + project.string() + "' 2>&1");
    const std::string lisp = drawingLisp(count);
    const std::string output = run(quotedHost + " '" + (project / "plan.dwg").string() + "' -e '" +
                                   lisp + "' 2>&1 </dev/null");
    fs::remove_all(project);
    const size_t at = output.rfind("SECONDS ");
    double seconds = 0.0;
    int keys = 0;
    if (at == std::string::npos ||
        std::sscanf(output.c_str() + at, "SECONDS %lf KEYS %d", &seconds, &keys) != 2 ||
        keys != count) {
        std::fprintf(stderr, "bench_ductDrawing: the run of %d ducts failed:\n%s\n", count,
                     output.substr(output.size() > 2000 ? output.size() - 2000 : 0).c_str());
        return false;
    }
    perDuct = seconds / count;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        counts.push_back(std::atoi(argv[i]));
        if (counts.back() <= 0) {
            std::fprintf(stderr, "usage: bench_ductDrawing [count ...]\n");
            return 2;
        }
    }
    if (counts.empty()) {
        counts = {2000, 20000};
    }
    const fs::path cadhost = ownFolder() / "cadhost";
    std::vector<double> perDuct;
    for (int count : counts) {
        double seconds = 0.0;
        if (!timeRun(cadhost, count, seconds)) {
            return 1;
        }
        perDuct.push_back(seconds);
        std::printf("%6d ducts: %.1f us per duct\n", count, seconds * 1e6);
        std::fflush(stdout);
    }
    if (perDuct.size() > 1) {
        std::printf("per duct, %d against %d: %.2f times\n", counts.back(), counts.front(),
                    perDuct.back() / perDuct.front());
    }
    return 0;
}
