/*
 * Dispatches the host's load, unload and drawing-loaded messages through a guard that turns
 * exceptions into printed text and an error return. Initialisation gets DAO running, creates the
 * application data and then registers the custom classes. Unloading destroys the data first, then
 * removes the command groups and classes, and ends DAO before the companion module is let go. Each
 * drawing-loaded message refreshes the window title, prints the banner and registers the LISP
 * functions.
 */
#include "shell/moduleEntry.h"

#include "apps/mainframe.h"
#include "ducts/qvDuct.h"
#include "ed/aced.h"
#include "mfc/afxdaostate.h"
#include "mfc/afxexcept.h"
#include "rooms/hvacRoom.h"
#include "rx/aced_cmdstack.h"
#include "rx/rxclass.h"
#include "rx/rxdict.h"
#include "shell/errorReports.h"
#include "shell/hvacApp.h"
#include "shell/lispTable.h"
#include "win32/winbase.h"

#include <cstdlib>
#include <ctime>

const wchar_t* const kVersionText = L"7.3.13 (15484)";

namespace {

constexpr const wchar_t* kCompanionModule = L"qv_qv-solidZuv15.arx";
constexpr const wchar_t* kProductLabel = L"ZA REDE";
// DAO 3.6, the Jet 4.0 engine.
constexpr unsigned long kDaoVersion = 0x0601;
constexpr unsigned kErrorTextSize = 1000;

// True once onInitApp has found no DAO state, so that onUnloadApp ends only what this module
// started.
bool daoStartedHere = false;

const wchar_t* const kCommandGroups[] = {L"QV_HVAC-DUCT_COMMANDS", L"QV_ELEC-COMMANDS",
                                         L"QV_BLDG-COMMANDS"};

} // namespace

int onInitApp(void* appId) {
    acrxLoadModule(kCompanionModule, false, false);
    srand(static_cast<unsigned>(time(nullptr)));

    AFX_MODULE_STATE* moduleState = AfxGetModuleState();
    if (!moduleState->m_pDaoState) {
        daoStartedHere = true;
        // AfxDaoInit picks the engine by the module state's version number, so the number must be
        // set before the call.
        moduleState->m_dwVersion = kDaoVersion;
        try {
            AfxDaoInit();
        } catch (CException* e) {
            e->Delete();
            offerDatabaseDriverFix();
            return AcRx::kRetError;
        } catch (...) {
            offerDatabaseDriverFix();
            return AcRx::kRetError;
        }
    }

    acrxUnlockApplication(appId);
    acrxRegisterAppMDIAware(appId);

    createAppData();
    // Needs createAppData to have run; with no current drawing record there is nothing to connect
    // yet.
    if (qvPerDocData* current = getAppData()->getCurrentDocData()) {
        current->connect(false);
    }

    QvDuct::rxInit();
    hvacRoom::rxInit();
    // Newly registered classes join the runtime class tree only through this call, so it follows
    // both rxInit calls.
    acrxBuildClassHierarchy();
    return AcRx::kRetOK;
}

void onUnloadApp() {
    destroyAppData();

    // The groups go while the command code is still loaded; a group left behind would point into
    // an unloaded module.
    for (const wchar_t* group : kCommandGroups) {
        if (AcEdCommandStack* commands = AcEdCommandStack::cast(
                acrxSysRegistry()->at(L"ACAD_REGISTERED_COMMANDS"))) {
            commands->removeGroup(group);
        }
    }

    QvDuct::rxUninit();
    hvacRoom::rxUninit();

    if (daoStartedHere) {
        // AfxDaoTerm works on the DAO state, so it runs before the delete. Clearing the pointer
        // afterwards lets a later onInitApp see that DAO must be started again.
        AfxDaoTerm();
        AFX_MODULE_STATE* moduleState = AfxGetModuleState();
        delete moduleState->m_pDaoState;
        moduleState->m_pDaoState = nullptr;
        daoStartedHere = false;
    }

    acrxUnloadModule(kCompanionModule, false);
}

void onLoadDwg() {
    updateMainFrameTitle();
    CString banner = CString(L"\nLoading Velloran HVAC ARX ") + kVersionText;
    acutPrintf(banner);
    registerLispFunctions();
}

void updateMainFrameTitle() {
    AcApMainFrame* frame = acedGetAcadFrame();
    if (!frame) {
        return;
    }
    CString caption;
    frame->GetWindowText(caption);
    // The title is set for each loaded drawing, so a caption that already has the label is left
    // alone.
    if (caption.Find(kProductLabel) >= 0) {
        return;
    }
    // Cuts the drawing part off: "AutoCAD - [Plan.dwg]" becomes "ZA REDE - AutoCAD".
    int drawingPart = caption.Find(L" - [");
    if (drawingPart >= 0) {
        caption = caption.Left(drawingPart);
    }
    frame->SetWindowText(CString(kProductLabel) + L" - " + caption);
}

namespace {

int handleEntryMessage(int message, void* appId) {
    switch (message) {
    case AcRx::kInitAppMsg:
        return onInitApp(appId);
    case AcRx::kUnloadAppMsg:
        onUnloadApp();
        return AcRx::kRetOK;
    case AcRx::kLoadDwgMsg:
        onLoadDwg();
        return AcRx::kRetOK;
    default:
        return AcRx::kRetOK;
    }
}

} // namespace

int runEntryGuarded(int (*handler)(int message, void* appId), int message, void* appId) {
    try {
        return handler(message, appId);
    } catch (CException* e) {
        wchar_t text[kErrorTextSize] = L"";
        // MFC throws exceptions by pointer and the catcher releases them, so the text is copied
        // out before Delete.
        e->GetErrorMessage(text, kErrorTextSize);
        acutPrintf(L"\nGeneral Error:  %s", text);
        e->Delete();
    } catch (...) {
        DWORD code = GetLastError();
        if (code != 0) {
            acutPrintf(L"\nSystem error %u.\n", static_cast<unsigned>(code));
        } else {
            acutPrintf(L"\nVelloran error.\nClosing AutoCAD and reopening it should fix this problem."
                       L"\nIf that doesn't work, try using the \"Database Utilities->Repair "
                       L"Database\" command.\n");
        }
    }
    return AcRx::kRetError;
}

extern "C" int acrxEntryPoint(int message, void* appId) {
    return runEntryGuarded(handleEntryMessage, message, appId);
}
