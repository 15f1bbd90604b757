// The drawing-file commands a script sends (OPEN, NEW, QSAVE, SAVEAS, CLOSE), put in place of
// the editor's stand-ins once the document manager is there to do them.
#pragma once

void defineFileCommands();
