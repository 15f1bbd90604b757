#include "rooms/roomFinder.h"

#include "db/dbsymtb.h"
#include "ed/edselect.h"
#include "rooms/hvacRoom.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

// What is known of a drawing's rooms: a box holding the corners of every room it ever held,
// and the largest side of any room's own box. Rooms added or changed widen them; erased ones
// leave them as they are, which only makes rays longer.
struct Bounds {
    AcDbExtents box;
    double largestRoom = 0.0;
};

class RoomBounds : public AcDbDatabaseReactor {
public:
    const Bounds& of(AcDbDatabase* db) {
        auto found = m_boxes.find(db);
        if (found != m_boxes.end()) {
            return found->second;
        }
        Bounds& box = m_boxes[db];
        db->addReactor(this);
        AcDbBlockTable* blocks = nullptr;
        AcDbBlockTableRecord* model = nullptr;
        if (db->getBlockTable(blocks, AcDb::kForRead) == Acad::eOk) {
            blocks->getAt(ACDB_MODEL_SPACE, model, AcDb::kForRead);
            blocks->close();
        }
        if (model != nullptr) {
            AcDbBlockTableRecordIterator* iterator = nullptr;
            model->newIterator(iterator);
            for (; iterator != nullptr && !iterator->done(); iterator->step()) {
                AcDbEntity* entity = nullptr;
                if (iterator->getEntity(entity, AcDb::kForRead) == Acad::eOk) {
                    widen(box, entity);
                    entity->close();
                }
            }
            delete iterator;
            model->close();
        }
        return box;
    }

    void forgetAll() {
        for (auto& [db, box] : m_boxes) {
            db->removeReactor(this);
        }
        m_boxes.clear();
    }

    void objectAppended(const AcDbDatabase* db, const AcDbObject* object) override {
        note(db, object);
    }
    void objectModified(const AcDbDatabase* db, const AcDbObject* object) override {
        note(db, object);
    }
    void goodbye(const AcDbDatabase* db) override { m_boxes.erase(const_cast<AcDbDatabase*>(db)); }

private:
    static void widen(Bounds& bounds, const AcDbObject* object) {
        const hvacRoom* room = hvacRoom::cast(object);
        if (room == nullptr || room->vertices.GetSize() == 0) {
            return;
        }
        AcDbExtents own;
        for (INT_PTR i = 0; i < room->vertices.GetSize(); ++i) {
            own.addPoint(AcGePoint3d(room->vertices[i].pt.x, room->vertices[i].pt.y, 0.0));
        }
        const AcGeVector3d size = own.maxPoint() - own.minPoint();
        bounds.largestRoom = std::max({bounds.largestRoom, size.x, size.y});
        bounds.box.addExt(own);
    }
    void note(const AcDbDatabase* db, const AcDbObject* object) {
        auto found = m_boxes.find(const_cast<AcDbDatabase*>(db));
        if (found != m_boxes.end()) {
            widen(found->second, object);
        }
    }

    std::map<AcDbDatabase*, Bounds> m_boxes;
};

RoomBounds& roomBounds() {
    static RoomBounds bounds;
    return bounds;
}

// The ray leaves the box a little beyond its side, so that a corner on the side is crossed.
constexpr double kRayOvershoot = 1.0;

} // namespace

bool findRoomContaining(AcDbDatabase* db, const AcGePoint2d& point, Adesk::Int32 index,
                        Adesk::Int32& found) {
    if (db == nullptr) {
        return false;
    }
    const Bounds& bounds = roomBounds().of(db);
    const AcDbExtents& box = bounds.box;
    if (box.isEmpty()) {
        return false;
    }
    const AcGePoint3d lo = box.minPoint();
    const AcGePoint3d hi = box.maxPoint();
    if (point.x < lo.x || point.x > hi.x || point.y < lo.y || point.y > hi.y) {
        return false; // outside every room's corners
    }
    // The shortest of the four rays out of the box.
    const double distances[4] = {hi.y - point.y, point.y - lo.y, hi.x - point.x, point.x - lo.x};
    const int shortest = static_cast<int>(std::min_element(distances, distances + 4) - distances);
    // A room around the point has its outline within its own size of it on every side.
    const double reach = std::min(distances[shortest], bounds.largestRoom) + kRayOvershoot;
    const AcGePoint3d from(point.x, point.y, 0.0);
    AcGePoint3d to = from;
    switch (shortest) {
    case 0:
        to.y += reach;
        break;
    case 1:
        to.y -= reach;
        break;
    case 2:
        to.x += reach;
        break;
    default:
        to.x -= reach;
        break;
    }
    for (AcDbObjectId id : edselect::select(db, edselect::Mode::kCrossing, from, to)) {
        AcDbObjectPointer<hvacRoom> room(id, AcDb::kForRead);
        if (room.openStatus() != Acad::eOk) {
            continue;
        }
        if ((index == 0 || room->roomIndex() == index) && room->containsPoint(point)) {
            found = room->roomIndex();
            return true;
        }
    }
    return false;
}

void forgetRoomBounds() {
    roomBounds().forgetAll();
}
