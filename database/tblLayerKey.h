// The keys by which the module asks for a layer: within a layer system (none when
// ixLayerSystem is null) the key sKey stands for the layer ixLayer.
#pragma once

#include "database/recordTable.h"

#define QV_TBLLAYERKEY_COLUMNS(COLUMN)                                                             \
    COLUMN(ixLayerKey, Long, NotNull)                                                              \
    COLUMN(ixLayerSystem, Long, Nullable)                                                          \
    COLUMN(ixLayer, Long, NotNull)                                                                 \
    COLUMN(sKey, Text, NotNull)                                                                    \
    COLUMN(ixMasterDatabase, Long, Nullable)                                                       \
    COLUMN(iMasterDatabaseIndex, Long, Nullable)

class tblLayerKey {
    QV_RECORD_OPERATIONS(tblLayerKey, QV_TBLLAYERKEY_COLUMNS)

    // bNoMasterColumns: Update never writes ixMasterDatabase and iMasterDatabaseIndex.
    tblLayerKey(bool bNoMasterColumns, CDBConnection* pConn);
    void Delete() { row.Delete(); }
    // On the index "sKey".
    bool SeekKey(CString sKey);
    // On the index "isxLayerSystemKey"; the layer system 0 seeks the keys of no layer system.
    bool SeekSystemKey(long ixLayerSystem, CString sKey);
};
