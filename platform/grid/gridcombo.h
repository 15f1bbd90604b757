// The grid kit's combo cell: a cell whose editor is a combo list of its options, with an
// integer value per option.
#pragma once

#include "grid/gridcell.h"
#include "mfc/afxcoll.h"

#include <vector>

class CInPlaceListForGridCell;

class CGridCellCombo : public CGridCell {
    DECLARE_DYNCREATE(CGridCellCombo)
public:
    void SetOptions(const CStringArray& options);
    const CStringArray& GetOptions() const { return m_options; }
    void SetOptionValues(const CArray<int, int>& values);
    void SetStyle(DWORD style) { m_style = style; }
    DWORD GetStyle() const { return m_style; }

    // The value of the first option equal to the text (case counts); 0 when none is.
    int GetValueOfText(const CString& text) const;
    int GetCurValue() const { return GetValueOfText(GetText()); }
    // The text becomes the option of the first equal value; no match changes nothing.
    void SelectValue(int value);
    // The text becomes that option; an index outside the list changes nothing.
    void SelectIndex(int index);
    void GetOptionsAndValues(CStringArray& options, CArray<int, int>& values) const;

    BOOL Edit(int row, int col, CRect rect, CPoint point, UINT id, UINT firstChar) override;
    void EndEdit() override;
    // The open editor, or null.
    CInPlaceListForGridCell* editor() const;
    void Reset() override;

private:
    CStringArray m_options;
    CArray<int, int> m_values;
    DWORD m_style = 2; // CBS_DROPDOWN
};
