// One run of the host: the platform started, the HVAC module loaded, documents opened and
// LISP run in them, with the command line echoed to standard output.
#pragma once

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

    // Echoes the command line, loads the module. False when the module could not be loaded.
    bool start();
    // Opens or creates each drawing (one new unnamed drawing when there are none).
    bool openDrawings(const std::vector<std::string>& paths);
    // False when the step ended in a LISP error.
    bool run(const Step& step);
    void interactive(std::istream& in);
    // Writes the current drawing's solids as STEP; false (after saying why) when it cannot.
    bool exportStep(const std::string& path);
    // Closes the documents and unloads the module.
    void stop();

private:
    void startLine();

    bool m_started = false;
};
