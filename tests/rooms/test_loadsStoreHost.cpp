// The loads store end to end: cadhost loads the module, which defines the store's LISP
// functions in the drawing, and the expressions run the way the product's LISP runs them.
#include "hostExpressions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(LoadsStoreHost, StoresReadsAndResetsThroughTheModule) {
    const std::vector<std::pair<std::string, std::string>> steps = {
        {R"((qv_hvac-loads-storeWallData 1 2 3 "dWall" 10.0))", "nil"},
        {R"((qv_hvac-loads-storeWallData 1 2 3 "dWall" 10.0 "dRoof" 1.0 "DWALL" 1.0))", "nil"},
        {R"((qv_hvac-loads-getWallData 1 2 3))",
         R"((("dWall" . 20.0) ("dWallPlenum" . 0.0) ("dDoor" . 0.0) ("dGlass" . 0.0) )"
         R"(("dWallPartition" . 0.0) ("dWallPlenumPartition" . 0.0) ("dDoorPartition" . 0.0) )"
         R"(("dGlassPartition" . 0.0)))"},
        // Integer fields truncate each addition; double fields take integers as they are.
        {R"((qv_hvac-loads-storeRoomData 1 2 3 "iCoolingCFM" 10.9 '("iCoolingCFM" . 10.9) "dDoor" 5))",
         "nil"},
        {R"((qv_hvac-loads-storeRoomData 1 2 3 "iCoolingCFM" -2.7))", "nil"},
        {R"((cdr (assoc "iCoolingCFM_S" (qv_hvac-loads-getRoomData 1 2 3 "_S"))))", "18"},
        {R"((cdr (assoc "dDoor" (qv_hvac-loads-getRoomData 1 2 3 7))))", "5.0"},
        {R"((length (qv_hvac-loads-getRoomData 1 2 3)))", "54"},
        // Wall and room records are kept apart.
        {R"((qv_hvac-loads-getWallData 5 5 5))", "nil"},
        {R"((qv_hvac-loads-storeWallData 5 5 5 "dWall" 2.0))", "nil"},
        {R"((qv_hvac-loads-getRoomData 5 5 5))", "nil"},
        // (0 1 0) and (0 0 100) are one key; a large a does not wrap onto a negative one.
        {R"((qv_hvac-loads-storeWallData 0 1 0 "dGlass" 1.5))", "nil"},
        {R"((cdr (assoc "dGlass" (qv_hvac-loads-getWallData 0 0 100))))", "1.5"},
        {R"((qv_hvac-loads-storeWallData 214749 0 0))", "nil"},
        {R"((qv_hvac-loads-getWallData -214748 27 4))", "nil"},
        {R"((qv_hvac-loads-resetWallData))", "nil"},
        {R"((qv_hvac-loads-getWallData 1 2 3))", "nil"},
        {R"((length (qv_hvac-loads-getRoomData 1 2 3)))", "54"},
        {R"((qv_hvac-loads-resetRoomData))", "nil"},
        {R"((qv_hvac-loads-getRoomData 1 2 3))", "nil"},
    };
    expectSteps(steps);
}

TEST(LoadsStoreHost, AWrongKeyIsReportedAndLeavesTheStoreAlone) {
    int exitCode = -1;
    std::vector<std::string> lines = runExpressions(
        {
            R"((qv_hvac-loads-storeWallData 1 2 3 "dWall" 1.0))",
            R"((qv_hvac-loads-storeWallData 1 "2" 3 "dWall" 5.0))",
            R"((qv_hvac-loads-getRoomData 1 2))",
            R"((cdr (assoc "dWall" (qv_hvac-loads-getWallData 1 2 3))))",
        },
        exitCode);
    EXPECT_EQ(exitCode, 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "nil");
    EXPECT_EQ(lines.back(), "1.0");
    int wrongType = 0;
    int errors = 0;
    for (const auto& line : lines) {
        wrongType += line == "Wrong type of arguments passed." ? 1 : 0;
        errors += line.rfind("; error:", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(wrongType, 2);
    EXPECT_EQ(errors, 2);
}

} // namespace
