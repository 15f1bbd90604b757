// The engine's state between calls: one namespace per document (its LISP globals and the
// functions modules defined in it), and the stack of external calls in progress.
#pragma once

#include "lisp/adsdef.h"
#include "lisp/lispvalue.h"

#include <map>
#include <memory>
#include <unordered_map>

namespace lisp {

struct Namespace {
    std::unordered_map<std::wstring, Value> globals; // by upper-case symbol name
    std::map<int, int (*)()> handlers;               // acedRegFunc, by function code
};

// The namespace selected now; a default one exists before any document selects its own.
std::shared_ptr<Namespace> currentNamespace();
// The same, for a look-up that keeps no hold on it.
Namespace& currentSpace();

Value lookupGlobal(const std::wstring& upperName);
void setGlobal(const std::wstring& upperName, Value value);
// Builtins and host functions shared by every namespace.
Value lookupBuiltin(const std::wstring& upperName);
void defineBuiltin(const std::wstring& upperName, Value function);

// One external function call in progress: what acedGetArgs copies and acedRet... sets.
struct CallFrame {
    const Args* args = nullptr; // the call's arguments, made into elements when asked for
    Value result;
    int code = 0;
};
std::vector<CallFrame>& callStack();

} // namespace lisp
