// Rooms in drawing files: saved and reopened whole, first-version records read, records of a
// newer version kept as proxies and written back byte for byte, and DXF that ezdxf audits and
// that reads back into whole rooms.
#include "db/dbdrawingfile.h"
#include "db/dbfileformat.h"
#include "db/dbleader.h"
#include "db/dbproxy.h"
#include "db/dbsymtb.h"
#include "platform/db/drawingFixture.h"
#include "rooms/hvacRoom.h"
#include "rooms/roomFinder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A room that files itself as a record of another version, as older and newer releases did.
class RecordOfVersion : public hvacRoom {
public:
    explicit RecordOfVersion(Adesk::Int32 version) : m_version(version) {}
    // Only the filing is overridden. The class has no runtime class of its own, so its records are
    // stored under the name hvacRoom and reading them back goes through the real room's reader.
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override {
        // Calls the entity's writer directly, skipping hvacRoom's, because the room's own writer
        // would put its current version and layout into the record.
        AcDbEntity::dwgOutFields(filer);
        filer->writeInt32(m_version);
        // The room index, which the first-version test reads back as 11.
        filer->writeInt32(11);
        // Version 1 gets a complete body in the old layout, field by field in the order the reader
        // takes them. Any other version gets fields that the room's reader does not know.
        if (m_version == 1) {
            filer->writeInt32(3);
            const AcGePoint2d corners[3] = {{0, 0}, {8, 0}, {8, 6}};
            for (const AcGePoint2d& corner : corners) {
                filer->writePoint2d(corner);
                filer->writeBool(false);
            }
            filer->writeBool(false);
            filer->writeBool(false);
            filer->writeDouble(0.5);
            AcDbMText label;
            label.setContents(L"Old room");
            label.dwgOutFields(filer);
            filer->writeBool(true);
            // The old layout embeds a whole AcDbLeader with the arrow end first. The room keeps
            // its leader the other way round, so (8, 3) is read back as the end and (10, 4) as the
            // start.
            AcDbLeader leader;
            leader.appendVertex({8, 3, 0});
            leader.appendVertex({9, 4, 0});
            leader.appendVertex({10, 4, 0});
            leader.dwgOutFields(filer);
            filer->writeBool(false);
            filer->writeBool(false);
        } else {
            filer->writeString(L"a future field");
            filer->writeDouble(42.5);
        }
        return filer->filerStatus();
    }

private:
    Adesk::Int32 m_version;
};

class RoomDrawingFiles : public ::testing::Test {
protected:
    // The room class is registered once for the whole suite, because records in a file can become
    // hvacRoom objects only while the class is known.
    static void SetUpTestSuite() { hvacRoom::rxInit(); }
    static void TearDownTestSuite() { hvacRoom::rxUninit(); }
    void SetUp() override {
        // The process id keeps test runs going on at the same time apart. Tests within one process
        // reuse the name, which works because TearDown removes the folder after each.
        folder = fs::temp_directory_path() / ("qv-room-files-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::wstring path(const std::string& name) const {
        std::wstring wide;
        dbFromUtf8((folder / name).string(), wide);
        return wide;
    }
    static std::string bytesOf(const std::wstring& file) {
        // Binary mode, because the contents are compared byte for byte.
        std::ifstream in(fs::path(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Once appended, the entity belongs to the database, so callers pass a fresh object and never
    // delete it. Both objects are closed so that they can be opened again later. A failed ASSERT
    // here leaves only this helper, not the test that called it.
    static void append(AcDbDatabase& db, AcDbEntity* entity) {
        AcDbBlockTableRecord* model = nullptr;
        ASSERT_EQ(acdbOpenObject(model, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        ASSERT_EQ(model->appendAcDbEntity(entity), Acad::eOk);
        entity->close();
        model->close();
    }
    // Two numbered rooms (one with a shown leader and a flagged edge) and one without a number.
    static void buildRooms(AcDbDatabase& db) {
        for (int i = 0; i < 3; ++i) {
            auto* room = new hvacRoom;
            // The third room gets index -1, which marks it as unnumbered.
            room->setRoomIndex(i == 2 ? -1 : i + 1);
            for (AcGePoint2d corner :
                 {AcGePoint2d(0, 0), AcGePoint2d(10, 0), AcGePoint2d(10, 10), AcGePoint2d(0, 10)}) {
                // Each square is 10 wide and starts 20 further right, so the rooms cover x from 0
                // to 10, 20 to 30 and 40 to 50 without touching.
                room->vertices.Add(roomVertex(corner + AcGeVector2d(20.0 * i, 0)));
            }
            room->setTextHeight(0.5);
            room->setLabelText(i == 0 ? L"Office" : L"Store");
            room->setLabelLocation(AcGePoint2d(20.0 * i + 2, 8));
            room->setLabelLayer(db.layerZero());
            if (i == 0) {
                room->vertices[1].bPointInfo = true;
                room->setLeaderShown(true);
            }
            append(db, room);
        }
    }
    static std::vector<AcDbObjectId> modelIds(AcDbDatabase& db) {
        AcDbBlockTableRecord* model = nullptr;
        EXPECT_EQ(acdbOpenObject(model, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
        std::vector<AcDbObjectId> ids = model->entityIds();
        model->close();
        return ids;
    }
    // Expects exactly the two numbered rooms of buildRooms, in model-space order. A caller whose
    // database still holds the unnumbered one must erase it first.
    static void expectWholeRooms(AcDbDatabase& db) {
        std::vector<AcDbObjectId> ids = modelIds(db);
        std::vector<const hvacRoom*> rooms;
        for (AcDbObjectId id : ids) {
            hvacRoom* room = nullptr;
            // Passes over erased entries, which may still be in the id list, and entities that do
            // not open as a room.
            if (!id.isErased() && acdbOpenObject(room, id, AcDb::kForRead) == Acad::eOk) {
                rooms.push_back(room);
            }
        }
        ASSERT_EQ(rooms.size(), 2u);
        const hvacRoom& office = *rooms[0];
        EXPECT_EQ(office.roomIndex(), 1);
        ASSERT_EQ(office.vertices.GetSize(), 4);
        EXPECT_TRUE(office.vertices[1].bPointInfo);
        EXPECT_EQ(office.labelText().text(), L"Office");
        EXPECT_TRUE(office.isLeaderShown());
        EXPECT_EQ(office.labelLayer(), db.layerZero());
        AcGePoint3d start, middle, end;
        office.getLeaderPoints(start, middle, end);
        // The leader's end was never set by buildRooms. The room places it on its own outline:
        // (7.5, 10) lies on the top edge, a quarter of the way from (10, 10) to (0, 10).
        EXPECT_NEAR(end.x, 7.5, 1e-9);
        EXPECT_NEAR(end.y, 10.0, 1e-9);
        EXPECT_EQ(rooms[1]->roomIndex(), 2);
        EXPECT_FALSE(rooms[1]->isLeaderShown());
        for (const hvacRoom* room : rooms) {
            const_cast<hvacRoom*>(room)->close();
        }
    }

    fs::path folder;
};

TEST_F(RoomDrawingFiles, RoomsAreSavedAndReopenedWholeAndUnnumberedOnesAreDropped) {
    AcDbDatabase db;
    buildRooms(db);
    std::wstring file = path("rooms.dwg");
    ASSERT_EQ(db.saveAs(file.c_str()), Acad::eOk) << dbToUtf8(acdbDrawingFileMessage());
    // Built without the default contents, as readDwgFile expects a database that is still empty.
    AcDbDatabase reopened(false);
    ASSERT_EQ(reopened.readDwgFile(file.c_str()), Acad::eOk) << dbToUtf8(acdbDrawingFileMessage());
    expectWholeRooms(reopened);
}

TEST_F(RoomDrawingFiles, AFirstVersionRecordIsRead) {
    std::wstring file = path("old.dwg");
    {
        // The writing database is gone before the file is read, so what the test sees can come
        // only from the file.
        AcDbDatabase db;
        append(db, new RecordOfVersion(1));
        ASSERT_EQ(db.saveAs(file.c_str()), Acad::eOk);
    }
    AcDbDatabase reopened(false);
    ASSERT_EQ(reopened.readDwgFile(file.c_str()), Acad::eOk) << dbToUtf8(acdbDrawingFileMessage());
    std::vector<AcDbObjectId> ids = modelIds(reopened);
    ASSERT_EQ(ids.size(), 1u);
    hvacRoom* room = nullptr;
    ASSERT_EQ(acdbOpenObject(room, ids[0], AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(room->roomIndex(), 11);
    EXPECT_EQ(room->vertices.GetSize(), 3);
    EXPECT_EQ(room->labelText().text(), L"Old room");
    AcGePoint3d start, middle, end;
    room->getLeaderPoints(start, middle, end);
    // The record's vertices ran (8, 3), (9, 4), (10, 4), so start and end show that the reader
    // reversed them.
    EXPECT_EQ(start, AcGePoint3d(10, 4, 0));
    EXPECT_EQ(end, AcGePoint3d(8, 3, 0));
    room->close();
}

TEST_F(RoomDrawingFiles, ANewerRecordIsKeptAsAProxyAndWrittenBackUnchanged) {
    std::wstring first = path("future.dwg");
    std::wstring second = path("future-again.dwg");
    {
        AcDbDatabase db;
        append(db, new RecordOfVersion(3));
        ASSERT_EQ(db.saveAs(first.c_str()), Acad::eOk);
    }
    {
        AcDbDatabase db(false);
        ASSERT_EQ(db.readDwgFile(first.c_str()), Acad::eOk) << dbToUtf8(acdbDrawingFileMessage());
        std::vector<AcDbObjectId> ids = modelIds(db);
        ASSERT_EQ(ids.size(), 1u);
        AcDbEntity* entity = nullptr;
        // Opened as a plain entity, since a proxy is not an hvacRoom and opening it as one would
        // fail. The cast below then tells whether it really is a proxy.
        ASSERT_EQ(acdbOpenObject(entity, ids[0], AcDb::kForRead), Acad::eOk);
        auto* proxy = AcDbProxyEntity::cast(entity);
        ASSERT_NE(proxy, nullptr);
        EXPECT_STREQ(proxy->originalClassName(), L"hvacRoom");
        entity->close();
        // Saved without any change, so a difference between the files can come only from reading
        // and writing.
        ASSERT_EQ(db.saveAs(second.c_str()), Acad::eOk);
    }
    // Compares the whole files, not just the room's record, so saving must also be repeatable: a
    // time stamp or a fresh handle would break this.
    EXPECT_EQ(bytesOf(first), bytesOf(second));
}

TEST_F(RoomDrawingFiles, DxfPassesEzdxfAndReadsBackWhole) {
    AcDbDatabase db;
    buildRooms(db);
    std::wstring file = path("rooms.dxf");
    ASSERT_EQ(db.dxfOut(file.c_str()), Acad::eOk);
    // The script reads the file independently of this library and prints one fact per line, which
    // the checks below look up.
    auto facts = drawingtest::runScript("dxfcheck.py", dbToUtf8(file));
    std::string all = drawingtest::joinedLines(facts);
    EXPECT_TRUE(drawingtest::hasLine(facts, "audit errors 0")) << all;
    EXPECT_TRUE(drawingtest::hasLine(facts, "count QV_HVACROOM 3")) << all;
    EXPECT_NE(all.find("class QV_HVACROOM hvacRoom | \"HVAC Room|"), std::string::npos) << all;

    AcDbDatabase read(false);
    ASSERT_EQ(read.readDxfFile(file.c_str()), Acad::eOk) << dbToUtf8(acdbDrawingFileMessage());
    // The unnumbered room is in the DXF form too; only a drawing file drops it.
    std::vector<AcDbObjectId> ids = modelIds(read);
    ASSERT_EQ(ids.size(), 3u);
    hvacRoom* last = nullptr;
    // Opened for writing because it is erased, which leaves the two rooms that expectWholeRooms
    // asks for.
    ASSERT_EQ(acdbOpenObject(last, ids[2], AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(last->roomIndex(), -1);
    last->erase();
    last->close();
    expectWholeRooms(read);
}

} // namespace

namespace {

// The room around a point is found through the spatial index: the first in model-space order
// among nested rooms, also a large room added after the drawing was first searched.
TEST_F(RoomDrawingFiles, FindingTheRoomAroundAPoint) {
    AcDbDatabase db;
    // The square's lower left corner is (x0, x0), so squares lie along the diagonal: the second
    // one covers (20, 20) to (30, 30).
    auto addSquare = [&](Adesk::Int32 index, double x0, double side) {
        auto* room = new hvacRoom;
        room->setRoomIndex(index);
        for (AcGePoint2d corner : {AcGePoint2d(x0, x0), AcGePoint2d(x0 + side, x0),
                                   AcGePoint2d(x0 + side, x0 + side), AcGePoint2d(x0, x0 + side)}) {
            room->vertices.Add(roomVertex(corner));
        }
        append(db, room);
    };
    addSquare(1, 0, 10);
    addSquare(2, 20, 10);
    Adesk::Int32 found = 0;
    // An index of 0 searches among all rooms; any other value used here accepts only a room with
    // that number.
    EXPECT_TRUE(findRoomContaining(&db, {5, 5}, 0, found));
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(findRoomContaining(&db, {15, 15}, 0, found));
    EXPECT_FALSE(findRoomContaining(&db, {-500, 3}, 0, found));
    // Room 2 does contain this point, but the search is limited to room 1.
    EXPECT_FALSE(findRoomContaining(&db, {25, 25}, 1, found));
    // A large room around both, later in model space: found only where no earlier room is.
    addSquare(3, -100, 300);
    // Room 3 covers -100 to 200 both ways and was added after the searches above, so the index
    // must have noticed it. This same point was in no room before.
    EXPECT_TRUE(findRoomContaining(&db, {15, 15}, 0, found));
    EXPECT_EQ(found, 3);
    // Rooms 2 and 3 both contain this point, and the earlier one in model space answers.
    EXPECT_TRUE(findRoomContaining(&db, {25, 25}, 0, found));
    EXPECT_EQ(found, 2);
    // With the number given, the earlier room 2 is passed over instead of ending the search.
    EXPECT_TRUE(findRoomContaining(&db, {25, 25}, 3, found));
    EXPECT_EQ(found, 3);
    // The finder keeps room bounds between calls, so they are dropped while this database still
    // exists and cannot be taken for those of a later one.
    forgetRoomBounds();
}

} // namespace
