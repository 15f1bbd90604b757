// Searches and sorted inserts on the text lists of the dialogs and the record classes.
#pragma once

#include "mfc/afxcoll.h"
#include "mfc/afxstr.h"

// Right-trims the text and inserts it in order (ordinal), unless an equal element (both
// right-trimmed, case-sensitive) is there already.
void insertSortedUnique(CStringList* list, CString text);
// Index of the first element equal to the text (case-sensitive), -1 when none.
int indexOfText(CString text, CStringArray* array);
// Position of the first element equal to the text, null when none.
POSITION findText(CString text, CStringList* list);
// Whether an element equals the text, both right-trimmed.
bool containsTrimmed(CStringList* list, CString text);
