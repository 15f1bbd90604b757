// Runs the cadhost program the way a person would, and hands back what it printed and how it
// ended. Used by the end-to-end tests.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

struct CadhostRun {
    std::string output;
    int exitCode = -1;
};

inline std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// Arguments are passed one by one, quoted for the shell; standard input is empty. A launcher
// (a program and its arguments, such as one that changes the user) runs cadhost when given.
inline CadhostRun runCadhostWith(const std::vector<std::string>& launcher,
                                 const std::vector<std::string>& args,
                                 const std::string& workDir = "") {
    std::string command;
    if (!workDir.empty()) {
        command = "cd " + shellQuote(workDir) + " && ";
    }
    // Under the sanitizers allocations are unwound fully so that leak reports can be matched
    // against the STEP translator's one-time set-up; that makes every allocation slow. A run
    // that writes no STEP needs none of it, and unwinds the fast way.
    if (const char* options = std::getenv("ASAN_OPTIONS");
        options && std::find(args.begin(), args.end(), "--step") == args.end()) {
        std::string fast = options;
        const std::string slow = "fast_unwind_on_malloc=0";
        if (const auto at = fast.find(slow); at != std::string::npos) {
            fast.replace(at, slow.size(), "fast_unwind_on_malloc=1");
            command += "ASAN_OPTIONS=" + shellQuote(fast) + " ";
        }
    }
    for (const auto& word : launcher) {
        command += shellQuote(word) + " ";
    }
    command += shellQuote(std::string(QV_BINARY_DIR) + "/cadhost");
    for (const auto& arg : args) {
        command += " " + shellQuote(arg);
    }
    command += " </dev/null 2>&1";
    CadhostRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.output.append(buffer.data(), n);
    }
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline CadhostRun runCadhost(const std::vector<std::string>& args,
                             const std::string& workDir = "") {
    return runCadhostWith({}, args, workDir);
}

// The lines of the output without the banner lines, for comparing what a script printed.
inline std::vector<std::string> outputLines(const std::string& output) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : output) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// A new, empty folder of that name under the temporary folder (what an earlier run left there
// is removed).
inline std::filesystem::path freshFolder(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A fresh folder holding a project database made by cadhost; the drawings of a run live in it.
inline std::filesystem::path newProjectFolder(const std::string& name, CadhostRun* made = nullptr) {
    auto dir = freshFolder(name);
    CadhostRun run = runCadhost({"--new-project", dir.string()});
    if (made) {
        *made = run;
    }
    return dir;
}

// The line a script printed from "label: " on, the label included; "(not printed)" when it
// printed no such line.
inline std::string printedLine(const std::string& output, const std::string& label) {
    const std::string key = "\n" + label + ": ";
    const auto at = output.find(key);
    if (at == std::string::npos) {
        return "(not printed)";
    }
    const auto end = output.find('\n', at + 1);
    return output.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}
