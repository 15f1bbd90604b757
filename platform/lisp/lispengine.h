// The engine's inside: reader, evaluator, the builtins' helpers and the conversions between
// LISP values and result buffers.
#pragma once

#include "lisp/adsdef.h"
#include "lisp/lispvalue.h"

#include <functional>
#include <string>

namespace lisp {

// The input ended inside a form: a list, or a string.
struct Incomplete {
    bool inString = false;
};
// "malformed list on input" or "malformed string on input".
std::wstring incompleteMessage(const Incomplete& e);

class Reader {
public:
    explicit Reader(const std::wstring& text);
    bool atEnd();
    Value read(int depth = 0);

private:
    void skipBlank();
    Value readString();
    const std::wstring& m_text;
    size_t m_pos = 0;
};

Value eval(const Value& form);
Value evalBody(const Value& forms);
// fn may be a function, a symbol naming one, or a (lambda ...) list.
Value applyFunction(const Value& fn, Args& args);
Value functionOf(const Value& fn);
// A module's or the host's function, through the argument and result stack of the bridge.
Value callExternal(const Value& fn, Args& args);
Value loadFile(const std::wstring& path);

// Guards one nested function call against runaway recursion.
class DepthGuard {
public:
    DepthGuard();
    ~DepthGuard();
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// Runs an evaluation on a stack large enough for deep recursion (a thread of its own), or
// directly when already on it; exceptions reach the caller.
void onEvaluationStack(const std::function<void()>& body);
// "stack overflow" when the evaluation stack is nearly used up.
void checkStackReserve();

// One evaluation started by the host or a module: errors inside it go to *error*.
class EvaluationScope {
public:
    EvaluationScope();
    ~EvaluationScope();
    EvaluationScope(const EvaluationScope&) = delete;
    EvaluationScope& operator=(const EvaluationScope&) = delete;
};

// Errors inside one (vl-catch-all-apply, a module's acedInvoke) are the catcher's: they do
// not go to *error*.
class CatchBoundary {
public:
    CatchBoundary();
    ~CatchBoundary();
    CatchBoundary(const CatchBoundary&) = delete;
    CatchBoundary& operator=(const CatchBoundary&) = delete;
};
// Calls the user's *error* with the message, once per error, inside an evaluation and
// unless a catch boundary is active; marks the error reported when the handler ran.
void offerToErrorHandler(LispError& e);

// A builtin function under its upper-case name.
void defineFunction(const std::wstring& upperName, Builtin fn);
Value boolValue(bool b); // T or nil
// The elements of a proper list; "bad argument type: listp" for anything else.
Args listElements(const Value& list);
// The argument lists of mapcar and the like: the k-th elements of the lists from `first` on,
// as far as the shortest list goes.
std::vector<Args> sideBySide(const Args& lists, size_t first);

[[noreturn]] void badArgument(const wchar_t* predicate, const Value& v);
void checkArity(const Args& args, size_t least, size_t most);
int32_t intArg(const Value& v);
double numberArg(const Value& v);
const std::wstring& stringArg(const Value& v);
bool equalValues(const Value& a, const Value& b, double fuzz, int depth = 0);

// A point argument: a list of two or three numbers; "bad argument type: 2D/3D point" else.
struct Point {
    double x = 0, y = 0, z = 0;
    bool is3d = false;
};
Point pointArg(const Value& v);
Value pointValue(const Point& p); // a list of two or three reals

// Result buffers to values: every element of a chain, as LISP sees it.
Args valuesOfChain(const resbuf* chain);
// A value appended to a chain as the bridge hands arguments to a module.
void appendAsResbuf(const Value& v, resbuf*& head, resbuf*& tail, int depth = 0);

// wcmatch: whether the text matches the wildcard pattern.
bool wildcardMatch(const std::wstring& text, const std::wstring& pattern);

// The one line an error prints, on a line of its own.
void printErrorLine(const std::wstring& message);

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& text);

// The output functions' optional file at fileIndex: the text goes there, or to the command
// line when there is none (false).
bool writeOutput(const Args& a, size_t fileIndex, const std::wstring& text);
std::wstring fileDescription(const LispFile& file);
// The full name of a file found as given or in the host's support folders; "" when none.
std::wstring findFile(const std::wstring& name);

void registerCoreBuiltins();
void registerMathBuiltins();
void registerTextBuiltins();
void registerFileBuiltins();
void registerUnitBuiltins();
void registerGeometryBuiltins();
void registerHostBuiltins();
void registerVlBuiltins();
// Entity lists, selection sets, commands, variables and input (builtins_drawing.cpp).
void registerDrawingBuiltins();
void ensureBuiltins();

} // namespace lisp
