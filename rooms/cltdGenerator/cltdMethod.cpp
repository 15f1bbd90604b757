#include "rooms/cltdGenerator/cltdMethod.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace cltd {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// The sun on the 21st of each month.
constexpr std::array<double, kMonths> kDeclination = {-20.0, -10.8, 0.0, 11.6,  20.0,  23.45,
                                                      20.6,  12.3,  0.0, -10.5, -19.8, -23.45};
// Clear-sky model, revised monthly coefficients: A in W/m2, B and C dimensionless.
constexpr std::array<double, kMonths> kApparentIrradiance = {1202, 1187, 1164, 1130, 1106, 1092,
                                                             1093, 1107, 1136, 1166, 1190, 1204};
constexpr std::array<double, kMonths> kExtinction = {0.141, 0.142, 0.149, 0.164, 0.177, 0.185,
                                                     0.186, 0.182, 0.165, 0.152, 0.144, 0.141};
constexpr std::array<double, kMonths> kDiffuseRatio = {0.103, 0.104, 0.109, 0.120, 0.130, 0.137,
                                                       0.138, 0.134, 0.121, 0.111, 0.106, 0.103};
constexpr double kWattsPerSquareMetreInBtu = 3.1546;
constexpr double kDegreesPerHour = 15.0;
constexpr int kSolarNoon = 12;
constexpr double kSunDownSine = 0.005;
constexpr double kGroundReflectance = 0.2;
constexpr double kSkyViewOfWall = 0.5;

// Surface azimuths from south, positive toward west.
constexpr std::array<double, kWallOrientations> kSurfaceAzimuth = {180, -135, -90, -45,
                                                                   0,   45,   90,  135};

// Reference double-strength glass: transmission and absorption against cos(incidence).
constexpr std::array<double, 6> kTransmission = {-0.00885, 2.71235, -0.62062,
                                                 -7.07329, 9.75995, -3.89922};
constexpr std::array<double, 6> kAbsorption = {0.01154, 0.77674,  -3.94657,
                                               8.57881, -8.38135, 3.01188};
constexpr double kInwardFraction = 0.267;

// Sol-air temperature.
constexpr double kAbsorptanceOverFilm = 0.30;
constexpr double kLongWaveRoof = 6.0;
constexpr double kDesignMaximum = 95.0;
constexpr double kDailyRange = 21.0;
constexpr double kInside = 78.0;
constexpr std::array<double, kHours> kRangePercent = {
    87, 92, 96, 99, 100, 98, 93, 84, 71, 56, 39, 23, 11, 3, 0, 3, 10, 21, 34, 47, 58, 68, 76, 82};

// y_t = sum b_k x_(t-k) - sum a_k y_(t-k), a listed from a_1.
struct Kernel {
    std::vector<double> b;
    std::vector<double> a;
};

const Kernel kZoneA = {{0.6655, -0.1520}, {-0.4865}};
const Kernel kZoneB = {{0.563583, -0.564934, 0.120386}, {-1.258691, 0.377571}};
const Kernel kZoneC = {{0.557456, -0.610083, 0.117481}, {-1.273559, 0.338348}};
const Kernel kWall1 = {{0.100286, 0.448254, 0.010128, -0.197830, -0.134144},
                       {-0.440615, -0.310582, -0.091156, 0.070673}};
const Kernel kRoof1 = {{0.033568, 0.318364, -0.029806, -0.204832}, {-1.009231, 0.048437, 0.078893}};
const Kernel kRoof14 = {{0.019974, -0.022014, 0.016984, 0.044575},
                        {-0.657946, -0.620633, 0.337979}};

constexpr double kSteadyStateTolerance = 1e-11;
constexpr int kMaxPasses = 10000;

int cyclic(int t) {
    return ((t % kHours) + kHours) % kHours;
}

// The 24-hour periodic steady state of the kernel driven by x.
HourValues periodicResponse(const Kernel& kernel, const HourValues& x) {
    HourValues y{};
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        double largestChange = 0.0;
        for (int t = 0; t < kHours; ++t) {
            double value = 0.0;
            for (size_t k = 0; k < kernel.b.size(); ++k) {
                value += kernel.b[k] * x[cyclic(t - int(k))];
            }
            for (size_t k = 0; k < kernel.a.size(); ++k) {
                value -= kernel.a[k] * y[cyclic(t - int(k) - 1)];
            }
            largestChange = std::max(largestChange, std::fabs(value - y[t]));
            y[t] = value;
        }
        if (largestChange < kSteadyStateTolerance) {
            return y;
        }
    }
    throw std::runtime_error("a response kernel did not settle to a periodic steady state");
}

HourValues blend(const HourValues& light, const HourValues& heavy, double weight) {
    HourValues mixed{};
    for (int t = 0; t < kHours; ++t) {
        mixed[t] = (1.0 - weight) * light[t] + weight * heavy[t];
    }
    return mixed;
}

double polynomial(const std::array<double, 6>& coefficients, double c) {
    double value = 0.0;
    for (size_t j = coefficients.size(); j-- > 0;) {
        value = value * c + coefficients[j];
    }
    return value;
}

// The hemispherical mean of a property over diffuse light: 2 * integral of p(c) c dc.
double diffuseMean(const std::array<double, 6>& coefficients) {
    double sum = 0.0;
    for (size_t j = 0; j < coefficients.size(); ++j) {
        sum += coefficients[j] / double(j + 2);
    }
    return 2.0 * sum;
}

// Irradiance on one surface in one hour, Btu/h.ft2.
struct Irradiance {
    double beam = 0.0;
    double diffuse = 0.0;   // sky and ground
    double incidence = 0.0; // cos of the beam's incidence, clamped at 0
};

Irradiance irradiance(int month, int latitude, int hourIndex, int orientation) {
    const double latitudeAngle = kLatitudeRows[latitude] * kDegree;
    const double declination = kDeclination[month] * kDegree;
    const double hourAngle = kDegreesPerHour * (hourIndex + 1 - kSolarNoon) * kDegree;
    const double sinAltitude =
        std::cos(latitudeAngle) * std::cos(declination) * std::cos(hourAngle) +
        std::sin(latitudeAngle) * std::sin(declination);
    Irradiance result;
    if (sinAltitude < kSunDownSine) {
        return result;
    }
    const double cosAltitude = std::sqrt(1.0 - sinAltitude * sinAltitude);
    const double apparent = kApparentIrradiance[month] / kWattsPerSquareMetreInBtu;
    const double beamNormal = apparent * std::exp(-kExtinction[month] / sinAltitude);
    const double diffuseRatio = kDiffuseRatio[month];
    if (orientation == kHorizontal) {
        result.incidence = sinAltitude;
        result.beam = beamNormal * sinAltitude;
        result.diffuse = diffuseRatio * beamNormal;
        return result;
    }
    double cosAzimuth = (sinAltitude * std::sin(latitudeAngle) - std::sin(declination)) /
                        (cosAltitude * std::cos(latitudeAngle));
    double azimuth = std::acos(std::clamp(cosAzimuth, -1.0, 1.0));
    if (hourAngle < 0.0) {
        azimuth = -azimuth;
    }
    const double cosIncidence =
        cosAltitude * std::cos(azimuth - kSurfaceAzimuth[orientation] * kDegree);
    result.incidence = std::max(cosIncidence, 0.0);
    result.beam = beamNormal * result.incidence;
    result.diffuse =
        kSkyViewOfWall * diffuseRatio * beamNormal +
        kSkyViewOfWall * kGroundReflectance * beamNormal * (diffuseRatio + sinAltitude);
    return result;
}

} // namespace

HourValues glassHeatGain(int month, int latitude, int orientation) {
    static const double diffuseTransmission = diffuseMean(kTransmission);
    static const double diffuseAbsorption = diffuseMean(kAbsorption);
    HourValues q{};
    for (int t = 0; t < kHours; ++t) {
        const Irradiance in = irradiance(month, latitude, t, orientation);
        const double c = in.incidence;
        q[t] = in.beam * polynomial(kTransmission, c) + in.diffuse * diffuseTransmission +
               kInwardFraction *
                   (in.beam * polynomial(kAbsorption, c) + in.diffuse * diffuseAbsorption);
    }
    return q;
}

HourValues solAirExcess(int month, int latitude, int orientation) {
    const double longWave = orientation == kHorizontal ? kLongWaveRoof : 0.0;
    HourValues x{};
    for (int t = 0; t < kHours; ++t) {
        const Irradiance in = irradiance(month, latitude, t, orientation);
        const double outdoor = kDesignMaximum - kDailyRange * kRangePercent[t] / 100.0;
        x[t] = outdoor + kAbsorptanceOverFilm * (in.beam + in.diffuse) - longWave - kInside;
    }
    return x;
}

HourValues glassSCL(int month, int latitude, int zone, int orientation) {
    const HourValues q = glassHeatGain(month, latitude, orientation);
    switch (zone) {
    case 0:
        return periodicResponse(kZoneA, q);
    case 1:
        return periodicResponse(kZoneB, q);
    case 2:
        return periodicResponse(kZoneC, q);
    default:
        // One step beyond zone C, away from zone B: 2 * C - B.
        return blend(periodicResponse(kZoneC, q), periodicResponse(kZoneB, q), -1.0);
    }
}

HourValues wallCLTD(int month, int latitude, int wallRow, int orientation) {
    const HourValues x = solAirExcess(month, latitude, orientation);
    // Evenly by number from wall 1 (weight 0) to the heaviest wall (weight 1).
    const double weight = (kWallNumberOfRow[wallRow] - 1) / double(kWallNumberOfRow.back() - 1);
    return blend(periodicResponse(kWall1, x), periodicResponse(kRoof14, x), weight);
}

HourValues roofCLTD(int month, int latitude, int roofRow) {
    const HourValues x = solAirExcess(month, latitude, kHorizontal);
    const double weight = (kRoofNumberOfRow[roofRow] - 1) / double(kRoofNumberOfRow.back() - 1);
    return blend(periodicResponse(kRoof1, x), periodicResponse(kRoof14, x), weight);
}

const char* provenanceText(Provenance provenance) {
    switch (provenance) {
    case Provenance::published:
        return "published";
    case Provenance::partlyPublished:
        return "published h1-h15, computed from published inputs h16-h24";
    case Provenance::computed:
        return "computed from published inputs";
    case Provenance::representative:
        return "representative";
    }
    return "";
}

size_t rowIndex(const RowKey& key) {
    switch (key.table) {
    case Table::glass:
        return ((size_t(key.month) * kLatitudes + key.latitude) * kZones + key.zone) *
                   kGlassOrientations +
               key.orientation;
    case Table::wall:
        return ((size_t(key.month) * kLatitudes + key.latitude) * kWallNumbers + key.number) *
                   kWallOrientations +
               key.orientation;
    case Table::roof:
        return (size_t(key.month) * kLatitudes + key.latitude) * kRoofNumbers + key.number;
    }
    return 0;
}

namespace {

void store(std::vector<int16_t>& table, size_t row, const HourValues& values) {
    for (int t = 0; t < kHours; ++t) {
        table[row * kHours + t] = int16_t(std::lround(values[t]));
    }
}

// Tables is GeneratedTables, const or not.
template <class Tables> auto& valuesOf(Tables& tables, Table table) {
    return table == Table::glass ? tables.glass : table == Table::wall ? tables.wall : tables.roof;
}
std::vector<Provenance>& provenanceOf(GeneratedTables& tables, Table table) {
    return table == Table::glass  ? tables.glassRows
           : table == Table::wall ? tables.wallRows
                                  : tables.roofRows;
}

bool wallRowIsPublishedBasis(int row) {
    return kWallNumberOfRow[row] == 1;
}
bool roofRowIsPublishedBasis(int row) {
    return kRoofNumberOfRow[row] == 1 || kRoofNumberOfRow[row] == 14;
}

} // namespace

GeneratedTables computeTables() {
    GeneratedTables tables;
    const size_t glassRows = size_t(kMonths) * kLatitudes * kZones * kGlassOrientations;
    const size_t wallRows = size_t(kMonths) * kLatitudes * kWallNumbers * kWallOrientations;
    const size_t roofRows = size_t(kMonths) * kLatitudes * kRoofNumbers;
    tables.glass.assign(glassRows * kHours, 0);
    tables.wall.assign(wallRows * kHours, 0);
    tables.roof.assign(roofRows * kHours, 0);
    tables.glassRows.assign(glassRows, Provenance::computed);
    tables.wallRows.assign(wallRows, Provenance::computed);
    tables.roofRows.assign(roofRows, Provenance::computed);
    for (int month = 0; month < kMonths; ++month) {
        for (int latitude = 0; latitude < kLatitudes; ++latitude) {
            for (int zone = 0; zone < kZones; ++zone) {
                for (int orientation = 0; orientation < kGlassOrientations; ++orientation) {
                    const size_t row =
                        rowIndex({Table::glass, month, latitude, zone, 0, orientation});
                    store(tables.glass, row, glassSCL(month, latitude, zone, orientation));
                    if (kZoneNames[zone] == 'D') {
                        tables.glassRows[row] = Provenance::representative;
                    }
                }
            }
            for (int number = 0; number < kWallNumbers; ++number) {
                for (int orientation = 0; orientation < kWallOrientations; ++orientation) {
                    const size_t row =
                        rowIndex({Table::wall, month, latitude, 0, number, orientation});
                    store(tables.wall, row, wallCLTD(month, latitude, number, orientation));
                    if (!wallRowIsPublishedBasis(number)) {
                        tables.wallRows[row] = Provenance::representative;
                    }
                }
            }
            for (int number = 0; number < kRoofNumbers; ++number) {
                const size_t row = rowIndex({Table::roof, month, latitude, 0, number, 0});
                store(tables.roof, row, roofCLTD(month, latitude, number));
                if (!roofRowIsPublishedBasis(number)) {
                    tables.roofRows[row] = Provenance::representative;
                }
            }
        }
    }
    return tables;
}

std::vector<std::string> compareWithPublished(const GeneratedTables& tables,
                                              const std::vector<PublishedRow>& published,
                                              int tolerance) {
    std::vector<std::string> faults;
    for (const auto& row : published) {
        const std::vector<int16_t>& values = valuesOf(tables, row.key.table);
        const size_t first = rowIndex(row.key) * kHours;
        for (int t = 0; t < kHours; ++t) {
            if (!row.given[t]) {
                continue;
            }
            const int computed = values[first + t];
            if (std::abs(computed - row.values[t]) > tolerance) {
                faults.push_back(row.source + ": h" + std::to_string(t + 1) + " published " +
                                 std::to_string(row.values[t]) + ", computed " +
                                 std::to_string(computed));
            }
        }
    }
    return faults;
}

void applyPublished(GeneratedTables& tables, const std::vector<PublishedRow>& published) {
    for (const auto& row : published) {
        std::vector<int16_t>& values = valuesOf(tables, row.key.table);
        const size_t index = rowIndex(row.key);
        bool every = true;
        for (int t = 0; t < kHours; ++t) {
            if (row.given[t]) {
                values[index * kHours + t] = int16_t(row.values[t]);
            } else {
                every = false;
            }
        }
        Provenance& provenance = provenanceOf(tables, row.key.table)[index];
        if (every) {
            provenance = Provenance::published;
        } else if (provenance != Provenance::published) {
            provenance = Provenance::partlyPublished;
        }
    }
}

namespace {

struct Range {
    const char* name;
    Table table;
    int least;
    int most;
};
constexpr std::array<Range, 3> kRanges = {{{"glass", Table::glass, 0, 283},
                                           {"wall", Table::wall, -3, 93},
                                           {"roof", Table::roof, -9, 95}}};

// The only glass rows that hold nothing but zeros: the four orientations that see no sun at
// all through the heaviest room in the shortest day at 64 N.
bool isExpectedZeroGlassRow(const RowKey& key) {
    return key.month == 11 && kLatitudeRows[key.latitude] == 64 && kZoneNames[key.zone] == 'D' &&
           (key.orientation == 0 || key.orientation == 1 || key.orientation == 6 ||
            key.orientation == 7);
}

} // namespace

std::vector<std::string> validateTables(const GeneratedTables& tables,
                                        const std::vector<PublishedRow>& published) {
    std::vector<std::string> faults = compareWithPublished(tables, published, 0);
    for (const auto& range : kRanges) {
        const std::vector<int16_t>& values = valuesOf(tables, range.table);
        const auto [least, most] = std::minmax_element(values.begin(), values.end());
        if (*least != range.least || *most != range.most) {
            faults.push_back(std::string(range.name) + " values run from " +
                             std::to_string(*least) + " to " + std::to_string(*most) +
                             ", not from " + std::to_string(range.least) + " to " +
                             std::to_string(range.most));
        }
    }
    for (int month = 0; month < kMonths; ++month) {
        for (int latitude = 0; latitude < kLatitudes; ++latitude) {
            for (int zone = 0; zone < kZones; ++zone) {
                for (int orientation = 0; orientation < kGlassOrientations; ++orientation) {
                    const RowKey key{Table::glass, month, latitude, zone, 0, orientation};
                    const auto first = tables.glass.begin() + long(rowIndex(key) * kHours);
                    const bool zeros =
                        std::all_of(first, first + kHours, [](int16_t v) { return v == 0; });
                    if (zeros != isExpectedZeroGlassRow(key)) {
                        faults.push_back(std::string("glass ") + kMonthNames[month] + " " +
                                         std::to_string(kLatitudeRows[latitude]) + "N zone " +
                                         kZoneNames[zone] + " " + kOrientationNames[orientation] +
                                         (zeros ? " is all zeros" : " is not all zeros"));
                    }
                }
            }
        }
    }
    return faults;
}

namespace {

std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ',')) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == ',') {
        fields.emplace_back();
    }
    return fields;
}

// The position of value in values, or -1.
template <class Values, class Value> int findIndex(const Values& values, const Value& value) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] == value) {
            return int(i);
        }
    }
    return -1;
}

bool parseInt(const std::string& text, int& value) {
    if (text.empty()) {
        return false;
    }
    size_t used = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        return false;
    }
    return used == text.size();
}

} // namespace

std::vector<PublishedRow> readPublishedRows(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error(path + ": cannot be read");
    }
    std::vector<PublishedRow> rows;
    std::map<std::string, int> columns;
    std::string line;
    int lineNumber = 0;
    bool sourceSeen = false;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string where = path + ":" + std::to_string(lineNumber);
        if (line.empty()) {
            continue;
        }
        if (line[0] == '#') {
            sourceSeen = sourceSeen || line.rfind("# source:", 0) == 0;
            continue;
        }
        const std::vector<std::string> fields = splitFields(line);
        if (columns.empty()) {
            for (size_t i = 0; i < fields.size(); ++i) {
                columns[fields[i]] = int(i);
            }
            for (const char* needed : {"table", "month", "latitude", "zone", "orientation"}) {
                if (!columns.count(needed)) {
                    throw std::runtime_error(where + ": no column '" + needed + "'");
                }
            }
            for (int t = 1; t <= kHours; ++t) {
                if (!columns.count("h" + std::to_string(t))) {
                    throw std::runtime_error(where + ": no column 'h" + std::to_string(t) + "'");
                }
            }
            continue;
        }
        if (fields.size() != columns.size()) {
            throw std::runtime_error(where + ": " + std::to_string(fields.size()) +
                                     " fields where the header names " +
                                     std::to_string(columns.size()));
        }
        auto field = [&](const char* name) -> const std::string& {
            static const std::string none;
            auto found = columns.find(name);
            return found == columns.end() ? none : fields[found->second];
        };
        PublishedRow row;
        row.source = where;
        const std::string& table = field("table");
        row.key.table = table == "glass_scl"   ? Table::glass
                        : table == "wall_cltd" ? Table::wall
                        : table == "roof_cltd"
                            ? Table::roof
                            : throw std::runtime_error(where + ": table '" + table + "'");
        row.key.month = findIndex(kMonthNames, std::string_view(field("month")));
        if (row.key.month < 0) {
            throw std::runtime_error(where + ": month '" + field("month") + "'");
        }
        int latitude = 0;
        const std::string& latitudeText = field("latitude");
        row.key.latitude =
            latitudeText.size() >= 2 && latitudeText.back() == 'N' &&
                    parseInt(latitudeText.substr(0, latitudeText.size() - 1), latitude)
                ? findIndex(kLatitudeRows, latitude)
                : -1;
        if (row.key.latitude < 0) {
            throw std::runtime_error(where + ": latitude '" + latitudeText + "'");
        }
        const std::string& orientation = field("orientation");
        const std::string& zone = field("zone");
        const std::string& numberText = field("number");
        int number = 0;
        bool known = false;
        switch (row.key.table) {
        case Table::glass:
            row.key.zone = zone.size() == 1 ? findIndex(kZoneNames, zone[0]) : -1;
            row.key.orientation = findIndex(kOrientationNames, std::string_view(orientation));
            known = row.key.zone >= 0 && row.key.orientation >= 0 && numberText.empty();
            break;
        case Table::wall:
            row.key.number =
                parseInt(numberText, number) ? findIndex(kWallNumberOfRow, number) : -1;
            row.key.orientation = findIndex(kOrientationNames, std::string_view(orientation));
            known = zone.empty() && row.key.number >= 0 && row.key.orientation >= 0 &&
                    row.key.orientation < kWallOrientations;
            break;
        case Table::roof:
            row.key.number =
                parseInt(numberText, number) ? findIndex(kRoofNumberOfRow, number) : -1;
            known = zone.empty() && row.key.number >= 0 && orientation.empty();
            break;
        }
        if (!known) {
            throw std::runtime_error(where + ": no such row (zone '" + zone + "', number '" +
                                     numberText + "', orientation '" + orientation + "')");
        }
        for (int t = 0; t < kHours; ++t) {
            const std::string& text = field(("h" + std::to_string(t + 1)).c_str());
            if (text.empty()) {
                continue;
            }
            if (!parseInt(text, row.values[t])) {
                throw std::runtime_error(where + ": h" + std::to_string(t + 1) + " '" + text + "'");
            }
            row.given[t] = true;
        }
        rows.push_back(row);
    }
    if (!sourceSeen) {
        throw std::runtime_error(path + ": no '# source:' line saying where the rows come from");
    }
    if (columns.empty()) {
        throw std::runtime_error(path + ": no header");
    }
    return rows;
}

namespace {

// One level of a table's nesting, outermost first: how many entries and what each is called.
struct Level {
    int count;
    std::function<std::string(int)> label;
};

// Writes the entries below `row` at `depth`, with the rows of 24 at the innermost level.
void appendLevel(std::string& text, const std::vector<Level>& levels, size_t depth, size_t row,
                 const std::vector<int16_t>& values, const std::vector<Provenance>& provenance) {
    const std::string indent((depth + 1) * 4, ' ');
    const Level& level = levels[depth];
    for (int i = 0; i < level.count; ++i) {
        const size_t inner = row * level.count + i;
        if (depth + 1 < levels.size()) {
            text += indent + "{ // " + level.label(i) + "\n";
            appendLevel(text, levels, depth + 1, inner, values, provenance);
            text += indent + "},\n";
            continue;
        }
        text += indent + "{";
        for (int t = 0; t < kHours; ++t) {
            text += (t ? ", " : "") + std::to_string(values[inner * kHours + t]);
        }
        text += "}, // " + level.label(i) + ": " + provenanceText(provenance[inner]) + "\n";
    }
}

void appendTable(std::string& text, const std::string& declaration,
                 const std::vector<Level>& levels, const std::vector<int16_t>& values,
                 const std::vector<Provenance>& provenance) {
    text += "const int16_t " + declaration + " = {\n";
    appendLevel(text, levels, 0, 0, values, provenance);
    text += "};\n";
}

} // namespace

std::string tablesSource(const GeneratedTables& tables, const std::vector<std::string>& inputs) {
    std::string text = "// Generated at build time by cltd_table_generator from";
    for (const auto& input : inputs) {
        text += " " + input;
    }
    text += " (data/cltd); do not edit.\n"
            "// Beside each row: where its values come from (published; computed from published\n"
            "// inputs; or representative, computed from an assumption that rooms/cltdGenerator/\n"
            "// cltdMethod.h states). Hours run 1 to 24, the hour ending at 1 a.m. first.\n"
            "#include \"rooms/cltdTables.h\"\n\n";
    const Level months{kMonths, [](int i) { return std::string(kMonthNames[i]); }};
    const Level latitudes{kLatitudes,
                          [](int i) { return std::to_string(kLatitudeRows[i]) + " N"; }};
    const Level zones{kZones, [](int i) { return std::string("zone ") + kZoneNames[i]; }};
    const Level glassOrientations{kGlassOrientations,
                                  [](int i) { return std::string(kOrientationNames[i]); }};
    const Level walls{kWallNumbers,
                      [](int i) { return "wall " + std::to_string(kWallNumberOfRow[i]); }};
    const Level wallOrientations{kWallOrientations, glassOrientations.label};
    const Level roofs{kRoofNumbers,
                      [](int i) { return "roof " + std::to_string(kRoofNumberOfRow[i]); }};
    appendTable(text, "glassSCLTable[12][7][4][9][24]",
                {months, latitudes, zones, glassOrientations}, tables.glass, tables.glassRows);
    text += "\n";
    appendTable(text, "wallCLTDTables[12][7][15][8][24]",
                {months, latitudes, walls, wallOrientations}, tables.wall, tables.wallRows);
    text += "\n";
    appendTable(text, "roofCLTDTable[12][7][10][24]", {months, latitudes, roofs}, tables.roof,
                tables.roofRows);
    return text;
}

} // namespace cltd
