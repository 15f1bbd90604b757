/*
 * Checks the plan geometry helpers and the conversions between the user's coordinate system and
 * the world. The helpers work with a pi cut to eight decimals, so checks against the full pi need
 * a wider tolerance wherever that constant enters. Measured angles are folded into one turn, while
 * directions built from them are not. The conversions read the working database of the host, a
 * global setting, so the tests that change it put the previous one back.
 */
#include "shell/angles.h"
#include "shell/geometry.h"

#include "db/dbmain.h"
#include "lisp/adsdef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Tighter than the error of the short PI, which is about 3.6e-9, so results that add PI are
// compared within 1e-8 instead.
constexpr double kTol = 1e-9;

// These are exact comparisons: replacing the constants with the library's full pi would shift
// every derived angle slightly and fail here.
TEST(AngleConstants, DerivedFromTheShortPi) {
    EXPECT_EQ(PI, 3.14159265);
    EXPECT_EQ(PI2, 6.2831853);
    EXPECT_NE(PI2, 2.0 * std::numbers::pi);
    EXPECT_EQ(PI_4, 3.14159265 / 4.0);
    EXPECT_EQ(PI3_4, PI_4 * 3.0);
    EXPECT_EQ(PI5_4, PI + PI_4);
    EXPECT_EQ(PI3_2, PI + PI_2);
    EXPECT_EQ(PI7_4, PI + PI3_4);
}

TEST(Geometry, PointConversions) {
    AcGePoint2d p2 = toPoint2d({1, 2, 3});
    EXPECT_EQ(p2.x, 1);
    EXPECT_EQ(p2.y, 2);
    AcGePoint3d p3 = toPoint3d({4, 5});
    EXPECT_EQ(p3.z, 0.0);
    EXPECT_EQ(toPoint3dAtZ({4, 5}, 9).z, 9.0);

    const double ads[3] = {7, 8, 9};
    AcGePoint3d out;
    EXPECT_EQ(fromAdsPoint(ads, &out), RTNORM);
    EXPECT_EQ(out.x, 7);
    EXPECT_EQ(out.z, 9);
    double back[3] = {};
    EXPECT_EQ(toDoubles(out, back), RTNORM);
    EXPECT_EQ(back[1], 8);
    EXPECT_EQ(back[2], 9);
}

TEST(Geometry, AnglesStayInOneTurn) {
    EXPECT_NEAR(angle2d({0, 0}, {0, -1}), 1.5 * std::numbers::pi, kTol);
    EXPECT_NEAR(angle2d({0, 0}, {-1, 0}), std::numbers::pi, kTol);
    // A negative zero makes atan2 return minus pi; one added turn brings it back to pi.
    EXPECT_NEAR(angle2d({0, 0}, {-1, -0.0}), std::numbers::pi, kTol);
    EXPECT_EQ(angle2d({0, 0}, {1, 0}), 0.0);
    EXPECT_EQ(angle2d({0, 0}, {1, -1e-300}), 0.0); // would round up to a full turn
    // Two equal points have no direction and give 0.
    EXPECT_EQ(angle2d({3, 3}, {3, 3}), 0.0);
    for (double a = -6.0; a < 6.0; a += 0.37) {
        double measured = angle2d({1, 1}, {1 + std::cos(a), 1 + std::sin(a)});
        EXPECT_GE(measured, 0.0);
        EXPECT_LT(measured, 2.0 * std::numbers::pi);
    }
}

TEST(Geometry, PlanMeasuresIgnoreZ) {
    EXPECT_DOUBLE_EQ(planDistance({0, 0, 0}, {3, 4, 100}), 5.0);
    EXPECT_NEAR(planAngle({0, 0, 0}, {1, 1, -50}), std::numbers::pi / 4, kTol);
}

// Gives the segment's angle followed by that angle plus one, two and three quarter turns. For a
// segment pointing down, the first is 1.5 pi and the last reaches 3 pi, so callers cannot assume
// values below a full turn.
TEST(Geometry, SegmentDirectionsAreNotReduced) {
    double out[4];
    segmentDirections({0, 0, 0}, {1, 0, 0}, out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_DOUBLE_EQ(out[1], PI_2);
    EXPECT_DOUBLE_EQ(out[2], PI);
    EXPECT_DOUBLE_EQ(out[3], PI3_2);

    segmentDirections({0, 0, 0}, {0, -1, 0}, out);
    EXPECT_NEAR(out[0], 1.5 * std::numbers::pi, kTol);
    EXPECT_NEAR(out[1], 2.0 * std::numbers::pi, 1e-8);
    EXPECT_NEAR(out[2], 2.5 * std::numbers::pi, 1e-8);
    EXPECT_NEAR(out[3], 3.0 * std::numbers::pi, 1e-8);
    EXPECT_DOUBLE_EQ(out[3] - out[0], 3.0 * PI_2);
}

TEST(Geometry, PolarPointsKeepZ) {
    AcGePoint3d p = polarPoint({1, 1, 7}, 0.0, 2.0);
    EXPECT_DOUBLE_EQ(p.x, 3);
    EXPECT_DOUBLE_EQ(p.y, 1);
    EXPECT_DOUBLE_EQ(p.z, 7);
    AcGePoint2d q = polarPoint2d({1, 1}, PI_2, 2.0);
    // The cosine of the short PI_2 is not quite zero, which moves x by about 3.6e-9; the sine is
    // close enough to 1 for the tighter tolerance.
    EXPECT_NEAR(q.x, 1, 1e-8);
    EXPECT_NEAR(q.y, 3, kTol);

    double in[3] = {1, 2, 3};
    // Source and target may be the same array, so no coordinate may be overwritten while it is
    // still needed.
    polarOffset(in, PI, 1.0, in); // in place
    EXPECT_NEAR(in[0], 0, 1e-8);
    EXPECT_NEAR(in[1], 2, 1e-8);
    EXPECT_EQ(in[2], 3);
}

// The corners lie about 4.243 from the point along each axis, which is 6 units along the diagonal.
// The upper right corner comes first, and both keep the point's z.
TEST(Geometry, PickWindowIsASquareAroundThePoint) {
    const double p[3] = {10, 10, 2};
    double c1[3], c2[3];
    pickWindowCorners(p, c1, c2);
    EXPECT_NEAR(c1[0], 14.243, 1e-3);
    EXPECT_NEAR(c1[1], 14.243, 1e-3);
    EXPECT_EQ(c1[2], 2);
    EXPECT_NEAR(c2[0], 5.757, 1e-3);
    EXPECT_NEAR(c2[1], 5.757, 1e-3);
    EXPECT_EQ(c2[2], 2);
}

TEST(Geometry, DegreesAndTolerance) {
    EXPECT_DOUBLE_EQ(degreesToRadians(180.0), PI);
    EXPECT_DOUBLE_EQ(radiansToDegrees(PI_2), 90.0);
    EXPECT_TRUE(nearlyEqual(1.0, 1.05, 0.1));
    EXPECT_FALSE(nearlyEqual(1.0, 1.2, 0.1));
    EXPECT_FALSE(nearlyEqual(0.0, 0.5, 0.5)); // strictly less
}

} // namespace

namespace {

// A drawing made the working one for a test, with the UCS it asks for.
class UcsTest : public testing::Test {
protected:
    void SetUp() override {
        m_previous = acdbHostApplicationServices()->workingDatabase();
        acdbHostApplicationServices()->setWorkingDatabase(&m_database);
    }
    // Runs before the fixture's database is destroyed, so the host is not left pointing at a dead
    // object.
    void TearDown() override { acdbHostApplicationServices()->setWorkingDatabase(m_previous); }

    AcDbDatabase m_database;
    AcDbDatabase* m_previous = nullptr;
};

TEST_F(UcsTest, WorldUcsLeavesPointsAlone) {
    double p[3] = {3, -4, 5};
    ASSERT_TRUE(ucsToWcs(p));
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], -4);
    EXPECT_EQ(p[2], 5);
    ASSERT_TRUE(wcsToUcs(p));
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[2], 5);
    EXPECT_TRUE(currentUcsNormal().isEqualTo(AcGeVector3d::kZAxis));
    EXPECT_DOUBLE_EQ(angleWcsToUcs(1.25), 1.25);
}

TEST_F(UcsTest, RotatedUcsConvertsPointsAsPoints) {
    // The origin moves to x = 10, X runs along world Y and Y along negative world X. The point (1,
    // 0, 2) therefore lands at (10, 0 + 1, 2), and (0, 2, 0) at (10 - 2, 0, 0).
    ASSERT_EQ(m_database.setUcs({10, 0, 0}, {0, 1, 0}, {-1, 0, 0}), Acad::eOk);
    double p[3] = {1, 0, 2};
    ASSERT_TRUE(ucsToWcs(p));
    EXPECT_NEAR(p[0], 10, 1e-12);
    EXPECT_NEAR(p[1], 1, 1e-12);
    EXPECT_NEAR(p[2], 2, 1e-12);
    ASSERT_TRUE(wcsToUcs(p));
    EXPECT_NEAR(p[0], 1, 1e-12);
    EXPECT_NEAR(p[1], 0, 1e-12);

    AcGePoint3d q(0, 2, 0);
    ASSERT_TRUE(pointToWcs(q));
    EXPECT_NEAR(q.x, 8, 1e-12);
    EXPECT_NEAR(q.y, 0, 1e-12);
    // The UCS X axis stands a quarter turn from world X, and that much is taken off the angle.
    EXPECT_NEAR(angleWcsToUcs(2.0), 2.0 - std::numbers::pi / 2, 1e-12);
    EXPECT_TRUE(currentUcsNormal().isEqualTo(AcGeVector3d::kZAxis));
}

// The normal is X cross Y: (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
TEST_F(UcsTest, NormalOfATiltedUcs) {
    ASSERT_EQ(m_database.setUcs({0, 0, 0}, {1, 0, 0}, {0, 0, 1}), Acad::eOk);
    AcGeVector3d normal = currentUcsNormal();
    EXPECT_NEAR(normal.x, 0, 1e-12);
    EXPECT_NEAR(normal.y, -1, 1e-12);
    EXPECT_NEAR(normal.z, 0, 1e-12);
}

// Stands outside the fixture, which would set a drawing. Failed point conversions leave the array
// untouched, while the angle and the normal fall back to world values.
TEST(Ucs, WithoutADrawingNothingConverts) {
    AcDbDatabase* previous = acdbHostApplicationServices()->workingDatabase();
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    double p[3] = {1, 2, 3};
    EXPECT_FALSE(ucsToWcs(p));
    EXPECT_FALSE(wcsToUcs(p));
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 2);
    EXPECT_DOUBLE_EQ(angleWcsToUcs(0.5), 0.5);
    EXPECT_TRUE(currentUcsNormal().isEqualTo(AcGeVector3d::kZAxis));
    // The checks above are EXPECT and do not leave the test, so this line is reached even after a
    // failure.
    acdbHostApplicationServices()->setWorkingDatabase(previous);
}

} // namespace
