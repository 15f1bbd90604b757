// Duct pieces built directly on the host's own 3D solids, without the companion module:
// straight pieces and transitions between two sections, mitred and radius elbows.
//
// A section is a centre, a width, a depth and a shape: rectangular (width across the duct,
// depth along up), or round and flat oval (a width equal to the depth is a circle; a larger
// width is a band of (width - depth) x depth with a half circle at each end). Lengths are in
// drawing units, the sizes compared exactly.
//
// A builder answers its main body as a new solid that belongs to the caller and is not yet in
// any drawing. Ovals and the changes between a rectangle and a round or oval end need more
// bodies than one; those are appended to the current drawing's model space, all of them or
// none. A piece that cannot be built whole answers null and leaves nothing in the drawing:
// its second section must lie ahead of the first along the duct, the duct direction and up
// must span a plane, and every body it needs must be made.
#pragma once

#include "ge/acarray.h"
#include "ge/gepnt.h"

class AcDb3dSolid;

// The piece from section 1 to section 2. along runs from section 1 to section 2 and up is the
// depth direction (the duct frame: across = up x along). Both end faces are square to along.
AcDb3dSolid* buildDuctPieceSolid(AcGePoint3d p1, bool rect1, double w1, double d1, AcGePoint3d p2,
                                 bool rect2, double w2, double d2, AcGeVector3d along,
                                 AcGeVector3d up);
// Fills the empty solid with the round piece from a circle of radius r1 about a to one of r2
// about b, both square to the X axis, cut at x = a.x and x = b.x (local coordinates). False,
// the solid left as it was, when b is not beyond a in x, a radius is not positive, or the
// body could not be made.
bool buildRoundFrustum(AcGePoint3d a, AcGePoint3d b, double r1, double r2, AcDb3dSolid* solid);
// Trims the solid to the four planes through an edge of the quadrilateral P0..P3 and the
// matching point Q0..Q3, keeping the side of the opposite point of Q.
void sliceToQuadSides(AcGePoint3d p0, AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3,
                      AcGePoint3d q0, AcGePoint3d q1, AcGePoint3d q2, AcGePoint3d q3,
                      AcDb3dSolid* solid);

// The corners of a w x d rectangle about p: c0 = p + up*d/2 + across*w/2, c1 = c0 - across*w,
// c2 = c0 - up*d, c3 = c1 - up*d.
void rectSectionCorners(const AcGePoint3d* p, double w, double d, const AcGeVector3d* across,
                        const AcGeVector3d* up, AcGePoint3d* c0, AcGePoint3d* c1, AcGePoint3d* c2,
                        AcGePoint3d* c3);
// The outline points of a round or oval section about p: top and bottom (o0, o1), the two
// ends across (o2, o3), and where the straight sides meet the half circles (o4 top +across,
// o5 top -across, o6 bottom +across, o7 bottom -across).
void ovalSectionPoints(const AcGePoint3d* p, double w, double d, const AcGeVector3d* across,
                       const AcGeVector3d* up, AcGePoint3d* o0, AcGePoint3d* o1, AcGePoint3d* o2,
                       AcGePoint3d* o3, AcGePoint3d* o4, AcGePoint3d* o5, AcGePoint3d* o6,
                       AcGePoint3d* o7);

// The mitre points of a square elbow from end 1 (travelling along dir1) to end 2 (along
// dir2): the section points of both ends and where the lines through them along each duct
// meet. out gets 12 points for rectangles (c0..c3 of end 1, of end 2, then X0..X3) or 24 for
// round and oval ends (o0..o7, o0..o7, X0..X7). With adjust, p1 moves forward and p2 back by
// the longer of the two side lengths. False, nothing changed, for rectangles of unequal depth,
// round ends of unequal size, ducts in line, a direction along up, or lines that do not meet.
bool mitreElbowPoints(AcGePoint3d* p1, double w1, double d1, AcGeVector3d dir1, AcGePoint3d* p2,
                      double w2, double d2, AcGeVector3d dir2, bool rect, AcGeVector3d up,
                      AcArray<AcGePoint3d>* out, bool adjust);
// The square elbow from the points mitreElbowPoints gave for the same ends; null when the
// list is too short, the frames are degenerate or a piece cannot be built.
AcDb3dSolid* buildMitredElbowSolid(AcGePoint3d p1, double w1, double d1, AcGeVector3d dir1,
                                   AcGePoint3d p2, double w2, double d2, AcGeVector3d dir2,
                                   bool rect, AcGeVector3d up, const AcArray<AcGePoint3d>* points);
// The radius elbow whose centreline radius is ratio times the width, cut square to both ducts.
// Null for a ratio below 0.5, unequal depths, ducts in line or skew, a direction along up, or
// a body that cannot be made.
AcDb3dSolid* buildRadiusElbowSolid(AcGePoint3d p1, double w1, double d1, AcGeVector3d dir1,
                                   AcGePoint3d p2, double w2, double d2, AcGeVector3d dir2,
                                   bool rect, double ratio, AcGeVector3d up);
