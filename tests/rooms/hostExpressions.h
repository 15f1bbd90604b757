// Expressions run in one cadhost session, the way the product's LISP runs them.
#pragma once

#include "support/cadhostRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

inline const std::string kModuleBanner = "Loading Velloran HVAC ARX 7.3.13 (15484)";

// Runs the expressions in one session and answers the lines printed after the load banner.
inline std::vector<std::string> runExpressions(const std::vector<std::string>& expressions,
                                               int& exitCode) {
    std::vector<std::string> args;
    for (const auto& expression : expressions) {
        args.push_back("-e");
        args.push_back(expression);
    }
    CadhostRun run = runCadhost(args);
    exitCode = run.exitCode;
    std::vector<std::string> lines = outputLines(run.output);
    std::vector<std::string> after;
    bool bannerSeen = false;
    for (const auto& line : lines) {
        if (bannerSeen && !line.empty()) {
            after.push_back(line);
        }
        bannerSeen = bannerSeen || line.find(kModuleBanner) != std::string::npos;
    }
    EXPECT_TRUE(bannerSeen) << run.output;
    return after;
}

// Runs (expression, printed value) steps in one session: each value as printed, and a clean
// exit.
inline void expectSteps(const std::vector<std::pair<std::string, std::string>>& steps) {
    std::vector<std::string> expressions;
    std::vector<std::string> expected;
    for (const auto& [expression, value] : steps) {
        expressions.push_back(expression);
        expected.push_back(value);
    }
    int exitCode = -1;
    EXPECT_EQ(runExpressions(expressions, exitCode), expected);
    EXPECT_EQ(exitCode, 0);
}
