/*
 * Keeps the properties that drawable objects share (layer, linetype, colour, linetype scale and
 * visibility) and moves them to and from DWG and DXF streams. Layer and linetype are held as
 * object ids: a name is looked up in the database's table on the way in and turned back into a
 * name on the way out. The setters that take a name resolve it and hand over to those that take an
 * id, which check the record before storing it. For DXF input, dxfInFields passes items one at a
 * time to dxfInEntityItem, which takes an item or declines it.
 */
#include "db/dbfiler.h"
#include "db/dbinternal.h"
#include "db/dbsymtb.h"

ACRX_DEFINE_MEMBERS(AcDbEntity, AcDbObject, L"ENTITY")

namespace {

// An id that does not lead to a Table gives a null id, just as a failed lookup does; the setters
// report it as eKeyNotFound and DXF input passes over it.
template <class Table> AcDbObjectId recordNamed(AcDbObjectId tableId, const ACHAR* name) {
    if (Table::cast(DbInternals::peek(tableId)) == nullptr) {
        return AcDbObjectId();
    }
    return dbFindRecord(tableId, name);
}

// The returned pointer is into cache and holds only until the cache is filled again. layer(),
// linetype() and dxfOutFields share m_nameCache, so copy a layer name before asking for the
// linetype. An id without a record gives an empty string, not null.
const ACHAR* recordName(AcDbObjectId id, std::wstring& cache) {
    auto* record = AcDbSymbolTableRecord::cast(DbInternals::peek(id, true));
    cache = record ? record->name() : L"";
    return cache.c_str();
}

} // namespace

AcDbDatabase* AcDbEntity::lookupDatabase() const {
    return database() ? database() : acdbHostApplicationServices()->workingDatabase();
}

const ACHAR* AcDbEntity::layer() const {
    assertReadEnabled();
    return recordName(m_layerId, m_nameCache);
}

Acad::ErrorStatus AcDbEntity::setLayer(const ACHAR* layerName, bool doSubents,
                                       bool allowHiddenLayer) {
    AcDbDatabase* db = lookupDatabase();
    if (db == nullptr) {
        return Acad::eNotInDatabase;
    }
    AcDbObjectId id = recordNamed<AcDbLayerTable>(db->layerTableId(), layerName);
    if (id.isNull()) {
        return Acad::eKeyNotFound;
    }
    return setLayer(id, doSubents, allowHiddenLayer);
}

Acad::ErrorStatus AcDbEntity::setLayer(AcDbObjectId layerId, bool, bool) {
    // The check comes before assertWriteEnabled, so a refused id changes nothing. The cast also
    // refuses the id of another kind of record, such as a linetype, with eKeyNotFound.
    if (AcDbLayerTableRecord::cast(DbInternals::peek(layerId)) == nullptr) {
        return layerId.isNull() ? Acad::eNullObjectId : Acad::eKeyNotFound;
    }
    assertWriteEnabled();
    m_layerId = layerId;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setColorIndex(Adesk::UInt16 color, bool) {
    if (color > AcDb::kByLayerColor) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_colorIndex = color;
    return Acad::eOk;
}

AcCmColor AcDbEntity::color() const {
    assertReadEnabled();
    AcCmColor color;
    color.setColorIndex(m_colorIndex);
    return color;
}

Acad::ErrorStatus AcDbEntity::setColor(const AcCmColor& color, bool doSubents) {
    return setColorIndex(color.colorIndex(), doSubents);
}

const ACHAR* AcDbEntity::linetype() const {
    assertReadEnabled();
    return recordName(m_linetypeId, m_nameCache);
}

Acad::ErrorStatus AcDbEntity::setLinetype(const ACHAR* linetypeName, bool doSubents) {
    AcDbDatabase* db = lookupDatabase();
    if (db == nullptr) {
        return Acad::eNotInDatabase;
    }
    AcDbObjectId id = recordNamed<AcDbLinetypeTable>(db->linetypeTableId(), linetypeName);
    if (id.isNull()) {
        return Acad::eKeyNotFound;
    }
    return setLinetype(id, doSubents);
}

Acad::ErrorStatus AcDbEntity::setLinetype(AcDbObjectId linetypeId, bool) {
    if (AcDbLinetypeTableRecord::cast(DbInternals::peek(linetypeId)) == nullptr) {
        return linetypeId.isNull() ? Acad::eNullObjectId : Acad::eKeyNotFound;
    }
    assertWriteEnabled();
    m_linetypeId = linetypeId;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setLinetypeScale(double scale, bool) {
    // Written as a negated test so that NaN, for which every comparison is false, is refused along
    // with zero and negative scales.
    if (!(scale > 0.0)) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_linetypeScale = scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setVisibility(AcDb::Visibility visibility, bool) {
    if (visibility != AcDb::kVisible && visibility != AcDb::kInvisible) {
        return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_visibility = visibility;
    return Acad::eOk;
}

void AcDbEntity::setDatabaseDefaults(AcDbDatabase* db) {
    if (db == nullptr) {
        db = lookupDatabase();
    }
    if (db == nullptr) {
        return;
    }
    assertWriteEnabled();
    m_layerId = db->clayer();
    m_linetypeId = db->celtype();
    m_colorIndex = AcDb::kByLayerColor;
    m_linetypeScale = 1.0;
    m_visibility = AcDb::kVisible;
    // An entity already in a database keeps that one, even when the defaults were taken from
    // another; one outside any database has db set for it here.
    if (!isDatabaseResident()) {
        DbInternals::setDefaultsDatabase(this, db);
    }
}

Acad::ErrorStatus AcDbEntity::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // The values carry no labels in the stream, so dwgInFields must read them in this same order
    // and with the same types.
    filer->writeHardPointerId(m_layerId);
    filer->writeHardPointerId(m_linetypeId);
    filer->writeUInt16(m_colorIndex);
    filer->writeDouble(m_linetypeScale);
    filer->writeInt16(static_cast<Adesk::Int16>(m_visibility));
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbEntity::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    AcDbHardPointerId layerId, linetypeId;
    Adesk::UInt16 color = 0;
    double scale = 1.0;
    Adesk::Int16 visibility = 0;
    // Values are read into locals, and || stops at the first failure, so a stream that breaks off
    // leaves this class's members as they were.
    if (filer->readHardPointerId(&layerId) != Acad::eOk ||
        filer->readHardPointerId(&linetypeId) != Acad::eOk ||
        filer->readUInt16(&color) != Acad::eOk || filer->readDouble(&scale) != Acad::eOk ||
        filer->readInt16(&visibility) != Acad::eOk) {
        return filer->filerStatus();
    }
    m_layerId = layerId;
    m_linetypeId = linetypeId;
    // Values out of range are replaced, not reported, so one bad property does not stop the read:
    // a scale of 0 or NaN becomes 1.0, and a visibility of 7 becomes kVisible.
    m_colorIndex = color <= AcDb::kByLayerColor ? color : Adesk::UInt16(AcDb::kByLayerColor);
    m_linetypeScale = scale > 0.0 ? scale : 1.0;
    m_visibility = visibility == AcDb::kInvisible ? AcDb::kInvisible : AcDb::kVisible;
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbEntity::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    filer->writeString(AcDb::kDxfSubclass, L"AcDbEntity");
    filer->writeString(AcDb::kDxfLayerName, recordName(m_layerId, m_nameCache));
    // From here on an item is written only when it differs from the default. The reader leaves a
    // property alone when its item is absent, so it must start from those same defaults.
    if (!m_linetypeId.isNull()) {
        filer->writeString(AcDb::kDxfLinetypeName, recordName(m_linetypeId, m_nameCache));
    }
    if (m_colorIndex != AcDb::kByLayerColor) {
        filer->writeInt16(AcDb::kDxfColor, static_cast<Adesk::Int16>(m_colorIndex));
    }
    if (m_linetypeScale != 1.0) {
        filer->writeDouble(AcDb::kDxfLinetypeScale, m_linetypeScale);
    }
    if (m_visibility == AcDb::kInvisible) {
        filer->writeInt16(AcDb::kDxfVisibility, 1);
    }
    return filer->filerStatus();
}

// Returns whether the group code belongs to the entity, not whether the value was usable. An
// unknown layer name or a scale of 0 still gives true and keeps the present value; false tells the
// caller that the item is someone else's.
bool AcDbEntity::dxfInEntityItem(const resbuf& item, AcDbDatabase* db) {
    switch (item.restype) {
    case AcDb::kDxfLayerName:
        if (db != nullptr && item.resval.rstring != nullptr) {
            AcDbObjectId id = recordNamed<AcDbLayerTable>(db->layerTableId(), item.resval.rstring);
            if (!id.isNull()) {
                m_layerId = id;
            }
        }
        return true;
    case AcDb::kDxfLinetypeName:
        if (db != nullptr && item.resval.rstring != nullptr) {
            AcDbObjectId id =
                recordNamed<AcDbLinetypeTable>(db->linetypeTableId(), item.resval.rstring);
            if (!id.isNull()) {
                m_linetypeId = id;
            }
        }
        return true;
    case AcDb::kDxfColor:
        if (item.resval.rint >= 0 && item.resval.rint <= AcDb::kByLayerColor) {
            m_colorIndex = static_cast<Adesk::UInt16>(item.resval.rint);
        }
        return true;
    case AcDb::kDxfLinetypeScale:
        if (item.resval.rreal > 0.0) {
            m_linetypeScale = item.resval.rreal;
        }
        return true;
    case AcDb::kDxfVisibility:
        m_visibility = item.resval.rint == 1 ? AcDb::kInvisible : AcDb::kVisible;
        return true;
    default:
        return false;
    }
}

// Reads the entity's own items; the first item of another group (the next subclass marker,
// the class's data or extended data) ends its part and is left for the class. A list
// without subclass markers (entmake) may carry these items later too: the class's reader
// hands them back through dxfInEntityItem.
Acad::ErrorStatus AcDbEntity::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // The result is not tested, so a list without the marker goes on to the loop below.
    filer->atSubclassData(L"AcDbEntity");
    AcDbDatabase* db = filer->database() ? filer->database() : lookupDatabase();
    resbuf item;
    while (filer->readItem(&item) == Acad::eOk) {
        if (!dxfInEntityItem(item, db)) {
            filer->pushBackItem();
            break;
        }
    }
    // Running out of items ends the entity's part; it is not an error of its own.
    if (filer->filerStatus() == Acad::eEndOfFile) {
        filer->resetFilerStatus();
    }
    return filer->filerStatus();
}

bool dbIsOnLockedLayer(const AcDbObject* object) {
    const AcDbEntity* entity = AcDbEntity::cast(object);
    if (entity == nullptr) {
        return false;
    }
    // Objects that are not entities, and entities whose layer record cannot be found, count as not
    // locked.
    auto* layer = AcDbLayerTableRecord::cast(DbInternals::peek(entity->layerId(), true));
    return layer != nullptr && layer->isLocked();
}
