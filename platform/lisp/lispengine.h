// The engine's inside: reader, evaluator, the builtins' helpers and the conversions between
// LISP values and result buffers.
#pragma once

#include "lisp/adsdef.h"
#include "lisp/lispvalue.h"

#include <string>

namespace lisp {

// The input ended inside a form.
struct Incomplete {};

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

// Guards against runaway recursion in evaluation and in data walks.
class DepthGuard {
public:
    DepthGuard();
    ~DepthGuard();
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

[[noreturn]] void badArgument(const wchar_t* predicate, const Value& v);
void checkArity(const Args& args, size_t least, size_t most);
int32_t intArg(const Value& v);
double numberArg(const Value& v);
const std::wstring& stringArg(const Value& v);
bool equalValues(const Value& a, const Value& b, double fuzz, int depth = 0);

// Result buffers to values: every element of a chain, as LISP sees it.
Args valuesOfChain(const resbuf* chain);
// A value appended to a chain as the bridge hands arguments to a module.
void appendAsResbuf(const Value& v, resbuf*& head, resbuf*& tail, int depth = 0);

// The one line an error prints, on a line of its own.
void printErrorLine(const std::wstring& message);

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& text);

void registerCoreBuiltins();
void registerMathBuiltins();
void registerTextBuiltins();
// Entity lists, selection sets, commands, variables and input (builtins_drawing.cpp).
void registerDrawingBuiltins();
void ensureBuiltins();

} // namespace lisp
