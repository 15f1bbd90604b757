// Small geometric helpers of the 3D duct fittings: the rectangular and round families of shape
// codes, cutting a host solid by a plane through three points, the translation between two
// points, axis lines for looking at a frame, the transition length rule and the alignment of
// the frame of a duct leaving a fitting.
#pragma once

#include "ge/gemat3d.h"
#include "ge/gepnt.h"
#include "mfc/afxstr.h"

class AcDb3dSolid;

// "OO" for the round and oval codes "RD", "OO", "DX", "OX" (after upper-casing, no trimming),
// "RC" for every other text.
CString shapeProfileCode(CString shape);
bool isRectangularShape(CString shape);

// Cuts the solid with the plane through p0, p1 and p2 and keeps the part on keep's side; with
// keep on the plane, the side (p1 - p0) x (p2 - p0) points to. Collinear points cut nothing.
void sliceSolidByThreePoints(AcGePoint3d p0, AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d keep,
                             AcDb3dSolid* solid);
// The pure translation from one point to the other.
void translationMatrix(AcGePoint3d from, AcGePoint3d to, AcGeMatrix3d* out);
// Three lines from the origin along the axes, in colours 1, 2 and 3, appended to model space.
void drawAxisLines(const AcGePoint3d* origin, const AcGeVector3d* axes);

// The length a transition needs to change section at the given taper angle (degrees): half the
// larger size change over the tangent; a change of shape needs at least half the larger side
// of the first section.
double transitionLength(double w1, double d1, bool rect1, double w2, double d2, bool rect2,
                        double angle);
// Makes the frame of the duct leaving a fitting (b) follow the entering duct's (a) so the
// section does not twist: b becomes a turned onto b's direction, and a roll of a quarter turn
// swaps wB and dB. A round entering duct (w equal to d, not rect) first gets its across axis
// from the plane of the bend. Answers false when b keeps its own frame, which includes ducts
// in line (parallel directions have no bend to turn about; nothing changes then).
bool alignBranchFrame(AcGeVector3d a[3], AcGeVector3d b[3], double w, double d, bool rect,
                      double& wB, double& dB);

class QvDuctDbInfo;

// True when the two ducts differ in shape (rectangular or not), width or depth (sizes compared
// exactly).
bool sectionsDiffer(const QvDuctDbInfo& a, const QvDuctDbInfo& b);
// Record how much of the duct the fitting at its end (head) or before it (tail) takes: one
// edit of the duct's row. Key 0, a key without a row or no project writes nothing (false).
bool setHeadLength3D(long ixDuct, double length);
bool setTailLength3D(long ixDuct, double length);
