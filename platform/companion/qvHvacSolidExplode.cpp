#include "companion/qvSolidInterface.h"

// TEMPORARY: waits for the platform's AcDbFace.
Acad::ErrorStatus qv_hvacSolid::explode(AcDbVoidPtrArray& /*entitySet*/) const {
    return Acad::eNotApplicable;
}
