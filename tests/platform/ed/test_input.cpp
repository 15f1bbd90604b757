/*
 * Feeds typed lines into the input queue and checks what the prompting calls, the jig loop and the
 * built-in commands make of them. Lines are queued before the call that reads them, and one call
 * may consume several, for instance when an answer is refused or a second point is needed. An
 * empty queue counts as Esc, so a test cannot hang waiting for a user. Queue, transcript and host
 * variables are process-wide singletons, which is why the fixture resets them around each test.
 */
#include "db/dbmain.h"
#include "ed/aced.h"
#include "ed/edcommand.h"
#include "ed/edinput.h"
#include "ed/edjig.h"
#include "ed/edselect.h"
#include "ed/hostvars.h"
#include "ed/transcript.h"
#include "support/testEntities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using testents::Segment;

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        testents::registerAll();
        acdbHostApplicationServices()->setWorkingDatabase(&db);
        EdInputQueue::instance().clear();
        HostSessionVariables::instance().orthoMode = 0;
        HostSessionVariables::instance().osMode = 0;
        // Discards text printed by earlier tests, so a later takeNew returns just what this test
        // caused.
        HostTranscript::instance().takeNew();
    }
    void TearDown() override {
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
        EdInputQueue::instance().clear();
        HostSessionVariables::instance().orthoMode = 0;
        HostSessionVariables::instance().osMode = 0;
    }
    void feed(std::initializer_list<const wchar_t*> lines) {
        for (const wchar_t* line : lines) {
            EdInputQueue::instance().pushLine(line);
        }
    }
    AcDbDatabase db;
};

TEST_F(Input, LinesBecomeEvents) {
    struct Case {
        const wchar_t* line;
        EdInputEvent::Kind kind;
    } cases[] = {
        {L"1,2", EdInputEvent::kPoint},    {L" 1.5,-2,3 ", EdInputEvent::kPoint},
        {L"@1,0", EdInputEvent::kPoint},   {L"move 4,5", EdInputEvent::kMove},
        {L"", EdInputEvent::kEnter},       {L"   ", EdInputEvent::kEnter},
        {L"esc", EdInputEvent::kEscape},   {L"Exit", EdInputEvent::kText},
        {L"1,2,3,4", EdInputEvent::kText}, {L"12", EdInputEvent::kText},
        {L"1,x", EdInputEvent::kText},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(edParseInputLine(c.line).kind, c.kind) << testing::PrintToString(c.line);
    }
}

TEST_F(Input, GetPointTakesPointsKeywordsEnterAndEsc) {
    // One line for each of the first five requests but one: the second request skips the move and
    // would take a point, and here "@1,1" answers it directly, leaving "move 9,9" to be skipped by
    // the keyword request.
    feed({L"3,4", L"@1,1", L"move 9,9", L"Ex", L"", L"ESC"});
    ads_point p;
    ASSERT_EQ(acedGetPoint(nullptr, L"\nFrom point: ", p), RTNORM);
    EXPECT_DOUBLE_EQ(p[0], 3);
    EXPECT_DOUBLE_EQ(p[1], 4);
    // The same array is base and result, so the base has to be used before the result is written:
    // (3,4) plus the relative (1,1) gives (4,5).
    ASSERT_EQ(acedGetPoint(p, L"\nTo point: ", p), RTNORM); // relative to the last, moves skipped
    EXPECT_DOUBLE_EQ(p[0], 4);
    EXPECT_DOUBLE_EQ(p[1], 5);
    acedInitGet(0, L"eXit Undo");
    // "Ex" is accepted as an abbreviation of eXit because it reaches the capital letter; the call
    // reports a keyword, and its full spelling is fetched separately with acedGetInput.
    ASSERT_EQ(acedGetPoint(nullptr, L"\nNext [eXit/Undo]: ", p), RTKWORD);
    ACHAR keyword[32];
    acedGetInput(keyword, 32);
    EXPECT_STREQ(keyword, L"eXit");
    EXPECT_EQ(acedGetPoint(nullptr, L"\nNext: ", p), RTNONE);
    EXPECT_EQ(acedGetPoint(nullptr, L"\nNext: ", p), RTCAN);
    EXPECT_EQ(acedGetPoint(nullptr, L"\nNext: ", p), RTCAN); // nothing left: as Esc
    std::wstring said = HostTranscript::instance().takeNew();
    EXPECT_NE(said.find(L"From point: 3,4"), std::wstring::npos);
    EXPECT_NE(said.find(L"Next [eXit/Undo]: Ex"), std::wstring::npos);
}

TEST_F(Input, InitGetBitsAskAgain) {
    // Each of the first four lines is turned down for its own reason: empty by RSG_NONULL, 0 by
    // RSG_NOZERO, -2 by RSG_NONEG, and abc because it is no integer. The single acedGetInt call
    // keeps asking until 7.
    feed({L"", L"0", L"-2", L"abc", L"7"});
    acedInitGet(RSG_NONULL | RSG_NOZERO | RSG_NONEG, nullptr);
    int value = 0;
    ASSERT_EQ(acedGetInt(L"\nCount: ", &value), RTNORM);
    EXPECT_EQ(value, 7);
    std::wstring said = HostTranscript::instance().takeNew();
    EXPECT_NE(said.find(L"Requires a nonzero value."), std::wstring::npos);
    EXPECT_NE(said.find(L"Requires a positive value."), std::wstring::npos);
    EXPECT_NE(said.find(L"Requires an integer value."), std::wstring::npos);
    // The bits hold for one request only.
    feed({L""});
    EXPECT_EQ(acedGetInt(L"\nCount: ", &value), RTNONE);
    // Other text is taken with RSG_OTHER.
    feed({L"anything"});
    // With RSG_OTHER, text that is neither a number nor a listed keyword is reported as RTKWORD,
    // and the raw text is then read with acedGetInput.
    acedInitGet(RSG_OTHER, L"Yes No");
    ads_real real = 0;
    EXPECT_EQ(acedGetReal(L"\nValue: ", &real), RTKWORD);
    ACHAR text[32];
    acedGetInput(text, 32);
    EXPECT_STREQ(text, L"anything");
    feed({L"2.5e1"});
    ASSERT_EQ(acedGetReal(L"\nValue: ", &real), RTNORM);
    EXPECT_DOUBLE_EQ(real, 25);
}

TEST_F(Input, DistancesAndAngles) {
    ads_real value = 0;
    // From (1,1) to (4,5) is 3 across and 4 up, hence the distance 5.
    ads_point base = {1, 1, 0};
    feed({L"4,5"});
    ASSERT_EQ(acedGetDist(base, L"\nDistance: ", &value), RTNORM);
    EXPECT_DOUBLE_EQ(value, 5);
    feed({L"0,0", L"0,2"}); // two points without a base
    ASSERT_EQ(acedGetDist(nullptr, L"\nDistance: ", &value), RTNORM);
    EXPECT_DOUBLE_EQ(value, 2);
    feed({L"12.5"});
    ASSERT_EQ(acedGetDist(nullptr, L"\nDistance: ", &value), RTNORM);
    EXPECT_DOUBLE_EQ(value, 12.5);
    // Typed angles are in degrees and results in radians.
    feed({L"90"});
    ASSERT_EQ(acedGetAngle(nullptr, L"\nAngle: ", &value), RTNORM);
    EXPECT_NEAR(value, M_PI / 2, 1e-12);
    // Seen from the base (1,1), the point (1,0) lies straight down: 270 degrees, or 1.5 pi, and
    // not -pi/2.
    feed({L"1,0"});
    ASSERT_EQ(acedGetAngle(base, L"\nAngle: ", &value), RTNORM);
    EXPECT_NEAR(value, 1.5 * M_PI, 1e-12);
}

TEST_F(Input, StringsAndKeywords) {
    // Room for seven characters and the terminator, which is what makes the longer answers below
    // overflow.
    ACHAR text[8];
    feed({L"two words", L"two words", L"much too long"});
    // With 0 as first argument a space ends the answer. The rest of that line is dropped, since
    // the next call starts with a fresh line.
    ASSERT_EQ(acedGetString(0, L"\nName: ", text, 8), RTNORM);
    EXPECT_STREQ(text, L"two");
    // The size works out to 8. Now spaces belong to the answer, so the nine characters of "two
    // words" are cut to seven, and the buffer holds the cut text even though the status reports
    // truncation.
    ASSERT_EQ(acedGetString(1, L"\nName: ", text, 16 > 8 ? 8 : 16), RTINPUTTRUNCATED);
    EXPECT_STREQ(text, L"two wor");
    ASSERT_EQ(acedGetString(1, L"\nName: ", text, 8), RTINPUTTRUNCATED);

    ACHAR keyword[32];
    // "maybe" matches no keyword, so the call prints a message and asks again; "n" then selects
    // No.
    feed({L"maybe", L"n"});
    acedInitGet(0, L"Yes No");
    ASSERT_EQ(acedGetKword(L"\n[Yes/No]: ", keyword, 32), RTNORM);
    EXPECT_STREQ(keyword, L"No");
    EXPECT_NE(HostTranscript::instance().takeNew().find(L"Invalid option keyword."),
              std::wstring::npos);
    // Global names answer for the local ones; "_" picks a global name directly.
    EXPECT_EQ(edMatchKeyword(L"Oui Non _Yes No", L"o"), L"Yes");
    EXPECT_EQ(edMatchKeyword(L"Oui Non _Yes No", L"_No"), L"No");
    // An abbreviation has to reach through the capital letters when typed from the start: "e"
    // stops short of the X and "exi" passes it. The capitals alone, "x", also suffice.
    EXPECT_EQ(edMatchKeyword(L"eXit", L"e"), L"");
    EXPECT_EQ(edMatchKeyword(L"eXit", L"exi"), L"eXit");
    EXPECT_EQ(edMatchKeyword(L"eXit", L"x"), L"eXit");
}

TEST_F(Input, OrthoModeAndObjectSnapShapePicks) {
    AcDbObjectId segment = testents::append(&db, new Segment({10, 10, 0}, {20, 10, 0}));
    (void)segment;
    ads_point base = {0, 0, 0}, p;
    HostSessionVariables::instance().orthoMode = 1;
    // The same line is fed twice so that the base point is the only difference. From the origin, 5
    // across outweighs 1 up, so ortho flattens the pick to (5,0).
    feed({L"5,1", L"5,1"});
    ASSERT_EQ(acedGetPoint(base, L"\nTo: ", p), RTNORM);
    EXPECT_DOUBLE_EQ(p[0], 5);
    EXPECT_DOUBLE_EQ(p[1], 0);
    ASSERT_EQ(acedGetPoint(nullptr, L"\nFrom: ", p), RTNORM); // no base: no ortho
    EXPECT_DOUBLE_EQ(p[1], 1);
    HostSessionVariables::instance().orthoMode = 0;

    db.setViewSize(100); // a pick box of about 0.4 units, an aperture of about 1.2
    HostSessionVariables::instance().osMode = 1 | 2; // ends and middles
    // The first pick is about 0.64 from the end (20,10) and the second about 0.36 from the middle
    // (15,10), both within the aperture; the third is far from everything.
    feed({L"19.5,10.4", L"15.3,9.8", L"40,40"});
    ASSERT_EQ(acedGetPoint(nullptr, L"\nPoint: ", p), RTNORM);
    EXPECT_DOUBLE_EQ(p[0], 20);
    EXPECT_DOUBLE_EQ(p[1], 10);
    ASSERT_EQ(acedGetPoint(nullptr, L"\nPoint: ", p), RTNORM);
    EXPECT_DOUBLE_EQ(p[0], 15);
    EXPECT_DOUBLE_EQ(p[1], 10);
    ASSERT_EQ(acedGetPoint(nullptr, L"\nPoint: ", p), RTNORM); // nothing near: as picked
    EXPECT_DOUBLE_EQ(p[0], 40);
}

TEST_F(Input, EntSelPicksTheNearestEntity) {
    db.setViewSize(100);
    AcDbObjectId a = testents::append(&db, new Segment({0, 0, 0}, {10, 0, 0}));
    testents::append(&db, new Segment({0, 1, 0}, {10, 1, 0}));
    // The first pick is 0.2 from one segment and 0.8 from the other. The second hits nothing and
    // the empty line picks nothing; both give RTERROR, while the exhausted queue gives RTCAN.
    feed({L"5,0.2", L"5,50", L""});
    ads_name name;
    ads_point at;
    ASSERT_EQ(acedEntSel(nullptr, name, at), RTNORM);
    AcDbObjectId picked;
    acdbGetObjectId(picked, name);
    EXPECT_EQ(picked, a);
    // The point returned is where the pick was made, not its projection onto the segment.
    EXPECT_DOUBLE_EQ(at[1], 0.2);
    EXPECT_EQ(acedEntSel(nullptr, name, at), RTERROR);
    EXPECT_EQ(acedEntSel(nullptr, name, at), RTERROR);
    EXPECT_EQ(acedEntSel(nullptr, name, at), RTCAN);
}

// Drags a segment's end point, as a module's jig would.
class SegmentJig : public AcEdJig {
public:
    SegmentJig() : m_segment(std::make_unique<Segment>(AcGePoint3d(0, 0, 0), AcGePoint3d())) {}
    // Keeps the new point only for a normal sample, so a keyword, Enter or Esc leaves the last
    // accepted one in place. The segment's start serves as base point, which is what ortho is
    // measured from.
    DragStatus sampler() override {
        setUserInputControls(
            static_cast<UserInputControls>(kNullResponseAccepted | kGovernedByOrthoMode));
        AcGePoint3d p;
        DragStatus status = acquirePoint(p, m_segment->start);
        if (status == kNormal) {
            m_next = p;
        }
        return status;
    }
    // Moves the sampled point into the entity and counts the call, letting a test see how often
    // the drag loop decided that something had changed.
    bool update() override {
        ++updates;
        m_segment->end = m_next;
        return true;
    }
    AcDbEntity* entity() const override { return m_segment.get(); }
    Segment* segment() { return m_segment.get(); }
    // Gives up ownership without deleting. It has to be called once the entity has been appended,
    // or the jig's destructor would delete an object that the database holds.
    AcDbEntity* release() { return m_segment.release(); }
    int updates = 0;

private:
    std::unique_ptr<Segment> m_segment;
    AcGePoint3d m_next;
};

TEST_F(Input, JigSamplesUpdatesAndDrawsForEveryEvent) {
    SegmentJig jig;
    jig.setDispPrompt(L"\nEnd point: ");
    jig.setKeywordList(L"Close Undo");
    // Five events but four updates: (1,1), (2,2), (3,5) and the final click (3,6). The second
    // "move 2,2" repeats the previous sample.
    feed({L"move 1,1", L"move 2,2", L"move 2,2", L"move 3,5", L"3,6"});
    ASSERT_EQ(jig.drag(), AcEdJig::kNormal);
    EXPECT_EQ(jig.drawCount(), 4); // the repeated sample changed nothing
    EXPECT_EQ(jig.updates, 4);
    EXPECT_TRUE(jig.segment()->end.isEqualTo({3, 6, 0}));

    HostSessionVariables::instance().orthoMode = 1;
    // Ortho turns (5,1) into (5,0) relative to the start at the origin. "u" then ends the drag
    // with the second keyword, and the end point stays where the last move put it.
    feed({L"move 5,1", L"u"});
    EXPECT_EQ(jig.drag(), AcEdJig::kKW2);
    EXPECT_EQ(jig.lastInput(), L"Undo");
    EXPECT_TRUE(jig.segment()->end.isEqualTo({5, 0, 0}));
    HostSessionVariables::instance().orthoMode = 0;

    // Enter ends the drag as kNull, the sampler having allowed empty answers with
    // kNullResponseAccepted.
    feed({L"move 1,1", L""});
    EXPECT_EQ(jig.drag(), AcEdJig::kNull);
    feed({L"move 1,1", L"ESC"});
    EXPECT_EQ(jig.drag(), AcEdJig::kCancel);
    EXPECT_EQ(jig.drag(), AcEdJig::kCancel); // no input left

    feed({L"8,0"});
    ASSERT_EQ(jig.drag(), AcEdJig::kNormal);
    AcDbObjectId id = jig.append();
    ASSERT_FALSE(id.isNull());
    jig.release(); // the database owns it now
    AcGePoint3d a(7, -1, 0), b(9, 1, 0);
    EXPECT_EQ(edselect::select(&db, edselect::Mode::kCrossing, a, b),
              std::vector<AcDbObjectId>{id});
}

TEST_F(Input, ZoomChangesTheView) {
    testents::append(&db, new Segment({0, 0, 0}, {100, 50, 0}));
    HostSessionVariables::instance().screenWidth = 1000;
    HostSessionVariables::instance().screenHeight = 500;
    // Builds the argument list in a local vector that is sized up front, so the links between its
    // items stay valid. The strings are the caller's literals, hence the const_cast, and the list
    // must not go to dbReleaseResbufs.
    auto command = [](std::initializer_list<const wchar_t*> words) {
        std::vector<resbuf> items(words.size());
        size_t i = 0;
        for (const wchar_t* word : words) {
            items[i].restype = RTSTR;
            items[i].resval.rstring = const_cast<ACHAR*>(word);
            items[i].rbnext = i + 1 < items.size() ? &items[i + 1] : nullptr;
            ++i;
        }
        return acedCommandS(items.data());
    };
    // The drawing is 100 by 50 and the screen is twice as wide as high, so a view height of 50
    // shows both directions exactly.
    ASSERT_EQ(command({L"_.ZOOM", L"_E"}), RTNORM);
    EXPECT_TRUE(db.viewCenter().isEqualTo({50, 25, 0}));
    EXPECT_DOUBLE_EQ(db.viewSize(), 50);
    // A factor of 2x is relative to the current view: twice as large means half the height, 50 to
    // 25.
    ASSERT_EQ(command({L"ZOOM", L"2x"}), RTNORM);
    EXPECT_DOUBLE_EQ(db.viewSize(), 25);
    ads_point a = {10, 10, 0}, b = {30, 50, 0};
    // The window is 20 wide and 40 high. On a 2:1 screen its width needs a view height of only 10,
    // so the height of 40 decides.
    ASSERT_EQ(acedCommand(RTSTR, L"ZOOM", RTSTR, L"W", RTPOINT, a, RTPOINT, b, RTNONE), RTNORM);
    EXPECT_TRUE(db.viewCenter().isEqualTo({20, 30, 0}));
    EXPECT_DOUBLE_EQ(db.viewSize(), 40);
    ASSERT_EQ(command({L"ZOOM", L"C", L"5,5", L"8"}), RTNORM);
    EXPECT_TRUE(db.viewCenter().isEqualTo({5, 5, 0}));
    EXPECT_DOUBLE_EQ(db.viewSize(), 8);
    // Goes back to the view before the last zoom, the window with height 40.
    ASSERT_EQ(command({L"ZOOM", L"P"}), RTNORM);
    EXPECT_DOUBLE_EQ(db.viewSize(), 40);
    // The rest comes from the input queue when the request ends early.
    feed({L"E"});
    ASSERT_EQ(command({L"ZOOM"}), RTNORM);
    EXPECT_DOUBLE_EQ(db.viewSize(), 50);
    EXPECT_EQ(command({L"ZOOM", L"Q"}), RTERROR);
    EXPECT_EQ(command({L"REDRAW"}), RTNORM);
    EXPECT_EQ(command({L"REGEN"}), RTNORM);
    // Empties the transcript so that the search below sees only what the unknown command prints.
    HostTranscript::instance().takeNew();
    EXPECT_EQ(command({L"HATCH"}), RTERROR);
    EXPECT_NE(HostTranscript::instance().takeNew().find(L"Unknown command \"HATCH\""),
              std::wstring::npos);
    EXPECT_EQ(command({L"QSAVE"}), RTERROR);
    EXPECT_NE(HostTranscript::instance().takeNew().find(L"QSAVE is not available yet"),
              std::wstring::npos);
    // The zero name is accepted by acedRedraw, while a nonzero name that belongs to no entity is
    // refused.
    ads_name none = {0, 0}, bogus = {12345, 6};
    EXPECT_EQ(acedRedraw(none, 1), RTNORM);
    EXPECT_EQ(acedRedraw(bogus, 1), RTERROR);
    // The screen size is shared by the whole process and TearDown does not reset it, so it is set
    // again here.
    HostSessionVariables::instance().screenWidth = 1024;
    HostSessionVariables::instance().screenHeight = 768;
}

} // namespace
