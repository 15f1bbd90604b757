/*
 * Holds the process's one module state and engine hooks. A non-null DAO state pointer marks the
 * engine as started, which makes repeated starts and stops do nothing.
 */
#include "mfc/afxdaostate.h"

#include "mfc/afxexcept.h"

namespace {

AFX_MODULE_STATE moduleState;
AfxDaoEngineHooks engineHooks;

} // namespace

AFX_MODULE_STATE* AfxGetModuleState() {
    return &moduleState;
}

void AfxDaoInit() {
    if (moduleState.m_pDaoState) {
        return;
    }
    auto* state = new _AFX_DAO_STATE;
    state->m_dwEngineVersion = moduleState.m_dwVersion;
    // Set before the hook runs, so the hook can reach the state through AfxGetModuleState.
    moduleState.m_pDaoState = state;
    HRESULT hr = engineHooks.start ? engineHooks.start() : S_OK;
    if (FAILED(hr)) {
        delete state;
        moduleState.m_pDaoState = nullptr;
        AfxThrowOleException(hr);
    }
}

void AfxDaoTerm() {
    if (!moduleState.m_pDaoState) {
        return;
    }
    // The stop hook runs first, while the state still exists.
    if (engineHooks.stop) {
        engineHooks.stop();
    }
    delete moduleState.m_pDaoState;
    moduleState.m_pDaoState = nullptr;
}

AfxDaoEngineHooks AfxDaoSetEngineHooks(const AfxDaoEngineHooks& hooks) {
    AfxDaoEngineHooks previous = engineHooks;
    engineHooks = hooks;
    return previous;
}
