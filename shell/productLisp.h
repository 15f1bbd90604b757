// Calls of the functions of the product's LISP program. Each call builds its request in the
// form the LISP side expects, invokes it at once and releases both lists when it goes; the
// caller reads the reply only when the call succeeded.
#pragma once

#include "ge/gepnt.h"
#include "lisp/adsdef.h"
#include "mfc/afxstr.h"

#include <vector>

class ProductLispCall {
public:
    // Takes ownership of the request (function name first).
    explicit ProductLispCall(resbuf* request);
    ~ProductLispCall();
    ProductLispCall(ProductLispCall&& other) noexcept;
    ProductLispCall(const ProductLispCall&) = delete;
    ProductLispCall& operator=(const ProductLispCall&) = delete;
    ProductLispCall& operator=(ProductLispCall&&) = delete;

    // The call answered normally with a reply.
    bool succeeded() const { return m_status == RTNORM && m_reply != nullptr; }
    int status() const { return m_status; }
    // The first element of the reply, or null.
    resbuf* reply() const { return succeeded() ? m_reply : nullptr; }

private:
    resbuf* m_request = nullptr;
    resbuf* m_reply = nullptr;
    int m_status = RTERROR;
};

ProductLispCall callDuctGetSettings();
ProductLispCall callConvertRpDp(const AcGePoint3d& point, long alignmentNumber);
ProductLispCall callConvertRaDa(double rotation, long alignmentNumber);
ProductLispCall callDuctElevationListDialog(const std::vector<double>& elevations,
                                            const CString& title, long defaultIndex);
ProductLispCall callGetNextDuctsTransparent(long ixDuct, bool transparent);
ProductLispCall callGetPrevDuct(long ixDuct);
ProductLispCall callDuctGetIxDiffL(long ixDuct);
ProductLispCall callCompactDatabase(const CString& path);
ProductLispCall callRoomHvacTableIsEmpty();
ProductLispCall callDoToDo();
ProductLispCall callRtosRound(double value, long mode, long precision);
ProductLispCall callClockMark(const CString& label, bool start);
