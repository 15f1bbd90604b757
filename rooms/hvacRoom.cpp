// hvacRoom: the class, its simple members, the label geometry and its filing in DWG and DXF.
#include "rooms/hvacRoom.h"

#include "apps/acdocman.h"
#include "db/dbfiler.h"
#include "db/dbleader.h"
#include "db/dbsymtb.h"
#include "rooms/roomFinder.h"
#include "rooms/roomScale.h"
#include "shell/classRegistration.h"

namespace {

AcRxClass* roomClass = nullptr;

const ModuleClassInfo kRoomClassInfo = {
    .name = L"hvacRoom",
    .dwgVersion = 1,
    .maintenanceVersion = 1,
    // A proxy of a room may be erased and nothing else.
    .proxyFlags = 1,
    .dxfName = L"QV_HVACROOM",
    .appName = L"\"HVAC Room|Velloran Software, Inc|www.velloran.example\"",
};

constexpr INT_PTR kVertexGrowth = 8;
// The leader a first-version record holds runs from the outline (vertex 0) over the bend to
// the label.
constexpr int kVersion1LeaderVertices = 3;

// The DXF form. Group 90 (the index) comes first, right after the entity's own groups; the
// rest brings the whole room back from a DXF file.
constexpr const ACHAR* kDxfSubclass = L"hvacRoom";
// dxfInFields tells the groups apart by code alone, in one switch, so each code must stay unique
// within the room. The code also fixes the type of the value in DXF: 1 to 9 are text, 10 to 18
// points, 40 to 59 reals, 90 to 99 32-bit integers and 290 to 299 booleans.
constexpr int kDxfRoomIndex = 90;
constexpr int kDxfCornerCount = 91;
constexpr int kDxfCorner = 10;
constexpr int kDxfCornerInfo = 290;
constexpr int kDxfLabelLayerName = 3;
constexpr int kDxfTextStyleName = 7;
constexpr int kDxfLeaderLayerName = 4;
constexpr int kDxfTextHeight = 40;
constexpr int kDxfLabelHeight = 41;
constexpr int kDxfLabelWidth = 42;
constexpr int kDxfLabelLocation = 11;
constexpr int kDxfLabelText = 1;
constexpr int kDxfLeaderShown = 291;
constexpr int kDxfLeaderStart = 12;
constexpr int kDxfLeaderMiddle = 13;
constexpr int kDxfLeaderEnd = 14;
constexpr int kDxfLeaderScale = 43;
constexpr int kDxfArrowBlockName = 2;

AcRxObject* makeRoom() {
    return new hvacRoom;
}

bool isLiveId(AcDbObjectId id) {
    return id.isValid() && !id.isErased();
}

// A flag goes before the id, and the id follows only when the flag is true. readOptionalId relies
// on this pairing. An erased object counts as absent.
Acad::ErrorStatus writeOptionalId(AcDbDwgFiler* filer, AcDbObjectId id) {
    const bool present = isLiveId(id);
    Acad::ErrorStatus es = filer->writeBool(present);
    if (es == Acad::eOk && present) {
        es = filer->writeHardPointerId(AcDbHardPointerId(id));
    }
    return es;
}

Acad::ErrorStatus readOptionalId(AcDbDwgFiler* filer, AcDbHardPointerId& id) {
    // Cleared first, so that a record without the id leaves null here and not the id the room held
    // before the read.
    id = AcDbHardPointerId();
    bool present = false;
    Acad::ErrorStatus es = filer->readBool(&present);
    if (es == Acad::eOk && present) {
        es = filer->readHardPointerId(&id);
    }
    return es;
}

// Copies and undo keep a room without a number whole; only a drawing file stops after it.
bool keepsWholeRoom(const AcDbDwgFiler* filer) {
    return filer->filerType() != AcDb::kFileFiler;
}

std::wstring recordName(AcDbObjectId id) {
    AcDbSymbolTableRecord* record = nullptr;
    if (!isLiveId(id) || acdbOpenObject(record, id, AcDb::kForRead) != Acad::eOk) {
        return L"";
    }
    const ACHAR* name = nullptr;
    record->getName(name);
    // Copied before close, because the name pointer belongs to the open record.
    std::wstring text = name ? name : L"";
    record->close();
    return text;
}

// Takes a table already open for read and closes it itself, so the callers must not. A name that
// is not in the table leaves the id null.
AcDbObjectId findRecord(AcDbSymbolTable* table, const ACHAR* name) {
    AcDbObjectId id;
    if (table != nullptr) {
        table->getAt(name, id);
        table->close();
    }
    return id;
}

AcDbObjectId findLayer(AcDbDatabase* db, const ACHAR* name) {
    AcDbLayerTable* table = nullptr;
    return db && db->getLayerTable(table, AcDb::kForRead) == Acad::eOk ? findRecord(table, name)
                                                                       : AcDbObjectId();
}

AcDbObjectId findTextStyle(AcDbDatabase* db, const ACHAR* name) {
    AcDbTextStyleTable* table = nullptr;
    return db && db->getTextStyleTable(table, AcDb::kForRead) == Acad::eOk ? findRecord(table, name)
                                                                           : AcDbObjectId();
}

AcDbObjectId findBlock(AcDbDatabase* db, const ACHAR* name) {
    AcDbBlockTable* table = nullptr;
    return db && db->getBlockTable(table, AcDb::kForRead) == Acad::eOk ? findRecord(table, name)
                                                                       : AcDbObjectId();
}

AcGePoint3d pointOf(const resbuf& item) {
    return {item.resval.rpoint[0], item.resval.rpoint[1], item.resval.rpoint[2]};
}

} // namespace

double currentDrawingScale() {
    constexpr double kNoDrawingScale = 1.0;
    AcApDocument* document = acDocManagerPtr() ? acDocManagerPtr()->curDocument() : nullptr;
    const AcDbDatabase* database = document ? document->database() : nullptr;
    if (database == nullptr) {
        database = acdbHostApplicationServices()->workingDatabase();
    }
    return database ? database->dimscale() : kNoDrawingScale;
}

AcRxClass* hvacRoom::desc() {
    return moduleClassDesc(roomClass, kRoomClassInfo.name);
}

hvacRoom* hvacRoom::cast(const AcRxObject* object) {
    return castToModuleClass<hvacRoom>(object);
}

AcRxClass* hvacRoom::isA() const {
    return desc();
}

AcRxClass* hvacRoom::rxInit() {
    registerModuleClass(roomClass, kRoomClassInfo, AcDbEntity::desc(), makeRoom);
    return roomClass;
}

void hvacRoom::rxUninit() {
    forgetRoomBounds();
    deleteModuleClass(roomClass);
}

// kNoIndex serves as a wildcard here: it matches every room, numbered or not.
bool isRoomWithIndex(const AcDbEntity* entity, Adesk::Int32 index) {
    const hvacRoom* room = hvacRoom::cast(entity);
    return room != nullptr && (index == hvacRoom::kNoIndex || room->roomIndex() == index);
}

hvacRoom::hvacRoom() {
    vertices.SetSize(0, kVertexGrowth);
}

hvacRoom::~hvacRoom() = default;

// --- simple members -------------------------------------------------------------------------

void hvacRoom::setRoomIndex(Adesk::Int32 index) {
    assertWriteEnabled();
    iRoomIndex = index;
}

Adesk::Int32 hvacRoom::roomIndex() const {
    assertReadEnabled();
    return iRoomIndex;
}

// The label takes the room's style and height at once, not only when it is next drawn, so
// that the leader placed before then already measures the label as it will be drawn.
void hvacRoom::setTextStyle(AcDbObjectId id) {
    assertWriteEnabled();
    idTextStyle = AcDbHardPointerId(id);
    // A null id is stored but not passed on, so the label keeps the style it has.
    if (id.isValid()) {
        label.setTextStyle(id);
    }
}

void hvacRoom::setLabelLayer(AcDbObjectId id) {
    assertWriteEnabled();
    idLabelLayer = AcDbHardPointerId(id);
}

void hvacRoom::setTextHeight(double height) {
    assertWriteEnabled();
    dTextHeight = height;
    // Zero is stored but not passed to the label. The stored height also sets the margin of the
    // label frame, so zero gives a frame tight around the text.
    if (height != 0.0) {
        label.setTextHeight(height);
    }
}

void hvacRoom::setLeaderLayer(AcDbObjectId id) {
    assertWriteEnabled();
    if (id.isValid()) {
        leader.setLayer(id, true, false);
    }
    idLeaderLayer = AcDbHardPointerId(id);
}

void hvacRoom::setLeaderBlock(const CString& blockName, double scale) {
    assertWriteEnabled();
    leader.setBlock(blockName);
    leader.setScale(scale);
}

void hvacRoom::setLabelWidth(bool useWidth, double width) {
    // Width 0 is how "no fixed width" is stored; labelWidth tests for it and then takes the actual
    // width of the text.
    label.setWidth(useWidth ? width : 0.0);
}

void hvacRoom::setLabelLocation(const AcGePoint2d& point) {
    setLabelLocation(AcGePoint3d(point.x, point.y, 0.0));
}

void hvacRoom::setLabelLocation(const AcGePoint3d& point) {
    assertWriteEnabled();
    label.setLocation(point);
}

bool hvacRoom::isLeaderShown() const {
    return bLeaderShown;
}

void hvacRoom::getLeaderPoints(AcGePoint3d& start, AcGePoint3d& middle, AcGePoint3d& end) const {
    assertReadEnabled();
    leader.getPoints(start, middle, end);
}

Acad::ErrorStatus hvacRoom::audit(AcDbAuditInfo*) {
    return Acad::eOk;
}

// --- label geometry -------------------------------------------------------------------------

double hvacRoom::labelWidth() const {
    return label.width() != 0.0 ? label.width() : label.actualWidth();
}

// The location is taken as the upper left of the text, and the frame stands half a text height
// outside it. Location (10, 20) with text height 2 gives (9, 21).
AcGePoint2d hvacRoom::labelCorner() const {
    const AcGePoint3d location = label.location();
    return {location.x - dTextHeight / 2.0, location.y + dTextHeight / 2.0};
}

AcGePoint2d hvacRoom::labelCenter() const {
    const AcGePoint3d location = label.location();
    return {location.x + labelWidth() / 2.0, location.y - label.actualHeight() / 2.0};
}

// Runs clockwise from the upper left corner and repeats the first point to close the outline.
// Width and height each grow by one text height, half on either side. A text 6 wide and 4 high at
// (10, 20) with text height 2 gives (9, 21), (17, 21), (17, 15), (9, 15), (9, 21).
void hvacRoom::labelFrame(AcGePoint2d frame[5]) const {
    const double w = labelWidth();
    const double h = label.actualHeight();
    frame[0] = labelCorner();
    frame[1] = frame[0] + AcGeVector2d(w + dTextHeight, 0.0);
    frame[2] = frame[1] + AcGeVector2d(0.0, -(h + dTextHeight));
    frame[3] = frame[2] + AcGeVector2d(-(w + dTextHeight), 0.0);
    frame[4] = frame[0];
}

// Gives the middles of the frame's sides in the order right, top, left, bottom. The half sizes
// include the margin, so the points lie on the outline that labelFrame gives. A 6 by 4 text at
// (10, 20) with text height 2 has its centre at (13, 18) and its right point at (17, 18).
void hvacRoom::labelSidePoints(AcGePoint2d sides[4]) const {
    const AcGePoint2d c = labelCenter();
    const double halfWidth = labelWidth() / 2.0 + dTextHeight / 2.0;
    const double halfHeight = label.actualHeight() / 2.0 + dTextHeight / 2.0;
    sides[0] = c + AcGeVector2d(halfWidth, 0.0);
    sides[1] = c + AcGeVector2d(0.0, halfHeight);
    sides[2] = c - AcGeVector2d(halfWidth, 0.0);
    sides[3] = c - AcGeVector2d(0.0, halfHeight);
}

AcGePoint2d hvacRoom::nearestLabelSidePoint(const AcGePoint2d& point) const {
    AcGePoint2d sides[4];
    labelSidePoints(sides);
    AcGePoint2d nearest = sides[0];
    double best = point.distanceTo(sides[0]);
    for (int i = 1; i < 4; ++i) {
        const double distance = point.distanceTo(sides[i]);
        // Strictly less, so on a tie the earlier side wins: right before top, top before left.
        if (distance < best) {
            best = distance;
            nearest = sides[i];
        }
    }
    return nearest;
}

AcGePoint3d hvacRoom::labelGripPoint() const {
    const AcGePoint2d corner = labelCorner();
    return {corner.x, corner.y, 0.0};
}

// --- DWG ------------------------------------------------------------------------------------

Acad::ErrorStatus hvacRoom::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer);
    // The order of the writes is the record's format, and dwgInFieldsV2 reads the same fields in
    // the same order. A field added, dropped or moved here needs a new version number and a reader
    // of its own, because the record carries no field names. What the label and the leader write
    // through their own dwgOutFields is part of the format too.
    if (es != Acad::eOk || (es = filer->writeInt32(kCurrentVersion)) != Acad::eOk ||
        (es = filer->writeInt32(iRoomIndex)) != Acad::eOk) {
        return es;
    }
    // In a drawing file the record of such a room ends here, after version and index.
    // dwgInFieldsV2 makes the same test at the same place; if the two tests differed, the reader
    // would look for a corner count that was never written.
    if (iRoomIndex == kNoIndex && !keepsWholeRoom(filer)) {
        return filer->filerStatus();
    }
    const auto count = static_cast<Adesk::Int32>(vertices.GetSize());
    if ((es = filer->writeInt32(count)) != Acad::eOk) {
        return es;
    }
    for (Adesk::Int32 i = 0; i < count; ++i) {
        if ((es = filer->writePoint2d(vertices[i].pt)) != Acad::eOk ||
            (es = filer->writeBool(vertices[i].bPointInfo)) != Acad::eOk) {
            return es;
        }
    }
    if ((es = writeOptionalId(filer, idLabelLayer)) != Acad::eOk ||
        (es = writeOptionalId(filer, idTextStyle)) != Acad::eOk ||
        (es = filer->writeDouble(dTextHeight)) != Acad::eOk ||
        (es = label.dwgOutFields(filer)) != Acad::eOk ||
        (es = filer->writeBool(bLeaderShown)) != Acad::eOk ||
        (es = leader.dwgOutFields(filer)) != Acad::eOk ||
        (es = writeOptionalId(filer, idLeaderLayer)) != Acad::eOk) {
        return es;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus hvacRoom::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    Adesk::Int32 version = 0;
    if ((es = filer->readInt32(&version)) != Acad::eOk) {
        return es;
    }
    // The layout of a newer record is unknown here; this status makes AutoCAD keep the object as a
    // proxy.
    if (version > kCurrentVersion) {
        return Acad::eMakeMeProxy;
    }
    switch (version) {
    case 1:
        return dwgInFieldsV1(filer);
    case 2:
        return dwgInFieldsV2(filer);
    default:
        return Acad::eDwgObjectImproperlyRead;
    }
}

// Reads the part both versions have in common, from the corner count to the leader flag. It stops
// there because the leader is filed differently: as the room's own leader in version 2, as an
// AcDbLeader in version 1.
Acad::ErrorStatus hvacRoom::readOutlineAndLabel(AcDbDwgFiler* filer) {
    Adesk::Int32 count = 0;
    Acad::ErrorStatus es = filer->readInt32(&count);
    if (es != Acad::eOk) {
        return es;
    }
    // Undo reads into a room that already has corners; without this the old ones would stay in
    // front of the new.
    vertices.RemoveAll();
    for (Adesk::Int32 i = 0; i < count; ++i) {
        roomVertex vertex;
        if ((es = filer->readPoint2d(&vertex.pt)) != Acad::eOk ||
            (es = filer->readBool(&vertex.bPointInfo)) != Acad::eOk) {
            return es;
        }
        vertices.Add(vertex);
    }
    if ((es = readOptionalId(filer, idLabelLayer)) != Acad::eOk ||
        (es = readOptionalId(filer, idTextStyle)) != Acad::eOk ||
        (es = filer->readDouble(&dTextHeight)) != Acad::eOk ||
        (es = label.dwgInFields(filer)) != Acad::eOk ||
        (es = filer->readBool(&bLeaderShown)) != Acad::eOk) {
        return es;
    }
    return Acad::eOk;
}

// Kept apart from readOutlineAndLabel because the leader lies between them in the record. Sets the
// stored id only; unlike setLeaderLayer it does not touch the leader's own layer.
Acad::ErrorStatus hvacRoom::readLeaderLayer(AcDbDwgFiler* filer) {
    return readOptionalId(filer, idLeaderLayer);
}

Acad::ErrorStatus hvacRoom::dwgInFieldsV2(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = filer->readInt32(&iRoomIndex);
    if (es != Acad::eOk) {
        return es;
    }
    if (iRoomIndex == kNoIndex && !keepsWholeRoom(filer)) {
        // A room without a number is not kept in a drawing file.
        erase();
        return Acad::eOk;
    }
    if ((es = readOutlineAndLabel(filer)) != Acad::eOk ||
        (es = leader.dwgInFields(filer)) != Acad::eOk ||
        (es = readLeaderLayer(filer)) != Acad::eOk) {
        return es;
    }
    return Acad::eOk;
}

// The first-version record holds index, outline and label, an AcDbLeader, the leader layer id and
// one further id. The AcDbLeader is a local carrier: its points are taken over and nothing else of
// it is kept.
Acad::ErrorStatus hvacRoom::dwgInFieldsV1(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = filer->readInt32(&iRoomIndex);
    if (es != Acad::eOk || (es = readOutlineAndLabel(filer)) != Acad::eOk) {
        return es;
    }
    AcDbLeader hostLeader;
    if ((es = hostLeader.dwgInFields(filer)) != Acad::eOk) {
        return es;
    }
    // The host leader runs from outline to label, while the room's leader starts at the label, so
    // vertices 2, 1, 0 go in as start, middle and end. With any other number of vertices the
    // leader keeps the points it has.
    if (hostLeader.numVertices() == kVersion1LeaderVertices) {
        leader.setPoints(hostLeader.vertexAt(2), hostLeader.vertexAt(1), hostLeader.vertexAt(0));
    }
    // The record holds no arrow scale: the arrow is drawn at the drawing's scale, as the
    // first version drew it, until the leader's attributes are set again.
    leader.setScale(QVLeader::kDefaultScale * currentDrawingScale());
    if ((es = readLeaderLayer(filer)) != Acad::eOk) {
        return es;
    }
    // The record ends with one more optional id. It is read to move the filer past it, and no
    // member takes it.
    AcDbHardPointerId dropped;
    return readOptionalId(filer, dropped);
}

// --- DXF ------------------------------------------------------------------------------------

Acad::ErrorStatus hvacRoom::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    filer->writeInt32(kDxfRoomIndex, iRoomIndex);
    filer->writeString(AcDb::kDxfSubclass, kDxfSubclass);
    // Must come before the corners: dxfInFields empties the outline at this group and ignores
    // corners met before it.
    filer->writeInt32(kDxfCornerCount, static_cast<Adesk::Int32>(vertices.GetSize()));
    for (INT_PTR i = 0; i < vertices.GetSize(); ++i) {
        filer->writePoint3d(kDxfCorner, AcGePoint3d(vertices[i].pt.x, vertices[i].pt.y, 0.0));
        // Follows its corner, because the reader sets the flag on the corner added last.
        filer->writeBool(kDxfCornerInfo, vertices[i].bPointInfo);
    }
    // Layers, text style and arrow block travel as names, since object ids mean nothing outside
    // this database. One that is missing or erased is written as empty text.
    filer->writeString(kDxfLabelLayerName, recordName(idLabelLayer).c_str());
    filer->writeString(kDxfTextStyleName, recordName(idTextStyle).c_str());
    filer->writeString(kDxfLeaderLayerName, recordName(idLeaderLayer).c_str());
    filer->writeDouble(kDxfTextHeight, dTextHeight);
    filer->writeDouble(kDxfLabelHeight, label.textHeight());
    filer->writeDouble(kDxfLabelWidth, label.width());
    filer->writePoint3d(kDxfLabelLocation, label.location());
    filer->writeString(kDxfLabelText, label.contentsConst());
    filer->writeBool(kDxfLeaderShown, bLeaderShown);
    AcGePoint3d start, middle, end;
    leader.getPoints(start, middle, end);
    filer->writePoint3d(kDxfLeaderStart, start);
    filer->writePoint3d(kDxfLeaderMiddle, middle);
    filer->writePoint3d(kDxfLeaderEnd, end);
    filer->writeDouble(kDxfLeaderScale, leader.getScale());
    filer->writeString(kDxfArrowBlockName, recordName(leader.blockId()).c_str());
    return filer->filerStatus();
}

// Takes the groups by code, skips codes it does not know and leaves a member whose group is absent
// as it is. Order matters only for the outline, where the count comes before the corners and each
// corner before its flag.
Acad::ErrorStatus hvacRoom::dxfInFields(AcDbDxfFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // A room being read may not belong to a database yet, so the filer's database is asked first
    // and the working one last.
    AcDbDatabase* db = filer->database() ? filer->database() : database();
    if (db == nullptr) {
        db = acdbHostApplicationServices()->workingDatabase();
    }
    AcGePoint3d start, middle, end;
    // Starting from the present points keeps any of the three whose group is absent. They arrive
    // in separate groups, so setPoints is called once, after the loop.
    leader.getPoints(start, middle, end);
    bool cornersRead = false;
    resbuf item;
    // Stops before extended data and at the first failed read; running out of groups counts as
    // one.
    while (!filer->atExtendedData() && filer->readItem(&item) == Acad::eOk) {
        const ACHAR* text = item.resval.rstring ? item.resval.rstring : L"";
        switch (item.restype) {
        case kDxfRoomIndex:
            iRoomIndex = item.resval.rlong;
            break;
        // The number itself is not used, since the corners that follow decide the size. Without
        // this group the room keeps the outline it has.
        case kDxfCornerCount:
            vertices.RemoveAll();
            cornersRead = true;
            break;
        case kDxfCorner:
            if (cornersRead) {
                vertices.Add(roomVertex(pointOf(item)));
            }
            break;
        case kDxfCornerInfo:
            if (cornersRead && vertices.GetSize() > 0) {
                vertices[vertices.GetUpperBound()].bPointInfo = item.resval.rint != 0;
            }
            break;
        case kDxfLabelLayerName:
            idLabelLayer = AcDbHardPointerId(findLayer(db, text));
            break;
        case kDxfTextStyleName:
            idTextStyle = AcDbHardPointerId(findTextStyle(db, text));
            break;
        case kDxfLeaderLayerName:
            // Goes through the setter so that the leader takes the layer too, as long as the name
            // is found.
            setLeaderLayer(findLayer(db, text));
            break;
        case kDxfTextHeight:
            // Sets the room's height only. The label's text height has a group of its own, because
            // the two can differ: setTextHeight stores a zero without passing it on.
            dTextHeight = item.resval.rreal;
            break;
        case kDxfLabelHeight:
            label.setTextHeight(item.resval.rreal);
            break;
        case kDxfLabelWidth:
            label.setWidth(item.resval.rreal);
            break;
        case kDxfLabelLocation:
            label.setLocation(pointOf(item));
            break;
        case kDxfLabelText:
            label.setContents(text);
            break;
        case kDxfLeaderShown:
            bLeaderShown = item.resval.rint != 0;
            break;
        case kDxfLeaderStart:
            start = pointOf(item);
            break;
        case kDxfLeaderMiddle:
            middle = pointOf(item);
            break;
        case kDxfLeaderEnd:
            end = pointOf(item);
            break;
        case kDxfLeaderScale:
            leader.setScale(item.resval.rreal);
            break;
        case kDxfArrowBlockName:
            // A block name this drawing does not have leaves the leader's block as it was.
            if (AcDbObjectId block = findBlock(db, text); block.isValid()) {
                leader.setBlockId(block);
            }
            break;
        default:
            break;
        }
    }
    leader.setPoints(start, middle, end);
    // Reaching the end of the groups is the normal way out, so eEndOfFile becomes eOk; any other
    // status is passed on.
    return filer->filerStatus() == Acad::eEndOfFile ? Acad::eOk : filer->filerStatus();
}
