/*
 * Places hanger marks on a duct from its list of signed distances. One private walk turns the list
 * into points with an angle and a cross flag, and the snap and drawing functions hand it a
 * callback that collects or draws. The LISP answer reads the array directly, so it also reports
 * hangers the walk passes over for lying too far along.
 */
#include "ducts/ductHangers.h"

#include "gi/acgi.h"
#include "shell/angles.h"
#include "shell/geometry.h"
#include "shell/lispArgs.h"

#include <cmath>

namespace {

constexpr double kBarHalfLength = 0.25; // of the duct's width, to each side
constexpr double kCrossSlant = 0.025;   // how far each end of a cross's bar leans along the duct
constexpr int kCircleSegments = 12;

void drawSegment(AcGiWorldDraw* worldDraw, AcGiViewportDraw* viewportDraw, const AcGePoint3d& from,
                 const AcGePoint3d& to) {
    const AcGePoint3d points[2] = {from, to};
    if (worldDraw) {
        worldDraw->geometry().polyline(2, points);
    }
    if (viewportDraw) {
        viewportDraw->geometry().polyline(2, points);
    }
}

// Walks the hangers that lie on the duct, each with its point and whether it is a cross.
template <class Visit>
void forEachHanger(const HangerDistances* distances, const AcGePoint3d& start,
                   const AcGePoint3d& end, Visit visit) {
    if (distances == nullptr) {
        return;
    }
    const double length = planDistance(start, end);
    const double angle = planAngle(start, end);
    for (INT_PTR i = 0; i < distances->GetSize(); ++i) {
        const double signedDistance = distances->GetAt(i);
        const bool cross = signedDistance < 0;
        const double distance = std::fabs(signedDistance);
        // The strict comparison drops a hanger exactly at the end and leaves a duct of no plan
        // length without hangers, so length is above zero in the division below.
        if (!(length > distance)) {
            continue;
        }
        AcGePoint3d point = polarPoint(start, angle, distance);
        if (start.z != end.z) {
            // On a sloped duct the height follows the plan distance: over a length of 10 rising
            // from 0 to 5, a hanger at 4 gets z 2.
            point.z = start.z + (end.z - start.z) * distance / length;
        }
        visit(point, angle, cross);
    }
}

} // namespace

void lispReturnHangerList(const HangerDistances* distances) {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    lispListBegin(head, tail);
    if (distances != nullptr) {
        for (INT_PTR i = 0; i < distances->GetSize(); ++i) {
            lispListAddPairReal(L"d", distances->GetAt(i), tail);
        }
    }
    lispListReturn(head, tail);
}

void appendHangerPoints(AcGePoint3dArray& points, const HangerDistances* distances,
                        AcGePoint3d start, AcGePoint3d end) {
    forEachHanger(distances, start, end,
                  [&](const AcGePoint3d& point, double, bool) { points.append(point); });
}

void drawHangerMarks(AcGiWorldDraw* worldDraw, const HangerDistances* distances, AcGePoint3d start,
                     AcGePoint3d end, double width, AcGiViewportDraw* viewportDraw) {
    forEachHanger(distances, start, end, [&](const AcGePoint3d& point, double angle, bool cross) {
        AcGePoint3d q0 = polarPoint(point, angle + PI_2, kBarHalfLength * width);
        AcGePoint3d q1 = polarPoint(point, angle - PI_2, kBarHalfLength * width);
        if (!cross) {
            drawSegment(worldDraw, viewportDraw, q0, q1);
            return;
        }
        // With a width of 10 the ends lean 0.25 forward and back along the duct; the second stroke
        // moves them 0.5 the other way, so they land on the mirrored lean and the strokes cross.
        q0 = polarPoint(q0, angle, kCrossSlant * width);
        q1 = polarPoint(q1, angle, -kCrossSlant * width);
        drawSegment(worldDraw, viewportDraw, q0, q1);
        q0 = polarPoint(q0, angle, -2.0 * kCrossSlant * width);
        q1 = polarPoint(q1, angle, 2.0 * kCrossSlant * width);
        drawSegment(worldDraw, viewportDraw, q0, q1);
    });
}

void drawCirclePolyline(AcGiWorldDraw* worldDraw, AcGePoint3d center, double radius,
                        AcGiViewportDraw* viewportDraw) {
    AcGePoint3d points[kCircleSegments + 1];
    // The inclusive bound puts the thirteenth point at 12 x 30 = 360 degrees, back on the first.
    // The PI / 6 step has to change together with the segment count.
    for (int i = 0; i <= kCircleSegments; ++i) {
        points[i] = polarPoint(center, i * (PI / 6.0), radius);
    }
    if (worldDraw) {
        worldDraw->geometry().polyline(kCircleSegments + 1, points);
    }
    if (viewportDraw) {
        viewportDraw->geometry().polyline(kCircleSegments + 1, points);
    }
}
