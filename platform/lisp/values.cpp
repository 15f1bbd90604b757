#include "lisp/lispvalue.h"

#include "lisp/blockpool.h"

#include <cwctype>

namespace lisp {

namespace {

// Whether dropping the reference frees an object that holds further values: those are
// taken over by the destructor's own loop rather than freed by recursion.
[[gnu::always_inline]] inline bool freesChildren(const Value& v) {
    return v && v.use_count() == 1 && (v->car || v->cdr);
}

// Long lists and deep nests would otherwise be freed by recursion as deep as the data. Atoms
// and the values still shared elsewhere are let go at once; only the rest wait their turn.
__attribute__((noinline)) void freeChildren(Value& car, Value& cdr) {
    // Values wait on a stack of their own, without touching the heap unless deep nesting
    // of lists inside lists needs more.
    constexpr size_t kInline = 16;
    Value waiting[kInline];
    size_t count = 0;
    std::vector<Value> more;
    auto take = [&](Value & v) __attribute__((always_inline)) {
        if (!freesChildren(v)) {
            v.reset();
        } else if (count < kInline) {
            waiting[count++] = std::move(v);
        } else {
            more.push_back(std::move(v));
        }
    };
    // The tail waits below the head, so a list's elements are freed before its next cell
    // is reached, and a flat list never has more than two waiting.
    take(cdr);
    take(car);
    while (count > 0 || !more.empty()) {
        Value v;
        if (!more.empty()) {
            v = std::move(more.back());
            more.pop_back();
        } else {
            v = std::move(waiting[--count]);
        }
        take(v->cdr);
        take(v->car);
    }
}

} // namespace

Object::~Object() {
    if (freesChildren(car) || freesChildren(cdr)) {
        freeChildren(car, cdr);
    }
}

Value newObject(Type type) {
    return Value(new (BlockPool<sizeof(Object)>::allocate()) Object(type));
}

void releaseObject(Object* object) noexcept {
    object->~Object();
    BlockPool<sizeof(Object)>::release(object);
}

namespace {

Value newInt(int32_t value) {
    auto v = newObject(Type::Int);
    v->integer = value;
    return v;
}

// Integers never change once made and eq compares them by value, so the small ones that
// programs and look-up tables use all the time are made once and shared.
constexpr int32_t kFirstSharedInt = -128;
constexpr int32_t kLastSharedInt = 1023;

const std::vector<Value>& sharedInts() {
    static const std::vector<Value> ints = [] {
        std::vector<Value> made;
        made.reserve(kLastSharedInt - kFirstSharedInt + 1);
        for (int32_t i = kFirstSharedInt; i <= kLastSharedInt; ++i) {
            made.push_back(newInt(i));
        }
        return made;
    }();
    return ints;
}

} // namespace

Value makeInt(int32_t value) {
    if (value >= kFirstSharedInt && value <= kLastSharedInt) {
        return sharedInts()[value - kFirstSharedInt];
    }
    return newInt(value);
}

Value makeReal(double value) {
    auto v = newObject(Type::Real);
    v->real = value;
    return v;
}

Value makeStr(std::wstring text) {
    auto v = newObject(Type::Str);
    v->text = std::move(text);
    return v;
}

std::wstring upperCase(const std::wstring& text) {
    std::wstring out = text;
    for (auto& c : out) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    return out;
}

Value makeSym(const std::wstring& name) {
    std::wstring upper = upperCase(name);
    if (upper == L"NIL") {
        return nullptr;
    }
    auto v = newObject(Type::Sym);
    v->text = std::move(upper);
    return v;
}

Value cons(Value car, Value cdr) {
    auto v = newObject(Type::List);
    v->car = std::move(car);
    v->cdr = std::move(cdr);
    return v;
}

Value makeName(Type type, const int64_t name[2]) {
    auto v = newObject(type);
    v->name[0] = name[0];
    v->name[1] = name[1];
    return v;
}

Value makeSubr(const std::wstring& name, Builtin builtin) {
    auto v = newObject(Type::Subr);
    v->text = name;
    v->extras = std::make_unique<Object::Extras>();
    v->extras->builtin = std::move(builtin);
    return v;
}

Value makeList(const Args& items, Value tail) {
    Value list = std::move(tail);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        list = cons(*it, std::move(list));
    }
    return list;
}

Value symT() {
    static const Value t = makeSym(L"T");
    return t;
}

Value symQuiet() {
    static const Value quiet = makeSym(L"");
    return quiet;
}

bool isSym(const Value& v, const wchar_t* upperName) {
    return isType(v, Type::Sym) && v->text == upperName;
}

double numberOf(const Value& v) {
    return v->type == Type::Int ? static_cast<double>(v->integer) : v->real;
}

} // namespace lisp
