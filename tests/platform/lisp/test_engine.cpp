/*
 * Pins down the LISP interpreter itself: reading, evaluating, printing, arithmetic, error messages
 * and file loading. Most tests are tables of programs, each row giving the printed value and the
 * command-line output it must leave. The rows of a table run in order in one namespace, so a row
 * can use functions and variables that an earlier one defined. The remaining tests cover very deep
 * data, loading from the current directory and the check for a finished form.
 */
#include "lisp_fixture.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using Case = LispCase;

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class LispEngine : public LispTest {};

} // namespace

TEST_F(LispEngine, PrintsValuesAsTheInterpreterDoes) {
    // Reals print with six significant digits and keep a decimal part, so 100. shows as 100.0. The
    // integer 2147483648 doesn't fit in 32 bits and is read as a real. A printing function returns
    // its argument, so the value column keeps the quotes that princ leaves out. The row with only
    // f relies on the defun in the row before it.
    const Case cases[] = {
        {L"3.14159265", L"3.14159"},
        {L"1.0", L"1.0"},
        {L"100.", L"100.0"},
        {L"0.5", L"0.5"},
        {L"1234567.0", L"1.23457e+06"},
        {L"-7", L"-7"},
        {L"\"a\\\"b\\\\c\\nd\"", L"\"a\\\"b\\\\c\\nd\""},
        {L"'(a . b)", L"(A . B)"},
        {L"'(1 (2 \"x\") nil t)", L"(1 (2 \"x\") nil T)"},
        {L"'(a b . c)", L"(A B . C)"},
        {L"'(a . nil)", L"(A)"},
        {L"(quote FooBar)", L"FOOBAR"},
        {L"nil", L"nil"},
        {L"(list nIl 'Abc)", L"(nil ABC)"},
        {L"2147483648", L"2.14748e+09"},
        {L"(princ \"raw \\\"text\\\"\")", L"\"raw \\\"text\\\"\"", L"raw \"text\""},
        {L"(prin1 \"q\")", L"\"q\"", L"\"q\""},
        {L"(print 'x)", L"X", L"\nX "},
        {L"(princ 2.5) (terpri) (prompt \"p\") (princ)", L"", L"2.5\np"},
        {L"(princ '(1.0 \"s\"))", L"(1.0 \"s\")", L"(1.0 s)"},
        {L"(vl-prin1-to-string '(\"a\" . 1.5))", L"\"(\\\"a\\\" . 1.5)\""},
        {L"(vl-princ-to-string \"a\")", L"\"a\""},
        {L"; comment\n;| block\n comment |; 7", L"7"},
        {L"(type (defun f () 1))", L"SYM"},
        {L"f", L"#<USUBR @F>"},
        {L"(list (type 1) (type 1.0) (type \"\") (type 'a) (type '(1)) (type car) (type f) "
         L"(type nil))",
         L"(INT REAL STR SYM LIST SUBR USUBR nil)"},
    };
    check(std::begin(cases), std::end(cases));
}

TEST_F(LispEngine, RunsPrograms) {
    // Names after the slash and parameters are local: loc sets x to 5, yet x is 10 again
    // afterwards. The same holds for the foreach variable. With lists of unequal length mapcar
    // stops at the shorter one, and both and and or return T or nil, not the deciding value. The
    // boundp row needs v from the row before.
    const Case cases[] = {
        {L"(defun square (x) (* x x)) (square 12)", L"144"},
        {L"(defun fact (n) (if (<= n 1) 1 (* n (fact (1- n))))) (fact 10)", L"3628800"},
        {L"(setq a 1 b 2) (list a b)", L"(1 2)"},
        {L"(setq x 10) (defun loc (/ x) (setq x 5) x) (list (loc) x)", L"(5 10)"},
        {L"(setq x 10) (defun par (x) (setq x (1+ x)) x) (list (par 1) x)", L"(2 10)"},
        {L"(cond ((= 1 2) 'no) ((= 1 1) 'yes) (t 'never))", L"YES"},
        {L"(cond ((member 2 '(1 2 3))))", L"(2 3)"},
        {L"(setq i 0 s 0) (while (< i 5) (setq s (+ s i) i (1+ i))) s", L"10"},
        {L"(setq n 0) (repeat 4 (setq n (+ n 2)))", L"8"},
        {L"(setq acc nil) (foreach e '(1 2 3) (setq acc (cons (* e e) acc))) acc", L"(9 4 1)"},
        {L"(setq e 'outer) (foreach e '(1) e) e", L"OUTER"},
        {L"(mapcar '(lambda (x y) (+ x y)) '(1 2 3) '(10 20))", L"(11 22)"},
        {L"(mapcar (function (lambda (x) (strcat x \"!\"))) '(\"a\" \"b\"))", L"(\"a!\" \"b!\")"},
        {L"(mapcar 'car '((1 2) (3 4)))", L"(1 3)"},
        {L"((lambda (a b) (list b a)) 1 2)", L"(2 1)"},
        {L"(apply '+ '(1 2 3))", L"6"},
        {L"(apply 'strcat (list \"x\" \"y\"))", L"\"xy\""},
        {L"(assoc \"b\" '((\"a\" . 1) (\"b\" . 2)))", L"(\"b\" . 2)"},
        {L"(cdr (assoc 8 '((0 . \"LINE\") (8 . \"0\"))))", L"\"0\""},
        {L"(list (and 1 2) (and 1 nil) (or nil 3) (or nil nil))", L"(T nil T nil)"},
        {L"(if nil 1)", L"nil"},
        {L"(progn (setq z 1) (setq z (+ z 1)))", L"2"},
        {L"(eval '(+ 1 2))", L"3"},
        {L"(eval (read \"(* 2 21)\"))", L"42"},
        {L"(set 'v 3) v", L"3"},
        {L"(boundp 'v) (list (boundp 'v) (boundp 'never-set))", L"(T nil)"},
        {L"(defun Mixed () 1) (MIXED)", L"1"},
    };
    check(std::begin(cases), std::end(cases));
}

TEST_F(LispEngine, AProgramReportsOnTheCommandLine) {
    // In the report, 12.5 + 30.26 gives 42.76, while 30.26 with one decimal shows as 30.3. In the
    // second program keys is ("b" "a"); with "c" appended and the list reversed it prints cab,
    // then come the second item a, the substituted list (b z) and 2.5.
    const Case cases[] = {
        {L"(defun area (room) (cdr (assoc \"area\" (cdr room))))"
         L"(defun report (rooms / total)"
         L"  (setq total 0.0)"
         L"  (foreach room rooms"
         L"    (setq total (+ total (area room)))"
         L"    (princ (strcat \"\\n\" (car room) \": \" (rtos (area room) 2 1))))"
         L"  (princ (strcat \"\\nTotal \" (itoa (length rooms)) \" rooms, \" (rtos total 2 2)))"
         L"  (princ))"
         L"(report '((\"Office\" (\"area\" . 12.5)) (\"Lab\" (\"area\" . 30.26))))",
         L"", L"\nOffice: 12.5\nLab: 30.3\nTotal 2 rooms, 42.76"},
        {L"(setq keys (mapcar 'car '((\"b\" . 2) (\"a\" . 1))))"
         L"(princ (apply 'strcat (reverse (append keys '(\"c\")))))"
         L"(princ (nth 1 (member \"b\" keys)))"
         L"(princ (subst \"z\" \"a\" keys))"
         L"(princ (atof (rtos 2.5 2 3)))",
         L"2.5", L"caba(b z)2.5"},
    };
    check(std::begin(cases), std::end(cases));
}

TEST_F(LispEngine, ListFunctions) {
    // Taking car or cdr of nil gives nil, and so does nth with an index past the end or below
    // zero. Eq compares lists by identity, equal by content. The third argument of equal is a
    // tolerance that also applies inside lists: 1.0 and 1.05 match within 0.1, 1.0 and 1.2 do not.
    const Case cases[] = {
        {L"(list (car '(1 2)) (cdr '(1 2)) (car nil) (cdr nil))", L"(1 (2) nil nil)"},
        {L"(list (cadr '(1 2 3)) (cddr '(1 2 3)) (caddr '(1 2 3)) (caar '((1) 2)))",
         L"(2 (3) 3 1)"},
        {L"(list (cdar '((1 2))) (cadar '((1 2))))", L"((2) 2)"},
        {L"(cons 1 2)", L"(1 . 2)"},
        {L"(cons 1 '(2))", L"(1 2)"},
        {L"(append '(1) nil '(2 3) '((4)))", L"(1 2 3 (4))"},
        {L"(reverse '(1 2 3))", L"(3 2 1)"},
        {L"(list (length '(1 2 3)) (length nil))", L"(3 0)"},
        {L"(list (nth 0 '(a b)) (nth 1 '(a b)) (nth 5 '(a b)) (nth -1 '(a b)))", L"(A B nil nil)"},
        {L"(member \"b\" '(\"a\" \"b\" \"c\"))", L"(\"b\" \"c\")"},
        {L"(member 9 '(1 2))", L"nil"},
        {L"(subst 'q 'b '(a b (c b)))", L"(A Q (C Q))"},
        {L"(subst '(1 . 2) '(0 . 0) '((0 . 0) 3))", L"((1 . 2) 3)"},
        {L"(last '(1 2 3))", L"3"},
        {L"(list (atom 1) (atom nil) (atom '(1)) (listp nil) (listp 1) (null nil) (not 1))",
         L"(T T nil T nil T nil)"},
        {L"(list (eq 'a 'a) (eq 1 1) (eq '(1) '(1)) (equal '(1 \"a\") '(1 \"a\")))",
         L"(T T nil T)"},
        {L"(list (equal 1.0 1.05 0.1) (equal 1.0 1.2 0.1) (equal '(1.0 2.0) '(1.01 2.0) 0.02))",
         L"(T nil T)"},
    };
    check(std::begin(cases), std::end(cases));
}

TEST_F(LispEngine, NumberFunctions) {
    // Integers are 32 bits wide and wrap: 65536 * 65536 is 2 to the 32nd, which leaves 0. Dividing
    // the smallest integer by -1 has to be handled apart, because the true result doesn't fit and
    // the plain C++ division is undefined. Integer division truncates towards zero, so (/ -7 2) is
    // -3 and the remainder of -7 by 3 is -1. One real operand makes the result real, and fix keeps
    // a real that no integer can hold.
    const Case cases[] = {
        {L"(list (+) (+ 1 2) (+ 1 2.5) (- 5) (- 10 3 2) (* 2 3) (* 2 0.5))",
         L"(0 3 3.5 -5 5 6 1.0)"},
        {L"(list (/ 7 2) (/ 7.0 2) (/ -7 2) (rem 7 3) (rem -7 3) (rem 7.5 2))",
         L"(3 3.5 -3 1 -1 1.5)"},
        {L"(+ 2147483647 1)", L"-2147483648"},
        {L"(* 65536 65536)", L"0"},
        {L"(/ -2147483648 -1)", L"-2147483648"},
        {L"(list (1+ 1) (1- 1.5) (abs -3) (abs -2.5) (fix 3.7) (fix -3.7) (float 2))",
         L"(2 0.5 3 2.5 3 -3 2.0)"},
        {L"(list (min 3 1 2) (max 1 2.0) (sqrt 16) (expt 2 10) (expt 2.0 0.5) (expt 3 -1))",
         L"(1 2.0 4.0 1024 1.41421 0)"},
        {L"(list (sin 0) (cos 0) (atan 1 1) pi)", L"(0.0 1.0 0.785398 3.14159)"},
        {L"(list (= 1 1.0) (= 1 2) (/= 1 2) (< 1 2 3) (< 1 3 2) (> 3 2) (<= 2 2) (>= 1 2))",
         L"(T nil T T nil T T nil)"},
        {L"(list (= \"a\" \"a\") (< \"a\" \"b\") (numberp 1) (numberp \"1\"))", L"(T T T nil)"},
        {L"(fix 1e20)", L"1.0e+20"},
    };
    check(std::begin(cases), std::end(cases));
}

TEST_F(LispEngine, TextFunctions) {
    // Positions in substr count from 1, and a start past the end gives an empty text. Atoi reads
    // the leading integer, so "-7.9" gives -7 and "x" gives 0. A result that rounds to zero loses
    // its minus sign: -0.001 with two decimals is 0.00.
    const Case cases[] = {
        {L"(strcat \"duct\" \"-\" (itoa 42))", L"\"duct-42\""},
        {L"(list (strlen \"abc\") (strlen) (strlen \"a\" \"bc\"))", L"(3 0 3)"},
        {L"(list (substr \"hello\" 2 3) (substr \"hello\" 4) (substr \"hi\" 5))",
         L"(\"ell\" \"lo\" \"\")"},
        {L"(list (strcase \"Ab\") (strcase \"Ab\" t))", L"(\"AB\" \"ab\")"},
        {L"(list (atoi \"12\") (atoi \"x\") (atoi \"-7.9\") (atof \"2.5\") (atof \"abc\"))",
         L"(12 0 -7 2.5 0.0)"},
        {L"(list (rtos 3.14159 2 2) (rtos 2 2 0) (rtos 1.5) (rtos -0.001 2 2))",
         L"(\"3.14\" \"2\" \"1.5000\" \"0.00\")"},
        {L"(rtos 1234.5 1 3)", L"\"1.235E+03\""}, // a half rounds away from zero
        {L"(list (ascii \"A\") (chr 66))", L"(65 \"B\")"},
        {L"(read \"(a . 1)\")", L"(A . 1)"},
    };
    check(std::begin(cases), std::end(cases));
}

TEST_F(LispEngine, AnErrorPrintsOneLineAndEndsTheEvaluation) {
    // The row that calls two with three arguments uses the definition from the row above it. Where
    // princ has left x on the line, the error starts on a new one; otherwise it comes without a
    // leading line break. Reader errors, such as a missing parenthesis, are reported in the same
    // form as errors from evaluation.
    const Case cases[] = {
        {L"(+ 1 \"a\")", L"ERROR", L"; error: bad argument type: numberp: \"a\"\n"},
        {L"(foo)", L"ERROR", L"; error: no function definition: FOO\n"},
        {L"(defun two (a b) a) (two 1)", L"ERROR", L"; error: too few arguments\n"},
        {L"(two 1 2 3)", L"ERROR", L"; error: too many arguments\n"},
        {L"(princ \"x\") (/ 1 0) (princ \"never\")", L"ERROR", L"x\n; error: divide by zero\n"},
        {L"(car \"s\")", L"ERROR", L"; error: bad argument type: listp: \"s\"\n"},
        {L"(strcat \"a\" 1)", L"ERROR", L"; error: bad argument type: stringp: 1\n"},
        {L"(itoa 1.5)", L"ERROR", L"; error: bad argument type: fixnump: 1.5\n"},
        {L"(sqrt -1)", L"ERROR", L"; error: function undefined for argument: -1\n"},
        {L"(setq 1 2)", L"ERROR", L"; error: bad argument type: symbolp: 1\n"},
        {L"(length '(1 . 2))", L"ERROR", L"; error: bad argument type: listp: (1 . 2)\n"},
        {L"(1 2)", L"ERROR", L"; error: bad function: 1\n"},
        {L"(exit) (princ \"never\")", L"ERROR", L"; error: quit / exit abort\n"},
        {L"(+ 1 2", L"ERROR", L"; error: malformed list on input\n"},
        {L")", L"ERROR", L"; error: extra right paren on input\n"},
        {L"(defun loop (n) (loop (1+ n))) (loop 0)", L"ERROR", L"; error: stack overflow\n"},
    };
    check(std::begin(cases), std::end(cases));
    // Bindings made by the functions that failed are undone.
    EXPECT_EQ(run(L"(setq n 'kept) (loop 0)"), L"ERROR");
    output();
    // Each nested call of loop bound n to a new number, so the old value shows only if all those
    // bindings were unwound after the overflow.
    EXPECT_EQ(run(L"n"), L"KEPT");
}

TEST_F(LispEngine, DeepDataIsRefusedOrFreedWithoutRunningOutOfStack) {
    // A long list is no deep one: 100000 items in a row must be counted without recursion.
    EXPECT_EQ(run(L"(setq x nil) (repeat 100000 (setq x (cons 1 x))) (length x)"), L"100000");
    // Here the lists are nested 100000 deep, and the last setq drops them. Freeing them one inside
    // the other by plain recursion could exhaust the native stack.
    EXPECT_EQ(run(L"(setq x nil) (repeat 100000 (setq x (list x))) (setq x nil)"), L"nil");
    // Comparing 5000 levels is refused with a LISP error, even though both arguments are the same
    // list.
    EXPECT_EQ(run(L"(setq x nil) (repeat 5000 (setq x (list x))) (equal x x)"), L"ERROR");
    EXPECT_EQ(output(), L"; error: stack overflow\n");
    // Builds 100000 nested calls of 1+ around the number 1. Making them as data is fine;
    // evaluating them must stop at the depth limit.
    EXPECT_EQ(run(L"(setq x 1) (repeat 100000 (setq x (list '1+ x))) (eval x)"), L"ERROR");
    EXPECT_EQ(output(), L"; error: stack overflow\n");
    // The reader must also survive deep nesting. Only the failure is checked here, not its
    // wording.
    EXPECT_EQ(run(std::wstring(5000, L'(')), L"ERROR");
    output();
}

TEST_F(LispEngine, LoadEvaluatesAFileRelativeToTheCurrentDirectory) {
    namespace fs = std::filesystem;
    // The process number keeps test runs going on at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("qv-lisp-load-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before anything loads it.
    std::ofstream(folder / "helpers.lsp")
        << "; helpers\n(defun greet (who) (strcat \"hello \" who))\n"
           "(princ \"loaded\")\n'done\n";
    std::ofstream(folder / "broken.lsp") << "(princ \"start\")\n(car 1)\n(princ \"never\")\n";
    // The current directory belongs to the whole process, so it is kept here and put back at the
    // end.
    fs::path before = fs::current_path();
    fs::current_path(folder);
    // The .lsp ending may be left out. The value of load is that of the file's last form, here
    // done. A missing file is an error unless a second argument gives a value to return instead.
    // An error inside a loaded file also ends the program that loaded it, so neither never nor
    // after is printed.
    const Case cases[] = {
        {L"(load \"helpers.lsp\")", L"DONE", L"loaded"},
        {L"(load \"helpers\") (greet \"duct\")", L"\"hello duct\"", L"loaded"},
        {L"(load \"missing.lsp\")", L"ERROR", L"\n; error: LOAD failed: \"missing.lsp\"\n"},
        {L"(load \"missing\" 'fallback)", L"FALLBACK"},
        {L"(load \"broken\") (princ \"after\")", L"ERROR",
         L"start\n; error: bad argument type: listp: 1\n"},
    };
    check(std::begin(cases), std::end(cases));
    // The C++ entry point finds the file by the same short name as load does.
    LispOutcome outcome = lispLoadFile(L"helpers");
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.value, L"DONE");
    // Leave the folder before deleting it, so the process isn't left with a current directory that
    // no longer exists.
    fs::current_path(before);
    fs::remove_all(folder);
}

TEST_F(LispEngine, APromptKnowsWhenAFormIsComplete) {
    EXPECT_TRUE(lispIsComplete(L"(+ 1 2)"));
    EXPECT_TRUE(lispIsComplete(L""));
    // The parenthesis inside the string doesn't count, so the defun is still open here.
    EXPECT_FALSE(lispIsComplete(L"(defun f ()\n  (princ \"x)\")"));
    EXPECT_FALSE(lispIsComplete(L"\"open"));
    EXPECT_TRUE(lispIsComplete(L"(a))")); // the error shows when it is evaluated
}
