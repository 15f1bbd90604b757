// Groups of diffuser schedule rows.
#pragma once

#include "database/recordTable.h"

// The schedule note and the maximum height may be null, so a reader has to allow for a group
// without them.
#define QV_TBLDIFFSGROUP_COLUMNS(COLUMN)                                                           \
    COLUMN(ixDiffSGroup, Long, NotNull)                                                            \
    COLUMN(sName, Text, NotNull)                                                                   \
    COLUMN(bShowUnused, Bool, NotNull)                                                             \
    COLUMN(sScheduleNote, Text, Nullable)                                                          \
    COLUMN(dMaxHeight, Double, Nullable)

class tblDiffSGroup {
    QV_RECORD_OPERATIONS(tblDiffSGroup, QV_TBLDIFFSGROUP_COLUMNS)

    explicit tblDiffSGroup(CDBConnection* pConn);
    // Acts on the current group row alone; nothing here touches the tblDiffS rows that carry its
    // ixDiffSGroup.
    void Delete() { row.Delete(); }
};
