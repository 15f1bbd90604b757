// Small entities for the editor and LISP tests: a segment, a ring and a label, each with its
// DXF fields (so entget, entmake and entmod reach them) and registered with a DXF name and a
// pseudo-constructor, as a module registers its own entities.
#pragma once

#include "db/dbfiler.h"
#include "db/dbmain.h"
#include "db/dbsymtb.h"
#include "gi/acgi.h"
#include "gi/girecorder.h"

#include <cmath>
#include <string>

namespace testents {

// Reads this part's items until the next subclass marker or extended data.
template <class Assign> Acad::ErrorStatus readPart(AcDbDxfFiler* filer, Assign assign) {
    // Each item is handed to assign, which picks out the group codes it knows and lets the rest
    // pass.
    resbuf item;
    while (filer->readItem(&item) == Acad::eOk) {
        if (item.restype == AcDb::kDxfSubclass || item.restype == AcDb::kDxfRegAppName) {
            // The marker belongs to whoever reads next, a derived part or the extended data, so it
            // is put back instead of being swallowed.
            filer->pushBackItem();
            break;
        }
        assign(item);
    }
    // Running out of items is the normal end of an entity's last part. Resetting the status makes
    // the caller see eOk, while other filer errors are still returned.
    if (filer->filerStatus() == Acad::eEndOfFile) {
        filer->resetFilerStatus();
    }
    return filer->filerStatus();
}

// The item must carry a point group code such as 10 or 11, because resval is a union and rpoint is
// read without a check.
inline AcGePoint3d pointOf(const resbuf& item) {
    return {item.resval.rpoint[0], item.resval.rpoint[1], item.resval.rpoint[2]};
}

// Gives an entity class its runtime type. The function-local static registers the class on the
// first desc() call and returns the same descriptor afterwards; AcDbEntity::desc() runs first so
// that the parent exists. The pseudo-constructor calls new CLASS, so the class needs a default
// constructor. cast returns null for a null object or one of another kind.
#define TESTENTS_CLASS(CLASS, DXF)                                                                 \
    static AcRxClass* desc() {                                                                     \
        static AcRxClass* cls = [] {                                                               \
            AcDbEntity::desc();                                                                    \
            return newAcRxClass(                                                                   \
                L## #CLASS, L"AcDbEntity", 0, 0, 0, []() -> AcRxObject* { return new CLASS; },     \
                DXF);                                                                              \
        }();                                                                                       \
        return cls;                                                                                \
    }                                                                                              \
    static CLASS* cast(const AcRxObject* object) {                                                 \
        return object != nullptr && object->isKindOf(desc())                                       \
                   ? static_cast<CLASS*>(const_cast<AcRxObject*>(object))                          \
                   : nullptr;                                                                      \
    }                                                                                              \
    AcRxClass* isA() const override {                                                              \
        return desc();                                                                             \
    }

// A line between two points, and the one entity here that offers object snap points.
class Segment : public AcDbEntity {
public:
    TESTENTS_CLASS(Segment, L"TESTSEGMENT")
    Segment() = default;
    Segment(const AcGePoint3d& a, const AcGePoint3d& b) : start(a), end(b) {}
    AcGePoint3d start, end;

    // Returning true tells the graphics system that the drawing is complete and no per-viewport
    // pass is needed.
    bool worldDraw(AcGiWorldDraw* mode) override {
        AcGePoint3d points[] = {start, end};
        mode->geometry().polyline(2, points);
        return true;
    }
    // Adds both ends for the end snap and the midpoint for the mid snap: from (0,0,0) to (4,2,0)
    // that is (2,1,0). Other modes add nothing and still return eOk, so having no snap point is
    // not an error.
    Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker, const AcGePoint3d&,
                                     const AcGePoint3d&, const AcGeMatrix3d&,
                                     AcGePoint3dArray& snapPoints, AcDbIntArray&) const override {
        if (osnapMode == AcDb::kOsModeEnd) {
            snapPoints.append(start);
            snapPoints.append(end);
        } else if (osnapMode == AcDb::kOsModeMid) {
            snapPoints.append(start + (end - start) / 2);
        }
        return Acad::eOk;
    }
    // The base class writes first, then the subclass marker, then this part's fields. dxfInFields
    // relies on the same order and the same marker text, so change both together.
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override {
        AcDbEntity::dxfOutFields(filer);
        filer->writeString(AcDb::kDxfSubclass, L"TestSegment");
        filer->writePoint3d(10, start);
        filer->writePoint3d(11, end);
        return filer->filerStatus();
    }
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override {
        Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
        // A base class error is passed on as it is; a missing or different marker becomes
        // eBadDxfSequence. After the marker, readPart accepts the fields in any order, and a field
        // that is absent keeps its present value.
        if (es != Acad::eOk || !filer->atSubclassData(L"TestSegment")) {
            return es != Acad::eOk ? es : Acad::eBadDxfSequence;
        }
        return readPart(filer, [&](const resbuf& item) {
            if (item.restype == 10) {
                start = pointOf(item);
            } else if (item.restype == 11) {
                end = pointOf(item);
            }
        });
    }
};

// A circle in the XY plane, stored as group 10 for the center and 40 for the radius.
class Ring : public AcDbEntity {
public:
    TESTENTS_CLASS(Ring, L"TESTRING")
    Ring() = default;
    Ring(const AcGePoint3d& c, double r) : center(c), radius(r) {}
    AcGePoint3d center;
    double radius = 1.0;

    bool worldDraw(AcGiWorldDraw* mode) override {
        mode->geometry().circle(center, radius, {0, 0, 1});
        return true;
    }
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override {
        AcDbEntity::dxfOutFields(filer);
        filer->writeString(AcDb::kDxfSubclass, L"TestRing");
        filer->writePoint3d(10, center);
        filer->writeDouble(40, radius);
        return filer->filerStatus();
    }
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override {
        Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
        if (es != Acad::eOk || !filer->atSubclassData(L"TestRing")) {
            return es != Acad::eOk ? es : Acad::eBadDxfSequence;
        }
        return readPart(filer, [&](const resbuf& item) {
            if (item.restype == 10) {
                center = pointOf(item);
            } else if (item.restype == 40 && item.resval.rreal > 0) {
                // Zero and negative radii are ignored, so the ring keeps the radius it had, which
                // is 1.0 for a new one.
                radius = item.resval.rreal;
            }
        });
    }
};

// One line of text, stored as group 10 for the position, 40 for the height and 1 for the string.
class Label : public AcDbEntity {
public:
    TESTENTS_CLASS(Label, L"TESTLABEL")
    Label() = default;
    Label(const AcGePoint3d& p, double h, const std::wstring& t)
        : position(p), height(h), text(t) {}
    AcGePoint3d position;
    double height = 1.0;
    std::wstring text;

    bool worldDraw(AcGiWorldDraw* mode) override {
        // The text faces up the Z axis and runs along X, with a width factor of 1 and no slant.
        mode->geometry().text(position, {0, 0, 1}, {1, 0, 0}, height, 1.0, 0.0, text.c_str());
        return true;
    }
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override {
        AcDbEntity::dxfOutFields(filer);
        filer->writeString(AcDb::kDxfSubclass, L"TestLabel");
        filer->writePoint3d(10, position);
        filer->writeDouble(40, height);
        filer->writeString(1, text.c_str());
        return filer->filerStatus();
    }
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override {
        Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
        if (es != Acad::eOk || !filer->atSubclassData(L"TestLabel")) {
            return es != Acad::eOk ? es : Acad::eBadDxfSequence;
        }
        return readPart(filer, [&](const resbuf& item) {
            if (item.restype == 10) {
                position = pointOf(item);
            } else if (item.restype == 40) {
                height = item.resval.rreal;
            } else if (item.restype == 1) {
                // Assigning to the wstring copies the characters, so the label does not depend on
                // the item's buffer after the read.
                text = item.resval.rstring;
            }
        });
    }
};

// Draws the entities of a block at a position, as a block reference does.
class Insert : public AcDbEntity {
public:
    TESTENTS_CLASS(Insert, L"TESTINSERT")
    AcDbObjectId blockId;
    AcGePoint3d position;
    double scale = 1.0;

    // Opens the block for reading and draws its entities through a pushed transform, so they stay
    // unchanged in their own coordinates.
    bool worldDraw(AcGiWorldDraw* mode) override {
        AcDbBlockTableRecord* block = nullptr;
        // A block that cannot be opened, for example through a null id, draws nothing and is not
        // reported as a failure.
        if (acdbOpenObject(block, blockId, AcDb::kForRead) != Acad::eOk) {
            return true;
        }
        // Scaling is applied first, about the block's origin, and the move second. With scale 2
        // and position (10,5,0), the block point (1,0,0) lands on (12,5,0). Swapping the factors
        // would scale the position too.
        mode->geometry().pushModelTransform(AcGeMatrix3d::translation(position - AcGePoint3d()) *
                                            AcGeMatrix3d::scaling(scale));
        for (AcDbObjectId id : block->entityIds()) {
            AcDbEntity* entity = nullptr;
            // An entity that will not open, such as an erased one, is skipped and the rest are
            // still drawn.
            if (acdbOpenObject(entity, id, AcDb::kForRead) == Acad::eOk) {
                mode->geometry().draw(entity);
                entity->close();
            }
        }
        // Must match the push above, or whatever is drawn next would inherit this block's
        // transform.
        mode->geometry().popModelTransform();
        block->close();
        return true;
    }
};

// Call this before the entities are used. The hierarchy is built last because it links the classes
// that the desc() calls have just registered. Calling it again registers nothing twice, since each
// descriptor is a static.
inline void registerAll() {
    Segment::desc();
    Ring::desc();
    Label::desc();
    Insert::desc();
    acrxBuildClassHierarchy();
}

// Appends the entity to model space and closes it; its id.
inline AcDbObjectId append(AcDbDatabase* db, AcDbEntity* entity, const ACHAR* layer = nullptr) {
    // The entity must come from new: once appended it belongs to the database, and after the close
    // below the caller should keep the id, not the pointer.
    AcDbBlockTableRecord* space = nullptr;
    acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite);
    AcDbObjectId id;
    space->appendAcDbEntity(id, entity);
    space->close();
    if (layer != nullptr) {
        // Set after appending, when the entity has a database in which the layer name can be
        // looked up. The layer should already exist, for instance through addLayer.
        entity->setLayer(layer);
    }
    entity->close();
    return id;
}

// Creates a layer with the given color index and returns its id, which append does not need
// because it takes the layer by name.
inline AcDbObjectId addLayer(AcDbDatabase* db, const ACHAR* name, Adesk::UInt16 color) {
    AcDbLayerTable* table = nullptr;
    db->getLayerTable(table, AcDb::kForWrite);
    auto* record = new AcDbLayerTableRecord;
    record->setName(name);
    record->setColorIndex(color);
    AcDbObjectId id;
    // The record is named before it is added, as the table files it by name. From here the table
    // owns it, so it is closed and not deleted.
    table->add(id, record);
    record->close();
    table->close();
    return id;
}

// Registers an application name, which has to be in this table before extended data under that
// name can be attached to an entity.
inline void addRegApp(AcDbDatabase* db, const ACHAR* name) {
    AcDbRegAppTable* table = nullptr;
    db->getRegAppTable(table, AcDb::kForWrite);
    auto* record = new AcDbRegAppTableRecord;
    record->setName(name);
    table->add(record);
    record->close();
    table->close();
}

} // namespace testents
