/*
 * Gives LISP its entry points into this module: a table pairs each function name with a handler,
 * and an entry's position plus a start code is its function code. The host calls a handler, which
 * runs its body through guardedLispCall; the options handler alone calls its body directly. In the
 * guarded call the drawing and the project connection are checked if an application object is
 * given, the body runs, and its status becomes RSRSLT or RSERR. A body hands its LISP value to the
 * host by itself, so the integer coming back only tells success from error.
 */
#include "shell/lispTable.h"

#include "dialogs/DialogDwgDiff.h"
#include "dialogs/FloorTree.h"
#include "dialogs/LoadDetail.h"
#include "dialogs/Options.h"
#include "dialogs/ProjectExplorer.h"
#include "dialogs/ZoneTree.h"
#include "ducts/ductCommands.h"
#include "ducts/fittingSolids.h"
#include "ducts/qvDuctLegacy.h"
#include "ducts/solidEditing.h"
#include "ed/aced.h"
#include "lisp/adslib.h"
#include "mfc/afxexcept.h"
#include "rooms/cltdTables.h"
#include "rooms/loadsStore.h"
#include "rooms/roomLisp.h"
#include "shell/hvacApp.h"
#include "shell/hvacUtilities.h"
#include "shell/reactors.h"

namespace {

// One handler per function code. A handler runs its body through the guarded call, with the
// application object when the body needs a current drawing and a connected project.
// Without the application object (the module failed to initialise) a body that needs it
// answers nil silently, as it does without a current drawing.
#define QV_LISP_HANDLER_APP(handler, body)                                                         \
    int handler() {                                                                                \
        hvacAppData* app = getAppData();                                                           \
        return app ? guardedLispCall(body, app) : RSRSLT;                                          \
    }
// The null application object switches off both the drawing check and the connection in
// guardedLispCall, so such a body runs even when no project is connected.
#define QV_LISP_HANDLER(handler, body)                                                             \
    int handler() {                                                                                \
        return guardedLispCall(body, nullptr);                                                     \
    }

// A handler can be called from LISP only through its entry in hvacLispTable, so a new function
// needs a line here and one there. The macro chosen decides whether the body may rely on a current
// drawing and a connected project.
QV_LISP_HANDLER(lisp_qv_hvac_disconnect, lispDisconnect)
QV_LISP_HANDLER(lisp_qv_hvac_solidUnion, lispSolidUnion)
QV_LISP_HANDLER(lisp_qv_hvac_solidSlice, lispSolidSlice)
QV_LISP_HANDLER_APP(lisp_qv_hvac_drawTripleFitting, lispDrawTripleFitting)
QV_LISP_HANDLER_APP(lisp_qv_hvac_drawTripleCenter, lispDrawTripleCenter)
QV_LISP_HANDLER_APP(lisp_qv_hvac_drawTripleDiffuser, lispDrawTripleDiffuser)
QV_LISP_HANDLER_APP(lisp_qv_hvac_ExplodeSolid, lispExplodeSolid)
QV_LISP_HANDLER(lisp_qv_hvac_getPlinePoints, lispGetPlinePoints)
QV_LISP_HANDLER(lisp_qv_hvac_setDuctInfo, lispSetDuctInfo)
QV_LISP_HANDLER(lisp_qv_hvac_getOldDuctInfo, lispGetOldDuctInfo)
QV_LISP_HANDLER(lisp_qv_hvac_duct_getHangerList, lispDuctGetHangerList)
QV_LISP_HANDLER_APP(lisp_qv_hvac_room_draw, lispRoomDraw)
QV_LISP_HANDLER(lisp_qv_hvac_room_getPoints, lispRoomGetPoints)
QV_LISP_HANDLER(lisp_qv_hvac_room_getLeaderPoints, lispRoomGetLeaderPoints)
QV_LISP_HANDLER(lisp_qv_hvac_room_setPoints, lispRoomSetPoints)
QV_LISP_HANDLER(lisp_qv_hvac_room_getArea, lispRoomGetArea)
QV_LISP_HANDLER(lisp_qv_hvac_room_updateIndex, lispRoomUpdateIndex)
QV_LISP_HANDLER(lisp_qv_hvac_room_find, lispRoomFind)
QV_LISP_HANDLER(lisp_qv_hvac_room_insertPoint, lispRoomInsertPoint)
QV_LISP_HANDLER(lisp_qv_hvac_room_removePoint, lispRoomRemovePoint)
QV_LISP_HANDLER(lisp_qv_hvac_room_updateLabel, lispRoomUpdateLabel)
QV_LISP_HANDLER_APP(lisp_qv_hvac_room_updateAttributes, lispRoomUpdateAttributes)
QV_LISP_HANDLER(lisp_qv_hvac_room_setPointInfo, lispRoomSetPointInfo)
QV_LISP_HANDLER_APP(lisp_qv_hvac_room_insert, lispRoomInsert)
QV_LISP_HANDLER(lisp_qv_hvac_addDuctToDwg, lispAddDuctToDwg)
QV_LISP_HANDLER(lisp_qv_hvac_getWallCLTDDxf, lispGetWallCLTDDxf)
QV_LISP_HANDLER(lisp_qv_hvac_getGlassCLTDDxf, lispGetGlassCLTDDxf)
QV_LISP_HANDLER(lisp_qv_hvac_getRoofCLTDDxf, lispGetRoofCLTDDxf)
QV_LISP_HANDLER(lisp_qv_hvac_zoneTree, lispZoneTree)
QV_LISP_HANDLER(lisp_qv_hvac_floorTree, lispFloorTree)
QV_LISP_HANDLER_APP(lisp_qvDuct, lispQvDuct)
QV_LISP_HANDLER_APP(lisp_qvbreak, lispQvbreak)
QV_LISP_HANDLER_APP(lisp_qvductforce, lispQvductforce)
QV_LISP_HANDLER_APP(lisp_qv_hvac_insertDuct_likePlumbing, lispInsertDuctLikePlumbing)
QV_LISP_HANDLER_APP(lisp_qv_hvac_getDuctCoord, lispGetDuctCoord)
QV_LISP_HANDLER_APP(lisp_qv_hvac_getLayer, lispGetLayer)
// The options body connects by itself and runs outside the guarded call.
int lisp_qv_hvac_options() {
    // The answer goes to the host untranslated, so this body has to return RSRSLT or RSERR, not a
    // LispStatus as the other bodies do.
    return lispOptions();
}
QV_LISP_HANDLER(lisp_qv_hvac_dwgDiff, lispDwgDiff)
QV_LISP_HANDLER_APP(lisp_qv_hvac_loadDetail, lispLoadDetail)
QV_LISP_HANDLER_APP(lisp_c_checkqv, lispCheckqv)
QV_LISP_HANDLER(lisp_qv_hvac_room_setLeaderLocation, lispRoomSetLeaderLocation)
QV_LISP_HANDLER_APP(lisp_qv_hvac_duct_fillet, lispDuctFillet)
QV_LISP_HANDLER_APP(lisp_qv_hvac_setIsMetric, lispSetIsMetric)
QV_LISP_HANDLER(lisp_qv_hvac_loads_storeWallData, lispLoadsStoreWallData)
QV_LISP_HANDLER(lisp_qv_hvac_loads_getWallData, lispLoadsGetWallData)
QV_LISP_HANDLER(lisp_qv_hvac_loads_resetWallData, lispLoadsResetWallData)
QV_LISP_HANDLER(lisp_qv_hvac_loads_storeRoomData, lispLoadsStoreRoomData)
QV_LISP_HANDLER(lisp_qv_hvac_loads_getRoomData, lispLoadsGetRoomData)
QV_LISP_HANDLER(lisp_qv_hvac_loads_resetRoomData, lispLoadsResetRoomData)
QV_LISP_HANDLER_APP(lisp_qv_hvac_room_toggleLeader, lispRoomToggleLeader)
QV_LISP_HANDLER_APP(lisp_qv_hvac_ProjectExplorer, lispProjectExplorer)
QV_LISP_HANDLER(lisp_ssgetx_duct, lispSsgetxDuct)
QV_LISP_HANDLER(lisp_ssgetx_room, lispSsgetxRoom)
QV_LISP_HANDLER(lisp_qv_hvac_setDoDocumentActivated, lispSetDoDocumentActivated)

#undef QV_LISP_HANDLER
#undef QV_LISP_HANDLER_APP

} // namespace

// The position is the function code: with start code 0, qv_hvac-disconnect is 0, qv_hvac-options
// is 36 and the last function is 53. Moving an entry changes its code but does no harm, since
// defining and undefining both count from this table. Raise kHvacLispFunctionCount together with a
// new entry: with too small a count the initialisers do not fit and the build fails, with too
// large a one the loops reach the closing nulls.
const LispFunctionEntry hvacLispTable[kHvacLispFunctionCount + 1] = {
    {L"qv_hvac-disconnect", lisp_qv_hvac_disconnect},
    {L"qv_hvac-solidUnion", lisp_qv_hvac_solidUnion},
    {L"qv_hvac-solidSlice", lisp_qv_hvac_solidSlice},
    {L"qv_hvac-drawTripleFitting", lisp_qv_hvac_drawTripleFitting},
    {L"qv_hvac-drawTripleCenter", lisp_qv_hvac_drawTripleCenter},
    {L"qv_hvac-drawTripleDiffuser", lisp_qv_hvac_drawTripleDiffuser},
    {L"qv_hvac-ExplodeSolid", lisp_qv_hvac_ExplodeSolid},
    {L"qv_hvac-getPlinePoints", lisp_qv_hvac_getPlinePoints},
    {L"qv_hvac-setDuctInfo", lisp_qv_hvac_setDuctInfo},
    {L"qv_hvac-getOldDuctInfo", lisp_qv_hvac_getOldDuctInfo},
    {L"qv_hvac-duct-getHangerList", lisp_qv_hvac_duct_getHangerList},
    {L"qv_hvac-room-draw", lisp_qv_hvac_room_draw},
    {L"qv_hvac-room-getPoints", lisp_qv_hvac_room_getPoints},
    {L"qv_hvac-room-getLeaderPoints", lisp_qv_hvac_room_getLeaderPoints},
    {L"qv_hvac-room-setPoints", lisp_qv_hvac_room_setPoints},
    {L"qv_hvac-room-getArea", lisp_qv_hvac_room_getArea},
    {L"qv_hvac-room-updateIndex", lisp_qv_hvac_room_updateIndex},
    {L"qv_hvac-room-find", lisp_qv_hvac_room_find},
    {L"qv_hvac-room-insertPoint", lisp_qv_hvac_room_insertPoint},
    {L"qv_hvac-room-removePoint", lisp_qv_hvac_room_removePoint},
    {L"qv_hvac-room-updateLabel", lisp_qv_hvac_room_updateLabel},
    {L"qv_hvac-room-updateAttributes", lisp_qv_hvac_room_updateAttributes},
    {L"qv_hvac-room-setPointInfo", lisp_qv_hvac_room_setPointInfo},
    {L"qv_hvac-room-insert", lisp_qv_hvac_room_insert},
    {L"qv_hvac-addDuctToDwg", lisp_qv_hvac_addDuctToDwg},
    {L"qv_hvac-getWallCLTDDxf", lisp_qv_hvac_getWallCLTDDxf},
    {L"qv_hvac-getGlassCLTDDxf", lisp_qv_hvac_getGlassCLTDDxf},
    {L"qv_hvac-getRoofCLTDDxf", lisp_qv_hvac_getRoofCLTDDxf},
    {L"qv_hvac-zoneTree", lisp_qv_hvac_zoneTree},
    {L"qv_hvac-floorTree", lisp_qv_hvac_floorTree},
    {L"qvDuct", lisp_qvDuct},
    {L"qvbreak", lisp_qvbreak},
    {L"qvductforce", lisp_qvductforce},
    {L"qv_hvac-insertDuct-likePlumbing", lisp_qv_hvac_insertDuct_likePlumbing},
    {L"qv_hvac-getDuctCoord", lisp_qv_hvac_getDuctCoord},
    {L"qv_hvac-getLayer", lisp_qv_hvac_getLayer},
    {L"qv_hvac-options", lisp_qv_hvac_options},
    {L"qv_hvac-dwgDiff", lisp_qv_hvac_dwgDiff},
    {L"qv_hvac-loadDetail", lisp_qv_hvac_loadDetail},
    {L"c:checkqv", lisp_c_checkqv},
    {L"qv_hvac-room-setLeaderLocation", lisp_qv_hvac_room_setLeaderLocation},
    {L"qv_hvac-duct-fillet", lisp_qv_hvac_duct_fillet},
    {L"qv_hvac-setIsMetric", lisp_qv_hvac_setIsMetric},
    {L"qv_hvac-loads-storeWallData", lisp_qv_hvac_loads_storeWallData},
    {L"qv_hvac-loads-getWallData", lisp_qv_hvac_loads_getWallData},
    {L"qv_hvac-loads-resetWallData", lisp_qv_hvac_loads_resetWallData},
    {L"qv_hvac-loads-storeRoomData", lisp_qv_hvac_loads_storeRoomData},
    {L"qv_hvac-loads-getRoomData", lisp_qv_hvac_loads_getRoomData},
    {L"qv_hvac-loads-resetRoomData", lisp_qv_hvac_loads_resetRoomData},
    {L"qv_hvac-room-toggleLeader", lisp_qv_hvac_room_toggleLeader},
    {L"qv_hvac-ProjectExplorer", lisp_qv_hvac_ProjectExplorer},
    {L"ssgetx-duct", lisp_ssgetx_duct},
    {L"ssgetx-room", lisp_ssgetx_room},
    {L"qv_hvac-setDoDocumentActivated", lisp_qv_hvac_setDoDocumentActivated},
    {nullptr, nullptr},
};

// Start code 0 gives the module's own table the codes 0 to 53; another table registered beside it
// needs a start code of 54 or more to keep its codes apart.
void registerLispFunctions() {
    defineLispFunctions(hvacLispTable, kHvacLispFunctionCount, 0);
}

// Takes any table, and count leaves out a closing null entry, because the loop does not look for
// one. With firstCode 100, the entry at index 2 gets code 102.
void defineLispFunctions(const LispFunctionEntry* table, int count, int firstCode) {
    for (int i = 0; i < count; ++i) {
        // Two steps tie a name to its code: this one makes the name known to LISP under the code,
        // the next tells the host which function to call for that code.
        acedDefun(table[i].name, firstCode + i);
        acedRegFunc(table[i].handler, firstCode + i);
    }
}

// Needs the same table, count and firstCode as the defining call, because the codes are worked out
// again from the positions and acedUndef wants the name and code that belong together.
void undefineLispFunctions(const LispFunctionEntry* table, int count, int firstCode) {
    for (int i = 0; i < count; ++i) {
        // A null function removes the registration, so the code stops leading to the handler
        // before its name is withdrawn.
        acedRegFunc(nullptr, firstCode + i);
        acedUndef(table[i].name, firstCode + i);
    }
}

// Turns a body's status into the host's answer. The statuses for bad arguments or data print their
// message and give RSERR, so the LISP expression that made the call ends in an error instead of
// getting a value.
int lispResultFromStatus(int status) {
    const wchar_t* message = nullptr;
    switch (status) {
    case kLispTooFewArgs:
        message = L"\nToo few arguments passed.\n";
        break;
    case kLispWrongType:
        message = L"\nWrong type of arguments passed.\n";
        break;
    case kLispBadData:
        message = L"\nBad data passed .\n";
        break;
    // Also ends in RSERR, but brings up the text screen first.
    case kLispShowTextScreen:
        acedTextScr();
        message = L"";
        break;
    // Takes in kLispOk and any number outside the enum, so an unknown status counts as success and
    // whatever result the body has set stands.
    default:
        return RSRSLT;
    }
    // The message is passed as an argument and not as the format, so a percent sign in a message
    // would be printed as it is.
    acutPrintf(L"%s", message);
    return RSERR;
}

namespace {

// No exception of a body passes into the host.
template <typename Call> int runGuarded(Call call) {
    // The body's own return value leaves from inside the try block; both catch branches fall
    // through to the RSERR at the end.
    try {
        return call();
    } catch (CException* e) {
        // MFC throws its exceptions as pointers, so they are caught as pointers and released with
        // Delete, which knows whether the object was allocated on the heap. This branch has to
        // stand before the catch-all one, which must come last.
        acutPrintf(L"\nGeneral Exception");
        e->Delete();
    } catch (...) {
        acutPrintf(L"\nError");
    }
    return RSERR;
}

} // namespace

// A null app means that the body needs neither drawing nor project. With an app, a missing
// document or a refused connection gives RSRSLT with no result set, which LISP sees as nil, and
// the body is not run.
int guardedLispCall(LispBody body, hvacAppData* app) {
    if (app && !app->getCurrentDocData()) {
        return RSRSLT;
    }
    return runGuarded([&] {
        // Connecting happens inside the guard, so an exception thrown on the way is reported and
        // answered with RSERR like one from the body. The lambda's return type is deduced, so both
        // of its returns have to be int, hence the cast below.
        if (app && !app->getCurrentDocData()->connect(true)) {
            return static_cast<int>(RSRSLT);
        }
        return lispResultFromStatus(body());
    });
}

// Guards and translates like guardedLispCall with a null app, for callers that have no application
// object to pass.
int guardedLispCallPlain(LispBody body) {
    return runGuarded([&] { return lispResultFromStatus(body()); });
}
