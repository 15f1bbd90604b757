// Ducts of version 3 carried a block of the duct's engineering data in the drawing. Reading
// such a duct keeps the block's values in a process-wide list, newest first, from which the
// product's LISP program fetches them by duct id and drawing name. Nothing writes version 3.
#pragma once

#include "db/dbfiler.h"
#include "mfc/afxcoll.h"
#include "mfc/afxstr.h"

class QvDuct;

constexpr int kLegacyDuctValueCount = 35;

enum class LegacyValueKind { kInteger, kText, kDouble };

// Value i of a record (1 to 35) has the kind kLegacyDuctValueKinds[i - 1].
inline constexpr LegacyValueKind kLegacyDuctValueKinds[kLegacyDuctValueCount] = {
    LegacyValueKind::kInteger, LegacyValueKind::kText,    LegacyValueKind::kInteger,
    LegacyValueKind::kText,    LegacyValueKind::kText,    LegacyValueKind::kInteger,
    LegacyValueKind::kInteger, LegacyValueKind::kText,    LegacyValueKind::kText,
    LegacyValueKind::kDouble,  LegacyValueKind::kDouble,  LegacyValueKind::kText,
    LegacyValueKind::kText,    LegacyValueKind::kText,    LegacyValueKind::kText,
    LegacyValueKind::kText,    LegacyValueKind::kInteger, LegacyValueKind::kText,
    LegacyValueKind::kDouble,  LegacyValueKind::kDouble,  LegacyValueKind::kDouble,
    LegacyValueKind::kText,    LegacyValueKind::kInteger, LegacyValueKind::kDouble,
    LegacyValueKind::kDouble,  LegacyValueKind::kDouble,  LegacyValueKind::kDouble,
    LegacyValueKind::kDouble,  LegacyValueKind::kDouble,  LegacyValueKind::kDouble,
    LegacyValueKind::kDouble,  LegacyValueKind::kDouble,  LegacyValueKind::kText,
    LegacyValueKind::kInteger, LegacyValueKind::kDouble,
};

struct LegacyDuctValue {
    Adesk::Int32 integer = 0;
    double real = 0.0;
    CString text;
};

struct oldDuctFields {
    Adesk::Int32 id = 0;
    // One of the block's drawing names, upper-cased.
    CString key;
    LegacyDuctValue values[kLegacyDuctValueCount];
};

typedef CList<oldDuctFields*, oldDuctFields*> OldDuctList;
// The records read so far, newest first. They stay until the module is unloaded.
const OldDuctList& oldDuctList();

// Reads the block after the version-2 items: it fills a new record at the head of the list
// and gives the duct its size-label code and drawing-link name.
Acad::ErrorStatus readLegacyDuctBlock(AcDbDwgFiler* filer, QvDuct* duct);

// The newest record of that id whose key equals the name exactly; null when there is none.
const oldDuctFields* findOldDuctRecord(Adesk::Int32 id, const CString& upperCaseName);

// LISP: (qv_hvac-getOldDuctInfo id drawingName) -> the record's 35 values, or nil.
int lispGetOldDuctInfo();
