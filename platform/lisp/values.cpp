#include "lisp/lispvalue.h"

#include "lisp/blockpool.h"

#include <cassert>
#include <cwctype>

namespace lisp {

namespace {

using ObjectPool = BlockPool<sizeof(Object)>;

// Numbers, conses and names never hold a text or extras: their destructor has nothing to do
// but drop the car and cdr, which releaseObject has taken over already, and is not run.
// Another's may free values in turn, so the run pauses for it.
[[gnu::always_inline]] inline bool isPlain(Type type) {
    switch (type) {
    case Type::Int:
    case Type::Real:
    case Type::List:
    case Type::Ename:
    case Type::Pickset:
        return true;
    default:
        return false;
    }
}

// Frees an object whose car and cdr releaseObject has taken over.
[[gnu::always_inline]] inline void freeStorage(Object* object, ObjectPool::Run& freed) noexcept {
    if (isPlain(object->type)) {
        assert(object->text.empty() && !object->extras);
    } else {
        object->car.detach();
        object->cdr.detach();
        freed.pause();
        object->~Object();
        freed.resume();
    }
    freed.release(object);
}

} // namespace

// Lists as long as memory and nests as deep would overflow the stack if each value freed the
// ones it holds by recursion. Here a list's cells are followed one after another, and values
// whose last reference goes that hold others wait on a stack of their own; an element that
// holds only values holding nothing (a pair of atoms, the commonest element there is) is
// freed on the spot. A flat list or a list of pairs never has anything waiting.
void releaseObject(Object* object) noexcept {
    constexpr size_t kInline = 64;
    Object* waiting[kInline];
    size_t count = 0;
    std::vector<Object*> more; // deep nests only
    ObjectPool::Run freed;
    auto holdsNothing = [](const Object* held) __attribute__((always_inline)) {
        return !held->car && !held->cdr;
    };
    // A value that holds nothing, freed once its last reference goes.
    auto dropLeaf = [&](Object * held) __attribute__((always_inline)) {
        if (--held->references == 0) {
            freeStorage(held, freed);
        }
    };
    auto wait = [&](Object * held) __attribute__((always_inline)) {
        if (count < kInline) {
            waiting[count++] = held;
        } else {
            more.push_back(held);
        }
    };
    for (;;) {
        // The object's car and cdr are taken over as they are: freeStorage does not run the
        // destructor that would drop them.
        Object* cdr = object->cdr.get();
        Object* car = object->car.get();
        freeStorage(object, freed);
        if (car && --car->references == 0) {
            Object* first = car->car.get();
            Object* second = car->cdr.get();
            if ((!first || holdsNothing(first)) && (!second || holdsNothing(second))) {
                freeStorage(car, freed);
                if (first) {
                    dropLeaf(first);
                }
                if (second) {
                    dropLeaf(second);
                }
            } else {
                wait(car);
            }
        }
        if (cdr && --cdr->references == 0) {
            object = cdr;
        } else if (!more.empty()) {
            object = more.back();
            more.pop_back();
        } else if (count > 0) {
            object = waiting[--count];
        } else {
            return;
        }
    }
}

const Value* g_sharedInts = nullptr;

namespace {

Value newInt(int32_t value) {
    auto v = newObject(Type::Int);
    v->integer = value;
    return v;
}

const std::vector<Value>& sharedInts() {
    static const std::vector<Value> ints = [] {
        std::vector<Value> made;
        made.reserve(kLastSharedInt - kFirstSharedInt + 1);
        for (int32_t i = kFirstSharedInt; i <= kLastSharedInt; ++i) {
            made.push_back(newInt(i));
        }
        return made;
    }();
    g_sharedInts = ints.data();
    return ints;
}

} // namespace

Value makeIntSlowly(int32_t value) {
    if (value >= kFirstSharedInt && value <= kLastSharedInt) {
        return sharedInts()[value - kFirstSharedInt];
    }
    return newInt(value);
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
