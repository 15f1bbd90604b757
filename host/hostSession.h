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

    // Echoes the command line, loads the module and, with withProduct, the product's loader
    // (its LISP stand-ins). False when a module could not be loaded.
    bool start(bool withProduct = true);
    // Opens or creates each drawing (one new unnamed drawing when there are none); an empty
    // path starts a new unnamed drawing.
    bool openDrawings(const std::vector<std::string>& paths);
    // False when the step ended in a LISP error.
    bool run(const Step& step);
    void interactive(std::istream& in);
    // Closes the documents and unloads the module.
    void stop();

private:
    void startLine();

    bool m_started = false;
};
