#include "rooms/psychrometrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Relative closeness, for figures quoted to a number of significant digits.
::testing::AssertionResult near(double actual, double expected, double relative) {
    const double error = std::fabs(actual - expected) / std::fabs(expected);
    if (error <= relative) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " differs from " << expected << " by "
                                         << error << " (allowed " << relative << ")";
}

TEST(Psychrometrics, PressuresAtTheirKnownPoints) {
    EXPECT_TRUE(near(saturationPressure(32), 0.08864889, 5e-8));
    EXPECT_TRUE(near(saturationPressure(212), 14.70953, 5e-7));
    EXPECT_DOUBLE_EQ(atmosphericPressure(0), 14.69532768);
    EXPECT_TRUE(near(atmosphericPressure(5280), 12.09973, 5e-7));
}

TEST(Psychrometrics, HumidityRatiosAtTheirKnownPoints) {
    EXPECT_TRUE(near(saturationHumidityRatio(75, 0), 0.01882767, 5e-7));
    // Saturated air: the wet bulb equals the dry bulb and the ratio is the saturation one.
    EXPECT_DOUBLE_EQ(humidityRatioFromWetBulb(75, 75, 0), saturationHumidityRatio(75, 0));
    EXPECT_TRUE(near(humidityRatioFromWetBulb(95, 75, 0), 0.01414244, 5e-7));
}

// Figures of PsychroLib 1.1.1 (the npm package "psychrolib"), inch-pound units:
// GetSatVapPres, GetStandardAtmPressure, GetSatHumRatio and GetHumRatioFromTWetBulb, the
// pressure argument being GetStandardAtmPressure of the altitude. Computed once, kept here.
struct SaturationPressureReference {
    double t;
    double psia;
};
constexpr SaturationPressureReference kSaturationPressures[] = {
    {33, 0.09229132464}, {40, 0.1217235330}, {50, 0.1781055858}, {60, 0.2563446307},
    {70, 0.3632770648},  {75, 0.4300745355}, {80, 0.5073539810}, {90, 0.6988877881},
    {100, 0.9503098728}, {120, 1.694734127}, {150, 3.722758174}, {180, 7.519118921},
    {212, 14.70953338},
};

TEST(Psychrometrics, SaturationPressureAgreesWithAnIndependentLibrary) {
    for (const auto& row : kSaturationPressures) {
        EXPECT_TRUE(near(saturationPressure(row.t), row.psia, 1e-5)) << row.t << " F";
    }
}

struct AtmosphereReference {
    double Z;
    double psia;
};
constexpr AtmosphereReference kAtmospheres[] = {
    {0, 14.69600000}, {1000, 14.17265118}, {5280, 12.10024482}, {10000, 10.10659424}};

TEST(Psychrometrics, AtmosphericPressureAgreesWithAnIndependentLibrary) {
    // 29.92 inHg at 0.491154 psi each is 14.6953 psia, a shade below the library's 14.696.
    for (const auto& row : kAtmospheres) {
        EXPECT_TRUE(near(atmosphericPressure(row.Z), row.psia, 1e-4)) << row.Z << " ft";
    }
}

struct HumidityRatioReference {
    double tdb;
    double twb;
    double Z;
    double ratio;
};
// Saturated rows (twb = tdb) are GetSatHumRatio, the others GetHumRatioFromTWetBulb.
constexpr HumidityRatioReference kSaturatedAir[] = {
    {40, 40, 0, 0.005194449472},     {55, 55, 0, 0.009194850134},   {75, 75, 0, 0.01874976199},
    {95, 95, 0, 0.03657557740},      {75, 75, 5280, 0.02292020600}, {60, 60, 5280, 0.01346112841},
    {100, 100, 1000, 0.04470013744},
};
constexpr HumidityRatioReference kUnsaturatedAir[] = {
    {95, 75, 0, 0.01406518212},     {80, 67, 0, 0.01116916265}, {90, 70, 0, 0.01111642890},
    {75, 62, 0, 0.008872605575},    {95, 78, 0, 0.01677066057}, {85, 70, 5280, 0.01573542517},
    {70, 60, 1000, 0.009153233701},
};

TEST(Psychrometrics, HumidityRatioAgreesWithAnIndependentLibrary) {
    // The factor 0.6245 against the library's 0.621945 puts saturated air 0.42 % high.
    for (const auto& row : kSaturatedAir) {
        EXPECT_TRUE(near(saturationHumidityRatio(row.tdb, row.Z), row.ratio, 5e-3))
            << row.tdb << " F, " << row.Z << " ft";
        EXPECT_TRUE(near(humidityRatioFromWetBulb(row.tdb, row.twb, row.Z), row.ratio, 5e-3))
            << row.tdb << " F, " << row.Z << " ft";
    }
    // Below saturation the wet-bulb equation subtracts a sensible term from the saturated
    // part, which magnifies that same offset to between 0.50 % and 0.59 %.
    for (const auto& row : kUnsaturatedAir) {
        EXPECT_TRUE(near(humidityRatioFromWetBulb(row.tdb, row.twb, row.Z), row.ratio, 6e-3))
            << row.tdb << "/" << row.twb << " F, " << row.Z << " ft";
    }
}

TEST(Psychrometrics, SaturationTableHoldsItsKnownEntries) {
    struct Entry {
        int degree;
        double ratio;
    };
    constexpr Entry kKnown[] = {{20, 0.0021531}, {32, 0.0037895}, {40, 0.005216},
                                {50, 0.007661},  {60, 0.011087},  {70, 0.015832},
                                {80, 0.02234},   {90, 0.031203},  {109, 0.057628}};
    for (const auto& entry : kKnown) {
        EXPECT_EQ(saturationHumidityRatioTable[entry.degree - kSaturationTableFirstDegree],
                  entry.ratio)
            << entry.degree << " F";
    }
    // Every entry lies close to the formula at sea level and the table rises throughout,
    // so no row was dropped or shifted on the way from the data file.
    for (int i = 0; i < kSaturationTableSize; ++i) {
        const double t = kSaturationTableFirstDegree + i;
        if (t >= 32) {
            EXPECT_TRUE(near(saturationHumidityRatioTable[i], saturationHumidityRatio(t, 0), 6e-3))
                << t << " F";
        }
        if (i > 0) {
            EXPECT_GT(saturationHumidityRatioTable[i], saturationHumidityRatioTable[i - 1]);
        }
    }
}

TEST(Psychrometrics, TableLookUpTruncatesAndStaysInTheTable) {
    EXPECT_EQ(doubleTableAt(32.9), saturationHumidityRatioTable[12]);
    EXPECT_EQ(doubleTableAt(32.0), saturationHumidityRatioTable[12]);
    EXPECT_EQ(doubleTableAt(109.99), saturationHumidityRatioTable[89]);
    EXPECT_EQ(doubleTableAt(20.0), saturationHumidityRatioTable[0]);
    // Outside the table the nearest end answers.
    EXPECT_EQ(doubleTableAt(19.5), saturationHumidityRatioTable[0]);
    EXPECT_EQ(doubleTableAt(-40), saturationHumidityRatioTable[0]);
    EXPECT_EQ(doubleTableAt(110), saturationHumidityRatioTable[89]);
    EXPECT_EQ(doubleTableAt(1e300), saturationHumidityRatioTable[89]);
    EXPECT_EQ(doubleTableAt(-std::numeric_limits<double>::infinity()),
              saturationHumidityRatioTable[0]);
    EXPECT_TRUE(std::isnan(doubleTableAt(std::nan(""))));
}

TEST(Psychrometrics, HourlyTables) {
    EXPECT_EQ(glassConductionCLTD(0), 1);
    EXPECT_EQ(glassConductionCLTD(3), -2);
    EXPECT_EQ(glassConductionCLTD(14), 14);
    EXPECT_EQ(glassConductionCLTD(23), 2);
    EXPECT_EQ(glassConductionCLTD(24), 0);
    EXPECT_EQ(glassConductionCLTD(-1), 0);
    EXPECT_EQ(glassConductionCLTD(std::numeric_limits<int32_t>::min()), 0);

    EXPECT_EQ(percentDailyRange(0), 87);
    EXPECT_EQ(percentDailyRange(4), 100);
    EXPECT_EQ(percentDailyRange(14), 0);
    EXPECT_EQ(percentDailyRange(23), 82);
    EXPECT_EQ(percentDailyRange(-5), 87);
    EXPECT_EQ(percentDailyRange(24), 82);
}

TEST(Psychrometrics, CltdCorrection) {
    EXPECT_EQ(cltdCorrection(75, 95, 21), 3); // DR / 2 is 10, the mean 85
    EXPECT_EQ(cltdCorrection(78, 85, 0), 0);
    EXPECT_EQ(cltdCorrection(80, 90, 20), -7);  // -2 for the room, -5 for the mean of 80
    EXPECT_EQ(cltdCorrection(78, 85, -21), 10); // the halving truncates toward zero
    EXPECT_EQ(cltdCorrection(std::numeric_limits<int32_t>::min(), 85, 0),
              std::numeric_limits<int32_t>::max());
}

} // namespace
