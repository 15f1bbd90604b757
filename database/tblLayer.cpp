/*
 * Sets up the layer table, hands the master column choice to row, and finds layers by name.
 */
#include "database/tblLayer.h"

#include "shell/variantConvert.h"

QV_RECORD_COLUMN_TABLE(tblLayer, QV_TBLLAYER_COLUMNS)

tblLayer::tblLayer(bool bNoMasterColumns, CDBConnection* pConn)
    : row(columnTable(), pConn, bNoMasterColumns) {}

bool tblLayer::SeekName(CString sName) {
    return row.seekOn(L"sName", {makeVariantString(sName)});
}
