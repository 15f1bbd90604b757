#include "lisp/lispvalue.h"

#include <cwctype>

namespace lisp {

// Long lists and deep nests would otherwise be freed by recursion as deep as the data.
Object::~Object() {
    std::vector<Value> pending;
    if (car) {
        pending.push_back(std::move(car));
    }
    if (cdr) {
        pending.push_back(std::move(cdr));
    }
    while (!pending.empty()) {
        Value v = std::move(pending.back());
        pending.pop_back();
        if (v.use_count() == 1) {
            if (v->car) {
                pending.push_back(std::move(v->car));
            }
            if (v->cdr) {
                pending.push_back(std::move(v->cdr));
            }
        }
    }
}

Value makeInt(int32_t value) {
    auto v = std::make_shared<Object>(Type::Int);
    v->integer = value;
    return v;
}

Value makeReal(double value) {
    auto v = std::make_shared<Object>(Type::Real);
    v->real = value;
    return v;
}

Value makeStr(std::wstring text) {
    auto v = std::make_shared<Object>(Type::Str);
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
    auto v = std::make_shared<Object>(Type::Sym);
    v->text = std::move(upper);
    return v;
}

Value cons(Value car, Value cdr) {
    auto v = std::make_shared<Object>(Type::List);
    v->car = std::move(car);
    v->cdr = std::move(cdr);
    return v;
}

Value makeName(Type type, const int64_t name[2]) {
    auto v = std::make_shared<Object>(type);
    v->name[0] = name[0];
    v->name[1] = name[1];
    return v;
}

Value makeSubr(const std::wstring& name, Builtin builtin) {
    auto v = std::make_shared<Object>(Type::Subr);
    v->text = name;
    v->builtin = std::move(builtin);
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
