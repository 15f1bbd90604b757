/*
 * Sets up the group table's columns and binds row to them.
 */
#include "database/tblDiffSGroup.h"

QV_RECORD_COLUMN_TABLE(tblDiffSGroup, QV_TBLDIFFSGROUP_COLUMNS)

tblDiffSGroup::tblDiffSGroup(CDBConnection* pConn) : row(columnTable(), pConn) {}
