// What a duct looks like. In plan: a centre line with two side lines to each side (their
// offsets grow with the elevation), flow arrows at the downstream end, hanger marks, an
// optional size label in a circle, lock markers and a drawing-link text. A riser: two circles
// joined by a line, with a dot (rising) or a cross (falling). Every size follows from the
// drawing scale of the current document.
#include "ducts/qvDuct.h"

#include "apps/acdocman.h"
#include "db/dbmtext.h"
#include "gi/acgi.h"
#include "shell/angles.h"
#include "shell/formatting.h"
#include "shell/geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// The label code that shows no size label.
constexpr const wchar_t* kNoSizeLabel = L"X";
// The label code whose text is shifted further left to sit in its circle.
constexpr const wchar_t* kWideSizeLabel = L"V";

constexpr double kTextHeightOfScale = 0.05;
constexpr double kSymbolSizeOfScale = 1.0 / 8.0;
constexpr double kRiserTextHeight = 0.01;
constexpr double kLabelShift = 0.25;
constexpr double kWideLabelShift = 0.4;
constexpr double kTextWidthFactor = 0.8;
constexpr double kTextOblique = 0.0;
// A plan length up to this draws the riser symbol.
constexpr double kVerticalPlanLength = 0.001;
// Elevation divided by this is the distance between side lines.
constexpr double kSideLineElevationRatio = 120.0;
const double kArrowSpread = PI / 8.0;
constexpr double kRiserRingStep = 1.0;
// Bounds the rings of a rising riser at very large drawing scales.
constexpr int kMaxRiserRings = 1000;
constexpr double kCrossInnerRadiusOfTextHeight = 0.75;
constexpr int kMaxLockMarkers = 20;
// The lock markers read left to right: the text runs backwards for ducts pointing left.
const double kMarkerReverseFrom = 0.501 * PI;
const double kMarkerReverseTo = 1.501 * PI;
constexpr Adesk::LongPtr kDuctSubEntity = 1;
constexpr double kDefaultDrawingScale = 1.0;

// The scale of the current document's drawing (its dimension scale).
double drawingScale() {
    AcApDocument* document = acDocManagerPtr() ? acDocManagerPtr()->curDocument() : nullptr;
    const AcDbDatabase* database = document ? document->database() : nullptr;
    if (database == nullptr) {
        database = acdbHostApplicationServices()->workingDatabase();
    }
    return database ? database->dimscale() : kDefaultDrawingScale;
}

// Draws into whichever context is given.
class DuctCanvas {
public:
    DuctCanvas(AcGiWorldDraw* worldDraw, AcGiViewportDraw* viewportDraw)
        : m_worldDraw(worldDraw), m_viewportDraw(viewportDraw) {}

    AcGiWorldDraw* worldDraw() const { return m_worldDraw; }
    AcGiViewportDraw* viewportDraw() const { return m_viewportDraw; }
    AcGiWorldGeometry& geometry() const {
        return m_worldDraw ? m_worldDraw->geometry() : m_viewportDraw->geometry();
    }
    AcGiSubEntityTraits& traits() const {
        return m_worldDraw ? m_worldDraw->subEntityTraits() : m_viewportDraw->subEntityTraits();
    }
    void line(const AcGePoint3d& from, const AcGePoint3d& to) const {
        const AcGePoint3d points[2] = {from, to};
        geometry().polyline(2, points);
    }
    void text(const AcGePoint3d& position, double height, const CString& message) const {
        const AcGeVector3d direction(1.0, 0.0, 0.0);
        geometry().text(position, currentUcsNormal(), direction, height, kTextWidthFactor,
                        kTextOblique, message.GetString());
    }
    void circle(const AcGePoint3d& center, double radius) const {
        drawCirclePolyline(m_worldDraw, center, radius, m_viewportDraw);
    }

private:
    AcGiWorldDraw* m_worldDraw;
    AcGiViewportDraw* m_viewportDraw;
};

AcGePoint3d shifted(const AcGePoint3d& p, double dx, double dy) {
    return {p.x + dx, p.y + dy, p.z};
}

} // namespace

bool QvDuct::subWorldDraw(AcGiWorldDraw* worldDraw) {
    assertReadEnabled();
    if (worldDraw->regenAbort()) {
        return false;
    }
    // Hiding, shading and rendering ask for viewport graphics instead.
    const AcGiRegenType regenType = worldDraw->regenType();
    if (regenType == kAcGiHideOrShadeCommand || regenType == kAcGiShadedDisplay) {
        return false;
    }
    drawGraphics(worldDraw, nullptr);
    return true;
}

void QvDuct::subViewportDraw(AcGiViewportDraw* viewportDraw) {
    assertReadEnabled();
    if (!viewportDraw->regenAbort()) {
        drawGraphics(nullptr, viewportDraw);
    }
}

bool QvDuct::drawGraphics(AcGiWorldDraw* worldDraw, AcGiViewportDraw* viewportDraw) {
    if (viewportDraw && viewportDraw->regenType() == kAcGiHideOrShadeCommand) {
        return true;
    }
    DuctCanvas canvas(worldDraw, viewportDraw);
    canvas.traits().setSelectionMarker(kDuctSubEntity);
    const double scale = drawingScale();
    if (planDistance(ptStart, ptEnd) <= kVerticalPlanLength) {
        drawVerticalSymbol(worldDraw, viewportDraw, scale);
    } else {
        drawPlanSymbol(worldDraw, viewportDraw, scale);
    }
    return true;
}

void QvDuct::drawPlanSymbol(AcGiWorldDraw* worldDraw, AcGiViewportDraw* viewportDraw,
                            double scale) {
    if (!bVisible) {
        return;
    }
    const DuctCanvas canvas(worldDraw, viewportDraw);
    const double h = kTextHeightOfScale * scale;
    const double r = kSymbolSizeOfScale * scale;
    const double labelShift = sSizeFor == kWideSizeLabel ? kWideLabelShift : kLabelShift;
    const bool hasLabel = sSizeFor != kNoSizeLabel;
    const double planLength = planDistance(ptStart, ptEnd);
    const double theta = planAngle(ptStart, ptEnd);
    const double back = theta + PI;

    const AcGePoint3d labelCenter = polarPoint(ptStart, theta, h);
    AcGePoint3d s = hasLabel ? polarPoint(ptStart, theta, 2.0 * h) : ptStart;
    const AcGePoint3d e = ptEnd;

    const double startOffset = ptStart.z / kSideLineElevationRatio / 2.0;
    const double startOuter = ptStart.z / kSideLineElevationRatio;
    const double endOffset = ptEnd.z / kSideLineElevationRatio / 2.0;
    const double endOuter = ptEnd.z / kSideLineElevationRatio;

    if (worldDraw && (bLockWidth || bLockDepth || bLockShape)) {
        drawLockMarkers(worldDraw, s, e, h, r);
    }

    canvas.line(s, e);

    for (double side : {back + PI_2, back - PI_2}) {
        const AcGePoint3d innerStart = polarPoint(s, side, startOffset);
        const AcGePoint3d innerEnd = polarPoint(e, side, endOffset);
        canvas.line(innerStart, innerEnd);
        canvas.line(polarPoint(innerStart, side, startOffset),
                    polarPoint(innerEnd, side, endOffset));
    }

    struct Stroke {
        double side;
        double wing;
    };
    if (!bReverseArrows) {
        const double rise = (ptStart.z - ptEnd.z) * r / planLength;
        for (const Stroke& stroke :
             {Stroke{back - PI_2, back - kArrowSpread}, Stroke{back + PI_2, back + kArrowSpread}}) {
            const AcGePoint3d tip = polarPoint(ptEnd, stroke.side, endOuter);
            AcGePoint3d wing = polarPoint(tip, stroke.wing, r);
            wing.z += rise;
            canvas.line(wing, tip);
        }
    } else {
        const double rise = (ptEnd.z - ptStart.z) * r / planLength;
        for (const Stroke& stroke : {Stroke{back - PI_2, back + kArrowSpread + PI},
                                     Stroke{back + PI_2, back - kArrowSpread + PI}}) {
            const AcGePoint3d tip = polarPoint(ptStart, stroke.side, startOuter);
            AcGePoint3d wing = polarPoint(tip, stroke.wing, r);
            wing.z += rise;
            canvas.line(wing, tip);
        }
    }

    drawHangerMarks(worldDraw, &arHangerDist, ptStart, ptEnd, r, viewportDraw);

    if (hasLabel) {
        canvas.circle(labelCenter, h);
        canvas.text(shifted(labelCenter, -labelShift * h, -h / 2.0), h, sSizeFor);
    }

    const CString linkedDuct = L" (" + formatInt(ixDuct) + L")";
    if (bDwgStart) {
        canvas.text(ptEnd, h, L"To " + sDwg + linkedDuct);
    } else if (bDwgEnd) {
        canvas.text(ptStart, h, L"From " + sDwg + linkedDuct);
    }
}

// The letters of the locked properties repeat along the start of the duct, each copy an MText
// drawn through the geometry; then the line runs from the start to the end of the markers, and
// lineStart moves there for the rest of the duct.
void QvDuct::drawLockMarkers(AcGiWorldDraw* worldDraw, AcGePoint3d& lineStart,
                             const AcGePoint3d& lineEnd, double textHeight, double symbolSize) {
    const DuctCanvas canvas(worldDraw, nullptr);
    AcGePoint3d markersEnd = polarPoint(lineEnd, planAngle(ptEnd, ptStart), symbolSize);
    if (planDistance(lineStart, lineEnd) < symbolSize) {
        markersEnd = lineEnd;
    }

    CString contents;
    if (bLockWidth) {
        contents += L"\\PW";
    }
    if (bLockDepth) {
        contents += L"\\PD";
    }
    if (bLockShape) {
        contents += L"\\PS";
    }
    contents = contents.Mid(2);

    const double theta = planAngle(ptStart, ptEnd);
    const bool readsForward = theta < kMarkerReverseFrom || theta > kMarkerReverseTo;
    const AcGePoint3d& from = readsForward ? lineStart : markersEnd;
    const AcGePoint3d& to = readsForward ? markersEnd : lineStart;
    AcDbMText marker;
    marker.setContents(contents.GetString());
    marker.setDirection(AcGeVector3d(to.x - from.x, to.y - from.y, 0.0));
    marker.setAttachment(AcDbMText::kMiddleCenter);
    marker.setLayer(layerId());
    marker.setLinetype(linetypeId());
    marker.setTextHeight(textHeight / 2.0);
    marker.setColorIndex(AcDb::kByLayerColor);

    const double length = planDistance(lineStart, markersEnd);
    const double fit = length / textHeight;
    const int count = fit < kMaxLockMarkers ? std::max(1, static_cast<int>(fit)) : kMaxLockMarkers;
    const double step = length / count;

    AcGiSubEntityTraits& traits = worldDraw->subEntityTraits();
    const Adesk::UInt16 savedColor = traits.color();
    traits.setColor(AcDb::kByLayerColor);
    for (int i = 0; i < count; ++i) {
        marker.setLocation(polarPoint(lineStart, theta, (i + 0.5) * step));
        worldDraw->geometry().draw(&marker);
    }
    traits.setLayer(layerId());
    traits.setColor(savedColor);

    canvas.line(lineStart, markersEnd);
    lineStart = markersEnd;
}

void QvDuct::drawVerticalSymbol(AcGiWorldDraw* worldDraw, AcGiViewportDraw* viewportDraw,
                                double scale) {
    if (!bVisible) {
        return;
    }
    const DuctCanvas canvas(worldDraw, viewportDraw);
    const bool hasLabel = sSizeFor != kNoSizeLabel;
    const double h = hasLabel ? kTextHeightOfScale * scale : kRiserTextHeight;
    const double r = kSymbolSizeOfScale * scale;
    const double labelShift = sSizeFor == kWideSizeLabel ? kWideLabelShift : kLabelShift;

    canvas.circle(ptStart, r);
    canvas.circle(ptEnd, r);
    canvas.line(ptStart, ptEnd);

    const bool rising = bReverseArrows ? ptEnd.z < ptStart.z : ptEnd.z > ptStart.z;
    if (rising) {
        if (!hasLabel) {
            for (int ring = 0; ring < kMaxRiserRings; ++ring) {
                const double radius = r / 3.0 - ring * kRiserRingStep;
                if (!(radius > 0.0)) {
                    break;
                }
                canvas.circle(ptStart, radius);
            }
        } else {
            canvas.circle(ptStart, h);
        }
    } else {
        for (double angle : {PI_4, PI5_4, PI3_4, PI7_4}) {
            canvas.line(polarPoint(ptStart, angle, r),
                        polarPoint(ptStart, angle, kCrossInnerRadiusOfTextHeight * h));
        }
    }

    if (hasLabel) {
        AcGePoint3d position = shifted(ptStart, -labelShift * h, -h / 2.0);
        canvas.text(position, h, sSizeFor);
        position.z = ptEnd.z;
        canvas.text(position, h, sSizeFor);
    }
}
