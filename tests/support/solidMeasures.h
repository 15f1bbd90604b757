// What the solid tests measure of a host solid.
#pragma once

#include "solid/dbsol3d.h"

#include <gtest/gtest.h>

// The solid's volume; a failed measure is a test failure and reads as 0.
inline double volumeOf(const AcDb3dSolid& solid) {
    double volume = 0.0;
    AcGePoint3d centre;
    AcDbExtents box;
    EXPECT_EQ(solid.getMassProp(volume, centre, box), Acad::eOk);
    return volume;
}
