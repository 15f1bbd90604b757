// Conversions between the current UCS and the world coordinate system.
#include "shell/geometry.h"

#include "db/dbmain.h"
#include "ed/aced.h"
#include "lisp/adslib.h"

namespace {

// The host's coordinate-system codes.
constexpr int kWorldSystem = 0;
constexpr int kUcsSystem = 1;

// Converts in place, but writes back only on success, so a failed call leaves the point as it was.
bool translatePoint(double point[3], int fromSystem, int toSystem) {
    resbuf* from = acutBuildList(RTSHORT, fromSystem, 0);
    resbuf* to = acutBuildList(RTSHORT, toSystem, 0);
    ads_point result = {point[0], point[1], point[2]};
    // The 0 marks a point rather than a displacement, so the shift between the two origins is
    // applied too.
    const bool translated = acedTrans(point, from, to, 0, result) == RTNORM;
    acutRelRb(from);
    acutRelRb(to);
    if (translated) {
        point[0] = result[0];
        point[1] = result[1];
        point[2] = result[2];
    }
    return translated;
}

} // namespace

AcGeVector3d currentUcsNormal() {
    // The working database is the current document's.
    const AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    if (!database) {
        return AcGeVector3d::kZAxis;
    }
    // The cross product of the UCS axes gives its Z direction: (1,0,0) and (0,1,0) give (0,0,1).
    return database->ucsxdir().crossProduct(database->ucsydir()).normal();
}

bool ucsToWcs(double point[3]) {
    return translatePoint(point, kUcsSystem, kWorldSystem);
}

bool wcsToUcs(double point[3]) {
    return translatePoint(point, kWorldSystem, kUcsSystem);
}

bool pointToWcs(AcGePoint3d& p) {
    double xyz[3] = {p.x, p.y, p.z};
    if (!ucsToWcs(xyz)) {
        return false;
    }
    p = AcGePoint3d(xyz[0], xyz[1], xyz[2]);
    return true;
}

double angleWcsToUcs(double angle) {
    double origin[3] = {0.0, 0.0, 0.0};
    double xAxisPoint[3] = {1.0, 0.0, 0.0};
    // Two points are converted because each includes the UCS origin; only the line between them
    // shows the direction of the X axis. If planAngle gives 0.5 for it, 2.0 becomes 1.5 and 0.3
    // becomes -0.2, as the result is not brought into a range. If a conversion fails, the angle
    // comes back unchanged.
    if (!ucsToWcs(origin) || !ucsToWcs(xAxisPoint)) {
        return angle;
    }
    return angle - planAngle(AcGePoint3d(origin[0], origin[1], origin[2]),
                             AcGePoint3d(xAxisPoint[0], xAxisPoint[1], xAxisPoint[2]));
}
