// The database's private side: the entry behind an object id, and the access the database
// classes give each other. Not for modules.
#pragma once

#include "db/dbmain.h"

#include <string>

struct AcDbStub {
    AcDbDatabase* database = nullptr;
    AcDbHandle handle;
    AcDbObject* object = nullptr;
    Adesk::Int64 serial = 0; // names the object in entity names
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
    // Forgets the entry (its entity name stops converting) and frees it.
    static void releaseStub(AcDbStub* stub);
    enum class Change { kAppended, kModified, kErased, kUnerased };
    static void notify(const AcDbObject* object, Change change);
    static void recordProtocolFault(const wchar_t* what, const AcDbObject* object);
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
