// Text styles by key: the style's name, height and scale factor. The key "DEFAULT" supplies
// what another key's row leaves null.
#pragma once

#include "database/recordTable.h"

#define QV_TBLTEXTSTYLE_COLUMNS(COLUMN)                                                            \
    COLUMN(ixTextStyle, Long, NotNull)                                                             \
    COLUMN(sKey, Text, NotNull)                                                                    \
    COLUMN(sStyleName, Text, Nullable)                                                             \
    COLUMN(dHeight, Double, Nullable)                                                              \
    COLUMN(dScaleFactor, Double, Nullable)                                                         \
    COLUMN(ixMasterDatabase, Long, Nullable)                                                       \
    COLUMN(iMasterDatabaseIndex, Long, Nullable)

class tblTextStyle {
    QV_RECORD_OPERATIONS(tblTextStyle, QV_TBLTEXTSTYLE_COLUMNS)

    // bNoMasterColumns: Update never writes ixMasterDatabase and iMasterDatabaseIndex.
    tblTextStyle(bool bNoMasterColumns, CDBConnection* pConn);
    void Delete() { row.Delete(); }
    // On the index "sKey".
    bool SeekKey(CString sKey);
};
