// Inserting one drawing into another as a block.
#include "platform/db/drawingFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace drawingtest;

TEST(DatabaseInsert, ModelSpaceBecomesABlockWithTheRecordsItUses) {
    AcDbDatabase source;
    buildSample(source);
    // Counted before the insert, to show afterwards that the source gained and lost no objects.
    const int sourceObjects = source.objectCount();
    AcDbDatabase target;
    addLayer(target, L"PIPES", 1); // the target's own layer of that name is kept

    AcDbObjectId blockId;
    ASSERT_EQ(target.insert(blockId, L"PART", &source), Acad::eOk);
    ASSERT_FALSE(blockId.isNull());
    EXPECT_EQ(blockId.database(), &target);
    using Pipe = std::tuple<std::wstring, double, std::wstring>;
    // The comparison is ordered, so the entities must keep their sequence as well as their layer,
    // number and text.
    EXPECT_EQ(pipesOf(blockId), (std::vector<Pipe>{{L"PIPES", 0.25, L"main \u00e9t\u00e9"},
                                                   {L"FROZEN-LOCKED", 0.5, L"riser"}}));
    EXPECT_EQ(source.objectCount(), sourceObjects);

    // The entities point at the target's records, never at the source's.
    AcDbBlockTableRecord* block = nullptr;
    ASSERT_EQ(acdbOpenObject(block, blockId, AcDb::kForRead), Acad::eOk);
    AcDbEntity* pipe = nullptr;
    // Entry 0 is the first tuple above, the one on PIPES, which is the layer the next checks
    // expect.
    ASSERT_EQ(acdbOpenObject(pipe, block->entityIds()[0], AcDb::kForRead), Acad::eOk);
    block->close();
    EXPECT_EQ(pipe->layerId(), layerNamed(target, L"PIPES"));
    EXPECT_EQ(pipe->layerId().database(), &target);
    EXPECT_EQ(pipe->ownerId(), blockId);
    resbuf* xdata = pipe->xData(L"VELLORAN");
    pipe->close();
    EXPECT_NE(xdata, nullptr);
    // The chain belongs to the caller and stays valid after the entity is closed.
    dbReleaseResbufs(xdata);
    AcDbLayerTableRecord* layer = nullptr;
    ASSERT_EQ(acdbOpenObject(layer, layerNamed(target, L"PIPES"), AcDb::kForRead), Acad::eOk);
    // Colour 1 was set by addLayer above, so the layer was matched by name and not overwritten.
    EXPECT_EQ(layer->colorIndex(), 1);
    layer->close();
    // The target had no layer of this name, so the insert had to create it and carry its locked
    // flag over.
    ASSERT_EQ(acdbOpenObject(layer, layerNamed(target, L"FROZEN-LOCKED"), AcDb::kForRead),
              Acad::eOk);
    EXPECT_TRUE(layer->isLocked());
    EXPECT_EQ(layer->linetypeObjectId().database(), nullptr); // the source's was null too
    layer->close();
    // The source's blocks come along.
    AcDbObjectId valve = blockNamed(target, L"VALVE");
    ASSERT_FALSE(valve.isNull());
    EXPECT_EQ(pipesOf(valve), (std::vector<Pipe>{{L"0", 0.125, L"stem"}}));

    // The inserted drawing saves and reads back like any other.
    ScratchFolder folder;
    std::wstring path = qvWide((folder / "with-part.dwg").string());
    ASSERT_EQ(target.saveAs(path.c_str()), Acad::eOk);
    // Passing false leaves out the default contents, since readDwgFile is about to fill the
    // database.
    AcDbDatabase reopened(false);
    ASSERT_EQ(reopened.readDwgFile(path.c_str()), Acad::eOk) << qvNarrow(acdbDrawingFileMessage());
    EXPECT_EQ(pipesOf(blockNamed(reopened, L"PART")).size(), 2u);
}

TEST(DatabaseInsert, RefusesABlockThatExistsAndBadSources) {
    AcDbDatabase source;
    AcDbDatabase target;
    addBlock(target, L"PART", AcGePoint3d());
    AcDbObjectId id;
    EXPECT_EQ(target.insert(id, L"PART", &source), Acad::eDuplicateRecordName);
    // The name is free here and in the next call, so the refusal comes from the source: first
    // null, then the target itself.
    EXPECT_EQ(target.insert(id, L"OTHER", nullptr), Acad::eInvalidInput);
    EXPECT_EQ(target.insert(id, L"OTHER", &target), Acad::eInvalidInput);
    EXPECT_EQ(target.insert(id, L"BAD|NAME", &source), Acad::eInvalidSymbolTableName);
    // The four refused calls left the id null, so a caller can't mistake a failure for a new
    // block.
    EXPECT_TRUE(id.isNull());
}

} // namespace
