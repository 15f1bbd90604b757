/*
 * Runs a small test entity through the recorder and checks the stored primitives, the pushed
 * transforms, the fallback to viewport drawing and the extents derived from graphics. Sketch draws
 * in a fixed order, polygon, circle, arc and then the optional nested line, and the tests pick
 * primitives by that index.
 */
#include "db/dbmain.h"
#include "gi/girecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Draws a unit square outline, a circle and a quarter arc; optionally the same again inside a
// pushed transform, the way a block reference draws its block.
class Sketch : public AcDbEntity {
public:
    AcGeMatrix3d nested;
    bool drawNested = false;
    // Returned by worldDraw: true means the drawing is complete, false asks for viewportDraw as
    // well.
    bool worldDrawAnswer = true;
    int viewportCalls = 0;

    bool worldDraw(AcGiWorldDraw* mode) override {
        // Traits apply to the geometry drawn after them, so the colour comes first.
        mode->subEntityTraits().setColor(3);
        AcGePoint3d square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        mode->geometry().polygon(4, square);
        mode->geometry().circle({5, 5, 0}, 2, {0, 0, 1});
        mode->geometry().circularArc({0, 0, 0}, 1, {0, 0, 1}, {1, 0, 0}, M_PI / 2);
        if (drawNested) {
            mode->geometry().pushModelTransform(nested);
            AcGePoint3d line[] = {{0, 0, 0}, {1, 0, 0}};
            mode->geometry().polyline(2, line);
            // Each push needs its pop, or whatever is drawn next would be transformed too.
            mode->geometry().popModelTransform();
        }
        return worldDrawAnswer;
    }
    void viewportDraw(AcGiViewportDraw*) override { ++viewportCalls; }
};

} // namespace

TEST(GiRecorder, RecordsPrimitivesWithTraitsInWorldCoordinates) {
    Sketch sketch;
    sketch.drawNested = true;
    // The right factor acts first: (1, 0, 0) turns to (0, 1, 0), then moves to (10, 1, 0).
    sketch.nested =
        AcGeMatrix3d::translation({10, 0, 0}) * AcGeMatrix3d::rotation(M_PI / 2, {0, 0, 1});
    std::vector<GiPrimitive> primitives = giRecord(&sketch);
    ASSERT_EQ(primitives.size(), 4u);
    EXPECT_EQ(primitives[0].kind, GiPrimitive::Kind::kPolygon);
    EXPECT_EQ(primitives[0].color, 3);
    EXPECT_EQ(primitives[1].kind, GiPrimitive::Kind::kCircle);
    EXPECT_DOUBLE_EQ(primitives[1].radius, 2);
    EXPECT_EQ(primitives[2].kind, GiPrimitive::Kind::kArc);
    // The nested line runs from (10,0) up to (10,1).
    ASSERT_EQ(primitives[3].points.size(), 2u);
    EXPECT_TRUE(primitives[3].points[0].isEqualTo({10, 0, 0}));
    EXPECT_TRUE(primitives[3].points[1].isEqualTo({10, 1, 0}, AcGeTol()));
}

TEST(GiRecorder, MirroredArcKeepsItsPoints) {
    Sketch sketch;
    GiRecorder recorder;
    // Pushed before recording, so it applies to the whole sketch.
    recorder.pushModelTransform(AcGeMatrix3d().setToMirroring(AcGePlane({0, 0, 0}, {1, 0, 0})));
    recorder.record(&sketch);
    const GiPrimitive& arc = recorder.primitives()[2];
    // Mirroring reverses the sense of turn. A quarter sweep from (-1, 0) about the old normal
    // would end at (0, -1), so both ends are checked.
    std::vector<AcGePoint3d> outline = giOutline(arc, 1e-3);
    // The quarter arc from (1,0) to (0,1) mirrored in x = 0 runs from (-1,0) to (0,1).
    EXPECT_TRUE(outline.front().isEqualTo({-1, 0, 0}, AcGeTol()));
    EXPECT_NEAR(outline.back().x, 0, 1e-9);
    EXPECT_NEAR(outline.back().y, 1, 1e-9);
}

TEST(GiRecorder, ViewportDrawingOnlyWhenWorldDrawingAsks) {
    Sketch sketch;
    giRecord(&sketch);
    EXPECT_EQ(sketch.viewportCalls, 0);
    sketch.worldDrawAnswer = false;
    // The counter lives in the sketch and was still 0 after the first recording, so the one call
    // comes from this one.
    giRecord(&sketch);
    EXPECT_EQ(sketch.viewportCalls, 1);
}

TEST(GiRecorder, DefaultExtentsComeFromTheGraphics) {
    Sketch sketch;
    AcDbExtents extents;
    ASSERT_EQ(sketch.getGeomExtents(extents), Acad::eOk);
    EXPECT_TRUE(extents.minPoint().isEqualTo({0, 0, 0}, AcGeTol()));
    // The circle reaches furthest, 5 + 2 = 7 in both x and y.
    EXPECT_NEAR(extents.maxPoint().x, 7, 1e-5);
    EXPECT_NEAR(extents.maxPoint().y, 7, 1e-5);
    // A plain entity draws nothing, so there are no graphics to measure and the extents stay
    // empty.
    AcDbEntity nothing;
    AcDbExtents empty;
    EXPECT_EQ(nothing.getGeomExtents(empty), Acad::eNotApplicable);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(GiRecorder, TextBoxFollowsTheFixedMetric) {
    GiPrimitive text;
    text.kind = GiPrimitive::Kind::kText;
    text.position = {0, 0, 0};
    text.height = 2;
    text.widthFactor = 0.8;
    text.text = L"ABCDE";
    AcDbExtents box = giExtents(text);
    // Five characters at height 2 and width factor 0.8 give 8 times the ratio.
    EXPECT_DOUBLE_EQ(box.maxPoint().x, 5 * kGiCharacterWidthRatio * 2 * 0.8);
    EXPECT_DOUBLE_EQ(box.maxPoint().y, 2);
}
