/*
 * Holds the geometry helpers for fitting solids: profile codes, cutting planes, transition lengths
 * and the alignment of one duct's section axes with another's. Most are plain calculations on
 * their arguments, while a few change a solid, the drawing or the duct table. Frames are arrays of
 * three axes with the duct's direction first, and widths and depths must be swapped along with
 * them when a frame makes a quarter turn.
 */
#include "ducts/solidGeometry.h"

#include "database/tblDuct.h"
#include "db/dbline.h"
#include "ge/geplane.h"
#include "shell/drawingUtils.h"
#include "shell/hvacApp.h"
#include "solid/dbsol3d.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265;
// How close two unit axes must be to count as one when comparing frames.
constexpr double kAxisTolerance = 0.01;
// Below this the directions of two ducts are taken as parallel.
constexpr double kParallelTolerance = 1e-9;

// Direction counts: opposite axes are not the same. For unit vectors the tolerance allows roughly
// 0.6 degrees.
bool sameAxis(const AcGeVector3d& u, const AcGeVector3d& v) {
    AcGeTol tol;
    tol.setEqualVector(kAxisTolerance);
    return u.isEqualTo(v, tol);
}

enum class FittingLength { kHead, kTail };

// Id 0, a missing table or an unknown duct gives false with nothing written. Seek must come first,
// as it selects the record that the edit changes.
bool setFittingLength(long ixDuct, FittingLength which, double length) {
    hvacAppData* app = getAppData();
    tblDuct* table = app ? app->getTblDuct() : nullptr;
    if (ixDuct == 0 || table == nullptr || !table->Seek(ixDuct)) {
        return false;
    }
    table->BeginEdit();
    if (which == FittingLength::kHead) {
        table->SetHEADLENGTH3D(length);
    } else {
        table->SetTAILLENGTH3D(length);
    }
    table->Update();
    return true;
}

} // namespace

// Case is ignored, and any code outside the four listed, including an empty one, counts as
// rectangular.
CString shapeProfileCode(CString shape) {
    shape.MakeUpper();
    if (shape == L"RD" || shape == L"OO" || shape == L"DX" || shape == L"OX") {
        return L"OO";
    }
    return L"RC";
}

bool isRectangularShape(CString shape) {
    return shapeProfileCode(shape) == L"RC";
}

void sliceSolidByThreePoints(AcGePoint3d p0, AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d keep,
                             AcDb3dSolid* solid) {
    if (solid == nullptr) {
        return;
    }
    // The slice keeps the side the normal points to, so the normal is turned towards the keep
    // point. With points (0,0,0), (1,0,0), (0,1,0) it is (0,0,1); a keep point at z = -5 gives -5
    // and flips it.
    AcGeVector3d normal = (p1 - p0).crossProduct(p2 - p0);
    if (normal.dotProduct(keep - p0) < 0.0) {
        normal = -normal;
    }
    // A zero normal (collinear points) gives no plane; the solid's slice refuses it.
    AcDb3dSolid* otherHalf = nullptr;
    solid->getSlice(AcGePlane(p0, normal), false, otherHalf);
}

void translationMatrix(AcGePoint3d from, AcGePoint3d to, AcGeMatrix3d* out) {
    if (out == nullptr) {
        return;
    }
    // Both frames use the same axes, so only the move between the points remains.
    const AcGeVector3d x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    *out = AcGeMatrix3d::alignCoordSys(from, x, y, z, to, x, y, z);
}

void drawAxisLines(const AcGePoint3d* origin, const AcGeVector3d* axes) {
    if (origin == nullptr || axes == nullptr) {
        return;
    }
    for (int k = 0; k < 3; ++k) {
        auto* line = new AcDbLine(*origin, *origin + axes[k]);
        // The drawing's defaults first, so appending keeps the colour given here.
        line->setDatabaseDefaults(currentDatabase());
        // Axes 0, 1 and 2 get colour indexes 1, 2 and 3: red, yellow and green.
        line->setColorIndex(static_cast<Adesk::UInt16>(k + 1), true);
        appendToModelSpaceAndClose(line);
    }
}

double transitionLength(double w1, double d1, bool rect1, double w2, double d2, bool rect2,
                        double angle) {
    double dw = std::fabs(w1 - w2);
    double dd = std::fabs(d1 - d2);
    // Each side takes half the larger difference, sloping at the angle in degrees. From 20 x 10 to
    // 12 x 8 at 30 degrees this is 8 * 0.5 / tan 30, about 6.93; if only one end is rectangular,
    // the minimum of 0.5 * 20 raises it to 10.
    double length = std::max(dw, dd) * 0.5 / std::tan(angle * kPi / 180.0);
    if (rect1 != rect2) {
        length = std::max(length, 0.5 * std::max(w1, d1));
    }
    return length;
}

// Carries frame a round the bend onto b's direction, and returns true only if b was replaced.
// Direction vectors must be of unit length, since their dot product is used as a cosine.
bool alignBranchFrame(AcGeVector3d a[3], AcGeVector3d b[3], double w, double d, bool rect,
                      double& wB, double& dB) {
    AcGeVector3d bendAxis = a[0].crossProduct(b[0]);
    if (bendAxis.length() <= kParallelTolerance) {
        return false;
    }
    AcGeVector3d t[3];
    // A round section has no preferred side axes, so a's own are reset to follow the bend axis.
    // That change to a stays even when false is returned below.
    if (w == d && !rect) {
        a[1] = bendAxis.normal();
        a[2] = a[0].crossProduct(a[1]).normal();
        t[0] = b[0];
        t[1] = a[1];
        t[2] = b[0].crossProduct(a[1]).normal();
    } else {
        // Rounding can push the dot product just past 1, where acos has no result, hence the
        // clamp.
        double angle = std::acos(std::clamp(a[0].dotProduct(b[0]), -1.0, 1.0));
        AcGeMatrix3d turn = AcGeMatrix3d::rotation(angle, bendAxis.normal());
        for (int i = 0; i < 3; ++i) {
            t[i] = a[i];
            t[i].transformBy(turn);
        }
    }
    if (sameAxis(t[1], b[1])) {
        return false;
    }
    // A quarter turn exchanges the sides. With a = (X, Y, Z) and b = (Y, Z, X), the turned frame
    // is (Y, -X, Z); its second axis is -b[2], so a 20 x 10 branch becomes 10 x 20.
    if (sameAxis(t[1], b[2]) || sameAxis(t[1], -b[2])) {
        std::swap(wB, dB);
    }
    for (int i = 0; i < 3; ++i) {
        b[i] = t[i];
    }
    return true;
}

bool sectionsDiffer(const QvDuctDbInfo& a, const QvDuctDbInfo& b) {
    return a.isRectangular() != b.isRectangular() || a.getWidth() != b.getWidth() ||
           a.getDepth() != b.getDepth();
}

bool setHeadLength3D(long ixDuct, double length) {
    return setFittingLength(ixDuct, FittingLength::kHead, length);
}

bool setTailLength3D(long ixDuct, double length) {
    return setFittingLength(ixDuct, FittingLength::kTail, length);
}
