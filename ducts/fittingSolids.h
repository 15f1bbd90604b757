// The fitting builders of the 3D duct model: for one duct they read its row and its
// neighbours' (outside sections, frames, centre-line end points), make the companion module's
// fitting solids in model space and record in the duct table how much of each duct the
// fitting takes (HEADLENGTH3D at the duct's end, TAILLENGTH3D at the start of each duct leaving
// it), so the body pieces drawn afterwards stop where the fittings begin.
//
// Every builder answers true when the fitting stands (which may be with no solid at all, as a
// transition between equal sections) and false when it was refused: a missing or unreadable
// duct, a failed query of the product, a piece the companion refused, or pieces that would
// overlap the fitting at the duct's other end or leave a piece of no length. A refused fitting
// leaves nothing in the drawing and writes no fitting length. The out-parameters identify the
// solids made (null for a solid not made).
#pragma once

#include "db/dbid.h"
#include "mfc/afxstr.h"

// The body of the duct: a straight piece between its fittings, or for the last duct of a flex
// run the flex tube along the whole run (with a transition when a rigid duct of another
// section feeds it).
bool buildDuctBodySolid(long ixDuct, bool bConvert, int componentArg, AcDbObjectId& body,
                        AcDbObjectId& transition);
bool buildFlexSolid(long ixDuct, bool bConvert, int componentArg, AcDbObjectId& flex,
                    AcDbObjectId& transition);

bool buildTransitionSolid(long ixDuct, bool bConvert, int componentArg, AcDbObjectId& solid);
bool buildOffsetSolid(long ixDuct, bool bConvert, int componentArg, AcDbObjectId& solid);
// square with ratio 0.0, or a radius elbow of that ratio (0.0: 1.5; up to 0.5: 0.501).
bool buildElbowSolid(long ixDuct, bool square, double ratio, bool bConvert, int componentArg,
                     AcDbObjectId& elbow, AcDbObjectId& transition);
bool buildWyeSolid(long ixDuct, bool bConvert, int componentArg, AcDbObjectId& wye,
                   AcDbObjectId& transition1, AcDbObjectId& transition2);
bool buildBranchSolid(long ixDuct, bool bConvert, int componentArg, AcDbObjectId& branch,
                      AcDbObjectId& transition);
// For the duct's diffuser (ixDiffL 0: the one the product links to the duct) or for the
// diffuser by itself (ixDuct 0: its row names its duct, if any).
bool buildDiffuserSolid(long ixDuct, long ixDiffL, bool bConvert, int componentArg,
                        AcDbObjectId& solid);

// The fitting at the duct's end by its name (the given name, else the row's FITTING, else the
// automatic choice). pairOfPants is set when the fitting is a pair of pants, which is not
// built here and goes back to the LISP program by name.
bool buildEndFittingSolid(long ixDuct, bool bConvert, int componentArg, AcDbObjectId& solid,
                          AcDbObjectId& transition1, AcDbObjectId& transition2,
                          const CString& givenName, bool& pairOfPants);
// Sets the duct's head length and its next ducts' tail lengths to 0.0; false when the next
// ducts cannot be asked.
bool clearFittingLengths(long ixDuct);

// LISP bodies.
// (qv_hvac-drawTripleFitting ixDuct arg convert [name]):
//   (("Solid" . e) ("Transition1" . e) ("Transition2" . e)), nil or "PAIR OF PANTS".
int lispDrawTripleFitting();
// (qv_hvac-drawTripleCenter ixDuct arg convert): (("duct" . e) ("transition" . e)) or nil.
int lispDrawTripleCenter();
// (qv_hvac-drawTripleDiffuser ixDiffL arg convert): (("diffuser" . e)) or nil.
int lispDrawTripleDiffuser();
