/*
 * Inserts, breaks, copies and fillets ducts for LISP calls, keeping a duct table row and a QvDuct
 * entity paired by the row's key. A new duct normally passes through a fixed order: addDuctRow
 * yields the key, saveDuctDbInfo fills the row, placeDuct gives the entity its key, ends and
 * label, and NewDuct appends it. insertConnectedDuct first gathers the data from the neighbours at
 * both points and falls back on the current settings. The LISP functions check their arguments,
 * call these steps and return a key, a list or nothing.
 */
#include "ducts/ductCommands.h"

#include "apps/acdocman.h"
#include "database/tblDuct.h"
#include "db/dbline.h"
#include "ducts/ductNetwork.h"
#include "ducts/qvDuct.h"
#include "ed/aced.h"
#include "ed/edselect.h"
#include "lisp/adslib.h"
#include "shell/drawingUtils.h"
#include "shell/ductSettings.h"
#include "shell/geometry.h"
#include "shell/hvacApp.h"
#include "shell/lispArgs.h"
#include "shell/lispTable.h"
#include "shell/paths.h"
#include "shell/productLisp.h"

#include <cmath>
#include <memory>
#include <optional>

namespace {

constexpr const wchar_t* kStartTitle = L"Select Starting Elevation (ft-in)";
constexpr const wchar_t* kEndTitle = L"Select Ending Elevation (ft-in)";
constexpr const wchar_t* kDrawingToDrawing = L"DWGTODWG";

tblDuct* currentTblDuct() {
    hvacAppData* app = getAppData();
    return app ? app->getTblDuct() : nullptr;
}

// Elevation is ignored, so the two ends of a vertical duct count as the same point, and ducts at
// different heights can still meet.
bool samePlan(const AcGePoint3d& a, const AcGePoint3d& b) {
    return AcGePoint2d(a.x, a.y).isEqualTo(AcGePoint2d(b.x, b.y));
}

AcGePoint3d atZ(AcGePoint3d point, double z) {
    point.z = z;
    return point;
}

// Releases the argument list of a LISP body on every path.
struct Args {
    Args() : head(acedGetArgs()) {}
    ~Args() { acutRelRb(head); }
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
    resbuf* head;
};

bool isPointArgument(const resbuf* item) {
    return item != nullptr && (item->restype == RTPOINT || item->restype == RT3DPOINT);
}

// A 2D point has no third coordinate to read, so its z is taken as 0.
AcGePoint3d pointOfArgument(const resbuf* item) {
    return AcGePoint3d(item->resval.rpoint[0], item->resval.rpoint[1],
                       item->restype == RTPOINT ? 0.0 : item->resval.rpoint[2]);
}

// A key given as a 32-bit or 16-bit integer, or a real truncated toward zero.
bool readKeyArgument(const resbuf* item, long& key) {
    if (item == nullptr) {
        return false;
    }
    switch (item->restype) {
    case RTLONG:
        key = item->resval.rlong;
        return true;
    case RTSHORT:
        key = item->resval.rint;
        return true;
    case RTREAL:
        key = static_cast<long>(std::trunc(item->resval.rreal));
        return true;
    default:
        return false;
    }
}

// A new duct made by a command: it is either handed to the drawing, which then owns it and
// it is closed, or deleted here.
class NewDuct {
public:
    NewDuct() : m_duct(new QvDuct) {}
    // Takes ownership at once: if the command returns before the append, the destructor deletes
    // the duct that was passed in.
    explicit NewDuct(QvDuct* duct) : m_duct(duct) {}
    ~NewDuct() { delete m_duct; }
    NewDuct(const NewDuct&) = delete;
    NewDuct& operator=(const NewDuct&) = delete;
    QvDuct* operator->() const { return m_duct; }
    QvDuct* get() const { return m_duct; }
    // Appends and closes; a failed append has disposed of the duct already.
    bool appendAndClose(ads_name name = nullptr) {
        QvDuct* duct = m_duct;
        // Cleared before the append, so the destructor cannot delete a duct that the drawing owns
        // or that a failed append has disposed of. After this call the wrapper is empty and must
        // not be dereferenced.
        m_duct = nullptr;
        if (appendToModelSpace(duct) != Acad::eOk) {
            return false;
        }
        if (name != nullptr) {
            acdbGetAdsName(name, duct->objectId());
        }
        duct->close();
        return true;
    }

private:
    QvDuct* m_duct;
};

// Gives the entity its key, ends, layer and label; the row must already exist. sizeFor is separate
// from data because a caller may want a label other than the record's.
void placeDuct(QvDuct* duct, long ixDuct, const AcGePoint3d& start, const AcGePoint3d& end,
               const QvDuctDbInfo& data, const CString& sizeFor) {
    duct->setDuctId(static_cast<int>(ixDuct));
    duct->setStartPoint(start, true);
    duct->setEndPoint(end, true);
    const CString layer = getCenterlineLayer(data.AIRFLOW, data.ixLayerSystem);
    // An empty name means that no layer was found, and the entity then keeps the one it has.
    if (!layer.IsEmpty()) {
        duct->setLayer(layer.GetString(), true);
    }
    duct->assertWriteEnabled();
    duct->sSizeFor = sizeFor;
}

// Applies to exhaust and return air, and just when the project option is exactly YES.
bool reversesArrows(const CString& airflow) {
    return (airflow == L"ea" || airflow == L"ra") && projectOptionText(L"REVERSEARROWS") == L"YES";
}

// The ducts near the point as object ids; empty when the selection found none.
std::vector<AcDbObjectId> ductsNearPoint(const AcGePoint3d& point) {
    std::vector<AcDbObjectId> ids;
    ads_name selection;
    // The selection set is valid to read and free after RTNORM alone, so other results leave
    // before acedSSFree.
    if (selectDuctsNearPoint(point, selection) != RTNORM) {
        return ids;
    }
    Adesk::Int32 count = 0;
    acedSSLength(selection, &count);
    for (Adesk::Int32 i = 0; i < count; ++i) {
        ads_name entity;
        AcDbObjectId id;
        if (acedSSName(selection, i, entity) == RTNORM &&
            acdbGetObjectId(id, entity) == Acad::eOk) {
            ids.push_back(id);
        }
    }
    acedSSFree(selection);
    return ids;
}

// Which end of the neighbours meets the point.
enum class MeetingEnd { kEnd, kStart };

// The records of the ducts whose given end meets the point in plan, with the elevation there;
// one is chosen (asking for the elevation when they differ). Empty when none meets it.
std::optional<QvDuctDbInfo> chooseMeetingDuct(const std::vector<AcDbObjectId>& ids,
                                              const AcGePoint3d& point, MeetingEnd end,
                                              const wchar_t* title) {
    std::vector<QvDuctDbInfo> records;
    std::vector<double> elevations;
    for (AcDbObjectId id : ids) {
        AcDbObjectPointer<QvDuct> duct(id, AcDb::kForRead);
        if (duct.openStatus() != Acad::eOk) {
            continue;
        }
        AcGePoint3d meeting;
        if (end == MeetingEnd::kEnd) {
            duct->endPoint(meeting);
        } else {
            duct->startPoint(meeting);
        }
        // The search window can also catch ducts that merely pass by; those whose chosen end is
        // not at the point are dropped here.
        if (samePlan(meeting, point)) {
            records.push_back(loadDuctDbInfo(duct->getDuctId()));
            elevations.push_back(end == MeetingEnd::kEnd ? records.back().Z2 : records.back().Z1);
        }
    }
    if (records.empty()) {
        return std::nullopt;
    }
    // The comparison is exact, so elevations that differ by a rounding error still bring up the
    // dialog.
    bool allEqual = true;
    for (double elevation : elevations) {
        allEqual = allEqual && elevation == elevations.front();
    }
    if (allEqual) {
        return records.front();
    }
    const int count = static_cast<int>(records.size());
    const int chosen = chooseElevation(elevations, title, count, -1);
    // A position outside the list (the dialog dismissed) keeps the default record.
    return chosen >= 0 && chosen < count ? records[chosen] : QvDuctDbInfo();
}

// Splits the open neighbour at p1: its upstream part becomes a new duct with a copy of its
// data. record is the neighbour's data; false when nothing could be made.
bool splitNeighbour(QvDuct* neighbour, AcGePoint3d start, AcGePoint3d p1, QvDuctDbInfo& record) {
    NewDuct upstream;
    start.z = record.Z1;
    p1.z = record.Z1;
    neighbour->setStartPoint(p1, true);
    long ixNew = 0;
    if (!addDuctRow(record.ixLayerSystem, ixNew)) {
        return false;
    }
    // The old fitting belongs to the end that the neighbour keeps, so the new part starts with a
    // blank one.
    record.FITTING = L" ";
    saveDuctDbInfo(ixNew, record);
    placeDuct(upstream.get(), ixNew, start, p1, record, record.SIZEFOR);
    if (reversesArrows(record.AIRFLOW)) {
        upstream->setReverseArrows(true);
    }
    upstream.appendAndClose();
    clearDuctDamper(ixNew);
    neighbour->assertWriteEnabled();
    // The size label went to the upstream part. The entity and its row are both marked X, which
    // keeps the two in step.
    neighbour->sSizeFor = L"X";
    setDuctSizeFor(neighbour->getDuctId(), L"X");
    return true;
}

// The upstream end: the data of a duct that ends at p1, or of the duct that p1 splits.
bool takeUpstream(const AcGePoint3d& p1, std::optional<QvDuctDbInfo>& record) {
    const std::vector<AcDbObjectId> ids = ductsNearPoint(p1);
    if (ids.size() == 1) {
        AcDbObjectPointer<QvDuct> neighbour(ids.front(), AcDb::kForWrite);
        if (neighbour.openStatus() != Acad::eOk) {
            // A neighbour that cannot be opened for writing is treated as if none were there.
            return true;
        }
        AcGePoint3d start;
        AcGePoint3d end;
        neighbour->startPoint(start);
        neighbour->endPoint(end);
        record = loadDuctDbInfo(neighbour->getDuctId());
        // The new duct begins level at the height where the neighbour is met. For a neighbour with
        // Z1 = 8 and Z2 = 10, meeting its end gives 10 and 10, and meeting its start gives 8 and
        // 8.
        if (samePlan(p1, end)) {
            record->Z1 = record->Z2;
        } else if (samePlan(p1, start)) {
            record->Z2 = record->Z1;
        } else {
            AcGePoint3d closest;
            // p1 must lie on the neighbour in plan for a split. If it does not, the neighbour
            // stays whole, but its data is still used for the new duct.
            if (neighbour->getClosestPointTo(p1, currentUcsNormal(), closest, false) == Acad::eOk &&
                samePlan(p1, closest) && !splitNeighbour(neighbour.object(), start, p1, *record)) {
                return false;
            }
        }
        record->resetLabelAndDamper();
    } else if (ids.size() > 1) {
        // With several ducts near the point none is split: just those that end at p1 can supply
        // the data.
        record = chooseMeetingDuct(ids, p1, MeetingEnd::kEnd, kStartTitle);
        if (record) {
            record->resetLabelAndDamper();
            record->Z1 = record->Z2;
        }
    }
    return true;
}

// The downstream end: a duct that starts at p2 sets the end elevation, or the whole data when
// nothing came from upstream.
bool takeDownstream(const AcGePoint3d& p2, std::optional<QvDuctDbInfo>& record) {
    const std::vector<AcDbObjectId> ids = ductsNearPoint(p2);
    if (ids.empty()) {
        return true;
    }
    std::optional<QvDuctDbInfo> downstream =
        chooseMeetingDuct(ids, p2, MeetingEnd::kStart, kEndTitle);
    if (!downstream) {
        // Ducts were found but none starts at p2, so the new duct is made level at its start
        // height.
        if (record) {
            record->Z2 = record->Z1;
            return true;
        }
        if (!refreshDuctSettings()) {
            return false;
        }
        record = makeDuctDbInfoFromSettings();
        return true;
    }
    if (record) {
        // The new duct bridges the two heights: with an upstream end at 10 and a downstream start
        // at 12 it rises from 10 to 12.
        record->Z2 = downstream->Z1;
    } else {
        // With nothing upstream the copied duct lends its start height to both ends, which makes
        // the new duct level.
        record = *downstream;
        record->Z2 = record->Z1;
    }
    return true;
}

// The layer of a layer key (made when missing); empty without the project's layer tables.
CString centerlineLayerOfKey(const CString& key, long ixLayerSystem) {
    (void)key;
    (void)ixLayerSystem;
    return CString();
}

AcDbObjectId objectIdOf(const ads_name name) {
    AcDbObjectId id;
    if (acdbGetObjectId(id, name) != Acad::eOk) {
        return AcDbObjectId();
    }
    return id;
}

} // namespace

// Creates the row that a new entity refers to and returns its key through ixDuct, which stays 0 on
// failure. The drawing's file name is stored with the row.
bool addDuctRow(long ixLayerSystem, long& ixDuct) {
    ixDuct = 0;
    hvacAppData* app = getAppData();
    tblDuct* table = currentTblDuct();
    if (app == nullptr || app->getCurrentDocData() == nullptr || table == nullptr) {
        return false;
    }
    // The record keeps the row it held when the add fails; a key of 0 beforehand tells a
    // failed add from a new row, so another duct's key is never handed out.
    table->SetixDuct(0);
    table->BeginAdd();
    table->SetixLayerSystem(ixLayerSystem);
    AcApDocument* document = acDocManager ? acDocManager->curDocument() : nullptr;
    table->SetDRAWING(document ? fileNameOfPath(document->fileName()) : CString());
    table->SetiAlignmentPointNumber1(0);
    table->Update();
    ixDuct = table->GetixDuct();
    return ixDuct != 0;
}

CString getCenterlineLayer(const CString& airflow, long ixLayerSystem) {
    CString key = L"DUCTWORK CENTERLINE: ";
    if (airflow == L"sa") {
        key += L"SUPPLY";
    } else if (airflow == L"ra") {
        key += L"RETURN";
    } else if (airflow == L"ea") {
        key += L"EXHAUST";
    } else if (airflow == L"oa") {
        key += L"OUTSIDE AIR";
    }
    return centerlineLayerOfKey(key, ixLayerSystem);
}

// Returns the position picked in the list, or defaultIndex when the dialog gives no reply or one
// that is not an integer. The position is not checked against the list, so the caller must do
// that.
int chooseElevation(const std::vector<double>& elevations, const CString& title, int count,
                    int defaultIndex) {
    std::vector<double> listed(elevations.begin(),
                               elevations.begin() + std::min<size_t>(count, elevations.size()));
    ProductLispCall call = callDuctElevationListDialog(listed, title, defaultIndex);
    resbuf* reply = call.reply();
    long chosen = defaultIndex;
    if (reply == nullptr || !lispReadInt(reply, chosen)) {
        return defaultIndex;
    }
    return static_cast<int>(chosen);
}

namespace {

// The view's height is known and its width follows from the screen's proportions. With a screen of
// 1600 by 800 and a view height of 100, a point may lie up to 100 from the centre in x and 50 in
// y. Without a database the answer is true, which avoids a needless zoom.
bool isPointInCurrentView(const AcGePoint3d& point) {
    AcDbDatabase* db = currentDatabase();
    if (db == nullptr) {
        return true;
    }
    resbuf screen;
    double aspect = 4.0 / 3.0;
    if (acedGetVar(L"SCREENSIZE", &screen) == RTNORM && screen.resval.rpoint[1] > 0.0) {
        aspect = screen.resval.rpoint[0] / screen.resval.rpoint[1];
    }
    const AcGePoint3d center = db->viewCenter();
    const double halfHeight = db->viewSize() * 0.5;
    return std::fabs(point.x - center.x) <= halfHeight * aspect &&
           std::fabs(point.y - center.y) <= halfHeight;
}

} // namespace

// Selects the ducts that cross a small window around the point. On RTNORM the caller owns the
// selection set and must free it.
int selectDuctsNearPoint(const AcGePoint3d& point, ads_name selection) {
    // The entity-type item (0 . "QVDUCT"): group code 0 carries text.
    resbuf* filter = acutBuildList(RTSTR, L"QVDUCT", 0);
    // The type is set afterwards because acutBuildList takes a 0 in the place of a type code as
    // the end of its arguments.
    filter->restype = 0;
    const double p[3] = {point.x, point.y, point.z};
    double corner1[3];
    double corner2[3];
    pickWindowCorners(p, corner1, corner2);
    // acedSSGet reads its corner points in the current UCS, while the point comes in world
    // coordinates.
    wcsToUcs(corner1);
    wcsToUcs(corner2);
    redrawScreen();
    // A window selection finds just what is displayed, so a point outside the view needs a wider
    // view first. The same flag restores the previous view afterwards; the two zooms must stay
    // paired.
    const bool zoomed = !isPointInCurrentView(point);
    if (zoomed) {
        acedCommand(RTSTR, L"_.ZOOM", RTSTR, L"_V", 0);
    }
    const int status = acedSSGet(L"C", corner1, corner2, filter, selection);
    if (zoomed) {
        acedCommand(RTSTR, L"_.ZOOM", RTSTR, L"_P", 0);
    }
    acutRelRb(filter);
    return status;
}

bool isReverseArrowsDuct(long ixDuct) {
    tblDuct* table = currentTblDuct();
    return table != nullptr && table->Seek(ixDuct) && reversesArrows(table->GetAIRFLOW());
}

// Takes over newDuct whatever the outcome: on a return of 0 before the append it has been deleted,
// so the caller must not use or free it. The returned key is that of the new row.
long insertConnectedDuct(QvDuct* newDuct, const double p1[3], const double p2[3]) {
    NewDuct duct(newDuct);
    if (currentTblDuct() == nullptr) {
        return 0;
    }
    AcGePoint3d start(p1[0], p1[1], p1[2]);
    AcGePoint3d end(p2[0], p2[1], p2[2]);
    std::optional<QvDuctDbInfo> record;
    if (!takeUpstream(start, record)) {
        return 0;
    }
    // A vertical duct has both points at one place in plan, so a second search would find the same
    // neighbours; it is skipped.
    if (!samePlan(start, end) && !takeDownstream(end, record)) {
        return 0;
    }
    // Neither end supplied any data, so the new duct takes the current settings.
    if (!record) {
        if (!refreshDuctSettings()) {
            return 0;
        }
        record = makeDuctDbInfoFromSettings();
    }
    long ixDuct = 0;
    if (!addDuctRow(record->ixLayerSystem, ixDuct)) {
        return 0;
    }
    record->FITTING = L" ";
    // An inherited n would leave the new duct without a body, since buildDuctBodySolid draws
    // nothing for it.
    if (record->DOUBLE_LINE == L"n") {
        record->DOUBLE_LINE.Empty();
    }
    saveDuctDbInfo(ixDuct, *record);
    // Just x and y come from the points passed in; the heights are those settled with the
    // neighbours.
    placeDuct(duct.get(), ixDuct, atZ(start, record->Z1), atZ(end, record->Z2), *record,
              record->SIZEFOR);
    if (reversesArrows(record->AIRFLOW)) {
        duct->setReverseArrows(true);
    }
    if (!duct.appendAndClose()) {
        return 0;
    }
    redrawScreen();
    return ixDuct;
}

int lispQvDuct() {
    Args args;
    if (currentTblDuct() == nullptr) {
        return kLispWrongType;
    }
    const resbuf* first = args.head;
    const resbuf* second = first ? first->rbnext : nullptr;
    // Exactly two points are accepted; a third argument is refused like a wrong type.
    if (!isPointArgument(first) || !isPointArgument(second) || second->rbnext != nullptr) {
        acedRetNil();
        return kLispWrongType;
    }
    const AcGePoint3d a = pointOfArgument(first);
    const AcGePoint3d b = pointOfArgument(second);
    const double p1[3] = {a.x, a.y, a.z};
    const double p2[3] = {b.x, b.y, b.z};
    const long ixDuct = insertConnectedDuct(new QvDuct, p1, p2);
    if (ixDuct != 0) {
        lispReturnInt(ixDuct);
    } else {
        acedRetNil();
    }
    return kLispOk;
}

// Cuts a duct in two and returns the key of the new upstream piece, or 0 when nothing was made.
// The entity passed in keeps its key and becomes the downstream piece.
long breakDuct(const ads_name name, const double point[3]) {
    tblDuct* table = currentTblDuct();
    const AcDbObjectId id = objectIdOf(name);
    if (table == nullptr || id.isNull()) {
        return 0;
    }
    AcDbObjectPointer<QvDuct> duct(id, AcDb::kForWrite);
    if (duct.openStatus() != Acad::eOk) {
        return 0;
    }
    AcGePoint3d start;
    AcGePoint3d end;
    duct->startPoint(start);
    duct->endPoint(end);
    QvDuctDbInfo record = loadDuctDbInfo(duct->getDuctId());
    if (table->GetFITTING() == kDrawingToDrawing) {
        return 0;
    }
    const AcGePoint3d given(point[0], point[1], point[2]);
    AcGePoint3d at;
    if (!samePlan(start, end)) {
        // A point whose foot lies beyond the duct's ends breaks nothing.
        if (duct->getClosestPointTo(given, currentUcsNormal(), at, false) != Acad::eOk) {
            return 0;
        }
    } else {
        // Both ends of a vertical duct share one place in plan, so the height of the given point
        // fixes the cut. A riser from (2, 3, 0) to (2, 3, 10) with a given z of 4 is cut at (2, 3,
        // 4).
        at = atZ(start, given.z);
    }
    NewDuct upstream;
    long ixNew = 0;
    if (!addDuctRow(record.ixLayerSystem, ixNew)) {
        return 0;
    }
    // Kept aside because the record is saved twice: first with X for the downstream piece, then
    // with the old label for the upstream one.
    const CString label = record.SIZEFOR;
    record.SIZEFOR = L"X";
    saveDuctDbInfo(duct->getDuctId(), record);
    duct->setStartPoint(at, true);
    duct->assertWriteEnabled();
    duct->sSizeFor = L"X";
    duct.close();
    record.SIZEFOR = label;
    record.FITTING = L" ";
    // The downstream row was saved with the damper values still in place. Clearing them now keeps
    // the damper from appearing on both pieces.
    record.DAMPERLOCATION = 0.0;
    record.DAMPERTYPE = 0;
    saveDuctDbInfo(ixNew, record);
    placeDuct(upstream.get(), ixNew, start, at, record, label);
    return upstream.appendAndClose() ? ixNew : 0;
}

int lispQvbreak() {
    Args args;
    const resbuf* entity = args.head;
    const resbuf* point = entity ? entity->rbnext : nullptr;
    if (entity == nullptr || entity->restype != RTENAME || !isPointArgument(point) ||
        point->rbnext != nullptr) {
        acedRetNil();
        return kLispWrongType;
    }
    const AcGePoint3d given = pointOfArgument(point);
    const double xyz[3] = {given.x, given.y, given.z};
    // A break that fails returns the integer 0 to LISP, not nil; nil is kept for wrong arguments.
    lispReturnInt(breakDuct(entity->resval.rlname, xyz));
    return kLispOk;
}

// Makes a duct between two points with a copy of the data under the given key. No neighbours are
// searched or split, and the ends keep the z of the arguments, unlike in insertConnectedDuct.
int lispQvductforce() {
    Args args;
    if (currentTblDuct() == nullptr) {
        return kLispWrongType;
    }
    const resbuf* first = args.head;
    const resbuf* second = first ? first->rbnext : nullptr;
    const resbuf* third = second ? second->rbnext : nullptr;
    long key = 0;
    if (!isPointArgument(first) || !isPointArgument(second) || !readKeyArgument(third, key) ||
        third->rbnext != nullptr) {
        acedRetNil();
        return kLispWrongType;
    }
    NewDuct duct;
    QvDuctDbInfo record = loadDuctDbInfo(key);
    long ixNew = 0;
    if (!addDuctRow(record.ixLayerSystem, ixNew)) {
        return kLispOk;
    }
    saveDuctDbInfo(ixNew, record);
    placeDuct(duct.get(), ixNew, pointOfArgument(first), pointOfArgument(second), record,
              record.SIZEFOR);
    if (duct.appendAndClose()) {
        lispReturnInt(ixNew);
    }
    return kLispOk;
}

namespace {

// qv_hvac-addDuctToDwg and qv_hvac-insertDuct-likePlumbing: a duct for a row the LISP side
// made, without touching the row.
int insertDuctForRow(bool withSizeLabel) {
    Args args;
    resbuf* cursor = args.head;
    long key = 0;
    AcGePoint3d start;
    AcGePoint3d end;
    CString label;
    if (!lispReadInt(cursor, key) || !lispReadPoint(cursor, start) || !lispReadPoint(cursor, end) ||
        (withSizeLabel && !lispReadString(cursor, label))) {
        return kLispWrongType;
    }
    NewDuct duct;
    duct->setDuctId(static_cast<int>(key));
    duct->setStartPoint(start, true);
    duct->setEndPoint(end, true);
    if (withSizeLabel) {
        duct->assertWriteEnabled();
        duct->sSizeFor = label;
    }
    ads_name name;
    // The entity name is filled in by a successful append, so it is returned to LISP in that case
    // alone.
    if (duct.appendAndClose(name)) {
        acedRetName(name, RTENAME);
    }
    return kLispOk;
}

} // namespace

int lispInsertDuctLikePlumbing() {
    return insertDuctForRow(true);
}

int lispAddDuctToDwg() {
    return insertDuctForRow(false);
}

int lispGetDuctCoord() {
    Args args;
    // Sets nil as the answer for the early returns below; acedRetList replaces it once the duct is
    // found.
    acedRetNil();
    long key = 0;
    if (!readKeyArgument(args.head, key)) {
        return kLispWrongType;
    }
    hvacAppData* app = getAppData();
    // A document that has no duct table yet is registered first, and the table is then asked for
    // again.
    if (app != nullptr && currentTblDuct() == nullptr && acDocManager != nullptr) {
        app->documentAdded(acDocManager->curDocument());
    }
    tblDuct* table = currentTblDuct();
    if (table == nullptr || !table->Seek(key)) {
        return kLispOk;
    }
    const QvDuctDbInfo record = table->GetDuctDbInfo();
    AcGeVector3d frame[3];
    getDuctFrame(record, frame, true, true);
    // Builds a list of three lists, one for each axis of the duct's frame, with x, y and z as
    // reals. The closing 0 ends the arguments of acutBuildList.
    resbuf* result =
        acutBuildList(RTLB, RTLB, RTREAL, frame[0].x, RTREAL, frame[0].y, RTREAL, frame[0].z, RTLE,
                      RTLB, RTREAL, frame[1].x, RTREAL, frame[1].y, RTREAL, frame[1].z, RTLE, RTLB,
                      RTREAL, frame[2].x, RTREAL, frame[2].y, RTREAL, frame[2].z, RTLE, RTLE, 0);
    acedRetList(result);
    acutRelRb(result);
    return kLispOk;
}

// Moves one end of the duct to the fillet point. A duct that already ends or starts there in plan
// is left as it is.
bool filletGeometry(QvDuct* duct, AcGePoint3d pick, const AcGePoint3d& start,
                    const AcGePoint3d& end, const AcGePoint3d& fillet) {
    if (samePlan(fillet, start) || samePlan(fillet, end)) {
        return true;
    }
    // Seen from the two ends, a point between them lies in opposite directions, and a point beyond
    // them in the same one. For a level duct from x = 0 to 10, a fillet at 4 gives -6 and 4, so it
    // lies between; at 12 it gives 2 and 12, so it lies outside.
    const AcGeVector2d fromEnd = (AcGePoint2d(fillet.x, fillet.y) - AcGePoint2d(end.x, end.y));
    const AcGeVector2d fromStart =
        (AcGePoint2d(fillet.x, fillet.y) - AcGePoint2d(start.x, start.y));
    bool moveEnd = false;
    if (!fromEnd.normal().isEqualTo(fromStart.normal())) {
        // The fillet point lies between the ends: the picked side stays.
        AcGePoint3d onDuct;
        if (duct->getClosestPointTo(pick, currentUcsNormal(), onDuct, false) == Acad::eOk) {
            pick = onDuct;
        }
        moveEnd = (fillet - start).normal().isEqualTo((fillet - pick).normal());
    } else {
        // Outside the duct the nearer end is moved, which lengthens the duct. In the example
        // above, 12 is 2 from the end and 12 from the start, so the end moves.
        moveEnd = fillet.distanceTo(end) < fillet.distanceTo(start);
    }
    if (moveEnd) {
        duct->setEndPoint(fillet, false);
    } else {
        duct->setStartPoint(fillet, false);
    }
    return true;
}

int lispDuctFillet() {
    Args args;
    resbuf* cursor = args.head;
    AcDbObjectId firstId;
    AcDbObjectId secondId;
    AcGePoint3d firstPick;
    AcGePoint3d secondPick;
    if (!lispReadObjectId(cursor, firstId) || !lispReadPoint(cursor, firstPick) ||
        !lispReadObjectId(cursor, secondId) || !lispReadPoint(cursor, secondPick)) {
        return kLispWrongType;
    }
    // One duct cannot be filleted with itself.
    if (firstId == secondId) {
        return kLispOk;
    }
    AcDbObjectPointer<QvDuct> first(firstId, AcDb::kForWrite);
    AcDbObjectPointer<QvDuct> second(secondId, AcDb::kForWrite);
    if (first.openStatus() != Acad::eOk || second.openStatus() != Acad::eOk) {
        return kLispOk;
    }
    AcGePoint3d s1, e1, s2, e2;
    first->startPoint(s1);
    first->endPoint(e1);
    second->startPoint(s2);
    second->endPoint(e2);
    const AcGeVector3d normal = currentUcsNormal();
    // Temporary lines stand in for the ducts, so the crossing is found on their axes.
    AcDbLine line1(s1, e1);
    AcDbLine line2(s2, e2);
    line1.setNormal(normal);
    line2.setNormal(normal);
    AcGePoint3dArray crossings;
    // Both lines are extended, so ducts that stop short of each other still cross. The projection
    // onto a plane across the UCS normal lets ducts at different heights meet.
    if (line1.intersectWith(&line2, AcDb::kExtendBoth, AcGePlane(AcGePoint3d::kOrigin, normal),
                            crossings) != Acad::eOk ||
        crossings.isEmpty()) {
        acutPrintf(L"\nDucts do not intersect.");
        return kLispOk;
    }
    const AcGePoint3d crossing = crossings[0];
    filletGeometry(first.object(), firstPick, s1, e1, crossing);
    filletGeometry(second.object(), secondPick, s2, e2, crossing);
    // Read again because filletGeometry may have moved an end of either duct.
    first->startPoint(s1);
    first->endPoint(e1);
    second->startPoint(s2);
    second->endPoint(e2);
    AcGePoint3d joint;
    double lower = 0.0;
    double upper = 0.0;
    // The second duct leads into the first here, so the riser runs from the end of one to the
    // start of the other. lower and upper follow that order and not the height: an end at 10 and a
    // start at 8 give a riser from 10 down to 8.
    if (samePlan(s1, e2)) {
        joint = s1;
        lower = e2.z;
        upper = s1.z;
    } else {
        joint = e1;
        lower = e1.z;
        upper = s2.z;
    }
    // Ends at exactly the same height join without a riser.
    if (lower == upper) {
        return kLispOk;
    }
    NewDuct riser;
    QvDuctDbInfo record = loadDuctDbInfo(first->getDuctId());
    long ixNew = 0;
    if (!addDuctRow(record.ixLayerSystem, ixNew)) {
        return kLispOk;
    }
    record.FITTING = L" ";
    // The riser copies the first duct's data, but X replaces the size label in both its row and
    // its entity.
    record.SIZEFOR = L"X";
    saveDuctDbInfo(ixNew, record);
    placeDuct(riser.get(), ixNew, atZ(joint, lower), atZ(joint, upper), record, L"X");
    riser.appendAndClose();
    return kLispOk;
}
