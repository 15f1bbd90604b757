// The room leader: where its second segment stops, its grips, transformation, curve queries,
// listing and its DWG and DXF filing.
#include "rooms/qvLeader.h"

#include "db/dbfiler.h"
#include "ed/transcript.h"
#include "gi/girecorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The fault counter lives outside the fixture, so SetUp clears it to keep one test's faults from
// counting against the next. TearDown then fails a test that broke the host's calling protocol
// even when every expectation in its body held.
class QVLeaderTest : public ::testing::Test {
protected:
    void SetUp() override { acdbResetProtocolFaults(); }
    void TearDown() override { EXPECT_EQ(acdbProtocolFaults(), 0) << acdbLastProtocolFault(); }
};

// Leaving out z still checks it, against 0, so the two-coordinate calls also prove that a point
// stayed in the plane.
void expectPoint(const AcGePoint3d& actual, double x, double y, double z = 0.0) {
    EXPECT_NEAR(actual.x, x, 1e-9);
    EXPECT_NEAR(actual.y, y, 1e-9);
    EXPECT_NEAR(actual.z, z, 1e-9);
}

TEST_F(QVLeaderTest, TheSecondSegmentStopsScaleUnitsShortOfTheTip) {
    QVLeader leader;
    leader.setPoints({0, 0, 0}, {0, 10, 0}, {10, 10, 2});
    leader.setScale(0.0);
    expectPoint(leader.lineEndPoint(), 10, 10, 2);
    leader.setScale(2.0);
    // The shortening is measured in plan. The bend and the tip are 10 apart in x, so a scale of 2
    // gives x = 10 - 2 = 8, while z stays at the tip's 2 and is not interpolated.
    expectPoint(leader.lineEndPoint(), 8, 10, 2);
    // A scale beyond the bend ends the line on the far side of the bend.
    leader.setScale(15.0);
    // Nothing clamps the line at the bend: 10 - 15 = -5.
    expectPoint(leader.lineEndPoint(), -5, 10, 2);
    GiRecorder recorder;
    recorder.record(&leader);
    ASSERT_EQ(recorder.primitives().size(), 2u); // no block: no arrow drawn
    // The second primitive is the bend-to-tip segment, and its far end must agree with
    // lineEndPoint().
    expectPoint(recorder.primitives()[1].points[1], -5, 10, 2);
}

TEST_F(QVLeaderTest, GripsMoveEachNamedPointOnceAndTheArrowFollowsTheTip) {
    QVLeader leader;
    leader.setPoints({0, 0, 0}, {5, 0, 0}, {5, 5, 0});
    AcDbIntArray indices;
    // The list mixes a duplicate (0 twice) with indices that name no point (3 and -1). The start
    // must move once, to (1, 1) and not (2, 2), and the strays are passed over without spoiling
    // the eOk result.
    for (int i : {0, 0, 2, 3, -1}) {
        indices.append(i);
    }
    ASSERT_EQ(leader.moveGripPointsAt(indices, AcGeVector3d(1, 1, 0)), Acad::eOk);
    AcGePoint3d start, middle, end;
    leader.getPoints(start, middle, end);
    expectPoint(start, 1, 1);
    expectPoint(middle, 5, 0);
    expectPoint(end, 6, 6);
    expectPoint(leader.arrowReference().position(), 6, 6);
    // The arrow points from the unmoved middle (5, 0) to the moved end (6, 6), hence dy = 6 and dx
    // = 1.
    EXPECT_NEAR(leader.arrowReference().rotation(), std::atan2(6.0, 1.0), 1e-12);
    AcGePoint3dArray grips;
    AcDbIntArray modes, ids;
    leader.getGripPoints(grips, modes, ids);
    EXPECT_EQ(grips.length(), 3);
}

TEST_F(QVLeaderTest, ScalingMovesThePointsButNotTheArrowSize) {
    QVLeader leader;
    leader.setPoints({1, 1, 0}, {2, 1, 0}, {2, 3, 0});
    leader.setScale(0.5);
    leader.transformBy(AcGeMatrix3d::scaling(2.0));
    AcGePoint3d start, middle, end;
    leader.getPoints(start, middle, end);
    expectPoint(end, 4, 6);
    EXPECT_DOUBLE_EQ(leader.getScale(), 0.5);
    EXPECT_DOUBLE_EQ(leader.arrowReference().scaleFactors().sx, 0.5);
}

TEST_F(QVLeaderTest, CurveQueriesAreThoseOfTheLineFromStartToEnd) {
    QVLeader leader;
    // The bend at (7, 7) lies well off the straight line from start to end, so counting it would
    // change the results below.
    leader.setPoints({0, 0, 0}, {7, 7, 0}, {10, 0, 0});
    double param = 0.0;
    // The point (3, 4) is off the line too. Its parameter is that of its foot on the line, 3,
    // while its distance is measured straight from the start: sqrt(9 + 16) = 5.
    leader.getParamAtPoint({3, 4, 0}, param);
    EXPECT_DOUBLE_EQ(param, 3.0);
    double dist = 0.0;
    leader.getDistAtPoint({3, 4, 0}, dist);
    EXPECT_DOUBLE_EQ(dist, 5.0);
    leader.getEndParam(param);
    EXPECT_DOUBLE_EQ(param, 10.0);
    AcGePoint3d point;
    leader.getPointAtDist(4.0, point);
    expectPoint(point, 4, 0);
}

TEST_F(QVLeaderTest, ListingPrintsThePointsAfterTheCommonLines) {
    QVLeader leader;
    leader.setPoints({0, 0, 0}, {1, 2, 0}, {3, 4, 0});
    // Throws away text left by earlier output, so that the next takeNew() holds the listing alone.
    HostTranscript::instance().takeNew();
    leader.list();
    const std::wstring text = HostTranscript::instance().takeNew();
    EXPECT_NE(text.find(L"                   Starting point = 0.000000, 0.000000, 0.000000\n"
                        L"                   Middle point = 1.000000, 2.000000, 0.000000\n"
                        L"                   End point = 3.000000, 4.000000, 0.000000\n\n\n"),
              std::wstring::npos)
        << text;
}

TEST_F(QVLeaderTest, DwgVersionsNewerOnesAndTheFirstVersionsScale) {
    QVLeader leader;
    leader.setPoints({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    leader.setScale(0.75);
    MemoryDwgFiler filer;
    ASSERT_EQ(leader.dwgOutFields(&filer), Acad::eOk);
    filer.rewind();
    QVLeader read;
    ASSERT_EQ(read.dwgInFields(&filer), Acad::eOk);
    AcGePoint3d start, middle, end;
    read.getPoints(start, middle, end);
    expectPoint(middle, 4, 5, 6);
    EXPECT_DOUBLE_EQ(read.getScale(), 0.75);
    EXPECT_TRUE(read.blockId().isNull());

    // Builds a record by hand: the common entity part, the version number, and a body for versions
    // 1 and 2 only. Versions 0 and 3 therefore end right after the number.
    auto record = [](Adesk::Int32 version, double scale) {
        auto filer = std::make_unique<MemoryDwgFiler>();
        AcDbEntity plain;
        plain.dwgOutFields(filer.get());
        filer->writeInt32(version);
        if (version > 0 && version < 3) {
            filer->writePoint3d({0, 0, 0});
            filer->writePoint3d({1, 0, 0});
            filer->writePoint3d({1, 1, 0});
            filer->writeDouble(scale);
            filer->writeBool(false);
        }
        filer->rewind();
        return filer;
    };
    QVLeader future;
    // A newer version must be turned down with this status, which lets the host keep the record as
    // a proxy.
    EXPECT_EQ(future.dwgInFields(record(3, 0).get()), Acad::eMakeMeProxy);
    QVLeader none;
    auto zero = record(0, 0);
    EXPECT_EQ(none.dwgInFields(zero.get()), Acad::eOk);
    // Version 0 has no body, so the reader must stop after the number and still succeed.
    EXPECT_TRUE(zero->atEnd());

    AcDbDatabase db;
    db.setDimscale(48.0);
    AcDbDatabase* working = acdbHostApplicationServices()->workingDatabase();
    // A version 1 scale is multiplied by the dimscale of the working database, 0.5 * 48 = 24, so
    // this database must be current before the read. The former one is put back before db goes out
    // of scope, or the host would be left pointing at a destroyed database.
    acdbHostApplicationServices()->setWorkingDatabase(&db);
    QVLeader old;
    EXPECT_EQ(old.dwgInFields(record(1, 0.5).get()), Acad::eOk);
    acdbHostApplicationServices()->setWorkingDatabase(working);
    EXPECT_DOUBLE_EQ(old.getScale(), 24.0);
    EXPECT_DOUBLE_EQ(old.arrowReference().scaleFactors().sz, 24.0);
}

TEST_F(QVLeaderTest, DxfKeepsPointsAndScale) {
    QVLeader leader;
    leader.setPoints({1, 2, 0}, {4, 5, 0}, {7, 8, 0});
    leader.setScale(3.0);
    MemoryDxfFiler filer;
    ASSERT_EQ(leader.dxfOutFields(&filer), Acad::eOk);
    filer.rewind();
    QVLeader read;
    ASSERT_EQ(read.dxfInFields(&filer), Acad::eOk);
    AcGePoint3d start, middle, end;
    read.getPoints(start, middle, end);
    expectPoint(end, 7, 8);
    EXPECT_DOUBLE_EQ(read.getScale(), 3.0);

    // Holds only the common entity groups, so the leader's own section is never found.
    MemoryDxfFiler noMarker;
    AcDbEntity plain;
    plain.dxfOutFields(&noMarker);
    noMarker.rewind();
    EXPECT_EQ(read.dxfInFields(&noMarker), Acad::eBadDxfSequence);
}

} // namespace
