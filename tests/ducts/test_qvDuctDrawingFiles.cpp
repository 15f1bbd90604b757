// Ducts in drawing files: saved and reopened with every field, kept as proxies byte for byte
// where the duct class is not loaded, and written as DXF that ezdxf audits and reads.
#include "db/dbdrawingfile.h"
#include "db/dbfileformat.h"
#include "db/dbproxy.h"
#include "db/dbsymtb.h"
#include "ductFixture.h"
#include "platform/db/drawingFixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class DuctDrawingFiles : public DuctClassTest {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time from writing to, or
        // deleting, each other's files.
        folder = fs::temp_directory_path() / ("qv-duct-files-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The drawing calls take wide file names, so the path goes through UTF-8 into a wide string.
    std::wstring path(const std::string& name) const {
        std::wstring wide;
        dbFromUtf8((folder / name).string(), wide);
        return wide;
    }
    // Reads in binary mode, so no line ending is translated before the comparison. A file that
    // cannot be opened gives an empty string, so a test must first assert that the save succeeded.
    static std::string bytesOf(const std::wstring& file) {
        std::ifstream in(fs::path(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Three ducts in model space, the first with every field set and extended data.
    void buildDucts(AcDbDatabase& db) {
        // The application name has to be registered in the drawing before extended data can be
        // attached under it.
        drawingtest::addRegApp(db, L"VELLORAN");
        AcDbBlockTableRecord* model = nullptr;
        ASSERT_EQ(acdbOpenObject(model, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        for (int i = 0; i < 3; ++i) {
            auto* duct = new QvDuct;
            if (i == 0) {
                fillEveryField(*duct);
            } else {
                // The plain ducts lie parallel at y = 10 and y = 20, with their loop index as key.
                duct->setStartPoint({0.0, 10.0 * i, 0.0}, true);
                duct->setEndPoint({50.0, 10.0 * i, 0.0}, true);
                duct->setDuctId(i);
            }
            ASSERT_EQ(model->appendAcDbEntity(duct), Acad::eOk);
            if (i == 0) {
                drawingtest::setVelloranData(duct, L"qv_hvac", 2.5);
                // The handle is kept, not the object id, because a handle is saved in the drawing
                // and finds the same duct in another database, whereas an id is valid only in the
                // running session.
                firstDuct = duct->objectId().handle();
            }
            duct->close();
        }
        model->close();
    }

    fs::path folder;
    AcDbHandle firstDuct;
};

TEST_F(DuctDrawingFiles, DuctsAreSavedAndReopenedWithEveryField) {
    AcDbDatabase db;
    buildDucts(db);
    std::wstring file = path("ducts.dwg");
    ASSERT_EQ(db.saveAs(file.c_str()), Acad::eOk) << dbToUtf8(acdbDrawingFileMessage());
    // Passing false creates the database without its default contents, as is needed before reading
    // a file into it.
    AcDbDatabase reopened(false);
    ASSERT_EQ(reopened.readDwgFile(file.c_str()), Acad::eOk) << dbToUtf8(acdbDrawingFileMessage());

    AcDbObjectId originalId, readId;
    // The same handle is looked up in both databases, which pairs the duct with its reread copy
    // without relying on their order in model space.
    ASSERT_EQ(db.getAcDbObjectId(originalId, false, firstDuct), Acad::eOk);
    ASSERT_EQ(reopened.getAcDbObjectId(readId, false, firstDuct), Acad::eOk);
    QvDuct* original = nullptr;
    QvDuct* read = nullptr;
    ASSERT_EQ(acdbOpenObject(original, originalId, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(read, readId, AcDb::kForRead), Acad::eOk);
    expectSameFields(*read, *original);
    resbuf* xdata = read->xData(L"VELLORAN");
    ASSERT_NE(xdata, nullptr);
    // The caller owns the chain returned by xData and has to release it.
    dbReleaseResbufs(xdata);
    read->close();
    original->close();
}

TEST_F(DuctDrawingFiles, WithoutTheDuctClassDuctsAreKeptAsProxies) {
    std::wstring first = path("first.dwg");
    std::wstring second = path("second.dwg");
    {
        // The inner block destroys this database, and the ducts in it, before the class is
        // unregistered below.
        AcDbDatabase db;
        buildDucts(db);
        ASSERT_EQ(db.saveAs(first.c_str()), Acad::eOk);
    }
    // From here the program does not know the duct class, so the reader has to wrap the records in
    // proxies.
    QvDuct::rxUninit();
    {
        AcDbDatabase db(false);
        ASSERT_EQ(db.readDwgFile(first.c_str()), Acad::eOk) << dbToUtf8(acdbDrawingFileMessage());
        AcDbObjectId id;
        ASSERT_EQ(db.getAcDbObjectId(id, false, firstDuct), Acad::eOk);
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
        auto* proxy = AcDbProxyEntity::cast(entity);
        ASSERT_NE(proxy, nullptr);
        // The proxy still knows the class it stands for, which is needed to write the record back
        // under its real name.
        EXPECT_STREQ(proxy->originalClassName(), L"QvDuct");
        EXPECT_STREQ(proxy->originalDxfName(), L"QVDUCT");
        entity->close();
        ASSERT_EQ(db.saveAs(second.c_str()), Acad::eOk);
    }
    // Registers the class again for the tests that follow in this process.
    QvDuct::rxInit();
    // Equal bytes show more than intact ducts: reading and saving without the class changes
    // nothing else in the drawing either.
    EXPECT_EQ(bytesOf(first), bytesOf(second));
}

TEST_F(DuctDrawingFiles, DxfOfDuctsPassesEzdxfAndReadsBack) {
    AcDbDatabase db;
    buildDucts(db);
    std::wstring file = path("ducts.dxf");
    ASSERT_EQ(db.dxfOut(file.c_str()), Acad::eOk);
    // The written file is judged by a separate script that returns its findings as lines of text.
    // The checks below look for exact lines and print them all when one is not there.
    auto facts = drawingtest::runScript("dxfcheck.py", dbToUtf8(file));
    std::string all = drawingtest::joinedLines(facts);
    auto has = [&](const std::string& fact) { return drawingtest::hasLine(facts, fact); };
    EXPECT_TRUE(has("audit errors 0")) << all;
    EXPECT_TRUE(has("count QVDUCT 3")) << all;
    // The class with its application text and proxy flags, and the duct's own group codes.
    const AcRxClass* cls = QvDuct::desc();
    EXPECT_TRUE(has("class QVDUCT QvDuct | " + dbToUtf8(cls->appName()) + " | " +
                    std::to_string(cls->proxyFlags()) + " 1"))
        << all;
    // The first duct, filled by fillEveryField, is the one expected here: 10 and 11 are its ends,
    // 90 its key, 91 and 92 its link flags, and 1 and 2 its label texts.
    EXPECT_TRUE(has("tags QVDUCT 100:QvDuct 10:10.5,-3.25,96.0 11:110.0,40.0,108.0 90:4711 91:1 "
                    "92:1 1:12x8 2:Level 2.dwg"))
        << all;
    EXPECT_TRUE(has("xdata QVDUCT VELLORAN 1000:qv_hvac 1000:YES 1040:2.5")) << all;

    AcDbDatabase read(false);
    ASSERT_EQ(read.readDxfFile(file.c_str()), Acad::eOk) << dbToUtf8(acdbDrawingFileMessage());
    AcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(acdbOpenObject(model, read.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    // Asserted because the next lines take the first entry by index; that entry is the first duct
    // appended.
    ASSERT_EQ(model->entityIds().size(), 3u);
    QvDuct* duct = nullptr;
    ASSERT_EQ(acdbOpenObject(duct, model->entityIds()[0], AcDb::kForRead), Acad::eOk);
    // The block record can be closed now, as the duct has been opened in its own right.
    model->close();
    // Only fields that DXF carries are compared here. Hangers and locks have no group codes and do
    // not survive this route.
    EXPECT_EQ(duct->ixDuct, 4711);
    expectSamePoint(duct->ptStart, {10.5, -3.25, 96.0});
    EXPECT_EQ(duct->sSizeFor, CString(L"12x8"));
    EXPECT_EQ(duct->sDwg, CString(L"Level 2.dwg"));
    resbuf* xdata = duct->xData(L"VELLORAN");
    EXPECT_NE(xdata, nullptr);
    dbReleaseResbufs(xdata);
    duct->close();
}

} // namespace
