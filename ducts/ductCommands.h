// The duct commands of the LISP side: drawing a duct between two points with the data of the
// ducts it joins, breaking, forcing, filleting and inserting ducts, and the accessors through
// which the product's LISP reads and sets a duct's drawing fields.
#pragma once

#include "ge/gepnt.h"
#include "lisp/adsdef.h"
#include "mfc/afxstr.h"

#include <vector>

class QvDuct;

// Adds a bare row to the duct table (its layer system and drawing) and hands back its key;
// false, with ixDuct 0, when the row was not added.
bool addDuctRow(long ixLayerSystem, long& ixDuct);
// The layer name of the air system's centre lines (made when missing); empty when there is
// none to be had.
CString getCenterlineLayer(const CString& airflow, long ixLayerSystem);
// The position the user chose among the elevations, or defaultIndex.
int chooseElevation(const std::vector<double>& elevations, const CString& title, int count,
                    int defaultIndex);
// Ducts that cross a small window around the point (world coordinates), zooming out for a
// point outside the view and back afterwards; the host's selection status.
int selectDuctsNearPoint(const AcGePoint3d& point, ads_name selection);
// True when the duct's row carries return or exhaust air and the project reverses their
// arrows.
bool isReverseArrowsDuct(long ixDuct);

// Draws the duct (new, not yet in the drawing; this takes it over) from p1 to p2 with a new
// row; its key, or 0 when nothing was made.
long insertConnectedDuct(QvDuct* duct, const double p1[3], const double p2[3]);
// Splits the duct at the point: the part upstream becomes a new duct whose key is answered;
// 0 when nothing was broken.
long breakDuct(const ads_name duct, const double point[3]);
bool filletGeometry(QvDuct* duct, AcGePoint3d pick, const AcGePoint3d& start,
                    const AcGePoint3d& end, const AcGePoint3d& fillet);

// LISP bodies.
int lispQvDuct();
int lispQvbreak();
int lispQvductforce();
int lispInsertDuctLikePlumbing();
int lispAddDuctToDwg();
int lispGetDuctCoord();
int lispDuctFillet();
int lispSetDuctInfo();
int lispDuctGetHangerList();
int lispSsgetxDuct();
