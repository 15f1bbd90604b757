// Room outlines of older drawings: marked 2D polylines gathered into the drawing record's
// room list and found around a point by their box and a ray test, and the application
// object's LISP look-ups of them.
#include "shell/projectFixture.h"

#include "db/db2dpoly.h"
#include "db/dbpolyline.h"
#include "lisp/adslib.h"
#include "rooms/legacyRoomOutlines.h"
#include "shell/drawingUtils.h"

#include <vector>

namespace {

class LegacyRooms : public ModuleWithDocuments {
protected:
    void SetUp() override {
        ModuleWithDocuments::SetUp();
        open(folder("job", false) + "/old plan.dwg");
        ASSERT_TRUE(lisp(L"(regapp \"VELLORAN\")").ok);
    }
    // A 2D polyline through the points (not closed: outlines are closed whatever the flag
    // says), marked with the extended data given as key and value texts.
    static AcDbObjectId addOutline(const std::vector<AcGePoint2d>& corners,
                                   const std::vector<const wchar_t*>& marks = {L"ROOM OUTLINE",
                                                                               L"YES"}) {
        AcGePoint3dArray vertices;
        for (const AcGePoint2d& p : corners) {
            vertices.append(AcGePoint3d(p.x, p.y, 0.0));
        }
        auto* polyline = new AcDb2dPolyline(AcDb::k2dSimplePoly, vertices, 2.0, false);
        if (appendToModelSpace(polyline) != Acad::eOk) {
            return AcDbObjectId();
        }
        if (!marks.empty()) {
            resbuf* chain = acutBuildList(1001, L"VELLORAN", 0);
            resbuf* tail = chain;
            for (const wchar_t* text : marks) {
                tail->rbnext = acutBuildList(1000, text, 0);
                tail = tail->rbnext;
            }
            EXPECT_EQ(polyline->setXData(chain), Acad::eOk);
            acutRelRb(chain);
        }
        AcDbObjectId id = polyline->objectId();
        polyline->close();
        return id;
    }
    static std::vector<AcGePoint2d> square(double x, double y, double size) {
        return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    }
    RoomInfoList& rooms() { return app->getCurrentDocData()->lstRoomInfo; }
    AcDbObjectId find(double x, double y) { return findLegacyRoomOutline({x, y}, rooms()); }
};

TEST_F(LegacyRooms, OnlyMarkedTwoDimensionalPolylinesAreCollected) {
    const AcDbObjectId room = addOutline({{0, 0}, {30, -5}, {40, 20}, {-10, 25}});
    addOutline(square(100, 100, 10), {L"ROOM OUTLINE", L"yes"});
    addOutline(square(200, 100, 10), {L"ROOM_NUMBER", L"101"});
    addOutline(square(300, 100, 10), {});
    // Another kind of polyline with the same mark.
    auto* light = new AcDbPolyline();
    light->addVertexAt(0, AcGePoint2d(0, 0));
    light->addVertexAt(1, AcGePoint2d(5, 5));
    ASSERT_EQ(appendToModelSpace(light), Acad::eOk);
    ASSERT_EQ(setXDataValue(light, L"ROOM OUTLINE", L"YES"), Acad::eOk);
    light->close();
    const AcDbObjectId empty = addOutline({}, {L"ROOM_NUMBER", L"7", L"ROOM OUTLINE", L"YES"});

    collectLegacyRoomOutlines(kLegacyRoomOutlineKey, rooms());
    ASSERT_EQ(rooms().GetCount(), 2);
    const RoomInfo first = rooms().GetHead();
    EXPECT_EQ(first.idPolyline, room);
    EXPECT_EQ(first.dMinX, -10.0);
    EXPECT_EQ(first.dMaxX, 40.0);
    EXPECT_EQ(first.dMinY, -5.0);
    EXPECT_EQ(first.dMaxY, 25.0);
    // No vertex: listed with the empty box.
    const RoomInfo second = rooms().GetTail();
    EXPECT_EQ(second.idPolyline, empty);
    EXPECT_EQ(second.dMinX, 1.0);
    EXPECT_EQ(second.dMaxX, 0.0);
    EXPECT_EQ(second.dMinY, 1.0);
    EXPECT_EQ(second.dMaxY, 0.0);

    // Collecting again starts over.
    collectLegacyRoomOutlines(kLegacyRoomOutlineKey, rooms());
    EXPECT_EQ(rooms().GetCount(), 2);
    collectLegacyRoomOutlines(L"NO SUCH MARK", rooms());
    EXPECT_TRUE(rooms().IsEmpty());
}

TEST_F(LegacyRooms, TheBoxThenTheRayDecide) {
    // An L: the notch at the top right lies inside the box.
    const AcDbObjectId ell = addOutline({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}});
    const AcDbObjectId plain = addOutline(square(50, 0, 10));
    struct Case {
        double x, y;
        AcDbObjectId expected;
    } cases[] = {
        {5, 5, ell},
        {15, 5, ell},
        {5, 15, ell},
        {15, 15, {}},   // the notch
        {55, 0, plain}, // on the bottom edge: only the top edge is above
        {55, 5, plain},
        // On the vertical edges, which are never crossed: the top edge ends at the left
        // corner (counted) and starts at the right one (not counted).
        {50, 5, plain},
        {60, 5, {}},
        {55, 10, {}}, // on the top edge: nothing above
        {10, 5, ell}, // straight below the notch's corner, counted once
        {100, 100, {}},
        {-1, 5, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find(c.x, c.y), c.expected) << c.x << ", " << c.y;
    }
}

TEST_F(LegacyRooms, NestedOutlinesAnswerTheFirstThatHoldsThePoint) {
    const AcDbObjectId outer = addOutline(square(0, 0, 100));
    const AcDbObjectId inner = addOutline(square(40, 40, 20));
    EXPECT_EQ(find(50, 50), outer);
    EXPECT_EQ(find(10, 10), outer);
    rooms().RemoveAll();
    rooms().AddTail(RoomInfo{40, 60, 40, 60, inner});
    rooms().AddTail(RoomInfo{0, 100, 0, 100, outer});
    EXPECT_EQ(find(50, 50), inner);
}

TEST_F(LegacyRooms, TheListIsACacheUntilItIsCleared) {
    EXPECT_TRUE(find(5, 5).isNull());
    // Nothing found: the list stays empty, so the next find collects again.
    EXPECT_TRUE(rooms().IsEmpty());
    const AcDbObjectId first = addOutline(square(0, 0, 10));
    EXPECT_EQ(find(5, 5), first);
    addOutline(square(20, 0, 10));
    EXPECT_TRUE(find(25, 5).isNull());
    app->clearRoomList();
    EXPECT_FALSE(find(25, 5).isNull());
    // An outline erased since it was listed is passed over.
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, first, AcDb::kForWrite), Acad::eOk);
    entity->erase();
    entity->close();
    EXPECT_TRUE(find(5, 5).isNull());
}

// The look-ups as LISP reaches them.
int lookUpOutline() {
    getAppData()->lispGetLegacyRoomOutline();
    return RSRSLT;
}
int lookUpIndex() {
    getAppData()->lispGetLegacyRoomIndex();
    return RSRSLT;
}

TEST_F(LegacyRooms, LispLooksUpTheOutlineAndItsRoomIndex) {
    lispDefineHostFunction(L"test-legacy-outline", lookUpOutline);
    lispDefineHostFunction(L"test-legacy-index", lookUpIndex);
    const AcDbObjectId numbered =
        addOutline(square(0, 0, 10), {L"ROOM OUTLINE", L"YES", L"ixRoomL", L"42"});
    addOutline(square(20, 0, 10), {L"ROOM OUTLINE", L"YES", L"ixRoomL", L"4x"});
    addOutline(square(40, 0, 10));

    EXPECT_EQ(lisp(L"(test-legacy-index '(5.0 5.0))").value, L"42");
    EXPECT_EQ(lisp(L"(test-legacy-index '(25.0 5.0 1.0))").value, L"nil");
    EXPECT_EQ(lisp(L"(test-legacy-index '(45.0 5.0))").value, L"nil");
    EXPECT_EQ(lisp(L"(test-legacy-index '(95.0 5.0))").value, L"\"\"");
    EXPECT_EQ(lisp(L"(test-legacy-outline '(95.0 5.0))").value, L"\"\"");
    wchar_t handle[32];
    numbered.handle().getIntoAsciiBuffer(handle);
    EXPECT_EQ(lisp(L"(cdr (assoc 5 (entget (test-legacy-outline '(5.0 5.0)))))").value,
              L"\"" + std::wstring(handle) + L"\"");
    // Exactly one point, nothing else.
    EXPECT_EQ(lisp(L"(test-legacy-outline '(5.0 5.0) '(5.0 5.0))").value, L"nil");
    EXPECT_EQ(lisp(L"(test-legacy-outline 5.0)").value, L"nil");
    EXPECT_EQ(lisp(L"(test-legacy-outline)").value, L"nil");
}

} // namespace
