/*
 * Builds the text style record's column table and finds a style by its key text.
 */
#include "database/tblTextStyle.h"

#include "shell/variantConvert.h"

QV_RECORD_COLUMN_TABLE(tblTextStyle, QV_TBLTEXTSTYLE_COLUMNS)

tblTextStyle::tblTextStyle(bool bNoMasterColumns, CDBConnection* pConn)
    : row(columnTable(), pConn, bNoMasterColumns) {}

bool tblTextStyle::SeekKey(CString sKey) {
    return row.seekOn(L"sKey", {makeVariantString(sKey)});
}
