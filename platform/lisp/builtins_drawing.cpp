// The LISP functions that reach the drawing and the user: entity lists, symbol tables,
// selection sets, commands and the input requests. Each is a thin layer
// over the editor's own functions (ed/), so LISP and modules see one behaviour.
#include "ed/aced.h"
#include "ed/edcommand.h"
#include "ed/edentity.h"
#include "ed/edinput.h"
#include "ed/edselect.h"
#include "lisp/adslib.h"
#include "lisp/engine.h"
#include "lisp/lispengine.h"
#include "lisp/lispstate.h"
#include "lisp/rbtypes.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace lisp {
namespace {

// Binds the drawing and input functions to LISP names: a call checks its arguments, turns them
// into names, points or result buffer chains, calls the editor and makes a LISP value of the
// status. RTNORM gives the result and a plain failure gives nil, while a cancelled request becomes
// an error through checkCancel. Entity lists go out through chainOfList and come back through
// listOfChain, with a Chain owning the buffers. Where a request answers RTKWORD, keywordInput must
// fetch the keyword before another request is made. None of the names exists for LISP until
// registerDrawingBuiltins has run.
void def(const std::wstring& name, Builtin fn) {
    defineBuiltin(name, makeSubr(name, std::move(fn)));
}

using Chain = std::unique_ptr<resbuf, int (*)(resbuf*)>;
// Ties a chain to acutRelRb, which releases every buffer linked from the head, so callers hold
// just the head. A null chain is a valid start, since unique_ptr does not call its deleter for
// null.
Chain owned(resbuf* chain) {
    return Chain(chain, acutRelRb);
}

// The returned pointer is borrowed from the value and must not outlive it. The built-ins meet this
// by keeping the value in their arguments during the editor call.
const int64_t* entityArg(const Value& v) {
    if (!isType(v, Type::Ename)) {
        badArgument(L"lentityp", v);
    }
    return v->name;
}

const int64_t* selectionArg(const Value& v) {
    if (!isType(v, Type::Pickset)) {
        badArgument(L"lselsetp", v);
    }
    return v->name;
}

Value nameValue(Type type, const ads_name name) {
    return makeName(type, name);
}

// Tests without raising an error, so SSGET can tell a point from a filter: (0 0) passes, while ((0
// . "LINE")) fails at its first element, which is a pair and not a number. nil counts zero numbers
// and fails too.
bool isPointList(const Value& v) {
    size_t n = 0;
    for (Value cell = v; isCons(cell); cell = cell->cdr) {
        if (!isNumber(cell->car)) {
            return false;
        }
        ++n;
    }
    return n == 2 || n == 3;
}

// The length test comes first because the loop writes p without a bound of its own; with two or
// three numbers i stays within p[2]. The third coordinate is preset, so (4 5) gives 4, 5, 0.
void pointArg(const Value& v, ads_point p) {
    if (!isPointList(v)) {
        badArgument(L"pointp", v);
    }
    p[2] = 0.0;
    int i = 0;
    for (Value cell = v; isCons(cell); cell = cell->cdr) {
        p[i++] = numberOf(cell->car);
    }
}

// The result has three reals even if the point was typed as two, so LISP callers can rely on the
// third element.
Value pointValue(const ads_point p) {
    return makeList({makeReal(p[0]), makeReal(p[1]), makeReal(p[2])});
}

// --- entity lists between LISP and result buffers --------------------------------------------

resbuf* newItem(int code) {
    return acutNewRb(code);
}

// One (code . value) item of an entity or filter list.
resbuf* itemOfPair(const Value& pair) {
    if (!isCons(pair) || !isType(pair->car, Type::Int)) {
        badArgument(L"dxf pair", pair);
    }
    // The group code decides which member of resval is filled, so the value must match the kind of
    // its code. The checks stand before newItem in the branches below, so a rejected value leaves
    // no buffer behind.
    int code = pair->car->integer;
    Value value = pair->cdr;
    resbuf* rb = nullptr;
    switch (rbValueKind(code)) {
    case RbValueKind::Text:
        if (!isType(value, Type::Str)) {
            badArgument(L"stringp", value);
        }
        rb = newItem(code);
        // The buffer gets its own copy of the text, because releasing the chain also frees the
        // strings in it; the LISP value keeps its own.
        rb->resval.rstring = acutNewString(value->text.c_str());
        return rb;
    case RbValueKind::Real:
        if (!isNumber(value)) {
            badArgument(L"numberp", value);
        }
        rb = newItem(code);
        rb->resval.rreal = numberOf(value);
        return rb;
    case RbValueKind::Short:
        // An integer outside 16 bits is refused here rather than cut: 70000 would otherwise reach
        // the drawing as 4464.
        if (!isType(value, Type::Int) || value->integer < SHRT_MIN || value->integer > SHRT_MAX) {
            badArgument(L"fixnump", value);
        }
        rb = newItem(code);
        rb->resval.rint = static_cast<short>(value->integer);
        return rb;
    case RbValueKind::Long:
        if (!isType(value, Type::Int)) {
            badArgument(L"fixnump", value);
        }
        rb = newItem(code);
        rb->resval.rlong = value->integer;
        return rb;
    case RbValueKind::Point: {
        rb = newItem(code);
        // Here the buffer exists before the value is checked, as pointArg writes straight into it,
        // so a bad point must release it before the error goes on. For (10 1.0 2.0) the value is
        // the rest of the list, (1.0 2.0), and z becomes 0.
        try {
            pointArg(value, rb->resval.rpoint);
        } catch (...) {
            acutRelRb(rb);
            throw;
        }
        return rb;
    }
    case RbValueKind::Name:
        if (!isType(value, Type::Ename)) {
            badArgument(L"lentityp", value);
        }
        rb = newItem(code);
        // Both halves of the name are copied, as an entity is identified by the pair.
        rb->resval.rlname[0] = value->name[0];
        rb->resval.rlname[1] = value->name[1];
        return rb;
    default:
        throw LispError(L"bad DXF group: " + prin1Text(pair));
    }
}

// A LISP entity (or filter) list as a chain: its pairs in order, and a (-3 ("APP" ...) ...)
// item as -3 followed by each application's 1001 item and data.
Chain chainOfList(const Value& list) {
    // The chain owns the buffers from the first append on, so an error in a later item releases
    // what has been built so far.
    Chain chain = owned(nullptr);
    resbuf* tail = nullptr;
    // The first buffer becomes the head held by chain and later ones hang on the tail, which keeps
    // the order of the list without walking it. An appended buffer must be a single one, since
    // tail is set to that buffer and not to the end of what follows it.
    auto append = [&](resbuf* rb) {
        if (tail == nullptr) {
            chain.reset(rb);
        } else {
            tail->rbnext = rb;
        }
        tail = rb;
    };
    // nil is refused as well, being no cons, so a caller that accepts an empty list has to test
    // for it first, as ENTMAKE does.
    if (!isCons(list)) {
        badArgument(L"listp", list);
    }
    for (Value cell = list; isCons(cell); cell = cell->cdr) {
        Value item = cell->car;
        // Extended data is caught before itemOfPair, which expects one value after the code and
        // not a list of applications. (-3 ("APP" (1000 . "x") (1070 . 5))) becomes the four
        // buffers -3, 1001 "APP", 1000 "x" and 1070 5.
        if (isCons(item) && isType(item->car, Type::Int) && item->car->integer == -3) {
            append(newItem(-3));
            for (Value app = item->cdr; isCons(app); app = app->cdr) {
                Value body = app->car;
                if (!isCons(body) || !isType(body->car, Type::Str)) {
                    badArgument(L"xdata list", body);
                }
                resbuf* name = newItem(1001);
                name->resval.rstring = acutNewString(body->car->text.c_str());
                append(name);
                for (Value data = body->cdr; isCons(data); data = data->cdr) {
                    append(itemOfPair(data->car));
                }
            }
            continue;
        }
        append(itemOfPair(item));
    }
    return chain;
}

// An entity list from a chain: the pairs, then the extended data grouped by application.
Value listOfChain(resbuf* chain) {
    // When the search stops at -3 the loop's step has not run, so last is the buffer just before
    // it. It stays null if -3 is the head, and then there are no ordinary pairs to convert.
    resbuf* last = nullptr;
    resbuf* xdata = nullptr;
    for (resbuf* rb = chain; rb != nullptr; last = rb, rb = rb->rbnext) {
        if (rb->restype == -3) {
            xdata = rb;
            break;
        }
    }
    Args items;
    if (xdata != nullptr && last != nullptr) {
        // valuesOfChain follows rbnext to the end, so the chain is cut before the extended data
        // for the conversion. It is joined again afterwards, because the caller's Chain releases
        // from the head and would otherwise lose the rest.
        last->rbnext = nullptr;
        items = valuesOfChain(chain);
        last->rbnext = xdata;
    } else if (xdata == nullptr) {
        items = valuesOfChain(chain);
    }
    if (xdata != nullptr) {
        Args apps;
        Args current;
        Value appName;
        // Closes the group of the application read so far. On the first 1001 there is no name yet,
        // so nothing is added; an application without data gives a list of just its name.
        auto flush = [&] {
            if (appName) {
                apps.push_back(cons(appName, makeList(current)));
            }
            current.clear();
        };
        for (resbuf* rb = xdata->rbnext; rb != nullptr; rb = rb->rbnext) {
            if (rb->restype == 1001) {
                flush();
                appName = makeStr(rb->resval.rstring ? rb->resval.rstring : L"");
                continue;
            }
            // The buffer is taken out of the chain for a moment so that valuesOfChain converts
            // this one alone, then linked back so that the walk and the later release still reach
            // the rest.
            resbuf* next = rb->rbnext;
            rb->rbnext = nullptr;
            Args one = valuesOfChain(rb);
            rb->rbnext = next;
            current.insert(current.end(), one.begin(), one.end());
        }
        // The last application has no 1001 after it to close its group, so it is closed here. With
        // two applications A and B, A is added when B's name is met and B by this call.
        flush();
        items.push_back(cons(makeInt(-3), makeList(apps)));
    }
    return makeList(items);
}

// --- input requests ---------------------------------------------------------------------------

// A cancelled request ends the program, as on the host.
void checkCancel(int status) {
    // Callers test this before looking at the other statuses, as a cancel must stop the program
    // and not look like the nil of an empty answer.
    if (status == RTCAN) {
        throw LispError(L"Function cancelled");
    }
}

std::wstring keywordInput() {
    ACHAR text[512];
    // The request itself reports just RTKWORD; the keyword's text is held by the editor and read
    // in this second call.
    acedGetInput(text, 512);
    return text;
}

// (getpoint [pt] [msg]) and its kin: an optional base point and an optional prompt.
struct PointAndPrompt {
    // Kept apart from base because the origin is a proper base point: (0 0 0) given by the caller
    // and no point at all would otherwise look the same.
    bool hasBase = false;
    ads_point base = {0, 0, 0};
    std::wstring prompt;
};

PointAndPrompt pointAndPrompt(const Args& a, bool baseRequired) {
    checkArity(a, baseRequired ? 1 : 0, 2);
    PointAndPrompt out;
    // Arguments are told apart by type and not by place, so the prompt may come before the point.
    // nil is skipped, and of two strings the later one is used.
    for (const Value& v : a) {
        if (isType(v, Type::Str)) {
            out.prompt = v->text;
        } else if (v) {
            pointArg(v, out.base);
            out.hasBase = true;
        }
    }
    if (baseRequired && !out.hasBase) {
        badArgument(L"pointp", a.empty() ? nullptr : a[0]);
    }
    return out;
}

// A missing argument and nil both mean an empty prompt; other values go through stringArg, which
// does the type check.
std::wstring promptArg(const Args& a, size_t index) {
    if (a.size() <= index || !a[index]) {
        return L"";
    }
    return stringArg(a[index]);
}

// GETDIST and GETANGLE differ in the editor call alone. The result may be a real, a keyword as a
// string, or nil when the user gave no value, so LISP callers must test its type.
Value measured(Args& a, bool angle) {
    PointAndPrompt in = pointAndPrompt(a, false);
    ads_real value = 0.0;
    int status = angle ? acedGetAngle(in.hasBase ? in.base : nullptr, in.prompt.c_str(), &value)
                       : acedGetDist(in.hasBase ? in.base : nullptr, in.prompt.c_str(), &value);
    checkCancel(status);
    if (status == RTKWORD) {
        return makeStr(keywordInput());
    }
    return status == RTNORM ? makeReal(value) : nullptr;
}

} // namespace

void registerDrawingBuiltins() {
    def(L"ENTGET", [](Args& a) {
        checkArity(a, 1, 2);
        const int64_t* name = entityArg(a[0]);
        // With no application list this stays null and no extended data is asked for. Otherwise it
        // holds one string buffer for each name, in the order of the list.
        Chain apps = owned(nullptr);
        if (a.size() == 2 && a[1]) {
            resbuf* tail = nullptr;
            for (Value cell = a[1]; isCons(cell); cell = cell->cdr) {
                resbuf* rb = acutNewRb(RTSTR);
                rb->resval.rstring = acutNewString(stringArg(cell->car).c_str());
                if (tail == nullptr) {
                    apps.reset(rb);
                } else {
                    tail->rbnext = rb;
                }
                tail = rb;
            }
        }
        // The editor hands over a chain that the caller must release. listOfChain makes LISP
        // values from it before the Chain goes out of scope.
        Chain list = owned(acdbEntGetX(name, apps.get()));
        return list ? listOfChain(list.get()) : nullptr;
    });
    def(L"ENTMOD", [](Args& a) {
        checkArity(a, 1, 1);
        Chain chain = chainOfList(a[0]);
        // Success returns the caller's own list, not the entity as stored, so a program that needs
        // the stored state has to call ENTGET again.
        return acdbEntMod(chain.get()) == RTNORM ? a[0] : nullptr;
    });
    def(L"ENTMAKE", [](Args& a) {
        checkArity(a, 0, 1);
        // nil is answered here without a call to the editor, since chainOfList would raise an
        // error for it.
        if (a.empty() || !a[0]) {
            return Value();
        }
        Chain chain = chainOfList(a[0]);
        return acdbEntMake(chain.get()) == RTNORM ? a[0] : nullptr;
    });
    def(L"ENTDEL", [](Args& a) {
        checkArity(a, 1, 1);
        return acdbEntDel(entityArg(a[0])) == RTNORM ? a[0] : nullptr;
    });
    def(L"ENTLAST", [](Args& a) {
        checkArity(a, 0, 0);
        ads_name name;
        return acdbEntLast(name) == RTNORM ? nameValue(Type::Ename, name) : nullptr;
    });
    def(L"ENTNEXT", [](Args& a) {
        checkArity(a, 0, 1);
        ads_name name;
        // A null start asks for the first entity in the drawing. A program walks the drawing by
        // passing back the name it last got, until nil ends the walk.
        const int64_t* after = a.empty() || !a[0] ? nullptr : entityArg(a[0]);
        return acdbEntNext(after, name) == RTNORM ? nameValue(Type::Ename, name) : nullptr;
    });
    def(L"HANDENT", [](Args& a) {
        checkArity(a, 1, 1);
        ads_name name;
        return acdbHandEnt(stringArg(a[0]).c_str(), name) == RTNORM ? nameValue(Type::Ename, name)
                                                                    : nullptr;
    });
    def(L"TBLSEARCH", [](Args& a) {
        checkArity(a, 2, 3);
        // A third argument other than nil also moves the position of TBLNEXT, so that its next
        // call goes on after the entry found here.
        Chain list = owned(acdbTblSearch(stringArg(a[0]).c_str(), stringArg(a[1]).c_str(),
                                         a.size() == 3 && a[2] ? 1 : 0));
        return list ? listOfChain(list.get()) : nullptr;
    });
    def(L"TBLNEXT", [](Args& a) {
        checkArity(a, 1, 2);
        // The position in the table is kept by the editor between calls; a second argument other
        // than nil goes back to the first entry.
        Chain list = owned(acdbTblNext(stringArg(a[0]).c_str(), a.size() == 2 && a[1] ? 1 : 0));
        return list ? listOfChain(list.get()) : nullptr;
    });
    def(L"TBLOBJNAME", [](Args& a) {
        checkArity(a, 2, 2);
        ads_name name;
        return acdbTblObjName(stringArg(a[0]).c_str(), stringArg(a[1]).c_str(), name) == RTNORM
                   ? nameValue(Type::Ename, name)
                   : nullptr;
    });
    def(L"REGAPP", [](Args& a) {
        checkArity(a, 1, 1);
        return acdbRegApp(stringArg(a[0]).c_str()) == RTNORM ? a[0] : nullptr;
    });

    def(L"SSGET", [](Args& a) {
        checkArity(a, 0, 4);
        // Every argument is optional, so at moves on just when an argument has the form expected
        // next: mode, up to two points, then filter. For ("W" (0 0) (5 5) ((0 . "LINE"))) it goes
        // 1, 2, 3, 4.
        size_t at = 0;
        std::wstring mode;
        bool hasMode = false;
        if (at < a.size() && isType(a[at], Type::Str)) {
            mode = a[at++]->text;
            hasMode = true;
        }
        ads_point points[2];
        int pointCount = 0;
        while (at < a.size() && pointCount < 2 && isPointList(a[at])) {
            pointArg(a[at++], points[pointCount++]);
        }
        Chain filter = owned(nullptr);
        // Whatever is neither mode nor point is taken as a filter, so an argument of the wrong
        // type is reported by chainOfList as a bad list or pair.
        if (at < a.size()) {
            filter = chainOfList(a[at++]);
        }
        // Four arguments pass the count check even if they do not fit the order; a mode followed
        // by two filters still leaves one over here.
        if (at < a.size()) {
            throw LispError(L"too many arguments");
        }
        ads_name selection;
        int status =
            acedSSGet(hasMode ? mode.c_str() : nullptr, pointCount > 0 ? points[0] : nullptr,
                      pointCount > 1 ? points[1] : nullptr, filter.get(), selection);
        checkCancel(status);
        return status == RTNORM ? nameValue(Type::Pickset, selection) : nullptr;
    });
    def(L"SSNAME", [](Args& a) {
        checkArity(a, 2, 2);
        ads_name name;
        // The index counts from 0, and one past the end is a failed call and gives nil, so a loop
        // can run until nil instead of asking for SSLENGTH.
        return acedSSName(selectionArg(a[0]), intArg(a[1]), name) == RTNORM
                   ? nameValue(Type::Ename, name)
                   : nullptr;
    });
    def(L"SSLENGTH", [](Args& a) {
        checkArity(a, 1, 1);
        Adesk::Int32 length = 0;
        return acedSSLength(selectionArg(a[0]), &length) == RTNORM ? makeInt(length) : nullptr;
    });
    def(L"SSADD", [](Args& a) {
        checkArity(a, 0, 2);
        // Both arguments may be absent or nil: with neither the editor makes an empty set, with an
        // entity alone a new set holding it, and with both it adds to the given set.
        const int64_t* entity = !a.empty() && a[0] ? entityArg(a[0]) : nullptr;
        const int64_t* selection = a.size() == 2 && a[1] ? selectionArg(a[1]) : nullptr;
        ads_name result;
        return acedSSAdd(entity, selection, result) == RTNORM ? nameValue(Type::Pickset, result)
                                                              : nullptr;
    });
    def(L"SSDEL", [](Args& a) {
        checkArity(a, 2, 2);
        return acedSSDel(entityArg(a[0]), selectionArg(a[1])) == RTNORM ? a[1] : nullptr;
    });
    def(L"SSMEMB", [](Args& a) {
        checkArity(a, 2, 2);
        return acedSSMemb(entityArg(a[0]), selectionArg(a[1])) == RTNORM ? a[0] : nullptr;
    });

    def(L"COMMAND", [](Args& a) {
        if (a.empty()) {
            return Value();
        }
        // The editor's own commands come first: a command defined in LISP is run from here just
        // when the editor has none of that name.
        if (isType(a[0], Type::Str) && !edHasCommand(a[0]->text) &&
            lispIsCommand(a[0]->text.c_str())) {
            lispRunCommand(a[0]->text.c_str());
            return Value();
        }
        // These are plain pointers because appendAsResbuf moves both of them. Until the Chain
        // below takes over the head, the catch block is what releases the buffers.
        resbuf* head = nullptr;
        resbuf* tail = nullptr;
        try {
            for (const Value& v : a) {
                if (!v) {
                    // nil is Enter, as "" is.
                    resbuf* rb = acutNewRb(RTSTR);
                    rb->resval.rstring = acutNewString(L"");
                    (tail ? tail->rbnext : head) = rb;
                    tail = rb;
                    continue;
                }
                if (isCons(v)) {
                    // The check stands before the buffer is made, so pointArg cannot fail on it
                    // afterwards, while it is not yet linked and the catch block could not reach
                    // it.
                    if (!isPointList(v)) {
                        badArgument(L"command argument", v);
                    }
                    resbuf* rb = acutNewRb(RT3DPOINT);
                    pointArg(v, rb->resval.rpoint);
                    (tail ? tail->rbnext : head) = rb;
                    tail = rb;
                    continue;
                }
                appendAsResbuf(v, head, tail);
            }
        } catch (...) {
            acutRelRb(head);
            throw;
        }
        Chain request = owned(head);
        // A cancelled command ends the program like a cancelled request; other statuses are not
        // passed on, and the result is nil either way.
        checkCancel(acedCommandS(request.get()));
        return Value();
    });
    def(L"REDRAW", [](Args& a) {
        checkArity(a, 0, 2);
        const int64_t* entity = !a.empty() && a[0] ? entityArg(a[0]) : nullptr;
        // Without a mode the call is a plain redraw, mode 1; a null entity means the whole
        // viewport.
        int mode = a.size() == 2 ? intArg(a[1]) : 1;
        acedRedraw(entity, mode);
        return Value();
    });
    def(L"INITGET", [](Args& a) {
        checkArity(a, 0, 2);
        int bits = 0;
        std::wstring keywords;
        // Sorted by type, so the keywords may be given without bits. Whatever is left out goes to
        // the editor as 0 or an empty text, which clears that part for the next request.
        for (const Value& v : a) {
            if (isType(v, Type::Int)) {
                bits = v->integer;
            } else if (isType(v, Type::Str)) {
                keywords = v->text;
            } else if (v) {
                badArgument(L"stringp", v);
            }
        }
        acedInitGet(bits, keywords.c_str());
        return Value();
    });
    def(L"GETPOINT", [](Args& a) {
        PointAndPrompt in = pointAndPrompt(a, false);
        ads_point result;
        int status = acedGetPoint(in.hasBase ? in.base : nullptr, in.prompt.c_str(), result);
        checkCancel(status);
        if (status == RTKWORD) {
            return makeStr(keywordInput());
        }
        return status == RTNORM ? pointValue(result) : nullptr;
    });
    def(L"GETCORNER", [](Args& a) {
        PointAndPrompt in = pointAndPrompt(a, true);
        ads_point result;
        // The base needs no null case here, because pointAndPrompt has raised an error if none was
        // given.
        int status = acedGetCorner(in.base, in.prompt.c_str(), result);
        checkCancel(status);
        if (status == RTKWORD) {
            return makeStr(keywordInput());
        }
        return status == RTNORM ? pointValue(result) : nullptr;
    });
    def(L"GETDIST", [](Args& a) { return measured(a, false); });
    def(L"GETANGLE", [](Args& a) { return measured(a, true); });
    def(L"GETINT", [](Args& a) {
        checkArity(a, 0, 1);
        int value = 0;
        int status = acedGetInt(promptArg(a, 0).c_str(), &value);
        checkCancel(status);
        if (status == RTKWORD) {
            return makeStr(keywordInput());
        }
        return status == RTNORM ? makeInt(value) : nullptr;
    });
    def(L"GETREAL", [](Args& a) {
        checkArity(a, 0, 1);
        ads_real value = 0;
        int status = acedGetReal(promptArg(a, 0).c_str(), &value);
        checkCancel(status);
        if (status == RTKWORD) {
            return makeStr(keywordInput());
        }
        return status == RTNORM ? makeReal(value) : nullptr;
    });
    def(L"GETSTRING", [](Args& a) {
        checkArity(a, 0, 2);
        int cronly = 0;
        std::wstring prompt;
        // Two arguments are the flag and then the prompt. A single one is a prompt if it is a
        // string and the flag otherwise, so ("Name: ") prompts and (T) allows spaces in the
        // answer.
        if (a.size() == 2) {
            cronly = a[0] ? 1 : 0;
            prompt = promptArg(a, 1);
        } else if (a.size() == 1) {
            if (isType(a[0], Type::Str)) {
                prompt = a[0]->text;
            } else {
                cronly = a[0] ? 1 : 0;
            }
        }
        constexpr size_t kLongestLine = 2048;
        std::wstring buffer(kLongestLine, L'\0');
        int status = acedGetString(cronly, prompt.c_str(), buffer.data(), buffer.size());
        checkCancel(status);
        // The buffer is cut at the terminator; without this the LISP string would keep its full
        // 2048 characters, zeros included, and not compare equal to what was typed.
        buffer.resize(std::wcslen(buffer.c_str()));
        // An answer too long for the buffer is still returned, as the part that fitted, rather
        // than as nil.
        return status == RTNORM || status == RTINPUTTRUNCATED ? makeStr(buffer) : nullptr;
    });
    def(L"GETKWORD", [](Args& a) {
        checkArity(a, 0, 1);
        ACHAR buffer[512];
        // The keyword is the normal result of this request and arrives in the buffer with RTNORM,
        // so keywordInput is not needed.
        int status = acedGetKword(promptArg(a, 0).c_str(), buffer, 512);
        checkCancel(status);
        return status == RTNORM ? makeStr(buffer) : nullptr;
    });
    def(L"ENTSEL", [](Args& a) {
        checkArity(a, 0, 1);
        ads_name name;
        ads_point point;
        std::wstring prompt = promptArg(a, 0);
        // An empty prompt is passed as null so that the editor shows its own standard text instead
        // of a blank one.
        int status = acedEntSel(prompt.empty() ? nullptr : prompt.c_str(), name, point);
        checkCancel(status);
        if (status == RTKWORD) {
            return makeStr(keywordInput());
        }
        return status == RTNORM ? makeList({nameValue(Type::Ename, name), pointValue(point)})
                                : nullptr;
    });
}

} // namespace lisp
