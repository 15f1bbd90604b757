// The Zone Tree dialog: the zones of a building and the rooms in them.
#pragma once

#include "dialogs/RoomTreeDialog.h"

constexpr UINT IDD_ZONE_TREE = 9;
constexpr UINT IDC_ZONE_TREE = 1001;

class CZoneTree : public CRoomTreeDialog {
public:
    explicit CZoneTree(CWnd* parent = nullptr);
    bool IsValidDropTarget(HTREEITEM target) override;

protected:
    BOOL OnInitDialog() override;
};

// The body of qv_hvac-zoneTree.
int lispZoneTree();
