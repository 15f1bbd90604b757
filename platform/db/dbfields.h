// The one description of an entity kind's data: a table of its fields (group code, kind,
// where the value lives), from which its DWG filing (the items in table order) and its DXF
// filing (group codes with the subclass markers other CAD software expects) are both made.
// entget, entmake and entmod go through the entity's dxfOutFields / dxfInFields, so LISP,
// DXF and the native file read the same table.
//
// DXF reading accepts the items in any order and without subclass markers (as entmake
// lists come): an item is matched to the next field with its group code after the last one
// matched, then to any field with it. Fields missing from the input keep their value.
#pragma once

#include "db/dbmain.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

struct resbuf;

class DbFieldTable {
public:
    enum class Kind {
        kSubclass, // a subclass marker (100) in DXF; nothing in DWG
        kReal,     // double
        kAngle,    // double, radians; degrees in DXF
        kPoint,    // AcGePoint3d in world coordinates
        kOcsPoint, // AcGePoint3d kept in world coordinates, written in DXF in the plane's
                   // coordinates of the table's normal field
        kVector,   // AcGeVector3d (a normal field is the one with group 210)
        kInt16,    // Adesk::Int16
        kInt32,    // Adesk::Int32
        kBool,     // bool, 0 or 1 in DXF
        kText,     // std::wstring
        kSymbol,   // AcDbObjectId of a symbol table record: its name in DXF
        kCustom,   // a variable part (vertex lists ...) with functions of its own
    };
    // A variable part: how it writes and reads itself. dxfIn is given each item whose group
    // is one of groups and answers false when the item is not its own.
    struct Custom {
        std::vector<int> groups;
        std::function<Acad::ErrorStatus(const AcDbObject*, AcDbDwgFiler*)> dwgOut;
        std::function<Acad::ErrorStatus(AcDbObject*, AcDbDwgFiler*)> dwgIn;
        std::function<Acad::ErrorStatus(const AcDbObject*, AcDbDxfFiler*)> dxfOut;
        std::function<bool(AcDbObject*, const resbuf&)> dxfIn;
        // Called before the first item is read (to empty a list that will be read anew).
        std::function<void(AcDbObject*)> dxfInStart;
    };
    struct Field {
        int group = 0;
        Kind kind = Kind::kReal;
        std::function<void*(AcDbObject*)> at;
        const ACHAR* subclass = nullptr;
        AcDbObjectId (AcDbDatabase::*table)() const = nullptr;
        Custom custom;
    };

    DbFieldTable(std::initializer_list<Field> fields) : m_fields(fields) {}
    // A table that continues another (a derived class's fields after its base's).
    DbFieldTable(const DbFieldTable& base, std::initializer_list<Field> fields);
    const std::vector<Field>& fields() const { return m_fields; }

    Acad::ErrorStatus dwgOut(const AcDbObject* object, AcDbDwgFiler* filer) const;
    Acad::ErrorStatus dwgIn(AcDbObject* object, AcDbDwgFiler* filer) const;
    Acad::ErrorStatus dxfOut(const AcDbObject* object, AcDbDxfFiler* filer) const;
    // Reads up to the extended data or the end of the items.
    Acad::ErrorStatus dxfIn(AcDbObject* object, AcDbDxfFiler* filer) const;

    // Builders of fields of class T.
    static Field subclass(const ACHAR* name) {
        Field f;
        f.group = AcDb::kDxfSubclass;
        f.kind = Kind::kSubclass;
        f.subclass = name;
        return f;
    }
    template <class T, class M> static Field field(int group, Kind kind, M T::*member) {
        Field f;
        f.group = group;
        f.kind = kind;
        f.at = [member](AcDbObject* object) -> void* {
            return &(static_cast<T*>(object)->*member);
        };
        return f;
    }
    template <class T> static Field real(int group, double T::*member) {
        return field(group, Kind::kReal, member);
    }
    template <class T> static Field angle(int group, double T::*member) {
        return field(group, Kind::kAngle, member);
    }
    template <class T> static Field point(int group, AcGePoint3d T::*member) {
        return field(group, Kind::kPoint, member);
    }
    template <class T> static Field ocsPoint(int group, AcGePoint3d T::*member) {
        return field(group, Kind::kOcsPoint, member);
    }
    template <class T> static Field vector(int group, AcGeVector3d T::*member) {
        return field(group, Kind::kVector, member);
    }
    template <class T> static Field int16(int group, Adesk::Int16 T::*member) {
        return field(group, Kind::kInt16, member);
    }
    template <class T> static Field int32(int group, Adesk::Int32 T::*member) {
        return field(group, Kind::kInt32, member);
    }
    template <class T> static Field boolean(int group, bool T::*member) {
        return field(group, Kind::kBool, member);
    }
    template <class T> static Field text(int group, std::wstring T::*member) {
        return field(group, Kind::kText, member);
    }
    template <class T>
    static Field symbol(int group, AcDbObjectId T::*member,
                        AcDbObjectId (AcDbDatabase::*table)() const) {
        Field f = field(group, Kind::kSymbol, member);
        f.table = table;
        return f;
    }
    static Field custom(Custom custom) {
        Field f;
        f.kind = Kind::kCustom;
        f.custom = std::move(custom);
        return f;
    }

private:
    const Field* normalField() const;
    std::vector<Field> m_fields;
};

// The database a filer's ids and names resolve in: the filer's, else the object's, else the
// working one.
AcDbDatabase* dbFilerDatabase(AcDbDxfFiler* filer, const AcDbObject* object);
// The name of a symbol table record (empty for a null or gone id).
std::wstring dbRecordName(AcDbObjectId id);

// The four filing functions of a class whose data is its field table (fieldTable()), after
// its base's.
#define QV_DB_TABLE_FILING(CLASS, BASE)                                                            \
    Acad::ErrorStatus CLASS::dwgOutFields(AcDbDwgFiler* filer) const {                             \
        Acad::ErrorStatus es = BASE::dwgOutFields(filer);                                          \
        return es == Acad::eOk ? fieldTable().dwgOut(this, filer) : es;                            \
    }                                                                                              \
    Acad::ErrorStatus CLASS::dwgInFields(AcDbDwgFiler* filer) {                                    \
        Acad::ErrorStatus es = BASE::dwgInFields(filer);                                           \
        return es == Acad::eOk ? fieldTable().dwgIn(this, filer) : es;                             \
    }                                                                                              \
    Acad::ErrorStatus CLASS::dxfOutFields(AcDbDxfFiler* filer) const {                             \
        Acad::ErrorStatus es = BASE::dxfOutFields(filer);                                          \
        return es == Acad::eOk ? fieldTable().dxfOut(this, filer) : es;                            \
    }                                                                                              \
    Acad::ErrorStatus CLASS::dxfInFields(AcDbDxfFiler* filer) {                                    \
        Acad::ErrorStatus es = BASE::dxfInFields(filer);                                           \
        return es == Acad::eOk ? fieldTable().dxfIn(this, filer) : es;                             \
    }

// The declarations of the filing functions and the table, for an entity's header.
#define QV_DB_TABLE_FILING_MEMBERS                                                                 \
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;                                   \
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;                            \
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;                                   \
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override
