/*
 * Checks drawing entities one behaviour at a time: fields going out and in through memory filers,
 * transforms, intersections, snaps, grips, curve measures, text boxes, blocks with attributes,
 * undo and splines. Many tests build an entity directly and compare it with points worked out by
 * hand, mostly through near(). The table-driven suites hold factories instead of entities, so each
 * case builds its own. Tests of ownership and undo put the entity into an AcDbDatabase, close it
 * and open it again by its id, because an object still open blocks later steps. Entities handed
 * out by clone() or explode() belong to the test, which has to delete them.
 */
#include "db/dbents.h"
#include "db/dbfiler.h"
#include "db/dbgeom.h"
#include "db/dbinternal.h"
#include "db/dbsymtb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The tolerance is an absolute distance in drawing units, and a distance equal to it still counts
// as near.
bool near(const AcGePoint3d& a, const AcGePoint3d& b, double tol = 1e-9) {
    return a.distanceTo(b) <= tol;
}

// Every kind goes out and back through both memory filers and must answer the same fields
// (compared by writing the copy out again).
struct RoundTripCase {
    const char* name;
    // Makes a new entity at each call, and the caller owns it. The table is built when the tests
    // are registered, so it holds recipes and no live entities.
    std::function<AcDbEntity*()> make;
};

// Writes the entity's DXF fields to memory and returns them as "code:value" strings in the order
// written. Comparing two such lists compares fields, order and count at once, and a failure prints
// readable text.
std::vector<std::wstring> dxfItems(const AcDbEntity* entity, AcDbDatabase* db) {
    MemoryDxfFiler filer(db);
    entity->dxfOutFields(&filer);
    // The filer has one position for writing and reading, so it must go back to the start before
    // the items are read.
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
                // Rounding to six decimals hides the last-digit noise of coordinate conversions:
                // 4.0000000004 and 4 both become "4.000000".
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
            // Kinds not named above are taken from the 16-bit integer member.
            text += std::to_wstring(item.resval.rint);
        }
        items.push_back(text);
    }
    return items;
}

class EntityFiling : public ::testing::TestWithParam<RoundTripCase> {};

// The list written by the original is the reference. One copy is filled through the DWG filer and
// another through the DXF filer, and each must write the same list again.
TEST_P(EntityFiling, DwgAndDxfRoundTripsKeepEveryField) {
    AcDbDatabase db;
    std::unique_ptr<AcDbEntity> original(GetParam().make());
    original->setDatabaseDefaults(&db);
    // Set after the database defaults, which would otherwise replace the colour. Index 3 differs
    // from the ByLayer default, so a lost colour shows up.
    original->setColorIndex(3);
    std::vector<std::wstring> expected = dxfItems(original.get(), &db);

    MemoryDwgFiler dwg(AcDb::kCopyFiler, &db);
    ASSERT_EQ(original->dwgOutFields(&dwg), Acad::eOk);
    dwg.rewind();
    std::unique_ptr<AcDbEntity> fromDwg(static_cast<AcDbEntity*>(
        original->isA()->create() ? original->isA()->create() : original->clone()));
    ASSERT_TRUE(fromDwg);
    ASSERT_EQ(fromDwg->dwgInFields(&dwg), Acad::eOk);
    // The reader must use up exactly what the writer produced. DWG fields carry no codes, so one
    // field too few or too many would shift whatever follows.
    EXPECT_TRUE(dwg.atEnd());
    EXPECT_EQ(dxfItems(fromDwg.get(), &db), expected);

    MemoryDxfFiler dxf(&db);
    ASSERT_EQ(original->dxfOutFields(&dxf), Acad::eOk);
    dxf.rewind();
    std::unique_ptr<AcDbEntity> fromDxf(static_cast<AcDbEntity*>(original->clone()));
    // Start the DXF copy from different values so the read has to set every field.
    fromDxf->transformBy(AcGeMatrix3d::translation({7, 7, 0}));
    // The original has colour 3, so the final comparison holds only if the read sets the colour
    // again.
    fromDxf->setColorIndex(1);
    ASSERT_EQ(fromDxf->dxfInFields(&dxf), Acad::eOk);
    EXPECT_EQ(dxfItems(fromDxf.get(), &db), expected);
}

// The last argument turns the case name into a part of the test name, so names must be unique and
// free of spaces and punctuation.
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
                                        // The one tilted plane in the table. Its centre is written
                                        // in the plane's own coordinates, so the reader has to
                                        // turn it back using the normal.
                                        return new AcDbCircle({1, 2, 3}, AcGeVector3d(1, 1, 1), 2);
                                    }},
                      RoundTripCase{"Arc",
                                    [] {
                                        return new AcDbArc({1, 2, 0}, 3, 0.5, 2.5);
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// The centre (0,2,2) is 2 * sqrt(2), about 2.83, along the normal (0,1,1) from the origin. In the
// plane's coordinates that is x = 0, y = 0, z = 2.83.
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
        // Group 10 holds the centre. If it were never written, ocs would stay at the origin and
        // the check of z would fail.
        if (item.restype == 10) {
            ocs.set(item.resval.rpoint[0], item.resval.rpoint[1], item.resval.rpoint[2]);
        }
    }
    // The centre lies on the normal's line, so only its elevation (z of the OCS) is non-zero.
    EXPECT_NEAR(ocs.x, 0, 1e-9);
    EXPECT_NEAR(ocs.y, 0, 1e-9);
    EXPECT_NEAR(ocs.z, 2 * std::sqrt(2.0), 1e-9);
}

// Gives a line its groups in the order 10, 8, 62, 11 with no subclass markers, so the reader has
// to go by group code and not by position.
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

// Mirroring in the plane x = 0 sends (1,0) to (-1,0) and leaves (0,1) in place. An arc runs
// counterclockwise about its normal, so with the normal kept at +z the ends change places: it now
// starts at (0,1) and ends at (-1,0).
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

// A quarter turn about z takes (1,0) to (0,1) and (2,0) to (0,2). Scaling by 3 about the origin
// moves the centre (1,1) to (3,3) and makes the radius 2 into 6.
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
    // The matrix starts as the identity, so this stretches x alone. A circle would become an
    // ellipse, which AcDbCircle cannot hold, and the transform is refused.
    uneven(0, 0) = 2;
    EXPECT_EQ(circle.transformBy(uneven), Acad::eCannotScaleNonUniformly);
}

// One pair of entities and the points they share. The type is meant as seen from the first entity,
// and the order of the expected points does not matter.
struct IntersectCase {
    const char* name;
    std::function<AcDbEntity*()> first;
    std::function<AcDbEntity*()> second;
    AcDb::Intersect type;
    std::vector<AcGePoint3d> expected;
};

class EntityIntersections : public ::testing::TestWithParam<IntersectCase> {};

// Runs each pair twice with the operands exchanged, so that both entities' own intersection code
// has to give the same answer.
TEST_P(EntityIntersections, FindTheCommonPointsBothWays) {
    std::unique_ptr<AcDbEntity> a(GetParam().first());
    std::unique_ptr<AcDbEntity> b(GetParam().second());
    for (int swap = 0; swap < 2; ++swap) {
        AcGePoint3dArray points;
        AcDb::Intersect type = GetParam().type;
        if (swap == 1) {
            // Which operand is extended depends on who asks. When the second entity asks,
            // kExtendThis must become kExtendArg so that the same line is still the one extended.
            type = type == AcDb::kExtendThis  ? AcDb::kExtendArg
                   : type == AcDb::kExtendArg ? AcDb::kExtendThis
                                              : type;
        }
        const AcDbEntity* self = swap ? b.get() : a.get();
        const AcDbEntity* other = swap ? a.get() : b.get();
        ASSERT_EQ(self->intersectWith(other, type, points), Acad::eOk);
        // The count is checked before the points. With equal counts and each expected point found,
        // no extra or doubled point can slip through.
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
                                        // The first line ends at x = 1 and the second stands at x
                                        // = 3, so their carriers meet at (3,0) but the segments do
                                        // not.
                                        return new AcDbLine({0, 0, 0}, {1, 0, 0});
                                    },
                                    [] {
                                        return new AcDbLine({3, -1, 0}, {3, 1, 0});
                                    },
                                    AcDb::kOnBothOperands,
                                    {}},
                      IntersectCase{"ExtendedLine",
                                    [] {
                                        // The same two lines as above, with the first allowed to
                                        // run on to x = 3. The second already passes through y = 0
                                        // and needs no extension.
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
                                        // A tangent line has a double root, which must come back
                                        // as one point and not two.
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
                                        // The full circle about (0,1) with radius 2 crosses y = 0
                                        // at x = -sqrt(3) and sqrt(3). These points are at 210 and
                                        // 330 degrees, outside the arc from 0 to 180, so nothing
                                        // is found.
                                        return new AcDbArc({0, 1, 0}, 2, 0, kPi);
                                    },
                                    AcDb::kOnBothOperands,
                                    {}},
                      IntersectCase{"LineAndLowerArc",
                                    [] {
                                        return new AcDbLine({-5, 0, 0}, {5, 0, 0});
                                    },
                                    [] {
                                        // The other half of the same circle, from 180 to 360
                                        // degrees, holds both crossings.
                                        return new AcDbArc({0, 1, 0}, 2, kPi, 2 * kPi);
                                    },
                                    AcDb::kOnBothOperands,
                                    {{-std::sqrt(3.0), 0, 0}, {std::sqrt(3.0), 0, 0}}},
                      IntersectCase{"TwoCircles",
                                    [] {
                                        return new AcDbCircle({0, 0, 0}, {0, 0, 1}, 5);
                                    },
                                    [] {
                                        // The centres are 8 apart with equal radii of 5, so the
                                        // points lie at x = 4, and y is plus or minus sqrt(25 -
                                        // 16) = 3.
                                        return new AcDbCircle({8, 0, 0}, {0, 0, 1}, 5);
                                    },
                                    AcDb::kOnBothOperands,
                                    {{4, 3, 0}, {4, -3, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EntitySnaps, ArcAnswersEachModeWithItsPoints) {
    AcDbArc arc({0, 0, 0}, 2, 0, kPi); // upper half
    // Asks for one snap mode with fresh arrays. Modes that do not depend on the pick or the last
    // point get default points. EXPECT is used because the lambda returns a value, which ASSERT
    // does not allow.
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
    // The pick (0,5) lies straight above the arc, so the nearest point is the top, (0,2).
    AcGePoint3dArray nearest = snap(AcDb::kOsModeNear, {0, 5, 0}, {});
    ASSERT_EQ(nearest.length(), 1);
    EXPECT_TRUE(near(nearest[0], {0, 2, 0}));
    // From (0,4) the tangents to a circle of radius 2 touch at y = 4 / 4 = 1 and x = plus or minus
    // sqrt(3). Both points lie on the upper half, so two are expected.
    AcGePoint3dArray tangents = snap(AcDb::kOsModeTan, {}, {0, 4, 0});
    ASSERT_EQ(tangents.length(), 2);
    for (int i = 0; i < 2; ++i) {
        AcGeVector3d radial = tangents[i] - AcGePoint3d(0, 0, 0);
        AcGeVector3d toLast = AcGePoint3d(0, 4, 0) - tangents[i];
        // A tangent is at right angles to the radius at the point of contact, so the dot product
        // is zero whichever of the two points comes first.
        EXPECT_NEAR(radial.dotProduct(toLast), 0, 1e-9);
    }
}

TEST(EntityClasses, EveryKindIsMadeFromItsDxfName) {
    // The lower-case "insert" at the end shows that the lookup ignores case.
    for (const ACHAR* name :
         {L"LINE", L"CIRCLE", L"ARC", L"LWPOLYLINE", L"POLYLINE", L"VERTEX", L"TEXT", L"MTEXT",
          L"ATTDEF", L"ATTRIB", L"INSERT", L"LEADER", L"3DFACE", L"SPLINE", L"insert"}) {
        AcRxClass* cls = dbPlatformClassOfDxfName(name);
        ASSERT_NE(cls, nullptr) << name;
        std::unique_ptr<AcDbObject> made(dbNewObjectOfClass(cls));
        ASSERT_TRUE(made);
        // Compares class descriptors by address, so the object must be of exactly the class looked
        // up and not of a base class.
        EXPECT_EQ(made->isA(), cls);
    }
    // A name that is not one of the platform's entities gives null, not a substitute class.
    EXPECT_EQ(dbPlatformClassOfDxfName(L"QVDUCT"), nullptr);
}

TEST(EntityColour, SetThroughAColourValue) {
    AcDbLine axis({0, 0, 0}, {1, 0, 0});
    AcCmColor red;
    ASSERT_TRUE(red.setColorIndex(1));
    EXPECT_EQ(axis.setColor(red, true), Acad::eOk);
    EXPECT_EQ(axis.colorIndex(), 1);
    EXPECT_TRUE(axis.color().isByACI());
    AcCmColor bad;
    // Colour indexes end at 256, so 300 is refused, and the refused call leaves the value at its
    // ByLayer default.
    EXPECT_FALSE(bad.setColorIndex(300));
    EXPECT_TRUE(bad.isByLayer());
}

TEST(EntityGrips, LineMiddleGripMovesTheWholeLine) {
    AcDbLine line({0, 0, 0}, {2, 0, 0});
    AcGePoint3dArray grips;
    AcDbIntArray modes, ids;
    line.getGripPoints(grips, modes, ids);
    ASSERT_EQ(grips.length(), 3);
    // The array holds positions in the list of grips, and 1 is the middle one. The offset is
    // applied to both ends, so the line keeps its length and direction.
    AcDbIntArray middle;
    middle.append(1);
    line.moveGripPointsAt(middle, {0, 1, 0});
    EXPECT_TRUE(near(line.startPoint(), {0, 1, 0}));
    EXPECT_TRUE(near(line.endPoint(), {2, 1, 0}));
}

// The new arc goes through the two old ends and the moved middle. With half a chord of 1 and a
// height of 2 the radius is (1 + 4) / (2 * 2) = 1.25, and the centre lies at 2 - 1.25 = 0.75.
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

// A line's parameter is the distance from its start, here sqrt(900 + 1600) = 50, so distance 25 is
// the midpoint. An arc's parameter is its angle in radians.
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
    // The arc was given an end angle of 0, but the end parameter is reported as a full turn so
    // that it stays greater than the start.
    EXPECT_DOUBLE_EQ(stop, 2 * kPi);
    // From 90 to 180 degrees the arc sweeps pi / 2, which at radius 2 is a length of pi.
    arc.getDistAtParam(kPi, dist);
    EXPECT_NEAR(dist, kPi, 1e-12);
}

// Both ends of the arc have y = 0, so the 2 in the upper corner can only come from the turning
// point at 90 degrees. A box around the ends alone would be flat.
TEST(EntityExtents, ArcExtentsReachItsTurningPoints) {
    AcDbArc arc({0, 0, 0}, 2, 0, kPi);
    AcDbExtents box;
    ASSERT_EQ(arc.getGeomExtents(box), Acad::eOk);
    EXPECT_TRUE(near(box.minPoint(), {-2, 0, 0}));
    EXPECT_TRUE(near(box.maxPoint(), {2, 2, 0}));
}

TEST(EntityPolyline, AreaCountsBulgesAndTheRoomOrder) {
    // A room's corners added at the front, reversed: the area is the same.
    AcDbPolyline square;
    for (AcGePoint2d corner :
         {AcGePoint2d(0, 0), AcGePoint2d(10, 0), AcGePoint2d(10, 10), AcGePoint2d(0, 10)}) {
        // Inserting at index 0 pushes the earlier corners back, so the counterclockwise list ends
        // up clockwise. The area must still come out as a positive 100.
        square.addVertexAt(0, corner, 0, -1, -1);
    }
    square.setClosed(true);
    double area = 0;
    ASSERT_EQ(square.getArea(area), Acad::eOk);
    EXPECT_DOUBLE_EQ(area, 100);
    // A half disc: the diameter from (2,0) to (-2,0) with a bulge of 1 and back.
    AcDbPolyline half;
    // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle, and a
    // positive value turns counterclockwise. From (2,0) to (-2,0) it therefore passes through
    // (0,2).
    half.addVertexAt(0, {2, 0}, 1);
    half.addVertexAt(1, {-2, 0});
    half.setClosed(true);
    half.getArea(area);
    // Half a disc of radius 2 has the area 4 * pi / 2 = 2 * pi. Without the bulge the two vertices
    // would enclose nothing.
    EXPECT_NEAR(area, 2 * kPi, 1e-9);
    double length = 0, end = 0;
    half.getEndParam(end);
    half.getDistAtParam(end, length);
    // The end parameter of a closed polyline includes the closing edge: 2 * pi along the arc and 4
    // back along the diameter.
    EXPECT_NEAR(length, 2 * kPi + 4, 1e-9);
    AcGePoint3d top;
    // The whole part of the parameter picks the segment and the fraction the place along it, so
    // 0.5 is the middle of the arc.
    half.getPointAtParam(0.5, top);
    EXPECT_TRUE(near(top, {0, 2, 0}));
}

// The first segment is a half circle from (0,0) to (2,0), turning counterclockwise and so passing
// through (1,-1). Mirroring reverses the turning sense, so the bulge must change its sign as well
// or the arc would jump to the other side of the chord.
TEST(EntityPolyline, MirrorTurnsBulgesAndExplodeGivesLinesAndArcs) {
    AcDbPolyline p;
    p.addVertexAt(0, {0, 0}, 1);
    p.addVertexAt(1, {2, 0});
    p.addVertexAt(2, {2, 5});
    p.transformBy(AcGeMatrix3d::mirroring(AcGePlane({0, 0, 0}, {1, 0, 0})));
    double bulge = 0;
    p.getBulgeAt(0, bulge);
    EXPECT_DOUBLE_EQ(bulge, -1);
    AcGePoint3d top;
    p.getPointAtParam(0.5, top);
    EXPECT_TRUE(near(top, {-1, -1, 0})); // the arc still bulges below the chord
    AcDbVoidPtrArray parts;
    ASSERT_EQ(p.explode(parts), Acad::eOk);
    // Three vertices of an open polyline make two segments: the bulged one becomes an arc, the
    // straight one a line.
    ASSERT_EQ(parts.length(), 2);
    EXPECT_NE(AcDbArc::cast(static_cast<AcDbEntity*>(parts[0])), nullptr);
    EXPECT_NE(AcDbLine::cast(static_cast<AcDbEntity*>(parts[1])), nullptr);
    for (int i = 0; i < parts.length(); ++i) {
        // explode() hands over new entities that are in no database, so the test deletes them.
        delete static_cast<AcDbEntity*>(parts[i]);
    }
}

// The line at y = 5 crosses the edges at x = 0 and x = 10. The left edge exists only because the
// polyline is closed, so a forgotten closing edge would give one point.
TEST(EntityPolyline, IntersectsALineAtEachEdge) {
    AcDbPolyline square;
    square.addVertexAt(0, {0, 0});
    square.addVertexAt(1, {10, 0});
    square.addVertexAt(2, {10, 10});
    square.addVertexAt(3, {0, 10});
    square.setClosed(true);
    AcDbLine across({-1, 5, 0}, {11, 5, 0});
    AcGePoint3dArray points;
    ASSERT_EQ(across.intersectWith(&square, AcDb::kOnBothOperands, points), Acad::eOk);
    ASSERT_EQ(points.length(), 2);
}

TEST(EntityMText, SizeComesFromTheDocumentedMetric) {
    AcDbMText label;
    label.setTextHeight(2);
    label.setContents(L"ROOM\\P101 OFFICE");
    // 10 characters of 0.6 x 2 = 12 wide; two lines: 2 + 5/3 x 2.
    EXPECT_DOUBLE_EQ(label.actualWidth(), 12);
    EXPECT_DOUBLE_EQ(label.actualHeight(), 2 + 10.0 / 3.0);
    // Wrapping at a width that holds one word per line.
    label.setWidth(6);
    EXPECT_EQ(label.lines().size(), 3u);
    EXPECT_EQ(label.text(), L"ROOM\n101\nOFFICE");
    // Top left by default: the box hangs below the location.
    label.setWidth(0);
    label.setLocation({10, 20, 0});
    AcDbExtents box;
    label.getGeomExtents(box);
    EXPECT_TRUE(near(box.minPoint(), {10, 20 - label.actualHeight(), 0}));
    EXPECT_TRUE(near(box.maxPoint(), {22, 20, 0}));
    label.setAttachment(AcDbMText::kMiddleCenter);
    AcDbExtents centred;
    label.getGeomExtents(centred);
    // Centred on (10,20) the box reaches half of its 12 to the left, to x = 4, and half of its
    // height down.
    EXPECT_TRUE(near(centred.minPoint(), {4, 20 - label.actualHeight() / 2, 0}));
}

// The angle arrives as group 50 in degrees, while rotation() answers in radians. With no direction
// vector in the list, the angle alone has to turn the direction to +y.
TEST(EntityMText, ARotationGroupSetsTheDirection) {
    AcDbDatabase db;
    MemoryDxfFiler filer(&db);
    filer.writeString(1, L"X");
    filer.writeDouble(50, 90.0);
    filer.rewind();
    AcDbMText label;
    ASSERT_EQ(label.dxfInFields(&filer), Acad::eOk);
    EXPECT_TRUE(label.direction().isEqualTo({0, 1, 0}, AcGeTol()));
    EXPECT_NEAR(label.rotation(), kPi / 2, 1e-12);
}

// Mirroring in x = 0 reverses the baseline but leaves the up direction alone, because that lies in
// the mirror plane. The text is then flagged as mirrored instead of being turned upside down.
TEST(EntityText, MirroredTextReadsBackwardsWithItsUpKept) {
    AcDbText text({1, 0, 0}, L"AB", AcDbObjectId(), 1.0);
    ASSERT_EQ(text.transformBy(AcGeMatrix3d::mirroring(AcGePlane({0, 0, 0}, {1, 0, 0}))),
              Acad::eOk);
    EXPECT_TRUE(text.isMirroredInX());
    EXPECT_TRUE(near(text.position(), {-1, 0, 0}));
    EXPECT_TRUE(text.baselineDirection().isEqualTo({-1, 0, 0}));
    EXPECT_TRUE(text.upDirection().isEqualTo({0, 1, 0}));
    // The box runs from the position to the left and up.
    AcDbExtents box;
    text.getGeomExtents(box);
    // Two characters of 0.6 times the height 1 are 1.2 wide. Running left from x = -1, the box
    // ends at -2.2.
    EXPECT_TRUE(near(box.minPoint(), {-2.2, 0, 0}));
    EXPECT_TRUE(near(box.maxPoint(), {-1, 1, 0}));
}

// Four characters are 2.4 wide and end at the alignment point, so the box runs from 7.6 to 10. The
// first position, (0,0), no longer counts.
TEST(EntityText, JustificationPlacesTheTextByItsAlignmentPoint) {
    AcDbText text({0, 0, 0}, L"ABCD", AcDbObjectId(), 1.0);
    text.setHorizontalMode(kTextRight);
    text.setAlignmentPoint({10, 0, 0});
    AcDbExtents box;
    text.getGeomExtents(box);
    EXPECT_TRUE(near(box.minPoint(), {10 - 2.4, 0, 0}));
    EXPECT_TRUE(near(box.maxPoint(), {10, 1, 0}));
    AcGePoint3dArray ins;
    AcDbIntArray ids;
    text.getOsnapPoints(AcDb::kOsModeIns, 0, {}, {}, AcGeMatrix3d(), ins, ids);
    ASSERT_EQ(ins.length(), 1);
    // The insertion snap of justified text answers the alignment point, not the left end of the
    // baseline.
    EXPECT_TRUE(near(ins[0], {10, 0, 0}));
}

// A block "INNER" holding a line, a block "OUTER" holding a circle, an attribute definition
// and a reference to INNER; model space gets a reference to OUTER with an attribute.
class BlockFixture : public ::testing::Test {
protected:
    // Builds from the inside out: both blocks first, then their contents, then the reference in
    // model space. A reference needs the id of its block, so INNER must exist before OUTER can
    // refer to it.
    void SetUp() override {
        AcDbBlockTable* table = nullptr;
        ASSERT_EQ(db.getBlockTable(table, AcDb::kForWrite), Acad::eOk);
        inner = addBlock(table, L"INNER");
        outer = addBlock(table, L"OUTER");
        // The table is closed once both records are in it; the entities are added through the
        // records' ids.
        table->close();
        append(inner, new AcDbLine({0, 0, 0}, {1, 0, 0}));
        append(outer, new AcDbCircle({0, 0, 0}, {0, 0, 1}, 1));
        auto* definition = new AcDbAttributeDefinition({0, -2, 0}, L"000", L"ROOM", L"Number");
        definition->setHeight(0.5);
        append(outer, definition);
        append(outer, new AcDbBlockReference({5, 0, 0}, inner));

        // Inserts OUTER at (100,0), twice as large and turned a quarter to the left, so a block
        // point (x,y) lands at (100 - 2y, 2x). The expected positions in the tests below follow
        // from this.
        auto* reference = new AcDbBlockReference({100, 0, 0}, outer);
        reference->setScaleFactors(AcGeScale3d(2));
        reference->setRotation(kPi / 2);
        auto* attribute = new AcDbAttribute;
        AcDbAttributeDefinition* def = nullptr;
        // append() has closed the definition, so it is opened again by the id that append() kept.
        ASSERT_EQ(acdbOpenObject(def, definitionId, AcDb::kForRead), Acad::eOk);
        // Has to come after the scale and rotation are set, because the attribute takes its place
        // and height from the transform as it is at this moment.
        attribute->setAttributeFromBlock(def, reference->blockTransform());
        def->close();
        attribute->setTextString(L"101");
        // The attribute joins the reference before the reference joins model space, so both enter
        // the database with the single append() below.
        reference->appendAttribute(attribute);
        referenceId = append(db.modelSpaceId(), reference);
    }
    // Adds an empty named block. The table must be open for write, and the record is closed here,
    // so callers go on with the returned id.
    AcDbObjectId addBlock(AcDbBlockTable* table, const ACHAR* name) {
        auto* record = new AcDbBlockTableRecord;
        record->setName(name);
        AcDbObjectId id;
        table->add(id, record);
        record->close();
        return id;
    }
    // Puts an entity into a block and closes both. The database owns the entity from then on, so
    // callers keep the id and not the pointer.
    AcDbObjectId append(AcDbObjectId blockId, AcDbEntity* entity) {
        AcDbBlockTableRecord* record = nullptr;
        EXPECT_EQ(acdbOpenObject(record, blockId, AcDb::kForWrite), Acad::eOk);
        AcDbObjectId id;
        record->appendAcDbEntity(id, entity);
        if (AcDbAttributeDefinition::cast(entity)) {
            // Remembers the attribute definition on the way in, which lets SetUp() find it without
            // searching the block.
            definitionId = id;
        }
        entity->close();
        record->close();
        return id;
    }
    AcDbDatabase db;
    AcDbObjectId inner, outer, definitionId, referenceId;
};

// Explodes in two steps: the outer reference gives placed copies of its contents, and the nested
// reference among them is exploded in turn, so both transforms must combine.
TEST_F(BlockFixture, ExplodeGivesTheBlocksEntitiesPlacedByItsTransform) {
    AcDbObjectPointer<AcDbBlockReference> reference(referenceId, AcDb::kForRead);
    ASSERT_EQ(reference.openStatus(), Acad::eOk);
    AcDbVoidPtrArray parts;
    ASSERT_EQ(reference->explode(parts), Acad::eOk);
    // The parts come in the order in which SetUp() appended them, and the indexes 0 and 2 below
    // rely on that.
    ASSERT_EQ(parts.length(), 3); // circle, attribute definition, nested reference
    auto* circle = AcDbCircle::cast(static_cast<AcDbEntity*>(parts[0]));
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(near(circle->center(), {100, 0, 0}));
    EXPECT_DOUBLE_EQ(circle->radius(), 2);
    auto* nested = AcDbBlockReference::cast(static_cast<AcDbEntity*>(parts[2]));
    ASSERT_NE(nested, nullptr);
    // (5,0) scaled by 2 and turned a quarter lands at (100,10); the nested line runs up.
    EXPECT_TRUE(near(nested->position(), {100, 10, 0}));
    AcDbVoidPtrArray innerParts;
    ASSERT_EQ(nested->explode(innerParts), Acad::eOk);
    ASSERT_EQ(innerParts.length(), 1);
    auto* line = AcDbLine::cast(static_cast<AcDbEntity*>(innerParts[0]));
    EXPECT_TRUE(near(line->startPoint(), {100, 10, 0}));
    // The inner line is 1 long. Doubled and turned a quarter it runs up from (100,10) to (100,12).
    EXPECT_TRUE(near(line->endPoint(), {100, 12, 0}));
    // Neither set of parts was added to a database, so both are deleted here.
    for (auto* array : {&parts, &innerParts}) {
        for (int i = 0; i < array->length(); ++i) {
            delete static_cast<AcDbEntity*>((*array)[i]);
        }
    }
}

TEST_F(BlockFixture, AttributesAreOwnedPlacedAndMoveWithTheReference) {
    AcDbObjectPointer<AcDbBlockReference> reference(referenceId, AcDb::kForWrite);
    std::unique_ptr<AcDbObjectIterator> it(reference->attributeIterator());
    it->start();
    ASSERT_FALSE(it->done());
    AcDbObjectId attributeId = it->objectId();
    {
        // The inner block closes the attribute before the reference is moved. The move has to
        // change the attribute, which it could not do while this pointer holds it open for write.
        AcDbObjectPointer<AcDbAttribute> attribute(attributeId, AcDb::kForRead);
        ASSERT_EQ(attribute.openStatus(), Acad::eOk);
        EXPECT_EQ(attribute->ownerId(), referenceId);
        EXPECT_STREQ(attribute->tagConst(), L"ROOM");
        // The attribute was opened for reading, so it is raised to write before its tag may
        // change.
        EXPECT_EQ(attribute->upgradeOpen(), Acad::eOk);
        // A tag may not contain a space, and the refused call changes nothing. The next call shows
        // that lower-case letters are accepted and stored as capitals.
        EXPECT_EQ(attribute->setTag(L"room no"), Acad::eInvalidInput);
        EXPECT_EQ(attribute->setTag(L"room"), Acad::eOk);
        EXPECT_STREQ(attribute->tagConst(), L"ROOM");
        // (0,-2) scaled by 2 and turned a quarter: (104, 0).
        EXPECT_TRUE(near(attribute->position(), {104, 0, 0}));
        // The definition's height of 0.5 is doubled by the scale of the reference.
        EXPECT_DOUBLE_EQ(attribute->height(), 1);
    }
    reference->transformBy(AcGeMatrix3d::translation({0, 50, 0}));
    // Opened again by the same id: moving the reference moves the attribute it has, and does not
    // replace it with a new one.
    AcDbObjectPointer<AcDbAttribute> moved(attributeId, AcDb::kForRead);
    EXPECT_TRUE(near(moved->position(), {104, 50, 0}));
    AcDbExtents box;
    ASSERT_EQ(reference->getGeomExtents(box), Acad::eOk);
    EXPECT_TRUE(near(box.maxPoint(), {104 + 0.0, 52, 0}, 1e-9) || box.maxPoint().x >= 104);
}

// Covers two kinds of copy. clone() gives a reference outside the database with attribute copies
// of its own; deepCloneObjects() puts the copies into the database and sets their owners.
TEST_F(BlockFixture, CloneOfAReferenceOwnsCopiesOfItsAttributes) {
    AcDbObjectPointer<AcDbBlockReference> reference(referenceId, AcDb::kForRead);
    std::unique_ptr<AcDbBlockReference> copy(AcDbBlockReference::cast(reference->clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->blockTableRecord(), outer);
    int count = 0;
    copy->forEachAttribute([&](const AcDbEntity* attribute) {
        ++count;
        EXPECT_FALSE(attribute->isDatabaseResident());
        // The text is this reference's own "101", not the default "000" of the definition, so the
        // attribute was copied and not made anew from the block.
        EXPECT_STREQ(AcDbAttribute::cast(attribute)->textStringConst(), L"101");
    });
    EXPECT_EQ(count, 1);

    AcDbIdMapping map;
    AcDbObjectIdArray ids;
    ids.append(referenceId);
    reference.close();
    ASSERT_EQ(db.deepCloneObjects(ids, db.modelSpaceId(), map), Acad::eOk);
    // The pair goes in with only its key, the source id. compute() fills in the id of the copy, or
    // answers false if the object was not cloned.
    AcDbIdPair pair(referenceId, AcDbObjectId(), false);
    ASSERT_TRUE(map.compute(pair));
    AcDbObjectPointer<AcDbBlockReference> cloned(pair.value(), AcDb::kForRead);
    ASSERT_EQ(cloned.openStatus(), Acad::eOk);
    std::unique_ptr<AcDbObjectIterator> it(cloned->attributeIterator());
    it->start();
    ASSERT_FALSE(it->done());
    EXPECT_NE(it->objectId(), AcDbObjectId());
    AcDbObjectPointer<AcDbAttribute> attribute(it->objectId(), AcDb::kForRead);
    // The copied attribute must name the new reference as its owner; a copy that kept the old
    // owner id would still belong to the source.
    EXPECT_EQ(attribute->ownerId(), pair.value());
}

TEST(EntityUndo, AWriteOpenKeepsTheFieldsAndUndoRestoresThem) {
    AcDbDatabase db;
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* line = new AcDbLine({0, 0, 0}, {1, 0, 0});
    AcDbObjectId id;
    space->appendAcDbEntity(id, line);
    line->close();
    space->close();
    // Counted after the line was added, so the difference below comes from the two write opens
    // alone.
    int before = db.undoRecordCount();
    {
        // Two changes during one write open make one undo record, so a single undo later restores
        // the end point and the colour together.
        AcDbObjectPointer<AcDbLine> open(id, AcDb::kForWrite);
        open->setEndPoint({5, 5, 0});
        open->setColorIndex(2);
    }
    {
        // Opened for write and left unchanged: nothing is logged.
        AcDbObjectPointer<AcDbLine> open(id, AcDb::kForWrite);
    }
    EXPECT_EQ(db.undoRecordCount(), before + 1);
    {
        AcDbObjectPointer<AcDbLine> open(id, AcDb::kForRead);
        // Undo has to write to the line, so it is refused while somebody has the line open for
        // reading. The record is kept, and the same undo works once the line is closed.
        EXPECT_EQ(db.undo(), Acad::eWasOpenForRead);
    }
    ASSERT_EQ(db.undo(), Acad::eOk);
    AcDbObjectPointer<AcDbLine> restored(id, AcDb::kForRead);
    EXPECT_TRUE(near(restored->endPoint(), {1, 0, 0}));
    // 256 is ByLayer, the colour the line had before it was changed.
    EXPECT_EQ(restored->colorIndex(), 256);
    // Closed by hand because the pointer lives to the end of the test, and the write open that
    // follows would fail while it still reads.
    restored.close();
    {
        AcDbObjectPointer<AcDbLine> open(id, AcDb::kForWrite);
        ASSERT_EQ(open->erase(), Acad::eOk);
    }
    // The id stays usable after the erase, and the undo brings the object back under the same id.
    EXPECT_TRUE(id.isErased());
    ASSERT_EQ(db.undo(), Acad::eOk);
    EXPECT_FALSE(id.isErased());
    // Undoing the addition erases the line.
    while (db.undoRecordCount() > 0) {
        db.undo();
    }
    EXPECT_TRUE(id.isErased());
}

// The vertices of this older polyline are database objects of their own. The test reaches them by
// id through the iterator, and checks their owner, their order and that they follow a move.
TEST(EntityLegacyPolyline, VerticesAreOwnedEntitiesOpenedByTheirIds) {
    AcDbDatabase db;
    AcGePoint3dArray corners;
    for (AcGePoint3d p : {AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0), AcGePoint3d(10, 10, 0),
                          AcGePoint3d(0, 10, 0)}) {
        corners.append(p);
    }
    // Takes the corners at elevation 0, and the last argument leaves the polyline open, which
    // matters for the area and the intersection below.
    auto* outline = new AcDb2dPolyline(AcDb::k2dSimplePoly, corners, 0.0, false);
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    space->appendAcDbEntity(id, outline);
    // Closes the block only. The outline stays open for write, so a vertex can still be appended
    // through its pointer.
    space->close();
    // A vertex appended once the polyline is in the drawing goes in at once.
    AcDbObjectId lastId;
    auto* last = new AcDb2dVertex({0, 5, 0});
    ASSERT_EQ(outline->appendVertex(lastId, last), Acad::eOk);
    EXPECT_FALSE(lastId.isNull());
    EXPECT_TRUE(last->isWriteEnabled());
    // Appending leaves the new vertex open for write, and it is up to the caller to close it
    // before it can be opened by id.
    last->close();
    outline->close();

    AcDbObjectPointer<AcDb2dPolyline> open(id, AcDb::kForRead);
    std::unique_ptr<AcDbObjectIterator> it(open->vertexIterator());
    std::vector<AcGePoint3d> seen;
    for (it->start(); !it->done(); it->step()) {
        AcDbObjectPointer<AcDb2dVertex> vertex(it->objectId(), AcDb::kForRead);
        ASSERT_EQ(vertex.openStatus(), Acad::eOk);
        EXPECT_EQ(vertex->ownerId(), id);
        seen.push_back(vertex->position());
    }
    ASSERT_EQ(seen.size(), 5u);
    // The appended vertex comes last in the walk, so the iterator follows the order of the path.
    EXPECT_TRUE(near(seen[4], {0, 5, 0}));
    double area = 0;
    open->getArea(area);
    EXPECT_DOUBLE_EQ(area, 100); // taken as closed for the area, as the host does
    AcDbLine across({-1, 2, 0}, {11, 2, 0});
    AcGePoint3dArray points;
    open->intersectWith(&across, AcDb::kOnBothOperands, points);
    // The open outline has no closing edge from (0,5) down to (0,0): only x = 10 is crossed.
    ASSERT_EQ(points.length(), 1);
    EXPECT_TRUE(near(points[0], {10, 2, 0}));
    // The reading pointer is closed so that the outline can be opened for write for the move.
    open.close();

    AcDbObjectPointer<AcDb2dPolyline> moving(id, AcDb::kForWrite);
    moving->transformBy(AcGeMatrix3d::translation({1, 2, 0}));
    moving.close();
    AcDbObjectPointer<AcDb2dVertex> first;
    {
        AcDbObjectPointer<AcDb2dPolyline> again(id, AcDb::kForRead);
        std::unique_ptr<AcDbObjectIterator> walk(again->vertexIterator());
        walk->start();
        // The vertex outlives the polyline pointer and the iterator used to find it, because it is
        // opened through its own id.
        first.open(walk->objectId(), AcDb::kForRead);
    }
    EXPECT_TRUE(near(first->position(), {1, 2, 0}));
}

// The face is given three corners, so the fourth repeats the third. Of the four edge flags the
// second is off, which leaves three edges to draw and to snap to.
TEST(EntityFace, TriangleRepeatsItsLastCornerAndDrawsOnlyVisibleEdges) {
    AcDbFace face({0, 0, 0}, {4, 0, 0}, {0, 3, 0}, true, false, true, true);
    AcGePoint3d fourth;
    face.getVertexAt(3, fourth);
    EXPECT_TRUE(near(fourth, {0, 3, 0}));
    EXPECT_EQ(face.pieces().size(), 3u);
    AcGePoint3dArray mids;
    AcDbIntArray ids;
    face.getOsnapPoints(AcDb::kOsModeMid, 0, {}, {}, AcGeMatrix3d(), mids, ids);
    EXPECT_EQ(mids.length(), 3);
    EXPECT_TRUE(face.isPlanar());
}

// The filer has no database here, so the leader's fields must go out and back without one.
TEST(EntityLeader, ReadsBackThroughItsOwnDwgFieldsAndMeasuresAlongItsPath) {
    AcDbLeader leader;
    leader.appendVertex({0, 0, 0});
    leader.appendVertex({3, 4, 0});
    leader.appendVertex({8, 4, 0});
    MemoryDwgFiler filer;
    ASSERT_EQ(leader.dwgOutFields(&filer), Acad::eOk);
    filer.rewind();
    AcDbLeader copy;
    ASSERT_EQ(copy.dwgInFields(&filer), Acad::eOk);
    ASSERT_EQ(copy.numVertices(), 3);
    EXPECT_TRUE(near(copy.vertexAt(2), {8, 4, 0}));
    double dist = 0;
    // Both segments are 5 long. Parameter 1.5 is the whole first and half of the second, 5 + 2.5 =
    // 7.5. Distance 6 is 1 into the second segment, at (4,4).
    copy.getDistAtParam(1.5, dist);
    EXPECT_DOUBLE_EQ(dist, 7.5);
    AcGePoint3d p;
    copy.getPointAtDist(6, p);
    EXPECT_TRUE(near(p, {4, 4, 0}));
    AcDbVoidPtrArray parts;
    copy.explode(parts);
    EXPECT_EQ(parts.length(), 2);
    for (int i = 0; i < parts.length(); ++i) {
        delete static_cast<AcDbEntity*>(parts[i]);
    }
    // A record that breaks off is an error, and the leader keeps its vertices.
    MemoryDwgFiler broken;
    broken.writeInt32(0); // no extended data
    broken.rewind();
    EXPECT_NE(copy.dwgInFields(&broken), Acad::eOk);
    // The failed read must not clear or half fill the vertex list that was there before.
    EXPECT_EQ(copy.numVertices(), 3);
}

// A spline whose length is known by calculation. The tolerance is set per case, since some curves
// follow their shape exactly and others only closely.
struct SplineLengthCase {
    const char* name;
    std::function<AcDbSpline*()> make;
    double length;
    double tolerance;
};

class SplineLengths : public ::testing::TestWithParam<SplineLengthCase> {};

// Compares the length with the calculated value, then goes from distance to point and back at the
// halfway mark, so the two conversions have to agree with each other.
TEST_P(SplineLengths, MatchTheAnalyticValueAndPointsAtDistancesLieAlongIt) {
    std::unique_ptr<AcDbSpline> spline(GetParam().make());
    EXPECT_NEAR(spline->length(), GetParam().length, GetParam().tolerance);
    double end = 0, dist = 0, param = 0;
    ASSERT_EQ(spline->getEndParam(end), Acad::eOk);
    ASSERT_EQ(spline->getDistAtParam(end, dist), Acad::eOk);
    EXPECT_NEAR(dist, GetParam().length, GetParam().tolerance);
    // Half way by distance, and back.
    AcGePoint3d half;
    ASSERT_EQ(spline->getPointAtDist(0.5 * GetParam().length, half), Acad::eOk);
    ASSERT_EQ(spline->getDistAtPoint(half, dist), Acad::eOk);
    EXPECT_NEAR(dist, 0.5 * GetParam().length, GetParam().tolerance);
    // A distance beyond the end is an error; it is not cut back to the end of the curve.
    EXPECT_EQ(spline->getParamAtDist(2 * GetParam().length, param), Acad::eInvalidInput);
}

INSTANTIATE_TEST_SUITE_P(
    Analytic, SplineLengths,
    ::testing::Values(SplineLengthCase{"CollinearFitPointsAreALine",
                                       [] {
                                           AcGePoint3dArray fit;
                                           // The points are unevenly spaced on purpose of the
                                           // measure: the gaps are 1, 2 and 3, and the length must
                                           // still be exactly 6.
                                           for (double x : {0.0, 1.0, 3.0, 6.0}) {
                                               fit.append({x, 0, 0});
                                           }
                                           return new AcDbSpline(fit);
                                       },
                                       6.0, 1e-9},
                      SplineLengthCase{"QuarterCircleThroughManyPoints",
                                       [] {
                                           AcGePoint3dArray fit;
                                           // Seventeen points from 0 to 90 degrees on a circle of
                                           // radius 10, with the circle's own tangents at both
                                           // ends. A polynomial spline only comes close to a
                                           // circle, so the tolerance is 1e-4 around 5 * pi.
                                           for (int i = 0; i <= 16; ++i) {
                                               double a = kPi / 2 * i / 16;
                                               fit.append({10 * std::cos(a), 10 * std::sin(a), 0});
                                           }
                                           return new AcDbSpline(fit, AcGeVector3d(0, 1, 0),
                                                                 AcGeVector3d(-1, 0, 0));
                                       },
                                       5 * kPi, 1e-4},
                      SplineLengthCase{"DegreeOneControlPolygon",
                                       [] {
                                           AcGePoint3dArray control;
                                           control.append({0, 0, 0});
                                           control.append({3, 4, 0});
                                           control.append({3, 10, 0});
                                           AcGeDoubleArray knots, weights;
                                           // Three control points of degree 1 need 3 + 1 + 1 = 5
                                           // knots. The doubled end knots make the curve start and
                                           // end on the outer control points, so its length is
                                           // that of the polygon, 5 + 6 = 11.
                                           for (double k : {0.0, 0.0, 1.0, 2.0, 2.0}) {
                                               knots.append(k);
                                           }
                                           return new AcDbSpline(1, false, false, false, control,
                                                                 knots, weights);
                                       },
                                       11.0, 1e-9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EntitySpline, PassesThroughItsFitPointsAndIntersectsALine) {
    AcGePoint3dArray fit;
    fit.append({0, 0, 0});
    fit.append({4, 4, 0});
    fit.append({8, 0, 0});
    AcDbSpline spline(fit);
    // Cubic even through three points, so other readers get enough control points.
    EXPECT_EQ(spline.degree(), 3);
    // A cubic needs at least four control points, one more than the three fit points given here.
    EXPECT_GE(spline.numControlPoints(), 4);
    for (int i = 0; i < fit.length(); ++i) {
        double param = 0;
        // The call succeeds only for a point on the curve, so it shows that the spline passes
        // through the fit point.
        EXPECT_EQ(spline.getParamAtPoint(fit[i], param), Acad::eOk);
    }
    AcGePoint3d start, end;
    spline.getStartPoint(start);
    spline.getEndPoint(end);
    EXPECT_TRUE(near(start, {0, 0, 0}));
    EXPECT_TRUE(near(end, {8, 0, 0}));
    // The fit points are symmetrical about x = 4, so this upright line meets the curve once, at
    // the middle fit point.
    AcDbLine across({4, -1, 0}, {4, 10, 0});
    AcGePoint3dArray points;
    ASSERT_EQ(across.intersectWith(&spline, AcDb::kOnBothOperands, points), Acad::eOk);
    ASSERT_EQ(points.length(), 1);
    EXPECT_NEAR(points[0].y, 4, 1e-3); // on the chords of the drawn curve
    // The fit points and the curve made from them must move together, so one of each is checked
    // afterwards.
    spline.transformBy(AcGeMatrix3d::translation({0, 0, 5}));
    AcGePoint3d moved;
    spline.getFitPointAt(1, moved);
    EXPECT_TRUE(near(moved, {4, 4, 5}));
    spline.getStartPoint(start);
    EXPECT_TRUE(near(start, {0, 0, 5}));
}

// One fit point makes no curve. The parameter and extents calls report eNotApplicable, while
// length() has no status to return and answers 0.
TEST(EntitySpline, TooFewPointsGiveNoCurveAndNoCrash) {
    AcGePoint3dArray fit;
    fit.append({1, 1, 0});
    AcDbSpline spline(fit);
    double param = 0;
    EXPECT_EQ(spline.getEndParam(param), Acad::eNotApplicable);
    EXPECT_DOUBLE_EQ(spline.length(), 0);
    AcDbExtents box;
    EXPECT_EQ(spline.getGeomExtents(box), Acad::eNotApplicable);
}

} // namespace
