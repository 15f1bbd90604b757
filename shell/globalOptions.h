// The project's options kept by key in its tblGlobal table: a text or a number per key.
#pragma once

#include "mfc/afxstr.h"

class tblGlobal;

// The key's sText; "" without a table, without the row or when its text is null. The row
// stays loaded in the record object.
CString getGlobalText(tblGlobal* table, CString key);
// Edits the key's row, or adds one with that key, and writes it. Nothing without a table.
void setGlobalText(tblGlobal* table, CString key, CString text);
void setGlobalNumber(tblGlobal* table, CString key, double number);
// The key's dNumber; 0 without a table, without the row or when its number is null.
double getGlobalNumber(tblGlobal* table, CString key);
