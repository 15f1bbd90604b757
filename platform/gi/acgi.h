// Stands in for the host's drawing-graphics interface: what an entity is handed when the host
// asks it to draw itself (world drawing for every view, viewport drawing for one view). Header
// only, so the database can draw block contents without depending on an implementation; the
// recorder in gi/girecorder.h is the platform's implementation.
#pragma once

#include "db/dbid.h"
#include "ge/gemat3d.h"
#include "ge/gepnt.h"
#include "rx/acstring.h"
#include "rx/adesk.h"

class AcDbEntity;

enum AcGiRegenType {
    kAcGiStandardDisplay = 0,
    kAcGiHideOrShadeCommand = 1,
    kAcGiShadedDisplay = 2,
    kAcGiForExplode = 3,
    kAcGiSaveWorldDrawForProxy = 4,
};
enum AcGiArcType { kAcGiArcSimple = 0, kAcGiArcSector = 1, kAcGiArcChord = 2 };
enum AcGiFillType { kAcGiFillAlways = 1, kAcGiFillNever = 2 };

// Properties given to what is drawn next. Colour index 0 is BYBLOCK, 256 BYLAYER.
class AcGiSubEntityTraits {
public:
    virtual ~AcGiSubEntityTraits() = default;
    virtual void setColor(Adesk::UInt16 colorIndex) = 0;
    virtual Adesk::UInt16 color() const = 0;
    virtual void setLayer(AcDbObjectId layerId) = 0;
    virtual AcDbObjectId layerId() const = 0;
    virtual void setLineType(AcDbObjectId linetypeId) = 0;
    virtual AcDbObjectId lineTypeId() const = 0;
    virtual void setLineTypeScale(double scale) = 0;
    virtual double lineTypeScale() const = 0;
    virtual void setFillType(AcGiFillType fillType) = 0;
    virtual AcGiFillType fillType() const = 0;
    // Tags what follows, so a pick can tell which part of the entity was hit.
    virtual void setSelectionMarker(Adesk::LongPtr marker) = 0;
};

// Geometry in the current model coordinates (world coordinates unless a model transform is
// pushed). Every call answers true when drawing should stop (regenAbort), false otherwise.
class AcGiWorldGeometry {
public:
    virtual ~AcGiWorldGeometry() = default;
    virtual bool polyline(Adesk::UInt32 count, const AcGePoint3d* points,
                          const AcGeVector3d* normal = nullptr,
                          Adesk::LongPtr subEntityMarker = -1) = 0;
    // A closed outline, filled when the fill type is kAcGiFillAlways.
    virtual bool polygon(Adesk::UInt32 count, const AcGePoint3d* points) = 0;
    virtual bool circle(const AcGePoint3d& center, double radius, const AcGeVector3d& normal) = 0;
    // The arc from startVector (measured from the centre) turning sweepAngle about normal.
    virtual bool circularArc(const AcGePoint3d& center, double radius, const AcGeVector3d& normal,
                             const AcGeVector3d& startVector, double sweepAngle,
                             AcGiArcType arcType = kAcGiArcSimple) = 0;
    // Text along direction, its baseline starting at position. widthFactor 1 is the font's
    // own width; oblique is the slant angle in radians.
    virtual bool text(const AcGePoint3d& position, const AcGeVector3d& normal,
                      const AcGeVector3d& direction, double height, double widthFactor,
                      double oblique, const ACHAR* message) = 0;
    // A mesh: faceList holds, for each face, its vertex count followed by that many indices
    // into vertices.
    virtual bool shell(Adesk::UInt32 vertexCount, const AcGePoint3d* vertices,
                       Adesk::UInt32 faceListSize, const Adesk::Int32* faceList) = 0;
    // Draws another entity (a block's content) through this same geometry.
    virtual bool draw(const AcDbEntity* entity) = 0;
    virtual bool pushModelTransform(const AcGeMatrix3d& transform) = 0;
    virtual bool popModelTransform() = 0;
    // The model-to-world transform in force.
    virtual AcGeMatrix3d modelToWorldTransform() const = 0;
};

class AcGiWorldDraw {
public:
    virtual ~AcGiWorldDraw() = default;
    virtual AcGiWorldGeometry& geometry() const = 0;
    virtual AcGiSubEntityTraits& subEntityTraits() const = 0;
    virtual AcGiRegenType regenType() const = 0;
    virtual bool regenAbort() const = 0;
    virtual bool isDragging() const = 0;
    // Size in drawing units of one pixel at the given point, for detail that depends on zoom.
    virtual double deviation(const AcGePoint3d& point) const = 0;
};

// One view: its direction and how many pixels a drawing unit covers.
class AcGiViewport {
public:
    virtual ~AcGiViewport() = default;
    virtual AcGeVector3d viewDir() const = 0;
    virtual void getNumPixelsInUnitSquare(const AcGePoint3d& point,
                                          AcGePoint2d& pixelArea) const = 0;
    virtual Adesk::Int32 viewportId() const = 0;
};

class AcGiViewportDraw {
public:
    virtual ~AcGiViewportDraw() = default;
    virtual AcGiWorldGeometry& geometry() const = 0;
    virtual AcGiSubEntityTraits& subEntityTraits() const = 0;
    virtual AcGiRegenType regenType() const = 0;
    virtual bool regenAbort() const = 0;
    virtual bool isDragging() const = 0;
    virtual const AcGiViewport& viewport() const = 0;
};
