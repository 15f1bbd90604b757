// Drawing a new room on the command line: the user picks corners while the room follows the
// cursor, ends the outline with Enter, then drags the label into place. Each accepted corner
// is put in front of the others, so the last one picked is corner 0.
#pragma once

#include "ed/edjig.h"
#include "ge/gepnt.h"
#include "rx/adesk.h"

class hvacRoom;

class hvacRoomJig : public AcEdJig {
public:
    explicit hvacRoomJig(Adesk::Int32 roomIndex);
    ~hvacRoomJig() override;
    hvacRoomJig(const hvacRoomJig&) = delete;
    hvacRoomJig& operator=(const hvacRoomJig&) = delete;

    AcDbEntity* entity() const override;
    bool update() override;
    DragStatus sampler() override;
    // True when the room was appended (its name is then the LISP result).
    bool doIt();
    // The room being drawn, for its maker to prepare.
    hvacRoom* room() const { return pRoom; }

private:
    hvacRoom* pRoom;
    Adesk::Int32 iRoomIndex;
    AcGePoint2d ptCurrent;
    bool bDrawingOutline = true;
    bool bFirstPoint = true;
};
