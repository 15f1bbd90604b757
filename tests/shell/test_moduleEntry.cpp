// The module's entry messages, their exception handling, the caption and the load banner.
#include "apps/acdocman.h"
#include "apps/mainframe.h"
#include "ducts/qvDuct.h"
#include "ed/transcript.h"
#include "lisp/engine.h"
#include "mfc/afxdaostate.h"
#include "mfc/afxexcept.h"
#include "mfc/uiservice.h"
#include "rooms/hvacRoom.h"
#include "rx/rxclass.h"
#include "shell/angles.h"
#include "shell/hvacApp.h"
#include "shell/moduleEntry.h"
#include "win32/winbase.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

std::wstring takeOutput() { return HostTranscript::instance().takeNew(); }

// These two have the entry point's signature, so runEntryGuarded can call them in its place. One
// throws an MFC exception by pointer, the other a standard exception by value.
int throwUserException(int, void*) { throw new CUserException(); }
int throwOther(int, void*) { throw std::runtime_error("not MFC"); }

TEST(ModuleEntry, OtherMessagesAnswerZeroAndDoNothing) {
    takeOutput();
    for (int message : {0, 4, 7, 99, -1}) {
        EXPECT_EQ(acrxEntryPoint(message, nullptr), 0);
    }
    EXPECT_EQ(takeOutput(), L"");
    // Holds only if earlier tests have removed the application object, and shows that an unhandled
    // message does not create one.
    EXPECT_EQ(getAppData(), nullptr);
}

TEST(ModuleEntry, ExceptionsAnswerErrorWithTheirMessage) {
    takeOutput();
    EXPECT_EQ(runEntryGuarded(throwUserException, AcRx::kInitAppMsg, nullptr), 3);
    EXPECT_EQ(takeOutput(), L"\nGeneral Error:  ");

    // For an exception that is not MFC's, the thread's last error chooses the text: 5 is reported
    // as a system error, 0 falls back to the general advice. It is set explicitly because earlier
    // calls may have left any value there.
    SetLastError(5);
    EXPECT_EQ(runEntryGuarded(throwOther, AcRx::kInitAppMsg, nullptr), 3);
    EXPECT_EQ(takeOutput(), L"\nSystem error 5.\n");

    SetLastError(0);
    EXPECT_EQ(runEntryGuarded(throwOther, AcRx::kInitAppMsg, nullptr), 3);
    EXPECT_EQ(takeOutput(),
              L"\nVelloran error.\nClosing AutoCAD and reopening it should fix this problem.\nIf "
              L"that doesn't work, try using the \"Database Utilities->Repair Database\" command.\n");
}

TEST(ModuleEntry, CaptionGetsTheLabelOnce) {
    struct Case {
        const wchar_t* before;
        const wchar_t* after;
    };
    // The part from " - [" on is dropped and the label goes in front. A caption that already
    // contains the label, even in the middle, is left alone, including its bracketed part.
    const Case cases[] = {
        {L"CAD Host - [Drawing1.dwg]", L"ZA REDE - CAD Host"},
        {L"CAD Host", L"ZA REDE - CAD Host"},
        {L"ZA REDE - CAD Host", L"ZA REDE - CAD Host"},
        {L"My ZA REDE caption - [x]", L"My ZA REDE caption - [x]"},
    };
    for (const auto& c : cases) {
        acedGetAcadFrame()->SetWindowText(c.before);
        updateMainFrameTitle();
        CString caption;
        acedGetAcadFrame()->GetWindowText(caption);
        EXPECT_EQ(caption, CString(c.after)) << CString(c.before).GetString();
        // A second update must not add the label again.
        updateMainFrameTitle();
        acedGetAcadFrame()->GetWindowText(caption);
        EXPECT_EQ(caption, CString(c.after));
    }
}

TEST(ModuleEntry, EachDrawingLoadPrintsTheBannerAndDefinesTheFunctions) {
    acedGetAcadFrame()->SetWindowText(L"CAD Host - [Drawing1.dwg]");
    takeOutput();
    // Sent twice, as for two drawings. The banner has to appear each time, because LISP functions
    // belong to one drawing and are defined anew for the next. The application object is not
    // needed for this.
    EXPECT_EQ(acrxEntryPoint(AcRx::kLoadDwgMsg, nullptr), 0);
    EXPECT_EQ(acrxEntryPoint(AcRx::kLoadDwgMsg, nullptr), 0);
    EXPECT_EQ(takeOutput(), L"\nLoading Velloran HVAC ARX 7.3.13 (15484)"
                            L"\nLoading Velloran HVAC ARX 7.3.13 (15484)");
    CString caption;
    acedGetAcadFrame()->GetWindowText(caption);
    EXPECT_EQ(caption, CString(L"ZA REDE - CAD Host"));
    EXPECT_EQ(lispEvaluate(L"(type qv_hvac-loads-getRoomData)").value, L"EXSUBR");
}

TEST(ModuleEntry, InitialiseRegistersOpenDrawingsAndUnloadCleansUp) {
    // Opened before the module starts, so no reactor can announce it; initialising has to find it
    // among the host's open documents.
    AcApDocument* document = acDocManagerPtr()->newDocument(L"/jobs/b/first.dwg");
    ASSERT_NE(document, nullptr);
    // With DAO not running beforehand, the state found after initialising must come from the
    // module, which then has to end it on unload.
    ASSERT_EQ(AfxGetModuleState()->m_pDaoState, nullptr);

    EXPECT_EQ(acrxEntryPoint(AcRx::kInitAppMsg, nullptr), 0);
    ASSERT_NE(getAppData(), nullptr);
    ASSERT_NE(getAppData()->getCurrentDocData(), nullptr);
    EXPECT_EQ(getAppData()->getCurrentDocData()->sPath, CString(L"/jobs/b/first.dwg"));
    // The title is the last part of the path.
    EXPECT_EQ(getAppData()->getCurrentDocData()->sTitle, CString(L"first.dwg"));
    EXPECT_EQ(AfxGetModuleState()->m_dwVersion, 0x0601u);
    EXPECT_NE(AfxGetModuleState()->m_pDaoState, nullptr);

    // The reactors follow the host's documents.
    AcApDocument* second = acDocManagerPtr()->newDocument(L"/jobs/b/second.dwg");
    EXPECT_EQ(getAppData()->getCurrentDocData()->sPath, CString(L"/jobs/b/second.dwg"));
    // Both drawings lie in /jobs/b, so two documents share one project entry.
    EXPECT_EQ(getAppData()->lstProjectData.GetCount(), 1);
    acDocManagerPtr()->closeDocument(second);
    // Closing the second drawing removes its entry through the reactor, leaving the first.
    EXPECT_EQ(getAppData()->lstDocData.GetCount(), 1);

    EXPECT_EQ(acrxEntryPoint(AcRx::kUnloadAppMsg, nullptr), 0);
    EXPECT_EQ(getAppData(), nullptr);
    EXPECT_EQ(AfxGetModuleState()->m_pDaoState, nullptr);
    // The document belongs to the host and outlives the unload, so the test closes it to leave no
    // open drawing behind.
    acDocManagerPtr()->closeDocument(document);
}

TEST(ModuleEntry, InitialiseRegistersTheEntityClassesAndUnloadDeletesThem) {
    ASSERT_EQ(acrxClassNamed(L"QvDuct"), nullptr);
    // The second round shows that unloading leaves nothing that would hinder a fresh registration.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(acrxEntryPoint(AcRx::kInitAppMsg, nullptr), 0);
        AcRxClass* duct = acrxClassNamed(L"QvDuct");
        AcRxClass* room = acrxClassNamed(L"hvacRoom");
        ASSERT_NE(duct, nullptr);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(QvDuct::desc(), duct);
        EXPECT_EQ(hvacRoom::desc(), room);
        // The parents differ: a duct is a curve, while a room derives directly from the entity
        // class.
        EXPECT_EQ(duct->myParent(), AcDbCurve::desc());
        EXPECT_EQ(room->myParent(), AcDbEntity::desc());
        EXPECT_STREQ(room->dxfName(), L"QV_HVACROOM");
        EXPECT_EQ(room->dwgVersion(), 1);
        EXPECT_EQ(room->maintenanceVersion(), 1);
        EXPECT_EQ(room->proxyFlags(), 1);
        // With a start position of 0, rfind can match only at the beginning, so this checks a
        // prefix and leaves the rest of the name open.
        EXPECT_EQ(std::wstring(room->appName()).rfind(L"\"HVAC Room|", 0), 0u);

        EXPECT_EQ(acrxEntryPoint(AcRx::kUnloadAppMsg, nullptr), 0);
        EXPECT_EQ(acrxClassNamed(L"QvDuct"), nullptr);
        EXPECT_EQ(acrxClassNamed(L"hvacRoom"), nullptr);
        // The static pointer must be cleared along with the class, or it would point at a deleted
        // descriptor until the next load.
        EXPECT_EQ(QvDuct::desc(), nullptr);
    }
}

TEST(ModuleEntry, DaoStartedElsewhereIsLeftRunning) {
    // DAO is already running when the module loads, so unloading must not end it; the module ends
    // only what it started. The test ends it itself at the close.
    AfxDaoInit();
    ASSERT_NE(AfxGetModuleState()->m_pDaoState, nullptr);
    EXPECT_EQ(acrxEntryPoint(AcRx::kInitAppMsg, nullptr), 0);
    EXPECT_EQ(acrxEntryPoint(AcRx::kUnloadAppMsg, nullptr), 0);
    EXPECT_NE(AfxGetModuleState()->m_pDaoState, nullptr);
    AfxDaoTerm();
}

// An HRESULT with its top bit set means failure, which is how the engine start reports that it
// could not run.
HRESULT failingEngineStart() { return static_cast<HRESULT>(0x80004005); }

TEST(ModuleEntry, DriversThatFailToStartOfferTheFixAndAnswerError) {
    // The scripted runner has to be in place before the entry call, since it receives the question
    // about the drivers and keeps it in its log instead of waiting for a user.
    ScriptedUiRunner ui;
    ScopedUiRunner scope(ui);
    AfxDaoEngineHooks previous = AfxDaoSetEngineHooks({failingEngineStart, nullptr});
    EXPECT_EQ(acrxEntryPoint(AcRx::kInitAppMsg, nullptr), 3);
    // The hooks are global, so they go back before the first fatal check, which could leave the
    // test early.
    AfxDaoSetEngineHooks(previous);
    // A failed start must leave no application object behind.
    EXPECT_EQ(getAppData(), nullptr);
    ASSERT_FALSE(ui.log().empty());
    EXPECT_EQ(ui.log()[0].key,
              CString(L"Error loading database drivers.\nWould you like to download a fix to this "
                      L"error?"));
}

TEST(ModuleValues, AngleConstantsComeFromTheShortPi) {
    // Exact comparison is intended. The constant is cut after eight decimals, about 3.6e-9 below
    // the real value, and results computed with it differ from those using M_PI.
    EXPECT_EQ(PI, 3.14159265);
    EXPECT_EQ(PI2, 6.2831853);
    EXPECT_EQ(PI_2, 3.14159265 / 2.0);
    // The order of the operations matters for exact equality, since rounding may differ if the
    // multiplication comes first.
    EXPECT_EQ(PI3_4, 3.14159265 / 4.0 * 3.0);
    EXPECT_NE(PI2, 2.0 * M_PI);
}

} // namespace
