// Calls of the product's LISP functions: the requests arrive in the shape the LISP side
// expects, and replies are handed over only when the call succeeded.
#include "lisp/adslib.h"
#include "lisp/engine.h"
#include "shell/productLisp.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>

namespace {

// The LISP variable got is written by the functions defined in SetUp, so this is the printed form
// of the latest call's arguments.
std::wstring lastArguments() { return lispEvaluate(L"got").value; }

// Defines LISP functions under the names the C++ wrappers call. Each stores its arguments in got
// and, apart from the clock mark, returns a fixed reply, so requests and replies can be checked
// without the product's own LISP code.
class ProductLispCalls : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lispEvaluate(LR"(
            (setq got nil)
            (defun convert_rp_dp (pt n) (setq got (list pt n)) '(1.0 2.0 3.5))
            (defun convert_ra_da (r n) (setq got (list r n)) 0.25)
            (defun duct-elevationListDialog (elevs title def one)
              (setq got (list elevs title def one)) 2)
            (defun getNextDuctsTransparent (ix a b) (setq got (list ix a b)) '(4 5 6))
            (defun getPrevDuct (ix a) (setq got (list ix a)) nil)
            (defun duct-getIxDiffL (ix) (setq got (list ix)) 12)
            (defun compactDatabase (path a mode) (setq got (list path a mode)) T)
            (defun rtosRound (v m p) (setq got (list v m p)) "1.5")
            (defun clocks-start (label) (setq got (list label)))
        )").ok);
    }
    // Drops the definitions together with got, so a later test starts without them.
    void TearDown() override { lispDropNamespace(nullptr); }
};

TEST_F(ProductLispCalls, RequestsTakeTheExpectedShape) {
    // The call is kept as a function and made inside the loop. Built in the table, the calls would
    // all run first and got would hold only the last one's arguments.
    struct Case {
        std::function<ProductLispCall()> call;
        const wchar_t* arguments;
    };
    // The rows also show what the wrappers add or convert: flags arrive as T or nil, the elevation
    // dialog gets a closing 1, and the compaction gets nil and "Repair". The values 70000 and
    // 40000 exceed a 16-bit integer and must arrive unchanged.
    const Case cases[] = {
        {[] { return callConvertRpDp(AcGePoint3d(1.5, 2.0, -3.0), 2); }, L"((1.5 2.0 -3.0) 2)"},
        {[] { return callConvertRaDa(0.5, 70000); }, L"(0.5 70000)"},
        {[] { return callDuctElevationListDialog({100.0, 120.0}, L"Pick", -1); },
         L"((100.0 120.0) \"Pick\" -1 1)"},
        {[] { return callGetNextDuctsTransparent(40000, true); }, L"(40000 nil T)"},
        {[] { return callGetNextDuctsTransparent(7, false); }, L"(7 nil nil)"},
        {[] { return callDuctGetIxDiffL(9); }, L"(9)"},
        {[] { return callCompactDatabase(L"/p/qv_hvac.qv"); },
         L"(\"/p/qv_hvac.qv\" nil \"Repair\")"},
        {[] { return callRtosRound(1.25, 2, 1); }, L"(1.25 2 1)"},
        {[] { return callClockMark(L"load", true); }, L"(\"load\")"},
    };
    for (const auto& c : cases) {
        ProductLispCall call = c.call();
        EXPECT_TRUE(call.succeeded()) << std::string(c.arguments, c.arguments + wcslen(c.arguments));
        EXPECT_EQ(lastArguments(), c.arguments);
    }
}

TEST_F(ProductLispCalls, RepliesAreReadOnlyWhenTheCallSucceeded) {
    {
        ProductLispCall call = callConvertRpDp(AcGePoint3d(0, 0, 0), 1);
        ASSERT_TRUE(call.succeeded());
        // A list of three reals comes back as one point, not as three elements, so 3.5 is read as
        // its third coordinate.
        ASSERT_EQ(call.reply()->restype, RT3DPOINT);
        EXPECT_EQ(call.reply()->resval.rpoint[2], 3.5);
    }
    {
        ProductLispCall call = callGetNextDuctsTransparent(1, false);
        ASSERT_TRUE(call.succeeded());
        // A list reply arrives as its elements.
        EXPECT_EQ(call.reply()->restype, RTSHORT);
        EXPECT_EQ(call.reply()->resval.rint, 4);
    }
    {
        ProductLispCall call = callGetPrevDuct(3);
        ASSERT_TRUE(call.succeeded());
        // Returning nil is still a successful call: there is a reply, and its type says nil.
        EXPECT_EQ(call.reply()->restype, RTNIL);
    }
    {
        // Not defined on the LISP side: no reply, nothing printed by the call.
        ProductLispCall call = callRoomHvacTableIsEmpty();
        EXPECT_FALSE(call.succeeded());
        // The reply is null after a failed call, so a caller has to test succeeded before reading
        // it.
        EXPECT_EQ(call.reply(), nullptr);
    }
}

} // namespace
