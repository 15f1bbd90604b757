// Stands in for the host's object identities: handles (persistent, per drawing) and object
// ids (in memory, per session), and the conversion to and from the entity names of LISP.
#pragma once

#include "db/acadstrc.h"
#include "ge/acarray.h"
#include "lisp/adsdef.h"
#include "rx/adesk.h"

#include <compare>

class AcDbDatabase;
class AcDbObject;
struct AcDbStub;

// A 64-bit handle, unique in its drawing and kept in the drawing file. Zero is null.
class AcDbHandle {
public:
    AcDbHandle() = default;
    AcDbHandle(Adesk::UInt64 value) : m_value(value) {}
    // From hexadecimal text; anything that is not hexadecimal gives the null handle.
    explicit AcDbHandle(const ACHAR* hexText);

    bool isNull() const { return m_value == 0; }
    void setNull() { m_value = 0; }
    Adesk::UInt64 value() const { return m_value; }
    AcDbHandle& operator++() {
        ++m_value;
        return *this;
    }
    // Upper-case hexadecimal without leading zeros, as in DXF; the buffer needs 17 places.
    void getIntoAsciiBuffer(ACHAR* buffer, size_t size = 17) const;
    auto operator<=>(const AcDbHandle&) const = default;

private:
    Adesk::UInt64 m_value = 0;
};

class AcDbObjectId {
public:
    AcDbObjectId() = default;
    static const AcDbObjectId kNull;

    bool isNull() const { return m_stub == nullptr; }
    void setNull() { m_stub = nullptr; }
    // Refers to an object of a database (which may be erased).
    bool isValid() const;
    bool isErased() const;
    bool isEffectivelyErased() const { return isErased(); }
    AcDbHandle handle() const;
    AcDbDatabase* database() const;

    auto operator<=>(const AcDbObjectId&) const = default;
    bool operator==(const AcDbObjectId&) const = default;

    // The platform's own link from an id to its database entry.
    explicit AcDbObjectId(AcDbStub* stub) : m_stub(stub) {}
    AcDbStub* stub() const { return m_stub; }

private:
    AcDbStub* m_stub = nullptr;
};

// The kinds of reference an object files; in memory they are all plain ids.
class AcDbHardPointerId : public AcDbObjectId {
public:
    AcDbHardPointerId() = default;
    AcDbHardPointerId(const AcDbObjectId& id) : AcDbObjectId(id) {}
};
class AcDbSoftPointerId : public AcDbObjectId {
public:
    AcDbSoftPointerId() = default;
    AcDbSoftPointerId(const AcDbObjectId& id) : AcDbObjectId(id) {}
};
class AcDbHardOwnershipId : public AcDbObjectId {
public:
    AcDbHardOwnershipId() = default;
    AcDbHardOwnershipId(const AcDbObjectId& id) : AcDbObjectId(id) {}
};
class AcDbSoftOwnershipId : public AcDbObjectId {
public:
    AcDbSoftOwnershipId() = default;
    AcDbSoftOwnershipId(const AcDbObjectId& id) : AcDbObjectId(id) {}
};

typedef AcArray<AcDbObjectId> AcDbObjectIdArray;

// An entity name names an object of a live database; names of objects whose database is
// gone, of erased objects and made-up names do not convert (eInvalidInput, eWasErased)
// and are never followed.
Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name);
// eNullObjectId for a null id; the name of an erased object can still be made, it just does
// not convert back.
Acad::ErrorStatus acdbGetAdsName(ads_name name, AcDbObjectId id);
