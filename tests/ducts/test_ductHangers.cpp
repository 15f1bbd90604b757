// Hanger positions of a duct: their snap points, their marks, and the list LISP gets back.
#include "ductFixture.h"

#include "ducts/ductHangers.h"
#include "gi/girecorder.h"
#include "lisp/engine.h"
#include "shell/lispTable.h"

#include <gtest/gtest.h>

namespace {

HangerDistances distancesOf(std::initializer_list<double> values) {
    HangerDistances distances;
    for (double value : values) {
        distances.Add(value);
    }
    return distances;
}

TEST(DuctHangers, OnlyHangersBeforeTheEndGetAPoint) {
    const HangerDistances distances = distancesOf({12, -24, 400, 100, 0});
    AcGePoint3dArray points;
    appendHangerPoints(points, &distances, {0, 0, 0}, {60, 80, 0});
    ASSERT_EQ(points.length(), 3);
    EXPECT_TRUE(points[0].isEqualTo({7.2, 9.6, 0}));
    EXPECT_TRUE(points[1].isEqualTo({14.4, 19.2, 0}));
    EXPECT_TRUE(points[2].isEqualTo({0, 0, 0}));
}

TEST(DuctHangers, ASlopedDuctCarriesItsHangersAlongItsRise) {
    const HangerDistances distances = distancesOf({50});
    AcGePoint3dArray points;
    appendHangerPoints(points, &distances, {0, 0, 0}, {100, 0, 10});
    ASSERT_EQ(points.length(), 1);
    EXPECT_TRUE(points[0].isEqualTo({50, 0, 5}));
    // A riser has no plan length, so no hanger lies on it.
    appendHangerPoints(points, &distances, {0, 0, 0}, {0, 0, 100});
    EXPECT_EQ(points.length(), 1);
    appendHangerPoints(points, nullptr, {0, 0, 0}, {100, 0, 0});
    EXPECT_EQ(points.length(), 1);
}

TEST(DuctHangers, MarksGoToEveryContextGiven) {
    const HangerDistances distances = distancesOf({0});
    GiRecorder world;
    GiRecorder viewport;
    drawHangerMarks(&world, &distances, {0, 0, 0}, {0, 100, 0}, 8, &viewport);
    ASSERT_EQ(world.primitives().size(), 1u);
    ASSERT_EQ(viewport.primitives().size(), 1u);
    // Across a duct running in +y: half the width long, centred on the start.
    // The module's short pi leaves the ends a few billionths off the axis.
    AcGeTol loose;
    loose.setEqualPoint(1e-7);
    EXPECT_TRUE(world.primitives()[0].points[0].isEqualTo({-2, 0, 0}, loose));
    EXPECT_TRUE(world.primitives()[0].points[1].isEqualTo({2, 0, 0}, loose));
    drawCirclePolyline(nullptr, {1, 1, 1}, 2, &viewport);
    ASSERT_EQ(viewport.primitives().size(), 2u);
    EXPECT_EQ(viewport.primitives()[1].points.size(), 13u);
}

// The duct whose hangers the test function below hands to LISP.
QvDuct* listedDuct = nullptr;

int returnHangers() {
    listedDuct->retHangerList();
    return RSRSLT;
}

TEST(DuctHangers, LispGetsOnePairPerHangerInOrder) {
    const LispFunctionEntry functions[] = {{L"test-hangers", returnHangers}};
    constexpr int kTestCode = 90;
    defineLispFunctions(functions, 1, kTestCode);
    QvDuct duct;
    listedDuct = &duct;
    EXPECT_EQ(lispEvaluate(L"(test-hangers)").value, L"nil");
    duct.addHangerDistance(36);
    duct.addHangerDistance(-72.5);
    duct.addHangerDistance(400);
    EXPECT_EQ(lispEvaluate(L"(test-hangers)").value,
              L"((\"d\" . 36.0) (\"d\" . -72.5) (\"d\" . 400.0))");
    undefineLispFunctions(functions, 1, kTestCode);
    listedDuct = nullptr;
}

} // namespace
