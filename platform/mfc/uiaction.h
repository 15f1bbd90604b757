// One action of a person on a dialog, as a dialog script gives it: a verb ("click",
// "dblclick", "type", "pick", "check", "drag", "key", "resize", "picture"), the control it
// acts on (by its template name or id; empty for the dialog itself), its arguments, and the
// keys held while it happens.
#pragma once

#include "mfc/afxstr.h"

#include <vector>

struct UiAction {
    CString verb;
    CString control;
    std::vector<CString> arguments;
    bool ctrl = false;
    bool shift = false;
    int line = 0; // in the script, for messages

    // The action as the script wrote it, for the log.
    CString describe() const;
    // Argument i as an integer; false when it is missing or not a number.
    bool intArgument(size_t index, int& value) const;
};
