// Free functions through which the module's commands, LISP functions and entities touch the
// current drawing: appending to model space, the module's extended data, block definitions
// read from drawing files on the support path, layers, and model space handed to LISP.
//
// The model-space appends answer the host's status of the append (Acad::eOk is success), so
// a failed append can never be taken for success.
#pragma once

#include "db/dbmain.h"
#include "mfc/afxstr.h"

class AcDbBlockTable;
class AcDbBlockReference;
class AcGiWorldDraw;

// The database of the host's current document, or null without one.
AcDbDatabase* currentDatabase();
// Redraws the whole screen; false when the host could not.
bool redrawScreen();

// Appends the entity (new, open for write) to the current drawing's model space. After a
// failure the entity is not in the drawing: when the model-space record failed to open it is
// still the caller's; when the append itself failed it has been deleted. Alerts "Failed to get
// block table!", "Failed to get block table record!" (and prints the status) or "Failed to
// append entity!". On success the entity stays open for the caller to close.
Acad::ErrorStatus appendToModelSpace(AcDbEntity* entity);
// The same with the caller's block table (open for read), which it leaves open.
Acad::ErrorStatus appendToModelSpaceRecord(AcDbEntity* entity, AcDbBlockTable* blockTable);
// Appends and closes the entity; a null entity is ignored (eNullEntityPointer).
Acad::ErrorStatus appendToModelSpaceAndClose(AcDbEntity* entity);

// The value after the key in the object's "VELLORAN" extended data (or in xdata, which the
// function takes over): a new item the caller releases, or null. Keys are string items that
// match exactly; a string that is not the key is skipped with the item after it. The chain is
// released in every case.
resbuf* getXDataValue(AcDbObject* object, const CString& key, resbuf* xdata = nullptr);
// The result type class of a DXF group code (RTSTR, RT3DPOINT, RTREAL, RTSHORT, RTLONG,
// RTENAME, 1004 for binary chunks, the code itself below 0 and from 5000, else 5000).
int restypeOfGroupCode(int code);
// The item two places after the -3 item of a chain (the first data item after the
// application), or null.
resbuf* firstXDataItem(resbuf* chain);
// The first item of the chain with that group code, or null.
resbuf* findGroupCode(resbuf* chain, int code);
// Sets the object's "VELLORAN" data to (key value) as strings; the object must be open for
// write. The host's status.
Acad::ErrorStatus setXDataValue(AcDbObject* object, const CString& key, const CString& value);

// True with the id when the current drawing holds the block, or it could be read from the
// file name + ".dwg" on the support path and inserted. A missing file shows a message box.
bool ensureBlockDefinition(const CString& name, AcDbObjectId& blockId);
// True with the id when the current drawing has that layer.
bool getLayerId(const CString& name, AcDbObjectId& layerId);

// Sets the LISP result to the entity names of model space (of the working database) that
// accept answers true for, in model-space order; nil when none does, no result when model
// space cannot be read.
void lispReturnModelSpaceSelection(bool (*accept)(AcDbEntity*));

// Opens the entity behind a LISP entity name for write; null when it cannot be.
AcDbEntity* openEntityForWrite(const ads_name name);
// Selects with the host (mode, points, filter as acedSSGet takes them) and puts into
// flagged (a new set, the caller's to free) every selected entity whose "VELLORAN" value of
// key is "YES"; an entity that cannot be opened for write is left out. False when the
// selection failed.
bool selectFlaggedEntities(const ACHAR* mode, const void* point1, const void* point2,
                           const resbuf* filter, const CString& key, ads_name flagged);
// Erases every entity of a selection set; false when one of them could not be erased.
bool eraseSelection(const ads_name selection);

// For every attribute definition of the reference's block that is not constant: a new
// attribute from it, placed by the reference's block transform and appended to the
// reference. The reference must be open for write.
Acad::ErrorStatus addAttributesFromBlock(AcDbBlockReference* reference);
// Draws the reference's block through the world draw, nested references with their
// transforms; entities on layer "0" are drawn on layer (and set back to "0" afterwards).
void drawBlockContents(AcGiWorldDraw* worldDraw, const AcDbBlockReference* reference,
                       const CString& layer);
// The alignment point of the reference's first attribute with that tag, else its position.
AcGePoint3d attributeAlignmentPoint(AcDbObjectId reference, const CString& tag);
