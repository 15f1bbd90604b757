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
    // positions in the registry, loads the module. False when the module could not be loaded.
    bool start();
    // Dialogs and message boxes are answered from the script in the file (cadhost --ui).
    // False with the reason when the file cannot be read or is not a script.
    bool useDialogScript(const std::string& path, std::string& error);
    // Pictures that the script's steps ask for go to the folder (cadhost --ui-pictures).
    void setPictureFolder(const std::string& folder);
    // False when a step of the dialog script failed.
    bool dialogScriptOk() const { return m_dialogs.failures().empty(); }
    // Opens or creates each drawing (one new unnamed drawing when there are none).
    bool openDrawings(const std::vector<std::string>& paths);
    // False when the step ended in a LISP error.
    bool run(const Step& step);
    void interactive(std::istream& in);
    // Closes the documents and unloads the module.
    void stop();

private:
    void startLine();

    bool m_started = false;
    UiScriptSession m_dialogs;
};
