// Diffuser block drawings, in the order of iSortOrder, with their block number and block type
// (0 "Rectangular", 1 "Round", 2 "Sidewall", 3 "Slot").
#pragma once

#include "database/recordTable.h"

#define QV_TBLDWGDIFF_COLUMNS(COLUMN)                                                              \
    COLUMN(ixDwgDiff, Long, NotNull)                                                               \
    COLUMN(iSortOrder, Long, NotNull)                                                              \
    COLUMN(sDescription, Text, NotNull)                                                            \
    COLUMN(iBlockNumber, Long, NotNull)                                                            \
    COLUMN(iBlockType, Long, NotNull)

class tblDwgDiff {
    QV_RECORD_OPERATIONS(tblDwgDiff, QV_TBLDWGDIFF_COLUMNS)

    explicit tblDwgDiff(CDBConnection* pConn);
    void Delete() { row.Delete(); }
    // The companion module's diffuser type for the block's type: Rectangular 0, Round 1,
    // Sidewall 3, Slot 2; 1 for any other type and when the block has no row.
    long GetDiffuserType(long ixDwgDiff);
};
