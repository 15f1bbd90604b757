// The feet-and-inches forms that work in the current project's drawing units. They live
// apart from the plain forms because they need a current drawing with a project.
#include "shell/formatting.h"

// The current project's length conversions (metric projects draw in millimetres).
double toDrawingUnits(double inches);
double fromDrawingUnits(double value);

double parseFeetInches(CString text) {
    return toDrawingUnits(parseFeetInchesPlain(text));
}

CString formatFeetInches(double value) {
    return feetInchesText(fromDrawingUnits(value));
}
