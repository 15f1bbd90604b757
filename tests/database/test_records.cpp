// The table record classes on a real project database made from the template: loading with
// null flags and trimmed text, writing only what changed, the add and edit states, the key
// finders, and the record classes' own operations.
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
#include "lisp/engine.h"
#include "shell/hvacApp.h"
#include "shell/units.h"

#include <functional>

namespace {

using RecordTest = ProjectDatabaseTest;

// Builds the array that FromRecord takes: a flat list in which a column name and its value
// alternate, so the elements must come in pairs.
COleSafeArray rowArray(std::initializer_list<COleVariant> elements) {
    COleSafeArray array;
    array.CreateOneDim(VT_VARIANT, static_cast<DWORD>(elements.size()));
    long i = 0;
    for (const COleVariant& e : elements) {
        // PutElement wants a pointer to a variant that is not const, while the list's elements are
        // const. The array stores its own copy, so this one may end with the loop step.
        COleVariant copy(e);
        array.PutElement(&i, &copy);
        ++i;
    }
    return array;
}

// A default variant is VT_EMPTY, which is not the same as a database null, so the type is set by
// hand.
COleVariant nullVariant() {
    COleVariant v;
    v.vt = VT_NULL;
    return v;
}

// --- the shared pattern, on tblGlobal

TEST_F(RecordTest, AddWritesTheColumnsSetAndHoldsTheNewKey) {
    tblGlobal global(&conn);
    global.BeginAdd();
    global.SetsKey(L"UNITS");
    global.SetbNumeric(true);
    global.SetdNumber(2.5);
    global.Update();
    // The key is assigned by the database during Update and read back into the record. It is 1
    // because the template brings no rows in this table.
    EXPECT_EQ(global.GetixGlobal(), 1);
    EXPECT_EQ(scalar(L"SELECT sKey FROM tblGlobal"), L"UNITS");
    // The database stores yes as -1, the one value that loading takes as true.
    EXPECT_EQ(scalar(L"SELECT bNumeric FROM tblGlobal"), L"-1");
    EXPECT_EQ(scalar(L"SELECT dNumber FROM tblGlobal"), L"2.5");
    EXPECT_EQ(scalar(L"SELECT sText FROM tblGlobal"), L"<null>"); // never sent

    tblGlobal reader(&conn);
    ASSERT_TRUE(reader.SeekKey(L"UNITS"));
    EXPECT_TRUE(reader.GetbNumeric());
    double number = 0.0;
    EXPECT_TRUE(reader.GetdNumber(number));
    EXPECT_EQ(number, 2.5);
    // The old text shows that the getter clears its argument for a null column and does not leave
    // it alone.
    CString text = L"stale";
    EXPECT_FALSE(reader.GetsText(text));
    EXPECT_EQ(text, L"");
}

TEST_F(RecordTest, UpdateWithNothingChangedKeepsTheAddingState) {
    tblGlobal global(&conn);
    global.BeginAdd();
    // An Update without changes inserts no empty row and does not end the add. The setter and
    // Update that follow therefore still insert, without a second BeginAdd.
    global.Update();
    EXPECT_EQ(scalar(L"SELECT count(*) FROM tblGlobal"), L"0");
    global.SetsKey(L"LATER");
    global.Update();
    EXPECT_EQ(scalar(L"SELECT sKey FROM tblGlobal"), L"LATER");
}

TEST_F(RecordTest, SettersWithoutAddOrEditWriteNothingAndAreForgotten) {
    tblGlobal global(&conn);
    global.SetsKey(L"NOWHERE");
    global.Update();
    // BeginAdd clears the changed flags but not the values. A record object used for several rows
    // must set each wanted column again, since a value that is still readable may not be written.
    global.BeginAdd(); // clears what was set before
    global.Update();
    EXPECT_EQ(scalar(L"SELECT count(*) FROM tblGlobal"), L"0");
    EXPECT_EQ(global.GetsKey(), L"NOWHERE"); // the member keeps its value
}

TEST_F(RecordTest, EditWritesOnlyTheChangedColumns) {
    execute(L"INSERT INTO tblGlobal (sKey, bNumeric, sText, dNumber) VALUES (\"K\", 0, \"a\", 1)");
    tblGlobal global(&conn);
    ASSERT_TRUE(global.SeekKey(L"K"));
    // The record still holds 1 for this column. Because Update sends sText alone, the stored 7 is
    // not overwritten with the stale value.
    execute(L"UPDATE tblGlobal SET dNumber = 7"); // another user, after our load
    global.BeginEdit();
    global.SetsText(L"b");
    global.Update();
    EXPECT_EQ(scalar(L"SELECT sText FROM tblGlobal"), L"b");
    EXPECT_EQ(scalar(L"SELECT dNumber FROM tblGlobal"), L"7");
    double number = 0.0;
    EXPECT_TRUE(global.GetdNumber(number));
    // Update loads the row again after writing, so the member goes from 1 to 7 although this
    // object did not set it.
    EXPECT_EQ(number, 7.0); // the record holds the row as stored
}

TEST_F(RecordTest, NullIsWrittenOnlyBySetNull) {
    tblGlobal global(&conn);
    global.BeginAdd();
    global.SetsKey(L"K");
    global.SetsText(L"");
    global.SetdNumber(4.0);
    global.SetNulldNumber();
    double number = 0.0;
    EXPECT_FALSE(global.GetdNumber(number));
    // The getter answers false yet still hands out the 4.0. This differs from a null that was
    // loaded, which leaves 0.0, so callers must go by the answer and not by the number.
    EXPECT_EQ(number, 4.0); // the last value set stays in the member
    global.Update();
    EXPECT_EQ(scalar(L"SELECT dNumber FROM tblGlobal"), L"<null>");
    // Empty text and null stay distinct: the blank keeps the column from being null, and trimming
    // on load turns it back into an empty text with an answer of true.
    EXPECT_EQ(scalar(L"SELECT sText FROM tblGlobal"), L" "); // empty text goes in as a blank
    CString text = L"x";
    EXPECT_TRUE(global.GetsText(text));
    EXPECT_EQ(text, L"");
}

TEST_F(RecordTest, LoadingTrimsTextAndTakesOnlyMinusOneAsTrue) {
    execute(L"INSERT INTO tblGlobal (sKey, bNumeric, sText) VALUES (\"K\", -1, \"  a b  \")");
    tblGlobal global(&conn);
    ASSERT_TRUE(global.SeekKey(L"K"));
    EXPECT_TRUE(global.GetbNumeric());
    CString text;
    EXPECT_TRUE(global.GetsText(text));
    // Trimming takes blanks from the end only, so the two leading ones belong to the value.
    EXPECT_EQ(text, L"  a b");
    // A yes/no value of 1, in whatever integer type, is not true.
    for (const COleVariant& one : {COleVariant(short(1), VT_I2), COleVariant(1L, VT_I4)}) {
        COleSafeArray row = rowArray({COleVariant(L"bNumeric"), one});
        global.FromRecord(row);
        EXPECT_FALSE(global.GetbNumeric());
    }
    // The same integer type with -1 is loaded last, which shows that the value decides and not the
    // type.
    COleSafeArray row = rowArray({COleVariant(L"bNumeric"), COleVariant(short(-1), VT_I2)});
    global.FromRecord(row);
    EXPECT_TRUE(global.GetbNumeric());
}

TEST_F(RecordTest, TextIsCutToTheFieldsSize) {
    tblGlobal global(&conn);
    global.BeginAdd();
    global.SetsKey(CString(L'k', 300));
    global.Update();
    // The getter answers what Update loaded back, so 300 characters come back as the first 255.
    // Code that keeps its own longer copy would no longer match the record.
    EXPECT_EQ(global.GetsKey(), CString(L'k', 255));
}

TEST_F(RecordTest, ARowArrayLoadsTheColumnsItNamesExactly) {
    tblGlobal global(&conn);
    global.SetdNumber(3.0);
    global.SetsText(L"kept");
    // One row covers the cases at once: sKey is loaded and trimmed, stext and unknown match no
    // column and are ignored, and the null sets dNumber to 0.0 with an answer of false. Columns
    // that the row does not name keep their values.
    COleSafeArray row = rowArray({COleVariant(L"sKey"), COleVariant(L"K  "), COleVariant(L"stext"),
                                  COleVariant(L"wrong case"), COleVariant(L"dNumber"),
                                  nullVariant(), COleVariant(L"unknown"), COleVariant(1L)});
    global.FromRecord(row);
    EXPECT_EQ(global.GetsKey(), L"K");
    CString text;
    EXPECT_TRUE(global.GetsText(text)); // "stext" is not "sText"
    EXPECT_EQ(text, L"kept");
    double number = 9.0;
    EXPECT_FALSE(global.GetdNumber(number));
    EXPECT_EQ(number, 0.0);
    global.Update(); // the load cleared the changed flags
    EXPECT_EQ(scalar(L"SELECT count(*) FROM tblGlobal"), L"0");
}

TEST_F(RecordTest, ASeekThatFindsNothingChangesNothing) {
    tblGlobal global(&conn);
    global.BeginAdd();
    global.SetsKey(L"FIRST");
    global.Update();
    global.BeginAdd();
    global.SetsKey(L"SECOND");
    // Neither failed seek may load a row, clear the changed flag or end the add. If one did, the
    // Update below would not insert SECOND and the count would stay at 1.
    EXPECT_FALSE(global.SeekKey(L"MISSING"));
    EXPECT_FALSE(global.Seek(99));
    EXPECT_EQ(global.GetsKey(), L"SECOND");
    global.Update(); // still adding, still changed
    EXPECT_EQ(scalar(L"SELECT count(*) FROM tblGlobal"), L"2");
}

TEST_F(RecordTest, AFailedEditKeepsTheFormerValuesWhenTheRowIsGone) {
    execute(L"INSERT INTO tblGlobal (sKey, bNumeric) VALUES (\"GONE\", 0)");
    tblGlobal global(&conn);
    ASSERT_TRUE(global.SeekKey(L"GONE"));
    global.BeginEdit();
    global.SetsKey(L"RENAMED");
    // The row disappears between BeginEdit and Update, so the write finds nothing to change.
    execute(L"DELETE FROM tblGlobal");
    global.Update();
    // The value set stays readable after the failure, so it does not prove that anything was
    // stored.
    EXPECT_EQ(global.GetsKey(), L"RENAMED");
    // The failed Update has ended the edit. Another BeginEdit or BeginAdd would be needed before
    // this value could be written.
    global.SetsKey(L"AGAIN");
    global.Update(); // idle now: nothing is written
    EXPECT_EQ(scalar(L"SELECT count(*) FROM tblGlobal"), L"0");
}

TEST_F(RecordTest, AFailedAddKeepsTheValuesSetAndGoesIdle) {
    conn.Close();
    ASSERT_FALSE(conn.OpenDatabase(path, 0, -1).IsEmpty()); // read-only
    tblGlobal global(&conn);
    global.BeginAdd();
    global.SetsKey(L"REFUSED");
    global.Update();
    EXPECT_EQ(global.GetsKey(), L"REFUSED");
    // No key was assigned, so the 0 shows that the add failed; Update itself gives no answer here.
    EXPECT_EQ(global.GetixGlobal(), 0);
    EXPECT_EQ(scalar(L"SELECT count(*) FROM tblGlobal"), L"0");
}

TEST_F(RecordTest, DeleteRemovesTheCurrentRow) {
    execute(L"INSERT INTO tblGlobal (sKey, bNumeric) VALUES (\"A\", 0)");
    execute(L"INSERT INTO tblGlobal (sKey, bNumeric) VALUES (\"B\", 0)");
    tblGlobal global(&conn);
    ASSERT_TRUE(global.SeekKey(L"A"));
    // Delete works on the row that the seek made current. The remaining B shows that it does not
    // take the table's first or last row by chance of order alone.
    global.Delete();
    EXPECT_EQ(column(L"SELECT sKey FROM tblGlobal"), std::vector<std::wstring>{L"B"});
}

TEST_F(RecordTest, WithoutAConnectionOnlyTheMembersWork) {
    tblGlobal global(nullptr);
    EXPECT_FALSE(global.Seek(1));
    EXPECT_FALSE(global.SeekKey(L"K"));
    // Both ends are reported at once, so a loop that runs until IsEOF stops before its first step
    // when there is no connection.
    EXPECT_TRUE(global.IsBOF());
    EXPECT_TRUE(global.IsEOF());
    global.MoveFirst();
    global.BeginAdd();
    global.SetsKey(L"K");
    global.Update();
    global.CloseTable();
    EXPECT_EQ(global.GetsKey(), L"K");
    tblLoadRoomCooling cooling(nullptr);
    EXPECT_FALSE(cooling.SeekZoneOrRoom(1, 1, 1));
}

TEST_F(RecordTest, RecordsOfOneTableShareTheConnectionsRecordset) {
    for (int i = 0; i < 4; ++i) {
        execute(
            (L"INSERT INTO tblGlobal (sKey, bNumeric) VALUES (\"K" + std::to_wstring(i) + L"\", 0)")
                .c_str());
    }
    tblGlobal first(&conn);
    tblGlobal second(&conn);
    first.SetIndex(L"sKey");
    first.MoveFirst();
    first.MoveNext();
    // The position belongs to the connection's recordset and not to the object. The first record
    // has already moved it to K1, so this step loads K2 into the second one while the first still
    // holds K1. Two interleaved walks over one table would therefore skip rows in each other.
    second.MoveNext();
    EXPECT_EQ(first.GetsKey(), L"K1");
    EXPECT_EQ(second.GetsKey(), L"K2");
    second.MoveNext();
    // The first of the two steps reaches K3 and the other goes past the end, where no row is
    // loaded. After a loop the record thus still shows the last row, and IsEOF is what tells that
    // the walk is over.
    second.MoveNext(); // past the end: keeps its row
    EXPECT_TRUE(second.IsEOF());
    EXPECT_EQ(second.GetsKey(), L"K3");
}

TEST_F(RecordTest, GetFieldValueReadsTheTablesCurrentRow) {
    execute(L"INSERT INTO tblGlobal (sKey, bNumeric, dNumber) VALUES (\"K\", 0, 1.5)");
    tblGlobal global(&conn);
    ASSERT_TRUE(global.Seek(1));
    COleVariant value;
    // This reads from the recordset and not from the members, so the seek has to come first to
    // make the wanted row current. The value keeps the column's own type.
    global.GetFieldValue(L"dNumber", &value);
    EXPECT_EQ(value.vt, VT_R8);
    EXPECT_EQ(value.dblVal, 1.5);
}

// --- master columns

TEST_F(RecordTest, ARecordBuiltWithoutMasterColumnsNeverWritesThem) {
    tblLayer layer(true, &conn);
    layer.BeginAdd();
    // With true given to the constructor, the setter does not count as a change that can be
    // written. The Update below therefore finds nothing to insert and leaves the add open.
    layer.SetixMasterDatabase(5);
    layer.Update(); // nothing else changed: nothing written, still adding
    EXPECT_EQ(scalar(L"SELECT count(*) FROM tblLayer WHERE ixLayer > 8"), L"0");
    layer.SetsName(L"NEW");
    layer.SetiMasterDatabaseIndex(6);
    layer.Update();
    // The & operator joins a null as empty text, so a lone slash means that both master columns
    // are null.
    EXPECT_EQ(scalar(L"SELECT ixMasterDatabase & \"/\" & iMasterDatabaseIndex FROM tblLayer "
                     L"WHERE sName = \"NEW\""),
              L"/");

    // The same setter on a record built with false writes the column, so the constructor argument
    // makes the difference.
    tblLayer master(false, &conn);
    master.BeginAdd();
    master.SetsName(L"MASTER");
    master.SetixMasterDatabase(5);
    master.Update();
    EXPECT_EQ(scalar(L"SELECT ixMasterDatabase FROM tblLayer WHERE sName = \"MASTER\""), L"5");
}

TEST_F(RecordTest, LayerSystemsWriteAndLoadAllThirtyColumns) {
    // The record must be built with false, or the two master columns set below would not be
    // stored.
    tblLayerSystem system(false, &conn);
    system.BeginAdd();
    system.SetsDescription(L"Plan");
    system.SetiSortOrder(2);
    system.SetixMasterDatabase(4);
    system.SetiMasterDatabaseIndex(40);
    system.SetbSolid(true);
    system.SetsPrefix(L"P-");
    system.SetexhaustHatchPattern(L"ANSI31");
    system.SetoutsideHatchScale(2.5);
    system.SetbHatchFlexDucts(true);
    system.SetdHatchOverhang(0.75);
    system.Update();
    // After the template's own layer system.
    ASSERT_EQ(system.GetixLayerSystem(), 2);

    // Built with true, this record still loads the master columns: the argument holds back writing
    // and not reading.
    tblLayerSystem loaded(true, &conn);
    ASSERT_TRUE(loaded.Seek(2));
    EXPECT_EQ(loaded.GetsDescription(), L"Plan");
    EXPECT_EQ(loaded.GetiSortOrder(), 2);
    long master = 0;
    EXPECT_TRUE(loaded.GetixMasterDatabase(master));
    EXPECT_EQ(master, 4);
    EXPECT_TRUE(loaded.GetiMasterDatabaseIndex(master));
    EXPECT_EQ(master, 40);
    EXPECT_TRUE(loaded.GetbSolid());
    EXPECT_EQ(loaded.GetsPrefix(), L"P-");
    // Columns that were not set read as empty text or false through the getters that have no null
    // answer.
    EXPECT_EQ(loaded.GetsSuffix(), L"");
    EXPECT_EQ(loaded.GetexhaustHatchPattern(), L"ANSI31");
    EXPECT_EQ(loaded.GetoutsideHatchScale(), 2.5);
    EXPECT_FALSE(loaded.GetsupplyHatchOn());
    EXPECT_TRUE(loaded.GetbHatchFlexDucts());
    EXPECT_EQ(loaded.GetdHatchOverhang(), 0.75);
}

// --- key finders of the general tables

TEST_F(RecordTest, LayerKeysOfNoLayerSystemAreSoughtWithAnEmptyKey) {
    // The same key text now exists twice: in the template without a layer system, and here for
    // system 2 with another layer. The layer number then tells which row was found.
    execute(L"INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES (2, 4, \"ROOM "
            L"OUTLINES\")");
    tblLayerKey key(true, &conn);
    // System 0 stands for no system and finds the row whose column is null, as the false answer of
    // GetixLayerSystem shows. Searching for a stored 0 would miss it.
    ASSERT_TRUE(key.SeekSystemKey(0, L"ROOM OUTLINES"));
    EXPECT_EQ(key.GetixLayer(), 1);
    long system = -1;
    EXPECT_FALSE(key.GetixLayerSystem(system));
    EXPECT_EQ(system, 0);
    ASSERT_TRUE(key.SeekSystemKey(2, L"ROOM OUTLINES"));
    EXPECT_EQ(key.GetixLayer(), 4);
    EXPECT_FALSE(key.SeekSystemKey(3, L"ROOM OUTLINES"));
    // The failed seek for system 3 leaves the row of system 2 in the record, so its answer must be
    // checked before the layer is used.
    EXPECT_EQ(key.GetixLayer(), 4);
    // This finder takes the key text alone, without naming a layer system.
    ASSERT_TRUE(key.SeekKey(L"ROOM LEADER"));
    EXPECT_EQ(key.GetixLayer(), 3);
}

TEST_F(RecordTest, LayersAndTextStylesByName) {
    tblLayer layer(true, &conn);
    ASSERT_TRUE(layer.SeekName(L"M-ROOM-LABEL"));
    EXPECT_EQ(layer.GetixLayer(), 2);
    EXPECT_TRUE(layer.GetbPlot());
    CString lineweight = L"x";
    // The column is null in the template's row, so the getter answers false and empties the old
    // text.
    EXPECT_FALSE(layer.GetsLineweight(lineweight));
    EXPECT_EQ(lineweight, L"");
    layer.MoveLast(); // in the order of the name index, which the seek made current
    EXPECT_EQ(layer.GetsName(), L"M-ROOM-OUTLINE");

    tblTextStyle style(true, &conn);
    ASSERT_TRUE(style.SeekKey(L"ROOM LABELS"));
    double height = 0.0;
    EXPECT_TRUE(style.GetdHeight(height));
    EXPECT_EQ(height, 0.125);
    EXPECT_FALSE(style.SeekKey(L"NO SUCH KEY"));
}

// --- load tables

TEST_F(RecordTest, LoadsAreSoughtByZoneOrRoom) {
    execute(L"INSERT INTO tblLoadRoomCooling (ixZone, iMonth, iHour, dRoof, iCoolingCFM) "
            L"VALUES (12, 7, 15, 101.25, 350)");
    // The room has the same number 12 and the same month and hour as the zone above, so only the
    // column that is searched can tell the two rows apart.
    execute(L"INSERT INTO tblLoadRoomCooling (ixRoomL, iMonth, iHour, dRoof) "
            L"VALUES (12, 7, 15, 202.5)");
    tblLoadRoomCooling cooling(&conn);
    // The sign chooses the column: 12 seeks zone 12 and finds 101.25, while -12 seeks room 12 and
    // finds 202.5. Callers must negate a room's key.
    ASSERT_TRUE(cooling.SeekZoneOrRoom(12, 7, 15));
    EXPECT_EQ(cooling.GetdRoof(), 101.25);
    EXPECT_EQ(cooling.GetiCoolingCFM(), 350);
    long zone = 0;
    EXPECT_TRUE(cooling.GetixZone(zone));
    EXPECT_EQ(zone, 12);
    ASSERT_TRUE(cooling.SeekZoneOrRoom(-12, 7, 15));
    EXPECT_EQ(cooling.GetdRoof(), 202.5);
    EXPECT_FALSE(cooling.GetixZone(zone));
    EXPECT_EQ(zone, 0);
    const CString index = conn.GetCurrentIndex();
    // Zero is neither a zone nor a room. It is turned down before the table's index is touched, so
    // the position that other records share is not disturbed.
    EXPECT_FALSE(cooling.SeekZoneOrRoom(0, 7, 15));
    EXPECT_EQ(conn.GetCurrentIndex(), index);
    EXPECT_FALSE(cooling.SeekZoneOrRoom(12, 7, 16));
    // Hour 16 has no row, and the record still holds the room's values from the last seek that
    // succeeded.
    EXPECT_EQ(cooling.GetdRoof(), 202.5);

    execute(L"INSERT INTO tblLoadRoomHeating (ixRoomL, dSlab, iHeatingCFM) VALUES (3, 9.5, 80)");
    execute(L"INSERT INTO tblLoadRoomHeating (ixZone, dSlab) VALUES (3, 1)");
    tblLoadRoomHeating heating(&conn);
    // Heating loads use the same sign rule but have no month or hour: -3 finds the room's 9.5 and
    // 3 the zone's 1.
    ASSERT_TRUE(heating.SeekZoneOrRoom(-3));
    EXPECT_EQ(heating.GetdSlab(), 9.5);
    EXPECT_EQ(heating.GetiHeatingCFM(), 80);
    long room = 0;
    EXPECT_TRUE(heating.GetixRoomL(room));
    EXPECT_EQ(room, 3);
    ASSERT_TRUE(heating.SeekZoneOrRoom(3));
    EXPECT_EQ(heating.GetdSlab(), 1.0);
    EXPECT_FALSE(heating.SeekZoneOrRoom(0));
}

// --- one round trip through every other class: set, add, seek back, read

struct RoundTrip {
    const char* name;
    // This one returns a value, so the fatal ASSERT macros cannot be used in it. A failed add
    // shows up as a key that is not greater than 0.
    std::function<long(CDBConnection&)> add; // answers the new key
    // It returns nothing, which the ASSERT macros require. A failed one leaves this function only,
    // and the loop goes on with the next class.
    std::function<void(CDBConnection&, long)> check;
};

TEST_F(RecordTest, EveryClassAddsAndReadsBackItsRow) {
    const RoundTrip cases[] = {
        {"tblDiffSGroup",
         [](CDBConnection& c) {
             tblDiffSGroup r(&c);
             r.BeginAdd();
             r.SetsName(L"Ceiling");
             r.SetbShowUnused(true);
             r.SetsScheduleNote(L"note");
             r.Update();
             return r.GetixDiffSGroup();
         },
         [](CDBConnection& c, long key) {
             // The check makes a new record object, since the one that wrote the row would answer
             // from its members even if nothing had been stored.
             tblDiffSGroup r(&c);
             ASSERT_TRUE(r.Seek(key));
             EXPECT_EQ(r.GetsName(), L"Ceiling");
             EXPECT_TRUE(r.GetbShowUnused());
             CString note;
             EXPECT_TRUE(r.GetsScheduleNote(note));
             EXPECT_EQ(note, L"note");
             double height = 1.0;
             EXPECT_FALSE(r.GetdMaxHeight(height));
         }},
        {"tblDiffL",
         [](CDBConnection& c) {
             tblDiffL r(&c);
             r.BeginAdd();
             r.SetixDiffS(4);
             r.SetixDuct(9);
             r.SetCFM(125.5);
             r.SetCONTYPE(L"TOP");
             r.SetX(1.0);
             r.SetY(2.0);
             r.SetZ(3.0);
             r.SetiAlignmentPointNumber(2);
             r.Update();
             return r.GetixDiffL();
         },
         [](CDBConnection& c, long key) {
             tblDiffL r(&c);
             ASSERT_TRUE(r.Seek(key));
             EXPECT_EQ(r.GetixDiffS(), 4);
             long duct = 0;
             EXPECT_TRUE(r.GetixDuct(duct));
             EXPECT_EQ(duct, 9);
             long room = 1;
             // The room was not set, so the getter answers false, although the duct beside it was
             // stored.
             EXPECT_FALSE(r.GetixRoomL(room));
             EXPECT_EQ(r.GetCFM(), 125.5);
             EXPECT_EQ(r.GetCONTYPE(), L"TOP");
             // False asks for the stored X, Y and Z as one point, without the conversion by LISP
             // functions.
             EXPECT_EQ(r.GetInsertionPoint(false), AcGePoint3d(1.0, 2.0, 3.0));
             EXPECT_EQ(r.GetiAlignmentPointNumber(), 2);
         }},
        {"tblDiffS",
         [](CDBConnection& c) {
             tblDiffS r(&c);
             r.BeginAdd();
             r.SetCALLOUT(L"A");
             r.SetWIDTH(-24.0);
             r.SetNECK2(8.0);
             r.SetMODEL(L"M-1");
             r.SetbShowInSchedule(true);
             r.Update();
             return r.GetixDiffS();
         },
         [](CDBConnection& c, long key) {
             tblDiffS r(&c);
             ASSERT_TRUE(r.Seek(key));
             EXPECT_EQ(r.GetCALLOUT(), L"A");
             // The plain getter keeps the minus sign; the getters for drawing units are the ones
             // that drop it.
             EXPECT_EQ(r.GetWIDTH(), -24.0);
             EXPECT_EQ(r.GetNECK2(), 8.0);
             CString model, notes = L"x";
             EXPECT_TRUE(r.GetMODEL(model));
             EXPECT_EQ(model, L"M-1");
             EXPECT_FALSE(r.GetNOTES(notes));
             EXPECT_TRUE(r.GetbShowInSchedule());
         }},
        {"tblTextStyle",
         [](CDBConnection& c) {
             tblTextStyle r(true, &c);
             r.BeginAdd();
             r.SetsKey(L"DUCT LABELS");
             r.SetdScaleFactor(0.8);
             r.Update();
             return r.GetixTextStyle();
         },
         [](CDBConnection& c, long key) {
             tblTextStyle r(true, &c);
             ASSERT_TRUE(r.Seek(key));
             EXPECT_EQ(r.GetsKey(), L"DUCT LABELS");
             CString name = L"x";
             EXPECT_FALSE(r.GetsStyleName(name));
             double factor = 0.0;
             EXPECT_TRUE(r.GetdScaleFactor(factor));
             EXPECT_EQ(factor, 0.8);
         }},
        {"tblLayerKey",
         [](CDBConnection& c) {
             tblLayerKey r(true, &c);
             r.BeginAdd();
             r.SetixLayerSystem(3);
             r.SetixLayer(2);
             r.SetsKey(L"DEFAULT");
             r.Update();
             return r.GetixLayerKey();
         },
         [](CDBConnection& c, long) {
             tblLayerKey r(true, &c);
             // The row is sought by system and key text and not by its number, which covers a
             // layer system other than 0.
             ASSERT_TRUE(r.SeekSystemKey(3, L"DEFAULT"));
             EXPECT_EQ(r.GetixLayer(), 2);
         }},
        {"tblLoadRoomCooling",
         [](CDBConnection& c) {
             tblLoadRoomCooling r(&c);
             r.BeginAdd();
             r.SetixRoomL(5);
             r.SetiMonth(6);
             r.SetiHour(14);
             r.SetdOSASystemEfficiency62(0.85);
             r.SetiOSAPeopleCFM(40);
             r.Update();
             return r.GetixLoadRoomCooling();
         },
         [](CDBConnection& c, long key) {
             tblLoadRoomCooling r(&c);
             // The row was added for room 5, hence the minus sign. Comparing its key with the one
             // from the add proves that the same row was found.
             ASSERT_TRUE(r.SeekZoneOrRoom(-5, 6, 14));
             EXPECT_EQ(r.GetixLoadRoomCooling(), key);
             EXPECT_EQ(r.GetdOSASystemEfficiency62(), 0.85);
             EXPECT_EQ(r.GetiOSAPeopleCFM(), 40);
             // The column was not set, and this getter has no null answer, so it reads as 0.0.
             EXPECT_EQ(r.GetdRoof(), 0.0);
         }},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        const long key = c.add(conn);
        EXPECT_GT(key, 0);
        c.check(conn, key);
    }
}

// --- the diffuser tables' own operations

struct DiffuserTypeCase {
    long blockType;
    long diffuserType;
};

TEST_F(RecordTest, DiffuserTypeOfABlock) {
    // The numbers do not map straight across: 2 and 3 change places, 0 and 1 stay, and values
    // outside 0 to 3, such as 7 and -1, become 1.
    const DiffuserTypeCase cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 2}, {7, 1}, {-1, 1}};
    tblDwgDiff block(&conn);
    for (const DiffuserTypeCase& c : cases) {
        SCOPED_TRACE(c.blockType);
        block.BeginAdd();
        block.SetiBlockType(c.blockType);
        block.Update();
        // The argument is the key of a block row and not the block type itself, so each case has
        // to be stored before it can be asked for.
        EXPECT_EQ(block.GetDiffuserType(block.GetixDwgDiff()), c.diffuserType);
    }
    // A key without a row gives the same 1 as an unknown block type, so the answer does not tell
    // whether the block exists.
    EXPECT_EQ(block.GetDiffuserType(999), 1);
}

TEST_F(RecordTest, DiffuserBlocksWalkInSortOrder) {
    execute(L"INSERT INTO tblDwgDiff (iSortOrder, sDescription) VALUES (2, \"Round\")");
    execute(L"INSERT INTO tblDwgDiff (iSortOrder, sDescription) VALUES (1, \"Square\")");
    execute(L"INSERT INTO tblDwgDiff (iSortOrder, sDescription) VALUES (3, \"Slot\")");
    tblDwgDiff block(&conn);
    std::vector<std::wstring> order;
    // The index must be set before MoveFirst. The rows were inserted as 2, 1, 3, so a walk in the
    // order of insertion would begin with Round.
    block.SetIndex(L"iSortOrder");
    // IsEOF has to be tested before each row is used, because the step past the end keeps Slot in
    // the record and would otherwise add it again.
    for (block.MoveFirst(); !block.IsEOF(); block.MoveNext()) {
        order.push_back(block.GetsDescription().str());
    }
    EXPECT_EQ(order, (std::vector<std::wstring>{L"Square", L"Round", L"Slot"}));
    EXPECT_FALSE(block.IsBOF());
}

struct FrameCase {
    double rotation;
    double tilt;
    AcGeVector3d x, y, z;
};

TEST_F(RecordTest, FrameOfAPlacedDiffuser) {
    // The rotation is in radians and the tilt in degrees. Without a tilt, x is (cos, sin, 0) and y
    // is (sin, -cos, 0), so a quarter turn gives (0, 1, 0) and (1, 0, 0). A tilt of 180 turns x
    // and z round and leaves y, while 179.9 changes nothing: the tilt acts as a switch and not as
    // an angle.
    const FrameCase cases[] = {
        {0.0, 0.0, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {0.0, 180.0, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
        {0.0, 179.9, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {1.5707963267948966, 0.0, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    tblDiffL diffuser(&conn);
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.tilt);
        // The frame is computed from the members, so no row has to be added or sought first.
        diffuser.SetROTATION(c.rotation);
        diffuser.SetTILT(c.tilt);
        AcGeVector3d frame[3];
        diffuser.GetFrame(frame, false);
        EXPECT_TRUE(frame[0].isEqualTo(c.x));
        EXPECT_TRUE(frame[1].isEqualTo(c.y));
        EXPECT_TRUE(frame[2].isEqualTo(c.z));
    }
}

TEST_F(RecordTest, ThePlacedDiffuserAsTheProductsLispConvertsIt) {
    tblDiffL diffuser(&conn);
    diffuser.SetX(1.0);
    diffuser.SetY(2.0);
    diffuser.SetZ(3.0);
    diffuser.SetiAlignmentPointNumber(4);
    AcGeVector3d frame[3];

    // Without the functions the stored values stay.
    lispEvaluate(L"(setq convert_ra_da nil convert_rp_dp nil)");
    diffuser.GetFrame(frame, true);
    EXPECT_TRUE(frame[0].isEqualTo(AcGeVector3d(1, 0, 0)));
    EXPECT_EQ(diffuser.GetInsertionPoint(true), AcGePoint3d(1, 2, 3));

    // The second argument is the alignment point number. With 4 stored, the point function answers
    // z = 4 * 10 = 40 and keeps x and y, and the angle function's 2 is taken as radians in place
    // of the stored rotation.
    ASSERT_TRUE(lispEvaluate(L"(defun convert_ra_da (r n) 2)"
                             L"(defun convert_rp_dp (p n) (list (car p) (cadr p) (* n 10.0)))")
                    .ok);
    diffuser.GetFrame(frame, true);
    EXPECT_TRUE(frame[0].isEqualTo(AcGeVector3d(std::cos(2.0), std::sin(2.0), 0)));
    EXPECT_EQ(diffuser.GetInsertionPoint(true), AcGePoint3d(1, 2, 40));

    // Replies of another kind leave the stored values.
    ASSERT_TRUE(lispEvaluate(L"(defun convert_ra_da (r n) \"two\")"
                             L"(defun convert_rp_dp (p n) (list 1 2))")
                    .ok);
    diffuser.GetFrame(frame, true);
    EXPECT_TRUE(frame[0].isEqualTo(AcGeVector3d(1, 0, 0)));
    EXPECT_EQ(diffuser.GetInsertionPoint(true), AcGePoint3d(1, 2, 3));
    // The functions live in the LISP engine and not in this record, so they are removed to keep
    // later tests from finding them.
    lispEvaluate(L"(setq convert_ra_da nil convert_rp_dp nil)");
}

} // namespace

namespace {

// The diffuser sizes in drawing units follow the current drawing's project: millimetres and
// positive in a metric project, the stored inches (made positive) otherwise.
TEST_F(RecordTest, DiffuserSizesInDrawingUnits) {
    tblDiffS added(&conn);
    added.BeginAdd();
    added.SetCALLOUT(L"B");
    // Two of the four sizes are negative, so the cases below show both the dropped sign and the
    // conversion.
    added.SetWIDTH(-24.0);
    added.SetLENGTH(12.0);
    added.SetNECK(8.0);
    added.SetNECK2(-6.0);
    added.Update();
    long key = added.GetixDiffS();

    tblDiffS r(&conn);
    ASSERT_TRUE(r.Seek(key));
    // Without a drawing the lengths stay in inches.
    EXPECT_EQ(r.GetWIDTHDrawingUnits(), 24.0);

    // The order matters: the application data must exist before a drawing can be activated, and
    // the activated drawing supplies the project whose flag is switched below.
    createAppData();
    getAppData()->addOrActivate(L"/jobs/metric/plan.dwg", nullptr);
    hvacPerProjectData* project = getAppData()->getCurrentDocData()->pHvacProject;
    ASSERT_NE(project, nullptr);
    struct Case {
        bool metric;
        double width, length, neck, neck2;
    };
    // The metric numbers are the inches times 25.4: 24 gives 609.6, 12 gives 304.8, 8 gives 203.2
    // and -6 gives 152.4.
    for (const Case& c : {Case{false, 24.0, 12.0, 8.0, 6.0},
                          Case{true, 609.6, 304.8, 203.2, 152.4}}) {
        // The record is not loaded again between the cases, so the getters must look up the
        // current project's flag at each call.
        project->bIsMetric = c.metric;
        EXPECT_DOUBLE_EQ(r.GetWIDTHDrawingUnits(), c.width);
        EXPECT_DOUBLE_EQ(r.GetLENGTHDrawingUnits(), c.length);
        EXPECT_DOUBLE_EQ(r.GetNECKDrawingUnits(), c.neck);
        EXPECT_DOUBLE_EQ(r.GetNECK2DrawingUnits(), c.neck2);
        // The plain getters keep the column's inches and sign.
        EXPECT_EQ(r.GetWIDTH(), -24.0);
    }
    // The loop ended with the metric case, so the project is still metric here and 2 inches become
    // 50.8.
    EXPECT_DOUBLE_EQ(toDrawingUnits(2.0), 50.8);
    EXPECT_DOUBLE_EQ(fromDrawingUnits(50.8), 2.0);
    destroyAppData();
    // Without application data there is no project to ask, and the length comes back unchanged, as
    // it did at the start of the test.
    EXPECT_EQ(toDrawingUnits(2.0), 2.0);
}

} // namespace
