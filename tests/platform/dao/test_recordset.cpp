// Tables with Jet's types, blank records, yes/no values, the current index and Seek, and
// adding, editing and deleting rows.
#include "daofixture.h"

#include "dao/daoerrors.h"

#include <sqlite3.h>

using daotest::DaoTest;
using daotest::jetCode;
using daotest::text;

namespace {

// One info object serves the whole test, so each GetFieldInfo has to overwrite what the call
// before it left there. The fields are asked for both by name and by position.
TEST_F(DaoTest, FieldInformationComesBackAsDefined) {
    makeProject();
    CDaoTableDef def(&db);
    def.Open(L"tblGlobal");
    ASSERT_EQ(def.GetFieldCount(), 5);
    CDaoFieldInfo info;
    def.GetFieldInfo(L"ixGlobal", info, AFX_DAO_ALL_INFO);
    EXPECT_EQ(info.m_nType, dbLong);
    EXPECT_TRUE(info.m_lAttributes & dbAutoIncrField);
    // Positions count from zero: 1 is sKey, and m_nOrdinalPosition gives the same number back.
    def.GetFieldInfo(1, info, AFX_DAO_ALL_INFO);
    EXPECT_EQ(info.m_strName, L"sKey");
    EXPECT_EQ(info.m_nType, dbText);
    EXPECT_EQ(info.m_lSize, 50);
    EXPECT_TRUE(info.m_bRequired);
    EXPECT_FALSE(info.m_bAllowZeroLength);
    EXPECT_EQ(info.m_strDefaultValue, L"none");
    EXPECT_EQ(info.m_nOrdinalPosition, 1);
    def.GetFieldInfo(L"sText", info, AFX_DAO_ALL_INFO);
    EXPECT_EQ(info.m_nType, dbMemo);
    EXPECT_TRUE(info.m_bAllowZeroLength);
    // ixGlobal's lookup set this bit in the same object, so finding it clear shows that the
    // attributes are replaced, not added to.
    EXPECT_FALSE(info.m_lAttributes & dbAutoIncrField);
    def.GetFieldInfo(L"bNumeric", info, AFX_DAO_PRIMARY_INFO);
    EXPECT_EQ(info.m_nType, dbBoolean);
    EXPECT_EQ(jetCode([&] { def.GetFieldInfo(L"nosuch", info); }), daoerr::kItemNotFound);
}

// Both tables carry an index called sKey, while SQLite keeps index names unique across a whole
// database. The names seen through DAO therefore have to be resolved within their own table.
TEST_F(DaoTest, IndexNamesBelongToTheirTable) {
    makeProject();
    for (const wchar_t* table : {L"tblGlobal", L"tblLayerKey"}) {
        CDaoRecordset rs(&db);
        rs.Open(dbOpenTable, table);
        CDaoIndexInfo info;
        rs.GetIndexInfo(L"sKey", info);
        EXPECT_EQ(info.m_strName, L"sKey") << table;
        ASSERT_EQ(info.m_nFields, 1);
        EXPECT_EQ(info.m_pFieldInfos[0].m_strName, L"sKey");
    }
    CDaoTableDef def(&db);
    def.Open(L"tblLayerKey");
    ASSERT_EQ(def.GetIndexCount(), 3);
    CDaoIndexInfo primary;
    def.GetIndexInfo(0, primary);
    EXPECT_EQ(primary.m_strName, L"ixLayerKey");
    EXPECT_TRUE(primary.m_bPrimary);
    CDaoIndexInfo copy = primary; // owns its fields
    EXPECT_EQ(copy.m_pFieldInfos[0].m_strName, L"ixLayerKey");
    CDaoIndexInfo again;
    again.m_strName = L"sKey";
    CDaoIndexFieldInfo field;
    field.m_strName = L"sKey";
    // The index info points at a field in this stack frame, so the field has to stay alive until
    // CreateIndex has read it.
    again.m_pFieldInfos = &field;
    again.m_nFields = 1;
    EXPECT_EQ(jetCode([&] { def.CreateIndex(again); }), daoerr::kIndexExists);
}

TEST_F(DaoTest, BlankRecordsAndStoredValuesHaveJetsTypes) {
    makeProject();
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblGlobal");
    rs.AddNew();
    EXPECT_EQ(text(rs.GetFieldValue(L"sKey")), L"none"); // the default
    COleVariant flag = rs.GetFieldValue(L"bNumeric");
    EXPECT_EQ(flag.vt, VT_BOOL);
    EXPECT_EQ(flag.boolVal, VARIANT_FALSE);
    // The counter reads as null while the record is still being added; its value, 1, is there once
    // Update has stored the row.
    EXPECT_EQ(rs.GetFieldValue(L"ixGlobal").vt, VT_NULL);
    rs.SetFieldValue(L"bNumeric", COleVariant(1L)); // any non-zero is yes
    rs.Update();
    // The bookmark moves onto the stored row, so the checks below read what was saved and not the
    // record being built.
    rs.SetBookmark(rs.GetLastModifiedBookmark());
    COleVariant key = rs.GetFieldValue(L"ixGlobal");
    EXPECT_EQ(key.vt, VT_I4);
    EXPECT_EQ(key.lVal, 1);
    EXPECT_EQ(rs.GetFieldValue(L"bNumeric").vt, VT_BOOL);
    EXPECT_EQ(rs.GetFieldValue(L"bNumeric").boolVal, VARIANT_TRUE);
    EXPECT_EQ(rs.GetFieldValue(L"sText").vt, VT_NULL);
    EXPECT_EQ(rs.GetFieldValue(L"sKey").vt, VT_BSTR);

    CDaoRecordset keys(&db);
    keys.Open(dbOpenTable, L"tblLayerKey");
    addLayerKey(keys, COleVariant(3L), L"k", 7);
    keys.MoveFirst();
    // The variant's type follows the column: VT_I2 here, against VT_I4 for the counter above.
    EXPECT_EQ(keys.GetFieldValue(L"iLevel").vt, VT_I2);
    EXPECT_EQ(keys.GetFieldValue(L"ixLayer").lVal, 0); // default "0"

    // yes is stored as -1, so Jet SQL written against -1 finds it
    CDaoRecordset yes(&db);
    yes.Open(dbOpenSnapshot, L"select ixGlobal from tblGlobal where bNumeric = -1");
    // The row was set from 1L, so a match on -1 shows that the value was converted before it was
    // stored.
    EXPECT_EQ(yes.GetRecordCount(), 1);
}

// A refused SetFieldValue or Update leaves the AddNew in progress, so one new record can be taken
// through each rule in turn until CancelUpdate drops it.
TEST_F(DaoTest, TextRulesAreCheckedOnUpdate) {
    makeProject();
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblGlobal");
    rs.AddNew();
    // One x and fifty y make 51 characters, one more than sKey's size of 50. The length is refused
    // as soon as the value is set, without waiting for Update.
    EXPECT_EQ(jetCode([&] { rs.SetFieldValue(L"sKey", COleVariant(L"x" + CString(L'y', 50))); }),
              daoerr::kFieldTooSmall);
    rs.SetFieldValue(L"sKey", COleVariant(L""));
    EXPECT_EQ(jetCode([&] { rs.Update(); }), daoerr::kZeroLength);
    // Null and the empty string break different rules: "" gives kZeroLength, null gives kRequired.
    // The null must be set explicitly, because AddNew filled in the default "none".
    rs.SetFieldValueNull(L"sKey");
    EXPECT_EQ(jetCode([&] { rs.Update(); }), daoerr::kRequired);
    EXPECT_EQ(jetCode([&] { rs.SetFieldValue(L"ixGlobal", COleVariant(5L)); }),
              daoerr::kFieldNotUpdatable);
    rs.CancelUpdate();
    EXPECT_EQ(rs.GetRecordCount(), 0);
    // The cancel ended the edit, so Update has nothing to save and says so.
    EXPECT_EQ(jetCode([&] { rs.Update(); }), daoerr::kUpdateWithoutEdit);
}

TEST_F(DaoTest, MovesFollowTheCurrentIndexWithoutRegardToCase) {
    makeProject();
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblGlobal");
    // The rows go in as b, A, c, which differs from the sKey order A, b, c, so a walk in order of
    // entry would be noticed.
    addGlobal(rs, L"b", false, 2);
    addGlobal(rs, L"A", false, 1);
    addGlobal(rs, L"c", false, 3);
    rs.SetCurrentIndex(L"sKey");
    EXPECT_EQ(rs.GetCurrentIndex(), L"sKey");
    std::vector<CString> seen;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        seen.push_back(text(rs.GetFieldValue(L"sKey")));
    }
    EXPECT_EQ(seen, (std::vector<CString>{L"A", L"b", L"c"}));
    // The loop ended past the last row. Another step forward raises an error, and so does reading
    // a field there.
    EXPECT_EQ(jetCode([&] { rs.MoveNext(); }), daoerr::kNoCurrentRecord);
    EXPECT_EQ(jetCode([&] { rs.GetFieldValue(L"sKey"); }), daoerr::kNoCurrentRecord);
    rs.MoveLast();
    EXPECT_EQ(text(rs.GetFieldValue(L"sKey")), L"c");
    rs.MovePrev();
    EXPECT_EQ(text(rs.GetFieldValue(L"sKey")), L"b");
    rs.Move(-1);
    EXPECT_EQ(text(rs.GetFieldValue(L"sKey")), L"A");
    // Stepping back from the first row sets BOF alone; the table has rows, so EOF stays false.
    rs.MovePrev();
    EXPECT_TRUE(rs.IsBOF());
    EXPECT_FALSE(rs.IsEOF());
    rs.MoveFirst();
    // From A, a move of 2 passes b and lands on c.
    rs.Move(2);
    EXPECT_EQ(text(rs.GetFieldValue(L"sKey")), L"c");
    rs.SetCurrentIndex(L"ixGlobal");
    EXPECT_EQ(text(rs.GetFieldValue(L"sKey")), L"b") << "a new index starts at its first row";
    EXPECT_EQ(jetCode([&] { rs.SetCurrentIndex(L"nosuch"); }), daoerr::kNotAnIndex);
    EXPECT_EQ(rs.GetRecordCount(), 3);
}

TEST_F(DaoTest, SeekMatchesOneToThreeKeysAndAnEmptyKeyMatchesNull) {
    makeProject();
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblLayerKey");
    COleVariant none;
    none.vt = VT_NULL;
    // The counter numbers these rows 1 to 4 in the order they are added, which is also their order
    // in the index: null before 2, Duct before Grille, level 1 before level 5. The numbers
    // expected below are these.
    addLayerKey(rs, none, L"Duct", 1);
    addLayerKey(rs, COleVariant(2L), L"Duct", 1);
    addLayerKey(rs, COleVariant(2L), L"Duct", 5);
    addLayerKey(rs, COleVariant(2L), L"Grille", 1);
    rs.SetCurrentIndex(L"isxLayerSystemKey");

    COleVariant empty; // VT_EMPTY stands for "no layer system"
    COleVariant duct(L"DUCT");
    ASSERT_TRUE(rs.Seek(L"=", &empty, &duct));
    EXPECT_EQ(rs.GetFieldValue(L"ixLayerKey").lVal, 1);
    COleVariant two(2L), five(static_cast<short>(5));
    ASSERT_TRUE(rs.Seek(L"=", &two, &duct, &five));
    EXPECT_EQ(rs.GetFieldValue(L"ixLayerKey").lVal, 3);
    // One key against a three-column index compares the first column alone, so rows 2, 3 and 4 all
    // match.
    ASSERT_TRUE(rs.Seek(L"=", &two));
    EXPECT_EQ(rs.GetFieldValue(L"ixLayerKey").lVal, 2) << "the first in index order";
    COleVariant grille(L"Grille"), zero(0L);
    // Zero is a value and not null: no row has layer system 0, so nothing matches, though Grille
    // exists under 2. The failed Seek also leaves no current record.
    EXPECT_FALSE(rs.Seek(L"=", &zero, &grille));
    EXPECT_EQ(jetCode([&] { rs.GetFieldValue(0); }), daoerr::kNoCurrentRecord);
    // With two keys given, rows 2 and 3 both count as equal to (2, Duct). So > passes both and
    // reaches 4, while >= stops at the first of them, 2.
    ASSERT_TRUE(rs.Seek(L">", &two, &duct));
    EXPECT_EQ(rs.GetFieldValue(L"ixLayerKey").lVal, 4);
    ASSERT_TRUE(rs.Seek(L">=", &two, &duct));
    EXPECT_EQ(rs.GetFieldValue(L"ixLayerKey").lVal, 2);
    // The backward forms take the last row that qualifies: row 3 is the last before (2, Grille),
    // and also the last equal to (2, Duct).
    ASSERT_TRUE(rs.Seek(L"<", &two, &grille));
    EXPECT_EQ(rs.GetFieldValue(L"ixLayerKey").lVal, 3);
    ASSERT_TRUE(rs.Seek(L"<=", &two, &duct));
    EXPECT_EQ(rs.GetFieldValue(L"ixLayerKey").lVal, 3);
    rs.MoveNext();
    EXPECT_EQ(rs.GetFieldValue(L"ixLayerKey").lVal, 4) << "moves go on from the row found";

    CDaoRecordset noIndex(&db);
    noIndex.Open(dbOpenTable, L"tblLayerKey");
    EXPECT_EQ(jetCode([&] { noIndex.Seek(L"=", &two); }), daoerr::kNoCurrentIndex);
}

TEST_F(DaoTest, EditDeleteAndDuplicateKeys) {
    makeProject();
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblGlobal");
    rs.SetCurrentIndex(L"sKey");
    addGlobal(rs, L"units", true, 1);
    addGlobal(rs, L"scale", true, 48);
    EXPECT_EQ(jetCode([&] { addGlobal(rs, L"UNITS", false, 0); }), daoerr::kDuplicateKey);
    // The duplicate was refused inside addGlobal, which leaves its AddNew pending; it is dropped
    // before the recordset is used again.
    rs.CancelUpdate();

    COleVariant scale(L"scale");
    ASSERT_TRUE(rs.Seek(L"=", &scale));
    rs.Edit();
    EXPECT_EQ(rs.GetEditMode(), dbEditInProgress);
    rs.SetFieldValue(L"dNumber", COleVariant(96.0));
    rs.Update();
    EXPECT_EQ(rs.GetEditMode(), dbEditNone);
    // After an Edit the recordset still stands on the same row, so the new value can be read
    // without moving.
    EXPECT_EQ(rs.GetFieldValue(L"dNumber").dblVal, 96.0);
    rs.Delete();
    EXPECT_TRUE(rs.IsDeleted());
    EXPECT_EQ(jetCode([&] { rs.GetFieldValue(L"sKey"); }), daoerr::kRecordDeleted);
    EXPECT_EQ(jetCode([&] { rs.Edit(); }), daoerr::kRecordDeleted);
    // The deleted row still marks the position: scale comes before units in the index, so the next
    // move reaches units.
    rs.MoveNext();
    EXPECT_EQ(text(rs.GetFieldValue(L"sKey")), L"units") << "the row after the deleted one";
    EXPECT_EQ(rs.GetRecordCount(), 1);
}

TEST_F(DaoTest, RecordsetsHoldNoLockBetweenCalls) {
    makeProject();
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblGlobal");
    rs.SetCurrentIndex(L"sKey");
    addGlobal(rs, L"a", false, 0);
    addGlobal(rs, L"c", false, 0);
    rs.MoveFirst();

    // another user writes while this recordset stands on a row
    CDaoDatabase other;
    other.Open(path.c_str());
    // "b" sorts between the row stood on, "a", and the next one, "c". The insert needs the file's
    // write lock, so it would fail if rs kept a read lock between calls.
    other.Execute(L"insert into tblGlobal (sKey, bNumeric) values (\"b\", 0)");
    EXPECT_EQ(other.GetRecordsAffected(), 1);
    other.Close();

    rs.MoveNext();
    EXPECT_EQ(text(rs.GetFieldValue(L"sKey")), L"b");
}

} // namespace
