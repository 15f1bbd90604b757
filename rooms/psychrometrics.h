// Moist-air properties in inch-pound units and the hourly routines of the CLTD method.
// Temperatures in degrees F, altitudes in feet, pressures in psia, humidity ratios in pounds
// of water per pound of dry air.
#pragma once

#include <cstdint>

constexpr int kSaturationTableFirstDegree = 20;
constexpr int kSaturationTableSize = 90; // 20 F to 109 F
// Saturation humidity ratio at each whole degree; entry i holds 20 + i F. Generated at build
// time from data/psychrometrics/saturation-humidity-ratio.csv.
extern const double saturationHumidityRatioTable[kSaturationTableSize];

// Saturation pressure of water vapour over liquid water at t.
double saturationPressure(double t);
// Standard atmospheric pressure at altitude Z.
double atmosphericPressure(double Z);
double saturationHumidityRatio(double t, double Z);
// Air of dry bulb tdb and thermodynamic wet bulb twb at altitude Z.
double humidityRatioFromWetBulb(double tdb, double twb, double Z);
// The table entry of the whole degree below t (toward zero); outside the table the nearest
// end answers.
double doubleTableAt(double t);

constexpr int kHoursPerDay = 24;
// CLTD of conduction through glass at an hour index (hour index + 1 of the day); 0 outside
// 0 to 23.
int32_t glassConductionCLTD(int32_t hourIndex);
// Share of the daily range below the day's peak at an hour index, in percent; outside 0 to 23
// the nearest end of the day answers.
int32_t percentDailyRange(int32_t hourIndex);
// What to add to a tabulated CLTD for a room at tr and an outdoor design temperature to with
// a daily range DR.
int32_t cltdCorrection(int32_t tr, int32_t to, int32_t DR);
