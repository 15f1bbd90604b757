#include "database/tblLayerKey.h"

#include "shell/variantConvert.h"

QV_RECORD_COLUMN_TABLE(tblLayerKey, QV_TBLLAYERKEY_COLUMNS)

tblLayerKey::tblLayerKey(bool bNoMasterColumns, CDBConnection* pConn)
    : row(columnTable(), pConn, bNoMasterColumns) {}

bool tblLayerKey::SeekKey(CString sKey) {
    return row.seekOn(L"sKey", {makeVariantString(sKey)});
}

bool tblLayerKey::SeekSystemKey(long ixLayerSystem, CString sKey) {
    // An empty key matches the null layer system of keys that belong to none.
    COleVariant system = ixLayerSystem == 0 ? makeVariantEmpty() : makeVariantLong(ixLayerSystem);
    return row.seekOn(L"isxLayerSystemKey", {system, makeVariantString(sKey)});
}
