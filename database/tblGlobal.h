// Project options, one key per row: a number (bNumeric) in dNumber, otherwise a text in sText.
#pragma once

#include "database/recordTable.h"

#define QV_TBLGLOBAL_COLUMNS(COLUMN)                                                               \
    COLUMN(ixGlobal, Long, NotNull)                                                                \
    COLUMN(sKey, Text, NotNull)                                                                    \
    COLUMN(bNumeric, Bool, NotNull)                                                                \
    COLUMN(sText, Text, Nullable)                                                                  \
    COLUMN(dNumber, Double, Nullable)

class tblGlobal {
    QV_RECORD_OPERATIONS(tblGlobal, QV_TBLGLOBAL_COLUMNS)

    explicit tblGlobal(CDBConnection* pConn);
    void Delete() { row.Delete(); }
    // On the index "sKey".
    bool SeekKey(CString sKey);
};
