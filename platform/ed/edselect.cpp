#include "ed/edselect.h"

#include "db/dbfiler.h"
#include "db/dbinternal.h"
#include "db/dbsymtb.h"
#include "ed/aced.h"
#include "ed/edentity.h"
#include "ed/edinput.h"
#include "ed/hostvars.h"
#include "gi/girecorder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <map>
#include <memory>
#include <new>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include <sys/mman.h>

namespace {

// --- geometry -------------------------------------------------------------------------------

struct Rect {
    double x0, y0, x1, y1;
    static Rect of(const AcGePoint3d& a, const AcGePoint3d& b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    bool contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    bool overlaps(const AcDbExtents& box) const {
        return !box.isEmpty() && box.minPoint().x <= x1 && box.maxPoint().x >= x0 &&
               box.minPoint().y <= y1 && box.maxPoint().y >= y0;
    }
    bool holds(const AcDbExtents& box) const {
        return !box.isEmpty() && contains(box.minPoint().x, box.minPoint().y) &&
               contains(box.maxPoint().x, box.maxPoint().y);
    }
};

// Liang-Barsky: whether the segment meets the rectangle.
template <class Point> bool segmentMeets(const Rect& r, const Point& a, const Point& b) {
    double t0 = 0.0, t1 = 1.0;
    double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.x0, r.x1 - a.x, a.y - r.y0, r.y1 - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return false;
            }
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            return false;
        }
    }
    return true;
}

bool polygonContains(const std::vector<AcGePoint3d>& ring, double x, double y) {
    bool inside = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const AcGePoint3d& a = ring[i];
        const AcGePoint3d& b = ring[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

// Whether the primitive crosses or lies in the rectangle. Texts and filled outlines are
// areas: a rectangle inside one crosses it too.
template <class Point> bool pathMeets(const Rect& r, const Point* points, size_t count) {
    for (size_t i = 0; i + 1 < count; ++i) {
        if (segmentMeets(r, points[i], points[i + 1])) {
            return true;
        }
    }
    return false;
}

// A polyline of at least two vertices is tested by its vertices as they stand.
bool isPlainPath(const GiPrimitive& p) {
    return p.kind == GiPrimitive::Kind::kPolyline && p.points.size() >= 2;
}

bool primitiveCrosses(const GiPrimitive& p, const Rect& r) {
    if (isPlainPath(p)) {
        return pathMeets(r, p.points.data(), p.points.size());
    }
    double radius = std::fabs(p.radius);
    std::vector<AcGePoint3d> outline = giOutline(p, radius > 0 ? radius * 1e-4 : 0.0);
    if (outline.empty()) {
        return false;
    }
    if (outline.size() == 1) {
        return r.contains(outline[0].x, outline[0].y);
    }
    if (pathMeets(r, outline.data(), outline.size())) {
        return true;
    }
    bool isArea = p.kind == GiPrimitive::Kind::kText ||
                  (p.kind == GiPrimitive::Kind::kPolygon && p.fillType == kAcGiFillAlways);
    return isArea && polygonContains(outline, r.x0, r.y0);
}

// --- the spatial index ----------------------------------------------------------------------

constexpr int kMinLevel = -30;
constexpr int kMaxLevel = 80;
// Cells of a level stay within this many of the origin, so cell numbers fit 32 bits.
constexpr int kCellRangeBits = 30;

struct Entry {
    AcDbObjectId id;
    AcDbExtents box;
    std::vector<GiPrimitive> primitives;
    int level = 0;
    Adesk::UInt64 cell = 0;
    Adesk::UInt64 order = 0; // the handle: sets list entities in the order they were added
    AcDbObjectId layerId;    // kept so a query need not open the entity
    bool visible = true;
};

struct Box {
    double x0, y0, x1, y1;
    bool overlaps(const Rect& r) const {
        return x0 <= r.x1 && x1 >= r.x0 && y0 <= r.y1 && y1 >= r.y0;
    }
    // As Rect::holds on the entry's own box (an empty box never overlaps, so is never asked).
    bool within(const Rect& r) const { return r.contains(x0, y0) && r.contains(x1, y1); }
};

// An entry as its cell holds it: the box beside the pointer, so a query tests boxes without
// touching the entries it does not find.
struct Slot {
    Box box;
    Entry* entry;
};

// A vertex of a plain path as the packed index keeps it: selection is in plan.
struct PlanPoint {
    double x, y;
};

// The packed index keeps what a query reads of an entity in one run of units, in the order of
// the boxes: a head (the box's corners, then who the entity is), then each primitive: a plain
// polyline as its vertex count followed by its vertices, any other as the primitive itself.
// An entity the window holds is taken on its head alone; a crossing test reads on from there,
// not from the entry.
struct PackedShape {
    Adesk::UInt64 count; // vertices that follow; none for a primitive tested as itself
    const GiPrimitive* primitive;
};
struct PackedWho {
    const Entry* entry;
    AcDbObjectId id;
};
struct PackedWhat {
    AcDbObjectId layerId;
    Adesk::UInt64 order;
};
struct PackedHow {
    Adesk::UInt64 shapeCount;
    Adesk::UInt64 visible;
};
union PackedUnit {
    PackedUnit() : point{0.0, 0.0} {}
    PlanPoint point;
    PackedShape shape;
    PackedWho who;
    PackedWhat what;
    PackedHow how;
};
constexpr size_t kHeadUnits = 5;

// What a query needs of an entry it finds, from the entry itself or from the packed index.
struct Ref {
    const Entry* entry;
    AcDbObjectId id;
    AcDbObjectId layerId;
    Adesk::UInt64 order;
    bool visible;
    // The first unit of the entry's primitives in the packed index (null: read the entry's own).
    const PackedUnit* shapes = nullptr;
    Adesk::UInt64 shapeCount = 0;
    static Ref of(const Entry& entry) {
        return {&entry, entry.id, entry.layerId, entry.order, entry.visible};
    }
    static Ref of(const PackedUnit* head) {
        return {head[2].who.entry,     head[2].who.id,           head[3].what.layerId,
                head[3].what.order,    head[4].how.visible != 0, head + kHeadUnits,
                head[4].how.shapeCount};
    }
};

bool pathMeets(const Rect& r, const PackedUnit* units, size_t count) {
    for (size_t i = 0; i + 1 < count; ++i) {
        if (segmentMeets(r, units[i].point, units[i + 1].point)) {
            return true;
        }
    }
    return false;
}

bool crosses(const Ref& ref, const Rect& r) {
    if (ref.shapes == nullptr) {
        for (const GiPrimitive& p : ref.entry->primitives) {
            if (primitiveCrosses(p, r)) {
                return true;
            }
        }
        return false;
    }
    const PackedUnit* at = ref.shapes;
    for (Adesk::UInt64 i = 0; i < ref.shapeCount; ++i) {
        const PackedShape& shape = at->shape;
        ++at;
        if (shape.primitive != nullptr ? primitiveCrosses(*shape.primitive, r)
                                       : pathMeets(r, at, shape.count)) {
            return true;
        }
        at += shape.count;
    }
    return false;
}

// The packed index of a large drawing is larger than the cache; its arrays are asked for in
// large pages so that a query's few runs of reads are not also walks of the page tables.
template <class T> struct LargePageAllocator {
    using value_type = T;
    static constexpr size_t kLargePage = size_t{2} << 20;
    static constexpr size_t kFewBytes = size_t{1} << 20; // below this, the ordinary heap

    LargePageAllocator() = default;
    template <class U> LargePageAllocator(const LargePageAllocator<U>&) {}

    static size_t rounded(size_t bytes) {
        return (bytes + kLargePage - 1) / kLargePage * kLargePage;
    }

    T* allocate(size_t n) {
        size_t bytes = n * sizeof(T);
        if (bytes < kFewBytes) {
            return static_cast<T*>(::operator new(bytes));
        }
        void* at = ::operator new (rounded(bytes), std::align_val_t{kLargePage});
        madvise(at, rounded(bytes), MADV_HUGEPAGE); // only advice: small pages serve as well
        return static_cast<T*>(at);
    }
    void deallocate(T* at, size_t n) {
        size_t bytes = n * sizeof(T);
        if (bytes < kFewBytes) {
            ::operator delete(at);
        } else {
            ::operator delete (at, std::align_val_t{kLargePage});
        }
    }
    template <class U> bool operator==(const LargePageAllocator<U>&) const { return true; }
};

template <class T> using LargeVector = std::vector<T, LargePageAllocator<T>>;

// A level's cells packed side by side, row by row, for queries while the drawing does not
// change: a window reads a few runs of consecutive boxes rather than a hash bucket, a node and
// a vector for each cell, so a large drawing costs about what a small one does although it
// no longer stays in the cache.
struct PackedLevel {
    int level = 0;
    // Dense: a table of first boxes over the level's rectangle of cells (the row of iy - minY,
    // the column of ix - minX) and one more at the end. Sparse: the cells' keys in row order
    // and their first boxes.
    bool dense = true;
    Adesk::Int64 minX = 0, minY = 0, maxX = -1, maxY = -1;
    LargeVector<Adesk::UInt32> first;
    LargeVector<Adesk::UInt64> keys;
    // Each box in single precision, rounded outwards, with where its entry's units start (and
    // the next box's, where they end), so that a query can read all of them at once for the
    // boxes it finds. A row of boxes is then half the lines of memory it was in double
    // precision; the head has the box as it is, for the boxes that pass.
    struct PackedBox {
        float x0, y0, x1, y1;
        Adesk::UInt32 unit;
        bool overlaps(const Rect& r) const {
            return x0 <= r.x1 && x1 >= r.x0 && y0 <= r.y1 && y1 >= r.y0;
        }
        bool inside(const Rect& r) const {
            return x0 >= r.x0 && x1 <= r.x1 && y0 >= r.y0 && y1 <= r.y1;
        }
    };
    LargeVector<PackedBox> boxes; // and one more that finds nothing, where the last units end
    LargeVector<PackedUnit> units;
    size_t size() const { return boxes.size() - 1; }

    static float below(double v) {
        if (!(v >= -FLT_MAX)) {
            return std::isnan(v) ? NAN : -INFINITY;
        }
        if (v > FLT_MAX) {
            return FLT_MAX;
        }
        auto f = static_cast<float>(v);
        return static_cast<double>(f) > v ? std::nextafter(f, -INFINITY) : f;
    }
    static float above(double v) { return -below(-v); }
    static PackedBox boxOf(const Box& box, size_t unit) {
        return {below(box.x0), below(box.y0), above(box.x1), above(box.y1),
                static_cast<Adesk::UInt32>(unit)};
    }
};

// Keys of cells that sort by row, then column.
Adesk::UInt64 rowKey(Adesk::Int64 ix, Adesk::Int64 iy) {
    return (static_cast<Adesk::UInt64>(static_cast<Adesk::UInt32>(iy) ^ 0x80000000u) << 32) |
           (static_cast<Adesk::UInt32>(ix) ^ 0x80000000u);
}

Adesk::UInt64 cellKey(Adesk::Int64 ix, Adesk::Int64 iy) {
    return (static_cast<Adesk::UInt64>(static_cast<Adesk::UInt32>(ix)) << 32) |
           static_cast<Adesk::UInt32>(iy);
}

// A hierarchy of grids: an entity sits in the one cell of the level whose cells are at least
// as large as its box that holds the box's lower corner, so a query looks at the cells its
// rectangle touches on each level, widened by one cell.
class SpatialIndex : public AcDbDatabaseReactor {
public:
    explicit SpatialIndex(AcDbDatabase* db) : m_db(db) {
        db->addReactor(this);
        m_rebuild = true;
    }
    ~SpatialIndex() override {
        if (m_db != nullptr) {
            m_db->removeReactor(this);
        }
    }

    void objectAppended(const AcDbDatabase*, const AcDbObject* object) override {
        changed();
        // A drawing read into the database makes its blocks again (and frees what it held):
        // everything is indexed anew.
        if (AcDbBlockTableRecord::cast(object) != nullptr) {
            m_rebuild = true;
        }
        note(object);
    }
    void objectModified(const AcDbDatabase*, const AcDbObject* object) override {
        changed();
        note(object);
    }
    void objectErased(const AcDbDatabase*, const AcDbObject* object, bool) override {
        changed();
        note(object);
    }
    void goodbye(const AcDbDatabase* db) override;

    void refresh();
    void invalidate() {
        m_rebuild = true;
        changed();
    }
    template <class Visit> void query(const Rect& r, Visit visit);
    const std::unordered_map<AcDbStub*, Entry>& entries() const { return m_entries; }

private:
    void changed() {
        m_packedCurrent = false;
        m_queriesSinceChange = 0;
    }
    void note(const AcDbObject* object) {
        if (!AcDbEntity::cast(object)) {
            return;
        }
        if (object->ownerId() != m_db->modelSpaceId()) {
            m_rebuild = true; // a block's content changed: its references draw anew
            return;
        }
        m_dirty.insert(object->objectId().stub());
    }
    void reindex(AcDbStub* stub);
    static int naturalLevel(const Entry& entry);
    void insert(Entry& entry);
    void place(Entry& entry);
    void reviewFloor();
    void remove(AcDbStub* stub);
    void pack();
    template <class Visit> void queryPacked(const Rect& r, Visit& visit) const;
    template <class Visit> void queryCells(const Rect& r, Visit& visit) const;

    AcDbDatabase* m_db;
    std::unordered_map<AcDbStub*, Entry> m_entries;
    std::map<int, std::unordered_map<Adesk::UInt64, std::vector<Slot>>> m_levels;
    std::unordered_set<AcDbStub*> m_dirty;
    std::map<int, size_t> m_levelCounts; // entries by the level of their own size
    int m_floorLevel = kMinLevel;
    size_t m_entriesAtFloorChoice = 0;
    bool m_rebuild = false;
    // The packed copy of the cells, current while nothing changed since it was made. After a
    // change, queries read the cells themselves until enough of them have been asked to pay
    // for packing again, so changing an entity between selections stays cheap.
    std::vector<PackedLevel> m_packed;
    bool m_packedCurrent = false;
    size_t m_queriesSinceChange = 0;
};

std::map<const AcDbDatabase*, std::unique_ptr<SpatialIndex>>& indexes() {
    static std::map<const AcDbDatabase*, std::unique_ptr<SpatialIndex>> all;
    return all;
}

void SpatialIndex::goodbye(const AcDbDatabase* db) {
    m_db = nullptr;
    indexes().erase(db); // frees this
}

SpatialIndex& indexOf(AcDbDatabase* db) {
    auto& slot = indexes()[db];
    if (!slot) {
        slot = std::make_unique<SpatialIndex>(db);
    }
    slot->refresh();
    return *slot;
}

int SpatialIndex::naturalLevel(const Entry& entry) {
    double size = 0.0;
    double reach = 1.0;
    if (!entry.box.isEmpty()) {
        AcGePoint3d lo = entry.box.minPoint(), hi = entry.box.maxPoint();
        size = std::max(hi.x - lo.x, hi.y - lo.y);
        reach =
            std::max({reach, std::fabs(lo.x), std::fabs(lo.y), std::fabs(hi.x), std::fabs(hi.y)});
    }
    int level = size > 0 ? static_cast<int>(std::ceil(std::log2(size))) : kMinLevel;
    level = std::max(level, static_cast<int>(std::ceil(std::log2(reach))) - kCellRangeBits);
    return std::clamp(level, kMinLevel, kMaxLevel);
}

void SpatialIndex::insert(Entry& entry) {
    ++m_levelCounts[naturalLevel(entry)];
    place(entry);
}

// Entities smaller than most share cells twice the most common size: a window looks at a few
// cells of entries side by side, never through many nearly empty cells of tiny levels, and
// reads few boxes of entries it does not reach.
void SpatialIndex::place(Entry& entry) {
    entry.level = std::max(naturalLevel(entry), m_floorLevel);
    double cell = std::ldexp(1.0, entry.level);
    AcGePoint3d lo = entry.box.isEmpty() ? AcGePoint3d() : entry.box.minPoint();
    entry.cell = cellKey(static_cast<Adesk::Int64>(std::floor(lo.x / cell)),
                         static_cast<Adesk::Int64>(std::floor(lo.y / cell)));
    Slot slot{{lo.x, lo.y, lo.x, lo.y}, &entry};
    if (!entry.box.isEmpty()) {
        slot.box.x1 = entry.box.maxPoint().x;
        slot.box.y1 = entry.box.maxPoint().y;
    } else {
        slot.box.x0 = slot.box.y0 = 1.0;
        slot.box.x1 = slot.box.y1 = -1.0; // never overlaps
    }
    m_levels[entry.level][entry.cell].push_back(slot);
}

// Chooses the floor again when the drawing has grown much since it was chosen; places every
// entry again when it moved.
void SpatialIndex::reviewFloor() {
    constexpr size_t kFewEntries = 64;
    constexpr int kFloorAboveTypical = 1;
    if (m_entries.size() < 2 * m_entriesAtFloorChoice + kFewEntries) {
        return;
    }
    m_entriesAtFloorChoice = m_entries.size();
    int typical = kMinLevel;
    size_t most = 0;
    for (const auto& [level, count] : m_levelCounts) {
        if (count > most) {
            most = count;
            typical = level;
        }
    }
    int floor = std::max(kMinLevel, typical + kFloorAboveTypical);
    if (floor == m_floorLevel) {
        return;
    }
    m_floorLevel = floor;
    m_levels.clear();
    for (auto& [stub, entry] : m_entries) {
        place(entry);
    }
}

void SpatialIndex::remove(AcDbStub* stub) {
    auto found = m_entries.find(stub);
    if (found == m_entries.end()) {
        return;
    }
    Entry* entry = &found->second;
    auto natural = m_levelCounts.find(naturalLevel(*entry));
    if (natural != m_levelCounts.end() && --natural->second == 0) {
        m_levelCounts.erase(natural);
    }
    auto level = m_levels.find(entry->level);
    if (level != m_levels.end()) {
        auto cell = level->second.find(entry->cell);
        if (cell != level->second.end()) {
            auto& list = cell->second;
            auto at = std::find_if(list.begin(), list.end(),
                                   [&](const Slot& slot) { return slot.entry == entry; });
            if (at != list.end()) {
                *at = list.back();
                list.pop_back();
            }
            if (list.empty()) {
                level->second.erase(cell);
            }
        }
        if (level->second.empty()) {
            m_levels.erase(level);
        }
    }
    m_entries.erase(found);
}

// An entity open for write now is indexed when it is closed (its reactor call marks it).
void SpatialIndex::reindex(AcDbStub* stub) {
    remove(stub);
    AcDbObjectId id(stub);
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) {
        return;
    }
    if (entity->ownerId() == m_db->modelSpaceId()) {
        Entry& entry = m_entries[stub];
        entry.id = id;
        entry.order = stub->handle.value();
        entry.layerId = entity->layerId();
        entry.visible = entity->visibility() == AcDb::kVisible;
        entry.primitives = giRecord(entity);
        for (const GiPrimitive& p : entry.primitives) {
            entry.box.addExt(giExtents(p));
        }
        insert(entry);
    }
    entity->close();
}

void SpatialIndex::refresh() {
    if (m_rebuild) {
        m_rebuild = false;
        m_dirty.clear();
        m_entries.clear();
        m_levels.clear();
        m_levelCounts.clear();
        m_entriesAtFloorChoice = 0;
        m_floorLevel = kMinLevel;
        auto* space = AcDbBlockTableRecord::cast(DbInternals::peek(m_db->modelSpaceId()));
        if (space != nullptr) {
            for (AcDbObjectId id : space->entityIds()) {
                reindex(id.stub());
            }
        }
        reviewFloor();
        pack();
        return;
    }
    std::unordered_set<AcDbStub*> dirty;
    dirty.swap(m_dirty);
    for (AcDbStub* stub : dirty) {
        reindex(stub);
    }
    reviewFloor();
    // Packing reads every entry: it waits for as many queries as make that worth it.
    constexpr size_t kEntriesPerQuery = 64;
    constexpr size_t kFewQueries = 16;
    if (!m_packedCurrent &&
        ++m_queriesSinceChange >= m_entries.size() / kEntriesPerQuery + kFewQueries) {
        pack();
    }
}

// Appends the entry's primitives as the packed index keeps them; answers how many it kept. A
// plain path that repeats the one before it (an entity drawing a line once for each of its
// looks) adds nothing to what a window crosses, and one that starts where the one before it
// ends continues it.
Adesk::UInt64 appendShapes(const Entry& entry, LargeVector<PackedUnit>& units) {
    Adesk::UInt64 count = 0;
    size_t path = 0; // the head of the last shape while it is a plain path, else none
    bool inPath = false;
    for (const GiPrimitive& p : entry.primitives) {
        PackedUnit unit;
        if (!isPlainPath(p)) {
            unit.shape = {0, &p};
            units.push_back(unit);
            ++count;
            inPath = false;
            continue;
        }
        if (inPath) {
            size_t length = units[path].shape.count;
            const PlanPoint& end = units[path + length].point;
            bool repeats = length == p.points.size();
            for (size_t i = 0; repeats && i < length; ++i) {
                repeats = units[path + 1 + i].point.x == p.points[i].x &&
                          units[path + 1 + i].point.y == p.points[i].y;
            }
            if (repeats) {
                continue;
            }
            if (end.x == p.points[0].x && end.y == p.points[0].y) {
                for (size_t i = 1; i < p.points.size(); ++i) {
                    unit.point = {p.points[i].x, p.points[i].y};
                    units.push_back(unit);
                }
                units[path].shape.count += p.points.size() - 1;
                continue;
            }
        }
        path = units.size();
        inPath = true;
        unit.shape = {p.points.size(), nullptr};
        units.push_back(unit);
        for (const AcGePoint3d& point : p.points) {
            unit.point = {point.x, point.y};
            units.push_back(unit);
        }
        ++count;
    }
    return count;
}

void SpatialIndex::pack() {
    m_packedCurrent = false;
    m_packed.clear();
    m_packed.reserve(m_levels.size());
    std::vector<std::pair<Adesk::UInt64, const std::vector<Slot>*>> cells;
    for (const auto& [level, byKey] : m_levels) {
        PackedLevel& packed = m_packed.emplace_back();
        packed.level = level;
        cells.clear();
        size_t count = 0;
        size_t unitCount = 0;
        for (const auto& [key, slots] : byKey) {
            auto ix = static_cast<Adesk::Int32>(key >> 32);
            auto iy = static_cast<Adesk::Int32>(key & 0xffffffffu);
            cells.emplace_back(rowKey(ix, iy), &slots);
            count += slots.size();
            for (const Slot& slot : slots) {
                unitCount += kHeadUnits;
                for (const GiPrimitive& p : slot.entry->primitives) {
                    unitCount += 1 + (isPlainPath(p) ? p.points.size() : 0);
                }
            }
            if (cells.size() == 1) {
                packed.minX = packed.maxX = ix;
                packed.minY = packed.maxY = iy;
            }
            packed.minX = std::min<Adesk::Int64>(packed.minX, ix);
            packed.maxX = std::max<Adesk::Int64>(packed.maxX, ix);
            packed.minY = std::min<Adesk::Int64>(packed.minY, iy);
            packed.maxY = std::max<Adesk::Int64>(packed.maxY, iy);
        }
        std::sort(cells.begin(), cells.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        constexpr size_t kMostPlaces = 0xffffffffu; // places in boxes and units have 32 bits
        if (count + 1 >= kMostPlaces || unitCount >= kMostPlaces) {
            m_packed.clear(); // queries keep to the cells
            m_queriesSinceChange = 0;
            return;
        }
        packed.boxes.reserve(count + 1);
        packed.units.reserve(unitCount);
        // A table over the rectangle of cells while it is not much larger than the entries.
        constexpr double kCellsPerEntry = 4.0;
        constexpr double kFewCells = 4096.0;
        double width = static_cast<double>(packed.maxX - packed.minX + 1);
        double height = static_cast<double>(packed.maxY - packed.minY + 1);
        packed.dense = !cells.empty() &&
                       width * height <= kCellsPerEntry * static_cast<double>(count) + kFewCells;
        if (packed.dense) {
            packed.first.assign(static_cast<size_t>(width * height) + 1, 0);
        }
        size_t next = 0; // the next table place whose first box is not set yet
        for (const auto& [key, slots] : cells) {
            auto at = static_cast<Adesk::UInt32>(packed.boxes.size());
            if (packed.dense) {
                auto ix = static_cast<Adesk::Int64>(static_cast<Adesk::Int32>(
                    static_cast<Adesk::UInt32>(key & 0xffffffffu) ^ 0x80000000u));
                auto iy = static_cast<Adesk::Int64>(
                    static_cast<Adesk::Int32>(static_cast<Adesk::UInt32>(key >> 32) ^ 0x80000000u));
                auto place = static_cast<size_t>(
                    (iy - packed.minY) * (packed.maxX - packed.minX + 1) + (ix - packed.minX));
                for (; next <= place; ++next) {
                    packed.first[next] = at;
                }
            } else {
                packed.keys.push_back(key);
                packed.first.push_back(at);
            }
            for (const Slot& slot : *slots) {
                const Entry& entry = *slot.entry;
                packed.boxes.push_back(PackedLevel::boxOf(slot.box, packed.units.size()));
                PackedUnit unit;
                unit.point = {slot.box.x0, slot.box.y0};
                packed.units.push_back(unit);
                unit.point = {slot.box.x1, slot.box.y1};
                packed.units.push_back(unit);
                unit.who = {&entry, entry.id};
                packed.units.push_back(unit);
                unit.what = {entry.layerId, entry.order};
                packed.units.push_back(unit);
                size_t how = packed.units.size();
                packed.units.push_back(unit);
                Adesk::UInt64 shapeCount = appendShapes(entry, packed.units);
                packed.units[how].how = {shapeCount, entry.visible ? 1u : 0u};
            }
        }
        auto end = static_cast<Adesk::UInt32>(packed.boxes.size());
        if (packed.dense) {
            for (; next < packed.first.size(); ++next) {
                packed.first[next] = end;
            }
        } else {
            packed.first.push_back(end);
        }
        packed.boxes.push_back(PackedLevel::boxOf({1.0, 1.0, -1.0, -1.0}, packed.units.size()));
    }
    m_packedCurrent = true;
    m_queriesSinceChange = 0;
}

template <class Visit>
void visitOverlapping(const std::vector<Slot>& slots, const Rect& r, Visit& visit) {
    for (const Slot& slot : slots) {
        if (slot.box.overlaps(r)) {
            visit(slot.box, Ref::of(*slot.entry));
        }
    }
}

// Reads a word of each line of memory of a run (of its first few lines), and answers their
// sum so that the reads are made. Reads that do not wait on each other are served together:
// a query reads what it will need this way, all of it at once, rather than as it goes (or by
// asking for it ahead, which the reads that follow overtake), so that in a large drawing it
// waits for memory a few times rather than once for each row and each entity.
template <class T> Adesk::UInt64 readLines(const T* first, const T* last) {
    constexpr std::uintptr_t kLine = 64;
    constexpr std::uintptr_t kMostLines = 8;
    static_assert(sizeof(T) >= sizeof(Adesk::UInt64));
    auto begin = reinterpret_cast<std::uintptr_t>(first);
    auto end = std::min(reinterpret_cast<std::uintptr_t>(last),
                        (begin & ~(kLine - 1)) + kLine * kMostLines);
    Adesk::UInt64 sum = 0;
    for (std::uintptr_t line = begin & ~(kLine - 1); line < end; line += kLine) {
        Adesk::UInt64 word;
        std::memcpy(&word, first + (std::max(line, begin) - begin) / sizeof(T), sizeof word);
        sum += word;
    }
    return sum;
}

// A query of the packed index in passes, so that in a large drawing its reads from memory
// overlap rather than follow one another: the runs of boxes of every row of cells it looks at
// are gathered and read, then their boxes tested, then the units of those it found read,
// then those visited.
class PackedQuery {
public:
    explicit PackedQuery(const Rect& r) : m_rect(r) {}

    template <class Visit>
    void addRun(const PackedLevel& packed, size_t begin, size_t end, Visit& visit) {
        if (begin >= end) {
            return;
        }
        if (m_runCount == kRuns) {
            scan(visit);
        }
        m_runs[m_runCount++] = {&packed, begin, end};
    }

    template <class Visit> void scan(Visit& visit) {
        Adesk::UInt64 sum = 0;
        for (size_t k = 0; k < m_runCount; ++k) {
            const PackedLevel::PackedBox* boxes = m_runs[k].level->boxes.data();
            sum += readLines(boxes + m_runs[k].begin, boxes + m_runs[k].end);
        }
        asm volatile("" : : "r"(sum));
        for (size_t k = 0; k < m_runCount; ++k) {
            const Run& run = m_runs[k];
            const PackedLevel::PackedBox* boxes = run.level->boxes.data();
            for (size_t i = run.begin; i < run.end; ++i) {
                if (boxes[i].overlaps(m_rect)) {
                    if (m_foundCount == kFound) {
                        visitFound(visit);
                    }
                    // An entity the box shows inside the window is taken on its head.
                    const PackedUnit* units = run.level->units.data();
                    m_found[m_foundCount++] = {units + boxes[i].unit,
                                               boxes[i].inside(m_rect)
                                                   ? units + boxes[i].unit + kHeadUnits
                                                   : units + boxes[i + 1].unit};
                }
            }
        }
        m_runCount = 0;
        visitFound(visit);
    }

private:
    template <class Visit> void visitFound(Visit& visit) {
        Adesk::UInt64 sum = 0;
        for (size_t k = 0; k < m_foundCount; ++k) {
            sum += readLines(m_found[k].head, m_found[k].end);
        }
        asm volatile("" : : "r"(sum));
        for (size_t k = 0; k < m_foundCount; ++k) {
            const PackedUnit* head = m_found[k].head;
            Box box{head[0].point.x, head[0].point.y, head[1].point.x, head[1].point.y};
            if (box.overlaps(m_rect)) {
                visit(box, Ref::of(head));
            }
        }
        m_foundCount = 0;
    }

    struct Run {
        const PackedLevel* level;
        size_t begin, end;
    };
    static constexpr size_t kRuns = 32;
    static constexpr size_t kFound = 64;
    Rect m_rect;
    Run m_runs[kRuns];
    size_t m_runCount = 0;
    struct Found {
        const PackedUnit* head;
        const PackedUnit* end; // of what the visit may read
    };
    Found m_found[kFound];
    size_t m_foundCount = 0;
};

// The cells of a level a query looks at: those its rectangle touches, widened by one cell
// below and to the left, as entities sit in the cell of their lower corner.
struct CellRange {
    double fx0, fy0, fx1, fy1;
    CellRange(const Rect& r, int level) {
        double cell = std::ldexp(1.0, level);
        fx0 = std::floor(r.x0 / cell) - 1;
        fx1 = std::floor(r.x1 / cell);
        fy0 = std::floor(r.y0 / cell) - 1;
        fy1 = std::floor(r.y1 / cell);
    }
    double span() const { return (fx1 - fx0 + 1) * (fy1 - fy0 + 1); }
    bool beyondCellNumbers() const {
        double limit = std::ldexp(1.0, kCellRangeBits + 1);
        return std::fabs(fx0) > limit || std::fabs(fx1) > limit || std::fabs(fy0) > limit ||
               std::fabs(fy1) > limit;
    }
};

template <class Visit> void SpatialIndex::query(const Rect& r, Visit visit) {
    if (m_packedCurrent) {
        queryPacked(r, visit);
    } else {
        queryCells(r, visit);
    }
}

template <class Visit> void SpatialIndex::queryCells(const Rect& r, Visit& visit) const {
    for (auto& [level, cells] : m_levels) {
        CellRange range(r, level);
        if (range.span() > static_cast<double>(cells.size()) || range.beyondCellNumbers()) {
            for (auto& [key, list] : cells) {
                visitOverlapping(list, r, visit);
            }
            continue;
        }
        for (auto ix = static_cast<Adesk::Int64>(range.fx0);
             ix <= static_cast<Adesk::Int64>(range.fx1); ++ix) {
            for (auto iy = static_cast<Adesk::Int64>(range.fy0);
                 iy <= static_cast<Adesk::Int64>(range.fy1); ++iy) {
                auto found = cells.find(cellKey(ix, iy));
                if (found == cells.end()) {
                    continue;
                }
                visitOverlapping(found->second, r, visit);
            }
        }
    }
}

template <class Visit> void SpatialIndex::queryPacked(const Rect& r, Visit& visit) const {
    PackedQuery query(r);
    for (const PackedLevel& packed : m_packed) {
        CellRange range(r, packed.level);
        if (packed.dense) {
            // Only the part of the rectangle of cells that the level has (not-a-number
            // corners find nothing).
            double x0 = std::max(range.fx0, static_cast<double>(packed.minX));
            double x1 = std::min(range.fx1, static_cast<double>(packed.maxX));
            double y0 = std::max(range.fy0, static_cast<double>(packed.minY));
            double y1 = std::min(range.fy1, static_cast<double>(packed.maxY));
            if (!(x0 <= x1 && y0 <= y1)) {
                continue;
            }
            Adesk::Int64 width = packed.maxX - packed.minX + 1;
            auto from = static_cast<Adesk::Int64>(x0) - packed.minX;
            auto to = static_cast<Adesk::Int64>(x1) - packed.minX + 1;
            for (auto iy = static_cast<Adesk::Int64>(y0); iy <= static_cast<Adesk::Int64>(y1);
                 ++iy) {
                Adesk::Int64 row = (iy - packed.minY) * width;
                query.addRun(packed, packed.first[static_cast<size_t>(row + from)],
                             packed.first[static_cast<size_t>(row + to)], visit);
            }
            continue;
        }
        if (range.span() > static_cast<double>(packed.keys.size()) || range.beyondCellNumbers()) {
            query.addRun(packed, 0, packed.size(), visit);
            continue;
        }
        auto ix0 = static_cast<Adesk::Int64>(std::max(range.fx0, static_cast<double>(packed.minX)));
        auto ix1 = static_cast<Adesk::Int64>(std::min(range.fx1, static_cast<double>(packed.maxX)));
        auto iy0 = static_cast<Adesk::Int64>(std::max(range.fy0, static_cast<double>(packed.minY)));
        auto iy1 = static_cast<Adesk::Int64>(std::min(range.fy1, static_cast<double>(packed.maxY)));
        for (Adesk::Int64 iy = iy0; ix0 <= ix1 && iy <= iy1; ++iy) {
            auto begin = std::lower_bound(packed.keys.begin(), packed.keys.end(), rowKey(ix0, iy));
            auto end = std::upper_bound(begin, packed.keys.end(), rowKey(ix1, iy));
            query.addRun(packed, packed.first[static_cast<size_t>(begin - packed.keys.begin())],
                         packed.first[static_cast<size_t>(end - packed.keys.begin())], visit);
        }
    }
    query.scan(visit);
}

// Invisible entities and those on layers off or frozen are not there for the eye or a pick.
// Layers can change without their entities, so their state is read at each query.
bool isShown(bool visible, AcDbObjectId layerId) {
    if (!visible) {
        return false;
    }
    auto* layer = AcDbLayerTableRecord::cast(DbInternals::peek(layerId));
    return layer == nullptr || (!layer->isOff() && !layer->isFrozen());
}

bool isShown(const Ref& ref) {
    return isShown(ref.visible, ref.layerId);
}

// Found entities by their order, then their ids.
std::vector<AcDbObjectId> inOrder(std::vector<std::pair<Adesk::UInt64, AcDbObjectId>>& found) {
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<AcDbObjectId> ids;
    ids.reserve(found.size());
    for (const auto& [order, id] : found) {
        ids.push_back(id);
    }
    return ids;
}

// --- filters --------------------------------------------------------------------------------

struct FilterNode {
    enum Kind { kTest, kAnd, kOr, kNot, kXor, kApps } kind = kAnd;
    std::wstring op = L"=";
    const resbuf* item = nullptr;
    std::vector<std::wstring> apps;
    std::vector<FilterNode> children;
};

std::wstring upper(std::wstring text) {
    for (auto& c : text) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    return text;
}

bool isOperatorItem(const resbuf* rb) {
    return rb->restype == -4 && rb->resval.rstring != nullptr;
}

// Reads items up to the closing marker (or the end for the top level).
bool parseFilter(const resbuf*& rb, FilterNode& into, const std::wstring& closing) {
    while (rb != nullptr) {
        if (isOperatorItem(rb)) {
            std::wstring op = upper(rb->resval.rstring);
            if (op == closing) {
                rb = rb->rbnext;
                return true;
            }
            if (op == L"<AND" || op == L"<OR" || op == L"<NOT" || op == L"<XOR") {
                FilterNode group;
                group.kind = op == L"<AND"   ? FilterNode::kAnd
                             : op == L"<OR"  ? FilterNode::kOr
                             : op == L"<NOT" ? FilterNode::kNot
                                             : FilterNode::kXor;
                rb = rb->rbnext;
                if (!parseFilter(rb, group, op.substr(1) + L">")) {
                    return false;
                }
                size_t n = group.children.size();
                if ((group.kind == FilterNode::kNot && n != 1) ||
                    (group.kind == FilterNode::kXor && n != 2) || n == 0) {
                    return false;
                }
                into.children.push_back(std::move(group));
                continue;
            }
            // Anything else that looks like a grouping marker is one that is not known.
            bool looksLikeGroup =
                op.size() > 2 && (op[0] == L'<' || op.back() == L'>') && op.find(L',') == op.npos;
            if (op.empty() || looksLikeGroup) {
                return false;
            }
            rb = rb->rbnext;
            if (rb == nullptr || rb->restype == -4) {
                return false;
            }
            FilterNode test;
            test.kind = FilterNode::kTest;
            test.op = op;
            test.item = rb;
            into.children.push_back(test);
            rb = rb->rbnext;
            continue;
        }
        if (rb->restype == -3) {
            FilterNode apps;
            apps.kind = FilterNode::kApps;
            for (rb = rb->rbnext; rb != nullptr && rb->restype == AcDb::kDxfRegAppName;
                 rb = rb->rbnext) {
                apps.apps.push_back(rb->resval.rstring ? rb->resval.rstring : L"");
            }
            into.children.push_back(apps);
            continue;
        }
        FilterNode test;
        test.kind = FilterNode::kTest;
        test.item = rb;
        into.children.push_back(test);
        rb = rb->rbnext;
    }
    return closing.empty();
}

bool compareNumbers(const std::wstring& op, double a, double b) {
    if (op == L"=" || op.empty()) {
        return a == b;
    }
    if (op == L"!=" || op == L"/=" || op == L"<>") {
        return a != b;
    }
    if (op == L"<") {
        return a < b;
    }
    if (op == L"<=") {
        return a <= b;
    }
    if (op == L">") {
        return a > b;
    }
    if (op == L">=") {
        return a >= b;
    }
    if (op == L"*") {
        return true;
    }
    auto ia = static_cast<long long>(a), ib = static_cast<long long>(b);
    if (op == L"&") {
        return (ia & ib) != 0;
    }
    if (op == L"&=") {
        return (ia & ib) == ib;
    }
    return false;
}

std::vector<std::wstring> splitOperators(const std::wstring& op) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        size_t comma = op.find(L',', start);
        parts.push_back(op.substr(start, comma == std::wstring::npos ? comma : comma - start));
        if (comma == std::wstring::npos) {
            return parts;
        }
        start = comma + 1;
    }
}

bool itemMatches(const FilterNode& test, const resbuf* have) {
    const resbuf* want = test.item;
    switch (dxfValueKind(want->restype)) {
    case DxfValueKind::kText: {
        std::wstring text = have->resval.rstring ? have->resval.rstring : L"";
        std::wstring pattern = want->resval.rstring ? want->resval.rstring : L"";
        bool equal = edselect::wildcardMatch(pattern, text);
        if (test.op == L"*") {
            return true;
        }
        return (test.op == L"!=" || test.op == L"/=" || test.op == L"<>") ? !equal : equal;
    }
    case DxfValueKind::kPoint: {
        std::vector<std::wstring> ops = splitOperators(test.op);
        for (int i = 0; i < 3; ++i) {
            const std::wstring& op = ops.size() == 3 ? ops[i] : ops[0];
            if (ops.size() == 1 && (op == L"=" || op == L"!=" || op == L"/=" || op == L"<>")) {
                bool same = have->resval.rpoint[0] == want->resval.rpoint[0] &&
                            have->resval.rpoint[1] == want->resval.rpoint[1] &&
                            have->resval.rpoint[2] == want->resval.rpoint[2];
                return op == L"=" ? same : !same;
            }
            if (!compareNumbers(op, have->resval.rpoint[i], want->resval.rpoint[i])) {
                return false;
            }
        }
        return true;
    }
    case DxfValueKind::kReal:
        return compareNumbers(test.op, have->resval.rreal, want->resval.rreal);
    case DxfValueKind::kInt16:
    case DxfValueKind::kBool:
        return compareNumbers(test.op, have->resval.rint, want->resval.rint);
    case DxfValueKind::kInt32:
        return compareNumbers(test.op, have->resval.rlong, want->resval.rlong);
    case DxfValueKind::kHandle:
        return (have->resval.rlname[0] == want->resval.rlname[0]) ==
               (test.op == L"=" || test.op.empty());
    default:
        return false;
    }
}

// The entity's list with the values the list leaves out by default.
struct EntityView {
    resbuf* list = nullptr;
    resbuf defaults[2];
    const AcDbObject* object = nullptr;
    ~EntityView() { dbReleaseResbufs(list); }
};

bool evaluate(const FilterNode& node, EntityView& view) {
    switch (node.kind) {
    case FilterNode::kAnd:
        for (const auto& child : node.children) {
            if (!evaluate(child, view)) {
                return false;
            }
        }
        return true;
    case FilterNode::kOr:
        for (const auto& child : node.children) {
            if (evaluate(child, view)) {
                return true;
            }
        }
        return false;
    case FilterNode::kNot:
        return !evaluate(node.children[0], view);
    case FilterNode::kXor:
        return evaluate(node.children[0], view) != evaluate(node.children[1], view);
    case FilterNode::kApps: {
        resbuf* data = view.object->xData();
        bool all = true;
        for (const auto& app : node.apps) {
            bool found = false;
            for (const resbuf* rb = data; rb != nullptr && !found; rb = rb->rbnext) {
                found = rb->restype == AcDb::kDxfRegAppName && rb->resval.rstring &&
                        edselect::wildcardMatch(app, rb->resval.rstring);
            }
            all = all && found;
        }
        dbReleaseResbufs(data);
        return all && !node.apps.empty();
    }
    case FilterNode::kTest: {
        int code = node.item->restype;
        if (node.op == L"*") {
            return true;
        }
        bool seen = false;
        for (const resbuf* rb = view.list; rb != nullptr && rb->restype != -3; rb = rb->rbnext) {
            if (rb->restype == code) {
                seen = true;
                if (itemMatches(node, rb)) {
                    return true;
                }
            }
        }
        if (!seen) {
            for (const resbuf& fallback : view.defaults) {
                if (fallback.restype == code) {
                    return itemMatches(node, &fallback);
                }
            }
        }
        return false;
    }
    }
    return false;
}

bool passes(const FilterNode& root, AcDbObjectId id) {
    ads_name name;
    if (acdbGetAdsName(name, id) != Acad::eOk) {
        return false;
    }
    EntityView view;
    view.list = acdbEntGet(name);
    view.object = DbInternals::peek(id);
    if (view.list == nullptr || view.object == nullptr) {
        return false;
    }
    // An entity without its own colour or linetype is BYLAYER.
    static wchar_t byLayer[] = L"BYLAYER";
    view.defaults[0].restype = 62;
    view.defaults[0].resval.rint = 256;
    view.defaults[1].restype = 6;
    view.defaults[1].resval.rstring = byLayer;
    return evaluate(root, view);
}

// --- selection sets -------------------------------------------------------------------------

constexpr Adesk::Int64 kSelectionSetMark = 0x51565353;

struct SetStore {
    std::map<Adesk::Int64, std::vector<AcDbObjectId>> sets;
    Adesk::Int64 next = 1;
    std::vector<AcDbObjectId> previous;
};

SetStore& store() {
    static SetStore s;
    return s;
}

std::vector<AcDbObjectId>* setOf(const ads_name name) {
    if (name == nullptr || name[1] != kSelectionSetMark) {
        return nullptr;
    }
    auto found = store().sets.find(name[0]);
    return found == store().sets.end() ? nullptr : &found->second;
}

void newSet(std::vector<AcDbObjectId> ids, ads_name result) {
    Adesk::Int64 serial = store().next++;
    store().sets[serial] = std::move(ids);
    result[0] = serial;
    result[1] = kSelectionSetMark;
}

AcDbDatabase* drawing() {
    return acdbHostApplicationServices()->workingDatabase();
}

std::vector<AcDbObjectId> allEntities(AcDbDatabase* db) {
    std::vector<AcDbObjectId> ids;
    auto* space = AcDbBlockTableRecord::cast(DbInternals::peek(db->modelSpaceId()));
    if (space != nullptr) {
        for (AcDbObjectId id : space->entityIds()) {
            if (DbInternals::peek(id) != nullptr) {
                ids.push_back(id);
            }
        }
    }
    return ids;
}

AcGePoint3d pointOf(const void* p) {
    const auto* coordinates = static_cast<const ads_real*>(p);
    return {coordinates[0], coordinates[1], coordinates[2]};
}

void addOnce(std::vector<AcDbObjectId>& ids, AcDbObjectId id) {
    if (!id.isNull() && std::find(ids.begin(), ids.end(), id) == ids.end()) {
        ids.push_back(id);
    }
}

// "Select objects:" from the input queue: picks, W or C and two corners, a window by two
// points when a pick finds nothing (left to right a window, right to left crossing), L, ALL;
// Enter ends.
int selectInteractively(AcDbDatabase* db, std::vector<AcDbObjectId>& ids) {
    for (;;) {
        EdInputEvent event;
        if (!edReadInput(L"\nSelect objects: ", event)) {
            return RTCAN;
        }
        if (event.kind == EdInputEvent::kEnter) {
            return RTNORM;
        }
        AcGePoint3d first;
        edselect::Mode mode = edselect::Mode::kWindow;
        bool corners = false;
        if (event.kind == EdInputEvent::kPoint) {
            AcDbObjectId hit = edselect::pick(db, event.point, edselect::pickAperture(db));
            if (!hit.isNull()) {
                addOnce(ids, hit);
                continue;
            }
            first = event.point;
            corners = true;
        } else {
            std::wstring option = upper(event.text);
            if (option == L"L") {
                ads_name last;
                AcDbObjectId id;
                if (acdbEntLast(last) == RTNORM && acdbGetObjectId(id, last) == Acad::eOk) {
                    addOnce(ids, id);
                }
                continue;
            }
            if (option == L"ALL") {
                for (AcDbObjectId id : allEntities(db)) {
                    addOnce(ids, id);
                }
                continue;
            }
            if (option != L"W" && option != L"C") {
                acutPrintf(L"\n*Invalid selection*");
                continue;
            }
            mode = option == L"W" ? edselect::Mode::kWindow : edselect::Mode::kCrossing;
            int status = edGetPoint(nullptr, L"\nFirst corner: ", first);
            if (status != RTNORM) {
                return status == RTCAN ? RTCAN : RTNORM;
            }
        }
        AcGePoint3d second;
        int status = edGetPoint(&first, L"\nOther corner: ", second);
        if (status != RTNORM) {
            return status == RTCAN ? RTCAN : RTNORM;
        }
        if (corners) {
            mode = second.x >= first.x ? edselect::Mode::kWindow : edselect::Mode::kCrossing;
        }
        for (AcDbObjectId id : edselect::select(db, mode, first, second)) {
            addOnce(ids, id);
        }
    }
}

} // namespace

namespace edselect {

std::vector<AcDbObjectId> select(AcDbDatabase* db, Mode mode, const AcGePoint3d& corner1,
                                 const AcGePoint3d& corner2) {
    if (db == nullptr) {
        return {};
    }
    Rect r = Rect::of(corner1, corner2);
    constexpr size_t kFewFound = 32;
    std::vector<std::pair<Adesk::UInt64, AcDbObjectId>> found;
    found.reserve(kFewFound);
    // Entities found together are mostly on the same layer: its state is read once for them.
    AcDbObjectId lastLayer;
    bool lastLayerShown = false;
    indexOf(db).query(r, [&](const Box& box, const Ref& ref) {
        bool hit = box.within(r);
        if (!hit && mode == Mode::kCrossing) {
            hit = crosses(ref, r);
        }
        if (!hit || !ref.visible) {
            return;
        }
        if (lastLayer.isNull() || ref.layerId != lastLayer) {
            lastLayer = ref.layerId;
            lastLayerShown = isShown(true, ref.layerId);
        }
        if (lastLayerShown) {
            found.emplace_back(ref.order, ref.id);
        }
    });
    return inOrder(found);
}

AcDbObjectId pick(AcDbDatabase* db, const AcGePoint3d& point, double aperture) {
    if (db == nullptr) {
        return AcDbObjectId();
    }
    Rect r{point.x - aperture, point.y - aperture, point.x + aperture, point.y + aperture};
    const Entry* best = nullptr;
    double bestDistance = 0.0;
    indexOf(db).query(r, [&](const Box&, const Ref& ref) {
        if (!isShown(ref)) {
            return;
        }
        const Entry& entry = *ref.entry;
        double nearest = -1.0;
        for (const GiPrimitive& p : entry.primitives) {
            if (!primitiveCrosses(p, r)) {
                continue;
            }
            std::vector<AcGePoint3d> outline = giOutline(p, std::fabs(p.radius) * 1e-4);
            for (size_t i = 0; i < outline.size(); ++i) {
                AcGePoint3d a = outline[i];
                AcGePoint3d b = i + 1 < outline.size() ? outline[i + 1] : a;
                AcGeVector3d ab(b.x - a.x, b.y - a.y, 0);
                AcGeVector3d ap(point.x - a.x, point.y - a.y, 0);
                double len = ab.dotProduct(ab);
                double t = len > 0 ? std::clamp(ap.dotProduct(ab) / len, 0.0, 1.0) : 0.0;
                double dx = a.x + ab.x * t - point.x, dy = a.y + ab.y * t - point.y;
                double d = std::hypot(dx, dy);
                nearest = nearest < 0 ? d : std::min(nearest, d);
            }
            if (p.kind == GiPrimitive::Kind::kText) {
                nearest = 0.0;
            }
        }
        if (nearest >= 0 && (best == nullptr || nearest < bestDistance ||
                             (nearest == bestDistance && entry.order > best->order))) {
            best = &entry;
            bestDistance = nearest;
        }
    });
    return best ? best->id : AcDbObjectId();
}

AcDbExtents modelSpaceExtents(AcDbDatabase* db) {
    AcDbExtents box;
    if (db == nullptr) {
        return box;
    }
    for (const auto& [stub, entry] : indexOf(db).entries()) {
        if (isShown(entry.visible, entry.layerId)) {
            box.addExt(entry.box);
        }
    }
    return box;
}

void regenerate(AcDbDatabase* db) {
    if (db != nullptr) {
        auto& slot = indexes()[db];
        if (!slot) {
            slot = std::make_unique<SpatialIndex>(db);
        }
        slot->invalidate();
    }
}

bool matchesFilter(AcDbObjectId entity, const resbuf* filter) {
    FilterNode root;
    const resbuf* at = filter;
    if (!parseFilter(at, root, L"")) {
        return false;
    }
    return passes(root, entity);
}

double pickAperture(AcDbDatabase* db) {
    constexpr double kPickBoxPixels = 3.0;
    double height = HostSessionVariables::instance().screenHeight;
    double viewSize = db ? db->viewSize() : 10.0;
    return kPickBoxPixels * viewSize / (height > 0 ? height : 768.0);
}

namespace {

bool matchOne(const wchar_t* p, const wchar_t* pEnd, const wchar_t* t, const wchar_t* tEnd) {
    while (p < pEnd) {
        wchar_t c = *p;
        if (c == L'*') {
            for (const wchar_t* rest = t;; ++rest) {
                if (matchOne(p + 1, pEnd, rest, tEnd)) {
                    return true;
                }
                if (rest == tEnd) {
                    return false;
                }
            }
        }
        if (t == tEnd) {
            return false;
        }
        wchar_t ch = static_cast<wchar_t>(std::towupper(*t));
        if (c == L'?') {
        } else if (c == L'#') {
            if (!std::iswdigit(ch)) {
                return false;
            }
        } else if (c == L'@') {
            if (!std::iswalpha(ch)) {
                return false;
            }
        } else if (c == L'.') {
            if (std::iswalnum(ch)) {
                return false;
            }
        } else if (c == L'[') {
            const wchar_t* q = p + 1;
            bool negate = q < pEnd && *q == L'~';
            if (negate) {
                ++q;
            }
            bool hit = false;
            const wchar_t* first = q;
            while (q < pEnd && (*q != L']' || q == first)) {
                wchar_t lo = static_cast<wchar_t>(std::towupper(*q));
                wchar_t hi = lo;
                if (q + 2 < pEnd && q[1] == L'-' && q[2] != L']') {
                    hi = static_cast<wchar_t>(std::towupper(q[2]));
                    q += 2;
                }
                hit = hit || (ch >= lo && ch <= hi);
                ++q;
            }
            if (hit == negate) {
                return false;
            }
            p = q; // at ']'
        } else {
            if (c == L'`' && p + 1 < pEnd) {
                c = *++p;
            }
            if (static_cast<wchar_t>(std::towupper(c)) != ch) {
                return false;
            }
        }
        ++p;
        ++t;
    }
    return t == tEnd;
}

} // namespace

bool wildcardMatch(const std::wstring& pattern, const std::wstring& text) {
    size_t start = 0;
    const wchar_t* t = text.c_str();
    const wchar_t* tEnd = t + text.size();
    for (;;) {
        size_t end = start;
        while (end < pattern.size() && pattern[end] != L',') {
            end += (pattern[end] == L'`' && end + 1 < pattern.size()) ? 2 : 1;
        }
        const wchar_t* p = pattern.c_str() + start;
        const wchar_t* pEnd = pattern.c_str() + std::min(end, pattern.size());
        bool negate = p < pEnd && *p == L'~';
        if (negate) {
            ++p;
        }
        if (matchOne(p, pEnd, t, tEnd) != negate) {
            return true;
        }
        if (end >= pattern.size()) {
            return false;
        }
        start = end + 1;
    }
}

} // namespace edselect

int acedSSGet(const ACHAR* mode, const void* pt1, const void* pt2, const resbuf* filter,
              ads_name selection) {
    AcDbDatabase* db = drawing();
    if (db == nullptr || selection == nullptr) {
        return RTERROR;
    }
    FilterNode root;
    const resbuf* at = filter;
    if (!parseFilter(at, root, L"")) {
        return RTERROR;
    }
    std::wstring m = mode ? upper(mode) : L"";
    if (!m.empty() && m[0] == L'_') {
        m.erase(0, 1);
    }
    std::vector<AcDbObjectId> ids;
    if (m == L"C" || m == L"W") {
        if (pt1 == nullptr || pt2 == nullptr) {
            return RTERROR;
        }
        ids = edselect::select(db, m == L"C" ? edselect::Mode::kCrossing : edselect::Mode::kWindow,
                               pointOf(pt1), pointOf(pt2));
    } else if (m == L"X") {
        ids = allEntities(db);
    } else if (m == L"L") {
        ads_name last;
        AcDbObjectId id;
        if (acdbEntLast(last) == RTNORM && acdbGetObjectId(id, last) == Acad::eOk) {
            ids.push_back(id);
        }
    } else if (m == L"P") {
        for (AcDbObjectId id : store().previous) {
            if (DbInternals::peek(id) != nullptr) {
                ids.push_back(id);
            }
        }
    } else if (m.empty() && pt1 != nullptr) {
        AcDbObjectId id = edselect::pick(db, pointOf(pt1), edselect::pickAperture(db));
        if (!id.isNull()) {
            ids.push_back(id);
        }
    } else if (m.empty()) {
        int status = selectInteractively(db, ids);
        if (status != RTNORM) {
            return status;
        }
    } else {
        return RTERROR;
    }
    if (filter != nullptr) {
        ids.erase(std::remove_if(ids.begin(), ids.end(),
                                 [&](AcDbObjectId id) { return !passes(root, id); }),
                  ids.end());
    }
    if (ids.empty()) {
        return RTERROR;
    }
    store().previous = ids;
    newSet(std::move(ids), selection);
    return RTNORM;
}

int acedSSFree(const ads_name selection) {
    if (setOf(selection) == nullptr) {
        return RTERROR;
    }
    store().sets.erase(selection[0]);
    return RTNORM;
}

int acedSSLength(const ads_name selection, Adesk::Int32* length) {
    auto* ids = setOf(selection);
    if (ids == nullptr || length == nullptr) {
        return RTERROR;
    }
    *length = static_cast<Adesk::Int32>(ids->size());
    return RTNORM;
}

int acedSSName(const ads_name selection, Adesk::Int32 index, ads_name entity) {
    auto* ids = setOf(selection);
    if (ids == nullptr || entity == nullptr || index < 0 ||
        static_cast<size_t>(index) >= ids->size()) {
        return RTERROR;
    }
    return acdbGetAdsName(entity, (*ids)[index]) == Acad::eOk ? RTNORM : RTERROR;
}

int acedSSAdd(const ads_name entity, const ads_name selection, ads_name result) {
    if (result == nullptr) {
        return RTERROR;
    }
    AcDbObjectId id;
    if (entity != nullptr && acdbGetObjectId(id, entity) != Acad::eOk) {
        return RTERROR;
    }
    if (selection == nullptr) {
        std::vector<AcDbObjectId> ids;
        if (!id.isNull()) {
            ids.push_back(id);
        }
        newSet(std::move(ids), result);
        return RTNORM;
    }
    auto* ids = setOf(selection);
    if (ids == nullptr) {
        return RTERROR;
    }
    addOnce(*ids, id);
    ads_name_set(selection, result);
    return RTNORM;
}

int acedSSDel(const ads_name entity, const ads_name selection) {
    auto* ids = setOf(selection);
    AcDbObjectId id;
    if (ids == nullptr || entity == nullptr || acdbGetObjectId(id, entity) != Acad::eOk) {
        return RTERROR;
    }
    auto at = std::find(ids->begin(), ids->end(), id);
    if (at == ids->end()) {
        return RTERROR;
    }
    ids->erase(at);
    return RTNORM;
}

int acedSSMemb(const ads_name entity, const ads_name selection) {
    auto* ids = setOf(selection);
    AcDbObjectId id;
    if (ids == nullptr || entity == nullptr || acdbGetObjectId(id, entity) != Acad::eOk) {
        return RTERROR;
    }
    return std::find(ids->begin(), ids->end(), id) != ids->end() ? RTNORM : RTERROR;
}
