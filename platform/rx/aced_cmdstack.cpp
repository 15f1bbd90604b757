/*
 * Keeps commands in named groups and finds them by name without regard to case. addCommand creates
 * a group when its first command arrives, and lookupCmd searches the groups from the newest to the
 * oldest, so the order of m_groups decides which of two equal names wins. Groups and commands are
 * stored by value in vectors: a pointer from lookupCmd or findGroup holds only until the stack is
 * next changed.
 */
#include "rx/aced_cmdstack.h"

#include "rx/rxdict.h"

#include <algorithm>
#include <cwctype>

ACRX_DEFINE_MEMBERS(AcEdCommandStack, AcRxObject, nullptr)

namespace {
// Comparing the lengths first keeps a mere prefix from matching. The pointer b must not be null,
// which is why callers test with blank() beforehand.
bool sameName(const std::wstring& a, const ACHAR* b) {
    size_t n = std::wcslen(b);
    if (a.size() != n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (std::towupper(a[i]) != std::towupper(b[i])) {
            return false;
        }
    }
    return true;
}
bool blank(const ACHAR* text) {
    return text == nullptr || *text == 0;
}
} // namespace

AcEdCommandStack::Group* AcEdCommandStack::findGroup(const ACHAR* groupName) {
    for (auto& group : m_groups) {
        if (sameName(group.name, groupName)) {
            return &group;
        }
    }
    return nullptr;
}

Acad::ErrorStatus AcEdCommandStack::addCommand(const ACHAR* groupName, const ACHAR* globalName,
                                               const ACHAR* localName, int commandFlags,
                                               AcRxFunctionPtr function) {
    if (blank(groupName) || blank(globalName) || function == nullptr) {
        return Acad::eInvalidInput;
    }
    Group* group = findGroup(groupName);
    if (group == nullptr) {
        // A new group has no commands, so the duplicate check below cannot fail for it and leave
        // an empty group behind.
        m_groups.push_back({groupName, {}});
        group = &m_groups.back();
    }
    // Only global names within this group must be unique. A local name may repeat, and lookupCmd
    // then gives the command added first.
    for (const auto& command : group->commands) {
        if (sameName(command.globalName, globalName)) {
            return Acad::eDuplicateKey;
        }
    }
    AcEdCommand command;
    // Takes the group's stored spelling, so adding to "tools" after "TOOLS" still records "TOOLS".
    command.groupName = group->name;
    command.globalName = globalName;
    command.localName = blank(localName) ? globalName : localName;
    command.flags = commandFlags;
    command.function = function;
    group->commands.push_back(command);
    return Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeCmd(const ACHAR* groupName, const ACHAR* globalName) {
    Group* group = blank(groupName) || blank(globalName) ? nullptr : findGroup(groupName);
    if (group == nullptr) {
        return Acad::eKeyNotFound;
    }
    auto& commands = group->commands;
    auto found = std::find_if(commands.begin(), commands.end(), [&](const AcEdCommand& c) {
        return sameName(c.globalName, globalName);
    });
    if (found == commands.end()) {
        return Acad::eKeyNotFound;
    }
    // The group stays even when this was its last command; it keeps its place in the search order
    // and hasGroup still finds it.
    commands.erase(found);
    return Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeGroup(const ACHAR* groupName) {
    if (blank(groupName)) {
        return Acad::eKeyNotFound;
    }
    auto found = std::find_if(m_groups.begin(), m_groups.end(),
                              [&](const Group& g) { return sameName(g.name, groupName); });
    if (found == m_groups.end()) {
        return Acad::eKeyNotFound;
    }
    // Its commands go with it. A group added again under this name goes to the end and is
    // therefore searched first.
    m_groups.erase(found);
    return Acad::eOk;
}

const AcEdCommand* AcEdCommandStack::lookupCmd(const ACHAR* name) const {
    if (blank(name)) {
        return nullptr;
    }
    for (auto group = m_groups.rbegin(); group != m_groups.rend(); ++group) {
        for (const auto& command : group->commands) {
            // Both names are tested command by command, so within a group an earlier command's
            // local name wins over a later one's global name.
            if (sameName(command.globalName, name) || sameName(command.localName, name)) {
                return &command;
            }
        }
    }
    return nullptr;
}

bool AcEdCommandStack::hasGroup(const ACHAR* groupName) const {
    return std::any_of(m_groups.begin(), m_groups.end(), [&](const Group& g) {
        return !blank(groupName) && sameName(g.name, groupName);
    });
}

std::vector<std::wstring> AcEdCommandStack::groupNames() const {
    std::vector<std::wstring> names;
    for (const auto& group : m_groups) {
        names.push_back(group.name);
    }
    return names;
}

AcEdCommandStack* acedRegCmds() {
    return AcEdCommandStack::cast(acrxSysRegistry()->at(L"ACAD_REGISTERED_COMMANDS"));
}
