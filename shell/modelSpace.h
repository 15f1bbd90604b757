// Appending new entities to the model space of the current drawing.
#pragma once

class AcDbDatabase;
class AcDbEntity;
class AcDbBlockTable;

// The database of the host's current document (null when no document is current).
AcDbDatabase* currentDatabase();
// Appends the entity to model space and leaves it open for the caller; on failure the user
// is told why (and an entity the record refused is deleted), and the answer is false.
bool appendToModelSpace(AcDbEntity* entity);
bool appendToModelSpaceRecord(AcDbEntity* entity, AcDbBlockTable* blockTable);
// Appends and closes; a null entity is ignored.
void appendToModelSpaceAndClose(AcDbEntity* entity);
