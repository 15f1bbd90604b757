// The hangers of a duct: distances measured in plan from the duct's start along its
// direction. A negative distance places its hanger at the absolute value and marks it with a
// cross instead of a bar. Also the small circle the duct graphics draw.
#pragma once

#include "ge/gearray.h"
#include "ge/gepnt.h"
#include "mfc/afxcoll.h"

class AcGiWorldDraw;
class AcGiViewportDraw;

typedef CArray<double, double> HangerDistances;

// Sets the LISP result to (("d" . d1) ("d" . d2) ...) in array order; nil when empty.
void lispReturnHangerList(const HangerDistances* distances);
// Appends the point of every hanger that lies before the duct's end (its object snaps).
void appendHangerPoints(AcGePoint3dArray& points, const HangerDistances* distances,
                        AcGePoint3d start, AcGePoint3d end);
// Bars across a duct of the given width (half of it long), crosses for negative distances;
// into each drawing context that is given.
void drawHangerMarks(AcGiWorldDraw* worldDraw, const HangerDistances* distances, AcGePoint3d start,
                     AcGePoint3d end, double width, AcGiViewportDraw* viewportDraw);
// A circle as a closed polyline of 13 points; into each drawing context that is given.
void drawCirclePolyline(AcGiWorldDraw* worldDraw, AcGePoint3d center, double radius,
                        AcGiViewportDraw* viewportDraw);
