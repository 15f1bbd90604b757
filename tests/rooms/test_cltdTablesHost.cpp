// The CLTD and SCL look-ups end to end: cadhost loads the module and the product's kind of
// LISP calls reach the tables through the bridge and the guarded call.
#include "hostExpressions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string zeros24() {
    std::string text = "(";
    for (int hour = 0; hour < 24; ++hour) {
        text += hour ? " 0" : "0";
    }
    return text + ")";
}

TEST(CltdTablesHost, TellingRowsAndKeys) {
    expectSteps({
        {R"((mapcar 'cdr (qv_hvac-getWallCLTDDxf 40 1 "N" 6)))",
         "(1 0 -1 -2 -3 -1 7 11 11 13 17 21 25 27 29 29 28 29 27 17 11 7 5 3)"},
        {R"((mapcar 'cdr (qv_hvac-getRoofCLTDDxf 40 14 6)))",
         "(35 32 30 27 25 23 21 20 19 20 22 24 28 32 36 39 42 44 45 45 44 42 40 37)"},
        {R"((mapcar 'cdr (qv_hvac-getGlassCLTDDxf 40 "A" "S" 0)))",
         "(0 0 0 0 0 0 0 49 117 171 209 229 232 214 177 112 43 21 10 5 2 1 1 0)"},
        {R"((mapcar 'cdr (qv_hvac-getGlassCLTDDxf 40 "A" "UP" 6)))",
         "(0 0 0 0 0 24 69 120 169 211 241 257 259 245 217 176 125 70 29 14 7 3 2 1)"},
        // NE -3 and E -2 at hour index 4 average to -5 / 2, truncated toward zero.
        {R"((nth 4 (qv_hvac-getWallCLTDDxf 40 1 "ENE" 6)))", "(4.06 . -2)"},
        {R"((car (last (qv_hvac-getRoofCLTDDxf 40 1 11))))", "23.11"},
        // Months in the order given: July's keys, then January's.
        {R"((length (qv_hvac-getWallCLTDDxf 40 1 "N" 6 0)))", "48"},
        {R"((mapcar 'car (qv_hvac-getWallCLTDDxf 40 1 "N" 6 0)))",
         "(0.06 1.06 2.06 3.06 4.06 5.06 6.06 7.06 8.06 9.06 10.06 11.06 12.06 13.06 14.06 "
         "15.06 16.06 17.06 18.06 19.06 20.06 21.06 22.06 23.06 0.0 1.0 2.0 3.0 4.0 5.0 6.0 7.0 "
         "8.0 9.0 10.0 11.0 12.0 13.0 14.0 15.0 16.0 17.0 18.0 19.0 20.0 21.0 22.0 23.0)"},
        {R"((length (qv_hvac-getRoofCLTDDxf 40 1 0 1 2 3 4 5 6 7 8 9 10 11)))", "288"},
        // Only the fixed arguments: nil.
        {R"((qv_hvac-getGlassCLTDDxf 40 "A" "N"))", "nil"},
        {R"((qv_hvac-getWallCLTDDxf 40 1 "N"))", "nil"},
        {R"((qv_hvac-getRoofCLTDDxf 40 1))", "nil"},
    });
}

TEST(CltdTablesHost, RowsColumnsAndNumbersSelectedAsDocumented) {
    expectSteps({
        // Bands of eight degrees; a real latitude is truncated.
        {R"((equal (qv_hvac-getRoofCLTDDxf 40 1 6) (qv_hvac-getRoofCLTDDxf 47 1 6)))", "T"},
        {R"((equal (qv_hvac-getRoofCLTDDxf 47 1 6) (qv_hvac-getRoofCLTDDxf 48 1 6)))", "nil"},
        {R"((equal (qv_hvac-getRoofCLTDDxf 40.9 1 6) (qv_hvac-getRoofCLTDDxf 40 1 6)))", "T"},
        // Reals for the other integers too: roof 14.7 is roof 14, month 6.9 is July.
        {R"((mapcar 'cdr (qv_hvac-getRoofCLTDDxf 40 14.7 6.9)))",
         "(35 32 30 27 25 23 21 20 19 20 22 24 28 32 36 39 42 44 45 45 44 42 40 37)"},
        {R"((car (car (qv_hvac-getRoofCLTDDxf 40 14 6.9))))", "0.06"},
        // Numbers the tables do not hold read wall 1 and roof 1.
        {R"((equal (qv_hvac-getWallCLTDDxf 40 8 "E" 6) (qv_hvac-getWallCLTDDxf 40 1 "E" 6)))", "T"},
        {R"((equal (qv_hvac-getWallCLTDDxf 40 17 "E" 6) (qv_hvac-getWallCLTDDxf 40 1 "E" 6)))",
         "T"},
        {R"((equal (qv_hvac-getWallCLTDDxf 40 2 "E" 6) (qv_hvac-getWallCLTDDxf 40 1 "E" 6)))",
         "nil"},
        {R"((equal (qv_hvac-getRoofCLTDDxf 40 7 6) (qv_hvac-getRoofCLTDDxf 40 1 6)))", "T"},
        // Zone by the first character, either case; an empty text is zone A.
        {R"((equal (qv_hvac-getGlassCLTDDxf 40 "bxyz" "E" 6) (qv_hvac-getGlassCLTDDxf 40 "B" "E" 6)))",
         "T"},
        {R"((equal (qv_hvac-getGlassCLTDDxf 40 "B" "E" 6) (qv_hvac-getGlassCLTDDxf 40 "A" "E" 6)))",
         "nil"},
        {R"((equal (qv_hvac-getGlassCLTDDxf 40 "" "E" 6) (qv_hvac-getGlassCLTDDxf 40 "A" "E" 6)))",
         "T"},
        {R"((equal (qv_hvac-getGlassCLTDDxf 40 "Z" "E" 6) (qv_hvac-getGlassCLTDDxf 40 "A" "E" 6)))",
         "T"},
        // Orientation texts are exact: lower case and unknown texts read north.
        {R"((equal (qv_hvac-getWallCLTDDxf 40 1 "ne" 6) (qv_hvac-getWallCLTDDxf 40 1 "N" 6)))",
         "T"},
        {R"((equal (qv_hvac-getGlassCLTDDxf 40 "A" "x" 6) (qv_hvac-getGlassCLTDDxf 40 "A" "N" 6)))",
         "T"},
    });
}

TEST(CltdTablesHost, OutsideTheTables) {
    expectSteps({
        // Latitudes outside 16 to 71 read the nearest row.
        {R"((equal (qv_hvac-getWallCLTDDxf 10 1 "S" 0) (qv_hvac-getWallCLTDDxf 16 1 "S" 0)))", "T"},
        {R"((equal (qv_hvac-getWallCLTDDxf -40 1 "S" 0) (qv_hvac-getWallCLTDDxf 16 1 "S" 0)))",
         "T"},
        {R"((equal (qv_hvac-getGlassCLTDDxf 72 "A" "S" 0) (qv_hvac-getGlassCLTDDxf 64 "A" "S" 0)))",
         "T"},
        {R"((equal (qv_hvac-getRoofCLTDDxf 90 1 0) (qv_hvac-getRoofCLTDDxf 64 1 0)))", "T"},
        {R"((equal (qv_hvac-getRoofCLTDDxf 90 1 0) (qv_hvac-getRoofCLTDDxf 56 1 0)))", "nil"},
        // Walls have no horizontal column: "UP" reads north.
        {R"((equal (qv_hvac-getWallCLTDDxf 40 1 "UP" 6) (qv_hvac-getWallCLTDDxf 40 1 "N" 6)))",
         "T"},
        // Months outside 0 to 11: every hour 0, keys as given.
        {R"((mapcar 'cdr (qv_hvac-getWallCLTDDxf 40 1 "N" 12)))", zeros24()},
        {R"((mapcar 'cdr (qv_hvac-getRoofCLTDDxf 40 1 12)))", zeros24()},
        {R"((mapcar 'cdr (qv_hvac-getRoofCLTDDxf 40 1 -1)))", zeros24()},
        {R"((mapcar 'cdr (qv_hvac-getGlassCLTDDxf 40 "A" "S" 12)))", zeros24()},
        {R"((mapcar 'cdr (qv_hvac-getGlassCLTDDxf 40 "A" "S" 100000)))", zeros24()},
        {R"((nth 1 (qv_hvac-getRoofCLTDDxf 40 1 12)))", "(1.12 . 0)"},
        {R"((mapcar 'cdr (qv_hvac-getRoofCLTDDxf 40 14 12 6)))",
         "(0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 35 32 30 27 25 23 21 20 19 20 22 24 "
         "28 32 36 39 42 44 45 45 44 42 40 37)"},
    });
}

TEST(CltdTablesHost, AWrongOrMissingArgumentAnswersNoList) {
    const std::vector<std::string> failing = {
        R"((qv_hvac-getRoofCLTDDxf))",
        R"((qv_hvac-getRoofCLTDDxf 40))",
        R"((qv_hvac-getWallCLTDDxf 40 1))",
        R"((qv_hvac-getWallCLTDDxf 40 "1" "N" 6))",
        R"((qv_hvac-getWallCLTDDxf 40 1 6 6))",
        R"((qv_hvac-getGlassCLTDDxf 40 "A"))",
        R"((qv_hvac-getGlassCLTDDxf "40" "A" "N" 6))",
        R"((qv_hvac-getGlassCLTDDxf 40 "A" "N" "6"))",
        // A bad month after good ones still answers no list at all.
        R"((qv_hvac-getWallCLTDDxf 40 1 "N" 6 0 "7"))",
        R"((qv_hvac-getRoofCLTDDxf 40 1 6 nil))",
        R"((qv_hvac-getRoofCLTDDxf 40 1 '(6)))",
        R"((qv_hvac-getRoofCLTDDxf 40 1 1e30))",
    };
    std::vector<std::string> expressions = failing;
    expressions.push_back(R"((length (qv_hvac-getRoofCLTDDxf 40 1 6)))");
    int exitCode = -1;
    const std::vector<std::string> lines = runExpressions(expressions, exitCode);
    EXPECT_EQ(exitCode, 1);
    std::vector<std::string> expected;
    for (const auto& expression : failing) {
        const std::string name = expression.substr(1, expression.find_first_of(" )") - 1);
        expected.push_back("Wrong type of arguments passed.");
        expected.push_back("; error: " + name + " failed");
    }
    expected.push_back("24");
    EXPECT_EQ(lines, expected);
}

} // namespace
