// Deep recursion, *error*, errors caught as values, and what unfinished input says.
#include "lisp_fixture.h"

namespace {

class LispEvaluation : public LispTest {};

} // namespace

TEST_F(LispEvaluation, RecursionTwentyThousandCallsDeepWorksAndDeeperEndsInAnError) {
    check({
        {L"(defun down (n) (if (> n 0) (1+ (down (1- n))) 0)) (down 20000)", L"20000"},
        {L"(defun count (n) (cond ((= n 0) 0) (t (setq r (count (1- n))) (1+ r)))) (count 20000)",
         L"20000"},
        // Through a builtin that calls back, each level is two calls.
        {L"(defun walk (n) (if (= n 0) 0 (1+ (car (mapcar 'walk (list (1- n))))))) (walk 20000)",
         L"20000"},
        {L"(defun forever (n) (forever (1+ n))) (forever 0)", L"ERROR",
         L"; error: stack overflow\n"},
        {L"(down 1000000)", L"ERROR", L"; error: stack overflow\n"},
        // An error at the bottom of a deep recursion unwinds all of it.
        {L"(defun fail (n) (if (= n 0) (car 1) (1+ (fail (1- n))))) (fail 20000)", L"ERROR",
         L"; error: bad argument type: listp: 1\n"},
        {L"(down 10)", L"10"},
    });
}

TEST_F(LispEvaluation, AUserErrorHandlerIsCalledWithTheMessageInsteadOfTheDefaultLine) {
    check({
        {L"(defun *error* (msg) (princ (strcat \"caught: \" msg)) (princ))"
         L"(princ \"a\") (car 1) (princ \"never\")",
         L"ERROR", L"acaught: bad argument type: listp: 1"},
        {L"(exit)", L"ERROR", L"caught: quit / exit abort"},
        {L"(+ 1 2)", L"3"},
        // An error in the handler itself is reported the default way, on a line of its own.
        {L"(defun *error* (msg) (car msg)) (/ 1 0)", L"ERROR",
         L"\n; error: bad argument type: listp: \"divide by zero\"\n"},
        {L"(setq *error* nil) (/ 1 0)", L"ERROR", L"; error: divide by zero\n"},
    });
}

TEST_F(LispEvaluation, TheHandlerSeesTheLocalsOfTheFunctionsThatFailed) {
    check({
        {L"(setq saved \"outer\")"
         L"(defun c:tool (/ *error* saved)"
         L"  (setq saved \"inner\")"
         L"  (defun *error* (msg) (princ (strcat msg \" with \" saved)) (princ))"
         L"  (helper 3))"
         L"(defun helper (n / deep) (setq deep n) (if (= n 0) (strcat 1) (helper (1- n))))"
         L"(c:tool)",
         L"ERROR", L"bad argument type: stringp: 1 with inner"},
        // Once the evaluation has ended, the local handler and value are gone.
        {L"(list saved *error*)", L"(\"outer\" nil)"},
        {L"(setq *error* (lambda (m) (princ (strcat \"late: \" m)))) (c:tool)", L"ERROR",
         L"bad argument type: stringp: 1 with inner"},
        // Out of stack, the handler runs once the evaluation has unwound.
        {L"(defun forever (n) (forever (1+ n))) (forever 0)", L"ERROR", L"late: stack overflow"},
    });
}

TEST_F(LispEvaluation, CatchAllApplyTurnsAnErrorIntoAValue) {
    check({
        {L"(setq e (vl-catch-all-apply '/ '(1 0))) (list (vl-catch-all-error-p e) "
         L"(vl-catch-all-error-message e) (type e))",
         L"(T \"divide by zero\" VL-CATCH-ALL-APPLY-ERROR)"},
        {L"e", L"#<%catch-all-apply-error%>"},
        {L"(list (vl-catch-all-apply '+ '(1 2)) (vl-catch-all-error-p 3))", L"(3 nil)"},
        {L"(vl-catch-all-error-message (vl-catch-all-apply 'nosuch nil))",
         L"\"no function definition: NOSUCH\""},
        {L"(vl-catch-all-error-message (vl-catch-all-apply '(lambda () (exit)) nil))",
         L"\"quit / exit abort\""},
        // *error* is not involved, and the bindings inside are undone.
        {L"(defun *error* (m) (princ \"handler\")) (setq x 1)"
         L"(defun bump (x) (setq x 99) (car x))"
         L"(list (vl-catch-all-error-p (vl-catch-all-apply 'bump '(5))) x)",
         L"(T 1)"},
        {L"(defun forever (n) (forever (1+ n)))"
         L"(vl-catch-all-error-message (vl-catch-all-apply 'forever '(0)))",
         L"\"stack overflow\""},
        {L"(vl-catch-all-error-message 3)", L"ERROR", L"handler"},
    });
}

TEST_F(LispEvaluation, UnfinishedInputSaysWhetherAListOrAStringIsOpen) {
    check({
        {L"(+ 1 2", L"ERROR", L"; error: malformed list on input\n"},
        {L"(princ \"abc)", L"ERROR", L"; error: malformed string on input\n"},
        {L"\"open", L"ERROR", L"; error: malformed string on input\n"},
        {L"(list '(1 2) (3", L"ERROR", L"; error: malformed list on input\n"},
    });
}
