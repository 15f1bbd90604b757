/*
 * Builds solids, changes them and files them, and checks the results mostly by volume, since a
 * wrong shape, a lost piece or a reversed surface shows up in that one number. The later tests
 * send a body through the DWG filer, the DXF filer and a STEP file, and compare or count what
 * comes back. Primitives are centred on the origin, which the expected overlaps and extents rely
 * on.
 */
#include "db/dbfiler.h"
#include "db/dbsymtb.h"
#include "gi/girecorder.h"
#include "solid/dbsol3d.h"
#include "solid/solidbody.h"
#include "support/solidMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <functional>
#include <memory>

namespace {

// Lists the corners once; the solid calls close the outline from the last point back to the first.
AcGePoint3dArray outline(std::initializer_list<AcGePoint3d> points) {
    AcGePoint3dArray array;
    for (const auto& p : points) {
        array.append(p);
    }
    return array;
}

} // namespace

TEST(Solid3d, PrimitivesHaveTheirAnalyticVolumes) {
    // Each row pairs a call that builds a solid with the volume worked out by formula. Frustum
    // arguments are height, the two base radii and the top radius along x; the top radius along y
    // follows in proportion, so 3, 4, 2, 2 ends in a 2 by 1 ellipse.
    struct Case {
        const char* name;
        std::function<Acad::ErrorStatus(AcDb3dSolid&)> make;
        double volume;
    };
    const Case cases[] = {
        {"box", [](AcDb3dSolid& s) { return s.createBox(2, 3, 4); }, 24.0},
        {"cylinder", [](AcDb3dSolid& s) { return s.createFrustum(5, 2, 2, 2); }, M_PI * 4 * 5},
        {"cone frustum", [](AcDb3dSolid& s) { return s.createFrustum(3, 2, 2, 1); },
         M_PI * 3 / 3 * (4 + 1 + 2)},
        {"elliptic frustum", [](AcDb3dSolid& s) { return s.createFrustum(3, 4, 2, 2); },
         // Areas 8pi at the base and 2pi at the top, similar sections.
         3.0 / 3 * (8 * M_PI + 2 * M_PI + std::sqrt(16 * M_PI * M_PI))},
        {"elliptic cone", [](AcDb3dSolid& s) { return s.createFrustum(3, 2, 4, 0); },
         8 * M_PI * 3 / 3},
        {"torus", [](AcDb3dSolid& s) { return s.createTorus(5, 1); }, 2 * M_PI * M_PI * 5},
        {"extrusion",
         [](AcDb3dSolid& s) {
             // The triangle has an area of 4 * 3 / 2 = 6, and a sweep of 2 makes 12.
             return s.createExtrudedSolid(outline({{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}), {0, 0, 2});
         },
         12.0},
        {"revolution",
         [](AcDb3dSolid& s) {
             // A 1 x 2 rectangle 3 from the axis swept half a turn: Pappus.
             return s.createRevolvedSolid(outline({{3, 0, 0}, {4, 0, 0}, {4, 0, 2}, {3, 0, 2}}),
                                          {0, 0, 0}, {0, 0, 1}, M_PI);
         },
         2.0 * M_PI * 3.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AcDb3dSolid solid;
        ASSERT_EQ(c.make(solid), Acad::eOk);
        // The tolerance is relative, one millionth of the expected volume, so large and small
        // shapes are held to the same standard.
        EXPECT_NEAR(volumeOf(solid), c.volume, c.volume * 1e-6);
        EXPECT_TRUE(solid.isValidBody());
    }
}

TEST(Solid3d, BadSizesAreRefusedAndLeaveTheBody) {
    AcDb3dSolid solid;
    ASSERT_EQ(solid.createBox(1, 1, 1), Acad::eOk);
    EXPECT_EQ(solid.createBox(0, 1, 1), Acad::eInvalidInput);
    // NAN compares false with everything, so a plain test for sizes of zero or less would let it
    // through.
    EXPECT_EQ(solid.createBox(NAN, 1, 1), Acad::eInvalidInput);
    // The tube radius 2 is larger than the ring radius 1, so the surface would cut through itself.
    EXPECT_EQ(solid.createTorus(1, 2), Acad::eInvalidInput);
    EXPECT_EQ(solid.createFrustum(1, 1, 1, -1), Acad::eInvalidInput);
    // Two points enclose no area, and in the next call a zero vector gives no height.
    EXPECT_EQ(solid.createExtrudedSolid(outline({{0, 0, 0}, {1, 0, 0}}), {0, 0, 1}),
              Acad::eInvalidInput);
    EXPECT_EQ(solid.createExtrudedSolid(outline({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), {0, 0, 0}),
              Acad::eInvalidInput);
    // The unit box from the start must survive all the refused calls.
    EXPECT_NEAR(volumeOf(solid), 1.0, 1e-9);
}

TEST(Solid3d, BooleansChangeTheBodyAndEmptyTheOther) {
    AcDb3dSolid a, b;
    ASSERT_EQ(a.createBox(2, 2, 2), Acad::eOk);
    ASSERT_EQ(b.createBox(2, 2, 2), Acad::eOk);
    // The boxes now overlap in a 1 x 2 x 2 block, so the union is 8 + 8 - 4 = 12.
    ASSERT_EQ(b.transformBy(AcGeMatrix3d::translation({1, 0, 0})), Acad::eOk);
    ASSERT_EQ(a.booleanOper(AcDb::kBoolUnite, &b), Acad::eOk);
    EXPECT_NEAR(volumeOf(a), 12.0, 1e-9);
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(a.isValidBody());
    // The first union emptied b, and an empty operand is an error, not a union that changes
    // nothing.
    EXPECT_EQ(a.booleanOper(AcDb::kBoolUnite, &b), Acad::eInvalidInput);

    AcDb3dSolid cutter;
    // The cutter is 10 high and sticks out at both ends, so only the 2 units inside the body
    // count: pi * 0.25 * 2 is removed.
    ASSERT_EQ(cutter.createFrustum(10, 0.5, 0.5, 0.5), Acad::eOk);
    ASSERT_EQ(a.booleanOper(AcDb::kBoolSubtract, &cutter), Acad::eOk);
    EXPECT_NEAR(volumeOf(a), 12.0 - M_PI * 0.25 * 2, 1e-6);

    AcDb3dSolid c, d;
    ASSERT_EQ(c.createBox(2, 2, 2), Acad::eOk);
    ASSERT_EQ(d.createBox(2, 2, 2), Acad::eOk);
    // Shifted by 1 along each axis, the two boxes share just a unit cube.
    d.transformBy(AcGeMatrix3d::translation({1, 1, 1}));
    ASSERT_EQ(c.booleanOper(AcDb::kBoolIntersect, &d), Acad::eOk);
    EXPECT_NEAR(volumeOf(c), 1.0, 1e-9);
}

TEST(Solid3d, SliceKeepsTheSideTheNormalPointsTo) {
    AcDb3dSolid solid;
    ASSERT_EQ(solid.createBox(4, 2, 2), Acad::eOk);
    AcDb3dSolid* other = nullptr;
    // The box spans x from -2 to 2, so the cut at x = 1 keeps a piece 1 long and hands back one 3
    // long.
    ASSERT_EQ(solid.getSlice(AcGePlane({1, 0, 0}, {1, 0, 0}), true, other), Acad::eOk);
    // The caller owns the piece handed back. Holding it here also frees the raw pointer for reuse
    // in the second slice.
    std::unique_ptr<AcDb3dSolid> negative(other);
    EXPECT_NEAR(volumeOf(solid), 1 * 2 * 2, 1e-9);
    ASSERT_NE(negative, nullptr);
    EXPECT_NEAR(volumeOf(*negative), 3 * 2 * 2, 1e-9);
    AcDbExtents box;
    ASSERT_EQ(solid.getGeomExtents(box), Acad::eOk);
    EXPECT_NEAR(box.minPoint().x, 1.0, 1e-7);
    EXPECT_TRUE(solid.isValidBody());

    // A plane beyond the body leaves nothing on the kept side.
    ASSERT_EQ(solid.getSlice(AcGePlane({5, 0, 0}, {1, 0, 0}), false, other), Acad::eOk);
    EXPECT_TRUE(solid.isNull());
    EXPECT_EQ(solid.getGeomExtents(box), Acad::eNotApplicable);
}

TEST(Solid3d, TransformsMoveRotateMirrorAndScale) {
    AcDb3dSolid solid;
    ASSERT_EQ(solid.createFrustum(2, 1, 1, 0.5), Acad::eOk);
    double before = volumeOf(solid);
    // Mirroring at x = 3 takes x to 6 - x, so the span -1 to 1 becomes 5 to 7. A mirror also
    // reverses orientation, which is why validity is checked along with volume.
    ASSERT_EQ(solid.transformBy(AcGeMatrix3d::mirroring(AcGePlane({3, 0, 0}, {1, 0, 0}))),
              Acad::eOk);
    EXPECT_NEAR(volumeOf(solid), before, before * 1e-9);
    EXPECT_TRUE(solid.isValidBody());
    AcDbExtents box;
    ASSERT_EQ(solid.getGeomExtents(box), Acad::eOk);
    EXPECT_NEAR(box.minPoint().x, 5.0, 1e-6);
    EXPECT_NEAR(box.maxPoint().x, 7.0, 1e-6);

    // Doubling every length multiplies the volume by 2 * 2 * 2 = 8.
    ASSERT_EQ(solid.transformBy(AcGeMatrix3d::scaling(2.0, {6, 0, 0})), Acad::eOk);
    EXPECT_NEAR(volumeOf(solid), before * 8, before * 1e-6);
    AcGeMatrix3d squash;
    // Halving z alone brings the factor from 8 down to 4. This is non-uniform but still
    // invertible, so it is accepted, with a looser tolerance on the result.
    squash(2, 2) = 0.5;
    ASSERT_EQ(solid.transformBy(squash), Acad::eOk);
    EXPECT_NEAR(volumeOf(solid), before * 4, before * 1e-3);
    AcGeMatrix3d flat;
    // A zero scale would flatten the solid to a sheet without volume, so the transform is refused.
    flat(2, 2) = 0.0;
    EXPECT_EQ(solid.transformBy(flat), Acad::eCannotScaleNonUniformly);
}

TEST(Solid3d, DrawsItsTrianglesWithOutwardNormals) {
    AcDb3dSolid solid;
    ASSERT_EQ(solid.createBox(2, 2, 2), Acad::eOk);
    std::vector<GiPrimitive> drawn = giRecord(&solid);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].kind, GiPrimitive::Kind::kShell);
    const auto& v = drawn[0].points;
    const auto& f = drawn[0].faceList;
    // Six faces of two triangles each make 12, and each triangle takes four entries: the count 3
    // and three point indices.
    ASSERT_EQ(f.size(), 12u * 4);
    // Divergence theorem: the signed volume of the triangle fan equals the box.
    double volume = 0.0;
    for (size_t i = 0; i < f.size(); i += 4) {
        ASSERT_EQ(f[i], 3);
        AcGeVector3d a = v[f[i + 1]].asVector(), b = v[f[i + 2]].asVector(),
                     c = v[f[i + 3]].asVector();
        // Each term is the signed volume of the tetrahedron from the origin to one triangle. A
        // triangle wound inwards would subtract its share, so the sum reaches 8 only if all of
        // them face outwards.
        volume += a.dotProduct(b.crossProduct(c)) / 6.0;
    }
    EXPECT_NEAR(volume, 8.0, 1e-9);

    AcDb3dSolid empty;
    EXPECT_TRUE(giRecord(&empty).empty());
}

TEST(Solid3d, FilesItsBodyThroughTheDwgFilerAndRefusesDamage) {
    AcDb3dSolid solid;
    ASSERT_EQ(solid.createTorus(4, 1), Acad::eOk);
    MemoryDwgFiler filer;
    ASSERT_EQ(solid.dwgOutFields(&filer), Acad::eOk);
    // Writing leaves the position at the end, so the filer must be rewound before it is read.
    filer.rewind();
    AcDb3dSolid copy;
    ASSERT_EQ(copy.dwgInFields(&filer), Acad::eOk);
    EXPECT_NEAR(volumeOf(copy), volumeOf(solid), 1e-9);
    EXPECT_TRUE(copy.isValidBody());

    // Bytes that are no B-rep.
    MemoryDwgFiler damaged;
    AcDbEntity plain;
    // The record starts with the plain entity's fields, then a version, a flag that a body
    // follows, its length in bytes and the bytes. Everything up to the bytes is well formed, so
    // the failure comes from the body itself.
    plain.dwgOutFields(&damaged);
    damaged.writeInt16(1);
    damaged.writeBool(true);
    const char junk[] = "not a body";
    damaged.writeUInt32(sizeof junk);
    damaged.writeBytes(junk, sizeof junk);
    damaged.rewind();
    AcDb3dSolid broken;
    EXPECT_EQ(broken.dwgInFields(&damaged), Acad::eDwgObjectImproperlyRead);
    EXPECT_TRUE(broken.isNull());

    // A newer record becomes a proxy.
    MemoryDwgFiler newer;
    plain.dwgOutFields(&newer);
    // Nothing follows the version number, so the reader has to stop there instead of trying to
    // read the rest.
    newer.writeInt16(2);
    newer.rewind();
    EXPECT_EQ(broken.dwgInFields(&newer), Acad::eMakeMeProxy);
}

TEST(Solid3d, FilesItsBodyAsDxfTextInGroupsOneAndThree) {
    AcDb3dSolid solid;
    ASSERT_EQ(solid.createFrustum(3, 2, 1, 1), Acad::eOk);
    MemoryDxfFiler filer;
    ASSERT_EQ(solid.dxfOutFields(&filer), Acad::eOk);
    filer.rewind();
    resbuf item;
    bool modeler = false, solidMarker = false;
    int lines = 0;
    // Group 100 carries the subclass markers, while groups 1 and 3 carry the body's text in pieces
    // of at most 255 characters.
    while (filer.readItem(&item) == Acad::eOk) {
        if (item.restype == 100) {
            std::wstring name = item.resval.rstring;
            modeler = modeler || name == L"AcDbModelerGeometry";
            solidMarker = solidMarker || name == L"AcDb3dSolid";
        } else if (item.restype == 1 || item.restype == 3) {
            EXPECT_LE(std::wcslen(item.resval.rstring), 255u);
            ++lines;
        }
    }
    EXPECT_TRUE(modeler);
    EXPECT_TRUE(solidMarker);
    EXPECT_GT(lines, 10);
    filer.rewind();
    AcDb3dSolid copy;
    ASSERT_EQ(copy.dxfInFields(&filer), Acad::eOk);
    EXPECT_NEAR(volumeOf(copy), volumeOf(solid), 1e-7);
    EXPECT_TRUE(copy.isValidBody());
}

TEST(Solid3d, WritesStepThatReadsBackAsOneValidSolidPerBody) {
    AcDbDatabase database;
    double volumes = 0.0;
    for (int i = 0; i < 3; ++i) {
        auto* solid = new AcDb3dSolid;
        ASSERT_EQ(solid->createBox(1 + i, 1, 1), Acad::eOk);
        // The boxes are at most 3 long and stand 10 apart, so they never touch and must come out
        // as three separate solids.
        solid->transformBy(AcGeMatrix3d::translation({10.0 * i, 0, 0}));
        volumes += 1 + i;
        AcDbBlockTableRecord* space = nullptr;
        ASSERT_EQ(acdbOpenObject(space, database.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        // Once appended, the solid belongs to the database, so it is closed here and not deleted.
        ASSERT_EQ(space->appendAcDbEntity(solid), Acad::eOk);
        solid->close();
        // The next turn opens the same record for writing, which needs this one closed.
        space->close();
    }
    // The empty wide literal in front turns the narrow path macro into a wide string.
    std::wstring path = std::wstring(L"" QV_BINARY_DIR) + L"/test_solids.step";
    int count = 0;
    std::wstring error;
    ASSERT_TRUE(acdbWriteSolidsAsStep(&database, path, count, error))
        << std::string(error.begin(), error.end());
    EXPECT_EQ(count, 3);
    int solids = 0, valid = 0;
    ASSERT_TRUE(acdbCheckStepFile(path, solids, valid));
    EXPECT_EQ(solids, 3);
    EXPECT_EQ(valid, 3);
    EXPECT_FALSE(acdbCheckStepFile(path + L".missing", solids, valid));
}
