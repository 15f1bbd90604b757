/*
 * Checks the service that message boxes, dialogs, file dialogs and web addresses pass through. A
 * ScopedUiRunner makes a ScriptedUiRunner the current one, and from then on the free functions
 * reach that runner. It looks for an answer scripted under the box text, dialog name, file dialog
 * title or address, falls back to a default if there is none, and logs the outcome. The runner is
 * declared before its scope, so the scope ends first and the previous runner is back before this
 * one is destroyed.
 */
#include "mfc/uiservice.h"

#include <gtest/gtest.h>

namespace {

// A dialog with a name to be scripted under and a counter that shows how often the scripted step
// ran on it.
class NamedDialog : public UiModalDialog {
public:
    explicit NamedDialog(const wchar_t* name) : m_name(name) {}
    CString dialogName() const override { return m_name; }
    int stepsRun = 0;

private:
    CString m_name;
};

struct DefaultCase {
    UINT type;
    int answer;
};

TEST(UiScriptedRunner, UnscriptedBoxesGetTheirDefaultButton) {
    // The default button is counted by position: the second of Yes/No is No, and the third of
    // Yes/No/Cancel is Cancel.
    const DefaultCase cases[] = {
        {MB_OK | MB_ICONERROR, IDOK},        {MB_YESNO | MB_ICONSTOP, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},    {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK}, // no third button: the first
        {MB_RETRYCANCEL, IDRETRY},
    };
    ScriptedUiRunner runner;
    ScopedUiRunner scope(runner);
    for (const DefaultCase& c : cases) {
        EXPECT_EQ(MessageBox(nullptr, L"Question", L"Velloran Error", c.type), c.answer) << c.type;
    }
    ASSERT_EQ(runner.log().size(), std::size(cases));
    EXPECT_FALSE(runner.log()[1].scripted);
    EXPECT_EQ(runner.log()[1].line(), L"box \"Question\" -> Yes [Yes/No] (no script)");
}

TEST(UiScriptedRunner, ScriptAnswersInOrderThenFallsBackToTheDefault) {
    ScriptedUiRunner runner;
    ScopedUiRunner scope(runner);
    const wchar_t* offer =
        L"Error loading database drivers.\nWould you like to download a fix to this error?";
    runner.answerBox(offer, IDNO);
    // Answers for the same text are used up in order. The first box takes No; the second uses up
    // OK, which it can't return, and falls back to Yes; the third finds nothing left.
    runner.answerBox(offer, IDOK); // not a button of a Yes/No box
    EXPECT_EQ(AfxMessageBox(offer, MB_YESNO | MB_ICONSTOP), IDNO);
    EXPECT_EQ(AfxMessageBox(offer, MB_YESNO | MB_ICONSTOP), IDYES);
    EXPECT_EQ(AfxMessageBox(offer, MB_YESNO | MB_ICONSTOP), IDYES);
    ASSERT_EQ(runner.log().size(), 3u);
    EXPECT_TRUE(runner.log()[0].scripted);
    EXPECT_FALSE(runner.log()[1].scripted);
    EXPECT_NE(runner.log()[1].answer.Find(L"does not have"), -1);
    EXPECT_FALSE(runner.log()[2].scripted);
}

TEST(UiScriptedRunner, DialogsAreCancelledUnlessScripted) {
    ScriptedUiRunner runner;
    ScopedUiRunner scope(runner);
    NamedDialog options(L"IDD_OPTIONS");
    EXPECT_EQ(uiRunner().modalDialog(options), IDCANCEL);
    // The step receives the dialog itself and its result becomes the dialog's answer. The downcast
    // holds because the only dialog run under this name is a NamedDialog.
    runner.answerDialog(L"IDD_OPTIONS", [](UiModalDialog& dialog) {
        static_cast<NamedDialog&>(dialog).stepsRun++;
        return static_cast<INT_PTR>(IDOK);
    });
    EXPECT_EQ(uiRunner().modalDialog(options), IDOK);
    EXPECT_EQ(options.stepsRun, 1);
    EXPECT_EQ(runner.logLines()[0], L"dialog \"IDD_OPTIONS\" -> Cancel (no script)");
    EXPECT_EQ(runner.logLines()[1], L"dialog \"IDD_OPTIONS\" -> OK (scripted)");

    UiFileDialog open;
    open.title = L"Select Project Database";
    EXPECT_FALSE(uiRunner().fileDialog(open));
    // The title selects the script, and the path is written into the dialog's fileName.
    runner.answerFileDialog(L"Select Project Database", L"/jobs/a/HVAC.mdb");
    EXPECT_TRUE(uiRunner().fileDialog(open));
    EXPECT_EQ(open.fileName, L"/jobs/a/HVAC.mdb");
}

TEST(UiScriptedRunner, AddressesOpenUnlessScriptedToFail) {
    ScriptedUiRunner runner;
    ScopedUiRunner scope(runner);
    // One call scripts one failure, so the second attempt opens.
    runner.failAddress(L"https://example.invalid/fix.exe");
    EXPECT_FALSE(uiRunner().openAddress(L"https://example.invalid/fix.exe"));
    EXPECT_TRUE(uiRunner().openAddress(L"https://example.invalid/fix.exe"));
    EXPECT_EQ(runner.log()[0].answer, L"failed");
}

TEST(UiService, ScopedRunnerPutsThePreviousOneBack) {
    UiRunner* before = &uiRunner();
    {
        ScriptedUiRunner runner;
        ScopedUiRunner scope(runner);
        EXPECT_EQ(&uiRunner(), &runner);
    }
    EXPECT_EQ(&uiRunner(), before);
    // Outside any scope the default runner must be current; a scope still open elsewhere would
    // show up here.
    EXPECT_EQ(&uiRunner(), &defaultUiRunner());
}

} // namespace
