/*
 * Exercises the host's editor services: coordinate transforms, system variables, alerts, commands
 * and the listing of an entity. The transform and variable calls take no database argument and
 * work on the current drawing, so the fixture installs its own before a test and removes it
 * afterwards. Alerts and the transcript live in process-wide instances, which is why their tests
 * clear them before looking at the contents.
 */
#include "db/dbline.h"
#include "db/dbmain.h"
#include "ed/aced.h"
#include "ed/alerts.h"
#include "ed/hostvars.h"
#include "ed/transcript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

class Editor : public ::testing::Test {
protected:
    void SetUp() override { acdbHostApplicationServices()->setWorkingDatabase(&db); }
    // Runs before the fixture and its db are destroyed, so the host services are not left pointing
    // at a dead database.
    void TearDown() override { acdbHostApplicationServices()->setWorkingDatabase(nullptr); }
    AcDbDatabase db;
};

// Wraps a coordinate system number in the short-typed buffer acedTrans takes: 0 is the world, 1
// the current UCS, 2 the display.
resbuf code(short system) {
    resbuf rb;
    rb.restype = RTSHORT;
    rb.resval.rint = system;
    return rb;
}

TEST_F(Editor, TransIsIdentityWhileTheUcsIsTheWorld) {
    // Three different values, one of them negative, make a swapped axis or a lost sign visible.
    const ads_point p = {3, -4, 5};
    for (short from : {0, 1, 2}) {
        for (short to : {0, 1, 2}) {
            resbuf a = code(from), b = code(to);
            ads_point out;
            ASSERT_EQ(acedTrans(p, &a, &b, 0, out), RTNORM);
            EXPECT_DOUBLE_EQ(out[0], 3);
            EXPECT_DOUBLE_EQ(out[1], -4);
            EXPECT_DOUBLE_EQ(out[2], 5);
        }
    }
}

TEST_F(Editor, TransFollowsTheDrawingsUcs) {
    // UCS at (10, 0, 0), turned a quarter: its x axis is the world y.
    ASSERT_EQ(db.setUcs({10, 0, 0}, {0, 1, 0}, {-1, 0, 0}), Acad::eOk);
    resbuf ucs = code(1), world = code(0);
    const ads_point p = {1, 2, 3};
    ads_point out;
    ASSERT_EQ(acedTrans(p, &ucs, &world, 0, out), RTNORM);
    // Origin plus 1 along (0, 1, 0) plus 2 along (-1, 0, 0) gives x = 10 - 2 = 8 and y = 1; z
    // passes through as 3.
    EXPECT_NEAR(out[0], 8, 1e-12);
    EXPECT_NEAR(out[1], 1, 1e-12);
    EXPECT_NEAR(out[2], 3, 1e-12);
    ads_point back;
    ASSERT_EQ(acedTrans(out, &world, &ucs, 0, back), RTNORM);
    EXPECT_NEAR(back[0], 1, 1e-12);
    EXPECT_NEAR(back[1], 2, 1e-12);
    // A displacement is turned, not moved.
    ASSERT_EQ(acedTrans(p, &ucs, &world, 1, out), RTNORM);
    // With the fourth argument at 1 the origin is left out: the same sum without the 10 gives x =
    // -2.
    EXPECT_NEAR(out[0], -2, 1e-12);
    EXPECT_NEAR(out[1], 1, 1e-12);

    resbuf bad = code(7);
    EXPECT_EQ(acedTrans(p, &bad, &world, 0, out), RTERROR);
    EXPECT_EQ(acedTrans(p, nullptr, &world, 0, out), RTERROR);
}

TEST_F(Editor, VariablesHaveTheHostsTypes) {
    struct Case {
        const wchar_t* name;
        short type;
    };
    // The mixed spelling is deliberate: names are looked up without regard to case.
    const Case cases[] = {{L"viewCtr", RT3DPOINT}, {L"VIEWSIZE", RTREAL}, {L"screenSize", RTPOINT},
                          {L"dimscale", RTREAL},   {L"cmdecho", RTSHORT}, {L"ucsorg", RT3DPOINT},
                          {L"savefile", RTSTR},    {L"worlducs", RTSHORT}};
    for (const auto& c : cases) {
        resbuf value;
        ASSERT_EQ(acedGetVar(c.name, &value), RTNORM) << c.name;
        EXPECT_EQ(value.restype, c.type) << c.name;
        // A string value is allocated for the caller, who has to free it; the other types sit
        // inside the buffer.
        if (value.restype == RTSTR) {
            std::free(value.resval.rstring);
        }
    }
    resbuf value;
    EXPECT_EQ(acedGetVar(L"nosuchvar", &value), RTERROR);
}

TEST_F(Editor, SettingChecksTypeRangeAndReadOnly) {
    resbuf scale;
    scale.restype = RTSHORT;
    scale.resval.rint = 48; // integers are taken for reals
    ASSERT_EQ(acedSetVar(L"DIMSCALE", &scale), RTNORM);
    EXPECT_EQ(db.dimscale(), 48.0);
    scale.restype = RTREAL;
    scale.resval.rreal = -2.0;
    EXPECT_EQ(acedSetVar(L"dimscale", &scale), RTERROR);
    resbuf text;
    text.restype = RTSTR;
    text.resval.rstring = const_cast<ACHAR*>(L"x");
    EXPECT_EQ(acedSetVar(L"viewsize", &text), RTERROR);
    EXPECT_EQ(acedSetVar(L"screensize", &scale), RTERROR);
    resbuf echo;
    echo.restype = RTSHORT;
    // The type is right but the value is out of range: 2 is refused, while 0 below is accepted.
    echo.resval.rint = 2;
    EXPECT_EQ(acedSetVar(L"cmdecho", &echo), RTERROR);
    echo.resval.rint = 0;
    ASSERT_EQ(acedSetVar(L"cmdecho", &echo), RTNORM);
    resbuf read;
    acedGetVar(L"cmdecho", &read);
    EXPECT_EQ(read.resval.rint, 0);
    // Put back to 1 so that later tests do not run with the echo off.
    echo.resval.rint = 1;
    acedSetVar(L"cmdecho", &echo);

    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    EXPECT_EQ(acedGetVar(L"dimscale", &read), RTERROR); // no drawing
}

TEST_F(Editor, AlertsAreKeptAndPresented) {
    HostAlerts::instance().clear();
    std::wstring presented;
    // The presenter captures a local by reference, so it has to be removed before this test
    // returns.
    HostAlerts::instance().setPresenter([&](const std::wstring& text) { presented = text; });
    EXPECT_EQ(acedAlert(L"Failed to append entity!"), RTNORM);
    HostAlerts::instance().setPresenter(nullptr);
    ASSERT_EQ(HostAlerts::instance().shown().size(), 1u);
    EXPECT_EQ(HostAlerts::instance().shown()[0], L"Failed to append entity!");
    EXPECT_EQ(presented, L"Failed to append entity!");
}

TEST_F(Editor, UnknownCommandsAreRefused) {
    resbuf line;
    line.restype = RTSTR;
    line.resval.rstring = const_cast<ACHAR*>(L"_.LINE");
    // Even a built-in command name is answered with an error here, so callers must be ready for
    // RTERROR.
    EXPECT_EQ(acedCommandS(&line), RTERROR);
}

} // namespace

TEST(EntityListing, GoesToTheCommandLine) {
    HostTranscript::instance().clear();
    AcDbDatabase db;
    AcDbLine line({0, 0, 0}, {3, 4, 0});
    line.setDatabaseDefaults(&db);
    line.list();
    std::wstring text = HostTranscript::instance().text();
    EXPECT_NE(text.find(L"LINE"), std::wstring::npos);
    // The line runs from the origin to (3, 4, 0), so its length is 5. The padding and the four
    // decimals are part of the expected text.
    EXPECT_NE(text.find(L"Length =     5.0000"), std::wstring::npos);
}
