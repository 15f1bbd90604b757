// Stands in for the host's registered-command stack: commands in named groups, found by
// their global or local name (ignoring case, as the command line does). The stack is the
// object registered as "ACAD_REGISTERED_COMMANDS" in the system registry.
#pragma once

#include "db/acadstrc.h"
#include "rx/rxclass.h"

#include <memory>
#include <string>
#include <vector>

typedef void (*AcRxFunctionPtr)();

namespace ACRX_CMD {
enum CommandFlags {
    kModal = 0x00000000,
    kTransparent = 0x00000001,
    kUsePickSet = 0x00000002,
    kRedraw = 0x00000004,
    kNoUndoMarker = 0x00000100,
    kSession = 0x00200000,
};
} // namespace ACRX_CMD

class AcEdCommand {
public:
    std::wstring groupName;
    std::wstring globalName;
    std::wstring localName;
    int flags = 0;
    AcRxFunctionPtr function = nullptr;
};

class AcEdCommandStack : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcEdCommandStack);

    // eInvalidInput for an empty group or name or no function; eDuplicateKey when the group
    // already has a command of that name. A later group's command of the same name hides
    // an earlier one (the most recently added group is searched first).
    Acad::ErrorStatus addCommand(const ACHAR* groupName, const ACHAR* globalName,
                                 const ACHAR* localName, int commandFlags,
                                 AcRxFunctionPtr function);
    // eKeyNotFound when the group has no such command.
    Acad::ErrorStatus removeCmd(const ACHAR* groupName, const ACHAR* globalName);
    // eKeyNotFound for a group that does not exist.
    Acad::ErrorStatus removeGroup(const ACHAR* groupName);
    // The command of that global (or local) name, or null.
    const AcEdCommand* lookupCmd(const ACHAR* name) const;
    bool hasGroup(const ACHAR* groupName) const;
    std::vector<std::wstring> groupNames() const;

private:
    struct Group {
        std::wstring name;
        std::vector<AcEdCommand> commands;
    };
    Group* findGroup(const ACHAR* groupName);
    std::vector<Group> m_groups;
};

// The stack registered as "ACAD_REGISTERED_COMMANDS".
AcEdCommandStack* acedRegCmds();
