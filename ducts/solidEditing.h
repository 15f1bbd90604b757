// LISP functions that edit fitting solids after they were built: uniting two, and breaking one
// into plain faces. Bodies of the module's LISP table (they answer a LISP status).
#pragma once

#include "lisp/adsdef.h"

// (qv_hvac-solidUnion A B): nil. The second solid is erased when it joined the first.
int lispSolidUnion();
// (qv_hvac-solidSlice ss p1 p2 p3 p4): T. Every fitting solid of the set is cut by the plane
// through p1, p2 and p3, keeping the side of p4; other members are skipped.
int lispSolidSlice();
// (qv_hvac-ExplodeSolid e): (("FACE" . face) ...), the plain faces of the solid appended to
// model space; the solid stays.
int lispExplodeSolid();
// The first argument as an integer (long or short), 0 for anything else; releases the list.
long lispFirstInteger(resbuf* args);
