// The grid kit's button cells: a cell drawing one or more frame controls (check boxes,
// push buttons) whose draw states it keeps; a click on a check box toggles it.
#pragma once

#include "grid/gridcell.h"

#include <vector>

constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFCS_BUTTONCHECK = 0x0000;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_CHECKED = 0x0400;
constexpr UINT DFCS_FLAT = 0x4000;

// The shared state of the button cells of one grid.
class CBtnDataBase {
public:
    CGridCtrlBase* grid = nullptr;
};

class CGridBtnCellBase : public CGridCell {
    DECLARE_DYNAMIC(CGridBtnCellBase)
public:
    BOOL SetupBtns(int index, UINT drawControl, UINT drawState, int align, int width,
                   BOOL radioMember, const wchar_t* caption);
    int buttonCount() const { return static_cast<int>(m_buttons.size()); }
    UINT GetDrawCtlState(int index) const;
    void SetDrawCtlState(int index, UINT state);
    UINT GetDrawCtl(int index) const;
    CString GetBtnCaption(int index) const;
    bool OnClick(CPoint point) override;
    BOOL Edit(int, int, CRect, CPoint, UINT, UINT) override { return FALSE; }

private:
    struct Button {
        UINT drawControl = 0;
        UINT drawState = 0;
        int align = 0;
        int width = 0;
        bool radio = false;
        CString caption;
    };
    std::vector<Button> m_buttons;
};

class CGridBtnCell : public CGridBtnCellBase {
    DECLARE_DYNCREATE(CGridBtnCell)
};
