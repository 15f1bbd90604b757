// The diffuser schedule: one diffuser type per row with its group, callout, block, face and
// neck sizes in inches, ratings and descriptions.
#pragma once

#include "database/recordTable.h"

// One entry per column: name, kind, nullability. The class below and the column table in
// tblDiffS.cpp both expand this list, so a column is added or retyped here once. ixDiffSGroup
// names a row of tblDiffSGroup, and ixDwgDiff is the key that tblDwgDiff::GetDiffuserType takes.
// AIRFLOW, TILT and CONTYPE also exist on a placed diffuser in tblDiffL, where AIRFLOW may be
// null; here it may not.
#define QV_TBLDIFFS_COLUMNS(COLUMN)                                                                \
    COLUMN(ixDiffS, Long, NotNull)                                                                 \
    COLUMN(ixDiffSGroup, Long, NotNull)                                                            \
    COLUMN(CALLOUT, Text, NotNull)                                                                 \
    COLUMN(ixDwgDiff, Long, NotNull)                                                               \
    COLUMN(WIDTH, Double, NotNull)                                                                 \
    COLUMN(LENGTH, Double, NotNull)                                                                \
    COLUMN(NECK, Double, NotNull)                                                                  \
    COLUMN(NECK2, Double, NotNull)                                                                 \
    COLUMN(NOMINAL, Text, Nullable)                                                                \
    COLUMN(MIN_CFM, Double, NotNull)                                                               \
    COLUMN(MAX_CFM, Double, NotNull)                                                               \
    COLUMN(MIN_THROW, Double, NotNull)                                                             \
    COLUMN(MAX_THROW, Double, NotNull)                                                             \
    COLUMN(MAX_NOISE, Double, NotNull)                                                             \
    COLUMN(PDROP, Double, NotNull)                                                                 \
    COLUMN(TILT, Double, NotNull)                                                                  \
    COLUMN(AIRFLOW, Text, NotNull)                                                                 \
    COLUMN(CONTYPE, Text, NotNull)                                                                 \
    COLUMN(MODEL, Text, Nullable)                                                                  \
    COLUMN(NOTES, Text, Nullable)                                                                  \
    COLUMN(DESCRP, Text, Nullable)                                                                 \
    COLUMN(bShowInSchedule, Bool, NotNull)

// Works on one current row held in row. The size methods read that row at the time of the call and
// store nothing, so bring the wanted row in first and call them again after moving on.
class tblDiffS {
    // Supplies what tblDiffS.cpp builds on: row, columnTable() and getters named after the
    // columns, such as GetWIDTH.
    QV_RECORD_OPERATIONS(tblDiffS, QV_TBLDIFFS_COLUMNS)

    explicit tblDiffS(CDBConnection* pConn);

    // The sizes in the current project's drawing units, made positive; the columns keep
    // inches with their sign.
    double GetWIDTHDrawingUnits();
    // The sign is lost here: a LENGTH of -24 and one of 24 give the same result. Use GetLENGTH
    // where the sign matters.
    double GetLENGTHDrawingUnits();
    double GetNECKDrawingUnits();
    double GetNECK2DrawingUnits();
};
