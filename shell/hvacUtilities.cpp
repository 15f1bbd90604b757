/*
 * Samples a smooth curve for LISP, tests a point against the view, seeks rows in the current
 * project's tables and does small look-ups and counts. The sampler copies its arguments, releases
 * them and checks the input, then builds a curve and walks it by distance into a result list. The
 * seek functions move the row held by a shared record object, so a later seek replaces the row an
 * earlier caller was reading.
 */
#include "shell/hvacUtilities.h"

#include "database/tblDiffL.h"
#include "database/tblDiffS.h"
#include "database/tblDuct.h"
#include "db/dbline.h"
#include "db/dbspline.h"
#include "ed/aced.h"
#include "lisp/adslib.h"
#include "lisp/rbtypes.h"
#include "shell/geometry.h"
#include "shell/hvacApp.h"
#include "shell/lispArgs.h"
#include "shell/lispTable.h"
#include "shell/productLisp.h"

#include <cmath>
#include <memory>

namespace {

// An angle argument of -1 takes the direction of the end segment instead.
constexpr double kAlongSegment = -1.0;
constexpr int kMostSamples = 100;

// A point argument: a point, or a list of two or three numbers (integers among them).
bool readPointArgument(resbuf*& cursor, AcGePoint3d& point) {
    if (lispReadPoint(cursor, point)) {
        return true;
    }
    if (!cursor || cursor->restype != RTLB) {
        return false;
    }
    resbuf* at = cursor->rbnext;
    double xyz[3] = {0.0, 0.0, 0.0};
    int count = 0;
    // At most three numbers are taken, and the closing bracket must follow them. A group code is
    // read without moving on, so a list holding one fails that bracket test.
    while (at && at->restype != RTLE && count < 3 && lispReadNumber(at, xyz[count])) {
        ++count;
    }
    if (count < 2 || !at || at->restype != RTLE) {
        return false;
    }
    point = AcGePoint3d(xyz[0], xyz[1], xyz[2]);
    cursor = at->rbnext;
    return true;
}

AcGeVector3d tangentOf(double angle, const AcGePoint3d& from, const AcGePoint3d& to) {
    if (angle == kAlongSegment) {
        return to - from;
    }
    return AcGeVector3d(std::cos(angle), std::sin(angle), 0.0);
}

// A smooth curve through the points; a straight line from the first point to the second when
// no spline can be made through them.
std::unique_ptr<AcDbCurve> curveThrough(const AcGePoint3dArray& points,
                                        const AcGeVector3d& startTangent,
                                        const AcGeVector3d& endTangent) {
    auto spline = std::make_unique<AcDbSpline>(points, startTangent, endTangent, 4, 0.0);
    AcGePoint3d end;
    if (spline->getEndPoint(end) == Acad::eOk) {
        return spline;
    }
    return std::make_unique<AcDbLine>(points[0], points[1]);
}

} // namespace

int lispGetPlinePoints() {
    resbuf* args = acedGetArgs();
    resbuf* cursor = args;
    double spacing = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    AcGePoint3dArray points(0, 8);
    int status = kLispOk;
    if (!lispReadNumber(cursor, spacing) || !lispReadNumber(cursor, startAngle) ||
        !lispReadNumber(cursor, endAngle)) {
        // A null cursor means that the arguments ran out; otherwise an element of another type
        // stopped the reading.
        status = cursor ? kLispWrongType : kLispTooFewArgs;
    }
    while (status == kLispOk && cursor) {
        AcGePoint3d point;
        if (!readPointArgument(cursor, point)) {
            status = kLispWrongType;
            break;
        }
        // Dropping the heights keeps the curve flat, so distances along it are distances in plan.
        point.z = 0.0;
        points.append(point);
    }
    acutRelRb(args);
    if (status == kLispOk && points.length() < 2) {
        status = kLispTooFewArgs;
    }
    // A spacing that is not positive would make the step count meaningless.
    if (status == kLispOk && !(spacing > 0.0)) {
        status = kLispBadData;
    }
    if (status != kLispOk) {
        return status;
    }

    const int last = points.length() - 1;
    std::unique_ptr<AcDbCurve> curve =
        curveThrough(points, tangentOf(startAngle, points[0], points[1]),
                     tangentOf(endAngle, points[last - 1], points[last]));
    AcGePoint3d end;
    double length = 0.0;
    curve->getEndPoint(end);
    curve->getDistAtPoint(end, length);

    // One more than the whole spacings that fit, raised to an even number, so the step does not
    // exceed the spacing unless the cap applies. Length 12 at spacing 3 gives 5, then 6 steps of
    // 2; length 10 gives 4 steps of 2.5.
    double steps = std::trunc(length / spacing) + 1.0;
    if (std::fmod(steps, 2.0) == 1.0) {
        steps += 1.0;
    }
    // The comparison is made on the double because a huge quotient would not fit an int. The cap
    // is even itself, so the step count stays even.
    const int count = steps > kMostSamples ? kMostSamples : static_cast<int>(steps);
    const double step = length / count;

    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    lispListBegin(head, tail);
    // The loop stops one step short and the exact end point is added after it, so rounding in i *
    // step cannot miss the end. The answer has count + 1 points.
    for (int i = 0; i < count; ++i) {
        AcGePoint3d sample;
        curve->getPointAtDist(i * step, sample);
        lispListAddPoint3d(sample, tail);
    }
    lispListAddPoint3d(end, tail);
    lispListReturn(head, tail);
    return kLispOk;
}

bool isPointInView(const double point[2]) {
    resbuf center{}, size{}, screen{};
    if (acedGetVar(L"viewctr", &center) != RTNORM || acedGetVar(L"viewsize", &size) != RTNORM ||
        acedGetVar(L"screensize", &screen) != RTNORM) {
        return false;
    }
    double xyz[3] = {center.resval.rpoint[0], center.resval.rpoint[1],
                     center.restype == RT3DPOINT ? center.resval.rpoint[2] : 0.0};
    ucsToWcs(xyz);
    const double height = size.resval.rreal;
    // The view size is a height, so the width follows from the screen's proportions: height 100 on
    // a 1600 by 800 screen gives 200. Around a centre of (50, 50) the view then spans x from -50
    // to 150 and y from 0 to 100.
    const double width = screen.resval.rpoint[0] * height / screen.resval.rpoint[1];
    const double left = xyz[0] - width / 2.0;
    const double bottom = xyz[1] - height / 2.0;
    const double right = left + width;
    const double top = bottom + height;
    // Comparisons with a coordinate that is not a number are false.
    return left < point[0] && point[0] < right && bottom < point[1] && point[1] < top;
}

bool findDuctRecord(long ixDuct) {
    hvacAppData* app = getAppData();
    tblDuct* table = app ? app->getTblDuct() : nullptr;
    return table && table->Seek(ixDuct);
}

bool findDiffLRecord(long ixDiffL) {
    hvacAppData* app = getAppData();
    tblDiffL* table = app ? app->getTblDiffL() : nullptr;
    return table && table->Seek(ixDiffL);
}

bool findDiffSRecord(long ixDiffS) {
    hvacAppData* app = getAppData();
    tblDiffS* table = app ? app->getTblDiffS() : nullptr;
    return table && table->Seek(ixDiffS);
}

bool isRoomTableEmpty() {
    ProductLispCall call = callRoomHvacTableIsEmpty();
    resbuf* reply = call.reply();
    bool empty = false;
    // A list or a missing reply also answers false, so false does not prove that the room table
    // has rows.
    return reply && lispReadBool(reply, empty) && empty;
}

int compassIndex(CString point) {
    static const wchar_t* const kPoints[] = {L"N",  L"NNE", L"NE", L"ENE", L"E",  L"ESE",
                                             L"SE", L"SSE", L"S",  L"SSW", L"SW", L"WSW",
                                             L"W",  L"WNW", L"NW", L"NNW"};
    for (int i = 0; i < 16; ++i) {
        if (point == kPoints[i]) {
            // The answer is the position in the table plus one: "SW" stands at position 10 and
            // gives 11.
            return i + 1;
        }
    }
    return 1;
}

void diffuserAirflowCounter::countAirflowKind(CString kind) {
    kind.MakeUpper();
    if (kind == L"RETURN") {
        ++nReturn;
    } else if (kind == L"EXHAUST") {
        ++nExhaust;
    } else if (kind == L"OUTSIDE") {
        ++nOutside;
    } else {
        ++nSupply;
    }
}
