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

// The host runs no commands sent by modules yet: every request answers RTERROR and changes
// nothing.
int acedCommandS(const resbuf* request);
