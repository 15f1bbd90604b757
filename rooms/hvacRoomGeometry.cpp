// What a room draws, and what it does with its geometry: the leader's placement and how it
// follows the label, grips and stretch points, snaps, extents, transformation, whether a
// point lies inside the outline and the outline's area.
#include "rooms/hvacRoom.h"

#include "db/dbline.h"
#include "db/dbpolyline.h"
#include "gi/acgi.h"
#include "rooms/roomScale.h"
#include "shell/angles.h"

#include <cmath>

namespace {

// The band of point-information lines: parallels 1 to 6 drawing units to each side.
constexpr int kBandLines = 6;
// Distance from one parallel to the next, so the outermost lines of a band lie kBandLines times
// this from the edge.
constexpr double kBandSpacing = 1.0;
// The leader's first segment, as a share of the drawing scale.
constexpr double kLeaderFirstBendOfScale = 0.1;
// Marker for everything that isn't an edge. Edges take markers from 1 upward, so 0 never collides
// with one.
constexpr Adesk::LongPtr kRoomBodyMarker = 0;
// Index in the full grip list. The leader constants below count from the grip after the label's,
// so the label grip and the leader's end grip can both be 0.
constexpr int kLabelGrip = 0;
constexpr int kLeaderEndGrip = 0;
constexpr int kLeaderMiddleGrip = 1;
// Number of grips the leader puts between the label grip and the first corner while it is shown.
// It must match what subGetGripPoints appends.
constexpr int kLeaderGrips = 2;

// Plan points are lifted to elevation zero, where the whole room lives.
AcGePoint3d to3d(const AcGePoint2d& point) {
    return {point.x, point.y, 0.0};
}

AcGePoint2d to2d(const AcGePoint3d& point) {
    return {point.x, point.y};
}

// The angle is in radians, counterclockwise from the x axis.
AcGePoint2d polar(const AcGePoint2d& from, double angle, double distance) {
    return {from.x + distance * std::cos(angle), from.y + distance * std::sin(angle)};
}

// Halves the way twice, giving the point a quarter of the way along: from (0,0) toward (8,0) the
// midpoint is (4,0) and the result (2,0). The order of the arguments therefore matters.
AcGePoint2d quarterPoint(const AcGePoint2d& from, const AcGePoint2d& toward) {
    const AcGePoint2d mid((from.x + toward.x) / 2.0, (from.y + toward.y) / 2.0);
    return {(from.x + mid.x) / 2.0, (from.y + mid.y) / 2.0};
}

AcGePoint3d midpoint(const AcGePoint2d& a, const AcGePoint2d& b) {
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0};
}

} // namespace

// --- drawing --------------------------------------------------------------------------------

bool hvacRoom::worldDraw(AcGiWorldDraw* mode) {
    return subWorldDraw(mode);
}

// Draws the edge itself and, with band set, the parallels on both sides. Layer and selection
// marker are whatever the caller has set on the traits, so picking a band line selects its edge.
void hvacRoom::drawEdge(AcGiWorldDraw* worldDraw, const AcGePoint2d& a, const AcGePoint2d& b,
                        bool band) const {
    const AcGePoint3d edge[2] = {to3d(a), to3d(b)};
    worldDraw->geometry().polyline(2, edge, nullptr, -1);
    if (!band) {
        return;
    }
    // Direction of the edge turned a quarter turn to the left. For an edge from (0,0) to (10,0)
    // this is PI_2, so the first set of parallels runs at y = 1 to 6 and the set turned by a
    // further PI at y = -1 to -6.
    const double across = std::atan2(b.y - a.y, b.x - a.x) + PI_2;
    for (int j = 1; j <= kBandLines; ++j) {
        const double distance = j * kBandSpacing;
        const AcGePoint3d side[2] = {to3d(polar(a, across, distance)),
                                     to3d(polar(b, across, distance))};
        worldDraw->geometry().polyline(2, side, nullptr, -1);
        const AcGePoint3d other[2] = {to3d(polar(a, across + PI, distance)),
                                      to3d(polar(b, across + PI, distance))};
        worldDraw->geometry().polyline(2, other, nullptr, -1);
    }
}

// Edge i gets marker i + 1 and the closing edge marker n, so four corners give markers 1 to 4. The
// marker is set before the edge is drawn because it applies to the geometry that follows.
void hvacRoom::drawOutline(AcGiWorldDraw* worldDraw, bool markers) const {
    const INT_PTR n = vertices.GetSize();
    for (INT_PTR i = 0; i + 1 < n; ++i) {
        if (markers) {
            worldDraw->subEntityTraits().setSelectionMarker(i + 1);
        }
        drawEdge(worldDraw, vertices[i].pt, vertices[i + 1].pt, vertices[i].bPointInfo);
    }
    // With two corners the closing edge would retrace the only edge, so it needs at least three.
    // The last corner's flag belongs to this edge and has no effect without it.
    if (n > 2) {
        if (markers) {
            worldDraw->subEntityTraits().setSelectionMarker(n);
        }
        drawEdge(worldDraw, vertices[n - 1].pt, vertices[0].pt, vertices[n - 1].bPointInfo);
    }
}

bool hvacRoom::subWorldDraw(AcGiWorldDraw* worldDraw) {
    assertReadEnabled();
    drawOutline(worldDraw, true);
    AcGiSubEntityTraits& traits = worldDraw->subEntityTraits();
    // Resets the marker left by the last edge; otherwise the leader, frame and text would be
    // picked as that edge.
    traits.setSelectionMarker(kRoomBodyMarker);
    if (iRoomIndex == kNoIndex) {
        return true;
    }
    if (bLeaderShown) {
        if (idLeaderLayer.isValid()) {
            traits.setLayer(idLeaderLayer);
        }
        leader.worldDraw(worldDraw);
    }
    // Set after the leader is drawn, so that the frame leaves the leader's layer for the label's.
    if (idLabelLayer.isValid()) {
        traits.setLayer(idLabelLayer);
    }
    AcGePoint2d frame[5];
    labelFrame(frame);
    AcGePoint3d framePoints[5];
    for (int i = 0; i < 5; ++i) {
        framePoints[i] = to3d(frame[i]);
    }
    worldDraw->geometry().polyline(5, framePoints, nullptr, -1);
    // The label is drawn horizontally on the label layer whatever was done to it before.
    if (idTextStyle.isValid()) {
        // The settings below are written into the room's own label at each draw. A missing style
        // or a height of zero leaves what the label already has.
        label.setTextStyle(idTextStyle);
    }
    if (dTextHeight != 0.0) {
        label.setTextHeight(dTextHeight);
    }
    label.setDirection(AcGeVector3d(1.0, 0.0, 0.0));
    label.setColorIndex(AcDb::kByLayerColor, true);
    label.setLayer(idLabelLayer, true, false);
    worldDraw->geometry().draw(&label);
    return true;
}

// Outputs only the outline with its point-information bands, without selection markers, leader,
// frame or label text, whatever the room's number is.
void hvacRoom::saveAs(AcGiWorldDraw* mode, AcDb::SaveType) {
    assertReadEnabled();
    drawOutline(mode, false);
}

// --- the leader -----------------------------------------------------------------------------

void hvacRoom::placeLeader() {
    bLeaderShown = true;
    const INT_PTR n = vertices.GetSize();
    if (n == 0) {
        // Without corners there is no outline to point at: the leader waits, hidden in
        // effect, at the label until corners come.
        const AcGePoint2d start = nearestLabelSidePoint(labelCenter());
        leader.setPoints(to3d(start), to3d(start), to3d(start));
        return;
    }
    const AcGePoint2d c = labelCenter();
    // The search starts with the closing edge, measured from corner 0 toward the last corner, and
    // the loop covers the other edges from their starting corners. Only a strictly shorter
    // distance replaces the best, so on a tie the earlier candidate stays. A single corner yields
    // that corner itself.
    AcGePoint2d end = quarterPoint(vertices[0].pt, vertices[n - 1].pt);
    double best = end.distanceTo(c);
    for (INT_PTR i = 0; i + 1 < n; ++i) {
        const AcGePoint2d candidate = quarterPoint(vertices[i].pt, vertices[i + 1].pt);
        const double distance = candidate.distanceTo(c);
        if (distance < best) {
            best = distance;
            end = candidate;
        }
    }
    const AcGePoint2d start = nearestLabelSidePoint(end);
    // The first segment continues the line from the label's center through the start point, so it
    // leads away from the label. At a drawing scale of 50 it is 0.1 * 50 = 5 units long.
    const double outward = std::atan2(start.y - c.y, start.x - c.x);
    const AcGePoint2d middle =
        polar(start, outward, kLeaderFirstBendOfScale * currentDrawingScale());
    leader.setPoints(to3d(start), to3d(middle), to3d(end));
}

// Reattaches the leader to the label after the label or the bend has moved; the end point stays
// put. The side is chosen by the bend's present position, and then the bend is shifted in one
// coordinate to line up with it. Callers must change the label first, since the side points are
// taken from its current state.
void hvacRoom::updateLeaderStart() {
    AcGePoint3d start, middle, end;
    leader.getPoints(start, middle, end);
    AcGePoint2d sides[4];
    labelSidePoints(sides);
    const AcGePoint2d side = nearestLabelSidePoint(to2d(middle));
    // Sides 0 and 2 get a horizontal first segment, the other two a vertical one. If side 0 is at
    // (10,5) and the bend at (14,7), the bend becomes (14,5).
    if (side == sides[0] || side == sides[2]) {
        middle.y = side.y;
    } else {
        middle.x = side.x;
    }
    leader.setStartPoint(to3d(side));
    leader.setMiddlePoint(middle);
}

// Takes the end as given, but the bend may be shifted in x or y by the alignment in
// updateLeaderStart. Whether the leader is shown doesn't change.
void hvacRoom::setLeaderPoints(const AcGePoint3d& end, const AcGePoint3d& middle) {
    assertWriteEnabled();
    const AcGePoint2d start = nearestLabelSidePoint(to2d(middle));
    leader.setPoints(to3d(start), middle, end);
    // Must follow setPoints, because it reads the bend back from the leader.
    updateLeaderStart();
}

void hvacRoom::setLeaderShown(bool shown) {
    assertWriteEnabled();
    bLeaderShown = shown;
    // Showing the leader places it afresh even if it was already shown, so points set by hand are
    // lost. Hiding keeps the points, but switching it on again recomputes them.
    if (shown) {
        placeLeader();
    }
}

void hvacRoom::toggleLeader() {
    setLeaderShown(!bLeaderShown);
}

void hvacRoom::setLabelText(const CString& text) {
    assertWriteEnabled();
    label.setContents(text.GetString());
    // The side points are asked for again once the new contents are in, so the leader's start
    // matches the label as it now is.
    updateLeaderStart();
}

// --- grips and stretch points ---------------------------------------------------------------

Acad::ErrorStatus hvacRoom::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                          AcDbIntArray& geomIds) const {
    return subGetGripPoints(gripPoints, osnapModes, geomIds);
}

// The order of the points is a contract with moveGripPoints, which decodes the indexes: label,
// leader end and bend if shown, the n corners, the middle of the closing edge, then the middles of
// edges 0 to n - 2. With four corners and a leader these are 0, 1 and 2, 3 to 6, 7, and 8 to 10.
Acad::ErrorStatus hvacRoom::subGetGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&,
                                             AcDbIntArray&) const {
    assertReadEnabled();
    gripPoints.append(labelGripPoint());
    if (bLeaderShown) {
        AcGePoint3d start, middle, end;
        leader.getPoints(start, middle, end);
        gripPoints.append(end);
        gripPoints.append(middle);
    }
    const INT_PTR n = vertices.GetSize();
    for (INT_PTR i = 0; i < n; ++i) {
        gripPoints.append(to3d(vertices[i].pt));
    }
    if (n > 0) {
        gripPoints.append(midpoint(vertices[0].pt, vertices[n - 1].pt));
    }
    for (INT_PTR i = 0; i + 1 < n; ++i) {
        gripPoints.append(midpoint(vertices[i].pt, vertices[i + 1].pt));
    }
    return Acad::eOk;
}

Acad::ErrorStatus hvacRoom::moveGripPointsAt(const AcDbIntArray& indices,
                                             const AcGeVector3d& offset) {
    return subMoveGripPointsAt(indices, offset);
}

Acad::ErrorStatus hvacRoom::subMoveGripPointsAt(const AcDbIntArray& indices,
                                                const AcGeVector3d& offset) {
    return moveGripPoints(indices, offset, true);
}

// Serves grips and stretch points alike, since both use the same index order. Each index is
// handled on its own, and the leader's points are read again for each one so that changes made by
// an earlier index are kept.
Acad::ErrorStatus hvacRoom::moveGripPoints(const AcDbIntArray& indices, const AcGeVector3d& offset,
                                           bool moveEdgeMidpoints) {
    assertWriteEnabled();
    const AcGeVector2d planOffset(offset.x, offset.y);
    for (int g = 0; g < indices.length(); ++g) {
        AcGePoint3d start, middle, end;
        leader.getPoints(start, middle, end);
        const int grip = indices[g];
        if (grip == kLabelGrip) {
            label.transformBy(AcGeMatrix3d::translation(offset));
            if (bLeaderShown) {
                // The start and bend travel with the label while the end keeps pointing at the
                // same place on the outline.
                leader.setPoints(start + offset, middle + offset, end);
            }
            continue;
        }
        int k = grip - 1;
        if (bLeaderShown && k == kLeaderEndGrip) {
            // The start depends only on the bend, so moving the end needs no reattachment.
            leader.setEndPoint(end + offset);
            continue;
        }
        if (bLeaderShown && k == kLeaderMiddleGrip) {
            leader.setMiddlePoint(middle + offset);
            // The dragged bend may now be nearest to another side of the label, so the start is
            // chosen again and the bend aligned with it.
            updateLeaderStart();
            continue;
        }
        // Once the leader grips are dealt with, k is reduced to count from corner 0. With a
        // leader, grip 3 gives k = 2 and then 0.
        if (bLeaderShown) {
            k -= kLeaderGrips;
        }
        // Indexes the room did not hand out move nothing.
        const int n = static_cast<int>(vertices.GetSize());
        if (k < 0 || n == 0) {
            continue;
        }
        if (k < n) {
            vertices[k].pt = vertices[k].pt + planOffset;
        } else if (moveEdgeMidpoints && k < 2 * n) {
            // Middle m lies on the edge that ends at corner m, so both that corner and the one
            // before it move and the edge keeps its length and direction. With four corners, k = 4
            // gives m = 0 and moves corners 0 and 3; k = 5 gives m = 1 and moves corners 1 and 0.
            const int m = k - n;
            const int before = m == 0 ? n - 1 : m - 1;
            vertices[m].pt = vertices[m].pt + planOffset;
            // With a single corner both ends are the same one, which must not move twice.
            if (before != m) {
                vertices[before].pt = vertices[before].pt + planOffset;
            }
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus hvacRoom::getStretchPoints(AcGePoint3dArray& points) const {
    return stretchPoints(points);
}

Acad::ErrorStatus hvacRoom::stretchPoints(AcGePoint3dArray& points) const {
    AcDbIntArray osnapModes;
    AcDbIntArray geomIds;
    // Taking the list from the grips keeps the indexes the same for both, which moveStretchPoints
    // relies on.
    return getGripPoints(points, osnapModes, geomIds);
}

Acad::ErrorStatus hvacRoom::moveStretchPointsAt(const AcDbIntArray& indices,
                                                const AcGeVector3d& offset) {
    return moveStretchPoints(indices, offset);
}

Acad::ErrorStatus hvacRoom::moveStretchPoints(const AcDbIntArray& indices,
                                              const AcGeVector3d& offset) {
    // Edge middles are ignored here because the corners are stretch points themselves. If a
    // stretch by 5 caught both corners and the middle of an edge, moving the middle too would
    // shift those corners by 10.
    return moveGripPoints(indices, offset, false);
}

// --- snaps, extents, transformation ---------------------------------------------------------

Acad::ErrorStatus
hvacRoom::getOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker gsSelectionMark,
                         const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                         const AcGeMatrix3d& viewTransform, AcGePoint3dArray& snapPoints,
                         AcDbIntArray& geomIds) const {
    return subGetOsnapPoints(osnapMode, gsSelectionMark, pickPoint, lastPoint, viewTransform,
                             snapPoints, geomIds);
}

Acad::ErrorStatus
hvacRoom::subGetOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker gsSelectionMark,
                            const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                            const AcGeMatrix3d& viewTransform, AcGePoint3dArray& snapPoints,
                            AcDbIntArray& geomIds) const {
    assertReadEnabled();
    // Snapping is left to a temporary line for each side, which appends its points to the caller's
    // arrays. The first failure ends the search, and points gathered before it stay in the arrays.
    auto snapLine = [&](const AcGePoint2d& a, const AcGePoint2d& b) {
        AcDbLine line(to3d(a), to3d(b));
        return line.getOsnapPoints(osnapMode, gsSelectionMark, pickPoint, lastPoint, viewTransform,
                                   snapPoints, geomIds);
    };
    Acad::ErrorStatus es;
    const INT_PTR n = vertices.GetSize();
    for (INT_PTR i = 0; i + 1 < n; ++i) {
        if ((es = snapLine(vertices[i].pt, vertices[i + 1].pt)) != Acad::eOk) {
            return es;
        }
    }
    if (n > 0 && (es = snapLine(vertices[n - 1].pt, vertices[0].pt)) != Acad::eOk) {
        return es;
    }
    AcGePoint2d frame[5];
    labelFrame(frame);
    // The frame has five points for four sides, so j + 1 stays within the array.
    for (int j = 0; j < 4; ++j) {
        if ((es = snapLine(frame[j], frame[j + 1])) != Acad::eOk) {
            return es;
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus hvacRoom::getGeomExtents(AcDbExtents& extents) const {
    return subGetGeomExtents(extents);
}

Acad::ErrorStatus hvacRoom::subGetGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    for (INT_PTR i = 0; i < vertices.GetSize(); ++i) {
        extents.addPoint(to3d(vertices[i].pt));
    }
    // The label's status is the result of the whole call; by then the corners have already been
    // added.
    return label.getGeomExtents(extents);
}

Acad::ErrorStatus hvacRoom::transformBy(const AcGeMatrix3d& transform) {
    return applyTransform(transform);
}

// Applies the transformation in full to the corners, but to the label only through its location,
// so the text keeps its height and direction: a rotation carries the label along without turning
// it.
Acad::ErrorStatus hvacRoom::applyTransform(const AcGeMatrix3d& transform) {
    assertWriteEnabled();
    for (INT_PTR i = 0; i < vertices.GetSize(); ++i) {
        AcGePoint3d corner = to3d(vertices[i].pt);
        corner.transformBy(transform);
        // Dropping z projects the corner back into the plan, so the outline stays flat under any
        // transformation.
        vertices[i].pt = to2d(corner);
    }
    AcGePoint3d location = label.location();
    location.transformBy(transform);
    location.z = 0.0;
    label.setLocation(location);
    // The leader's start must be found again because the label has moved without turning or
    // scaling. This comes after the label has its new location. A hidden leader can be skipped, as
    // showing it places it anew.
    if (bLeaderShown) {
        leader.transformBy(transform);
        updateLeaderStart();
    }
    return Acad::eOk;
}

// --- containment and area -------------------------------------------------------------------

// Counts the crossings of the outline with the ray upward and the ray to the right of the
// point. An edge counts for a ray when its ends lie strictly on opposite sides of the ray's
// line, taking a corner on the line as lying on its far side (half-open): a corner the ray
// passes through is counted once where the outline crosses and twice (or not at all) where it
// only touches, so a point on the line through a corner is classified as any other.
bool hvacRoom::containsPoint(const AcGePoint2d& point) const {
    assertReadEnabled();
    const INT_PTR n = vertices.GetSize();
    if (n < 3) {
        return false;
    }
    int upward = 0;
    int rightward = 0;
    for (INT_PTR i = 0; i < n; ++i) {
        const AcGePoint2d& a = vertices[i].pt;
        const AcGePoint2d& b = vertices[(i + 1) % n].pt;
        // Ends on different sides of the line also mean that the two x values differ, so the
        // division below can't be by zero. The same holds for y in the second test.
        if ((a.x > point.x) != (b.x > point.x)) {
            const double y = a.y + (point.x - a.x) * (b.y - a.y) / (b.x - a.x);
            if (y > point.y) {
                ++upward;
            }
        }
        if ((a.y > point.y) != (b.y > point.y)) {
            const double x = a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x > point.x) {
                ++rightward;
            }
        }
    }
    // Both counts must be odd. In the square (0,0) to (4,4), the point (1,2) meets the top edge
    // upward and the right edge rightward, one each, and is inside. Because crossings must lie
    // strictly beyond the point, points on this square's bottom and left edges count as inside,
    // those on its top and right edges as outside.
    return upward % 2 == 1 && rightward % 2 == 1;
}

Acad::ErrorStatus hvacRoom::getArea(double& area) const {
    assertReadEnabled();
    AcDbPolyline outline;
    for (INT_PTR i = 0; i < vertices.GetSize(); ++i) {
        // Inserting at index 0 reverses the corners, which doesn't affect the area. The zero bulge
        // makes the sides straight.
        outline.addVertexAt(0, vertices[i].pt, 0.0, -1.0, -1.0);
    }
    // Supplies the edge from the last corner back to the first, which the corner list doesn't
    // repeat.
    outline.setClosed(true);
    return outline.getArea(area);
}
