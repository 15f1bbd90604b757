/*
 * Turns an entity's draw calls into a list of primitives in world coordinates, and derives
 * outlines and bounding boxes from them. record starts with the outermost entity; drawEntity loads
 * its traits and lets it draw into the recorder, which acts as its own geometry, traits and
 * viewport object. Block content comes back in through draw, one nesting level deeper. Each
 * geometry call applies the current transform at once and copies the current traits, so later
 * changes to either leave recorded primitives alone.
 */
#include "gi/girecorder.h"

#include "db/dbmain.h"
#include "ge/gecircarc3d.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kMaxNesting = 32; // a block that holds itself ends here instead of overflowing

// A unit vector in the plane of normal, used when a caller gives a zero start vector: the
// host's arbitrary-axis rule, so arcs start where other CAD software expects.
AcGeVector3d inPlaneAxis(const AcGeVector3d& normal) {
    return acgeOcsXAxis(normal);
}

// Points of the arc from start turning sweep about normal, chords within tolerance.
void appendArcPoints(const GiPrimitive& p, double tolerance, std::vector<AcGePoint3d>& out) {
    AcGeVector3d n = p.normal.normal();
    if (n.isZeroLength()) {
        n = {0, 0, 1};
    }
    // Strips the part of the start vector along n, so u and v become perpendicular unit axes in
    // the arc's plane. A positive sweep turns from u towards v, counter-clockwise seen from the
    // tip of n.
    AcGeVector3d u = p.startVector;
    u = u - n * u.dotProduct(n);
    u = u.isZeroLength() ? inPlaneAxis(n) : u.normal();
    AcGeVector3d v = n.crossProduct(u);
    double r = std::fabs(p.radius);
    int segments = 1;
    if (r > tolerance && tolerance > 0) {
        // A chord spanning the angle step strays at most r * (1 - cos(step / 2)) from the curve;
        // solved for step, this gives the widest chord allowed. With r 1 and tolerance 0.01, step
        // is about 0.283 and a full circle takes 23 segments. The 1e-3 floor avoids dividing by
        // zero when tolerance / r is lost to rounding.
        double step = 2.0 * std::acos(std::max(-1.0, 1.0 - tolerance / r));
        segments = static_cast<int>(std::ceil(std::fabs(p.sweepAngle) / std::max(step, 1e-3)));
    }
    // Also gives 4 chords where no usable tolerance was passed, such as 0; 720 limits the cost
    // whatever tolerance was asked.
    segments = std::clamp(segments, 4, 720);
    for (int i = 0; i <= segments; ++i) {
        double a = p.sweepAngle * i / segments;
        out.push_back(p.center + u * (r * std::cos(a)) + v * (r * std::sin(a)));
    }
}

} // namespace

double giTextWidth(const std::wstring& text, double height, double widthFactor) {
    return dbTextWidth(text, height, widthFactor);
}

std::vector<AcGePoint3d> giOutline(const GiPrimitive& p, double tolerance) {
    std::vector<AcGePoint3d> out;
    switch (p.kind) {
    case GiPrimitive::Kind::kPolyline:
    case GiPrimitive::Kind::kShell:
        out = p.points;
        break;
    case GiPrimitive::Kind::kPolygon:
        out = p.points;
        if (!out.empty()) {
            out.push_back(out.front());
        }
        break;
    case GiPrimitive::Kind::kCircle: {
        // The copy gets the full sweep, so a circle primitive filled in by hand, whose sweepAngle
        // defaults to 0, still comes out whole.
        GiPrimitive full = p;
        full.sweepAngle = kTwoPi;
        appendArcPoints(full, tolerance, out);
        break;
    }
    case GiPrimitive::Kind::kArc:
        appendArcPoints(p, tolerance, out);
        if (p.arcType == kAcGiArcSector) {
            out.push_back(p.center);
            out.push_back(out.front());
        } else if (p.arcType == kAcGiArcChord && !out.empty()) {
            out.push_back(out.front());
        }
        break;
    case GiPrimitive::Kind::kText: {
        AcGeVector3d along = p.direction.normal() * giTextWidth(p.text, p.height, p.widthFactor);
        AcGeVector3d up = p.up.normal() * p.height;
        out = {p.position, p.position + along, p.position + along + up, p.position + up,
               p.position};
        break;
    }
    }
    return out;
}

AcDbExtents giExtents(const GiPrimitive& p) {
    AcDbExtents box;
    if (p.kind == GiPrimitive::Kind::kCircle || p.kind == GiPrimitive::Kind::kArc) {
        // Fine chords keep the box within a millionth of the radius.
        for (const AcGePoint3d& point : giOutline(p, std::fabs(p.radius) * 1e-6)) {
            box.addPoint(point);
        }
        return box;
    }
    for (const AcGePoint3d& point : giOutline(p, 0.0)) {
        box.addPoint(point);
    }
    return box;
}

// The interface getters are const yet return writable references. The cast is valid as long as the
// recorder itself was not declared const.
AcGiWorldGeometry& GiRecorder::geometry() const {
    return const_cast<GiRecorder&>(*this);
}
AcGiSubEntityTraits& GiRecorder::subEntityTraits() const {
    return const_cast<GiRecorder&>(*this);
}

void GiRecorder::getNumPixelsInUnitSquare(const AcGePoint3d&, AcGePoint2d& pixelArea) const {
    // Pixels per unit is the inverse of units per pixel: a pixel size of 0.5 gives 2 along each
    // axis. Zero or less falls back to 1.
    double perUnit = m_pixelSize > 0 ? 1.0 / m_pixelSize : 1.0;
    pixelArea.set(perUnit, perUnit);
}

AcGeMatrix3d GiRecorder::modelToWorldTransform() const {
    return m_transforms.empty() ? AcGeMatrix3d::kIdentity : m_transforms.back();
}

AcGePoint3d GiRecorder::toWorld(const AcGePoint3d& point) const {
    return m_transforms.empty() ? point : m_transforms.back() * point;
}

AcGeVector3d GiRecorder::toWorld(const AcGeVector3d& vector) const {
    if (m_transforms.empty()) {
        return vector;
    }
    return m_transforms.back() * vector;
}

// The reference points into m_primitives and holds until the next add, which may move the storage,
// so fill it in before drawing anything else.
GiPrimitive& GiRecorder::add(GiPrimitive::Kind kind) {
    GiPrimitive& p = m_primitives.emplace_back();
    p.kind = kind;
    p.color = m_traits.color;
    p.layerId = m_traits.layerId;
    p.linetypeId = m_traits.linetypeId;
    p.linetypeScale = m_traits.linetypeScale;
    p.fillType = m_traits.fillType;
    p.marker = m_traits.marker;
    p.entityId = m_entityId;
    return p;
}

bool GiRecorder::polyline(Adesk::UInt32 count, const AcGePoint3d* points, const AcGeVector3d*,
                          Adesk::LongPtr subEntityMarker) {
    if (count == 0 || points == nullptr) {
        return false;
    }
    GiPrimitive& p = add(GiPrimitive::Kind::kPolyline);
    // -1 means the call brings no marker of its own, so the one from setSelectionMarker stays.
    if (subEntityMarker != -1) {
        p.marker = subEntityMarker;
    }
    p.points.reserve(count);
    for (Adesk::UInt32 i = 0; i < count; ++i) {
        p.points.push_back(toWorld(points[i]));
    }
    return false;
}

bool GiRecorder::polygon(Adesk::UInt32 count, const AcGePoint3d* points) {
    if (count == 0 || points == nullptr) {
        return false;
    }
    GiPrimitive& p = add(GiPrimitive::Kind::kPolygon);
    p.points.reserve(count);
    for (Adesk::UInt32 i = 0; i < count; ++i) {
        p.points.push_back(toWorld(points[i]));
    }
    return false;
}

bool GiRecorder::circle(const AcGePoint3d& center, double radius, const AcGeVector3d& normal) {
    circularArc(center, radius, normal, inPlaneAxis(normal), kTwoPi, kAcGiArcSimple);
    // Relies on circularArc adding exactly one primitive whatever its input, so the last one is
    // this circle.
    m_primitives.back().kind = GiPrimitive::Kind::kCircle;
    return false;
}

bool GiRecorder::circularArc(const AcGePoint3d& center, double radius, const AcGeVector3d& normal,
                             const AcGeVector3d& startVector, double sweepAngle,
                             AcGiArcType arcType) {
    GiPrimitive& p = add(GiPrimitive::Kind::kArc);
    AcGeVector3d n = normal.isZeroLength() ? AcGeVector3d(0, 0, 1) : normal.normal();
    AcGeVector3d u = startVector - n * startVector.dotProduct(n);
    u = u.isZeroLength() ? inPlaneAxis(n) : u.normal();
    AcGeVector3d v = n.crossProduct(u);
    // The frame's axes are carried over, so a mirror turns the normal over and the arc keeps
    // its points.
    AcGeVector3d worldU = toWorld(u);
    AcGeVector3d worldV = toWorld(v);
    p.center = toWorld(center);
    p.radius = radius * worldU.length();
    p.startVector = worldU.normal();
    // Mirroring x turns u (1, 0, 0) into (-1, 0, 0) and keeps v (0, 1, 0); the normal becomes (0,
    // 0, -1), and the sweep angle needs no change of sign.
    p.normal = worldU.crossProduct(worldV).normal();
    p.sweepAngle = sweepAngle;
    p.arcType = arcType;
    return false;
}

bool GiRecorder::text(const AcGePoint3d& position, const AcGeVector3d& normal,
                      const AcGeVector3d& direction, double height, double widthFactor,
                      double oblique, const ACHAR* message) {
    GiPrimitive& p = add(GiPrimitive::Kind::kText);
    p.position = toWorld(position);
    AcGeVector3d dir = direction.isZeroLength() ? AcGeVector3d(1, 0, 0) : direction.normal();
    AcGeVector3d n = normal.isZeroLength() ? AcGeVector3d(0, 0, 1) : normal.normal();
    AcGeVector3d up = n.crossProduct(dir);
    AcGeVector3d worldDir = toWorld(dir);
    AcGeVector3d worldUp = toWorld(up);
    double heightScale = worldUp.length();
    p.direction = worldDir.normal();
    p.up = worldUp.normal();
    p.height = height * heightScale;
    // Height already carries the scale along up, so the width factor takes only the rest:
    // stretched by 2 along the baseline alone, factor 1 becomes 2; scaled evenly, it stays 1.
    p.widthFactor = widthFactor * (heightScale > 0 ? worldDir.length() / heightScale : 1.0);
    p.oblique = oblique;
    p.normal = toWorld(n).normal();
    p.text = message ? message : L"";
    return false;
}

bool GiRecorder::shell(Adesk::UInt32 vertexCount, const AcGePoint3d* vertices,
                       Adesk::UInt32 faceListSize, const Adesk::Int32* faceList) {
    if (vertexCount == 0 || vertices == nullptr) {
        return false;
    }
    GiPrimitive& p = add(GiPrimitive::Kind::kShell);
    p.points.reserve(vertexCount);
    for (Adesk::UInt32 i = 0; i < vertexCount; ++i) {
        p.points.push_back(toWorld(vertices[i]));
    }
    if (faceList != nullptr) {
        p.faceList.assign(faceList, faceList + faceListSize);
    }
    return false;
}

bool GiRecorder::pushModelTransform(const AcGeMatrix3d& transform) {
    // Stores the whole chain, so toWorld needs just the last entry. The new transform applies
    // first: a scale by 2 inside a move of 10 along x takes 1 to 2, then to 12.
    m_transforms.push_back(modelToWorldTransform() * transform);
    return false;
}

bool GiRecorder::popModelTransform() {
    // A pop on an empty stack is ignored. Each push still needs its pop, because drawEntity
    // restores the traits but not the transform stack.
    if (!m_transforms.empty()) {
        m_transforms.pop_back();
    }
    return false;
}

void GiRecorder::drawEntity(const AcDbEntity* entity, const Traits* enclosing) {
    if (entity == nullptr || m_depth >= kMaxNesting || entity->visibility() == AcDb::kInvisible) {
        return;
    }
    Traits saved = m_traits;
    // Starts from defaults, so fill type and marker do not carry over from the enclosing entity.
    m_traits = Traits{};
    m_traits.color = entity->colorIndex();
    m_traits.layerId = entity->layerId();
    m_traits.linetypeId = entity->linetypeId();
    m_traits.linetypeScale = entity->linetypeScale();
    if (enclosing != nullptr) {
        // Inside a block, BYBLOCK takes the block reference's colour, and layer "0" its layer.
        if (m_traits.color == AcDb::kByBlockColor) {
            // The enclosing colour was itself resolved on the way in, so a colour passes down
            // through nested BYBLOCK references.
            m_traits.color = enclosing->color;
        }
        auto* layer = entity->layerId().isNull() ? nullptr : entity->layer();
        // The null test comes first because a wstring cannot be built from a null pointer.
        if (layer == nullptr || std::wstring(layer) == L"0") {
            m_traits.layerId = enclosing->layerId;
        }
    }
    // Counted around the draw calls, since a block reference re-enters this method through draw.
    ++m_depth;
    auto* drawable = const_cast<AcDbEntity*>(entity);
    if (!drawable->worldDraw(this)) {
        drawable->viewportDraw(this);
    }
    --m_depth;
    m_traits = saved;
}

bool GiRecorder::draw(const AcDbEntity* entity) {
    // A copy: drawing the inner entity replaces the traits in force.
    Traits enclosing = m_traits;
    drawEntity(entity, &enclosing);
    return false;
}

void GiRecorder::record(const AcDbEntity* entity) {
    if (entity == nullptr) {
        return;
    }
    // Set here and not in drawEntity, so block content carries the outermost entity's id.
    // Primitives add to those of earlier calls until clear or takePrimitives.
    m_entityId = entity->objectId();
    drawEntity(entity, nullptr);
}

std::vector<GiPrimitive> giRecord(const AcDbEntity* entity) {
    GiRecorder recorder;
    recorder.record(entity);
    return recorder.takePrimitives();
}

namespace {

Acad::ErrorStatus extentsFromGraphics(const AcDbEntity* entity, AcDbExtents& extents) {
    std::vector<GiPrimitive> primitives = giRecord(entity);
    AcDbExtents box;
    for (const GiPrimitive& p : primitives) {
        box.addExt(giExtents(p));
    }
    // When nothing was drawn the caller's extents stay untouched; otherwise the box is merged into
    // them and does not replace them.
    if (box.isEmpty()) {
        return Acad::eNotApplicable;
    }
    extents.addExt(box);
    return Acad::eOk;
}

// The initialiser runs for its side effect during static initialisation, so no caller has to
// register the function. It takes effect only where this object file is linked in.
const bool kExtentsInstalled = [] {
    acdbSetGraphicsExtentsFunction(extentsFromGraphics);
    return true;
}();

} // namespace
