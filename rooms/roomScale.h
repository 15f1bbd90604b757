// The drawing scale rooms size themselves by: the dimension scale of the current document's
// drawing (the working drawing without a document), 1 without either.
#pragma once

double currentDrawingScale();
