// What a duct draws, compared as the primitives the platform records, in world coordinates.
// The drawing scale is the current drawing's dimension scale, 48 here: text 2.4, symbols 6.
#include "ductFixture.h"

#include "apps/acdocman.h"
#include "gi/girecorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kScale = 48.0;
constexpr double kTextHeight = 2.4;
constexpr double kSymbol = 6.0;
// The module's own pi, from which every angle of the graphics is built.
constexpr double kPi = 3.14159265;

// Each test gets a document of its own, because a duct takes its text and symbol sizes from the
// current drawing and not from its own data.
class DuctGraphics : public DuctClassTest {
protected:
    void SetUp() override {
        DuctClassTest::SetUp();
        m_document = acDocManagerPtr()->newDocument();
        ASSERT_NE(m_document, nullptr);
        ASSERT_EQ(m_document->database()->setDimscale(kScale), Acad::eOk);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the document goes first, then whatever the base fixture set up.
        acDocManagerPtr()->closeDocument(m_document);
        DuctClassTest::TearDown();
    }

    static std::unique_ptr<QvDuct> duct(const AcGePoint3d& start, const AcGePoint3d& end) {
        auto made = std::make_unique<QvDuct>();
        made->setStartPoint(start, true);
        made->setEndPoint(end, true);
        return made;
    }

    // A new recorder per call keeps the primitives of an earlier recording out of the result, so
    // the tests can index from 0 after changing a duct and recording again.
    static std::vector<GiPrimitive> record(const QvDuct& duct,
                                           AcGiRegenType type = kAcGiStandardDisplay) {
        GiRecorder recorder;
        recorder.setRegenType(type);
        recorder.record(&duct);
        return recorder.takePrimitives();
    }

private:
    AcApDocument* m_document = nullptr;
};

// The direction counts: a line drawn from end to start fails. The size check comes before the
// indexing, and a failed ASSERT leaves only this helper, so the calling test goes on.
void expectLine(const GiPrimitive& p, const AcGePoint3d& from, const AcGePoint3d& to) {
    ASSERT_EQ(p.kind, GiPrimitive::Kind::kPolyline);
    ASSERT_EQ(p.points.size(), 2u);
    expectNear(p.points[0], from);
    expectNear(p.points[1], to);
}

// A 12-sided circle closed on its first point.
void expectCircle(const GiPrimitive& p, const AcGePoint3d& center, double radius) {
    ASSERT_EQ(p.kind, GiPrimitive::Kind::kPolyline);
    ASSERT_EQ(p.points.size(), 13u);
    for (const AcGePoint3d& point : p.points) {
        EXPECT_NEAR(point.distanceTo(center), radius, 1e-7);
    }
    // Fixes where the circle begins, on the +x side at the centre's height, which the distances
    // alone would not show.
    expectNear(p.points.front(), {center.x + radius, center.y, center.z});
    expectNear(p.points.back(), p.points.front());
}

// The position is the lower left end of the text, not its middle, so callers expect a point left
// of and below the spot the label is centred on.
void expectText(const GiPrimitive& p, const AcGePoint3d& position, const std::wstring& text) {
    ASSERT_EQ(p.kind, GiPrimitive::Kind::kText);
    EXPECT_EQ(p.text, text);
    expectNear(p.position, position);
    EXPECT_NEAR(p.height, kTextHeight, 1e-12);
    EXPECT_NEAR(p.widthFactor, 0.8, 1e-12);
    EXPECT_EQ(p.oblique, 0.0);
    EXPECT_TRUE(p.direction.isEqualTo({1, 0, 0}));
    EXPECT_TRUE(p.normal.isEqualTo({0, 0, 1}));
}

// Shows the order the other tests index by for a duct in plan: 0 is the centre line, 1 to 4 the
// side lines, 5 and 6 the arrow wings. Labels, hanger marks and link texts come after these seven.
TEST_F(DuctGraphics, ALevelDuctAtHeightZero) {
    auto level = duct({0, 0, 0}, {100, 0, 0});
    std::vector<GiPrimitive> drawn = record(*level);
    ASSERT_EQ(drawn.size(), 7u);
    // The centre line, then four side lines that coincide with it at height 0.
    for (int i = 0; i < 5; ++i) {
        expectLine(drawn[i], {0, 0, 0}, {100, 0, 0});
    }
    // The wings open 22.5 degrees to either side of the duct. With a symbol of 6 they begin at x =
    // 100 - 5.543 = 94.457 and y = 2.296 or -2.296, and both run to the tip at the end point.
    const double spread = kPi / 8.0;
    expectLine(drawn[5], {100 - kSymbol * std::cos(spread), kSymbol * std::sin(spread), 0},
               {100, 0, 0});
    expectLine(drawn[6], {100 - kSymbol * std::cos(spread), -kSymbol * std::sin(spread), 0},
               {100, 0, 0});
    for (const GiPrimitive& p : drawn) {
        EXPECT_EQ(p.marker, 1);
    }
}

TEST_F(DuctGraphics, ASizeLabelSitsInACircleBeforeTheLine) {
    auto labelled = duct({0, 0, 0}, {100, 0, 0});
    labelled->sSizeFor = L"V";
    std::vector<GiPrimitive> drawn = record(*labelled);
    ASSERT_EQ(drawn.size(), 9u);
    // The centre line gives way to the circle, whose diameter is 2 * 2.4 = 4.8. The circle and its
    // text are appended as primitives 7 and 8.
    expectLine(drawn[0], {4.8, 0, 0}, {100, 0, 0});
    expectCircle(drawn[7], {2.4, 0, 0}, 2.4);
    // A "V" is moved left of the circle's centre by 0.4 of the text height, 2.4 - 0.96 = 1.44, and
    // down by half the height, 1.2.
    expectText(drawn[8], {1.44, -1.2, 0}, L"V");

    // Other labels shift by a quarter of the height.
    labelled->sSizeFor = L"12x8";
    drawn = record(*labelled);
    ASSERT_EQ(drawn.size(), 9u);
    // Here the shift is 0.6, so the text starts at x = 1.8 however long the label is.
    expectText(drawn[8], {2.4 - 0.25 * kTextHeight, -1.2, 0}, L"12x8");
    // The code is compared with case: "x" is a label, only "X" shows none.
    labelled->sSizeFor = L"x";
    EXPECT_EQ(record(*labelled).size(), 9u);
}

TEST_F(DuctGraphics, SideLinesAndArrowsFollowTheElevation) {
    auto high = duct({0, 0, 120}, {100, 0, 120});
    std::vector<GiPrimitive> drawn = record(*high);
    ASSERT_EQ(drawn.size(), 7u);
    expectLine(drawn[0], {0, 0, 120}, {100, 0, 120});
    // Right of the direction of travel first, then left, each inner then outer.
    expectLine(drawn[1], {0, -0.5, 120}, {100, -0.5, 120});
    expectLine(drawn[2], {0, -1.0, 120}, {100, -1.0, 120});
    expectLine(drawn[3], {0, 0.5, 120}, {100, 0.5, 120});
    expectLine(drawn[4], {0, 1.0, 120}, {100, 1.0, 120});
    // The arrow tips lie on the outer side lines, left one first, which is the opposite of the
    // order in which the side lines are drawn.
    EXPECT_NEAR(drawn[5].points[1].y, 1.0, 1e-7);
    EXPECT_NEAR(drawn[6].points[1].y, -1.0, 1e-7);
    EXPECT_NEAR(drawn[5].points[1].x, 100, 1e-7);
}

TEST_F(DuctGraphics, ReversedArrowsPointIntoTheStartAndRiseWithTheSlope) {
    auto sloped = duct({0, 0, 0}, {100, 0, 120});
    sloped->setReverseArrows(true);
    std::vector<GiPrimitive> drawn = record(*sloped);
    ASSERT_EQ(drawn.size(), 7u);
    const double spread = kPi / 8.0;
    // Tips on the start's outer side lines (distance 0 at height 0), wings raised by the
    // slope over one symbol size.
    expectLine(drawn[5], {kSymbol * std::cos(spread), kSymbol * std::sin(spread), 120 * 6 / 100.0},
               {0, 0, 0});
    expectLine(drawn[6], {kSymbol * std::cos(spread), -kSymbol * std::sin(spread), 120 * 6 / 100.0},
               {0, 0, 0});

    sloped->setReverseArrows(false);
    drawn = record(*sloped);
    expectLine(drawn[5],
               {100 - kSymbol * std::cos(spread), 1.0 + kSymbol * std::sin(spread), 120 - 7.2},
               {100, 1.0, 120});
}

TEST_F(DuctGraphics, HangerMarksAreBarsAndCrosses) {
    auto hung = duct({0, 0, 0}, {100, 0, 10});
    // A positive distance gives a bar and a negative one a cross at its absolute value. 400 lies
    // beyond the duct and 100 exactly at its end, and neither is drawn.
    for (double d : {12.0, -24.0, 400.0, 100.0}) {
        hung->addHangerDistance(d);
    }
    std::vector<GiPrimitive> drawn = record(*hung);
    // Seven for the duct, one line for the bar and two for the cross. Distances are measured in
    // plan, so 12 along a rise of 10 in 100 gives height 1.2.
    ASSERT_EQ(drawn.size(), 10u);
    const double half = 0.25 * kSymbol;
    const double lean = 0.025 * kSymbol;
    expectLine(drawn[7], {12, half, 1.2}, {12, -half, 1.2});
    expectLine(drawn[8], {24 + lean, half, 2.4}, {24 - lean, -half, 2.4});
    expectLine(drawn[9], {24 - lean, half, 2.4}, {24 + lean, -half, 2.4});
}

TEST_F(DuctGraphics, LinkTextNamesTheOtherDrawingAndTheDuct) {
    auto linked = duct({0, 0, 0}, {100, 0, 0});
    linked->sDwg = L"Level 2";
    linked->setDuctId(31);
    linked->setDwgStart(true);
    // With both flags set the duct still gets one text, and the end takes precedence over the
    // start.
    linked->setDwgEnd(true);
    std::vector<GiPrimitive> drawn = record(*linked);
    ASSERT_EQ(drawn.size(), 8u);
    expectText(drawn[7], {100, 0, 0}, L"To Level 2 (31)");

    linked->setDwgStart(false);
    drawn = record(*linked);
    ASSERT_EQ(drawn.size(), 8u);
    expectText(drawn[7], {0, 0, 0}, L"From Level 2 (31)");
}

// The marker copies: each a middle-centred MText of the locked letters, one text per line.
struct Marker {
    std::wstring letters;
    AcGePoint3d center;
    AcGeVector3d direction;
};

// Reads markers from the front of the recording and stops at the first group that does not begin
// with text, which is the line under the markers. linesPerMarker has to equal the number of locks
// set on the duct, or the letters of neighbouring copies are mixed.
std::vector<Marker> markersOf(const std::vector<GiPrimitive>& drawn, int linesPerMarker) {
    std::vector<Marker> markers;
    for (size_t i = 0; i + linesPerMarker <= drawn.size(); i += linesPerMarker) {
        if (drawn[i].kind != GiPrimitive::Kind::kText) {
            break;
        }
        Marker marker;
        AcGeVector3d sum(0, 0, 0);
        for (int line = 0; line < linesPerMarker; ++line) {
            const GiPrimitive& text = drawn[i + line];
            EXPECT_NEAR(text.height, kTextHeight / 2.0, 1e-12);
            // Colour 256 is ByLayer, so the markers do not take the duct's own colour.
            EXPECT_EQ(text.color, 256);
            marker.letters += text.text;
            const double width = giTextWidth(text.text, text.height, text.widthFactor);
            // Goes from the lower left corner to the middle of the line: half the width along the
            // text and half the height up. The mean of these middles is the centre of the marker.
            const AcGePoint3d middle =
                text.position + text.direction * (width / 2.0) + text.up * (text.height / 2.0);
            sum += middle.asVector();
            marker.direction = text.direction;
        }
        marker.center = AcGePoint3d::kOrigin + sum / linesPerMarker;
        markers.push_back(marker);
    }
    return markers;
}

TEST_F(DuctGraphics, LockMarkersRepeatAlongTheStartOfTheDuct) {
    auto locked = duct({0, 0, 120}, {100, 0, 120});
    locked->bLockWidth = true;
    locked->bLockShape = true;
    locked->setColorIndex(3);
    std::vector<GiPrimitive> drawn = record(*locked);
    // 94 / 2.4 would give 39 copies; at most 20 are drawn, 4.7 apart.
    const std::vector<Marker> markers = markersOf(drawn, 2);
    // The markers may cover the length less one symbol, 100 - 6 = 94, and 94 / 20 = 4.7 is the
    // room for one copy. Each stands in the middle of its room, the first at 2.35 and the last at
    // 91.65.
    ASSERT_EQ(markers.size(), 20u);
    for (size_t i = 0; i < markers.size(); ++i) {
        EXPECT_EQ(markers[i].letters, L"WS");
        expectNear(markers[i].center, {(i + 0.5) * 4.7, 0, 120});
        EXPECT_TRUE(markers[i].direction.isEqualTo({1, 0, 0}));
    }
    // Two letters for each of 20 copies, then the line under them and the usual seven primitives
    // of the duct.
    ASSERT_EQ(drawn.size(), 40u + 8u);
    // The line under the markers, then the duct from the end of the markers on.
    expectLine(drawn[40], {0, 0, 120}, {94, 0, 120});
    expectLine(drawn[41], {94, 0, 120}, {100, 0, 120});
    expectLine(drawn[42], {94, -0.5, 120}, {100, -0.5, 120});
    expectLine(drawn[45], {94, 1.0, 120}, {100, 1.0, 120});
    // The duct's own colour is back after the markers.
    for (size_t i = 40; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].color, 3);
    }

    // Viewport graphics show no markers and the whole duct.
    drawn = record(*locked, kAcGiShadedDisplay);
    ASSERT_EQ(drawn.size(), 7u);
    expectLine(drawn[2], {0, -1.0, 120}, {100, -1.0, 120});
}

TEST_F(DuctGraphics, LockMarkersReadLeftToRight) {
    auto backwards = duct({100, 0, 0}, {0, 0, 0});
    backwards->bLockDepth = true;
    std::vector<Marker> markers = markersOf(record(*backwards), 1);
    ASSERT_EQ(markers.size(), 20u);
    EXPECT_EQ(markers[0].letters, L"D");
    EXPECT_TRUE(markers[0].direction.isEqualTo({1, 0, 0}));
    // The copies still start at the duct's start point, half a spacing in from x = 100. Only the
    // reading direction is turned.
    expectNear(markers[0].center, {100 - 2.35, 0, 0});

    // Just past a half turn the text runs backwards along the duct, just before it runs along.
    const double kPi = 3.14159265;
    // The factors multiply pi, so they stand for 90.09, 90.27, 270.09 and 270.27 degrees. The two
    // middle ones have their text turned round; the outer two show that the switch comes slightly
    // after the vertical.
    for (double turns : {0.5005, 0.5015, 1.5005, 1.5015}) {
        const double theta = turns * kPi;
        auto turned = duct({0, 0, 0}, {100 * std::cos(theta), 100 * std::sin(theta), 0});
        turned->bLockDepth = true;
        markers = markersOf(record(*turned), 1);
        ASSERT_FALSE(markers.empty());
        const bool reversed = turns > 0.501 && turns < 1.501;
        const double textAngle = reversed ? theta + kPi : theta;
        EXPECT_NEAR(markers[0].direction.x, std::cos(textAngle), 1e-7) << turns;
        EXPECT_NEAR(markers[0].direction.y, std::sin(textAngle), 1e-7) << turns;
    }

    // A duct shorter than a symbol has its markers over the whole line, at least one.
    auto shortDuct = duct({0, 0, 0}, {1, 0, 0});
    shortDuct->bLockWidth = true;
    std::vector<GiPrimitive> drawn = record(*shortDuct);
    markers = markersOf(drawn, 1);
    ASSERT_EQ(markers.size(), 1u);
    expectNear(markers[0].center, {0.5, 0, 0});
    expectLine(drawn[1], {0, 0, 0}, {1, 0, 0});
    // Nothing is left of the duct behind the markers, so its centre line shrinks to a point at the
    // end but is still drawn.
    expectLine(drawn[2], {1, 0, 0}, {1, 0, 0});
}

TEST_F(DuctGraphics, ARisingRiserShowsRingsAndAFallingOneACross) {
    auto riser = duct({5, 5, 0}, {5, 5, 120});
    std::vector<GiPrimitive> drawn = record(*riser);
    // A circle at either end, the line between them, then the rings at the start. The rings begin
    // at a third of the symbol size and step inwards by 1, so a symbol of 6 gives radii 2 and 1.
    ASSERT_EQ(drawn.size(), 5u);
    expectCircle(drawn[0], {5, 5, 0}, kSymbol);
    expectCircle(drawn[1], {5, 5, 120}, kSymbol);
    expectLine(drawn[2], {5, 5, 0}, {5, 5, 120});
    expectCircle(drawn[3], {5, 5, 0}, 2.0);
    expectCircle(drawn[4], {5, 5, 0}, 1.0);

    riser->setReverseArrows(true);
    drawn = record(*riser);
    ASSERT_EQ(drawn.size(), 7u);
    // The arms come in opposite pairs: 45 and 225 degrees, then 135 and 315. Each runs inwards
    // from the circle and stops 0.0075 short of the centre.
    const double angles[] = {kPi / 4, kPi + kPi / 4, kPi / 4 * 3, kPi + kPi / 4 * 3};
    for (int i = 0; i < 4; ++i) {
        const double a = angles[i];
        expectLine(drawn[3 + i], {5 + kSymbol * std::cos(a), 5 + kSymbol * std::sin(a), 0},
                   {5 + 0.0075 * std::cos(a), 5 + 0.0075 * std::sin(a), 0});
    }

    // Level at one plan point counts as falling.
    auto flat = duct({5, 5, 10}, {5, 5, 10});
    EXPECT_EQ(record(*flat).size(), 7u);
}

TEST_F(DuctGraphics, ALabelledRiserShowsADotAndTheLabelAtBothEnds) {
    auto riser = duct({5, 5, 0}, {5, 5, 120});
    riser->sSizeFor = L"10";
    std::vector<GiPrimitive> drawn = record(*riser);
    ASSERT_EQ(drawn.size(), 6u);
    // The filled-in middle changes with a label: one circle of the text height replaces the rings,
    // and the text is repeated at the height of the other end.
    expectCircle(drawn[3], {5, 5, 0}, kTextHeight);
    expectText(drawn[4], {5 - 0.25 * kTextHeight, 5 - 1.2, 0}, L"10");
    expectText(drawn[5], {5 - 0.25 * kTextHeight, 5 - 1.2, 120}, L"10");
}

TEST_F(DuctGraphics, AnAlmostVerticalDuctIsARiser) {
    auto nearlyVertical = duct({0, 0, 0}, {0.001, 0, 50});
    // A plan length of 0.001 still counts as vertical. The duct has to rise for the counts to tell
    // the forms apart, since a falling riser has 7 primitives, just like a duct in plan.
    EXPECT_EQ(record(*nearlyVertical).size(), 5u);
    auto planDuct = duct({0, 0, 0}, {0.0011, 0, 50});
    EXPECT_EQ(record(*planDuct).size(), 7u);
}

TEST_F(DuctGraphics, AnInvisibleDuctDrawsNothing) {
    // One duct in plan and one riser, as the two are drawn differently. The label is set so that
    // it would show up too.
    for (const AcGePoint3d& end : {AcGePoint3d(100, 0, 0), AcGePoint3d(0, 0, 100)}) {
        auto made = duct({0, 0, 0}, end);
        made->bVisible = false;
        made->sSizeFor = L"V";
        EXPECT_TRUE(record(*made).empty());
        EXPECT_TRUE(record(*made, kAcGiShadedDisplay).empty());
    }
}

TEST_F(DuctGraphics, HidingDrawsNothingAndShadingDrawsThroughTheViewport) {
    auto level = duct({0, 0, 0}, {100, 0, 0});
    EXPECT_TRUE(record(*level, kAcGiHideOrShadeCommand).empty());
    EXPECT_EQ(record(*level, kAcGiShadedDisplay).size(), 7u);
}

TEST_F(DuctGraphics, TheSymbolsScaleWithTheDrawing) {
    acDocManagerPtr()->curDocument()->database()->setDimscale(96.0);
    auto riser = duct({0, 0, 0}, {0, 0, 120});
    std::vector<GiPrimitive> drawn = record(*riser);
    // The symbol is now 96 * 0.125 = 12, so the rings start at 12 / 3 = 4 and there are four of
    // them after the two circles and the line.
    ASSERT_EQ(drawn.size(), 7u);
    expectCircle(drawn[0], {0, 0, 0}, 12.0);
    // Rings of radius 4, 3, 2 and 1.
    expectCircle(drawn[6], {0, 0, 0}, 1.0);
}

TEST_F(DuctGraphics, KeptForOtherFormatsAsOneLine) {
    auto sloped = duct({0, 0, 0}, {100, 0, 12});
    sloped->sSizeFor = L"V";
    GiRecorder recorder;
    sloped->saveAs(&recorder, AcDb::kR13Save);
    // Neither the label nor side lines and arrows are kept, just the centre line between the true
    // end points.
    ASSERT_EQ(recorder.primitives().size(), 1u);
    expectLine(recorder.primitives()[0], {0, 0, 0}, {100, 0, 12});
}

} // namespace
