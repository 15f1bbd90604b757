// The room entity: its class, label geometry, filing in DWG (both versions, copies and undo,
// newer records) and DXF, drawing, grips, transformation, containment and area.
#include "rooms/hvacRoom.h"

#include "db/dbfiler.h"
#include "db/dbleader.h"
#include "gi/girecorder.h"
#include "rx/rxclass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Drives hvacRoom through the platform's own channels: class registration, in-memory DWG and DXF
// filers, a drawing recorder, and grip and transform calls. The class is registered once before
// the first test and unregistered after the last. Each test starts with the protocol fault count
// reset and must end with it at zero, so a misuse the platform counts fails a test whose own
// expectations all hold. Many tests start from squareRoom and change one thing; those that file a
// record must rewind the filer between writing and reading.
class HvacRoomTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { hvacRoom::rxInit(); }
    static void TearDownTestSuite() { hvacRoom::rxUninit(); }
    void SetUp() override { acdbResetProtocolFaults(); }
    void TearDown() override { EXPECT_EQ(acdbProtocolFaults(), 0) << acdbLastProtocolFault(); }
};

// Replaces the outline. The corners keep the order given, and the first is not repeated at the
// end, because the room itself closes the outline from the last corner to the first.
void setCorners(hvacRoom& room, std::initializer_list<AcGePoint2d> corners) {
    room.vertices.RemoveAll();
    for (const AcGePoint2d& corner : corners) {
        room.vertices.Add(roomVertex(corner));
    }
}

// The caller owns the result; the tests put it in a unique_ptr at once. The default index makes it
// a numbered room; -1 makes it an unnumbered one, which is filed and drawn differently.
hvacRoom* squareRoom(Adesk::Int32 index = 5) {
    auto* room = new hvacRoom;
    room->setRoomIndex(index);
    setCorners(*room, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    return room;
}

void expectPoint(const AcGePoint2d& actual, double x, double y) {
    EXPECT_NEAR(actual.x, x, 1e-9);
    EXPECT_NEAR(actual.y, y, 1e-9);
}

// Ignores z and allows a wider tolerance than the 2D form, 1e-7 against 1e-9.
void expectPoint(const AcGePoint3d& actual, double x, double y) {
    EXPECT_NEAR(actual.x, x, 1e-7);
    EXPECT_NEAR(actual.y, y, 1e-7);
}

// Writes a record through the filer and reads it into a new room.
std::unique_ptr<hvacRoom> roundTrip(const hvacRoom& room, AcDb::FilerType type) {
    // The filer type matters: an unnumbered room writes a short record to a file but a full one to
    // a copy or undo filer.
    MemoryDwgFiler filer(type);
    EXPECT_EQ(room.dwgOutFields(&filer), Acad::eOk);
    filer.rewind();
    auto read = std::make_unique<hvacRoom>();
    EXPECT_EQ(read->dwgInFields(&filer), Acad::eOk);
    // Being at the end shows that reading took as many items as writing produced; a field missing
    // from either side shows up here.
    EXPECT_TRUE(filer.atEnd());
    return read;
}

TEST_F(HvacRoomTest, IsRegisteredAsAnEntityWithItsDxfName) {
    AcRxClass* cls = acrxClassNamed(L"hvacRoom");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls, hvacRoom::desc());
    EXPECT_STREQ(cls->parentName(), L"AcDbEntity");
    EXPECT_STREQ(cls->dxfName(), L"QV_HVACROOM");
    EXPECT_EQ(cls->proxyFlags(), 1);
    // rfind with position 0 tests the prefix only, so the rest of the application name is free to
    // change.
    EXPECT_EQ(std::wstring(cls->appName()).rfind(L"\"HVAC Room|", 0), 0u);
    // A second call must hand back the registered class instead of making another.
    EXPECT_EQ(hvacRoom::rxInit(), cls);
    hvacRoom room;
    EXPECT_EQ(room.isA(), cls);
    EXPECT_EQ(room.roomIndex(), -1);
    EXPECT_FALSE(room.isLeaderShown());
    // The leader's class is never registered.
    EXPECT_EQ(QVLeader::desc(), nullptr);
}

TEST_F(HvacRoomTest, LabelFrameCentreAndSidePoints) {
    // The label's own height, as the platform's font metric measures it.
    AcDbMText probe;
    // The probe needs the same height and text as the label below, since the expected positions
    // are built from its measured height.
    probe.setTextHeight(1.2);
    probe.setContents(L"A");
    const double height = probe.actualHeight();
    hvacRoom sized;
    sized.setTextHeight(1.0);
    sized.setLabelWidth(true, 10.0);
    sized.setLabelText(L"A");
    // Changes the height of the label's text alone and leaves the room's own text height at 1.0.
    // The frame is then expected 0.5 outside the text, half of 1.0 and not half of 1.2.
    const_cast<AcDbMText&>(sized.labelText()).setTextHeight(1.2);
    // Four corners, clockwise from the top left, and the first again to close the frame. The text
    // hangs down from its origin, so the lower corners have negative y.
    AcGePoint2d frame[5];
    sized.labelFrame(frame);
    expectPoint(frame[0], -0.5, 0.5);
    expectPoint(frame[1], 10.5, 0.5);
    expectPoint(frame[2], 10.5, -0.5 - height);
    expectPoint(frame[4], -0.5, 0.5);
    expectPoint(sized.labelCenter(), 5.0, -height / 2);
    // The order is right, top, left, bottom, each the middle of a frame side.
    AcGePoint2d sides[4];
    sized.labelSidePoints(sides);
    expectPoint(sides[0], 10.5, -height / 2);
    expectPoint(sides[1], 5.0, 0.5);
    expectPoint(sides[2], -0.5, -height / 2);
    expectPoint(sides[3], 5.0, -height - 0.5);
    // The point lies level with the middle of the right side and 9.5 away from it, nearer than to
    // the other three.
    expectPoint(sized.nearestLabelSidePoint(AcGePoint2d(20, -height / 2)), 10.5, -height / 2);
    expectPoint(sized.labelGripPoint(), -0.5, 0.5);
}

TEST_F(HvacRoomTest, DwgRoundTripKeepsCornersFlagsLabelAndLeader) {
    std::unique_ptr<hvacRoom> room(squareRoom(7));
    // Only one corner is flagged, so a flag read back for the wrong corner is noticed.
    room->vertices[0].bPointInfo = true;
    room->setTextHeight(0.5);
    room->setLabelText(L"Office");
    room->setLabelLocation(AcGePoint2d(3, 6));
    room->setLeaderShown(true);
    auto read = roundTrip(*room, AcDb::kFileFiler);
    EXPECT_EQ(read->roomIndex(), 7);
    ASSERT_EQ(read->vertices.GetSize(), 4);
    EXPECT_TRUE(read->vertices[0].bPointInfo);
    EXPECT_FALSE(read->vertices[1].bPointInfo);
    expectPoint(read->vertices[2].pt, 10, 10);
    EXPECT_EQ(read->labelText().text(), L"Office");
    EXPECT_TRUE(read->isLeaderShown());
    AcGePoint3d s1, m1, e1, s2, m2, e2;
    room->getLeaderPoints(s1, m1, e1);
    read->getLeaderPoints(s2, m2, e2);
    // The comparison is exact here, unlike in the DXF test, which allows a tolerance.
    EXPECT_EQ(e1, e2);
    EXPECT_EQ(s1, s2);
    EXPECT_DOUBLE_EQ(read->textHeight(), 0.5);
}

TEST_F(HvacRoomTest, AnUnnumberedRoomIsDroppedFromFilesButKeptByCopiesAndUndo) {
    std::unique_ptr<hvacRoom> room(squareRoom(-1));
    MemoryDwgFiler file(AcDb::kFileFiler);
    ASSERT_EQ(room->dwgOutFields(&file), Acad::eOk);
    // The entity's part, the version and the index: nothing more.
    MemoryDwgFiler entityOnly(AcDb::kFileFiler);
    // A plain entity writes the same base part, so the difference in item counts is what the room
    // itself added.
    AcDbEntity plain;
    plain.dwgOutFields(&entityOnly);
    EXPECT_EQ(file.itemCount(), entityOnly.itemCount() + 2);
    file.rewind();
    hvacRoom read;
    EXPECT_EQ(read.dwgInFields(&file), Acad::eOk);
    // Reading the short record still answers eOk; the room marks itself erased instead of
    // reporting an error.
    EXPECT_TRUE(read.isErased());

    // Copy and undo filers must bring back all four corners, or copying or undoing would lose a
    // room that has no number yet.
    for (AcDb::FilerType type : {AcDb::kCopyFiler, AcDb::kUndoFiler}) {
        auto copy = roundTrip(*room, type);
        EXPECT_FALSE(copy->isErased());
        EXPECT_EQ(copy->roomIndex(), -1);
        EXPECT_EQ(copy->vertices.GetSize(), 4);
    }
}

TEST_F(HvacRoomTest, NewerVersionsAskToBeProxiesAndVersionZeroIsRefused) {
    // Version 3 is newer than the class reads and asks the host to keep the record as a proxy;
    // version 0 is treated as a damaged record.
    for (auto [version, status] :
         {std::pair{3, Acad::eMakeMeProxy}, std::pair{0, Acad::eDwgObjectImproperlyRead}}) {
        MemoryDwgFiler filer;
        AcDbEntity plain;
        // The entity's part has to come first, because reading a room consumes it before reaching
        // the version.
        plain.dwgOutFields(&filer);
        filer.writeInt32(version);
        filer.rewind();
        hvacRoom room;
        EXPECT_EQ(room.dwgInFields(&filer), status) << version;
    }
    // With nothing to read, not even the entity's part, any status but eOk will do.
    MemoryDwgFiler empty;
    hvacRoom room;
    EXPECT_NE(room.dwgInFields(&empty), Acad::eOk);
}

TEST_F(HvacRoomTest, AFirstVersionRecordTakesTheHostLeaderReversedAndADefinedScale) {
    // Builds the record by hand, item by item, in the order the reader expects from version 1. A
    // changed order or a missing item here would shift all that follows.
    MemoryDwgFiler filer;
    AcDbEntity plain;
    plain.dwgOutFields(&filer);
    filer.writeInt32(1);
    filer.writeInt32(-1); // stays -1 and reading goes on
    // The number of corners, followed by a point and a flag for each.
    filer.writeInt32(1);
    filer.writePoint2d(AcGePoint2d(1, 2));
    filer.writeBool(true);
    filer.writeBool(false); // no label layer
    filer.writeBool(false); // no text style
    filer.writeDouble(0.25);
    AcDbMText label;
    label.setContents(L"Old");
    label.dwgOutFields(&filer);
    filer.writeBool(true);
    AcDbLeader host;
    // The vertices go in as 1, 2, 3 and are expected back as end, middle, start: the room's start
    // is the host leader's last vertex.
    host.appendVertex({1, 1, 0});
    host.appendVertex({2, 2, 0});
    host.appendVertex({3, 3, 0});
    host.dwgOutFields(&filer);
    filer.writeBool(false); // no leader layer
    filer.writeBool(false); // the dropped id
    filer.rewind();
    hvacRoom room;
    ASSERT_EQ(room.dwgInFields(&filer), Acad::eOk);
    EXPECT_TRUE(filer.atEnd());
    EXPECT_FALSE(room.isErased());
    EXPECT_EQ(room.roomIndex(), -1);
    ASSERT_EQ(room.vertices.GetSize(), 1);
    EXPECT_TRUE(room.vertices[0].bPointInfo);
    EXPECT_EQ(room.labelText().text(), L"Old");
    AcGePoint3d start, middle, end;
    room.getLeaderPoints(start, middle, end);
    EXPECT_EQ(start, AcGePoint3d(3, 3, 0));
    EXPECT_EQ(middle, AcGePoint3d(2, 2, 0));
    EXPECT_EQ(end, AcGePoint3d(1, 1, 0));
    // No particular scale is required, only a finite one above zero.
    EXPECT_TRUE(std::isfinite(room.roomLeader().getScale()));
    EXPECT_GT(room.roomLeader().getScale(), 0.0);
}

TEST_F(HvacRoomTest, DxfFormBringsTheRoomBack) {
    std::unique_ptr<hvacRoom> room(squareRoom(9));
    // Flagging the last corner checks that a flag stays with its own corner when the corners are
    // read one after another.
    room->vertices[3].bPointInfo = true;
    room->setTextHeight(0.5);
    room->setLabelText(L"Lab");
    room->setLabelLocation(AcGePoint2d(2, 8));
    room->setLeaderShown(true);
    MemoryDxfFiler filer;
    ASSERT_EQ(room->dxfOutFields(&filer), Acad::eOk);
    filer.rewind();
    hvacRoom read;
    ASSERT_EQ(read.dxfInFields(&filer), Acad::eOk);
    EXPECT_EQ(read.roomIndex(), 9);
    ASSERT_EQ(read.vertices.GetSize(), 4);
    EXPECT_TRUE(read.vertices[3].bPointInfo);
    EXPECT_EQ(read.labelText().text(), L"Lab");
    EXPECT_TRUE(read.isLeaderShown());
    AcGePoint3d s1, m1, e1, s2, m2, e2;
    room->getLeaderPoints(s1, m1, e1);
    read.getLeaderPoints(s2, m2, e2);
    // Points are compared in x and y within 1e-7, not bit for bit.
    expectPoint(e2, e1.x, e1.y);
    expectPoint(s2, s1.x, s1.y);
}

TEST_F(HvacRoomTest, OutlineEdgesMarkersBandsAndWhatAnUnnumberedRoomShows) {
    std::unique_ptr<hvacRoom> room(squareRoom(-1));
    room->vertices[0].bPointInfo = true;
    room->setLeaderShown(true);
    GiRecorder recorder;
    recorder.record(room.get());
    // Four edges, twelve band lines on the first; no frame, label or leader.
    ASSERT_EQ(recorder.primitives().size(), 16u);
    // Markers number the edges from 1, so the closing edge of the square carries 4.
    EXPECT_EQ(recorder.primitives()[0].marker, 1);
    int bandLines = 0;
    for (const GiPrimitive& p : recorder.primitives()) {
        // Band lines share marker 1 with their edge. The edge itself lies at y 0 and is left out
        // by asking for at least 0.99 of distance from it, on either side; the lines counted must
        // also end at x 10.
        if (p.marker == 1 && std::fabs(p.points[0].y) >= 0.99 &&
            std::fabs(p.points[1].x - 10.0) < 1e-6) {
            ++bandLines;
        }
    }
    EXPECT_EQ(bandLines, 12);
    EXPECT_EQ(recorder.primitives().back().marker, 4);

    // Two corners give a single line; closing the outline would draw the same line twice.
    hvacRoom two;
    two.setRoomIndex(-1);
    setCorners(two, {{0, 0}, {5, 0}});
    recorder.clear();
    recorder.record(&two);
    EXPECT_EQ(recorder.primitives().size(), 1u);

    // With a number the same room also draws its label, which it left out before.
    room->setRoomIndex(3);
    room->setLabelText(L"X");
    recorder.clear();
    recorder.record(room.get());
    bool hasText = false;
    for (const GiPrimitive& p : recorder.primitives()) {
        hasText = hasText || p.kind == GiPrimitive::Kind::kText;
    }
    EXPECT_TRUE(hasText);
}

TEST_F(HvacRoomTest, GripsAndMovingThem) {
    std::unique_ptr<hvacRoom> room(squareRoom());
    AcGePoint3dArray grips;
    AcDbIntArray modes, ids;
    room->getGripPoints(grips, modes, ids);
    // One label grip, four corners and four edge midpoints. Index 0 is the label, 1 the first
    // corner, and 5 the middle of the edge from the last corner back to the first.
    EXPECT_EQ(grips.length(), 9);
    expectPoint(grips[1], 0, 0);
    expectPoint(grips[5], 0, 5); // the closing edge's midpoint
    room->setLeaderShown(true);
    // Emptied first, so that the next count covers one call only; the leader is expected to add
    // two grips.
    grips.setLogicalLength(0);
    room->getGripPoints(grips, modes, ids);
    EXPECT_EQ(grips.length(), 11);

    room->setLeaderShown(false);
    AcDbIntArray closing;
    closing.append(5);
    // The same index means different things to the two calls. As a stretch point 5 must leave the
    // first corner alone; as a grip it carries both ends of the closing edge, from 0,0 to 0,1 and
    // from 0,10 to 0,11.
    room->moveStretchPointsAt(closing, AcGeVector3d(0, 1, 0));
    expectPoint(room->vertices[0].pt, 0, 0);
    room->moveGripPointsAt(closing, AcGeVector3d(0, 1, 0));
    expectPoint(room->vertices[0].pt, 0, 1);
    expectPoint(room->vertices[3].pt, 0, 11);
    // Indexes the room never handed out move nothing.
    AcDbIntArray bogus;
    bogus.append(-3);
    bogus.append(99);
    room->moveGripPointsAt(bogus, AcGeVector3d(5, 5, 0));
    expectPoint(room->vertices[1].pt, 10, 0);
}

TEST_F(HvacRoomTest, LeaderPlacementFollowsTheLabel) {
    std::unique_ptr<hvacRoom> room(squareRoom());
    room->setLabelText(L"A");
    const double w = room->labelWidth();
    const double h = room->labelText().actualHeight();
    // The location is the label's top left, so taking off half the width and adding half the
    // height puts its centre at 5, 1.5. The bottom edge is then the nearest one.
    room->setLabelLocation(AcGePoint2d(5 - w / 2, 1.5 + h / 2));
    room->placeLeader();
    AcGePoint3d start, middle, end;
    room->getLeaderPoints(start, middle, end);
    // The end is expected a quarter of the way along the bottom edge, not straight below the
    // label.
    expectPoint(end, 2.5, 0);
    // Moving the label grip moves start and middle, the end stays on the outline.
    AcDbIntArray label;
    label.append(0);
    room->moveGripPointsAt(label, AcGeVector3d(1, 1, 0));
    AcGePoint3d start2, middle2, end2;
    room->getLeaderPoints(start2, middle2, end2);
    expectPoint(end2, 2.5, 0);
    expectPoint(start2, start.x + 1, start.y + 1);
}

TEST_F(HvacRoomTest, TransformKeepsTheLabelHorizontalAndItsSize) {
    std::unique_ptr<hvacRoom> room(squareRoom());
    room->setLabelText(L"Room");
    room->setTextHeight(1.0);
    // A quarter turn: the corner at 10,0 goes to 0,10, and the doubling below takes it to 0,20.
    room->applyTransform(AcGeMatrix3d::rotation(std::acos(-1.0) / 2, AcGeVector3d::kZAxis));
    expectPoint(room->vertices[1].pt, 0, 10);
    room->applyTransform(AcGeMatrix3d::scaling(2.0));
    expectPoint(room->vertices[1].pt, 0, 20);
    GiRecorder recorder;
    recorder.record(room.get());
    for (const GiPrimitive& p : recorder.primitives()) {
        if (p.kind == GiPrimitive::Kind::kText) {
            // After the turn and the doubling the text must still run along x and keep its height
            // of 1.0; only its position follows the transform.
            EXPECT_NEAR(p.direction.y, 0.0, 1e-12);
            EXPECT_NEAR(p.height, 1.0, 1e-12);
        }
    }
}

struct ContainsCase {
    std::vector<AcGePoint2d> corners;
    AcGePoint2d point;
    bool inside;
};

TEST_F(HvacRoomTest, ContainsPointIncludingLinesThroughCorners) {
    const std::vector<AcGePoint2d> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<AcGePoint2d> triangle = {{0, 0}, {10, 0}, {5, 10}};
    // A corner on the vertical line through the point that the outline only touches.
    const std::vector<AcGePoint2d> notch = {{0, 0},   {10, 0},  {10, 5}, {5, 10},
                                            {10, 15}, {10, 20}, {0, 20}};
    // Take a line upward from the point and count crossings. From 5,2 in the notch it touches the
    // corner 5,10 and then crosses the top edge; counting the touch once would give 2 and call the
    // point outside. From 5,-1 the triangle's tip must count once, giving 2 with the base. The
    // last two cases show that an outline with no corners or just one contains nothing, not even
    // its own corner.
    const ContainsCase cases[] = {
        {square, {5, 5}, true},      {square, {-1, 5}, false}, {triangle, {5, 2}, true},
        {triangle, {5, -1}, false},  {notch, {5, 2}, true},    {notch, {7, 10}, false},
        {square, {0.0005, 5}, true}, {{}, {0, 0}, false},      {{{0, 0}}, {0, 0}, false},
    };
    for (const ContainsCase& c : cases) {
        hvacRoom room;
        for (const AcGePoint2d& corner : c.corners) {
            room.vertices.Add(roomVertex(corner));
        }
        EXPECT_EQ(room.containsPoint(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
}

TEST_F(HvacRoomTest, AreaAndARoomWithoutCorners) {
    std::unique_ptr<hvacRoom> room(squareRoom());
    double area = 0.0;
    ASSERT_EQ(room->getArea(area), Acad::eOk);
    EXPECT_DOUBLE_EQ(area, 100.0);
    hvacRoom empty;
    empty.setRoomIndex(2);
    // There is no outline to point at, yet the leader must still be switched on and the call must
    // not fail.
    empty.placeLeader();
    EXPECT_TRUE(empty.isLeaderShown());
    AcGePoint3dArray grips;
    AcDbIntArray modes, ids;
    empty.getGripPoints(grips, modes, ids);
    // The label grip and the two leader grips remain when there are no corners or edges.
    EXPECT_EQ(grips.length(), 3);
    AcDbIntArray all;
    // Indexes 0 to 5 go past the three grips handed out, so both valid and unknown ones are tried.
    // The move must answer eOk and must not create corners.
    for (int i = 0; i < 6; ++i) {
        all.append(i);
    }
    EXPECT_EQ(empty.moveGripPointsAt(all, AcGeVector3d(1, 0, 0)), Acad::eOk);
    EXPECT_EQ(empty.vertices.GetSize(), 0);
}

} // namespace
