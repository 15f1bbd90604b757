// The Floor Tree dialog: the floors of a building and the rooms on them. Only rooms move;
// floors are drop targets.
#pragma once

#include "dialogs/RoomTreeDialog.h"

constexpr UINT IDD_FLOOR_TREE = 102;
constexpr UINT IDC_FLOOR_TREE = 1003;

class CFloorTree : public CRoomTreeDialog {
public:
    explicit CFloorTree(CWnd* parent = nullptr);
    bool IsValidDropTarget(HTREEITEM target) override;

protected:
    BOOL OnInitDialog() override;
};

// The body of qv_hvac-floorTree.
int lispFloorTree();
