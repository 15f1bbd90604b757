/*
 * Checks that Lisp globals are kept apart by the address given to lispSelectNamespace, and that
 * dropping the selected namespace goes back to the default one.
 */
#include "lisp/engine.h"
#include "lisp/lispstate.h"

#include <gtest/gtest.h>

TEST(LispNamespace, GlobalsBelongToTheSelectedDocument) {
    // Only the addresses of the two ints count, as namespace keys.
    int first = 0;
    int second = 0;
    lispSelectNamespace(&first);
    lisp::setGlobal(L"X", lisp::makeInt(1));
    lispSelectNamespace(&second);
    EXPECT_EQ(lisp::lookupGlobal(L"X"), nullptr);
    lispSelectNamespace(&first);
    ASSERT_NE(lisp::lookupGlobal(L"X"), nullptr);
    lispDropNamespace(&first);
    EXPECT_EQ(lisp::lookupGlobal(L"X"), nullptr); // back on the default
    lispSelectNamespace(&first);
    EXPECT_EQ(lisp::lookupGlobal(L"X"), nullptr); // a dropped namespace comes back empty
    lispDropNamespace(&first);
    lispDropNamespace(&second);
}
