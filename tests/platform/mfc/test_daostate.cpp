/*
 * Checks that AfxDaoInit runs the engine's start hook and creates the module's DAO state, and that
 * AfxDaoTerm removes the state and runs the stop hook. The fixture puts fake hooks in place of the
 * real ones and restores them afterwards.
 */
#include "mfc/afxdaostate.h"
#include "mfc/afxexcept.h"

#include <gtest/gtest.h>

namespace {

int stops = 0;
HRESULT failingStart() {
    return REGDB_E_CLASSNOTREG;
}
HRESULT workingStart() {
    return S_OK;
}
void countStop() {
    ++stops;
}

class DaoState : public testing::Test {
protected:
    void TearDown() override {
        // Must come before the old hooks return, so that a running fake engine is stopped by its
        // own hook.
        AfxDaoTerm();
        AfxDaoSetEngineHooks(previous);
    }
    AfxDaoEngineHooks previous = AfxDaoSetEngineHooks({workingStart, countStop});
};

TEST_F(DaoState, InitMakesTheStateAndTermRemovesIt) {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    ASSERT_EQ(state->m_pDaoState, nullptr);
    // Set before AfxDaoInit, which carries the version over into the new state.
    state->m_dwVersion = 0x0601;
    AfxDaoInit();
    ASSERT_NE(state->m_pDaoState, nullptr);
    EXPECT_EQ(state->m_pDaoState->m_dwEngineVersion, 0x0601u);
    _AFX_DAO_STATE* first = state->m_pDaoState;
    AfxDaoInit(); // already running: nothing changes
    EXPECT_EQ(state->m_pDaoState, first);
    stops = 0;
    AfxDaoTerm();
    EXPECT_EQ(state->m_pDaoState, nullptr);
    EXPECT_EQ(stops, 1);
    delete state->m_pDaoState; // what a module does after AfxDaoTerm stays harmless
    AfxDaoTerm();
    EXPECT_EQ(stops, 1);
}

TEST_F(DaoState, AnEngineThatCannotStartThrowsAndLeavesNoState) {
    // TearDown still restores the hooks saved in previous, not the ones replaced here.
    AfxDaoSetEngineHooks({failingStart, countStop});
    try {
        AfxDaoInit();
        ADD_FAILURE() << "the engine started";
    } catch (CException* e) {
        wchar_t text[100];
        EXPECT_TRUE(e->GetErrorMessage(text, 100));
        EXPECT_STREQ(text, L"Class not registered.");
        e->Delete();
    }
    EXPECT_EQ(AfxGetModuleState()->m_pDaoState, nullptr);
}

} // namespace
