#include "shell/units.h"

#include "shell/hvacApp.h"

#include <cmath>

namespace {

// Every caller runs inside a LISP call or a dialog of a drawing; without one the lengths stay
// in inches.
bool currentProjectIsMetric() {
    hvacAppData* app = getAppData();
    hvacPerDocData* current = app ? app->getCurrentDocData() : nullptr;
    return current && current->pHvacProject && current->pHvacProject->bIsMetric;
}

} // namespace

double toDrawingUnits(double inches) {
    return currentProjectIsMetric() ? inchesToMillimetres(inches) : inches;
}

double toDrawingUnitsAbs(double inches) {
    return std::fabs(toDrawingUnits(inches));
}

double fromDrawingUnits(double value) {
    return currentProjectIsMetric() ? millimetresToInches(value) : value;
}

double inchesToMillimetres(double inches) {
    return inches * kMillimetresPerInch;
}

double millimetresToInches(double millimetres) {
    return millimetres / kMillimetresPerInch;
}
