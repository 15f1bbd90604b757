#include "ed/aced.h"
#include "lisp/adslib.h"
#include "lisp/chainwalk.h"
#include "lisp/engine.h"
#include "lisp/lispengine.h"
#include "lisp/lispstate.h"
#include "lisp/rbtypes.h"

#include <climits>
#include <memory>

namespace lisp {
namespace {

void link(resbuf* rb, resbuf*& head, resbuf*& tail) {
    (head ? tail->rbnext : head) = rb;
    tail = rb;
}

bool isPointList(const Value& v, size_t& count) {
    count = 0;
    Value cell = v;
    for (; isCons(cell); cell = cell->cdr) {
        if (!isType(cell->car, Type::Real) || ++count > 3) {
            return false;
        }
    }
    return !cell && (count == 2 || count == 3);
}

Value pointList(const ads_real* p, int dims) {
    Value list;
    for (int i = dims - 1; i >= 0; --i) {
        list = cons(makeReal(p[i]), std::move(list));
    }
    return list;
}

// An element that reads as one value by itself, and that value.
constexpr uint32_t singleBit(int type) {
    return uint32_t(1) << (type - RTNONE);
}
constexpr uint32_t kSingleTypes =
    singleBit(RTNIL) | singleBit(RTT) | singleBit(RTVOID) | singleBit(RTSHORT) | singleBit(RTLONG) |
    singleBit(RTREAL) | singleBit(RTANG) | singleBit(RTORINT) | singleBit(RTSTR) |
    singleBit(RTENAME) | singleBit(RTPICKS) | singleBit(RTPOINT) | singleBit(RT3DPOINT);
static_assert(RTT - RTNONE < 32, "the single result types fit one mask");

inline bool isSingle(const resbuf* rb) {
    const unsigned offset = unsigned(rb->restype - RTNONE);
    return offset < 32 && ((kSingleTypes >> offset) & 1) != 0;
}

[[gnu::always_inline]] inline Value singleValue(const resbuf* rb) {
    // The numbers first: most elements are.
    if (rb->restype == RTREAL) {
        return makeReal(rb->resval.rreal);
    }
    if (rb->restype == RTSHORT) {
        return makeInt(rb->resval.rint);
    }
    if (rb->restype == RTLONG) {
        return makeInt(rb->resval.rlong);
    }
    switch (rb->restype) {
    case RTT:
        return symT();
    case RTVOID:
        return symQuiet();
    case RTSHORT:
        return makeInt(rb->resval.rint);
    case RTLONG:
        return makeInt(rb->resval.rlong);
    case RTREAL:
    case RTANG:
    case RTORINT:
        return makeReal(rb->resval.rreal);
    case RTSTR:
        return makeStr(rb->resval.rstring ? rb->resval.rstring : L"");
    case RTENAME:
        return makeName(Type::Ename, rb->resval.rlname);
    case RTPICKS:
        return makeName(Type::Pickset, rb->resval.rlname);
    case RTPOINT:
        return pointList(rb->resval.rpoint, 2);
    case RT3DPOINT:
        return pointList(rb->resval.rpoint, 3);
    default: // RTNIL
        return nullptr;
    }
}

// Whether RTLB a RTDOTE b RTLE, a and b single, starts at the element: most lists a module
// answers are made of such pairs.
[[gnu::always_inline]] inline bool isSimplePair(const resbuf* lb) {
    const resbuf* a = lb->rbnext;
    if (!a || !isSingle(a)) {
        return false;
    }
    const resbuf* dot = a->rbnext;
    if (!dot || dot->restype != RTDOTE) {
        return false;
    }
    const resbuf* b = dot->rbnext;
    return b && isSingle(b) && b->rbnext && b->rbnext->restype == RTLE;
}

// A list built front to back, one new cell at a time.
class ListBuilder {
public:
    void add(Value item) {
        Value cell = cons(std::move(item), nullptr);
        Object* added = cell.get();
        if (m_last) {
            m_last->cdr = std::move(cell);
        } else {
            m_head = std::move(cell);
        }
        m_beforeLast = m_last;
        m_last = added;
        ++m_count;
    }
    // The list ends in the tail instead of nil: a dotted list.
    void endWith(Value tail) {
        if (m_last) {
            m_last->cdr = std::move(tail);
        } else {
            m_head = std::move(tail);
        }
    }
    // Of two items or more, the last becomes the tail of the one before: (a b .) is (a . b).
    void lastAsTail() {
        if (m_count >= 2) {
            m_beforeLast->cdr = std::move(m_last->car);
            m_last = nullptr;
        }
    }
    size_t count() const { return m_count; }
    Value take() { return std::move(m_head); }

private:
    Value m_head;
    Object* m_last = nullptr;
    Object* m_beforeLast = nullptr;
    size_t m_count = 0;
};

// Walks a chain element by element; RTLB opens a list, closed by RTLE, or a pair written
// either as RTLB a RTDOTE b RTLE or as RTLB a b RTDOTE.
class ChainParser {
public:
    explicit ChainParser(const resbuf* chain) : m_at(chain) {}
    bool atEnd() const { return !m_at; }

    // False when the element is a stray bracket or of an unknown type: it is skipped.
    bool next(Value& out, int depth = 0) {
        const resbuf* rb = m_at;
        m_at = m_at->rbnext;
        if (isSingle(rb)) {
            out = singleValue(rb);
            return true;
        }
        if (rb->restype == RTLB) {
            out = list(depth + 1);
            return true;
        }
        return groupPair(rb, out);
    }

private:
    Value list(int depth) {
        if (depth > kMaxDepth) {
            throw LispError(L"stack overflow");
        }
        ListBuilder items;
        Value item;
        while (m_at) {
            if (m_at->restype == RTLE) {
                m_at = m_at->rbnext;
                return items.take();
            }
            if (m_at->restype == RTDOTE) {
                m_at = m_at->rbnext;
                bool tailFollows = m_at && m_at->restype != RTLE && m_at->restype != RTDOTE;
                if (tailFollows && next(item, depth)) {
                    if (m_at && m_at->restype == RTLE) {
                        m_at = m_at->rbnext;
                    }
                    items.endWith(std::move(item));
                    return items.take();
                }
                items.lastAsTail();
                return items.take();
            }
            if (next(item, depth)) {
                items.add(std::move(item));
            }
        }
        return items.take();
    }

    // A drawing-file group code element is the pair (code . value), as entity lists have it.
    static bool groupPair(const resbuf* rb, Value& out) {
        Value code = makeInt(rb->restype);
        switch (rbValueKind(rb->restype)) {
        case RbValueKind::Text:
            out = cons(code, makeStr(rb->resval.rstring ? rb->resval.rstring : L""));
            return true;
        case RbValueKind::Real:
            out = cons(code, makeReal(rb->resval.rreal));
            return true;
        case RbValueKind::Short:
            out = cons(code, makeInt(rb->resval.rint));
            return true;
        case RbValueKind::Long:
            out = cons(code, makeInt(rb->resval.rlong));
            return true;
        case RbValueKind::Point:
            out = cons(code, pointList(rb->resval.rpoint, 3));
            return true;
        case RbValueKind::Name:
            out = cons(code, makeName(Type::Ename, rb->resval.rlname));
            return true;
        case RbValueKind::None:
            if (rb->restype < 1000 && rb->restype > -1000) {
                out = makeList({code});
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    const resbuf* m_at;
};

// What acedRetList and acedRetVal make of a chain: one list given in brackets is that list,
// anything else is the list of the elements.
// The chains most module functions answer hold only single elements, lists in RTLB ... RTLE
// nested a few deep, and pairs RTLB a RTDOTE b RTLE. Such a chain is read in one loop: the
// list of its elements, and how many there are at its top. Any other chain answers false, for
// the parser to read; both read a chain the same way.
constexpr int kSimpleDepth = 16;

// New objects whose one reference the caller holds as a plain pointer while it builds,
// taken from the pool in a row.
class HeldObjects {
public:
    [[gnu::always_inline]] Object* make(Type type) {
        auto* object = new (m_take.allocate()) Object(type);
        object->references = 1;
        return object;
    }

    [[gnu::always_inline]] Object* single(const resbuf* rb) {
        if (rb->restype == RTREAL) {
            Object* real = make(Type::Real);
            real->real = rb->resval.rreal;
            return real;
        }
        // Anything else may come from the pool by itself.
        m_take.pause();
        Object* value = singleValue(rb).detach();
        m_take.resume();
        return value;
    }

    // Around anything else that may take from or give to the pool.
    void pause() noexcept { m_take.pause(); }
    void resume() noexcept { m_take.resume(); }

private:
    BlockPool<sizeof(Object)>::Take m_take;
};

bool readSimpleChain(const resbuf* chain, Value& out, size_t& count) {
    struct Open {
        Object* head; // held
        Object* last;
    };
    HeldObjects held;
    Open open[kSimpleDepth + 1]; // each set as its level opens
    int level = 0;
    open[0] = Open{};
    count = 0;
    // Whatever was made so far, on a failure: every object is linked in before it is filled.
    auto dropAll = [&] {
        held.pause();
        for (int i = 0; i <= level; ++i) {
            Value::adopt(open[i].head);
        }
    };
    // A new cell at the end of the list open at the level, its car for the caller to set.
    auto append = [&](int at) __attribute__((always_inline)) {
        Object* cell = held.make(Type::List);
        Open& list = open[at];
        if (list.last) {
            list.last->cdr = Value::adopt(cell);
        } else {
            list.head = cell;
        }
        list.last = cell;
        count += at == 0;
        return cell;
    };
    const resbuf* rb = chain;
    try {
        for (; rb; rb = rb->rbnext) {
            if (isSingle(rb)) {
                Object* cell = append(level);
                cell->car = Value::adopt(held.single(rb));
            } else if (rb->restype == RTLB) {
                if (isSimplePair(rb)) {
                    const resbuf* a = rb->rbnext;
                    const resbuf* b = a->rbnext->rbnext;
                    Object* cell = append(level);
                    Object* pair = held.make(Type::List);
                    cell->car = Value::adopt(pair);
                    pair->car = Value::adopt(held.single(a));
                    pair->cdr = Value::adopt(held.single(b));
                    rb = b->rbnext;
                } else if (level == kSimpleDepth) {
                    break;
                } else {
                    open[++level] = Open{};
                }
            } else if (rb->restype == RTLE && level > 0) {
                Object* cell = append(level - 1);
                cell->car = Value::adopt(open[level].head);
                --level;
            } else {
                break;
            }
        }
    } catch (...) {
        dropAll();
        throw;
    }
    if (rb || level != 0) {
        dropAll();
        return false;
    }
    out = Value::adopt(open[0].head);
    return true;
}

// The shape nearly every list a module answers has: RTLB, then atoms and pairs
// RTLB atom RTDOTE atom RTLE, then the RTLE that ends the chain. Read in one loop with the
// commonest atoms made in place; any other chain answers false, having made nothing that
// stays, for the general readers. Everything the loop works with is local, so that it stays
// in registers while the objects are written.
bool readFlatList(const resbuf* chain, Value& out) {
    using Pool = BlockPool<sizeof(Object)>;
    Pool::Take take;
    Object* head = nullptr;
    Object* last = nullptr;
    const Value* const sharedInts = g_sharedInts;
    auto make = [&take](Type type) __attribute__((always_inline)) {
        auto* object = new (take.allocate()) Object(type);
        object->references = 1;
        return object;
    };
    // The value of a single element, or false for any other element.
    auto atom = [&](const resbuf* rb, Object*& value) __attribute__((always_inline)) {
        int32_t integer;
        switch (rb->restype) {
        case RTREAL:
            value = make(Type::Real);
            value->real = rb->resval.rreal;
            return true;
        case RTSHORT:
            integer = rb->resval.rint;
            break;
        case RTLONG:
            integer = rb->resval.rlong;
            break;
        default:
            if (!isSingle(rb)) {
                return false;
            }
            take.pause();
            value = singleValue(rb).detach();
            take.resume();
            return true;
        }
        if (integer >= kFirstSharedInt && integer <= kLastSharedInt && sharedInts) {
            value = sharedInts[integer - kFirstSharedInt].get();
            ++value->references;
            return true;
        }
        take.pause();
        value = makeInt(integer).detach();
        take.resume();
        return true;
    };
    ChainWalk walk;
    const resbuf* rb = walk.next(chain, chain->rbnext);
    try {
        for (; rb && rb->restype != RTLE; rb = walk.next(rb, rb->rbnext)) {
            // Each object is linked in before it is filled, so that dropping the head frees
            // whatever was made, however the reading ends.
            Object* cell = make(Type::List);
            if (last) {
                last->cdr.adoptIntoEmpty(cell);
            } else {
                head = cell;
            }
            last = cell;
            Object* item = nullptr;
            if (rb->restype != RTLB) {
                if (!atom(rb, item)) {
                    break;
                }
                cell->car.adoptIntoEmpty(item);
                continue;
            }
            const resbuf* a = walk.next(rb, rb->rbnext);
            const resbuf* dot = a ? walk.next(a, a->rbnext) : nullptr;
            const resbuf* b = dot ? walk.next(dot, dot->rbnext) : nullptr;
            const resbuf* end = b ? walk.next(b, b->rbnext) : nullptr;
            if (!end || dot->restype != RTDOTE || end->restype != RTLE) {
                break;
            }
            Object* pair = make(Type::List);
            cell->car.adoptIntoEmpty(pair);
            if (!atom(a, item)) {
                break;
            }
            pair->car.adoptIntoEmpty(item);
            if (!atom(b, item)) {
                break;
            }
            pair->cdr.adoptIntoEmpty(item);
            rb = end;
        }
    } catch (...) {
        take.pause();
        Value::adopt(head);
        throw;
    }
    take.pause();
    if (!rb || rb->restype != RTLE || rb->rbnext) {
        Value::adopt(head);
        return false;
    }
    out = Value::adopt(head);
    return true;
}

Value valueOfList(const resbuf* chain) {
    if (chain->restype == RTLB) {
        Value flat;
        if (readFlatList(chain, flat)) {
            return flat;
        }
    }
    Value simple;
    size_t count = 0;
    if (readSimpleChain(chain, simple, count)) {
        if (count == 1 && chain->restype == RTLB) {
            return simple->car;
        }
        return simple;
    }
    ListBuilder items;
    Value first;
    ChainParser parser(chain);
    Value v;
    while (!parser.atEnd()) {
        if (parser.next(v)) {
            if (items.count() == 0) {
                first = v;
            }
            items.add(std::move(v));
        }
    }
    if (items.count() == 1 && chain->restype == RTLB) {
        return first;
    }
    return items.take();
}

int setResult(Value v) {
    auto& frames = callStack();
    if (frames.empty()) {
        return RTERROR;
    }
    frames.back().result = std::move(v);
    return RTNORM;
}

} // namespace

Args valuesOfChain(const resbuf* chain) {
    Args out;
    ChainParser parser(chain);
    Value v;
    while (!parser.atEnd()) {
        if (parser.next(v)) {
            out.push_back(v);
        }
    }
    return out;
}

void appendAsResbuf(const Value& v, resbuf*& head, resbuf*& tail, int depth) {
    if (depth > kMaxDepth) {
        throw LispError(L"stack overflow");
    }
    resbuf* rb = nullptr;
    size_t count = 0;
    if (!v) {
        rb = acutNewRb(RTNIL);
    } else {
        switch (v->type) {
        case Type::Int:
            if (v->integer >= SHRT_MIN && v->integer <= SHRT_MAX) {
                rb = acutNewRb(RTSHORT);
                rb->resval.rint = static_cast<short>(v->integer);
            } else {
                rb = acutNewRb(RTLONG);
                rb->resval.rlong = v->integer;
            }
            break;
        case Type::Real:
            rb = acutNewRb(RTREAL);
            rb->resval.rreal = v->real;
            break;
        case Type::Str:
            rb = acutNewRb(RTSTR);
            rb->resval.rstring = acutNewString(v->text.c_str());
            break;
        case Type::Sym:
            if (v->text == L"T") {
                rb = acutNewRb(RTT);
            } else if (v->text.empty()) {
                rb = acutNewRb(RTVOID); // what (princ) answers: no value to show
            } else {
                rb = acutNewRb(RTSTR);
                rb->resval.rstring = acutNewString(v->text.c_str());
            }
            break;
        case Type::Ename:
        case Type::Pickset:
            rb = acutNewRb(v->type == Type::Ename ? RTENAME : RTPICKS);
            rb->resval.rlname[0] = v->name[0];
            rb->resval.rlname[1] = v->name[1];
            break;
        case Type::List:
            if (isPointList(v, count)) {
                rb = acutNewRb(count == 2 ? RTPOINT : RT3DPOINT);
                size_t i = 0;
                for (Value cell = v; cell; cell = cell->cdr) {
                    rb->resval.rpoint[i++] = cell->car->real;
                }
                break;
            }
            link(acutNewRb(RTLB), head, tail);
            {
                Value cell = v;
                for (; isCons(cell); cell = cell->cdr) {
                    appendAsResbuf(cell->car, head, tail, depth + 1);
                }
                if (cell) {
                    appendAsResbuf(cell, head, tail, depth + 1);
                    link(acutNewRb(RTDOTE), head, tail);
                } else {
                    link(acutNewRb(RTLE), head, tail);
                }
            }
            return;
        default:
            throw LispError(L"bad argument type: " + prin1Text(v));
        }
    }
    link(rb, head, tail);
}

// Refuses, as appendAsResbuf would, a value that has no elements.
void checkConvertible(const Value& v, int depth = 0) {
    if (depth > kMaxDepth) {
        throw LispError(L"stack overflow");
    }
    if (!v) {
        return;
    }
    switch (v->type) {
    case Type::Int:
    case Type::Real:
    case Type::Str:
    case Type::Sym:
    case Type::Ename:
    case Type::Pickset:
        return;
    case Type::List: {
        Value cell = v;
        for (; isCons(cell); cell = cell->cdr) {
            checkConvertible(cell->car, depth + 1);
        }
        if (cell) {
            checkConvertible(cell, depth + 1);
        }
        return;
    }
    default:
        throw LispError(L"bad argument type: " + prin1Text(v));
    }
}

Value callExternal(const Value& fn, Args& args) {
    int (*handler)() = fn->hostFunction();
    if (!handler) {
        auto& handlers = currentSpace().handlers;
        auto it = handlers.find(fn->code);
        handler = it == handlers.end() ? nullptr : it->second;
    }
    if (!handler) {
        throw LispError(L"no function definition: " + upperCase(fn->text));
    }
    // The elements are made when the function asks for them; what cannot be made into
    // elements is refused before it runs.
    for (const auto& arg : args) {
        checkConvertible(arg);
    }
    auto& frames = callStack();
    frames.push_back(CallFrame{&args, nullptr, fn->hostFunction() ? -1 : fn->code});
    struct PopFrame {
        ~PopFrame() { callStack().pop_back(); }
    } pop;
    int status = RSERR;
    try {
        status = handler();
    } catch (...) {
        // A module's exception must not unwind through the interpreter.
        status = RSERR;
    }
    if (status == RSERR) {
        throw LispError(fn->text + L" failed");
    }
    return frames.back().result;
}

} // namespace lisp

using lisp::Value;

int acedDefun(const ACHAR* name, int code) {
    if (!name || !*name || code < 0) {
        return RTERROR;
    }
    auto fn = lisp::newObject(lisp::Type::Exsubr);
    fn->text = name;
    fn->code = code;
    lisp::setGlobal(lisp::upperCase(name), fn);
    return RTNORM;
}

int acedUndef(const ACHAR* name, int code) {
    if (!name) {
        return RTERROR;
    }
    std::wstring symbol = lisp::upperCase(name);
    Value fn = lisp::lookupGlobal(symbol);
    if (!lisp::isType(fn, lisp::Type::Exsubr) || fn->code != code) {
        return RTERROR;
    }
    lisp::setGlobal(symbol, nullptr);
    return RTNORM;
}

int acedRegFunc(int (*handler)(), int code) {
    auto& handlers = lisp::currentNamespace()->handlers;
    if (handler) {
        handlers[code] = handler;
    } else {
        handlers.erase(code);
    }
    return RTNORM;
}

int acedGetFunCode() {
    auto& frames = lisp::callStack();
    return frames.empty() ? RTERROR : frames.back().code;
}

resbuf* acedGetArgs() {
    auto& frames = lisp::callStack();
    if (frames.empty() || !frames.back().args) {
        return nullptr;
    }
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    try {
        // The call refused what could not be made into elements before it ran.
        for (const auto& arg : *frames.back().args) {
            lisp::appendAsResbuf(arg, head, tail);
        }
    } catch (...) {
        acutRelRb(head);
        return nullptr;
    }
    return head;
}

int acedRetInt(int value) {
    return lisp::setResult(lisp::makeInt(value));
}
int acedRetReal(ads_real value) {
    return lisp::setResult(lisp::makeReal(value));
}
int acedRetStr(const ACHAR* text) {
    return lisp::setResult(lisp::makeStr(text ? text : L""));
}
int acedRetNil() {
    return lisp::setResult(nullptr);
}
int acedRetT() {
    return lisp::setResult(lisp::symT());
}
int acedRetVoid() {
    return lisp::setResult(lisp::symQuiet());
}
int acedRetPoint(const ads_point point) {
    return lisp::setResult(lisp::pointList(point, 3));
}

int acedRetName(const ads_name name, int type) {
    if (type != RTENAME && type != RTPICKS) {
        return RTERROR;
    }
    return lisp::setResult(
        lisp::makeName(type == RTENAME ? lisp::Type::Ename : lisp::Type::Pickset, name));
}

int acedRetVal(const resbuf* value) {
    if (!value) {
        return acedRetNil();
    }
    lisp::CatchBoundary status; // a failure is answered as RTERROR
    try {
        lisp::Args items = lisp::valuesOfChain(value);
        return lisp::setResult(items.empty() ? nullptr : items[0]);
    } catch (...) {
        return RTERROR;
    }
}

int acedRetList(const resbuf* list) {
    if (!list) {
        return acedRetNil();
    }
    lisp::CatchBoundary status;
    try {
        return lisp::setResult(lisp::valueOfList(list));
    } catch (...) {
        return RTERROR;
    }
}

int acedInvoke(const resbuf* request, resbuf** reply) {
    if (reply) {
        *reply = nullptr;
    }
    if (!request || request->restype != RTSTR || !request->resval.rstring) {
        return RTERROR;
    }
    std::wstring symbol = lisp::upperCase(request->resval.rstring);
    lisp::ensureBuiltins();
    Value fn = lisp::lookupGlobal(symbol);
    if (!lisp::isFunction(fn)) {
        fn = lisp::lookupBuiltin(symbol);
    }
    if (!lisp::isFunction(fn)) {
        return RTERROR; // a missing function is the caller's to handle, silently
    }
    // The caller handles a failure by its status, so the user's *error* is not involved.
    Value result;
    bool failed = false;
    lisp::onEvaluationStack([&] {
        lisp::CatchBoundary caller;
        try {
            lisp::Args args = lisp::valuesOfChain(request->rbnext);
            result = lisp::applyFunction(fn, args);
        } catch (const lisp::LispError& e) {
            lisp::printErrorLine(e.text);
            failed = true;
        } catch (...) {
            lisp::printErrorLine(std::wstring(request->resval.rstring) + L" failed");
            failed = true;
        }
    });
    if (failed) {
        return RTERROR;
    }
    if (!reply) {
        return RTNORM;
    }
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    lisp::CatchBoundary status;
    try {
        lisp::appendAsResbuf(result, head, tail);
    } catch (...) {
        acutRelRb(head);
        return RTERROR;
    }
    // A list reply arrives as its elements, without the outer brackets.
    if (head->restype == RTLB && tail->restype == RTLE && head->rbnext != tail) {
        resbuf* inner = head->rbnext;
        resbuf* last = head;
        while (last->rbnext != tail) {
            last = last->rbnext;
        }
        last->rbnext = nullptr;
        head->rbnext = nullptr;
        acutRelRb(head);
        acutRelRb(tail);
        head = inner;
    }
    *reply = head;
    return RTNORM;
}

void lispDefineHostFunction(const wchar_t* name, int (*handler)()) {
    if (!name || !*name || !handler) {
        return;
    }
    lisp::ensureBuiltins();
    auto fn = lisp::newObject(lisp::Type::Subr);
    fn->text = lisp::upperCase(name);
    fn->host = handler;
    lisp::defineBuiltin(fn->text, fn);
}
