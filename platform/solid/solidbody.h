// Platform-side helpers shared by every entity that holds B-rep bodies: the body of a host
// solid, and filing and drawing of one body (the companion module's solids use the same).
#pragma once

#include "db/dbfiler.h"
#include "gi/acgi.h"
#include "solid/dbsol3d.h"
#include "solid/occtbody.h"

struct AcDb3dSolid::Body {
    TopoDS_Shape shape;
};

namespace qvocc {

// Native file: a flag for an empty body, then the binary B-rep as a size and its bytes.
Acad::ErrorStatus dwgOutBody(AcDbDwgFiler* filer, const TopoDS_Shape& shape);
// eDwgObjectImproperlyRead when the bytes are not a B-rep (a damaged record).
Acad::ErrorStatus dwgInBody(AcDbDwgFiler* filer, TopoDS_Shape& shape);

// DXF: the text B-rep, one group 1 item per line, a line longer than a DXF text continued in
// group 3 items.
Acad::ErrorStatus dxfOutBody(AcDbDxfFiler* filer, const TopoDS_Shape& shape);
// Reads the group 1 and 3 items that follow (up to any other item).
Acad::ErrorStatus dxfInBody(AcDbDxfFiler* filer, TopoDS_Shape& shape);

// Draws the body as a triangle shell; false when there was nothing to draw.
bool drawBody(AcGiWorldDraw* mode, const TopoDS_Shape& shape);

} // namespace qvocc
