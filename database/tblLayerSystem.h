// Layer systems: description and sort order, the prefix and suffix of their layer names, and
// the hatching of supply, return, exhaust and outside air ducts.
#pragma once

#include "database/recordTable.h"

// The hatch settings repeat for supply, return, exhaust and outside air: five columns each, with
// the switch as Bool, type and pattern as Text, and angle and scale as Double. Keep the four
// groups alike when changing one. The two master columns are the only nullable ones. They stand
// fourth and fifth here, which fixes their column numbers, but tblLayerSystem.cpp writes them
// last, so a new column also needs a place in its kWriteOrder.
#define QV_TBLLAYERSYSTEM_COLUMNS(COLUMN)                                                          \
    COLUMN(ixLayerSystem, Long, NotNull)                                                           \
    COLUMN(sDescription, Text, NotNull)                                                            \
    COLUMN(iSortOrder, Long, NotNull)                                                              \
    COLUMN(ixMasterDatabase, Long, Nullable)                                                       \
    COLUMN(iMasterDatabaseIndex, Long, Nullable)                                                   \
    COLUMN(bSolid, Bool, NotNull)                                                                  \
    COLUMN(sPrefix, Text, NotNull)                                                                 \
    COLUMN(sSuffix, Text, NotNull)                                                                 \
    COLUMN(supplyHatchOn, Bool, NotNull)                                                           \
    COLUMN(supplyHatchType, Text, NotNull)                                                         \
    COLUMN(supplyHatchPattern, Text, NotNull)                                                      \
    COLUMN(supplyHatchAngle, Double, NotNull)                                                      \
    COLUMN(supplyHatchScale, Double, NotNull)                                                      \
    COLUMN(returnHatchOn, Bool, NotNull)                                                           \
    COLUMN(returnHatchType, Text, NotNull)                                                         \
    COLUMN(returnHatchPattern, Text, NotNull)                                                      \
    COLUMN(returnHatchAngle, Double, NotNull)                                                      \
    COLUMN(returnHatchScale, Double, NotNull)                                                      \
    COLUMN(exhaustHatchOn, Bool, NotNull)                                                          \
    COLUMN(exhaustHatchType, Text, NotNull)                                                        \
    COLUMN(exhaustHatchPattern, Text, NotNull)                                                     \
    COLUMN(exhaustHatchAngle, Double, NotNull)                                                     \
    COLUMN(exhaustHatchScale, Double, NotNull)                                                     \
    COLUMN(outsideHatchOn, Bool, NotNull)                                                          \
    COLUMN(outsideHatchType, Text, NotNull)                                                        \
    COLUMN(outsideHatchPattern, Text, NotNull)                                                     \
    COLUMN(outsideHatchAngle, Double, NotNull)                                                     \
    COLUMN(outsideHatchScale, Double, NotNull)                                                     \
    COLUMN(bHatchFlexDucts, Bool, NotNull)                                                         \
    COLUMN(dHatchOverhang, Double, NotNull)

// One current row describes one layer system. Its ixLayerSystem is what ducts, placed diffusers
// and layer keys refer to; tblDuct and tblDiffL require a value there, while a layer key may hold
// null and belong to no system. The number 0 is therefore unsuitable as a real id, since
// tblLayerKey::SeekSystemKey takes 0 to mean that null.
class tblLayerSystem {
    // Besides the accessors this provides the col_ constants that kWriteOrder in
    // tblLayerSystem.cpp is made of, so renaming a column means renaming it there too.
    QV_RECORD_OPERATIONS(tblLayerSystem, QV_TBLLAYERSYSTEM_COLUMNS)

    // bNoMasterColumns: Update never writes ixMasterDatabase and iMasterDatabaseIndex.
    tblLayerSystem(bool bNoMasterColumns, CDBConnection* pConn);
    // Removes through row alone; ducts, diffusers and layer keys that name this system are not
    // handled here.
    void Delete() { row.Delete(); }
};
