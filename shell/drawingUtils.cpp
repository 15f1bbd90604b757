/*
 * Gives the rest of the module its common operations on drawings: appending entities, reading and
 * writing extended data, finding blocks and layers, handling selections and drawing block
 * contents. Appending and the block and layer lookups use the current document's database, the
 * LISP selection uses the working database, and drawing uses the database of the reference itself.
 * Tables and records are closed again before a function returns, but an entity that was appended
 * or opened for the caller stays open, and the caller must close it. Result chains belong to
 * whoever received them and are released with acutRelRb.
 */
#include "shell/drawingUtils.h"

#include "apps/acdocman.h"
#include "db/dbdrawingfile.h"
#include "db/dbents.h"
#include "db/dbsymtb.h"
#include "ed/aced.h"
#include "ed/edselect.h"
#include "gi/acgi.h"
#include "lisp/adslib.h"
#include "mfc/uiservice.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Extended data is written and read under this name, so another value would no longer find what
// existing drawings hold.
constexpr const wchar_t* kAppName = L"VELLORAN";
constexpr const wchar_t* kMessageTitle = L"Velloran";
constexpr int kFileNameBuffer = 1024;

// A copy of one item of a chain, alone, allocated as acutRelRb releases it.
resbuf* copyItem(const resbuf* item, int type) {
    resbuf* copy = acutNewRb(type);
    // Strings and binary chunks are held by pointer and need buffers of their own; copying only
    // the pointer would make two chains release the same memory. The type is the one wanted for
    // the copy, which can differ from the item's own code. A null string becomes an empty one.
    if (type == RTSTR || (type >= 0 && type <= 9)) {
        const ACHAR* text = item->resval.rstring ? item->resval.rstring : L"";
        size_t bytes = (std::wcslen(text) + 1) * sizeof(ACHAR);
        copy->resval.rstring = static_cast<ACHAR*>(std::malloc(bytes));
        std::memcpy(copy->resval.rstring, text, bytes);
    } else if (type == 1004) {
        short length = item->resval.rbinary.clen > 0 ? item->resval.rbinary.clen : 0;
        copy->resval.rbinary.clen = length;
        // An empty chunk still gets one byte, so that the copy has a buffer to release.
        copy->resval.rbinary.buf = static_cast<char*>(std::malloc(length > 0 ? length : 1));
        if (length > 0) {
            std::memcpy(copy->resval.rbinary.buf, item->resval.rbinary.buf, length);
        }
    } else {
        copy->resval = item->resval;
    }
    return copy;
}

// Extended data marks its strings with 1000 and result lists with RTSTR; both are accepted as keys
// and values.
bool isStringItem(const resbuf* item) {
    return item->restype == 1000 || item->restype == RTSTR;
}

} // namespace

AcDbDatabase* currentDatabase() {
    AcApDocument* document = acDocManagerPtr()->curDocument();
    return document != nullptr ? document->database() : nullptr;
}

bool redrawScreen() {
    // A null entity name asks for the whole viewport and not for a single entity.
    return acedRedraw(nullptr, 1) == RTNORM;
}

// On success the entity is left open for the caller to close.
Acad::ErrorStatus appendToModelSpace(AcDbEntity* entity) {
    AcDbDatabase* db = currentDatabase();
    AcDbBlockTable* blockTable = nullptr;
    Acad::ErrorStatus es =
        db != nullptr ? db->getBlockTable(blockTable, AcDb::kForRead) : Acad::eNoDocument;
    if (es != Acad::eOk) {
        acedAlert(L"Failed to get block table!");
        return es;
    }
    es = appendToModelSpaceRecord(entity, blockTable);
    blockTable->close();
    return es;
}

// A failed append deletes an entity that is not in a database, so the caller must not touch the
// pointer afterwards. One that is already resident belongs to its drawing and is kept.
Acad::ErrorStatus appendToModelSpaceRecord(AcDbEntity* entity, AcDbBlockTable* blockTable) {
    AcDbBlockTableRecord* model = nullptr;
    Acad::ErrorStatus es = blockTable != nullptr
                               ? blockTable->getAt(ACDB_MODEL_SPACE, model, AcDb::kForWrite)
                               : Acad::eNullObjectPointer;
    if (es != Acad::eOk) {
        acedAlert(L"Failed to get block table record!");
        acutPrintf(L"\n%i", static_cast<int>(es));
        return es;
    }
    es = model->appendAcDbEntity(entity);
    if (es != Acad::eOk && entity != nullptr) {
        acedAlert(L"Failed to append entity!");
        model->close();
        if (!entity->isDatabaseResident()) {
            delete entity; // it never became part of the drawing
        }
        return es;
    }
    model->close();
    return Acad::eOk;
}

Acad::ErrorStatus appendToModelSpaceAndClose(AcDbEntity* entity) {
    if (entity == nullptr) {
        return Acad::eNullEntityPointer;
    }
    Acad::ErrorStatus es = appendToModelSpace(entity);
    if (es == Acad::eOk) {
        // Closed only after success, since a failed append may have deleted the entity.
        entity->close();
    }
    return es;
}

int restypeOfGroupCode(int code) {
    struct Range {
        int first, last, type;
    };
    // Both ends of a range are included and the first match wins. So 1004 has to stand before 999
    // to 1009, or binary chunks would be taken for strings. For example, 40 gives RTREAL, 1005
    // gives RTSTR and 1071 gives RTLONG.
    static constexpr Range kRanges[] = {
        {0, 9, RTSTR},           {10, 17, RT3DPOINT},  {38, 59, RTREAL},      {60, 79, RTSHORT},
        {90, 99, RTLONG},        {100, 102, RTSTR},    {105, 105, RTSTR},     {110, 112, RTSTR},
        {140, 149, RTREAL},      {170, 179, RTSHORT},  {210, 219, RT3DPOINT}, {270, 299, RTSHORT},
        {300, 309, RTSTR},       {310, 369, RTENAME},  {370, 389, RTSHORT},   {390, 399, RTENAME},
        {400, 409, RTSHORT},     {410, 419, RTSTR},    {1004, 1004, 1004},    {999, 1009, RTSTR},
        {1010, 1013, RT3DPOINT}, {1038, 1059, RTREAL}, {1060, 1070, RTSHORT}, {1071, 1071, RTLONG},
    };
    for (const Range& range : kRanges) {
        if (code >= range.first && code <= range.last) {
            return range.type;
        }
    }
    // Negative codes and those from RTNONE upwards are passed through unchanged, as result types
    // are. A code in a gap between the ranges, such as 80, gives RTNONE.
    return code < 0 || code >= RTNONE ? code : RTNONE;
}

// Reads the chain as an application item followed by pairs of key and value. A chain passed in is
// used in place of the object's own data and is released here, so the caller must not use it
// again. The result is a separate copy that the caller releases; it is null when the key is
// missing or has no value.
resbuf* getXDataValue(AcDbObject* object, const CString& key, resbuf* xdata) {
    if (xdata == nullptr) {
        if (object == nullptr) {
            return nullptr;
        }
        xdata = object->xData(kAppName);
        if (xdata == nullptr) {
            return nullptr;
        }
    }
    resbuf* found = nullptr;
    // The walk starts after the application item.
    for (const resbuf* item = xdata->rbnext; item != nullptr; item = item->rbnext) {
        // An item that is not a string cannot be a key and is passed over alone, without skipping
        // a value after it.
        if (!isStringItem(item)) {
            continue;
        }
        if (item->resval.rstring != nullptr && key.str() == item->resval.rstring) {
            if (item->rbnext != nullptr) {
                const resbuf* value = item->rbnext;
                found = copyItem(value,
                                 isStringItem(value) ? RTSTR : restypeOfGroupCode(value->restype));
            }
            break;
        }
        // Skipping the value keeps it from being taken for a key. With the pairs A=B and B=C, a
        // search for B steps over the first B and answers C.
        item = item->rbnext; // its value
        if (item == nullptr) {
            break;
        }
    }
    acutRelRb(xdata);
    return found;
}

// The -3 item marks the start of extended data and the application name follows it, so the first
// real item is two further on. The result points into the chain and must not be released
// separately.
resbuf* firstXDataItem(resbuf* chain) {
    for (resbuf* item = chain; item != nullptr; item = item->rbnext) {
        if (item->restype == -3) {
            return item->rbnext != nullptr ? item->rbnext->rbnext : nullptr;
        }
    }
    return nullptr;
}

// The result is part of the chain, not a copy. To find a repeated code, search again from the item
// after the one found.
resbuf* findGroupCode(resbuf* chain, int code) {
    for (resbuf* item = chain; item != nullptr; item = item->rbnext) {
        if (item->restype == code) {
            return item;
        }
    }
    return nullptr;
}

Acad::ErrorStatus setXDataValue(AcDbObject* object, const CString& key, const CString& value) {
    if (object == nullptr) {
        return Acad::eNullObjectPointer;
    }
    // Builds the layout getXDataValue expects: application name, key, value. setXData replaces
    // what the object held under that name, so earlier pairs do not remain.
    resbuf* chain =
        acutBuildList(1001, kAppName, 1000, key.str().c_str(), 1000, value.str().c_str(), 0);
    Acad::ErrorStatus es = object->setXData(chain);
    acutRelRb(chain);
    return es;
}

// Uses the block already in the drawing if there is one; otherwise it loads a drawing file of the
// same name from the host's search path and inserts it as a block. blockId counts only when the
// answer is true.
bool ensureBlockDefinition(const CString& name, AcDbObjectId& blockId) {
    AcDbDatabase* db = currentDatabase();
    AcDbBlockTable* blocks = nullptr;
    if (db == nullptr || db->getBlockTable(blocks, AcDb::kForRead) != Acad::eOk) {
        return false;
    }
    if (blocks->getAt(name.str().c_str(), blockId) == Acad::eOk) {
        blocks->close();
        return true;
    }
    ACHAR found[kFileNameBuffer];
    std::wstring fileName = name.str() + L".dwg";
    if (acdbHostApplicationServices()->findFile(found, kFileNameBuffer, fileName.c_str()) !=
        Acad::eOk) {
        blocks->close();
        std::wstring text = L"Block " + name.str() +
                            L" could not be found.\nLocate this drawing and place it in your "
                            L"AutoCAD support path.";
        MessageBox(nullptr, text.c_str(), kMessageTitle, MB_OK | MB_ICONSTOP);
        return false;
    }
    // The side database is made without default contents, as readDwgFile needs an empty one to
    // fill, and without a link to a document.
    auto side = std::make_unique<AcDbDatabase>(false, true);
    if (side->readDwgFile(found) != Acad::eOk) {
        blocks->close();
        return false;
    }
    // The table has to be closed before insert, which adds a record to it.
    blocks->close();
    return db->insert(blockId, name.str().c_str(), side.get(), true) == Acad::eOk;
}

// Only looks the layer up; a missing one is not created.
bool getLayerId(const CString& name, AcDbObjectId& layerId) {
    AcDbDatabase* db = currentDatabase();
    AcDbLayerTable* layers = nullptr;
    if (db == nullptr || db->getLayerTable(layers, AcDb::kForRead) != Acad::eOk) {
        return false;
    }
    bool found = layers->getAt(name.str().c_str(), layerId) == Acad::eOk;
    layers->close();
    return found;
}

// The accept function gets each entity open for read and must not close it, because the loop does.
// Entities that cannot be opened are left out.
void lispReturnModelSpaceSelection(bool (*accept)(AcDbEntity*)) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTable* blocks = nullptr;
    if (db == nullptr || db->getBlockTable(blocks, AcDb::kForRead) != Acad::eOk) {
        return;
    }
    AcDbBlockTableRecord* model = nullptr;
    Acad::ErrorStatus es = blocks->getAt(ACDB_MODEL_SPACE, model, AcDb::kForRead);
    blocks->close();
    if (es != Acad::eOk) {
        return;
    }
    resbuf* head = acutBuildList(RTLB, 0);
    resbuf* tail = head;
    int accepted = 0;
    AcDbBlockTableRecordIterator* iterator = nullptr;
    model->newIterator(iterator);
    for (; !iterator->done(); iterator->step()) {
        AcDbEntity* entity = nullptr;
        if (iterator->getEntity(entity, AcDb::kForRead) != Acad::eOk) {
            continue;
        }
        ads_name name;
        if (accept != nullptr && accept(entity) &&
            acdbGetAdsName(name, entity->objectId()) == Acad::eOk) {
            tail->rbnext = acutBuildList(RTENAME, name, 0);
            tail = tail->rbnext;
            ++accepted;
        }
        entity->close();
    }
    delete iterator;
    model->close();
    // Without a match LISP gets nil and not an empty list, so the result can be tested directly.
    if (accepted == 0) {
        acutRelRb(head);
        acedRetNil();
        return;
    }
    tail->rbnext = acutBuildList(RTLE, 0);
    // The chain still belongs to this function after the return value is set, so it is released
    // here as well.
    acedRetList(head);
    acutRelRb(head);
}

// Null covers both a name without an object and an entity that cannot be opened for write. A
// non-null result must be closed by the caller.
AcDbEntity* openEntityForWrite(const ads_name name) {
    AcDbObjectId id;
    AcDbEntity* entity = nullptr;
    if (acdbGetObjectId(id, name) != Acad::eOk ||
        acdbOpenObject(entity, id, AcDb::kForWrite) != Acad::eOk) {
        return nullptr;
    }
    return entity;
}

bool selectFlaggedEntities(const ACHAR* mode, const void* point1, const void* point2,
                           const resbuf* filter, const CString& key, ads_name flagged) {
    ads_name selected;
    if (acedSSGet(mode, point1, point2, filter, selected) != RTNORM) {
        return false;
    }
    // Creates an empty set, so flagged is valid after every true answer, even when no entity
    // carries the flag. The caller frees it.
    acedSSAdd(nullptr, nullptr, flagged);
    Adesk::Int32 count = 0;
    acedSSLength(selected, &count);
    for (Adesk::Int32 i = 0; i < count; ++i) {
        ads_name name;
        if (acedSSName(selected, i, name) != RTNORM) {
            continue;
        }
        AcDbEntity* entity = openEntityForWrite(name);
        if (entity == nullptr) {
            continue;
        }
        resbuf* value = getXDataValue(entity, key);
        // Only the exact string YES counts; other spellings, other types and a missing key leave
        // the entity out.
        if (value != nullptr && value->restype == RTSTR && value->resval.rstring != nullptr &&
            std::wcscmp(value->resval.rstring, L"YES") == 0) {
            acedSSAdd(name, flagged, flagged);
        }
        acutRelRb(value);
        entity->close();
    }
    acedSSFree(selected);
    return true;
}

bool eraseSelection(const ads_name selection) {
    Adesk::Int32 count = 0;
    if (acedSSLength(selection, &count) != RTNORM) {
        return false;
    }
    bool all = true;
    for (Adesk::Int32 i = 0; i < count; ++i) {
        ads_name name;
        AcDbEntity* entity =
            acedSSName(selection, i, name) == RTNORM ? openEntityForWrite(name) : nullptr;
        if (entity == nullptr) {
            all = false;
            continue;
        }
        // erase stands before the && so that it also runs after an earlier failure; the other way
        // round, the first failure would stop the erasing of those that follow. An empty selection
        // answers true.
        all = entity->erase() == Acad::eOk && all;
        entity->close();
    }
    return all;
}

Acad::ErrorStatus addAttributesFromBlock(AcDbBlockReference* reference) {
    if (reference == nullptr) {
        return Acad::eNullEntityPointer;
    }
    AcDbBlockTableRecord* block = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(block, reference->blockTableRecord(), AcDb::kForRead);
    if (es != Acad::eOk) {
        return es;
    }
    AcGeMatrix3d transform = reference->blockTransform();
    for (AcDbObjectId id : block->entityIds()) {
        // Opening as an attribute definition fails for other kinds of entity, which is how lines
        // and texts of the block are skipped.
        AcDbAttributeDefinition* definition = nullptr;
        if (acdbOpenObject(definition, id, AcDb::kForRead) != Acad::eOk) {
            continue;
        }
        // Constant attributes are displayed from the block definition, so the reference gets none
        // of its own for them.
        if (!definition->isConstant()) {
            auto* attribute = new AcDbAttribute;
            attribute->setAttributeFromBlock(definition, transform);
            es = reference->appendAttribute(attribute);
            // An appended attribute belongs to the reference and is only closed; one that was
            // refused is still ours and is deleted. The first refusal ends the loop, and
            // attributes added before it stay.
            if (es == Acad::eOk) {
                attribute->close();
            } else {
                delete attribute;
            }
        }
        definition->close();
        if (es != Acad::eOk) {
            break;
        }
    }
    block->close();
    return es;
}

namespace {

// How deep nested references are followed, so a block that holds itself ends.
constexpr int kMaxBlockNesting = 32;

// Draws the block's entities one by one under the reference's transform, calling itself for nested
// references. Entities on layer 0 are drawn on layerForZero; a null id turns this off. Nested
// calls get the same id, whatever layer the nested reference is on.
void drawBlock(AcGiWorldDraw* worldDraw, const AcDbBlockReference* reference,
               AcDbObjectId layerForZero, int depth) {
    if (depth > kMaxBlockNesting) {
        return;
    }
    AcDbBlockTableRecord* block = nullptr;
    if (acdbOpenObject(block, reference->blockTableRecord(), AcDb::kForRead) != Acad::eOk) {
        return;
    }
    // The ids are copied so that the block can be closed before its contents are drawn, as these
    // may lead back to the same block.
    std::vector<AcDbObjectId> ids = block->entityIds();
    block->close();
    // Each level adds its transform to that of the level above. It must be matched by the pop at
    // the end, so the early returns stand before this line.
    worldDraw->geometry().pushModelTransform(reference->blockTransform());
    for (AcDbObjectId id : ids) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) {
            continue;
        }
        if (auto* nested = AcDbBlockReference::cast(entity)) {
            drawBlock(worldDraw, nested, layerForZero, depth + 1);
        } else if (!layerForZero.isNull() && entity->layerId() == entity->database()->layerZero() &&
                   entity->upgradeOpen() == Acad::eOk) {
            // The layer is changed only for the draw call and set back to layer 0 right after it.
            // If the entity cannot be upgraded to write, it is drawn on the layer it has.
            entity->setLayer(layerForZero);
            worldDraw->geometry().draw(entity);
            entity->setLayer(entity->database()->layerZero());
        } else {
            worldDraw->geometry().draw(entity);
        }
        entity->close();
    }
    worldDraw->geometry().popModelTransform();
}

} // namespace

void drawBlockContents(AcGiWorldDraw* worldDraw, const AcDbBlockReference* reference,
                       const CString& layer) {
    if (worldDraw == nullptr || reference == nullptr) {
        return;
    }
    AcDbObjectId layerId;
    AcDbLayerTable* layers = nullptr;
    AcDbDatabase* db = reference->database();
    if (db != nullptr && db->getLayerTable(layers, AcDb::kForRead) == Acad::eOk) {
        // An unknown layer leaves layerId null, and the contents are then drawn on their own
        // layers.
        layers->getAt(layer.str().c_str(), layerId);
        layers->close();
    }
    drawBlock(worldDraw, reference, layerId, 0);
}

// Answers the origin when the reference cannot be opened, and its insertion point when no
// attribute has the tag. Tags are compared exactly, including case.
AcGePoint3d attributeAlignmentPoint(AcDbObjectId referenceId, const CString& tag) {
    AcDbBlockReference* reference = nullptr;
    if (acdbOpenObject(reference, referenceId, AcDb::kForRead) != Acad::eOk) {
        return AcGePoint3d();
    }
    AcGePoint3d point = reference->position();
    bool found = false;
    reference->forEachAttribute([&](const AcDbEntity* entity) {
        auto* attribute = AcDbAttribute::cast(entity);
        // The walk goes on after a match, so found keeps a later attribute with the same tag from
        // replacing the first.
        if (!found && attribute != nullptr && tag.str() == attribute->tagConst()) {
            point = attribute->alignmentPoint();
            found = true;
        }
    });
    reference->close();
    return point;
}
