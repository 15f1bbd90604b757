// The LISP engine's values: atoms, conses and functions, shared by reference. Lists never
// point back at themselves (there is no destructive list surgery), so reference counting
// frees everything; nil is the null value. The count sits in the value itself and is not
// atomic: values belong to the evaluation, which runs on one thread at a time.
#pragma once

#include "lisp/blockpool.h"

#include <cstddef>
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

// A counted reference to a value, or nil.
class Value {
public:
    Value() noexcept = default;
    Value(std::nullptr_t) noexcept {}
    // Takes a reference to the object.
    explicit Value(Object* object) noexcept;
    Value(const Value& other) noexcept;
    Value(Value&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    ~Value();
    Value& operator=(const Value& other) noexcept {
        Value(other).swap(*this);
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        Value(std::move(other)).swap(*this);
        return *this;
    }

    Object* get() const noexcept { return m_object; }
    Object* operator->() const noexcept { return m_object; }
    Object& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }
    // The references to the object, 0 for nil.
    long use_count() const noexcept;
    void reset() noexcept { Value().swap(*this); }
    // Gives up the reference without dropping it: the caller now owns it.
    // Takes over a reference already counted for it.
    static Value adopt(Object* object) noexcept {
        Value v;
        v.m_object = object;
        return v;
    }
    // Takes over a reference already counted for it, holding nothing before: what it held
    // is not looked at.
    void adoptIntoEmpty(Object* object) noexcept { m_object = object; }
    Object* detach() noexcept {
        Object* object = m_object;
        m_object = nullptr;
        return object;
    }
    void swap(Value& other) noexcept {
        Object* object = m_object;
        m_object = other.m_object;
        other.m_object = object;
    }
    friend bool operator==(const Value& a, const Value& b) noexcept {
        return a.m_object == b.m_object;
    }
    friend bool operator==(const Value& a, std::nullptr_t) noexcept { return !a.m_object; }

private:
    Object* m_object = nullptr;
};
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
    ~Object() = default; // releaseObject takes car and cdr out first: no recursion
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t references = 0; // the Values that hold it
    Type type;
    // What an atom carries; one at a time, by type, so the cells and numbers a program makes
    // by the thousand stay small.
    union {
        int64_t name[2] = {0, 0}; // Ename, Pickset
        int32_t integer;          // Int
        double real;              // Real
        int code;                 // Exsubr: the function code given to acedDefun
        int (*host)();            // Subr defined by the host through the bridge; else null
    };
    Value car, cdr;    // List
    std::wstring text; // Str contents; Sym, Subr and Exsubr names
    // What only functions and files carry, kept apart for the same reason.
    struct Extras {
        Builtin builtin;                      // Subr
        std::shared_ptr<const Lambda> lambda; // Usubr
        std::shared_ptr<LispFile> file;       // File
    };
    std::unique_ptr<Extras> extras;

    // The host function of a Subr the bridge defined, or null.
    int (*hostFunction() const)() { return type == Type::Subr ? host : nullptr; }
};

// Gives the object's storage back once its last reference is gone.
void releaseObject(Object* object) noexcept;

inline Value::Value(Object* object) noexcept : m_object(object) {
    if (m_object) {
        ++m_object->references;
    }
}

inline Value::Value(const Value& other) noexcept : m_object(other.m_object) {
    if (m_object) {
        ++m_object->references;
    }
}

inline Value::~Value() {
    if (m_object && --m_object->references == 0) {
        releaseObject(m_object);
    }
}

inline long Value::use_count() const noexcept {
    return m_object ? static_cast<long>(m_object->references) : 0;
}

// A LISP runtime error; the message is what follows "; error: ".
struct LispError : std::runtime_error {
    // Offers the error to the user's *error* (see the evaluator).
    explicit LispError(const std::wstring& message, bool overflow = false);
    std::wstring text;
    bool overflow;         // out of stack or depth: handled only once enough is free again
    bool offered = false;  // a user's *error* has had its chance (or there was none)
    bool reported = false; // a user's *error* ran, so the default line is not printed
};

// A new value of the type, its other fields empty; values come from a pool of their own.
inline Value newObject(Type type) {
    auto* object = new (BlockPool<sizeof(Object)>::allocate()) Object(type);
    object->references = 1;
    return Value::adopt(object);
}
// Integers never change once made and eq compares them by value, so the small ones that
// programs and look-up tables use all the time are made once and shared.
constexpr int32_t kFirstSharedInt = -128;
constexpr int32_t kLastSharedInt = 1023;
extern const Value* g_sharedInts; // null until the first of them is asked for
Value makeIntSlowly(int32_t value);
inline Value makeInt(int32_t value) {
    if (value >= kFirstSharedInt && value <= kLastSharedInt && g_sharedInts) {
        return g_sharedInts[value - kFirstSharedInt];
    }
    return makeIntSlowly(value);
}
inline Value makeReal(double value) {
    Value v = newObject(Type::Real);
    v->real = value;
    return v;
}
Value makeStr(std::wstring text);
Value makeSym(const std::wstring& name); // the name is stored upper case
inline Value cons(Value car, Value cdr) {
    Value v = newObject(Type::List);
    v->car = std::move(car);
    v->cdr = std::move(cdr);
    return v;
}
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
