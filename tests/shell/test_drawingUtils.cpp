// The drawing database utilities, on a document of the document manager.
#include "shell/drawingUtils.h"

#include "apps/acdocman.h"
#include "db/dbents.h"
#include "db/dbsymtb.h"
#include "ed/alerts.h"
#include "ed/edselect.h"
#include "ed/transcript.h"
#include "gi/girecorder.h"
#include "lisp/adslib.h"
#include "lisp/engine.h"
#include "mfc/uiservice.h"
#include "platform/db/drawingFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Checks the drawing utilities against a live document: appending to model space, extended data
// looked up by key, group code types, layers, block definitions and contents, and selection. The
// fixture makes a new document before a test and closes all documents after it, and the tests
// reach the drawing through db(). Failures are judged by the returned status, by what the host's
// alerts, transcript or scripted message boxes recorded, and by who is left owning the entity.
// Objects have to be closed before another step opens them for write, which sets the order of many
// lines here.
std::string narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

class DrawingUtils : public ::testing::Test {
protected:
    void SetUp() override {
        document = acDocManagerPtr()->newDocument();
        // The alerts sit in one instance shared by the whole process, so those of an earlier test
        // must go before this one counts its own.
        HostAlerts::instance().clear();
    }
    void TearDown() override { acDocManagerPtr()->closeAllDocuments(); }

    AcDbDatabase* db() const { return document->database(); }
    // Closes model space again after counting; left open for reading, it would make the next
    // append fail when it opens the same record for write.
    int modelSpaceCount() const {
        AcDbBlockTableRecord* model = nullptr;
        EXPECT_EQ(acdbOpenObject(model, db()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
        int count = static_cast<int>(model->entityIds().size());
        model->close();
        return count;
    }
    // Extended data is accepted only under an application name in the drawing's RegApp table, so
    // tests that attach it call this first.
    void registerVelloran() {
        AcDbRegAppTable* apps = nullptr;
        ASSERT_EQ(db()->getRegAppTable(apps, AcDb::kForWrite), Acad::eOk);
        auto* app = new AcDbRegAppTableRecord;
        app->setName(L"VELLORAN");
        apps->add(app);
        app->close();
        apps->close();
    }

    // Belongs to the document manager, so the tests don't delete it; db() must not be used once
    // the documents are closed.
    AcApDocument* document = nullptr;
};

TEST_F(DrawingUtils, AppendingPutsTheEntityInModelSpaceOpenForTheCaller) {
    EXPECT_EQ(currentDatabase(), db());
    auto* entity = new AcDbEntity;
    ASSERT_EQ(appendToModelSpace(entity), Acad::eOk);
    EXPECT_TRUE(entity->isDatabaseResident());
    // The entity comes back still open for write, so closing it is the caller's job; the AndClose
    // form further down leaves nothing to close.
    EXPECT_TRUE(entity->isWriteEnabled());
    EXPECT_EQ(entity->close(), Acad::eOk);
    EXPECT_EQ(modelSpaceCount(), 1);
    EXPECT_TRUE(HostAlerts::instance().shown().empty());

    auto* closed = new AcDbEntity;
    ASSERT_EQ(appendToModelSpaceAndClose(closed), Acad::eOk);
    EXPECT_FALSE(closed->isWriteEnabled());
    // Null is refused with a status of its own and adds nothing: the count below is 2, for the two
    // entities that were appended.
    EXPECT_EQ(appendToModelSpaceAndClose(nullptr), Acad::eNullEntityPointer);
    EXPECT_EQ(modelSpaceCount(), 2);
}

TEST_F(DrawingUtils, AModelSpaceThatCannotBeOpenedLeavesTheEntityToItsCaller) {
    AcDbBlockTableRecord* held = nullptr;
    // An object takes one writer at a time, so holding model space here makes the utility's own
    // open of it fail.
    ASSERT_EQ(acdbOpenObject(held, db()->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    HostTranscript::instance().clear();
    auto* entity = new AcDbEntity;
    EXPECT_EQ(appendToModelSpace(entity), Acad::eWasOpenForWrite);
    held->close();
    ASSERT_EQ(HostAlerts::instance().shown().size(), 1u);
    EXPECT_EQ(HostAlerts::instance().shown()[0], L"Failed to get block table record!");
    // Besides the alert, the status goes to the command line as a plain number after a newline.
    EXPECT_EQ(HostTranscript::instance().text(),
              L"\n" + std::to_wstring(static_cast<int>(Acad::eWasOpenForWrite)));
    // The block table was closed again, and the entity is still the caller's.
    AcDbBlockTable* table = nullptr;
    // Opening for write fails while a reader is left, so success here proves that the failed call
    // gave the table back.
    ASSERT_EQ(db()->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    table->close();
    EXPECT_FALSE(entity->isDatabaseResident());
    delete entity;
}

TEST_F(DrawingUtils, AFailedAppendDeletesTheEntityAndIsNeverSuccess) {
    AcDbDatabase other;
    auto* entity = new AcDbEntity;
    entity->setDatabaseDefaults(&other); // prepared for another drawing
    // The defaults tie the entity to the other database, so this drawing refuses it. The test
    // neither uses nor deletes the entity afterwards, because the failed append has already
    // deleted it.
    EXPECT_EQ(appendToModelSpaceAndClose(entity), Acad::eWrongDatabase);
    ASSERT_EQ(HostAlerts::instance().shown().size(), 1u);
    EXPECT_EQ(HostAlerts::instance().shown()[0], L"Failed to append entity!");
    EXPECT_EQ(modelSpaceCount(), 0);

    // An entity of another database is refused and left alone (it is that database's).
    auto* resident = new AcDbEntity;
    AcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(acdbOpenObject(model, other.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(model->appendAcDbEntity(resident), Acad::eOk);
    model->close();
    resident->close();
    EXPECT_EQ(appendToModelSpace(resident), Acad::eAlreadyInDb);
    // A valid id shows that this refusal, unlike the one above, did not delete the entity.
    EXPECT_TRUE(resident->objectId().isValid());

    acDocManagerPtr()->closeAllDocuments();
    // Cleared so that entry 0 below is the alert of the next call and not the append alert from
    // the start of the test.
    HostAlerts::instance().clear();
    auto* orphan = new AcDbEntity;
    // With no document there is no block table to open. The call fails before it takes the entity,
    // which the test therefore deletes itself.
    EXPECT_EQ(appendToModelSpace(orphan), Acad::eNoDocument);
    EXPECT_EQ(HostAlerts::instance().shown()[0], L"Failed to get block table!");
    delete orphan;
}

// (1001 "VELLORAN") (1000 "A") (1000 "B") (1000 "K") (1000 "YES") and typed values.
TEST_F(DrawingUtils, ExtendedDataValuesByKey) {
    registerVelloran();
    auto* entity = new AcDbEntity;
    ASSERT_EQ(appendToModelSpace(entity), Acad::eOk);
    ads_point point = {1, 2, 3};
    resbuf* chain = acutBuildList(1001, L"VELLORAN", 1000, L"A", 1000, L"B", 1000, L"K", 1000,
                                  L"YES", 1000, L"R", 1040, 2.5, 1000, L"S", 1070, 7, 1000, L"L",
                                  1071, 70000, 1000, L"P", 1010, point, 1000, L"LAST", 0);
    // The entity keeps its own copy of the list, so the test releases its chain straight
    // afterwards.
    ASSERT_EQ(entity->setXData(chain), Acad::eOk);
    acutRelRb(chain);

    struct Case {
        const wchar_t* key;
        int type; // 0: no value
    };
    // Items after the application name are read in pairs, key then value: A with B, K with YES, R
    // with 2.5. So B is a value and not a key, k differs from K in case, and LAST has nothing
    // after it; all three give null.
    const Case cases[] = {{L"K", RTSTR},     {L"B", 0},       {L"k", 0},
                          {L"R", RTREAL},    {L"S", RTSHORT}, {L"L", RTLONG},
                          {L"P", RT3DPOINT}, {L"LAST", 0},    {L"none", 0}};
    for (const Case& c : cases) {
        resbuf* value = getXDataValue(entity, c.key);
        if (c.type == 0) {
            EXPECT_EQ(value, nullptr) << narrow(c.key);
            continue;
        }
        ASSERT_NE(value, nullptr) << narrow(c.key);
        // The answer is one detached item whose type is a result type, such as RTSTR for group
        // code 1000, and the caller has to release it.
        EXPECT_EQ(value->restype, c.type);
        EXPECT_EQ(value->rbnext, nullptr);
        acutRelRb(value);
    }
    resbuf* yes = getXDataValue(entity, L"K");
    EXPECT_STREQ(yes->resval.rstring, L"YES");
    acutRelRb(yes);
    resbuf* real = getXDataValue(entity, L"R");
    EXPECT_EQ(real->resval.rreal, 2.5);
    acutRelRb(real);

    // A chain handed in is taken over (released) whatever the answer.
    resbuf* handed = acutBuildList(1001, L"VELLORAN", 1000, L"Q", 1070, 3, 0);
    // No entity is needed when a chain is given: the pair Q and 3 is found in the chain alone.
    resbuf* value = getXDataValue(nullptr, L"Q", handed);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->resval.rint, 3);
    acutRelRb(value);
    // Q is the last item here, so there is no value to return.
    EXPECT_EQ(getXDataValue(nullptr, L"Q", acutBuildList(1001, L"VELLORAN", 1000, L"Q", 0)),
              nullptr);
    entity->close();

    // Writing a value and reading it back.
    auto* other = new AcDbEntity;
    ASSERT_EQ(appendToModelSpace(other), Acad::eOk);
    // The entity has no extended data yet, so the call must write the application name as well as
    // the key and value for the lookup to find them.
    EXPECT_EQ(setXDataValue(other, L"ROOM OUTLINE", L"YES"), Acad::eOk);
    resbuf* flag = getXDataValue(other, L"ROOM OUTLINE");
    ASSERT_NE(flag, nullptr);
    EXPECT_STREQ(flag->resval.rstring, L"YES");
    acutRelRb(flag);
    other->close();
}

TEST(RestypeOfGroupCode, FollowsTheTable) {
    // Many codes sit at the edge of a range: 17 still gives a point while 18 gives RTNONE, and 102
    // is a string while 103 is nothing. The codes 1004, -3 and 5005 come back unchanged.
    const std::pair<int, int> cases[] = {
        {0, RTSTR},     {9, RTSTR},       {10, RT3DPOINT},   {17, RT3DPOINT}, {18, RTNONE},
        {38, RTREAL},   {59, RTREAL},     {62, RTSHORT},     {90, RTLONG},    {100, RTSTR},
        {102, RTSTR},   {103, RTNONE},    {105, RTSTR},      {111, RTSTR},    {140, RTREAL},
        {175, RTSHORT}, {210, RT3DPOINT}, {290, RTSHORT},    {300, RTSTR},    {330, RTENAME},
        {370, RTSHORT}, {390, RTENAME},   {400, RTSHORT},    {410, RTSTR},    {999, RTSTR},
        {1004, 1004},   {1005, RTSTR},    {1010, RT3DPOINT}, {1040, RTREAL},  {1070, RTSHORT},
        {1071, RTLONG}, {1072, RTNONE},   {-3, -3},          {5005, 5005},    {420, RTNONE},
    };
    for (auto [code, type] : cases) {
        EXPECT_EQ(restypeOfGroupCode(code), type) << code;
    }
    // The -3 item takes no value and marks where extended data begins. The first item of that data
    // is the one after the application name, here the string A.
    resbuf* chain = acutBuildList(RTDXF0, L"LINE", 8, L"0", -3, 1001, L"VELLORAN", 1000, L"A", 0);
    ASSERT_NE(firstXDataItem(chain), nullptr);
    EXPECT_STREQ(firstXDataItem(chain)->resval.rstring, L"A");
    EXPECT_EQ(findGroupCode(chain, 8)->restype, 8);
    EXPECT_EQ(findGroupCode(chain, 62), nullptr);
    // Three steps from the head is the 1001 item, already past the -3 marker, so no extended data
    // is found from there.
    EXPECT_EQ(firstXDataItem(chain->rbnext->rbnext->rbnext), nullptr);
    acutRelRb(chain);
}

TEST_F(DrawingUtils, LayersByName) {
    AcDbObjectId id;
    // Layer "0" is in every drawing, so the success case needs no layer made for it.
    EXPECT_TRUE(getLayerId(L"0", id));
    EXPECT_EQ(id, db()->layerZero());
    EXPECT_FALSE(getLayerId(L"NO SUCH LAYER", id));
}

TEST_F(DrawingUtils, BlockDefinitionsComeFromDrawingFilesOnTheSupportPath) {
    // While the scoped object lives, message boxes go to this runner, whose log the test counts.
    ScriptedUiRunner ui;
    ScopedUiRunner scoped(ui);
    // The process id in the name keeps test processes that run side by side out of each other's
    // folder.
    auto folder =
        std::filesystem::temp_directory_path() / ("qv-blocks-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // The model space of a drawing file becomes the contents of the block, so the one entity
        // saved here is the one counted in the definition later.
        AcDbDatabase valve;
        AcDbBlockTableRecord* model = nullptr;
        ASSERT_EQ(acdbOpenObject(model, valve.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        auto* entity = new AcDbEntity;
        model->appendAcDbEntity(entity);
        entity->close();
        model->close();
        ASSERT_EQ(valve.saveAs((folder / "VALVE.dwg").wstring().c_str()), Acad::eOk);
    }
    // The support path is shared by the whole process, so the old one is kept and put back at the
    // end.
    auto saved = acdbHostApplicationServices()->supportPath();
    acdbHostApplicationServices()->setSupportPath({folder.wstring()});

    AcDbObjectId blockId;
    EXPECT_TRUE(ensureBlockDefinition(L"VALVE", blockId));
    ASSERT_FALSE(blockId.isNull());
    // The definition must live in the current drawing, not in the database the file was read into.
    EXPECT_EQ(blockId.database(), db());
    AcDbBlockTableRecord* block = nullptr;
    ASSERT_EQ(acdbOpenObject(block, blockId, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(block->entityIds().size(), 1u);
    block->close();
    // Present now: no file is read, no box shown.
    std::filesystem::remove(folder / "VALVE.dwg");
    AcDbObjectId again;
    EXPECT_TRUE(ensureBlockDefinition(L"VALVE", again));
    EXPECT_EQ(again, blockId);
    EXPECT_TRUE(ui.log().empty());

    // Neither a definition nor a file exists under this name, which is the case that shows a box.
    EXPECT_FALSE(ensureBlockDefinition(L"DAMPER", again));
    ASSERT_EQ(ui.log().size(), 1u);
    EXPECT_EQ(ui.log()[0].key.str(), L"Block DAMPER could not be found.\nLocate this drawing and "
                                     L"place it in your AutoCAD support path.");
    // A file that is not a drawing is a silent false.
    {
        std::FILE* bad = std::fopen((folder / "BAD.dwg").c_str(), "w");
        std::fputs("not a drawing", bad);
        std::fclose(bad);
    }
    EXPECT_FALSE(ensureBlockDefinition(L"BAD", again));
    // The single entry is still the one for DAMPER.
    EXPECT_EQ(ui.log().size(), 1u);
    acdbHostApplicationServices()->setSupportPath(saved);
    std::filesystem::remove_all(folder);
}

bool acceptColoured(AcDbEntity* entity) {
    return entity->colorIndex() == 1;
}
bool acceptNothing(AcDbEntity*) {
    return false;
}

TEST_F(DrawingUtils, ModelSpaceToLispInOrderWithoutErasedEntities) {
    AcDbObjectId ids[4];
    for (int i = 0; i < 4; ++i) {
        auto* entity = new AcDbEntity;
        ASSERT_EQ(appendToModelSpace(entity), Acad::eOk);
        // Entities 0, 1 and 3 get the accepted colour and 2 does not; 3 is then erased, so the
        // walk returns two.
        entity->setColorIndex(i == 2 ? 2 : 1);
        ids[i] = entity->objectId();
        if (i == 3) {
            entity->erase();
        }
        entity->close();
    }
    // Static because the function defined below captures nothing and so cannot reach an ordinary
    // local. It also lets the test change the predicate between evaluations without defining the
    // function again.
    static bool (*predicate)(AcDbEntity*) = nullptr;
    lispDefineHostFunction(L"ms-walk", [] {
        lispReturnModelSpaceSelection(predicate);
        return static_cast<int>(RSRSLT);
    });
    predicate = acceptColoured;
    LispOutcome walk = lispEvaluate(L"(length (ms-walk))");
    ASSERT_TRUE(walk.ok) << narrow(walk.value);
    EXPECT_EQ(walk.value, L"2");
    predicate = acceptNothing;
    walk = lispEvaluate(L"(ms-walk)");
    ASSERT_TRUE(walk.ok);
    // A walk that accepts nothing is still a successful call and gives nil, not an error.
    EXPECT_EQ(walk.value, L"nil");
}

TEST_F(DrawingUtils, EntitiesOpenForWriteByName) {
    auto* entity = new AcDbEntity;
    ASSERT_EQ(appendToModelSpaceAndClose(entity), Acad::eOk);
    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, entity->objectId()), Acad::eOk);
    AcDbEntity* opened = openEntityForWrite(name);
    ASSERT_EQ(opened, entity);
    EXPECT_EQ(openEntityForWrite(name), nullptr); // one writer at a time
    opened->close();
    // A name that stands for no entity gives null, so callers must check the pointer before using
    // it.
    ads_name bogus = {12345, 0};
    EXPECT_EQ(openEntityForWrite(bogus), nullptr);
}

} // namespace

namespace {

// Adds short forms for filling block definitions to the fixture's document, returning ids so that
// nothing stays open between steps.
class BlockUtilities : public DrawingUtils {
protected:
    AcDbObjectId addBlock(const ACHAR* name) {
        // The point is the origin, so a position in the block plus the insertion point gives the
        // place in the drawing.
        return drawingtest::addBlock(*db(), name, AcGePoint3d());
    }
    AcDbObjectId appendTo(AcDbObjectId blockId, AcDbEntity* entity) {
        return drawingtest::appendTo(blockId, entity);
    }
};

TEST_F(BlockUtilities, AttributesComeFromTheBlocksDefinitionsPlacedByTheReference) {
    AcDbObjectId tag = addBlock(L"TAG");
    appendTo(tag, new AcDbAttributeDefinition(AcGePoint3d(0, -2, 0), L"0", L"NUM", L"Number"));
    auto* constant = new AcDbAttributeDefinition(AcGePoint3d(0, -4, 0), L"X", L"FIXED", L"");
    // Constant attributes are not copied to references, so this definition must not turn up among
    // the tags collected below.
    constant->setConstant(true);
    appendTo(tag, constant);

    auto* reference = new AcDbBlockReference(AcGePoint3d(10, 20, 0), tag);
    ASSERT_EQ(appendToModelSpace(reference), Acad::eOk);
    // The reference is still open for write from the append, so its attributes can be added before
    // it is closed.
    ASSERT_EQ(addAttributesFromBlock(reference), Acad::eOk);
    std::vector<std::wstring> tags;
    std::vector<AcGePoint3d> positions;
    reference->forEachAttribute([&](const AcDbEntity* entity) {
        auto* attribute = AcDbAttribute::cast(entity);
        tags.push_back(attribute->tagConst());
        positions.push_back(attribute->position());
    });
    AcDbObjectId referenceId = reference->objectId();
    reference->close();
    ASSERT_EQ(tags, std::vector<std::wstring>{L"NUM"}); // the constant one is the block's own
    // The definition's (0, -2) moved by the insertion point (10, 20) gives (10, 18).
    EXPECT_TRUE(positions[0].isEqualTo(AcGePoint3d(10, 18, 0)));

    AcGePoint3d expected;
    AcDbBlockReference* opened = nullptr;
    ASSERT_EQ(acdbOpenObject(opened, referenceId, AcDb::kForRead), Acad::eOk);
    // The expected point is read from the attribute itself, then compared with what the lookup by
    // tag finds.
    opened->forEachAttribute(
        [&](const AcDbEntity* e) { expected = AcDbAttribute::cast(e)->alignmentPoint(); });
    opened->close();
    EXPECT_TRUE(attributeAlignmentPoint(referenceId, L"NUM").isEqualTo(expected));
    // A tag the reference does not carry gives its insertion point instead of an error.
    EXPECT_TRUE(attributeAlignmentPoint(referenceId, L"OTHER").isEqualTo(AcGePoint3d(10, 20, 0)));
    EXPECT_EQ(addAttributesFromBlock(nullptr), Acad::eNullEntityPointer);
}

TEST_F(BlockUtilities, BlockContentsAreDrawnNestedWithLayerZeroOnTheGivenLayer) {
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db()->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    auto* ducts = new AcDbLayerTableRecord;
    ducts->setName(L"DUCTS");
    AcDbObjectId ductsId;
    // The drawing call names the layer, while the recorder reports ids, so the id filled in here
    // is kept for the comparison.
    layers->add(ductsId, ducts);
    ducts->close();
    layers->close();

    AcDbObjectId inner = addBlock(L"INNER");
    AcDbObjectId circle =
        appendTo(inner, new AcDbCircle(AcGePoint3d(1, 0, 0), AcGeVector3d(0, 0, 1), 0.5));
    AcDbObjectId outer = addBlock(L"OUTER");
    AcDbObjectId line = appendTo(outer, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0)));
    appendTo(outer, new AcDbBlockReference(AcGePoint3d(0, 5, 0), inner));
    auto* reference = new AcDbBlockReference(AcGePoint3d(100, 0, 0), outer);
    ASSERT_EQ(appendToModelSpace(reference), Acad::eOk);

    GiRecorder recorder;
    drawBlockContents(&recorder, reference, L"DUCTS");
    reference->close();
    const auto& drawn = recorder.primitives();
    // The nested reference is not a primitive itself; what counts is the line of OUTER and the
    // circle of INNER.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].kind, GiPrimitive::Kind::kPolyline);
    EXPECT_TRUE(drawn[0].points[0].isEqualTo(AcGePoint3d(100, 0, 0)));
    EXPECT_EQ(drawn[0].layerId, ductsId);
    EXPECT_EQ(drawn[1].kind, GiPrimitive::Kind::kCircle);
    // The offsets add up through both levels: (1, 0) in INNER, (0, 5) for its reference and (100,
    // 0) for the outer one make (101, 5).
    EXPECT_TRUE(drawn[1].center.isEqualTo(AcGePoint3d(101, 5, 0)));
    EXPECT_EQ(drawn[1].layerId, ductsId);
    // The block's entities are back on layer "0".
    for (AcDbObjectId id : {line, circle}) {
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
        // Drawing on DUCTS must not alter the stored entities, because the definition is shared by
        // all references to the block.
        EXPECT_EQ(entity->layerId(), db()->layerZero());
        entity->close();
    }
}

} // namespace

namespace {

TEST_F(DrawingUtils, FlaggedEntitiesAreSelectedAndErased) {
    registerVelloran();
    std::vector<AcDbObjectId> ids;
    for (int i = 0; i < 3; ++i) {
        auto* line = new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i, 5, 0));
        ASSERT_EQ(appendToModelSpace(line), Acad::eOk);
        // Only the value YES counts as a flag. The middle line has the same key with NO and must
        // survive.
        if (i != 1) {
            ASSERT_EQ(setXDataValue(line, L"ROOM OUTLINE", L"YES"), Acad::eOk);
        } else {
            ASSERT_EQ(setXDataValue(line, L"ROOM OUTLINE", L"NO"), Acad::eOk);
        }
        ids.push_back(line->objectId());
        // Closed so that erasing the selection can open the line for write.
        line->close();
    }
    ads_name flagged;
    // Mode X searches the whole drawing, so no points are needed.
    ASSERT_TRUE(selectFlaggedEntities(L"X", nullptr, nullptr, nullptr, L"ROOM OUTLINE", flagged));
    Adesk::Int32 count = 0;
    ASSERT_EQ(acedSSLength(flagged, &count), RTNORM);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(eraseSelection(flagged));
    // A set that was returned with true is the caller's to free, even after its entities have been
    // erased.
    acedSSFree(flagged);
    // An erased entity stays in the database with its id, so the id can still be asked about it.
    EXPECT_TRUE(ids[0].isErased());
    EXPECT_FALSE(ids[1].isErased());
    EXPECT_TRUE(ids[2].isErased());
    EXPECT_TRUE(redrawScreen());

    // Nothing selected: false, and no set to free.
    ads_name none;
    // Mode C needs two corners, and without them nothing is selected.
    EXPECT_FALSE(selectFlaggedEntities(L"C", nullptr, nullptr, nullptr, L"ROOM OUTLINE", none));
}

} // namespace
