// A drawing of the platform's entity kinds through both file formats: saved and reopened,
// written as DXF and checked by ezdxf, and a DXF written by ezdxf read here.
#include "db/db2dpoly.h"
#include "db/dbents.h"
#include "db/dbface.h"
#include "db/dbleader.h"
#include "db/dbspline.h"
#include "platform/db/drawingFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

namespace {

using namespace drawingtest;

// Model space by class name, and the attributes of its block references as TAG=text.
struct Contents {
    // Counts go by exact runtime class name. The tests compare the whole map, so an entity too
    // many or of an unexpected class fails as surely as a missing one.
    std::map<std::wstring, int> kinds;
    std::vector<std::wstring> attributes;
    std::wstring polylineXData;
    // Stays -1 when model space has no 2D polyline, which keeps that case apart from a polyline
    // with 0 vertices.
    int vertices = -1; // of the 2D polyline
    double splineLength = 0.0;
};

// Walks model space once, opening and closing each entity for read. An entity that will not open
// is skipped without a failure here; it shows up as a lower count when the caller compares kinds.
Contents contentsOf(AcDbDatabase& db) {
    Contents c;
    AcDbBlockTableRecord* model = nullptr;
    EXPECT_EQ(acdbOpenObject(model, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    for (AcDbObjectId id : model->entityIds()) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) {
            continue;
        }
        ++c.kinds[entity->isA()->name()];
        if (auto* reference = AcDbBlockReference::cast(entity)) {
            reference->forEachAttribute([&](const AcDbEntity* e) {
                auto* attribute = AcDbAttribute::cast(e);
                c.attributes.push_back(std::wstring(attribute->tagConst()) + L"=" +
                                       attribute->textStringConst());
            });
        }
        if (auto* old = AcDb2dPolyline::cast(entity)) {
            AcDbObjectIterator* vertices = old->vertexIterator();
            c.vertices = 0;
            for (vertices->start(); !vertices->done(); vertices->step()) {
                ++c.vertices;
            }
            // The iterator belongs to the caller, so it is deleted here while the polyline is
            // still open.
            delete vertices;
        }
        if (auto* spline = AcDbSpline::cast(entity)) {
            double end = 0.0;
            // The length is the distance along the curve at its end parameter.
            spline->getEndParam(end);
            spline->getDistAtParam(end, c.splineLength);
        }
        if (AcDbPolyline::cast(entity) != nullptr) {
            // The head of the chain is kept in its own pointer because the whole list is released
            // from it below. The string member is read only for restype 1000, since other items
            // keep a different member of the union: the real 1040 item is passed over, giving
            // "ROOM OUTLINE;YES;".
            resbuf* xdata = entity->xData(L"VELLORAN");
            for (const resbuf* item = xdata; item != nullptr; item = item->rbnext) {
                if (item->restype == 1000) {
                    c.polylineXData += std::wstring(item->resval.rstring) + L";";
                }
            }
            dbReleaseResbufs(xdata);
        }
        entity->close();
    }
    model->close();
    return c;
}

// Fills a database with one block definition and eleven model space entities. The ASSERT lines
// return from this function only, so a failure here is recorded but the calling test runs on.
void buildEntities(AcDbDatabase& db) {
    // The application name is registered before setVelloranData files extended data under it.
    addRegApp(db, L"VELLORAN");
    addLayer(db, L"DUCTS", 4);
    // The block holds a circle and an attribute definition, the two entities behind the "block TAG
    // 2" fact below. They live in the block record, so contentsOf does not count them.
    AcDbObjectId tag = addBlock(db, L"TAG", AcGePoint3d());
    appendTo(tag, new AcDbCircle(AcGePoint3d(), AcGeVector3d(0, 0, 1), 1.0));
    appendTo(tag, new AcDbAttributeDefinition(AcGePoint3d(0, -2, 0), L"", L"NUM", L"Number"));

    AcDbObjectId model = db.modelSpaceId();
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    // The defaults come first because they also set the layer to the database's current one;
    // called after setLayer they would undo DUCTS.
    line->setDatabaseDefaults(&db);
    line->setLayer(L"DUCTS");
    appendTo(model, line);
    appendTo(model, new AcDbLine(AcGePoint3d(10, 0, 0), AcGePoint3d(10, 5, 2)));
    appendTo(model, new AcDbArc(AcGePoint3d(5, 5, 0), 2.0, 0.0, 1.5));
    auto* pline = new AcDbPolyline;
    pline->addVertexAt(0, AcGePoint2d(0, 0));
    // The bulge belongs to the segment that starts at this vertex, from (4,0) to (4,3). It is the
    // tangent of a quarter of the arc's angle, so 0.5 gives about 106 degrees and a rise of 0.5 *
    // 3 / 2 = 0.75.
    pline->addVertexAt(1, AcGePoint2d(4, 0), 0.5);
    pline->addVertexAt(2, AcGePoint2d(4, 3));
    pline->setDatabaseDefaults(&db);
    setVelloranData(pline, L"ROOM OUTLINE", 2.5);
    appendTo(model, pline);
    appendTo(model, new AcDbText(AcGePoint3d(5, 5, 0), L"Room 1 \u00b0C"));
    auto* mtext = new AcDbMText;
    // After C++ unescaping the contents are Two\Plines, where \P is the MText paragraph break: two
    // lines, "Two" and "lines".
    mtext->setContents(L"Two\\Plines");
    appendTo(model, mtext);
    // The straight steps between these points measure 5, about 4.47 and 5. A curve through all
    // four is therefore at least 14.47 long, well over the 10.0 the test asks for.
    AcGePoint3dArray fit;
    for (const auto& p : {AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0), AcGePoint3d(7, 2, 0),
                          AcGePoint3d(10, 6, 0)}) {
        fit.append(p);
    }
    appendTo(model, new AcDbSpline(fit));
    AcGePoint3dArray corners;
    for (const auto& p : {AcGePoint3d(30, 0, 0), AcGePoint3d(40, 0, 0), AcGePoint3d(40, 8, 0)}) {
        corners.append(p);
    }
    // The last argument closes the polyline. Closing is a property and not a fourth vertex, so the
    // count stays 3.
    appendTo(model, new AcDb2dPolyline(AcDb::k2dSimplePoly, corners, 0.0, true));
    auto* leader = new AcDbLeader;
    leader->appendVertex(AcGePoint3d(50, 0, 0));
    leader->appendVertex(AcGePoint3d(55, 5, 0));
    appendTo(model, leader);
    appendTo(model,
             new AcDbFace(AcGePoint3d(60, 0, 0), AcGePoint3d(61, 0, 0), AcGePoint3d(61, 1, 1)));
    auto* reference = new AcDbBlockReference(AcGePoint3d(20, 20, 0), tag);
    reference->setDatabaseDefaults(&db);
    // The reference is appended by hand because it has to stay open while the attribute is
    // attached to it. Attribute and reference are then closed separately.
    AcDbBlockTableRecord* modelSpace = nullptr;
    ASSERT_EQ(acdbOpenObject(modelSpace, model, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(modelSpace->appendAcDbEntity(reference), Acad::eOk);
    modelSpace->close();
    auto* attribute = new AcDbAttribute(AcGePoint3d(20, 18, 0), L"101", L"NUM");
    ASSERT_EQ(reference->appendAttribute(attribute), Acad::eOk);
    attribute->close();
    reference->close();
}

// Eleven entities in ten classes. The attribute and the 2D polyline's vertices are missing from
// the list because they belong to their parent entity, not directly to model space.
const std::map<std::wstring, int> kExpectedKinds = {
    {L"AcDbLine", 2},   {L"AcDbArc", 1},        {L"AcDbPolyline", 1},
    {L"AcDbText", 1},   {L"AcDbMText", 1},      {L"AcDbBlockReference", 1},
    {L"AcDbSpline", 1}, {L"AcDb2dPolyline", 1}, {L"AcDbLeader", 1},
    {L"AcDbFace", 1}};

// The steps form a chain: the built drawing is saved, the DXF is written from the reopened copy,
// and that DXF is then read back. A loss in the first step would therefore also show in the later
// ones.
TEST(DrawingEntities, SavedReopenedWrittenAsDxfAndAuditedByEzdxf) {
    ScratchFolder folder;
    std::wstring dwg = qvWide((folder / "entities.dwg").string());
    std::string dxf = (folder / "entities.dxf").string();
    AcDbDatabase db;
    buildEntities(db);
    Contents original = contentsOf(db);
    EXPECT_EQ(original.kinds, kExpectedKinds);
    EXPECT_EQ(original.attributes, std::vector<std::wstring>{L"NUM=101"});

    ASSERT_EQ(db.saveAs(dwg.c_str()), Acad::eOk) << qvNarrow(acdbDrawingFileMessage());
    // Passing false leaves out the default contents, so that the file supplies all of them.
    AcDbDatabase reopened(false);
    ASSERT_EQ(reopened.readDwgFile(dwg.c_str()), Acad::eOk) << qvNarrow(acdbDrawingFileMessage());
    Contents back = contentsOf(reopened);
    // Fixed values are checked as well as equality, since two databases that both lost the
    // polyline would agree on -1.
    EXPECT_EQ(original.vertices, 3);
    EXPECT_GT(original.splineLength, 10.0);
    EXPECT_EQ(back.vertices, 3);
    EXPECT_NEAR(back.splineLength, original.splineLength, 1e-9);
    EXPECT_EQ(back.kinds, original.kinds);
    EXPECT_EQ(back.attributes, original.attributes);
    EXPECT_EQ(back.polylineXData, L"ROOM OUTLINE;YES;");

    ASSERT_EQ(reopened.dxfOut(qvWide(dxf).c_str()), Acad::eOk);
    auto facts = runScript("dxfcheck.py", dxf);
    std::string all = joinedLines(facts);
    EXPECT_TRUE(hasLine(facts, "audit errors 0")) << all;
    // DXF has its own names for the kinds: LWPOLYLINE is AcDbPolyline, POLYLINE is AcDb2dPolyline
    // and INSERT is the block reference. The lineweight -3 is the default one, as DUCTS was never
    // given another.
    for (const char* fact :
         {"count LINE 2", "count ARC 1", "count LWPOLYLINE 1", "count TEXT 1", "count MTEXT 1",
          "count INSERT 1", "count SPLINE 1", "count POLYLINE 1", "count LEADER 1",
          "count 3DFACE 1", "block TAG 2", "block-entity TAG CIRCLE", "block-entity TAG ATTDEF",
          "insert TAG NUM=101", "xdata LWPOLYLINE VELLORAN 1000:ROOM OUTLINE 1000:YES 1040:2.5",
          "layer DUCTS color 4 plot 1 lw -3 frozen 0 locked 0 on 1"}) {
        EXPECT_TRUE(hasLine(facts, fact)) << fact << "\n" << all;
    }

    AcDbDatabase fromDxf(false);
    ASSERT_EQ(fromDxf.readDxfFile(qvWide(dxf).c_str()), Acad::eOk)
        << qvNarrow(acdbDrawingFileMessage());
    Contents read = contentsOf(fromDxf);
    EXPECT_EQ(read.vertices, 3);
    // The tolerance is wider than the 1e-9 used for the drawing file, which leaves room for
    // numbers written as decimal text.
    EXPECT_NEAR(read.splineLength, original.splineLength, 1e-6);
    EXPECT_EQ(read.kinds, original.kinds);
    EXPECT_EQ(read.attributes, original.attributes);
    EXPECT_EQ(read.polylineXData, L"ROOM OUTLINE;YES;");
}

TEST(DrawingEntities, ADxfFileWrittenByEzdxfOpensHere) {
    ScratchFolder folder;
    std::string dxf = (folder / "by-ezdxf.dxf").string();
    auto output = runScript("ezdxfwrite.py", dxf);
    // Checked before reading, so that a script that failed to run is reported with its own output
    // and not as a file that cannot be read.
    ASSERT_TRUE(std::filesystem::exists(dxf)) << joinedLines(output);
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfFile(qvWide(dxf).c_str()), Acad::eOk) << qvNarrow(acdbDrawingFileMessage());
    Contents c = contentsOf(db);
    EXPECT_EQ(c.kinds, (std::map<std::wstring, int>{{L"AcDbLine", 2},
                                                    {L"AcDbPolyline", 1},
                                                    {L"AcDbBlockReference", 1},
                                                    {L"AcDbText", 1},
                                                    {L"AcDb2dPolyline", 1},
                                                    {L"AcDbSpline", 1}}));
    EXPECT_EQ(c.vertices, 3);
    EXPECT_GT(c.splineLength, 10.0);
    EXPECT_EQ(c.attributes, std::vector<std::wstring>{L"NUM=101"});
    EXPECT_EQ(c.polylineXData, L"ROOM OUTLINE;YES;");
    EXPECT_FALSE(layerNamed(db, L"DUCTS").isNull());
    // contentsOf sees only model space, so the block definition is looked up and counted
    // separately.
    AcDbObjectId tag = blockNamed(db, L"TAG");
    ASSERT_FALSE(tag.isNull());
    AcDbBlockTableRecord* block = nullptr;
    ASSERT_EQ(acdbOpenObject(block, tag, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(block->entityIds().size(), 2u);
    block->close();
    // And it saves as a drawing of this host.
    std::wstring dwg = qvWide((folder / "by-ezdxf.dwg").string());
    ASSERT_EQ(db.saveAs(dwg.c_str()), Acad::eOk);
    AcDbDatabase reopened(false);
    ASSERT_EQ(reopened.readDwgFile(dwg.c_str()), Acad::eOk) << qvNarrow(acdbDrawingFileMessage());
    EXPECT_EQ(contentsOf(reopened).attributes, std::vector<std::wstring>{L"NUM=101"});
}

} // namespace
