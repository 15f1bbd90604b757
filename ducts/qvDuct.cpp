// QvDuct: the class, its fields and its filing in DWG and DXF.
#include "ducts/qvDuct.h"

#include "db/dbfiler.h"
#include "ducts/qvDuctLegacy.h"
#include "gi/acgi.h"
#include "shell/classRegistration.h"

#include <algorithm>

namespace {

// Keeps a duct as a curve between two points, with an id, flags, label texts and a list of hanger
// distances, and moves these fields to and from drawings. A DWG record opens with a version
// number; dwgInFields picks the reader for it, and the later readers call an earlier one before
// taking their own items, so a record must be read in exactly the order it was written. DXF
// carries a smaller set of fields as tagged items. The class pointer ductClass is shared by the
// registration, the removal and desc. The accessors check that the object is open for reading or
// writing before they touch a field.
AcRxClass* ductClass = nullptr;

const ModuleClassInfo kDuctClassInfo = {
    .name = L"QvDuct",
    .dwgVersion = 1,
    .maintenanceVersion = 1,
    // A proxy of a duct may be erased and nothing else.
    .proxyFlags = 1,
    .dxfName = L"QVDUCT",
    .appName = L"\"Velloran Duct|Velloran Software|www.velloran.example\"",
};

constexpr const ACHAR* kDxfSubclass = L"QvDuct";
// The group code fixes the kind of value in DXF: 10 and 11 are points, 90 to 92 are 32-bit
// integers, 1 and 2 are text. dxfInFields relies on this when it picks a member of resval, so a
// code can't be changed without checking that.
constexpr int kDxfStartPoint = 10;
constexpr int kDxfEndPoint = 11;
constexpr int kDxfDuctId = 90;
constexpr int kDxfDwgStart = 91;
constexpr int kDxfDwgEnd = 92;
constexpr int kDxfSizeFor = 1;
constexpr int kDxfDwg = 2;

AcGePoint3d asDxfPoint(const ads_real point[3]) {
    return {point[0], point[1], point[2]};
}

AcRxObject* makeDuct() {
    return new QvDuct;
}

// Reads one item into the field only when the read succeeds.
template <class T> Acad::ErrorStatus readInto(AcDbDwgFiler* filer, T& field) {
    // The field's own type picks the readItem overload, so changing a member's type changes what
    // is taken from the filer. It must stay in step with the write call in dwgOutFields.
    T value = field;
    Acad::ErrorStatus es = filer->readItem(&value);
    if (es == Acad::eOk) {
        field = value;
    }
    return es;
}

// Being no template, this overload wins over the one above for a CString, which the filer can't
// read directly.
Acad::ErrorStatus readInto(AcDbDwgFiler* filer, CString& field) {
    // Kept from read to read, so a drawing of many ducts does not allocate it for each.
    thread_local AcString value;
    Acad::ErrorStatus es = filer->readString(value);
    if (es == Acad::eOk) {
        // The assignment copies the text, which it must, as the next read reuses the buffer.
        field = value.kwszPtr();
    }
    return es;
}

} // namespace

AcRxClass* QvDuct::desc() {
    return moduleClassDesc(ductClass, kDuctClassInfo.name);
}

QvDuct* QvDuct::cast(const AcRxObject* object) {
    return castToModuleClass<QvDuct>(object);
}

AcRxClass* QvDuct::isA() const {
    return desc();
}

void QvDuct::rxInit() {
    registerModuleClass(ductClass, kDuctClassInfo, AcDbCurve::desc(), makeDuct);
}

void QvDuct::rxUninit() {
    deleteModuleClass(ductClass);
}

// Versions 1 and 2 hold no label texts, so a new duct read from such a record keeps the size text
// "X".
QvDuct::QvDuct() : sSizeFor(L"X"), sDwg(L"") {}

QvDuct::~QvDuct() = default;

// --- accessors ------------------------------------------------------------------------------

void QvDuct::startPoint(AcGePoint3d& point) const {
    assertReadEnabled();
    point = ptStart;
}

void QvDuct::endPoint(AcGePoint3d& point) const {
    assertReadEnabled();
    point = ptEnd;
}

void QvDuct::setStartPoint(const AcGePoint3d& point, bool withZ) {
    // Must come before the first change: besides checking the open mode, it lets the host record
    // the old state for undo.
    assertWriteEnabled();
    ptStart.x = point.x;
    ptStart.y = point.y;
    // Without withZ the elevation stays: a start of (1, 2, 5) set to (7, 8, 0) becomes (7, 8, 5).
    if (withZ) {
        ptStart.z = point.z;
    }
}

// Works as setStartPoint does; the unnamed last argument has no effect.
void QvDuct::setEndPoint(const AcGePoint3d& point, bool withZ, int) {
    assertWriteEnabled();
    ptEnd.x = point.x;
    ptEnd.y = point.y;
    if (withZ) {
        ptEnd.z = point.z;
    }
}

int QvDuct::getDuctId() const {
    assertReadEnabled();
    return ixDuct;
}

void QvDuct::setDuctId(int ductId) {
    assertWriteEnabled();
    ixDuct = ductId;
}

void QvDuct::setDwgStart(bool value) {
    assertWriteEnabled();
    bDwgStart = value;
}

void QvDuct::setDwgEnd(bool value) {
    assertWriteEnabled();
    bDwgEnd = value;
}

void QvDuct::setReverseArrows(bool value) {
    assertWriteEnabled();
    bReverseArrows = value;
}

void QvDuct::clearHangerDistances() {
    assertWriteEnabled();
    arHangerDist.RemoveAll();
}

// Distances are kept in the order added, with no check for range or duplicates. Those past
// kMaxFiledHangers stay in memory but are not written to DWG.
void QvDuct::addHangerDistance(double distance) {
    assertWriteEnabled();
    arHangerDist.Add(distance);
}

void QvDuct::retHangerList() const {
    assertReadEnabled();
    lispReturnHangerList(&arHangerDist);
}

void QvDuct::getReservedPoint(AcGePoint3d& point) const {
    assertReadEnabled();
    point = ptReserved;
}

void QvDuct::setReservedPoint(const AcGePoint3d& point) {
    assertWriteEnabled();
    ptReserved = point;
}

void QvDuct::clearReservedPoint() {
    assertWriteEnabled();
    // A cleared point is the origin; bReserved is left as it is.
    ptReserved = AcGePoint3d();
}

bool QvDuct::isVertical() const {
    assertReadEnabled();
    // Compares only the plan positions, within the library's default tolerance. A duct from (3, 4,
    // 0) to (3, 4, 10) is vertical, and so is one whose two ends coincide.
    return AcGePoint2d(ptStart.x, ptStart.y).isEqualTo(AcGePoint2d(ptEnd.x, ptEnd.y));
}

Acad::ErrorStatus QvDuct::audit(AcDbAuditInfo*) {
    return Acad::eOk;
}

// --- DWG ------------------------------------------------------------------------------------

Acad::ErrorStatus QvDuct::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbCurve::dwgOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // The same capped number serves as the filed count and as the loop limit, so the two agree.
    // The cap is applied before the cast, while the size still has its full width.
    const Adesk::Int32 hangers =
        static_cast<Adesk::Int32>(std::min<INT_PTR>(arHangerDist.GetSize(), kMaxFiledHangers));
    // This order is the file format. The first failure ends the chain and is returned. A new item
    // needs a higher kCurrentVersion and its own reader, since older records don't hold it.
    if ((es = filer->writeInt32(kCurrentVersion)) != Acad::eOk ||
        (es = filer->writePoint3d(ptStart)) != Acad::eOk ||
        (es = filer->writePoint3d(ptEnd)) != Acad::eOk ||
        (es = filer->writeInt32(ixDuct)) != Acad::eOk ||
        (es = filer->writeBool(bReserved)) != Acad::eOk ||
        (es = filer->writeBool(bVisible)) != Acad::eOk ||
        (es = filer->writePoint3d(ptReserved)) != Acad::eOk ||
        (es = filer->writeBool(bDwgStart)) != Acad::eOk ||
        (es = filer->writeBool(bDwgEnd)) != Acad::eOk ||
        (es = filer->writeString(sSizeFor.GetString())) != Acad::eOk ||
        (es = filer->writeString(sDwg.GetString())) != Acad::eOk ||
        (es = filer->writeInt32(hangers)) != Acad::eOk) {
        return es;
    }
    for (Adesk::Int32 i = 0; i < hangers; ++i) {
        if ((es = filer->writeDouble(arHangerDist.GetAt(i))) != Acad::eOk) {
            return es;
        }
    }
    // The arrow flag ends what readHangersAndArrows takes; the three locks are what version 6
    // adds.
    if ((es = filer->writeBool(bReverseArrows)) != Acad::eOk ||
        (es = filer->writeBool(bLockWidth)) != Acad::eOk ||
        (es = filer->writeBool(bLockDepth)) != Acad::eOk ||
        (es = filer->writeBool(bLockShape)) != Acad::eOk) {
        return es;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus QvDuct::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es = AcDbCurve::dwgInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    Adesk::Int32 version = 0;
    if ((es = filer->readInt32(&version)) != Acad::eOk) {
        return es;
    }
    // A record from a newer version has a layout unknown here; this status makes the host keep the
    // object as a proxy.
    if (version > kCurrentVersion) {
        return Acad::eMakeMeProxy;
    }
    switch (version) {
    case 1:
        return readVersion1(filer);
    case 2:
        return readVersion2(filer);
    case 3:
        return readVersion3(filer);
    case 4:
        return readVersion4(filer);
    case 5:
        return readVersion5(filer);
    case 6:
        return readVersion6(filer);
    default:
        // Version 0 and below carry nothing more.
        return filer->filerStatus();
    }
}

// The items every version starts with.
Acad::ErrorStatus QvDuct::readCommonFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es;
    if ((es = readInto(filer, ptStart)) != Acad::eOk ||
        (es = readInto(filer, ptEnd)) != Acad::eOk || (es = readInto(filer, ixDuct)) != Acad::eOk) {
        return es;
    }
    setStartPoint(ptStart, false);
    setEndPoint(ptEnd, false);
    if ((es = readInto(filer, bReserved)) != Acad::eOk ||
        (es = readInto(filer, bVisible)) != Acad::eOk ||
        (es = readInto(filer, ptReserved)) != Acad::eOk) {
        return es;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus QvDuct::readLinkFlags(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es;
    if ((es = readInto(filer, bDwgStart)) != Acad::eOk ||
        (es = readInto(filer, bDwgEnd)) != Acad::eOk) {
        return es;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus QvDuct::readLabelTexts(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es;
    if ((es = readInto(filer, sSizeFor)) != Acad::eOk ||
        (es = readInto(filer, sDwg)) != Acad::eOk) {
        return es;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus QvDuct::readHangersAndArrows(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es;
    Adesk::Int32 count = 0;
    // If the count can't be read, the object still has its old list; after this point a failure
    // leaves the distances read so far.
    if ((es = filer->readInt32(&count)) != Acad::eOk) {
        return es;
    }
    // The record's list replaces the object's, also when the record holds none. Room for
    // the distances a saved duct can hold is made at once (a damaged count asks for no more).
    arHangerDist.RemoveAll();
    // The size stays 0; the second argument is the growth step, so a count of 5 makes room for
    // five at the first Add. A negative count gives 0, and the loop below doesn't run.
    arHangerDist.SetSize(0, std::clamp<Adesk::Int32>(count, 0, kMaxFiledHangers));
    // Runs to the count as filed, not the clamped one, because the arrow flag lies after the last
    // distance. A failed read ends it early.
    for (Adesk::Int32 i = 0; i < count; ++i) {
        double distance = 0.0;
        if ((es = filer->readDouble(&distance)) != Acad::eOk) {
            return es;
        }
        arHangerDist.Add(distance);
    }
    if ((es = readInto(filer, bReverseArrows)) != Acad::eOk) {
        return es;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus QvDuct::readLocks(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es;
    if ((es = readInto(filer, bLockWidth)) != Acad::eOk ||
        (es = readInto(filer, bLockDepth)) != Acad::eOk ||
        (es = readInto(filer, bLockShape)) != Acad::eOk) {
        return es;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus QvDuct::readVersion1(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = readCommonFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // The record has no link flags, and the object may already hold some, so they are reset here.
    bDwgStart = false;
    bDwgEnd = false;
    return filer->filerStatus();
}

Acad::ErrorStatus QvDuct::readVersion2(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = readCommonFields(filer);
    return es != Acad::eOk ? es : readLinkFlags(filer);
}

Acad::ErrorStatus QvDuct::readVersion3(AcDbDwgFiler* filer) {
    // A side branch: the legacy block follows the version 2 items, and version 4 builds on version
    // 2, not on this.
    Acad::ErrorStatus es = readVersion2(filer);
    return es != Acad::eOk ? es : readLegacyDuctBlock(filer, this);
}

Acad::ErrorStatus QvDuct::readVersion4(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = readVersion2(filer);
    return es != Acad::eOk ? es : readLabelTexts(filer);
}

Acad::ErrorStatus QvDuct::readVersion5(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = readVersion4(filer);
    return es != Acad::eOk ? es : readHangersAndArrows(filer);
}

Acad::ErrorStatus QvDuct::readVersion6(AcDbDwgFiler* filer) {
    // The calls nest from version 6 through 5, 4 and 2 to the common fields, which gives the order
    // dwgOutFields writes.
    Acad::ErrorStatus es = readVersion5(filer);
    return es != Acad::eOk ? es : readLocks(filer);
}

// --- DXF ------------------------------------------------------------------------------------

Acad::ErrorStatus QvDuct::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbCurve::dxfOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // The marker comes before the duct's own items because dxfInFields looks for it first.
    // Hangers, arrow direction, locks, the reserved fields and bVisible are filed in DWG only.
    filer->writeString(AcDb::kDxfSubclass, kDxfSubclass);
    filer->writePoint3d(kDxfStartPoint, ptStart);
    filer->writePoint3d(kDxfEndPoint, ptEnd);
    filer->writeInt32(kDxfDuctId, ixDuct);
    filer->writeInt32(kDxfDwgStart, bDwgStart ? 1 : 0);
    filer->writeInt32(kDxfDwgEnd, bDwgEnd ? 1 : 0);
    filer->writeString(kDxfSizeFor, sSizeFor.GetString());
    filer->writeString(kDxfDwg, sDwg.GetString());
    return filer->filerStatus();
}

Acad::ErrorStatus QvDuct::dxfInFields(AcDbDxfFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es = AcDbCurve::dxfInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    if (!filer->atSubclassData(kDxfSubclass)) {
        return Acad::eBadDxfSequence;
    }
    // The duct's items end where extended data or the next object begins; those belong to
    // whoever reads the rest of the record.
    resbuf item;
    // The test for extended data comes first, so that its first item isn't consumed here. Items
    // may come in any order, unknown codes are skipped, and a field without an item keeps its
    // value.
    while (!filer->atExtendedData() && filer->readItem(&item) == Acad::eOk) {
        switch (item.restype) {
        case kDxfSizeFor:
            sSizeFor = item.resval.rstring ? item.resval.rstring : L"";
            break;
        case kDxfDwg:
            sDwg = item.resval.rstring ? item.resval.rstring : L"";
            break;
        case kDxfStartPoint:
            setStartPoint(asDxfPoint(item.resval.rpoint), true);
            break;
        case kDxfEndPoint:
            setEndPoint(asDxfPoint(item.resval.rpoint), true);
            break;
        case kDxfDuctId:
            ixDuct = item.resval.rlong;
            break;
        case kDxfDwgStart:
            // The writer gives 1 or 0, but any nonzero value counts as true.
            bDwgStart = item.resval.rlong != 0;
            break;
        case kDxfDwgEnd:
            bDwgEnd = item.resval.rlong != 0;
            break;
        default:
            break;
        }
    }
    // A failed read ends the loop just as the end of the items does, so the result comes from the
    // filer's status.
    return filer->filerStatus();
}

// --- graphics kept where the duct cannot be ------------------------------------------------

void QvDuct::saveAs(AcGiWorldDraw* mode, AcDb::SaveType) {
    assertReadEnabled();
    const AcGePoint3d points[2] = {ptStart, ptEnd};
    mode->geometry().polyline(2, points);
}
