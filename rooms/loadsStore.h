// The loads store: the LISP side sums wall and room loads under keys of three integers,
// reads the sums back as association lists and clears them. One store for the whole module,
// shared by every drawing; it touches neither drawing nor database.
#pragma once

#include "mfc/afxcoll.h"
#include "rooms/loadFields.h"

#include <cstdint>

using LoadsKey = int64_t;
// a*10000 + b*100 + c. Computed wide so that large keys do not wrap onto small ones; triples
// outside 0..99 for b and c may still meet on one key and then share one record.
LoadsKey loadsKey(int32_t a, int32_t b, int32_t c);

extern CMap<LoadsKey, LoadsKey, wallData, const wallData&> mapWallData;
extern CMap<LoadsKey, LoadsKey, roomData, const roomData&> mapRoomData;

// LISP bodies (status 0, or 2 when a key integer is missing or not a number).
// (qv_hvac-loads-storeWallData a b c name number ...) -> nil
int lispLoadsStoreWallData();
// (qv_hvac-loads-getWallData a b c) -> (("dWall" . real) ...) or nil
int lispLoadsGetWallData();
// (qv_hvac-loads-resetWallData) -> nil
int lispLoadsResetWallData();
// (qv_hvac-loads-storeRoomData a b c name number ...) -> nil
int lispLoadsStoreRoomData();
// (qv_hvac-loads-getRoomData a b c [suffix]) -> (("dRoof<suffix>" . real) ...) or nil
int lispLoadsGetRoomData();
// (qv_hvac-loads-resetRoomData) -> nil
int lispLoadsResetRoomData();
