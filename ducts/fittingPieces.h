// What the fitting builders share: a duct as a builder reads it (outside section, frame and
// centre-line end points), the solids one fitting makes, kept out of the drawing until the
// whole fitting stands, and the checks that a fitting's lengths fit on its ducts.
#pragma once

#include "database/QvDuctDbInfo.h"
#include "db/dbid.h"
#include "ge/gepnt.h"

#include <utility>
#include <vector>

class qv_hvacSolid;

// The taper of every transition the builders make, in degrees.
constexpr double kTaperAngle = 15.0;

struct FittingDuct {
    QvDuctDbInfo rec;
    AcGeVector3d frame[3];
    AcGePoint3d start;
    AcGePoint3d end;

    // Length between the centre-line end points.
    double length() const { return start.distanceTo(end); }
    bool rect() const { return rec.isRectangular(); }
    // The shape code of the SHAPE text alone (flex material does not make it round).
    bool shapeCode() const;
};

// Loads the duct's outside section with its whole row, its frame and its end points; false
// for key 0 or a duct that cannot be loaded.
bool loadFittingDuct(long ixDuct, bool bConvert, FittingDuct& out);
// The next ducts with the transparent flag set (the builders' usual question).
bool nextDucts(long ixDuct, long& next1, long& next2, long& next3);

// A head length fits when it is not negative and leaves room for the fitting already recorded
// at the duct's start (counted when the duct has a previous duct, as the body piece does); a
// tail length when it is not negative and no longer than the duct.
bool headFits(const FittingDuct& duct, double head);
bool tailFits(const FittingDuct& duct, double tail);

// The text read as a number as the LISP program writes it: its leading numeric part, 0.0 when
// it has none.
double leadingNumber(const CString& text);

class FittingPieces {
public:
    FittingPieces() = default;
    FittingPieces(const FittingPieces&) = delete;
    FittingPieces& operator=(const FittingPieces&) = delete;
    // Deletes every solid not appended.
    ~FittingPieces();

    // A new solid that the id will identify once the fitting is appended.
    qv_hvacSolid* make(AcDbObjectId& id);
    // Appends every solid made, in order, to model space and closes it; sets the ids. When
    // any append fails, the solids appended are erased again, none of the ids is set and the
    // answer is false.
    bool append();

private:
    std::vector<std::pair<qv_hvacSolid*, AcDbObjectId*>> m_pending;
};
