// Stands in for the host editor's command-line functions, system variables, coordinate
// translation and command calls.
#pragma once

#include "lisp/adsdef.h"

int acutPrintf(const ACHAR* format, ...);
int acedTextScr();
int acedGraphScr();
// Shows a modal message (see ed/alerts.h); RTNORM.
int acedAlert(const ACHAR* message);

// System variables, names ignoring case. Types: "viewctr" and "ucsorg", "ucsxdir", "ucsydir"
// RT3DPOINT; "viewsize", "dimscale" RTREAL; "screensize" RTPOINT (pixels); "cmdecho" and
// "worlducs" RTSHORT; "savefile" RTSTR. The drawing values come from the working database.
// A text value is the caller's (free() it, as acutRelRb would). RTERROR for an unknown
// name, or a drawing value without a working database.
int acedGetVar(const ACHAR* name, resbuf* result);
// RTERROR for an unknown or read-only name ("screensize", "worlducs"), a value of the wrong
// type (integers are taken for reals) or out of range (negative scales and sizes, "cmdecho"
// other than 0 or 1).
int acedSetVar(const ACHAR* name, const resbuf* value);

// Translates a point (or, with displacement non-zero, a vector) between coordinate
// systems given as RTSHORT (or RTLONG) codes: 0 world, 1 the current UCS of the working
// database, 2 the view. The view is the plan view of the world with its target at the
// origin, so view coordinates equal world coordinates. RTERROR for other codes, entity
// systems or a missing database.
int acedTrans(const ads_point point, const resbuf* from, const resbuf* to, int displacement,
              ads_point result);

// Commands (see ed/edcommand.h): the request is the command's name (RTSTR) followed by its
// answers. RTNORM when it ran, RTCAN when it was cancelled, RTERROR for an unknown command
// (named on the command line) or a failure.
int acedCommandS(const resbuf* request);
// The same from (type, value) arguments ending with RTNONE or 0, as acutBuildList takes them
// (RTSTR text, RTREAL double, RTSHORT/RTLONG int, RTPOINT/RT3DPOINT points, RTENAME names).
int acedCommand(int type, ...);
// Redraws the drawing (a null name) or one entity; mode 1-4 as the host's (drawn again,
// undrawn, highlighted, unhighlighted). RTERROR for a name that does not convert.
int acedRedraw(const ads_name entity, int mode);
