/*
 * Sets up the project option table and finds an option's row by its key.
 */
#include "database/tblGlobal.h"

#include "shell/variantConvert.h"

QV_RECORD_COLUMN_TABLE(tblGlobal, QV_TBLGLOBAL_COLUMNS)

tblGlobal::tblGlobal(CDBConnection* pConn) : row(columnTable(), pConn) {}

bool tblGlobal::SeekKey(CString sKey) {
    return row.seekOn(L"sKey", {makeVariantString(sKey)});
}
