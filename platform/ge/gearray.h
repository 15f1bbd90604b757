// Stands in for the host geometry library's arrays of points, vectors and numbers.
#pragma once

#include "ge/acarray.h"
#include "ge/gepnt.h"

typedef AcArray<AcGePoint3d> AcGePoint3dArray;
typedef AcArray<AcGePoint2d> AcGePoint2dArray;
typedef AcArray<AcGeVector3d> AcGeVector3dArray;
typedef AcArray<AcGeVector2d> AcGeVector2dArray;
typedef AcArray<double> AcGeDoubleArray;
typedef AcArray<int> AcGeIntArray;
