/*
 * Finds the current drawing's database and adds entities to its model space. The block table is
 * opened for reading, the model space record for writing, and both are closed again on the way
 * out, while an added entity stays open.
 */
#include "shell/modelSpace.h"

#include "apps/acdocman.h"
#include "db/dbsymtb.h"
#include "ed/aced.h"

AcDbDatabase* currentDatabase() {
    AcApDocManager* manager = acDocManagerPtr();
    AcApDocument* document = manager ? manager->curDocument() : nullptr;
    return document ? document->database() : nullptr;
}

bool appendToModelSpace(AcDbEntity* entity) {
    AcDbDatabase* database = currentDatabase();
    AcDbBlockTable* blockTable = nullptr;
    if (database == nullptr || database->getBlockTable(blockTable, AcDb::kForRead) != Acad::eOk) {
        acedAlert(L"Failed to get block table!");
        return false;
    }
    // The record is looked up through the table, so the table is closed only afterwards.
    bool appended = appendToModelSpaceRecord(entity, blockTable);
    blockTable->close();
    return appended;
}

bool appendToModelSpaceRecord(AcDbEntity* entity, AcDbBlockTable* blockTable) {
    AcDbBlockTableRecord* record = nullptr;
    Acad::ErrorStatus es = blockTable->getAt(L"*Model_Space", record, AcDb::kForWrite);
    if (es != Acad::eOk) {
        acedAlert(L"Failed to get block table record!");
        acutPrintf(L"\n%i", static_cast<int>(es));
        return false;
    }
    if (record->appendAcDbEntity(entity) != Acad::eOk) {
        acedAlert(L"Failed to append entity!");
        record->close();
        delete entity;
        return false;
    }
    // From here the database owns the entity: the caller must close it, not delete it.
    record->close();
    return true;
}

void appendToModelSpaceAndClose(AcDbEntity* entity) {
    if (entity != nullptr && appendToModelSpace(entity)) {
        entity->close();
    }
}
