// Placed diffusers: schedule row, duct and room, air system, callout, airflow, and the
// insertion point and rotation stored for the alignment point iAlignmentPointNumber.
#pragma once

#include "database/recordTable.h"
#include "ge/gepnt.h"

#define QV_TBLDIFFL_COLUMNS(COLUMN)                                                                \
    COLUMN(ixDiffL, Long, NotNull)                                                                 \
    COLUMN(ixDiffS, Long, NotNull)                                                                 \
    COLUMN(ixDuct, Long, Nullable)                                                                 \
    COLUMN(ixRoomL, Long, Nullable)                                                                \
    COLUMN(ixLayerSystem, Long, NotNull)                                                           \
    COLUMN(AIRFLOW, Text, Nullable)                                                                \
    COLUMN(bDisplayCallout, Bool, NotNull)                                                         \
    COLUMN(dXCallout, Double, Nullable)                                                            \
    COLUMN(dYCallout, Double, Nullable)                                                            \
    COLUMN(bFlipCalloutArrow, Bool, NotNull)                                                       \
    COLUMN(CFM, Double, NotNull)                                                                   \
    COLUMN(TILT, Double, NotNull)                                                                  \
    COLUMN(CONTYPE, Text, NotNull)                                                                 \
    COLUMN(X, Double, NotNull)                                                                     \
    COLUMN(Y, Double, NotNull)                                                                     \
    COLUMN(Z, Double, NotNull)                                                                     \
    COLUMN(ROTATION, Double, NotNull)                                                              \
    COLUMN(DRAWING, Text, NotNull)                                                                 \
    COLUMN(bDeleted, Bool, NotNull)                                                                \
    COLUMN(iAlignmentPointNumber, Long, NotNull)

class tblDiffL {
    QV_RECORD_OPERATIONS(tblDiffL, QV_TBLDIFFL_COLUMNS)

    explicit tblDiffL(CDBConnection* pConn);
    // The placed diffuser's axes: [0] its rotation in plan, [2] up, [1] = [0] x [2]; a TILT of
    // exactly 180 turns [0] and [2] over. bConvert: the rotation as the product's LISP
    // converts it for the drawing.
    void GetFrame(AcGeVector3d frame[3], bool bConvert);
    // X, Y, Z; bConvert: the point as the product's LISP converts it for the drawing.
    AcGePoint3d GetInsertionPoint(bool bConvert);
};
