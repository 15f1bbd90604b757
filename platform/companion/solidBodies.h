// The bodies a fitting solid holds (inside the companion module only).
#pragma once

#include "companion/qvSolidInterface.h"
#include "solid/occtbody.h"

#include <vector>

struct qv_hvacSolid::Bodies {
    std::vector<TopoDS_Shape> shapes;
};
