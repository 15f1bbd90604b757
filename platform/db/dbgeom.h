// The platform's shared curve geometry of entities: an entity describes its outline as
// straight and circular pieces, and intersections and object snaps are worked out on those
// pieces, so every kind intersects with every other the same way. Not for modules.
#pragma once

#include "db/dbmain.h"
#include "ge/gecircarc3d.h"
#include "ge/gelinear3d.h"

#include <vector>

struct DbPiece {
    enum class Kind { kLine, kArc };
    Kind kind = Kind::kLine;
    AcGeLineSeg3d line;
    AcGeCircArc3d arc;

    static DbPiece segment(const AcGePoint3d& start, const AcGePoint3d& end) {
        DbPiece piece;
        piece.line.set(start, end);
        return piece;
    }
    static DbPiece circular(const AcGeCircArc3d& arc) {
        DbPiece piece;
        piece.kind = Kind::kArc;
        piece.arc = arc;
        return piece;
    }
    AcGePoint3d startPoint() const {
        return kind == Kind::kLine ? line.startPoint() : arc.startPoint();
    }
    AcGePoint3d endPoint() const { return kind == Kind::kLine ? line.endPoint() : arc.endPoint(); }
    double length() const { return kind == Kind::kLine ? line.length() : arc.length(); }
};
using DbPieces = std::vector<DbPiece>;

// The pieces of one of the platform's entity kinds (a block reference's are its block's,
// transformed); false for another kind.
bool dbEntityPieces(const AcDbEntity* entity, DbPieces& pieces);
// The pieces transformed; an arc under uneven scaling becomes short chords.
DbPieces dbTransformPieces(const DbPieces& pieces, const AcGeMatrix3d& transform);
// Appends the points where the two sets of pieces meet. An extended set of one piece is its
// whole line or circle.
void dbIntersectPieces(const DbPieces& first, bool extendFirst, const DbPieces& second,
                       bool extendSecond, AcGePoint3dArray& points);
// intersectWith for an entity whose pieces are given: with a kind of the platform, on the
// pieces; with another (a module's entity) through that entity's own intersectWith.
Acad::ErrorStatus dbIntersectWith(const AcDbEntity* self, const DbPieces& own,
                                  const AcDbEntity* other, AcDb::Intersect type,
                                  const AcGePlane* projection, AcGePoint3dArray& points);
// Object snap points of the pieces for the modes a curve answers: ends, middles, centres,
// quadrants, nearest to the pick point, perpendicular and tangent from the last point.
void dbPieceOsnaps(const DbPieces& pieces, AcDb::OsnapMode mode, const AcGePoint3d& pickPoint,
                   const AcGePoint3d& lastPoint, AcGePoint3dArray& snapPoints);
// The pieces as one path whose parameter is i at the start of piece i (polylines, leaders):
// the point at a parameter (within 0 to the number of pieces), the parameter of a point on
// the path (false off it), the distance along the path at a parameter, and the parameter at
// a distance (false beyond the end).
AcGePoint3d dbPathPoint(const DbPieces& pieces, double param);
bool dbPathParamAtPoint(const DbPieces& pieces, const AcGePoint3d& point, double& param);
double dbPathDistAtParam(const DbPieces& pieces, double param);
bool dbPathParamAtDist(const DbPieces& pieces, double dist, double& param);
// The point of the pieces nearest to the given one (null pieces: the point itself).
AcGePoint3d dbClosestPoint(const DbPieces& pieces, const AcGePoint3d& point);
