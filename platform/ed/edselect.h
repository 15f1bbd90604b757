// Stands in for the host's selection sets: acedSSGet by crossing and window rectangles, all
// entities, the last one, a point pick and picks from the input queue, with filters on any
// group code of the entity's list (the relational and grouping operators of code -4) and on
// extended-data applications (-3); and the set functions.
//
// Geometric selection reads what the entities draw (the graphics recorder), through a
// spatial index of each drawing's model space kept current by a database reactor: an entity
// appended, closed after a change or erased is indexed again on the next selection, so one
// selection costs about the log of the drawing's size plus what it finds. Only model space
// is selected; entities that are invisible or on layers that are off or frozen are not
// selected by geometry ("X" takes them all).
#pragma once

#include "db/dbextents.h"
#include "db/dbid.h"
#include "lisp/adsdef.h"
#include "rx/adesk.h"

#include <string>
#include <vector>

class AcDbDatabase;

// mode: "C" crossing and "W" window (pt1, pt2 opposite corners), "X" all, "L" the last
// entity, "P" the previous set, null with pt1 a pick at that point, null without points the
// user picks from the input queue ("Select objects:"). A leading "_" is ignored. filter is
// a list of group-coded items (may be null). RTNORM with a new set; RTERROR when nothing is
// selected or the mode or filter is malformed; RTCAN when the user cancels.
int acedSSGet(const ACHAR* mode, const void* pt1, const void* pt2, const resbuf* filter,
              ads_name selection);
int acedSSFree(const ads_name selection);
int acedSSLength(const ads_name selection, Adesk::Int32* length);
int acedSSName(const ads_name selection, Adesk::Int32 index, ads_name entity);
// Both null: a new empty set. Only the entity: a new set holding it. Both: the entity is
// added to the set, which is also the result.
int acedSSAdd(const ads_name entity, const ads_name selection, ads_name result);
// RTERROR when the entity is not in the set.
int acedSSDel(const ads_name entity, const ads_name selection);
int acedSSMemb(const ads_name entity, const ads_name selection);

// The same selections on ids, for the platform's own callers.
namespace edselect {

enum class Mode { kCrossing, kWindow };
// Entities of the database's model space found by geometry, in the order they were added.
std::vector<AcDbObjectId> select(AcDbDatabase* db, Mode mode, const AcGePoint3d& corner1,
                                 const AcGePoint3d& corner2);
// The entity nearest to point within aperture (drawing units), or null.
AcDbObjectId pick(AcDbDatabase* db, const AcGePoint3d& point, double aperture);
// The box around every selectable entity of model space (empty for an empty drawing).
AcDbExtents modelSpaceExtents(AcDbDatabase* db);
// Indexes every entity of the drawing again (REGEN).
void regenerate(AcDbDatabase* db);
// Whether the entity passes the filter; false for a malformed filter.
bool matchesFilter(AcDbObjectId entity, const resbuf* filter);
// The pick aperture in drawing units: a few pixels of the current view.
double pickAperture(AcDbDatabase* db);
// Matches text against a wildcard pattern ignoring case: * any run, ? one character,
// # a digit, @ a letter, . neither, ~ at the start negates, [...] and [~...] classes,
// ` escapes, commas separate alternatives.
bool wildcardMatch(const std::wstring& pattern, const std::wstring& text);

} // namespace edselect
