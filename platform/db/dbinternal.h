// The database's private side: the entry behind an object id, and the access the database
// classes give each other. Not for modules.
#pragma once

#include "db/dbmain.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

struct AcDbStub {
    AcDbDatabase* database = nullptr; // null in a slot of a block that is not used yet
    AcDbHandle handle;
    AcDbObject* object = nullptr;
    Adesk::Int64 serial = 0; // names the object in entity names
    bool erased = false;     // as its object is, so an id answers without reaching the object
};

// A database's entries. They are made in blocks that live as long as the table (an entry is
// never freed alone), so adding an object seldom allocates; each block takes a run of
// entity-name serials, so a name finds its entry through its block, with no table of names.
// The index by handle is a vector in handle order: a new handle is the highest so far and a
// reader adds a file's objects in handle order, so an entry goes in at its end.
class DbStubTable {
public:
    using Entry = std::pair<Adesk::UInt64, AcDbStub*>;
    using Index = std::vector<Entry>;

    DbStubTable() = default;
    ~DbStubTable() { clear(); }
    DbStubTable(const DbStubTable&) = delete;
    DbStubTable& operator=(const DbStubTable&) = delete;

    // A new entry for the object under a handle the table does not hold yet.
    AcDbStub* add(AcDbDatabase* database, AcDbHandle handle, AcDbObject* object);
    AcDbStub* find(Adesk::UInt64 handle) const;
    // Room for that many more entries, added then without allocating.
    void reserve(size_t count);
    // Forgets every entry (their entity names stop converting) and frees them; the objects
    // must be gone already.
    void clear();
    size_t size() const { return m_index.size(); }
    bool empty() const { return m_index.empty(); }
    // The highest handle held; 0 when there is none.
    Adesk::UInt64 highestHandle() const { return m_index.empty() ? 0 : m_index.back().first; }
    // The entries in handle order, as (handle, entry).
    Index::const_iterator begin() const { return m_index.begin(); }
    Index::const_iterator end() const { return m_index.end(); }

    // The entry an entity name's serial names, or null (no such entry, or its table is gone).
    static AcDbStub* named(Adesk::Int64 serial);

private:
    struct Block {
        AcDbStub* stubs;
        size_t size;
        size_t used;
    };
    void newBlock(size_t atLeast);

    std::vector<Block> m_blocks; // the last one is being filled
    Index m_index;
};

// The database's header: the ids of its tables and standard records, and its values. The
// drawing files write and read it whole.
struct DbHeader {
    AcDbObjectId blockTable, layerTable, textStyleTable, linetypeTable, regAppTable;
    AcDbObjectId modelSpace, paperSpace;
    AcDbObjectId clayer, layerZero, celtype, byLayer, byBlock, continuous, textstyle;
    double dimscale = 1.0;
    AcGePoint3d ucsOrigin;
    AcGeVector3d ucsXAxis{1.0, 0.0, 0.0};
    AcGeVector3d ucsYAxis{0.0, 1.0, 0.0};
    AcGePoint3d viewCenter;
    double viewSize = 10.0;
    AcDbHandle handseed;
};

struct DbInternals {
    // Gives the object an entry in the database; it stays open for write.
    static AcDbObjectId add(AcDbDatabase* database, AcDbObject* object, AcDbObjectId owner);
    // The object behind an id without opening it (for lookups inside the database), or
    // null for a null, gone or (unless asked) erased one.
    static AcDbObject* peek(AcDbObjectId id, bool erasedToo = false);
    static Acad::ErrorStatus open(AcDbObject* object, AcDb::OpenMode mode);
    static void setDefaultsDatabase(AcDbObject* object, AcDbDatabase* database) {
        object->m_defaultsDatabase = database;
    }
    static AcDbDatabase* defaultsDatabase(const AcDbObject* object) {
        return object->m_defaultsDatabase;
    }
    static void setOwner(AcDbObject* object, AcDbObjectId owner) { object->m_ownerId = owner; }
    // Undo: an object opened for write copies its fields before its first change
    // (recordUndo); the copy goes to the database's log when it closes changed; a new
    // object's addition is logged too.
    static void beginUndo(AcDbObject* object);
    static void recordUndo(AcDbObject* object);
    static void endUndo(AcDbObject* object);
    static void logAddition(AcDbObject* object);
    static Acad::ErrorStatus restore(AcDbObject* object, MemoryDwgFiler* fields, bool wasErased);
    enum class Change { kAppended, kModified, kErased, kUnerased };
    static void notify(const AcDbObject* object, Change change);
    static void recordProtocolFault(const wchar_t* what, const AcDbObject* object);

    // For the drawing-file readers: an entry under a handle of the file (a fresh one when
    // the handle is null or taken), the object put in place of another under the same entry,
    // and a database emptied of every object.
    static AcDbObjectId addWithHandle(AcDbDatabase* database, AcDbObject* object, AcDbHandle handle,
                                      AcDbObjectId owner);
    static void replaceObject(AcDbObjectId id, AcDbObject* replacement);
    static void clearDatabase(AcDbDatabase* database);
    static void setFileName(AcDbDatabase* database, const std::wstring& fileName);
    static void markRead(AcDbObject* object) { object->m_modified = false; }
    static void setErased(AcDbObject* object, bool erased) {
        object->m_erased = erased;
        if (object->m_stub != nullptr) {
            object->m_stub->erased = erased;
        }
    }
    static void buildDefaultDrawing(AcDbDatabase* database) { database->buildDefaultDrawing(); }
    static DbHeader header(const AcDbDatabase* database);
    static void setHeader(AcDbDatabase* database, const DbHeader& header);
    // Every entry of the database in handle order, as (handle, entry).
    static const DbStubTable& stubs(const AcDbDatabase* database) { return *database->m_stubs; }
    // Room for that many more objects (a reader that knows how many it adds).
    static void reserveObjects(AcDbDatabase* database, size_t count) {
        database->m_stubs->reserve(count);
    }
};

// Deep copies and releases of result buffers, with the allocation acutRelRb expects (the
// buffer with new, texts and binary chunks with malloc).
resbuf* dbCopyResbuf(const resbuf* item);
void dbReleaseResbufs(resbuf* chain);
// Whether the group code carries a text, a binary chunk or a point (the rest are numbers).
bool dbGroupIsText(int groupCode);
bool dbGroupIsBinary(int groupCode);
bool dbGroupIsPoint(int groupCode);
// The live record of that name in a symbol table, found without opening anything.
AcDbObjectId dbFindRecord(AcDbObjectId tableId, const ACHAR* name);
bool dbNamesEqual(const std::wstring& a, const ACHAR* b);
// Whether the object is an entity whose layer is locked (it cannot be opened for write).
bool dbIsOnLockedLayer(const AcDbObject* object);

// Reads an object of the database for the platform's own walks (drawing a block's content,
// listing): opened for read while it lives, or used as it is when its writer holds it (a
// writer may read). Null when the object is gone or erased.
class DbReadAccess {
public:
    explicit DbReadAccess(AcDbObjectId id);
    ~DbReadAccess();
    DbReadAccess(const DbReadAccess&) = delete;
    DbReadAccess& operator=(const DbReadAccess&) = delete;
    AcDbObject* object() const { return m_object; }

private:
    AcDbObject* m_object = nullptr;
    bool m_opened = false;
};

// Write access of the same kind, for changes an owner makes to what it owns.
class DbWriteAccess {
public:
    explicit DbWriteAccess(AcDbObjectId id);
    ~DbWriteAccess();
    DbWriteAccess(const DbWriteAccess&) = delete;
    DbWriteAccess& operator=(const DbWriteAccess&) = delete;
    AcDbObject* object() const { return m_object; }

private:
    AcDbObject* m_object = nullptr;
    bool m_opened = false;
};

// Prints an entity's listing through the installed print function.
void dbListPrintf(const ACHAR* format, ...);
// A new object of the class: its pseudo-constructor, else the platform's own constructor of
// a class of that name; null when there is neither.
AcDbObject* dbNewObjectOfClass(const AcRxClass* cls);
// A new object of a class that registered its factory (acdbRegisterObjectFactory), or null.
AcDbObject* dbRegisteredObjectOf(const AcRxClass* cls);
// The class of a registered factory whose DXF name that is, or null.
AcRxClass* dbRegisteredClassOfDxfName(const ACHAR* dxfName);
// The first lines of every listing (kind, layer, space, handle), and a labelled point.
void dbListEntityHeader(const AcDbEntity* entity, const ACHAR* kind);
void dbListPoint(const ACHAR* label, const AcGePoint3d& point);
// The platform's entity class of that DXF name ("LINE", "INSERT" ...; case ignored), or null:
// what a DXF reader and entmake make for a record's group 0.
AcRxClass* dbPlatformClassOfDxfName(const ACHAR* dxfName);
// Puts the platform's entity classes into the class dictionary.
void dbRegisterEntityClasses();
// A copy of the text that the caller frees with free() (as acutNewString allocates).
ACHAR* dbNewString(const std::wstring& text);
// Reads the count that starts a list in a record; a negative count is a damaged record
// (eDwgObjectImproperlyRead). False when the count is not there or is damaged.
bool dbReadCount(AcDbDwgFiler* filer, Adesk::Int32& count);
