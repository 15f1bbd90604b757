// SQL, saved queries, the schema and database files through the connection.
#include "test_connectionFixture.h"

#include "database/projectTemplate.h"

using namespace conntest;

// SelectSQL has three result shapes. No rows leave the variant VT_EMPTY rather than an empty
// array, one column gives a flat list of values, and several columns give a marker per row
// followed by name and value pairs. Callers must therefore test for VT_EMPTY before they count
// elements.
TEST_F(ConnectionTest, SelectSqlShapesItsResultSet) {
    makeProject();
    addItem(L"a", 1);
    addItem(L"b", 2);
    addItem(L"c", 3);
    COleVariant result;

    // The stored values are 1, 2 and 3, so nothing passes the condition. The call still succeeds,
    // because an empty result is no error.
    ASSERT_TRUE(conn.SelectSQL(L"SELECT sName FROM tblItem WHERE dValue > 5", result));
    EXPECT_EQ(result.vt, VT_EMPTY);

    ASSERT_TRUE(conn.SelectSQL(L"SELECT sName FROM tblItem ORDER BY sName DESC", result));
    ASSERT_EQ(count(result), 3);
    EXPECT_EQ(textAt(result, 0), L"c");
    EXPECT_EQ(textAt(result, 2), L"a");

    ASSERT_TRUE(conn.SelectSQL(L"SELECT sName, dValue FROM tblItem ORDER BY ixItem", result));
    // Each row takes 1 marker plus 2 elements for each of its 2 columns, which is 5, and three
    // rows make 15. Row r starts at 5 * r, so the third row has its marker at 10, its first column
    // name at 11 and that column's value at 12.
    ASSERT_EQ(count(result), 15);
    EXPECT_EQ(textAt(result, 0), L"*NewRecord*");
    EXPECT_EQ(textAt(result, 1), L"sName");
    EXPECT_EQ(textAt(result, 2), L"a");
    EXPECT_EQ(textAt(result, 3), L"dValue");
    EXPECT_EQ(element(result, 4).dblVal, 1.0);
    EXPECT_EQ(textAt(result, 10), L"*NewRecord*");
    EXPECT_EQ(textAt(result, 12), L"c");

    // A missing table and a misspelt keyword end the same way: the call answers false and HasError
    // is set.
    EXPECT_FALSE(conn.SelectSQL(L"SELECT nothing FROM tblMissing", result));
    EXPECT_TRUE(conn.HasError());
    EXPECT_FALSE(conn.SelectSQL(L"SELEKT sName FROM tblItem", result));
    EXPECT_TRUE(conn.HasError());
}

TEST_F(ConnectionTest, ExecuteSqlCountsTheRowsItChanged) {
    makeProject();
    addItem(L"a", 1);
    addItem(L"b", 2);
    long affected = 0;
    // Both rows match, since the update has no condition, and the count comes back through the
    // second argument.
    ASSERT_TRUE(conn.ExecuteSQLCount(L"UPDATE tblItem SET dValue = dValue + 1", affected));
    EXPECT_EQ(affected, 2);
    ASSERT_TRUE(conn.ExecuteSQL(L"DELETE FROM tblItem WHERE sName = \"a\""));
    EXPECT_EQ(countRows(L"tblItem"), 1);
    EXPECT_FALSE(conn.ExecuteSQLCount(L"DELETE FROM tblMissing", affected));
    EXPECT_TRUE(conn.HasError());
    // The failed statement named another table, so the one remaining row of tblItem must still be
    // there.
    EXPECT_EQ(countRows(L"tblItem"), 1);
}

// SaveQuery both creates and replaces. It looks the name up first, and that lookup shows in the
// error state: a new name leaves HasError true although the save worked, while a known name leaves
// it false. The return value, not HasError, tells whether the query was saved.
TEST_F(ConnectionTest, SavedQueriesAreStoredAndRunWithParameters) {
    makeProject();
    addItem(L"a", 1);
    addItem(L"b", 2);
    ASSERT_TRUE(conn.SaveQuery(L"qryAbove", L"PARAMETERS pMin Double; SELECT sName FROM tblItem "
                                            L"WHERE dValue > pMin"));
    EXPECT_TRUE(conn.HasError()) << "the lookup of the new name stays kept";
    COleVariant result;
    // Parameters go in as a flat list of name and value pairs. With pMin at 1.5 only the row with
    // 2 passes, so b is the single result.
    ASSERT_TRUE(conn.RunSavedQuery(L"qryAbove", list({L"pMin", 1.5}), result));
    ASSERT_EQ(count(result), 1);
    EXPECT_EQ(textAt(result, 0), L"b");

    // Saving under the same name replaces the text. The new query declares no parameter, so the
    // empty list is enough and both rows come back.
    ASSERT_TRUE(conn.SaveQuery(L"qryAbove", L"SELECT sName FROM tblItem ORDER BY sName"));
    EXPECT_FALSE(conn.HasError());
    ASSERT_TRUE(conn.RunSavedQuery(L"qryAbove", list({}), result));
    EXPECT_EQ(count(result), 2);

    // A malformed parameter list and a missing query both answer false, but only the missing query
    // sets HasError. A caller that looks at HasError alone would miss the first kind.
    EXPECT_FALSE(conn.RunSavedQuery(L"qryAbove", list({COleVariant(1L), 2.0}), result));
    EXPECT_FALSE(conn.HasError()) << "a parameter name that is no text";
    EXPECT_FALSE(conn.RunSavedQuery(L"qryMissing", list({}), result));
    EXPECT_TRUE(conn.HasError());
}

// System tables are told apart by their name, and case matters: MSUpper is left out although it is
// created here like any other table, while msLowerCase is listed. A project table must not start
// with the upper-case prefix, or it vanishes from this list.
TEST_F(ConnectionTest, TableNamesLeaveOutTheSystemTables) {
    makeProject();
    ASSERT_TRUE(conn.CreateTable(L"msLowerCase",
                                 list({L"*RTLB*", L"x", L"LONG", empty(), empty(), L"*RTLE*"})));
    ASSERT_TRUE(conn.CreateTable(L"MSUpper",
                                 list({L"*RTLB*", L"x", L"LONG", empty(), empty(), L"*RTLE*"})));
    ASSERT_TRUE(conn.SaveQuery(L"qryAny", L"SELECT 1 FROM tblItem")); // stored in a system table
    COleVariant names;
    ASSERT_TRUE(conn.GetTableNames(names));
    std::vector<CString> found;
    for (long i = 0; i < count(names); ++i) {
        found.push_back(textAt(names, i));
    }
    // Sorting both sides to one order keeps the comparison free of the order in which the names
    // are returned.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found,
              (std::vector<CString>{L"msLowerCase", L"tblItem", L"tblKey3", L"tblRequired"}));

    VARIANT_BOOL exists = 0;
    // The answer comes through the second argument. The return value tells only that the question
    // could be asked, so a table that is not found still returns true.
    ASSERT_TRUE(conn.TableExists(L"tblItem", exists));
    EXPECT_EQ(exists, VARIANT_TRUE);
    ASSERT_TRUE(conn.TableExists(L"TBLITEM", exists));
    EXPECT_EQ(exists, VARIANT_FALSE) << "the name is compared with its case";
}

// GetFieldInfo and GetIndexNames work on the current table, which OpenTable sets. AllowsZeroLength
// takes a table name instead and changes the current table as a side effect, so code that calls it
// in the middle of other work must expect to stand on another table afterwards.
TEST_F(ConnectionTest, FieldInformationAndIndexNamesOfTheCurrentTable) {
    makeProject();
    COleVariant info;
    EXPECT_FALSE(conn.GetFieldInfo(L"sName", info)) << "no current table";
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L""));
    ASSERT_TRUE(conn.GetFieldInfo(L"sName", info));
    // Eight properties as name and value pairs make 16 elements. Property i has its name at 2 * i
    // and its value at 2 * i + 1, so the type (i = 1) is at 3, the size (i = 2) at 5, the required
    // flag (i = 5) at 11 and the default (i = 7) at 15.
    ASSERT_EQ(count(info), 16);
    const wchar_t* names[] = {L"strName",
                              L"nType",
                              L"lSize",
                              L"lAttributes",
                              L"nOrdinalPosition",
                              L"bRequired",
                              L"bAllowZeroLength",
                              L"strDefaultValue"};
    for (long i = 0; i < 8; ++i) {
        EXPECT_EQ(textAt(info, 2 * i), names[i]);
    }
    EXPECT_EQ(textAt(info, 1), L"sName");
    // The variant types matter as well as the values: the type code is a short and the size a
    // long, and reading the wrong union member would give a wrong number.
    EXPECT_EQ(element(info, 3).vt, VT_I2);
    EXPECT_EQ(element(info, 3).iVal, dbText);
    EXPECT_EQ(element(info, 5).vt, VT_I4);
    EXPECT_EQ(element(info, 5).lVal, 10);
    EXPECT_EQ(element(info, 11).iVal, 0);
    EXPECT_EQ(element(info, 13).iVal, 1);

    ASSERT_TRUE(conn.GetFieldInfo(L"ixItem", info));
    EXPECT_EQ(element(info, 3).iVal, dbLong);
    // The attributes are a set of bits, so only the auto-increment bit is masked out and compared.
    // Other bits may be set beside it.
    EXPECT_EQ(element(info, 7).lVal & dbAutoIncrField, dbAutoIncrField);
    EXPECT_FALSE(conn.GetFieldInfo(L"noSuchField", info));
    EXPECT_TRUE(conn.HasError());

    COleVariant indexes;
    ASSERT_TRUE(conn.GetIndexNames(indexes));
    std::vector<CString> found;
    for (long i = 0; i < count(indexes); ++i) {
        found.push_back(textAt(indexes, i));
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<CString>{L"dValue", L"ixItem", L"sName"}));

    VARIANT_BOOL allowed = 0;
    ASSERT_TRUE(conn.AllowsZeroLength(L"tblRequired", L"sNoDefault", allowed));
    EXPECT_EQ(allowed, VARIANT_FALSE);
    EXPECT_EQ(conn.GetCurrentTableName(), L"tblRequired") << "made current";
    ASSERT_TRUE(conn.AllowsZeroLength(L"tblRequired", L"sZero", allowed));
    EXPECT_EQ(allowed, VARIANT_TRUE);
    // An empty field name answers false without failing, and the table is still made current, as
    // the last check of this test shows.
    ASSERT_TRUE(conn.AllowsZeroLength(L"tblItem", L"", allowed));
    EXPECT_EQ(allowed, VARIANT_FALSE);
    EXPECT_EQ(conn.GetCurrentTableName(), L"tblItem");
}

// A field definition runs: opening bracket, name, type, a size for TEXT only, required flag,
// default, then optional index elements and the closing bracket. Type names are read without
// regard to case, since long gives dbLong here and LONG is accepted elsewhere. The list starts
// with two opening brackets, and the extra one needs no closing partner.
TEST_F(ConnectionTest, DefinitionListsMakeFieldsAndIndexes) {
    makeProject();
    ASSERT_TRUE(conn.CreateTable(L"tblDef", list({L"*RTLB*",
                                                  L"*RTLB*",
                                                  L"ixDef",
                                                  L"long",
                                                  empty(),
                                                  empty(),
                                                  L"I",
                                                  yes(),
                                                  yes(),
                                                  L"*RTLE*",
                                                  L"*RTLB*",
                                                  L"sTitle",
                                                  L"TEXT",
                                                  COleVariant(50L),
                                                  yes(),
                                                  L"untitled",
                                                  L"*RTLE*",
                                                  L"*RTLB*",
                                                  L"dLoad",
                                                  L"REAL",
                                                  COleVariant(0L),
                                                  COleVariant(5L),
                                                  L"D",
                                                  yes(),
                                                  L"*RTLE*",
                                                  L"*RTLB*",
                                                  L"mText",
                                                  L"MEMO",
                                                  COleVariant(static_cast<short>(0), VT_BOOL),
                                                  empty(),
                                                  L"*RTLE*"})));
    // GetFieldInfo reads the current table, so the new table has to be opened before its fields
    // can be checked.
    ASSERT_TRUE(conn.OpenTable(L"tblDef", L""));
    COleVariant info;
    ASSERT_TRUE(conn.GetFieldInfo(L"sTitle", info));
    EXPECT_EQ(element(info, 3).iVal, dbText);
    EXPECT_EQ(element(info, 5).lVal, 50);
    EXPECT_EQ(element(info, 11).iVal, 1) << "required";
    EXPECT_EQ(element(info, 13).iVal, 1) << "text allows zero length";
    EXPECT_EQ(textAt(info, 15), L"untitled");
    ASSERT_TRUE(conn.GetFieldInfo(L"ixDef", info));
    EXPECT_EQ(element(info, 3).iVal, dbLong);
    EXPECT_EQ(element(info, 7).lVal & dbAutoIncrField, dbAutoIncrField);
    ASSERT_TRUE(conn.GetFieldInfo(L"dLoad", info));
    EXPECT_EQ(element(info, 3).iVal, dbDouble);
    EXPECT_EQ(element(info, 11).iVal, 1) << "the number 0 is a true value";
    EXPECT_EQ(textAt(info, 15), L"") << "a default that is no text gives none";
    ASSERT_TRUE(conn.GetFieldInfo(L"mText", info));
    EXPECT_EQ(element(info, 11).iVal, 0);
    COleVariant indexes;
    ASSERT_TRUE(conn.GetIndexNames(indexes));
    EXPECT_EQ(count(indexes), 2) << "sTitle and mText have none";

    // the descending index walks dLoad from the top; the unique one refuses a second 7
    COleVariant row;
    ASSERT_TRUE(conn.OpenTable(L"tblDef", L"dLoad"));
    for (double load : {1.0, 7.0, 3.0}) {
        // Only dLoad is given. The required sTitle is filled from its default, and ixDef numbers
        // itself 1, 2, 3 in the order of adding.
        ASSERT_TRUE(conn.AddRecord(list({L"dLoad", load}), 0, row));
    }
    ASSERT_TRUE(conn.MoveFirst(row));
    EXPECT_EQ(field(row, L"dLoad").dblVal, 7.0);
    EXPECT_EQ(textOf(row, L"sTitle"), L"untitled");
    EXPECT_FALSE(conn.AddRecord(list({L"dLoad", 7.0}), 0, row));
    EXPECT_TRUE(conn.HasError());
    // primary: the index is the table's key
    ASSERT_TRUE(conn.OpenTable(L"tblDef", L"ixDef"));
    // The load 7.0 was added second, so key 2 must lead to it. The seek uses the index named in
    // OpenTable, so the table is reopened with ixDef first.
    ASSERT_TRUE(conn.Seek1(COleVariant(2L), row));
    EXPECT_EQ(field(row, L"dLoad").dblVal, 7.0);
}

// Each case breaks one rule of the definition list and has to make CreateTable answer false. The
// size case shows how strict the reading is: 5 as a short is refused, where 50 as a long is
// accepted in the test above.
TEST_F(ConnectionTest, MalformedDefinitionListsAreRefused) {
    makeProject();
    struct Case {
        const char* what;
        COleSafeArray definition;
    };
    const Case cases[] = {
        {"an element that is no text", list({COleVariant(1L)})},
        {"text other than a bracket", list({L"x"})},
        {"an unknown type", list({L"*RTLB*", L"f", L"STRING", empty(), empty(), L"*RTLE*"})},
        {"a text size that is no long",
         list({L"*RTLB*", L"f", L"TEXT", COleVariant(static_cast<short>(5)), empty(), empty(),
               L"*RTLE*"})},
        {"a name that is no text",
         list({L"*RTLB*", COleVariant(1L), L"LONG", empty(), empty(), L"*RTLE*"})},
        {"a flag that is no text",
         list({L"*RTLB*", L"f", L"LONG", empty(), empty(), COleVariant(1L), L"*RTLE*"})},
        {"the list ends inside a field", list({L"*RTLB*", L"f", L"LONG", empty()})},
        {"not an array at all", COleSafeArray()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets its own table name, tblBad0, tblBad1 and so on. A refused call can leave
        // a table behind, as tblPart shows, and a name used twice could then fail for that reason
        // instead of the one under test.
        const std::wstring name = L"tblBad" + std::to_wstring(n++);
        EXPECT_FALSE(conn.CreateTable(name.c_str(), c.definition));
    }
    // fields before the failure stay
    EXPECT_FALSE(conn.CreateTable(L"tblPart", list({L"*RTLB*", L"a", L"LONG", empty(), empty(),
                                                    L"*RTLE*", L"*RTLB*", L"b", L"WHAT"})));
    ASSERT_TRUE(conn.OpenTable(L"tblPart", L""));
    COleVariant blank;
    ASSERT_TRUE(conn.GetBlankRecord(blank));
    // One field gives one name and value pair. So a was kept, and b with its unknown type was not
    // added. After a false return the caller may have a half-made table to remove.
    EXPECT_EQ(count(blank), 2);
}

// Changes to a table's structure while it is open: AlterTable and DeleteTable close its recordset
// themselves, so the caller has to open the table again before moving or seeking in it.
TEST_F(ConnectionTest, TablesAreAlteredRenamedIndexedAndDeleted) {
    makeProject();
    addItem(L"a", 1);
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    // AlterTable takes the same definition list as CreateTable and appends the field to a table
    // that already holds a row.
    ASSERT_TRUE(conn.AlterTable(L"tblItem", list({L"*RTLB*", L"sExtra", L"TEXT", COleVariant(5L),
                                                  empty(), L"xx", L"*RTLE*"})));
    EXPECT_FALSE(conn.HasOpenTables()) << "its recordset was closed first";
    COleVariant row;
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
    ASSERT_TRUE(conn.MoveFirst(row));
    // The row reads as 7 name and value pairs: the six fields the table had and the added sExtra.
    EXPECT_EQ(count(row), 14);

    // The flags ask for a unique index that is not the primary one. The index takes the field's
    // name, so OpenTable can select it by iLevel.
    ASSERT_TRUE(conn.CreateIndex(L"tblItem", L"iLevel", VARIANT_TRUE, VARIANT_FALSE));
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"iLevel"));
    // The row already stored has 0 in iLevel, so a second 0 collides and the add is refused.
    EXPECT_FALSE(conn.AddRecord(list({L"sName", L"b", L"iLevel", COleVariant(0L)}), 0, row))
        << "unique";

    ASSERT_TRUE(conn.RenameTable(L"tblItem", L"tblThing"));
    VARIANT_BOOL exists = 0;
    ASSERT_TRUE(conn.TableExists(L"tblThing", exists));
    EXPECT_EQ(exists, VARIANT_TRUE);
    // The row is counted under the new name, so renaming kept the data.
    EXPECT_EQ(countRows(L"tblThing"), 1);
    EXPECT_FALSE(conn.RenameTable(L"tblMissing", L"tblOther"));
    EXPECT_TRUE(conn.HasError());

    ASSERT_TRUE(conn.OpenTable(L"tblThing", L""));
    // The table is open at this moment. It is deleted all the same, and no open recordset remains.
    ASSERT_TRUE(conn.DeleteTable(L"tblThing", VARIANT_FALSE));
    ASSERT_TRUE(conn.TableExists(L"tblThing", exists));
    EXPECT_EQ(exists, VARIANT_FALSE);
    EXPECT_FALSE(conn.HasOpenTables());
    EXPECT_FALSE(conn.DeleteTable(L"tblThing", VARIANT_FALSE));
    EXPECT_TRUE(conn.HasError());
}

TEST_F(ConnectionTest, RelationsAreFoundAndDeletedByTheirTables) {
    makeProject();
    // The relations are made through a separate DAO database object on the same file, so the
    // connection lets go of the file first and opens it again afterwards.
    conn.Close();
    {
        CDaoDatabase db;
        db.Open(path.c_str());
        // The first table is the primary side and the second the foreign side. tblKey3 is thus
        // primary in relKeyItem and relKeyReq, and foreign in relItemKey.
        db.CreateRelation(L"relKeyItem", L"tblKey3", L"tblItem", 0, L"ixKey3", L"iLevel");
        db.CreateRelation(L"relItemKey", L"tblItem", L"tblKey3", 0, L"ixItem", L"ixSystem");
        db.CreateRelation(L"relKeyReq", L"tblKey3", L"tblRequired", 0, L"ixKey3", L"iCount");
        db.Close();
    }
    ASSERT_EQ(conn.OpenDatabase(path.c_str(), 0, 0), CString(path.c_str()));
    VARIANT_BOOL exists = 0;
    ASSERT_TRUE(conn.RelationExists(L"relKeyItem", exists));
    EXPECT_EQ(exists, VARIANT_TRUE);
    ASSERT_TRUE(conn.RelationExists(L"relNone", exists));
    EXPECT_EQ(exists, VARIANT_FALSE);
    // Asking for a relation that does not exist counts as an ordinary answer and leaves no error
    // behind, unlike the name lookup in SaveQuery.
    EXPECT_FALSE(conn.HasError());

    ASSERT_TRUE(conn.DeleteRelationsBetween(L"tblKey3", L"tblItem")); // one direction only
    ASSERT_TRUE(conn.RelationExists(L"relKeyItem", exists));
    EXPECT_EQ(exists, VARIANT_FALSE);
    ASSERT_TRUE(conn.RelationExists(L"relItemKey", exists));
    EXPECT_EQ(exists, VARIANT_TRUE);

    // With the second argument true, the table's relations go first, whichever side it is on:
    // relItemKey has it as the foreign table and relKeyReq as the primary one.
    ASSERT_TRUE(conn.DeleteTable(L"tblKey3", VARIANT_TRUE));
    for (const wchar_t* relation : {L"relItemKey", L"relKeyReq"}) {
        ASSERT_TRUE(conn.RelationExists(relation, exists));
        EXPECT_EQ(exists, VARIANT_FALSE);
    }
}

// AttachTable returns true even when linking fails. The outcome is in the last argument and the
// reason in the error state, so a caller who checks only the return value takes a failed link for
// a good one.
TEST_F(ConnectionTest, AttachingATableAnswersTrueAndTellsWhetherItWorked) {
    makeProject();
    addItem(L"there", 1);
    conn.Close();
    CDBConnection other;
    ASSERT_TRUE(other.CreateDatabase(file("other.qv").c_str()));
    ASSERT_EQ(other.OpenDatabase(file("other.qv").c_str(), 0, 0),
              CString(file("other.qv").c_str()));
    // The start value 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so the check below proves that
    // the call wrote the answer itself.
    VARIANT_BOOL attached = 7;
    EXPECT_TRUE(other.AttachTable(L"tblBroken", file("nothere.qv").c_str(), L"tblItem", attached));
    EXPECT_EQ(attached, VARIANT_FALSE);
    EXPECT_TRUE(other.HasError());

    // where the engine cannot link tables the error says so; where it can, the rows read
    ASSERT_TRUE(other.AttachTable(L"tblLinked", path.c_str(), L"tblItem", attached));
    // Exactly one of the two must hold: attached, or an error. The first attempt left an error, so
    // a successful link also has to clear it.
    EXPECT_NE(attached == VARIANT_TRUE, other.HasError());
    if (attached == VARIANT_TRUE) {
        COleVariant result;
        ASSERT_TRUE(other.SelectSQL(L"SELECT sName FROM tblLinked", result));
        ASSERT_EQ(count(result), 1);
        EXPECT_EQ(textAt(result, 0), L"there");
    }
    other.Close();
}

TEST_F(ConnectionTest, CompactionCopiesEveryRowIntoANewFile) {
    makeProject();
    // The values run from 0 to 49. Deleting those below 25 leaves the 25 rows n25 to n49, which is
    // the count expected in the compacted file.
    for (int i = 0; i < 50; ++i) {
        addItem((L"n" + std::to_wstring(i)).c_str(), i);
    }
    ASSERT_TRUE(conn.ExecuteSQL(L"DELETE FROM tblItem WHERE dValue < 25"));
    conn.Close();
    // Source and destination are both given by path, and the connection is closed beforehand. The
    // destination must not exist yet, so repeating the same call fails.
    ASSERT_TRUE(conn.CompactDatabase(path.c_str(), file("compact.qv").c_str()));
    EXPECT_FALSE(conn.CompactDatabase(path.c_str(), file("compact.qv").c_str()))
        << "the destination exists";
    EXPECT_TRUE(conn.HasError());

    // an earlier error survives CreateDatabase, which does not clear it
    EXPECT_TRUE(conn.CreateDatabase(file("fresh.qv").c_str()));
    EXPECT_TRUE(conn.HasError());
    EXPECT_FALSE(conn.CreateDatabase(file("fresh.qv").c_str()));

    ASSERT_EQ(conn.OpenDatabase(file("compact.qv").c_str(), 0, 0),
              CString(file("compact.qv").c_str()));
    EXPECT_EQ(countRows(L"tblItem"), 25);
    COleVariant row;
    // Opening by the sName index works only if compaction carried the index over. All remaining
    // names have two digits, so text order equals number order and n25 comes first.
    ASSERT_TRUE(conn.OpenTable(L"tblItem", L"sName"));
    ASSERT_TRUE(conn.MoveFirst(row));
    EXPECT_EQ(textOf(row, L"sName"), L"n25");
}

// The same work on a database made from the project template, as a new project has it.
TEST_F(ConnectionTest, TheProjectTemplatesTablesWorkThroughTheConnection) {
    CString created;
    CString error;
    // The folder is everything before the last forward slash of the fixture's path. The new
    // database is made there, and its full name comes back in created.
    const std::wstring folder = path.substr(0, path.rfind(L'/'));
    ASSERT_TRUE(createProjectDatabase(folder.c_str(), created, error)) << narrow(error.str());
    ASSERT_EQ(conn.OpenDatabase(created, 0, 0), created);

    COleVariant names;
    ASSERT_TRUE(conn.GetTableNames(names));
    // This is a lower bound, so a template with more tables still passes.
    EXPECT_GE(count(names), 13);

    COleVariant row;
    ASSERT_TRUE(conn.OpenTable(L"tblGlobal", L"ixGlobal"));
    ASSERT_TRUE(conn.AddRecord(
        list({L"sKey", L"bTestKey", L"bNumeric", COleVariant(-1L), L"dNumber", 2.5}), 0, row));
    const long key = longOf(row, L"ixGlobal");
    EXPECT_GT(key, 0);
    ASSERT_TRUE(conn.OpenTable(L"tblGlobal", L"ixGlobal"));
    ASSERT_TRUE(conn.Seek1(COleVariant(key), row));
    // The value went in as the long -1 and comes back as a boolean. VARIANT_TRUE is itself -1, so
    // the number survives while the type follows the field.
    EXPECT_EQ(field(row, L"bNumeric").vt, VT_BOOL);
    EXPECT_EQ(field(row, L"bNumeric").boolVal, VARIANT_TRUE);
    // The edit works on the record that Seek1 made current. An empty text is stored as a single
    // space, so code that reads the field must not expect an empty string back. The delete below
    // acts on the same record.
    ASSERT_TRUE(conn.EditCurrentRecord(list({L"sText", L""}), row));
    EXPECT_EQ(textOf(row, L"sText"), L" ");
    ASSERT_TRUE(conn.DeleteCurrentRecord());
    EXPECT_FALSE(conn.Seek1(COleVariant(key), row));
}
