/*
 * Formats printf-style messages into the host transcript, returning their length in characters,
 * and turns its text screen on or off, where the answer is always RTNORM.
 */
#include "ed/aced.h"

#include "ed/transcript.h"
#include "mfc/wformat.h"

int acutPrintf(const ACHAR* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = qvfmt::vformat(format, args);
    va_end(args);
    HostTranscript::instance().write(text);
    return static_cast<int>(text.size());
}

int acedTextScr() {
    HostTranscript::instance().setTextScreenShown(true);
    return RTNORM;
}

int acedGraphScr() {
    HostTranscript::instance().setTextScreenShown(false);
    return RTNORM;
}
