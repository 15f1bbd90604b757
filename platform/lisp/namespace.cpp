/*
 * Keeps a separate set of LISP globals for each document key, plus a default set used when no
 * document is selected. lispSelectNamespace switches the shared current pointer, creating a
 * document's set on first use, and global look-ups and assignments then act on whatever is
 * current. Builtins and the call stack sit outside these sets, so switching leaves them alone.
 */
#include "lisp/engine.h"
#include "lisp/lispstate.h"

namespace lisp {
namespace {

struct Namespaces {
    std::shared_ptr<Namespace> fallback = std::make_shared<Namespace>();
    std::map<const void*, std::shared_ptr<Namespace>> byDocument;
    // Must stay declared after fallback, since members are initialized in declaration order.
    std::shared_ptr<Namespace> current = fallback;
    std::unordered_map<std::wstring, Value> builtins;
};

Namespaces& namespaces() {
    static Namespaces all;
    return all;
}

} // namespace

std::shared_ptr<Namespace> currentNamespace() {
    return namespaces().current;
}

Namespace& currentSpace() {
    return *namespaces().current;
}

Value lookupGlobal(const std::wstring& upperName) {
    auto& globals = namespaces().current->globals;
    auto it = globals.find(upperName);
    return it == globals.end() ? nullptr : it->second;
}

void setGlobal(const std::wstring& upperName, Value value) {
    auto& globals = namespaces().current->globals;
    if (value) {
        globals[upperName] = std::move(value);
    } else {
        // Storing nil removes the entry; look-ups answer nil for a missing name, so both read the
        // same.
        globals.erase(upperName);
    }
}

Value lookupBuiltin(const std::wstring& upperName) {
    auto& builtins = namespaces().builtins;
    auto it = builtins.find(upperName);
    return it == builtins.end() ? nullptr : it->second;
}

void defineBuiltin(const std::wstring& upperName, Value function) {
    namespaces().builtins[upperName] = std::move(function);
}

std::vector<CallFrame>& callStack() {
    static std::vector<CallFrame> frames;
    return frames;
}

} // namespace lisp

void lispSelectNamespace(const void* documentKey) {
    auto& all = lisp::namespaces();
    if (!documentKey) {
        all.current = all.fallback;
        return;
    }
    auto& slot = all.byDocument[documentKey];
    if (!slot) {
        slot = std::make_shared<lisp::Namespace>();
    }
    all.current = slot;
}

void lispDropNamespace(const void* documentKey) {
    auto& all = lisp::namespaces();
    if (!documentKey) {
        // The default namespace cannot go away; dropping it empties it.
        auto fresh = std::make_shared<lisp::Namespace>();
        // Compared before fallback is replaced; afterwards the old default could no longer be
        // recognized as current.
        if (all.current == all.fallback) {
            all.current = fresh;
        }
        all.fallback = fresh;
        return;
    }
    auto it = all.byDocument.find(documentKey);
    if (it == all.byDocument.end()) {
        return;
    }
    // Whatever runs on after the drop sees the default namespace.
    if (all.current == it->second) {
        all.current = all.fallback;
    }
    // Drops only the map's share, so a holder of currentNamespace()'s pointer keeps the namespace
    // alive.
    all.byDocument.erase(it);
}
