// Runs the cadhost program the way a person would, and hands back what it printed and how it
// ended. Used by the end-to-end tests.
#pragma once

#include <array>
#include <cstdio>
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

inline CadhostRun runCadhost(const std::vector<std::string>& args, const std::string& workDir = "") {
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
