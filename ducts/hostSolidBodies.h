// What the host-solid builders share: the bodies of a piece while they are still the
// builder's, and the all-or-nothing append of the extra bodies.
#pragma once

#include "ge/gepnt.h"
#include "solid/dbsol3d.h"

#include <memory>
#include <vector>

using SolidPtr = std::unique_ptr<AcDb3dSolid>;

// The main body and the extra bodies of a piece, in world coordinates, none yet in a drawing.
struct HostSolidBodies {
    SolidPtr main;
    std::vector<SolidPtr> extras;
};

// buildDuctPieceSolid without the append: false (bodies untouched) when the piece is refused.
bool buildDuctPieceBodies(AcGePoint3d p1, bool rect1, double w1, double d1, AcGePoint3d p2,
                          bool rect2, double w2, double d2, AcGeVector3d along, AcGeVector3d up,
                          HostSolidBodies& bodies);
// Appends every body to model space and closes it, or (when one cannot be appended) erases
// those already appended and deletes the rest: false then, and nothing is left in the drawing.
// The list is emptied either way.
bool appendAllToModelSpace(std::vector<SolidPtr>& bodies);
