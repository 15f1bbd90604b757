// Inserting a drawing into another as a block: every model-space entity of the source is
// copied, with the layers, linetypes, text styles, registered applications and blocks it
// uses. Records the target has already (by name) are used as they are.
#include "db/dbdrawingfile.h"
#include "db/dbfileformat.h"
#include "db/dbfiler.h"
#include "db/dbsymtb.h"

#include <map>

namespace {

class DatabaseCopier;

// Reads back what an object of the source wrote, with every id turned into the target's:
// records and blocks by the map, objects the copy owns copied with it, others null.
class TranslatingFiler : public MemoryDwgFiler {
public:
    // newOwner is the id of the object whose fields are being read, not of that object's own
    // owner: whatever translate copies along the way is added to the target under it.
    TranslatingFiler(DatabaseCopier& copier, AcDbObjectId newOwner, AcDbDatabase* target)
        : MemoryDwgFiler(AcDb::kDeepCloneFiler, target), m_copier(copier), m_owner(newOwner) {}

    Acad::ErrorStatus readHardOwnershipId(AcDbHardOwnershipId* value) override;
    Acad::ErrorStatus readSoftOwnershipId(AcDbSoftOwnershipId* value) override;
    Acad::ErrorStatus readHardPointerId(AcDbHardPointerId* value) override;
    Acad::ErrorStatus readSoftPointerId(AcDbSoftPointerId* value) override;

private:
    template <typename Id, typename Read>
    Acad::ErrorStatus translate(Id* value, bool owned, Read read);
    DatabaseCopier& m_copier;
    AcDbObjectId m_owner;
};

// Does one insertion. m_map holds what has been matched or copied so far, and it only grows, so
// each step can rely on the ids the earlier steps put there. An instance serves one source and one
// target and is used once.
class DatabaseCopier {
public:
    DatabaseCopier(AcDbDatabase* source, AcDbDatabase* target)
        : m_source(source), m_target(target) {}

    Acad::ErrorStatus copyInto(AcDbObjectId& blockId, const ACHAR* blockName);
    // The target's id for a source id: mapped already, or (for an owned object) copied now.
    AcDbObjectId translate(AcDbObjectId sourceId, bool owned, AcDbObjectId newOwner);

private:
    Acad::ErrorStatus mapTable(AcDbObjectId sourceTable, AcDbObjectId targetTable);
    Acad::ErrorStatus copyFields(const AcDbObject* from, AcDbObject* to, AcDbObjectId newOwner);
    Acad::ErrorStatus copyEntities(const AcDbBlockTableRecord* from, AcDbObjectId toBlock);
    AcDbObject* newLike(const AcDbObject* object) const {
        return acdbCreateObjectOf(object->isA());
    }

    AcDbDatabase* m_source;
    AcDbDatabase* m_target;
    std::map<AcDbObjectId, AcDbObjectId> m_map;
    // The first place a failure inside translate can go, since translate returns an id and no
    // status. copyFields reports it once dwgIn is done. It is never reset, so after one such
    // failure every later copyFields fails too.
    Acad::ErrorStatus m_status = Acad::eOk;
};

template <typename Id, typename Read>
Acad::ErrorStatus TranslatingFiler::translate(Id* value, bool owned, Read read) {
    // The id is read into a local even when value is null, so the filer still moves past the item
    // and the caller still gets the read's status.
    Id sourceId;
    Acad::ErrorStatus es = read(&sourceId);
    if (es == Acad::eOk && value != nullptr) {
        *value = Id(m_copier.translate(sourceId, owned, m_owner));
    }
    return es;
}

Acad::ErrorStatus TranslatingFiler::readHardOwnershipId(AcDbHardOwnershipId* value) {
    // The base class read goes in as a lambda with a qualified call; an unqualified
    // readHardOwnershipId would come back to this override and recurse without end.
    return translate(value, true, [&](AcDbHardOwnershipId* id) {
        return MemoryDwgFiler::readHardOwnershipId(id);
    });
}
Acad::ErrorStatus TranslatingFiler::readSoftOwnershipId(AcDbSoftOwnershipId* value) {
    return translate(value, true, [&](AcDbSoftOwnershipId* id) {
        return MemoryDwgFiler::readSoftOwnershipId(id);
    });
}
Acad::ErrorStatus TranslatingFiler::readHardPointerId(AcDbHardPointerId* value) {
    // Pointers never cause a copy: one to something that is not in the map becomes null, while an
    // owned id would have its object copied.
    return translate(value, false,
                     [&](AcDbHardPointerId* id) { return MemoryDwgFiler::readHardPointerId(id); });
}
Acad::ErrorStatus TranslatingFiler::readSoftPointerId(AcDbSoftPointerId* value) {
    return translate(value, false,
                     [&](AcDbSoftPointerId* id) { return MemoryDwgFiler::readSoftPointerId(id); });
}

AcDbObjectId DatabaseCopier::translate(AcDbObjectId sourceId, bool owned, AcDbObjectId newOwner) {
    if (sourceId.isNull()) {
        return sourceId;
    }
    if (sourceId.database() != m_source) {
        return AcDbObjectId(); // a reference out of the source: nothing to point at here
    }
    // The map is asked before the owned test, so an object that was reached earlier is shared and
    // not copied a second time.
    auto found = m_map.find(sourceId);
    if (found != m_map.end()) {
        return found->second;
    }
    // peek gives null for an erased object, so an erased child of a copied object is left behind
    // and its id reads as null.
    const AcDbObject* object = DbInternals::peek(sourceId);
    if (!owned || object == nullptr) {
        return AcDbObjectId();
    }
    AcDbObject* copy = newLike(object);
    if (copy == nullptr) {
        m_status = Acad::eNotImplementedYet;
        return AcDbObjectId();
    }
    AcDbObjectId id = DbInternals::add(m_target, copy, newOwner);
    // The id goes into the map before the fields are read. A child that points back to its parent
    // then finds the parent's copy; mapped afterwards, an ownership loop would copy the same
    // objects again and again.
    m_map[sourceId] = id;
    Acad::ErrorStatus es = copyFields(object, copy, id);
    // The copy is already in the target, so after a failure it is still closed and not deleted.
    copy->close();
    if (es != Acad::eOk) {
        m_status = es;
    }
    return id;
}

Acad::ErrorStatus DatabaseCopier::copyFields(const AcDbObject* from, AcDbObject* to,
                                             AcDbObjectId newOwner) {
    // The source's items are written into the filer as they are and read back translated.
    TranslatingFiler filer(*this, newOwner, m_target);
    Acad::ErrorStatus es = Acad::eOk;
    {
        // The inner block ends the read access before dwgIn starts, because dwgIn can come back
        // here through translate for each owned object, with a filer of its own.
        DbReadAccess access(from->objectId());
        es = from->dwgOut(&filer);
    }
    if (es != Acad::eOk) {
        return es;
    }
    filer.rewind();
    es = to->dwgIn(&filer);
    // dwgIn can succeed although an owned object could not be copied; m_status brings that failure
    // out.
    return es != Acad::eOk ? es : m_status;
}

Acad::ErrorStatus DatabaseCopier::mapTable(AcDbObjectId sourceTableId, AcDbObjectId targetTableId) {
    auto* sourceTable = AcDbSymbolTable::cast(DbInternals::peek(sourceTableId));
    if (sourceTable == nullptr) {
        return Acad::eOk;
    }
    for (AcDbObjectId sourceId : sourceTable->recordIds()) {
        auto* record = AcDbSymbolTableRecord::cast(DbInternals::peek(sourceId));
        if (record == nullptr) {
            continue;
        }
        // Matching is by name alone. If the source's layer WALL is red and the target's WALL is
        // green, the source's id is mapped to the green one and no property is carried over.
        AcDbObjectId existing = dbFindRecord(targetTableId, record->name());
        if (!existing.isNull()) {
            m_map[sourceId] = existing;
            continue;
        }
        auto* copy = AcDbSymbolTableRecord::cast(newLike(record));
        if (copy == nullptr) {
            return Acad::eNotImplementedYet;
        }
        // The fields are read while the copy is still outside the target, so it is complete when
        // the table takes it. Until add succeeds the copy belongs to this function, which is why
        // every failure up to there deletes it.
        Acad::ErrorStatus es = copyFields(record, copy, AcDbObjectId());
        AcDbSymbolTable* targetTable = nullptr;
        if (es == Acad::eOk) {
            es = acdbOpenObject(targetTable, targetTableId, AcDb::kForWrite);
        }
        AcDbObjectId id;
        if (es == Acad::eOk) {
            es = targetTable->add(id, copy);
            targetTable->close();
        }
        if (es != Acad::eOk) {
            delete copy;
            return es;
        }
        copy->close();
        m_map[sourceId] = id;
    }
    return Acad::eOk;
}

Acad::ErrorStatus DatabaseCopier::copyEntities(const AcDbBlockTableRecord* from,
                                               AcDbObjectId toBlock) {
    for (AcDbObjectId sourceId : from->entityIds()) {
        const AcDbObject* entity = DbInternals::peek(sourceId);
        if (entity == nullptr) {
            continue;
        }
        auto* copy = AcDbEntity::cast(newLike(entity));
        if (copy == nullptr) {
            return Acad::eNotImplementedYet;
        }
        AcDbBlockTableRecord* block = nullptr;
        Acad::ErrorStatus es = acdbOpenObject(block, toBlock, AcDb::kForWrite);
        AcDbObjectId id;
        if (es == Acad::eOk) {
            // Unlike a table record, an entity is appended first and filled afterwards, so its id
            // exists when its owned objects need an owner. The block is closed again before the
            // fields are read.
            es = block->appendAcDbEntity(id, copy);
            block->close();
        }
        if (es != Acad::eOk) {
            delete copy;
            return es;
        }
        // Mapped before its fields are read, so its owned objects can point back to it, and
        // entities copied later can point to it.
        m_map[sourceId] = id;
        es = copyFields(entity, copy, id);
        copy->close();
        // From the append on the entity belongs to the block, so a failure here closes it but must
        // not delete it.
        if (es != Acad::eOk) {
            return es;
        }
    }
    return Acad::eOk;
}

// Adds an empty block record and gives its id, or a null id with the reason in es. The record is
// deleted only when its name was refused or the table did not take it; after a successful add it
// belongs to the database and is just closed.
AcDbObjectId newBlockRecord(AcDbDatabase* db, const ACHAR* name, const AcGePoint3d& origin,
                            Acad::ErrorStatus& es) {
    AcDbBlockTable* blocks = nullptr;
    AcDbObjectId id;
    es = db->getBlockTable(blocks, AcDb::kForWrite);
    if (es != Acad::eOk) {
        return id;
    }
    auto* block = new AcDbBlockTableRecord;
    es = block->setName(name);
    if (es == Acad::eOk) {
        block->setOrigin(origin);
        es = blocks->add(id, block);
    }
    blocks->close();
    if (es != Acad::eOk) {
        delete block;
        return AcDbObjectId();
    }
    block->close();
    return id;
}

Acad::ErrorStatus DatabaseCopier::copyInto(AcDbObjectId& blockId, const ACHAR* blockName) {
    DbHeader source = DbInternals::header(m_source);
    DbHeader target = DbInternals::header(m_target);
    // The order matters, because a pointer to a record that is not mapped yet becomes null: a
    // layer refers to its linetype, so linetypes are mapped before layers.
    for (auto [from, to] : {std::pair{source.regAppTable, target.regAppTable},
                            std::pair{source.linetypeTable, target.linetypeTable},
                            std::pair{source.textStyleTable, target.textStyleTable},
                            std::pair{source.layerTable, target.layerTable}}) {
        Acad::ErrorStatus es = mapTable(from, to);
        if (es != Acad::eOk) {
            return es;
        }
    }
    // The source's blocks that the target lacks, so references to them keep their block.
    std::vector<std::pair<const AcDbBlockTableRecord*, AcDbObjectId>> newBlocks;
    if (auto* blocks = AcDbSymbolTable::cast(DbInternals::peek(source.blockTable))) {
        for (AcDbObjectId sourceId : blocks->recordIds()) {
            auto* block = AcDbBlockTableRecord::cast(DbInternals::peek(sourceId));
            // Layout blocks are not mapped. Model space is copied separately at the end, into the
            // new block.
            if (block == nullptr || block->isLayout()) {
                continue;
            }
            AcDbObjectId existing = dbFindRecord(target.blockTable, block->name());
            if (existing.isNull()) {
                Acad::ErrorStatus es = Acad::eOk;
                existing = newBlockRecord(m_target, block->name(), block->origin(), es);
                if (es != Acad::eOk) {
                    return es;
                }
                // Only records made here are listed for filling; a block the target had already
                // keeps its own content.
                newBlocks.emplace_back(block, existing);
            }
            m_map[sourceId] = existing;
        }
    }
    // Filling waits until every block is mapped. If block A holds a reference to block B and B
    // comes later in the table, the reference still finds B's new id; filled in the first loop, it
    // would have read as null.
    for (const auto& [from, to] : newBlocks) {
        Acad::ErrorStatus es = copyEntities(from, to);
        if (es != Acad::eOk) {
            return es;
        }
    }
    Acad::ErrorStatus es = Acad::eOk;
    // The new block's origin is 0,0,0, so model-space coordinates are kept as they are. blockId is
    // set before the entities are copied, so a caller must go by the status and not by the id.
    blockId = newBlockRecord(m_target, blockName, AcGePoint3d(), es);
    if (es != Acad::eOk) {
        return es;
    }
    auto* model = AcDbBlockTableRecord::cast(DbInternals::peek(source.modelSpace));
    return model != nullptr ? copyEntities(model, blockId) : Acad::eOk;
}

} // namespace

Acad::ErrorStatus AcDbDatabase::insert(AcDbObjectId& blockId, const ACHAR* blockName,
                                       AcDbDatabase* source, bool /*preserveSourceDatabase*/) {
    blockId.setNull();
    // A drawing cannot be inserted into itself, and an empty name is refused like a null one.
    if (source == nullptr || source == this || blockName == nullptr || *blockName == 0) {
        return Acad::eInvalidInput;
    }
    // An existing block is never redefined: a taken name ends the call before anything is added.
    if (!dbFindRecord(m_blockTableId, blockName).isNull()) {
        return Acad::eDuplicateRecordName;
    }
    // The source is only read, so it is always preserved.
    return DatabaseCopier(source, this).copyInto(blockId, blockName);
}
