/*
 * Drives one run of the host on behalf of the command line. start() connects the transcript to
 * standard output, puts the commands and dialog hooks in place and loads the modules; documents
 * are then opened through the document manager, LISP steps run in the current one, and results are
 * saved or exported. Messages go through acutPrintf into the shared transcript, which startLine()
 * consults to begin on a fresh line. stop() undoes the hooks after closing the documents, and runs
 * once however often it is called.
 */
#include "host/hostSession.h"

#include "apps/acdocman.h"
#include "db/dbdrawingfile.h"
#include "ed/aced.h"
#include "ed/edinput.h"
#include "ed/transcript.h"
#include "gi/gisvg.h"
#include "host/fileCommands.h"
#include "lisp/engine.h"
#include "mfc/wformat.h"
#include "rx/rxregsvc.h"
#include "solid/solidbodies.h"
#include "win32/winreg.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

namespace {

constexpr const wchar_t* kHvacModule = L"qv_hvacZuv15.arx";
constexpr const wchar_t* kProductModule = L"qv_product.arx";

// Written by length and flushed piece by piece, so that the text keeps its order with the prompts
// that interactive() writes straight to standard output.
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

bool HostSession::start(bool withProduct) {
    // Comes first so that whatever the modules print while loading is already seen.
    HostTranscript::instance().setEcho(echo);
    m_started = true;
    defineFileCommands();
    installRegistryDialogPositions();
    // Each question put to the UI runner, with its answer, becomes a line of the transcript.
    // stop() takes the listener out again.
    defaultUiRunner().setLogListener([](const ScriptedUiRunner::LogEntry& entry) {
        acutPrintf(L"\n[ui] %ls", entry.line().GetString());
    });
    m_dialogs.setReporter([](const CString& failure) {
        acutPrintf(L"\n[ui] dialog script failed: %ls", failure.GetString());
    });
    bool ok = true;
    // Without the product the second entry is null and is skipped. Both modules are tried even
    // when the first fails, so one run reports everything that is missing.
    for (const wchar_t* module : {kHvacModule, withProduct ? kProductModule : nullptr}) {
        if (module && !acrxLoadModule(module, false, false)) {
            acutPrintf(L"\nCannot load the module %ls.", module);
            ok = false;
        }
    }
    return ok;
}

bool HostSession::useDialogScript(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the dialog script " + path;
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    UiScript script;
    CString problem;
    // The script is parsed completely before it is installed; a file with a mistake leaves the
    // dialogs as they were.
    if (!parseDialogScript(CString(qvfmt::widen(bytes)), script, problem)) {
        error = path + ": " + qvfmt::narrow(problem.str());
        return false;
    }
    m_dialogs.install(defaultUiRunner(), script);
    return true;
}

void HostSession::setPictureFolder(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    m_dialogs.setPictureFolder(CString(qvfmt::widen(folder)));
}

// Output of each step starts on a line of its own.
void HostSession::startLine() {
    // Judges by the transcript's last character, so text written directly to standard output does
    // not count. An empty transcript needs no line break.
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
        if (path.empty()) {
            ok = manager->newDocument() != nullptr && ok;
            continue;
        }
        std::wstring name = qvfmt::widen(path);
        std::error_code error;
        // Decides between reading and creating: an existing path is opened or refused, a path that
        // does not exist becomes the name of a new, empty drawing.
        if (std::filesystem::exists(path, error)) {
            // A drawing that cannot be read is refused, never replaced by an empty one that a
            // later save would write over the file.
            AcApDocument* document = manager->openDocument(name.c_str());
            if (document == nullptr) {
                acutPrintf(L"\nCannot open %ls.", acdbDrawingFileMessage());
                ok = false;
                continue;
            }
            if (*acdbDrawingFileNotes() != 0) {
                acutPrintf(L"\n%ls.", acdbDrawingFileNotes());
            }
            // Only drawings with a path of their own are remembered. Those started by an empty
            // path or an empty list are left out, so saveDrawings() passes them over.
            m_namedDocuments.push_back(document);
            continue;
        }
        AcApDocument* document = manager->newDocument(name.c_str());
        if (document != nullptr) {
            m_namedDocuments.push_back(document);
        }
        ok = document != nullptr && ok;
    }
    return ok;
}

namespace {

// The drawing file's message usually says more than a status code, so the status text is used only
// when that message is empty.
bool reportSave(Acad::ErrorStatus es, const wchar_t* what, const std::wstring& name) {
    if (es == Acad::eOk) {
        acutPrintf(L"\n%ls %ls.\n", what, name.c_str());
        return true;
    }
    const wchar_t* message = acdbDrawingFileMessage();
    acutPrintf(L"\nCannot save %ls: %ls.\n", name.c_str(),
               *message != 0 ? message : acadErrorStatusText(es));
    return false;
}

} // namespace

bool HostSession::saveDrawings() {
    AcApDocManager* manager = acDocManagerPtr();
    std::unique_ptr<AcApDocumentIterator> documents(manager->newAcApDocumentIterator());
    bool ok = true;
    // Goes over the documents open now and looks each up in m_namedDocuments, not the reverse. The
    // remembered pointers are only compared, never followed, since a script may have closed and
    // freed some of those documents.
    for (; !documents->done(); documents->step()) {
        AcApDocument* document = documents->document();
        if (std::find(m_namedDocuments.begin(), m_namedDocuments.end(), document) ==
            m_namedDocuments.end()) {
            continue;
        }
        startLine();
        ok = reportSave(manager->saveDocument(document), L"Saved", document->fileName()) && ok;
    }
    return ok;
}

namespace {

// Writes the current drawing with the manager's operation and says how it went.
bool writeCurrent(const std::string& path, const wchar_t* done,
                  Acad::ErrorStatus (AcApDocManager::*write)(AcApDocument*, const ACHAR*)) {
    AcApDocManager* manager = acDocManagerPtr();
    std::wstring name = qvfmt::widen(path);
    if (manager->curDocument() == nullptr) {
        acutPrintf(L"\nCannot save %ls: there is no current drawing.\n", name.c_str());
        return false;
    }
    return reportSave((manager->*write)(manager->curDocument(), name.c_str()), done, name);
}

} // namespace

bool HostSession::saveCurrentAs(const std::string& path) {
    startLine();
    return writeCurrent(path, L"Saved", &AcApDocManager::saveDocumentAs);
}

bool HostSession::exportCurrentDxf(const std::string& path) {
    startLine();
    return writeCurrent(path, L"Wrote DXF", &AcApDocManager::exportDxf);
}

bool HostSession::run(const Step& step) {
    startLine();
    std::wstring text = qvfmt::widen(step.text);
    LispOutcome outcome = step.kind == Step::kLoadFile ? lispLoadFile(text) : lispEvaluate(text);
    // Only an expression has its value printed; a loaded file shows just what its own code prints.
    // startLine() is needed again because the evaluation may have left a line unfinished.
    if (outcome.ok && step.kind == Step::kEvaluate) {
        startLine();
        acutPrintf(L"%ls\n", outcome.value.c_str());
    }
    return outcome.ok;
}

// Gathers lines until they form a complete expression. Typing "(+ 1" leaves it pending and the
// prompt turns to "> "; after "2)" the text "(+ 1\n2)\n" is evaluated as one. A LISP error only
// drops that text and the prompt returns. End of input leaves the loop, and an unfinished
// expression is discarded.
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
    // Works on the working database, which the document manager sets to the active document's
    // whenever it activates one.
    if (!acdbWriteSolidsAsStep(acdbHostApplicationServices()->workingDatabase(), name, count,
                               error)) {
        acutPrintf(L"Cannot write %ls: %ls.\n", name.c_str(), error.c_str());
        return false;
    }
    acutPrintf(L"Wrote %d solid%ls to %ls\n", count, count == 1 ? L"" : L"s", name.c_str());
    return true;
}

bool HostSession::feedInput(const std::string& path) {
    std::wstring error;
    if (!EdInputQueue::instance().loadFile(path, error)) {
        startLine();
        acutPrintf(L"Cannot read the input: %ls\n", error.c_str());
        return false;
    }
    return true;
}

void HostSession::readInputFrom(std::istream& in) {
    // The lambda keeps a reference to the stream, so the stream must live until stop() clears the
    // line source. Answering false tells the queue that no more lines will come.
    EdInputQueue::instance().setLineSource([&in](std::wstring& line) {
        std::string bytes;
        if (!std::getline(in, bytes)) {
            return false;
        }
        line = qvfmt::widen(bytes);
        return true;
    });
}

bool HostSession::writeSvg(const std::string& path, bool isometric) {
    startLine();
    AcApDocument* document = acDocManagerPtr()->curDocument();
    std::wstring error;
    GiSvgOptions options;
    options.isometric = isometric;
    if (document == nullptr || !giSaveModelSpaceSvg(document->database(), path, error, options)) {
        acutPrintf(L"Cannot draw the picture: %ls\n",
                   document == nullptr ? L"there is no drawing" : error.c_str());
        return false;
    }
    acutPrintf(L"Wrote the picture %ls\n", qvfmt::widen(path).c_str());
    return true;
}

void HostSession::stop() {
    if (!m_started) {
        return;
    }
    // Cleared before the work starts, so a second call, such as the destructor's after main's,
    // returns at once.
    m_started = false;
    if (AcApDocManager* manager = acDocManagerPtr()) {
        // Documents close while the modules are still loaded, because module code may be listening
        // for the closing events.
        manager->closeAllDocuments();
    }
    acrxUnloadAllModules();
    defaultUiRunner().setLogListener(nullptr);
    startLine();
    // The echo is removed only after the documents and modules are gone and the last line is
    // ended; otherwise their closing messages would not reach standard output.
    HostTranscript::instance().setEcho(nullptr);
    EdInputQueue::instance().setLineSource(nullptr);
}
