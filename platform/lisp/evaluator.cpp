/*
 * Evaluates parsed LISP forms and turns the result, or the failure, into a LispOutcome. Lists go
 * from eval to evalCall: a special form receives its arguments unevaluated, while other calls
 * evaluate them first and pass through applyFunction to a lambda, a built-in or an external
 * function. Variables and functions share one table of globals per namespace, and a call's
 * parameters are bound there temporarily, so callees see their callers' locals. Raising a
 * LispError runs the user's *ERROR* before unwinding starts. The entry points that evaluate go
 * through protectedRun, which supplies the stack, keeps exceptions in and prints unhandled errors.
 */
#include "ed/aced.h"
#include "ed/transcript.h"
#include "lisp/engine.h"
#include "lisp/lispengine.h"
#include "lisp/lispstate.h"

#include <unordered_map>

// The functions every nested form and call passes through. Under the address sanitizer
// they are left uninstrumented: their frames stay as small as in a plain debug build, so a
// deep recursion fits in the 64 MB of stack within which the sanitizer can follow an
// exception's unwinding. What they call is still checked.
#if defined(__SANITIZE_ADDRESS__)
#define RECURSIVE_FRAME __attribute__((no_sanitize_address))
#else
#define RECURSIVE_FRAME
#endif

namespace lisp {
namespace {

// These counters are plain globals rather than thread_local: onEvaluationStack may run the body on
// another thread while the caller waits for it, and both must see the same counts.
int g_callDepth = 0;
int g_formDepth = 0;
int g_evaluations = 0; // evaluations under way through lispEvaluate and the like
// While this is above zero, a raised error is not offered to *ERROR*, because some enclosing code
// is going to catch it.
int g_catchBoundaries = 0;
bool g_inErrorHandler = false;

using SpecialForm = Value (*)(const Value& args);

// The forms of a list as a vector; a dotted or improper form is an error.
Args formsOf(const Value& list) {
    Args out;
    Value cell = list;
    while (isCons(cell)) {
        out.push_back(cell->car);
        cell = cell->cdr;
    }
    // A proper list ends in nil, which is the null pointer. For (1 2 . 3) the loop collects 1 and
    // 2 and leaves 3 in cell, so the list is rejected.
    if (cell) {
        throw LispError(L"bad argument type: listp: " + prin1Text(list));
    }
    return out;
}

// The reference points into the symbol object, so the caller must keep that symbol alive while
// using the name.
const std::wstring& symbolName(const Value& v) {
    if (!isType(v, Type::Sym)) {
        badArgument(L"symbolp", v);
    }
    return v->text;
}

// Dynamic binding: the old values of the names come back when the scope ends, whatever way.
class Bindings {
public:
    Bindings() : m_space(currentNamespace()) {}
    ~Bindings() {
        // Newest first matters when a name is bound twice, as in (a / a). With a at 5 outside and
        // 1 passed in, the saved values are 5 then 1; undoing them backwards puts back 1 and
        // finally 5.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second) {
                m_space->globals[it->first] = it->second;
            } else {
                // Nil is represented by the absence of the name, so a variable that was nil before
                // is removed instead of stored as null.
                m_space->globals.erase(it->first);
            }
        }
    }
    Bindings(const Bindings&) = delete;
    Bindings& operator=(const Bindings&) = delete;

    void bind(const std::wstring& name, Value value) {
        auto it = m_space->globals.find(name);
        // The old value is copied before the table changes; a missing name is saved as null, which
        // the destructor reads as "erase".
        m_saved.emplace_back(name, it == m_space->globals.end() ? nullptr : it->second);
        if (value) {
            m_space->globals[name] = std::move(value);
        } else {
            m_space->globals.erase(name);
        }
    }

private:
    // Holding the namespace itself makes the values return to the table they came from, even if
    // another namespace is selected before the scope ends.
    std::shared_ptr<Namespace> m_space;
    std::vector<std::pair<std::wstring, Value>> m_saved;
};

// Builds a function from ((params / locals) body ...). For (a b / c) the parameters are a and b
// and the local is c. Only the parameter list is checked here; the body is not looked at until it
// runs.
Value makeLambda(const std::wstring& name, const Value& definition) {
    if (!isCons(definition)) {
        throw LispError(L"too few arguments");
    }
    auto lambda = std::make_shared<Lambda>();
    lambda->name = name;
    bool locals = false;
    for (const Value& p : formsOf(definition->car)) {
        if (isSym(p, L"/")) {
            locals = true;
            continue;
        }
        (locals ? lambda->locals : lambda->params).push_back(symbolName(p));
    }
    // The body is shared with the defining list, not copied.
    lambda->body = definition->cdr;
    auto v = std::make_shared<Object>(Type::Usubr);
    v->lambda = std::move(lambda);
    return v;
}

// Counts the forms nested inside one function body.
class FormGuard {
public:
    FormGuard() {
        checkStackReserve();
        if (++g_formDepth > kMaxFormDepth) {
            // The destructor does not run for an object whose constructor throws, so the count is
            // taken back by hand.
            --g_formDepth;
            throw LispError(L"stack overflow", true);
        }
    }
    ~FormGuard() { --g_formDepth; }
    FormGuard(const FormGuard&) = delete;
    FormGuard& operator=(const FormGuard&) = delete;
};

// A function body starts counting its nested forms afresh.
class FormDepthScope {
public:
    // Restarting at zero makes kMaxFormDepth a limit per function body; recursion through calls is
    // limited separately by DepthGuard.
    FormDepthScope() : m_saved(g_formDepth) { g_formDepth = 0; }
    ~FormDepthScope() { g_formDepth = m_saved; }
    FormDepthScope(const FormDepthScope&) = delete;
    FormDepthScope& operator=(const FormDepthScope&) = delete;

private:
    int m_saved;
};

RECURSIVE_FRAME Value applyLambda(const Lambda& lambda, Args& args) {
    if (args.size() < lambda.params.size()) {
        throw LispError(L"too few arguments");
    }
    if (args.size() > lambda.params.size()) {
        throw LispError(L"too many arguments");
    }
    // The argument count is checked before this scope opens, and the arguments are already
    // evaluated, so binding one parameter cannot affect the value of another.
    Bindings scope;
    for (size_t i = 0; i < lambda.params.size(); ++i) {
        scope.bind(lambda.params[i], args[i]);
    }
    for (const auto& local : lambda.locals) {
        // Locals start as nil and hide any value of the same name from the caller. They are bound
        // after the parameters, so a name in both lists starts as nil.
        scope.bind(local, nullptr);
    }
    FormDepthScope forms;
    return evalBody(lambda.body);
}

Value formQuote(const Value& args) {
    Args forms = formsOf(args);
    checkArity(forms, 1, 1);
    return forms[0];
}

// A quoted lambda list becomes a function object at once; anything else, such as a symbol, comes
// back as QUOTE would return it.
Value formFunction(const Value& args) {
    Value target = formQuote(args);
    if (isCons(target) && isSym(target->car, L"LAMBDA")) {
        return makeLambda(L"", target->cdr);
    }
    return target;
}

RECURSIVE_FRAME Value formSetq(const Value& args) {
    Args forms = formsOf(args);
    // Both (setq) and (setq a 1 b) fail here, before any value is evaluated or assigned.
    if (forms.empty() || forms.size() % 2) {
        throw LispError(L"too few arguments");
    }
    Value last;
    for (size_t i = 0; i < forms.size(); i += 2) {
        const std::wstring& name = symbolName(forms[i]);
        last = eval(forms[i + 1]);
        // Each pair is assigned before the next is evaluated, so (setq a 1 b a) leaves b at 1.
        setGlobal(name, last);
    }
    return last;
}

Value formDefun(const Value& args) {
    if (!isCons(args)) {
        throw LispError(L"too few arguments");
    }
    const std::wstring& name = symbolName(args->car);
    // The function is stored in the same table as variables, so a later setq of the name replaces
    // it.
    setGlobal(name, makeLambda(name, args->cdr));
    return args->car;
}

// A function kept as its list, ((params) body ...), so programs can read and extend it.
Value formDefunQ(const Value& args) {
    if (!isCons(args) || !isCons(args->cdr)) {
        throw LispError(L"too few arguments");
    }
    const std::wstring& name = symbolName(args->car);
    makeLambda(name, args->cdr); // the parameter list is checked now, not at the first call
    // The list itself is stored; functionNamed builds a function from it on lookup.
    setGlobal(name, args->cdr);
    return args->car;
}

// (params) body ... as defun-q keeps it: a list whose first element is a list or nil.
bool isListFunction(const Value& v) {
    return isCons(v) && (!v->car || isCons(v->car));
}

Value formLambda(const Value& args) {
    return makeLambda(L"", args);
}

RECURSIVE_FRAME Value formIf(const Value& args) {
    Args forms = formsOf(args);
    checkArity(forms, 2, 3);
    if (eval(forms[0])) {
        return eval(forms[1]);
    }
    return forms.size() == 3 ? eval(forms[2]) : nullptr;
}

RECURSIVE_FRAME Value formCond(const Value& args) {
    for (const Value& clause : formsOf(args)) {
        if (!isCons(clause)) {
            badArgument(L"listp", clause);
        }
        Value test = eval(clause->car);
        if (test) {
            // A clause with only a test yields the test's value: (cond (5)) returns 5.
            return clause->cdr ? evalBody(clause->cdr) : test;
        }
    }
    return nullptr;
}

RECURSIVE_FRAME Value formProgn(const Value& args) {
    return evalBody(args);
}

RECURSIVE_FRAME Value formWhile(const Value& args) {
    if (!isCons(args)) {
        throw LispError(L"too few arguments");
    }
    // Stays nil when the first test fails, so a loop that never runs returns nil.
    Value last;
    while (eval(args->car)) {
        last = evalBody(args->cdr);
    }
    return last;
}

RECURSIVE_FRAME Value formRepeat(const Value& args) {
    if (!isCons(args)) {
        throw LispError(L"too few arguments");
    }
    // The count is evaluated once, before the loop. Zero or a negative count skips the body and
    // gives nil.
    int32_t count = intArg(eval(args->car));
    Value last;
    for (int32_t i = 0; i < count; ++i) {
        last = evalBody(args->cdr);
    }
    return last;
}

RECURSIVE_FRAME Value formForeach(const Value& args) {
    Args forms = formsOf(args);
    if (forms.size() < 2) {
        throw LispError(L"too few arguments");
    }
    const std::wstring& name = symbolName(forms[0]);
    // The list is evaluated before the loop variable is bound, so (foreach x x ...) can walk the
    // outer x.
    Value list = eval(forms[1]);
    if (list && !isCons(list)) {
        badArgument(L"listp", list);
    }
    Bindings scope;
    // This saves the outer value so that it returns after the loop; the steps below then assign
    // the variable directly.
    scope.bind(name, nullptr);
    Value last;
    // The walk follows its own cell pointer, so assigning the loop variable in the body does not
    // disturb it. A dotted tail is not visited: (1 2 . 3) runs for 1 and 2.
    for (Value cell = list; isCons(cell); cell = cell->cdr) {
        setGlobal(name, cell->car);
        last = evalBody(args->cdr->cdr);
    }
    return last;
}

// Evaluation stops at the first nil. Success yields T rather than the last value, and with no
// arguments the result is T.
RECURSIVE_FRAME Value formAnd(const Value& args) {
    for (const Value& form : formsOf(args)) {
        if (!eval(form)) {
            return nullptr;
        }
    }
    return symT();
}

// Evaluation stops at the first non-nil value but returns T instead of that value; with no
// arguments the result is nil.
RECURSIVE_FRAME Value formOr(const Value& args) {
    for (const Value& form : formsOf(args)) {
        if (eval(form)) {
            return symT();
        }
    }
    return nullptr;
}

const std::unordered_map<std::wstring, SpecialForm>& specialForms() {
    static const std::unordered_map<std::wstring, SpecialForm> forms = {
        {L"QUOTE", formQuote},    {L"FUNCTION", formFunction},
        {L"SETQ", formSetq},      {L"DEFUN", formDefun},
        {L"LAMBDA", formLambda},  {L"IF", formIf},
        {L"DEFUN-Q", formDefunQ}, {L"COND", formCond},
        {L"PROGN", formProgn},    {L"WHILE", formWhile},
        {L"REPEAT", formRepeat},  {L"FOREACH", formForeach},
        {L"AND", formAnd},        {L"OR", formOr},
    };
    return forms;
}

// A special form named where a function is expected, as in (apply 'and ...), evaluates
// itself with the arguments quoted.
Value specialFormAsFunction(const std::wstring& name, SpecialForm form) {
    return makeSubr(name, [form](Args& a) {
        Args quoted;
        for (const auto& arg : a) {
            // The arguments are already values. Without the quote the special form would evaluate
            // them again, and a list such as (1 2) would be taken as a call.
            quoted.push_back(makeList({makeSym(L"QUOTE"), arg}));
        }
        return form(makeList(quoted));
    });
}

// Resolves a name in order: global, built-in, special form. A global that is nil counts as missing
// and falls through to the next.
Value functionNamed(const std::wstring& name) {
    Value fn = lookupGlobal(name);
    if (!fn) {
        fn = lookupBuiltin(name);
    }
    if (!fn) {
        auto special = specialForms().find(name);
        if (special != specialForms().end()) {
            return specialFormAsFunction(name, special->second);
        }
    }
    if (isListFunction(fn)) {
        // The function is rebuilt from its list on every lookup, so a program's changes to the
        // list show at the next call.
        return makeLambda(name, fn);
    }
    if (!isFunction(fn)) {
        throw LispError(L"no function definition: " + name);
    }
    return fn;
}

RECURSIVE_FRAME Value evalCall(const Value& form) {
    const Value& head = form->car;
    if (isType(head, Type::Sym)) {
        // Special forms are tried first, so in head position a global of the same name does not
        // replace them.
        auto special = specialForms().find(head->text);
        if (special != specialForms().end()) {
            return special->second(form->cdr);
        }
    }
    // The function is resolved before any argument is evaluated, so an undefined name fails
    // without the arguments' side effects. A head that is not a symbol is evaluated: in ((lambda
    // (x) x) 5) it yields a function object, which is applied to 5.
    Value fn = isType(head, Type::Sym) ? functionNamed(head->text) : functionOf(eval(head));
    Args args = formsOf(form->cdr);
    for (auto& arg : args) {
        arg = eval(arg);
    }
    return applyFunction(fn, args);
}

} // namespace

DepthGuard::DepthGuard() {
    checkStackReserve();
    if (++g_callDepth > kMaxCallDepth) {
        // Undone by hand since the destructor will not run, and before the throw because raising
        // the error reads this count.
        --g_callDepth;
        throw LispError(L"stack overflow", true);
    }
}

DepthGuard::~DepthGuard() {
    --g_callDepth;
}

EvaluationScope::EvaluationScope() {
    ++g_evaluations;
}

EvaluationScope::~EvaluationScope() {
    --g_evaluations;
}

CatchBoundary::CatchBoundary() {
    ++g_catchBoundaries;
}

CatchBoundary::~CatchBoundary() {
    --g_catchBoundaries;
}

// Called first when a LispError is constructed and again by protectedRun after unwinding. The
// second call serves errors that were held back the first time, such as an overflow deep in calls;
// the offered flag keeps an error from reaching the handler twice.
void offerToErrorHandler(LispError& e) {
    if (e.offered || g_evaluations == 0 || g_catchBoundaries > 0 || g_inErrorHandler) {
        return;
    }
    // Out of stack or depth, there is no room to run the handler until the evaluation has
    // unwound completely.
    if (e.overflow && g_callDepth > 0) {
        return;
    }
    e.offered = true;
    Value handler = lookupGlobal(L"*ERROR*");
    if (!handler) {
        return;
    }
    struct InHandler {
        InHandler() { g_inErrorHandler = true; }
        ~InHandler() { g_inErrorHandler = false; }
    } inHandler;
    Args message{makeStr(e.text)};
    try {
        applyFunction(handler, message);
    } catch (LispError& failure) {
        // An error in the handler itself is reported the default way, instead of the first.
        failure.offered = true;
        // The failure is marked as offered because protectedRun tries again once g_inErrorHandler
        // is false, and would otherwise pass the handler its own error.
        throw;
    }
    // Reached only when the handler returned normally; it tells protectedRun not to print the
    // error line.
    e.reported = true;
}

[[noreturn]] void badArgument(const wchar_t* predicate, const Value& v) {
    throw LispError(std::wstring(L"bad argument type: ") + predicate + L": " + prin1Text(v));
}

// Both limits are inclusive: IF passes 2 and 3, so two or three forms are accepted.
void checkArity(const Args& args, size_t least, size_t most) {
    if (args.size() < least) {
        throw LispError(L"too few arguments");
    }
    if (args.size() > most) {
        throw LispError(L"too many arguments");
    }
}

// Reals are rejected, not rounded: (repeat 2.0 ...) is an error.
int32_t intArg(const Value& v) {
    if (!isType(v, Type::Int)) {
        badArgument(L"fixnump", v);
    }
    return v->integer;
}

double numberArg(const Value& v) {
    if (!isNumber(v)) {
        badArgument(L"numberp", v);
    }
    return numberOf(v);
}

const std::wstring& stringArg(const Value& v) {
    if (!isType(v, Type::Str)) {
        badArgument(L"stringp", v);
    }
    return v->text;
}

RECURSIVE_FRAME Value eval(const Value& form) {
    if (!form) {
        return nullptr;
    }
    switch (form->type) {
    case Type::Sym: {
        // T is answered before any lookup, so a global stored under that name is not consulted.
        if (form->text == L"T") {
            return form;
        }
        Value v = lookupGlobal(form->text);
        // An unbound symbol is not an error: it evaluates to the built-in of that name, or else to
        // nil.
        return v ? v : lookupBuiltin(form->text);
    }
    case Type::List: {
        FormGuard guard;
        return evalCall(form);
    }
    default:
        return form;
    }
}

RECURSIVE_FRAME Value evalBody(const Value& forms) {
    Value last;
    Value cell = forms;
    for (; isCons(cell); cell = cell->cdr) {
        last = eval(cell->car);
    }
    return last;
}

// Accepts a function object, a symbol naming one, or a quoted (lambda ...) list, so functions such
// as apply can be given any of the three.
Value functionOf(const Value& fn) {
    if (isFunction(fn)) {
        return fn;
    }
    if (isType(fn, Type::Sym)) {
        return functionNamed(fn->text);
    }
    if (isCons(fn) && isSym(fn->car, L"LAMBDA")) {
        return makeLambda(L"", fn->cdr);
    }
    throw LispError(L"bad function: " + prin1Text(fn));
}

RECURSIVE_FRAME Value applyFunction(const Value& fn, Args& args) {
    // This local copy keeps the function alive while it runs, even if its body redefines its own
    // name.
    Value function = functionOf(fn);
    DepthGuard guard;
    switch (function->type) {
    case Type::Usubr:
        return applyLambda(*function->lambda, args);
    case Type::Exsubr:
        return callExternal(function, args);
    default:
        // A function defined by the host follows the same protocol as a module function, so it
        // takes the external route; other built-ins are called directly.
        return function->host ? callExternal(function, args) : function->builtin(args);
    }
}

// Raising an error offers it to *error* at once, so the handler runs where the error
// happened, with the failing functions' local bindings still in place, as the dialect does.
// Unwinding afterwards is one throw, without catching and rethrowing at every level.
LispError::LispError(const std::wstring& message, bool overflow)
    : std::runtime_error("lisp error"), text(message), overflow(overflow) {
    // This runs while the exception is still being constructed. If the handler itself fails, its
    // error leaves the constructor and is thrown in place of this one.
    offerToErrorHandler(*this);
}

} // namespace lisp

namespace lisp {

void printErrorLine(const std::wstring& message) {
    std::wstring line;
    const std::wstring& shown = HostTranscript::instance().text();
    if (!shown.empty() && shown.back() != L'\n') {
        // The message starts on a fresh line only if the transcript does not already end with one.
        line = L"\n";
    }
    line += L"; error: " + message + L"\n";
    // The text is passed as an argument, not as the format, so a percent sign in a message prints
    // as it is.
    acutPrintf(L"%s", line.c_str());
}

} // namespace lisp

namespace {

using lisp::LispError;
using lisp::Value;

// Runs an evaluation to its end: on the evaluation stack, with an error printed as its one
// line, or handed to the user's *error*.
template <class Body> LispOutcome protectedRun(Body body) {
    LispOutcome outcome;
    lisp::onEvaluationStack([&] {
        std::wstring failure;
        bool reported = false;
        // Declared outside the try so that the count is still raised in the catch blocks; at zero,
        // offerToErrorHandler would ignore the error.
        lisp::EvaluationScope evaluation;
        try {
            lisp::ensureBuiltins();
            Value v;
            try {
                v = body();
            } catch (const lisp::Incomplete& e) {
                // Unclosed text becomes a LispError here, so it reaches *ERROR* and the printed
                // line like other errors.
                throw LispError(lisp::incompleteMessage(e));
            }
            outcome.value = lisp::prin1Text(v);
            return;
        } catch (LispError& e) {
            failure = e.text;
            try {
                // The calls of this evaluation have unwound by now, so an overflow held back
                // earlier can have its handler run.
                lisp::offerToErrorHandler(e);
                reported = e.reported;
            } catch (const LispError& inHandler) {
                failure = inHandler.text;
            } catch (...) {
                failure = L"unexpected failure in evaluation";
            }
        } catch (const std::bad_alloc&) {
            failure = L"insufficient memory";
        } catch (...) {
            failure = L"unexpected failure in evaluation";
        }
        outcome.ok = false;
        outcome.error = failure;
        if (!reported) {
            lisp::printErrorLine(failure);
        }
    });
    return outcome;
}

// Both "foo" and "c:foo" become "C:FOO"; a null name becomes "C:".
std::wstring commandSymbol(const wchar_t* name) {
    std::wstring text = name ? name : L"";
    if (text.size() < 2 || (text[0] != L'c' && text[0] != L'C') || text[1] != L':') {
        text = L"C:" + text;
    }
    return lisp::upperCase(text);
}

} // namespace

LispOutcome lispEvaluate(const std::wstring& text) {
    return protectedRun([&] {
        lisp::Reader reader(text);
        Value last;
        while (!reader.atEnd()) {
            // Each form is evaluated before the next is read, so in "(setq a 1) (b" the assignment
            // has taken effect when the unclosed form fails. Text without forms returns nil.
            last = lisp::eval(reader.read());
        }
        return last;
    });
}

LispOutcome lispLoadFile(const std::wstring& path) {
    return protectedRun([&] { return lisp::loadFile(path); });
}

bool lispIsComplete(const std::wstring& text) {
    try {
        lisp::Reader reader(text);
        while (!reader.atEnd()) {
            // Forms are only read, never evaluated, so asking has no effect on the program's
            // state.
            reader.read();
        }
    } catch (const lisp::Incomplete&) {
        return false;
    } catch (...) {
        // Malformed text is complete: evaluating it reports the fault.
    }
    return true;
}

bool lispIsCommand(const wchar_t* name) {
    // This lookup runs outside protectedRun, so the built-ins must be set up here.
    lisp::ensureBuiltins();
    std::wstring symbol = commandSymbol(name);
    Value fn = lisp::lookupGlobal(symbol);
    return lisp::isFunction(fn ? fn : lisp::lookupBuiltin(symbol));
}

bool lispRunCommand(const wchar_t* name) {
    // Checking first makes an unknown command return false without printing an error or calling
    // *ERROR*.
    if (!lispIsCommand(name)) {
        return false;
    }
    std::wstring symbol = commandSymbol(name);
    return protectedRun([&] {
               lisp::Args none;
               return lisp::applyFunction(lisp::makeSym(symbol), none);
           })
        .ok;
}
