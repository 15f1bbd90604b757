/*
 * Converts between database objects and flat chains of group-coded result buffers, in both
 * directions. Reading runs the object's dxfOutFields into a MemoryDxfFiler and copies the items
 * into a chain the caller owns; writing sorts a list into such a filer and hands it to
 * dxfInFields. New entities, walks and table lookups use the working database. Three
 * function-local statics outlive a call: the block being defined, the entities erased here, and a
 * reading position per symbol table. A block definition needs its calls in order: BLOCK, the
 * entities, then ENDBLK.
 */
#include "ed/edentity.h"

#include "db/dbfiler.h"
#include "db/dbinternal.h"
#include "db/dbsymtb.h"
#include "rx/rxdict.h"

#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

AcDbDatabase* drawing() {
    return acdbHostApplicationServices()->workingDatabase();
}

// The size counts the terminator, so "WALL" takes 5 ACHARs. The text must not be null, because
// wcslen reads it unchecked.
ACHAR* copyText(const ACHAR* text) {
    size_t bytes = (std::wcslen(text) + 1) * sizeof(ACHAR);
    auto* copy = static_cast<ACHAR*>(std::malloc(bytes));
    std::memcpy(copy, text, bytes);
    return copy;
}

// Builds a chain the caller releases with acutRelRb.
class ChainBuilder {
public:
    // Releases whatever was not taken, so a function that returns early with a half-built chain,
    // as acdbEntGetX does when dxfOutFields fails, does not leak it.
    ~ChainBuilder() { dbReleaseResbufs(m_head); }
    resbuf* add(short type) {
        auto* rb = new resbuf;
        rb->restype = type;
        if (m_tail != nullptr) {
            m_tail->rbnext = rb;
        } else {
            m_head = rb;
        }
        m_tail = rb;
        return rb;
    }
    void addText(short type, const ACHAR* text) { add(type)->resval.rstring = copyText(text); }
    // Both words of the name are copied into the item, which therefore keeps no pointer to the
    // local array.
    void addName(short type, AcDbObjectId id) {
        ads_name name;
        acdbGetAdsName(name, id);
        resbuf* rb = add(type);
        rb->resval.rlname[0] = name[0];
        rb->resval.rlname[1] = name[1];
    }
    // The value is narrowed to a short, so it has to fit 16 bits; a layer colour does, even
    // negated to -255.
    void addShort(short type, int value) { add(type)->resval.rint = static_cast<short>(value); }
    void addReal(short type, double value) { add(type)->resval.rreal = value; }
    void addPoint(short type, const AcGePoint3d& p) {
        resbuf* rb = add(type);
        rb->resval.rpoint[0] = p.x;
        rb->resval.rpoint[1] = p.y;
        rb->resval.rpoint[2] = p.z;
    }
    // Takes over the chain: from here on it is released or handed out with the rest. A null chain
    // changes nothing.
    void append(resbuf* chain) {
        if (chain == nullptr) {
            return;
        }
        if (m_tail != nullptr) {
            m_tail->rbnext = chain;
        } else {
            m_head = chain;
        }
        m_tail = chain;
        // The tail has to end on the last item of the appended chain, because add links the next
        // item behind it. Stopping at the chain's first item would make that add cut off the
        // others.
        while (m_tail->rbnext != nullptr) {
            m_tail = m_tail->rbnext;
        }
    }
    // Hands the chain to the caller and empties the builder, so the destructor finds nothing left
    // to release. An unused builder gives null.
    resbuf* take() {
        resbuf* head = m_head;
        m_head = m_tail = nullptr;
        return head;
    }

private:
    resbuf* m_head = nullptr;
    resbuf* m_tail = nullptr;
};

bool isReferenceCode(int code) {
    return dxfValueKind(code) == DxfValueKind::kHandle;
}

// A null name and one that does not convert both come back as a null id, so callers need a single
// isNull test.
AcDbObjectId idOfName(const ads_name name) {
    AcDbObjectId id;
    if (name == nullptr || acdbGetObjectId(id, name) != Acad::eOk) {
        return AcDbObjectId();
    }
    return id;
}

// Appends what the filer holds, references turned from handles into entity names (a
// reference to nothing is left out, as the host leaves it).
void appendFilerItems(MemoryDxfFiler& filer, AcDbDatabase* db, ChainBuilder& out) {
    filer.rewind();
    resbuf item;
    while (filer.readItem(&item) == Acad::eOk) {
        if (isReferenceCode(item.restype)) {
            // Without a database no handle can be resolved, so the references are all left out in
            // that case.
            AcDbStub* stub = db ? db->stubForHandle(AcDbHandle(item.resval.rstring)) : nullptr;
            if (stub != nullptr) {
                out.addName(item.restype, AcDbObjectId(stub));
            }
            continue;
        }
        // The item is unlinked before it is copied, so the copy can hold this one item and nothing
        // that rbnext might still point to.
        item.rbnext = nullptr;
        out.append(dbCopyResbuf(&item));
    }
}

// The chain as the items a DXF filer reads: references back to handles.
bool writeItem(MemoryDxfFiler& filer, const resbuf* rb) {
    // The way back from appendFilerItems: the entity name becomes handle text under the same group
    // code. Unlike there, a reference that does not convert is not skipped but makes the whole
    // list fail.
    if (isReferenceCode(rb->restype)) {
        AcDbObjectId id = idOfName(rb->resval.rlname);
        if (id.isNull()) {
            return false;
        }
        // Room for 16 hexadecimal digits, a full 64-bit handle, and the terminator. The temporary
        // item borrows this buffer, so it must not be used after this block.
        ACHAR handle[17];
        id.handle().getIntoAsciiBuffer(handle);
        resbuf text;
        text.restype = rb->restype;
        text.resval.rstring = handle;
        return filer.writeItem(text) == Acad::eOk;
    }
    // A text code without a string is an error in the list, not an empty text, so it is refused
    // before it reaches the filer.
    if ((dxfValueKind(rb->restype) == DxfValueKind::kText) && rb->resval.rstring == nullptr) {
        return false;
    }
    return filer.writeItem(*rb) == Acad::eOk;
}

// Answers the first item with the code. The search ends at -3, so extended data is never mistaken
// for a field; the code is compared before that test, so -3 itself can still be found. A null
// chain gives null.
const resbuf* findCode(const resbuf* chain, int code) {
    for (; chain != nullptr; chain = chain->rbnext) {
        if (chain->restype == code) {
            return chain;
        }
        if (chain->restype == -3) {
            break;
        }
    }
    return nullptr;
}

// The codes the entity part of every entity files.
bool isEntityPartCode(int code) {
    static const std::set<int> kCodes = {6, 8, 48, 60, 62, 67, 284, 347, 370, 410, 420, 430, 440};
    return kCodes.count(code) != 0;
}

// Sorts a list's items into the parts of the entity that file them, in the order its own
// output has them, so a list written by hand (without subclass markers) reads as the
// entity's own list would. A list with markers is taken as it stands.
bool fillInputFiler(const AcDbEntity* entity, const resbuf* list, MemoryDxfFiler& filer) {
    std::vector<const resbuf*> items;
    bool hasMarkers = false;
    // Collects the field items and stops at the extended data, which readList sets separately. A
    // 330 counts as the owner until the first subclass marker and as a field after it: in 330,
    // 100, 330 the first is dropped and the last is kept. A list with no marker loses all its 330
    // items here.
    for (const resbuf* rb = list; rb != nullptr && rb->restype != -3; rb = rb->rbnext) {
        if (rb->restype == -1 || rb->restype == 0 || rb->restype == 5 ||
            (rb->restype == 330 && !hasMarkers)) {
            continue; // the header: name, type, handle and owner are not the fields'
        }
        hasMarkers = hasMarkers || rb->restype == AcDb::kDxfSubclass;
        items.push_back(rb);
    }
    if (hasMarkers) {
        for (const resbuf* rb : items) {
            if (!writeItem(filer, rb)) {
                return false;
            }
        }
        return true;
    }
    // The entity's present output serves as the template: its markers give the parts and their
    // order, and the codes seen after a marker tell which part files them. The values are not
    // used.
    MemoryDxfFiler layoutFiler(entity->database());
    entity->dxfOutFields(&layoutFiler);
    struct Part {
        std::wstring marker;
        std::set<int> codes;
        std::vector<const resbuf*> items;
    };
    std::vector<Part> parts;
    resbuf item;
    layoutFiler.rewind();
    while (layoutFiler.readItem(&item) == Acad::eOk) {
        if (item.restype == AcDb::kDxfSubclass) {
            // A marker opens a part and the codes that follow belong to it until the next marker;
            // codes ahead of the first marker are ignored. The marker text is copied into the part
            // because item is reused by the next read.
            parts.push_back({item.resval.rstring, {}, {}});
        } else if (!parts.empty()) {
            parts.back().codes.insert(item.restype);
        }
    }
    // An entity that writes no markers gets one nameless part. This keeps parts.back() valid
    // below, and all items go out in list order with no marker written.
    if (parts.empty()) {
        parts.push_back({L"", {}, {}});
    }
    for (const resbuf* rb : items) {
        // A code the template does not show falls to the last part. Otherwise the first part that
        // files the code wins, so when two parts both write 10, an unmarked 10 goes to the earlier
        // one.
        Part* home = &parts.back();
        // Common entity codes are placed by the fixed list and not by the template, so a colour
        // (62) reaches AcDbEntity even when the entity's present output has no 62.
        if (isEntityPartCode(rb->restype)) {
            for (auto& part : parts) {
                if (part.marker == L"AcDbEntity") {
                    home = &part;
                    break;
                }
            }
        } else {
            for (auto& part : parts) {
                if (part.codes.count(rb->restype) != 0) {
                    home = &part;
                    break;
                }
            }
        }
        home->items.push_back(rb);
    }
    // Writes the parts in template order, keeping the list's order inside a part. If the template
    // is AcDbEntity with 8 and then AcDbCircle with 10 and 40, the list 40, 8, 10 goes out as
    // AcDbEntity, 8, AcDbCircle, 40, 10.
    for (const auto& part : parts) {
        if (!part.marker.empty()) {
            filer.writeString(AcDb::kDxfSubclass, part.marker.c_str());
        }
        for (const resbuf* rb : part.items) {
            if (!writeItem(filer, rb)) {
                return false;
            }
        }
    }
    return true;
}

// The -3 part of a list as a chain setXData takes (a copy the caller releases).
resbuf* extendedDataOf(const resbuf* list) {
    const resbuf* rb = list;
    while (rb != nullptr && rb->restype != -3) {
        rb = rb->rbnext;
    }
    if (rb == nullptr) {
        return nullptr;
    }
    // The -3 item itself is not copied; the chain starts with the item after it. A list that ends
    // at -3 gives null, which readList treats like a list without extended data.
    ChainBuilder out;
    for (rb = rb->rbnext; rb != nullptr; rb = rb->rbnext) {
        resbuf copy = *rb;
        copy.rbnext = nullptr;
        out.append(dbCopyResbuf(&copy));
    }
    return out.take();
}

// Reads the list into the entity (open for write) and sets its extended data.
bool readList(AcDbEntity* entity, const resbuf* list) {
    MemoryDxfFiler filer(entity->database());
    if (!fillInputFiler(entity, list, filer)) {
        return false;
    }
    // The filer stands at its end after the writing, so it is rewound before the entity reads from
    // it.
    filer.rewind();
    if (entity->dxfInFields(&filer) != Acad::eOk) {
        return false;
    }
    // Extended data comes after the fields, so a list whose fields are refused leaves the entity's
    // extended data as it was.
    resbuf* xdata = extendedDataOf(list);
    bool ok = xdata == nullptr || entity->setXData(xdata) == Acad::eOk;
    dbReleaseResbufs(xdata);
    return ok;
}

// Classes with an empty DXF name are passed over, and so are those not derived from AcDbEntity, so
// a list cannot make a non-graphical object through its type name. Null when nothing matches.
AcRxClass* classOfDxfName(const std::wstring& type) {
    for (const auto& [name, entry] : acrxClassDictionary()->entries()) {
        auto* cls = static_cast<AcRxClass*>(entry);
        if (cls->dxfName()[0] != 0 && dbNamesEqual(cls->dxfName(), type.c_str()) &&
            cls->isDerivedFrom(AcDbEntity::desc())) {
            return cls;
        }
    }
    return nullptr;
}

const AcDbBlockTableRecord* modelSpace(AcDbDatabase* db) {
    return db ? AcDbBlockTableRecord::cast(DbInternals::peek(db->modelSpaceId())) : nullptr;
}

// Entities that acdbEntDel erased, so a second call can find them again (their names no
// longer convert).
std::map<Adesk::Int64, AcDbObjectId>& deletedByName() {
    // Keyed by the first word of the ads_name, the part acdbEntDel looks up when a name no longer
    // converts. It lives as long as the program.
    static std::map<Adesk::Int64, AcDbObjectId> deleted;
    return deleted;
}

std::wstring upper(const ACHAR* text) {
    std::wstring out = text ? text : L"";
    for (auto& c : out) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    return out;
}

// The table of that DXF name in the working database, or null.
const AcDbSymbolTable* tableNamed(const ACHAR* name, std::wstring& type) {
    AcDbDatabase* db = drawing();
    // The upper-cased name is handed back through type even when the table is not found. Callers
    // use it as the key of the table's cursor and as the 0 item, so "layer" and "LAYER" share one
    // position.
    type = upper(name);
    if (db == nullptr) {
        return nullptr;
    }
    AcDbObjectId id = type == L"LAYER"   ? db->layerTableId()
                      : type == L"LTYPE" ? db->linetypeTableId()
                      : type == L"STYLE" ? db->textStyleTableId()
                      : type == L"BLOCK" ? db->blockTableId()
                      : type == L"APPID" ? db->regAppTableId()
                                         : AcDbObjectId();
    return AcDbSymbolTable::cast(DbInternals::peek(id));
}

// Builds the caller-owned list that acdbTblSearch and acdbTblNext answer. An id that does not lead
// to a live table record gives null.
resbuf* recordList(const std::wstring& type, AcDbObjectId id) {
    auto* record = AcDbSymbolTableRecord::cast(DbInternals::peek(id));
    if (record == nullptr) {
        return nullptr;
    }
    ChainBuilder out;
    out.addText(0, type.c_str());
    out.addText(2, record->name());
    int flags = 0;
    if (auto* layer = AcDbLayerTableRecord::cast(record)) {
        // Bit 1 is frozen and bit 4 is locked, so a layer that is both files 5. makeTableRecord
        // reads the same bits back.
        flags = (layer->isFrozen() ? 1 : 0) | (layer->isLocked() ? 4 : 0);
        out.addShort(70, flags);
        // The sign carries the off state: colour 3 is filed as 3 when the layer is on and as -3
        // when it is off.
        out.addShort(62, layer->isOff() ? -layer->colorIndex() : layer->colorIndex());
        auto* linetype = AcDbSymbolTableRecord::cast(DbInternals::peek(layer->linetypeObjectId()));
        out.addText(6, linetype ? linetype->name() : ACDB_CONTINUOUS);
    } else if (auto* style = AcDbTextStyleTableRecord::cast(record)) {
        out.addShort(70, 0);
        out.addReal(40, style->textSize());
        out.addReal(41, style->xScale());
        out.addReal(50, style->obliquingAngle());
        out.addText(3, style->fileName());
    } else if (auto* linetype = AcDbLinetypeTableRecord::cast(record)) {
        out.addShort(70, 0);
        out.addText(3, linetype->comments());
    } else if (auto* block = AcDbBlockTableRecord::cast(record)) {
        out.addShort(70, 0);
        out.addPoint(10, block->origin());
        // Gives the first entity that is still alive. Ids that lead to nothing are skipped, and a
        // block without live entities gets no -2 item.
        for (AcDbObjectId entity : block->entityIds()) {
            if (DbInternals::peek(entity) != nullptr) {
                out.addName(-2, entity);
                break;
            }
        }
    } else {
        out.addShort(70, 0);
    }
    return out.take();
}

// Names the new record and adds it to the table (open for write); it is closed, or freed when
// the table refuses it.
Acad::ErrorStatus addRecord(AcDbSymbolTable* table, AcDbSymbolTableRecord* record,
                            const ACHAR* name) {
    // The name is set first, so a record with a refused name never gets to the table. Whichever
    // way it ends, the caller must not touch the record afterwards, but still has to close the
    // table.
    Acad::ErrorStatus es = record->setName(name);
    if (es == Acad::eOk) {
        es = table->add(record);
    }
    if (es == Acad::eOk) {
        record->close();
    } else {
        delete record;
    }
    return es;
}

// The index of the next record acdbTblNext looks at, by upper-case table name. A table not walked
// yet starts at 0, because the map creates the missing entry with that value.
std::map<std::wstring, size_t>& tableCursors() {
    static std::map<std::wstring, size_t> cursors;
    return cursors;
}

void setName(ads_name result, AcDbObjectId id) {
    acdbGetAdsName(result, id);
}

} // namespace

std::wstring edDxfTypeName(const AcDbObject* object) {
    // Climbs from the object's own class through its parents until one has a DXF name. A null
    // object, or a line of classes without one, gives an empty text.
    for (AcRxClass* cls = object ? object->isA() : nullptr; cls != nullptr; cls = cls->myParent()) {
        if (cls->dxfName()[0] != 0) {
            return cls->dxfName();
        }
    }
    return L"";
}

resbuf* acdbEntGet(const ads_name entity) {
    return acdbEntGetX(entity, nullptr);
}

resbuf* acdbEntGetX(const ads_name entity, const resbuf* apps) {
    AcDbObjectId id = idOfName(entity);
    AcDbObjectPointer<AcDbObject> object(id, AcDb::kForRead);
    if (object.openStatus() != Acad::eOk) {
        return nullptr;
    }
    ChainBuilder out;
    out.addName(-1, id);
    out.addText(0, edDxfTypeName(object.object()).c_str());
    if (!object->ownerId().isNull()) {
        out.addName(330, object->ownerId());
    }
    ACHAR handle[17];
    id.handle().getIntoAsciiBuffer(handle);
    out.addText(5, handle);
    // The fields go to a filer first and not straight to the chain, because their references are
    // handles there and have to become entity names.
    MemoryDxfFiler filer(id.database());
    if (object->dxfOutFields(&filer) != Acad::eOk) {
        return nullptr;
    }
    appendFilerItems(filer, id.database(), out);
    bool xdataStarted = false;
    for (const resbuf* app = apps; app != nullptr; app = app->rbnext) {
        if (app->restype != RTSTR || app->resval.rstring == nullptr) {
            continue;
        }
        // xData reads a null name as all applications. The loop ends after "*", since any further
        // name would add data that is already in the list.
        bool all = std::wcscmp(app->resval.rstring, L"*") == 0;
        resbuf* data = object->xData(all ? nullptr : app->resval.rstring);
        if (data == nullptr) {
            continue;
        }
        // The -3 item is written once, ahead of the first data found. When none of the named
        // applications has data on the object, the list has no -3 part.
        if (!xdataStarted) {
            out.add(-3);
            xdataStarted = true;
        }
        out.append(data);
        if (all) {
            break;
        }
    }
    return out.take();
}

int acdbEntMod(const resbuf* list) {
    const resbuf* nameItem = findCode(list, -1);
    if (nameItem == nullptr) {
        return RTERROR;
    }
    AcDbObjectId id = idOfName(nameItem->resval.rlname);
    AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForWrite);
    if (entity.openStatus() != Acad::eOk) {
        return RTERROR;
    }
    // The type is compared before anything is read, so a list meant for another kind of entity
    // changes nothing. A list without a 0 item is accepted.
    const resbuf* type = findCode(list, 0);
    if (type != nullptr && (type->resval.rstring == nullptr ||
                            !dbNamesEqual(edDxfTypeName(entity.object()), type->resval.rstring))) {
        return RTERROR;
    }
    return readList(entity.object(), list) ? RTNORM : RTERROR;
}

namespace {

// A block definition being made: (0 . "BLOCK") starts it, the entities made next go into it,
// (0 . "ENDBLK") adds it to the block table.
struct PendingBlock {
    bool open = false;
    AcDbDatabase* db = nullptr;
    std::wstring name;
    AcGePoint3d origin;
    // Owned here until ENDBLK passes them to the database. Assigning a fresh PendingBlock
    // therefore also deletes the entities that were not handed over.
    std::vector<std::unique_ptr<AcDbEntity>> entities;
};

PendingBlock& pendingBlock() {
    static PendingBlock block;
    return block;
}

int startBlock(AcDbDatabase* db, const resbuf* list) {
    const resbuf* name = findCode(list, 2);
    const resbuf* origin = findCode(list, 10);
    PendingBlock& block = pendingBlock();
    // All checks come before the state is touched, so a refused BLOCK list leaves a definition
    // already under way as it was. The name must not be in the block table yet.
    auto* table = AcDbBlockTable::cast(DbInternals::peek(db->blockTableId()));
    if (name == nullptr || name->resval.rstring == nullptr || table == nullptr ||
        table->has(name->resval.rstring)) {
        return RTERROR;
    }
    // An accepted BLOCK list drops an unfinished definition along with its entities. Without a 10
    // item the origin stays at 0,0,0.
    block = PendingBlock();
    block.open = true;
    block.db = db;
    block.name = name->resval.rstring;
    if (origin != nullptr) {
        block.origin.set(origin->resval.rpoint[0], origin->resval.rpoint[1],
                         origin->resval.rpoint[2]);
    }
    return RTNORM;
}

int endBlock(AcDbDatabase* db) {
    PendingBlock& block = pendingBlock();
    // ENDBLK needs an open definition begun in the same database. If the working database has
    // changed since, the definition is thrown away and not added to the wrong drawing.
    if (!block.open || block.db != db) {
        block = PendingBlock();
        return RTERROR;
    }
    AcDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, AcDb::kForWrite) != Acad::eOk) {
        block = PendingBlock();
        return RTERROR;
    }
    auto* record = new AcDbBlockTableRecord;
    Acad::ErrorStatus es = record->setName(block.name.c_str());
    if (es == Acad::eOk) {
        // The record joins the table before it gets its entities, because a block table record
        // must belong to a database before entities can be appended to it.
        es = table->add(record);
    }
    table->close();
    if (es != Acad::eOk) {
        delete record;
        block = PendingBlock();
        return RTERROR;
    }
    record->setOrigin(block.origin);
    for (auto& entity : block.entities) {
        // Once appended, the entity belongs to the database, so it is released from the unique_ptr
        // and closed, not deleted. One the record refuses stays owned here and goes with the reset
        // below.
        if (record->appendAcDbEntity(entity.get()) == Acad::eOk) {
            entity.release()->close();
        }
    }
    record->close();
    block = PendingBlock();
    return RTNORM;
}

// (0 . "LAYER"), "LTYPE" and "APPID" lists make symbol table records.
int makeTableRecord(AcDbDatabase* db, const std::wstring& type, const resbuf* list) {
    const resbuf* name = findCode(list, 2);
    if (name == nullptr || name->resval.rstring == nullptr) {
        return RTERROR;
    }
    // Application names go through acdbRegApp, so a name that is already registered gives RTERROR
    // here as well.
    if (type == L"APPID") {
        return acdbRegApp(name->resval.rstring);
    }
    AcDbObjectId tableId = type == L"LAYER" ? db->layerTableId() : db->linetypeTableId();
    AcDbSymbolTable* table = nullptr;
    if (acdbOpenObject(table, tableId, AcDb::kForWrite) != Acad::eOk) {
        return RTERROR;
    }
    AcDbSymbolTableRecord* record = nullptr;
    if (type == L"LAYER") {
        auto* layer = new AcDbLayerTableRecord;
        record = layer;
        // The reverse of recordList: a negative colour turns the layer off and its absolute value
        // is the colour, so -3 means off with colour 3. Values outside 1 to 255, such as 0 or 256,
        // leave the new record's own colour.
        if (const resbuf* color = findCode(list, 62)) {
            int index = color->resval.rint;
            if (index < 0) {
                layer->setIsOff(true);
                index = -index;
            }
            if (index >= 1 && index <= 255) {
                layer->setColorIndex(static_cast<Adesk::UInt16>(index));
            }
        }
        if (const resbuf* flags = findCode(list, 70)) {
            layer->setIsFrozen((flags->resval.rint & 1) != 0);
            layer->setIsLocked((flags->resval.rint & 4) != 0);
        }
        // Continuous is the fallback both for a list without a 6 item and for a linetype name the
        // drawing does not have, so the layer always gets a linetype set.
        AcDbObjectId linetype = db->continuousLinetype();
        if (const resbuf* name6 = findCode(list, 6); name6 && name6->resval.rstring) {
            AcDbObjectId named = dbFindRecord(db->linetypeTableId(), name6->resval.rstring);
            if (!named.isNull()) {
                linetype = named;
            }
        }
        layer->setLinetypeObjectId(linetype);
    } else {
        auto* linetype = new AcDbLinetypeTableRecord;
        record = linetype;
        if (const resbuf* comments = findCode(list, 3); comments && comments->resval.rstring) {
            linetype->setComments(comments->resval.rstring);
        }
    }
    // addRecord closes or deletes the record, so what is left here is the table, which has to stay
    // open for write until the record is in.
    Acad::ErrorStatus es = addRecord(table, record, name->resval.rstring);
    table->close();
    return es == Acad::eOk ? RTNORM : RTERROR;
}

} // namespace

int acdbEntMake(const resbuf* list) {
    AcDbDatabase* db = drawing();
    const resbuf* type = findCode(list, 0);
    if (db == nullptr || type == nullptr || type->resval.rstring == nullptr) {
        return RTERROR;
    }
    if (dbNamesEqual(L"BLOCK", type->resval.rstring)) {
        return startBlock(db, list);
    }
    if (dbNamesEqual(L"ENDBLK", type->resval.rstring)) {
        return endBlock(db);
    }
    // The table name passed on is the literal from this loop, not the text of the list.
    // makeTableRecord compares it exactly, so it has to arrive in capitals.
    for (const wchar_t* table : {L"LAYER", L"LTYPE", L"APPID"}) {
        if (dbNamesEqual(table, type->resval.rstring)) {
            return makeTableRecord(db, table, list);
        }
    }
    AcRxClass* cls = classOfDxfName(type->resval.rstring);
    if (cls == nullptr) {
        return RTERROR;
    }
    // When the new object is not an entity the cast gives null and the unique_ptr holds nothing,
    // so the object is deleted through made.
    AcDbObject* made = dbNewObjectOfClass(cls);
    std::unique_ptr<AcDbEntity> entity(AcDbEntity::cast(made));
    if (!entity) {
        delete made;
        return RTERROR;
    }
    // Defaults are set before the list is read, so the list's own values replace them and whatever
    // it leaves out keeps the database's settings.
    entity->setDatabaseDefaults(db);
    if (!readList(entity.get(), list)) {
        return RTERROR;
    }
    // While a definition is open in this database, a new entity waits in the pending block. It is
    // not in the database yet, so acdbEntLast and acdbEntNext do not find it.
    if (pendingBlock().open && pendingBlock().db == db) {
        pendingBlock().entities.push_back(std::move(entity));
        return RTNORM;
    }
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk) {
        return RTERROR;
    }
    Acad::ErrorStatus es = space->appendAcDbEntity(entity.get());
    space->close();
    if (es != Acad::eOk) {
        return RTERROR;
    }
    // The database owns the entity after a successful append, so it is released and closed. On the
    // error returns above, the unique_ptr still owns it and deletes it.
    entity.release()->close();
    return RTNORM;
}

int acdbEntDel(const ads_name entity) {
    if (entity == nullptr) {
        return RTERROR;
    }
    AcDbObjectId id = idOfName(entity);
    bool erasing = true;
    // A name that converts is alive and gets erased; one that does not must be among those erased
    // here, and is restored. Calling this three times with one name thus erases, restores and
    // erases again.
    if (id.isNull()) {
        auto found = deletedByName().find(entity[0]);
        if (found == deletedByName().end() || !found->second.isValid()) {
            return RTERROR;
        }
        id = found->second;
        erasing = false;
    }
    // The last argument lets an erased entity be opened, which the restoring branch needs.
    AcDbObjectPointer<AcDbEntity> object(id, AcDb::kForWrite, true);
    if (object.openStatus() != Acad::eOk || object->erase(erasing) != Acad::eOk) {
        return RTERROR;
    }
    // The map changes only after erase has succeeded, so a refused call leaves the name as it was
    // for another try.
    if (erasing) {
        deletedByName()[entity[0]] = id;
    } else {
        deletedByName().erase(entity[0]);
    }
    return RTNORM;
}

int acdbEntLast(ads_name result) {
    const AcDbBlockTableRecord* space = modelSpace(drawing());
    if (space == nullptr || result == nullptr) {
        return RTERROR;
    }
    const auto& ids = space->entityIds();
    // Runs backwards from the newest id and passes over those that no longer lead to a live
    // entity.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        if (DbInternals::peek(*it) != nullptr) {
            setName(result, *it);
            return RTNORM;
        }
    }
    return RTERROR;
}

int acdbEntNext(const ads_name entity, ads_name result) {
    const AcDbBlockTableRecord* space = modelSpace(drawing());
    if (space == nullptr || result == nullptr) {
        return RTERROR;
    }
    const auto& ids = space->entityIds();
    size_t start = 0;
    if (entity != nullptr && !ads_name_nil(entity)) {
        AcDbObjectId after = idOfName(entity);
        if (after.isNull()) {
            return RTERROR;
        }
        // Starting past the end is the answer for a name that is not in model space, for example
        // an entity inside a block: the loop below finds nothing and RTERROR follows.
        start = ids.size();
        for (size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] == after) {
                start = i + 1;
                break;
            }
        }
    }
    // Skips dead entities: with ids A, B, C and B erased, asking after A starts at index 1 and
    // answers C. The given name was converted before result is written, so a caller may pass the
    // same ads_name for both.
    for (size_t i = start; i < ids.size(); ++i) {
        if (DbInternals::peek(ids[i]) != nullptr) {
            setName(result, ids[i]);
            return RTNORM;
        }
    }
    return RTERROR;
}

int acdbHandEnt(const ACHAR* handle, ads_name result) {
    AcDbDatabase* db = drawing();
    AcDbHandle value(handle);
    if (db == nullptr || result == nullptr || value.isNull()) {
        return RTERROR;
    }
    AcDbStub* stub = db->stubForHandle(value);
    // A handle can still have its stub when the object is gone, so finding the stub is not enough;
    // the object has to be there too.
    if (stub == nullptr || DbInternals::peek(AcDbObjectId(stub)) == nullptr) {
        return RTERROR;
    }
    setName(result, AcDbObjectId(stub));
    return RTNORM;
}

resbuf* acdbTblSearch(const ACHAR* table, const ACHAR* name, int setNext) {
    std::wstring type;
    const AcDbSymbolTable* symbols = tableNamed(table, type);
    if (symbols == nullptr || name == nullptr) {
        return nullptr;
    }
    AcDbObjectId id;
    if (symbols->getAt(name, id) != Acad::eOk) {
        return nullptr;
    }
    // Puts the cursor one past the record found: a record at index 2 sets it to 3, where
    // acdbTblNext goes on. Without setNext the table's position is left alone.
    if (setNext) {
        const auto& ids = symbols->recordIds();
        for (size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] == id) {
                tableCursors()[type] = i + 1;
            }
        }
    }
    return recordList(type, id);
}

resbuf* acdbTblNext(const ACHAR* table, int rewind) {
    std::wstring type;
    const AcDbSymbolTable* symbols = tableNamed(table, type);
    if (symbols == nullptr) {
        return nullptr;
    }
    size_t& cursor = tableCursors()[type];
    if (rewind) {
        cursor = 0;
    }
    const auto& ids = symbols->recordIds();
    while (cursor < ids.size()) {
        // The cursor moves on before the record is tested, so dead records are passed once and the
        // next call continues behind the answer. At the end it stays there, and further calls give
        // null until a rewind, a setNext search or a new record.
        AcDbObjectId id = ids[cursor++];
        if (DbInternals::peek(id) != nullptr) {
            return recordList(type, id);
        }
    }
    return nullptr;
}

int acdbTblObjName(const ACHAR* table, const ACHAR* name, ads_name result) {
    std::wstring type;
    const AcDbSymbolTable* symbols = tableNamed(table, type);
    AcDbObjectId id;
    if (symbols == nullptr || name == nullptr || result == nullptr ||
        symbols->getAt(name, id) != Acad::eOk) {
        return RTERROR;
    }
    setName(result, id);
    return RTNORM;
}

int acdbRegApp(const ACHAR* name) {
    AcDbDatabase* db = drawing();
    AcDbRegAppTable* table = nullptr;
    if (db == nullptr || name == nullptr ||
        db->getRegAppTable(table, AcDb::kForWrite) != Acad::eOk) {
        return RTERROR;
    }
    // Starts as the duplicate error, so a name that is already there skips the adding and answers
    // RTERROR, with the table closed on the same path as after an add.
    Acad::ErrorStatus es = Acad::eDuplicateRecordName;
    if (!table->has(name)) {
        es = addRecord(table, new AcDbRegAppTableRecord, name);
    }
    table->close();
    return es == Acad::eOk ? RTNORM : RTERROR;
}
