// Duct data between the project's duct settings, duct records and the tblDuct table of the
// current drawing's project.
#pragma once

#include "database/QvDuctDbInfo.h"
#include "mfc/afxstr.h"

// Asks the product's LISP for the current duct settings ("duct-getSettings") and copies them
// into the project's settings; false, with nothing changed, when it answers no list.
bool refreshDuctSettings();
QvDuctDbInfo makeDuctDbInfoFromSettings();
// The row with that key; the settings' duct without a duct table, a default one without the
// row.
QvDuctDbInfo loadDuctDbInfo(long ixDuct);
// Writes the design columns of the record into the row (with bFlowColumns also CFM,
// PDROPLOCK and CFMDIVERSITY); false without the table or the row.
bool saveDuctDbInfo(long ixDuct, QvDuctDbInfo info);
bool saveDuctDbInfoEx(long ixDuct, QvDuctDbInfo info, bool bFlowColumns);
bool clearDuctDamper(long ixDuct);
bool setDuctSizeFor(long ixDuct, CString sizeFor);
