// The duct table's record: its row handed out as a duct record, its defaults, the encodings
// of its airflow and yes/no columns, and the duct record's own tests of shape and alignment.
#include "test_recordsFixture.h"

#include "database/tblDuct.h"

namespace {

using DuctTable = ProjectDatabaseTest;

TEST(DuctRecord, DefaultsAreThoseOfANewDuct) {
    const QvDuctDbInfo duct;
    // One blank, not an empty text; AIRFLOW below starts out empty.
    EXPECT_EQ(duct.FITTING, CString(L" "));
    EXPECT_EQ(duct.CFMDIVERSITY, 1.0);
    EXPECT_EQ(duct.dHangerZ, 120.0);
    EXPECT_EQ(duct.dHangerStartOffset, 36.0);
    EXPECT_EQ(duct.dHangerEndOffset, 36.0);
    EXPECT_EQ(duct.dHangerSize, 1.0);
    EXPECT_EQ(duct.dHangerDepth, 1.0);
    EXPECT_EQ(duct.dHangerSpacing, 1.0);
    EXPECT_EQ(duct.ixDuct, 0);
    EXPECT_EQ(duct.WIDTH, 0.0);
    EXPECT_TRUE(duct.AIRFLOW.IsEmpty());
    EXPECT_FALSE(duct.bDeleted);
    // A new record of the table holds the same row.
    tblDuct record(nullptr);
    QvDuctDbInfo held = record.GetDuctDbInfo();
    EXPECT_EQ(held.FITTING, duct.FITTING);
    EXPECT_EQ(held.CFMDIVERSITY, 1.0);
    EXPECT_EQ(held.dHangerEndOffset, 36.0);
}

TEST(DuctRecord, ShapeMaterialVerticalAndSize) {
    struct Case {
        const wchar_t* shape;
        const wchar_t* material;
        bool rectangular;
    };
    // The codes are compared by exact spelling: "rd" and "RD" are both round, but the mixed "Rd"
    // falls through to rectangular. In the same way "FX" makes an "rc" duct not rectangular, while
    // "fx" does not. Empty codes count as rectangular.
    const Case cases[] = {
        {L"rd", L"GS", false}, {L"RD", L"GS", false}, {L"Rd", L"GS", true}, {L"ox", L"GS", false},
        {L"rc", L"GS", true},  {L"rc", L"FX", false}, {L"rc", L"fx", true}, {L"", L"", true},
    };
    for (const Case& c : cases) {
        QvDuctDbInfo duct;
        duct.SHAPE = c.shape;
        duct.MATERIAL = c.material;
        EXPECT_EQ(duct.isRectangular(), c.rectangular)
            << CString(c.shape).GetString() << " " << CString(c.material).GetString();
    }
    QvDuctDbInfo riser;
    // Both ends share X and Y, so the duct runs straight up. Moving X2 from 5 to 6 ends that, and
    // the flag set afterwards overrides the coordinates.
    riser.X1 = riser.X2 = 5.0;
    riser.Y1 = riser.Y2 = 5.0;
    riser.Z2 = 120.0;
    EXPECT_TRUE(riser.isVertical());
    riser.X2 = 6.0;
    EXPECT_FALSE(riser.isVertical());
    riser.bForceVertical = TRUE;
    EXPECT_TRUE(riser.isVertical());
    // A stored size may carry a sign; the getter returns its magnitude, so -12 reads as 12.
    riser.WIDTH = -12.0;
    riser.DEPTH = 8.0;
    EXPECT_EQ(riser.getWidth(), 12.0);
    EXPECT_EQ(riser.getDepth(), 8.0);
}

TEST(DuctRecord, AFrameMovesTheStoredPointToTheCentreLine) {
    // The axes are those of the world, so a move along the second one shows up as Y and a move
    // along the third as Z.
    const AcGeVector3d frame[3] = {AcGeVector3d(1, 0, 0), AcGeVector3d(0, 1, 0),
                                   AcGeVector3d(0, 0, 1)};
    struct Case {
        const wchar_t* vertical;
        long hangerType;
        const wchar_t* horizontal;
        AcGePoint3d expected;
    };
    // Half the depth of 10 is 5, so "t" lowers Z from 100 to 95 and "b" raises it to 105. "h"
    // raises it by the same 5, and by 1 more with hanger type 1, giving 106. Half the width of 14
    // moves Y by 7, to minus for "r" and to plus for "l". The capitals "T" and "L" move nothing.
    const Case cases[] = {
        {L"t", 0, L"c", AcGePoint3d(0, 0, 95)},  {L"h", 1, L"c", AcGePoint3d(0, 0, 106)},
        {L"h", 0, L"c", AcGePoint3d(0, 0, 105)}, {L"b", 1, L"c", AcGePoint3d(0, 0, 105)},
        {L"T", 0, L"c", AcGePoint3d(0, 0, 100)}, {L"c", 0, L"r", AcGePoint3d(0, -7, 100)},
        {L"c", 0, L"l", AcGePoint3d(0, 7, 100)}, {L"t", 0, L"L", AcGePoint3d(0, 0, 95)},
    };
    for (const Case& c : cases) {
        QvDuctDbInfo duct;
        duct.Z1 = 100.0;
        // The negative depth checks that the magnitude is used: with the sign kept, "t" would move
        // the point up instead of down.
        duct.DEPTH = -10.0;
        duct.WIDTH = 14.0;
        duct.VERTICALOFFSET = c.vertical;
        duct.OFFSET = c.horizontal;
        duct.iHangerType = c.hangerType;
        AcGePoint3d start;
        duct.getStartPoint(start, frame, false);
        EXPECT_TRUE(start.isEqualTo(c.expected))
            << CString(c.vertical).GetString() << c.hangerType << CString(c.horizontal).GetString()
            << ": " << start.x << " " << start.y << " " << start.z;
        AcGePoint3d plain;
        // Without a frame there are no directions to move along, so the stored point comes back
        // unchanged whatever the alignment codes say.
        duct.getStartPoint(plain, nullptr, false);
        EXPECT_TRUE(plain.isEqualTo(AcGePoint3d(0, 0, 100)));
    }
}

TEST(DuctRecord, ResetLabelAndDamperTouchesNothingElse) {
    QvDuctDbInfo duct;
    duct.TEXTX = 3.0;
    duct.TEXTY = 4.0;
    duct.SIZEFOR = L"P";
    duct.DAMPERTYPE = 2;
    duct.DAMPERLOCATION = 0.5;
    // Set only as a witness: a reset that cleared the whole record would lose this 10.
    duct.WIDTH = 10.0;
    duct.resetLabelAndDamper();
    EXPECT_EQ(duct.TEXTX, 0.0);
    EXPECT_EQ(duct.TEXTY, 0.0);
    // The reset value is the letter X, not an empty text.
    EXPECT_EQ(duct.SIZEFOR, CString(L"X"));
    EXPECT_EQ(duct.DAMPERTYPE, 0);
    EXPECT_EQ(duct.DAMPERLOCATION, 0.0);
    EXPECT_EQ(duct.WIDTH, 10.0);
}

TEST_F(DuctTable, ANewRowTakesTheTablesDefaultsAndItsKey) {
    tblDuct ducts(&conn);
    ducts.BeginAdd();
    ducts.SetixLayerSystem(3);
    ducts.SetDRAWING(L"plan.dwg");
    ducts.SetiAlignmentPointNumber1(2);
    ducts.Update();
    // The table assigns the counter key during the add, and after Update the record carries it,
    // ready for Seek.
    const long key = ducts.GetixDuct();
    EXPECT_GT(key, 0);
    EXPECT_EQ(scalar(L"SELECT ixLayerSystem FROM tblDuct"), L"3");
    EXPECT_EQ(scalar(L"SELECT DRAWING FROM tblDuct"), L"plan.dwg");
    // This column and the next were never set above, so their values come from the defaults of the
    // table.
    EXPECT_EQ(scalar(L"SELECT dHangerStartOffset FROM tblDuct"), L"36");
    EXPECT_EQ(scalar(L"SELECT CFMDIVERSITY FROM tblDuct"), L"1");
    // The row read back: text stored as one blank is empty, the rest as stored.
    ASSERT_TRUE(ducts.Seek(key));
    QvDuctDbInfo duct = ducts.GetDuctDbInfo();
    EXPECT_EQ(duct.ixDuct, key);
    // The column holds one blank, as in a fresh QvDuctDbInfo, but reading it from the table drops
    // trailing blanks and leaves nothing.
    EXPECT_EQ(duct.FITTING, CString());
    EXPECT_EQ(duct.iAlignmentPointNumber1, 2);
    EXPECT_EQ(duct.dHangerZ, 120.0);
}

TEST_F(DuctTable, AirflowIsWholeAndYesIsMinusOne) {
    tblDuct ducts(&conn);
    ducts.BeginAdd();
    ducts.SetCFM(250);
    ducts.SetbForceVertical(true);
    ducts.Update();
    const long key = ducts.GetixDuct();
    EXPECT_EQ(scalar(L"SELECT CFM FROM tblDuct"), L"250");
    // Jet stores yes as -1, so the setter's true must arrive in the column as -1 and not as 1.
    EXPECT_EQ(scalar(L"SELECT bForceVertical FROM tblDuct"), L"-1");

    // Plain SQL goes around the setters and puts a fraction and trailing blanks into the row. The
    // getters then cut 250.9 to 250 without rounding, and "WYE   " to "WYE".
    execute(L"UPDATE tblDuct SET CFM = 250.9, FITTING = \"WYE   \"");
    ASSERT_TRUE(ducts.Seek(key));
    EXPECT_EQ(ducts.GetCFM(), 250);
    EXPECT_EQ(ducts.GetFITTING(), CString(L"WYE"));
    EXPECT_TRUE(ducts.GetbForceVertical());
    EXPECT_EQ(ducts.GetDuctDbInfo().bForceVertical, TRUE);
    // Only -1 is yes, whatever integer carries it.
    for (short stored : {short(1), short(-1), short(0)}) {
        // FromRecord takes a flat array of names and values in turn: element 0 names the column
        // and element 1 holds its value. One pair is enough here.
        COleSafeArray row;
        row.CreateOneDim(VT_VARIANT, 2);
        COleVariant name(L"bForceVertical");
        COleVariant value(stored, VT_I2);
        long i = 0;
        row.PutElement(&i, &name);
        i = 1;
        row.PutElement(&i, &value);
        ducts.FromRecord(row);
        EXPECT_EQ(ducts.GetbForceVertical(), stored == -1) << stored;
    }
}

TEST_F(DuctTable, AnUpdateWritesOnlyWhatWasSetSinceItsBegin) {
    tblDuct ducts(&conn);
    ducts.BeginAdd();
    // These three values belong to the first row alone. The second BeginAdd must forget them, or
    // the row with ixLayerSystem 7 would get hanger type 4 and X1 10 instead of zeros.
    ducts.SetiHangerType(4);
    ducts.SetX1(10.0);
    ducts.SetX2(20.0);
    ducts.Update();
    const long first = ducts.GetixDuct();
    ducts.BeginAdd();
    ducts.SetixLayerSystem(7);
    ducts.Update();
    EXPECT_EQ(scalar(L"SELECT iHangerType FROM tblDuct WHERE ixLayerSystem = 7"), L"0");
    EXPECT_EQ(scalar(L"SELECT X1 FROM tblDuct WHERE ixLayerSystem = 7"), L"0");

    const std::wstring where = L" FROM tblDuct WHERE ixDuct = " + std::to_wstring(first);
    // Hides the fixture's column() within this test and reads one field of the first row, since
    // scalar() needs a query that yields a single row.
    auto column = [&](const wchar_t* name) {
        return scalar((L"SELECT " + std::wstring(name) + where).c_str());
    };
    // An edit of one column leaves the others as stored.
    ASSERT_TRUE(ducts.Seek(first));
    ducts.BeginEdit();
    ducts.SetX1(11.5);
    ducts.Update();
    // Only the first four characters are compared, so further digits in the text form of the
    // number do not matter.
    EXPECT_EQ(column(L"X1").substr(0, 4), L"11.5");
    EXPECT_EQ(column(L"X2"), L"20");
    EXPECT_EQ(ducts.GetPDROPTOEND(), 0.0);

    // Replacing the row in memory marks nothing for writing.
    QvDuctDbInfo changed = ducts.GetDuctDbInfo();
    // The 99 reaches the record in memory but no setter marked it. The later edit therefore writes
    // DEPTH alone, and the stored WIDTH stays 0.
    changed.WIDTH = 99.0;
    ducts.SetDuctDbInfo(changed);
    EXPECT_EQ(ducts.GetWIDTH(), 99.0);
    ducts.BeginEdit();
    ducts.SetDEPTH(6.0);
    ducts.Update();
    EXPECT_EQ(column(L"WIDTH"), L"0");
    EXPECT_EQ(column(L"DEPTH"), L"6");
}

TEST_F(DuctTable, KeyFindersByEitherDistance) {
    tblDuct ducts(&conn);
    // The rows hold the pairs 5 and 50, 9 and 90. As no number occurs twice, a finder that
    // searched the wrong column would find nothing.
    for (long distance : {5L, 9L}) {
        ducts.BeginAdd();
        ducts.SetDISTANCE1(distance);
        ducts.SetDISTANCE2(distance * 10);
        ducts.SetDRAWING(distance == 5 ? L"five" : L"nine");
        ducts.Update();
    }
    ASSERT_TRUE(ducts.SeekDistance1(9));
    EXPECT_EQ(ducts.GetDRAWING(), CString(L"nine"));
    // The record stands on the row "nine" at this point, so reading "five" next shows that the
    // finder loaded another row.
    ASSERT_TRUE(ducts.SeekDistance2(50));
    EXPECT_EQ(ducts.GetDRAWING(), CString(L"five"));
    // A value no row has leaves the record as it was.
    EXPECT_FALSE(ducts.SeekDistance1(77));
    EXPECT_EQ(ducts.GetDRAWING(), CString(L"five"));
    EXPECT_EQ(ducts.GetDISTANCE1(), 5);
    // Without a connection nothing is found and nothing is written.
    tblDuct unconnected(nullptr);
    EXPECT_FALSE(unconnected.Seek(1));
    EXPECT_FALSE(unconnected.SeekDistance2(50));
    // A record that cannot read any row reports the end of the data.
    EXPECT_TRUE(unconnected.IsEOF());
}

} // namespace
