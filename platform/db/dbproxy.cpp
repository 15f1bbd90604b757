/*
 * Files a proxy's kept record through the dwg filer and finds that record on a proxy object or
 * entity. writeRecord and readRecord define one layout for both classes, so their field orders
 * have to match step for step. The entity files its AcDbEntity part ahead of the record and stops
 * there if that fails, while the object files the record alone.
 */
#include "db/dbproxy.h"

#include "db/dbdrawingfile.h"
#include "db/dbfiler.h"

ACRX_DEFINE_MEMBERS(AcDbProxyObject, AcDbObject, L"ACAD_PROXY_OBJECT")
ACRX_DEFINE_MEMBERS(AcDbProxyEntity, AcDbEntity, L"ACAD_PROXY_ENTITY")

namespace {

Acad::ErrorStatus writeRecord(AcDbDwgFiler* filer, const AcDbProxyRecord& record) {
    filer->writeString(record.className.c_str());
    filer->writeString(record.dxfName.c_str());
    filer->writeString(record.appName.c_str());
    filer->writeInt32(record.proxyFlags);
    filer->writeInt32(record.dwgVersion);
    filer->writeInt32(record.maintenanceVersion);
    filer->writeBool(record.entity);
    // The bytes may contain zeros, so their count goes ahead of them; readRecord sizes its buffer
    // from it.
    filer->writeUInt64(record.bytes.size());
    filer->writeBytes(record.bytes.data(), record.bytes.size());
    return filer->filerStatus();
}

Acad::ErrorStatus readRecord(AcDbDwgFiler* filer, AcDbProxyRecord& record) {
    AcString className, dxfName, appName;
    Adesk::Int32 flags = 0, version = 0, maintenance = 0;
    bool entity = false;
    Adesk::UInt64 size = 0;
    if (filer->readString(className) != Acad::eOk || filer->readString(dxfName) != Acad::eOk ||
        filer->readString(appName) != Acad::eOk || filer->readInt32(&flags) != Acad::eOk ||
        filer->readInt32(&version) != Acad::eOk || filer->readInt32(&maintenance) != Acad::eOk ||
        filer->readBool(&entity) != Acad::eOk || filer->readUInt64(&size) != Acad::eOk) {
        return filer->filerStatus();
    }
    std::string bytes(size, '\0');
    if (filer->readBytes(bytes.data(), size) != Acad::eOk) {
        return filer->filerStatus();
    }
    // Assigned only after the last read has succeeded, so a read that fails partway leaves the
    // proxy's earlier record whole.
    record = {className.str(), dxfName.str(), appName.str(), flags,
              version,         maintenance,   entity,        std::move(bytes)};
    return Acad::eOk;
}

} // namespace

Acad::ErrorStatus AcDbProxyObject::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    return writeRecord(filer, m_record);
}

Acad::ErrorStatus AcDbProxyObject::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    return readRecord(filer, m_record);
}

Acad::ErrorStatus AcDbProxyEntity::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer);
    return es != Acad::eOk ? es : writeRecord(filer, m_record);
}

Acad::ErrorStatus AcDbProxyEntity::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer);
    return es != Acad::eOk ? es : readRecord(filer, m_record);
}

// The two proxy classes share no base that holds the record, so each is tried in turn. The pointer
// leads into the object itself and is good only while that object lives.
const AcDbProxyRecord* acdbProxyRecord(const AcDbObject* object) {
    if (auto* proxy = AcDbProxyObject::cast(object)) {
        return &proxy->proxyRecord();
    }
    if (auto* proxy = AcDbProxyEntity::cast(object)) {
        return &proxy->proxyRecord();
    }
    return nullptr;
}
