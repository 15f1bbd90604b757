/*
 * Checks entity selection by comparing it with a slow, independent calculation over the same
 * drawing. The fixture fills a database with random entities and remembers their ids in order;
 * each window is then run through acedSSGet and through a loop that tests every remembered
 * entity's own data. The two lists must be equal, including their order. Further tests change the
 * drawing between selections, by edits, erasure, undo and reading a file, so that selection data
 * kept from before would show up as a difference. The rest covers filters, modes, set handling,
 * interactive picking, extents and wildcard patterns.
 */
#include "db/dbinternal.h"
#include "db/dbline.h"
#include "db/dbmain.h"
#include "db/dbsymtb.h"
#include "ed/edentity.h"
#include "ed/edinput.h"
#include "ed/edselect.h"
#include "support/testEntities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <random>
#include <set>

namespace {

using testents::Label;
using testents::Ring;
using testents::Segment;

// An axis-aligned window with x0 <= x1 and y0 <= y1, which callers have to respect. Its edges
// count as inside, and the tests on exact segment ends depend on that.
struct Box {
    double x0, y0, x1, y1;
    bool inside(const AcGePoint3d& p) const {
        return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
    }
};

// The z component of the cross product: positive when b points to the left of a, negative to the
// right, and zero when they are parallel.
double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// True when each segment has its ends on different sides of the other's line. For (0,0)-(2,2) and
// (0,2)-(2,0) the values are d1 = 4, d2 = -4, d3 = -4, d4 = 4, so they meet. Zero counts with the
// negative side, so collinear segments give false even if they overlap.
bool segmentsMeet(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& c,
                  const AcGePoint3d& d) {
    double d1 = cross(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y);
    double d2 = cross(b.x - a.x, b.y - a.y, d.x - a.x, d.y - a.y);
    double d3 = cross(d.x - c.x, d.y - c.y, a.x - c.x, a.y - c.y);
    double d4 = cross(d.x - c.x, d.y - c.y, b.x - c.x, b.y - c.y);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// Brute force, straight from each entity's own data rather than from what it draws.
bool crosses(const AcDbEntity* entity, const Box& r) {
    if (auto* s = Segment::cast(entity)) {
        // Covers a segment that lies wholly inside the window and so meets none of its edges.
        // After this, only a segment passing right through is left to find.
        if (r.inside(s->start) || r.inside(s->end)) {
            return true;
        }
        AcGePoint3d corners[] = {
            {r.x0, r.y0, 0}, {r.x1, r.y0, 0}, {r.x1, r.y1, 0}, {r.x0, r.y1, 0}};
        // The modulo closes the outline: the last edge runs from corner 3 back to corner 0.
        for (int i = 0; i < 4; ++i) {
            if (segmentsMeet(s->start, s->end, corners[i], corners[(i + 1) % 4])) {
                return true;
            }
        }
        return false;
    }
    if (auto* ring = Ring::cast(entity)) {
        // Clamping the centre to the window gives the window's point nearest to it, which is the
        // centre itself when that lies inside.
        double cx = std::clamp(ring->center.x, r.x0, r.x1);
        double cy = std::clamp(ring->center.y, r.y0, r.y1);
        double nearest = std::hypot(cx - ring->center.x, cy - ring->center.y);
        // The farthest point of a rectangle from any point is one of its corners, so four
        // distances are enough.
        double farthest = 0;
        for (double x : {r.x0, r.x1}) {
            for (double y : {r.y0, r.y1}) {
                farthest = std::max(farthest, std::hypot(x - ring->center.x, y - ring->center.y));
            }
        }
        // A ring is only its outline. With radius 10 around the origin, a window from (1,1) to
        // (2,2) reaches distances of 1.41 to 2.83 and lies in the empty middle, so it does not
        // cross.
        return nearest <= ring->radius && farthest >= ring->radius;
    }
    if (auto* label = Label::cast(entity)) {
        // A label's box is 0.6 of its height per character: height 2 with the six characters of
        // "Room 5" gives a width of 7.2.
        double width = 0.6 * label->height * static_cast<double>(label->text.size());
        return label->position.x <= r.x1 && label->position.x + width >= r.x0 &&
               label->position.y <= r.y1 && label->position.y + label->height >= r.y0;
    }
    return false;
}

// Containment needs few points because a window is convex: both ends of a segment, or two opposite
// corners of the box around a ring or a label. Types not handled here count as not contained.
bool within(const AcDbEntity* entity, const Box& r) {
    if (auto* s = Segment::cast(entity)) {
        return r.inside(s->start) && r.inside(s->end);
    }
    if (auto* ring = Ring::cast(entity)) {
        AcGeVector3d d(ring->radius, ring->radius, 0);
        return r.inside(ring->center - d) && r.inside(ring->center + d);
    }
    if (auto* label = Label::cast(entity)) {
        double width = 0.6 * label->height * static_cast<double>(label->text.size());
        return r.inside(label->position) &&
               r.inside(label->position + AcGeVector3d(width, label->height, 0));
    }
    return false;
}

// Copies a selection set into ids in the set's own order, which the callers compare as well. A set
// whose length cannot be read gives an empty list.
std::vector<AcDbObjectId> idsOf(const ads_name set) {
    std::vector<AcDbObjectId> ids;
    Adesk::Int32 n = 0;
    if (acedSSLength(set, &n) != RTNORM) {
        return ids;
    }
    for (Adesk::Int32 i = 0; i < n; ++i) {
        ads_name name;
        AcDbObjectId id;
        EXPECT_EQ(acedSSName(set, i, name), RTNORM);
        acdbGetObjectId(id, name);
        ids.push_back(id);
    }
    return ids;
}

class Selection : public ::testing::Test {
protected:
    void SetUp() override {
        testents::registerAll();
        acdbHostApplicationServices()->setWorkingDatabase(&db);
        testents::addLayer(&db, L"DUCT", 1);
        testents::addLayer(&db, L"ROOM", 3);
        testents::addRegApp(&db, L"QV_HVAC");
        // The queue is shared by the whole process, so lines left over from another test would
        // otherwise answer the interactive selection.
        EdInputQueue::instance().clear();
    }
    void TearDown() override { acdbHostApplicationServices()->setWorkingDatabase(nullptr); }

    // A random drawing of segments, rings and labels on three layers over a 1000 square (from
    // the corner given).
    void fill(int count, unsigned seed, AcGeVector3d corner = {}) {
        // A fixed seed makes a failing drawing reproducible on the same library.
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> at(0, 1000), size(0.5, 60);
        const ACHAR* layers[] = {L"0", L"DUCT", L"ROOM"};
        for (int i = 0; i < count; ++i) {
            AcGePoint3d p = AcGePoint3d(at(random), at(random), 0) + corner;
            AcDbEntity* entity = nullptr;
            switch (i % 3) {
            case 0:
                // Subtracting 30 turns the size range of 0.5 to 60 into offsets from -29.5 to 30,
                // so segments run in all directions.
                entity = new Segment(p, p + AcGeVector3d(size(random) - 30, size(random) - 30, 0));
                break;
            case 1:
                entity = new Ring(p, size(random) / 2);
                break;
            default:
                entity = new Label(p, size(random) / 10, L"Room " + std::to_wstring(i));
            }
            // The type changes with each entity and the layer with every third: 0 to 2 go on "0",
            // 3 to 5 on DUCT, 6 to 8 on ROOM. Each type therefore occurs on each layer. The ids
            // are kept in the order of appending, and that is the order expected of selections.
            ids.push_back(testents::append(&db, entity, layers[(i / 3) % 3]));
        }
    }

    // Opens each remembered entity and applies the plain geometric test. An erased entity stays in
    // ids but fails to open for reading, so it drops out without any bookkeeping.
    std::vector<AcDbObjectId> bruteForce(bool crossing, const Box& r) {
        std::vector<AcDbObjectId> found;
        for (AcDbObjectId id : ids) {
            AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
            if (entity.openStatus() == Acad::eOk &&
                (crossing ? crosses(entity, r) : within(entity, r))) {
                found.push_back(id);
            }
        }
        return found;
    }

    // Runs one window through acedSSGet and frees the set once its ids are copied out. An empty
    // result covers both a window with nothing in it and a refused call, because acedSSGet reports
    // an error for either.
    std::vector<AcDbObjectId> select(const wchar_t* mode, const Box& r,
                                     const resbuf* filter = nullptr) {
        ads_point a = {r.x0, r.y0, 0}, b = {r.x1, r.y1, 0};
        ads_name set;
        if (acedSSGet(mode, a, b, filter, set) != RTNORM) {
            return {};
        }
        std::vector<AcDbObjectId> found = idsOf(set);
        acedSSFree(set);
        return found;
    }

    // Compares random windows in both modes. Corners from -50 to 1050 let some windows start
    // outside the 1000 square or reach beyond it, and the trace names the window and mode that
    // failed.
    void compareRandomWindows(unsigned seed, int windows) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> at(-50, 1050), size(1, 250);
        for (int i = 0; i < windows; ++i) {
            double x = at(random), y = at(random);
            Box r{x, y, x + size(random), y + size(random)};
            for (bool crossing : {true, false}) {
                SCOPED_TRACE(::testing::Message() << (crossing ? "C " : "W ") << r.x0 << "," << r.y0
                                                  << " " << r.x1 << "," << r.y1);
                EXPECT_EQ(select(crossing ? L"C" : L"W", r), bruteForce(crossing, r));
            }
        }
    }

    AcDbDatabase db;
    // The ids of what the test appended, in drawing order; bruteForce looks at nothing else, so
    // entities appended directly have to be added here to be expected.
    std::vector<AcDbObjectId> ids;
};

TEST_F(Selection, CrossingAndWindowAgreeWithBruteForceOverRandomDrawings) {
    // The drawing grows over the rounds, 400, 800 and then 1200 entities, so later rounds also
    // check that additions after earlier selections are found.
    for (unsigned seed : {1u, 2u, 3u}) {
        fill(400, seed);
        compareRandomWindows(seed * 17, 60);
    }
}

// A drawing large enough that its index no longer sits in the ordinary heap.
TEST_F(Selection, AgreesWithBruteForceOnALargeDrawing) {
    fill(12000, 23);
    compareRandomWindows(24, 12);
}

TEST_F(Selection, FollowsEntitiesThatMovedOrWereErased) {
    fill(300, 9);
    compareRandomWindows(5, 10); // builds the index
    std::mt19937 random(4);
    std::uniform_real_distribution<double> shift(-300, 300);
    // Steps through 100 of the 300 entities. Even indices (0, 6, 12) are moved and odd ones (3, 9,
    // 15) erased, 50 of each. The pointer closes each entity at the end of its turn, before the
    // next selection runs.
    for (size_t i = 0; i < ids.size(); i += 3) {
        AcDbObjectPointer<AcDbEntity> entity(ids[i], AcDb::kForWrite);
        ASSERT_EQ(entity.openStatus(), Acad::eOk);
        if (i % 2 == 0) {
            if (auto* s = Segment::cast(entity.object())) {
                s->start += AcGeVector3d(shift(random), shift(random), 0);
            } else if (auto* ring = Ring::cast(entity.object())) {
                ring->center += AcGeVector3d(shift(random), shift(random), 0);
                ring->radius *= 2;
            } else if (auto* label = Label::cast(entity.object())) {
                label->position += AcGeVector3d(shift(random), shift(random), 0);
            }
        } else {
            entity->erase();
        }
    }
    // Newly appended ones are found too.
    for (int i = 0; i < 20; ++i) {
        // These go into ids too, so that the brute-force side expects them. They sit close
        // together and overlap, with radii from 3 to 22.
        ids.push_back(testents::append(&db, new Ring({500.0 + i, 500.0, 0}, 3.0 + i)));
    }
    compareRandomWindows(6, 60);
}

// Patches of drawing far apart leave most cells of a level empty; windows within a patch,
// across patches and around everything, repeated well past the drawing settling.
TEST_F(Selection, AgreesWithBruteForceOnPatchesFarApart) {
    // Distances range from millions of units down to a single one: the last patch starts at x =
    // 1001, just beside the 1000-wide first one.
    const AcGeVector3d corners[] = {
        {0, 0, 0}, {250000, 0, 0}, {-400000, 3e6, 0}, {1e7, -2e7, 0}, {1001, 0, 0}};
    unsigned seed = 11;
    for (const AcGeVector3d& corner : corners) {
        fill(90, seed++, corner);
    }
    std::mt19937 random(12);
    std::uniform_real_distribution<double> at(-50, 1050), size(1, 250);
    std::uniform_int_distribution<int> patch(0, 4);
    for (int i = 0; i < 80; ++i) {
        AcGeVector3d corner = corners[patch(random)];
        double x = at(random) + corner.x, y = at(random) + corner.y;
        Box r{x, y, x + size(random), y + size(random)};
        // Of every ten windows, eight are small and lie around one patch, one surrounds
        // everything, and one spans far-apart patches. The top edge of the latter, at 3000500,
        // cuts through the patch that starts at y = 3000000.
        if (i % 10 == 9) {
            r = Box{-450000, -1, 260000, 3e6 + 500}; // three patches
        } else if (i % 10 == 8) {
            r = Box{-1e9, -1e9, 1e9, 1e9};
        }
        for (bool crossing : {true, false}) {
            SCOPED_TRACE(::testing::Message() << (crossing ? "C " : "W ") << r.x0 << "," << r.y0
                                              << " " << r.x1 << "," << r.y1);
            EXPECT_EQ(select(crossing ? L"C" : L"W", r), bruteForce(crossing, r));
        }
    }
}

// Changes that do not pass through an open and a close: undo, and a drawing read into the
// database in place of what it held.
TEST_F(Selection, FollowsUndoAndADrawingReadIntoTheDatabase) {
    AcDbObjectId line = testents::append(&db, new AcDbLine({0, 0, 0}, {10, 0, 0}));
    // Thin windows around the line's first place at y = 0 and its second at y = 50, far enough
    // apart that neither can catch the line in the other's place.
    Box there{-1, -1, 11, 1}, moved{-1, 49, 11, 51};
    // Selecting before the change matters: whatever is remembered from this call has to be dropped
    // later.
    EXPECT_EQ(select(L"C", there), std::vector<AcDbObjectId>{line});
    {
        AcDbObjectPointer<AcDbLine> entity(line, AcDb::kForWrite);
        entity->setStartPoint({0, 50, 0});
        entity->setEndPoint({10, 50, 0});
    }
    EXPECT_EQ(select(L"C", moved), std::vector<AcDbObjectId>{line});
    ASSERT_EQ(db.undo(), Acad::eOk);
    EXPECT_EQ(select(L"C", there), std::vector<AcDbObjectId>{line});
    EXPECT_TRUE(select(L"C", moved).empty());

    auto path = std::filesystem::temp_directory_path() / "selection-read.dwg";
    {
        AcDbDatabase other;
        AcDbBlockTableRecord* space = nullptr;
        acdbOpenObject(space, other.modelSpaceId(), AcDb::kForWrite);
        auto* far = new AcDbLine({100, 100, 0}, {110, 100, 0});
        // The working database is still db, so the defaults are taken from the other one by name.
        far->setDatabaseDefaults(&other);
        space->appendAcDbEntity(far);
        // Line and block record are closed before saving, since they are open for writing until
        // then.
        far->close();
        space->close();
        ASSERT_EQ(other.saveAs(path.wstring().c_str()), Acad::eOk);
    }
    ASSERT_EQ(db.readDwgFile(path.wstring().c_str()), Acad::eOk);
    // The earlier line has gone with the old contents, and the window around the line from the
    // file now finds exactly one entity.
    EXPECT_TRUE(select(L"C", there).empty());
    EXPECT_EQ(select(L"C", {99, 99, 111, 101}).size(), 1u);
    std::filesystem::remove(path);
}

// An entity drawing several paths: some repeat the one before, some start where it ends.
class Chain : public AcDbEntity {
public:
    TESTENTS_CLASS(Chain, L"TESTCHAIN")
    std::vector<std::vector<AcGePoint3d>> paths;

    // Sends each path as a polyline of its own, so nothing in the drawing calls joins the end of
    // one to the start of the next.
    bool worldDraw(AcGiWorldDraw* mode) override {
        for (const auto& path : paths) {
            mode->geometry().polyline(static_cast<Adesk::UInt32>(path.size()), path.data());
        }
        return true;
    }
};

// A window crossing one path of an entity drawing repeated and joined paths finds it, and one
// over the gap between paths that do not join does not.
TEST_F(Selection, CrossesEachPathOfAnEntityAndNoGapBetweenThem) {
    // The class is defined in this test source, so its descriptor has to exist and the class
    // hierarchy be rebuilt before an instance goes into the database.
    Chain::desc();
    acrxBuildClassHierarchy();
    auto* chain = new Chain;
    chain->paths = {{{0, 0, 0}, {10, 0, 0}},    {{0, 0, 0}, {10, 0, 0}},
                    {{10, 0, 0}, {10, 10, 0}},  {{20, 20, 0}, {30, 20, 0}},
                    {{30, 20, 0}, {30, 30, 0}}, {{30, 30, 0}, {40, 40, 0}, {50, 30, 0}}};
    AcDbObjectId id = testents::append(&db, chain);
    struct Case {
        Box window;
        bool found;
    } cases[] = {
        {{4, -1, 6, 1}, true},     // the first path, drawn twice
        {{9, 4, 11, 6}, true},     // the path continuing it
        {{14, 14, 16, 16}, false}, // between the end of that and the next path's start
        {{4, 4, 6, 6}, false},     // in the corner the first two make
        {{24, 19, 26, 21}, true},  {{29, 24, 31, 26}, true},
        {{44, 34, 46, 36}, true},  {{39, 31, 41, 33}, false}, // under the last path's apex
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.window.x0 << "," << c.window.y0);
        EXPECT_EQ(select(L"C", c.window),
                  c.found ? std::vector<AcDbObjectId>{id} : std::vector<AcDbObjectId>{});
    }
}

// Windows whose edges are exactly on the ends of a segment far from the origin, where the
// coordinates have more digits than single precision keeps.
TEST_F(Selection, WindowsOnTheEndsOfASegmentFarOut) {
    // Single precision has steps of 0.0625 near 1000000 and 0.125 near 2000000, so 1000000.1 would
    // become 1000000.125 and 2000000.3 would become 2000000.25. Comparisons made on such values
    // would misjudge the windows below.
    AcGePoint3d a(1000000.1, 2000000.3, 0), b(1000000.7, 2000000.9, 0);
    AcDbObjectId id = testents::append(&db, new Segment(a, b));
    // The neighbouring double, about 1.2e-10 away at this size. Moving one edge by that much must
    // be enough to change the answer.
    auto after = [](double v) { return std::nextafter(v, 1e300); };
    auto before = [](double v) { return std::nextafter(v, -1e300); };
    struct Case {
        const wchar_t* mode;
        Box window;
        bool found;
    } cases[] = {
        {L"W", {a.x, a.y, b.x, b.y}, true},
        {L"W", {a.x, a.y, before(b.x), b.y}, false},
        {L"W", {after(a.x), a.y, b.x, b.y}, false},
        {L"C", {b.x, b.y, b.x + 1, b.y + 1}, true},
        {L"C", {after(b.x), b.y, b.x + 1, b.y + 1}, false},
        {L"C", {a.x - 1, a.y - 1, a.x, a.y}, true},
        {L"C", {a.x - 1, a.y - 1, a.x, before(a.y)}, false},
    };
    for (const Case& c : cases) {
        // The loop variable is a reference into the array, so the subtraction gives the index of
        // the failing case.
        SCOPED_TRACE(::testing::Message() << static_cast<char>(c.mode[0]) << " " << &c - cases);
        EXPECT_EQ(select(c.mode, c.window),
                  c.found ? std::vector<AcDbObjectId>{id} : std::vector<AcDbObjectId>{});
    }
}

TEST_F(Selection, AllLastPreviousAndPick) {
    fill(30, 3);
    ads_name set;
    ASSERT_EQ(acedSSGet(L"X", nullptr, nullptr, nullptr, set), RTNORM);
    EXPECT_EQ(idsOf(set), ids);
    ASSERT_EQ(acedSSGet(L"_L", nullptr, nullptr, nullptr, set), RTNORM);
    EXPECT_EQ(idsOf(set), std::vector<AcDbObjectId>{ids.back()});
    // The previous set is the one made by the call just before, the last entity, and not the whole
    // drawing selected first.
    ASSERT_EQ(acedSSGet(L"P", nullptr, nullptr, nullptr, set), RTNORM);
    EXPECT_EQ(idsOf(set), std::vector<AcDbObjectId>{ids.back()});

    // Lies beyond x = 2000, clear of the random entities, so a pick there can only hit this
    // segment.
    AcDbObjectId segment = testents::append(&db, new Segment({2000, 0, 0}, {2010, 10, 0}));
    // On the line y = x - 2000 the first point is exact, while the second is 3 too high, about 2.1
    // away from the segment.
    ads_point onIt = {2005, 5, 0}, offIt = {2005, 8, 0};
    ASSERT_EQ(acedSSGet(nullptr, onIt, nullptr, nullptr, set), RTNORM);
    EXPECT_EQ(idsOf(set), std::vector<AcDbObjectId>{segment});
    EXPECT_EQ(acedSSGet(nullptr, offIt, nullptr, nullptr, set), RTERROR);
    EXPECT_EQ(acedSSGet(L"Q", nullptr, nullptr, nullptr, set), RTERROR);
    // Crossing needs two corners; with the second one null the call is refused.
    EXPECT_EQ(acedSSGet(L"C", onIt, nullptr, nullptr, set), RTERROR);
}

TEST_F(Selection, HiddenLayersAndInvisibleEntitiesAreNotSelectedByGeometry) {
    AcDbObjectId onDuct = testents::append(&db, new Segment({0, 0, 0}, {10, 0, 0}), L"DUCT");
    AcDbObjectId invisible = testents::append(&db, new Segment({0, 1, 0}, {10, 1, 0}));
    {
        AcDbObjectPointer<AcDbEntity> entity(invisible, AcDb::kForWrite);
        entity->setVisibility(AcDb::kInvisible);
    }
    {
        AcDbLayerTableRecord* layer = nullptr;
        AcDbObjectId layerId;
        AcDbLayerTable* table = nullptr;
        db.getLayerTable(table, AcDb::kForRead);
        table->getAt(L"DUCT", layerId);
        // The table is closed as soon as the id is known, and the layer record is then opened for
        // writing through that id.
        table->close();
        acdbOpenObject(layer, layerId, AcDb::kForWrite);
        layer->setIsOff(true);
        layer->close();
    }
    EXPECT_TRUE(select(L"C", {-1, -1, 11, 2}).empty());
    ads_name set;
    // "X" takes the whole drawing whatever is displayed, so the entity on the layer that is off
    // and the invisible one are both returned.
    ASSERT_EQ(acedSSGet(L"X", nullptr, nullptr, nullptr, set), RTNORM);
    EXPECT_EQ(idsOf(set), (std::vector<AcDbObjectId>{onDuct, invisible}));

    // Shown entities among hidden ones, on layers in turn.
    AcDbObjectId onZero = testents::append(&db, new Segment({0, 0.5, 0}, {10, 0.5, 0}));
    testents::append(&db, new Segment({0, 0.6, 0}, {10, 0.6, 0}), L"DUCT");
    AcDbObjectId onRoom = testents::append(&db, new Segment({0, 0.7, 0}, {10, 0.7, 0}), L"ROOM");
    AcDbObjectId againOnZero = testents::append(&db, new Segment({0, 0.8, 0}, {10, 0.8, 0}));
    // Six segments lie in this window. The two on DUCT and the invisible one drop out, and the
    // other three keep their drawing order.
    EXPECT_EQ(select(L"C", {-1, -1, 11, 2}),
              (std::vector<AcDbObjectId>{onZero, onRoom, againOnZero}));
}

// Filters: a table of filter lists and the brute-force predicate each must match.
TEST_F(Selection, FiltersOnTypeLayerColourAndExtendedData) {
    fill(60, 8);
    // Every fourth entity gets the module's extended data, every fifth a colour of its own.
    for (size_t i = 0; i < ids.size(); ++i) {
        AcDbObjectPointer<AcDbEntity> entity(ids[i], AcDb::kForWrite);
        if (i % 4 == 0) {
            // Extended data starts with the application's name, under which it is later asked for,
            // followed by the values. The eight characters allocated are exactly "QV_HVAC" and its
            // terminator.
            resbuf* xdata = new resbuf;
            xdata->restype = 1001;
            xdata->resval.rstring = static_cast<ACHAR*>(std::malloc(8 * sizeof(ACHAR)));
            std::wcscpy(xdata->resval.rstring, L"QV_HVAC");
            xdata->rbnext = new resbuf;
            xdata->rbnext->restype = 1070;
            xdata->rbnext->resval.rint = static_cast<short>(i);
            ASSERT_EQ(entity->setXData(xdata), Acad::eOk);
            // The chain still belongs to the caller after setXData, so it is released here.
            dbReleaseResbufs(xdata);
        }
        if (i % 5 == 0) {
            entity->setColorIndex(5);
        }
    }
    // Makes a filter item that points at a literal, which is why these items must not be given to
    // dbReleaseResbufs. The link is set later, once the items have their final place in a vector.
    auto text = [](int code, const wchar_t* value) {
        resbuf rb;
        rb.restype = static_cast<short>(code);
        rb.resval.rstring = const_cast<ACHAR*>(value);
        return rb;
    };
    auto number = [](int code, int value) {
        resbuf rb;
        rb.restype = static_cast<short>(code);
        rb.resval.rint = static_cast<short>(value);
        return rb;
    };
    auto isType = [](const AcDbEntity* e, const wchar_t* type) { return edDxfTypeName(e) == type; };
    auto layerIs = [](const AcDbEntity* e, const wchar_t* name) {
        return std::wstring(e->layer()) == name;
    };
    // A filter list beside the predicate that says the same in plain code. The items are linked
    // only when the case runs.
    struct Case {
        const char* what;
        std::vector<resbuf> items;
        std::function<bool(const AcDbEntity*)> expected;
    };
    // In these lists neighbouring items must all match, and a comma separates alternatives within
    // one string. Items with code -4 open and close logical groups, or set the comparison for the
    // item that follows: "<" before colour 100 accepts 5 and refuses 256, the value of entities
    // coloured by layer.
    std::vector<Case> cases = {
        {"type", {text(0, L"TESTRING")}, [&](auto e) { return isType(e, L"TESTRING"); }},
        {"type and layer",
         {text(0, L"TESTSEGMENT,TESTLABEL"), text(8, L"duct")},
         [&](auto e) { return !isType(e, L"TESTRING") && layerIs(e, L"DUCT"); }},
        {"layer wildcard", {text(8, L"~R*")}, [&](auto e) { return !layerIs(e, L"ROOM"); }},
        {"or",
         {text(-4, L"<OR"), text(8, L"ROOM"), text(0, L"TESTRING"), text(-4, L"OR>")},
         [&](auto e) { return layerIs(e, L"ROOM") || isType(e, L"TESTRING"); }},
        {"not",
         {text(-4, L"<NOT"), text(0, L"TESTLABEL"), text(-4, L"NOT>")},
         [&](auto e) { return !isType(e, L"TESTLABEL"); }},
        {"xor",
         {text(-4, L"<XOR"), text(8, L"0"), text(0, L"TESTRING"), text(-4, L"XOR>")},
         [&](auto e) { return layerIs(e, L"0") != isType(e, L"TESTRING"); }},
        {"colour", {number(62, 5)}, [](auto e) { return e->colorIndex() == 5; }},
        {"colour bylayer", {number(62, 256)}, [](auto e) { return e->colorIndex() == 256; }},
        {"relational",
         {text(-4, L"<"), number(62, 100)},
         [](auto e) { return e->colorIndex() < 100; }},
        {"extended data",
         {text(-3, nullptr), text(1001, L"QV_*")},
         [](auto e) {
             // The chain returned is released by the caller; it is null for entities without data
             // of that application.
             resbuf* data = e->xData(L"QV_HVAC");
             bool has = data != nullptr;
             dbReleaseResbufs(data);
             return has;
         }},
        {"nested",
         {text(-4, L"<AND"), text(-4, L"<OR"), text(8, L"DUCT"), text(8, L"ROOM"), text(-4, L"OR>"),
          text(-4, L"<NOT"), text(0, L"TESTLABEL"), text(-4, L"NOT>"), text(-4, L"AND>")},
         [&](auto e) { return !layerIs(e, L"0") && !isType(e, L"TESTLABEL"); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Links each item to its successor and leaves the last one's link alone. Writing i + 1 <
        // size avoids the unsigned wrap-around that size - 1 would give for an empty list.
        for (size_t i = 0; i + 1 < c.items.size(); ++i) {
            c.items[i].rbnext = &c.items[i + 1];
        }
        std::vector<AcDbObjectId> expected;
        for (AcDbObjectId id : ids) {
            AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
            if (c.expected(entity.object())) {
                expected.push_back(id);
            }
        }
        ads_name set;
        int status = acedSSGet(L"X", nullptr, nullptr, c.items.data(), set);
        // A filter that matches nothing is reported as an error and not as an empty set, so the
        // set is read only on success.
        EXPECT_EQ(status, expected.empty() ? RTERROR : RTNORM);
        if (status == RTNORM) {
            EXPECT_EQ(idsOf(set), expected);
        }
        // A window over everything with the same filter agrees.
        EXPECT_EQ(select(L"C", {-100, -100, 1200, 1200}, c.items.data()), expected);
    }
    // Malformed: an unclosed group, a NOT of two.
    std::vector<resbuf> unclosed = {text(-4, L"<OR"), text(8, L"ROOM")};
    unclosed[0].rbnext = &unclosed[1];
    ads_name set;
    EXPECT_EQ(acedSSGet(L"X", nullptr, nullptr, unclosed.data(), set), RTERROR);
    std::vector<resbuf> notOfTwo = {text(-4, L"<NOT"), text(8, L"ROOM"), text(8, L"0"),
                                    text(-4, L"NOT>")};
    for (size_t i = 0; i + 1 < notOfTwo.size(); ++i) {
        notOfTwo[i].rbnext = &notOfTwo[i + 1];
    }
    EXPECT_EQ(acedSSGet(L"X", nullptr, nullptr, notOfTwo.data(), set), RTERROR);
}

TEST_F(Selection, SetFunctions) {
    fill(6, 1);
    ads_name set, first, second, result;
    acdbGetAdsName(first, ids[0]);
    acdbGetAdsName(second, ids[1]);
    ASSERT_EQ(acedSSAdd(nullptr, nullptr, set), RTNORM);
    // Starts at a value no set can have, so the 0 checked next must have been written by the call.
    Adesk::Int32 n = -1;
    EXPECT_EQ(acedSSLength(set, &n), RTNORM);
    EXPECT_EQ(n, 0);
    // Adding to an existing set changes it in place: the result has the same name as the set
    // passed in.
    EXPECT_EQ(acedSSAdd(first, set, result), RTNORM);
    EXPECT_TRUE(ads_name_equal(set, result));
    EXPECT_EQ(acedSSAdd(first, set, result), RTNORM); // once only
    EXPECT_EQ(acedSSAdd(second, set, result), RTNORM);
    EXPECT_EQ(idsOf(set), (std::vector<AcDbObjectId>{ids[0], ids[1]}));
    EXPECT_EQ(acedSSMemb(second, set), RTNORM);
    EXPECT_EQ(acedSSDel(first, set), RTNORM);
    EXPECT_EQ(acedSSDel(first, set), RTERROR);
    EXPECT_EQ(acedSSMemb(first, set), RTERROR);
    ads_name name;
    // One member is left after the deletion, so the valid indices end at 0.
    EXPECT_EQ(acedSSName(set, 1, name), RTERROR);
    EXPECT_EQ(acedSSName(set, -1, name), RTERROR);
    EXPECT_EQ(acedSSFree(set), RTNORM);
    // Freeing ends the name's life: a second free and a length request are both refused.
    EXPECT_EQ(acedSSFree(set), RTERROR);
    EXPECT_EQ(acedSSLength(set, &n), RTERROR);
}

TEST_F(Selection, InteractiveSelectionFromTheInputQueue) {
    AcDbObjectId a = testents::append(&db, new Segment({0, 0, 0}, {10, 0, 0}));
    AcDbObjectId b = testents::append(&db, new Segment({20, 0, 0}, {30, 0, 0}));
    AcDbObjectId c = testents::append(&db, new Ring({50, 50, 0}, 2));
    auto& queue = EdInputQueue::instance();
    // An answer that hits an entity adds it, and one that hits nothing becomes the first corner of
    // a window. Left to right asks for whole entities, and the ring, from 48 to 52 in both
    // directions, fits between 45 and 55.
    queue.pushLine(L"5,0");   // picks a
    queue.pushLine(L"45,45"); // nothing there: first corner of a window
    queue.pushLine(L"55,55"); // left to right: a window around c
    queue.pushLine(L"C");     // crossing from two corners
    // This narrow box cuts through b without containing either end, so it only finds b as a
    // crossing.
    queue.pushLine(L"25,-1");
    queue.pushLine(L"26,1");
    queue.pushLine(L""); // done
    ads_name set;
    ASSERT_EQ(acedSSGet(nullptr, nullptr, nullptr, nullptr, set), RTNORM);
    // The set keeps the order of picking, a, c, b, and not the drawing order a, b, c.
    EXPECT_EQ(idsOf(set), (std::vector<AcDbObjectId>{a, c, b}));
    queue.pushLine(L"ESC");
    EXPECT_EQ(acedSSGet(nullptr, nullptr, nullptr, nullptr, set), RTCAN);
    // An empty queue answers as Esc does.
    EXPECT_EQ(acedSSGet(nullptr, nullptr, nullptr, nullptr, set), RTCAN);
}

TEST_F(Selection, ExtentsAndWildcards) {
    EXPECT_TRUE(edselect::modelSpaceExtents(&db).isEmpty());
    testents::append(&db, new Segment({-5, 2, 0}, {10, 4, 0}));
    testents::append(&db, new Ring({0, 0, 0}, 3));
    AcDbExtents box = edselect::modelSpaceExtents(&db);
    // Left, right and top come from the segment, and the bottom from the ring, whose radius of 3
    // reaches down to -3.
    EXPECT_NEAR(box.minPoint().x, -5, 1e-6);
    EXPECT_NEAR(box.minPoint().y, -3, 1e-6);
    EXPECT_NEAR(box.maxPoint().x, 10, 1e-6);
    EXPECT_NEAR(box.maxPoint().y, 4, 1e-6);

    // Matching ignores case. "?" stands for one character, "#" for a digit, "@" for a letter and
    // "." for one that is neither; "~" in front negates the pattern and inside brackets the set. A
    // comma separates alternatives unless a backquote precedes it, so "A`,B" matches the text
    // "A,B" itself.
    struct Case {
        const wchar_t* pattern;
        const wchar_t* text;
        bool match;
    } cases[] = {
        {L"*", L"", true},         {L"DUCT", L"duct", true}, {L"D?CT", L"DUCT", true},
        {L"D#", L"D1", true},      {L"D#", L"DX", false},    {L"@@", L"ab", true},
        {L"~R*", L"ROOM", false},  {L"~R*", L"DUCT", true},  {L"[AB]*", L"BX", true},
        {L"[~AB]*", L"BX", false}, {L"A,B,C", L"b", true},   {L"A`,B", L"A,B", true},
        {L"*-*", L"DUCT-1", true}, {L"[0-9]x", L"5X", true}, {L".", L"-", true},
        {L".", L"a", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(edselect::wildcardMatch(c.pattern, c.text), c.match)
            << "pattern " << testing::PrintToString(std::wstring(c.pattern));
    }
}

} // namespace
