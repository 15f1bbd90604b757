// Stands in for the host's command processor as modules and scripts reach it (acedCommandS,
// acedCommand, LISP's command): the view commands ZOOM (Extents, All, Window, Center,
// Previous, a scale "nX" or n) and REDRAW, REGEN; and the drawing-file commands OPEN, NEW,
// QSAVE, SAVEAS and CLOSE, which the document layer provides (until it does they answer an
// error saying so). A command reads its answers from the request, then from the input
// queue. Any other name answers an error naming it.
#pragma once

#include "ge/gepnt.h"
#include "lisp/adsdef.h"

#include <functional>
#include <string>
#include <vector>

// The answers a command is given, then what the user types.
class EdCommandInput {
public:
    explicit EdCommandInput(const resbuf* answers) : m_next(answers) {}
    // The next answer as text (points as "x,y,z"); false when the user cancelled.
    bool text(const ACHAR* prompt, std::wstring& answer);
    // The next answer as a point; RTNORM, RTNONE (Enter or ""), RTCAN, or RTKWORD with the
    // text in keyword.
    int point(const ACHAR* prompt, AcGePoint3d& result, std::wstring& keyword);

private:
    const resbuf* m_next;
};

using EdCommandHandler = std::function<int(EdCommandInput& input)>;

// Puts a command in place of the standard one of that name (any case).
void edDefineCommand(const std::wstring& name, EdCommandHandler handler);
bool edHasCommand(const std::wstring& name);
