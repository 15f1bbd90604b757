// The compiled-in CLTD and SCL tables and their single-value look-ups: the published rows
// exactly, the tables' ranges, and how texts and numbers select rows and columns.
#include "rooms/cltdTables.h"

#include "rooms/cltdGenerator/cltdMethod.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using Hours = std::array<int, 24>;

// Months count from 0, as in the tables' first index.
constexpr int kJanuary = 0;
constexpr int kJuly = 6;
constexpr int kDecember = 11;
// Latitude rows start at 16 degrees and lie eight apart: (40 - 16) / 8 = 3.
constexpr int k40North = 3;
constexpr int k64North = 6;
// The column after the eight compass directions; glass has it, walls do not.
constexpr int kHorizontal = 8;

// Turns a built-in array into a std::array, which compares by content and prints when a test
// fails. The row must not be longer than 24 values, since the copy is bounded only by the row's
// own end.
template <class Row> Hours hoursOf(const Row& row) {
    Hours hours{};
    std::copy(std::begin(row), std::end(row), hours.begin());
    return hours;
}

// The row is a bare pointer so that glass, wall and roof rows fit one list, though their tables
// differ in shape. Its length is lost that way; it must point at 24 values.
struct TellingRow {
    const char* name;
    const int16_t* row;
    Hours values;
};

TEST(CltdTables, TellingRowsExactly) {
    // Glass and wall rows are indexed by month, latitude, zone or wall, then orientation; roofs
    // have no orientation. Indices are positions, not published numbers: roof 14 is at index 9
    // because types 7, 9, 11 and 12 do not exist.
    const TellingRow rows[] = {
        {"glass July 40N zone A N",
         glassSCLTable[kJuly][k40North][0][0],
         {0, 0, 0, 0, 1, 25, 27, 28, 32, 35, 38, 40, 40, 39, 36, 31, 31, 36, 12, 6, 3, 1, 1, 0}},
        {"glass July 40N zone A horizontal",
         glassSCLTable[kJuly][k40North][0][kHorizontal],
         {0,   0,   0,   0,   0,   24, 69, 120, 169, 211, 241, 257,
          259, 245, 217, 176, 125, 70, 29, 14,  7,   3,   2,   1}},
        {"glass January 40N zone A S",
         glassSCLTable[kJanuary][k40North][0][4],
         {0,   0,   0,   0,   0,  0,  0,  49, 117, 171, 209, 229,
          232, 214, 177, 112, 43, 21, 10, 5,  2,   1,   1,   0}},
        {"wall July 40N wall 1 N",
         wallCLTDTables[kJuly][k40North][0][0],
         {1,  0,  -1, -2, -3, -1, 7,  11, 11, 13, 17, 21,
          25, 27, 29, 29, 28, 29, 27, 17, 11, 7,  5,  3}},
        {"wall July 40N wall 1 NE",
         wallCLTDTables[kJuly][k40North][0][1],
         {1,  0,  -1, -2, -3, 2,  24, 42, 47, 43, 35, 28,
          27, 28, 29, 29, 27, 24, 20, 14, 10, 7,  5,  3}},
        {"wall July 40N wall 1 E",
         wallCLTDTables[kJuly][k40North][0][2],
         {1,  0,  -1, -2, -2, 2,  28, 51, 62, 64, 59, 48,
          36, 31, 30, 30, 28, 25, 20, 14, 10, 7,  5,  3}},
        {"roof July 40N roof 1",
         roofCLTDTable[kJuly][k40North][0],
         {0,  -2, -4, -5, -6, -6, 0,  13, 29, 45, 60, 73,
          83, 88, 88, 83, 73, 60, 43, 26, 15, 9,  5,  2}},
        {"roof July 40N roof 14",
         roofCLTDTable[kJuly][k40North][9],
         {35, 32, 30, 27, 25, 23, 21, 20, 19, 20, 22, 24,
          28, 32, 36, 39, 42, 44, 45, 45, 44, 42, 40, 37}},
    };
    for (const auto& telling : rows) {
        Hours got{};
        std::copy(telling.row, telling.row + 24, got.begin());
        EXPECT_EQ(got, telling.values) << telling.name;
    }
}

// The path starts at the source directory, so the test does not depend on where it is run from.
std::vector<cltd::PublishedRow> excerptRows() {
    return cltd::readPublishedRows(std::string(QV_SOURCE_DIR) +
                                   "/data/cltd/glass_scl_40N_july_partial.csv");
}

// Compares three sources hour by hour: the published excerpt, the compiled-in table and a fresh
// computation. The table must equal the excerpt wherever that has a value and the computation
// elsewhere, while the computation may miss a published value by one.
TEST(CltdTables, PublishedExcerptExactlyAndComputedWithinOne) {
    const auto excerpt = excerptRows();
    // Without a fixed count, an empty or shortened excerpt would let the loop pass with little or
    // nothing compared.
    ASSERT_EQ(excerpt.size(), 27u);
    const cltd::GeneratedTables computed = cltd::computeTables();
    int differing = 0;
    for (const auto& row : excerpt) {
        const int16_t* table =
            glassSCLTable[row.key.month][row.key.latitude][row.key.zone][row.key.orientation];
        // The computed glass values are one flat run, so the row number times 24 gives the row's
        // first hour.
        const int16_t* raw = &computed.glass[cltd::rowIndex(row.key) * 24];
        for (int hour = 0; hour < 24; ++hour) {
            if (!row.given[hour]) {
                // Where the excerpt stops, the table holds the computed value.
                EXPECT_EQ(table[hour], raw[hour]) << row.source << " h" << hour + 1;
                continue;
            }
            EXPECT_EQ(table[hour], row.values[hour]) << row.source << " h" << hour + 1;
            EXPECT_LE(std::abs(raw[hour] - row.values[hour]), 1) << row.source << " h" << hour + 1;
            // The comparison adds 1 for each hour where the rounding differs and 0 otherwise.
            differing += raw[hour] != row.values[hour];
        }
    }
    // The excerpt is published rounding of the same method, not a copy of our computation.
    EXPECT_GT(differing, 0);
}

// Takes a whole multi-dimensional table as one run of numbers, starting at its first element. The
// count has to be in elements, hence the callers' division of the table's size in bytes by that of
// one value.
template <size_t count> std::pair<int, int> rangeOf(const int16_t* first) {
    const auto [least, most] = std::minmax_element(first, first + count);
    return {*least, *most};
}

TEST(CltdTables, ValuesSpanTheirStatedRanges) {
    // A range alone would not notice swapped axes, because the same numbers in other places have
    // the same extremes; the checks further down pin their positions.
    EXPECT_EQ(rangeOf<sizeof(glassSCLTable) / sizeof(int16_t)>(&glassSCLTable[0][0][0][0][0]),
              std::make_pair(0, 283));
    EXPECT_EQ(rangeOf<sizeof(wallCLTDTables) / sizeof(int16_t)>(&wallCLTDTables[0][0][0][0][0]),
              std::make_pair(-3, 93));
    EXPECT_EQ(rangeOf<sizeof(roofCLTDTable) / sizeof(int16_t)>(&roofCLTDTable[0][0][0][0]),
              std::make_pair(-9, 95));
    // Where the extremes fall says the axes are the right way round.
    EXPECT_EQ(*std::max_element(std::begin(glassSCLTable[3][0][0][kHorizontal]),
                                std::end(glassSCLTable[3][0][0][kHorizontal])),
              283);
    EXPECT_EQ(
        *std::max_element(std::begin(roofCLTDTable[3][0][0]), std::end(roofCLTDTable[3][0][0])),
        95);
    // January at 16 degrees, wall 1, facing SW, where the low winter sun strikes a wall most
    // directly.
    EXPECT_EQ(*std::max_element(std::begin(wallCLTDTables[kJanuary][0][0][5]),
                                std::end(wallCLTDTables[kJanuary][0][0][5])),
              93);
}

TEST(CltdTables, OnlyFourDecember64NorthZoneDGlassRowsAreAllZero) {
    std::vector<std::string> zeroRows;
    // In the order of the table's columns, so that the index names the right direction.
    const char* const orientations[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW", "HOR"};
    for (int month = 0; month < 12; ++month) {
        for (int latitude = 0; latitude < 7; ++latitude) {
            for (int zone = 0; zone < 4; ++zone) {
                for (int orientation = 0; orientation < 9; ++orientation) {
                    const auto& row = glassSCLTable[month][latitude][zone][orientation];
                    if (std::all_of(std::begin(row), std::end(row),
                                    [](int16_t v) { return v == 0; })) {
                        // Builds keys such as "11/6/D/N": month index 11, latitude row 6, zone
                        // index 3 as a letter, then the direction. The cast keeps the letter a
                        // character; the bare sum would be an int.
                        zeroRows.push_back(std::to_string(month) + "/" + std::to_string(latitude) +
                                           "/" + char('A' + zone) + "/" +
                                           orientations[orientation]);
                    }
                }
            }
        }
    }
    // Comparing the whole list catches a missing zero row as well as an unexpected one.
    EXPECT_EQ(zeroRows,
              (std::vector<std::string>{"11/6/D/N", "11/6/D/NE", "11/6/D/W", "11/6/D/NW"}));
    // The rest of that row of the table sees a little winter sun.
    EXPECT_GT(glassSCLTable[kDecember][k64North][3][4][11], 0);
}

// Rows that only the method gives (no published values exist): they must be what the
// documented assumptions make of it.
TEST(CltdTables, RepresentativeRowsFollowTheirDocumentedAssumptions) {
    // Zone D facing east.
    EXPECT_EQ(hoursOf(glassSCLTable[kJuly][k40North][3][2]),
              (Hours{17, 15, 14, 13, 13, 87, 127, 138, 129, 106, 72, 50,
                     49, 49, 47, 44, 40, 34, 26,  24,  23,  21,  20, 18}));
    // Index 14 is wall 16, since the numbering has no wall 8; the column is north.
    EXPECT_EQ(hoursOf(wallCLTDTables[kJuly][k40North][14][0]),
              (Hours{15, 14, 13, 12, 11, 11, 10, 9,  9,  9,  10, 10,
                     11, 11, 12, 13, 14, 15, 16, 17, 17, 17, 16, 16}));
    // Index 6 is roof 8, since there is no roof 7.
    EXPECT_EQ(hoursOf(roofCLTDTable[kJuly][k40North][6]),
              (Hours{18, 16, 14, 12, 10, 9,  11, 17, 24, 32, 40, 47,
                     53, 58, 60, 59, 57, 51, 44, 36, 31, 27, 24, 21}));
}

TEST(CltdTables, LatitudeRows) {
    // Both ends of a band are tried: 40 and 47 share row 3, and 48 starts row 4. The extreme
    // values guard the arithmetic, since subtracting 16 from the smallest 32-bit long before
    // limiting it would overflow. That value is written as a difference because 2147483648 does
    // not itself fit such a long.
    const std::pair<long, int> cases[] = {
        {16, 0},
        {23, 0},
        {24, 1},
        {39, 2},
        {40, 3},
        {47, 3},
        {48, 4},
        {63, 5},
        {64, 6},
        {71, 6},
        // Outside the tables: the nearest row.
        {15, 0},
        {8, 0},
        {0, 0},
        {-40, 0},
        {-2147483647L - 1, 0},
        {72, 6},
        {90, 6},
        {2147483647L, 6},
    };
    for (const auto& [latitude, row] : cases) {
        EXPECT_EQ(latitudeIndex(latitude), row) << latitude;
    }
}

TEST(CltdTables, WallRoofAndZoneRows) {
    // The position in this list is the expected row, so wall 9 belongs to row 7.
    const long walls[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int row = 0; row < 15; ++row) {
        EXPECT_EQ(wallGroupIndex(walls[row]), row) << walls[row];
    }
    const long roofs[] = {1, 2, 3, 4, 5, 6, 8, 10, 13, 14};
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(roofTypeIndex(roofs[row]), row) << roofs[row];
    }
    // Unlisted numbers share row 0 with wall 1, so a caller cannot tell the fallback from a real
    // match.
    for (long number : {8L, 0L, -1L, 17L, 100000L}) {
        EXPECT_EQ(wallGroupIndex(number), 0) << number;
    }
    for (long number : {7L, 9L, 11L, 12L, 0L, 15L, -14L}) {
        EXPECT_EQ(roofTypeIndex(number), 0) << number;
    }
    // Letters work in either case, and whatever lies outside A to D reads as zone A.
    const std::pair<wchar_t, int> zones[] = {{L'A', 0}, {L'a', 0},  {L'B', 1}, {L'b', 1},
                                             {L'C', 2}, {L'c', 2},  {L'D', 3}, {L'd', 3},
                                             {L'E', 0}, {L'\0', 0}, {L' ', 0}, {L'\u00c4', 0}};
    for (const auto& [zone, row] : zones) {
        // The cast prints the character's code, which stays readable for a null or a space.
        EXPECT_EQ(glassZoneIndex(zone), row) << int(zone);
    }
}

TEST(CltdTables, OrientationColumns) {
    // Each direction gives two columns to be averaged. The eight main ones name their column
    // twice, so the mean is the value itself; those between name both neighbours, and NNW wraps
    // from 7 to 0. The text with an embedded null ends there and reads as SSW.
    const std::pair<const wchar_t*, std::pair<int, int>> cases[] = {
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
        {L"UP", {8, 8}},
        // Exact and case-sensitive; anything else is north.
        {L"ne", {0, 0}},
        {L"up", {0, 0}},
        {L"E ", {0, 0}},
        {L"NNWX", {0, 0}},
        {L"SSW\0E", {4, 5}},
        // A letter past 255 is no compass letter, whatever its low byte.
        {L"\u0145E", {0, 0}},
        {L"\u4E00", {0, 0}},
        {L"", {0, 0}},
        {nullptr, {0, 0}},
    };
    for (const auto& [text, columns] : cases) {
        const OrientationColumns got = orientationIndices(text);
        // A null pointer must not be streamed, so the message prints a placeholder for it.
        EXPECT_EQ(std::make_pair(got.first, got.second), columns) << (text ? text : L"(null)");
    }
}

TEST(CltdTables, SingleValues) {
    // Two columns average with the division truncated toward zero: NE -3 and E -2 give -2.
    EXPECT_EQ(wallCLTDTables[kJuly][k40North][0][1][4], -3);
    EXPECT_EQ(wallCLTDTables[kJuly][k40North][0][2][4], -2);
    // (-3 + -2) / 2 is -2 in integer division, while rounding down or shifting right would give
    // -3.
    EXPECT_EQ(wallCLTD(40, 1, L"ENE", kJuly, 4), -2);
    // NNW is the mean of NW and N, in either order the same.
    for (int hour = 0; hour < 24; ++hour) {
        const long nw = wallCLTDTables[kJuly][k40North][0][7][hour];
        const long n = wallCLTDTables[kJuly][k40North][0][0][hour];
        EXPECT_EQ(wallCLTD(40, 1, L"NNW", kJuly, hour), (nw + n) / 2) << hour;
        // Zone C is index 2, and SSW averages columns 4 and 5.
        EXPECT_EQ(glassSCL(40, L'C', L"SSW", kJuly, hour),
                  (glassSCLTable[kJuly][k40North][2][4][hour] +
                   glassSCLTable[kJuly][k40North][2][5][hour]) /
                      2)
            << hour;
    }
    EXPECT_EQ(roofCLTD(40, 14, kJuly, 0), 35);
    // 47 still belongs to the band that starts at 40, so the value is the same.
    EXPECT_EQ(roofCLTD(47, 14, kJuly, 0), 35);
    // A lower-case zone together with the horizontal column; hour index 12 is that row's peak.
    EXPECT_EQ(glassSCL(40, L'a', L"UP", kJuly, 12), 259);
    // A wall has no horizontal column: "UP" reads north.
    for (int hour = 0; hour < 24; ++hour) {
        // Column 8 lies beyond a wall's own columns, so the wall look-up may not use the index
        // that "UP" yields for glass.
        EXPECT_EQ(wallCLTD(40, 1, L"UP", kJuly, hour), wallCLTD(40, 1, L"N", kJuly, hour));
    }
    // Outside the months and hours of the tables: 0, without reading them.
    for (long month : {-1L, 12L, 1000L, -2147483647L - 1}) {
        EXPECT_EQ(wallCLTD(40, 1, L"N", month, 11), 0) << month;
        EXPECT_EQ(roofCLTD(40, 1, month, 11), 0) << month;
        EXPECT_EQ(glassSCL(40, L'A', L"S", month, 11), 0) << month;
    }
    // One past the last hour. Wrapping round to hour 0 would give 35 here, so the 0 is telling.
    EXPECT_EQ(roofCLTD(40, 14, kJuly, 24), 0);
    EXPECT_EQ(glassSCL(40, L'A', L"S", kJuly, -1), 0);
}

} // namespace
