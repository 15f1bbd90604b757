// The solid editing bodies run through the LISP bridge in a drawing, on fitting solids made by
// the companion module (the project connection the host wrapper asks for is not needed here).
#include "apps/acdocman.h"
#include "companion/qvSolidInterface.h"
#include "db/dbface.h"
#include "ducts/solidEditing.h"
#include "ducts/solidGeometry.h"
#include "lisp/adslib.h"
#include "lisp/engine.h"
#include "rx/rxregsvc.h"
#include "shell/lispTable.h"

#include <gtest/gtest.h>

namespace {

constexpr int kExplodeCode = 8100;

int explodeHandler() {
    return guardedLispCallPlain(lispExplodeSolid);
}

class SolidEditing : public ::testing::Test {
protected:
    void SetUp() override {
        document = acDocManagerPtr()->newDocument(L"/jobs/solids/plan.dwg");
        ASSERT_NE(document, nullptr);
        ASSERT_TRUE(acrxLoadModule(L"qv_qv-solidZuv15.arx", false, false));
        registerLispFunctions();
        acedDefun(L"test-explode", kExplodeCode);
        acedRegFunc(explodeHandler, kExplodeCode);
    }
    void TearDown() override {
        acrxUnloadModule(L"qv_qv-solidZuv15.arx", false);
        acDocManagerPtr()->closeDocument(document);
    }
    AcApDocument* document = nullptr;
};

} // namespace

TEST_F(SolidEditing, ExplodeAppendsOneFacePairPerTriangleAndKeepsTheSolid) {
    ASSERT_TRUE(lispEvaluate(L"(setq a (qv_solid-transition (list 0.0 0.0 0.0) T 10 10 "
                             L"(list 20.0 0.0 0.0) T 10 10))")
                    .ok);
    // A box of six faces, two triangles each.
    LispOutcome count = lispEvaluate(L"(length (setq faces (test-explode a)))");
    ASSERT_TRUE(count.ok) << count.error;
    EXPECT_EQ(count.value, L"12");
    EXPECT_EQ(lispEvaluate(L"(car (car faces))").value, L"\"FACE\"");

    // The faces are in model space, as 3D faces whose corners lie on the box.
    LispOutcome kind = lispEvaluate(L"(cdr (assoc 0 (entget (cdr (car faces)))))");
    EXPECT_EQ(kind.value, L"\"3DFACE\"") << kind.error;
    EXPECT_EQ(lispEvaluate(L"(sslength (ssget \"X\"))").value, L"13");
}

TEST_F(SolidEditing, ExplodeAnswersForEveryKindOfArgument) {
    // No arguments: nothing happens; a line is bad data; a number is the wrong type.
    EXPECT_TRUE(lispEvaluate(L"(test-explode)").ok);
    lispEvaluate(L"(entmake (list (cons 0 \"LINE\") (list 10 0.0 0.0 0.0) (list 11 1.0 0.0 0.0)))");
    LispOutcome line = lispEvaluate(L"(test-explode (entlast))");
    EXPECT_FALSE(line.ok);
    LispOutcome number = lispEvaluate(L"(test-explode 5)");
    EXPECT_FALSE(number.ok);
    // A solid whose bodies were all sliced away explodes into nothing.
    lispEvaluate(L"(setq a (qv_solid-transition (list 0.0 0.0 0.0) T 10 10 (list 20.0 0.0 0.0) "
                 L"T 10 10))");
    lispEvaluate(L"(qv_hvac-solidSlice (ssget \"X\") (list 50.0 0.0 0.0) (list 50.0 1.0 0.0) "
                 L"(list 50.0 0.0 1.0) (list 60.0 0.0 0.0))");
    LispOutcome empty = lispEvaluate(L"(test-explode a)");
    EXPECT_TRUE(empty.ok) << empty.error;
    EXPECT_EQ(empty.value, L"nil");
}

TEST_F(SolidEditing, AxisLinesAreThreeLinesInColoursOneToThree) {
    AcGePoint3d origin(1, 2, 3);
    AcGeVector3d axes[3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
    drawAxisLines(&origin, axes);
    EXPECT_EQ(lispEvaluate(L"(sslength (ssget \"X\"))").value, L"3");
    LispOutcome colours = lispEvaluate(
        L"(mapcar '(lambda (i) (cdr (assoc 62 (entget (ssname (ssget \"X\") i))))) '(0 1 2))");
    EXPECT_EQ(colours.value, L"(1 2 3)") << colours.error;
    LispOutcome ends = lispEvaluate(L"(cdr (assoc 11 (entget (ssname (ssget \"X\") 1))))");
    EXPECT_EQ(ends.value, L"(1.0 4.0 3.0)") << ends.error;
}

TEST(SolidEditingArgs, FirstIntegerReadsLongsAndShortsAndZeroOtherwise) {
    EXPECT_EQ(lispFirstInteger(acutBuildList(RTLONG, 70000, 0)), 70000);
    EXPECT_EQ(lispFirstInteger(acutBuildList(RTSHORT, 12, RTSTR, L"x", 0)), 12);
    EXPECT_EQ(lispFirstInteger(acutBuildList(RTREAL, 3.0, 0)), 0);
    EXPECT_EQ(lispFirstInteger(nullptr), 0);
}
