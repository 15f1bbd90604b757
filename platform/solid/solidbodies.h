// Entities that hold B-rep bodies (the host's solids and the companion module's fitting
// solids) hand them out through one interface, so the host can export a drawing's solids
// without knowing their classes.
#pragma once

#include "db/dbmain.h"

#include <string>

struct SolidBodyList; // solid/occtbody.h

class SolidBodySource {
public:
    virtual ~SolidBodySource();
    // Appends the entity's bodies, in world coordinates.
    virtual void collectSolidBodies(SolidBodyList& bodies) const = 0;
};

// Writes the bodies of every solid in the database's model space to a STEP file, one solid
// per body. count is how many were written; error says why the file could not be made.
bool acdbWriteSolidsAsStep(AcDbDatabase* database, const std::wstring& path, int& count,
                           std::wstring& error);

// Reads a STEP file back and checks it: solids is how many it holds, validSolids how many pass
// Open CASCADE's checker, volume (when asked) their total volume. False when the file cannot be
// read.
bool acdbCheckStepFile(const std::wstring& path, int& solids, int& validSolids,
                       double* volume = nullptr);
