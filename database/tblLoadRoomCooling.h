// Cooling loads of a room (ixRoomL) or a zone (ixZone) by month and hour: loads in btuh,
// airflows in CFM; "62" and "IMC" columns hold the quantities of the two ventilation methods.
#pragma once

#include "database/recordTable.h"

// A row is placed by ixRoomL or ixZone together with iMonth and iHour. The two ids are the only
// nullable columns, so the owner a row does not have can be left null, whereas a load that does
// not occur still needs a number. The kinds follow the quantity: the CFM columns are Long and hold
// whole airflows, while loads, temperature, humidity, area and people are Double. Ventilation
// loads, outside airflow and system totals come in three sets: plain, 62 and IMC. The room and
// plenum totals come once, so a change to one method's columns has no counterpart there.
#define QV_TBLLOADROOMCOOLING_COLUMNS(COLUMN)                                                      \
    COLUMN(ixLoadRoomCooling, Long, NotNull)                                                       \
    COLUMN(ixRoomL, Long, Nullable)                                                                \
    COLUMN(ixZone, Long, Nullable)                                                                 \
    COLUMN(iMonth, Long, NotNull)                                                                  \
    COLUMN(iHour, Long, NotNull)                                                                   \
    COLUMN(dRoof, Double, NotNull)                                                                 \
    COLUMN(dRoofPlenum, Double, NotNull)                                                           \
    COLUMN(dFloor, Double, NotNull)                                                                \
    COLUMN(dWall, Double, NotNull)                                                                 \
    COLUMN(dWallPlenum, Double, NotNull)                                                           \
    COLUMN(dDoor, Double, NotNull)                                                                 \
    COLUMN(dGlass, Double, NotNull)                                                                \
    COLUMN(dWallPartition, Double, NotNull)                                                        \
    COLUMN(dWallPlenumPartition, Double, NotNull)                                                  \
    COLUMN(dDoorPartition, Double, NotNull)                                                        \
    COLUMN(dGlassPartition, Double, NotNull)                                                       \
    COLUMN(dInfiltrationSensible, Double, NotNull)                                                 \
    COLUMN(dInfiltrationLatent, Double, NotNull)                                                   \
    COLUMN(dVentilationSensible, Double, NotNull)                                                  \
    COLUMN(dVentilationLatent, Double, NotNull)                                                    \
    COLUMN(dVentilation62Sensible, Double, NotNull)                                                \
    COLUMN(dVentilation62Latent, Double, NotNull)                                                  \
    COLUMN(iCoolingCFM, Long, NotNull)                                                             \
    COLUMN(iOSACFM, Long, NotNull)                                                                 \
    COLUMN(iOSA62CFM, Long, NotNull)                                                               \
    COLUMN(dLights, Double, NotNull)                                                               \
    COLUMN(dLightsPlenum, Double, NotNull)                                                         \
    COLUMN(dEquipmentLatent, Double, NotNull)                                                      \
    COLUMN(dEquipmentSensible, Double, NotNull)                                                    \
    COLUMN(dPeopleLatent, Double, NotNull)                                                         \
    COLUMN(dPeopleSensible, Double, NotNull)                                                       \
    COLUMN(dRoomTemperature, Double, NotNull)                                                      \
    COLUMN(dRoomHumidity, Double, NotNull)                                                         \
    COLUMN(dRoomTotalSensible, Double, NotNull)                                                    \
    COLUMN(dRoomTotalLatent, Double, NotNull)                                                      \
    COLUMN(dRoomTotal, Double, NotNull)                                                            \
    COLUMN(dPlenumTotal, Double, NotNull)                                                          \
    COLUMN(dSystemTotalSensible, Double, NotNull)                                                  \
    COLUMN(dSystemTotalLatent, Double, NotNull)                                                    \
    COLUMN(dSystemTotal, Double, NotNull)                                                          \
    COLUMN(dSystem62TotalSensible, Double, NotNull)                                                \
    COLUMN(dSystem62TotalLatent, Double, NotNull)                                                  \
    COLUMN(dSystem62Total, Double, NotNull)                                                        \
    COLUMN(dArea, Double, NotNull)                                                                 \
    COLUMN(dPeople, Double, NotNull)                                                               \
    COLUMN(dVentilationLatentPeople, Double, NotNull)                                              \
    COLUMN(dVentilationSensiblePeople, Double, NotNull)                                            \
    COLUMN(dPeopleRatio, Double, NotNull)                                                          \
    COLUMN(dVentilationIMCSensible, Double, NotNull)                                               \
    COLUMN(dVentilationIMCLatent, Double, NotNull)                                                 \
    COLUMN(iOSAIMCCFM, Long, NotNull)                                                              \
    COLUMN(iOSAPeopleCFM, Long, NotNull)                                                           \
    COLUMN(dSystemIMCTotalSensible, Double, NotNull)                                               \
    COLUMN(dSystemIMCTotalLatent, Double, NotNull)                                                 \
    COLUMN(dSystemIMCTotal, Double, NotNull)                                                       \
    COLUMN(dOSACriticalPercentageIMC, Double, NotNull)                                             \
    COLUMN(dOSACorrectedPercentageIMC, Double, NotNull)                                            \
    COLUMN(dOSASystemEfficiency62, Double, NotNull)

// Gives access to one current row, which is one hour of one month for a single room or zone.
// SeekZoneOrRoom packs the kind of owner into the sign of id: zone 12 is sought with 12 and room
// 12 with -12. Both ids must therefore be positive to be told apart, and a caller holding a room
// id has to negate it, or it would get the loads of the zone with the same number. Going through a
// day takes a separate seek for each hour. Check the result each time before reading a load, since
// a combination without a row is reported by false.
class tblLoadRoomCooling {
    // Generates the accessors from the list above, named after the columns. Similar names differ
    // by a short infix, as in dSystemTotal, dSystem62Total and dSystemIMCTotal, so take care to
    // read sensible, latent and total values from the same set.
    QV_RECORD_OPERATIONS(tblLoadRoomCooling, QV_TBLLOADROOMCOOLING_COLUMNS)

    explicit tblLoadRoomCooling(CDBConnection* pConn);
    // Concerns the current row only, thus a single month and hour. Clearing the loads of a whole
    // room or zone means seeking and deleting its rows one after another.
    void Delete() { row.Delete(); }
    // id > 0 the zone id, id < 0 the room -id, each at that month and hour; 0 finds nothing.
    bool SeekZoneOrRoom(long id, long iMonth, long iHour);
};
