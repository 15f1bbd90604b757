// Copies of objects through the copy filer, the id map of deep clones, the platform's walks
// over owned objects, and where listings are printed.
#include "db/dbfiler.h"
#include "db/dbinternal.h"
#include "db/dbsymtb.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// While this is null, listings go to standard output.
AcDbListPrintFunction listPrinter = nullptr;

} // namespace

void acdbSetListPrintFunction(AcDbListPrintFunction function) {
    listPrinter = function;
}

void dbListPrintf(const ACHAR* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text(256, L'\0');
    va_list again;
    // The first vswprintf uses up args, so the retry needs its own copy, taken beforehand.
    va_copy(again, args);
    int needed = std::vswprintf(text.data(), text.size(), format, args);
    if (needed < 0) {
        // Too long for the first buffer (vswprintf answers -1 then): one generous retry.
        text.assign(8192, L'\0');
        needed = std::vswprintf(text.data(), text.size(), format, again);
    }
    va_end(again);
    va_end(args);
    // Cuts the buffer to the characters written. If the retry fails too, the count is negative and
    // an empty string is printed.
    text.resize(needed > 0 ? static_cast<size_t>(needed) : 0);
    if (listPrinter != nullptr) {
        listPrinter(text.c_str());
    } else {
        std::printf("%ls", text.c_str());
    }
}

// The copy comes from malloc, so it must be released with free and not delete. The size includes
// the terminator: "abc" takes four characters.
ACHAR* dbNewString(const std::wstring& text) {
    size_t bytes = (text.size() + 1) * sizeof(ACHAR);
    auto* copy = static_cast<ACHAR*>(std::malloc(bytes));
    std::memcpy(copy, text.c_str(), bytes);
    return copy;
}

// Meant for counts that drive a read loop. A negative value also marks the filer as failed, so the
// error outlasts this call's false result.
bool dbReadCount(AcDbDwgFiler* filer, Adesk::Int32& count) {
    if (filer->readInt32(&count) != Acad::eOk) {
        return false;
    }
    if (count < 0) {
        filer->setFilerStatus(Acad::eDwgObjectImproperlyRead);
        return false;
    }
    return true;
}

void dbListEntityHeader(const AcDbEntity* entity, const ACHAR* kind) {
    // Room for 16 hexadecimal digits and the terminator.
    ACHAR handle[17] = L"";
    entity->objectHandle().getIntoAsciiBuffer(handle);
    const ACHAR* layer = entity->layer();
    // This stays the answer when the owner is not a block table record, for instance when an
    // entity has no owner yet.
    std::wstring space = L"Model space";
    if (auto* owner = AcDbBlockTableRecord::cast(DbInternals::peek(entity->ownerId()))) {
        if (dbNamesEqual(owner->name(), ACDB_PAPER_SPACE)) {
            space = L"Paper space";
        } else if (!dbNamesEqual(owner->name(), ACDB_MODEL_SPACE)) {
            space = std::wstring(L"Block ") + owner->name();
        }
    }
    dbListPrintf(L"\n%18ls    Layer: \"%ls\"\n", kind, layer ? layer : L"");
    dbListPrintf(L"%28ls%ls\n", L"Space: ", space.c_str());
    dbListPrintf(L"%27ls%ls\n", L"Handle = ", handle);
}

void dbListPoint(const ACHAR* label, const AcGePoint3d& point) {
    dbListPrintf(L"%24ls X=%10.4f  Y=%10.4f  Z=%10.4f\n", label, point.x, point.y, point.z);
}

// An object already open for write is reached without opening it again. m_opened stays unset in
// that case, so the destructor leaves closing to whoever opened it.
DbReadAccess::DbReadAccess(AcDbObjectId id) {
    AcDbObject* object = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(object, id, AcDb::kForRead);
    if (es == Acad::eOk) {
        m_object = object;
        m_opened = true;
    } else if (es == Acad::eWasOpenForWrite) {
        m_object = DbInternals::peek(id);
    }
}

DbReadAccess::~DbReadAccess() {
    if (m_opened) {
        m_object->close();
    }
}

// Follows the same rule as DbReadAccess: only an open made here is closed here. Any status other
// than eOk and eWasOpenForWrite yields no object.
DbWriteAccess::DbWriteAccess(AcDbObjectId id) {
    AcDbObject* object = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(object, id, AcDb::kForWrite);
    if (es == Acad::eOk) {
        m_object = object;
        m_opened = true;
    } else if (es == Acad::eWasOpenForWrite) {
        m_object = DbInternals::peek(id);
    }
}

DbWriteAccess::~DbWriteAccess() {
    if (m_opened) {
        m_object->close();
    }
}

// Replaces the pair with the same key, so the map holds at most one pair for each key. The search
// is linear.
void AcDbIdMapping::assign(const AcDbIdPair& pair) {
    for (AcDbIdPair& existing : m_pairs) {
        if (existing.key() == pair.key()) {
            existing = pair;
            return;
        }
    }
    m_pairs.push_back(pair);
}

// Only the key of the given pair is read. A match overwrites the whole pair; otherwise it is left
// as it was.
bool AcDbIdMapping::compute(AcDbIdPair& pair) const {
    for (const AcDbIdPair& existing : m_pairs) {
        if (existing.key() == pair.key()) {
            pair = existing;
            return true;
        }
    }
    return false;
}

// Makes an empty object of the same class and passes the fields through memory, so whatever
// dwgOutFields leaves out is missing from the copy. The caller owns the result; null means that
// the class could not be made or that filing failed.
AcRxObject* AcDbObject::clone() const {
    assertReadEnabled();
    AcDbObject* copy = dbNewObjectOfClass(isA());
    if (copy == nullptr) {
        return nullptr;
    }
    MemoryDwgFiler filer(AcDb::kCopyFiler, database());
    if (dwgOutFields(&filer) != Acad::eOk) {
        delete copy;
        return nullptr;
    }
    // Reading has to start at the first field written, not where writing stopped.
    filer.rewind();
    DbInternals::setDefaultsDatabase(copy, database());
    if (copy->dwgInFields(&filer) != Acad::eOk) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// On success the copy is in the database and still open, and the caller closes it. On failure
// clonedObject is null and nothing is added to the map.
Acad::ErrorStatus AcDbObject::deepClone(AcDbObject* owner, AcDbObject*& clonedObject,
                                        AcDbIdMapping& idMap, bool isPrimary) const {
    clonedObject = nullptr;
    if (owner == nullptr) {
        return Acad::eNullObjectPointer;
    }
    auto* copy = static_cast<AcDbObject*>(clone());
    if (copy == nullptr) {
        return Acad::eNotApplicable;
    }
    Acad::ErrorStatus es = Acad::eOk;
    AcDbObjectId cloneId;
    auto* record = AcDbBlockTableRecord::cast(owner);
    auto* entity = AcDbEntity::cast(copy);
    // An entity going into a block is appended through the record. Anything else is added to the
    // owner's database first and then given its owner.
    if (record != nullptr && entity != nullptr) {
        es = record->appendAcDbEntity(cloneId, entity);
    } else if (owner->database() != nullptr) {
        es = owner->database()->addAcDbObject(cloneId, copy);
        if (es == Acad::eOk) {
            DbInternals::setOwner(copy, owner->objectId());
        }
    } else {
        es = Acad::eNotInDatabase;
    }
    if (es != Acad::eOk) {
        // The copy was not taken by a database, so it is still ours to delete.
        delete copy;
        return es;
    }
    idMap.assign(AcDbIdPair(objectId(), cloneId, true, isPrimary));
    clonedObject = copy;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::deepCloneObjects(const AcDbObjectIdArray& objectIds,
                                                 AcDbObjectId owner, AcDbIdMapping& idMap,
                                                 bool /*deferXlation*/) {
    AcDbObject* ownerObject = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(ownerObject, owner, AcDb::kForWrite);
    if (es != Acad::eOk) {
        return es;
    }
    idMap.setDestDb(ownerObject->database());
    // Stops at the first failure but keeps what was done: if the second of three ids fails, the
    // first copy stays in the owner and in the map.
    for (int i = 0; i < objectIds.length() && es == Acad::eOk; ++i) {
        AcDbObject* original = nullptr;
        es = acdbOpenObject(original, objectIds[i], AcDb::kForRead);
        if (es != Acad::eOk) {
            // Leaves the loop without returning, because the owner is open for write and must
            // reach the close below.
            break;
        }
        AcDbObject* copy = nullptr;
        es = original->deepClone(ownerObject, copy, idMap, true);
        original->close();
        if (copy != nullptr) {
            copy->close();
        }
    }
    ownerObject->close();
    return es;
}
