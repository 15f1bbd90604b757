// The room class as it stands until rooms are filed by the module: registered, and a room
// read from a drawing asks to stay the record it was (a proxy).
#include "rooms/hvacRoom.h"

#include "db/dbfiler.h"

#include <gtest/gtest.h>

namespace {

TEST(HvacRoom, ARoomReadFromADrawingStaysAProxy) {
    hvacRoom::rxInit();
    hvacRoom room;
    EXPECT_EQ(room.isA(), hvacRoom::desc());
    EXPECT_EQ(hvacRoom::cast(&room), &room);

    MemoryDwgFiler dwg;
    AcDbEntity entity;
    entity.dwgOutFields(&dwg);
    dwg.writeInt32(2);
    dwg.rewind();
    EXPECT_EQ(room.dwgInFields(&dwg), Acad::eMakeMeProxy);

    MemoryDxfFiler dxf;
    entity.dxfOutFields(&dxf);
    dxf.writeString(100, L"hvacRoom");
    dxf.rewind();
    EXPECT_EQ(room.dxfInFields(&dxf), Acad::eMakeMeProxy);

    // A damaged record is reported as it is.
    MemoryDwgFiler empty;
    EXPECT_EQ(room.dwgInFields(&empty), Acad::eEndOfObject);
    hvacRoom::rxUninit();
    EXPECT_EQ(hvacRoom::desc(), nullptr);
}

} // namespace
