// cadhost: the CAD host program. It starts the platform, loads the HVAC module, opens or
// creates drawings and runs LISP from files, expressions and an interactive prompt.
#include "database/projectTemplate.h"
#include "host/hostSession.h"
#include "mfc/wformat.h"
#include "win32/winreg.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Printed to standard output by --help or -h alone. A wrong command line gets a one-line message
// on standard error instead, so help text never mixes with an error.
const char* const kUsage =
    "Usage: cadhost [options] [drawing ...]\n"
    "\n"
    "Starts the CAD host, loads the HVAC module (qv_hvacZuv15.arx, found beside cadhost),\n"
    "opens the drawings given and then runs the -l and -e options in the order given.\n"
    "A drawing that exists is opened (a drawing file of this host; a path ending in .dxf\n"
    "is imported from DXF); a drawing file that cannot be read is refused and left as it\n"
    "is. A drawing path that does not exist yet starts a new drawing with that name;\n"
    "without drawings one new unnamed drawing is started. The last drawing named is\n"
    "current.\n"
    "The product's LISP stand-ins (product/, with the product's loader qv_product.arx)\n"
    "are loaded into every drawing unless --no-product is given.\n"
    "\n"
    "Options:\n"
    "  -l FILE     load (evaluate) a LISP file\n"
    "  -e EXPR     evaluate a LISP expression and print its value as LISP prints it\n"
    "  -n          start a new unnamed drawing at this place among the drawings\n"
    "  --no-product\n"
    "              do not load the product's LISP stand-ins\n"
    "  -i          an interactive LISP prompt after the other options, when standard\n"
    "              input is a terminal; requests for points and other input read\n"
    "              the terminal too, one event a line (see --input)\n"
    "  --input FILE\n"
    "              feed the input queue from FILE, one event a line, before anything\n"
    "              runs: \"x,y\" or \"x,y,z\" a picked point, \"@dx,dy\" a point\n"
    "              relative to the last one, \"move x,y\" a cursor move (seen by\n"
    "              drags), an empty line Enter, \"ESC\" Esc, anything else the text\n"
    "              typed (a keyword, a number, a string). When the queue runs out a\n"
    "              request answers as Esc would\n"
    "  --svg FILE  after everything else, draw the current drawing's model space as\n"
    "              an SVG picture in FILE\n"
    "  --svg-iso FILE  the same as an isometric view from the south-east (solids as\n"
    "              shaded faces)\n"
    "  -o FILE     when everything has run, save the current drawing as FILE (a drawing\n"
    "              file of this host; DXF when FILE ends in .dxf); it then takes that name\n"
    "  --save      when everything has run, save each drawing to its own file (a drawing\n"
    "              opened from DXF back as DXF); a new drawing never replaces a file it\n"
    "              did not read\n"
    "  --dxf FILE  when everything has run, write the current drawing as DXF to FILE\n"
    "  --new-project DIR\n"
    "              create a new project database DIR/qv_hvac.qv from the project\n"
    "              template before anything else; refused when DIR already holds a\n"
    "              project database. Given without drawings or other options, cadhost\n"
    "              exits after it without starting the host\n"
    "  --ui SCRIPT dialogs and message boxes are answered from the dialog script SCRIPT\n"
    "              (the steps a person takes in each dialog, by dialog name; see\n"
    "              README.md). Without one every dialog is cancelled and every box gets\n"
    "              its default answer; each question and answer is printed\n"
    "  --ui-pictures DIR\n"
    "              write the pictures (SVG) that the script's \"picture\" steps ask for\n"
    "              into DIR, one per step, named after the dialog and the picture\n"
    "  --registry FILE\n"
    "              keep the per-user registry in FILE instead of\n"
    "              $XDG_CONFIG_HOME/velloran/registry.txt (~/.config when unset)\n"
    "  --step FILE write the solids of the current drawing (host solids and fitting\n"
    "              solids) to FILE as STEP, one solid per body, after the other options\n"
    "  --help      this text\n"
    "\n"
    "Everything printed on the command line (by LISP and by the module) goes to standard\n"
    "output. The exit status is 0 when every file and expression ran without a LISP error\n"
    "and every drawing could be opened, saved and written, every project database\n"
    "created and every dialog script step played, 1 otherwise;\n"
    "2 for a wrong command line.\n";

// What parseOptions gathers and main carries out. Options kept in a vector may be repeated and add
// up in the order given; of those kept in a plain string the last one wins, and an empty string
// means the option was not given. -l and -e share one list, so "-e A -l F -e B" runs in exactly
// that order.
struct Options {
    std::vector<HostSession::Step> steps;
    // An empty string stands for -n. "a.dwg -n b.dwg" gives {"a.dwg", "", "b.dwg"}, so the unnamed
    // drawing keeps its place and b.dwg, opened last, ends up current.
    std::vector<std::string> drawings;
    std::vector<std::string> newProjects;
    std::vector<std::string> inputFiles;
    std::vector<std::string> stepFiles;
    std::string svgFile;
    std::string svgIsoFile;
    std::string saveAs;
    std::string dxfOut;
    bool saveAll = false;
    std::string dialogScript;
    std::string pictureFolder;
    std::string registryFile;
    bool interactive = false;
    bool withProduct = true;
};

// Answers false after saying why a project database could not be made.
bool createNewProjects(const std::vector<std::string>& folders) {
    // One failure makes the answer false but does not end the loop: the remaining folders are
    // still tried, and each gets its own message.
    bool ok = true;
    for (const auto& folder : folders) {
        CString path, error;
        if (createProjectDatabase(CString(folder.c_str()), path, error)) {
            std::printf("Created the project database %s\n", qvfmt::narrow(path.str()).c_str());
        } else {
            std::fprintf(stderr, "cadhost: %s\n", qvfmt::narrow(error.str()).c_str());
            ok = false;
        }
    }
    // Failures go to standard error while successes may still sit in the standard output buffer;
    // flushing puts them out before the host starts printing.
    std::fflush(stdout);
    return ok;
}

// Answers false after printing what is wrong with the command line.
bool parseOptions(int argc, char** argv, Options& options, bool& helpOnly) {
    helpOnly = false;
    // Starts at 1 because argv[0] is the program. Options that take a value move i on themselves,
    // so that the value is not read again as an option or a drawing.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Help ends the parsing at once: what follows is not checked, and main drops what was
        // gathered before. A mistake standing before --help is still reached first and refused.
        if (arg == "--help" || arg == "-h") {
            helpOnly = true;
            return true;
        }
        if (arg == "-l" || arg == "-e") {
            // The bound is checked before ++i reads the next word. That word is taken as it
            // stands, even with a leading dash: "-e -n" evaluates the text "-n" and starts no
            // drawing.
            if (i + 1 >= argc) {
                std::cerr << "cadhost: " << arg << " needs an argument\n";
                return false;
            }
            auto kind = arg == "-l" ? HostSession::Step::kLoadFile : HostSession::Step::kEvaluate;
            options.steps.push_back({kind, argv[++i]});
        } else if (arg == "--new-project") {
            if (i + 1 >= argc) {
                std::cerr << "cadhost: " << arg << " needs a folder\n";
                return false;
            }
            options.newProjects.push_back(argv[++i]);
        } else if (arg == "-n") {
            options.drawings.emplace_back();
        } else if (arg == "--no-product") {
            options.withProduct = false;
        } else if (arg == "--svg-iso") {
            if (i + 1 >= argc) {
                std::cerr << "cadhost: " << arg << " needs a file\n";
                return false;
            }
            options.svgIsoFile = argv[++i];
        } else if (arg == "--input" || arg == "--svg") {
            if (i + 1 >= argc) {
                std::cerr << "cadhost: " << arg << " needs a file\n";
                return false;
            }
            if (arg == "--input") {
                options.inputFiles.push_back(argv[++i]);
            } else {
                options.svgFile = argv[++i];
            }
        } else if (arg == "-o" || arg == "--dxf") {
            // Each of the two keeps a single path, so a second -o replaces the first instead of
            // saving twice.
            if (i + 1 >= argc) {
                std::cerr << "cadhost: " << arg << " needs a file\n";
                return false;
            }
            (arg == "-o" ? options.saveAs : options.dxfOut) = argv[++i];
        } else if (arg == "--save") {
            options.saveAll = true;
        } else if (arg == "--step") {
            if (i + 1 >= argc) {
                std::cerr << "cadhost: " << arg << " needs a file\n";
                return false;
            }
            options.stepFiles.push_back(argv[++i]);
        } else if (arg == "--ui" || arg == "--ui-pictures" || arg == "--registry") {
            if (i + 1 >= argc) {
                std::cerr << "cadhost: " << arg << " needs "
                          << (arg == "--ui-pictures" ? "a folder" : "a file") << "\n";
                return false;
            }
            // A reference to the field that belongs to the option, so the one assignment below
            // serves all three. The last branch needs no test, because the enclosing condition
            // leaves only --registry.
            std::string& target = arg == "--ui"            ? options.dialogScript
                                  : arg == "--ui-pictures" ? options.pictureFolder
                                                           : options.registryFile;
            target = argv[++i];
        } else if (arg == "-i") {
            options.interactive = true;
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "cadhost: unknown option " << arg << " (see cadhost --help)\n";
            return false;
        } else {
            options.drawings.push_back(arg);
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    bool helpOnly = false;
    // Parsing has no side effects beyond its messages, so a wrong command line ends here before
    // any project, registry file or drawing is touched.
    if (!parseOptions(argc, argv, options, helpOnly)) {
        return 2;
    }
    if (helpOnly) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    // Runs before the session exists, since it needs neither the platform started nor a document.
    // A failure is only remembered in ok; when there is other work the run goes on and ends with
    // status 1.
    bool ok = createNewProjects(options.newProjects);
    if (!options.newProjects.empty() && options.steps.empty() && options.drawings.empty() &&
        !options.interactive) {
        return ok ? 0 : 1;
    }

    // Must come before start(), which installs dialog positions kept in the registry and loads
    // modules; from there on the chosen file has to be in place.
    if (!options.registryFile.empty()) {
        registrySetFile(CString(qvfmt::widen(options.registryFile)));
    }
    HostSession session;
    if (!options.dialogScript.empty()) {
        std::string error;
        // An unusable script counts as a wrong command line, hence status 2. The session has not
        // been started yet, so its destructor has nothing to close.
        if (!session.useDialogScript(options.dialogScript, error)) {
            std::cerr << "cadhost: " << error << "\n";
            return 2;
        }
    }
    if (!options.pictureFolder.empty()) {
        session.setPictureFolder(options.pictureFolder);
    }
    // The call stands to the left of "&& ok" here and in the steps below. The other way round, an
    // earlier failure would short-circuit the expression and the call would be skipped; this way
    // each step runs and ok only remembers that something failed.
    ok = session.start(options.withProduct) && ok;
    // Queued before the drawings open and the steps run, so the first request for input already
    // finds these lines. Several files are loaded in the order given.
    for (const auto& file : options.inputFiles) {
        ok = session.feedInput(file) && ok;
    }
    // With -i but standard input redirected or piped, neither the live input source nor the prompt
    // is used, and the rest runs as a batch.
    bool terminal = options.interactive && isatty(STDIN_FILENO);
    if (terminal) {
        // Set before the steps, so a request made by an -l or -e step can already be answered at
        // the keyboard once the queued lines are used up.
        session.readInputFrom(std::cin);
    }
    ok = session.openDrawings(options.drawings) && ok;
    for (const auto& step : options.steps) {
        ok = session.run(step) && ok;
    }
    // The prompt comes before the output options, so what is done at it is part of the files
    // written below.
    if (terminal) {
        session.interactive(std::cin);
    }
    for (const auto& file : options.stepFiles) {
        ok = session.exportStep(file) && ok;
    }
    // Has to precede -o, which renames the current drawing. With "a.dwg --save -o b.dwg" the
    // drawing goes to a.dwg first and then to b.dwg; in the other order a.dwg would keep its old
    // content.
    if (options.saveAll) {
        ok = session.saveDrawings() && ok;
    }
    if (!options.saveAs.empty()) {
        ok = session.saveCurrentAs(options.saveAs) && ok;
    }
    // Exporting leaves the drawing's name alone, so it may follow -o without undoing the name set
    // there.
    if (!options.dxfOut.empty()) {
        ok = session.exportCurrentDxf(options.dxfOut) && ok;
    }
    if (!options.svgFile.empty()) {
        ok = session.writeSvg(options.svgFile) && ok;
    }
    if (!options.svgIsoFile.empty()) {
        ok = session.writeSvg(options.svgIsoFile, true) && ok;
    }
    // Stopped by hand rather than left to the destructor, because closing documents and unloading
    // modules can still bring up dialogs. A script step that fails during that must be counted by
    // dialogScriptOk() below. The destructor's own call then does nothing.
    session.stop();
    ok = session.dialogScriptOk() && ok;
    return ok ? 0 : 1;
}
