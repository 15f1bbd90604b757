// The LISP function table, the guarded call and the translation of a body's status.
#include "apps/acdocman.h"
#include "ed/aced.h"
#include "ed/transcript.h"
#include "lisp/adslib.h"
#include "lisp/engine.h"
#include "mfc/afxexcept.h"
#include "shell/hvacApp.h"
#include "shell/lispTable.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Hands over what has been printed since the previous call, so a bare call before a step throws
// away leftovers and the next call sees just that step's text.
std::wstring takeOutput() {
    return HostTranscript::instance().takeNew();
}

struct StatusCase {
    int status;
    int result;
    const wchar_t* printed;
    bool textScreen;
};

TEST(LispResultFromStatus, MessagesAndResultCodes) {
    const StatusCase cases[] = {
        {0, RSRSLT, L"", false},
        {1, RSERR, L"\nToo few arguments passed.\n", false},
        {2, RSERR, L"\nWrong type of arguments passed.\n", false},
        {3, RSERR, L"\nBad data passed .\n", false},
        {4, RSERR, L"", true},
        {5, RSRSLT, L"", false},
        {-1, RSRSLT, L"", false},
    };
    for (const auto& c : cases) {
        // Both the pending text and the screen are reset for each row. Without the switch to the
        // graphics screen, status 4, which leaves the text screen up, would make the row for
        // status 5 fail.
        takeOutput();
        acedGraphScr();
        EXPECT_EQ(lispResultFromStatus(c.status), c.result) << c.status;
        EXPECT_EQ(takeOutput(), c.printed) << c.status;
        EXPECT_EQ(HostTranscript::instance().textScreenShown(), c.textScreen) << c.status;
    }
    acedGraphScr();
}

// The guarded bodies take no arguments, so a namespace variable is how a body reports that it ran.
// A test must clear it first.
bool bodyRan = false;
int okBody() {
    bodyRan = true;
    return 0;
}
int mfcThrowingBody() {
    // MFC exceptions are thrown as pointers, so this takes a different catch path from the
    // standard exception thrown by value below.
    throw new CUserException();
}
int otherThrowingBody() {
    throw std::runtime_error("boom");
}

TEST(GuardedLispCall, ExceptionsNeverReachTheHost) {
    takeOutput();
    EXPECT_EQ(guardedLispCall(mfcThrowingBody, nullptr), RSERR);
    EXPECT_EQ(takeOutput(), L"\nGeneral Exception");
    EXPECT_EQ(guardedLispCall(otherThrowingBody, nullptr), RSERR);
    EXPECT_EQ(takeOutput(), L"\nError");
    EXPECT_EQ(guardedLispCallPlain(otherThrowingBody), RSERR);
    EXPECT_EQ(takeOutput(), L"\nError");
}

TEST(GuardedLispCall, ApplicationObjectNeedsADrawingAndItsProject) {
    createAppData();
    hvacAppData* app = getAppData();
    ASSERT_NE(app, nullptr);

    // No drawing registered: nil, silently, and the body does not run.
    while (!app->lstDocData.IsEmpty()) {
        // Removing by the head's own path shortens the list on each pass, which is what ends the
        // loop.
        app->removeDocument(app->lstDocData.GetHead()->sPath);
    }
    bodyRan = false;
    takeOutput();
    EXPECT_EQ(guardedLispCall(okBody, app), RSRSLT);
    EXPECT_FALSE(bodyRan);
    EXPECT_EQ(takeOutput(), L"");

    // A drawing whose project has no database: the search's and the connection's messages,
    // nil, no body.
    app->addOrActivate(L"/jobs/a/plan.dwg", nullptr);
    // The flag is still false from the first call and the output has just been drained, so the
    // checks below concern this call alone.
    EXPECT_EQ(guardedLispCall(okBody, app), RSRSLT);
    EXPECT_FALSE(bodyRan);
    EXPECT_EQ(takeOutput(), L"\nError finding the HVAC database."
                            L"\nCannot connect to the HVAC database (Connection Error Code 1).");

    // Without the application object the body runs.
    EXPECT_EQ(guardedLispCall(okBody, nullptr), RSRSLT);
    EXPECT_TRUE(bodyRan);
    // The application object is global, and other tests expect to find none.
    destroyAppData();
}

TEST(LispFunctionTable, EveryNameIsAModuleFunctionWithItsCode) {
    // The entry just past the last function is a terminator with a null name. The check is fatal
    // because the loop below indexes by the same count.
    ASSERT_EQ(hvacLispTable[kHvacLispFunctionCount].name, nullptr);
    EXPECT_STREQ(hvacLispTable[0].name, L"qv_hvac-disconnect");
    EXPECT_STREQ(hvacLispTable[30].name, L"qvDuct");
    EXPECT_STREQ(hvacLispTable[53].name, L"qv_hvac-setDoDocumentActivated");

    registerLispFunctions();
    for (int code = 0; code < kHvacLispFunctionCount; ++code) {
        std::wstring name = hvacLispTable[code].name;
        // Evaluates, for example, (type qvDuct). EXSUBR is the type LISP reports for a function
        // defined by a loaded module, so a name that was not registered would give another value.
        LispOutcome outcome = lispEvaluate(L"(type " + name + L")");
        EXPECT_TRUE(outcome.ok) << std::string(name.begin(), name.end());
        EXPECT_EQ(outcome.value, L"EXSUBR") << std::string(name.begin(), name.end());
    }
    // Defining them again keeps the same codes.
    registerLispFunctions();
    LispOutcome outcome = lispEvaluate(L"(qv_hvac-loads-resetWallData)");
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.value, L"nil");
}

} // namespace
