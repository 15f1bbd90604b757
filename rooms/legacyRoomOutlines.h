// Room outlines of older drawings: 2D polylines marked in their "VELLORAN" extended data as
// room outlines. Their boxes are gathered into a drawing record's room list, which then
// serves as a cache for finding the outline around a point.
#pragma once

#include "db/dbid.h"
#include "ge/gepnt.h"
#include "mfc/afxcoll.h"
#include "mfc/afxstr.h"
#include "shell/hvacApp.h"

using RoomInfoList = CList<RoomInfo, const RoomInfo&>;

inline constexpr const wchar_t* kLegacyRoomOutlineKey = L"ROOM OUTLINE";

// Empties the list, then lists every 2D polyline of the current drawing whose extended data
// holds the key with the text "YES", with the box of its vertices.
void collectLegacyRoomOutlines(const CString& key, RoomInfoList& list);
// The outline of the list that contains the point (the list is collected first when it is
// empty, and used as it is otherwise); a null id when none does.
AcDbObjectId findLegacyRoomOutline(const AcGePoint2d& point, RoomInfoList& list);
