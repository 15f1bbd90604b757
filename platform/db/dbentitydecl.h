// Declarations shared by the headers of the platform's entity kinds: the entity interface
// each kind answers, the curve queries, and the filing through its field table.
#pragma once

#include "db/dbmain.h"

#include <vector>

// A forward declaration is enough here because pieces() is only declared, and a function may be
// declared to return a vector of an incomplete type. Code that defines or calls pieces() needs the
// full definition of DbPiece first.
struct DbPiece;
// Also left incomplete: a class header can declare a function that returns a reference to the
// table, as AcDbFace::fieldTable() does, without knowing its layout. The source that builds the
// table needs the full type.
class DbFieldTable;

// Expands inside a class body and sets no access of its own, so the members take the access in
// force where it stands. The last declaration has no semicolon; the class supplies it. Each
// override must match a virtual function of the base exactly, or the class does not compile. Both
// intersectWith overloads are declared because declaring one alone would hide the other.
// QV_DB_PIECE_QUERIES below can define getOsnapPoints and both intersectWith from pieces(); the
// rest are left to the class. Notes inside the macro must use the block form, since a line comment
// would swallow the lines joined after it.
#define QV_DB_ENTITY_INTERFACE                                                                     \
    bool worldDraw(AcGiWorldDraw* mode) override;                                                  \
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;                         \
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;                         \
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,        \
                                    AcDbIntArray& geomIds) const override;                         \
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset)    \
        override;                                                                                  \
    Acad::ErrorStatus getStretchPoints(AcGePoint3dArray& stretchPoints) const override;            \
    Acad::ErrorStatus moveStretchPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) \
        override;                                                                                  \
    Acad::ErrorStatus getOsnapPoints(                                                              \
        AcDb::OsnapMode osnapMode, Adesk::GsMarker gsSelectionMark, const AcGePoint3d& pickPoint,  \
        const AcGePoint3d& lastPoint, const AcGeMatrix3d& viewTransform,                           \
        AcGePoint3dArray& snapPoints, AcDbIntArray& geomIds) const override;                       \
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect intersectType,        \
                                    AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker = 0,    \
                                    Adesk::GsMarker otherGsMarker = 0) const override;             \
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect intersectType,        \
                                    const AcGePlane& projectionPlane, AcGePoint3dArray& points,    \
                                    Adesk::GsMarker thisGsMarker = 0,                              \
                                    Adesk::GsMarker otherGsMarker = 0) const override;             \
    bool isPlanar() const override;                                                                \
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;       \
    void list() const override;                                                                    \
    /* The platform's own: the outline as straight and circular pieces. */                         \
    std::vector<DbPiece> pieces() const

// For kinds that are curves, used in the class body next to the entity interface and likewise
// closed by the class's own semicolon. The queries convert between three ways of naming a place on
// the curve: a parameter, a distance along it and a point. Each answer comes back through the last
// reference argument, or in getClosestPointTo through pointOnCurve, and the return value is the
// status, so callers must test it before using the answer. Unlike the entity interface, this macro
// has no matching one here that supplies bodies, so the class must define every function it
// declares.
#define QV_DB_CURVE_INTERFACE                                                                      \
    Acad::ErrorStatus getStartParam(double& param) const override;                                 \
    Acad::ErrorStatus getEndParam(double& param) const override;                                   \
    Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const override;                            \
    Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const override;                              \
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;            \
    Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;     \
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;                   \
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;                   \
    Acad::ErrorStatus getDistAtPoint(const AcGePoint3d& point, double& dist) const override;       \
    Acad::ErrorStatus getPointAtDist(double dist, AcGePoint3d& point) const override;              \
    Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,  \
                                        bool extend = false) const override

// Declares the two pairs of read and write functions, for DWG and for DXF. A class that uses it
// needs bodies for all four; AcDbFace gets its own from QV_DB_TABLE_FILING, which is given the
// class and its base. The functions of a pair must agree on the order and types of the values,
// because a DWG stream holds them without labels. AcDbEntity shows the pattern by hand: each
// function first calls the base's version and returns at once if that fails.
#define QV_DB_FILING_INTERFACE                                                                     \
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;                                   \
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;                            \
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;                                   \
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override

// The snap, intersection and plane answers of a kind whose geometry is its pieces (and whose
// plane is given by planeOf()).
#define QV_DB_PIECE_QUERIES(CLASS)                                                                 \
    Acad::ErrorStatus CLASS::getOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker,            \
                                            const AcGePoint3d& pickPoint,                          \
                                            const AcGePoint3d& lastPoint, const AcGeMatrix3d&,     \
                                            AcGePoint3dArray& snapPoints, AcDbIntArray&) const {   \
        assertReadEnabled();                                                                       \
        dbPieceOsnaps(pieces(), osnapMode, pickPoint, lastPoint, snapPoints);                      \
        extraOsnaps(osnapMode, snapPoints);                                                        \
        return Acad::eOk;                                                                          \
    }                                                                                              \
    Acad::ErrorStatus CLASS::intersectWith(const AcDbEntity* other, AcDb::Intersect type,          \
                                           AcGePoint3dArray& points, Adesk::GsMarker,              \
                                           Adesk::GsMarker) const {                                \
        assertReadEnabled();                                                                       \
        return dbIntersectWith(this, pieces(), other, type, nullptr, points);                      \
    }                                                                                              \
    Acad::ErrorStatus CLASS::intersectWith(                                                        \
        const AcDbEntity* other, AcDb::Intersect type, const AcGePlane& projectionPlane,           \
        AcGePoint3dArray& points, Adesk::GsMarker, Adesk::GsMarker) const {                        \
        assertReadEnabled();                                                                       \
        return dbIntersectWith(this, pieces(), other, type, &projectionPlane, points);             \
    }
