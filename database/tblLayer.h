// Drawing layers: name, colour (an index, or red, green and blue when bRGBColor is set),
// linetype, plotting, lineweight as text and plot style.
#pragma once

#include "database/recordTable.h"

#define QV_TBLLAYER_COLUMNS(COLUMN)                                                                \
    COLUMN(ixLayer, Long, NotNull)                                                                 \
    COLUMN(sName, Text, NotNull)                                                                   \
    COLUMN(bRGBColor, Bool, NotNull)                                                               \
    COLUMN(iColor, Long, Nullable)                                                                 \
    COLUMN(iRed, Long, Nullable)                                                                   \
    COLUMN(iGreen, Long, Nullable)                                                                 \
    COLUMN(iBlue, Long, Nullable)                                                                  \
    COLUMN(sLinetype, Text, NotNull)                                                               \
    COLUMN(bPlot, Bool, NotNull)                                                                   \
    COLUMN(sLineweight, Text, Nullable)                                                            \
    COLUMN(sPlotstyle, Text, Nullable)                                                             \
    COLUMN(ixMasterDatabase, Long, Nullable)                                                       \
    COLUMN(iMasterDatabaseIndex, Long, Nullable)

class tblLayer {
    QV_RECORD_OPERATIONS(tblLayer, QV_TBLLAYER_COLUMNS)

    // bNoMasterColumns: Update never writes ixMasterDatabase and iMasterDatabaseIndex.
    tblLayer(bool bNoMasterColumns, CDBConnection* pConn);
    void Delete() { row.Delete(); }
    void MoveLast() { row.MoveLast(); }
    // On the index "sName".
    bool SeekName(CString sName);
};
