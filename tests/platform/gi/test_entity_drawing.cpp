/*
 * Draws entities through giRecord and checks the primitives that come back, including their kind,
 * order and coordinates. The block reference test builds its blocks in a database with newBlock
 * and appendTo, which close what they open and hand back ids. The other tests draw entities from
 * the stack that belong to no database.
 */
#include "db/dbents.h"
#include "db/dbsymtb.h"
#include "gi/girecorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool near(const AcGePoint3d& a, const AcGePoint3d& b) {
    return a.distanceTo(b) <= 1e-9;
}

// The entity must come from new, because the database takes it over once it is appended. It is
// closed here, so the caller goes on with the returned id and not with the pointer.
AcDbObjectId appendTo(AcDbObjectId blockId, AcDbEntity* entity) {
    AcDbBlockTableRecord* record = nullptr;
    EXPECT_EQ(acdbOpenObject(record, blockId, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    record->appendAcDbEntity(id, entity);
    entity->close();
    record->close();
    return id;
}

// The record is named before it is added, since the table looks its records up by name.
AcDbObjectId newBlock(AcDbDatabase& db, const ACHAR* name) {
    AcDbBlockTable* table = nullptr;
    EXPECT_EQ(db.getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    auto* record = new AcDbBlockTableRecord;
    record->setName(name);
    AcDbObjectId id;
    table->add(id, record);
    record->close();
    table->close();
    return id;
}

TEST(EntityDrawing, BlockReferenceDrawsNestedBlocksAndAttributesInWorldCoordinates) {
    AcDbDatabase db;
    AcDbObjectId inner = newBlock(db, L"INNER");
    AcDbObjectId outer = newBlock(db, L"OUTER");
    appendTo(inner, new AcDbLine({0, 0, 0}, {1, 0, 0}));
    auto* nested = new AcDbBlockReference({2, 0, 0}, inner);
    nested->setRotation(M_PI / 2);
    appendTo(outer, nested);
    auto* definition = new AcDbAttributeDefinition({0, 0, 0}, L"X", L"TAG", L"Tag?");
    definition->setHeight(1);
    appendTo(outer, definition); // not drawn in a reference

    auto* reference = new AcDbBlockReference({10, 10, 0}, outer);
    reference->setScaleFactors(AcGeScale3d(3));
    auto* attribute = new AcDbAttribute({0, -5, 0}, L"VALUE", L"TAG");
    attribute->setHeight(1);
    reference->appendAttribute(attribute);
    AcDbObjectId id = appendTo(db.modelSpaceId(), reference);

    // appendTo closed the reference, so it is opened again by id. Being declared after db, this
    // pointer closes the object before the database is destroyed.
    AcDbObjectPointer<AcDbBlockReference> open(id, AcDb::kForRead);
    std::vector<GiPrimitive> drawn = giRecord(open.object());
    // One line and one attribute. A drawn attribute definition would make it three.
    ASSERT_EQ(drawn.size(), 2u);
    ASSERT_EQ(drawn[0].kind, GiPrimitive::Kind::kPolyline);
    // The line (0,0)-(1,0), turned a quarter at (2,0), scaled by 3 at (10,10).
    EXPECT_TRUE(near(drawn[0].points[0], {16, 10, 0}));
    // Innermost transform first: (1, 0) turns to (0, 1), moves to (2, 1), scales to (6, 3) and
    // moves to (16, 13).
    EXPECT_TRUE(near(drawn[0].points[1], {16, 13, 0}));
    // Nested graphics carry the id of the outermost reference, not that of the line or the inner
    // reference.
    EXPECT_EQ(drawn[0].entityId, id);
    ASSERT_EQ(drawn[1].kind, GiPrimitive::Kind::kText);
    EXPECT_EQ(drawn[1].text, L"VALUE");

    // The default extents from the graphics agree with the exact ones.
    AcDbExtents exact;
    ASSERT_EQ(open->getGeomExtents(exact), Acad::eOk);
    EXPECT_NEAR(exact.maxPoint().y, 13, 1e-9);
}

TEST(EntityDrawing, MTextDrawsOneTextPerLineDownFromItsTop) {
    AcDbMText label;
    label.setTextHeight(2);
    // \P is the MText code for a new paragraph, so this makes the two lines "A" and "BB".
    label.setContents(L"A\\PBB");
    label.setLocation({0, 10, 0});
    std::vector<GiPrimitive> drawn = giRecord(&label);
    ASSERT_EQ(drawn.size(), 2u);
    // The location is the top of the text, so the first baseline lies one text height lower, at 10
    // - 2 = 8. The next is 5/3 of the height further down, 2 * 5/3 = 10/3.
    EXPECT_TRUE(near(drawn[0].position, {0, 8, 0}));
    EXPECT_TRUE(near(drawn[1].position, {0, 8 - 10.0 / 3.0, 0}));
    AcDbExtents fromGraphics;
    for (const GiPrimitive& p : drawn) {
        fromGraphics.addExt(giExtents(p));
    }
    AcDbExtents exact;
    label.getGeomExtents(exact);
    EXPECT_TRUE(near(fromGraphics.minPoint(), exact.minPoint()));
    EXPECT_TRUE(near(fromGraphics.maxPoint(), exact.maxPoint()));
}

TEST(EntityDrawing, PolylineDrawsItsBulgeAsAnArc) {
    AcDbPolyline p;
    // A bulge is the tangent of a quarter of the arc's angle. A value of 1 means 180 degrees, so
    // the chord of length 2 is a diameter and the radius is 1.
    p.addVertexAt(0, {0, 0}, 1);
    p.addVertexAt(1, {2, 0});
    std::vector<GiPrimitive> drawn = giRecord(&p);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].kind, GiPrimitive::Kind::kArc);
    EXPECT_NEAR(drawn[0].radius, 1, 1e-12);
    std::vector<AcGePoint3d> outline = giOutline(drawn[0], 1e-4);
    EXPECT_TRUE(near(outline.front(), {0, 0, 0}));
    EXPECT_NEAR(outline.back().x, 2, 1e-9);
}

TEST(EntityDrawing, LeaderDrawsItsPathAndAFilledArrowAtTheFirstVertex) {
    AcDbLeader leader;
    leader.appendVertex({0, 0, 0});
    leader.appendVertex({10, 0, 0});
    leader.appendVertex({10, 5, 0});
    leader.setDimasz(1.5);
    std::vector<GiPrimitive> drawn = giRecord(&leader);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].points.size(), 3u);
    ASSERT_EQ(drawn[1].kind, GiPrimitive::Kind::kPolygon);
    EXPECT_EQ(drawn[1].fillType, kAcGiFillAlways);
    EXPECT_TRUE(near(drawn[1].points[0], {0, 0, 0}));
    // The arrow's tip is on the first vertex and its base lies one arrow size, 1.5, along the
    // first segment.
    EXPECT_NEAR(drawn[1].points[1].x, 1.5, 1e-12);
}

TEST(EntityDrawing, MirroredTextIsDrawnBackwardsWithItsUp) {
    AcDbText text({1, 0, 0}, L"AB", AcDbObjectId(), 1.0);
    text.transformBy(AcGeMatrix3d::mirroring(AcGePlane({0, 0, 0}, {1, 0, 0})));
    std::vector<GiPrimitive> drawn = giRecord(&text);
    ASSERT_EQ(drawn.size(), 1u);
    // Only the reading direction flips. A half turn would reverse up as well, so this pair is what
    // marks the text as mirrored.
    EXPECT_TRUE(drawn[0].direction.isEqualTo({-1, 0, 0}));
    EXPECT_TRUE(drawn[0].up.isEqualTo({0, 1, 0}));
}

} // namespace
