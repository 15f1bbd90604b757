// A picture of a drawing's model space as SVG, drawn from what the entities draw (the
// recorder), so the picture, selections and extents never disagree about a shape.
//
// Plan view on a white background, fitted to the extents of what is drawn with a margin.
// Each layer is one group (<g class="layer" data-layer="NAME">), layers that are off or
// frozen and invisible entities are left out. Colours are the host's colour indices (7 shows
// black on white; BYLAYER takes the layer's colour); linetypes other than continuous become
// dash patterns; text is drawn at its height along its direction in a monospaced font
// stretched to the platform's text metric, so its box is the one selections use.
#pragma once

#include <ostream>
#include <string>

class AcDbDatabase;

struct GiSvgOptions {
    // The longer side of the picture, in pixels.
    double longSidePixels = 1600.0;
    // The margin around the extents, as a share of their longer side.
    double marginRatio = 0.04;
    // An isometric view from the south-east and above instead of the plan: solids (shells)
    // as shaded faces painted back to front, everything else as its outline projected.
    bool isometric = false;
};

// The #rrggbb colour of a colour index (1-255) on a white background.
std::string giColorOfIndex(int colorIndex);

void giWriteModelSpaceSvg(AcDbDatabase* db, std::ostream& out,
                          const GiSvgOptions& options = GiSvgOptions());
// Writes the picture to the file; false, with the reason, when the file cannot be written.
bool giSaveModelSpaceSvg(AcDbDatabase* db, const std::string& path, std::wstring& error,
                         const GiSvgOptions& options = GiSvgOptions());
