// Stands in for the host's module services: loading plug-in modules (ELF shared objects,
// named *.arx as on the original host), the messages the host sends them, and the lock and
// MDI flags a module sets at initialisation.
//
// A module exports
//     extern "C" int acrxEntryPoint(int msg, void* appId);
// msg is one of AcRx::AppMsgCode; appId identifies the loaded module (pass it back to
// acrxUnlockApplication and acrxRegisterAppMDIAware); the answer is an AcRx::AppRetCode.
#pragma once

#include "rx/adesk.h"

#include <string>
#include <vector>

namespace AcRx {
enum AppMsgCode {
    kNullMsg = 0,
    kInitAppMsg = 1,
    kUnloadAppMsg = 2,
    kLoadDwgMsg = 3,
};
enum AppRetCode {
    kRetOK = 0,
    kRetError = 3,
};
} // namespace AcRx

typedef int (*AcRxEntryPointFunction)(int msg, void* appId);

// Finds the module, opens it and sends it kInitAppMsg. A bare or relative name is looked for
// in the folder of the module that calls (the program for the host itself), then in the
// folder of the running program, then in the folders set by acrxSetModuleSearchPath; an
// absolute path is taken as it is. A module that is loaded already is not loaded again
// (true). False when the file is not found, cannot be opened, has no acrxEntryPoint or its
// initialisation answers anything but kRetOK; it is then closed again (without kUnloadAppMsg).
// printit prints a line about the outcome through the runtime message sink.
bool acrxLoadModule(const ACHAR* moduleName, bool printit, bool asCmd = false);
// Sends kUnloadAppMsg and closes the module. False when the module is not loaded or is
// still locked (a module stays locked until it calls acrxUnlockApplication).
bool acrxUnloadModule(const ACHAR* moduleName, bool asCmd = false);
// Sends the message to every loaded module, in load order; modules loaded or unloaded while
// this runs are handled safely. The host sends kLoadDwgMsg on every document load.
void acrxSendModuleMessage(int msg);
// Unloads every module in reverse load order, locked or not (host shutdown).
void acrxUnloadAllModules();

// True for a module handle given to acrxEntryPoint; false for anything else.
bool acrxUnlockApplication(void* appId);
bool acrxLockApplication(void* appId);
bool acrxApplicationIsLocked(const ACHAR* moduleName);
bool acrxRegisterAppMDIAware(void* appId);
bool acrxIsAppMDIAware(const ACHAR* moduleName);

bool acrxIsModuleLoaded(const ACHAR* moduleName);
// Full paths of the loaded modules, in load order.
std::vector<std::wstring> acrxLoadedModules();
// The host's own module folders, searched after the caller's folder and the program's.
void acrxSetModuleSearchPath(const std::vector<std::wstring>& folders);
