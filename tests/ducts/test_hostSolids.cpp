// The duct pieces built on the host's own solids, measured against their volumes worked out by
// hand (prismatoid, frustum, Pappus) and checked by Open CASCADE's body checker.
#include "apps/acdocman.h"
#include "db/dbsymtb.h"
#include "ducts/hostSolids.h"
#include "ed/alerts.h"
#include "shell/drawingUtils.h"
#include "solid/dbsol3d.h"
#include "support/solidMeasures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

const AcGeVector3d kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

// Rectangles changing linearly along the length, offset or not.
double prismatoid(double length, double w1, double d1, double w2, double d2) {
    return length / 6 * (w1 * d1 + w2 * d2 + (w1 + w2) * (d1 + d2));
}

// Circles changing linearly along the length, offset or not.
double frustum(double length, double r1, double r2) {
    return M_PI * length / 3 * (r1 * r1 + r1 * r2 + r2 * r2);
}

struct Measured {
    double volume;
    bool valid;
};

// The solids in the current drawing's model space, in the order they were appended.
std::vector<Measured> modelSpaceSolids() {
    std::vector<Measured> found;
    AcDbBlockTableRecord* model = nullptr;
    if (acdbOpenObject(model, currentDatabase()->modelSpaceId(), AcDb::kForRead) != Acad::eOk) {
        ADD_FAILURE() << "no model space";
        return found;
    }
    AcDbBlockTableRecordIterator* it = nullptr;
    model->newIterator(it);
    for (; !it->done(); it->step()) {
        AcDbEntity* entity = nullptr;
        if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk) {
            continue;
        }
        if (auto* solid = AcDb3dSolid::cast(entity)) {
            found.push_back({volumeOf(*solid), solid->isValidBody()});
        }
        entity->close();
    }
    delete it;
    model->close();
    return found;
}

std::string where(const char* name, const std::vector<Measured>& extras, size_t i) {
    return std::string(name) + ", extra body " + std::to_string(i) + " of " +
           std::to_string(extras.size());
}

struct Section {
    bool rect;
    double w, d;
};

Section rectangular(double w, double d) {
    return {true, w, d};
}
Section roundSection(double diameter) {
    return {false, diameter, diameter};
}
Section oval(double w, double d) {
    return {false, w, d};
}

// From the origin along X with up along Z unless the case says otherwise.
struct PieceCase {
    const char* name;
    Section start;
    AcGePoint3d p2;
    Section end;
    double mainVolume;
    std::vector<double> extraVolumes;
    double tolerance;
    AcGePoint3d p1 = AcGePoint3d::kOrigin;
    AcGeVector3d along = kX, up = kZ;
};

// The volumes of curved bodies are as exact as Open CASCADE's integration; an oblique cone's
// height above its axis is taken at the start radius when the axis passes near the start's
// centre; a rectangle's corner cones start as a small circle that the hull trims a little.
constexpr double kFlat = 1e-9, kCurved = 1e-6, kOblique = 1e-4, kCorner = 1e-3;
// From a corner cone's small start circle to the whole round end.
const double kCone10 = frustum(20, 0.01, 5);
const double kCone8 = frustum(20, 0.01, 4);
const AcGeVector3d kDiagonal = AcGeVector3d(1, 1, 0).normal();

class HostSolids : public ::testing::Test {
protected:
    void SetUp() override {
        document = acDocManagerPtr()->newDocument(L"/jobs/hostsolids/plan.dwg");
        ASSERT_NE(document, nullptr);
        ASSERT_NE(currentDatabase(), nullptr);
    }
    void TearDown() override { acDocManagerPtr()->closeDocument(document); }

    // The main body answered and every extra body in model space, each valid, with their
    // volumes within a relative tolerance.
    void expectBodies(const char* name, AcDb3dSolid* built, double mainVolume,
                      const std::vector<double>& extraVolumes, double tolerance) {
        std::unique_ptr<AcDb3dSolid> main(built);
        ASSERT_NE(main, nullptr) << name;
        EXPECT_FALSE(main->isDatabaseResident()) << name;
        EXPECT_TRUE(main->isValidBody()) << name;
        EXPECT_NEAR(volumeOf(*main), mainVolume, tolerance * mainVolume) << name;
        const std::vector<Measured> extras = modelSpaceSolids();
        ASSERT_EQ(extras.size(), extraVolumes.size()) << name;
        for (size_t i = 0; i < extras.size(); ++i) {
            EXPECT_TRUE(extras[i].valid) << where(name, extras, i);
            EXPECT_NEAR(extras[i].volume, extraVolumes[i], tolerance * extraVolumes[i])
                << where(name, extras, i);
        }
    }

    void eraseModelSpace() {
        AcDbBlockTableRecord* model = nullptr;
        ASSERT_EQ(acdbOpenObject(model, currentDatabase()->modelSpaceId(), AcDb::kForRead),
                  Acad::eOk);
        AcDbBlockTableRecordIterator* it = nullptr;
        model->newIterator(it);
        for (; !it->done(); it->step()) {
            AcDbEntity* entity = nullptr;
            if (it->getEntity(entity, AcDb::kForWrite) == Acad::eOk) {
                entity->erase();
                entity->close();
            }
        }
        delete it;
        model->close();
    }

    AcApDocument* document = nullptr;
};

// Rectangles changing linearly: prismatoids.
std::vector<PieceCase> rectangularPieces() {
    // clang-format off
    return {
        {"rectangular straight", rectangular(12, 8), {10, 0, 0}, rectangular(12, 8), 960, {},
         kFlat},
        {"rectangular straight on a diagonal", rectangular(12, 8),
         AcGePoint3d(1, 2, 3) + kDiagonal * 10, rectangular(12, 8), 960, {}, kFlat, {1, 2, 3},
         kDiagonal},
        {"rectangular start of no depth: a wedge", rectangular(12, 0), {10, 0, 0},
         rectangular(12, 8), 480, {}, kFlat},
        {"rectangular transition", rectangular(12, 8), {20, 0, 0}, rectangular(8, 6),
         prismatoid(20, 12, 8, 8, 6), {}, kFlat},
        {"rectangular transition, end offset", rectangular(12, 8), {20, 3, 2}, rectangular(8, 6),
         prismatoid(20, 12, 8, 8, 6), {}, kFlat},
        {"rectangular transition rising", rectangular(12, 8), {0, 0, 20}, rectangular(16, 8),
         prismatoid(20, 12, 8, 16, 8), {}, kFlat, AcGePoint3d::kOrigin, kZ, kY},
    };
    // clang-format on
}

// Circles changing linearly, the end offset or not: frustums.
std::vector<PieceCase> roundPieces() {
    // clang-format off
    return {
        {"round straight", roundSection(10), {20, 0, 0}, roundSection(10), frustum(20, 5, 5), {},
         kCurved},
        {"round reducer", roundSection(12), {15, 0, 0}, roundSection(8), frustum(15, 6, 4), {},
         kCurved},
        {"round enlarger", roundSection(8), {15, 0, 0}, roundSection(12), frustum(15, 4, 6), {},
         kCurved},
        {"round reducer offset sideways", roundSection(12), {15, 3, 0}, roundSection(8),
         frustum(15, 6, 4), {}, kOblique},
        {"round reducer offset down and back", roundSection(12), {15, -2, -3}, roundSection(8),
         frustum(15, 6, 4), {}, kOblique},
        {"round reducer offset only up", roundSection(12), {15, 0, 2}, roundSection(8),
         frustum(15, 6, 4), {}, kOblique},
        {"round enlarger offset", roundSection(8), {15, 2, 1}, roundSection(12),
         frustum(15, 4, 6), {}, kOblique},
        {"round offset sideways", roundSection(10), {20, 4, 0}, roundSection(10),
         frustum(20, 5, 5), {}, kCurved},
        {"round offset down and back", roundSection(10), {20, -4, -2}, roundSection(10),
         frustum(20, 5, 5), {}, kCurved},
    };
    // clang-format on
}

// A band and, in model space, its two whole round sides.
std::vector<PieceCase> flatOvalPieces() {
    const std::vector<double> ovalSides = {frustum(10, 4, 4), frustum(10, 4, 4)};
    // clang-format off
    return {
        {"flat oval straight", oval(20, 8), {10, 0, 0}, oval(20, 8), 960, ovalSides, kCurved},
        {"flat oval transition", oval(20, 8), {10, 0, 0}, oval(16, 8),
         prismatoid(10, 12, 8, 8, 8), ovalSides, kCurved},
        {"flat oval to round", oval(20, 8), {10, 0, 0}, roundSection(8),
         prismatoid(10, 12, 8, 0, 8), ovalSides, kCurved},
    };
    // clang-format on
}

// The main body to the band, and in model space the flat body and four corner cones.
std::vector<PieceCase> rectangleAndRoundPieces() {
    // clang-format off
    return {
        {"rectangle to round", rectangular(12, 8), {20, 0, 0}, roundSection(10),
         prismatoid(20, 12, 8, 0, 10),
         {prismatoid(20, 12, 8, 10, 0), kCone10, kCone10, kCone10, kCone10}, kCorner},
        {"round to rectangle", roundSection(10), {20, 0, 0}, rectangular(12, 8),
         prismatoid(20, 0, 10, 12, 8),
         {prismatoid(20, 10, 0, 12, 8), kCone10, kCone10, kCone10, kCone10}, kCorner},
        {"rectangle to flat oval", rectangular(12, 8), {20, 0, 0}, oval(16, 8),
         prismatoid(20, 12, 8, 8, 8),
         {prismatoid(20, 12, 8, 16, 0), kCone8, kCone8, kCone8, kCone8}, kCorner},
    };
    // clang-format on
}

// How a case is named in test listings.
void PrintTo(const PieceCase& c, std::ostream* out) {
    *out << c.name;
}

// Each case is a test of its own: the pieces between rectangles and rounds take long.
std::string caseName(const ::testing::TestParamInfo<PieceCase>& info) {
    std::string name;
    bool upper = true;
    for (const char* c = info.param.name; *c != 0; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)) == 0) {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        upper = false;
    }
    return name;
}

} // namespace

class HostSolidPieces : public HostSolids, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(HostSolidPieces, HaveTheirVolumes) {
    const PieceCase& c = GetParam();
    expectBodies(c.name,
                 buildDuctPieceSolid(c.p1, c.start.rect, c.start.w, c.start.d, c.p2, c.end.rect,
                                     c.end.w, c.end.d, c.along, c.up),
                 c.mainVolume, c.extraVolumes, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Rectangular, HostSolidPieces, ::testing::ValuesIn(rectangularPieces()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Round, HostSolidPieces, ::testing::ValuesIn(roundPieces()), caseName);
INSTANTIATE_TEST_SUITE_P(FlatOval, HostSolidPieces, ::testing::ValuesIn(flatOvalPieces()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(RectangleAndRound, HostSolidPieces,
                         ::testing::ValuesIn(rectangleAndRoundPieces()), caseName);

TEST_F(HostSolids, PiecesStandWhereTheirSectionsAre) {
    // A 12 x 8 block from p1 along X, 12 across (Y) and 8 up (Z).
    std::unique_ptr<AcDb3dSolid> block(
        buildDuctPieceSolid({5, 5, 5}, true, 12, 8, {15, 5, 5}, true, 12, 8, kX, kZ));
    ASSERT_NE(block, nullptr);
    AcDbExtents box;
    ASSERT_EQ(block->getGeomExtents(box), Acad::eOk);
    EXPECT_TRUE(box.minPoint().isEqualTo({5, -1, 1}, AcGeTol())) << box.minPoint().x;
    EXPECT_TRUE(box.maxPoint().isEqualTo({15, 11, 9}, AcGeTol())) << box.maxPoint().x;

    // An oblique cylinder's ends are circles of its radius about p1 and p2.
    std::unique_ptr<AcDb3dSolid> tube(
        buildDuctPieceSolid({0, 0, 0}, false, 10, 10, {20, 4, -3}, false, 10, 10, kX, kZ));
    ASSERT_NE(tube, nullptr);
    box = AcDbExtents();
    ASSERT_EQ(tube->getGeomExtents(box), Acad::eOk);
    constexpr double kNear = 1e-6;
    EXPECT_NEAR(box.minPoint().x, 0, kNear);
    EXPECT_NEAR(box.maxPoint().x, 20, kNear);
    EXPECT_NEAR(box.minPoint().y, -5, kNear);
    EXPECT_NEAR(box.maxPoint().y, 9, kNear);
    EXPECT_NEAR(box.minPoint().z, -8, kNear);
    EXPECT_NEAR(box.maxPoint().z, 5, kNear);
}

TEST(HostSolidFrustum, FillsTheSolidBetweenTheTwoEndPlanes) {
    AcDb3dSolid solid;
    ASSERT_TRUE(buildRoundFrustum({2, 1, 1}, {12, 1, 1}, 3, 5, &solid));
    EXPECT_TRUE(solid.isValidBody());
    EXPECT_NEAR(volumeOf(solid), frustum(10, 3, 5), 1e-6 * frustum(10, 3, 5));
    AcDbExtents box;
    ASSERT_EQ(solid.getGeomExtents(box), Acad::eOk);
    EXPECT_NEAR(box.minPoint().x, 2, 1e-6);
    EXPECT_NEAR(box.maxPoint().x, 12, 1e-6);
    // The larger end lies at b.
    EXPECT_NEAR(box.maxPoint().y, 6, 1e-6);
}

TEST(HostSolidFrustum, RefusesEndsThatAreNotInOrderAndRadiiThatAreNotPositive) {
    struct Case {
        const char* name;
        AcGePoint3d a, b;
        double r1, r2;
    };
    for (const Case& c : {Case{"b behind a", {10, 0, 0}, {0, 0, 0}, 5, 4},
                          Case{"b beside a", {0, 0, 0}, {0, 5, 0}, 5, 4},
                          Case{"no start radius", {0, 0, 0}, {10, 0, 0}, 0, 4},
                          Case{"negative end radius", {0, 0, 0}, {10, 0, 0}, 5, -4}}) {
        AcDb3dSolid solid;
        EXPECT_FALSE(buildRoundFrustum(c.a, c.b, c.r1, c.r2, &solid)) << c.name;
        EXPECT_TRUE(solid.isNull()) << c.name;
    }
    EXPECT_FALSE(buildRoundFrustum({0, 0, 0}, {10, 0, 0}, 5, 4, nullptr));
}

TEST_F(HostSolids, APieceThatIsNotAheadOrHasNoFrameIsRefusedAndAddsNothing) {
    struct Case {
        const char* name;
        AcGePoint3d p2;
        AcGeVector3d along, up;
    };
    const std::vector<Case> cases = {
        {"end behind the start", {-10, 0, 0}, kX, kZ},
        {"end at the start", {0, 0, 0}, kX, kZ},
        {"end only beside the start", {0, 5, 0}, kX, kZ},
        {"along parallel to up", {10, 0, 0}, kX, kX},
        {"along opposite up", {10, 0, 0}, kX, -kX},
        {"no direction along", {10, 0, 0}, {0, 0, 0}, kZ},
        {"no up", {10, 0, 0}, kX, {0, 0, 0}},
    };
    const std::pair<Section, Section> shapes[] = {
        {rectangular(12, 8), rectangular(12, 8)},
        {roundSection(10), roundSection(8)},
        {oval(20, 8), oval(20, 8)},
        {rectangular(12, 8), roundSection(10)},
        {roundSection(10), rectangular(12, 8)},
    };
    for (const Case& c : cases) {
        for (const auto& [start, end] : shapes) {
            AcDb3dSolid* solid = buildDuctPieceSolid({0, 0, 0}, start.rect, start.w, start.d, c.p2,
                                                     end.rect, end.w, end.d, c.along, c.up);
            EXPECT_EQ(solid, nullptr) << c.name;
            delete solid;
        }
        EXPECT_TRUE(modelSpaceSolids().empty()) << c.name;
    }
}

TEST(HostSolidsWithoutDrawing, PiecesThatNeedModelSpaceAnswerNothingWithoutIt) {
    ASSERT_EQ(currentDatabase(), nullptr);
    HostAlerts::instance().clear();
    // A rectangular piece needs no more than its own body.
    std::unique_ptr<AcDb3dSolid> rect(
        buildDuctPieceSolid({0, 0, 0}, true, 12, 8, {10, 0, 0}, true, 12, 8, kX, kZ));
    EXPECT_NE(rect, nullptr);
    EXPECT_TRUE(HostAlerts::instance().shown().empty());
    // An oval's side pieces and a rectangle-to-round's extra bodies cannot be placed.
    EXPECT_EQ(buildDuctPieceSolid({0, 0, 0}, false, 20, 8, {10, 0, 0}, false, 20, 8, kX, kZ),
              nullptr);
    EXPECT_EQ(buildDuctPieceSolid({0, 0, 0}, true, 12, 8, {20, 0, 0}, false, 10, 10, kX, kZ),
              nullptr);
    ASSERT_EQ(HostAlerts::instance().shown().size(), 2u);
    EXPECT_EQ(HostAlerts::instance().shown()[0], L"Failed to get block table!");
}

TEST(HostSolidSections, CornersAndOvalPointsLieOnTheSection) {
    const AcGePoint3d p(1, 2, 3);
    const AcGeVector3d across = kY, up = kZ;
    AcGePoint3d c[4];
    rectSectionCorners(&p, 12, 8, &across, &up, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_TRUE(c[0].isEqualTo({1, 8, 7}));
    EXPECT_TRUE(c[1].isEqualTo({1, -4, 7}));
    EXPECT_TRUE(c[2].isEqualTo({1, 8, -1}));
    EXPECT_TRUE(c[3].isEqualTo({1, -4, -1}));
    AcGePoint3d o[8];
    ovalSectionPoints(&p, 20, 8, &across, &up, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6],
                      &o[7]);
    const AcGePoint3d expected[8] = {{1, 2, 7}, {1, 2, -1}, {1, 12, 3}, {1, -8, 3},
                                     {1, 8, 7}, {1, -4, 7}, {1, 8, -1}, {1, -4, -1}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(o[i].isEqualTo(expected[i])) << i;
    }
}

TEST(HostSolidMitre, PointsOfARightAngleTurnAtTheVertex) {
    // Both ends at the vertex of a turn from +X to +Y: every mitre point lies w/2 from its
    // corner, and adjusting moves the ends w/2 along their ducts.
    AcGePoint3d p1(0, 0, 0), p2(0, 0, 0);
    AcArray<AcGePoint3d> points;
    ASSERT_TRUE(mitreElbowPoints(&p1, 12, 8, kX, &p2, 12, 8, kY, true, kZ, &points, true));
    ASSERT_EQ(points.length(), 12);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(points[k].distanceTo(points[8 + k]), 6, 1e-9) << k;
        EXPECT_NEAR(points[4 + k].distanceTo(points[8 + k]), 6, 1e-9) << k;
    }
    EXPECT_TRUE(p1.isEqualTo({6, 0, 0}));
    EXPECT_TRUE(p2.isEqualTo({0, -6, 0}));

    AcGePoint3d r1(-30, 0, 0), r2(0, 20, 0);
    ASSERT_TRUE(mitreElbowPoints(&r1, 10, 10, kX, &r2, 10, 10, kY, false, kZ, &points, false));
    ASSERT_EQ(points.length(), 24);
    EXPECT_TRUE(points[16 + 2].isEqualTo({-5, 5, 0}));
    EXPECT_TRUE(points[16 + 3].isEqualTo({5, -5, 0}));
    EXPECT_TRUE(r1.isEqualTo({-30, 0, 0}));

    // Rectangles may change width across the mitre.
    AcGePoint3d w1(-30, 0, 0), w2(0, 20, 0);
    EXPECT_TRUE(mitreElbowPoints(&w1, 12, 8, kX, &w2, 16, 8, kY, true, kZ, &points, false));
}

TEST(HostSolidMitre, RefusesWhatHasNoMitreAndChangesNothing) {
    struct Case {
        const char* name;
        bool rect;
        double w2, d2;
        AcGeVector3d dir1, dir2, up;
    };
    const Case cases[] = {
        {"rectangles of unequal depth", true, 12, 6, kX, kY, kZ},
        {"round ends of unequal size", false, 8, 8, kX, kY, kZ},
        {"ducts in line", true, 12, 8, kX, kX, kZ},
        {"ducts turning back", true, 12, 8, kX, -kX, kZ},
        {"duct running along up", true, 12, 8, kZ, kY, kZ},
        {"no up", true, 12, 8, kX, kY, {0, 0, 0}},
        {"no direction", false, 12, 12, {0, 0, 0}, kY, kZ},
    };
    for (const Case& c : cases) {
        const double w1 = 12, d1 = c.rect ? 8 : 12;
        AcGePoint3d p1(-30, 0, 0), p2(0, 20, 0);
        AcArray<AcGePoint3d> points;
        points.append({1, 2, 3});
        EXPECT_FALSE(mitreElbowPoints(&p1, w1, d1, c.dir1, &p2, c.w2, c.d2, c.dir2, c.rect, c.up,
                                      &points, true))
            << c.name;
        EXPECT_TRUE(p1.isEqualTo({-30, 0, 0})) << c.name;
        EXPECT_TRUE(p2.isEqualTo({0, 20, 0})) << c.name;
        ASSERT_EQ(points.length(), 1) << c.name;
    }
}

TEST_F(HostSolids, MitredElbowsHaveTheVolumeOfTheirCentreline) {
    struct Case {
        const char* name;
        bool rect;
        double w, d;
        AcGePoint3d p2;
        AcGeVector3d dir2, up;
        double volume;
        std::vector<double> extraVolumes;
    };
    // Duct 1 runs along X to the vertex at the origin, 30 from the first end; duct 2 runs on
    // for 20. The mitre halves the turn, so each duct's part holds its section times its
    // length to the mitre along the part's own axis.
    const AcGeVector3d half = AcGeVector3d(1, 1, 0).normal();
    const double side = M_PI * 16; // the half circles of a 20 x 8 flat oval
    const std::vector<Case> cases = {
        {"rectangular, turning left", true, 12, 8, {0, 20, 0}, kY, kZ, 12 * 8 * 50.0, {}},
        {"rectangular, turning right", true, 12, 8, {0, -20, 0}, -kY, kZ, 12 * 8 * 50.0, {}},
        {"rectangular, turning up", true, 12, 8, {0, 0, 20}, kZ, -kY, 12 * 8 * 50.0, {}},
        {"rectangular, half a right angle",
         true,
         10,
         10,
         AcGePoint3d::kOrigin + half * 20,
         half,
         kZ,
         100 * 50.0,
         {}},
        {"round", false, 10, 10, {0, 20, 0}, kY, kZ, M_PI * 25 * 50, {}},
        {"round, half a right angle",
         false,
         10,
         10,
         AcGePoint3d::kOrigin + half * 20,
         half,
         kZ,
         M_PI * 25 * 50,
         {}},
        // The side pieces' axes lie 6 inside and outside the centreline.
        {"flat oval",
         false,
         20,
         8,
         {0, 20, 0},
         kY,
         kZ,
         12 * 8 * 50.0,
         {side * 24, side * 36, side * 14, side * 26}},
    };
    for (const Case& c : cases) {
        AcGePoint3d p1(-30, 0, 0), p2 = c.p2;
        AcArray<AcGePoint3d> points;
        ASSERT_TRUE(mitreElbowPoints(&p1, c.w, c.d, kX, &p2, c.w, c.d, c.dir2, c.rect, c.up,
                                     &points, false))
            << c.name;
        expectBodies(
            c.name,
            buildMitredElbowSolid(p1, c.w, c.d, kX, p2, c.w, c.d, c.dir2, c.rect, c.up, &points),
            c.volume, c.extraVolumes, 1e-6);
        eraseModelSpace();
    }
}

TEST_F(HostSolids, MitredElbowRefusesATooShortListOrADegenerateFrame) {
    AcGePoint3d p1(-30, 0, 0), p2(0, 20, 0);
    AcArray<AcGePoint3d> points;
    ASSERT_TRUE(mitreElbowPoints(&p1, 12, 8, kX, &p2, 12, 8, kY, true, kZ, &points, false));
    EXPECT_EQ(buildMitredElbowSolid(p1, 12, 8, kX, p2, 12, 8, kY, true, kZ, nullptr), nullptr);
    // Twelve points are not the 24 a round elbow reads.
    EXPECT_EQ(buildMitredElbowSolid(p1, 12, 12, kX, p2, 12, 12, kY, false, kZ, &points), nullptr);
    EXPECT_EQ(buildMitredElbowSolid(p1, 12, 8, kZ, p2, 12, 8, kY, true, kZ, &points), nullptr);
    // Mitre points on the first end's corners leave the first piece no length.
    AcArray<AcGePoint3d> none = points;
    none[8] = none[0];
    none[9] = none[1];
    EXPECT_EQ(buildMitredElbowSolid(p1, 12, 8, kX, p2, 12, 8, kY, true, kZ, &none), nullptr);
    EXPECT_TRUE(modelSpaceSolids().empty());
}

TEST_F(HostSolids, RadiusElbowsHaveTheirVolumeByPappus) {
    struct Case {
        const char* name;
        bool rect;
        double w, d, ratio;
        AcGeVector3d dir2, up;
        double turn;
    };
    const AcGeVector3d sixty(0.5, std::sqrt(3.0) / 2, 0);
    const Case cases[] = {
        {"round, quarter turn", false, 10, 10, 1.5, kY, kZ, M_PI / 2},
        {"round, turning right", false, 10, 10, 1.5, -kY, kZ, M_PI / 2},
        {"round, sixty degrees", false, 10, 10, 1.0, sixty, kZ, M_PI / 3},
        {"round, turning up", false, 10, 10, 1.5, kZ, -kY, M_PI / 2},
        {"rectangular", true, 12, 8, 1.0, kY, kZ, M_PI / 2},
        {"rectangular, smallest ratio", true, 12, 8, 0.5, kY, kZ, M_PI / 2},
        {"rectangular, turning up", true, 12, 8, 1.0, kZ, -kY, M_PI / 2},
        {"flat oval", false, 20, 8, 1.0, kY, kZ, M_PI / 2},
    };
    for (const Case& c : cases) {
        const double radius = c.ratio * c.w;
        const double area = c.rect ? c.w * c.d : (c.w - c.d) * c.d + M_PI * c.d * c.d / 4;
        AcDb3dSolid* elbow =
            buildRadiusElbowSolid({-40, 0, 0}, c.w, c.d, kX, AcGePoint3d::kOrigin + c.dir2 * 40,
                                  c.w, c.d, c.dir2, c.rect, c.ratio, c.up);
        if (elbow != nullptr) {
            // The depth lies along up, about the plane of the two duct axes.
            AcDbExtents box;
            ASSERT_EQ(elbow->getGeomExtents(box), Acad::eOk);
            const int axis = c.up.z != 0 ? 2 : 1;
            EXPECT_NEAR(box.minPoint()[axis], -c.d / 2, 1e-6) << c.name;
            EXPECT_NEAR(box.maxPoint()[axis], c.d / 2, 1e-6) << c.name;
        }
        expectBodies(c.name, elbow, c.turn * radius * area, {}, 1e-6);
    }
}

TEST_F(HostSolids, RadiusElbowsBetweenWidthsMeetBothDuctsOuterWalls) {
    // From 16 wide to 12 and from 12 to 16: the same body run either way, whose outer side
    // reaches each duct's outer wall and no further (duct 1 along X, duct 2 along Y).
    struct Case {
        double w1, w2;
    };
    double volumes[2] = {0, 0};
    int i = 0;
    for (const Case& c : {Case{16, 12}, Case{12, 16}}) {
        std::unique_ptr<AcDb3dSolid> elbow(buildRadiusElbowSolid(
            {-40, 0, 0}, c.w1, 8, kX, {0, 40, 0}, c.w2, 8, kY, true, 1.0, kZ));
        ASSERT_NE(elbow, nullptr) << c.w1;
        EXPECT_TRUE(elbow->isValidBody()) << c.w1;
        AcDbExtents box;
        ASSERT_EQ(elbow->getGeomExtents(box), Acad::eOk);
        EXPECT_NEAR(box.minPoint().y, -c.w1 / 2, 1e-6) << c.w1;
        EXPECT_NEAR(box.maxPoint().x, c.w2 / 2, 1e-6) << c.w1;
        volumes[i++] = volumeOf(*elbow);
    }
    EXPECT_NEAR(volumes[0], volumes[1], 1e-6 * volumes[0]);
}

TEST(HostSolidRadiusElbow, RefusesWhatHasNoArc) {
    struct Case {
        const char* name;
        bool rect;
        double w2, d2, ratio;
        AcGePoint3d p2;
        AcGeVector3d dir2, up;
    };
    const Case cases[] = {
        {"ratio below one half", true, 12, 8, 0.4, {0, 40, 0}, kY, kZ},
        {"unequal depths", true, 12, 6, 1.0, {0, 40, 0}, kY, kZ},
        {"ducts in line", true, 12, 8, 1.0, {40, 0, 0}, kX, kZ},
        {"ducts that pass each other", true, 12, 8, 1.0, {0, 40, 30}, kY, kZ},
        {"duct running along up", true, 12, 8, 1.0, {0, 40, 0}, kY, kX},
        {"no up", false, 12, 12, 1.0, {0, 40, 0}, kY, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const double d1 = c.rect ? 8 : 12;
        AcDb3dSolid* elbow = buildRadiusElbowSolid({-40, 0, 0}, 12, d1, kX, c.p2, c.w2, c.d2,
                                                   c.dir2, c.rect, c.ratio, c.up);
        EXPECT_EQ(elbow, nullptr) << c.name;
        delete elbow;
    }
}
