/*
 * Moves whole duct rows between the database record and QvDuctDbInfo. The column list is expanded
 * into a table of member pointers, and both directions walk it by column number, letting the type
 * of the member choose the getter or setter. Loading a record keeps the change marks as they were.
 * The constructor uses the same path to put the defaults in the row before its first use.
 */
#include "database/tblDuct.h"

#include "shell/variantConvert.h"

#include <variant>

namespace {

// The hanger size and depth go out before the hanger elevation; everything else in column
// order.
constexpr int kWriteOrder[] = {
    tblDuct::col_ixDuct,
    tblDuct::col_ixLayerSystem,
    tblDuct::col_WIDTH,
    tblDuct::col_DEPTH,
    tblDuct::col_FITTING,
    tblDuct::col_FIT1,
    tblDuct::col_FIT2,
    tblDuct::col_FIT3,
    tblDuct::col_FIT4,
    tblDuct::col_SIZEMAX,
    tblDuct::col_TEXTX,
    tblDuct::col_TEXTY,
    tblDuct::col_SIZEVAL1,
    tblDuct::col_SIZEVAL2,
    tblDuct::col_SIZEVAL3,
    tblDuct::col_SIZESHAPE,
    tblDuct::col_bForceVertical,
    tblDuct::col_TOTALPRESSURE,
    tblDuct::col_STATICPRESSURE,
    tblDuct::col_PDROPFROMSTART,
    tblDuct::col_PDROPTOEND,
    tblDuct::col_LASTVELOCITYPRESSURE,
    tblDuct::col_PDROPLOCK,
    tblDuct::col_LINING,
    tblDuct::col_dExteriorLining,
    tblDuct::col_TAILLENGTH,
    tblDuct::col_HEADLENGTH,
    tblDuct::col_CFM,
    tblDuct::col_HEADLENGTH3D,
    tblDuct::col_TAILLENGTH3D,
    tblDuct::col_DAMPERLOCATION,
    tblDuct::col_CFMDIVERSITY,
    tblDuct::col_AIRFLOW,
    tblDuct::col_SHAPE,
    tblDuct::col_OFFSET,
    tblDuct::col_VERTICALOFFSET,
    tblDuct::col_MATERIAL,
    tblDuct::col_DOUBLE_LINE,
    tblDuct::col_SIZEFOR,
    tblDuct::col_DAMPERTYPE,
    tblDuct::col_X1,
    tblDuct::col_Y1,
    tblDuct::col_Z1,
    tblDuct::col_X2,
    tblDuct::col_Y2,
    tblDuct::col_Z2,
    tblDuct::col_DISTANCE1,
    tblDuct::col_DISTANCE2,
    tblDuct::col_DRAWING,
    tblDuct::col_DRAWING2,
    tblDuct::col_bDeleted,
    tblDuct::col_iAlignmentPointNumber1,
    tblDuct::col_iAlignmentPointNumber2,
    tblDuct::col_dHangerSize,
    tblDuct::col_dHangerDepth,
    tblDuct::col_dHangerZ,
    tblDuct::col_dHangerStartOffset,
    tblDuct::col_dHangerSpacing,
    tblDuct::col_dHangerEndOffset,
    tblDuct::col_dHangerLeftExtension,
    tblDuct::col_dHangerRightExtension,
    tblDuct::col_iHangerType,
};
// Compares counts only: a column added to the list must be added above too, and a name entered
// twice in place of another would still pass.
static_assert(std::size(kWriteOrder) == tblDuct::kColumnCount);

// Where each column lives in a duct record; the columns and the members share their names.
using DuctMember = std::variant<long QvDuctDbInfo::*, double QvDuctDbInfo::*,
                                CString QvDuctDbInfo::*, BOOL QvDuctDbInfo::*>;
// The kind is ignored here; the member's own type picks the variant alternative, so it has to
// agree with the column's kind.
#define QV_TBLDUCT_MEMBER(name, kind, nullability) DuctMember(&QvDuctDbInfo::name),
// Stands in list order, not in kWriteOrder, because it is indexed by the same column number as
// row.
const DuctMember kMembers[] = {QV_TBLDUCT_COLUMNS(QV_TBLDUCT_MEMBER)};
#undef QV_TBLDUCT_MEMBER
static_assert(std::size(kMembers) == tblDuct::kColumnCount);

} // namespace

QV_RECORD_COLUMN_TABLE(tblDuct, QV_TBLDUCT_COLUMNS, kWriteOrder)

tblDuct::tblDuct(CDBConnection* pConn) : row(columnTable(), pConn) {
    SetDuctDbInfo(QvDuctDbInfo());
    // Comes after the defaults are loaded, so that a new object starts without change marks.
    row.ClearDirty();
}

// Fills a fresh record column by column; a member that is not in the column list keeps its
// default.
QvDuctDbInfo tblDuct::GetDuctDbInfo() const {
    QvDuctDbInfo info;
    for (int column = 0; column < kColumnCount; ++column) {
        std::visit(
            [&](auto member) {
                using Value = std::remove_reference_t<decltype(info.*member)>;
                // The lambda is compiled once per member type, and if constexpr drops the branches
                // whose assignment would not fit that type.
                if constexpr (std::is_same_v<Value, long>) {
                    info.*member = row.getLong(column);
                } else if constexpr (std::is_same_v<Value, double>) {
                    info.*member = row.getDouble(column);
                } else if constexpr (std::is_same_v<Value, CString>) {
                    info.*member = row.getText(column);
                } else {
                    info.*member = row.getBool(column) ? TRUE : FALSE;
                }
            },
            kMembers[column]);
    }
    return info;
}

// Overwrites the value of each column but not its change mark. If CFM was already marked and info
// brings 600, the row holds 600 and CFM stays marked.
void tblDuct::SetDuctDbInfo(const QvDuctDbInfo& info) {
    for (int column = 0; column < kColumnCount; ++column) {
        // Has to be read before the setter runs, since the setter may mark the column.
        const bool wasChanged = row.isDirty(column);
        std::visit(
            [&](auto member) {
                using Value = std::remove_cv_t<std::remove_reference_t<decltype(info.*member)>>;
                // info is const here, so const is stripped along with the reference; otherwise no
                // type test would match and each member would fall into the last branch.
                if constexpr (std::is_same_v<Value, long>) {
                    row.setLong(column, info.*member);
                } else if constexpr (std::is_same_v<Value, double>) {
                    row.setDouble(column, info.*member);
                } else if constexpr (std::is_same_v<Value, CString>) {
                    row.setText(column, info.*member);
                } else {
                    // Nonzero values collapse to true: a BOOL of 2 comes back from GetDuctDbInfo
                    // as TRUE, which is 1.
                    row.setBool(column, info.*member != FALSE);
                }
            },
            kMembers[column]);
        // Takes back only a mark made by this call; an earlier change must stay marked.
        if (!wasChanged) {
            row.setUnchanged(column);
        }
    }
}

bool tblDuct::SeekDistance1(long value) {
    return row.seekOn(L"distance1", {makeVariantLong(value)});
}

bool tblDuct::SeekDistance2(long value) {
    return row.seekOn(L"distance2", {makeVariantLong(value)});
}
