// The HVAC module's small functions: curve samples through qv_hvac-getPlinePoints as the
// product calls it, the view test, row look-ups, the room table question and compass points.
#include "projectFixture.h"

#include "database/tblDuct.h"
#include "ed/aced.h"
#include "ed/hostvars.h"
#include "lisp/rbtypes.h"
#include "shell/hvacUtilities.h"

#include <cmath>
#include <sstream>
#include <vector>

namespace {

struct Point {
    double x, y, z;
};

// The points of a printed list of points.
std::vector<Point> pointsOf(const std::wstring& printed) {
    // Brackets become spaces and the remaining numbers are taken three at a time: ((0.0 0.0 0.0)
    // (2.5 0.0 0.0)) gives two points. Points printed with two coordinates would be grouped
    // wrongly, and nil gives an empty list.
    std::vector<Point> points;
    std::wstring text = printed;
    for (wchar_t& ch : text) {
        if (ch == L'(' || ch == L')') {
            ch = L' ';
        }
    }
    std::wistringstream in(text);
    Point p{};
    while (in >> p.x >> p.y >> p.z) {
        points.push_back(p);
    }
    return points;
}

class PlinePoints : public ModuleWithDocuments {
protected:
    void SetUp() override {
        ModuleWithDocuments::SetUp();
        open(folder("job", false) + "/plan.dwg");
    }
    // The arguments are the wanted spacing, the start and end angles, then the fit points. A
    // failed call is recorded without stopping the test, so callers check the number of points
    // before they index into them.
    static std::vector<Point> sample(const std::wstring& arguments) {
        LispOutcome answer = lisp(L"(qv_hvac-getPlinePoints " + arguments + L")");
        EXPECT_TRUE(answer.ok) << qvfmt::narrow(answer.error);
        return pointsOf(answer.value);
    }
};

TEST_F(PlinePoints, TheStepCountIsEvenAndAtMostAHundred) {
    // The length divided by the spacing is cut to a whole number and raised to the next even one:
    // 100 / 10 = 10 gives 12 steps, 95 / 10 = 9.5 gives 10, 5 / 10 = 0.5 gives 2. The row with
    // 2000 steps stops at 100. There is one point more than there are steps.
    struct Case {
        const wchar_t* arguments;
        size_t points;
        double step;
        double endX;
    } cases[] = {
        {L"10.0 -1.0 -1.0 '(0.0 0.0) '(100.0 0.0)", 13, 100.0 / 12.0, 100.0},
        {L"10.0 -1.0 -1.0 '(0.0 0.0) '(95.0 0.0)", 11, 9.5, 95.0},
        {L"10.0 -1.0 -1.0 '(0.0 0.0) '(5.0 0.0)", 3, 2.5, 5.0},
        {L"1.0 -1.0 -1.0 '(0.0 0.0) '(2000.0 0.0)", 101, 20.0, 2000.0},
        // Integers count as numbers.
        {L"10 -1 -1 '(0 0) '(50 0)", 7, 50.0 / 6.0, 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qvfmt::narrow(c.arguments));
        std::vector<Point> points = sample(c.arguments);
        ASSERT_EQ(points.size(), c.points);
        // The last point is left out here because it is held to a stricter check below: it must be
        // the end point itself, not a rounded sample.
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            // As LISP prints them, to six significant digits.
            EXPECT_NEAR(points[i].x, c.step * static_cast<double>(i), 1e-3);
            EXPECT_NEAR(points[i].y, 0.0, 1e-9);
        }
        EXPECT_DOUBLE_EQ(points.back().x, c.endX);
    }
}

TEST_F(PlinePoints, PointsAreSampledInPlanThroughEveryFitPoint) {
    // The fit points lie at height 5.0, yet the samples must come back at 0.0, since the curve is
    // taken in plan.
    std::vector<Point> points =
        sample(L"5.0 -1.0 -1.0 '(0.0 0.0 5.0) '(20.0 10.0 5.0) '(40.0 0.0 5.0)");
    ASSERT_GE(points.size(), 3u);
    for (const Point& p : points) {
        EXPECT_EQ(p.z, 0.0);
    }
    EXPECT_NEAR(points.front().x, 0.0, 1e-9);
    EXPECT_NEAR(points.back().x, 40.0, 1e-9);
    // The middle sample of a symmetric curve is its middle fit point.
    const Point middle = points[points.size() / 2];
    EXPECT_NEAR(middle.x, 20.0, 1e-3);
    EXPECT_NEAR(middle.y, 10.0, 1e-3);
}

TEST_F(PlinePoints, GivenAnglesSetTheEndDirections) {
    // Leaving along x and arriving along y: the curve bulges below the chord.
    std::vector<Point> turned = sample(L"1.0 0.0 (/ pi 2) '(0.0 0.0) '(10.0 10.0)");
    // An angle of -1.0 means that none is given, and the end direction then comes from the fit
    // points.
    std::vector<Point> along = sample(L"1.0 -1.0 -1.0 '(0.0 0.0) '(10.0 10.0)");
    ASSERT_GE(turned.size(), 4u);
    ASSERT_GE(along.size(), 4u);
    const Point first = turned[1];
    // The first sample lies a short way along the curve, not on its tangent, so y need not be
    // zero. It is enough that x has grown more than five times as much. The check at the far end
    // mirrors this with x and y exchanged.
    EXPECT_GT(first.x, 5.0 * std::fabs(first.y));
    const Point last = turned[turned.size() - 2];
    EXPECT_GT(10.0 - last.y, 5.0 * std::fabs(10.0 - last.x));
    // Along the only segment both ends: a straight line.
    for (const Point& p : along) {
        EXPECT_NEAR(p.x, p.y, 1e-3);
    }
}

TEST_F(PlinePoints, ArgumentsThatCannotBeSampled) {
    // At least two points are needed, the types are checked next, and the spacing must be above
    // zero. These three failures have messages of their own.
    struct Case {
        const wchar_t* arguments;
        const wchar_t* message;
    } cases[] = {
        {L"10.0 -1.0 -1.0 '(0.0 0.0)", L"\nToo few arguments passed.\n"},
        {L"10.0 -1.0", L"\nToo few arguments passed.\n"},
        {L"10.0 -1.0 -1.0 '(0.0 0.0) \"here\"", L"\nWrong type of arguments passed.\n"},
        {L"\"ten\" -1.0 -1.0 '(0.0 0.0) '(1.0 1.0)", L"\nWrong type of arguments passed.\n"},
        {L"0.0 -1.0 -1.0 '(0.0 0.0) '(1.0 1.0)", L"\nBad data passed .\n"},
        {L"-2.0 -1.0 -1.0 '(0.0 0.0) '(1.0 1.0)", L"\nBad data passed .\n"},
    };
    // Discards earlier output, because the comparison below is made against the complete text
    // printed by one call.
    output();
    for (const Case& c : cases) {
        LispOutcome answer = lisp(L"(qv_hvac-getPlinePoints " + std::wstring(c.arguments) + L")");
        EXPECT_FALSE(answer.ok) << qvfmt::narrow(c.arguments);
        // The function prints its own message first, then the failed call adds the engine's error
        // line.
        EXPECT_EQ(output(), c.message + std::wstring(L"; error: qv_hvac-getPlinePoints failed\n"))
            << qvfmt::narrow(c.arguments);
    }
}

TEST_F(PlinePoints, TwoEqualPointsGiveTheirPointAgain) {
    // The length is zero, so the step count falls to its minimum of 2 and gives three points. They
    // must be the given point and not the NaN that a division by the length would produce.
    std::vector<Point> points = sample(L"10.0 -1.0 -1.0 '(3.0 4.0) '(3.0 4.0)");
    ASSERT_EQ(points.size(), 3u);
    for (const Point& p : points) {
        EXPECT_DOUBLE_EQ(p.x, 3.0);
        EXPECT_DOUBLE_EQ(p.y, 4.0);
    }
}

TEST_F(ModuleWithDocuments, APointIsInTheViewOnlyStrictlyInside) {
    open(folder("job", false) + "/plan.dwg");
    HostSessionVariables& session = HostSessionVariables::instance();
    // The session object is shared by the whole process, so the screen size is saved here and put
    // back at the end.
    const double width = session.screenWidth, height = session.screenHeight;
    session.screenWidth = 200.0;
    session.screenHeight = 100.0;
    resbuf center{};
    center.restype = RT3DPOINT;
    center.resval.rpoint[0] = 50.0;
    center.resval.rpoint[1] = 50.0;
    center.resval.rpoint[2] = 0.0;
    ASSERT_EQ(acedSetVar(L"viewctr", &center), RTNORM);
    resbuf size{};
    size.restype = RTREAL;
    size.resval.rreal = 100.0;
    ASSERT_EQ(acedSetVar(L"viewsize", &size), RTNORM);

    // The view is 100 high and the screen twice as wide as high, so the view is 200 wide. Around
    // the centre (50, 50) this spans x from -50 to 150 and y from 0 to 100. Points on an edge
    // count as outside, and so does a NaN coordinate.
    struct Case {
        double x, y;
        bool inside;
    } cases[] = {
        {149.0, 99.0, true}, {150.0, 50.0, false}, {-49.0, 1.0, true}, {-50.0, 50.0, false},
        {50.0, 0.0, false},  {50.0, 100.0, false}, {NAN, 50.0, false}, {50.0, NAN, false},
    };
    for (const Case& c : cases) {
        const double point[2] = {c.x, c.y};
        EXPECT_EQ(isPointInView(point), c.inside) << c.x << ", " << c.y;
    }
    session.screenWidth = width;
    session.screenHeight = height;
}

TEST_F(ModuleWithDocuments, RowsAreFoundInTheCurrentProject) {
    // With no drawing open the look-up answers false, so callers need not check for a project
    // first.
    EXPECT_FALSE(findDuctRecord(1));
    open(folder("job", true) + "/plan.dwg");
    // Not connected yet.
    EXPECT_FALSE(findDuctRecord(1));
    ASSERT_TRUE(lisp(L"(qv_hvac-setIsMetric nil)").ok);
    tblDuct* ducts = app->getTblDuct();
    ASSERT_NE(ducts, nullptr);
    ducts->BeginAdd();
    ducts->SetFITTING(L"WYE");
    ducts->Update();
    const long key = ducts->GetixDuct();
    // The table starts empty, so its first row gets key 1.
    ASSERT_TRUE(findDuctRecord(1));
    ASSERT_TRUE(findDuctRecord(key));
    // A successful look-up leaves the shared recordset on the row it found, which is how the
    // caller then reads the fields.
    EXPECT_EQ(ducts->GetFITTING(), L"WYE");
    EXPECT_FALSE(findDuctRecord(key + 100));
    EXPECT_FALSE(findDiffLRecord(1));
    EXPECT_FALSE(findDiffSRecord(1));
}

TEST_F(ModuleWithDocuments, TheRoomTableQuestionGoesToTheProduct) {
    open(folder("job", false) + "/plan.dwg");
    // While the LISP function is undefined the answer is false, meaning not empty.
    EXPECT_FALSE(isRoomTableEmpty());
    ASSERT_TRUE(lisp(L"(defun room-hvac-tableIsEmpty () T)").ok);
    EXPECT_TRUE(isRoomTableEmpty());
    ASSERT_TRUE(lisp(L"(defun room-hvac-tableIsEmpty () nil)").ok);
    EXPECT_FALSE(isRoomTableEmpty());
    // In LISP anything but nil is true, so the integer 0 also counts as empty.
    ASSERT_TRUE(lisp(L"(defun room-hvac-tableIsEmpty () 0)").ok);
    EXPECT_TRUE(isRoomTableEmpty());
}

TEST(CompassPoints, AreNumberedClockwiseFromNorth) {
    const wchar_t* points[] = {L"N", L"NNE", L"NE", L"ENE", L"E", L"ESE", L"SE", L"SSE",
                               L"S", L"SSW", L"SW", L"WSW", L"W", L"WNW", L"NW", L"NNW"};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(compassIndex(points[i]), i + 1) << qvfmt::narrow(points[i]);
    }
    // Names are matched by exact case: NNE is 2, but nne is not recognised. Unknown names fall
    // back to 1, which is also north, so the result cannot reveal a bad name.
    EXPECT_EQ(compassIndex(L"nne"), 1);
    EXPECT_EQ(compassIndex(L""), 1);
    EXPECT_EQ(compassIndex(L"UP"), 1);
}

TEST(DiffuserAirflowCounter, CountsEachKindAndTheRestAsSupply) {
    // Kinds are matched without regard to case. The empty string and the unknown ra join SUPPLY,
    // so the seven calls split into 2 + 1 + 1 + 3 and none is lost. Counting leaves the room name
    // alone.
    diffuserAirflowCounter counter;
    for (const wchar_t* kind :
         {L"return", L"RETURN", L"Exhaust", L"outside", L"SUPPLY", L"", L"ra"}) {
        counter.countAirflowKind(kind);
    }
    EXPECT_EQ(counter.nReturn, 2);
    EXPECT_EQ(counter.nExhaust, 1);
    EXPECT_EQ(counter.nOutside, 1);
    EXPECT_EQ(counter.nSupply, 3);
    EXPECT_EQ(counter.sRoom, L"");
}

} // namespace
