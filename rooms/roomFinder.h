// Finding the room that contains a point without testing every room of the drawing: any
// room around the point crosses every ray from it within its own size, so only the rooms that
// the selection's spatial index finds on a ray no longer than the largest room (and no longer
// than the way out of the box of all rooms' corners) are tested.
#pragma once

#include "ge/gepnt.h"
#include "rx/adesk.h"

class AcDbDatabase;

// The index of the first room in model-space order numbered index (any for 0) that
// contains the point; false when none does.
bool findRoomContaining(AcDbDatabase* db, const AcGePoint2d& point, Adesk::Int32 index,
                        Adesk::Int32& found);
// Drops what is kept about drawings (the module's unload).
void forgetRoomBounds();
