// The platform's implementation of the drawing-graphics interface: it records what an entity
// draws, in world coordinates, with the traits in force. The records serve every use of an
// entity's graphics: pictures of a drawing, tests that compare what an entity drew, extents,
// and the geometry behind selections.
#pragma once

#include "db/dbextents.h"
#include "db/dbtextmetric.h"
#include "gi/acgi.h"

#include <string>
#include <vector>

struct GiPrimitive {
    enum class Kind { kPolyline, kPolygon, kCircle, kArc, kText, kShell };
    Kind kind = Kind::kPolyline;

    // Traits, as set when the primitive was drawn (colour 256 BYLAYER; BYBLOCK inside a block
    // is already resolved against the block reference that drew it).
    Adesk::UInt16 color = 256;
    AcDbObjectId layerId;
    AcDbObjectId linetypeId;
    double linetypeScale = 1.0;
    AcGiFillType fillType = kAcGiFillNever;
    Adesk::LongPtr marker = -1;
    // The entity being recorded (the outermost one, for the content of a block reference).
    AcDbObjectId entityId;

    // Polyline and polygon vertices, shell vertices (world coordinates).
    std::vector<AcGePoint3d> points;
    std::vector<Adesk::Int32> faceList; // shell

    // Circle and arc. A model transform that scales unevenly is kept exactly only in the
    // outline (tessellate).
    AcGePoint3d center;
    double radius = 0.0;
    AcGeVector3d normal{0, 0, 1};
    AcGeVector3d startVector{1, 0, 0};
    double sweepAngle = 0.0;
    AcGiArcType arcType = kAcGiArcSimple;

    // Text (position is the start of the baseline; direction and up are world vectors whose
    // lengths are the text's advance per unit and its height).
    AcGePoint3d position;
    AcGeVector3d direction{1, 0, 0};
    AcGeVector3d up{0, 1, 0};
    double height = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
    std::wstring text;
};

// Points along a primitive's outline: the vertices of a polyline or polygon (a polygon closed
// back to its first point), circles and arcs cut into chords no further than tolerance from
// the curve, a text's box (baseline, then up to its height, width from the fixed metric of
// giTextWidth), a shell's vertices.
std::vector<AcGePoint3d> giOutline(const GiPrimitive& primitive, double tolerance);
// The box around a primitive (arcs and circles exactly, text by its box).
AcDbExtents giExtents(const GiPrimitive& primitive);
// Width of a text of this height and width factor: every character is 0.6 of the height wide,
// the platform's one documented font metric.
double giTextWidth(const std::wstring& text, double height, double widthFactor);
constexpr double kGiCharacterWidthRatio = kDbCharacterWidthRatio;

class GiRecorder final : public AcGiWorldDraw,
                         public AcGiViewportDraw,
                         public AcGiWorldGeometry,
                         public AcGiSubEntityTraits,
                         public AcGiViewport {
public:
    GiRecorder() = default;

    // Records what the entity draws: traits from the entity's own properties, its world
    // drawing, then its viewport drawing when the world drawing answers false. The entity
    // must be open for read (or be a new entity its maker holds).
    void record(const AcDbEntity* entity);
    const std::vector<GiPrimitive>& primitives() const { return m_primitives; }
    std::vector<GiPrimitive> takePrimitives() { return std::move(m_primitives); }
    void clear() { m_primitives.clear(); }

    void setRegenType(AcGiRegenType type) { m_regenType = type; }
    void setDragging(bool dragging) { m_dragging = dragging; }
    // Size of a pixel in drawing units, for deviation() and the viewport's pixel area.
    void setPixelSize(double size) { m_pixelSize = size; }

    // AcGiWorldDraw / AcGiViewportDraw
    AcGiWorldGeometry& geometry() const override;
    AcGiSubEntityTraits& subEntityTraits() const override;
    AcGiRegenType regenType() const override { return m_regenType; }
    bool regenAbort() const override { return false; }
    bool isDragging() const override { return m_dragging; }
    double deviation(const AcGePoint3d&) const override { return m_pixelSize; }
    const AcGiViewport& viewport() const override { return *this; }

    // AcGiWorldGeometry
    bool polyline(Adesk::UInt32 count, const AcGePoint3d* points, const AcGeVector3d* normal,
                  Adesk::LongPtr subEntityMarker) override;
    bool polygon(Adesk::UInt32 count, const AcGePoint3d* points) override;
    bool circle(const AcGePoint3d& center, double radius, const AcGeVector3d& normal) override;
    bool circularArc(const AcGePoint3d& center, double radius, const AcGeVector3d& normal,
                     const AcGeVector3d& startVector, double sweepAngle,
                     AcGiArcType arcType) override;
    bool text(const AcGePoint3d& position, const AcGeVector3d& normal,
              const AcGeVector3d& direction, double height, double widthFactor, double oblique,
              const ACHAR* message) override;
    bool shell(Adesk::UInt32 vertexCount, const AcGePoint3d* vertices, Adesk::UInt32 faceListSize,
               const Adesk::Int32* faceList) override;
    bool draw(const AcDbEntity* entity) override;
    bool pushModelTransform(const AcGeMatrix3d& transform) override;
    bool popModelTransform() override;
    AcGeMatrix3d modelToWorldTransform() const override;

    // AcGiSubEntityTraits
    void setColor(Adesk::UInt16 colorIndex) override { m_traits.color = colorIndex; }
    Adesk::UInt16 color() const override { return m_traits.color; }
    void setLayer(AcDbObjectId layerId) override { m_traits.layerId = layerId; }
    AcDbObjectId layerId() const override { return m_traits.layerId; }
    void setLineType(AcDbObjectId linetypeId) override { m_traits.linetypeId = linetypeId; }
    AcDbObjectId lineTypeId() const override { return m_traits.linetypeId; }
    void setLineTypeScale(double scale) override { m_traits.linetypeScale = scale; }
    double lineTypeScale() const override { return m_traits.linetypeScale; }
    void setFillType(AcGiFillType fillType) override { m_traits.fillType = fillType; }
    AcGiFillType fillType() const override { return m_traits.fillType; }
    void setSelectionMarker(Adesk::LongPtr marker) override { m_traits.marker = marker; }

    // AcGiViewport (a plan view)
    AcGeVector3d viewDir() const override { return {0, 0, 1}; }
    void getNumPixelsInUnitSquare(const AcGePoint3d&, AcGePoint2d& pixelArea) const override;
    Adesk::Int32 viewportId() const override { return 2; }

private:
    struct Traits {
        Adesk::UInt16 color = 256;
        AcDbObjectId layerId;
        AcDbObjectId linetypeId;
        double linetypeScale = 1.0;
        AcGiFillType fillType = kAcGiFillNever;
        Adesk::LongPtr marker = -1;
    };
    GiPrimitive& add(GiPrimitive::Kind kind);
    void drawEntity(const AcDbEntity* entity, const Traits* enclosing);
    AcGePoint3d toWorld(const AcGePoint3d& point) const;
    AcGeVector3d toWorld(const AcGeVector3d& vector) const;

    std::vector<GiPrimitive> m_primitives;
    std::vector<AcGeMatrix3d> m_transforms; // model to world, innermost last
    Traits m_traits;
    AcDbObjectId m_entityId;
    AcGiRegenType m_regenType = kAcGiStandardDisplay;
    bool m_dragging = false;
    double m_pixelSize = 1.0;
    int m_depth = 0;
};

// What the entity draws, recorded once.
std::vector<GiPrimitive> giRecord(const AcDbEntity* entity);
