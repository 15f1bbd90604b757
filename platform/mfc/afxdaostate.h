// Stands in for MFC's module state and the start and stop of its database engine. There is
// one module state for the process: the host and every plug-in share the platform library.
#pragma once

#include "mfc/afxtypes.h"

// What a started engine keeps; the database layer may hang its own state on it.
struct _AFX_DAO_STATE {
    virtual ~_AFX_DAO_STATE() = default;
    // The engine version asked for through the module state when the engine started.
    DWORD m_dwEngineVersion = 0;
};

struct AFX_MODULE_STATE {
    // The engine version a module asks for before starting the engine.
    DWORD m_dwVersion = 0;
    // Null until AfxDaoInit; AfxDaoTerm deletes it and sets it back to null.
    _AFX_DAO_STATE* m_pDaoState = nullptr;
};

AFX_MODULE_STATE* AfxGetModuleState();

// Starts the engine when it is not running: makes the DAO state, then runs the engine's
// start hook. A failing hook leaves no DAO state and throws COleException with its code.
void AfxDaoInit();
// Stops the engine: runs the stop hook and deletes the DAO state. Harmless when not started.
void AfxDaoTerm();

// The seam through which the database layer (or a test) starts and stops the engine. A null
// start always succeeds.
struct AfxDaoEngineHooks {
    HRESULT (*start)() = nullptr;
    void (*stop)() = nullptr;
};
// Returns the hooks that were in place.
AfxDaoEngineHooks AfxDaoSetEngineHooks(const AfxDaoEngineHooks& hooks);
