/*
 * Wraps calls into the product's LISP functions in an object that owns both the request list and
 * the reply list. Each call function builds a request with the function name first and its
 * arguments after it, and the constructor invokes it immediately. The returned object must outlive
 * any use of its reply, because the destructor releases both lists.
 */
#include "shell/productLisp.h"

#include "lisp/adslib.h"

ProductLispCall::ProductLispCall(resbuf* request) : m_request(request) {
    // Without a request nothing is invoked: the status stays RTERROR, the reply stays null and
    // succeeded() is false.
    if (m_request) {
        m_status = acedInvoke(m_request, &m_reply);
    }
}

ProductLispCall::~ProductLispCall() {
    acutRelRb(m_request);
    acutRelRb(m_reply);
}

ProductLispCall::ProductLispCall(ProductLispCall&& other) noexcept
    : m_request(other.m_request), m_reply(other.m_reply), m_status(other.m_status) {
    // Both pointers are cleared so that only the new owner releases the lists; the moved-from
    // object then reports no success.
    other.m_request = nullptr;
    other.m_reply = nullptr;
}

namespace {

// Appends a chain after the last element of a request; both may be null.
resbuf* appendList(resbuf* head, resbuf* tail) {
    if (!head) {
        return tail;
    }
    // Walks to the end on each call, so the cost of building a list by repeated appends grows with
    // the square of its length.
    resbuf* last = head;
    while (last->rbnext) {
        last = last->rbnext;
    }
    last->rbnext = tail;
    return head;
}

} // namespace

ProductLispCall callDuctGetSettings() {
    return ProductLispCall(acutBuildList(RTSTR, L"duct-getSettings", 0));
}

ProductLispCall callConvertRpDp(const AcGePoint3d& point, long alignmentNumber) {
    // The point travels as a nested list of three reals between RTLB and RTLE. The number is cast
    // because acutBuildList is variadic and takes each value at the width its type code implies,
    // 32 bits for RTLONG.
    return ProductLispCall(acutBuildList(RTSTR, L"convert_rp_dp", RTLB, RTREAL, point.x, RTREAL,
                                         point.y, RTREAL, point.z, RTLE, RTLONG,
                                         static_cast<int32_t>(alignmentNumber), 0));
}

ProductLispCall callConvertRaDa(double rotation, long alignmentNumber) {
    return ProductLispCall(acutBuildList(RTSTR, L"convert_ra_da", RTREAL, rotation, RTLONG,
                                         static_cast<int32_t>(alignmentNumber), 0));
}

ProductLispCall callDuctElevationListDialog(const std::vector<double>& elevations,
                                            const CString& title, long defaultIndex) {
    // The number of elevations varies, so the list is built in pieces: RTLB opens it here and RTLE
    // closes it after the loop. Elevations 96 and 120 give the name, the list (96.0 120.0), the
    // title, the default index and 1. An empty vector gives RTLB directly followed by RTLE.
    resbuf* request = acutBuildList(RTSTR, L"duct-elevationListDialog", RTLB, 0);
    for (double elevation : elevations) {
        request = appendList(request, acutBuildList(RTREAL, elevation, 0));
    }
    request = appendList(request, acutBuildList(RTLE, RTSTR, static_cast<const wchar_t*>(title),
                                                RTLONG, static_cast<int32_t>(defaultIndex), RTLONG,
                                                int32_t{1}, 0));
    return ProductLispCall(request);
}

ProductLispCall callGetNextDuctsTransparent(long ixDuct, bool transparent) {
    // RTNIL and RTT carry no value of their own, so no argument follows them; the second LISP
    // argument is nil and the third is T or nil.
    return ProductLispCall(acutBuildList(RTSTR, L"getNextDuctsTransparent", RTLONG,
                                         static_cast<int32_t>(ixDuct), RTNIL,
                                         transparent ? RTT : RTNIL, 0));
}

ProductLispCall callGetPrevDuct(long ixDuct) {
    return ProductLispCall(
        acutBuildList(RTSTR, L"getPrevDuct", RTLONG, static_cast<int32_t>(ixDuct), RTNIL, 0));
}

ProductLispCall callDuctGetIxDiffL(long ixDuct) {
    return ProductLispCall(
        acutBuildList(RTSTR, L"duct-getIxDiffL", RTLONG, static_cast<int32_t>(ixDuct), 0));
}

ProductLispCall callCompactDatabase(const CString& path) {
    return ProductLispCall(acutBuildList(RTSTR, L"compactDatabase", RTSTR,
                                         static_cast<const wchar_t*>(path), RTNIL, RTSTR,
                                         L"Repair", 0));
}

ProductLispCall callRoomHvacTableIsEmpty() {
    return ProductLispCall(acutBuildList(RTSTR, L"room-hvac-tableIsEmpty", 0));
}

// The "c:" prefix is how LISP names a function that is also a command; here it is invoked as a
// function without arguments.
ProductLispCall callDoToDo() { return ProductLispCall(acutBuildList(RTSTR, L"c:qv_hvac-doToDo", 0)); }

ProductLispCall callRtosRound(double value, long mode, long precision) {
    return ProductLispCall(acutBuildList(RTSTR, L"rtosRound", RTREAL, value, RTLONG,
                                         static_cast<int32_t>(mode), RTLONG,
                                         static_cast<int32_t>(precision), 0));
}

ProductLispCall callClockMark(const CString& label, bool start) {
    return ProductLispCall(acutBuildList(RTSTR, start ? L"clocks-start" : L"clocks-end", RTSTR,
                                         static_cast<const wchar_t*>(label), 0));
}
