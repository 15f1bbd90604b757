/*
 * Builds the column tables and constructors of the cooling and heating load records, and finds a
 * record by one signed id whose sign picks the zone or the room index; a null connection or id 0
 * returns false before any lookup.
 */
#include "database/tblLoadRoomCooling.h"
#include "database/tblLoadRoomHeating.h"
#include "shell/variantConvert.h"

#include <cstdlib>

QV_RECORD_COLUMN_TABLE(tblLoadRoomCooling, QV_TBLLOADROOMCOOLING_COLUMNS)
QV_RECORD_COLUMN_TABLE(tblLoadRoomHeating, QV_TBLLOADROOMHEATING_COLUMNS)

tblLoadRoomCooling::tblLoadRoomCooling(CDBConnection* pConn) : row(columnTable(), pConn) {}

bool tblLoadRoomCooling::SeekZoneOrRoom(long id, long iMonth, long iHour) {
    if (!row.pConn || id == 0) {
        return false;
    }
    // The values follow the column order in the index name: id -12, month 7, hour 15 seeks 12, 7,
    // 15 on ixRoomLiMonthiHour.
    const wchar_t* index = id > 0 ? L"ixZoneiMonthiHour" : L"ixRoomLiMonthiHour";
    return row.seekOn(
        index, {makeVariantLong(std::labs(id)), makeVariantLong(iMonth), makeVariantLong(iHour)});
}

tblLoadRoomHeating::tblLoadRoomHeating(CDBConnection* pConn) : row(columnTable(), pConn) {}

bool tblLoadRoomHeating::SeekZoneOrRoom(long id) {
    if (!row.pConn || id == 0) {
        return false;
    }
    return row.seekOn(id > 0 ? L"ixZone" : L"ixRoomL", {makeVariantLong(std::labs(id))});
}
