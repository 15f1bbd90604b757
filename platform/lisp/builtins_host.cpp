// LISP over the host editor: system variables, coordinate systems and alerts.
#include "ed/aced.h"
#include "lisp/adslib.h"
#include "lisp/lispengine.h"
#include "lisp/lispstate.h"

#include <climits>
#include <cstdlib>

namespace lisp {
namespace {

// Passes LISP values to the host editor and back: system variables as single result buffers,
// coordinate systems as short codes, and points as three coordinates. SETVAR fills its buffer
// through settingOf and TRANS through systemOf, while GETVAR goes the other way through
// valuesOfChain. Values the editor refuses become errors naming the argument, except that an
// unknown variable read by GETVAR gives nil.
[[noreturn]] void settingRejected(const std::wstring& name, const Value& v) {
    throw LispError(L"variable setting rejected: " + prin1Text(makeStr(name)) + L" " +
                    prin1Text(v));
}

// What setvar hands the editor; texts stay owned by the value.
bool settingOf(const Value& v, resbuf& rb) {
    rb.rbnext = nullptr;
    if (isType(v, Type::Int)) {
        // The type follows the size of the number: 32767 goes as a short and 32768 as a long.
        if (v->integer >= SHRT_MIN && v->integer <= SHRT_MAX) {
            rb.restype = RTSHORT;
            rb.resval.rint = static_cast<short>(v->integer);
        } else {
            rb.restype = RTLONG;
            rb.resval.rlong = v->integer;
        }
        return true;
    }
    if (isType(v, Type::Real)) {
        rb.restype = RTREAL;
        rb.resval.rreal = v->real;
        return true;
    }
    if (isType(v, Type::Str)) {
        rb.restype = RTSTR;
        // The text is borrowed, so the value must outlive the editor call and this buffer must not
        // be released with acutRelRb.
        rb.resval.rstring = const_cast<ACHAR*>(v->text.c_str());
        return true;
    }
    if (isCons(v)) {
        Point p = pointArg(v);
        rb.restype = p.is3d ? RT3DPOINT : RTPOINT;
        rb.resval.rpoint[0] = p.x;
        rb.resval.rpoint[1] = p.y;
        rb.resval.rpoint[2] = p.z;
        return true;
    }
    // nil ends here too; SETVAR reports it as a rejected setting.
    return false;
}

// A coordinate system of trans: 0 world, 1 the current UCS, 2 the view (3 paper space and
// entity systems are refused by the editor).
resbuf systemOf(const Value& v) {
    resbuf rb{};
    if (!isType(v, Type::Int)) {
        rb.restype = RTNONE;
        return rb;
    }
    rb.restype = RTSHORT;
    // Limiting the number before the cast keeps it from wrapping into a valid code: 65536 would
    // become 0, the world, but is passed as 32767.
    rb.resval.rint = static_cast<short>(std::max(-1, std::min<int32_t>(v->integer, SHRT_MAX)));
    return rb;
}

} // namespace

void registerHostBuiltins() {
    defineFunction(L"GETVAR", [](Args& a) -> Value {
        checkArity(a, 1, 1);
        resbuf rb{};
        if (acedGetVar(stringArg(a[0]).c_str(), &rb) != RTNORM) {
            return nullptr;
        }
        rb.rbnext = nullptr;
        // The value must be made before the string is freed below. The buffer itself is on the
        // stack, so its string is what has to be released.
        Args values = valuesOfChain(&rb);
        if (rb.restype == RTSTR) {
            std::free(rb.resval.rstring);
        }
        return values.empty() ? nullptr : values[0];
    });
    defineFunction(L"SETVAR", [](Args& a) {
        checkArity(a, 2, 2);
        const std::wstring& name = stringArg(a[0]);
        resbuf rb{};
        // The order matters: if settingOf fails, the buffer has no type set and acedSetVar is not
        // called.
        if (!settingOf(a[1], rb) || acedSetVar(name.c_str(), &rb) != RTNORM) {
            settingRejected(name, a[1]);
        }
        return a[1];
    });
    defineFunction(L"TRANS", [](Args& a) {
        checkArity(a, 3, 4);
        Point p = pointArg(a[0]);
        resbuf from = systemOf(a[1]);
        resbuf to = systemOf(a[2]);
        ads_point in = {p.x, p.y, p.z};
        ads_point out = {0, 0, 0};
        int displacement = a.size() == 4 && a[3] ? 1 : 0;
        if (acedTrans(in, &from, &to, displacement, out) != RTNORM) {
            // The one the editor cannot translate from or to the world is named.
            resbuf world = systemOf(makeInt(0));
            // Trying the source against the world tells which side failed: if that works, the
            // target is named.
            bool fromFails = acedTrans(in, &from, &world, displacement, out) != RTNORM;
            throw LispError(L"bad argument value: coordinate system: " +
                            prin1Text(fromFails ? a[1] : a[2]));
        }
        return pointValue({out[0], out[1], out[2], true});
    });
    defineFunction(L"ALERT", [](Args& a) {
        checkArity(a, 1, 1);
        acedAlert(stringArg(a[0]).c_str());
        return Value();
    });
    defineFunction(L"TEXTSCR", [](Args& a) {
        checkArity(a, 0, 0);
        acedTextScr();
        return Value();
    });
    defineFunction(L"GRAPHSCR", [](Args& a) {
        checkArity(a, 0, 0);
        acedGraphScr();
        return Value();
    });
    // The variables of the process environment.
    defineFunction(L"GETENV", [](Args& a) -> Value {
        checkArity(a, 1, 1);
        const char* value = std::getenv(narrow(stringArg(a[0])).c_str());
        // A variable that is set but empty gives "", so nil means it does not exist.
        return value ? makeStr(widen(value)) : nullptr;
    });
    // The object model is always there; loading it changes nothing.
    defineFunction(L"VL-LOAD-COM", [](Args& a) {
        checkArity(a, 0, 0);
        return Value();
    });
}

} // namespace lisp
