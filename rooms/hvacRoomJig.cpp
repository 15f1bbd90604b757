/*
 * Runs the interactive drawing of one room as two rounds of drag() over the same hvacRoom. During
 * a drag, sampler() stores the cursor in ptCurrent and update() applies it, to corner 0 while
 * bDrawingOutline is true and to the label afterwards. doIt() drives both rounds, moves the flags
 * on between them and finally hands the room to the drawing.
 */
#include "rooms/hvacRoomJig.h"

#include "ed/aced.h"
#include "rooms/hvacRoom.h"
#include "shell/drawingUtils.h"
#include "shell/lispArgs.h"

namespace {

// Redraws the whole screen, whatever was dragged over it.
void redrawAll() {
    acedRedraw(nullptr, 0);
}

} // namespace

hvacRoomJig::hvacRoomJig(Adesk::Int32 roomIndex) : pRoom(new hvacRoom), iRoomIndex(roomIndex) {}

hvacRoomJig::~hvacRoomJig() {
    // Deletes whichever room is held now; doIt() swaps in a new one before appending, so an
    // appended room is not deleted here.
    delete pRoom;
}

AcDbEntity* hvacRoomJig::entity() const {
    return pRoom;
}

AcEdJig::DragStatus hvacRoomJig::sampler() {
    int controls = kNullResponseAccepted;
    // Ortho needs an earlier corner to work from, so the first point and the label go without it.
    if (bDrawingOutline && !bFirstPoint) {
        controls |= kGovernedByOrthoMode;
    }
    setUserInputControls(static_cast<UserInputControls>(controls));
    AcGePoint3d point;
    DragStatus status = acquirePoint(point);
    const AcGePoint2d plan(point.x, point.y);
    if (plan == ptCurrent && status == kNormal) {
        return kNoChange;
    }
    ptCurrent = plan;
    return status;
}

bool hvacRoomJig::update() {
    if (bDrawingOutline) {
        pRoom->vertices[0].pt = ptCurrent;
    } else {
        pRoom->setLabelLocation(ptCurrent);
    }
    return true;
}

bool hvacRoomJig::doIt() {
    setDispPrompt(L"\nSpecify first room point:");
    for (;;) {
        // Adds a provisional corner for update() to move. After picks A and B the list is cursor,
        // B, A.
        pRoom->vertices.InsertAt(0, roomVertex());
        DragStatus status = drag();
        if (status == kCancel || (status == kNull && bFirstPoint)) {
            redrawAll();
            return false;
        }
        if (status == kNull) {
            // Enter accepts no point, so the provisional corner goes and B, A remain.
            pRoom->vertices.RemoveAt(0);
            break;
        }
        bFirstPoint = false;
        setDispPrompt(L"\nSpecify next room point / <Finish>:");
    }
    pRoom->setRoomIndex(iRoomIndex);
    bDrawingOutline = false;
    // Enter before the cursor moves leaves the label at the last corner picked.
    pRoom->setLabelLocation(ptCurrent);
    setDispPrompt(L"\nSpecify room info location:");
    if (drag() == kCancel) {
        redrawAll();
        return false;
    }
    pRoom->placeLeader();
    hvacRoom* room = pRoom;
    // The jig keeps an empty room of its own from here, whatever the append did with this one.
    pRoom = new hvacRoom;
    if (appendToModelSpace(room) == Acad::eOk) {
        lispReturnObject(room);
        room->close();
        redrawAll();
        return true;
    }
    redrawAll();
    return false;
}
