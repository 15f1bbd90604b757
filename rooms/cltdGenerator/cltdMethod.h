// The CLTD/SCL method's hourly tables computed from their published basis: the sun on the 21st
// of each month, the clear-sky model, the reference glass, sol-air temperatures with one set
// of design temperatures, and the response kernels of the rooms and constructions. This runs
// at build time only; the module compiles in what the generator writes and computes nothing.
//
// Assumptions beyond the published inputs (each chosen because, with it, the computation
// reproduces every published row within 1):
// - values are instantaneous at the end of each solar hour; no equation of time or longitude;
// - the sun counts as down, and every irradiance as 0, while sin(altitude) < 0.005;
// - the revised (2001) clear-sky coefficients, clearness 1; isotropic sky diffuse with a view
//   factor of 1/2 on vertical surfaces; ground reflectance 0.2;
// - a long-wave correction of 6 F on roofs and 0 F on walls; alpha/h_o = 0.30 everywhere;
// - 95 F design maximum, 21 F daily range and 78 F inside, for every month and latitude;
// - room kernels of zones A, B and C and construction kernels of wall 1, roof 1 and roof 14
//   fitted to the published July 40 N rows, then used for every month and latitude.
// Representative rows (no public values exist for them):
// - glass zone D is one step beyond zone C in the room response: 2 * C - B;
// - walls 2 to 7 and 9 to 16 blend wall 1 and the roof 14 kernel by number, (n - 1) / 15;
//   roofs 2 to 13 blend roof 1 and roof 14 by number, (n - 1) / 13.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace cltd {

constexpr int kMonths = 12;
constexpr int kLatitudes = 7;
constexpr int kHours = 24;
constexpr int kZones = 4;
constexpr int kGlassOrientations = 9; // N, NE, E, SE, S, SW, W, NW, horizontal
constexpr int kWallOrientations = 8;
constexpr int kWallNumbers = 15;
constexpr int kRoofNumbers = 10;
constexpr int kHorizontal = 8;

constexpr std::array<int, kLatitudes> kLatitudeRows = {16, 24, 32, 40, 48, 56, 64};
constexpr std::array<int, kWallNumbers> kWallNumberOfRow = {1,  2,  3,  4,  5,  6,  7, 9,
                                                            10, 11, 12, 13, 14, 15, 16};
constexpr std::array<int, kRoofNumbers> kRoofNumberOfRow = {1, 2, 3, 4, 5, 6, 8, 10, 13, 14};
constexpr std::array<const char*, kMonths> kMonthNames = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr std::array<const char*, kGlassOrientations> kOrientationNames = {
    "N", "NE", "E", "SE", "S", "SW", "W", "NW", "HOR"};
constexpr std::array<char, kZones> kZoneNames = {'A', 'B', 'C', 'D'};

using HourValues = std::array<double, kHours>;

// Unrounded values of one row of each table. Orientation is 0..7, or kHorizontal for glass.
HourValues glassHeatGain(int month, int latitude, int orientation);
HourValues solAirExcess(int month, int latitude, int orientation);
HourValues glassSCL(int month, int latitude, int zone, int orientation);
HourValues wallCLTD(int month, int latitude, int wallRow, int orientation);
HourValues roofCLTD(int month, int latitude, int roofRow);

// Where a row's values come from, from most to least trusted.
enum class Provenance {
    published,       // every hour as published
    partlyPublished, // the published hours as published, the rest computed
    computed,        // computed from published inputs with kernels fitted to published rows
    representative,  // computed from a representative assumption (zone D, blended numbers)
};
const char* provenanceText(Provenance provenance);

enum class Table { glass, wall, roof };

// One hourly row of a table; the unused coordinates are 0.
struct RowKey {
    Table table = Table::glass;
    int month = 0;
    int latitude = 0; // row 0..6
    int zone = 0;     // glass only
    int number = 0;   // wall or roof row
    int orientation = 0;
};

// A published row; hours left empty in the source are not published.
struct PublishedRow {
    RowKey key;
    std::array<int, kHours> values{};
    std::array<bool, kHours> given{};
    std::string source; // file and line, for messages
};

// The published rows of one CSV file (a "# source:" comment, a header naming the columns, one
// row per line). Throws std::runtime_error naming the file and line of anything malformed.
std::vector<PublishedRow> readPublishedRows(const std::string& path);

struct GeneratedTables {
    // Laid out as the module's arrays, hour innermost.
    std::vector<int16_t> glass; // month, latitude, zone, orientation, hour
    std::vector<int16_t> wall;  // month, latitude, wall row, orientation, hour
    std::vector<int16_t> roof;  // month, latitude, roof row, hour
    std::vector<Provenance> glassRows, wallRows, roofRows; // one per row of 24
};

size_t rowIndex(const RowKey& key);

// The rounded computed tables, before any published row is written over them.
GeneratedTables computeTables();

// Differences of more than `tolerance` between published and computed values, one message
// each; empty when every published value is met.
std::vector<std::string> compareWithPublished(const GeneratedTables& tables,
                                              const std::vector<PublishedRow>& published,
                                              int tolerance);

// Writes the published values over the computed ones, in the order given (later rows win),
// and marks the rows' provenance.
void applyPublished(GeneratedTables& tables, const std::vector<PublishedRow>& published);

// What the finished tables must show (ranges, the all-zero glass rows, published rows
// exactly); one message per failed check.
std::vector<std::string> validateTables(const GeneratedTables& tables,
                                        const std::vector<PublishedRow>& published);

// The C++ source of the three tables, with each row's provenance beside it.
std::string tablesSource(const GeneratedTables& tables, const std::vector<std::string>& inputs);

} // namespace cltd
