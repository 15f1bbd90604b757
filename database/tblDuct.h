// Duct runs, one row per run. The current row is handed out as a QvDuctDbInfo; a new record
// holds that class's defaults rather than zeros.
#pragma once

#include "database/QvDuctDbInfo.h"
#include "database/recordTable.h"

// Expanded in three places: the class below, the column table and the member table in tblDuct.cpp.
// A new column therefore needs a member of the same name in QvDuctDbInfo, of type long, double,
// CString or BOOL to match its kind, and an entry in kWriteOrder; without either, tblDuct.cpp does
// not compile. The order here sets the column numbers, while kWriteOrder sets the order of
// writing: dHangerZ is listed before dHangerSize and dHangerDepth but written after them. Each
// column is NotNull, which suits QvDuctDbInfo, as its plain members cannot express a null.
#define QV_TBLDUCT_COLUMNS(COLUMN)                                                                 \
    COLUMN(ixDuct, Long, NotNull)                                                                  \
    COLUMN(ixLayerSystem, Long, NotNull)                                                           \
    COLUMN(WIDTH, Double, NotNull)                                                                 \
    COLUMN(DEPTH, Double, NotNull)                                                                 \
    COLUMN(FITTING, Text, NotNull)                                                                 \
    COLUMN(FIT1, Text, NotNull)                                                                    \
    COLUMN(FIT2, Text, NotNull)                                                                    \
    COLUMN(FIT3, Text, NotNull)                                                                    \
    COLUMN(FIT4, Text, NotNull)                                                                    \
    COLUMN(SIZEMAX, Long, NotNull)                                                                 \
    COLUMN(TEXTX, Double, NotNull)                                                                 \
    COLUMN(TEXTY, Double, NotNull)                                                                 \
    COLUMN(SIZEVAL1, Double, NotNull)                                                              \
    COLUMN(SIZEVAL2, Double, NotNull)                                                              \
    COLUMN(SIZEVAL3, Double, NotNull)                                                              \
    COLUMN(SIZESHAPE, Text, NotNull)                                                               \
    COLUMN(bForceVertical, Bool, NotNull)                                                          \
    COLUMN(TOTALPRESSURE, Double, NotNull)                                                         \
    COLUMN(STATICPRESSURE, Double, NotNull)                                                        \
    COLUMN(PDROPFROMSTART, Double, NotNull)                                                        \
    COLUMN(PDROPTOEND, Double, NotNull)                                                            \
    COLUMN(LASTVELOCITYPRESSURE, Double, NotNull)                                                  \
    COLUMN(PDROPLOCK, Double, NotNull)                                                             \
    COLUMN(LINING, Double, NotNull)                                                                \
    COLUMN(dExteriorLining, Double, NotNull)                                                       \
    COLUMN(TAILLENGTH, Double, NotNull)                                                            \
    COLUMN(HEADLENGTH, Double, NotNull)                                                            \
    COLUMN(CFM, Long, NotNull)                                                                     \
    COLUMN(HEADLENGTH3D, Double, NotNull)                                                          \
    COLUMN(TAILLENGTH3D, Double, NotNull)                                                          \
    COLUMN(DAMPERLOCATION, Double, NotNull)                                                        \
    COLUMN(CFMDIVERSITY, Double, NotNull)                                                          \
    COLUMN(AIRFLOW, Text, NotNull)                                                                 \
    COLUMN(SHAPE, Text, NotNull)                                                                   \
    COLUMN(OFFSET, Text, NotNull)                                                                  \
    COLUMN(VERTICALOFFSET, Text, NotNull)                                                          \
    COLUMN(MATERIAL, Text, NotNull)                                                                \
    COLUMN(DOUBLE_LINE, Text, NotNull)                                                             \
    COLUMN(SIZEFOR, Text, NotNull)                                                                 \
    COLUMN(DAMPERTYPE, Long, NotNull)                                                              \
    COLUMN(X1, Double, NotNull)                                                                    \
    COLUMN(Y1, Double, NotNull)                                                                    \
    COLUMN(Z1, Double, NotNull)                                                                    \
    COLUMN(X2, Double, NotNull)                                                                    \
    COLUMN(Y2, Double, NotNull)                                                                    \
    COLUMN(Z2, Double, NotNull)                                                                    \
    COLUMN(DISTANCE1, Long, NotNull)                                                               \
    COLUMN(DISTANCE2, Long, NotNull)                                                               \
    COLUMN(DRAWING, Text, NotNull)                                                                 \
    COLUMN(DRAWING2, Text, NotNull)                                                                \
    COLUMN(bDeleted, Bool, NotNull)                                                                \
    COLUMN(iAlignmentPointNumber1, Long, NotNull)                                                  \
    COLUMN(iAlignmentPointNumber2, Long, NotNull)                                                  \
    COLUMN(dHangerZ, Double, NotNull)                                                              \
    COLUMN(dHangerSize, Double, NotNull)                                                           \
    COLUMN(dHangerDepth, Double, NotNull)                                                          \
    COLUMN(dHangerStartOffset, Double, NotNull)                                                    \
    COLUMN(dHangerSpacing, Double, NotNull)                                                        \
    COLUMN(dHangerEndOffset, Double, NotNull)                                                      \
    COLUMN(dHangerLeftExtension, Double, NotNull)                                                  \
    COLUMN(dHangerRightExtension, Double, NotNull)                                                 \
    COLUMN(iHangerType, Long, NotNull)

// Gives access to one current duct row, either by single columns or as a whole record. The usual
// path is to seek a row, check the result, and take a copy with GetDuctDbInfo; changing that copy
// does not change the row. SetDuctDbInfo puts a record back into memory but adds no change marks:
// if WIDTH is unmarked and goes from 10 to 12 that way, the row holds 12 and WIDTH still counts as
// unchanged. Do not rely on it to flag an edit. CFM is a whole number here, whereas a placed
// diffuser in tblDiffL keeps its CFM as a Double.
class tblDuct {
    // Also provides the col_ constants and kColumnCount. The tables in tblDuct.cpp use them from
    // outside the class, so they have to stay public. The members below follow without an access
    // label of their own and take the access that the macro leaves in force.
    QV_RECORD_OPERATIONS(tblDuct, QV_TBLDUCT_COLUMNS)

    explicit tblDuct(CDBConnection* pConn);

    // The current row as a duct record; callers keep a copy.
    QvDuctDbInfo GetDuctDbInfo() const;
    // Replaces the whole current row in memory; no column counts as changed by it.
    void SetDuctDbInfo(const QvDuctDbInfo& info);
    // Passes straight to row and so concerns the current row; seek the duct first. This is
    // separate from the bDeleted column, which is an ordinary value in the row and is not set
    // here.
    void Delete() { row.Delete(); }
    // The first row of the index "distance1" ("distance2") with that value.
    bool SeekDistance1(long value);
    // Searches its own index, so a value that may stand under either one needs both calls. Check
    // the result before reading the row, and copy what the first call found with GetDuctDbInfo
    // before making the second, because both work through the same row.
    bool SeekDistance2(long value);
};
