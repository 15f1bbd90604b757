/*
 * Checks the duct shapes built by qv_hvacSolid against volumes and end points that can be worked
 * out by hand. A test describes a piece by its end points, sizes and axes, where vector 0 of a
 * frame runs along the duct, 1 across it and 2 up. Radius elbows are built in one call, while
 * mitred elbows and wyes take two: a Prep call moves the points back from the corner and fills
 * arrays owned by the caller, and the add call then builds from the same points and arrays. Input
 * that can't be built must give false and add no body. The last tests join, cut, store, draw and
 * mirror finished bodies.
 */
#include "companion/qvSolidInterface.h"
#include "db/dbfiler.h"
#include "gi/girecorder.h"
#include "rx/rxregsvc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The duct frame along an axis: across to the left and level, up square to both.
struct DuctFrame {
    AcGeVector3d v[3];
    explicit DuctFrame(const AcGeVector3d& axis) {
        v[0] = axis.normal();
        AcGeVector3d across = AcGeVector3d(0, 0, 1).crossProduct(v[0]);
        // For a vertical axis the cross product vanishes and has no direction, so world Y is taken
        // as across. An axis along X gives across = Y and up = Z.
        v[1] = across.length() > 1e-9 ? across.normal() : AcGeVector3d(0, 1, 0);
        v[2] = v[0].crossProduct(v[1]);
    }
};

// Exact only when both ends have similar shapes, as with two squares or two circles. For areas 144
// and 64 over 20 the root is 96, so the volume is 20 / 3 * 304 = 2026.67.
double frustum(double a1, double a2, double h) {
    return h / 3.0 * (a1 + a2 + std::sqrt(a1 * a2));
}

// The module is loaded once for the suite and unloaded after its last test, so no qv_hvacSolid may
// outlive the tests. Each test builds its own solids and shares nothing else.
class CompanionModule : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(acrxLoadModule(L"qv_qv-solidZuv15.arx", false, false));
    }
    static void TearDownTestSuite() { acrxUnloadModule(L"qv_qv-solidZuv15.arx", false); }
};

// Scratch space passed first to a Prep call and then, unchanged, to the matching add call. The
// caller has to keep it alive between the two.
struct WorkArrays {
    AModeler::Point3d inlet[8], outlet[8];
    AcGePoint3d mitre[8];
};

} // namespace

TEST_F(CompanionModule, RegistersItsClassWhileLoaded) {
    // The class descriptor exists because the module was loaded by the suite; the solid is created
    // only after this has been checked.
    ASSERT_NE(qv_hvacSolid::desc(), nullptr);
    qv_hvacSolid solid;
    EXPECT_EQ(solid.isA(), qv_hvacSolid::desc());
    EXPECT_TRUE(solid.isKindOf(AcDbEntity::desc()));
    EXPECT_STREQ(qv_hvacSolid::desc()->dxfName(), L"QV_HVACSOLID");
}

TEST_F(CompanionModule, StraightAndTransitionBodiesHaveAnalyticVolumes) {
    DuctFrame x({1, 0, 0});
    struct Case {
        const char* name;
        bool rect1;
        double w1, d1;
        bool rect2;
        double w2, d2;
        double volume;
    };
    const double L = 20.0;
    const Case cases[] = {
        {"rectangular straight", true, 12, 8, true, 12, 8, 12 * 8 * L},
        {"round straight", false, 10, 10, false, 10, 10, M_PI * 25 * L},
        {"rectangular transition", true, 12, 12, true, 8, 8, frustum(144, 64, L)},
        {"round transition", false, 12, 12, false, 8, 8, frustum(M_PI * 36, M_PI * 16, L)},
        // Prismatoid: h/6 (A1 + 4 Am + A2).
        {"rectangular unlike", true, 12, 8, true, 8, 12, L / 6 * (96 + 4 * 100 + 96)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv_hvacSolid solid;
        ASSERT_TRUE(solid.addTransition({0, 0, 0}, c.rect1, c.w1, c.d1, {L, 0, 0}, c.rect2, c.w2,
                                        c.d2, x.v, x.v, 7));
        // The tolerance is relative, one millionth of the volume, so that small and large cases
        // are judged alike.
        EXPECT_NEAR(solid.volume(), c.volume, c.volume * 1e-6);
        EXPECT_TRUE(solid.bodiesValid());
    }
    // A rectangle or a flat oval (14 by 8) turning into a circle has no simple formula here, so
    // only the number and validity of the bodies are checked. Both pieces go into one solid, which
    // shows that bodies add up and don't replace each other.
    qv_hvacSolid shapes;
    EXPECT_TRUE(
        shapes.addTransition({0, 0, 0}, true, 12, 8, {L, 0, 0}, false, 10, 10, x.v, x.v, 0));
    EXPECT_TRUE(
        shapes.addTransition({0, 0, 0}, false, 14, 8, {L, 0, 0}, false, 10, 10, x.v, x.v, 0));
    EXPECT_EQ(shapes.bodyCount(), 2);
    EXPECT_TRUE(shapes.bodiesValid());
}

TEST_F(CompanionModule, DegenerateTransitionsAnswerFalse) {
    DuctFrame x({1, 0, 0});
    AcGeVector3d zero[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    AcGeVector3d nan[3] = {{NAN, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    qv_hvacSolid solid;
    // The refusals in turn: no length, an inlet of zero width, an inlet frame without directions,
    // and one containing NaN.
    EXPECT_FALSE(solid.addTransition({0, 0, 0}, true, 12, 8, {0, 0, 0}, true, 12, 8, x.v, x.v, 0));
    EXPECT_FALSE(solid.addTransition({0, 0, 0}, true, 0, 8, {10, 0, 0}, true, 12, 8, x.v, x.v, 0));
    EXPECT_FALSE(
        solid.addTransition({0, 0, 0}, true, 12, 8, {10, 0, 0}, true, 12, 8, zero, x.v, 0));
    EXPECT_FALSE(solid.addTransition({0, 0, 0}, true, 12, 8, {10, 0, 0}, true, 12, 8, nan, x.v, 0));
    // A piece whose end lies behind its start is refused, not built inside out.
    EXPECT_FALSE(solid.addTransition({10, 0, 0}, true, 12, 8, {0, 0, 0}, true, 12, 8, x.v, x.v, 0));
    EXPECT_EQ(solid.bodyCount(), 0);

    // A left-handed frame (up flipped) is made right-handed: the body is built all the same.
    AcGeVector3d left[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    EXPECT_TRUE(
        solid.addTransition({0, 0, 0}, true, 12, 8, {10, 0, 0}, true, 12, 8, left, left, 0));
    // 12 * 8 * 10. The positive sign matters as much as the size, since a body built from the
    // flipped frame as it stands could come out inside out.
    EXPECT_NEAR(solid.volume(), 960, 1e-6);
}

TEST_F(CompanionModule, RadiusElbowFollowsPappusAndWritesItsEnds) {
    // A duct along X to the corner (50, 0, 0), then along Y.
    DuctFrame f({1, 0, 0}), g({0, 1, 0});
    struct Case {
        bool rect;
        double w, d, ratio;
    };
    for (const Case& c :
         {Case{true, 12, 8, 1.5}, Case{false, 10, 10, 1.0}, Case{false, 14, 8, 1.5}}) {
        SCOPED_TRACE(c.w);
        // Declared inside the loop because the call moves both points to the ends of the bend; the
        // next case needs the original positions.
        AcGePoint3d p1(0, 0, 0), p2(50, 50, 0);
        qv_hvacSolid solid;
        ASSERT_TRUE(solid.addRadiusElbow(p1, c.w, c.d, 0, 0, p2, c.w, c.d, f.v, g.v, c.rect,
                                         c.ratio, true, 0, true));
        double radius = c.ratio * c.w; // the bend lies in the across plane
        // A round section has equal sides, so the second term drops out. The 14 by 8 oval is a
        // circle of 8 plus a rectangle of 6 by 8: 50.27 + 48 = 98.27.
        double area = c.rect ? c.w * c.d
                             : M_PI * std::pow(std::min(c.w, c.d), 2) / 4 +
                                   std::fabs(c.w - c.d) * std::min(c.w, c.d);
        // Pappus: the area times the path of its centre, a quarter circle of length radius * pi /
        // 2. For 12 by 8 at ratio 1.5 the radius is 18, giving 96 * 28.27 = 2714.3.
        EXPECT_NEAR(solid.volume(), area * radius * M_PI / 2, 1e-6 * area * radius);
        // The ends lie one radius before and after the corner, which holds for a right angle: with
        // radius 18 they are (32, 0, 0) and (50, 18, 0).
        EXPECT_TRUE(p1.isEqualTo({50 - radius, 0, 0}, AcGeTol()));
        EXPECT_TRUE(p2.isEqualTo({50, radius, 0}, AcGeTol()));
        EXPECT_TRUE(solid.bodiesValid());
    }
}

TEST_F(CompanionModule, RadiusElbowRefusesWhatItCannotBuild) {
    DuctFrame f({1, 0, 0}), g({0, 1, 0});
    AcGePoint3d p1(0, 0, 0), p2(50, 50, 0);
    qv_hvacSolid solid;
    // Inner radius not positive.
    EXPECT_FALSE(
        solid.addRadiusElbow(p1, 12, 8, 0, 0, p2, 12, 8, f.v, g.v, true, 0.5, true, 0, true));
    // Parallel ducts have no corner.
    EXPECT_FALSE(
        solid.addRadiusElbow(p1, 12, 8, 0, 0, p2, 12, 8, f.v, f.v, true, 1.5, true, 0, true));
    // Ducts too short for the bend (tangent 18 > 10).
    AcGePoint3d near1(40, 0, 0), near2(50, 10, 0);
    EXPECT_FALSE(
        solid.addRadiusElbow(near1, 12, 8, 0, 0, near2, 12, 8, f.v, g.v, true, 1.5, true, 0, true));
    // After a refusal the caller's points must be where they were, as a caller may go on to use
    // them for another kind of fitting.
    EXPECT_TRUE(near1.isEqualTo({40, 0, 0}));
    EXPECT_TRUE(p1.isEqualTo({0, 0, 0}));
    EXPECT_EQ(solid.bodyCount(), 0);
}

TEST_F(CompanionModule, MitredElbowHasTheVolumeOfItsTwoLegs) {
    DuctFrame f({1, 0, 0}), g(AcGeVector3d(1, 1, 0).normal()); // a 45 degree turn
    for (bool rect : {true, false}) {
        SCOPED_TRACE(rect);
        double w = 12, d = rect ? 8 : 12;
        AcGePoint3d p1(0, 0, 0), p2(80, 30, 0);
        qv_hvacSolid solid;
        WorkArrays work;
        // The outlet must match the inlet for a clean mitre.
        AcGePoint3d q1 = p1, q2 = p2;
        // Copies are passed because Prep moves the points it accepts. An outlet 10 wide against an
        // inlet of 12 is refused and q1 must not have moved.
        EXPECT_FALSE(solid.addSquareElbowPrep(q1, w, d, q2, w - 2, d, f.v, g.v, rect, work.inlet,
                                              work.outlet, work.mitre, true, 3.0));
        EXPECT_TRUE(q1.isEqualTo(p1));
        ASSERT_TRUE(solid.addSquareElbowPrep(p1, w, d, p2, w, d, f.v, g.v, rect, work.inlet,
                                             work.outlet, work.mitre, true, 3.0));
        // The inside of the bend takes up half the width times the tangent of half the turn, and 3
        // more are left as a straight piece: 6 * tan(22.5 degrees) + 3 = 5.485 on each leg.
        double reach = w * 0.5 * std::tan(M_PI / 8) + 3.0;
        EXPECT_TRUE(p1.isEqualTo({50 - reach, 0, 0}, AcGeTol()));
        // The axes meet at (50, 0, 0), since going back from (80, 30, 0) along the outlet
        // direction by 30 in x and y reaches y = 0.
        EXPECT_TRUE(work.mitre[1].isEqualTo({50, 0, 0}, AcGeTol()));
        ASSERT_TRUE(solid.addSquareElbow(p1, w, d, p2, w, d, f.v, g.v, rect, work.inlet,
                                         work.outlet, work.mitre, 0));
        double area = rect ? w * d : M_PI * 36;
        // What the mitre takes from one side of a leg it adds on the other, so each leg counts as
        // a straight duct as long as its centre line.
        EXPECT_NEAR(solid.volume(), area * 2 * reach, 1e-6 * area * reach);
        EXPECT_EQ(solid.bodyCount(), 1);
        EXPECT_TRUE(solid.bodiesValid());
    }
}

TEST_F(CompanionModule, WyeJoinsThreeDuctsInOneBody) {
    // The branches leave at 45 degrees to either side. Both axes, followed back from (80, 30, 0)
    // and (80, -30, 0), meet the main duct at (50, 0, 0).
    DuctFrame f({1, 0, 0}), g1(AcGeVector3d(1, 1, 0).normal()), g2(AcGeVector3d(1, -1, 0).normal());
    AcGePoint3d main(0, 0, 0), b1(80, 30, 0), b2(80, -30, 0);
    WorkArrays w0, w1, w2;
    AcGePoint3d pts0[8], pts1[8], pts2[8];
    qv_hvacSolid solid;
    ASSERT_TRUE(solid.addWyePrep(main, 20, 10, b1, 12, 10, b2, 8, 10, f.v, g1.v, g2.v, true,
                                 w0.inlet, w1.inlet, w2.inlet, pts0, pts1, pts2, true, 3.0));
    // The main end is set back by the 3.0 given in the call: 50 - 3 = 47.
    EXPECT_TRUE(main.isEqualTo({47, 0, 0}, AcGeTol()));
    AcGePoint3d junction(50, 0, 0);
    ASSERT_TRUE(solid.addWye(main, 20, 10, b1, 12, 10, b2, 8, 10, junction, f.v, g1.v, g2.v, true,
                             w0.inlet, w1.inlet, w2.inlet, pts0, pts1, pts2, 0));
    EXPECT_EQ(solid.bodyCount(), 1);
    EXPECT_TRUE(solid.bodiesValid());
    EXPECT_TRUE(junction.isEqualTo({50, 0, 0}, AcGeTol()));
    // A branch doubling back is no wye.
    DuctFrame back({-1, 0, 0});
    AcGePoint3d m2(0, 0, 0), c1(80, 30, 0), c2(0, 0.0, 0);
    // The second branch runs along -X, straight back over the main duct, so there is no room for a
    // junction. The arrays can be reused here because the wye above has already been built.
    EXPECT_FALSE(solid.addWyePrep(m2, 20, 10, c1, 12, 10, c2, 8, 10, f.v, g1.v, back.v, true,
                                  w0.inlet, w1.inlet, w2.inlet, pts0, pts1, pts2, true, 3.0));
}

TEST_F(CompanionModule, DiffusersFlexSliceAndUnion) {
    DuctFrame down({1, 0, 0});
    AcGeVector3d up[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    qv_hvacSolid diffuser;
    AcGePoint3d connection;
    ASSERT_TRUE(diffuser.addDiffuser({0, 0, 0}, connection, kRectangularDiffuser, 24, 24, false, 10,
                                     0, 5, true, 12, 8, false, true, up, down.v, 0));
    // The connection point is an output and lies along the frame's third vector; of its height of
    // 9, the last 5 is the length passed in the call.
    EXPECT_TRUE(connection.isEqualTo({0, 0, 1 + 3 + 5}, AcGeTol()));
    EXPECT_TRUE(diffuser.bodiesValid());
    AcGePoint3d side;
    ASSERT_TRUE(diffuser.addDiffuser({100, 0, 0}, side, kSlotDiffuser, 24, 12, true, 8, 6, 0, false,
                                     0, 0, true, true, up, down.v, 0));
    EXPECT_TRUE(diffuser.addSidewallDiffuser({0, 50, 0}, 20, 8, down.v, 0));
    EXPECT_FALSE(diffuser.addSidewallDiffuser({0, 50, 0}, 0, 8, down.v, 0));
    // Two diffusers and one sidewall diffuser. The refused one with zero width must not have left
    // a body behind.
    EXPECT_EQ(diffuser.bodyCount(), 3);
    EXPECT_TRUE(diffuser.bodiesValid());

    qv_hvacSolid flex;
    AcArray<AcGePoint3d> path;
    path.append({0, 0, 0});
    path.append({30, 10, 0});
    path.append({60, 0, 5});
    ASSERT_TRUE(flex.addFlex(path, 5, {1, 0, 0}, {1, 0, 0}, 0));
    EXPECT_TRUE(flex.bodiesValid());
    // About pi r^2 times the path's length (longer than the chords, 63.2).
    EXPECT_GT(flex.volume(), M_PI * 25 * 63);
    // The bounds are loose on purpose: the smooth path through the three points has no simple
    // length, so the test only requires it to lie between 63 and 70.
    EXPECT_LT(flex.volume(), M_PI * 25 * 70);
    AcArray<AcGePoint3d> single;
    single.append({0, 0, 0});
    EXPECT_FALSE(flex.addFlex(single, 5, {1, 0, 0}, {1, 0, 0}, 0));

    DuctFrame x({1, 0, 0});
    qv_hvacSolid a, b, apart;
    ASSERT_TRUE(a.addTransition({0, 0, 0}, true, 10, 10, {20, 0, 0}, true, 10, 10, x.v, x.v, 0));
    ASSERT_TRUE(b.addTransition({10, 0, 0}, true, 10, 10, {30, 0, 0}, true, 10, 10, x.v, x.v, 0));
    ASSERT_TRUE(
        apart.addTransition({100, 0, 0}, true, 10, 10, {110, 0, 0}, true, 10, 10, x.v, x.v, 0));
    // Bodies that don't touch can't become one, and a solid can't be joined to itself. In both
    // cases a has to keep its volume of 2000.
    EXPECT_FALSE(a.doUnion(&apart));
    EXPECT_FALSE(a.doUnion(&a));
    EXPECT_NEAR(a.volume(), 2000, 1e-6);
    ASSERT_TRUE(a.doUnion(&b));
    // The boxes span x = 0 to 20 and 10 to 30, so the overlap of 1000 counts once: 2000 + 2000 -
    // 1000.
    EXPECT_NEAR(a.volume(), 3000, 1e-6);
    EXPECT_EQ(a.bodyCount(), 1);
    EXPECT_TRUE(a.bodiesValid());

    // Keep the side of (5, 0, 0): the part from x = 0 to 12.
    a.sliceFirst({12, 0, 0}, {12, 1, 0}, {12, 0, 1}, {5, 0, 0});
    EXPECT_NEAR(a.volume(), 1200, 1e-6);
    EXPECT_TRUE(a.bodiesValid());
    // Collinear points cut nothing; a plane beyond the body on the wrong side removes it.
    a.sliceFirst({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 0, 0});
    EXPECT_NEAR(a.volume(), 1200, 1e-6);
    // The plane x = 50 lies beyond the body and the side of x = 60 is kept, so nothing is left and
    // the empty body must be dropped from the count.
    a.sliceLast({50, 0, 0}, {50, 1, 0}, {50, 0, 1}, {60, 0, 0});
    EXPECT_EQ(a.bodyCount(), 0);
}

TEST_F(CompanionModule, FilesDrawsAndTransformsItsBodies) {
    DuctFrame x({1, 0, 0});
    qv_hvacSolid solid;
    ASSERT_TRUE(solid.addTransition({0, 0, 0}, true, 10, 10, {20, 0, 0}, false, 8, 8, x.v, x.v, 0));
    ASSERT_TRUE(
        solid.addTransition({0, 20, 0}, false, 10, 10, {20, 20, 0}, false, 10, 10, x.v, x.v, 0));
    double volume = solid.volume();

    MemoryDwgFiler dwg;
    ASSERT_EQ(solid.dwgOutFields(&dwg), Acad::eOk);
    // Without going back to the start the reader would begin where the writer stopped and find
    // nothing.
    dwg.rewind();
    qv_hvacSolid fromDwg;
    ASSERT_EQ(fromDwg.dwgInFields(&dwg), Acad::eOk);
    EXPECT_EQ(fromDwg.bodyCount(), 2);
    EXPECT_NEAR(fromDwg.volume(), volume, 1e-9);

    MemoryDxfFiler dxf;
    ASSERT_EQ(solid.dxfOutFields(&dxf), Acad::eOk);
    dxf.rewind();
    qv_hvacSolid fromDxf;
    ASSERT_EQ(fromDxf.dxfInFields(&dxf), Acad::eOk);
    EXPECT_EQ(fromDxf.bodyCount(), 2);
    EXPECT_NEAR(fromDxf.volume(), volume, 1e-6);
    EXPECT_TRUE(fromDxf.bodiesValid());

    std::vector<GiPrimitive> drawn = giRecord(&solid);
    // One shell is drawn for each body, so two are expected.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].kind, GiPrimitive::Kind::kShell);

    // Mirroring reverses the orientation of faces. The volume must stay positive and the bodies
    // valid, so the transform can't just move the corner points.
    ASSERT_EQ(solid.transformBy(AcGeMatrix3d::mirroring(AcGePlane({0, 0, 0}, {0, 1, 0}))),
              Acad::eOk);
    EXPECT_NEAR(solid.volume(), volume, 1e-6);
    EXPECT_TRUE(solid.bodiesValid());
    AcDbExtents box;
    ASSERT_EQ(solid.getGeomExtents(box), Acad::eOk);
    // The second body has its axis at y = 20 and a radius of 5, so after mirroring it spans y =
    // -25 to -15.
    EXPECT_NEAR(box.minPoint().y, -25, 1e-6);
}

TEST_F(CompanionModule, TiltedDiffuserWithALeftHandedFrameIsBuiltRightHanded) {
    // A diffuser turned over: its up axis points down while across stays, a left-handed frame.
    AcGeVector3d tilted[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    DuctFrame duct({1, 0, 0});
    qv_hvacSolid solid;
    AcGePoint3d connection(99, 99, 99);
    ASSERT_TRUE(solid.addDiffuser({0, 0, 10}, connection, kRoundDiffuser, 24, 24, false, 10, 0, 0,
                                  false, 0, 0, false, false, tilted, duct.v, 0));
    // The height is measured along the frame's third vector, which points down here, so the
    // connection lies below the start: 10 - 4 = 6. Making the frame right-handed for the body must
    // not turn this direction round.
    EXPECT_TRUE(connection.isEqualTo({0, 0, 10 - 1 - 3}, AcGeTol()));
    EXPECT_TRUE(solid.bodiesValid());
    EXPECT_GT(solid.volume(), 24 * 24 * 1.0);
    // A frame without a usable along axis is refused and the connection left alone.
    AcGeVector3d broken[3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Starts at a recognisable position so that even a partial write during the refused call would
    // be noticed.
    AcGePoint3d untouched(1, 2, 3);
    EXPECT_FALSE(solid.addDiffuser({0, 0, 0}, untouched, kRoundDiffuser, 24, 24, false, 10, 0, 0,
                                   false, 0, 0, false, true, broken, duct.v, 0));
    EXPECT_TRUE(untouched.isEqualTo({1, 2, 3}));
    EXPECT_EQ(solid.bodyCount(), 1);
}
