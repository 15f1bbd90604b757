// A dialog of one grid and one tree, played by dialog scripts, for the grid and tree tests.
#pragma once

#include "dialogs/DragDropTreeCtrl.h"
#include "dialogs/GridCtrl.h"
#include "mfc/afxdialog.h"
#include "mfc/uiscript.h"
#include "mfc/wformat.h"
#include "support/examplePictures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

// GoogleTest finds this overload by argument lookup and uses it in failure messages. The quotes
// keep empty texts and trailing blanks visible there.
inline void PrintTo(const CString& text, std::ostream* out) {
    *out << '"' << qvfmt::narrow(text.str()) << '"';
}

constexpr UINT kFixtureTemplate = 950;
constexpr UINT kGridId = 2001;
constexpr UINT kTreeId = 2002;
constexpr UINT kUpButton = 2003;

class FixtureDialog : public CAcUiDialog {
public:
    FixtureDialog() : CAcUiDialog(kFixtureTemplate) { SetDialogName(L"qv_test:Fixture"); }
    // Runs at the end of OnInitDialog, once the base call has attached grid and tree to their
    // windows, so it may fill both. Set it before play; when left empty the dialog opens unfilled.
    std::function<void(FixtureDialog&)> init;
    CGridCtrl grid;
    CDragDropTreeCtrl tree;

protected:
    void DoDataExchange(CDataExchange* exchange) override {
        DDX_Control(exchange, kGridId, grid);
        DDX_Control(exchange, kTreeId, tree);
    }
    BOOL OnInitDialog() override {
        CAcUiDialog::OnInitDialog();
        if (init) {
            init(*this);
        }
        return TRUE;
    }
};

class ScriptedDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        DialogTemplate dialog;
        dialog.id = kFixtureTemplate;
        dialog.caption = L"Fixture";
        dialog.size = CSize(560, 300);
        dialog.controls = {
            {kGridId, L"IDC_GRID", DialogControlKind::kCustom, L"", CRect(10, 10, 370, 250), 0,
             L"MFCGridCtrl"},
            {kTreeId, L"IDC_TREE", DialogControlKind::kCustom, L"", CRect(380, 10, 550, 250), 0,
             L"SysTreeView32"},
            {kUpButton, L"IDC_UP", DialogControlKind::kPushButton, L"Move Up",
             CRect(10, 262, 90, 286), 0, L""},
            {IDOK, L"IDOK", DialogControlKind::kDefPushButton, L"OK", CRect(380, 262, 460, 286), 0,
             L""},
            {IDCANCEL, L"IDCANCEL", DialogControlKind::kPushButton, L"Cancel",
             CRect(470, 262, 550, 286), 0, L""},
        };
        registerDialogTemplate(dialog);
    }
    void TearDown() override { unregisterDialogTemplate(kFixtureTemplate); }

    // Plays the steps (one dialog block for the fixture) and answers the end code.
    INT_PTR play(FixtureDialog& dialog, const CString& steps) {
        UiScript script;
        CString error;
        EXPECT_TRUE(parseDialogScript(L"dialog \"qv_test:Fixture\"\n" + steps, script, error))
            << qvfmt::narrow(error.str());
        // DoModal returns only when the dialog ends, so the script must be installed first.
        session.install(runner, script);
        return dialog.DoModal();
    }
    // Failures add up over several plays in one test: a second failing dialog makes the count 2.
    std::vector<CString> failures() const { return session.failures(); }

    // The picture the script step wrote, compared with the copy kept in examples/
    // (QV_UPDATE_EXAMPLES=1 writes the copy instead).
    void expectExamplePicture(const CString& pictureName, const std::string& exampleName) {
        expectExampleCopy(pictureFolder() /
                              qvfmt::narrow(pictureFileName(L"qv_test:Fixture", pictureName).str()),
                          exampleName);
    }
    // The process id in the name keeps test processes that run side by side apart. Call this
    // before play when the script has a picture step; later calls answer the same folder.
    std::filesystem::path pictureFolder() {
        std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("qv_dialog_pictures_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        session.setPictureFolder(CString(folder.wstring()));
        return folder;
    }

    // The declaration order matters: scope holds on to runner, so it is built after it and
    // destroyed before it.
    ScriptedUiRunner runner;
    ScopedUiRunner scope{runner};
    UiScriptSession session;
};
