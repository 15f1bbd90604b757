// Heating loads of a room (ixRoomL) or a zone (ixZone): loads in btuh, airflows in CFM; "62"
// and "IMC" columns hold the quantities of the two ventilation methods.
#pragma once

#include "database/recordTable.h"

// Lists the record's columns once as COLUMN(name, type, nullability) entries, for whatever macro
// is passed in as COLUMN. The class below hands the list to QV_RECORD_OPERATIONS and
// tblLoadRooms.cpp hands it to QV_RECORD_COLUMN_TABLE, so a column added here reaches both. Every
// line but the last needs its trailing backslash, or the list ends early. Only ixRoomL and ixZone
// may be null, and SeekZoneOrRoom looks a record up by one or the other. The airflow columns are
// whole numbers (Long), while the loads, totals and percentages are Double.
#define QV_TBLLOADROOMHEATING_COLUMNS(COLUMN)                                                      \
    COLUMN(ixLoadRoomHeating, Long, NotNull)                                                       \
    COLUMN(ixRoomL, Long, Nullable)                                                                \
    COLUMN(ixZone, Long, Nullable)                                                                 \
    COLUMN(dRoof, Double, NotNull)                                                                 \
    COLUMN(dRoofPlenum, Double, NotNull)                                                           \
    COLUMN(dWall, Double, NotNull)                                                                 \
    COLUMN(dWallPlenum, Double, NotNull)                                                           \
    COLUMN(dDoor, Double, NotNull)                                                                 \
    COLUMN(dGlass, Double, NotNull)                                                                \
    COLUMN(dWallPartition, Double, NotNull)                                                        \
    COLUMN(dWallPlenumPartition, Double, NotNull)                                                  \
    COLUMN(dDoorPartition, Double, NotNull)                                                        \
    COLUMN(dGlassPartition, Double, NotNull)                                                       \
    COLUMN(dSlab, Double, NotNull)                                                                 \
    COLUMN(dEquipment, Double, NotNull)                                                            \
    COLUMN(dFloor, Double, NotNull)                                                                \
    COLUMN(dInfiltration, Double, NotNull)                                                         \
    COLUMN(dVentilation, Double, NotNull)                                                          \
    COLUMN(dVentilation62, Double, NotNull)                                                        \
    COLUMN(iHeatingCFM, Long, NotNull)                                                             \
    COLUMN(iOSACFM, Long, NotNull)                                                                 \
    COLUMN(iOSA62CFM, Long, NotNull)                                                               \
    COLUMN(dRoomTotal, Double, NotNull)                                                            \
    COLUMN(dPlenumTotal, Double, NotNull)                                                          \
    COLUMN(dSystemTotal, Double, NotNull)                                                          \
    COLUMN(dSystem62Total, Double, NotNull)                                                        \
    COLUMN(dArea, Double, NotNull)                                                                 \
    COLUMN(dVentilationPeople, Double, NotNull)                                                    \
    COLUMN(dPeople, Double, NotNull)                                                               \
    COLUMN(dPeopleRatio, Double, NotNull)                                                          \
    COLUMN(dVentilationIMC, Double, NotNull)                                                       \
    COLUMN(iOSAIMCCFM, Long, NotNull)                                                              \
    COLUMN(iOSAPeopleCFM, Long, NotNull)                                                           \
    COLUMN(dSystemIMCTotal, Double, NotNull)                                                       \
    COLUMN(dOSACriticalPercentageIMC, Double, NotNull)                                             \
    COLUMN(dOSACorrectedPercentageIMC, Double, NotNull)                                            \
    COLUMN(dOSASystemEfficiency62, Double, NotNull)

// Wraps one heating load record around row, the member that QV_RECORD_OPERATIONS brings in and
// that the methods here forward to. The constructor binds row to the column table and to the
// connection. A null connection can be passed: SeekZoneOrRoom then returns false without a lookup.
// The constructor is explicit, so a bare connection pointer is not turned into a record by
// accident.
class tblLoadRoomHeating {
    QV_RECORD_OPERATIONS(tblLoadRoomHeating, QV_TBLLOADROOMHEATING_COLUMNS)

    explicit tblLoadRoomHeating(CDBConnection* pConn);
    // Takes no key: the state of row decides which record is meant, so position it first. To
    // delete the loads of room 12, call SeekZoneOrRoom(-12) and go on to Delete only if it
    // returned true; zone 12 would be SeekZoneOrRoom(12).
    void Delete() { row.Delete(); }
    // id > 0 the zone id, id < 0 the room -id; 0 finds nothing.
    bool SeekZoneOrRoom(long id);
};
