// What the duct tests share: the registered duct class, hand-made DWG records in the order the
// duct files its items, and a field-by-field comparison of two ducts.
#pragma once

#include "db/dbfiler.h"
#include "ducts/qvDuct.h"

#include <gtest/gtest.h>

#include <vector>

// Registers the duct class for the suite and deletes it afterwards, as the module does.
class DuctClassTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QvDuct::rxInit(); }
    static void TearDownTestSuite() { QvDuct::rxUninit(); }
    // Every query and edit of a test's ducts keeps the open protocol.
    void SetUp() override { acdbResetProtocolFaults(); }
    void TearDown() override { EXPECT_EQ(acdbProtocolFaults(), 0) << acdbLastProtocolFault(); }
};

// A record as the duct reads it: the entity's own part, then whatever the test writes.
inline void writeEntityPart(MemoryDwgFiler& filer) {
    AcDbEntity entity;
    ASSERT_EQ(entity.dwgOutFields(&filer), Acad::eOk);
}

// The items every version begins with, after the version number.
struct CommonItems {
    AcGePoint3d start{1, 2, 3};
    AcGePoint3d end{40, 50, 6};
    Adesk::Int32 ductId = 77;
    bool reserved = false;
    bool visible = false;
    AcGePoint3d reservedPoint{7, 8, 9};
};

inline void writeCommonItems(MemoryDwgFiler& filer, const CommonItems& items) {
    filer.writePoint3d(items.start);
    filer.writePoint3d(items.end);
    filer.writeInt32(items.ductId);
    filer.writeBool(items.reserved);
    filer.writeBool(items.visible);
    filer.writePoint3d(items.reservedPoint);
}

inline void expectSamePoint(const AcGePoint3d& actual, const AcGePoint3d& expected) {
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
    EXPECT_DOUBLE_EQ(actual.z, expected.z);
}

// Within what the module's short pi leaves of a computed point.
inline void expectNear(const AcGePoint3d& actual, const AcGePoint3d& expected) {
    constexpr double kTolerance = 1e-7;
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

inline std::vector<double> hangersOf(const QvDuct& duct) {
    std::vector<double> distances;
    for (INT_PTR i = 0; i < duct.arHangerDist.GetSize(); ++i) {
        distances.push_back(duct.arHangerDist.GetAt(i));
    }
    return distances;
}

inline void expectSameFields(const QvDuct& actual, const QvDuct& expected) {
    EXPECT_EQ(actual.sSizeFor, expected.sSizeFor);
    EXPECT_EQ(actual.sDwg, expected.sDwg);
    EXPECT_EQ(actual.bLockWidth, expected.bLockWidth);
    EXPECT_EQ(actual.bLockDepth, expected.bLockDepth);
    EXPECT_EQ(actual.bLockShape, expected.bLockShape);
    expectSamePoint(actual.ptStart, expected.ptStart);
    expectSamePoint(actual.ptEnd, expected.ptEnd);
    EXPECT_EQ(actual.ixDuct, expected.ixDuct);
    expectSamePoint(actual.ptReserved, expected.ptReserved);
    EXPECT_EQ(actual.bReserved, expected.bReserved);
    EXPECT_EQ(actual.bVisible, expected.bVisible);
    EXPECT_EQ(actual.bReverseArrows, expected.bReverseArrows);
    EXPECT_EQ(actual.bDwgStart, expected.bDwgStart);
    EXPECT_EQ(actual.bDwgEnd, expected.bDwgEnd);
    EXPECT_EQ(hangersOf(actual), hangersOf(expected));
}

// A duct whose every field differs from its default.
inline void fillEveryField(QvDuct& duct) {
    duct.sSizeFor = L"12x8";
    duct.sDwg = L"Level 2.dwg";
    duct.bLockWidth = true;
    duct.bLockDepth = true;
    duct.bLockShape = true;
    duct.setStartPoint({10.5, -3.25, 96.0}, true);
    duct.setEndPoint({110.0, 40.0, 108.0}, true);
    duct.setDuctId(4711);
    duct.setReservedPoint({1.0, 2.0, 3.0});
    duct.bReserved = false;
    duct.bVisible = false;
    duct.setReverseArrows(true);
    duct.setDwgStart(true);
    duct.setDwgEnd(true);
    duct.addHangerDistance(12.0);
    duct.addHangerDistance(-24.5);
}
