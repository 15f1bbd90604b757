// The LISP engine's values: atoms, conses and functions, shared by reference. Lists never
// point back at themselves (there is no destructive list surgery), so reference counting
// frees everything; nil is the null value.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lisp {

enum class Type {
    Int,
    Real,
    Str,
    Sym,
    List,
    Ename,
    Pickset,
    Subr,
    Usubr,
    Exsubr,
    File,          // a file opened by (open ...)
    CatchAllError, // what vl-catch-all-apply answers for an error; text is the message
};

struct Object;
struct LispFile; // an open file: see files.cpp
using Value = std::shared_ptr<Object>;
using Args = std::vector<Value>;
using Builtin = std::function<Value(Args&)>;

// A function written in LISP: parameters, locals after "/", and the body forms.
struct Lambda {
    std::wstring name; // empty for an anonymous lambda
    std::vector<std::wstring> params;
    std::vector<std::wstring> locals;
    Value body; // list of forms
};

struct Object {
    explicit Object(Type t) : type(t) {}
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Type type;
    int32_t integer = 0;
    double real = 0.0;
    std::wstring text;                    // Str contents; Sym, Subr and Exsubr names
    Value car, cdr;                       // List
    int64_t name[2] = {0, 0};             // Ename, Pickset
    Builtin builtin;                      // Subr
    std::shared_ptr<const Lambda> lambda; // Usubr
    int code = 0;                         // Exsubr: the function code given to acedDefun
    int (*host)() = nullptr;              // Subr defined by the host through the bridge
    std::shared_ptr<LispFile> file;       // File
};

// A LISP runtime error; the message is what follows "; error: ".
struct LispError : std::runtime_error {
    // Offers the error to the user's *error* (see the evaluator).
    explicit LispError(const std::wstring& message, bool overflow = false);
    std::wstring text;
    bool overflow;         // out of stack or depth: handled only once enough is free again
    bool offered = false;  // a user's *error* has had its chance (or there was none)
    bool reported = false; // a user's *error* ran, so the default line is not printed
};

Value makeInt(int32_t value);
Value makeReal(double value);
Value makeStr(std::wstring text);
Value makeSym(const std::wstring& name); // the name is stored upper case
Value cons(Value car, Value cdr);
Value makeName(Type type, const int64_t name[2]);
Value makeSubr(const std::wstring& name, Builtin builtin);
Value makeList(const Args& items, Value tail = nullptr);

Value symT();
// The symbol without a name: what (princ) answers, it prints as nothing.
Value symQuiet();

inline bool isType(const Value& v, Type t) {
    return v && v->type == t;
}
inline bool isCons(const Value& v) {
    return isType(v, Type::List);
}
inline bool isNumber(const Value& v) {
    return isType(v, Type::Int) || isType(v, Type::Real);
}
inline bool isFunction(const Value& v) {
    return isType(v, Type::Subr) || isType(v, Type::Usubr) || isType(v, Type::Exsubr);
}
bool isSym(const Value& v, const wchar_t* upperName);
double numberOf(const Value& v); // callers check isNumber first
std::wstring upperCase(const std::wstring& text);

std::wstring prin1Text(const Value& v);
std::wstring princText(const Value& v);
std::wstring formatReal(double value);

// Nesting deeper than this in data or in evaluation is refused with an error rather than
// running the host out of stack.
constexpr int kMaxDepth = 1500;
// Nested function calls allowed, builtins included: a LISP function may recurse some 20,000
// levels even through mapcar or apply. Evaluation runs on a stack sized for that (see
// evalstack.cpp); running short of stack first ends in the same error.
constexpr int kMaxCallDepth = 50000;
// Forms nested inside one function body. Written code never comes near; a form built in a
// loop and handed to eval can.
constexpr int kMaxFormDepth = 10000;

} // namespace lisp
