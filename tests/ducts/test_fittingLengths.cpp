// What the fitting builders share: the comparison of two ducts' sections, the writers of the
// lengths a fitting takes of a duct, and the reading of a fitting's length parameter.
#include "database/tblDuct.h"
#include "ducts/ductCommands.h"
#include "ducts/fittingPieces.h"
#include "ducts/solidGeometry.h"
#include "shell/projectFixture.h"

// b is copied from a again before a different field changes, so each true answer comes from that
// field alone.
TEST(FittingSections, DifferInShapeWidthOrDepth) {
    QvDuctDbInfo a;
    a.SHAPE = L"rc";
    a.WIDTH = 20.0;
    a.DEPTH = 10.0;
    QvDuctDbInfo b = a;
    EXPECT_FALSE(sectionsDiffer(a, b));
    b.WIDTH = -20.0; // sizes compare as their absolute values
    EXPECT_FALSE(sectionsDiffer(a, b));
    // A difference of 0.0001 must already count, so any tolerance in the comparison has to stay
    // below that.
    b.WIDTH = 20.0001;
    EXPECT_TRUE(sectionsDiffer(a, b));
    b = a;
    b.DEPTH = 8.0;
    EXPECT_TRUE(sectionsDiffer(a, b));
    b = a;
    b.SHAPE = L"RD";
    EXPECT_TRUE(sectionsDiffer(a, b));
    b = a;
    // SHAPE still reads rc on both sides, so the material alone makes the sections differ.
    b.MATERIAL = L"FX"; // flex is round
    EXPECT_TRUE(sectionsDiffer(a, b));
}

// Text after the number is ignored, and text without a leading number gives 0, which a caller
// cannot tell from a real zero.
TEST(FittingSections, LengthParameterReadsItsLeadingNumber) {
    EXPECT_EQ(leadingNumber(L"10"), 10.0);
    EXPECT_EQ(leadingNumber(L"1.5 radius"), 1.5);
    EXPECT_EQ(leadingNumber(L"-4"), -4.0);
    EXPECT_EQ(leadingNumber(L""), 0.0);
    EXPECT_EQ(leadingNumber(L"TURNING VANES"), 0.0);
}

TEST_F(ModuleWithDocuments, FittingLengthWritersEditOneRowAndSkipMissingOnes) {
    const std::string jobs = folder("jobs", true);
    open(jobs + "/plan.dwg");
    ASSERT_TRUE(app->getCurrentDocData()->connect(false));
    tblDuct* table = app->getTblDuct();
    ASSERT_NE(table, nullptr);
    long first = 0, second = 0;
    ASSERT_TRUE(addDuctRow(1, first));
    ASSERT_TRUE(addDuctRow(1, second));

    EXPECT_TRUE(setHeadLength3D(first, 7.5));
    EXPECT_TRUE(setTailLength3D(first, 2.25));
    EXPECT_TRUE(setTailLength3D(second, 13.0));
    EXPECT_FALSE(setHeadLength3D(0, 1.0));
    // This id lies past both rows just added, so the writer finds no row to edit and returns
    // false.
    EXPECT_FALSE(setTailLength3D(second + 100, 1.0));

    // The getters read the row that Seek made current, so each row is sought before its lengths
    // are checked.
    ASSERT_TRUE(table->Seek(first));
    EXPECT_EQ(table->GetHEADLENGTH3D(), 7.5);
    EXPECT_EQ(table->GetTAILLENGTH3D(), 2.25);
    ASSERT_TRUE(table->Seek(second));
    // Only the tail of this row was written; a head of 0 shows that the 7.5 went to the first row
    // alone.
    EXPECT_EQ(table->GetHEADLENGTH3D(), 0.0);
    EXPECT_EQ(table->GetTAILLENGTH3D(), 13.0);
}

TEST(FittingLengthWriters, WriteNothingWithoutAProject) {
    EXPECT_FALSE(setHeadLength3D(1, 1.0));
    EXPECT_FALSE(setTailLength3D(1, 1.0));
}
