#include "db/dbents.h"
#include "db/dbfiler.h"
#include "db/dbsymtb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

bool near(const AcGePoint3d& a, const AcGePoint3d& b, double tol = 1e-9) {
    return a.distanceTo(b) <= tol;
}

// Every kind goes out and back through both memory filers and must answer the same fields
// (compared by writing the copy out again).
struct RoundTripCase {
    const char* name;
    std::function<AcDbEntity*()> make;
};

std::vector<std::wstring> dxfItems(const AcDbEntity* entity, AcDbDatabase* db) {
    MemoryDxfFiler filer(db);
    entity->dxfOutFields(&filer);
    filer.rewind();
    std::vector<std::wstring> items;
    resbuf item;
    while (filer.readItem(&item) == Acad::eOk) {
        std::wstring text = std::to_wstring(item.restype) + L":";
        switch (dxfValueKind(item.restype)) {
        case DxfValueKind::kText:
        case DxfValueKind::kHandle:
            text += item.resval.rstring;
            break;
        case DxfValueKind::kPoint:
            for (double v : item.resval.rpoint) {
                text += std::to_wstring(std::round(v * 1e6) / 1e6) + L",";
            }
            break;
        case DxfValueKind::kReal:
            text += std::to_wstring(std::round(item.resval.rreal * 1e6) / 1e6);
            break;
        case DxfValueKind::kInt32:
            text += std::to_wstring(item.resval.rlong);
            break;
        default:
            text += std::to_wstring(item.resval.rint);
        }
        items.push_back(text);
    }
    return items;
}

class EntityFiling : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(EntityFiling, DwgAndDxfRoundTripsKeepEveryField) {
    AcDbDatabase db;
    std::unique_ptr<AcDbEntity> original(GetParam().make());
    original->setDatabaseDefaults(&db);
    original->setColorIndex(3);
    std::vector<std::wstring> expected = dxfItems(original.get(), &db);

    MemoryDwgFiler dwg(AcDb::kCopyFiler, &db);
    ASSERT_EQ(original->dwgOutFields(&dwg), Acad::eOk);
    dwg.rewind();
    std::unique_ptr<AcDbEntity> fromDwg(static_cast<AcDbEntity*>(
        original->isA()->create() ? original->isA()->create() : original->clone()));
    ASSERT_TRUE(fromDwg);
    ASSERT_EQ(fromDwg->dwgInFields(&dwg), Acad::eOk);
    EXPECT_TRUE(dwg.atEnd());
    EXPECT_EQ(dxfItems(fromDwg.get(), &db), expected);

    MemoryDxfFiler dxf(&db);
    ASSERT_EQ(original->dxfOutFields(&dxf), Acad::eOk);
    dxf.rewind();
    std::unique_ptr<AcDbEntity> fromDxf(static_cast<AcDbEntity*>(original->clone()));
    // Start the DXF copy from different values so the read has to set every field.
    fromDxf->transformBy(AcGeMatrix3d::translation({7, 7, 0}));
    fromDxf->setColorIndex(1);
    ASSERT_EQ(fromDxf->dxfInFields(&dxf), Acad::eOk);
    EXPECT_EQ(dxfItems(fromDxf.get(), &db), expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, EntityFiling,
    ::testing::Values(RoundTripCase{"Line",
                                    [] {
                                        return new AcDbLine({1, 2, 3}, {4, 6, 3});
                                    }},
                      RoundTripCase{"Circle",
                                    [] {
                                        return new AcDbCircle({1, 2, 0}, {0, 0, 1}, 5);
                                    }},
                      RoundTripCase{"TiltedCircle",
                                    [] {
                                        return new AcDbCircle({1, 2, 3}, AcGeVector3d(1, 1, 1), 2);
                                    }},
                      RoundTripCase{"Arc",
                                    [] {
                                        return new AcDbArc({1, 2, 0}, 3, 0.5, 2.5);
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EntityDxf, CircleInATiltedPlaneWritesItsCentreInThePlanesCoordinates) {
    AcDbDatabase db;
    AcGeVector3d normal(0, 1, 1);
    AcDbCircle circle({0, 2, 2}, normal, 2);
    circle.setDatabaseDefaults(&db);
    MemoryDxfFiler filer(&db);
    circle.dxfOutFields(&filer);
    filer.rewind();
    resbuf item;
    AcGePoint3d ocs;
    while (filer.readItem(&item) == Acad::eOk) {
        if (item.restype == 10) {
            ocs.set(item.resval.rpoint[0], item.resval.rpoint[1], item.resval.rpoint[2]);
        }
    }
    // The centre lies on the normal's line, so only its elevation (z of the OCS) is non-zero.
    EXPECT_NEAR(ocs.x, 0, 1e-9);
    EXPECT_NEAR(ocs.y, 0, 1e-9);
    EXPECT_NEAR(ocs.z, 2 * std::sqrt(2.0), 1e-9);
}

TEST(EntityDxf, EntmakeListsWithoutMarkersInAnyOrderAreRead) {
    AcDbDatabase db;
    MemoryDxfFiler filer(&db);
    filer.writePoint3d(10, {1, 1, 0});
    filer.writeString(8, L"0");
    filer.writeInt16(62, 5);
    filer.writePoint3d(11, {2, 3, 0});
    filer.rewind();
    AcDbLine line;
    line.setDatabaseDefaults(&db);
    ASSERT_EQ(line.dxfInFields(&filer), Acad::eOk);
    EXPECT_TRUE(near(line.startPoint(), {1, 1, 0}));
    EXPECT_TRUE(near(line.endPoint(), {2, 3, 0}));
    EXPECT_EQ(line.colorIndex(), 5);
}

TEST(EntityTransforms, MirroredArcKeepsItsNormalAndItsPoints) {
    AcDbArc arc({0, 0, 0}, 1, 0, kPi / 2); // (1,0) to (0,1)
    ASSERT_EQ(arc.transformBy(AcGeMatrix3d::mirroring(AcGePlane({0, 0, 0}, {1, 0, 0}))), Acad::eOk);
    AcGePoint3d start, end;
    arc.getStartPoint(start);
    arc.getEndPoint(end);
    EXPECT_TRUE(arc.normal().isEqualTo({0, 0, 1}));
    EXPECT_TRUE(near(start, {0, 1, 0}));
    EXPECT_TRUE(near(end, {-1, 0, 0}));
    EXPECT_NEAR(arc.length(), kPi / 2, 1e-12);
}

TEST(EntityTransforms, LineAndCircleFollowRotationAndScaling) {
    AcDbLine line({1, 0, 0}, {2, 0, 0});
    line.transformBy(AcGeMatrix3d::rotation(kPi / 2, {0, 0, 1}));
    EXPECT_TRUE(near(line.startPoint(), {0, 1, 0}));
    EXPECT_TRUE(near(line.endPoint(), {0, 2, 0}));
    AcDbCircle circle({1, 1, 0}, {0, 0, 1}, 2);
    circle.transformBy(AcGeMatrix3d::scaling(3, {0, 0, 0}));
    EXPECT_TRUE(near(circle.center(), {3, 3, 0}));
    EXPECT_DOUBLE_EQ(circle.radius(), 6);
    AcGeMatrix3d uneven;
    uneven(0, 0) = 2;
    EXPECT_EQ(circle.transformBy(uneven), Acad::eCannotScaleNonUniformly);
}

struct IntersectCase {
    const char* name;
    std::function<AcDbEntity*()> first;
    std::function<AcDbEntity*()> second;
    AcDb::Intersect type;
    std::vector<AcGePoint3d> expected;
};

class EntityIntersections : public ::testing::TestWithParam<IntersectCase> {};

TEST_P(EntityIntersections, FindTheCommonPointsBothWays) {
    std::unique_ptr<AcDbEntity> a(GetParam().first());
    std::unique_ptr<AcDbEntity> b(GetParam().second());
    for (int swap = 0; swap < 2; ++swap) {
        AcGePoint3dArray points;
        AcDb::Intersect type = GetParam().type;
        if (swap == 1) {
            type = type == AcDb::kExtendThis  ? AcDb::kExtendArg
                   : type == AcDb::kExtendArg ? AcDb::kExtendThis
                                              : type;
        }
        const AcDbEntity* self = swap ? b.get() : a.get();
        const AcDbEntity* other = swap ? a.get() : b.get();
        ASSERT_EQ(self->intersectWith(other, type, points), Acad::eOk);
        ASSERT_EQ(points.length(), static_cast<int>(GetParam().expected.size()));
        for (const AcGePoint3d& want : GetParam().expected) {
            bool found = false;
            for (int i = 0; i < points.length(); ++i) {
                found = found || near(points[i], want, 1e-9);
            }
            EXPECT_TRUE(found) << want.x << "," << want.y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EntityIntersections,
    ::testing::Values(IntersectCase{"CrossingLines",
                                    [] {
                                        return new AcDbLine({0, 0, 0}, {2, 2, 0});
                                    },
                                    [] {
                                        return new AcDbLine({0, 2, 0}, {2, 0, 0});
                                    },
                                    AcDb::kOnBothOperands,
                                    {{1, 1, 0}}},
                      IntersectCase{"LinesThatMissUnlessExtended",
                                    [] {
                                        return new AcDbLine({0, 0, 0}, {1, 0, 0});
                                    },
                                    [] {
                                        return new AcDbLine({3, -1, 0}, {3, 1, 0});
                                    },
                                    AcDb::kOnBothOperands,
                                    {}},
                      IntersectCase{"ExtendedLine",
                                    [] {
                                        return new AcDbLine({0, 0, 0}, {1, 0, 0});
                                    },
                                    [] {
                                        return new AcDbLine({3, -1, 0}, {3, 1, 0});
                                    },
                                    AcDb::kExtendThis,
                                    {{3, 0, 0}}},
                      IntersectCase{"LineThroughCircle",
                                    [] {
                                        return new AcDbLine({-5, 0, 0}, {5, 0, 0});
                                    },
                                    [] {
                                        return new AcDbCircle({0, 0, 0}, {0, 0, 1}, 2);
                                    },
                                    AcDb::kOnBothOperands,
                                    {{-2, 0, 0}, {2, 0, 0}}},
                      IntersectCase{"LineTouchingCircle",
                                    [] {
                                        return new AcDbLine({-5, 2, 0}, {5, 2, 0});
                                    },
                                    [] {
                                        return new AcDbCircle({0, 0, 0}, {0, 0, 1}, 2);
                                    },
                                    AcDb::kOnBothOperands,
                                    {{0, 2, 0}}},
                      IntersectCase{"LineAndUpperHalfArc",
                                    [] {
                                        return new AcDbLine({-5, 0, 0}, {5, 0, 0});
                                    },
                                    [] {
                                        return new AcDbArc({0, 1, 0}, 2, 0, kPi);
                                    },
                                    AcDb::kOnBothOperands,
                                    {}},
                      IntersectCase{"LineAndLowerArc",
                                    [] {
                                        return new AcDbLine({-5, 0, 0}, {5, 0, 0});
                                    },
                                    [] {
                                        return new AcDbArc({0, 1, 0}, 2, kPi, 2 * kPi);
                                    },
                                    AcDb::kOnBothOperands,
                                    {{-std::sqrt(3.0), 0, 0}, {std::sqrt(3.0), 0, 0}}},
                      IntersectCase{"TwoCircles",
                                    [] {
                                        return new AcDbCircle({0, 0, 0}, {0, 0, 1}, 5);
                                    },
                                    [] {
                                        return new AcDbCircle({8, 0, 0}, {0, 0, 1}, 5);
                                    },
                                    AcDb::kOnBothOperands,
                                    {{4, 3, 0}, {4, -3, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EntitySnaps, ArcAnswersEachModeWithItsPoints) {
    AcDbArc arc({0, 0, 0}, 2, 0, kPi); // upper half
    auto snap = [&](AcDb::OsnapMode mode, AcGePoint3d pick, AcGePoint3d last) {
        AcGePoint3dArray points;
        AcDbIntArray ids;
        EXPECT_EQ(arc.getOsnapPoints(mode, 0, pick, last, AcGeMatrix3d(), points, ids), Acad::eOk);
        return points;
    };
    AcGePoint3dArray ends = snap(AcDb::kOsModeEnd, {}, {});
    ASSERT_EQ(ends.length(), 2);
    EXPECT_TRUE(near(ends[0], {2, 0, 0}));
    EXPECT_TRUE(near(ends[1], {-2, 0, 0}));
    AcGePoint3dArray mid = snap(AcDb::kOsModeMid, {}, {});
    ASSERT_EQ(mid.length(), 1);
    EXPECT_TRUE(near(mid[0], {0, 2, 0}));
    AcGePoint3dArray quads = snap(AcDb::kOsModeQuad, {}, {});
    EXPECT_EQ(quads.length(), 3); // 0, 90 and 180 degrees lie on the upper half
    AcGePoint3dArray centre = snap(AcDb::kOsModeCen, {}, {});
    ASSERT_EQ(centre.length(), 1);
    AcGePoint3dArray nearest = snap(AcDb::kOsModeNear, {0, 5, 0}, {});
    ASSERT_EQ(nearest.length(), 1);
    EXPECT_TRUE(near(nearest[0], {0, 2, 0}));
    AcGePoint3dArray tangents = snap(AcDb::kOsModeTan, {}, {0, 4, 0});
    ASSERT_EQ(tangents.length(), 2);
    for (int i = 0; i < 2; ++i) {
        AcGeVector3d radial = tangents[i] - AcGePoint3d(0, 0, 0);
        AcGeVector3d toLast = AcGePoint3d(0, 4, 0) - tangents[i];
        EXPECT_NEAR(radial.dotProduct(toLast), 0, 1e-9);
    }
}

TEST(EntityGrips, LineMiddleGripMovesTheWholeLine) {
    AcDbLine line({0, 0, 0}, {2, 0, 0});
    AcGePoint3dArray grips;
    AcDbIntArray modes, ids;
    line.getGripPoints(grips, modes, ids);
    ASSERT_EQ(grips.length(), 3);
    AcDbIntArray middle;
    middle.append(1);
    line.moveGripPointsAt(middle, {0, 1, 0});
    EXPECT_TRUE(near(line.startPoint(), {0, 1, 0}));
    EXPECT_TRUE(near(line.endPoint(), {2, 1, 0}));
}

TEST(EntityGrips, ArcThroughMovedMiddleGrip) {
    AcDbArc arc({0, 0, 0}, 1, 0, kPi);
    AcDbIntArray middle;
    middle.append(1);
    arc.moveGripPointsAt(middle, {0, 1, 0}); // middle now (0,2): circle through (1,0),(0,2),(-1,0)
    EXPECT_NEAR(arc.radius(), 1.25, 1e-9);
    EXPECT_TRUE(near(arc.center(), {0, 0.75, 0}));
    AcGePoint3d start;
    arc.getStartPoint(start);
    EXPECT_TRUE(near(start, {1, 0, 0}));
}

TEST(EntityCurves, LineAndArcParametersAreDistancesAndAngles) {
    AcDbLine line({0, 0, 10}, {30, 40, 10});
    double end = 0;
    line.getEndParam(end);
    EXPECT_DOUBLE_EQ(end, 50);
    AcGePoint3d p;
    line.getPointAtDist(25, p);
    EXPECT_TRUE(near(p, {15, 20, 10}));
    AcDbArc arc({0, 0, 0}, 2, kPi / 2, 0); // three quarters, from 90 degrees round to 0
    double start = 0, stop = 0, dist = 0;
    arc.getStartParam(start);
    arc.getEndParam(stop);
    EXPECT_DOUBLE_EQ(start, kPi / 2);
    EXPECT_DOUBLE_EQ(stop, 2 * kPi);
    arc.getDistAtParam(kPi, dist);
    EXPECT_NEAR(dist, kPi, 1e-12);
}

TEST(EntityExtents, ArcExtentsReachItsTurningPoints) {
    AcDbArc arc({0, 0, 0}, 2, 0, kPi);
    AcDbExtents box;
    ASSERT_EQ(arc.getGeomExtents(box), Acad::eOk);
    EXPECT_TRUE(near(box.minPoint(), {-2, 0, 0}));
    EXPECT_TRUE(near(box.maxPoint(), {2, 2, 0}));
}

} // namespace
