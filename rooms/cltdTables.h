// The hourly tables of the CLTD/SCL cooling load method, compiled in as constants, and their
// look-ups from LISP. Months are 0 (January) to 11, latitude rows are 16, 24, ... 64 N and
// hour index h is the hour ending at h + 1 o'clock. The values are made at build time from
// data/cltd (see rooms/cltdGenerator/cltdMethod.h); nothing is computed here.
#pragma once

#include <cstdint>

// Solar cooling load of sunlit glass, Btu/h.ft2: month, latitude row, zone type A-D,
// orientation N, NE, E, SE, S, SW, W, NW, horizontal, hour.
extern const int16_t glassSCLTable[12][7][4][9][24];
// Cooling load temperature difference of sunlit walls, F: one table per month, each by
// latitude row, wall number row (1-7, 9-16), orientation N to NW, hour.
extern const int16_t wallCLTDTables[12][7][15][8][24];
// Cooling load temperature difference of flat roofs, F: month, latitude row, roof number row
// (1, 2, 3, 4, 5, 6, 8, 10, 13, 14), hour.
extern const int16_t roofCLTDTable[12][7][10][24];

// Latitude in whole degrees north to its row: 16-23 -> 0 ... 64-71 -> 6. A latitude outside
// the tables reads the nearest row (below 16: the 16 N row; from 72: the 64 N row).
int latitudeIndex(long latitude);
// Numbers the tables do not hold read wall 1 and roof 1.
int wallGroupIndex(long wallNumber);
int roofTypeIndex(long roofNumber);
// "A"/"a" -> 0 ... "D"/"d" -> 3; any other character reads zone A.
int glassZoneIndex(wchar_t zone);

// The one column, or the two columns between which a compass text lies (N 0 ... NW 7, "UP"
// the horizontal glass column 8); the exact, case-sensitive text, anything else north.
struct OrientationColumns {
    int first;
    int second;
};
OrientationColumns orientationIndices(const wchar_t* orientation);

// Single values. Two columns average with the division truncating toward zero. A month
// outside 0 to 11 (or an hour outside 0 to 23) answers 0. Walls have no horizontal column:
// "UP" on a wall reads north, as any other text that names no wall orientation.
long roofCLTD(long latitude, long roofNumber, long month, int hour);
long wallCLTD(long latitude, long wallNumber, const wchar_t* orientation, long month, int hour);
long glassSCL(long latitude, wchar_t zone, const wchar_t* orientation, long month, int hour);

// LISP bodies (status 0, or 2 when an argument is missing or of the wrong type). Each answers
// 24 pairs (hour + month / 100.0 . value) per month given, in order; nil without a month.
// (qv_hvac-getRoofCLTDDxf latitude roof month ...)
int lispGetRoofCLTDDxf();
// (qv_hvac-getWallCLTDDxf latitude wall orientation month ...)
int lispGetWallCLTDDxf();
// (qv_hvac-getGlassCLTDDxf latitude zone orientation month ...)
int lispGetGlassCLTDDxf();
