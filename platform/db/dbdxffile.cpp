// DXF drawing files: ASCII, in the 2000 layout (HEADER, CLASSES, TABLES, BLOCKS, ENTITIES,
// OBJECTS). Entities write and read their own data through dxfOutFields / dxfInFields; the
// drawing writer adds what stands around each (kind, handle, owner, extended data).
#include "db/db2dpoly.h"
#include "db/dbattrib.h"
#include "db/dbblockref.h"
#include "db/dbdrawingfile.h"
#include "db/dbfileformat.h"
#include "db/dbfiler.h"
#include "db/dbproxy.h"
#include "db/dbsymtb.h"
#include "rx/rxdict.h"

#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

// Goes out as the value of $ACADVER. The reader does not compare a file's $ACADVER with it, so it
// affects written files alone.
constexpr const char* kDxfVersion = "AC1015";

// Codes whose value is the x of a point, followed by its y (code + 10) and z (code + 20).
bool isPointCode(int code) {
    // The x codes alone are listed. With x at 10, y is 20 and z is 30; with x at 210, they are 220
    // and 230. A 20 or 30 met by itself gives false here, and kindOf then treats it as a plain
    // real.
    return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) ||
           (code >= 210 && code <= 219) || (code >= 1010 && code <= 1013);
}

// Each kind stands for one member of a result buffer's resval, which is the one writeItem reads
// and toResbuf fills.
enum class Kind { kText, kPoint, kReal, kInt16, kInt32, kInt64, kBinary };

// Writer and reader both choose the resval member through this function, so what one puts out the
// other takes back in the same form. A change here alters both directions at once.
Kind kindOf(int code) {
    // The point test has to come first: dxfValueKind also answers kPoint for the y and z codes,
    // which must not start a point of their own.
    if (isPointCode(code)) {
        return Kind::kPoint;
    }
    switch (dxfValueKind(code)) {
    // Handles travel as their hexadecimal text and are not turned into numbers here.
    case DxfValueKind::kText:
    case DxfValueKind::kHandle:
        return Kind::kText;
    case DxfValueKind::kPoint: // a y or z, or an elevation or thickness: a number of its own
    case DxfValueKind::kReal:
        return Kind::kReal;
    // A bool shares the 16-bit member, so it is written as 0 or 1 like any short integer.
    case DxfValueKind::kInt16:
    case DxfValueKind::kBool:
        return Kind::kInt16;
    case DxfValueKind::kInt32:
        return Kind::kInt32;
    case DxfValueKind::kInt64:
        return Kind::kInt64;
    case DxfValueKind::kBinary:
        return Kind::kBinary;
    }
    return Kind::kText;
}

// Gives upper-case hexadecimal without leading zeros, so 0x2F becomes "2F" and a null handle
// becomes "0".
std::string handleText(AcDbHandle handle) {
    // A 64-bit handle takes at most 16 hexadecimal digits, and one more place is needed for the
    // terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle.value()));
    return text;
}

// --- writing --------------------------------------------------------------------------------

// Writes group codes and values as text: characters outside ASCII as \U+XXXX, as the 2000
// layout expects of a file in code page 1252.
class DxfTextWriter : public AcDbDxfFiler {
public:
    // Keeps a reference to the string and appends to it, so the string must outlive the filer.
    // Text already in it stays.
    DxfTextWriter(std::string& out, const AcDbDatabase* db) : m_out(out), m_db(db) {}

    Acad::ErrorStatus filerStatus() const override { return Acad::eOk; }
    AcDb::FilerType filerType() const override { return AcDb::kFileFiler; }
    void setFilerStatus(Acad::ErrorStatus) override {}
    void resetFilerStatus() override {}
    // The base class asks for a non-const pointer; the cast serves that signature, while the filer
    // itself changes nothing in the database.
    AcDbDatabase* database() const override { return const_cast<AcDbDatabase*>(m_db); }
    // This filer only writes, so reading and pushing back are refused, and the position queries
    // below give fixed answers.
    Acad::ErrorStatus readItem(resbuf*) override { return Acad::eInvalidFiler; }
    Acad::ErrorStatus pushBackItem() override { return Acad::eInvalidFiler; }
    bool atEOF() override { return true; }
    bool atSubclassData(const ACHAR*) override { return false; }
    bool atExtendedData() override { return false; }
    bool atEndOfObject() override { return true; }
    using AcDbDxfFiler::writeItem;

    // Points of a lightweight polyline are 2D: its vertices carry no z.
    void setPlanarPoints(bool planar) { m_planarPoints = planar; }

    // Turns one result buffer into one or more code and value pairs. A point becomes two or three
    // pairs: code 11 with (1, 2, 3) gives 11, 21 and 31, each with its own number.
    Acad::ErrorStatus writeItem(const resbuf& item) override {
        int code = item.restype;
        switch (kindOf(code)) {
        case Kind::kText:
            text(code, item.resval.rstring);
            break;
        case Kind::kPoint:
            real(code, item.resval.rpoint[0]);
            real(code + 10, item.resval.rpoint[1]);
            // Only code 10 loses its z in planar mode. Other points of the same entity, such as a
            // 210 direction, still need all three numbers.
            if (!(m_planarPoints && code == 10)) {
                real(code + 20, item.resval.rpoint[2]);
            }
            break;
        case Kind::kReal:
            real(code, item.resval.rreal);
            break;
        case Kind::kInt16:
            integer(code, item.resval.rint);
            break;
        case Kind::kInt32:
            integer(code, item.resval.rlong);
            break;
        case Kind::kInt64:
            integer(code, item.resval.mnLongPtr);
            break;
        case Kind::kBinary: {
            static constexpr char kHex[] = "0123456789ABCDEF";
            std::string hex;
            for (short i = 0; i < item.resval.rbinary.clen; ++i) {
                // The byte is made unsigned before the shift; a negative char would otherwise be
                // sign-extended and index outside kHex. The byte 0xAB gives "A" and then "B".
                auto b = static_cast<unsigned char>(item.resval.rbinary.buf[i]);
                hex += kHex[b >> 4];
                hex += kHex[b & 15];
            }
            raw(code, hex);
            break;
        }
        }
        return Acad::eOk;
    }

    // All output passes through here as two lines, the code and then the value. The value is
    // copied unchanged, so it must hold no line break: one would shift every later pair by a line.
    void raw(int code, std::string_view value) {
        char number[16];
        auto [end, ec] = std::to_chars(number, number + sizeof number, code);
        (void)ec;
        size_t width = static_cast<size_t>(end - number);
        // Codes are right-aligned to three places: 0 becomes two spaces and "0", 70 becomes one
        // space and "70", and 1001 stays as it is.
        if (width < 3) {
            m_out.append(3 - width, ' ');
        }
        m_out.append(number, end);
        m_out += '\n';
        m_out += value;
        m_out += '\n';
    }
    // A null pointer is written as an empty value, so the code still gets its second line.
    void text(int code, const ACHAR* value) {
        std::string encoded;
        for (const ACHAR* p = value ? value : L""; *p; ++p) {
            auto c = static_cast<unsigned long>(*p);
            // A line break inside the value would be read as the next group code, so it becomes a
            // space and the original break is not restored on reading.
            if (c == L'\n' || c == L'\r') {
                encoded += ' '; // a value is one line
            } else if (c < 0x80) {
                encoded += static_cast<char>(c);
            } else {
                char escape[24];
                // The escape has at least four hexadecimal digits: é, which is E9, becomes
                // \U+00E9. decodeValue turns it back into the character when the file is read.
                std::snprintf(escape, sizeof escape, "\\U+%04lX", c);
                encoded += escape;
            }
        }
        raw(code, encoded);
    }
    void text(int code, std::string_view value) { raw(code, value); }
    // to_chars without a precision gives the shortest digits that read back as the same double,
    // whatever the locale. So 0.1 is written as 0.1, and no precision setting is needed.
    void real(int code, double value) {
        char number[32];
        auto [end, ec] = std::to_chars(number, number + sizeof number, value);
        (void)ec;
        std::string_view digits(number, static_cast<size_t>(end - number));
        // A whole number such as 3 comes out of to_chars as "3" and gets ".0" added. A value with
        // a point or an exponent is left alone, and the "n" catches nan and inf, which must not
        // get the suffix.
        if (digits.find_first_of(".eEn") == std::string_view::npos) {
            raw(code, std::string(digits) + ".0"); // a real reads as one everywhere
        } else {
            raw(code, digits);
        }
    }
    // The widest long long takes 20 characters with its sign, so the buffer cannot run short.
    void integer(int code, long long value) {
        char number[24];
        auto [end, ec] = std::to_chars(number, number + sizeof number, value);
        (void)ec;
        raw(code, std::string_view(number, static_cast<size_t>(end - number)));
    }

private:
    std::string& m_out;
    const AcDbDatabase* m_db;
    // writeEntity turns this on around the dxfOut of a lightweight polyline and off again straight
    // after, so it is false for everything else.
    bool m_planarPoints = false;
};

// Writes one drawing, once: collectClasses adds to m_customClasses and newHandle moves
// m_nextHandle on, and neither is reset. The sections go into a body first and the header is made
// last, because it must state the final handle seed.
class DxfDrawingWriter {
public:
    // The header is a copy, and new handles are counted in m_nextHandle, so writing does not move
    // the database's own seed. m_nextHandle is initialised from m_header, so the order in which
    // the members are declared matters.
    explicit DxfDrawingWriter(const AcDbDatabase* db)
        : m_db(db), m_header(DbInternals::header(db)), m_nextHandle(m_header.handseed.value()) {}

    std::string write();

private:
    // An id that is null or belongs to another database is written as handle 0, since its number
    // would point at an unrelated object in this file.
    std::string handleOf(AcDbObjectId id) const {
        return id.isNull() || id.database() != m_db ? std::string("0") : handleText(id.handle());
    }
    // Gives a handle to something that is written but has no object in the database, such as a
    // SEQEND or an ENDBLK. Starting at the seed and counting up keeps these handles apart from
    // each other.
    std::string newHandle() { return handleText(AcDbHandle(m_nextHandle++)); }
    const AcDbSymbolTable* table(AcDbObjectId id) const {
        return AcDbSymbolTable::cast(DbInternals::peek(id));
    }
    // Lists the records that can be reached, in the table's own order. Ids for which peek gives
    // nothing are left out, and an id that is no symbol table gives an empty list, so a table can
    // always be written with a matching count.
    std::vector<const AcDbObject*> liveRecords(AcDbObjectId tableId) const {
        std::vector<const AcDbObject*> records;
        if (const AcDbSymbolTable* t = table(tableId)) {
            for (AcDbObjectId id : t->recordIds()) {
                if (const AcDbObject* record = DbInternals::peek(id)) {
                    records.push_back(record);
                }
            }
        }
        return records;
    }
    void writeHeader(DxfTextWriter& w);
    void writeClasses(DxfTextWriter& w);
    void writeTables(DxfTextWriter& w);
    void writeTable(DxfTextWriter& w, const char* name, AcDbObjectId tableId,
                    const char* recordKind);
    void writeEmptyTable(DxfTextWriter& w, const char* name);
    void beginTable(DxfTextWriter& w, const char* name, const std::string& handle, int records);
    void beginRecord(DxfTextWriter& w, const char* kind, int handleCode, const std::string& table,
                     const char* subclass, const char* name);
    void writeBlocks(DxfTextWriter& w);
    void writeEntities(DxfTextWriter& w, const AcDbBlockTableRecord* block);
    void writeEntity(DxfTextWriter& w, const AcDbEntity* entity);
    void writeXData(DxfTextWriter& w, const AcDbObject* object);
    void writeObjects(DxfTextWriter& w);
    void collectClasses();

    const AcDbDatabase* m_db;
    DbHeader m_header;
    // The next unused handle. Once the body is complete it is the value for $HANDSEED.
    Adesk::UInt64 m_nextHandle;
    // The classes in the order in which collectClasses first meets them, each once; this is also
    // their order in the CLASSES section.
    std::vector<const AcRxClass*> m_customClasses;
};

// Walks all objects of the database, not just those in blocks, and notes each custom class that
// has a live object. Must run before writeClasses, which only prints the list.
void DxfDrawingWriter::collectClasses() {
    std::set<const AcRxClass*> seen;
    for (const auto& [handle, stub] : DbInternals::stubs(m_db)) {
        const AcDbObject* object = stub->object;
        if (object == nullptr || object->isErased()) {
            continue;
        }
        const AcRxClass* cls = object->isA();
        // insert reports true only the first time, so a class with a hundred objects is listed
        // once. The set is there for this test; the vector keeps the order.
        if (acdbIsCustomClass(cls) && seen.insert(cls).second) {
            m_customClasses.push_back(cls);
        }
    }
}

// Each variable is a group 9 with its name, followed by its value in one or more groups. Has to be
// called after the body is written, because the seed depends on the handles spent there.
void DxfDrawingWriter::writeHeader(DxfTextWriter& w) {
    auto name = [&](const char* variable) { w.raw(9, variable); };
    // A current layer, linetype or text style whose record cannot be found is replaced by the
    // standard name, so the header never carries an empty reference for it.
    auto recordName = [&](AcDbObjectId id, const ACHAR* fallback) {
        auto* record = AcDbSymbolTableRecord::cast(DbInternals::peek(id));
        return record ? record->name() : fallback;
    };
    w.raw(0, "SECTION");
    w.raw(2, "HEADER");
    name("$ACADVER");
    w.raw(1, kDxfVersion);
    name("$DWGCODEPAGE");
    w.raw(3, "ANSI_1252");
    name("$HANDSEED");
    // This is one past the last handle given out. If the seed is 0x100 and the body used 12 new
    // handles (0x100 to 0x10B), 10C is written.
    w.raw(5, handleText(AcDbHandle(m_nextHandle)));
    name("$CLAYER");
    w.text(8, recordName(m_header.clayer, ACDB_LAYER_ZERO));
    name("$CELTYPE");
    w.text(6, recordName(m_header.celtype, ACDB_BYLAYER));
    name("$TEXTSTYLE");
    w.text(7, recordName(m_header.textstyle, ACDB_STANDARD));
    name("$DIMSCALE");
    w.real(40, m_header.dimscale);
    auto point = [&](const char* variable, double x, double y, double z) {
        name(variable);
        w.real(10, x);
        w.real(20, y);
        w.real(30, z);
    };
    point("$UCSORG", m_header.ucsOrigin.x, m_header.ucsOrigin.y, m_header.ucsOrigin.z);
    point("$UCSXDIR", m_header.ucsXAxis.x, m_header.ucsXAxis.y, m_header.ucsXAxis.z);
    point("$UCSYDIR", m_header.ucsYAxis.x, m_header.ucsYAxis.y, m_header.ucsYAxis.z);
    w.raw(0, "ENDSEC");
}

// Writes the list that collectClasses made; with no custom classes the section is still there, but
// empty. The reader uses codes 1 and 2 of each entry to get from a DXF name to a class name.
void DxfDrawingWriter::writeClasses(DxfTextWriter& w) {
    w.raw(0, "SECTION");
    w.raw(2, "CLASSES");
    for (const AcRxClass* cls : m_customClasses) {
        bool entity = cls->isDerivedFrom(AcDbEntity::desc());
        w.raw(0, "CLASS");
        w.text(1, cls->dxfName());
        w.text(2, cls->name());
        w.text(3, cls->appName());
        w.integer(90, cls->proxyFlags());
        w.integer(280, 0); // not a class that was a proxy
        // 1 marks a class whose objects are entities, and 0 one whose objects are not.
        w.integer(281, entity ? 1 : 0);
    }
    w.raw(0, "ENDSEC");
}

// Writes the table's head and leaves the table open: the caller adds the records and the closing
// ENDTAB. The count given here must match the records that follow.
void DxfDrawingWriter::beginTable(DxfTextWriter& w, const char* name, const std::string& handle,
                                  int records) {
    w.raw(0, "TABLE");
    w.raw(2, name);
    w.raw(5, handle);
    // A table has no owner among the objects of the file, so its owner handle is 0.
    w.raw(330, "0");
    w.raw(100, "AcDbSymbolTable");
    w.integer(70, records);
}

// A record of a table this host does not keep (a dimension style names its handle 105).
void DxfDrawingWriter::beginRecord(DxfTextWriter& w, const char* kind, int handleCode,
                                   const std::string& table, const char* subclass,
                                   const char* name) {
    w.raw(0, kind);
    // The record gets a fresh handle, under code 5 or, for a dimension style, 105. The caller may
    // add further groups after this head, as the viewport does.
    w.raw(handleCode, newHandle());
    w.raw(330, table);
    w.raw(100, "AcDbSymbolTableRecord");
    w.raw(100, subclass);
    w.raw(2, name);
    w.integer(70, 0);
}

// The records are gathered before the head is written, because the head states their number.
void DxfDrawingWriter::writeTable(DxfTextWriter& w, const char* name, AcDbObjectId tableId,
                                  const char* recordKind) {
    std::vector<const AcDbObject*> records = liveRecords(tableId);
    std::string tableHandle = handleOf(tableId);
    beginTable(w, name, tableHandle, static_cast<int>(records.size()));
    for (const AcDbObject* record : records) {
        // Lives until the end of the loop's turn, so the read access covers both dxfOut and the
        // extended data.
        DbReadAccess access(record->objectId());
        w.raw(0, recordKind);
        w.raw(5, handleOf(record->objectId()));
        // The owner is the same handle that beginTable wrote for the table itself.
        w.raw(330, tableHandle);
        record->dxfOut(&w);
        writeXData(w, record);
    }
    w.raw(0, "ENDTAB");
}

// The tables this host does not keep, written empty (views, UCSs) or with the one record a
// reader expects (the active viewport, the standard dimension style).
void DxfDrawingWriter::writeEmptyTable(DxfTextWriter& w, const char* name) {
    std::string tableHandle = newHandle();
    bool viewport = std::strcmp(name, "VPORT") == 0;
    bool dimstyle = std::strcmp(name, "DIMSTYLE") == 0;
    // The condition groups as (viewport || dimstyle) ? 1 : 0, so the count agrees with the single
    // record written below, or with none.
    beginTable(w, name, tableHandle, viewport || dimstyle ? 1 : 0);
    // These groups belong to the table's head and so have to come before the record. That is why
    // the dimension style is tested twice, here and after the viewport.
    if (dimstyle) {
        w.raw(100, "AcDbDimStyleTable");
        w.integer(71, 0);
    }
    if (viewport) {
        beginRecord(w, "VPORT", 5, tableHandle, "AcDbViewportTableRecord", "*Active");
        // The viewport covers the whole drawing area, from corner (0, 0) to corner (1, 1); its
        // centre and height come from the view kept in the header.
        w.real(10, 0.0);
        w.real(20, 0.0);
        w.real(11, 1.0);
        w.real(21, 1.0);
        w.real(12, m_header.viewCenter.x);
        w.real(22, m_header.viewCenter.y);
        w.real(40, m_header.viewSize);
        w.real(41, 1.0);
    }
    if (dimstyle) {
        beginRecord(w, "DIMSTYLE", 105, tableHandle, "AcDbDimStyleTableRecord", "Standard");
    }
    w.raw(0, "ENDTAB");
}

// The linetypes stand before the layers that name them. The handles written for the block records
// here come back in writeBlocks as the owners of each BLOCK and ENDBLK.
void DxfDrawingWriter::writeTables(DxfTextWriter& w) {
    w.raw(0, "SECTION");
    w.raw(2, "TABLES");
    writeEmptyTable(w, "VPORT");
    writeTable(w, "LTYPE", m_header.linetypeTable, "LTYPE");
    writeTable(w, "LAYER", m_header.layerTable, "LAYER");
    writeTable(w, "STYLE", m_header.textStyleTable, "STYLE");
    writeEmptyTable(w, "VIEW");
    writeEmptyTable(w, "UCS");
    writeTable(w, "APPID", m_header.regAppTable, "APPID");
    writeEmptyTable(w, "DIMSTYLE");
    writeTable(w, "BLOCK_RECORD", m_header.blockTable, "BLOCK_RECORD");
    w.raw(0, "ENDSEC");
}

// Must follow the object's dxfOut directly, because extended data stands at the end of an object.
// An object without any gives a null chain and nothing is written.
void DxfDrawingWriter::writeXData(DxfTextWriter& w, const AcDbObject* object) {
    resbuf* xdata = object->xData();
    for (const resbuf* item = xdata; item != nullptr; item = item->rbnext) {
        w.writeItem(*item);
    }
    // The chain from xData belongs to the caller, so it is released here once it has been written.
    dbReleaseResbufs(xdata);
}

// Writes one entity with all that has to follow it. Attributes and vertices are entities too and
// go through this same method, each with its own head, data and extended data.
void DxfDrawingWriter::writeEntity(DxfTextWriter& w, const AcDbEntity* entity) {
    const AcRxClass* cls = entity->isA();
    // An entity whose class has no DXF name cannot be announced with a group 0, so it is passed
    // over together with the proxies, before anything has been written for it.
    if (cls == nullptr || *cls->dxfName() == 0 || acdbProxyRecord(entity) != nullptr) {
        return; // proxies keep their data for the native file only
    }
    DbReadAccess access(entity->objectId());
    w.text(0, cls->dxfName());
    w.raw(5, handleOf(entity->objectId()));
    // The owner is the block record, or, for an attribute or a vertex, the reference or polyline
    // that holds it.
    w.raw(330, handleOf(entity->ownerId()));
    // Set from the DXF name just before dxfOut and cleared right after, so the extended data and
    // the next entity write full points again.
    w.setPlanarPoints(std::wcscmp(cls->dxfName(), L"LWPOLYLINE") == 0);
    entity->dxfOut(&w);
    w.setPlanarPoints(false);
    writeXData(w, entity);
    // A block reference's attributes and a 2D polyline's vertices follow it, closed by a
    // SEQEND (always after a polyline, after a reference only when it has attributes).
    auto* reference = AcDbBlockReference::cast(entity);
    auto* polyline = AcDb2dPolyline::cast(entity);
    AcDbObjectIterator* owned = reference  ? reference->attributeIterator()
                                : polyline ? polyline->vertexIterator()
                                           : nullptr;
    if (owned == nullptr) {
        return;
    }
    bool any = false;
    for (owned->start(); !owned->done(); owned->step()) {
        if (auto* part = AcDbEntity::cast(DbInternals::peek(owned->objectId()))) {
            writeEntity(w, part);
            any = true;
        }
    }
    // The iterator is handed over by the entity and has to be deleted here. It is null for other
    // kinds of entities, which returned above.
    delete owned;
    // A reference with two attributes gives INSERT, ATTRIB, ATTRIB, SEQEND; one without attributes
    // gives INSERT alone. A polyline gets its SEQEND even with no vertices.
    if (any || polyline != nullptr) {
        w.raw(0, "SEQEND");
        w.raw(5, newHandle());
        // The SEQEND is owned by the entity it closes and stands on the same layer.
        w.raw(330, handleOf(entity->objectId()));
        w.raw(100, "AcDbEntity");
        w.text(8, entity->layer());
    }
}

void DxfDrawingWriter::writeEntities(DxfTextWriter& w, const AcDbBlockTableRecord* block) {
    for (AcDbObjectId id : block->entityIds()) {
        if (auto* entity = AcDbEntity::cast(DbInternals::peek(id))) {
            writeEntity(w, entity);
        }
    }
}

// Each block record becomes a BLOCK and ENDBLK pair with its entities between them. Both ends have
// no object of their own in the database, so their handles are new, and both name the block record
// as owner.
void DxfDrawingWriter::writeBlocks(DxfTextWriter& w) {
    w.raw(0, "SECTION");
    w.raw(2, "BLOCKS");
    for (const AcDbObject* object : liveRecords(m_header.blockTable)) {
        auto* block = AcDbBlockTableRecord::cast(object);
        std::string owner = handleOf(block->objectId());
        w.raw(0, "BLOCK");
        w.raw(5, newHandle());
        w.raw(330, owner);
        w.raw(100, "AcDbEntity");
        w.raw(8, "0");
        w.raw(100, "AcDbBlockBegin");
        w.text(2, block->name());
        w.integer(70, 0);
        AcGePoint3d origin = block->origin();
        w.real(10, origin.x);
        w.real(20, origin.y);
        w.real(30, origin.z);
        w.text(3, block->name());
        w.raw(1, "");
        // Model space gets its BLOCK and ENDBLK but no contents, since write puts its entities in
        // the ENTITIES section; writing them here as well would double them. Paper space entities
        // do stay here, inside their block.
        if (object->objectId() != m_header.modelSpace) {
            writeEntities(w, block);
        }
        w.raw(0, "ENDBLK");
        w.raw(5, newHandle());
        w.raw(330, owner);
        w.raw(100, "AcDbEntity");
        w.raw(8, "0");
        w.raw(100, "AcDbBlockEnd");
    }
    w.raw(0, "ENDSEC");
}

// Writes a root dictionary whose one entry, ACAD_GROUP, points to an empty second dictionary.
void DxfDrawingWriter::writeObjects(DxfTextWriter& w) {
    // Both handles are drawn before anything is written, because the root names the group
    // dictionary before that one appears.
    std::string root = newHandle();
    std::string groups = newHandle();
    w.raw(0, "SECTION");
    w.raw(2, "OBJECTS");
    w.raw(0, "DICTIONARY");
    w.raw(5, root);
    w.raw(330, "0");
    w.raw(100, "AcDbDictionary");
    w.integer(281, 1);
    w.raw(3, "ACAD_GROUP");
    w.raw(350, groups);
    w.raw(0, "DICTIONARY");
    w.raw(5, groups);
    w.raw(330, root);
    w.raw(100, "AcDbDictionary");
    w.integer(281, 1);
    w.raw(0, "ENDSEC");
}

// Runs the steps in the order their data needs: classes are collected before CLASSES is written,
// and the whole body exists before the header is made. The header then goes in front of the body
// in the result.
std::string DxfDrawingWriter::write() {
    collectClasses();
    std::string body;
    DxfTextWriter w(body, m_db);
    writeClasses(w);
    writeTables(w);
    writeBlocks(w);
    w.raw(0, "SECTION");
    w.raw(2, "ENTITIES");
    if (auto* model = AcDbBlockTableRecord::cast(DbInternals::peek(m_header.modelSpace))) {
        writeEntities(w, model);
    }
    w.raw(0, "ENDSEC");
    writeObjects(w);
    w.raw(0, "EOF");

    std::string out;
    // The extra 1024 bytes are room for the header; if it needs more, the string simply grows.
    out.reserve(body.size() + 1024);
    // A second filer is needed because each one is bound to a single string, and the header has to
    // stand before text that already exists.
    DxfTextWriter headerWriter(out, m_db);
    writeHeader(headerWriter);
    out += body;
    return out;
}

} // namespace

std::string dbWriteDxfDrawing(const AcDbDatabase* db, int /*precision: reals are exact*/) {
    return DxfDrawingWriter(db).write();
}

// --- reading --------------------------------------------------------------------------------

namespace {

struct Token {
    int code;
    std::wstring value;
    int line; // of the group code
};

// One object of a section: its tokens from the one of group 0 to before the next.
struct DxfObject {
    // Indexes and not copies, so they hold as long as m_tokens is left as tokenize made it. With
    // group 0 at 2 and the next at 9, the object is [2, 9) and its own data starts at 3.
    size_t first, last; // [first, last) in the tokens
};

// Reads in stages: text to tokens, tokens to sections and objects, then tables, blocks, entities
// and header into the database. Each stage looks things up in what an earlier one made, so read
// must keep their order. The text is only viewed, and must outlive the reader.
class DxfDrawingReader {
public:
    DxfDrawingReader(AcDbDatabase* db, const std::wstring& path, std::string_view text)
        : m_db(db), m_path(path), m_text(text) {}

    Acad::ErrorStatus read();

private:
    // Builds the message from path, line and cause, and returns the error code, so a caller can
    // report and leave in one statement.
    Acad::ErrorStatus fail(int line, const std::wstring& what) {
        return dbFileFailure(Acad::eBadDxfSequence,
                             m_path + L", line " + std::to_wstring(line) + L": " + what);
    }
    Acad::ErrorStatus tokenize();
    Acad::ErrorStatus splitSections();
    // The items of one object as typed result buffers in a memory filer (group 0, the handle,
    // the owner, groups in braces and the extended data left out); numbers are checked.
    Acad::ErrorStatus objectItems(const DxfObject& object, MemoryDxfFiler& filer, resbuf*& xdata,
                                  AcDbHandle* handle = nullptr);
    Acad::ErrorStatus toResbuf(size_t& i, size_t last, resbuf& item, std::wstring& text,
                               std::vector<char>& bytes);
    Acad::ErrorStatus readHeader(const std::vector<DxfObject>& objects, size_t sectionFirst);
    Acad::ErrorStatus readClasses(const std::vector<DxfObject>& objects);
    Acad::ErrorStatus readTables(const std::vector<DxfObject>& objects);
    Acad::ErrorStatus readRecord(const DxfObject& object, const std::wstring& kind);
    Acad::ErrorStatus readBlocks(const std::vector<DxfObject>& objects);
    Acad::ErrorStatus readEntities(const std::vector<DxfObject>& objects, AcDbObjectId blockId);
    // Reads an entity of a block (or, with an owner, an attribute of that block reference);
    // read is its id, null for a kind this host does not know.
    Acad::ErrorStatus readEntity(const DxfObject& object, AcDbObjectId blockId, AcDbObjectId& read,
                                 AcDbObjectId owner = AcDbObjectId());
    // One entity of a block's or the ENTITIES section's sequence, with what follows it.
    Acad::ErrorStatus readInSequence(const DxfObject& object, AcDbObjectId blockId,
                                     AcDbObjectId& lastReference);
    Acad::ErrorStatus applyXData(AcDbObject* object, resbuf* xdata, int line);
    AcDbObjectId blockNamed(const std::wstring& name, bool create);
    const AcRxClass* entityClass(const std::wstring& dxfName);
    const std::wstring& kindOfObject(const DxfObject& object) const {
        return m_tokens[object.first].value;
    }
    // Gives the first value with this code, searching the tokens after group 0. An absent code
    // gives nullopt, which differs from a code that is present with an empty value.
    std::optional<std::wstring> valueOf(const DxfObject& object, int code) const {
        for (size_t i = object.first + 1; i < object.last; ++i) {
            if (m_tokens[i].code == code) {
                return m_tokens[i].value;
            }
        }
        return std::nullopt;
    }

    AcDbDatabase* m_db;
    std::wstring m_path;
    std::string_view m_text;
    std::vector<Token> m_tokens;
    std::map<std::wstring, std::vector<DxfObject>> m_sections;
    // The index of each SECTION token. readHeader needs it because the header's variables are not
    // separate objects. A second section of the same name replaces both this entry and the one in
    // m_sections, so the two agree.
    std::map<std::wstring, size_t> m_sectionStart;
    std::map<std::wstring, std::wstring> m_customClasses; // DXF name -> class name
    // Answers of entityClass by DXF name. A null is kept as well, so an unknown kind is searched
    // for once however often it appears.
    std::map<std::wstring, const AcRxClass*> m_classByDxfName;
    std::map<std::wstring, int> m_skipped; // kinds of entities left out
};

// With utf8 set the bytes are decoded as UTF-8; otherwise, or if that fails, each byte becomes the
// character of the same number. The \U+ escapes are resolved afterwards, in both cases.
std::wstring decodeValue(std::string_view raw, bool utf8) {
    std::wstring text;
    if (!utf8 || !dbFromUtf8(raw, text)) {
        // A failed decoding may have left part of its result in text, so it starts empty again.
        text.clear();
        // Going through unsigned char keeps the byte E9 at 0xE9; a signed char would be extended
        // to a quite different character.
        for (char c : raw) {
            text += static_cast<wchar_t>(static_cast<unsigned char>(c));
        }
    }
    // \U+XXXX stands for a character outside the file's code page.
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The whole escape is seven characters long, so at least seven must be left; a shorter
        // tail is copied as plain text.
        if (text[i] == L'\\' && i + 7 <= text.size() && text.compare(i, 3, L"\\U+") == 0) {
            wchar_t* end = nullptr;
            std::wstring hex = text.substr(i + 3, 4);
            unsigned long code = std::wcstoul(hex.c_str(), &end, 16);
            // All four characters must have been used as digits. In \U+12G4 the conversion stops
            // at G, and the backslash is copied like any other character.
            if (end == hex.c_str() + 4) {
                out += static_cast<wchar_t>(code);
                // Together with the loop's own step this passes all seven characters of the
                // escape.
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Splits the text into pairs of lines. The grammar is strictly code, value, code, value, so a
// single missing or extra line would turn values into codes; the strict test of the code line
// finds this near where it happens.
Acad::ErrorStatus DxfDrawingReader::tokenize() {
    bool utf8 = true;
    {
        std::wstring probe;
        // The encoding is decided once, on the whole text. One byte sequence that is not UTF-8
        // makes every line be read byte by byte, so a file is not decoded in two ways. Plain ASCII
        // gives the same result in both.
        utf8 = dbFromUtf8(m_text, probe);
    }
    size_t at = 0;
    int line = 0;
    // Gives the next line without its "\n" or "\r\n" and counts it. A last line without a line
    // break still counts as a line.
    auto nextLine = [&](std::string_view& out) {
        if (at >= m_text.size()) {
            return false;
        }
        size_t end = m_text.find('\n', at);
        if (end == std::string_view::npos) {
            end = m_text.size();
        }
        out = m_text.substr(at, end - at);
        if (!out.empty() && out.back() == '\r') {
            out.remove_suffix(1);
        }
        // May end up one past the size of the text when the last line has no break; the test at
        // the top allows for this.
        at = end + 1;
        ++line;
        return true;
    };
    std::string_view codeLine, valueLine;
    while (nextLine(codeLine)) {
        int codeAt = line;
        // Codes are commonly padded with leading spaces, so "  0" has to read as 0.
        size_t first = codeLine.find_first_not_of(' ');
        size_t last = codeLine.find_last_not_of(' ');
        std::string_view digits = first == std::string_view::npos
                                      ? std::string_view()
                                      : codeLine.substr(first, last - first + 1);
        int code = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
        // The number must fill all that is left after trimming: "10x" is refused, not read as 10.
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
            // A file that ends in "EOF" and two line breaks has one empty line left over. That
            // ends the reading quietly, while an empty code line further up is an error.
            if (digits.empty() && at >= m_text.size()) {
                break; // a last empty line
            }
            return fail(codeAt, L"\"" + decodeValue(codeLine, utf8) + L"\" is not a group code");
        }
        if (!nextLine(valueLine)) {
            return fail(codeAt, L"the file ends after group code " + std::to_wstring(code) +
                                    L" without its value (it is cut short)");
        }
        m_tokens.push_back({code, decodeValue(valueLine, utf8), codeAt});
    }
    return Acad::eOk;
}

// Cuts the tokens into sections and each section into objects, both as index ranges. Tokens after
// EOF are not looked at. The text must be well framed: each section named and closed by ENDSEC,
// and an EOF at the end.
Acad::ErrorStatus DxfDrawingReader::splitSections() {
    size_t i = 0;
    bool sawEof = false;
    while (i < m_tokens.size()) {
        const Token& t = m_tokens[i];
        if (t.code == 0 && t.value == L"EOF") {
            sawEof = true;
            break;
        }
        // This passes over comments that stand between sections. One inside a section stays among
        // the tokens of its object.
        if (t.code == 999) { // a comment
            ++i;
            continue;
        }
        if (t.code != 0 || t.value != L"SECTION") {
            return fail(t.line, L"\"" + t.value + L"\" stands where a SECTION is due");
        }
        if (i + 1 >= m_tokens.size() || m_tokens[i + 1].code != 2) {
            return fail(t.line, L"the SECTION has no name");
        }
        std::wstring name = m_tokens[i + 1].value;
        int sectionLine = t.line;
        m_sectionStart[name] = i;
        // Passes the SECTION and its name, so the first object starts at the token after them.
        i += 2;
        std::vector<DxfObject> objects;
        size_t start = i;
        bool closed = false;
        for (; i < m_tokens.size(); ++i) {
            const Token& u = m_tokens[i];
            if (u.code != 0) {
                continue;
            }
            // A group 0 ends the run before it. With CLASS at 2, another at 9 and ENDSEC at 15,
            // the objects are [2, 9) and [9, 15). Nothing is added at 2, where the run is empty.
            // The header has no group 0 before its ENDSEC, so all its variables form one run.
            if (i > start) {
                objects.push_back({start, i});
            }
            start = i;
            if (u.value == L"ENDSEC") {
                closed = true;
                ++i;
                break;
            }
            // Either of these before an ENDSEC means the section was never closed. Leaving the
            // loop here with closed still false leads to the message below.
            if (u.value == L"SECTION" || u.value == L"EOF") {
                break;
            }
        }
        if (!closed) {
            int at = i < m_tokens.size() ? m_tokens[i].line
                                         : (m_tokens.empty() ? 1 : m_tokens.back().line);
            return fail(at, L"the " + name + L" section begun at line " +
                                std::to_wstring(sectionLine) + L" has no ENDSEC");
        }
        m_sections[name] = std::move(objects);
    }
    // Without this test a file cut off exactly between two sections would pass as complete.
    if (!sawEof) {
        return fail(m_tokens.empty() ? 1 : m_tokens.back().line + 1,
                    L"the file ends without EOF (it is cut short)");
    }
    return Acad::eOk;
}

// Turns the token at i, and for a point also its y and z, into one typed item. On return i stands
// on the last token used, so a caller's loop goes on with its usual step. A text or binary item
// points into text or bytes, which must stay unchanged while the item is in use.
Acad::ErrorStatus DxfDrawingReader::toResbuf(size_t& i, size_t last, resbuf& item,
                                             std::wstring& text, std::vector<char>& bytes) {
    const Token& t = m_tokens[i];
    item = resbuf();
    item.restype = static_cast<short>(t.code);
    // Spaces around the number are dropped, and the rest must be used up entirely; "1.5mm" and an
    // empty value both give false. from_chars takes a point as the decimal sign whatever the
    // locale.
    auto number = [&](const Token& token, double& value) {
        std::string narrow = dbToUtf8(token.value);
        size_t first = narrow.find_first_not_of(' ');
        size_t lastChar = narrow.find_last_not_of(' ');
        if (first == std::string::npos) {
            return false;
        }
        const char* begin = narrow.data() + first;
        const char* end = narrow.data() + lastChar + 1;
        auto [stop, ec] = std::from_chars(begin, end, value);
        return ec == std::errc() && stop == end;
    };
    auto badNumber = [&](const Token& token) {
        return fail(token.line, L"group code " + std::to_wstring(token.code) +
                                    L" needs a number, found \"" + token.value + L"\"");
    };
    switch (kindOf(t.code)) {
    case Kind::kText:
        text = t.value;
        item.resval.rstring = text.data();
        break;
    case Kind::kPoint: {
        double v[3] = {0.0, 0.0, 0.0};
        if (!number(t, v[0])) {
            return badNumber(t);
        }
        // y and z are optional but must follow directly, y first. After a 10, the codes 20 and 30
        // are taken; if only 20 follows, z stays 0, as with the 2D vertices of a lightweight
        // polyline.
        for (int axis = 1; axis <= 2; ++axis) {
            // The bound keeps a point at the end of one object from taking a token of the next.
            if (i + 1 < last && m_tokens[i + 1].code == t.code + 10 * axis) {
                ++i;
                if (!number(m_tokens[i], v[axis])) {
                    return badNumber(m_tokens[i]);
                }
            }
        }
        std::memcpy(item.resval.rpoint, v, sizeof v);
        break;
    }
    case Kind::kReal:
        if (!number(t, item.resval.rreal)) {
            return badNumber(t);
        }
        break;
    case Kind::kInt16:
    case Kind::kInt32:
    case Kind::kInt64: {
        // Whole numbers are read as a double and then tested, so "5.0" is taken as 5, while "5.5"
        // is refused.
        double value = 0.0;
        if (!number(t, value) || value != static_cast<double>(static_cast<long long>(value))) {
            return fail(t.line, L"group code " + std::to_wstring(t.code) +
                                    L" needs a whole number, found \"" + t.value + L"\"");
        }
        Kind kind = kindOf(t.code);
        double limit = kind == Kind::kInt16 ? 32767.0 : kind == Kind::kInt32 ? 2147483647.0 : 9e18;
        // The extra 1 is for the two's complement lower end: 16 bits allow -32768 to 32767. The
        // limit for 64 bits is a round figure a little inside the type's real range.
        if (value > limit || value < -limit - 1) {
            return fail(t.line, L"group code " + std::to_wstring(t.code) + L" value " + t.value +
                                    L" is out of range");
        }
        if (kind == Kind::kInt16) {
            item.resval.rint = static_cast<short>(value);
        } else if (kind == Kind::kInt32) {
            item.resval.rlong = static_cast<int32_t>(value);
        } else {
            item.resval.mnLongPtr = static_cast<int64_t>(value);
        }
        break;
    }
    case Kind::kBinary: {
        bytes.clear();
        const std::wstring& hex = t.value;
        auto nibble = [](wchar_t c) {
            return c >= L'0' && c <= L'9'   ? c - L'0'
                   : c >= L'A' && c <= L'F' ? c - L'A' + 10
                   : c >= L'a' && c <= L'f' ? c - L'a' + 10
                                            : -1;
        };
        // Two digits make a byte, so an odd length cannot be right. The upper bound comes from
        // clen, a short, which can count at most 32767 bytes.
        if (hex.size() % 2 != 0 || hex.size() > 2 * 32767) {
            return fail(t.line,
                        L"group code " + std::to_wstring(t.code) + L" needs hexadecimal bytes");
        }
        for (size_t k = 0; k < hex.size(); k += 2) {
            int hi = nibble(hex[k]), lo = nibble(hex[k + 1]);
            if (hi < 0 || lo < 0) {
                return fail(t.line,
                            L"group code " + std::to_wstring(t.code) + L" needs hexadecimal bytes");
            }
            // "AB" gives 10 * 16 + 11 = 171, the reverse of what writeItem does.
            bytes.push_back(static_cast<char>(hi * 16 + lo));
        }
        item.resval.rbinary.clen = static_cast<short>(bytes.size());
        item.resval.rbinary.buf = bytes.data();
        break;
    }
    }
    return Acad::eOk;
}

// Sorts an object's tokens into ordinary data for the filer and extended data for the chain. On
// success the caller owns xdata and has to release it or pass it on; on failure it is already
// released and null.
Acad::ErrorStatus DxfDrawingReader::objectItems(const DxfObject& object, MemoryDxfFiler& filer,
                                                resbuf*& xdata, AcDbHandle* handle) {
    xdata = nullptr;
    resbuf** tail = &xdata;
    bool inXData = false;
    bool ownerSeen = false;
    std::wstring text;
    std::vector<char> bytes;
    for (size_t i = object.first + 1; i < object.last; ++i) {
        // Holds the token the item begins with. toResbuf may move i on to a point's z, but t still
        // gives the code to test and the line to report.
        const Token& t = m_tokens[i];
        if (!inXData) {
            if ((t.code == 5 || t.code == 105) && handle != nullptr && handle->isNull()) {
                *handle = AcDbHandle(t.value.c_str());
                continue;
            }
            if (t.code == 5 || t.code == 105) {
                continue;
            }
            // Only the first 330 is the owner. Later ones are the object's own references and go
            // through as data.
            if (t.code == 330 && !ownerSeen) {
                ownerSeen = true;
                continue;
            }
            if (t.code == 102) { // an application's group in braces ("{ACAD_REACTORS" ... "}")
                // Runs on to the closing brace, and the for loop's step then passes it. A group
                // that is never closed stops at the object's last token and does not run into the
                // next object.
                while (i + 1 < object.last &&
                       !(m_tokens[i].code == 102 && m_tokens[i].value == L"}")) {
                    ++i;
                }
                continue;
            }
            // From the first application name on, everything is extended data. The 1001 itself is
            // not skipped: it falls through and becomes the first item of the chain.
            if (t.code == 1001) {
                inXData = true;
            }
        }
        resbuf item;
        Acad::ErrorStatus es = toResbuf(i, object.last, item, text, bytes);
        if (es != Acad::eOk) {
            dbReleaseResbufs(xdata);
            xdata = nullptr;
            return es;
        }
        if (inXData) {
            // Extended data uses codes from 1000 up and runs to the end of the object, so a lower
            // code after it cannot be placed.
            if (t.code < 1000) {
                dbReleaseResbufs(xdata);
                xdata = nullptr;
                return fail(t.line, L"group code " + std::to_wstring(t.code) +
                                        L" stands inside extended data");
            }
            *tail = dbCopyResbuf(&item);
            // tail is the address of the link to fill next, first xdata itself and then each
            // item's rbnext, so items keep the file's order and the first needs no special case.
            tail = &(*tail)->rbnext;
        } else {
            filer.writeItem(item);
        }
    }
    // The filer stands at its end after the writing; dxfIn and readItem need it at the first item.
    filer.rewind();
    return Acad::eOk;
}

// Takes over the chain: it is released here whether or not the object accepts it, so a caller must
// not use or release it afterwards. The object must be open for writing.
Acad::ErrorStatus DxfDrawingReader::applyXData(AcDbObject* object, resbuf* xdata, int line) {
    if (xdata == nullptr) {
        return Acad::eOk;
    }
    // Applications named only in an object's data are registered, as the file's APPID table
    // may have left them out.
    AcDbRegAppTable* apps = nullptr;
    if (m_db->getRegAppTable(apps, AcDb::kForWrite) == Acad::eOk) {
        for (const resbuf* item = xdata; item != nullptr; item = item->rbnext) {
            // Empty names and names already in the table are passed over, so a name repeated in
            // the chain is registered once.
            if (item->restype == AcDb::kDxfRegAppName && item->resval.rstring != nullptr &&
                *item->resval.rstring != 0 && !apps->has(item->resval.rstring)) {
                auto* app = new AcDbRegAppTableRecord;
                if (app->setName(item->resval.rstring) == Acad::eOk &&
                    apps->add(app) == Acad::eOk) {
                    // Once added, the record belongs to the table and is just closed. If naming or
                    // adding fails it still belongs to this method and is deleted.
                    app->close();
                } else {
                    delete app;
                }
            }
        }
        apps->close();
    }
    // Comes after the registration, so the names in the chain can be found in the table by now.
    Acad::ErrorStatus es = object->setXData(xdata);
    // Released before the result is looked at, so the failing path needs no release of its own.
    dbReleaseResbufs(xdata);
    if (es != Acad::eOk) {
        return fail(line, std::wstring(L"the extended data cannot be kept (") +
                              acadErrorStatusText(es) + L")");
    }
    return Acad::eOk;
}

// Looks for group 9 and reads the value after each name it knows; other variables are passed over.
// It works on a copy of the header that is stored at the end, so a bad number leaves the
// database's header as it was.
Acad::ErrorStatus DxfDrawingReader::readHeader(const std::vector<DxfObject>& objects,
                                               size_t sectionFirst) {
    // The header holds no group 0 but its own: its variables run from the section's start.
    size_t first = sectionFirst + 2;
    // An empty section gives last equal to first, and the loop below does nothing.
    size_t last = objects.empty() ? first : objects.back().last;
    for (const auto& o : objects) {
        last = std::max(last, o.last);
    }
    DbHeader header = DbInternals::header(m_db);
    std::wstring text;
    std::vector<char> bytes;
    for (size_t i = first; i < last; ++i) {
        if (m_tokens[i].code != 9) {
            continue;
        }
        std::wstring name = m_tokens[i].value;
        // A name followed at once by another name or a group 0 has no value. i is not moved on, so
        // the next name is still seen by the loop.
        if (i + 1 >= last || m_tokens[i + 1].code == 9 || m_tokens[i + 1].code == 0) {
            continue;
        }
        ++i;
        resbuf item;
        Acad::ErrorStatus es = toResbuf(i, last, item, text, bytes);
        if (es != Acad::eOk) {
            return es;
        }
        // A value with an unexpected code leaves the default in place, because the resval member
        // to read depends on the code.
        auto point = [&](AcGePoint3d& p) {
            if (kindOf(item.restype) == Kind::kPoint) {
                p.set(item.resval.rpoint[0], item.resval.rpoint[1], item.resval.rpoint[2]);
            }
        };
        auto vector = [&](AcGeVector3d& v) {
            if (kindOf(item.restype) == Kind::kPoint) {
                v.set(item.resval.rpoint[0], item.resval.rpoint[1], item.resval.rpoint[2]);
            }
        };
        bool isText = kindOf(item.restype) == Kind::kText;
        if (name == L"$CLAYER" && isText) {
            // Found by name, so the tables must have been read before. A name that is not in the
            // table leaves the current layer as it is; the linetype and text style below work
            // alike.
            AcDbObjectId id = dbFindRecord(header.layerTable, text.c_str());
            header.clayer = id.isNull() ? header.clayer : id;
        } else if (name == L"$CELTYPE" && isText) {
            AcDbObjectId id = dbFindRecord(header.linetypeTable, text.c_str());
            header.celtype = id.isNull() ? header.celtype : id;
        } else if (name == L"$TEXTSTYLE" && isText) {
            AcDbObjectId id = dbFindRecord(header.textStyleTable, text.c_str());
            header.textstyle = id.isNull() ? header.textstyle : id;
        } else if (name == L"$DIMSCALE" && item.restype == 40) {
            header.dimscale = item.resval.rreal;
        } else if (name == L"$UCSORG") {
            point(header.ucsOrigin);
        } else if (name == L"$UCSXDIR") {
            vector(header.ucsXAxis);
        } else if (name == L"$UCSYDIR") {
            vector(header.ucsYAxis);
        }
    }
    // The axes are taken as a pair or not at all. X (2, 0, 0) with Y (0, 3, 0) is only scaled to
    // unit length, but X (1, 0, 0) with Y (1, 1, 0) is not perpendicular, and both fall back to
    // the world axes.
    if (header.ucsXAxis.isZeroLength() || header.ucsYAxis.isZeroLength() ||
        !header.ucsXAxis.isPerpendicularTo(header.ucsYAxis)) {
        header.ucsXAxis = AcGeVector3d(1, 0, 0);
        header.ucsYAxis = AcGeVector3d(0, 1, 0);
    } else {
        header.ucsXAxis = header.ucsXAxis.normal();
        header.ucsYAxis = header.ucsYAxis.normal();
    }
    header.handseed = AcDbHandle();
    DbInternals::setHeader(m_db, header);
    return Acad::eOk;
}

// Fills the map that entityClass asks first, so it must run before any entity is read. Entries
// without either name are passed over, and the later of two with the same DXF name wins. It has no
// failing path, so read does not test its result.
Acad::ErrorStatus DxfDrawingReader::readClasses(const std::vector<DxfObject>& objects) {
    for (const auto& o : objects) {
        if (kindOfObject(o) != L"CLASS") {
            continue;
        }
        auto dxfName = valueOf(o, 1);
        auto className = valueOf(o, 2);
        if (dxfName && className) {
            m_customClasses[*dxfName] = *className;
        }
    }
    return Acad::eOk;
}

// Updates the record of this name if the table has one, else makes a new one and adds it. A record
// the drawing already has, or one the file gives twice, is therefore filled in again and not
// duplicated. id names the record on success.
template <class Record, class Table>
Acad::ErrorStatus readSymbolRecord(AcDbDatabase* db, AcDbObjectId tableId, MemoryDxfFiler& items,
                                   const std::wstring& name, AcDbObjectId& id) {
    id = dbFindRecord(tableId, name.c_str());
    if (!id.isNull()) {
        AcDbObject* existing = DbInternals::peek(id);
        DbInternals::open(existing, AcDb::kForWrite);
        Acad::ErrorStatus es = existing->dxfIn(&items);
        existing->close();
        return es;
    }
    auto* record = new Record;
    // The record reads its data before it joins the table, so one that fails to read is never
    // added.
    Acad::ErrorStatus es = record->dxfIn(&items);
    if (es == Acad::eOk) {
        Table* table = nullptr;
        es = acdbOpenObject(table, tableId, AcDb::kForWrite);
        if (es == Acad::eOk) {
            es = table->add(id, record);
            table->close();
        }
    }
    // Reached when reading, opening or adding failed; in all three cases the record is still held
    // here alone, so deleting it is right.
    if (es != Acad::eOk) {
        delete record;
        return es;
    }
    record->close();
    (void)db;
    return Acad::eOk;
}

// Reads one table record and then its extended data. The chain from objectItems is released on
// each path that leaves early, and otherwise goes to applyXData, which releases it.
Acad::ErrorStatus DxfDrawingReader::readRecord(const DxfObject& object, const std::wstring& kind) {
    auto name = valueOf(object, 2);
    int line = m_tokens[object.first].line;
    if (!name || name->empty()) {
        return fail(line, L"the " + kind + L" record has no name");
    }
    MemoryDxfFiler items(m_db);
    resbuf* xdata = nullptr;
    Acad::ErrorStatus es = objectItems(object, items, xdata);
    if (es != Acad::eOk) {
        return es;
    }
    AcDbObjectId id;
    DbHeader h = DbInternals::header(m_db);
    if (kind == L"LTYPE") {
        es = readSymbolRecord<AcDbLinetypeTableRecord, AcDbLinetypeTable>(m_db, h.linetypeTable,
                                                                          items, *name, id);
    } else if (kind == L"LAYER") {
        es = readSymbolRecord<AcDbLayerTableRecord, AcDbLayerTable>(m_db, h.layerTable, items,
                                                                    *name, id);
    } else if (kind == L"STYLE") {
        if (name->empty()) {
            dbReleaseResbufs(xdata);
            return Acad::eOk; // a shape file's entry
        }
        es = readSymbolRecord<AcDbTextStyleTableRecord, AcDbTextStyleTable>(m_db, h.textStyleTable,
                                                                            items, *name, id);
    } else if (kind == L"APPID") {
        es = readSymbolRecord<AcDbRegAppTableRecord, AcDbRegAppTable>(m_db, h.regAppTable, items,
                                                                      *name, id);
    } else if (kind == L"BLOCK_RECORD") {
        // Only the name is used from a block record. The block's origin and entities come later
        // from the BLOCKS section, which finds this record by its name.
        id = blockNamed(*name, true);
    } else {
        dbReleaseResbufs(xdata);
        return Acad::eOk; // tables this host does not keep
    }
    if (es != Acad::eOk || id.isNull()) {
        dbReleaseResbufs(xdata);
        return fail(line, L"the " + kind + L" record \"" + *name + L"\" cannot be read (" +
                              acadErrorStatusText(es != Acad::eOk ? es : Acad::eInvalidInput) +
                              L")");
    }
    // The helpers close the record when they are done, so it is opened again for its extended
    // data.
    AcDbObject* record = DbInternals::peek(id);
    DbInternals::open(record, AcDb::kForWrite);
    es = applyXData(record, xdata, line);
    record->close();
    return es;
}

// Goes through all objects once for each kind. TABLE, ENDTAB and records of other tables match no
// entry in kOrder and are passed over. APPID comes first, so the applications exist when other
// records bring extended data.
Acad::ErrorStatus DxfDrawingReader::readTables(const std::vector<DxfObject>& objects) {
    // Linetypes before the layers that name them, whatever the file's order.
    static const wchar_t* const kOrder[] = {L"APPID", L"LTYPE", L"LAYER", L"STYLE",
                                            L"BLOCK_RECORD"};
    for (const wchar_t* kind : kOrder) {
        for (const auto& o : objects) {
            if (kindOfObject(o) == kind) {
                Acad::ErrorStatus es = readRecord(o, kind);
                if (es != Acad::eOk) {
                    return es;
                }
            }
        }
    }
    return Acad::eOk;
}

// Finds a block by name and, if create is set, makes a missing one that is empty. A null id means
// that it was not found or could not be made.
AcDbObjectId DxfDrawingReader::blockNamed(const std::wstring& name, bool create) {
    DbHeader h = DbInternals::header(m_db);
    AcDbObjectId id = dbFindRecord(h.blockTable, name.c_str());
    if (!id.isNull() || !create) {
        return id;
    }
    AcDbBlockTable* table = nullptr;
    if (acdbOpenObject(table, h.blockTable, AcDb::kForWrite) != Acad::eOk) {
        return id;
    }
    auto* block = new AcDbBlockTableRecord;
    if (block->setName(name.c_str()) == Acad::eOk && table->add(id, block) == Acad::eOk) {
        block->close();
    } else {
        delete block;
        // Clears whatever a failed add may have left, so the caller does not get the id of a
        // deleted block.
        id.setNull();
    }
    table->close();
    return id;
}

// Tries the class named in the file's CLASSES section, then the platform's own classes, then the
// registered custom entity classes. A null answer means that the kind is unknown; readEntity then
// counts it and goes on.
const AcRxClass* DxfDrawingReader::entityClass(const std::wstring& dxfName) {
    auto cached = m_classByDxfName.find(dxfName);
    if (cached != m_classByDxfName.end()) {
        return cached->second;
    }
    const AcRxClass* found = nullptr;
    auto custom = m_customClasses.find(dxfName);
    if (custom != m_customClasses.end()) {
        // Gives a class only if one of that name is registered in this session; otherwise the
        // search goes on by DXF name.
        found = acrxClassNamed(custom->second.c_str());
    }
    if (found == nullptr) {
        found = dbPlatformClassOfDxfName(dxfName.c_str());
    }
    if (found == nullptr) {
        // A module's entity class that the file's CLASSES section left out.
        for (const auto& [name, object] : acrxClassDictionary()->entries()) {
            const AcRxClass* cls = AcRxClass::cast(object);
            if (acdbIsCustomClass(cls) && dxfName == cls->dxfName() &&
                cls->isDerivedFrom(AcDbEntity::desc())) {
                found = cls;
                break;
            }
        }
    }
    m_classByDxfName[dxfName] = found;
    return found;
}

// Makes an object of the kind's class, lets it read its items, and adds it to its owner or block.
// Until it has been added the entity belongs to this method, so each failing path deletes it;
// afterwards it is closed.
Acad::ErrorStatus DxfDrawingReader::readEntity(const DxfObject& object, AcDbObjectId blockId,
                                               AcDbObjectId& read, AcDbObjectId owner) {
    read.setNull();
    const std::wstring& kind = kindOfObject(object);
    int line = m_tokens[object.first].line;
    const AcRxClass* cls = entityClass(kind);
    AcDbEntity* entity = cls ? AcDbEntity::cast(acdbCreateObjectOf(cls)) : nullptr;
    if (entity == nullptr) {
        // An unknown kind is no error: the entity is left out, counted for the closing note, and
        // read stays null.
        ++m_skipped[kind];
        return Acad::eOk;
    }
    MemoryDxfFiler items(m_db);
    resbuf* xdata = nullptr;
    Acad::ErrorStatus es = objectItems(object, items, xdata);
    if (es != Acad::eOk) {
        delete entity;
        return es;
    }
    // Group 67 marks an entity of paper space. It matters only for entities bound for model space,
    // that is, those of the ENTITIES section; one inside a block's definition stays in that block.
    auto space = valueOf(object, 67);
    if (space && *space != L"0" && blockId == DbInternals::header(m_db).modelSpace) {
        blockId = DbInternals::header(m_db).paperSpace;
    }
    // Defaults go in first, so groups in the file overwrite them and only what the file leaves out
    // keeps a default.
    entity->setDatabaseDefaults(m_db);
    es = entity->dxfIn(&items);
    if (es == Acad::eOk) {
        // An entity may return success although the filer met an error on the way, so both are
        // asked.
        es = items.filerStatus();
    }
    if (es != Acad::eOk) {
        delete entity;
        dbReleaseResbufs(xdata);
        return fail(line,
                    L"the " + kind + L" entity cannot be read (" + acadErrorStatusText(es) + L")");
    }
    AcDbObjectId id;
    auto* attribute = AcDbAttribute::cast(entity);
    auto* vertex = AcDb2dVertex::cast(entity);
    auto* reference = AcDbBlockReference::cast(DbInternals::peek(owner));
    auto* polyline = AcDb2dPolyline::cast(DbInternals::peek(owner));
    // The owner decides where the entity goes: an attribute to its reference, a vertex to its
    // polyline, and anything without an owner to the block. Any other entity with an owner is
    // refused, since it has no place to go.
    if (attribute != nullptr && reference != nullptr) {
        DbInternals::open(reference, AcDb::kForWrite);
        es = reference->appendAttribute(id, attribute);
        reference->close();
    } else if (vertex != nullptr && polyline != nullptr) {
        DbInternals::open(polyline, AcDb::kForWrite);
        es = polyline->appendVertex(id, vertex);
        polyline->close();
    } else if (!owner.isNull()) {
        es = Acad::eWrongObjectType;
    } else {
        auto* block = AcDbBlockTableRecord::cast(DbInternals::peek(blockId));
        DbInternals::open(block, AcDb::kForWrite);
        es = block->appendAcDbEntity(id, entity);
        block->close();
    }
    if (es != Acad::eOk) {
        delete entity;
        dbReleaseResbufs(xdata);
        return fail(line,
                    L"the " + kind + L" entity cannot be added (" + acadErrorStatusText(es) + L")");
    }
    // Applied once the entity is in the database. If it fails, the entity stays added and is
    // closed, and the error goes back to the caller.
    es = applyXData(entity, xdata, line);
    entity->close();
    read = id;
    return es;
}

// Keeps track of which entity the following parts belong to. In INSERT, ATTRIB, ATTRIB, SEQEND,
// LINE the first sets lastOwner, both attributes go to it, SEQEND clears it, and the LINE goes to
// the block. The caller keeps lastOwner between calls.
Acad::ErrorStatus DxfDrawingReader::readInSequence(const DxfObject& object, AcDbObjectId blockId,
                                                   AcDbObjectId& lastOwner) {
    const std::wstring& kind = kindOfObject(object);
    // Serves only as the end mark of the sequence and is not stored; the writer makes a new one.
    if (kind == L"SEQEND") {
        lastOwner.setNull();
        return Acad::eOk;
    }
    if (kind == L"ATTRIB" || kind == L"VERTEX") {
        // An attribute needs a block reference before it and a vertex a 2D polyline. After an
        // entity of another kind, or one that was left out, there is no owner and the file is
        // refused.
        bool fits = kind == L"ATTRIB"
                        ? AcDbBlockReference::cast(DbInternals::peek(lastOwner)) != nullptr
                        : AcDb2dPolyline::cast(DbInternals::peek(lastOwner)) != nullptr;
        if (!fits) {
            return fail(m_tokens[object.first].line,
                        L"the " + kind + L" stands after no " +
                            (kind == L"ATTRIB" ? L"INSERT" : L"POLYLINE") + L" it belongs to");
        }
        // The part's own id is not needed. lastOwner stays as it is, so the next part goes to the
        // same owner.
        AcDbObjectId read;
        return readEntity(object, blockId, read, lastOwner);
    }
    AcDbObjectId read;
    Acad::ErrorStatus es = readEntity(object, blockId, read);
    AcDbObject* made = DbInternals::peek(read);
    bool owns = AcDbBlockReference::cast(made) != nullptr || AcDb2dPolyline::cast(made) != nullptr;
    // An entity that can have no parts clears the owner, so a stray attribute after a line is not
    // given to an earlier reference.
    lastOwner = owns ? read : AcDbObjectId();
    return es;
}

// The owner is kept across the whole section, since the parts stand as objects of their own after
// it.
Acad::ErrorStatus DxfDrawingReader::readEntities(const std::vector<DxfObject>& objects,
                                                 AcDbObjectId blockId) {
    AcDbObjectId lastReference;
    for (const auto& o : objects) {
        Acad::ErrorStatus es = readInSequence(o, blockId, lastReference);
        if (es != Acad::eOk) {
            return es;
        }
    }
    return Acad::eOk;
}

// The section is one flat row of objects: BLOCK sets the block being filled, entities go into it,
// and ENDBLK closes it. current is null between blocks, which is how an entity outside of any is
// noticed.
Acad::ErrorStatus DxfDrawingReader::readBlocks(const std::vector<DxfObject>& objects) {
    AcDbObjectId current;
    AcDbObjectId lastReference;
    for (const auto& o : objects) {
        const std::wstring& kind = kindOfObject(o);
        int line = m_tokens[o.first].line;
        if (kind == L"BLOCK") {
            auto name = valueOf(o, 2);
            if (!name || name->empty()) {
                return fail(line, L"the BLOCK has no name");
            }
            // Usually finds the record made from the BLOCK_RECORD table, and makes one if the
            // file's tables left it out.
            current = blockNamed(*name, true);
            if (current.isNull()) {
                return fail(line, L"the block \"" + *name + L"\" cannot be made");
            }
            MemoryDxfFiler items(m_db);
            resbuf* xdata = nullptr;
            Acad::ErrorStatus es = objectItems(o, items, xdata);
            // Extended data on the BLOCK itself is not kept. After a failure the chain is already
            // null.
            dbReleaseResbufs(xdata);
            if (es != Acad::eOk) {
                return es;
            }
            resbuf item;
            while (items.readItem(&item) == Acad::eOk) {
                // Code 10 is the base point, and the item carries its y and z as well. The block's
                // name was read above, and the other groups are not used.
                if (item.restype == 10) {
                    auto* block = AcDbBlockTableRecord::cast(DbInternals::peek(current));
                    DbInternals::open(block, AcDb::kForWrite);
                    block->setOrigin(AcGePoint3d(item.resval.rpoint[0], item.resval.rpoint[1],
                                                 item.resval.rpoint[2]));
                    block->close();
                }
            }
        } else if (kind == L"ENDBLK") {
            current.setNull();
        } else if (current.isNull()) {
            return fail(line, L"the " + kind + L" entity stands outside a BLOCK");
        } else {
            Acad::ErrorStatus es = readInSequence(o, current, lastReference);
            if (es != Acad::eOk) {
                return es;
            }
        }
    }
    return Acad::eOk;
}

// Nothing in the database is touched until the text has been split into sections, so a file that
// is cut short or badly framed fails before the default drawing is built. An error after that
// leaves the drawing partly filled.
Acad::ErrorStatus DxfDrawingReader::read() {
    if (m_text.size() >= 4 && m_text.compare(0, 4, "AC10") == 0) {
        return dbFileFailure(Acad::eBadDwgHeader,
                             m_path + L": is a DWG file of another CAD program, not DXF");
    }
    Acad::ErrorStatus es = tokenize();
    if (es == Acad::eOk) {
        es = splitSections();
    }
    if (es != Acad::eOk) {
        return es;
    }
    DbInternals::buildDefaultDrawing(m_db);
    auto section = [&](const wchar_t* name) -> const std::vector<DxfObject>& {
        // The lambda returns a reference, so a missing section needs an empty list that outlives
        // the call. Such a section reads as one with nothing in it.
        static const std::vector<DxfObject> kNone;
        auto found = m_sections.find(name);
        return found == m_sections.end() ? kNone : found->second;
    };
    // Classes must be known before entities are made, and tables filled before entities and blocks
    // name their records.
    readClasses(section(L"CLASSES"));
    es = readTables(section(L"TABLES"));
    if (es == Acad::eOk) {
        es = readBlocks(section(L"BLOCKS"));
    }
    if (es == Acad::eOk) {
        es = readEntities(section(L"ENTITIES"), DbInternals::header(m_db).modelSpace);
    }
    // The header comes last although it stands first in the file, because its layer, linetype and
    // text style are looked up in the tables. Without a HEADER the defaults stay.
    if (es == Acad::eOk && m_sections.count(L"HEADER") != 0) {
        es = readHeader(section(L"HEADER"), m_sectionStart[L"HEADER"]);
    }
    if (es != Acad::eOk) {
        return es;
    }
    // Makes one line for all kinds left out: the path and the opening words once, then each count
    // with its kind, separated by commas, in the map's alphabetical order. It stays empty if
    // nothing was left out.
    std::wstring notes;
    for (const auto& [kind, count] : m_skipped) {
        notes += (notes.empty() ? m_path + L": left out entities of kinds this host does not "
                                           L"know: "
                                : std::wstring(L", ")) +
                 std::to_wstring(count) + L" " + kind;
    }
    dbFileSuccess(notes);
    return Acad::eOk;
}

} // namespace

// The reader lives only for this call, so the text need not be kept after it returns.
Acad::ErrorStatus dbReadDxfDrawing(AcDbDatabase* db, const std::wstring& path,
                                   std::string_view text) {
    return DxfDrawingReader(db, path, text).read();
}
