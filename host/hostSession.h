// One run of the host: the platform started, the HVAC module loaded, documents opened and
// LISP run in them, with the command line echoed to standard output.
#pragma once

#include "mfc/uiscript.h"

#include <istream>
#include <string>
#include <vector>

class HostSession {
public:
    struct Step {
        enum Kind { kLoadFile, kEvaluate } kind;
        std::string text;
    };

    HostSession() = default;
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Echoes the command line (with every question the UI runner is asked), keeps dialog
    // positions in the registry, loads the module and, with withProduct, the product's loader
    // (its LISP stand-ins). False when a module could not be loaded.
    bool start(bool withProduct = true);
    // Dialogs and message boxes are answered from the script in the file (cadhost --ui).
    // False with the reason when the file cannot be read or is not a script.
    bool useDialogScript(const std::string& path, std::string& error);
    // Pictures that the script's steps ask for go to the folder (cadhost --ui-pictures).
    void setPictureFolder(const std::string& folder);
    // False when a step of the dialog script failed.
    bool dialogScriptOk() const { return m_dialogs.failures().empty(); }
    // Opens each drawing that exists (a ".dxf" one is imported) and starts a new one named
    // after each path that does not (one new unnamed drawing when there are none; an empty
    // path starts a new unnamed drawing). False when one could not be read; the reason is
    // printed.
    bool openDrawings(const std::vector<std::string>& paths);
    // Writes every drawing named on the command line that is still open back to its own file
    // (a ".dxf" one as DXF).
    bool saveDrawings();
    // Writes the current drawing to the file (which it then takes), or as DXF without
    // renaming it.
    bool saveCurrentAs(const std::string& path);
    bool exportCurrentDxf(const std::string& path);
    // False when the step ended in a LISP error.
    bool run(const Step& step);
    void interactive(std::istream& in);
    // Writes the current drawing's solids as STEP; false (after saying why) when it cannot.
    bool exportStep(const std::string& path);
    // Puts every line of the file into the input queue; false when it cannot be read.
    bool feedInput(const std::string& path);
    // Input requests that find the queue empty read a line of in.
    void readInputFrom(std::istream& in);
    // Draws the current drawing's model space as SVG; false when it cannot be written.
    bool writeSvg(const std::string& path, bool isometric = false);
    // Closes the documents and unloads the module.
    void stop();

private:
    void startLine();

    bool m_started = false;
    std::vector<const void*> m_namedDocuments;
    UiScriptSession m_dialogs;
};
