// The automatic fitting choice, the duct frames and the effective sections over a real
// project database, with the product's network answers given by small LISP functions.
#include "shell/projectFixture.h"

#include "database/tblDuct.h"
#include "database/tblGlobal.h"
#include "ducts/ductCommands.h"
#include "ducts/ductNetwork.h"
#include "ducts/qvDuct.h"
#include "ed/edinput.h"

#include <cmath>
#include <numbers>
#include <sqlite3.h>
#include <tuple>

namespace {

// Every test has an open drawing in a connected project database, and LISP functions in place of
// the product's that answer which ducts come next or before. Helpers add rows and options; they
// share the module's one table record of each kind, so a call of duct or row moves the position
// that Seek set.
class DuctNetwork : public ModuleWithDocuments {
protected:
    void SetUp() override {
        ModuleWithDocuments::SetUp();
        projectFolder = folder("jobs", true);
        open(projectFolder + "/plan.dwg");
        ASSERT_TRUE(app->getCurrentDocData()->connect(true));
        // The product's walk answers from these lists: (key next...) and (key . previous).
        ASSERT_TRUE(lisp(L"(setq *next* nil *prev* nil)").ok);
        // With no entry for the duct the answer is three zeros, which means no next duct.
        ASSERT_TRUE(lisp(L"(defun getNextDuctsTransparent (ix a b / f) (setq f (assoc ix *next*)) "
                         L"(if (cdr f) (cdr f) '(0 0 0)))")
                        .ok);
        ASSERT_TRUE(lisp(L"(defun getPrevDuct (ix a) (cdr (assoc ix *prev*)))").ok);
    }

    // A row from (x1 y1 z1) to (x2 y2 z2) with the shape; its key.
    long duct(AcGePoint3d start, AcGePoint3d end, const wchar_t* shape = L"RC") {
        long key = 0;
        EXPECT_TRUE(addDuctRow(1, key));
        tblDuct* table = app->getTblDuct();
        // The setters write to the record that Seek made current, and nothing is stored before
        // Update.
        EXPECT_TRUE(table->Seek(key));
        table->BeginEdit();
        table->SetX1(start.x);
        table->SetY1(start.y);
        table->SetZ1(start.z);
        table->SetX2(end.x);
        table->SetY2(end.y);
        table->SetZ2(end.z);
        table->SetSHAPE(shape);
        table->Update();
        return key;
    }
    // A duct leaving (100, 0) at the angle in degrees.
    long ductAt(double degrees) {
        // At 90 degrees, for instance, the duct runs 50 long from (100, 0) to (100, 50).
        const double a = degrees * std::numbers::pi / 180.0;
        return duct({100, 0, 0}, {100 + 50 * std::cos(a), 50 * std::sin(a), 0});
    }
    void option(const wchar_t* key, const wchar_t* text) {
        tblGlobal* options = app->getTblGlobal();
        ASSERT_NE(options, nullptr);
        // Adds a row without looking for an older one with the key. A test that changes an option
        // edits or deletes the old row itself.
        options->BeginAdd();
        options->SetsKey(key);
        options->SetbNumeric(false);
        options->SetsText(text);
        options->Update();
    }
    void next(long ix, const std::wstring& keys) {
        // assoc finds the first match, so an entry put at the front outranks older ones of the
        // same duct.
        ASSERT_TRUE(
            lisp(L"(setq *next* (cons '(" + std::to_wstring(ix) + L" " + keys + L") *next*))").ok);
    }
    std::string projectFolder;

    QvDuctDbInfo row(long key) {
        EXPECT_TRUE(app->getTblDuct()->Seek(key));
        return app->getTblDuct()->GetDuctDbInfo();
    }
    // The fitting chosen at the end of the duct, with its parameter after a "|".
    std::wstring choose(long key) {
        CString fitting, param;
        if (!chooseAutoFitting(row(key), fitting, param)) {
            return L"false";
        }
        return std::wstring(fitting.GetString()) + L"|" + param.GetString();
    }
};

TEST_F(DuctNetwork, TheFittingFollowsTheCountAndTheAnglesOfTheNextDucts) {
    // With one next duct a turn of 5 degrees is a transition and 6 an elbow, whose kind comes from
    // RC2 or RD2. Code 1 brings the radius 1.5 along, code 0 the vanes YES. Two next ducts use
    // RC3, except that branches at 90 and -90 give WYE although the code is 3. Three use RC4,
    // where code 2 is strt_branch.
    option(L"AUTOFIT-RC2", L"1");
    option(L"AUTOFIT-RD2", L"0");
    option(L"AUTOFIT-RC3", L"3");
    option(L"AUTOFIT-RC4", L"2");
    option(L"ELBOW RADIUS", L"1.5");
    option(L"TURNING VANES", L"YES");
    const long main = duct({0, 0, 0}, {100, 0, 0});
    // The lower-case shape has to count as round too.
    const long round = duct({0, 0, 0}, {100, 0, 0}, L"rd");
    const long straight = ductAt(5.0);
    const long turning = ductAt(6.0);
    const long left = ductAt(90.0);
    const long right = ductAt(-90.0);
    const long back = ductAt(180.0);
    struct Case {
        std::wstring keys;
        long duct;
        std::wstring fitting;
    };
    // In the last case the first key is 0 while the second is set, which is refused like a key
    // without a row.
    const Case cases[] = {
        {L"", main, L"END|"},
        {std::to_wstring(straight), main, L"TRANSITION|"},
        {std::to_wstring(turning), main, L"RADIUS ELBOW|1.5"},
        {std::to_wstring(turning), round, L"SQUARE ELBOW|YES"},
        {std::to_wstring(left) + L" " + std::to_wstring(right), main, L"WYE|"},
        {std::to_wstring(left) + L" " + std::to_wstring(back), main, L"strt_branch|"},
        {std::to_wstring(left) + L" " + std::to_wstring(right) + L" " + std::to_wstring(back), main,
         L"strt_branch|"},
        // Round ducts read the RD options; RD3 and RD4 are not set.
        {std::to_wstring(left) + L" " + std::to_wstring(back), round, L"NONE|"},
        // A next duct without a row.
        {L"999", main, L"false"},
        {L"0 " + std::to_wstring(left), main, L"false"},
    };
    for (const Case& c : cases) {
        // Drops the entries of the case before, so each case stands on its own list.
        ASSERT_TRUE(lisp(L"(setq *next* nil)").ok);
        next(c.duct, c.keys);
        EXPECT_EQ(choose(c.duct), c.fitting) << qvfmt::narrow(c.keys);
    }
}

TEST_F(DuctNetwork, EveryOptionCodeNamesItsFitting) {
    struct Case {
        const wchar_t* keys[2];     // the rectangular and the round form
        const wchar_t* fittings[7]; // for the codes "0" to "6"
    };
    const Case cases[] = {
        {{L"AUTOFIT-RC2", L"AUTOFIT-RD2"},
         {L"SQUARE ELBOW", L"RADIUS ELBOW", L"NONE", L"NONE", L"NONE", L"NONE", L"NONE"}},
        {{L"AUTOFIT-RC3", L"AUTOFIT-RD3"},
         {L"ANYANGLE", L"asym_branch", L"conical_branch", L"strt_branch", L"WYE", L"BRANCH_ELBOW",
          L"NONE"}},
        {{L"AUTOFIT-RC4", L"AUTOFIT-RD4"},
         {L"asym_branch", L"conical_branch", L"strt_branch", L"NONE", L"NONE", L"NONE", L"NONE"}},
    };
    for (const Case& c : cases) {
        for (const wchar_t* key : c.keys) {
            // First the answer for a key with no row, then the row is added for the loop below to
            // edit.
            EXPECT_EQ(resolveAutofitOption(key), CString(L"NONE")) << qvfmt::narrow(key);
            option(key, L"0");
        }
    }
    tblGlobal* options = app->getTblGlobal();
    // The codes run past the end of each list of fittings: RC2 knows 0 and 1, RC3 0 to 5, RC4 0 to
    // 2, and the rest give NONE.
    for (int code = 0; code < 7; ++code) {
        const CString text(std::to_wstring(code).c_str());
        for (const Case& c : cases) {
            for (const wchar_t* key : c.keys) {
                ASSERT_TRUE(options->SeekKey(key));
                options->BeginEdit();
                options->SetsText(text);
                options->Update();
                EXPECT_EQ(resolveAutofitOption(key), CString(c.fittings[code]))
                    << qvfmt::narrow(key) << " " << code;
            }
        }
    }
}

TEST_F(DuctNetwork, AnOptionCodeIsComparedWhole) {
    // The space before the 1 makes it no known code, so the elbow of 90 degrees gets NONE, not
    // RADIUS ELBOW.
    option(L"AUTOFIT-RC2", L" 1");
    const long main = duct({0, 0, 0}, {100, 0, 0});
    next(main, std::to_wstring(ductAt(90.0)));
    EXPECT_EQ(choose(main), L"NONE|");
    EXPECT_EQ(resolveAutofitOption(L"ELBOW RADIUS"), CString(L"NONE"));
}

TEST_F(DuctNetwork, ARiserBorrowsItsAcrossAxisAndStopsOnALoop) {
    const long level = duct({0, 0, 0}, {10, 0, 0});
    const long riser = duct({10, 0, 0}, {10, 0, 100});
    ASSERT_TRUE(lisp(L"(setq *prev* '((" + std::to_wstring(riser) + L" . " +
                     std::to_wstring(level) + L")))")
                    .ok);
    AcGeVector3d frame[3];
    // The level duct runs along +x, so its across axis is (0, 1, 0), and the riser takes that
    // over. With the along axis (0, 0, 1) the third follows as along x across: (0, 0, 1) x (0, 1,
    // 0) = (-1, 0, 0).
    getDuctFrame(row(riser), frame, false, true);
    EXPECT_TRUE(frame[0].isEqualTo(AcGeVector3d(0, 0, 1)));
    EXPECT_TRUE(frame[1].isEqualTo(AcGeVector3d(0, 1, 0)));
    EXPECT_TRUE(frame[2].isEqualTo(AcGeVector3d(-1, 0, 0)));

    // Two risers each other's previous duct: the walk ends with the fallback axis.
    const long a = duct({5, 5, 0}, {5, 5, 10});
    const long b = duct({5, 5, 10}, {5, 5, 20});
    ASSERT_TRUE(lisp(L"(setq *prev* '((" + std::to_wstring(a) + L" . " + std::to_wstring(b) +
                     L") (" + std::to_wstring(b) + L" . " + std::to_wstring(a) + L")))")
                    .ok);
    // Here the third axis is the given one, (1, 0, 0), and the across axis follows from it: (1, 0,
    // 0) x (0, 0, 1) = (0, -1, 0).
    getDuctFrame(row(a), frame, false, true);
    EXPECT_TRUE(frame[0].isEqualTo(AcGeVector3d(0, 0, 1)));
    EXPECT_TRUE(frame[2].isEqualTo(AcGeVector3d(1, 0, 0)));
    EXPECT_TRUE(frame[1].isEqualTo(AcGeVector3d(0, -1, 0)));

    // Risers that lead downstream into each other find no level duct.
    next(a, std::to_wstring(b));
    next(b, std::to_wstring(a));
    // The answer -1 stands for no duct found, after a walk that has to stop by itself.
    EXPECT_EQ(findNonVerticalNeighbour(a, true), -1);
}

TEST_F(DuctNetwork, APreviousSectionWithLiningsAndALoopOfThem) {
    const long first = duct({0, 0, 0}, {10, 0, 0});
    const long second = duct({10, 0, 0}, {20, 0, 0});
    tblDuct* table = app->getTblDuct();
    ASSERT_TRUE(table->Seek(first));
    table->BeginEdit();
    table->SetWIDTH(20.0);
    table->SetDEPTH(10.0);
    table->SetLINING(1.0);
    table->SetdExteriorLining(0.5);
    // OFFSET c gives the duct a section of its own; p, set on the second duct, makes it take the
    // previous duct's.
    table->SetOFFSET(L"c");
    table->Update();
    ASSERT_TRUE(table->Seek(second));
    table->BeginEdit();
    table->SetOFFSET(L"p");
    table->SetWIDTH(-4.0);
    table->Update();
    ASSERT_TRUE(lisp(L"(setq *prev* '((" + std::to_wstring(second) + L" . " +
                     std::to_wstring(first) + L")))")
                    .ok);
    QvDuctDbInfo section;
    ASSERT_TRUE(loadDuctSectionOutside(second, &section, true));
    // Both linings count on both sides: 20 + 2 * (1.0 + 0.5) = 23, and 10 + 3 = 13 for the depth.
    EXPECT_EQ(section.WIDTH, 23.0);
    EXPECT_EQ(section.DEPTH, 13.0);
    EXPECT_EQ(section.ixDuct, second);

    // Both take the other's section: the chain ends without one.
    ASSERT_TRUE(table->Seek(first));
    table->BeginEdit();
    table->SetOFFSET(L"p");
    table->Update();
    // With the entry of the second duct still in the list, each is now the other's previous duct.
    ASSERT_TRUE(lisp(L"(setq *prev* (cons '(" + std::to_wstring(first) + L" . " +
                     std::to_wstring(second) + L") *prev*))")
                    .ok);
    EXPECT_FALSE(loadDuctSectionOutside(second, &section, true));
}

// A row that the database refuses hands out no key, not that of the row the record held.
TEST_F(DuctNetwork, AFailedAddGivesNoKey) {
    const long first = duct({0, 0, 0}, {10, 0, 0});
    // Loads a row into the record first, so that a stale key would show.
    ASSERT_TRUE(app->getTblDuct()->Seek(first));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((projectFolder + "/qv_hvac.qv").c_str(), &other), SQLITE_OK);
    // The trigger is stored in the database file, so it also stops inserts made over the module's
    // own connection.
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TRIGGER refuse BEFORE INSERT ON tblDuct "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    // Starts at -1 so that the 0 below proves the key was written on failure.
    long key = -1;
    EXPECT_FALSE(addDuctRow(1, key));
    EXPECT_EQ(key, 0);
}

// The backward walks that nothing in the module calls still end on a loop of ducts.
TEST_F(DuctNetwork, BackwardWalksEndOnALoop) {
    const long a = duct({0, 0, 0}, {10, 0, 0});
    const long b = duct({10, 0, 0}, {0, 0, 0});
    tblDuct* table = app->getTblDuct();
    for (auto [key, d1, d2] : {std::tuple{a, 1L, 2L}, std::tuple{b, 2L, 1L}}) {
        ASSERT_TRUE(table->Seek(key));
        table->BeginEdit();
        table->SetDISTANCE1(d1);
        table->SetDISTANCE2(d2);
        table->SetOFFSET(L"c");
        table->Update();
    }
    // The walk comes to an end at a, where it began.
    EXPECT_EQ(walkDuctsBack(row(a)).ixDuct, a);
    QvDuctDbInfo found[3];
    int count = 0;
    ASSERT_TRUE(findDuctsAtEnd(row(a), found, count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(found[0].ixDuct, b);

    const long up = duct({5, 5, 0}, {5, 5, 10});
    const long down = duct({5, 5, 10}, {5, 5, 0});
    ASSERT_TRUE(lisp(L"(setq *prev* '((" + std::to_wstring(up) + L" . " + std::to_wstring(down) +
                     L") (" + std::to_wstring(down) + L" . " + std::to_wstring(up) + L")))")
                    .ok);
    long previous = 0;
    EXPECT_FALSE(findNonVerticalPrevDuct(up, previous, true));
    // With false the direct previous duct is good enough, though it is a riser; with true two
    // risers leave nothing to find.
    EXPECT_TRUE(findNonVerticalPrevDuct(up, previous, false));
    EXPECT_EQ(previous, down);
}

TEST_F(DuctNetwork, PickingOneDuctByCrossing) {
    ASSERT_TRUE(lisp(L"(defun duct-getSettings () '((\"Z1\" . 108.0)))").ok);
    ASSERT_TRUE(lisp(L"(qvDuct '(0.0 0.0) '(100.0 0.0))").ok);
    ASSERT_TRUE(lisp(L"(qvDuct '(0.0 50.0) '(100.0 50.0))").ok);
    EdInputQueue& input = EdInputQueue::instance();
    input.clear();
    // Both ducts, then none, then the first.
    for (const wchar_t* line : {L"50,-10", L"50,60", L"200,200", L"210,210", L"50,-10", L"50,10"}) {
        // Each pair of lines gives two corners. x 50 from -10 to 60 meets the ducts at y 0 and 50,
        // (200, 200) to (210, 210) meets none, and x 50 from -10 to 10 meets the first only.
        input.pushLine(line);
    }
    output();
    QvDuct* duct = nullptr;
    ASSERT_TRUE(pickDuctByCrossing(duct, L""));
    ASSERT_NE(duct, nullptr);
    EXPECT_EQ(duct->getDuctId(), 1);
    duct->close();
    const std::wstring printed = output();
    EXPECT_NE(printed.find(L"Too many ducts selected"), std::wstring::npos);
    EXPECT_NE(printed.find(L"No duct selected."), std::wstring::npos);
    // Out of points: no duct.
    EXPECT_FALSE(pickDuctByCrossing(duct, L""));
    EXPECT_EQ(duct, nullptr);
}

TEST_F(DuctNetwork, ReturnAndExhaustArrowsReverseWhenTheProjectSaysYES) {
    // Just the exact text YES with return or exhaust air turns the arrows: yes in small letters
    // does not count, and neither does sa.
    for (auto [airflow, option_, reversed] :
         {std::tuple{L"ra", L"YES", true}, std::tuple{L"ea", L"YES", true},
          std::tuple{L"ra", L"yes", false}, std::tuple{L"sa", L"YES", false}}) {
        SCOPED_TRACE(qvfmt::narrow(airflow) + " " + qvfmt::narrow(option_));
        ASSERT_TRUE(lisp(L"(defun duct-getSettings () '((\"AIRFLOW\" . \"" + std::wstring(airflow) +
                         L"\")))")
                        .ok);
        tblGlobal* options = app->getTblGlobal();
        // option adds a row, so the one from the pass before goes first.
        if (options->SeekKey(L"REVERSEARROWS")) {
            options->Delete();
        }
        option(L"REVERSEARROWS", option_);
        const double p1[3] = {0, 0, 0};
        const double p2[3] = {0, 100, 0};
        QvDuct* made = new QvDuct;
        const long key = insertConnectedDuct(made, p1, p2);
        ASSERT_NE(key, 0);
        EXPECT_EQ(isReverseArrowsDuct(key), reversed);
        // The next pass draws between the same points and must not join this duct.
        ASSERT_TRUE(lisp(L"(entdel (car (ssgetx-duct " + std::to_wstring(key) + L")))").ok);
    }
}

TEST_F(DuctNetwork, ARiserFromTheSettingsAndABreakRefusedAcrossDrawings) {
    ASSERT_TRUE(lisp(L"(defun duct-getSettings () '((\"Z1\" . 100.0) (\"Z2\" . 200.0)))").ok);
    const double at[3] = {5, 5, 0};
    // Both points are the same, so the elevations from the settings, 100 and 200, give the duct
    // its length.
    const long riser = insertConnectedDuct(new QvDuct, at, at);
    ASSERT_NE(riser, 0);
    const QvDuctDbInfo record = row(riser);
    EXPECT_EQ(record.Z1, 100.0);
    EXPECT_EQ(record.Z2, 200.0);

    const double p1[3] = {0, 0, 0};
    const double p2[3] = {100, 0, 0};
    const long linked = insertConnectedDuct(new QvDuct, p1, p2);
    tblDuct* table = app->getTblDuct();
    ASSERT_TRUE(table->Seek(linked));
    table->BeginEdit();
    table->SetFITTING(L"DWGTODWG");
    table->Update();
    const std::wstring entity = L"(car (ssgetx-duct " + std::to_wstring(linked) + L"))";
    // With this fitting on its row the duct is refused: 0 comes back, and the start stays at x 0
    // instead of moving to 40.
    EXPECT_EQ(lisp(L"(qvbreak " + entity + L" '(40.0 0.0 0.0))").value, L"0");
    EXPECT_EQ(lisp(L"(cdr (assoc 10 (entget " + entity + L")))").value, L"(0.0 0.0 100.0)");
}

// Drawn towards a duct with nothing upstream, a duct copies that duct's row whole: its damper
// and size label too; drawn on from an upstream duct it leaves both behind.
TEST_F(DuctNetwork, ADownstreamDuctGivesItsDamperAnUpstreamOneDoesNot) {
    ASSERT_TRUE(lisp(L"(defun duct-getSettings () '((\"Z1\" . 110.0) (\"SIZEFOR\" . \"P\")))").ok);
    const double a[3] = {100, 0, 0};
    const double b[3] = {200, 0, 0};
    const long downstream = insertConnectedDuct(new QvDuct, a, b);
    tblDuct* table = app->getTblDuct();
    ASSERT_TRUE(table->Seek(downstream));
    // Values that the new ducts can only have got from this row, as the settings give P and no
    // damper.
    table->BeginEdit();
    table->SetDAMPERTYPE(2);
    table->SetDAMPERLOCATION(12.0);
    table->SetSIZEFOR(L"Q");
    table->Update();
    const double start[3] = {0, 0, 0};
    // Ends where the first duct starts, with nothing upstream of its own.
    const long before = insertConnectedDuct(new QvDuct, start, a);
    QvDuctDbInfo made = row(before);
    EXPECT_EQ(made.DAMPERTYPE, 2);
    EXPECT_EQ(made.SIZEFOR, CString(L"Q"));
    EXPECT_EQ(made.Z1, 110.0);
    EXPECT_EQ(made.Z2, 110.0);

    ASSERT_TRUE(table->Seek(downstream));
    table->BeginEdit();
    table->SetDOUBLE_LINE(L"n");
    table->Update();
    const double after[3] = {300, 0, 0};
    // Starts at the end of the first duct, which is now its upstream duct: damper 0 and label X.
    made = row(insertConnectedDuct(new QvDuct, b, after));
    EXPECT_EQ(made.DAMPERTYPE, 0);
    EXPECT_EQ(made.SIZEFOR, CString(L"X"));
    // A single-line display is not handed on.
    EXPECT_EQ(made.DOUBLE_LINE.Trim(), CString(L""));
}

TEST_F(DuctNetwork, ReadingTheNextDucts) {
    long n1 = 0, n2 = 0, n3 = 0;
    // Replaces the fixture's function. A shorter list leaves the remaining keys at 0.
    ASSERT_TRUE(lisp(L"(defun getNextDuctsTransparent (ix a b) '(12 13))").ok);
    ASSERT_TRUE(getNextDucts(1, n1, n2, n3, false));
    EXPECT_EQ((std::vector<long>{n1, n2, n3}), (std::vector<long>{12, 13, 0}));
    ASSERT_TRUE(lisp(L"(defun getNextDuctsTransparent (ix a b) '(12))").ok);
    ASSERT_TRUE(getNextDucts(1, n1, n2, n3, false));
    EXPECT_EQ((std::vector<long>{n1, n2, n3}), (std::vector<long>{12, 0, 0}));
    ASSERT_TRUE(lisp(L"(defun getNextDuctsTransparent (ix a b) nil)").ok);
    EXPECT_FALSE(getNextDucts(1, n1, n2, n3, false));
    EXPECT_EQ(absDouble(-0.0), 0.0);
    EXPECT_EQ(absDouble(-3.5), 3.5);
}

} // namespace
