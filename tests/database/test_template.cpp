// The project template: every table with its fields and indexes, the rows a new project
// starts with, and the refusals that keep an existing project safe.
#include "test_recordsFixture.h"

#include "database/tblDiffL.h"
#include "database/tblDiffS.h"
#include "database/tblDiffSGroup.h"
#include "database/tblDwgDiff.h"
#include "database/tblGlobal.h"
#include "database/tblLayer.h"
#include "database/tblLayerKey.h"
#include "database/tblLayerSystem.h"
#include "database/tblLoadRoomCooling.h"
#include "database/tblLoadRoomHeating.h"
#include "database/tblTextStyle.h"

#include <fstream>
#include <set>

namespace {

using TemplateTest = ProjectDatabaseTest;

std::set<std::wstring> tableNames(CDaoDatabase& db) {
    std::set<std::wstring> names;
    for (short i = 0; i < db.GetTableDefCount(); ++i) {
        CDaoTableDefInfo info;
        db.GetTableDefInfo(i, info);
        // Jet keeps its own system tables under names that begin with MSys; they are not part of
        // the template.
        if (info.m_strName.Left(4) != L"MSys") {
            names.insert(info.m_strName.str());
        }
    }
    return names;
}

TEST_F(TemplateTest, HoldsEveryTableOfTheProject) {
    // The fixture's connection lets go of the file before DAO opens it. TearDown closes the
    // connection once more, so a second Close has to be harmless.
    conn.Close();
    CDaoDatabase db;
    db.Open(path);
    const std::set<std::wstring> expected = {
        L"tblDuct",    L"tblDiffL",           L"tblDiffS",           L"tblDiffSGroup",
        L"tblDwgDiff", L"tblLoadRoomCooling", L"tblLoadRoomHeating", L"tblGlobal",
        L"tblLayer",   L"tblLayerKey",        L"tblLayerSystem",     L"tblTextStyle",
        L"tblMonth"};
    // Comparing whole sets catches a table too many as well as a missing one; the order of the
    // tables plays no part.
    EXPECT_EQ(tableNames(db), expected);
}

// Each record class's column list and the template's table agree field by field: the name,
// the order, the Jet type (a counter key first, text of 255 characters) and whether the
// field may be null.
template <class Record> void expectTableMatches(CDaoDatabase& db) {
    const RecordTableDef& def = Record::columnTable();
    SCOPED_TRACE(std::wstring(def.table));
    CDaoTableDef table(&db);
    table.Open(def.table);
    // Fatal on purpose: with different counts the loop would pair the wrong fields or ask for one
    // that is not there.
    ASSERT_EQ(table.GetFieldCount(), static_cast<short>(def.columns.size()));
    for (size_t i = 0; i < def.columns.size(); ++i) {
        const RecordColumn& column = def.columns[i];
        CDaoFieldInfo info;
        table.GetFieldInfo(static_cast<int>(i), info, AFX_DAO_ALL_INFO);
        SCOPED_TRACE(std::wstring(column.name));
        EXPECT_EQ(info.m_strName.str(), column.name);
        // The key at position 0 is left out of the comparison of required and nullable.
        if (i > 0) {
            EXPECT_EQ(info.m_bRequired != FALSE, !column.nullable);
        }
        switch (column.kind) {
        case ColumnKind::Long:
            EXPECT_EQ(info.m_nType, dbLong);
            // Checked in both directions: the first column must be a counter if it is a Long, and
            // no later Long may be one.
            EXPECT_EQ((info.m_lAttributes & dbAutoIncrField) != 0, i == 0);
            break;
        case ColumnKind::Double:
            EXPECT_EQ(info.m_nType, dbDouble);
            break;
        case ColumnKind::Text:
            EXPECT_EQ(info.m_nType, dbText);
            EXPECT_EQ(info.m_lSize, 255);
            // Without this setting Jet refuses an empty text in the field, which is a different
            // thing from a null.
            EXPECT_TRUE(info.m_bAllowZeroLength);
            break;
        case ColumnKind::Bool:
            EXPECT_EQ(info.m_nType, dbBoolean);
            break;
        }
    }
    CDaoIndexInfo primary;
    // Looks the index up under the name the record class uses, so a renamed index fails here too.
    table.GetIndexInfo(def.primaryIndex(), primary);
    EXPECT_TRUE(primary.m_bPrimary);
}

TEST_F(TemplateTest, RecordClassesAndTemplateDescribeTheSameColumns) {
    conn.Close();
    CDaoDatabase db;
    db.Open(path);
    // A record class is compared only if it has a call of its own here, so a new one needs a line
    // added.
    expectTableMatches<tblGlobal>(db);
    expectTableMatches<tblLayer>(db);
    expectTableMatches<tblLayerKey>(db);
    expectTableMatches<tblLayerSystem>(db);
    expectTableMatches<tblTextStyle>(db);
    expectTableMatches<tblDiffSGroup>(db);
    expectTableMatches<tblDiffL>(db);
    expectTableMatches<tblDiffS>(db);
    expectTableMatches<tblDwgDiff>(db);
    expectTableMatches<tblLoadRoomCooling>(db);
    expectTableMatches<tblLoadRoomHeating>(db);
}

struct IndexCase {
    const wchar_t* table;
    const wchar_t* index;
    // In index order, which counts: the index on ixLayerSystem and sKey serves a different search
    // from one on sKey and ixLayerSystem.
    std::vector<std::wstring> fields;
    bool primary;
};

TEST_F(TemplateTest, IndexesTheRecordClassesSeekOn) {
    // An index may bear a name unlike its fields, as distance1 does for DISTANCE1. The names are
    // compared with case, so they must match the template letter for letter.
    const IndexCase cases[] = {
        {L"tblDuct", L"ixDuct", {L"ixDuct"}, true},
        {L"tblDuct", L"distance1", {L"DISTANCE1"}, false},
        {L"tblDuct", L"distance2", {L"DISTANCE2"}, false},
        {L"tblGlobal", L"sKey", {L"sKey"}, false},
        {L"tblLayer", L"sName", {L"sName"}, false},
        {L"tblLayerKey", L"sKey", {L"sKey"}, false},
        {L"tblLayerKey", L"isxLayerSystemKey", {L"ixLayerSystem", L"sKey"}, false},
        {L"tblTextStyle", L"sKey", {L"sKey"}, false},
        {L"tblDwgDiff", L"iSortOrder", {L"iSortOrder"}, false},
        {L"tblLoadRoomCooling", L"ixZoneiMonthiHour", {L"ixZone", L"iMonth", L"iHour"}, false},
        {L"tblLoadRoomCooling", L"ixRoomLiMonthiHour", {L"ixRoomL", L"iMonth", L"iHour"}, false},
        {L"tblLoadRoomHeating", L"ixZone", {L"ixZone"}, false},
        {L"tblLoadRoomHeating", L"ixRoomL", {L"ixRoomL"}, false},
        {L"tblMonth", L"iMonth", {L"iMonth"}, true},
    };
    conn.Close();
    CDaoDatabase db;
    db.Open(path);
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(std::wstring(c.table) + L"." + c.index);
        CDaoTableDef table(&db);
        table.Open(c.table);
        // Declared anew for each case; it owns the array of field descriptions that the loop below
        // reads, so it has to outlive that loop.
        CDaoIndexInfo info;
        table.GetIndexInfo(c.index, info);
        EXPECT_EQ(info.m_strName.str(), c.index);
        EXPECT_EQ(info.m_bPrimary != FALSE, c.primary);
        std::vector<std::wstring> fields;
        for (short i = 0; i < info.m_nFields; ++i) {
            fields.push_back(info.m_pFieldInfos[i].m_strName.str());
        }
        EXPECT_EQ(fields, c.fields);
    }
}

TEST_F(TemplateTest, ANewDuctRowTakesTheDuctRecordsDefaults) {
    // Only one column is given, so the database itself has to fill in the others. No record class
    // takes part in this insert.
    execute(L"INSERT INTO tblDuct (ixLayerSystem) VALUES (3)");
    // The values are the texts that scalar() returns: a number without a fraction reads "120", a
    // no reads "0", and the text columns hold one blank rather than nothing.
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {
        {L"FITTING", L" "},        {L"CFMDIVERSITY", L"1"},      {L"dHangerZ", L"120"},
        {L"dHangerSize", L"1"},    {L"dHangerDepth", L"1"},      {L"dHangerStartOffset", L"36"},
        {L"dHangerSpacing", L"1"}, {L"dHangerEndOffset", L"36"}, {L"CFM", L"0"},
        {L"WIDTH", L"0"},          {L"AIRFLOW", L" "},           {L"bDeleted", L"0"},
        {L"bForceVertical", L"0"}, {L"iHangerType", L"0"},
    };
    for (const auto& [field, value] : expected) {
        EXPECT_EQ(scalar((std::wstring(L"SELECT ") + field + L" FROM tblDuct").c_str()), value)
            << field;
    }
    // The first counter value, which also shows that the template brings no duct row of its own.
    EXPECT_EQ(scalar(L"SELECT ixDuct FROM tblDuct"), L"1");
}

TEST_F(TemplateTest, EveryLayerKeyTheModuleAsksForLeadsToALayer) {
    tblLayerKey keys(true, &conn);
    tblLayer layers(true, &conn);
    // Each key is followed through two tables: tblLayerKey turns the text into an ixLayer, and
    // tblLayer must have a row with that number. A key whose layer was removed from the template
    // fails at the second step.
    for (const wchar_t* key :
         {L"ROOM OUTLINES", L"ROOM LABELS", L"ROOM LEADER", L"DUCTWORK CENTERLINE: SUPPLY",
          L"DUCTWORK CENTERLINE: RETURN", L"DUCTWORK CENTERLINE: EXHAUST",
          L"DUCTWORK CENTERLINE: OUTSIDE AIR", L"DEFAULT"}) {
        SCOPED_TRACE(std::wstring(key));
        // Both lookups are fatal when they fail, since the checks below would otherwise read a row
        // that was never loaded.
        ASSERT_TRUE(keys.SeekSystemKey(0, key));
        ASSERT_TRUE(layers.Seek(keys.GetixLayer()));
        EXPECT_FALSE(layers.GetsName().IsEmpty());
        EXPECT_FALSE(layers.GetsLinetype().IsEmpty());
        long color = 0;
        // The result says whether a color is there at all; which color it is stays open, so the
        // template may change it.
        EXPECT_TRUE(layers.GetiColor(color));
    }
}

TEST_F(TemplateTest, TextStylesAndMonthsForANewProject) {
    tblTextStyle styles(true, &conn);
    for (const wchar_t* key : {L"ROOM LABELS", L"DEFAULT"}) {
        SCOPED_TRACE(std::wstring(key));
        ASSERT_TRUE(styles.SeekKey(key));
        CString name;
        double height = 0.0;
        // The getter reports by its result whether there is a value and hands it over through the
        // argument.
        EXPECT_TRUE(styles.GetsStyleName(name));
        EXPECT_EQ(name, L"SIMPLEX");
        EXPECT_TRUE(styles.GetdHeight(height));
        EXPECT_GT(height, 0.0);
    }
    // The query the load detail dialog runs.
    EXPECT_EQ(column(L"select iMonth from tblMonth where bDoCalculation = -1 order by iMonth"),
              (std::vector<std::wstring>{L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9",
                                         L"10", L"11"}));
}

TEST_F(TemplateTest, KeysOfNewRowsFollowTheTemplatesRows) {
    tblLayer layer(true, &conn);
    layer.BeginAdd();
    layer.SetsName(L"NEW");
    layer.Update();
    // The number depends on the layer rows of the template: a layer added there moves the next
    // key, and this value has to move with it.
    EXPECT_EQ(layer.GetixLayer(), 9);
}

// --- creating: where it refuses, and what a failure leaves behind

TEST(NewProjectDatabase, RefusesAFolderThatHoldsAProjectDatabaseAndKeepsIt) {
    ScratchFolder folder;
    CString path, error;
    ASSERT_TRUE(createProjectDatabase(folder.text(), path, error, sourceTemplatePath()));
    EXPECT_EQ(std::filesystem::path(path.str()).filename(), "qv_hvac.qv");
    {
        CDBConnection conn;
        ASSERT_FALSE(conn.OpenDatabase(path, 0, 0).IsEmpty());
        tblGlobal global(&conn);
        global.BeginAdd();
        // A row the template does not have. If the database were made anew, this marker would be
        // gone when it is looked up at the end.
        global.SetsKey(L"KEEP ME");
        global.Update();
        conn.Close();
    }
    CString again, refusal;
    EXPECT_FALSE(createProjectDatabase(folder.text(), again, refusal, sourceTemplatePath()));
    // A refusal leaves the path empty, so a caller cannot take the existing database for a new
    // one.
    EXPECT_TRUE(again.IsEmpty());
    EXPECT_NE(refusal.Find(L"qv_hvac.qv"), -1) << refusal.str();
    CDBConnection conn;
    ASSERT_FALSE(conn.OpenDatabase(path, 0, 0).IsEmpty());
    tblGlobal global(&conn);
    EXPECT_TRUE(global.SeekKey(L"KEEP ME"));
    conn.Close();
    // Still the one database file: the refused attempt left no second file beside it.
    EXPECT_EQ(folder.names().size(), 1u);
}

struct ExistingFileCase {
    const char* name;
    // True when a file of this name must stop the creation.
    bool refused;
};

TEST(NewProjectDatabase, RefusesWhateverTheProjectSearchWouldFind) {
    // Case does not matter, other text may stand in front, and the ending .mdb counts like .qv. A
    // further ending such as .bak, another base name or .txt does not count. "52-qv_hvac.qv" is
    // refused, but "52-QV qv_hvac.qv" is not, although both end in the same name.
    const ExistingFileCase cases[] = {
        {"Job 12 QV_HVAC.QV", true},  {"old_qv_hvac.mdb", true}, {"52-qv_hvac.qv", true},
        {"52-QV qv_hvac.qv", false},  {"qv_hvac.qv.bak", false}, {"qv_elec.qv", false},
        {"notes qv_hvac.txt", false},
    };
    for (const ExistingFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        // The unnamed stream is destroyed at the end of the statement, so the file is written and
        // closed before the creation looks at the folder.
        std::ofstream(folder.path() + "/" + c.name) << "someone's file";
        CString path, error;
        EXPECT_EQ(createProjectDatabase(folder.text(), path, error, sourceTemplatePath()),
                  !c.refused)
            << error.str();
        // After a refusal only the planted file is there; otherwise the new database stands beside
        // it, which makes two.
        EXPECT_EQ(folder.names().size(), c.refused ? 1u : 2u);
    }
}

struct BadTemplateCase {
    // The whole template, with lines counted from 1 in the error.
    const char* text;
    const wchar_t* expected; // in the error
};

TEST(NewProjectDatabase, ABadTemplateSaysWhereAndLeavesNothing) {
    // In order: a text without a length, a length above 255, a field before any table, an index on
    // the undeclared field b, a row for the undeclared table u, a word where a number belongs, a
    // quote left open, and a line that is no template statement. A file with only a remark has no
    // line to blame, so its error speaks of the missing table.
    const BadTemplateCase cases[] = {
        {"table t\nfield a counter\nfield b text\n", L"line 3"},
        {"table t\nfield a counter\nfield b text(300)\n", L"line 3"},
        {"field a long\n", L"line 1"},
        {"table t\nfield a long\nindex ia a b\n", L"line 3"},
        {"table t\nfield a long\nrow u a=1\n", L"line 3"},
        {"table t\nfield a long\nrow t a=one\n", L"line 3"},
        {"table t\nfield a text(5)\nrow t a=\"open\n", L"line 3"},
        {"table t\nfield a long\nselect * from t\n", L"line 3"},
        {"# nothing\n", L"no table"},
        // the database refuses this one: the key is there twice
        {"table t\nfield a long\nindex ia primary a\nrow t a=1\nrow t a=1\n", L"failed"},
    };
    for (const BadTemplateCase& c : cases) {
        SCOPED_TRACE(c.text);
        ScratchFolder folder;
        // The template lies in a folder of its own, so that the project folder shows only what the
        // creation left there.
        ScratchFolder templates;
        const std::string templateFile = templates.path() + "/template.txt";
        std::ofstream(templateFile) << c.text;
        CString path, error;
        EXPECT_FALSE(
            createProjectDatabase(folder.text(), path, error, CString(templateFile.c_str())));
        EXPECT_NE(error.Find(c.expected), -1) << error.str();
        // Matters most for the doubled key: that template reads well and fails only when its rows
        // are inserted, so a database already begun has to be removed again.
        EXPECT_TRUE(folder.names().empty());
    }
}

TEST(NewProjectDatabase, NeedsAnExistingFolderAndAReadableTemplate) {
    CString path, error;
    EXPECT_FALSE(
        createProjectDatabase(L"/nonexistent/qv-folder", path, error, sourceTemplatePath()));
    EXPECT_NE(error.Find(L"does not exist"), -1) << error.str();
    ScratchFolder folder;
    // The folder is good this time, so the error can only be about the template, and the folder
    // must still be empty afterwards.
    EXPECT_FALSE(createProjectDatabase(folder.text(), path, error, L"/nonexistent/template.txt"));
    EXPECT_NE(error.Find(L"Cannot read"), -1) << error.str();
    EXPECT_TRUE(folder.names().empty());
}

TEST(NewProjectDatabase, FindsTheTemplateBesideTheProgram) {
    ScratchFolder folder;
    CString path, error;
    // Leaves out the template argument, so the default search is used. The test passes only where
    // the build has put a template in the place that search looks.
    EXPECT_TRUE(createProjectDatabase(folder.text(), path, error)) << error.str();
}

} // namespace
