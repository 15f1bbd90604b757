// Solids in drawing files: host solids and fitting solids saved in the native file and in DXF,
// read back with their bodies, and the DXF accepted by a third-party reader (ezdxf).
#include "companion/qvSolidInterface.h"
#include "db/dbdrawingfile.h"
#include "db/dbsymtb.h"
#include "rx/rxregsvc.h"
#include "solid/dbsol3d.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

// Widens byte by byte, which gives the right text for ASCII paths only.
std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Adds the entity to model space and closes it. From then on the database owns it, so the caller
// must neither delete it nor use the pointer. The checks are EXPECT because gtest's ASSERT can't
// be used in a function that returns a value.
AcDbObjectId append(AcDbDatabase& db, AcDbEntity* entity) {
    AcDbBlockTableRecord* space = nullptr;
    EXPECT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
    // Closed at once so that the entity can be opened again, for instance by a save or by
    // contentsOf().
    entity->close();
    space->close();
    return id;
}

// Sums the volumes of the drawing's host solids and fitting solids, and counts them.
struct Contents {
    int hostSolids = 0, fittingSolids = 0;
    double hostVolume = 0.0, fittingVolume = 0.0;
};
// Walks model space and sorts entities by class, passing over other kinds. If the space can't be
// opened the result is all zeros, which the callers notice because they expect one solid of each
// sort.
Contents contentsOf(AcDbDatabase& db) {
    Contents c;
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk) {
        return c;
    }
    AcDbBlockTableRecordIterator* it = nullptr;
    space->newIterator(it);
    for (; !it->done(); it->step()) {
        AcDbEntity* entity = nullptr;
        // An entity that doesn't open is skipped and therefore missing from the counts. One that
        // does open has to be closed at the end of the pass.
        if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk) {
            continue;
        }
        if (auto* solid = AcDb3dSolid::cast(entity)) {
            double volume;
            AcGePoint3d centre;
            AcDbExtents box;
            // Only the volume is wanted; the centre and the box are there because the call fills
            // them too.
            solid->getMassProp(volume, centre, box);
            ++c.hostSolids;
            c.hostVolume += volume;
        } else if (auto* fitting = qv_hvacSolid::cast(entity)) {
            ++c.fittingSolids;
            c.fittingVolume += fitting->volume();
            EXPECT_TRUE(fitting->bodiesValid());
        }
        entity->close();
    }
    delete it;
    space->close();
    return c;
}

// Gives each test a database with one host solid and one fitting solid, and a folder of its own
// for the output. The module has to be loaded for the whole suite, as its class is needed both to
// build the fitting and to recognise it when a file is read back.
class SolidFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(acrxLoadModule(L"qv_qv-solidZuv15.arx", false, false));
    }
    static void TearDownTestSuite() { acrxUnloadModule(L"qv_qv-solidZuv15.arx", false); }

    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("qv-solid-files-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        auto* box = new AcDb3dSolid;
        ASSERT_EQ(box->createBox(2, 3, 4), Acad::eOk);
        append(db, box);
        auto* fitting = new qv_hvacSolid;
        AcGeVector3d frame[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        ASSERT_TRUE(fitting->addTransition({0, 0, 0}, true, 12, 8, {20, 0, 0}, false, 10, 10, frame,
                                           frame, 0));
        // Read before append(), which closes the entity and hands it to the database. The volume
        // is taken from the solid itself because a change from rectangle to circle has no simple
        // formula.
        expected.fittingVolume = fitting->volume();
        append(db, fitting);
        // The box is 2 * 3 * 4.
        expected.hostVolume = 24.0;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    AcDbDatabase db;
    // Only the volumes are filled in; the counts stay 0 and the tests compare those with literal
    // numbers.
    Contents expected;
};

} // namespace

TEST_F(SolidFiles, NativeFileKeepsTheBodies) {
    std::wstring path = wide((folder / "solids.dwg").string());
    ASSERT_EQ(db.saveAs(path.c_str()), Acad::eOk);
    // Made with false so that the database starts without the default drawing contents, as it must
    // when a file is to be read into it.
    AcDbDatabase read(false);
    ASSERT_EQ(read.readDwgFile(path.c_str()), Acad::eOk);
    Contents c = contentsOf(read);
    EXPECT_EQ(c.hostSolids, 1);
    EXPECT_EQ(c.fittingSolids, 1);
    EXPECT_NEAR(c.hostVolume, expected.hostVolume, 1e-9);
    EXPECT_NEAR(c.fittingVolume, expected.fittingVolume, 1e-9);
}

TEST_F(SolidFiles, DxfPassesAThirdPartyAuditAndReadsBack) {
    std::string path = (folder / "solids.dxf").string();
    ASSERT_EQ(db.dxfOut(wide(path).c_str()), Acad::eOk);
    // Prints three numbers: the audit errors, the host solids and the fitting solids found in
    // model space. Error output is merged into the same stream, so a missing interpreter or
    // package appears in the failed comparison.
    std::string command = "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                          "a=d.audit(); print(len(a.errors), "
                          "len(d.modelspace().query('3DSOLID')), "
                          "len(d.modelspace().query('QV_HVACSOLID')))\" '" +
                          path + "' 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512] = {0};
    std::string out;
    // Collects the output to its end, so a long error trace is kept whole although each read is
    // limited to the buffer.
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        out += line;
    }
    ::pclose(pipe);
    EXPECT_EQ(out, "0 1 1\n");

    AcDbDatabase read(false);
    ASSERT_EQ(read.readDxfFile(wide(path).c_str()), Acad::eOk);
    Contents c = contentsOf(read);
    EXPECT_EQ(c.hostSolids, 1);
    EXPECT_EQ(c.fittingSolids, 1);
    // The tolerances are wider than for the native file, by a factor of 100 for the host solid and
    // 1000 for the fitting.
    EXPECT_NEAR(c.hostVolume, expected.hostVolume, 1e-7);
    EXPECT_NEAR(c.fittingVolume, expected.fittingVolume, 1e-6);
}

TEST_F(SolidFiles, StepHoldsOneValidSolidPerBody) {
    std::wstring path = wide((folder / "solids.step").string());
    int count = 0;
    std::wstring error;
    ASSERT_TRUE(acdbWriteSolidsAsStep(&db, path, count, error));
    // One solid for the box and one for the fitting, which has a single body. The file is then
    // read again to check that it really holds as many, and that they are valid.
    EXPECT_EQ(count, 2);
    int solids = 0, valid = 0;
    ASSERT_TRUE(acdbCheckStepFile(path, solids, valid));
    EXPECT_EQ(solids, 2);
    EXPECT_EQ(valid, 2);
}
