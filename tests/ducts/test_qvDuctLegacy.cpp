// Version-3 ducts: the block of engineering data they carry is kept as a record that the
// product's LISP program fetches by duct id and drawing name.
#include "ductFixture.h"

#include "ducts/qvDuctLegacy.h"
#include "ed/transcript.h"
#include "lisp/engine.h"
#include "shell/lispTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The id, the label and the two drawing names are filed as given here. The remaining values are
// derived from base.
struct LegacyBlock {
    Adesk::Int32 id = 12;
    CString sizeFor = L"12x8";
    CString firstDwgName = L"Level1.dwg";
    CString secondDwgName = L"Level2.dwg";
    // Each value i written carries a number derived from i, so a misplaced item shows.
    int base = 0;
};

// The 51 items of the block, in their filed order.
void writeBlock(MemoryDwgFiler& filer, const LegacyBlock& block) {
    // Value v is filed as base + v, as "t" followed by that sum, or as that sum plus 0.5. With
    // base 1000, value 2 is "t1002" and value 10 is 1010.5.
    auto integer = [&](int value) { filer.writeInt32(block.base + value); };
    auto text = [&](int value) {
        filer.writeString((L"t" + std::to_wstring(block.base + value)).c_str());
    };
    auto real = [&](int value) { filer.writeDouble(block.base + value + 0.5); };
    filer.writeInt32(block.id);
    integer(1);
    text(2);
    integer(3);
    filer.writeInt32(-1); // dropped
    text(4);
    text(5);
    filer.writeString(L"dropped");
    integer(6);
    integer(7);
    filer.writeInt32(-1);
    text(8);
    text(9);
    real(10);
    real(11);
    for (int v = 12; v <= 16; ++v) {
        text(v);
    }
    integer(17);
    // The size label takes the place of value 18.
    filer.writeString(block.sizeFor.GetString());
    real(19);
    real(20);
    real(21);
    // Value 22 is never filed, so the numbering jumps from 21 to 23. The 51 items are the id, 34
    // values, two names and 14 fillers that the reader has to consume and discard.
    integer(23);
    for (int i = 0; i < 6; ++i) {
        filer.writeDouble(-1.0);
    }
    filer.writeInt32(-1);
    filer.writeInt32(-1);
    for (int i = 0; i < 3; ++i) {
        filer.writeDouble(-1.0);
    }
    // The names stand between values 23 and 24 and are not numbered values themselves. The reader
    // builds the record's key and the duct's link from them.
    filer.writeString(block.firstDwgName.GetString());
    filer.writeString(block.secondDwgName.GetString());
    for (int v = 24; v <= 32; ++v) {
        real(v);
    }
    text(33);
    integer(34);
    real(35);
}

// A version-3 record: the version-2 items, then the block.
void writeVersion3(MemoryDwgFiler& filer, bool dwgStart, bool dwgEnd, const LegacyBlock& block) {
    writeEntityPart(filer);
    filer.writeInt32(3);
    writeCommonItems(filer, CommonItems{});
    filer.writeBool(dwgStart);
    filer.writeBool(dwgEnd);
    writeBlock(filer, block);
    // Puts the filer back at the beginning, ready for dwgInFields.
    filer.rewind();
}

class LegacyDucts : public DuctClassTest {
protected:
    static void SetUpTestSuite() {
        // This static function hides the one of the base class, so that one has to be called here
        // by name.
        DuctClassTest::SetUpTestSuite();
        registerLispFunctions();
    }

    // Reads a version-3 duct; answers its status.
    Acad::ErrorStatus readDuct(QvDuct& duct, bool dwgStart, bool dwgEnd, const LegacyBlock& block) {
        MemoryDwgFiler filer;
        writeVersion3(filer, dwgStart, dwgEnd, block);
        Acad::ErrorStatus es = duct.dwgInFields(&filer);
        // A successful read must use up the whole record, since a leftover item means the reader
        // and the filed order disagree. A failed read may stop anywhere.
        EXPECT_TRUE(es != Acad::eOk || filer.atEnd());
        return es;
    }
};

TEST_F(LegacyDucts, TheBlockBecomesARecordAtTheHeadOfTheList) {
    QvDuct duct;
    // Set beforehand to values the record does not carry, so the checks below can show that
    // reading leaves them alone.
    duct.addHangerDistance(7.0);
    duct.bReverseArrows = true;
    duct.bLockDepth = true;
    LegacyBlock block;
    block.id = 501;
    block.base = 1000;
    ASSERT_EQ(readDuct(duct, false, false, block), Acad::eOk);
    EXPECT_EQ(duct.ixDuct, 77);
    EXPECT_EQ(duct.sSizeFor, CString(L"12x8"));
    // Neither link: the key is the first name and the duct links nowhere.
    EXPECT_EQ(duct.sDwg, CString(L""));
    // The rest of the duct is as it was.
    EXPECT_EQ(hangersOf(duct), std::vector<double>{7.0});
    EXPECT_TRUE(duct.bReverseArrows);
    EXPECT_TRUE(duct.bLockDepth);

    const oldDuctFields* record = oldDuctList().GetHead();
    EXPECT_EQ(record->id, 501);
    EXPECT_EQ(record->key, CString(L"LEVEL1.DWG"));
    for (int v = 1; v <= kLegacyDuctValueCount; ++v) {
        // Values are numbered from 1 but stored from 0, and the table of kinds is indexed the same
        // way.
        const LegacyDuctValue& value = record->values[v - 1];
        switch (kLegacyDuctValueKinds[v - 1]) {
        case LegacyValueKind::kInteger:
            EXPECT_EQ(value.integer, 1000 + v) << v;
            break;
        case LegacyValueKind::kDouble:
            EXPECT_EQ(value.real, 1000 + v + 0.5) << v;
            break;
        case LegacyValueKind::kText:
            if (v == 18) {
                EXPECT_EQ(value.text, duct.sSizeFor);
            } else if (v == 22) {
                EXPECT_EQ(value.text, CString(L""));
            } else {
                EXPECT_EQ(value.text, CString((L"t" + std::to_wstring(1000 + v)).c_str())) << v;
            }
            break;
        }
    }
    // The lookup compares case exactly and keys are stored in upper case, so a direct caller has
    // to convert the name first. The LISP function accepts either case.
    EXPECT_EQ(findOldDuctRecord(501, L"LEVEL1.DWG"), record);
    EXPECT_EQ(findOldDuctRecord(501, L"Level1.dwg"), nullptr);
}

TEST_F(LegacyDucts, TheLinkFlagsChooseTheKeyAndTheLinkName) {
    struct Case {
        bool dwgStart, dwgEnd;
        const wchar_t* key;
        const wchar_t* link;
    };
    // The key comes from the second name only when the end flag stands alone. With both flags set
    // the start flag decides, and with neither the link is emptied.
    const Case cases[] = {
        {true, false, L"LEVEL1.DWG", L"Level2.dwg"},
        {false, true, L"LEVEL2.DWG", L"Level1.dwg"},
        {true, true, L"LEVEL1.DWG", L"Level2.dwg"},
        {false, false, L"LEVEL1.DWG", L""},
    };
    for (const Case& c : cases) {
        QvDuct duct;
        duct.sDwg = L"before";
        ASSERT_EQ(readDuct(duct, c.dwgStart, c.dwgEnd, LegacyBlock{}), Acad::eOk);
        EXPECT_EQ(oldDuctList().GetHead()->key, CString(c.key)) << c.dwgStart << c.dwgEnd;
        EXPECT_EQ(duct.sDwg, CString(c.link)) << c.dwgStart << c.dwgEnd;
    }
}

TEST_F(LegacyDucts, AShortBlockKeepsThePartlyFilledRecord) {
    MemoryDwgFiler filer;
    writeEntityPart(filer);
    filer.writeInt32(3);
    writeCommonItems(filer, CommonItems{});
    filer.writeBool(true);
    filer.writeBool(false);
    // The block breaks off after the id and value 1, well before the drawing names.
    filer.writeInt32(8080);
    filer.writeInt32(5);
    filer.rewind();
    const INT_PTR before = oldDuctList().GetSize();
    QvDuct duct;
    duct.sDwg = L"kept";
    EXPECT_EQ(duct.dwgInFields(&filer), Acad::eEndOfObject);
    // The record joins the list before it is complete, so a failed read still leaves one behind.
    // Its key stays empty and the duct keeps its old link name.
    ASSERT_EQ(oldDuctList().GetSize(), before + 1);
    const oldDuctFields* record = oldDuctList().GetHead();
    EXPECT_EQ(record->id, 8080);
    EXPECT_EQ(record->values[0].integer, 5);
    EXPECT_EQ(record->values[1].text, CString(L""));
    EXPECT_EQ(record->key, CString(L""));
    EXPECT_EQ(duct.sDwg, CString(L"kept"));
}

LispOutcome evaluate(const std::wstring& text) {
    LispOutcome outcome = lispEvaluate(text);
    EXPECT_TRUE(outcome.ok) << outcome.error;
    return outcome;
}

TEST_F(LegacyDucts, LispFindsTheNewestRecordOfAnIdAndDrawing) {
    // Both blocks share id and drawing and differ in base, so the first value tells them apart: 1
    // in the older, 101 in the newer.
    LegacyBlock older;
    older.id = 612;
    older.firstDwgName = L"FLOOR3.DWG";
    LegacyBlock newer = older;
    newer.base = 100;
    QvDuct first;
    QvDuct second;
    ASSERT_EQ(readDuct(first, false, false, older), Acad::eOk);
    ASSERT_EQ(readDuct(second, false, false, newer), Acad::eOk);

    // Lower case finds the upper-case key; a real id is truncated.
    LispOutcome outcome = evaluate(L"(qv_hvac-getOldDuctInfo 612.7 \"floor3.dwg\")");
    // The list holds the 35 values in order, without the id or the drawing names. Value 22 appears
    // as an empty string to keep the later positions right.
    EXPECT_EQ(outcome.value,
              L"(101 \"t102\" 103 \"t104\" \"t105\" 106 107 \"t108\" \"t109\" 110.5 111.5 "
              L"\"t112\" \"t113\" \"t114\" \"t115\" \"t116\" 117 \"12x8\" 119.5 120.5 121.5 \"\" "
              L"123 124.5 125.5 126.5 127.5 128.5 129.5 130.5 131.5 132.5 \"t133\" 134 135.5)");
    EXPECT_EQ(evaluate(L"(length (qv_hvac-getOldDuctInfo 612 \"Floor3.dwg\"))").value, L"35");
    EXPECT_EQ(evaluate(L"(qv_hvac-getOldDuctInfo 613 \"floor3.dwg\")").value, L"nil");
    EXPECT_EQ(evaluate(L"(qv_hvac-getOldDuctInfo 612 \"floor4.dwg\")").value, L"nil");
}

TEST_F(LegacyDucts, LispRefusesMissingOrMistypedArguments) {
    for (const wchar_t* call :
         {L"(qv_hvac-getOldDuctInfo)", L"(qv_hvac-getOldDuctInfo 12)",
          L"(qv_hvac-getOldDuctInfo \"12\" \"a.dwg\")", L"(qv_hvac-getOldDuctInfo 12 13)"}) {
        // Discards earlier output, so the message found below must come from this call.
        HostTranscript::instance().takeNew();
        LispOutcome outcome = lispEvaluate(call);
        EXPECT_FALSE(outcome.ok) << call;
        EXPECT_NE(HostTranscript::instance().takeNew().find(L"Wrong type of arguments passed."),
                  std::wstring::npos)
            << call;
    }
}

} // namespace
