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
    // Puts every line of the file into the input queue; false when it cannot be read.
    bool feedInput(const std::string& path);
    // Input requests that find the queue empty read a line of in.
    void readInputFrom(std::istream& in);
    // Draws the current drawing's model space as SVG; false when it cannot be written.
    bool writeSvg(const std::string& path);
    // Closes the documents and unloads the module.
    void stop();

private:
    void startLine();

    bool m_started = false;
};
