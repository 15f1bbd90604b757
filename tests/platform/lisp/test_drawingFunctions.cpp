/*
 * Runs LISP programs against an in-memory drawing and checks the functions for entities, extended
 * data, selection sets, tables, user input and variables. The fixture makes its database the
 * working one, which is how the LISP functions reach it. Input is queued as lines beforehand, and
 * each prompt takes the next line. The queue and the session variables are shared by the whole
 * process, so the fixture cleans them between tests. Within a test, variables and entities last
 * from one run to the next, so the order of the checks matters.
 */
#include "db/dbline.h"
#include "db/dbmain.h"
#include "ed/edinput.h"
#include "ed/hostvars.h"
#include "lisp_fixture.h"
#include "support/testEntities.h"

#include <regex>

namespace {

class DrawingFunctions : public LispTest {
protected:
    void SetUp() override {
        LispTest::SetUp();
        testents::registerAll();
        acdbHostApplicationServices()->setWorkingDatabase(&db);
        // The layer has colour 1, which a table lookup later reads back as group 62.
        testents::addLayer(&db, L"DUCT", 1);
        EdInputQueue::instance().clear();
    }
    void TearDown() override {
        // The database is a member and goes away with the fixture, so the host services must let
        // go of it first.
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
        EdInputQueue::instance().clear();
        // The input test switches this on; without the reset it would leak into later tests.
        HostSessionVariables::instance().orthoMode = 0;
        LispTest::TearDown();
    }
    AcDbDatabase db;
};

TEST_F(DrawingFunctions, MakeListChangeAndEraseEntities) {
    EXPECT_EQ(run(L"(entmake '((0 . \"LINE\") (8 . \"DUCT\") (10 0.0 0.0 0.0) (11 10.0 0.0 0.0)))"),
              L"((0 . \"LINE\") (8 . \"DUCT\") (10 0.0 0.0 0.0) (11 10.0 0.0 0.0))");
    // The variable e stays set for the rest of the test and keeps naming this entity, even while
    // it is erased.
    EXPECT_EQ(run(L"(setq e (entlast)) (cdr (assoc 8 (entget e)))"), L"\"DUCT\"");
    EXPECT_EQ(run(L"(cdr (assoc 0 (entget e)))"), L"\"LINE\"");
    // Entity names print as the host prints them.
    EXPECT_TRUE(std::regex_match(run(L"e"), std::wregex(L"<Entity name: 7ff[0-9a-f]+>")));
    EXPECT_EQ(run(L"(entmod (subst '(11 20.0 5.0 0.0) (assoc 11 (entget e)) (entget e)))"
                  L"(cdr (assoc 11 (entget e)))"),
              L"(20.0 5.0 0.0)");
    // Group 5 holds the handle, and looking it up must lead back to the same entity.
    EXPECT_EQ(run(L"(eq (handent (cdr (assoc 5 (entget e)))) e)"), L"T");
    EXPECT_EQ(run(L"(equal (entnext) e)"), L"T");
    EXPECT_EQ(run(L"(entnext e)"), L"nil");
    // Erasing is a toggle: entget and entlast pass over the erased line, and a second entdel
    // brings it back.
    EXPECT_EQ(run(L"(entdel e) (entget e)"), L"nil");
    EXPECT_EQ(run(L"(entlast)"), L"nil");
    EXPECT_EQ(run(L"(entdel e) (cdr (assoc 0 (entget e)))"), L"\"LINE\""); // restored
    // What cannot be made answers nil; a wrong argument is an error.
    EXPECT_EQ(run(L"(entmake '((0 . \"NOSUCHTHING\")))"), L"nil");
    // Empties the transcript, so that the text read below comes from the next program alone.
    output();
    EXPECT_EQ(run(L"(entget \"e\")"), L"ERROR");
    std::wstring said = output();
    EXPECT_NE(said.find(L"bad argument type: lentityp: \"e\""), std::wstring::npos) << said;
}

TEST_F(DrawingFunctions, ExtendedDataTravelsWithApplicationNames) {
    EXPECT_EQ(run(L"(regapp \"QV_HVAC\")"), L"\"QV_HVAC\"");
    // The name is already registered, so the second call answers nil.
    EXPECT_EQ(run(L"(regapp \"QV_HVAC\")"), L"nil");
    run(L"(entmake '((0 . \"TESTRING\") (10 1.0 1.0 0.0) (40 . 2.0)"
        L" (-3 (\"QV_HVAC\" (1000 . \"supply\") (1070 . 3)))))");
    // Extended data is listed only when its application is named; the same entget without the name
    // leaves group -3 out.
    EXPECT_EQ(run(L"(assoc -3 (entget (entlast) '(\"QV_HVAC\")))"),
              L"(-3 (\"QV_HVAC\" (1000 . \"supply\") (1070 . 3)))");
    EXPECT_EQ(run(L"(assoc -3 (entget (entlast)))"), L"nil");
    // A second ring without extended data makes the two filters below differ: one ring carries the
    // data, two have the type.
    run(L"(entmake '((0 . \"TESTRING\") (10 30.0 1.0 0.0) (40 . 2.0)))");
    EXPECT_EQ(run(L"(sslength (ssget \"X\" '((-3 (\"QV_HVAC\")))))"), L"1");
    EXPECT_EQ(run(L"(sslength (ssget \"X\" '((0 . \"TESTRING\"))))"), L"2");
    // entmod replaces the application's data.
    EXPECT_EQ(run(L"(setq l (entget (entlast) '(\"QV_HVAC\")))"
                  L"(entmod (append l '((-3 (\"QV_HVAC\" (1000 . \"return\"))))))"
                  L"(cadr (assoc -3 (entget (entlast) '(\"QV_HVAC\"))))"),
              L"(\"QV_HVAC\" (1000 . \"return\"))");
}

TEST_F(DrawingFunctions, SelectionSetsAndTables) {
    // One line lies at y = 0, one at y = 5 on layer DUCT, and a circle sits far off at (50, 50),
    // so each selection below picks a different group.
    run(L"(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 10.0 0.0 0.0)))"
        L"(entmake '((0 . \"LINE\") (8 . \"DUCT\") (10 0.0 5.0 0.0) (11 10.0 5.0 0.0)))"
        L"(entmake '((0 . \"CIRCLE\") (10 50.0 50.0 0.0) (40 . 1.0)))");
    EXPECT_TRUE(std::regex_match(run(L"(setq s (ssget \"C\" '(-1 -1) '(11 6)))"),
                                 std::wregex(L"<Selection set: [0-9a-f]+>")));
    EXPECT_EQ(run(L"(sslength s)"), L"2");
    // This window ends at y = 4, so only the line at y = 0 lies wholly inside.
    EXPECT_EQ(run(L"(sslength (ssget \"W\" '(-1 -1) '(11 4)))"), L"1");
    EXPECT_EQ(run(L"(sslength (ssget \"C\" '(-1 -1) '(11 6) '((8 . \"DUCT\"))))"), L"1");
    // A selection that finds nothing is nil, not an empty set.
    EXPECT_EQ(run(L"(ssget \"W\" '(100 100) '(200 200))"), L"nil");
    EXPECT_EQ(run(L"(sslength (ssget \"X\" '((-4 . \"<OR\") (0 . \"CIRCLE\") (8 . \"DUCT\")"
                  L" (-4 . \"OR>\"))))"),
              L"2");
    EXPECT_EQ(run(L"(cdr (assoc 0 (entget (ssname (ssget \"L\") 0))))"), L"\"CIRCLE\"");
    EXPECT_EQ(run(L"(ssname s 5)"), L"nil");
    // Both ssadd and ssdel change the set itself: n is not assigned again, yet its length goes
    // from 0 to 1 and back.
    EXPECT_EQ(run(L"(setq n (ssadd)) (ssadd (entlast) n) (sslength n)"), L"1");
    EXPECT_EQ(run(L"(ssmemb (entlast) n) (ssdel (entlast) n) (sslength n)"), L"0");
    EXPECT_EQ(run(L"(ssdel (entlast) n)"), L"nil");
    EXPECT_EQ(run(L"(cdr (assoc 62 (tblsearch \"LAYER\" \"DUCT\")))"), L"1");
    // The T starts the walk from the beginning; the calls after it continue until the table runs
    // out and the answer is nil.
    EXPECT_EQ(run(L"(cdr (assoc 2 (tblnext \"LAYER\" T)))"), L"\"0\"");
    EXPECT_EQ(run(L"(cdr (assoc 2 (tblnext \"LAYER\")))"), L"\"DUCT\"");
    EXPECT_EQ(run(L"(tblnext \"LAYER\")"), L"nil");
    EXPECT_EQ(run(L"(type (tblobjname \"BLOCK\" \"*Model_Space\"))"), L"ENAME");
    EXPECT_EQ(run(L"(tblsearch \"LAYER\" \"NOPE\")"), L"nil");
}

TEST_F(DrawingFunctions, InputCommandsAndVariables) {
    auto& queue = EdInputQueue::instance();
    // One line for each prompt below, in order. A prompt added or removed further down shifts all
    // the answers after it.
    for (const wchar_t* line :
         {L"1,2", L"Close", L"4,6", L"", L"hello there", L"Yes", L"42", L"5,0.1", L"ESC"}) {
        queue.pushLine(line);
    }
    EXPECT_EQ(run(L"(getpoint \"\\nStart: \")"), L"(1.0 2.0 0.0)");
    // The keyword list is set just before the prompt, which then returns the word itself instead
    // of a point.
    EXPECT_EQ(run(L"(initget \"Close Undo\") (getpoint '(1 2) \"\\nNext [Close/Undo]: \")"),
              L"\"Close\"");
    EXPECT_EQ(run(L"(getcorner '(1 2) \"\\nCorner: \")"), L"(4.0 6.0 0.0)");
    EXPECT_EQ(run(L"(getpoint)"), L"nil"); // Enter
    // The T lets the answer contain spaces.
    EXPECT_EQ(run(L"(getstring T \"\\nName: \")"), L"\"hello there\"");
    EXPECT_EQ(run(L"(initget 1 \"Yes No\") (getkword \"\\n[Yes/No]: \")"), L"\"Yes\"");
    EXPECT_EQ(run(L"(getint)"), L"42");
    run(L"(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 10.0 0.0 0.0)))");
    db.setViewSize(100);
    // The queued pick 5,0.1 lies 0.1 above the line, so it has to be found within a tolerance.
    EXPECT_EQ(run(L"(equal (car (entsel)) (entlast))"), L"T");
    // Esc ends the program with an error, as on the host.
    EXPECT_EQ(run(L"(getpoint)"), L"ERROR");
    EXPECT_NE(output().find(L"Function cancelled"), std::wstring::npos);

    EXPECT_EQ(run(L"(setvar \"ORTHOMODE\" 1) (getvar \"orthomode\")"), L"1");
    // A value the variable doesn't accept is an error, while an unknown name in getvar just gives
    // nil.
    EXPECT_EQ(run(L"(setvar \"ORTHOMODE\" 7)"), L"ERROR");
    EXPECT_EQ(run(L"(getvar \"nosuchvariable\")"), L"nil");
    // The line from (0, 0) to (10, 0) is the only entity, so the centre of the extents is (5, 0).
    EXPECT_EQ(run(L"(command \"_.ZOOM\" \"_E\") (getvar \"VIEWCTR\")"), L"(5.0 0.0 0.0)");
    EXPECT_EQ(run(L"(command \"ZOOM\" \"C\" '(1 1) 4.0) (getvar \"VIEWSIZE\")"), L"4.0");
    // An unknown command is reported on the command line but doesn't stop the program.
    EXPECT_EQ(run(L"(command \"FROBNICATE\")"), L"nil");
    EXPECT_NE(output().find(L"Unknown command \"FROBNICATE\""), std::wstring::npos);
    // A command defined in LISP runs through command as well.
    EXPECT_EQ(run(L"(defun c:hello () (princ \"hi\")) (command \"hello\")"), L"nil");
    EXPECT_NE(output().find(L"hi"), std::wstring::npos);
    EXPECT_EQ(run(L"(redraw) (redraw (entlast) 3)"), L"nil");
}

} // namespace
