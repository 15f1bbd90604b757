#include "host/hostSession.h"

#include "apps/acdocman.h"
#include "ed/aced.h"
#include "ed/transcript.h"
#include "lisp/engine.h"
#include "mfc/wformat.h"
#include "rx/rxregsvc.h"
#include "solid/solidbodies.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

namespace {

constexpr const wchar_t* kHvacModule = L"qv_hvacZuv15.arx";

void echo(const std::wstring& text) {
    if (text.empty()) {
        return;
    }
    std::string bytes = qvfmt::narrow(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

} // namespace

HostSession::~HostSession() {
    stop();
}

bool HostSession::start() {
    HostTranscript::instance().setEcho(echo);
    m_started = true;
    if (!acrxLoadModule(kHvacModule, false, false)) {
        acutPrintf(L"\nCannot load the module %ls.", kHvacModule);
        return false;
    }
    return true;
}

// Output of each step starts on a line of its own.
void HostSession::startLine() {
    const std::wstring& printed = HostTranscript::instance().text();
    if (!printed.empty() && printed.back() != L'\n') {
        acutPrintf(L"\n");
    }
}

bool HostSession::openDrawings(const std::vector<std::string>& paths) {
    AcApDocManager* manager = acDocManagerPtr();
    if (paths.empty()) {
        return manager->newDocument() != nullptr;
    }
    bool ok = true;
    for (const auto& path : paths) {
        std::wstring name = qvfmt::widen(path);
        if (std::filesystem::exists(path)) {
            // Drawing files are not read yet: refuse rather than start an empty drawing that a
            // later save would write over the file.
            acutPrintf(L"\nCannot open %ls: reading drawing files is not available yet.",
                       name.c_str());
            ok = false;
            continue;
        }
        ok = manager->newDocument(name.c_str()) != nullptr && ok;
    }
    return ok;
}

bool HostSession::run(const Step& step) {
    startLine();
    std::wstring text = qvfmt::widen(step.text);
    LispOutcome outcome = step.kind == Step::kLoadFile ? lispLoadFile(text) : lispEvaluate(text);
    if (outcome.ok && step.kind == Step::kEvaluate) {
        startLine();
        acutPrintf(L"%ls\n", outcome.value.c_str());
    }
    return outcome.ok;
}

void HostSession::interactive(std::istream& in) {
    std::wstring pending;
    std::string line;
    for (;;) {
        startLine();
        std::fputs(pending.empty() ? "Command: " : "> ", stdout);
        std::fflush(stdout);
        if (!std::getline(in, line)) {
            break;
        }
        pending += qvfmt::widen(line) + L"\n";
        if (!lispIsComplete(pending)) {
            continue;
        }
        LispOutcome outcome = lispEvaluate(pending);
        pending.clear();
        if (outcome.ok) {
            startLine();
            acutPrintf(L"%ls\n", outcome.value.c_str());
        }
    }
    std::fputs("\n", stdout);
}

bool HostSession::exportStep(const std::string& path) {
    startLine();
    std::wstring name = qvfmt::widen(path);
    int count = 0;
    std::wstring error;
    if (!acdbWriteSolidsAsStep(acdbHostApplicationServices()->workingDatabase(), name, count,
                               error)) {
        acutPrintf(L"Cannot write %ls: %ls.\n", name.c_str(), error.c_str());
        return false;
    }
    acutPrintf(L"Wrote %d solid%ls to %ls\n", count, count == 1 ? L"" : L"s", name.c_str());
    return true;
}

void HostSession::stop() {
    if (!m_started) {
        return;
    }
    m_started = false;
    if (AcApDocManager* manager = acDocManagerPtr()) {
        manager->closeAllDocuments();
    }
    acrxUnloadAllModules();
    startLine();
    HostTranscript::instance().setEcho(nullptr);
}
