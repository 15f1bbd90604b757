/*
 * Sets up the schedule's column table and derives four sizes for drawing, each by passing the
 * current row's column value through toDrawingUnitsAbs, which leaves the column untouched.
 */
#include "database/tblDiffS.h"

#include "shell/units.h"

QV_RECORD_COLUMN_TABLE(tblDiffS, QV_TBLDIFFS_COLUMNS)

tblDiffS::tblDiffS(CDBConnection* pConn) : row(columnTable(), pConn) {}

double tblDiffS::GetWIDTHDrawingUnits() {
    return toDrawingUnitsAbs(GetWIDTH());
}
double tblDiffS::GetLENGTHDrawingUnits() {
    return toDrawingUnitsAbs(GetLENGTH());
}
double tblDiffS::GetNECKDrawingUnits() {
    return toDrawingUnitsAbs(GetNECK());
}
double tblDiffS::GetNECK2DrawingUnits() {
    return toDrawingUnitsAbs(GetNECK2());
}
