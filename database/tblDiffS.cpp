#include "database/tblDiffS.h"

QV_RECORD_COLUMN_TABLE(tblDiffS, QV_TBLDIFFS_COLUMNS)

tblDiffS::tblDiffS(CDBConnection* pConn) : row(columnTable(), pConn) {}
