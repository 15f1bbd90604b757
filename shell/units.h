// Lengths in inches and the drawing's units: a metric project draws in millimetres.
#pragma once

constexpr double kMillimetresPerInch = 25.4;

// Inches to the current project's drawing units; unchanged without a metric project.
double toDrawingUnits(double inches);
double toDrawingUnitsAbs(double inches);
// The current project's drawing units back to inches.
double fromDrawingUnits(double value);
double inchesToMillimetres(double inches);
double millimetresToInches(double millimetres);
