/*
 * Checks the geometry classes on small cases that can be worked out by hand: matrices, vectors,
 * bounded and unbounded lines, planes, arrays and circular arcs. Each test builds its own values
 * and shares no state, so the tests can run in any order. Calls that find an intersection report
 * success or a count and write the result to an out parameter, which is compared only after a call
 * that should succeed. Most 3D points go through expectPoint, which allows for rounding.
 */
#include "ge/gearray.h"
#include "ge/gecircarc3d.h"
#include "ge/gelinear3d.h"
#include "ge/gelineseg2d.h"
#include "ge/gemat3d.h"
#include "ge/geplane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Uses EXPECT rather than ASSERT so that one wrong coordinate does not hide the other two. The
// tolerance is needed because rotations go through sine and cosine: cos(M_PI / 2) is about 6e-17,
// not 0.
void expectPoint(const AcGePoint3d& actual, double x, double y, double z) {
    EXPECT_NEAR(actual.x, x, 1e-9);
    EXPECT_NEAR(actual.y, y, 1e-9);
    EXPECT_NEAR(actual.z, z, 1e-9);
}

TEST(Matrix, TransformsPointsAndVectors) {
    AcGeMatrix3d move = AcGeMatrix3d::translation({1, 2, 3});
    expectPoint(move * AcGePoint3d(1, 1, 1), 2, 3, 4);
    // Vectors have no position: a translation leaves them alone.
    AcGeVector3d v(1, 0, 0);
    v.transformBy(move);
    EXPECT_TRUE(v.isEqualTo({1, 0, 0}));

    // The axis passes through (1, 0, 0), not the origin. The point's offset from it, (1, 0, 5),
    // turns to (0, 1, 5), and adding the centre back gives (1, 1, 5).
    AcGeMatrix3d turn = AcGeMatrix3d::rotation(M_PI / 2, AcGeVector3d::kZAxis, {1, 0, 0});
    expectPoint(turn * AcGePoint3d(2, 0, 5), 1, 1, 5);

    // Scaling keeps its centre fixed: the offset (1, 1, 1) doubles to (2, 2, 2), which ends at (3,
    // 3, 3). About the origin the result would be (4, 4, 4).
    AcGeMatrix3d grow = AcGeMatrix3d::scaling(2.0, {1, 1, 1});
    expectPoint(grow * AcGePoint3d(2, 2, 2), 3, 3, 3);

    // The mirror plane is y = 5, so y = 7, two above it, lands two below at 3.
    AcGeMatrix3d mirror = AcGeMatrix3d::mirroring(AcGePlane({0, 5, 0}, AcGeVector3d::kYAxis));
    expectPoint(mirror * AcGePoint3d(1, 7, 2), 1, 3, 2);
    // A reflection swaps left-handed and right-handed systems, which shows as a negative
    // determinant.
    EXPECT_LT(mirror.det(), 0.0);
    // Mirroring in a point maps p to 2c - p, here (2 - 2, 2 - 3, 2 - 4).
    expectPoint(AcGeMatrix3d::mirroring(AcGePoint3d(1, 1, 1)) * AcGePoint3d(2, 3, 4), 0, -1, -2);
    expectPoint(AcGeMatrix3d::mirroring(AcGeLine3d::kXAxis) * AcGePoint3d(2, 3, 4), 2, -3, -4);
}

TEST(Matrix, ProductAppliesRightFactorFirst) {
    AcGeMatrix3d move = AcGeMatrix3d::translation({10, 0, 0});
    AcGeMatrix3d turn = AcGeMatrix3d::rotation(M_PI / 2, AcGeVector3d::kZAxis);
    // Turning first takes (1, 0, 0) to (0, 1, 0), then the move gives (10, 1, 0). In the other
    // order the point moves to (11, 0, 0) and swings round to (0, 11, 0).
    expectPoint((move * turn) * AcGePoint3d(1, 0, 0), 10, 1, 0);
    expectPoint((turn * move) * AcGePoint3d(1, 0, 0), 0, 11, 0);
}

TEST(Matrix, InverseUndoesAndSingularStaysPut) {
    AcGeMatrix3d m = AcGeMatrix3d::translation({1, -2, 3}) *
                     AcGeMatrix3d::rotation(0.7, AcGeVector3d(1, 1, 0)) *
                     AcGeMatrix3d::scaling(3.0);
    EXPECT_TRUE((m * m.inverse()).isEqualTo(AcGeMatrix3d::kIdentity, AcGeTol()));
    // Scaling by zero collapses space to a point, so no inverse exists. inverse() then returns the
    // matrix unchanged, and a caller has to ask isSingular() to tell the cases apart.
    AcGeMatrix3d flat = AcGeMatrix3d::scaling(0.0);
    EXPECT_TRUE(flat.isSingular());
    EXPECT_TRUE(flat.inverse() == flat);
}

TEST(Matrix, AlignCoordSysMapsCoordinatesAcross) {
    // The source system is the world. The target sits at (5, 5, 0) with its x along world Y and
    // its y along world -X, so (0, 1, 2) becomes (5, 5, 0) + (-1, 0, 0) + (0, 0, 2) = (4, 5, 2).
    AcGeMatrix3d m = AcGeMatrix3d::alignCoordSys(
        AcGePoint3d::kOrigin, AcGeVector3d::kXAxis, AcGeVector3d::kYAxis, AcGeVector3d::kZAxis,
        {5, 5, 0}, AcGeVector3d::kYAxis, -AcGeVector3d::kXAxis, AcGeVector3d::kZAxis);
    expectPoint(m * AcGePoint3d(1, 0, 0), 5, 6, 0);
    expectPoint(m * AcGePoint3d(0, 1, 2), 4, 5, 2);
}

TEST(Vector, ZeroVectorNormalIsZero) {
    AcGeVector3d zero;
    // Dividing by a length of zero would give NaN, which spreads through later arithmetic, so the
    // result must stay zero.
    AcGeVector3d n = zero.normal();
    EXPECT_EQ(n.x, 0.0);
    EXPECT_EQ(n.y, 0.0);
    EXPECT_EQ(n.z, 0.0);
    EXPECT_FALSE(std::isnan(AcGeVector2d().normal().x));
}

TEST(Lines, IntersectionsRespectBounds) {
    AcGePoint3d hit;
    AcGeLineSeg3d a({0, 0, 0}, {10, 0, 0});
    EXPECT_TRUE(a.intersectWith(AcGeLineSeg3d({5, -5, 0}, {5, 5, 0}), hit));
    expectPoint(hit, 5, 0, 0);
    // Short segment: the lines cross, the segments do not.
    EXPECT_FALSE(a.intersectWith(AcGeLineSeg3d({5, 1, 0}, {5, 5, 0}), hit));
    // Same start and direction as the short segment, but without ends, so it reaches (5, 0, 0).
    EXPECT_TRUE(a.intersectWith(AcGeLine3d({5, 1, 0}, AcGeVector3d::kYAxis), hit));
    // A ray pointing away misses; pointing towards hits.
    EXPECT_FALSE(a.intersectWith(AcGeRay3d({5, 1, 0}, AcGeVector3d::kYAxis), hit));
    EXPECT_TRUE(a.intersectWith(AcGeRay3d({5, 1, 0}, -AcGeVector3d::kYAxis), hit));
    // Skew and parallel lines share no point.
    EXPECT_FALSE(a.intersectWith(AcGeLine3d({5, 0, 1}, AcGeVector3d::kYAxis), hit));
    EXPECT_FALSE(a.intersectWith(AcGeLine3d({0, 1, 0}, AcGeVector3d::kXAxis), hit));
}

TEST(Lines, PlaneIntersectionAndClosestPoint) {
    AcGePlane floor({0, 0, 2}, AcGeVector3d::kZAxis);
    AcGePoint3d hit;
    EXPECT_TRUE(floor.intersectWith(AcGeLine3d(AcGePoint3d(1, 1, 0), AcGePoint3d(1, 1, 1)), hit));
    expectPoint(hit, 1, 1, 2);
    // The same two points as the line above, but the segment ends at z = 1, below the plane at z =
    // 2.
    EXPECT_FALSE(
        floor.intersectWith(AcGeLineSeg3d(AcGePoint3d(1, 1, 0), AcGePoint3d(1, 1, 1)), hit));
    EXPECT_FALSE(floor.intersectWith(AcGeLine3d({0, 0, 0}, AcGeVector3d::kXAxis), hit));
    // The perpendicular foot would be x = 12, past the end, so the result is clamped to the
    // endpoint.
    expectPoint(AcGeLineSeg3d({0, 0, 0}, {10, 0, 0}).closestPointTo({12, 3, 0}), 10, 0, 0);
    EXPECT_NEAR(floor.signedDistanceTo({0, 0, -1}), -3.0, 1e-12);

    AcGeLine3d shared;
    // The planes z = 2 and x = 3 meet in a line parallel to Y, so any y will do in the check
    // below.
    ASSERT_TRUE(floor.intersectWith(AcGePlane({3, 0, 0}, AcGeVector3d::kXAxis), shared));
    EXPECT_TRUE(shared.isOn({3, 7, 2}));
}

TEST(Lines, Segment2dIntersection) {
    AcGePoint2d hit;
    AcGeLineSeg2d a({0, 0}, {4, 4});
    EXPECT_TRUE(a.intersectWith(AcGeLineSeg2d({0, 4}, {4, 0}), hit));
    EXPECT_NEAR(hit.x, 2.0, 1e-12);
    EXPECT_NEAR(hit.y, 2.0, 1e-12);
    EXPECT_FALSE(a.intersectWith(AcGeLineSeg2d({0, 4}, {1, 3}), hit));
    EXPECT_FALSE(a.intersectWith(AcGeLineSeg2d({1, 1}, {3, 3}), hit)); // overlapping
    EXPECT_TRUE(a.intersectWith(AcGeLineSeg2d({4, 4}, {5, 0}), hit));  // touching ends
}

TEST(Arrays, BehaveLikeHostArrays) {
    AcGePoint3dArray points;
    points.append({1, 0, 0});
    points.append({3, 0, 0});
    points.insertAt(1, {2, 0, 0});
    ASSERT_EQ(points.length(), 3);
    EXPECT_EQ(points.at(1).x, 2.0);
    points.removeAt(0);
    EXPECT_EQ(points.first().x, 2.0);
    // Out of range is ignored, never undefined.
    points.removeAt(7);
    // The length is 2 here, so index 9 leaves a gap and nothing is inserted. Reading past the end,
    // as at(5) does below, yields a zero point.
    points.insertAt(9, {9, 9, 9});
    EXPECT_EQ(points.length(), 2);
    EXPECT_EQ(points.at(5).x, 0.0);

    AcGeDoubleArray values;
    values.setLogicalLength(4);
    EXPECT_EQ(values.length(), 4);
    EXPECT_EQ(values[3], 0.0);
    AcGeIntArray ints;
    ints.append(4);
    ints.append(5);
    EXPECT_EQ(ints.find(5), 1);
    // Takes a value, not an index as removeAt does: 4 is the first element here.
    EXPECT_TRUE(ints.remove(4));
    EXPECT_EQ(ints.length(), 1);
}

} // namespace

TEST(GeCircArc3d, ArcThroughThreePointsAndItsAngleRange) {
    // The middle point decides which half is meant: going through (0, 1, 0), the arc covers angles
    // 0 to pi.
    AcGeCircArc3d arc(AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0), AcGePoint3d(-1, 0, 0));
    ASSERT_TRUE(arc.isValid());
    EXPECT_TRUE(arc.center().isEqualTo({0, 0, 0}, AcGeTol()));
    EXPECT_NEAR(arc.radius(), 1, 1e-12);
    EXPECT_NEAR(arc.sweep(), M_PI, 1e-12);
    EXPECT_TRUE(arc.isInAngleRange(M_PI / 2));
    EXPECT_FALSE(arc.isInAngleRange(3 * M_PI / 2));
    // Collinear points make no arc.
    AcGeCircArc3d none(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(2, 2, 0));
    EXPECT_FALSE(none.isValid());
}

TEST(GeCircArc3d, CirclesInCrossingPlanesMeetWhereBothPass) {
    // The unit circle in XY and the unit circle in XZ share (1,0,0) and (-1,0,0).
    AcGeCircArc3d flat(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 1);
    AcGeCircArc3d upright(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 1, 0), 1);
    AcGePoint3d points[2];
    ASSERT_EQ(flat.intersectWith(upright, points), 2);
    // The order of the two points is left open, so only the distance from the axis is compared.
    EXPECT_NEAR(std::fabs(points[0].x), 1, 1e-9);
    EXPECT_NEAR(std::fabs(points[1].x), 1, 1e-9);
    // A segment that stops short meets nothing unless the circle's line is extended.
    AcGeLineSeg3d shortSegment(AcGePoint3d(-0.5, 0, 0), AcGePoint3d(0.5, 0, 0));
    EXPECT_EQ(flat.intersectWith(shortSegment, points), 0);
    AcGeLine3d line(AcGePoint3d(-0.5, 0, 0), AcGePoint3d(0.5, 0, 0));
    EXPECT_EQ(flat.intersectWith(line, points), 2);
}

TEST(GeCircArc3d, PlaneCoordinatesFollowTheArbitraryAxisRule) {
    // Normal +Z: the plane's axes are the world's.
    EXPECT_TRUE(acgeOcsXAxis({0, 0, 1}).isEqualTo({1, 0, 0}));
    // Normal -Z: x turns to -X so the system stays right-handed.
    EXPECT_TRUE(acgeOcsXAxis({0, 0, -1}).isEqualTo({-1, 0, 0}));
    AcGeMatrix3d toWorld = acgePlaneToWorld({1, 0, 0});
    AcGeVector3d z = toWorld * AcGeVector3d(0, 0, 1);
    EXPECT_TRUE(z.isEqualTo({1, 0, 0}));
    // A full turn is added to a negative angle: -pi/2 + 2 pi = 3 pi/2.
    EXPECT_NEAR(acgeNormalizedAngle(-M_PI / 2), 3 * M_PI / 2, 1e-12);
}
