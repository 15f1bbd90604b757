/*
 * Answers geometric questions about entities by reducing them to a list of straight and circular
 * pieces: where two of them meet, where a point lies along a path, and which points can be snapped
 * to. dbEntityPieces supplies the list and the other functions work on pieces alone.
 * dbIntersectWith joins the two steps, flattening both lists onto a plane if asked, and turns to
 * the other entity when that one has no pieces. The path functions treat the list as one curve in
 * which piece i covers the parameters i to i + 1. Intersections and snaps are added to the
 * caller's array, which is never cleared here.
 */
#include "db/dbgeom.h"

#include "db/dbents.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;
// A full circle cut into 64 chords has 5.625 degrees per chord, and a chord strays from the arc by
// at most about 0.0012 of the radius, or 0.12 for a radius of 100.
constexpr int kChordsPerUnevenArc = 64;

// Compares with all points already in the array, the caller's earlier ones included. A corner
// shared by two segments is thus reported once.
void addUnique(AcGePoint3dArray& points, const AcGePoint3d& point) {
    for (int i = 0; i < points.length(); ++i) {
        if (points[i].isEqualTo(point, AcGeTol())) {
            return;
        }
    }
    points.append(point);
}

void intersectTwo(const DbPiece& a, bool extendA, const DbPiece& b, bool extendB,
                  AcGePoint3dArray& out) {
    // Two slots are enough: two lines cross once at most, and a circle meets a line or a different
    // circle in no more than two points.
    AcGePoint3d found[2];
    int count = 0;
    if (a.kind == DbPiece::Kind::kLine && b.kind == DbPiece::Kind::kLine) {
        AcGeLine3d lineA(a.line.startPoint(), a.line.endPoint());
        AcGeLine3d lineB(b.line.startPoint(), b.line.endPoint());
        // The cast gives both branches the same base type, so the reference binds to the existing
        // object and the virtual call sees the real line or segment.
        const AcGeLinearEnt3d& first =
            extendA ? static_cast<const AcGeLinearEnt3d&>(lineA) : a.line;
        const AcGeLinearEnt3d& second =
            extendB ? static_cast<const AcGeLinearEnt3d&>(lineB) : b.line;
        if (first.intersectWith(second, found[0])) {
            count = 1;
        }
    } else if (a.kind == DbPiece::Kind::kArc && b.kind == DbPiece::Kind::kArc) {
        count = a.arc.intersectWith(b.arc, found, extendA, extendB);
    } else {
        // Sorts the mixed pair so that one call handles both orders. The extend flags must follow
        // their pieces: with a line as a and an arc as b, extendArc takes extendB.
        const DbPiece& arc = a.kind == DbPiece::Kind::kArc ? a : b;
        const DbPiece& line = a.kind == DbPiece::Kind::kArc ? b : a;
        bool extendArc = a.kind == DbPiece::Kind::kArc ? extendA : extendB;
        bool extendLine = a.kind == DbPiece::Kind::kArc ? extendB : extendA;
        AcGeLine3d unbounded(line.line.startPoint(), line.line.endPoint());
        count = extendLine ? arc.arc.intersectWith(unbounded, found, extendArc)
                           : arc.arc.intersectWith(line.line, found, extendArc);
    }
    for (int i = 0; i < count; ++i) {
        addUnique(out, found[i]);
    }
}

// Pieces flattened onto a plane along its normal.
DbPieces projectPieces(const DbPieces& pieces, const AcGePlane& plane) {
    DbPieces flat;
    for (const DbPiece& piece : pieces) {
        if (piece.kind == DbPiece::Kind::kLine) {
            flat.push_back(DbPiece::segment(plane.closestPointTo(piece.line.startPoint()),
                                            plane.closestPointTo(piece.line.endPoint())));
        } else if (piece.arc.normal().isParallelTo(plane.normal())) {
            // A circle parallel to the plane keeps its radius and angles, and only its centre
            // moves. Its own normal is kept even if it points against the plane's, because the
            // angles are counted around it.
            AcGeCircArc3d arc(plane.closestPointTo(piece.arc.center()), piece.arc.normal(),
                              piece.arc.refVec(), piece.arc.radius(), piece.arc.startAng(),
                              piece.arc.endAng());
            flat.push_back(DbPiece::circular(arc));
        } else {
            // A tilted arc flattens to part of an ellipse, which no piece can hold, so chords
            // replace it. A single arc then becomes many pieces, and dbIntersectPieces will no
            // longer extend it.
            for (int i = 0; i < kChordsPerUnevenArc; ++i) {
                // The end of one chord and the start of the next come from the same expression, so
                // the chords join without gaps.
                double a0 = piece.arc.startAng() + piece.arc.sweep() * i / kChordsPerUnevenArc;
                double a1 =
                    piece.arc.startAng() + piece.arc.sweep() * (i + 1) / kChordsPerUnevenArc;
                flat.push_back(DbPiece::segment(plane.closestPointTo(piece.arc.evalPoint(a0)),
                                                plane.closestPointTo(piece.arc.evalPoint(a1))));
            }
        }
    }
    return flat;
}

// Guards the hand-over to a module's intersectWith, which may hand back to ours.
thread_local int handOverDepth = 0;
// Depths 0 to 3 may still hand over, and at depth 4 the answer is eNotApplicable. Without a limit,
// two entities that each defer to the other would recurse until the stack ran out.
constexpr int kMaxHandOver = 4;

} // namespace

// Replaces the contents of pieces on success and leaves them alone on false, which means that the
// class is not known here and the entity has to be asked itself. A class derived from another in
// this chain would have to be tested before its base, or the base branch would take it.
bool dbEntityPieces(const AcDbEntity* entity, DbPieces& pieces) {
    if (auto* line = AcDbLine::cast(entity)) {
        pieces = line->pieces();
    } else if (auto* circle = AcDbCircle::cast(entity)) {
        pieces = circle->pieces();
    } else if (auto* arc = AcDbArc::cast(entity)) {
        pieces = arc->pieces();
    } else if (auto* polyline = AcDbPolyline::cast(entity)) {
        pieces = polyline->pieces();
    } else if (auto* text = AcDbText::cast(entity)) {
        pieces = text->pieces();
    } else if (auto* mtext = AcDbMText::cast(entity)) {
        pieces = mtext->pieces();
    } else if (auto* reference = AcDbBlockReference::cast(entity)) {
        pieces = reference->pieces();
    } else if (auto* face = AcDbFace::cast(entity)) {
        pieces = face->pieces();
    } else if (auto* legacy = AcDb2dPolyline::cast(entity)) {
        pieces = legacy->pieces();
    } else if (auto* leader = AcDbLeader::cast(entity)) {
        pieces = leader->pieces();
    } else if (auto* spline = AcDbSpline::cast(entity)) {
        pieces = spline->pieces();
    } else {
        return false;
    }
    return true;
}

DbPieces dbTransformPieces(const DbPieces& pieces, const AcGeMatrix3d& transform) {
    DbPieces result;
    // Only a transform that scales evenly keeps circles circular. Scaling by 2 in x and 1 in y
    // makes an ellipse, which is then approximated by chords.
    bool even = transform.isUniScaledOrtho();
    for (const DbPiece& piece : pieces) {
        if (piece.kind == DbPiece::Kind::kLine) {
            result.push_back(DbPiece::segment(transform * piece.line.startPoint(),
                                              transform * piece.line.endPoint()));
        } else if (even) {
            // transformBy changes the arc it is called on, so it works on a copy and the input
            // stays as it was.
            AcGeCircArc3d arc = piece.arc;
            result.push_back(DbPiece::circular(arc.transformBy(transform)));
        } else {
            for (int i = 0; i < kChordsPerUnevenArc; ++i) {
                double a0 = piece.arc.startAng() + piece.arc.sweep() * i / kChordsPerUnevenArc;
                double a1 =
                    piece.arc.startAng() + piece.arc.sweep() * (i + 1) / kChordsPerUnevenArc;
                result.push_back(DbPiece::segment(transform * piece.arc.evalPoint(a0),
                                                  transform * piece.arc.evalPoint(a1)));
            }
        }
    }
    return result;
}

void dbIntersectPieces(const DbPieces& first, bool extendFirst, const DbPieces& second,
                       bool extendSecond, AcGePoint3dArray& points) {
    // Only a lone piece can be extended. Lengthening every edge of a polyline would report points
    // beyond its corners, where the shape has nothing.
    extendFirst = extendFirst && first.size() == 1;
    extendSecond = extendSecond && second.size() == 1;
    for (const DbPiece& a : first) {
        for (const DbPiece& b : second) {
            intersectTwo(a, extendFirst, b, extendSecond, points);
        }
    }
}

// The caller passes its own pieces along with itself. The entity pointer is needed only when the
// question is handed to the other side.
Acad::ErrorStatus dbIntersectWith(const AcDbEntity* self, const DbPieces& own,
                                  const AcDbEntity* other, AcDb::Intersect type,
                                  const AcGePlane* projection, AcGePoint3dArray& points) {
    if (other == nullptr) {
        return Acad::eNullEntityPointer;
    }
    bool extendThis = type == AcDb::kExtendThis || type == AcDb::kExtendBoth;
    bool extendOther = type == AcDb::kExtendArg || type == AcDb::kExtendBoth;
    DbPieces theirs;
    if (!dbEntityPieces(other, theirs)) {
        if (handOverDepth >= kMaxHandOver) {
            return Acad::eNotApplicable;
        }
        // The other entity now becomes the one asked, so the roles swap: what was kExtendThis for
        // us is kExtendArg for it. The symmetric types pass unchanged.
        AcDb::Intersect swapped = type == AcDb::kExtendThis  ? AcDb::kExtendArg
                                  : type == AcDb::kExtendArg ? AcDb::kExtendThis
                                                             : type;
        // Raised just around the call, so nested calls see how deep they are and the next one from
        // outside starts at the old depth.
        ++handOverDepth;
        Acad::ErrorStatus es = projection ? other->intersectWith(self, swapped, *projection, points)
                                          : other->intersectWith(self, swapped, points);
        --handOverDepth;
        return es;
    }
    // With a plane both sides are flattened first, so entities at different heights can meet. The
    // points found lie on the plane, not necessarily on the entities.
    if (projection != nullptr) {
        dbIntersectPieces(projectPieces(own, *projection), extendThis,
                          projectPieces(theirs, *projection), extendOther, points);
    } else {
        dbIntersectPieces(own, extendThis, theirs, extendOther, points);
    }
    return Acad::eOk;
}

AcGePoint3d dbPathPoint(const DbPieces& pieces, double param) {
    size_t index = std::min(pieces.size() - 1, static_cast<size_t>(std::max(0.0, param)));
    double t = std::clamp(param - static_cast<double>(index), 0.0, 1.0);
    const DbPiece& piece = pieces[index];
    return piece.kind == DbPiece::Kind::kLine
               ? piece.line.evalPoint(t)
               : piece.arc.evalPoint(piece.arc.startAng() + t * piece.arc.sweep());
}

// The first piece that holds the point wins, so the start of a closed path gives 0 and not the end
// parameter. On false, param is untouched.
bool dbPathParamAtPoint(const DbPieces& pieces, const AcGePoint3d& point, double& param) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        const DbPiece& piece = pieces[i];
        // The tolerance grows with the piece: 1e-8 up to length 1, and 1e-5 for a length of 1000.
        double tolerance = 1e-8 * std::max(1.0, piece.length());
        if (piece.kind == DbPiece::Kind::kLine) {
            if (piece.line.closestPointTo(point).distanceTo(point) <= tolerance) {
                double length = piece.line.length();
                // A segment of zero length gives its start parameter and avoids a division by
                // zero.
                param = i + (length > 0 ? piece.line.startPoint().distanceTo(point) / length : 0);
                return true;
            }
        } else if (piece.arc.closestPointTo(point).distanceTo(point) <= tolerance) {
            double angle = piece.arc.angleOf(point);
            // The added turns keep the argument of fmod positive, as its result takes that sign.
            // With a start of 6.0 and an angle of 0.1, the offset comes out as about 0.383 and not
            // -5.9.
            double offset = std::fmod(angle - piece.arc.startAng() + 4 * kTwoPi, kTwoPi);
            // Rounding at the far end must not carry the parameter into the next piece.
            param = i + std::min(1.0, offset / piece.arc.sweep());
            return true;
        }
    }
    return false;
}

// Length grows evenly with the parameter on both kinds of piece. For lengths 4 and 6, parameter
// 1.5 gives 4 + 6 * 0.5 = 7. Values below 0 give 0, and values past the end give the full length.
double dbPathDistAtParam(const DbPieces& pieces, double param) {
    double dist = 0.0;
    for (size_t i = 0; i < pieces.size() && i < param; ++i) {
        dist += pieces[i].length() * std::min(1.0, param - static_cast<double>(i));
    }
    return dist;
}

// The inverse of dbPathDistAtParam: for lengths 4 and 6, a distance of 7 gives 1 + 3 / 6 = 1.5.
// Distances that are negative or beyond the end are refused.
bool dbPathParamAtDist(const DbPieces& pieces, double dist, double& param) {
    if (dist < 0.0) {
        return false;
    }
    double walked = 0.0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        double length = pieces[i].length();
        // The small slack lets a total length that was summed with rounding still fall on the last
        // piece, and the min below keeps the parameter from passing i + 1.
        if (dist <= walked + length * (1 + 1e-12)) {
            param = i + (length > 0 ? std::min(1.0, (dist - walked) / length) : 0.0);
            return true;
        }
        walked += length;
    }
    return false;
}

AcGePoint3d dbClosestPoint(const DbPieces& pieces, const AcGePoint3d& point) {
    AcGePoint3d best = point;
    // Negative means that nothing has been found yet. An empty list gives the point itself back,
    // and of equally near pieces the first is kept.
    double bestDistance = -1.0;
    for (const DbPiece& piece : pieces) {
        AcGePoint3d candidate = piece.kind == DbPiece::Kind::kLine
                                    ? piece.line.closestPointTo(point)
                                    : piece.arc.closestPointTo(point);
        double distance = candidate.distanceTo(point);
        if (bestDistance < 0.0 || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

void dbPieceOsnaps(const DbPieces& pieces, AcDb::OsnapMode mode, const AcGePoint3d& pickPoint,
                   const AcGePoint3d& lastPoint, AcGePoint3dArray& snapPoints) {
    switch (mode) {
    case AcDb::kOsModeEnd:
        for (const DbPiece& piece : pieces) {
            // A full circle has no ends to snap to, although its start and end points can be
            // computed.
            if (piece.kind == DbPiece::Kind::kArc && piece.arc.isClosed()) {
                continue;
            }
            addUnique(snapPoints, piece.startPoint());
            addUnique(snapPoints, piece.endPoint());
        }
        break;
    case AcDb::kOsModeMid:
        for (const DbPiece& piece : pieces) {
            if (piece.kind == DbPiece::Kind::kLine) {
                snapPoints.append(piece.line.midPoint());
            } else if (!piece.arc.isClosed()) {
                snapPoints.append(piece.arc.midPoint());
            }
        }
        break;
    case AcDb::kOsModeCen:
        for (const DbPiece& piece : pieces) {
            if (piece.kind == DbPiece::Kind::kArc) {
                addUnique(snapPoints, piece.arc.center());
            }
        }
        break;
    case AcDb::kOsModeQuad:
        for (const DbPiece& piece : pieces) {
            if (piece.kind != DbPiece::Kind::kArc) {
                continue;
            }
            // Quadrants are the points at 0, 90, 180 and 270 degrees of the plane's axes.
            AcGeCircArc3d frame(piece.arc.center(), piece.arc.normal(), piece.arc.radius());
            for (int q = 0; q < 4; ++q) {
                AcGePoint3d p = frame.evalPoint(q * kHalfPi);
                // The frame's angles start from another axis than the arc's own, so the point is
                // measured again on the arc before its range is tested.
                if (piece.arc.isInAngleRange(piece.arc.angleOf(p))) {
                    addUnique(snapPoints, p);
                }
            }
        }
        break;
    case AcDb::kOsModeNear:
        if (!pieces.empty()) {
            // One answer for the whole list, nearest to the pick point. The perpendicular and
            // tangent modes start from lastPoint instead.
            snapPoints.append(dbClosestPoint(pieces, pickPoint));
        }
        break;
    case AcDb::kOsModePerp:
        for (const DbPiece& piece : pieces) {
            if (piece.kind == DbPiece::Kind::kLine) {
                AcGeLine3d line(piece.line.startPoint(), piece.line.endPoint());
                // The foot is sought on the unbounded line and then tested against the segment.
                // Asking the segment directly could answer an end point, where the connecting line
                // is not perpendicular.
                AcGePoint3d foot = line.closestPointTo(lastPoint);
                if (piece.line.isOn(foot, AcGeTol())) {
                    snapPoints.append(foot);
                }
            } else {
                AcGePoint3d foot = piece.arc.closestPointTo(lastPoint, true);
                if (piece.arc.isInAngleRange(piece.arc.angleOf(foot))) {
                    snapPoints.append(foot);
                }
            }
        }
        break;
    case AcDb::kOsModeTan:
        for (const DbPiece& piece : pieces) {
            if (piece.kind != DbPiece::Kind::kArc) {
                continue;
            }
            AcGeVector3d n = piece.arc.normal();
            AcGeVector3d d = lastPoint - piece.arc.center();
            // Drops the part along the normal, so that the tangents are worked out in the plane of
            // the arc.
            d = d - n * d.dotProduct(n);
            double dist = d.length();
            double r = piece.arc.radius();
            // No tangent touches from inside, and a point on the circle is passed over too. This
            // also keeps r / dist below 1 for acos and rules out division by zero.
            if (dist <= r) {
                continue;
            }
            double base = piece.arc.angleOf(piece.arc.center() + d);
            // Centre, tangent point and last point form a right triangle, so the cosine of the
            // angle at the centre is r / dist. With r = 1 and dist = 2 it is 60 degrees, and the
            // tangents touch 60 degrees to either side of base.
            double offset = std::acos(r / dist);
            for (double angle : {base + offset, base - offset}) {
                // base - offset can be negative, so two full turns are added before reducing: -0.5
                // becomes about 5.78, inside the range from 0 to one turn.
                if (piece.arc.isInAngleRange(
                        std::fmod(angle + 12.566370614359172, 6.283185307179586))) {
                    snapPoints.append(piece.arc.evalPoint(angle));
                }
            }
        }
        break;
    // Other snap modes add nothing and report no error.
    default:
        break;
    }
}
