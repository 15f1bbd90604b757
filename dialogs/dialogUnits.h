// Dialog templates are written in dialog units, as resource files give them; the model draws
// them at the dialog font's 1.5 x 1.625 pixels per unit.
#pragma once

#include "mfc/afxgdi.h"

inline CRect dialogUnits(int x, int y, int width, int height) {
    return CRect(x * 3 / 2, y * 13 / 8, (x + width) * 3 / 2, (y + height) * 13 / 8);
}
