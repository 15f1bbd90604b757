// The non-drawing library: geometry, units, wildcards, the vl- functions, bit operations,
// system variables.
#include "lisp_fixture.h"

#include "ed/alerts.h"

namespace {

// Adds nothing to LispTest except a suite name of its own for the tests below.
class LispLibrary : public LispTest {};

} // namespace

// Angles lie between zero and a full turn, so straight down is 4.71239 and not a negative value.
// angle ignores heights, while polar keeps the height of its starting point. Integer coordinates
// come back as reals.
TEST_F(LispLibrary, PointGeometry) {
    // inters treats its four points as two segments unless a fifth argument of nil makes the lines
    // endless. One flat point among the four is enough to drop the height from the result.
    // Parallel lines give nil even when endless, and so do separate segments on one line. Errors
    // quote the whole offending point, not just the bad coordinate.
    check({
        {L"(list (distance '(0 0) '(3 4)) (distance '(1 1 1) '(2 3 3)))", L"(5.0 3.0)"},
        // A flat point makes the distance a plane one.
        {L"(distance '(0 0) '(3 4 12))", L"5.0"},
        {L"(list (angle '(0 0) '(1 1)) (angle '(0 0) '(0 -1)) (angle '(1 1 5) '(0 1 0)))",
         L"(0.785398 4.71239 3.14159)"},
        {L"(list (polar '(1 1) (/ pi 2) 2) (polar '(1 1 5) pi 2))", L"((1.0 3.0) (-1.0 1.0 5.0))"},
        {L"(inters '(0 0) '(2 2) '(0 2) '(2 0))", L"(1.0 1.0)"},
        {L"(inters '(0 0 0) '(2 2 0) '(0 2 0) '(2 0 0))", L"(1.0 1.0 0.0)"},
        {L"(inters '(0 0 1) '(2 2 1) '(0 2) '(2 0))", L"(1.0 1.0)"},
        // Outside a segment, only endless lines meet.
        {L"(list (inters '(0 0) '(0.5 0.5) '(0 2) '(2 0)) (inters '(0 0) '(0.5 0.5) '(0 2) "
         L"'(2 0) nil))",
         L"(nil (1.0 1.0))"},
        {L"(list (inters '(0 0) '(1 0) '(0 1) '(1 1) nil) (inters '(0 0) '(1 0) '(2 0) '(3 0)))",
         L"(nil nil)"},
        // Skew lines in space do not meet; lines in one plane do.
        {L"(list (inters '(0 0 0) '(1 0 0) '(0 1 1) '(0 2 1) nil) (inters '(0 0 0) '(2 0 2) '(2 0 "
         L"0) '(0 0 2)))",
         L"(nil (1.0 0.0 1.0))"},
        {L"(trans '(1 2) 0 0)", L"(1.0 2.0 0.0)"},
        {L"(distance '(0 0) 5)", L"ERROR", L"; error: bad argument type: 2D/3D point: 5\n"},
        {L"(angle '(0 \"a\") '(1 1))", L"ERROR",
         L"; error: bad argument type: 2D/3D point: (0 \"a\")\n"},
        {L"(polar '(0 0 0 0) 0 1)", L"ERROR",
         L"; error: bad argument type: 2D/3D point: (0 0 0 0)\n"},
        {L"(trans '(1 2) 7 0)", L"ERROR", L"; error: bad argument value: coordinate system: 7\n"},
        {L"(trans '(1 2) 0 \"x\")", L"ERROR",
         L"; error: bad argument value: coordinate system: \"x\"\n"},
        {L"(inters '(0 0) '(1 1) '(0 1))", L"ERROR", L"; error: too few arguments\n"},
    });
}

// The first case shows one value, 17.5, in modes 1 to 5: scientific, decimal, feet with decimal
// inches, feet with fractional inches, and plain fractions. In the two fractional modes the
// precision is a power of two, so 2 means quarters and 4 means sixteenths. Fractions are reduced,
// which is why 0.75 at precision 8 is still 3/4.
TEST_F(LispLibrary, RtosInEveryUnitMode) {
    // Rounding comes before the value is split into feet and inches: 35.9 at precision 0 becomes
    // 36 and prints as 3', not as 2'-12". 12.3 to the nearest half inch is 12.5, whereas 12.2
    // falls back to 12 and loses its inches. Zero inches are still written when a fraction follows
    // the feet, as in 1'-0 1/4". A negative value that rounds to zero prints without its sign.
    check({
        {L"(list (rtos 17.5 1 4) (rtos 17.5 2 2) (rtos 17.5 3 2) (rtos 17.5 4 2) (rtos 17.5 5 2))",
         L"(\"1.7500E+01\" \"17.50\" \"1'-5.50\\\"\" \"1'-5 1/2\\\"\" \"17 1/2\")"},
        // Halves round away from zero, by the exact value: 2.675 is a little below its half.
        {L"(list (rtos 2.5 2 0) (rtos -2.5 2 0) (rtos 0.125 2 2) (rtos 2.675 2 2) (rtos 1.005 2 "
         L"2))",
         L"(\"3\" \"-3\" \"0.13\" \"2.67\" \"1.00\")"},
        {L"(list (rtos 9.995 2 2) (rtos 0.00049 2 3) (rtos -0.0004 2 3) (rtos 99999.5 1 3) "
         L"(rtos 0 1 2) (rtos -0.00123 1 1))",
         L"(\"9.99\" \"0.000\" \"0.000\" \"1.000E+05\" \"0.00E+00\" \"-1.2E-03\")"},
        // Feet and inches: zero feet and precisely zero inches are left out; rounding carries.
        {L"(list (rtos 5.5 3 2) (rtos 24 3 2) (rtos 23.999 3 2) (rtos -30 3 1) (rtos 0 3 2))",
         L"(\"5.50\\\"\" \"2'\" \"2'\" \"-2'-6.0\\\"\" \"0\\\"\")"},
        {L"(list (rtos 0.5 4 4) (rtos 12.25 4 4) (rtos 12.3 4 1) (rtos 12.2 4 1) (rtos 35.9 4 0) "
         L"(rtos -17.5 4 2))",
         L"(\"1/2\\\"\" \"1'-0 1/4\\\"\" \"1'-0 1/2\\\"\" \"1'\" \"3'\" \"-1'-5 1/2\\\"\")"},
        {L"(list (rtos 3.0625 5 4) (rtos 3.0625 5 2) (rtos 0.75 5 8) (rtos 2 5) (rtos -0.5 5 1))",
         L"(\"3 1/16\" \"3\" \"3/4\" \"2\" \"-1/2\")"},
        {L"(rtos 1.5 6 2)", L"ERROR", L"; error: bad argument value: mode: 6\n"},
        {L"(rtos 1.5 2 -1)", L"ERROR", L"; error: bad argument value: precision: -1\n"},
        {L"(rtos \"1\")", L"ERROR", L"; error: bad argument type: numberp: \"1\"\n"},
    });
}

// Modes 0 to 4 write decimal degrees, degrees with minutes and seconds, grads, radians and
// bearings. Negative angles are first brought into one turn, so -45 degrees reads 315. A bearing
// counts from north or south towards east or west: 2 radians is about 114.59 degrees, hence
// 24d35'30" west of north. Exact compass directions shrink to one letter.
TEST_F(LispLibrary, AngtosInEveryAngleMode) {
    // In mode 1 the precision selects the smallest part shown: 0 gives degrees, 3 minutes, 4
    // seconds, and 6 two decimals of a second. Rounding has to carry upwards through the parts:
    // 0.785398 is about 0.03 seconds short of 45 degrees and must read 45d0'0", not 44d59'60".
    check({
        {L"(list (angtos 0.785398 0 4) (angtos -0.785398 0 4) (angtos 0.785398) (angtos pi 2 2) "
         L"(angtos 0.785398 3 4))",
         L"(\"45.0000\" \"315.0000\" \"45\" \"200.00g\" \"0.7854r\")"},
        {L"(list (angtos 0.785398 1 4) (angtos 0.5 1 3) (angtos 0.5 1 4) (angtos 0.5 1 6) "
         L"(angtos 0.5 1 0))",
         L"(\"45d0'0\\\"\" \"28d39'\" \"28d38'52\\\"\" \"28d38'52.40\\\"\" \"29d\")"},
        {L"(list (angtos -0.785398 4 2) (angtos 0.785398 4 2) (angtos 2 4 4) (angtos (* pi 1.5) 4) "
         L"(angtos 0 4))",
         L"(\"S 45d E\" \"N 45d E\" \"N 24d35'30\\\" W\" \"S\" \"E\")"},
        // Just short of the full circle reads as zero.
        {L"(list (angtos 6.28318 0 2) (angtos 6.2831853 1 4))", L"(\"0.00\" \"0d0'0\\\"\")"},
        {L"(angtos 1 5)", L"ERROR", L"; error: bad argument value: mode: 5\n"},
    });
}

// Text that does not fit its mode as a whole gives nil, while an unknown mode is an error. A
// leading minus covers feet and inches together, so -2'6" is -30. Angles are brought into one
// turn, and a bearing beyond 90 degrees, such as N 95d E, is refused.
TEST_F(LispLibrary, DistofAndAngtofReadWhatTheFormattersWrite) {
    // The two round trips differ in what the text can hold. Precision 8 in mode 4 stores 1/256
    // inch steps, so the .5678 becomes 145/256, about .5664, and the value is no longer equal. Six
    // decimals of an inch keep all four digits, and the result agrees within 1e-9.
    check({
        {L"(list (distof \"1.7500E+01\" 1) (distof \"17.50\" 2) (distof \"1'-5.50\\\"\" 3) "
         L"(distof \"1'-5 1/2\\\"\" 4) (distof \"17 1/2\" 5) (distof \" 17.5 \"))",
         L"(17.5 17.5 17.5 17.5 17.5 17.5)"},
        {L"(list (distof \"2'\" 4) (distof \"-2'6\\\"\" 3) (distof \"1/2\\\"\" 4) (distof "
         L"\"3-1/4\" "
         L"5) (distof \"6\" 4))",
         L"(24.0 -30.0 0.5 3.25 6.0)"},
        {L"(list (distof \"abc\") (distof \"\") (distof \"1'-x\" 4) (distof \"1/0\" 5) (distof "
         L"\"1.5.2\"))",
         L"(nil nil nil nil nil)"},
        {L"(list (angtof \"45\") (angtof \"45d30'0\\\"\" 1) (angtof \"50g\" 2) (angtof \"0.5r\" 3) "
         L"(angtof \"-90\"))",
         L"(0.785398 0.794125 0.785398 0.5 4.71239)"},
        {L"(list (angtof \"N 45d E\" 4) (angtof \"S 45d E\" 4) (angtof \"N 24d35'30\\\" W\" 4) "
         L"(angtof \"W\" 4))",
         L"(0.785398 5.49779 2.0 3.14159)"},
        {L"(list (angtof \"x\") (angtof \"N 95d E\" 4) (angtof \"45d\" 0))", L"(nil nil nil)"},
        {L"(= (distof (rtos 1234.5678 4 8) 4) 1234.5678)", L"nil"},
        {L"(equal (distof (rtos 1234.5678 3 6) 3) 1234.5678 1e-9)", L"T"},
        {L"(distof \"1\" 9)", L"ERROR", L"; error: bad argument value: mode: 9\n"},
    });
}

// Matching is case-sensitive and must cover the whole text. @ stands for a letter, # for a digit,
// . for a character that is neither, and a backquote makes the next character literal. In
// brackets, a ] directly after the opening and a - at the end stand for themselves, and a [ that
// is never closed is an ordinary character.
TEST_F(LispLibrary, Wcmatch) {
    // For "*ab?" the star cannot stop at the first "ab", since "abd" would be left over after the
    // c; it has to be extended to the second. The long run of a's has no c to find, and the ways
    // to share it among the stars multiply quickly, so this case is slow for a matcher that tries
    // every split.
    check({
        {L"(list (wcmatch \"Name\" \"N*\") (wcmatch \"Name\" \"~N*\") (wcmatch \"name\" \"N*\") "
         L"(wcmatch \"Name\" \"*e\"))",
         L"(T nil nil T)"},
        {L"(list (wcmatch \"AB12\" \"@@##\") (wcmatch \"AB1C\" \"@@##\") (wcmatch \"a-b\" \"a.b\") "
         L"(wcmatch \"axb\" \"a.b\") (wcmatch \"abc\" \"a?c\"))",
         L"(T nil T nil T)"},
        {L"(list (wcmatch \"Duct-3\" \"Pipe*,Duct-#\") (wcmatch \"Pipe\" \"Pipe*,Duct-#\") "
         L"(wcmatch \"Hood\" \"Pipe*,Duct-#\"))",
         L"(T T nil)"},
        {L"(list (wcmatch \"b\" \"[abc]\") (wcmatch \"x\" \"[abc]\") (wcmatch \"b\" \"[a-c]\") "
         L"(wcmatch \"b\" \"[~a-c]\") (wcmatch \"]\" \"[]]\") (wcmatch \"-\" \"[a-]\"))",
         L"(T nil T nil T T)"},
        {L"(list (wcmatch \"*\" \"`*\") (wcmatch \"x\" \"`*\") (wcmatch \"a,b\" \"a`,b\") "
         L"(wcmatch \"#\" \"`#\") (wcmatch \"[\" \"[\"))",
         L"(T nil T T T)"},
        {L"(list (wcmatch \"\" \"*\") (wcmatch \"\" \"?\") (wcmatch \"abcabd\" \"*ab?\") "
         L"(wcmatch \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab\" \"*a*a*a*a*a*a*a*a*c\"))",
         L"(T nil T nil)"},
        // Each alternative may be negated on its own.
        {L"(list (wcmatch \"LAYER1\" \"~*1,X*\") (wcmatch \"XRAY1\" \"~*1,X*\"))", L"(nil T)"},
        {L"(wcmatch 1 \"*\")", L"ERROR", L"; error: bad argument type: stringp: 1\n"},
    });
}

// The pairs show that elements comparing equal keep their order: (2 . B) stays ahead of (2 . C).
// vl-sort-i returns the original positions instead of the values, counted from zero. acad_strlsort
// ignores case, or "chicago" would come after "Denver".
TEST_F(LispLibrary, SortingAndListFunctions) {
    // vl-some and vl-every walk several lists in step: 1 with 3 fails and 2 with 2 succeeds, which
    // gives T. vl-every over an empty list is T. When the last argument of vl-list* is not a list,
    // the result is dotted, and vl-list-length answers nil for such a list.
    check({
        // vl-sort keeps one of equal integers, as the original does; strings stay.
        {L"(list (vl-sort '(3 2 1 3) '<) (vl-sort '(3 2 1 3) '>) (vl-sort '(\"b\" \"a\" \"b\") "
         L"'<))",
         L"((1 2 3) (3 2 1) (\"a\" \"b\" \"b\"))"},
        {L"(vl-sort '((2 . b) (1 . a) (2 . c)) '(lambda (x y) (< (car x) (car y))))",
         L"((1 . A) (2 . B) (2 . C))"},
        {L"(list (vl-sort-i '(\"a\" \"d\" \"f\" \"c\") '<) (vl-sort nil '<) (vl-sort '(1 3 2) "
         L"'<=))",
         L"((0 3 1 2) nil (1 2 3))"},
        {L"(acad_strlsort '(\"Cary\" \"Boston\" \"chicago\" \"Denver\"))",
         L"(\"Boston\" \"Cary\" \"chicago\" \"Denver\")"},
        {L"(list (vl-position \"b\" '(\"a\" \"b\")) (vl-position 'c '(a b c d)) (vl-position 9 "
         L"'(1)))",
         L"(1 2 nil)"},
        {L"(list (vl-remove 2 '(1 2 3 2)) (vl-remove-if 'minusp '(1 -2 3)) (vl-remove-if-not "
         L"'minusp '(1 -2 3)))",
         L"((1 3) (1 3) (-2))"},
        {L"(list (vl-member-if 'minusp '(1 -2 3)) (vl-member-if-not 'numberp '(1 a 2)))",
         L"((-2 3) (A 2))"},
        {L"(list (vl-some '= '(1 2) '(3 2)) (vl-some 'minusp '(1 2)) (vl-every '< '(1 2) '(2 "
         L"3)) (vl-every 'minusp nil))",
         L"(T nil T T)"},
        {L"(list (vl-list* 1 2 '(3)) (vl-list* 1 2 3) (vl-list-length '(1 2)) (vl-list-length "
         L"'(1 . 2)))",
         L"((1 2 3) (1 2 . 3) 2 nil)"},
        {L"(list (vl-symbol-name 'abc) (vl-symbolp 'a) (vl-symbolp \"a\") (progn (setq q 4) "
         L"(vl-symbol-value 'q)))",
         L"(\"ABC\" T nil 4)"},
        {L"(vl-sort '(2 1) 'nosuch)", L"ERROR", L"; error: no function definition: NOSUCH\n"},
        {L"(acad_strlsort '(\"a\" 1))", L"ERROR", L"; error: bad argument type: stringp: 1\n"},
    });
}

// Positions count from zero. A search may start at the very end, where the empty text is still
// found, but vl-string-elt refuses a position equal to the length. vl-string-subst replaces only
// the first match at or after its start. The trim functions take a set of characters, not a
// prefix, so "ab" strips "abab" to nothing.
TEST_F(LispLibrary, VlStringFunctions) {
    // Backslashes are escaped twice, once for C++ and once for LISP, so four here are one in the
    // path, and the expected text shows the printed, escaped form. Only a dot after the last
    // separator starts an extension, which is why "a.b\c" has none, and a leading dot belongs to
    // the name. vl-string-mismatch returns the length of the common start, 3 for "VL-".
    check({
        {L"(list (vl-string-search \"b\" \"abcb\") (vl-string-search \"b\" \"abcb\" 2) "
         L"(vl-string-search \"x\" \"abc\") (vl-string-search \"\" \"abc\" 3))",
         L"(1 3 nil 3)"},
        {L"(list (vl-string-subst \"X\" \"b\" \"abcb\") (vl-string-subst \"X\" \"b\" \"abcb\" 2) "
         L"(vl-string-subst \"\" \"q\" \"abc\"))",
         L"(\"aXcb\" \"abcX\" \"abc\")"},
        {L"(list (vl-string-trim \" \\t\" \" \\ta b \") (vl-string-left-trim \" x\" \"x a \") "
         L"(vl-string-right-trim \" \" \" a \") (vl-string-trim \"ab\" \"abab\"))",
         L"(\"a b\" \"a \" \" a\" \"\")"},
        {L"(list (vl-string-position (ascii \"z\") \"azbdc az\") (vl-string-position 122 \"azbdc "
         L"az\" 2) (vl-string-position 122 \"azbdc az\" nil t) (vl-string-position 122 \"abc\"))",
         L"(1 7 7 nil)"},
        {L"(list (vl-string-translate \"abc\" \"123\" \"aabbcd\") (vl-string-translate \"ab\" "
         L"\"1\" "
         L"\"abab\"))",
         L"(\"11223d\" \"1b1b\")"},
        {L"(list (vl-string->list \"ab\") (vl-list->string '(72 105)) (vl-list->string nil) "
         L"(vl-string-elt \"abc\" 1))",
         L"((97 98) \"Hi\" \"\" 98)"},
        {L"(list (vl-string-mismatch \"VL-FUN\" \"VL-VAR\") (vl-string-mismatch \"abc\" \"ABC\" 0 "
         L"0 "
         L"t) (vl-string-mismatch \"xab\" \"ab\" 1 0))",
         L"(3 3 2)"},
        {L"(vl-string-elt \"abc\" 3)", L"ERROR", L"; error: bad argument value: position: 3\n"},
        {L"(vl-string-search \"a\" \"abc\" -1)", L"ERROR",
         L"; error: bad argument value: non-negative: -1\n"},
        {L"(list (vl-filename-base \"/a/b/duct.lsp\") (vl-filename-extension \"duct.lsp\") "
         L"(vl-filename-extension \"duct\") (vl-filename-directory \"/a/b/duct.lsp\"))",
         L"(\"duct\" \".lsp\" nil \"/a/b\")"},
        // Programs written for the original separate folders with backslashes.
        {L"(list (vl-filename-base \"C:\\\\work\\\\plan.v1.dwg\") (vl-filename-directory "
         L"\"C:\\\\work\\\\plan.dwg\") (vl-filename-extension \"a.b\\\\c\") (vl-filename-base "
         L"\".hidden\") (vl-filename-directory \"plan.dwg\"))",
         L"(\"plan.v1\" \"C:\\\\work\" nil \".hidden\" \"\")"},
    });
}

// The first element of such a list holds the parameters and the rest is the body. Appending (+ a
// 1) makes it the last form, so (twice 4) returns 5 instead of 8. The second case needs the
// definition from the first. defun-q-list-set can also define a function that did not exist
// before.
TEST_F(LispLibrary, FunctionsKeptAsLists) {
    check({
        {L"(defun-q twice (a) (* a 2)) (list (twice 4) (defun-q-list-ref 'twice))",
         L"(8 ((A) (* A 2)))"},
        // The list can be extended, as start-up code does with its own functions.
        {L"(defun-q-list-set 'twice (append (defun-q-list-ref 'twice) '((+ a 1)))) (twice 4)",
         L"5"},
        {L"(defun-q-list-set 'pair '((x) (list x x))) (pair 1)", L"(1 1)"},
        {L"(defun-q bad (1) 1)", L"ERROR", L"; error: bad argument type: symbolp: 1\n"},
    });
}

// Integers here are 32 bits wide. lsh fills with zeros, so -1 shifted right by one is 2147483647,
// and a shift by 32 must give 0, although C++ leaves that shift undefined for a 32-bit operand. A
// real such as 2.0 is refused even though it is whole.
TEST_F(LispLibrary, BitsAndAccessors) {
    // The first argument of boole is a sum of the bit pairs to keep: 1 for both set, 2 for only
    // the first, 4 for only the second, 8 for neither. So 6 is exclusive or, and 2 applied to 12
    // and 6 leaves 8. The letters of the car and cdr names apply from right to left.
    check({
        {L"(list (logand 7 12) (logand 7 12 4) (logior 1 2 4) (logand) (logior))", L"(4 4 7 0 0)"},
        {L"(list (lsh 2 1) (lsh 2 -1) (lsh 1 31) (lsh -1 -1) (lsh 5 32) (lsh 16384 1))",
         L"(4 1 -2147483648 2147483647 0 32768)"},
        {L"(list (boole 1 12 5) (boole 6 6 5) (boole 7 8 5) (boole 8 0 0) (boole 2 12 6) (~ 5))",
         L"(4 3 13 -1 8 -6)"},
        {L"(gcd 12 18)", L"6"},
        {L"(list (caaaar '((((x))))) (cddddr '(1 2 3 4 5)) (cadddr '(1 2 3 4)) (caddar '((1 2 3))) "
         L"(cdadar '((1 (2 3)))))",
         L"(X (5) 4 3 (3))"},
        {L"(logand 1 2.0)", L"ERROR", L"; error: bad argument type: fixnump: 2.0\n"},
        {L"(boole 16 1 1)", L"ERROR", L"; error: bad argument value: 16\n"},
        {L"(cadddr '(1 . 2))", L"ERROR", L"; error: bad argument type: listp: 2\n"},
    });
}

// read returns only the first expression of its text, unevaluated, and nil for empty text. eval
// evaluates once more after the normal argument evaluation, so ''v ends as the symbol V, not as 3.
// Input left open gives the same messages in read as at the prompt.
TEST_F(LispLibrary, ReadEvalApply) {
    check({
        {L"(list (read \"abc def\") (read \"\") (read \"  (1 \\\"x\\\" . 2.5)\"))",
         L"(ABC nil (1 \"x\" . 2.5))"},
        {L"(setq v 3) (list (eval 'v) (eval 4) (eval ''v) (eval (list '+ 'v 1)))", L"(3 4 V 4)"},
        {L"(list (apply '+ '(1 2 3)) (apply '(lambda (a b) (- a b)) '(5 2)) (apply 'list nil))",
         L"(6 3 nil)"},
        // Special forms can be applied like functions.
        {L"(list (apply 'and '(1 nil)) (apply 'or '(nil 2)) (apply 'if '(t 1 2)))", L"(nil T 1)"},
        {L"(read \"(a b\")", L"ERROR", L"; error: malformed list on input\n"},
        {L"(read \"\\\"open\")", L"ERROR", L"; error: malformed string on input\n"},
        {L"(apply '+ 1)", L"ERROR", L"; error: bad argument type: listp: 1\n"},
    });
}

// Variable names ignore case, and setvar returns the value it has set. An unknown name is nil for
// getvar but an error for setvar, which uses the same message for a value out of range and for
// screensize. The message repeats the name as it was typed.
TEST_F(LispLibrary, SystemVariablesThroughTheEditor) {
    check({
        {L"(list (setvar \"cmdecho\" 0) (getvar \"CMDECHO\") (setvar \"cmdecho\" 1) (getvar "
         L"\"cmdecho\"))",
         L"(0 0 1 1)"},
        {L"(list (type (getvar \"screensize\")) (length (getvar \"screensize\")) (getvar "
         L"\"nosuch\"))",
         L"(LIST 2 nil)"},
        {L"(setvar \"savefile\" \"auto.sv$\") (getvar \"savefile\")", L"\"auto.sv$\""},
        {L"(setvar \"cmdecho\" 5)", L"ERROR",
         L"; error: variable setting rejected: \"cmdecho\" 5\n"},
        {L"(setvar \"screensize\" '(1 2))", L"ERROR",
         L"; error: variable setting rejected: \"screensize\" (1 2)\n"},
        {L"(setvar \"nosuch\" 1)", L"ERROR", L"; error: variable setting rejected: \"nosuch\" 1\n"},
        {L"(getvar 'cmdecho)", L"ERROR", L"; error: bad argument type: stringp: CMDECHO\n"},
        {L"(list (vl-load-com) (alert \"Checked\") (textscr) (graphscr))", L"(nil nil nil nil)"},
        {L"(list (type (getenv \"PATH\")) (getenv \"QV_SURELY_NOT_SET\"))", L"(STR nil)"},
    });
    // Stops the test when no alert was recorded, because calling back() on an empty list is
    // undefined.
    ASSERT_FALSE(HostAlerts::instance().shown().empty());
    // The record is reached through a shared instance and may hold earlier alerts, so only the
    // newest is compared.
    EXPECT_EQ(HostAlerts::instance().shown().back(), L"Checked");
}
