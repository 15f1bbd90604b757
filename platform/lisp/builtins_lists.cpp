/*
 * Registers the interpreter's list, symbol, type and equality functions, and runs the registration
 * of the other groups of built-ins. A null Value stands for nil and the empty list throughout, so
 * code here tests isCons before it follows car or cdr. Many functions flatten a list into Args
 * with listElements, work on the vector and build the result with makeList, while others walk the
 * cells directly and can return part of the list they were given. Equality has two layers:
 * equalValues compares structure and numbers, and leaves the remaining atoms to eqValues.
 * ensureBuiltins is the entry point that has to run before programs use these names.
 */
#include "lisp/lispengine.h"
#include "lisp/lispstate.h"

#include <cmath>

namespace lisp {
namespace {

// Lets nil through as the empty list, so callers still need their own isCons test before they
// dereference the result.
Value listArg(const Value& v) {
    if (v && !isCons(v)) {
        badArgument(L"listp", v);
    }
    return v;
}

// The car of nil is nil: listArg accepts null, and the isCons test then keeps it from being
// dereferenced.
Value carOf(const Value& v) {
    return isCons(listArg(v)) ? v->car : nullptr;
}
Value cdrOf(const Value& v) {
    return isCons(listArg(v)) ? v->cdr : nullptr;
}

// car, cdr and every combination of two to four letters: cadr is (car (cdr x)).
void defineAccessors() {
    constexpr int kLongestPath = 4;
    std::vector<std::wstring> paths = {L"A", L"D"};
    // Each pass puts A and D in front of the paths of the current length: 2 paths of one letter,
    // then 4, 8 and 16, which makes 30 names from CAR to CDDDDR.
    for (int level = 1; level < kLongestPath; ++level) {
        // The count is taken before the inner loop because that loop appends to the same vector.
        size_t count = paths.size();
        for (size_t i = 0; i < count; ++i) {
            if (paths[i].size() == static_cast<size_t>(level)) {
                paths.push_back(L"A" + paths[i]);
                paths.push_back(L"D" + paths[i]);
            }
        }
    }
    for (const auto& path : paths) {
        defineFunction(L"C" + path + L"R", [path](Args& a) {
            checkArity(a, 1, 1);
            Value v = a[0];
            // The letters apply from right to left: for CADR the path is "AD", so the cdr is taken
            // first and then its car.
            for (auto it = path.rbegin(); it != path.rend(); ++it) {
                v = *it == L'A' ? carOf(v) : cdrOf(v);
            }
            return v;
        });
    }
}

// Identity comes first and also covers two nils. Differing types are unequal, so the integer 1 and
// the real 1.0 are not eq.
bool eqValues(const Value& a, const Value& b) {
    if (a == b) {
        return true;
    }
    if (!a || !b || a->type != b->type) {
        return false;
    }
    switch (a->type) {
    case Type::Int:
        return a->integer == b->integer;
    case Type::Sym:
        return a->text == b->text;
    case Type::Ename:
    case Type::Pickset:
        return a->name[0] == b->name[0] && a->name[1] == b->name[1];
    // Two reals, strings or lists are eq only when they are the same object, which the first test
    // has already settled.
    default:
        return false;
    }
}

// The whole tree is compared before its parts, so a match is replaced in one piece and the
// replacement itself is not searched. Recursion follows car only, which means depth counts nesting
// and not the length of a list.
Value substitute(const Value& replacement, const Value& old, const Value& tree, int depth) {
    if (depth > kMaxDepth) {
        throw LispError(L"stack overflow");
    }
    if (equalValues(tree, old, 0.0)) {
        return replacement;
    }
    if (!isCons(tree)) {
        return tree;
    }
    Args items;
    Value cell = tree;
    for (; isCons(cell); cell = cell->cdr) {
        items.push_back(substitute(replacement, old, cell->car, depth + 1));
    }
    // After the loop, cell holds nil for a proper list or the final atom of a dotted one, and it
    // is passed on as the tail of the new list.
    return makeList(items, cell);
}

// Dereferences v at once, so the caller has to deal with nil first, as TYPE does.
std::wstring typeName(const Value& v) {
    switch (v->type) {
    case Type::Int:
        return L"INT";
    case Type::Real:
        return L"REAL";
    case Type::Str:
        return L"STR";
    case Type::Sym:
        return L"SYM";
    case Type::List:
        return L"LIST";
    case Type::Ename:
        return L"ENAME";
    case Type::Pickset:
        return L"PICKSET";
    case Type::Subr:
        return L"SUBR";
    case Type::Usubr:
        return L"USUBR";
    case Type::Exsubr:
        return L"EXSUBR";
    case Type::File:
        return L"FILE";
    case Type::CatchAllError:
        return L"VL-CATCH-ALL-APPLY-ERROR";
    }
    return L"SYM";
}

} // namespace

void defineFunction(const std::wstring& upperName, Builtin fn) {
    defineBuiltin(upperName, makeSubr(upperName, std::move(fn)));
}

Value boolValue(bool b) {
    return b ? symT() : nullptr;
}

// Copies the elements out in order; nil gives an empty vector. A dotted list is refused, with the
// whole list as the reported value and not just its tail.
Args listElements(const Value& list) {
    Args out;
    Value cell = listArg(list);
    for (; isCons(cell); cell = cell->cdr) {
        out.push_back(cell->car);
    }
    if (cell) {
        badArgument(L"listp", list);
    }
    return out;
}

// Turns lists into rows of arguments, starting at index first so that a leading function argument
// is skipped. The lists (1 2 3) and (a b) give the rows (1 a) and (2 b), because the shortest list
// sets the number of rows.
std::vector<Args> sideBySide(const Args& lists, size_t first) {
    std::vector<Args> columns;
    size_t shortest = SIZE_MAX;
    for (size_t i = first; i < lists.size(); ++i) {
        columns.push_back(listElements(lists[i]));
        shortest = std::min(shortest, columns.back().size());
    }
    // Without any column, shortest is still SIZE_MAX and must not be used as a size.
    std::vector<Args> rows(columns.empty() ? 0 : shortest);
    for (size_t k = 0; k < rows.size(); ++k) {
        for (const auto& column : columns) {
            rows[k].push_back(column[k]);
        }
    }
    return rows;
}

// Numbers compare by value whatever their type, so 1 equals 1.0 even with a fuzz of 0. The fuzz
// reaches numbers at every nesting level.
bool equalValues(const Value& a, const Value& b, double fuzz, int depth) {
    if (depth > kMaxDepth) {
        throw LispError(L"stack overflow");
    }
    Value x = a;
    Value y = b;
    // Walking the cdr in a loop keeps long lists from using up the depth limit; only nested cars
    // recurse.
    while (isCons(x) && isCons(y)) {
        if (!equalValues(x->car, y->car, fuzz, depth + 1)) {
            return false;
        }
        x = x->cdr;
        y = y->cdr;
    }
    if (isNumber(x) && isNumber(y)) {
        return std::fabs(numberOf(x) - numberOf(y)) <= fuzz;
    }
    if (isType(x, Type::Str) && isType(y, Type::Str)) {
        return x->text == y->text;
    }
    // What is left may be two tails of unequal length, one nil and the other a cons, and eqValues
    // finds those different.
    return eqValues(x, y);
}

void registerCoreBuiltins() {
    defineAccessors();
    defineFunction(L"CONS", [](Args& a) {
        checkArity(a, 2, 2);
        return cons(a[0], a[1]);
    });
    defineFunction(L"LIST", [](Args& a) { return makeList(a); });
    defineFunction(L"APPEND", [](Args& a) {
        Args all;
        for (const auto& list : a) {
            for (const auto& item : listElements(list)) {
                all.push_back(item);
            }
        }
        return makeList(all);
    });
    defineFunction(L"REVERSE", [](Args& a) {
        checkArity(a, 1, 1);
        Args items = listElements(a[0]);
        return makeList(Args(items.rbegin(), items.rend()));
    });
    defineFunction(L"LENGTH", [](Args& a) {
        checkArity(a, 1, 1);
        return makeInt(static_cast<int32_t>(listElements(a[0]).size()));
    });
    defineFunction(L"NTH", [](Args& a) {
        checkArity(a, 2, 2);
        int32_t n = intArg(a[0]);
        Value cell = listArg(a[1]);
        // Running off the end leaves cell at nil or a dotted atom, and a negative n skips the
        // loop; both cases return nil. For n = 1 and (a b c) one step is taken and b is returned.
        for (int32_t i = 0; i < n && isCons(cell); ++i) {
            cell = cell->cdr;
        }
        return n >= 0 && isCons(cell) ? cell->car : nullptr;
    });
    defineFunction(L"LAST", [](Args& a) {
        checkArity(a, 1, 1);
        Value cell = listArg(a[0]);
        // Stops on the last cons and not on what follows it, so (a b . c) gives b.
        while (isCons(cell) && isCons(cell->cdr)) {
            cell = cell->cdr;
        }
        return isCons(cell) ? cell->car : nullptr;
    });
    defineFunction(L"MEMBER", [](Args& a) {
        checkArity(a, 2, 2);
        for (Value cell = listArg(a[1]); isCons(cell); cell = cell->cdr) {
            if (equalValues(a[0], cell->car, 0.0)) {
                // The cell itself is returned, so the result shares its cells with the list that
                // was searched.
                return cell;
            }
        }
        // Value() and not nullptr, because a lambda without a declared return type needs all its
        // returns to have the same type.
        return Value();
    });
    defineFunction(L"ASSOC", [](Args& a) {
        checkArity(a, 2, 2);
        for (Value cell = listArg(a[1]); isCons(cell); cell = cell->cdr) {
            // Elements that are not pairs, nil included, are passed over and do not raise an
            // error.
            if (isCons(cell->car) && equalValues(a[0], cell->car->car, 0.0)) {
                return cell->car;
            }
        }
        return Value();
    });
    defineFunction(L"SUBST", [](Args& a) {
        checkArity(a, 3, 3);
        return substitute(a[0], a[1], listArg(a[2]), 0);
    });
    defineFunction(L"APPLY", [](Args& a) {
        checkArity(a, 2, 2);
        Args args = listElements(a[1]);
        return applyFunction(a[0], args);
    });
    defineFunction(L"MAPCAR", [](Args& a) {
        checkArity(a, 2, SIZE_MAX);
        // The function is resolved once, before the loop, so the same one is applied to each row.
        Value fn = functionOf(a[0]);
        Args results;
        for (auto& args : sideBySide(a, 1)) {
            results.push_back(applyFunction(fn, args));
        }
        return makeList(results);
    });
    defineFunction(L"EVAL", [](Args& a) {
        checkArity(a, 1, 1);
        return eval(a[0]);
    });
    defineFunction(L"DEFUN-Q-LIST-REF", [](Args& a) {
        checkArity(a, 1, 1);
        if (!isType(a[0], Type::Sym)) {
            badArgument(L"symbolp", a[0]);
        }
        return lookupGlobal(a[0]->text);
    });
    defineFunction(L"DEFUN-Q-LIST-SET", [](Args& a) {
        checkArity(a, 2, 2);
        if (!isType(a[0], Type::Sym)) {
            badArgument(L"symbolp", a[0]);
        }
        // Called only for its check: the new definition has to be a list or nil.
        listArg(a[1]);
        setGlobal(a[0]->text, a[1]);
        return a[0];
    });
    defineFunction(L"SET", [](Args& a) {
        checkArity(a, 2, 2);
        if (!isType(a[0], Type::Sym)) {
            badArgument(L"symbolp", a[0]);
        }
        setGlobal(a[0]->text, a[1]);
        return a[1];
    });
    defineFunction(L"TYPE", [](Args& a) {
        checkArity(a, 1, 1);
        return a[0] ? makeSym(typeName(a[0])) : nullptr;
    });
    defineFunction(L"NULL", [](Args& a) {
        checkArity(a, 1, 1);
        return boolValue(!a[0]);
    });
    defineFunction(L"NOT", [](Args& a) {
        checkArity(a, 1, 1);
        return boolValue(!a[0]);
    });
    defineFunction(L"ATOM", [](Args& a) {
        checkArity(a, 1, 1);
        // nil is not a cons, so it counts as an atom here and as a list in LISTP.
        return boolValue(!isCons(a[0]));
    });
    defineFunction(L"LISTP", [](Args& a) {
        checkArity(a, 1, 1);
        return boolValue(!a[0] || isCons(a[0]));
    });
    defineFunction(L"VL-CONSP", [](Args& a) {
        checkArity(a, 1, 1);
        return boolValue(isCons(a[0]));
    });
    defineFunction(L"NUMBERP", [](Args& a) {
        checkArity(a, 1, 1);
        return boolValue(isNumber(a[0]));
    });
    defineFunction(L"BOUNDP", [](Args& a) {
        checkArity(a, 1, 1);
        if (!a[0]) {
            return Value();
        }
        if (!isType(a[0], Type::Sym)) {
            badArgument(L"symbolp", a[0]);
        }
        // A symbol whose value is nil cannot be told from one without a value, so it counts as
        // unbound.
        return boolValue(eval(a[0]) != nullptr);
    });
    defineFunction(L"EQ", [](Args& a) {
        checkArity(a, 2, 2);
        return boolValue(eqValues(a[0], a[1]));
    });
    defineFunction(L"EQUAL", [](Args& a) {
        checkArity(a, 2, 3);
        double fuzz = a.size() == 3 ? numberArg(a[2]) : 0.0;
        return boolValue(equalValues(a[0], a[1], fuzz));
    });
}

void ensureBuiltins() {
    static bool done = false;
    if (!done) {
        // Set before the registrations run, so a call made while they are in progress returns at
        // once and does not start them again.
        done = true;
        registerCoreBuiltins();
        registerMathBuiltins();
        registerTextBuiltins();
        registerFileBuiltins();
        registerUnitBuiltins();
        registerGeometryBuiltins();
        registerHostBuiltins();
        registerVlBuiltins();
        registerDrawingBuiltins();
    }
}

} // namespace lisp
