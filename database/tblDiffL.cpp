/*
 * Turns a row's stored rotation, tilt and coordinates into a frame of three vectors and an
 * insertion point. On request the angle or the point is first converted by a LISP function for the
 * row's alignment point number; when that call fails, the stored values are used.
 */
#include "database/tblDiffL.h"

#include "lisp/adslib.h"
#include "shell/lispArgs.h"

#include <cmath>

namespace {

constexpr double kFlippedTilt = 180.0;

} // namespace

QV_RECORD_COLUMN_TABLE(tblDiffL, QV_TBLDIFFL_COLUMNS)

tblDiffL::tblDiffL(CDBConnection* pConn) : row(columnTable(), pConn) {}

void tblDiffL::GetFrame(AcGeVector3d frame[3], bool bConvert) {
    double angle = GetROTATION();
    if (bConvert) {
        resbuf* request = acutBuildList(RTSTR, L"convert_ra_da", RTREAL, angle, RTLONG,
                                        static_cast<int>(GetiAlignmentPointNumber()), 0);
        resbuf* reply = nullptr;
        if (acedInvoke(request, &reply) == RTNORM) {
            resbuf* cursor = reply;
            double converted = 0.0;
            if (lispReadNumber(cursor, converted)) {
                angle = converted;
            }
        }
        acutRelRb(reply);
        acutRelRb(request);
    }
    // Only a tilt of exactly 180 flips the x and z axes; anything else counts as upright.
    const double s = GetTILT() == kFlippedTilt ? -1.0 : 1.0;
    const AcGeVector3d x(s * std::cos(angle), s * std::sin(angle), 0.0);
    const AcGeVector3d z(0.0, 0.0, s);
    frame[0] = x;
    // The two signs cancel here, so this is (sin, -cos, 0) for either tilt: angle 0 gives (0, -1,
    // 0).
    frame[1] = x.crossProduct(z);
    frame[2] = z;
}

AcGePoint3d tblDiffL::GetInsertionPoint(bool bConvert) {
    AcGePoint3d p(GetX(), GetY(), GetZ());
    if (bConvert) {
        // RTLB and RTLE wrap the three coordinates into one list argument.
        resbuf* request =
            acutBuildList(RTSTR, L"convert_rp_dp", RTLB, RTREAL, p.x, RTREAL, p.y, RTREAL, p.z,
                          RTLE, RTLONG, static_cast<int>(GetiAlignmentPointNumber()), 0);
        resbuf* reply = nullptr;
        if (acedInvoke(request, &reply) == RTNORM && reply && reply->restype == RT3DPOINT) {
            p.set(reply->resval.rpoint[0], reply->resval.rpoint[1], reply->resval.rpoint[2]);
        }
        acutRelRb(reply);
        acutRelRb(request);
    }
    return p;
}
