// The duct network as the fitting builders see it: which fitting joins a duct to the ducts
// after it, the three axes of a duct (also of a riser, which borrows its across direction from
// a neighbour), a duct's effective section, and the product's answers on which ducts follow,
// precede or feed a diffuser. Nothing here writes; reading moves the current row of the
// project's duct table, so a caller that needs a row afterwards seeks it again.
#pragma once

#include "database/QvDuctDbInfo.h"
#include "ge/gepnt.h"
#include "mfc/afxcoll.h"
#include "mfc/afxstr.h"

// The keys of the ducts already met by the downstream search and by the frame search; each
// search empties its own list when it starts afresh and stops at a duct met before.
extern CList<int, int> neighbourSearchVisited;
extern CList<int, int> frameSearchVisited;

bool chooseAutoFitting(const QvDuctDbInfo& duct, CString& fitting, CString& param);
// The fitting that a project option's code names ("NONE" for an unknown key or code).
CString resolveAutofitOption(const CString& optionKey);
bool chooseTwoWayFitting(const QvDuctDbInfo& duct, long ixNext, bool bRectangular,
                         CString& fitting);
bool chooseThreeWayFitting(const QvDuctDbInfo& duct, long ixNext1, long ixNext2, bool bRectangular,
                           CString& fitting);

// The product's answers; outputs are 0 when not given.
bool getNextDucts(long ixDuct, long& next1, long& next2, long& next3, bool bTransparent);
bool findPrevDuct(long ixDuct, long& ixPrev);
bool getDuctIxDiffL(long ixDuct, long& ixDiffL);

// Along, across (horizontal, left of travel), up; unit vectors when complete.
void getDuctFrame(const QvDuctDbInfo& duct, AcGeVector3d frame[3], bool bConvert,
                  bool bResetVisited);
void getCurrentRecordFrame(AcGeVector3d frame[3], bool bConvert);
// The nearest downstream duct that is not vertical, or -1.
long findNonVerticalNeighbour(long ixDuct, bool bResetVisited);

// The row's data (with bLoad) and its section, taken from the first upstream duct whose
// OFFSET is not "p"; the outside form adds the linings to width and depth (with bLoad).
bool loadDuctSection(long ixDuct, QvDuctDbInfo* duct, bool bLoad);
bool loadDuctSectionOutside(long ixDuct, QvDuctDbInfo* duct, bool bLoad);

// Backward and forward walks over the DISTANCE location keys of the rows (whole-number keys of
// a duct's start and end), and up the previous ducts past risers; each ends at a duct it met
// before.
bool findDuctsAtEnd(const QvDuctDbInfo& duct, QvDuctDbInfo found[3], int& count);
bool findDuctsAtStart(const QvDuctDbInfo& duct, QvDuctDbInfo& found);
// The first duct upstream whose OFFSET begins with "p", or the first with none before it.
QvDuctDbInfo walkDuctsBack(const QvDuctDbInfo& duct);
bool findNonVerticalPrevDuct(long ixDuct, long& ixPrev, bool bWalk);

double absDouble(double x);

// The project option's text; empty without the option or the project.
CString projectOptionText(const CString& key);
