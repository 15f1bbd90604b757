/*
 * Sets up the block drawing table and translates a block's type into a diffuser type by table
 * lookup.
 */
#include "database/tblDwgDiff.h"

QV_RECORD_COLUMN_TABLE(tblDwgDiff, QV_TBLDWGDIFF_COLUMNS)

namespace {

// By block type; the round diffuser stands in for anything unknown.
constexpr long kDiffuserTypeByBlockType[] = {0, 1, 3, 2};
constexpr long kFallbackDiffuserType = 1;

} // namespace

tblDwgDiff::tblDwgDiff(CDBConnection* pConn) : row(columnTable(), pConn) {}

// Moves this object's current row to ixDwgDiff; a caller who needs the earlier row must seek it
// again.
long tblDwgDiff::GetDiffuserType(long ixDwgDiff) {
    if (!Seek(ixDwgDiff)) {
        return kFallbackDiffuserType;
    }
    const long type = GetiBlockType();
    // Guards the array index: -1 or 4 gives the fallback.
    if (type < 0 || type >= static_cast<long>(std::size(kDiffuserTypeByBlockType))) {
        return kFallbackDiffuserType;
    }
    return kDiffuserTypeByBlockType[type];
}
