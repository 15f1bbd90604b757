// Small functions of the HVAC module: the curve sampler behind qv_hvac-getPlinePoints, the
// test whether a point is in the current view, look-ups of the current project's duct and
// diffuser rows, the question whether the product's room table is empty, the compass points
// and a counter of diffusers by airflow kind.
#pragma once

#include "mfc/afxstr.h"

// The body of qv_hvac-getPlinePoints: (spacing start-angle end-angle point point ...),
// angles -1 for along the first and last segments; answers the points of a smooth curve
// through the points, at most 101.
int lispGetPlinePoints();

// True when the point (x, y in world coordinates) lies strictly inside the current view.
bool isPointInView(const double point[2]);

// Seek the row with that key in the current project's record object, which then holds it.
bool findDuctRecord(long ixDuct);
bool findDiffLRecord(long ixDiffL);
bool findDiffSRecord(long ixDiffS);

// What the product's "room-hvac-tableIsEmpty" answers; false when it cannot be asked.
bool isRoomTableEmpty();

// "N" 1, "NNE" 2 ... "NNW" 16, compared exactly; any other text 1.
int compassIndex(CString point);

// Counts of diffusers of one room by airflow kind.
struct diffuserAirflowCounter {
    CString sRoom;
    CString sText;
    int nSupply = 0;
    int nReturn = 0;
    int nExhaust = 0;
    int nOutside = 0;

    // Adds one to the count of "RETURN", "EXHAUST" or "OUTSIDE" (any case), else of supply.
    void countAirflowKind(CString kind);
};
