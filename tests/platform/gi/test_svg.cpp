#include "db/dbline.h"
#include "db/dbmain.h"
#include "db/dbsymtb.h"
#include "gi/gisvg.h"
#include "support/testEntities.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace {

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// The part of the picture that draws one layer.
std::string layerGroup(const std::string& svg, const std::string& layer) {
    size_t start = svg.find("data-layer=\"" + layer + "\"");
    if (start == std::string::npos) {
        return "";
    }
    return svg.substr(start, svg.find("</g>", start) - start);
}

class Svg : public ::testing::Test {
protected:
    void SetUp() override {
        testents::registerAll();
        acdbHostApplicationServices()->setWorkingDatabase(&db);
    }
    void TearDown() override { acdbHostApplicationServices()->setWorkingDatabase(nullptr); }

    std::string picture() {
        std::ostringstream out;
        giWriteModelSpaceSvg(&db, out);
        return out.str();
    }
    AcDbDatabase db;
};

// A room outline with its name, a supply run on a red layer with a dashed return, and a
// diffuser block placed twice.
TEST_F(Svg, DrawsLayersLinetypesTextAndBlocks) {
    testents::addLayer(&db, L"ROOM", 3);
    AcDbObjectId ductLayer = testents::addLayer(&db, L"DUCT", 1);
    {
        AcDbLinetypeTable* linetypes = nullptr;
        db.getLinetypeTable(linetypes, AcDb::kForWrite);
        auto* dashed = new AcDbLinetypeTableRecord;
        dashed->setName(L"DASHED");
        linetypes->add(dashed);
        dashed->close();
        linetypes->close();
    }
    auto line = [&](AcGePoint3d a, AcGePoint3d b, const ACHAR* layer) {
        auto* l = new AcDbLine(a, b);
        return testents::append(&db, l, layer);
    };
    line({0, 0, 0}, {8000, 0, 0}, L"ROOM");
    line({8000, 0, 0}, {8000, 5000, 0}, L"ROOM");
    line({8000, 5000, 0}, {0, 5000, 0}, L"ROOM");
    line({0, 5000, 0}, {0, 0, 0}, L"ROOM");
    testents::append(&db, new testents::Label({500, 4000, 0}, 300, L"Office <1> & co"), L"ROOM");
    line({1000, 2500, 0}, {7000, 2500, 0}, L"DUCT");
    AcDbObjectId ret = line({1000, 1500, 0}, {7000, 1500, 0}, L"DUCT");
    {
        AcDbObjectPointer<AcDbEntity> entity(ret, AcDb::kForWrite);
        ASSERT_EQ(entity->setLinetype(L"DASHED"), Acad::eOk);
        entity->setColorIndex(5);
    }
    // The diffuser block: a square and a cross, on layer 0 so each reference's layer shows.
    AcDbObjectId blockId;
    {
        AcDbBlockTable* blocks = nullptr;
        db.getBlockTable(blocks, AcDb::kForWrite);
        auto* block = new AcDbBlockTableRecord;
        block->setName(L"DIFFUSER");
        blocks->add(blockId, block);
        blocks->close();
        AcGePoint3d corners[] = {{-150, -150, 0}, {150, -150, 0}, {150, 150, 0}, {-150, 150, 0}};
        for (int i = 0; i < 4; ++i) {
            AcDbLine* side = new AcDbLine(corners[i], corners[(i + 1) % 4]);
            side->setDatabaseDefaults(&db);
            block->appendAcDbEntity(side);
            side->close();
        }
        block->close();
    }
    for (double x : {2000.0, 6000.0}) {
        auto* insert = new testents::Insert;
        insert->blockId = blockId;
        insert->position.set(x, 2500, 0);
        testents::append(&db, insert, L"DUCT");
    }
    // Off layers are left out.
    testents::addLayer(&db, L"HIDDEN", 2);
    line({-50000, -50000, 0}, {50000, 50000, 0}, L"HIDDEN");
    {
        AcDbObjectId hidden;
        AcDbLayerTable* table = nullptr;
        db.getLayerTable(table, AcDb::kForRead);
        table->getAt(L"HIDDEN", hidden);
        table->close();
        AcDbObjectPointer<AcDbLayerTableRecord> layer(hidden, AcDb::kForWrite);
        layer->setIsOff(true);
    }
    (void)ductLayer;

    std::string svg = picture();
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("fill=\"#ffffff\""), std::string::npos);
    // The extents are those of what is shown, and the picture keeps their proportions.
    EXPECT_NE(svg.find("data-extents=\"0 0 8000 5000\""), std::string::npos);
    std::smatch size;
    ASSERT_TRUE(
        std::regex_search(svg, size, std::regex("width=\"([0-9.]+)\" height=\"([0-9.]+)\"")));
    double width = std::stod(size[1]), height = std::stod(size[2]);
    EXPECT_DOUBLE_EQ(width, 1600);
    EXPECT_NEAR(height / width, (5000 + 640) / (8000 + 640.0), 1e-3);

    std::string room = layerGroup(svg, "ROOM");
    std::string duct = layerGroup(svg, "DUCT");
    EXPECT_EQ(count(room, "<path"), 4);
    EXPECT_EQ(count(room, "stroke=\"#00ff00\""), 4); // BYLAYER green
    EXPECT_EQ(count(room, "<text"), 1);
    EXPECT_NE(room.find(">Office &lt;1&gt; &amp; co</text>"), std::string::npos);
    // Two runs plus four sides for each of the two diffusers, in the references' layer.
    EXPECT_EQ(count(duct, "<path"), 2 + 8);
    EXPECT_EQ(count(duct, "stroke-dasharray"), 1);
    EXPECT_EQ(count(duct, "stroke=\"#0000ff\""), 1);
    EXPECT_EQ(count(svg, "data-layer=\"HIDDEN\""), 0);
    // Layers come in the order of the layer table.
    EXPECT_LT(svg.find("data-layer=\"ROOM\""), svg.find("data-layer=\"DUCT\""));
    // The text's height in pixels is its height in drawing units times the scale.
    std::smatch text;
    ASSERT_TRUE(std::regex_search(room, text, std::regex("font-size=\"([0-9.]+)\"")));
    EXPECT_NEAR(std::stod(text[1]), 300 * 1600 / 8640.0, 0.01);
}

TEST_F(Svg, EmptyDrawingAndColours) {
    std::string svg = picture();
    EXPECT_NE(svg.find("data-extents=\"empty\""), std::string::npos);
    EXPECT_EQ(count(svg, "<g "), 0);
    EXPECT_EQ(giColorOfIndex(1), "#ff0000");
    EXPECT_EQ(giColorOfIndex(7), "#000000");
    EXPECT_EQ(giColorOfIndex(10), "#ff0000");
    EXPECT_EQ(giColorOfIndex(250), "#333333");
    EXPECT_EQ(giColorOfIndex(130), "#00ffff");
    std::wstring error;
    EXPECT_FALSE(giSaveModelSpaceSvg(&db, "/nonexistent-folder/x.svg", error));
    EXPECT_FALSE(error.empty());
}

} // namespace
