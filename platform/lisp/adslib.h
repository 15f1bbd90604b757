// Stands in for the host's result-buffer functions and its bridge between LISP and the
// functions a module defines.
//
// Result buffers are allocated by acutNewRb / acutBuildList and released, a whole chain at
// a time, by acutRelRb, which also frees the texts of text elements (allocated with malloc,
// as acutNewString does).
#pragma once

#include "lisp/adsdef.h"
#include "lisp/blockpool.h"

#include <new>

// A new element of the type, its value empty. Made inline from the thread's own free blocks,
// so that a caller making elements in a row keeps the pool's count at hand; the pool's slow
// way is the one call.
resbuf* acutNewRbSlowly(int type);
inline resbuf* acutNewRb(int type) {
    void* storage = lisp::BlockPool<sizeof(resbuf)>::tryAllocate();
    if (!storage) {
        return acutNewRbSlowly(type);
    }
    auto* rb = ::new (storage) resbuf;
    rb->restype = static_cast<short>(type);
    return rb;
}
int acutRelRb(resbuf* chain);
// A copy of the text that a text element may own.
ACHAR* acutNewString(const ACHAR* text);
// Builds a chain from (type, value) arguments ending with 0. Values: RTSTR and text group
// codes take const ACHAR*, RTSHORT/RTLONG and integer group codes an int, RTREAL and real
// group codes a double, points a const ads_real*, RTENAME/RTPICKS an ads_name; RTLB, RTLE,
// RTDOTE, RTNIL, RTT, RTVOID and -3 take none. An unknown type answers null.
resbuf* acutBuildList(int type, ...);
// A deep copy of a chain (used by the bridge; handy for callers that keep arguments).
resbuf* acutCopyRb(const resbuf* chain);

// Defining functions for LISP in the current document's namespace.
int acedDefun(const ACHAR* name, int code);
int acedUndef(const ACHAR* name, int code);
int acedRegFunc(int (*handler)(), int code);

// Inside a call of a module function.
int acedGetFunCode();
// The arguments of the running call: a copy that the caller releases with acutRelRb.
resbuf* acedGetArgs();
int acedRetInt(int value);
int acedRetReal(ads_real value);
int acedRetStr(const ACHAR* text);
int acedRetName(const ads_name name, int type);
int acedRetPoint(const ads_point point);
int acedRetNil();
int acedRetT();
int acedRetVoid();
int acedRetVal(const resbuf* value);
int acedRetList(const resbuf* list);

// Calls a LISP function: request is the function's name (RTSTR) then its arguments. The reply
// belongs to the caller. Answers RTNORM, or RTERROR when the function is missing or failed.
int acedInvoke(const resbuf* request, resbuf** reply);
