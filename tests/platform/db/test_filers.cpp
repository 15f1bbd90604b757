/*
 * Checks that values written to an in-memory filer come back through the same object, first as
 * bare values and then as the fields of an entity that files itself. The filer keeps one read
 * position and one status, so a test writes, rewinds and then reads in the order of writing. Reads
 * are checked against the stored type, and a failed read shows in the returned code as well as in
 * the filer's status.
 */
#include "db/dbfiler.h"
#include "db/dbsymtb.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(MemoryDwgFiler, ItemsComeBackInOrderAndTyped) {
    MemoryDwgFiler filer;
    filer.writeItem(Adesk::Int32(6));
    filer.writeItem(AcGePoint3d(1, 2, 3));
    filer.writeItem(true);
    filer.writeItem(L"abc");
    filer.writeItem(2.5);
    filer.rewind();

    Adesk::Int32 version = 0;
    AcGePoint3d point;
    bool flag = false;
    ACHAR* text = nullptr;
    double real = 0.0;
    EXPECT_EQ(filer.readItem(&version), Acad::eOk);
    EXPECT_EQ(filer.readItem(&point), Acad::eOk);
    EXPECT_EQ(filer.readItem(&flag), Acad::eOk);
    EXPECT_EQ(filer.readItem(&text), Acad::eOk);
    EXPECT_EQ(filer.readItem(&real), Acad::eOk);
    EXPECT_EQ(version, 6);
    EXPECT_TRUE(point.isEqualTo({1, 2, 3}));
    EXPECT_TRUE(flag);
    EXPECT_STREQ(text, L"abc");
    // The string is handed over as C heap memory owned by the caller, hence free and not delete.
    std::free(text);
    EXPECT_EQ(real, 2.5);
    EXPECT_EQ(filer.filerStatus(), Acad::eOk);

    // Past the end.
    EXPECT_EQ(filer.readItem(&version), Acad::eEndOfObject);
    EXPECT_EQ(filer.filerStatus(), Acad::eEndOfObject);
}

TEST(MemoryDwgFiler, ReadingAnotherTypeFailsAndSticks) {
    MemoryDwgFiler filer;
    filer.writeInt16(7);
    filer.writeDouble(1.0);
    filer.rewind();
    Adesk::Int32 wide = 99;
    // The stored item is a 16-bit 7; a 32-bit read is refused rather than widened.
    EXPECT_EQ(filer.readInt32(&wide), Acad::eWrongFieldType);
    EXPECT_EQ(wide, 99); // untouched
    Adesk::Int16 narrow = 0;
    // The status stays until reset: a chain of reads stops at the first failure.
    EXPECT_EQ(filer.readInt16(&narrow), Acad::eWrongFieldType);
    // Clearing the status does not move the position. The two refused reads consumed nothing, so
    // the 7 is still next.
    filer.resetFilerStatus();
    EXPECT_EQ(filer.readInt16(&narrow), Acad::eOk);
    EXPECT_EQ(narrow, 7);
    unsigned char bytes[4];
    EXPECT_EQ(filer.readBytes(bytes, 4), Acad::eWrongFieldType);
}

TEST(MemoryDwgFiler, EntityFieldsCopyAcrossWithExtendedData) {
    AcDbDatabase db;
    // Extended data is filed under a registered application name, so this record has to exist
    // before setXData uses the name.
    AcDbRegAppTable* apps = nullptr;
    ASSERT_EQ(db.getRegAppTable(apps, AcDb::kForWrite), Acad::eOk);
    auto* app = new AcDbRegAppTableRecord;
    app->setName(L"VELLORAN");
    apps->add(app);
    app->close();
    apps->close();

    AcDbEntity source;
    source.setDatabaseDefaults(&db);
    source.setColorIndex(3);
    source.setVisibility(AcDb::kInvisible);
    resbuf value;
    value.restype = 1070;
    value.resval.rint = 42;
    resbuf appItem;
    appItem.restype = 1001;
    appItem.resval.rstring = const_cast<ACHAR*>(L"VELLORAN");
    appItem.rbnext = &value;
    ASSERT_EQ(source.setXData(&appItem), Acad::eOk);

    MemoryDwgFiler filer;
    ASSERT_EQ(source.dwgOut(&filer), Acad::eOk);
    filer.rewind();
    AcDbEntity copy;
    ASSERT_EQ(copy.dwgIn(&filer), Acad::eOk);
    // Nothing is left over, so dwgIn took exactly as many items as dwgOut wrote. A field written
    // but not read would show up here.
    EXPECT_TRUE(filer.atEnd());
    EXPECT_EQ(copy.colorIndex(), 3);
    EXPECT_EQ(copy.visibility(), AcDb::kInvisible);
    // The copy was given no database of its own; its layer arrived through the filer as an id that
    // still points into db.
    EXPECT_EQ(copy.layerId(), db.layerZero());
    resbuf* xdata = copy.xData(L"VELLORAN");
    ASSERT_NE(xdata, nullptr);
    ASSERT_NE(xdata->rbnext, nullptr);
    EXPECT_EQ(xdata->rbnext->restype, 1070);
    EXPECT_EQ(xdata->rbnext->resval.rint, 42);
    // The caller owns the chain from xData: the name string goes to free, the nodes to delete, and
    // the second node goes first because it is reached through the head.
    std::free(xdata->resval.rstring);
    delete xdata->rbnext;
    delete xdata;

    // A record cut short fails with the filer's status.
    MemoryDwgFiler shortRecord;
    shortRecord.writeInt32(0); // no extended data, then nothing of the entity
    shortRecord.rewind();
    AcDbEntity partial;
    EXPECT_EQ(partial.dwgIn(&shortRecord), Acad::eEndOfObject);
}

TEST(MemoryDxfFiler, EntityPartAndSubclassMarkers) {
    AcDbDatabase db;
    AcDbEntity source;
    source.setDatabaseDefaults(&db);
    source.setColorIndex(1);
    MemoryDxfFiler filer(&db);
    ASSERT_EQ(source.dxfOut(&filer), Acad::eOk);
    // Stands in for the part a derived class would add. The entity's dxfIn has to stop at this
    // marker and leave it unread for the checks below.
    filer.writeString(AcDb::kDxfSubclass, L"QvDuct");
    filer.writeInt32(90, 17);
    filer.rewind();

    AcDbEntity copy;
    copy.setDatabaseDefaults(&db);
    ASSERT_EQ(copy.dxfIn(&filer), Acad::eOk);
    EXPECT_EQ(copy.colorIndex(), 1);
    // A name that does not match leaves the marker in place; the matching one steps past it, so
    // the next item read is the 90.
    EXPECT_FALSE(filer.atSubclassData(L"Other"));
    EXPECT_TRUE(filer.atSubclassData(L"QvDuct"));
    resbuf item;
    ASSERT_EQ(filer.readItem(&item), Acad::eOk);
    EXPECT_EQ(item.restype, 90);
    EXPECT_EQ(item.resval.rlong, 17);
    // The end of the items ends the object without spoiling the status.
    EXPECT_EQ(filer.readItem(&item), Acad::eEndOfFile);
    EXPECT_EQ(filer.filerStatus(), Acad::eOk);
}

} // namespace
