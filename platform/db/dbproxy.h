// Stands in for the host's proxies: an object read from a drawing file whose class is not
// known here, or whose class answered that the record is newer than it understands
// (eMakeMeProxy). A proxy keeps the record exactly as read and writes it back unchanged, so
// saving a drawing never drops what another module put in it.
#pragma once

#include "db/dbmain.h"

#include <string>

// What the file said of the proxy's class, and the record's bytes (the tagged items of the
// native file, after the class index, handle and owner).
struct AcDbProxyRecord {
    std::wstring className;
    std::wstring dxfName;
    std::wstring appName;
    int proxyFlags = 0;
    int dwgVersion = 0;
    int maintenanceVersion = 0;
    bool entity = false;
    std::string bytes;
};

class AcDbProxyObject : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbProxyObject);
    AcDbProxyObject() = default;
    explicit AcDbProxyObject(AcDbProxyRecord record) : m_record(std::move(record)) {}
    const ACHAR* originalClassName() const { return m_record.className.c_str(); }
    const ACHAR* originalDxfName() const { return m_record.dxfName.c_str(); }
    const AcDbProxyRecord& proxyRecord() const { return m_record; }

    // Other filers (copies, undo) carry the record as one chunk.
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

private:
    AcDbProxyRecord m_record;
};

// Draws nothing: its graphics belong to the class that is missing.
class AcDbProxyEntity : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbProxyEntity);
    AcDbProxyEntity() = default;
    explicit AcDbProxyEntity(AcDbProxyRecord record) : m_record(std::move(record)) {}
    const ACHAR* originalClassName() const { return m_record.className.c_str(); }
    const ACHAR* originalDxfName() const { return m_record.dxfName.c_str(); }
    const AcDbProxyRecord& proxyRecord() const { return m_record; }

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

private:
    AcDbProxyRecord m_record;
};

// The record of a proxy (object or entity), or null for any other object.
const AcDbProxyRecord* acdbProxyRecord(const AcDbObject* object);
