/*
 * Collects printed text in one process-wide buffer, passes each piece to an optional echo, and
 * routes entity listings there from static initialisation on.
 */
#include "ed/transcript.h"

#include "db/dbmain.h"

namespace {
// Entity listings (list()) go to the command line.
const bool kListingsOnTheCommandLine = [] {
    acdbSetListPrintFunction([](const ACHAR* text) { HostTranscript::instance().write(text); });
    return true;
}();
} // namespace

HostTranscript& HostTranscript::instance() {
    static HostTranscript transcript;
    return transcript;
}

void HostTranscript::write(const std::wstring& text) {
    m_text += text;
    if (m_echo) {
        m_echo(text);
    }
}

std::wstring HostTranscript::takeNew() {
    // m_taken marks where the previous call stopped: after "ab", a call, then "cd", the next call
    // returns "cd".
    std::wstring fresh = m_text.substr(m_taken);
    m_taken = m_text.size();
    return fresh;
}

void HostTranscript::clear() {
    m_text.clear();
    m_taken = 0;
}
