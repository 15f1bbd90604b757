// The duct as the host's commands see it: a curve to query, grips, stretch points, object
// snaps, transforms and extents. Edits move the ends in plan only.
#include "ductFixture.h"

#include "db/dbline.h"
#include "db/dbmain.h"
#include "ed/transcript.h"
#include "shell/angles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using DuctCurve = DuctClassTest;

// Passing true with both points makes the duct take their elevations as well; with false only x
// and y would change. The caller owns the returned duct, either through a unique_ptr or by handing
// it to a database.
QvDuct* makeDuct(const AcGePoint3d& start, const AcGePoint3d& end) {
    auto* duct = new QvDuct;
    duct->setStartPoint(start, true);
    duct->setEndPoint(end, true);
    return duct;
}

// Compares in order, so the tests also fix the sequence in which the duct reports its points. The
// length is asserted first because a shorter array would otherwise be indexed past its end; a
// failed assert leaves this helper only, and the calling test goes on.
void expectPoints(const AcGePoint3dArray& actual, const std::vector<AcGePoint3d>& expected) {
    ASSERT_EQ(actual.length(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        expectNear(actual[static_cast<int>(i)], expected[i]);
    }
}

// Lets a test write index lists in braces, including the empty list and repeated or unknown
// indices.
AcDbIntArray indices(std::initializer_list<int> values) {
    AcDbIntArray array;
    for (int value : values) {
        array.append(value);
    }
    return array;
}

TEST_F(DuctCurve, ParametersAreDistancesAlongTheDuct) {
    std::unique_ptr<QvDuct> duct(makeDuct({0, 0, 10}, {30, 40, 10}));
    double param = -1;
    ASSERT_EQ(duct->getStartParam(param), Acad::eOk);
    EXPECT_EQ(param, 0.0);
    ASSERT_EQ(duct->getEndParam(param), Acad::eOk);
    // The duct is level, so its length is that of the 30-40-50 triangle.
    EXPECT_DOUBLE_EQ(param, 50.0);
    AcGePoint3d point;
    // Parameter 25 is half of 50, so the point is half of (30, 40) from the start.
    ASSERT_EQ(duct->getPointAtParam(25, point), Acad::eOk);
    expectNear(point, {15, 20, 10});
    // A distance before the start is extrapolated and not refused: -10 / 50 = -0.2, and -0.2 times
    // (30, 40) gives (-6, -8).
    ASSERT_EQ(duct->getPointAtDist(-10, point), Acad::eOk);
    expectNear(point, {-6, -8, 10});
    // Here the point is projected onto the duct's direction (0.6, 0.8, 0): 50 * 0.8 = 40. The
    // elevation difference drops out because the duct is level.
    ASSERT_EQ(duct->getParamAtPoint({0, 50, 0}, param), Acad::eOk);
    EXPECT_DOUBLE_EQ(param, 40.0);
    double dist = 0;
    // The straight distance from the start, not projected onto the duct.
    ASSERT_EQ(duct->getDistAtPoint({0, 50, 10}, dist), Acad::eOk);
    // The same plan point that gave parameter 40 above gives 50 here, so parameter and distance
    // agree only for points on the duct.
    EXPECT_DOUBLE_EQ(dist, 50.0);
    ASSERT_EQ(duct->getDistAtParam(7.5, dist), Acad::eOk);
    EXPECT_EQ(dist, 7.5);
    ASSERT_EQ(duct->getParamAtDist(7.5, param), Acad::eOk);
    EXPECT_EQ(param, 7.5);
    AcGeVector3d derivative;
    ASSERT_EQ(duct->getFirstDeriv(3.0, derivative), Acad::eOk);
    // The vector runs from start to end with its full length of 50, not scaled to a unit, and is
    // the same for a parameter and for a point off the duct.
    EXPECT_TRUE(derivative.isEqualTo({30, 40, 0}));
    ASSERT_EQ(duct->getFirstDeriv(AcGePoint3d(1, 1, 1), derivative), Acad::eOk);
    EXPECT_TRUE(derivative.isEqualTo({30, 40, 0}));
    ASSERT_EQ(duct->getSecondDeriv(3.0, derivative), Acad::eOk);
    EXPECT_TRUE(derivative.isZeroLength());
    EXPECT_FALSE(duct->isClosed());
    EXPECT_FALSE(duct->isPeriodic());
    EXPECT_TRUE(duct->isPlanar());
    AcDbVoidPtrArray pieces;
    EXPECT_EQ(duct->explode(pieces), Acad::eNotApplicable);
    AcGePlane plane;
    AcDb::Planarity planarity = AcDb::kNonPlanar;
    ASSERT_EQ(duct->getPlane(plane, planarity), Acad::eOk);
    // A straight line lies in many planes, hence kLinear and not kPlanar. The plane handed out is
    // the horizontal one through the start point.
    EXPECT_EQ(planarity, AcDb::kLinear);
    EXPECT_TRUE(plane.normal().isEqualTo({0, 0, 1}));
    expectNear(plane.pointOnPlane(), {0, 0, 10});
}

TEST_F(DuctCurve, ClosestPointStaysOnTheDuctUnlessExtended) {
    std::unique_ptr<QvDuct> duct(makeDuct({0, 0, 0}, {100, 0, 0}));
    // The odd starting value shows whether a refused call leaves the output alone.
    AcGePoint3d result(9, 9, 9);
    ASSERT_EQ(duct->getClosestPointTo({40, 5, 3}, result), Acad::eOk);
    expectNear(result, {40, 0, 0});
    result.set(9, 9, 9);
    // x = 120 lies past the end at 100. Without the extend flag the call fails instead of clamping
    // to the nearer end, so callers must check the status before using the point.
    EXPECT_EQ(duct->getClosestPointTo({120, 5, 0}, result), Acad::eInvalidInput);
    expectNear(result, {9, 9, 9});
    ASSERT_EQ(duct->getClosestPointTo({120, 5, 0}, result, true), Acad::eOk);
    expectNear(result, {120, 0, 0});
    EXPECT_EQ(duct->getClosestPointTo({-1, 5, 0}, result), Acad::eInvalidInput);
}

TEST_F(DuctCurve, ClosestPointAlongANormalKeepsTheFractionOfTheRealDuct) {
    // A sloped duct seen from above: the point at 40% of the plan run lies at 40% of the rise.
    std::unique_ptr<QvDuct> duct(makeDuct({0, 0, 100}, {100, 0, 120}));
    AcGePoint3d result;
    // The pick is dropped along the normal onto the plan view: 40 of 100 is a fraction of 0.4, and
    // 0.4 of the rise of 20 added to 100 gives 108. The 7 units sideways do not count.
    ASSERT_EQ(duct->getClosestPointTo({40, 7, 0}, {0, 0, 1}, result), Acad::eOk);
    expectNear(result, {40, 0, 108});
    EXPECT_EQ(duct->getClosestPointTo({140, 0, 0}, {0, 0, 1}, result), Acad::eInvalidInput);
    // With the extend flag the fraction may pass 1: 150 / 100 = 1.5, and 100 + 1.5 * 20 = 130.
    ASSERT_EQ(duct->getClosestPointTo({150, 0, 0}, {0, 0, 1}, result, true), Acad::eOk);
    expectNear(result, {150, 0, 130});

    // A riser seen from above is one point.
    std::unique_ptr<QvDuct> riser(makeDuct({5, 5, 0}, {5, 5, 50}));
    // The normal is parallel to the riser, so no fraction can be formed from a plan length of
    // zero; the start point is the answer wherever the pick lies.
    ASSERT_EQ(riser->getClosestPointTo({9, 9, 9}, {0, 0, 1}, result), Acad::eOk);
    expectNear(result, {5, 5, 0});
    // A zero normal gives no direction to look along and is refused, even though the pick itself
    // would fall on the duct.
    EXPECT_EQ(duct->getClosestPointTo({40, 7, 0}, {0, 0, 0}, result), Acad::eInvalidInput);
}

TEST_F(DuctCurve, ExtendingMovesAnEndInPlanOnly) {
    std::unique_ptr<QvDuct> duct(makeDuct({0, 0, 10}, {30, 40, 20}));
    // Length 50 (the rise counts): -5 moves the start behind itself.
    std::unique_ptr<QvDuct> level(makeDuct({0, 0, 10}, {50, 0, 10}));
    ASSERT_EQ(level->extend(-5.0), Acad::eOk);
    expectNear(level->ptStart, {-5, 0, 10});
    // The parameter counts from the start as it now stands at x = -5, so 60 puts the end at -5 +
    // 60 = 55. As 60 exceeds the present length of 55, it is the end that moves this time.
    ASSERT_EQ(level->extend(60.0), Acad::eOk);
    expectNear(level->ptEnd, {55, 0, 10});

    // The first argument picks the end to move, true for the start. The z of 99 is ignored and
    // each end keeps its own elevation, 10 and 20.
    ASSERT_EQ(duct->extend(true, {-3, -4, 99}), Acad::eOk);
    expectNear(duct->ptStart, {-3, -4, 10});
    ASSERT_EQ(duct->extend(false, {60, 80, 99}), Acad::eOk);
    expectNear(duct->ptEnd, {60, 80, 20});
}

TEST_F(DuctCurve, GripsAreTheEndsAndTheMiddle) {
    std::unique_ptr<QvDuct> duct(makeDuct({0, 0, 10}, {20, 0, 30}));
    AcGePoint3dArray grips;
    AcDbIntArray modes, ids;
    ASSERT_EQ(duct->getGripPoints(grips, modes, ids), Acad::eOk);
    // The middle grip averages the elevations too: (10 + 30) / 2 = 20. Its place in the list
    // matters, since the moves below address grips by index.
    expectPoints(grips, {{0, 0, 10}, {10, 0, 20}, {20, 0, 30}});
    EXPECT_EQ(modes.length(), 0);

    // Index 2 is the end. Only the x offset of 5 arrives; the 7 in z is dropped and the end stays
    // at 30.
    ASSERT_EQ(duct->moveGripPointsAt(indices({2}), {5, 0, 7}), Acad::eOk);
    expectNear(duct->ptEnd, {25, 0, 30});
    expectNear(duct->ptStart, {0, 0, 10});
    // The middle grip carries both ends by the same plan offset, so the duct keeps its length,
    // direction and slope.
    ASSERT_EQ(duct->moveGripPointsAt(indices({1}), {1, 2, 3}), Acad::eOk);
    expectNear(duct->ptStart, {1, 2, 10});
    expectNear(duct->ptEnd, {26, 2, 30});
    // An index that names no grip is skipped and the call still reports success.
    ASSERT_EQ(duct->moveGripPointsAt(indices({5}), {1, 2, 3}), Acad::eOk);
    // A repeated index is applied once per occurrence: the start goes from x = 1 to 3, not to 2.
    ASSERT_EQ(duct->moveGripPointsAt(indices({0, 0}), {1, 0, 0}), Acad::eOk);
    expectNear(duct->ptStart, {3, 2, 10});
    expectNear(duct->ptEnd, {26, 2, 30});
}

TEST_F(DuctCurve, StretchPointsLieInPlanAndARiserHasOne) {
    std::unique_ptr<QvDuct> duct(makeDuct({0, 0, 10}, {20, 0, 30}));
    AcGePoint3dArray points;
    ASSERT_EQ(duct->getStretchPoints(points), Acad::eOk);
    // Unlike the grips, these points have z = 0 although the ends lie at 10 and 30.
    expectPoints(points, {{0, 0, 0}, {20, 0, 0}});
    ASSERT_EQ(duct->moveStretchPointsAt(indices({1}), {0, 5, 5}), Acad::eOk);
    expectNear(duct->ptEnd, {20, 5, 30});
    expectNear(duct->ptStart, {0, 0, 10});
    // The unknown index 7 does not stop the valid index 0 in the same list from being applied.
    ASSERT_EQ(duct->moveStretchPointsAt(indices({0, 7}), {1, 0, 0}), Acad::eOk);
    expectNear(duct->ptStart, {1, 0, 10});

    std::unique_ptr<QvDuct> riser(makeDuct({1, 1, 0}, {1, 1, 12}));
    points.setLogicalLength(0);
    ASSERT_EQ(riser->getStretchPoints(points), Acad::eOk);
    // Both ends of the riser fall on the same plan point, so it is reported once.
    expectPoints(points, {{1, 1, 0}});
    ASSERT_EQ(riser->moveStretchPointsAt(indices({}), {4, 0, 0}), Acad::eOk);
    // Index 1, the end of a sloped duct, names nothing on a riser. Neither this call nor the one
    // with the empty list moves it.
    ASSERT_EQ(riser->moveStretchPointsAt(indices({1}), {4, 0, 0}), Acad::eOk);
    expectNear(riser->ptStart, {1, 1, 0});
    // The riser's single point stands for both ends, which move together. Moving the start alone
    // would tilt the riser into a sloped duct.
    ASSERT_EQ(riser->moveStretchPointsAt(indices({0}), {4, 0, 9}), Acad::eOk);
    expectNear(riser->ptStart, {5, 1, 0});
    expectNear(riser->ptEnd, {5, 1, 12});
}

TEST_F(DuctCurve, TransformsNeverChangeTheElevations) {
    struct Case {
        const char* name;
        AcGeMatrix3d transform;
        AcGePoint3d start, end;
    };
    // The ends go through the full 3D transform and then get their old z back. In the turn about x
    // the elevation therefore reaches the plan: (0, 0, 10) turns to (0, -10, 0) and is kept as (0,
    // -10, 10). Scaling by 2 doubles the run to 200 but leaves 10 and 20. Mirroring at x = 50
    // swaps the sides, while the start remains the start.
    const Case cases[] = {
        {"move", AcGeMatrix3d::translation({5, 6, 7}), {5, 6, 10}, {105, 6, 20}},
        {"rotate about z", AcGeMatrix3d::rotation(M_PI / 2, {0, 0, 1}), {0, 0, 10}, {0, 100, 20}},
        {"rotate about x",
         AcGeMatrix3d::rotation(M_PI / 2, {1, 0, 0}),
         {0, -10, 10},
         {100, -20, 20}},
        {"scale", AcGeMatrix3d::scaling(2.0), {0, 0, 10}, {200, 0, 20}},
        {"mirror",
         AcGeMatrix3d().setToMirroring(AcGePlane({50, 0, 0}, {1, 0, 0})),
         {100, 0, 10},
         {0, 0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh duct, so the transforms do not build on one another.
        std::unique_ptr<QvDuct> duct(makeDuct({0, 0, 10}, {100, 0, 20}));
        ASSERT_EQ(duct->transformBy(c.transform), Acad::eOk);
        expectNear(duct->ptStart, c.start);
        expectNear(duct->ptEnd, c.end);
    }
}

TEST_F(DuctCurve, SnapsByMode) {
    std::unique_ptr<QvDuct> duct(makeDuct({0, 0, 0}, {100, 0, 10}));
    duct->addHangerDistance(-6);
    duct->addHangerDistance(50);
    // This distance equals the plan length exactly and so tests the boundary. The sloped length is
    // a little over 100, so measuring along the slope would have let this hanger in.
    duct->addHangerDistance(100);
    const AcGeMatrix3d view;
    // Fixes the marker and the identity view and drops the ids. Points are appended to the
    // caller's array, which is why the test empties it between queries.
    auto snap = [&](const QvDuct& d, AcDb::OsnapMode mode, const AcGePoint3d& pick,
                    const AcGePoint3d& last, AcGePoint3dArray& points) {
        AcDbIntArray ids;
        return d.getOsnapPoints(mode, 0, pick, last, view, points, ids);
    };
    AcGePoint3dArray points;
    ASSERT_EQ(snap(*duct, AcDb::kOsModeEnd, {}, {}, points), Acad::eOk);
    // Hangers at 6 (a cross) and 50; the one at the plan length is not on the duct.
    expectPoints(points, {{0, 0, 0}, {100, 0, 10}, {6, 0, 0.6}, {50, 0, 5}});
    points.setLogicalLength(0);
    ASSERT_EQ(snap(*duct, AcDb::kOsModeMid, {}, {}, points), Acad::eOk);
    // The midpoint and the hanger at 50 coincide, and both are reported; duplicates are not
    // merged.
    expectPoints(points, {{50, 0, 5}, {6, 0, 0.6}, {50, 0, 5}});
    points.setLogicalLength(0);
    EXPECT_EQ(snap(*duct, AcDb::kOsModeCen, {}, {}, points), Acad::eInvalidInput);
    EXPECT_EQ(points.length(), 0);
    // The foot comes from the pick in plan, so its z of 99 has no effect: x = 30 gives an
    // elevation of 3.
    ASSERT_EQ(snap(*duct, AcDb::kOsModeNear, {30, 8, 99}, {}, points), Acad::eOk);
    expectPoints(points, {{30, 0, 3}});
    points.setLogicalLength(0);
    ASSERT_EQ(snap(*duct, AcDb::kOsModePerp, {30, 8, 0}, {70, -3, 0}, points), Acad::eOk);
    // The perpendicular snap drops its foot from the last point (70, -3) and not from the pick at
    // x = 30.
    expectPoints(points, {{70, 0, 7}});
    points.setLogicalLength(0);
    // A foot beyond the end adds nothing.
    ASSERT_EQ(snap(*duct, AcDb::kOsModeNear, {130, 8, 0}, {}, points), Acad::eOk);
    // Finding no foot is still a success, unlike the modes below, which the duct refuses with
    // eInvalidInput.
    EXPECT_EQ(points.length(), 0);
    EXPECT_EQ(snap(*duct, AcDb::kOsModeQuad, {}, {}, points), Acad::eInvalidInput);
    EXPECT_EQ(snap(*duct, AcDb::kOsModeIns, {}, {}, points), Acad::eInvalidInput);
    EXPECT_EQ(points.length(), 0);

    std::unique_ptr<QvDuct> riser(makeDuct({1, 1, 0}, {1, 1, 12}));
    // On a riser the centre snap is valid too, and each of these modes gives just the start point,
    // wherever the pick is.
    for (AcDb::OsnapMode mode : {AcDb::kOsModeEnd, AcDb::kOsModeCen, AcDb::kOsModeNear}) {
        points.setLogicalLength(0);
        ASSERT_EQ(snap(*riser, mode, {9, 9, 9}, {}, points), Acad::eOk) << mode;
        expectPoints(points, {{1, 1, 0}});
    }
}

TEST_F(DuctCurve, ExtentsHoldTheEndsAndOnlyTheStartOfARiser) {
    std::unique_ptr<QvDuct> duct(makeDuct({0, 0, 10}, {30, 40, 20}));
    AcDbExtents extents;
    ASSERT_EQ(duct->getGeomExtents(extents), Acad::eOk);
    expectNear(extents.minPoint(), {0, 0, 10});
    expectNear(extents.maxPoint(), {30, 40, 20});

    std::unique_ptr<QvDuct> riser(makeDuct({1, 1, 0}, {1, 1, 12}));
    AcDbExtents riserExtents;
    ASSERT_EQ(riser->getGeomExtents(riserExtents), Acad::eOk);
    expectNear(riserExtents.minPoint(), {1, 1, 0});
    // The box shrinks to the start point, so the riser's top at 12 lies outside it.
    expectNear(riserExtents.maxPoint(), {1, 1, 0});
}

TEST_F(DuctCurve, ListingAddsTheKeyAndBothElevations) {
    std::unique_ptr<QvDuct> duct(makeDuct({0, 0, 10.5}, {30, 40, 12}));
    duct->setDuctId(42);
    // Empties the transcript first, so that the next takeNew returns only what list() prints.
    HostTranscript::instance().takeNew();
    duct->list();
    const std::wstring printed = HostTranscript::instance().takeNew();
    const std::wstring expected = L"                   Duct ID = 42\n"
                                  L"                   Starting elevation = 10.5\n"
                                  L"                   Ending elevation = 12\n";
    // Guards the subtraction below: with a shorter text the unsigned difference would wrap round
    // and substr would throw.
    ASSERT_GE(printed.size(), expected.size());
    // Only the tail is compared, which leaves open what the listing prints ahead of the duct's own
    // lines.
    EXPECT_EQ(printed.substr(printed.size() - expected.size()), expected);
}

// Remembers how the duct asked it for intersections.
class AskedEntity : public AcDbEntity {
public:
    // The fields are mutable because both intersectWith overloads are const and still have to
    // record the call.
    mutable AcDb::Intersect askedType = AcDb::kOnBothOperands;
    mutable bool askedWithPlane = false;
    mutable AcGePoint3d lineStart, lineEnd;
    mutable AcGeVector3d lineNormal;

    // Answers with an invented point, so a test can tell that the duct passed this answer on and
    // did not compute its own.
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                    AcGePoint3dArray& points, Adesk::GsMarker,
                                    Adesk::GsMarker) const override {
        remember(other, type, false);
        points.append({1, 2, 3});
        return Acad::eOk;
    }
    // Fails on purpose, to show that an error from the other entity also reaches the caller.
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect type, const AcGePlane&,
                                    AcGePoint3dArray&, Adesk::GsMarker,
                                    Adesk::GsMarker) const override {
        remember(other, type, true);
        return Acad::eInvalidInput;
    }

private:
    // A separate void method because ASSERT_NE returns without a value, which the overloads
    // returning a status could not do. The line's data is copied, so the test does not depend on
    // the line outliving the call.
    void remember(const AcDbEntity* other, AcDb::Intersect type, bool withPlane) const {
        askedType = type;
        askedWithPlane = withPlane;
        const AcDbLine* line = AcDbLine::cast(other);
        ASSERT_NE(line, nullptr);
        lineStart = line->startPoint();
        lineEnd = line->endPoint();
        lineNormal = line->normal();
    }
};

TEST_F(DuctCurve, IntersectionsAskTheOtherEntityWithTheExtendRolesSwapped) {
    std::unique_ptr<QvDuct> duct(makeDuct({0, 0, 10}, {20, 0, 30}));
    // Each row holds the type the duct is given and the type the other entity must see. When the
    // duct turns the question round, "this" and "arg" change places: extending the duct becomes
    // extending the argument. The two symmetric types stay as they are.
    const AcDb::Intersect swaps[][2] = {{AcDb::kOnBothOperands, AcDb::kOnBothOperands},
                                        {AcDb::kExtendThis, AcDb::kExtendArg},
                                        {AcDb::kExtendArg, AcDb::kExtendThis},
                                        {AcDb::kExtendBoth, AcDb::kExtendBoth}};
    for (const auto& swap : swaps) {
        AskedEntity other;
        AcGePoint3dArray points;
        ASSERT_EQ(duct->intersectWith(&other, swap[0], points), Acad::eOk);
        EXPECT_EQ(other.askedType, swap[1]);
        EXPECT_FALSE(other.askedWithPlane);
        expectPoints(points, {{1, 2, 3}});
        expectNear(other.lineStart, {0, 0, 10});
        expectNear(other.lineEnd, {20, 0, 30});
        EXPECT_TRUE(other.lineNormal.isEqualTo({0, 0, 1}));

        // The other entity's answer is the duct's.
        EXPECT_EQ(duct->intersectWith(&other, swap[0], AcGePlane::kXYPlane, points),
                  Acad::eInvalidInput);
        EXPECT_EQ(other.askedType, swap[1]);
        // Shows that the call with a plane reached the overload with a plane, since the earlier
        // call in this pass had left the flag false.
        EXPECT_TRUE(other.askedWithPlane);
    }
    AcGePoint3dArray points;
    EXPECT_EQ(duct->intersectWith(nullptr, AcDb::kOnBothOperands, points),
              Acad::eNullEntityPointer);
}

TEST_F(DuctCurve, IntersectsLinesAndOtherDucts) {
    std::unique_ptr<QvDuct> duct(makeDuct({0, 0, 0}, {10, 0, 0}));
    // Crosses the duct's axis at x = 20, ten units past its end, so only extending the duct can
    // reach it.
    AcDbLine beyondTheEnd({20, -5, 0}, {20, 5, 0});
    AcGePoint3dArray points;
    ASSERT_EQ(duct->intersectWith(&beyondTheEnd, AcDb::kOnBothOperands, points), Acad::eOk);
    EXPECT_EQ(points.length(), 0);
    ASSERT_EQ(duct->intersectWith(&beyondTheEnd, AcDb::kExtendThis, points), Acad::eOk);
    expectPoints(points, {{20, 0, 0}});

    // Stands over the duct's middle but begins at y = 10. Extending the duct along x never meets
    // it; extending the line down to y = 0 does, at (5, 0, 0).
    AcDbLine above({5, 10, 0}, {5, 20, 0});
    points.setLogicalLength(0);
    ASSERT_EQ(duct->intersectWith(&above, AcDb::kExtendThis, points), Acad::eOk);
    EXPECT_EQ(points.length(), 0);
    ASSERT_EQ(duct->intersectWith(&above, AcDb::kExtendArg, points), Acad::eOk);
    expectPoints(points, {{5, 0, 0}});

    // Asked from the line's side, and between two ducts.
    points.setLogicalLength(0);
    // The line is now "this", so kExtendThis asks for what kExtendArg asked for from the duct's
    // side.
    ASSERT_EQ(above.intersectWith(duct.get(), AcDb::kExtendThis, points), Acad::eOk);
    expectPoints(points, {{5, 0, 0}});
    std::unique_ptr<QvDuct> across(makeDuct({3, -4, 0}, {3, 4, 0}));
    points.setLogicalLength(0);
    ASSERT_EQ(duct->intersectWith(across.get(), AcDb::kOnBothOperands, points), Acad::eOk);
    expectPoints(points, {{3, 0, 0}});
}

TEST_F(DuctCurve, QueriesAndEditsKeepTheOpenProtocol) {
    AcDbDatabase database;
    QvDuct* duct = makeDuct({0, 0, 0}, {10, 0, 0});
    AcDbObjectId id;
    ASSERT_EQ(database.addAcDbObject(id, duct), Acad::eOk);
    // The duct is still open after being added and must be closed before it can be opened again
    // for read. From here on the database owns it.
    ASSERT_EQ(duct->close(), Acad::eOk);
    // Clears the count so that the setup above cannot influence the checks below.
    acdbResetProtocolFaults();
    {
        AcDbObjectPointer<QvDuct> reading(id, AcDb::kForRead);
        ASSERT_EQ(reading.openStatus(), Acad::eOk);
        AcGePoint3dArray points;
        AcDbIntArray modes, ids;
        reading->getGripPoints(points, modes, ids);
        double param = 0;
        reading->getEndParam(param);
        // Queries must work on an object open for read only, so none of them may ask for write
        // access, not even for a cached value.
        EXPECT_EQ(acdbProtocolFaults(), 0);
        // Moving a grip needs the duct open for write.
        reading->moveGripPointsAt(indices({0}), {1, 0, 0});
        EXPECT_GT(acdbProtocolFaults(), 0);
    }
    // Clears the faults provoked on purpose, so they are not counted against a later test in the
    // same process.
    acdbResetProtocolFaults();
}

} // namespace
