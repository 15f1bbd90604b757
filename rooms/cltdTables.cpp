/*
 * Turns a latitude, a wall, roof or zone designation and a compass text into row and column
 * indices of the constant hourly tables, then reads values for a month and hour. The single-value
 * functions and the LISP bodies resolve these indices once and pack them into a small row object,
 * which yields the hour columns of a given month. Two shared templates take that object: one
 * answers a single hour, the other builds a LISP list for the months left in the arguments.
 * Unknown designations fall back to a default row instead of failing, while an outside month or
 * hour gives 0.
 */
#include "rooms/cltdTables.h"

#include "rooms/callArguments.h"
#include "shell/lispArgs.h"
#include "shell/lispTable.h"

#include <array>
#include <cstdint>
#include <iterator>

namespace {

constexpr int kMonths = 12;
constexpr int kHours = 24;
constexpr int kLatitudeRows = 7;
constexpr int kFirstLatitude = 16;
constexpr int kDegreesPerRow = 8;
constexpr int kNorth = 0;
constexpr int kHorizontalColumn = 8;
constexpr int kWallOrientations = 8;

// A number's position here is its table row, so both lists must keep the order and length of the
// tables' wall and roof dimensions.
constexpr long kWallNumbers[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr long kRoofNumbers[] = {1, 2, 3, 4, 5, 6, 8, 10, 13, 14};

// A main direction names its own column twice; a direction in between names its two neighbours,
// whose values are averaged. NNW closes the circle with columns 7 and 0.
struct CompassPoint {
    const wchar_t* text;
    OrientationColumns columns;
};
constexpr CompassPoint kCompassPoints[] = {
    {L"N", {0, 0}},
    {L"NNE", {0, 1}},
    {L"NE", {1, 1}},
    {L"ENE", {1, 2}},
    {L"E", {2, 2}},
    {L"ESE", {2, 3}},
    {L"SE", {3, 3}},
    {L"SSE", {3, 4}},
    {L"S", {4, 4}},
    {L"SSW", {4, 5}},
    {L"SW", {5, 5}},
    {L"WSW", {5, 6}},
    {L"W", {6, 6}},
    {L"WNW", {6, 7}},
    {L"NW", {7, 7}},
    {L"NNW", {7, 0}},
    {L"UP", {kHorizontalColumn, kHorizontalColumn}},
};

// Answers the position of the number in the list: wall 9 is row 7, because the list has no 8. A
// number not found gives row 0, the same answer as for the first entry, so callers cannot tell the
// two apart.
template <size_t count> int rowOfNumber(const long (&numbers)[count], long number) {
    for (size_t row = 0; row < count; ++row) {
        if (numbers[row] == number) {
            return int(row);
        }
    }
    return 0;
}

bool isTableMonth(long month) {
    return month >= 0 && month < kMonths;
}
bool isTableHour(int hour) {
    return hour >= 0 && hour < kHours;
}

// The mean of two columns' values, truncated toward zero (C++ integer division).
long columnsMean(const int16_t* first, const int16_t* second, int hour) {
    // Equal pointers mean one column, read directly. Otherwise 25 and 30 give 55 / 2 = 27, and -3
    // and 0 give -1.
    return first == second ? first[hour] : (long(first[hour]) + second[hour]) / 2;
}

// A wall has no horizontal column; "UP" reads north there.
OrientationColumns wallColumns(OrientationColumns columns) {
    // Column 8 would index past the wall table's eight orientations, so it must be replaced before
    // a WallRow is built.
    if (columns.first >= kWallOrientations || columns.second >= kWallOrientations) {
        return {kNorth, kNorth};
    }
    return columns;
}

// What one body needs to read a month, resolved once per call: the hourly values of the one
// or two columns it averages.
struct HourColumns {
    // Both point into the constant tables, so nothing is owned or freed; they are equal when a
    // single column is read.
    const int16_t* first;
    const int16_t* second;
};
// The row objects index the tables without checking, so the month must be tested before the call
// and the other indices must already be resolved to valid rows.
struct RoofRow {
    int latitude;
    int roof;
    HourColumns operator()(long month) const {
        const int16_t* hours = roofCLTDTable[month][latitude][roof];
        return {hours, hours};
    }
};
struct WallRow {
    int latitude;
    int wall;
    OrientationColumns columns;
    HourColumns operator()(long month) const {
        const auto& row = wallCLTDTables[month][latitude][wall];
        return {row[columns.first], row[columns.second]};
    }
};
struct GlassRow {
    int latitude;
    int zone;
    OrientationColumns columns;
    HourColumns operator()(long month) const {
        const auto& row = glassSCLTable[month][latitude][zone];
        return {row[columns.first], row[columns.second]};
    }
};

template <class Row> long lookUp(const Row& row, long month, int hour) {
    // Tested before row(month), which would otherwise index outside the table.
    if (!isTableMonth(month) || !isTableHour(hour)) {
        return 0;
    }
    const HourColumns columns = row(month);
    return columnsMean(columns.first, columns.second, hour);
}

// The month's 24 values; all 0 for a month outside the tables.
template <class Row> void monthValues(const Row& row, long month, long (&values)[kHours]) {
    if (!isTableMonth(month)) {
        for (long& value : values) {
            value = 0;
        }
        return;
    }
    const HourColumns columns = row(month);
    for (int hour = 0; hour < kHours; ++hour) {
        values[hour] = columnsMean(columns.first, columns.second, hour);
    }
}

// The list of 24 pairs for each month argument left at the cursor.
template <class Row> int returnMonths(resbuf* cursor, const Row& row) {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    lispListBegin(head, tail);
    while (cursor) {
        long month = 0;
        const resbuf* before = cursor;
        if (!lispReadInt(cursor, month)) {
            // The list built so far has not been handed over yet, so it is released here before
            // the error status is returned.
            acutRelRb(head);
            return kLispWrongType;
        }
        // A group code element reads as its code and stays put; step past it.
        if (cursor == before) {
            lispNextArg(cursor);
        }
        long values[kHours];
        // A month outside the tables still contributes its 24 pairs: month 12 gives keys 0.12 to
        // 23.12, all with value 0.
        monthValues(row, month, values);
        // The divisor is a double so the month survives as the fraction: hour 14 of month 6 gets
        // the key 14.06.
        const double monthKey = month / 100.0;
        for (int hour = 0; hour < kHours; ++hour) {
            lispListAddRealLong(hour + monthKey, values[hour], tail);
        }
    }
    lispListReturn(head, tail);
    return kLispOk;
}

} // namespace

int latitudeIndex(long latitude) {
    // Integer division drops the remainder: 47 / 8 - 16 / 8 = 5 - 2 = row 3, the 40 N row. The
    // next line clamps results such as -2 or 7 to the ends.
    const long row = latitude / kDegreesPerRow - kFirstLatitude / kDegreesPerRow;
    return row < 0 ? 0 : row >= kLatitudeRows ? kLatitudeRows - 1 : int(row);
}

int wallGroupIndex(long wallNumber) {
    return rowOfNumber(kWallNumbers, wallNumber);
}

int roofTypeIndex(long roofNumber) {
    return rowOfNumber(kRoofNumbers, roofNumber);
}

int glassZoneIndex(wchar_t zone) {
    switch (zone) {
    case L'B':
    case L'b':
        return 1;
    case L'C':
    case L'c':
        return 2;
    case L'D':
    case L'd':
        return 3;
    default:
        return 0;
    }
}

namespace {

// The compass texts have one to three letters: packed into one number, an orientation is
// told by comparing numbers. A text of more letters, or of a letter outside 1 to 255, packs
// to 0, which no compass text does.
constexpr uint32_t packedText(const wchar_t* text) {
    uint32_t packed = 0;
    for (int at = 0; text[at] != L'\0'; ++at) {
        // The length test comes first, so a fourth letter is refused before it could be shifted
        // into the number.
        if (at == 3 || text[at] < 0 || text[at] > 0xFF) {
            return 0;
        }
        // The first letter takes the lowest byte, so order matters: "NE" packs to 0x454E and "EN"
        // to 0x4E45.
        packed |= uint32_t(text[at]) << (8 * at);
    }
    return packed;
}

// Keeps the order of kCompassPoints, so one index serves both arrays.
constexpr auto packedCompassPoints() {
    std::array<uint32_t, std::size(kCompassPoints)> packed{};
    for (size_t point = 0; point < packed.size(); ++point) {
        packed[point] = packedText(kCompassPoints[point].text);
    }
    return packed;
}
constexpr auto kPackedCompassPoints = packedCompassPoints();

// The search takes the first equal number and treats 0 as no text, so a zero or a duplicate among
// the packed texts would make a direction unreachable.
constexpr bool compassPointsPackApart() {
    for (size_t point = 0; point < kPackedCompassPoints.size(); ++point) {
        if (kPackedCompassPoints[point] == 0) {
            return false;
        }
        for (size_t other = 0; other < point; ++other) {
            if (kPackedCompassPoints[point] == kPackedCompassPoints[other]) {
                return false;
            }
        }
    }
    return true;
}
static_assert(compassPointsPackApart(), "every compass text packs to a number of its own");
static_assert(packedText(L"SSW") == (uint32_t('S') | uint32_t('S') << 8 | uint32_t('W') << 16) &&
                  packedText(L"NNWX") == 0 && packedText(L"") == 0,
              "texts of more than three letters pack to none");

} // namespace

OrientationColumns orientationIndices(const wchar_t* orientation) {
    // A null pointer is treated like a text that packs to 0 and ends up as north.
    const uint32_t packed = orientation ? packedText(orientation) : 0;
    if (packed != 0) {
        for (size_t point = 0; point < kPackedCompassPoints.size(); ++point) {
            if (kPackedCompassPoints[point] == packed) {
                return kCompassPoints[point].columns;
            }
        }
    }
    return {kNorth, kNorth};
}

long roofCLTD(long latitude, long roofNumber, long month, int hour) {
    return lookUp(RoofRow{latitudeIndex(latitude), roofTypeIndex(roofNumber)}, month, hour);
}

long wallCLTD(long latitude, long wallNumber, const wchar_t* orientation, long month, int hour) {
    const WallRow row{latitudeIndex(latitude), wallGroupIndex(wallNumber),
                      wallColumns(orientationIndices(orientation))};
    return lookUp(row, month, hour);
}

long glassSCL(long latitude, wchar_t zone, const wchar_t* orientation, long month, int hour) {
    const GlassRow row{latitudeIndex(latitude), glassZoneIndex(zone),
                       orientationIndices(orientation)};
    return lookUp(row, month, hour);
}

int lispGetRoofCLTDDxf() {
    CallArguments args;
    resbuf* cursor = args.head();
    long latitude = 0;
    long roof = 0;
    // The reads run left to right and stop at the first failure; on success the cursor is left at
    // the first month argument, where returnMonths takes over.
    if (!lispReadInt(cursor, latitude) || !lispReadInt(cursor, roof)) {
        return kLispWrongType;
    }
    return returnMonths(cursor, RoofRow{latitudeIndex(latitude), roofTypeIndex(roof)});
}

int lispGetWallCLTDDxf() {
    CallArguments args;
    resbuf* cursor = args.head();
    long latitude = 0;
    long wall = 0;
    CString orientation;
    if (!lispReadInt(cursor, latitude) || !lispReadInt(cursor, wall) ||
        !lispReadString(cursor, orientation)) {
        return kLispWrongType;
    }
    return returnMonths(cursor, WallRow{latitudeIndex(latitude), wallGroupIndex(wall),
                                        wallColumns(orientationIndices(orientation))});
}

int lispGetGlassCLTDDxf() {
    CallArguments args;
    resbuf* cursor = args.head();
    long latitude = 0;
    CString zone;
    CString orientation;
    if (!lispReadInt(cursor, latitude) || !lispReadString(cursor, zone) ||
        !lispReadString(cursor, orientation)) {
        return kLispWrongType;
    }
    // Only the first character selects the zone; an empty text passes the null character, which
    // falls to zone A.
    const wchar_t firstCharacter = zone.GetLength() > 0 ? zone[0] : L'\0';
    return returnMonths(cursor, GlassRow{latitudeIndex(latitude), glassZoneIndex(firstCharacter),
                                         orientationIndices(orientation)});
}
