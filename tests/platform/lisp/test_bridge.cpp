/*
 * These tests drive the bridge between compiled handlers and LISP in both directions. LISP
 * programs call handlers registered by name and code, which fetch arguments as result-buffer
 * chains and set a result; acedInvoke goes the other way, calling a LISP function with a chain and
 * receiving one back. Handlers take no parameters, so the test body and the handlers share data
 * through globals, which must be set before the program runs. Registrations belong to the
 * namespace selected at that moment, so the fixture selects one first and defines its functions
 * afterwards.
 */
#include "lisp_fixture.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Releases the whole chain, not just its head. unique_ptr skips the deleter for a null pointer, so
// a Chain can also hold an empty argument list or an absent reply.
struct ChainDeleter {
    void operator()(resbuf* rb) const { acutRelRb(rb); }
};
using Chain = std::unique_ptr<resbuf, ChainDeleter>;

// Tests put a marker text here before a call. An empty string then means that echoArgs ran without
// arguments, while the marker still being there means it never ran.
std::wstring g_seenArgs;
// Borrowed: the test body owns the chain and must keep it alive until the program calling ret-list
// has finished.
const resbuf* g_replyToReturn = nullptr;

// Sets no result, which is why its callers see nil. The chain from acedGetArgs belongs to the
// handler, so it is released here once it has been described.
int echoArgs() {
    resbuf* args = acedGetArgs();
    g_seenArgs = describeChain(args);
    acutRelRb(args);
    return RSRSLT;
}

int returnList() {
    acedRetList(g_replyToReturn);
    return RSRSLT;
}

// Handlers are plain function pointers and cannot capture anything. This slot lets the one
// registered handler, setResult, run a different lambda for each case.
std::function<void()> g_setResult;
int setResult() {
    g_setResult();
    return RSRSLT;
}

// RSERR ends the evaluation with an error line that gives the registered name, such as "qv-fail
// failed" or "c:broken failed".
int failing() {
    return RSERR;
}
// The exception must end like RSERR, as a "qv-throw failed" line; its own text does not appear
// there.
int throwing() {
    throw std::runtime_error("inside the module");
}
int setsNothing() {
    return RSRSLT;
}
int returnsVoid() {
    acedRetVoid();
    return RSRSLT;
}

// inner doubles its integer argument.
int inner() {
    // Without arguments the chain is null, and the answer is then -1.
    Chain args(acedGetArgs());
    acedRetInt(args ? args->resval.rint * 2 : -1);
    return RSRSLT;
}

// outer calls LISP, which calls inner; afterwards its own arguments and code are still there.
int outer() {
    // Expects one short integer, which is read straight from the first element.
    Chain before(acedGetArgs());
    // The first string names the function to call, the elements after it are its arguments, and
    // the final 0 ends the variable argument list.
    Chain request(acutBuildList(RTSTR, L"lisp-middle", RTSHORT, before->resval.rint, 0));
    resbuf* reply = nullptr;
    int status = acedInvoke(request.get(), &reply);
    // Takes ownership before the status is looked at, so the reply is released on the error path
    // too.
    Chain replyOwner(reply);
    // Fetched again on purpose: inner has run in the meantime with arguments of its own, and
    // outer's must have come back.
    Chain after(acedGetArgs());
    // 10 is the code outer is registered under in SetUp. If the nested call did not restore it,
    // inner's 11 could show up here.
    if (status != RTNORM || !reply || acedGetFunCode() != 10) {
        return RSERR;
    }
    Chain result(
        acutBuildList(RTLB, RTSHORT, reply->resval.rint, RTSHORT, after->resval.rint, RTLE, 0));
    acedRetList(result.get());
    return RSRSLT;
}

// Needs a string argument starting with "a". It compares both the elements and their string
// pointers, then overwrites the first copy and looks for the change in the second.
int copiesAreIndependent() {
    resbuf* first = acedGetArgs();
    resbuf* second = acedGetArgs();
    bool distinct = first != second && first->resval.rstring != second->resval.rstring;
    first->resval.rstring[0] = L'X';
    bool untouched = second->resval.rstring[0] == L'a';
    // Both copies are released before the branch, so neither return leaves one behind.
    acutRelRb(first);
    acutRelRb(second);
    if (!distinct || !untouched) {
        return RSERR;
    }
    acedRetT();
    return RSRSLT;
}

// Both steps are needed: the first ties the name to a code, the second ties the code to a handler.
// With the first alone, a call ends in "no function definition".
void defineModuleFunction(const wchar_t* name, int code, int (*handler)()) {
    acedDefun(name, code);
    acedRegFunc(handler, code);
}

class LispBridge : public LispTest {
protected:
    // The base SetUp has to come first, because it selects the namespace that receives these
    // definitions. The codes must differ from each other, since the code picks the handler, and
    // outer relies on being 10.
    void SetUp() override {
        LispTest::SetUp();
        defineModuleFunction(L"echo-args", 1, echoArgs);
        defineModuleFunction(L"ret-list", 2, returnList);
        defineModuleFunction(L"qv-fail", 3, failing);
        defineModuleFunction(L"qv-throw", 4, throwing);
        defineModuleFunction(L"qv-nothing", 5, setsNothing);
        defineModuleFunction(L"qv-void", 6, returnsVoid);
        defineModuleFunction(L"inner", 11, inner);
        defineModuleFunction(L"outer", 10, outer);
        defineModuleFunction(L"copies", 12, copiesAreIndependent);
        defineModuleFunction(L"qv-result", 13, setResult);
    }

    // Wraps the expression in a LISP function without parameters and calls it through acedInvoke,
    // so the reply shows how the host passes on that value.
    std::wstring invokeReply(const std::wstring& definition) {
        EXPECT_NE(run(L"(defun answer () " + definition + L")"), L"ERROR");
        Chain request(acutBuildList(RTSTR, L"answer", 0));
        resbuf* reply = nullptr;
        int status = acedInvoke(request.get(), &reply);
        Chain owner(reply);
        return status == RTNORM ? describeChain(reply) : L"RTERROR";
    }
};

} // namespace

TEST_F(LispBridge, ArgumentsReachTheModuleInTheHostsForms) {
    struct Case {
        const wchar_t* lisp;
        const wchar_t* chain;
    };
    // Integers from -32768 to 32767 travel as shorts and 32768 already as a long. A list of two or
    // three reals becomes a point, but an integer among them or a fourth real keeps it a bracketed
    // list. In a dotted list RTDOTE comes after the last value and stands in place of the closing
    // RTLE.
    const Case cases[] = {
        {L"1 -32768 32767", L"SHORT:1 SHORT:-32768 SHORT:32767"},
        {L"32768 -40000", L"LONG:32768 LONG:-40000"},
        {L"2.5 \"s\" nil T 'sym", L"REAL:2.5 STR:s NIL T STR:SYM"},
        {L"'(1.0 2.0) '(1.0 2.0 3.0)", L"POINT:1,2,0 3DPOINT:1,2,3"},
        {L"'(1 2)", L"LB SHORT:1 SHORT:2 LE"},
        {L"'(1.0 2)", L"LB REAL:1 SHORT:2 LE"},
        {L"'(1.0 2.0 3.0 4.0)", L"LB REAL:1 REAL:2 REAL:3 REAL:4 LE"},
        {L"'(\"a\" . 5)", L"LB STR:a SHORT:5 DOTE"},
        {L"'((\"a\" . 5) (1.0 2.0))", L"LB LB STR:a SHORT:5 DOTE POINT:1,2,0 LE"},
        {L"'(1 2 . 3)", L"LB SHORT:1 SHORT:2 SHORT:3 DOTE"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        g_seenArgs = L"not called";
        EXPECT_EQ(run(std::wstring(L"(echo-args ") + c.lisp + L")"), L"nil") << c.lisp;
        EXPECT_EQ(g_seenArgs, c.chain) << c.lisp;
    }
}

TEST_F(LispBridge, ReturnedListsBecomeLispValues) {
    const ads_real point[3] = {1.0, 2.0, 3.0};
    const ads_name name = {42, 0};
    struct Case {
        resbuf* chain;
        const wchar_t* lisp;
    };
    // A pair may have RTDOTE between its values or as its closing bracket. Elements without outer
    // brackets are gathered into a list, and a group code joins its value: 8 and "0" give (8 .
    // "0"), while 10 and a point give (10 1.0 2.0 3.0). RTPOINT drops the third coordinate, and
    // entity names print in hexadecimal, so 42 shows as 2a.
    const Case cases[] = {
        {acutBuildList(RTLB, RTSTR, L"a", RTDOTE, RTSHORT, 1, RTLE, 0), L"(\"a\" . 1)"},
        {acutBuildList(RTLB, RTSTR, L"a", RTSHORT, 1, RTDOTE, 0), L"(\"a\" . 1)"},
        {acutBuildList(RTLB, RTLB, RTSTR, L"a", RTDOTE, RTREAL, 2.5, RTLE, RTLB, RTSTR, L"b",
                       RTDOTE, RTLONG, 7, RTLE, RTLE, 0),
         L"((\"a\" . 2.5) (\"b\" . 7))"},
        {acutBuildList(RTSHORT, 1, RTSTR, L"x", 0), L"(1 \"x\")"},
        {acutBuildList(RTLB, RT3DPOINT, point, RTPOINT, point, RTLE, 0),
         L"((1.0 2.0 3.0) (1.0 2.0))"},
        {acutBuildList(RTLB, RTENAME, name, RTT, RTNIL, RTLE, 0), L"(<Entity name: 2a> T nil)"},
        {acutBuildList(RTLB, 8, L"0", 10, point, 62, 3, RTLE, 0),
         L"((8 . \"0\") (10 1.0 2.0 3.0) (62 . 3))"},
        {acutBuildList(RTLB, RTLE, 0), L"nil"},
        {acutBuildList(RTLB, RTLB, RTSHORT, 1, RTLE, RTLB, RTLE, RTLE, 0), L"((1) nil)"},
    };
    for (const auto& c : cases) {
        // The table holds raw pointers, so each chain gets its owner here. It must outlive the
        // call and the failure message, which both read the chain.
        Chain owner(c.chain);
        g_replyToReturn = c.chain;
        EXPECT_EQ(run(L"(ret-list)"), c.lisp) << describeChain(c.chain);
    }
    g_replyToReturn = nullptr;
}

// The reader guesses where the next element lies from where the last one did; a list whose
// elements lie at irregular places, some in a row and some not, reads the same.
TEST_F(LispBridge, ReturnedListsReadTheSameWhereverTheirElementsLie) {
    // Two outer brackets and five elements per pair (open, key, dot, value, close) make 2 + 5 * 9
    // = 47. The first 12 cover the outer bracket, two whole pairs and the opening of the third, so
    // the change to mixed places falls inside a pair.
    constexpr int kPairs = 9;
    std::vector<resbuf*> elements;
    for (int i = 0; i < 2 + 5 * kPairs; ++i) {
        elements.push_back(acutNewRb(RTNONE));
    }
    // The first pairs keep the order they were made in, the rest are mixed.
    std::vector<resbuf*> order(elements.begin(), elements.begin() + 12);
    std::vector<resbuf*> mixed(elements.begin() + 12, elements.end());
    for (size_t i = 0; i < mixed.size(); ++i) {
        // Swapping only permutes the elements, so each one still occurs exactly once and the chain
        // neither loops nor loses any.
        std::swap(mixed[i], mixed[(i * 7 + 3) % mixed.size()]);
    }
    order.insert(order.end(), mixed.begin(), mixed.end());
    std::wstring expected = L"(";
    size_t at = 0;
    order[at++]->restype = RTLB;
    for (int pair = 0; pair < kPairs; ++pair) {
        order[at++]->restype = RTLB;
        resbuf* key = order[at++];
        key->restype = RTREAL;
        key->resval.rreal = pair + 0.5;
        order[at++]->restype = RTDOTE;
        resbuf* value = order[at++];
        value->restype = RTLONG;
        value->resval.rlong = pair * 100000;
        order[at++]->restype = RTLE;
        // Pair 3, for example, has the key 3.5 and the value 300000 and reads "(3.5 . 300000)".
        expected += (pair ? L" (" : L"(") + std::to_wstring(pair) + L".5 . " +
                    std::to_wstring(pair * 100000) + L")";
    }
    order[at++]->restype = RTLE;
    expected += L")";
    // The links follow the mixed order instead of the order of allocation, so the owner of the
    // front element releases all 47.
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        order[i]->rbnext = order[i + 1];
    }
    order.back()->rbnext = nullptr;
    Chain owner(order.front());
    g_replyToReturn = order.front();
    EXPECT_EQ(run(L"(ret-list)"), expected);
    g_replyToReturn = nullptr;
}

TEST_F(LispBridge, SingleResultsBecomeLispValues) {
    static const ads_point point = {1.0, 2.5, -3.0};
    static const ads_name name = {0x1a2b, 7};
    struct Case {
        std::function<void()> set;
        const wchar_t* lisp;
    };
    // Setting a result again replaces the earlier one, but a refused call leaves it alone:
    // acedRetName rejects RTSTR, and the 1 set before it stays. A null string reads as an empty
    // one.
    const Case cases[] = {
        {[] { acedRetInt(-70000); }, L"-70000"},
        {[] { acedRetReal(0.25); }, L"0.25"},
        {[] { acedRetStr(L"t\"x"); }, L"\"t\\\"x\""},
        {[] { acedRetStr(nullptr); }, L"\"\""},
        {[] { acedRetPoint(point); }, L"(1.0 2.5 -3.0)"},
        {[] { acedRetName(name, RTENAME); }, L"<Entity name: 1a2b>"},
        {[] { acedRetName(name, RTPICKS); }, L"<Selection set: 1a2b>"},
        {[] { acedRetT(); }, L"T"},
        {[] {
             acedRetT();
             acedRetNil(); // the last one set counts
         },
         L"nil"},
        {[] {
             acedRetInt(1);
             EXPECT_EQ(acedRetName(name, RTSTR), RTERROR);
         },
         L"1"},
    };
    for (const auto& c : cases) {
        g_setResult = c.set;
        EXPECT_EQ(run(L"(qv-result)"), c.lisp);
    }
    // Of the two elements only the first becomes the result. The chain is released when the lambda
    // ends, before LISP sees the value, so acedRetVal has to copy it.
    g_setResult = [] {
        Chain value(acutBuildList(RTREAL, 4.5, RTSHORT, 1, 0));
        acedRetVal(value.get());
    };
    EXPECT_EQ(run(L"(qv-result)"), L"4.5");
}

TEST_F(LispBridge, InvokeRepliesArriveWithoutTheOuterBrackets) {
    struct Case {
        const wchar_t* result;
        const wchar_t* reply;
    };
    // A proper list loses its outer brackets, so nil and '(nil) arrive alike. A dotted pair keeps
    // its opening RTLB and closing RTDOTE, and three reals arrive as a single point.
    const Case cases[] = {
        {L"'(1 2 3)", L"SHORT:1 SHORT:2 SHORT:3"},
        {L"'(1.0 2.0 3.0)", L"3DPOINT:1,2,3"},
        {L"'((1.0 2.0 3.0) 4)", L"3DPOINT:1,2,3 SHORT:4"},
        {L"nil", L"NIL"},
        {L"'(nil)", L"NIL"},
        {L"T", L"T"},
        {L"(princ)", L"CODE:5014"},
        {L"42", L"SHORT:42"},
        {L"100000", L"LONG:100000"},
        {L"\"txt\"", L"STR:txt"},
        {L"'(\"a\" . 1)", L"LB STR:a SHORT:1 DOTE"},
        {L"'((\"a\" . 1) (\"b\" . 2.5))", L"LB STR:a SHORT:1 DOTE LB STR:b REAL:2.5 DOTE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(invokeReply(c.result), c.reply) << c.result;
    }
}

TEST_F(LispBridge, InvokeRequestsBecomeLispArguments) {
    ASSERT_NE(run(L"(defun show (a b) (vl-prin1-to-string (list a b)))"), L"ERROR");
    const ads_real point[3] = {1.0, 2.0, 3.0};
    struct Case {
        resbuf* request;
        const wchar_t* seen;
    };
    // show returns its arguments as printed text, so the reply is a single string. The function is
    // found whether its name is given in lower or upper case.
    const Case cases[] = {
        {acutBuildList(RTSTR, L"show", RTLB, RTREAL, 1.0, RTREAL, 2.0, RTREAL, 3.0, RTLE, RTLONG, 5,
                       0),
         L"STR:((1.0 2.0 3.0) 5)"},
        {acutBuildList(RTSTR, L"SHOW", RT3DPOINT, point, RTPOINT, point, 0),
         L"STR:((1.0 2.0 3.0) (1.0 2.0))"},
        {acutBuildList(RTSTR, L"show", RTLB, RTSTR, L"k", RTDOTE, RTSHORT, 1, RTLE, RTNIL, 0),
         L"STR:((\"k\" . 1) nil)"},
        {acutBuildList(RTSTR, L"show", RTT, RTSTR, L"Repair", 0), L"STR:(T \"Repair\")"},
    };
    for (const auto& c : cases) {
        Chain request(c.request);
        resbuf* reply = nullptr;
        EXPECT_EQ(acedInvoke(request.get(), &reply), RTNORM);
        Chain owner(reply);
        EXPECT_EQ(describeChain(reply), c.seen);
    }
}

TEST_F(LispBridge, InvokeOfAMissingOrFailingFunctionIsAnError) {
    Chain missing(acutBuildList(RTSTR, L"no-such-function", 0));
    resbuf* reply = acutNewRb(RTNIL); // must be replaced, not released by acedInvoke
    // acedInvoke overwrites reply with null, so this second pointer is needed to release the
    // element afterwards.
    resbuf* mine = reply;
    EXPECT_EQ(acedInvoke(missing.get(), &reply), RTERROR);
    EXPECT_EQ(reply, nullptr);
    EXPECT_EQ(output(), L""); // the caller decides what to say
    acutRelRb(mine);

    // Unlike a missing function, one that fails while running does print its error line.
    ASSERT_NE(run(L"(defun broken () (car 1))"), L"ERROR");
    Chain failing(acutBuildList(RTSTR, L"broken", 0));
    EXPECT_EQ(acedInvoke(failing.get(), &reply), RTERROR);
    EXPECT_EQ(reply, nullptr);
    EXPECT_EQ(output(), L"; error: bad argument type: listp: 1\n");

    // broken takes no parameters, so a single argument is already too many.
    Chain tooMany(acutBuildList(RTSTR, L"broken", RTSHORT, 1, 0));
    EXPECT_EQ(acedInvoke(tooMany.get(), &reply), RTERROR);
    EXPECT_EQ(acedInvoke(nullptr, &reply), RTERROR);
}

TEST_F(LispBridge, CallsNestThroughLispAndBack) {
    ASSERT_NE(run(L"(defun lisp-middle (n) (+ 100 (inner n)))"), L"ERROR");
    // inner doubles 5 to 10, lisp-middle adds 100, and outer pairs the 110 with its own argument,
    // still 5.
    EXPECT_EQ(run(L"(outer 5)"), L"(110 5)");
    EXPECT_EQ(run(L"(mapcar 'outer '(1 2))"), L"((102 1) (104 2))");
    EXPECT_EQ(acedGetFunCode(), RTERROR); // nothing running any more
}

TEST_F(LispBridge, EveryCallerGetsItsOwnCopyOfTheArguments) {
    EXPECT_EQ(run(L"(copies \"abc\")"), L"T");
    EXPECT_EQ(acedGetArgs(), nullptr);
}

TEST_F(LispBridge, AFailedModuleFunctionEndsTheEvaluationWithOneErrorLine) {
    struct Case {
        const wchar_t* program;
        const wchar_t* printed;
    };
    // The error line starts with a line break only if output has left the line open, as "before"
    // does in the first case. Forms after the failure do not run, whether inside progn or at the
    // top level.
    const Case cases[] = {
        {L"(princ \"before\") (qv-fail) (princ \"after\")", L"before\n; error: qv-fail failed\n"},
        {L"(qv-throw) (princ \"after\")", L"; error: qv-throw failed\n"},
        {L"(progn (qv-fail) (princ \"after\"))", L"; error: qv-fail failed\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.program), L"ERROR");
        EXPECT_EQ(output(), c.printed) << c.program;
    }
    // The namespace stays usable after the errors. Module functions have the type EXSUBR and
    // built-in ones SUBR; answer is not defined in this test, so its type is nil.
    EXPECT_EQ(run(L"(list (qv-nothing) (type qv-nothing) (type car) (type answer))"),
              L"(nil EXSUBR SUBR nil)");
    EXPECT_EQ(run(L"(qv-void)"), L"");
    EXPECT_EQ(acedRetInt(1), RTERROR); // no call in progress
}

TEST_F(LispBridge, AFunctionWithoutHandlerOrUndefinedIsNotDefined) {
    acedDefun(L"qv-unregistered", 30);
    EXPECT_EQ(run(L"(qv-unregistered)"), L"ERROR");
    EXPECT_EQ(output(), L"; error: no function definition: QV-UNREGISTERED\n");
    EXPECT_EQ(acedUndef(L"echo-args", 99), RTERROR); // wrong code: stays
    EXPECT_EQ(acedUndef(L"echo-args", 1), RTNORM);
    EXPECT_EQ(run(L"(echo-args)"), L"ERROR");
    EXPECT_EQ(output(), L"; error: no function definition: ECHO-ARGS\n");
}

TEST_F(LispBridge, EachDocumentHasItsOwnFunctionsAndGlobals) {
    // Only the address matters, as the key of a second namespace; the fixture uses its own address
    // in the same way.
    int otherDocument = 0;
    ASSERT_EQ(run(L"(setq shared 1) (defun here () 'here)"), L"HERE");
    lispSelectNamespace(&otherDocument);
    EXPECT_EQ(run(L"(list shared (type here) (type echo-args))"), L"(nil nil nil)");
    EXPECT_EQ(run(L"(echo-args)"), L"ERROR");
    output();
    // The same code can mean another handler in another document.
    defineModuleFunction(L"echo-args", 1, setsNothing);
    // setsNothing does not write here, so the marker surviving the call shows that code 1 no
    // longer leads to echoArgs in this namespace.
    g_seenArgs = L"untouched";
    EXPECT_EQ(run(L"(echo-args 1)"), L"nil");
    EXPECT_EQ(g_seenArgs, L"untouched");
    lispSelectNamespace(this);
    // Selecting the first namespace again brings back its variable, its function and its own
    // handler for code 1.
    EXPECT_EQ(run(L"(echo-args 1) (list shared (here))"), L"(1 HERE)");
    EXPECT_EQ(g_seenArgs, L"SHORT:1");
    lispDropNamespace(&otherDocument);
}

TEST_F(LispBridge, CommandsAreFunctionsNamedWithC) {
    defineModuleFunction(L"c:checkqv", 40, echoArgs);
    ASSERT_NE(run(L"(defun c:greet () (princ \"hi\") (princ))"), L"ERROR");
    g_seenArgs = L"not called";
    // Commands are run without the "c:" prefix and in either case. The handler gets no arguments,
    // hence the empty description.
    EXPECT_TRUE(lispRunCommand(L"checkqv"));
    EXPECT_EQ(g_seenArgs, L"");
    EXPECT_TRUE(lispRunCommand(L"C:GREET"));
    EXPECT_EQ(output(), L"hi");
    EXPECT_TRUE(lispIsCommand(L"greet"));
    EXPECT_FALSE(lispIsCommand(L"missing"));
    EXPECT_FALSE(lispRunCommand(L"missing"));
    defineModuleFunction(L"c:broken", 41, failing);
    // False is returned for a command that fails as well as for one that does not exist; the
    // failing one also prints an error line.
    EXPECT_FALSE(lispRunCommand(L"broken"));
    EXPECT_EQ(output(), L"\n; error: c:broken failed\n"); // on a line of its own after "hi"
}

namespace {
int hostAnswer() {
    Chain args(acedGetArgs());
    // The string belongs to args, which is released on return, so acedRetStr must have copied it
    // by then.
    acedRetStr(args && args->restype == RTSTR ? args->resval.rstring : L"none");
    return RSRSLT;
}
} // namespace

TEST_F(LispBridge, HostFunctionsExistInEveryNamespace) {
    // Defined while the fixture's namespace is selected, yet found in the other one too. Its type
    // is SUBR, like a built-in, not the EXSUBR of module functions.
    lispDefineHostFunction(L"host-echo", hostAnswer);
    int otherDocument = 0;
    lispSelectNamespace(&otherDocument);
    EXPECT_EQ(run(L"(list (host-echo \"x\") (type host-echo))"), L"(\"x\" SUBR)");
    lispDropNamespace(&otherDocument);
    lispSelectNamespace(this);
    EXPECT_EQ(run(L"(host-echo)"), L"\"none\"");
}
