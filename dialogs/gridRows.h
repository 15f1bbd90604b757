// Functions that build and edit rows of the module's grid: a row with a unique name, the
// option, section and sub-section rows of the options grid with the choices of their value
// cells, the block picker behind the "Browse. . ." choice and the cell text it falls back
// to, and further row helpers (delete, duplicate, looks, pickers, row key).
#pragma once

#include "dialogs/GridCtrl.h"

class CWnd;

int addGridRow(CGridCtrl* grid, const CString& name, int nameCol, int keyCol, bool edit,
               int* before);
int addOptionRow(CGridCtrl* grid, const CString& label, const CString& key, bool numeric,
                 bool yesNo, BYTE level);
int addSectionRow(CGridCtrl* grid, const CString& label);
int addSubSectionRow(CGridCtrl* grid, const CString& label);
void setComboChoices(CGridCtrl* grid, int row, bool editable, CStringArray& choices);
void setComboChoices2(CGridCtrl* grid, int row, bool editable, const CString& a, const CString& b);
void setComboChoices3(CGridCtrl* grid, int row, bool editable, const CString& a, const CString& b,
                      const CString& c);
void setComboChoices4(CGridCtrl* grid, int row, bool editable, const CString& a, const CString& b,
                      const CString& c, const CString& d);
void setComboChoicesWithValues(CGridCtrl* grid, int row, bool editable, CStringArray& choices,
                               CArray<int, int>& values);
void setSuggestionCombo(CGridCtrl* grid, int row, bool editable, const CString& suggestion);
void setBrowseComboColumn(CGridCtrl* grid, int col);
void rememberCellText(CGridCtrl* grid, int row, int col, int valueCol);
// The text remembered for the block picker's Cancel.
CString rememberedCellText();
void browseForBlock(CGridCtrl* grid, int row, int col, const CString& picked, const CString& folder,
                    CWnd* parent);
void browseForSlide(CGridCtrl* grid, int row, int col, const CString& picked, const CString& folder,
                    CWnd* parent);
CString browseForFile(const CString& title, const CString& filter, const CString& initialFolder,
                      CWnd* parent);
void deleteGridRow(CGridCtrl* grid);
int duplicateGridRow(CGridCtrl* grid, int srcRow, int groupCol, int keyCol, bool allColumns);
CString getRowKeyText(CGridCtrl* grid, int row);
void setCellLook(CGridCtrl* grid, int row, int col, COLORREF text, COLORREF back, bool bold);
void setRowLook(CGridCtrl* grid, int row, COLORREF text, COLORREF back, bool bold);
void setColumnLook(CGridCtrl* grid, int col, COLORREF text, COLORREF back, bool bold);
void setRowInverted(CGridCtrl* grid, int row);
void setCellInverted(CGridCtrl* grid, int row, int col);
void setRowNormal(CGridCtrl* grid, int row);
void setCellNormal(CGridCtrl* grid, int row, int col);
