#include "rooms/legacyRoomOutlines.h"

#include "db/db2dpoly.h"
#include "ed/edselect.h"
#include "ge/gelineseg2d.h"
#include "lisp/adslib.h"
#include "shell/drawingUtils.h"

#include <memory>
#include <vector>

namespace {

constexpr const wchar_t* kMarkedValue = L"YES";

bool isEmptyBox(const RoomInfo& room) {
    return room.dMaxX < room.dMinX && room.dMaxY < room.dMinY;
}

void addToBox(RoomInfo& room, double x, double y) {
    if (isEmptyBox(room)) {
        room.dMinX = room.dMaxX = x;
        room.dMinY = room.dMaxY = y;
        return;
    }
    if (x <= room.dMinX) {
        room.dMinX = x;
    }
    if (x >= room.dMaxX) {
        room.dMaxX = x;
    }
    if (y <= room.dMinY) {
        room.dMinY = y;
    }
    if (y >= room.dMaxY) {
        room.dMaxY = y;
    }
}

bool boxHolds(const RoomInfo& room, const AcGePoint2d& p) {
    return room.dMinX <= p.x && p.x <= room.dMaxX && room.dMinY <= p.y && p.y <= room.dMaxY;
}

// The positions of the polyline's vertices in order (x and y), skipping erased vertices and
// those that cannot be opened; false when a vertex could not be opened.
bool vertexPositions(const AcDb2dPolyline* polyline, std::vector<AcGePoint2d>& positions) {
    std::unique_ptr<AcDbObjectIterator> vertices(polyline->vertexIterator());
    bool complete = true;
    for (vertices->start(); !vertices->done(); vertices->step()) {
        AcDb2dVertex* vertex = nullptr;
        if (acdbOpenObject(vertex, vertices->objectId(), AcDb::kForRead) != Acad::eOk) {
            complete = false;
            continue;
        }
        const AcGePoint3d at = vertex->position();
        positions.emplace_back(at.x, at.y);
        vertex->close();
    }
    return complete;
}

bool isMarked(AcDbObject* object, const CString& key) {
    resbuf* value = getXDataValue(object, key);
    const bool marked = value && value->restype == RTSTR && value->resval.rstring &&
                        CString(value->resval.rstring) == kMarkedValue;
    acutRelRb(value);
    return marked;
}

// Whether the vertical ray up from p crosses the closed outline an odd number of times. A
// crossing at a vertex counts once, through the edge that ends there.
bool rayCrossesOddly(const std::vector<AcGePoint2d>& outline, const RoomInfo& box,
                     const AcGePoint2d& p) {
    // The line through p, long enough to cross everything within the box.
    const AcGeLineSeg2d vertical(AcGePoint2d(p.x, box.dMinY - 1.0),
                                 AcGePoint2d(p.x, box.dMaxY + 1.0));
    int crossings = 0;
    const size_t count = outline.size();
    for (size_t i = 0; i < count; ++i) {
        const AcGePoint2d& a = outline[i];
        const AcGePoint2d& b = outline[(i + 1) % count];
        AcGePoint2d q;
        if (AcGeLineSeg2d(a, b).intersectWith(vertical, q) && p.y < q.y && !q.isEqualTo(a)) {
            ++crossings;
        }
    }
    return crossings % 2 == 1;
}

} // namespace

void collectLegacyRoomOutlines(const CString& key, RoomInfoList& list) {
    list.RemoveAll();
    // (0 . "POLYLINE"): group 0 is made directly, since a zero ends acutBuildList's list.
    resbuf* filter = acutNewRb(AcDb::kDxfStart);
    filter->resval.rstring = acutNewString(L"POLYLINE");
    ads_name selection;
    Adesk::Int32 length = 0;
    if (acedSSGet(L"X", nullptr, nullptr, filter, selection) != RTNORM) {
        acutRelRb(filter);
        return;
    }
    if (acedSSLength(selection, &length) == RTNORM) {
        for (Adesk::Int32 i = 0; i < length; ++i) {
            ads_name name;
            AcDbObjectId id;
            AcDb2dPolyline* polyline = nullptr;
            if (acedSSName(selection, i, name) != RTNORM ||
                acdbGetObjectId(id, name) != Acad::eOk ||
                acdbOpenObject(polyline, id, AcDb::kForRead) != Acad::eOk) {
                continue;
            }
            if (!isMarked(polyline, key)) {
                polyline->close();
                continue;
            }
            RoomInfo room;
            room.idPolyline = id;
            std::vector<AcGePoint2d> positions;
            vertexPositions(polyline, positions);
            for (const AcGePoint2d& at : positions) {
                addToBox(room, at.x, at.y);
            }
            list.AddTail(room);
            polyline->close();
        }
    }
    acutRelRb(filter);
    acedSSFree(selection);
}

AcDbObjectId findLegacyRoomOutline(const AcGePoint2d& point, RoomInfoList& list) {
    if (list.IsEmpty()) {
        collectLegacyRoomOutlines(kLegacyRoomOutlineKey, list);
    }
    std::vector<RoomInfo> candidates;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const RoomInfo& room = list.GetNext(pos);
        if (boxHolds(room, point)) {
            candidates.push_back(room);
        }
    }
    for (const RoomInfo& room : candidates) {
        AcDb2dPolyline* polyline = nullptr;
        if (acdbOpenObject(polyline, room.idPolyline, AcDb::kForRead) != Acad::eOk) {
            continue;
        }
        std::vector<AcGePoint2d> outline;
        // An outline with a vertex that cannot be read is not a shape to test.
        const bool complete = vertexPositions(polyline, outline);
        polyline->close();
        if (complete && rayCrossesOddly(outline, room, point)) {
            return room.idPolyline;
        }
    }
    return AcDbObjectId();
}
