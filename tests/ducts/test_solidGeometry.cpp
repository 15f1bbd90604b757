/*
 * Checks the geometry helpers for duct solids by calling them directly on points, axes and boxes,
 * with no drawing opened and nothing carried from one test to the next. Slices are read back
 * through the extents and area of the solid that was cut in place. The bend tests pass frames of
 * three axes, the first along the duct; the helper turns a frame in place, together with the width
 * and depth.
 */
#include "ducts/solidGeometry.h"
#include "solid/dbsol3d.h"

#include <gtest/gtest.h>

#include <cmath>

// Case is ignored but spaces are not: "rd" is round, while "R D", " RD", an empty code and an
// unknown one all count as rectangular.
TEST(SolidGeometry, ShapeCodesSortIntoRectangularAndRound) {
    for (const wchar_t* round : {L"RD", L"rd", L"Oo", L"ox", L"dX"}) {
        EXPECT_FALSE(isRectangularShape(round)) << round;
        EXPECT_TRUE(shapeProfileCode(round) == L"OO");
    }
    for (const wchar_t* rect : {L"RC", L"", L"SQ", L"R D", L" RD", L"xx"}) {
        EXPECT_TRUE(isRectangularShape(rect)) << rect;
        EXPECT_TRUE(shapeProfileCode(rect) == L"RC");
    }
    // Ignoring case must not rewrite the caller's own text.
    CString caller = L"rd";
    isRectangularShape(caller);
    EXPECT_TRUE(caller == L"rd");
}

TEST(SolidGeometry, SliceByThreePointsKeepsTheSideOfTheFourth) {
    struct Case {
        AcGePoint3d keep;
        double minX, maxX;
    };
    // The plane x = 1 through three points whose normal points to -x.
    AcGePoint3d p0(1, 0, 0), p1(1, 0, 1), p2(1, 1, 0);
    // The box spans x from -2 to 2, so the cut at 1 leaves either 1 to 2 or -2 to 1.
    for (const Case& c : {Case{{3, 0, 0}, 1, 2}, Case{{-3, 0, 0}, -2, 1},
                          // On the plane: the side the normal (p1 - p0) x (p2 - p0) points to.
                          Case{{1, 5, 5}, -2, 1}}) {
        AcDb3dSolid solid;
        ASSERT_EQ(solid.createBox(4, 2, 2), Acad::eOk);
        sliceSolidByThreePoints(p0, p1, p2, c.keep, &solid);
        AcDbExtents box;
        ASSERT_EQ(solid.getGeomExtents(box), Acad::eOk);
        EXPECT_NEAR(box.minPoint().x, c.minX, 1e-7);
        EXPECT_NEAR(box.maxPoint().x, c.maxX, 1e-7);
    }
    // Collinear points cut nothing.
    AcDb3dSolid solid;
    ASSERT_EQ(solid.createBox(4, 2, 2), Acad::eOk);
    sliceSolidByThreePoints({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, &solid);
    // The uncut box has two faces each of 4 x 2, 4 x 2 and 2 x 2, so an area of 40; a cut would
    // lower it.
    double area = 0;
    solid.getArea(area);
    EXPECT_NEAR(area, 2 * (8 + 8 + 4), 1e-7);
}

TEST(SolidGeometry, TranslationMatrixMovesOnePointOntoTheOther) {
    AcGeMatrix3d m;
    translationMatrix({1, 2, 3}, {4, 6, 8}, &m);
    EXPECT_TRUE((m * AcGePoint3d(1, 2, 3)).isEqualTo({4, 6, 8}));
    EXPECT_TRUE((m * AcGePoint3d(0, 0, 0)).isEqualTo({3, 4, 5}));
    translationMatrix({1, 2, 3}, {1, 2, 3}, &m);
    EXPECT_TRUE(m.isEqualTo(AcGeMatrix3d::kIdentity));
}

TEST(SolidGeometry, TransitionLengthRule) {
    // The width shrinks by 4, 2 on each side, and 2 / tan 15 = 7.4641. In the third case the sizes
    // differ by 2 and 4, and the larger decides. A change of shape at equal size still takes 6.0.
    EXPECT_NEAR(transitionLength(12, 12, true, 8, 12, true, 15.0), 7.4641, 1e-4);
    EXPECT_NEAR(transitionLength(12, 12, false, 12, 12, true, 15.0), 6.0, 1e-12);
    EXPECT_NEAR(transitionLength(14, 8, true, 12, 12, false, 15.0), 7.4641, 1e-4);
    EXPECT_EQ(transitionLength(10, 8, true, 10, 8, true, 15.0), 0.0);
}

TEST(SolidGeometry, AlignBranchFrameSwapsARolledDuctAndKeepsAnUnrolledOne) {
    // An elbow from along X to along Y.
    AcGeVector3d a[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    AcGeVector3d unrolled[3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    double w = 20, d = 10;
    EXPECT_FALSE(alignBranchFrame(a, unrolled, 12, 8, true, w, d));
    EXPECT_TRUE(unrolled[1].isEqualTo({-1, 0, 0}));
    EXPECT_EQ(w, 20);

    // Here the second axis lies along the bend axis, X x Y = Z. The frame is turned back into the
    // unrolled one above, so 20 x 10 has to become 10 x 20 to describe the same duct.
    AcGeVector3d rolled[3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    EXPECT_TRUE(alignBranchFrame(a, rolled, 12, 8, true, w, d));
    EXPECT_EQ(w, 10);
    EXPECT_EQ(d, 20);
    EXPECT_TRUE(rolled[0].isEqualTo({0, 1, 0}, AcGeTol()));
    EXPECT_TRUE(rolled[1].isEqualTo({-1, 0, 0}, AcGeTol()));
    EXPECT_TRUE(rolled[2].isEqualTo({0, 0, 1}, AcGeTol()));
}

TEST(SolidGeometry, AlignBranchFrameLeavesDuctsInLineAlone) {
    // Parallel ducts have no bend axis: nothing changes instead of NaN axes.
    for (bool round : {false, true}) {
        AcGeVector3d a[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        AcGeVector3d b[3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
        double w = 10, d = 10;
        EXPECT_FALSE(alignBranchFrame(a, b, 10, 10, !round, w, d));
        EXPECT_TRUE(a[1].isEqualTo({0, 1, 0}));
        EXPECT_TRUE(b[1].isEqualTo({0, -1, 0}));
        for (const auto& v : a) {
            EXPECT_FALSE(std::isnan(v.x));
        }
    }
    // A round entering duct takes its across axis from the plane of the bend.
    AcGeVector3d a[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    AcGeVector3d b[3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    double w = 10, d = 10;
    // The bend axis Z becomes the second axis of both frames, and each third axis is the first
    // crossed with it: X x Z = -Y and Y x Z = X.
    EXPECT_TRUE(alignBranchFrame(a, b, 10, 10, false, w, d));
    EXPECT_TRUE(a[1].isEqualTo({0, 0, 1}, AcGeTol()));
    EXPECT_TRUE(a[2].isEqualTo({0, -1, 0}, AcGeTol()));
    EXPECT_TRUE(b[1].isEqualTo({0, 0, 1}, AcGeTol()));
    EXPECT_TRUE(b[2].isEqualTo({1, 0, 0}, AcGeTol()));
}
