/*
 * Sets up the layer system table with a write order of its own, which differs from the column list
 * in the place of the two master columns. The constructor hands bNoMasterColumns on to row, which
 * then leaves those two out of updates.
 */
#include "database/tblLayerSystem.h"

namespace {

// The master columns go out last, after everything else a row holds.
constexpr int kWriteOrder[] = {
    tblLayerSystem::col_ixLayerSystem,
    tblLayerSystem::col_sDescription,
    tblLayerSystem::col_iSortOrder,
    tblLayerSystem::col_bSolid,
    tblLayerSystem::col_sPrefix,
    tblLayerSystem::col_sSuffix,
    tblLayerSystem::col_supplyHatchOn,
    tblLayerSystem::col_supplyHatchType,
    tblLayerSystem::col_supplyHatchPattern,
    tblLayerSystem::col_supplyHatchAngle,
    tblLayerSystem::col_supplyHatchScale,
    tblLayerSystem::col_returnHatchOn,
    tblLayerSystem::col_returnHatchType,
    tblLayerSystem::col_returnHatchPattern,
    tblLayerSystem::col_returnHatchAngle,
    tblLayerSystem::col_returnHatchScale,
    tblLayerSystem::col_exhaustHatchOn,
    tblLayerSystem::col_exhaustHatchType,
    tblLayerSystem::col_exhaustHatchPattern,
    tblLayerSystem::col_exhaustHatchAngle,
    tblLayerSystem::col_exhaustHatchScale,
    tblLayerSystem::col_outsideHatchOn,
    tblLayerSystem::col_outsideHatchType,
    tblLayerSystem::col_outsideHatchPattern,
    tblLayerSystem::col_outsideHatchAngle,
    tblLayerSystem::col_outsideHatchScale,
    tblLayerSystem::col_bHatchFlexDucts,
    tblLayerSystem::col_dHatchOverhang,
    tblLayerSystem::col_ixMasterDatabase,
    tblLayerSystem::col_iMasterDatabaseIndex,
};
// Both counts are 30. A column added to the list in the header must also be added above, or this
// stops the build; a name entered twice in place of another is not noticed.
static_assert(std::size(kWriteOrder) == tblLayerSystem::kColumnCount);

} // namespace

QV_RECORD_COLUMN_TABLE(tblLayerSystem, QV_TBLLAYERSYSTEM_COLUMNS, kWriteOrder)

tblLayerSystem::tblLayerSystem(bool bNoMasterColumns, CDBConnection* pConn)
    : row(columnTable(), pConn, bNoMasterColumns) {}
