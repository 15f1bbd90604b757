/*
 * Files an object's data by walking its field table and switching on each field's kind, which
 * picks both the filer call and the C++ type behind the field's address. In DWG the values go out
 * bare, without group codes, so dwgOut and dwgIn agree only as long as both walk the same table in
 * the same order. DXF reading is led by the incoming items instead, and a cursor spreads repeated
 * group codes over the fields that share them. Points in a plane's coordinates are converted on
 * the way out, and back once the last item is in, when the normal is known.
 */
#include "db/dbfields.h"

#include "db/dbfiler.h"
#include "db/dbinternal.h"
#include "db/dbsymtb.h"
#include "ge/gecircarc3d.h"

#include <cmath>

namespace {

// 180 / pi: an angle of pi / 2 is written to DXF as 90, and 90 is divided back to pi / 2 on
// reading.
constexpr double kDegreesPerRadian = 57.29577951308232;

// The cast is unchecked, so V has to be the type that the field's kind stands for. The accessor
// takes a non-const object, hence the const_cast; the writers only read through the reference.
// Subclass and custom fields are built without an accessor and must not come here, since calling
// an empty std::function throws.
template <class V> V& valueAt(const DbFieldTable::Field& field, const AcDbObject* object) {
    return *static_cast<V*>(field.at(const_cast<AcDbObject*>(object)));
}

AcGePoint3d pointOf(const resbuf& item) {
    return {item.resval.rpoint[0], item.resval.rpoint[1], item.resval.rpoint[2]};
}

// Integers arrive as 16-bit or 32-bit items depending on where the list came from (a file
// or a LISP list).
Adesk::Int32 integerOf(const resbuf& item) {
    // The item's own group code decides which member of the value is filled, not the kind of the
    // field it goes to.
    DxfValueKind kind = dxfValueKind(item.restype);
    return kind == DxfValueKind::kInt32 ? item.resval.rlong : item.resval.rint;
}

} // namespace

// The answer can still be null when no working database is set, which is why dxfIn tests it before
// it looks up a name.
AcDbDatabase* dbFilerDatabase(AcDbDxfFiler* filer, const AcDbObject* object) {
    if (filer != nullptr && filer->database() != nullptr) {
        return filer->database();
    }
    if (object != nullptr && object->database() != nullptr) {
        return object->database();
    }
    return acdbHostApplicationServices()->workingDatabase();
}

std::wstring dbRecordName(AcDbObjectId id) {
    // An id of an object that is no symbol table record gives an empty name too, because the cast
    // fails.
    auto* record = AcDbSymbolTableRecord::cast(DbInternals::peek(id, true));
    return record ? record->name() : L"";
}

DbFieldTable::DbFieldTable(const DbFieldTable& base, std::initializer_list<Field> fields)
    : m_fields(base.m_fields) {
    // The base's fields keep their places in front, so the base part of a DWG record is laid out
    // the same, and a group code used by both is matched to the base's field first.
    m_fields.insert(m_fields.end(), fields.begin(), fields.end());
}

// Points into m_fields, so the result lives as long as the table. Null means that the table has no
// plane, and dxfOut and dxfIn then leave its points as they are.
const DbFieldTable::Field* DbFieldTable::normalField() const {
    for (const Field& field : m_fields) {
        if (field.kind == Kind::kVector && field.group == AcDb::kDxfNormalX) {
            return &field;
        }
    }
    return nullptr;
}

Acad::ErrorStatus DbFieldTable::dwgOut(const AcDbObject* object, AcDbDwgFiler* filer) const {
    for (const Field& field : m_fields) {
        switch (field.kind) {
        case Kind::kSubclass:
            break;
        // Angles stay in radians here; degrees belong to DXF.
        case Kind::kReal:
        case Kind::kAngle:
            filer->writeDouble(valueAt<double>(field, object));
            break;
        // Both kinds go out in world coordinates as they are held, so reading them back does not
        // depend on the normal.
        case Kind::kPoint:
        case Kind::kOcsPoint:
            filer->writePoint3d(valueAt<AcGePoint3d>(field, object));
            break;
        case Kind::kVector:
            filer->writeVector3d(valueAt<AcGeVector3d>(field, object));
            break;
        case Kind::kInt16:
            filer->writeInt16(valueAt<Adesk::Int16>(field, object));
            break;
        case Kind::kInt32:
            filer->writeInt32(valueAt<Adesk::Int32>(field, object));
            break;
        case Kind::kBool:
            filer->writeBool(valueAt<bool>(field, object));
            break;
        case Kind::kText:
            filer->writeString(valueAt<std::wstring>(field, object).c_str());
            break;
        case Kind::kSymbol:
            filer->writeHardPointerId(valueAt<AcDbObjectId>(field, object));
            break;
        case Kind::kCustom:
            // The function's return value is not looked at. A custom part stops the loop by
            // leaving the filer's status other than eOk.
            if (field.custom.dwgOut) {
                field.custom.dwgOut(object, filer);
            }
            break;
        }
        // Stands outside the switch, so this break ends the loop over the fields.
        if (filer->filerStatus() != Acad::eOk) {
            break;
        }
    }
    return filer->filerStatus();
}

// Values are read into locals first, so a record that breaks off leaves the object as it was
// up to the failing item, never with a half-read value.
Acad::ErrorStatus DbFieldTable::dwgIn(AcDbObject* object, AcDbDwgFiler* filer) const {
    for (const Field& field : m_fields) {
        switch (field.kind) {
        case Kind::kSubclass:
            break;
        case Kind::kReal:
        case Kind::kAngle: {
            double value = 0.0;
            if (filer->readDouble(&value) == Acad::eOk) {
                // An infinity or NaN becomes 0, since it would otherwise spread through whatever
                // is computed from the value.
                valueAt<double>(field, object) = std::isfinite(value) ? value : 0.0;
            }
            break;
        }
        case Kind::kPoint:
        case Kind::kOcsPoint: {
            AcGePoint3d value;
            if (filer->readPoint3d(&value) == Acad::eOk) {
                valueAt<AcGePoint3d>(field, object) = value;
            }
            break;
        }
        case Kind::kVector: {
            AcGeVector3d value;
            if (filer->readVector3d(&value) == Acad::eOk) {
                valueAt<AcGeVector3d>(field, object) = value;
            }
            break;
        }
        case Kind::kInt16: {
            Adesk::Int16 value = 0;
            if (filer->readInt16(&value) == Acad::eOk) {
                valueAt<Adesk::Int16>(field, object) = value;
            }
            break;
        }
        case Kind::kInt32: {
            Adesk::Int32 value = 0;
            if (filer->readInt32(&value) == Acad::eOk) {
                valueAt<Adesk::Int32>(field, object) = value;
            }
            break;
        }
        case Kind::kBool: {
            bool value = false;
            if (filer->readBool(&value) == Acad::eOk) {
                valueAt<bool>(field, object) = value;
            }
            break;
        }
        case Kind::kText: {
            AcString value;
            if (filer->readString(value) == Acad::eOk) {
                // The assignment copies the characters, as the local string is gone at the end of
                // the case.
                valueAt<std::wstring>(field, object) = value.kwszPtr();
            }
            break;
        }
        case Kind::kSymbol: {
            AcDbHardPointerId value;
            if (filer->readHardPointerId(&value) == Acad::eOk) {
                valueAt<AcDbObjectId>(field, object) = value;
            }
            break;
        }
        case Kind::kCustom:
            if (field.custom.dwgIn) {
                field.custom.dwgIn(object, filer);
            }
            break;
        }
        if (filer->filerStatus() != Acad::eOk) {
            break;
        }
    }
    return filer->filerStatus();
}

Acad::ErrorStatus DbFieldTable::dxfOut(const AcDbObject* object, AcDbDxfFiler* filer) const {
    const Field* normal = normalField();
    AcGeMatrix3d toOcs;
    // The matrix from plane to world is inverted once for all points of the table. With the normal
    // (0, 0, 1) the plane's axes are the world's and points go out unchanged; without a normal
    // field the matrix stays the identity.
    if (normal != nullptr) {
        toOcs = acgePlaneToWorld(valueAt<AcGeVector3d>(*normal, object)).inverse();
    }
    for (const Field& field : m_fields) {
        switch (field.kind) {
        case Kind::kSubclass:
            filer->writeString(AcDb::kDxfSubclass, field.subclass);
            break;
        case Kind::kReal:
            filer->writeDouble(field.group, valueAt<double>(field, object));
            break;
        case Kind::kAngle:
            filer->writeDouble(field.group, valueAt<double>(field, object) * kDegreesPerRadian);
            break;
        case Kind::kPoint:
            filer->writePoint3d(field.group, valueAt<AcGePoint3d>(field, object));
            break;
        case Kind::kOcsPoint:
            filer->writePoint3d(field.group, toOcs * valueAt<AcGePoint3d>(field, object));
            break;
        case Kind::kVector:
            filer->writeVector3d(field.group, valueAt<AcGeVector3d>(field, object));
            break;
        case Kind::kInt16:
            filer->writeInt16(field.group, valueAt<Adesk::Int16>(field, object));
            break;
        case Kind::kInt32:
            filer->writeInt32(field.group, valueAt<Adesk::Int32>(field, object));
            break;
        case Kind::kBool:
            filer->writeInt16(field.group, valueAt<bool>(field, object) ? 1 : 0);
            break;
        case Kind::kText:
            filer->writeString(field.group, valueAt<std::wstring>(field, object).c_str());
            break;
        case Kind::kSymbol:
            filer->writeString(field.group,
                               dbRecordName(valueAt<AcDbObjectId>(field, object)).c_str());
            break;
        case Kind::kCustom:
            if (field.custom.dxfOut) {
                field.custom.dxfOut(object, filer);
            }
            break;
        }
        if (filer->filerStatus() != Acad::eOk) {
            break;
        }
    }
    return filer->filerStatus();
}

Acad::ErrorStatus DbFieldTable::dxfIn(AcDbObject* object, AcDbDxfFiler* filer) const {
    // The start functions run before it is known what the input holds. A list emptied here stays
    // empty if no item for it follows, unlike plain fields, which keep their values.
    for (const Field& field : m_fields) {
        if (field.kind == Kind::kCustom && field.custom.dxfInStart) {
            field.custom.dxfInStart(object);
        }
    }
    AcDbDatabase* db = dbFilerDatabase(filer, object);
    // Null for an object that is no entity; items that match nothing are then dropped.
    auto* entity = AcDbEntity::cast(object);
    std::vector<const Field*> ocsRead;
    size_t cursor = 0;
    resbuf item;
    while (filer->readItem(&item) == Acad::eOk) {
        // The item is put back so that whoever reads the extended data next finds its first item.
        if (item.restype == AcDb::kDxfRegAppName || item.restype == AcDb::kDxfXDataStart) {
            filer->pushBackItem();
            break;
        }
        if (item.restype == AcDb::kDxfSubclass) {
            continue;
        }
        const Field* match = nullptr;
        // Searches once round the table from the cursor. With the groups 100, 10, 40, 10 the first
        // item 10 matches index 1 and sets the cursor to 2, and the next item 10 passes index 2
        // and matches index 3. The cursor is then 4, which the modulo turns into 0, so the search
        // starts again at the top.
        for (size_t n = 0; n < m_fields.size() && match == nullptr; ++n) {
            const Field& field = m_fields[(cursor + n) % m_fields.size()];
            if (field.kind != Kind::kSubclass && field.kind != Kind::kCustom &&
                field.group == item.restype) {
                match = &field;
                cursor = (cursor + n) % m_fields.size() + 1;
            }
        }
        // Custom parts are asked only when no plain field has the group, in table order until one
        // accepts the item. An item that all of them decline goes to the entity itself.
        if (match == nullptr) {
            bool taken = false;
            for (const Field& field : m_fields) {
                if (field.kind != Kind::kCustom || !field.custom.dxfIn) {
                    continue;
                }
                for (int group : field.custom.groups) {
                    if (group == item.restype && field.custom.dxfIn(object, item)) {
                        taken = true;
                        break;
                    }
                }
                if (taken) {
                    break;
                }
            }
            if (!taken && entity != nullptr) {
                entity->dxfInEntityItem(item, db);
            }
            continue;
        }
        const Field& field = *match;
        switch (field.kind) {
        case Kind::kReal:
            valueAt<double>(field, object) = item.resval.rreal;
            break;
        case Kind::kAngle:
            valueAt<double>(field, object) = item.resval.rreal / kDegreesPerRadian;
            break;
        case Kind::kPoint:
            valueAt<AcGePoint3d>(field, object) = pointOf(item);
            break;
        // The coordinates are stored raw for now and the field is noted, because the normal may
        // come after the points.
        case Kind::kOcsPoint:
            valueAt<AcGePoint3d>(field, object) = pointOf(item);
            ocsRead.push_back(&field);
            break;
        case Kind::kVector: {
            AcGePoint3d p = pointOf(item);
            valueAt<AcGeVector3d>(field, object) = AcGeVector3d(p.x, p.y, p.z);
            break;
        }
        case Kind::kInt16:
            valueAt<Adesk::Int16>(field, object) = static_cast<Adesk::Int16>(integerOf(item));
            break;
        case Kind::kInt32:
            valueAt<Adesk::Int32>(field, object) = integerOf(item);
            break;
        case Kind::kBool:
            valueAt<bool>(field, object) = integerOf(item) != 0;
            break;
        case Kind::kText:
            valueAt<std::wstring>(field, object) = item.resval.rstring ? item.resval.rstring : L"";
            break;
        case Kind::kSymbol:
            if (db != nullptr && item.resval.rstring != nullptr) {
                // The field's table member picks the symbol table to search. The record has to
                // exist already: an unknown name leaves the id as it was.
                AcDbObjectId id = dbFindRecord((db->*field.table)(), item.resval.rstring);
                if (!id.isNull()) {
                    valueAt<AcDbObjectId>(field, object) = id;
                }
            }
            break;
        // The search above skips both kinds, so no match leads here; the cases keep the switch
        // complete.
        case Kind::kSubclass:
        case Kind::kCustom:
            break;
        }
    }
    // Running out of items is the normal end, so that status is cleared and eOk returned. Other
    // failures stay in the filer and reach the caller.
    if (filer->filerStatus() == Acad::eEndOfFile) {
        filer->resetFilerStatus();
    }
    const Field* normal = normalField();
    if (normal != nullptr) {
        AcGeVector3d& n = valueAt<AcGeVector3d>(*normal, object);
        // A zero vector has no direction to normalize, so the world's Z axis takes its place.
        if (n.isZeroLength()) {
            n = AcGeVector3d(0, 0, 1);
        }
        n.normalize();
        AcGeMatrix3d toWorld = acgePlaneToWorld(n);
        // Only points that came with this input are converted. The others are in world coordinates
        // already, and converting them would move them.
        for (const Field* field : ocsRead) {
            valueAt<AcGePoint3d>(*field, object).transformBy(toWorld);
        }
    }
    return filer->filerStatus();
}
