/*
 * Drives dialogs, message boxes and file dialogs without a person. A text script is parsed and
 * installed in a ScriptedUiRunner, and DoModal then plays the block for that dialog name against
 * the controls. Outcomes are read from the return code, the dialog's members, the runner's log and
 * the session's list of failures. The fixture registers the template that TestDialog is built
 * from, and TestDialog records its notifications in order. The last two tests cover wildcard
 * matching and file search.
 */
#include "mfc/afxdialog.h"
#include "mfc/afxfiledlg.h"
#include "mfc/uiscript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr UINT kTemplateId = 900;
constexpr UINT kNameEdit = 1001;
constexpr UINT kKindCombo = 1002;
constexpr UINT kBoldCheck = 1003;
constexpr UINT kAddButton = 1004;
constexpr UINT kList = 1005;

// Registers the template behind TestDialog. Each control has a number and a name, and scripts may
// use either, as in click IDC_ADD and click 1004. The rectangles hold left, top, right and bottom,
// and the resize test computes its results from them.
void registerTestTemplate() {
    DialogTemplate dialog;
    dialog.id = kTemplateId;
    dialog.caption = L"Test Options";
    dialog.size = CSize(300, 200);
    dialog.controls = {
        {kNameEdit, L"IDC_NAME", DialogControlKind::kEdit, L"", CRect(10, 10, 150, 30), 0, L""},
        {kKindCombo, L"IDC_KIND", DialogControlKind::kComboBox, L"", CRect(10, 40, 150, 140),
         CBS_DROPDOWNLIST, L""},
        {kBoldCheck, L"IDC_BOLD", DialogControlKind::kCheckBox, L"Bold", CRect(10, 70, 150, 90), 0,
         L""},
        {kAddButton, L"IDC_ADD", DialogControlKind::kPushButton, L"Add", CRect(160, 10, 240, 34), 0,
         L""},
        {kList, L"IDC_LIST", DialogControlKind::kListBox, L"", CRect(160, 40, 290, 150), 0, L""},
        {IDOK, L"IDOK", DialogControlKind::kDefPushButton, L"OK", CRect(120, 160, 200, 184), 0,
         L""},
        {IDCANCEL, L"IDCANCEL", DialogControlKind::kPushButton, L"Cancel",
         CRect(210, 160, 290, 184), 0, L""},
    };
    registerDialogTemplate(dialog);
}

// Dialog whose handlers append to events, so a test can compare the order of notifications with
// the order of script steps. Its dialog name is what script blocks refer to and what its
// remembered size is filed under.
class TestDialog : public CAcUiDialog {
public:
    TestDialog() : CAcUiDialog(kTemplateId) {
        SetDialogName(L"qv_test:Options");
        onCommand(kAddButton, BN_CLICKED, [this] {
            // name is the exchanged member and keeps its old text until OK, while
            // m_name.windowText() is the live text. After typing Room 1 the event therefore still
            // says add initial, but the list receives Room 1.
            events.push_back(L"add " + name);
            m_list.AddString(m_name.windowText());
        });
        onCommand(kKindCombo, CBN_SELCHANGE,
                  [this] { events.push_back(L"kind " + m_kind.windowText()); });
        onCommand(kNameEdit, EN_CHANGE,
                  [this] { events.push_back(L"name " + m_name.windowText()); });
        // The number is the percentage of the dialog's size change that the control takes. The
        // list has two rules because it takes all of the extra width but only half of the extra
        // height.
        setResizeRules({{IDOK, kResizeMoveX | kResizeMoveY, 100},
                        {IDCANCEL, kResizeMoveX | kResizeMoveY, 100},
                        {kList, kResizeGrowX, 100},
                        {kList, kResizeGrowY, 50}});
    }
    std::vector<CString> events;
    CString name = L"initial";
    // Starts checked, so that the script's step to switch it off has a visible effect.
    int bold = 1;
    bool destroyed = false;
    int codeSeenAtDestroy = 0;

protected:
    // The same lines serve both directions: the exchange object decides whether members fill the
    // controls or the controls fill the members. Cancel skips the way back.
    void DoDataExchange(CDataExchange* exchange) override {
        DDX_Control(exchange, kNameEdit, m_name);
        DDX_Control(exchange, kKindCombo, m_kind);
        DDX_Control(exchange, kList, m_list);
        DDX_Text(exchange, kNameEdit, name);
        DDX_Check(exchange, kBoldCheck, bold);
    }
    BOOL OnInitDialog() override {
        // Has to come first, since it runs the data exchange that binds m_kind to its control; the
        // entries can only be added after that.
        CAcUiDialog::OnInitDialog();
        for (const wchar_t* kind : {L"Rectangular", L"Round", L"Sidewall"}) {
            m_kind.AddString(kind);
        }
        return TRUE;
    }
    void OnDestroy() override {
        destroyed = true;
        EndDialog(77); // the end code is frozen by now
        CAcUiDialog::OnDestroy();
    }

public:
    CEdit m_name;
    CComboBox m_kind;
    CListBox m_list;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestTemplate();
        setDialogPositionStore(nullptr);
    }
    void TearDown() override { unregisterDialogTemplate(kTemplateId); }

    // Installs a script; answers false with the parse error.
    bool script(const wchar_t* text) {
        UiScript parsed;
        CString error;
        if (!parseDialogScript(text, parsed, error)) {
            // A script that does not parse is not installed, and its message is kept for the test
            // to compare.
            parseError = error;
            return false;
        }
        session.install(runner, parsed);
        return true;
    }

    // scope holds on to runner, so runner must be declared first: members are built in this order
    // and destroyed in reverse.
    ScriptedUiRunner runner;
    ScopedUiRunner scope{runner};
    UiScriptSession session;
    CString parseError;
};

TEST_F(DialogTest, AScriptPlaysAPersonsStepsThroughTheControlsMessages) {
    ASSERT_TRUE(script(L"dialog \"qv_test:Options\"\n"
                       L"  type IDC_NAME \"Room 1\"\n"
                       L"  pick IDC_KIND \"Round\"\n"
                       L"  check IDC_BOLD off\n"
                       L"  click IDC_ADD\n"
                       L"  click IDOK\n"));
    TestDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.events, (std::vector<CString>{L"name Room 1", L"kind Round", L"add initial"}));
    EXPECT_EQ(dialog.name, L"Room 1"); // the data exchange ran on OK
    EXPECT_EQ(dialog.bold, 0);
    EXPECT_TRUE(dialog.destroyed);
    EXPECT_EQ(runner.logLines().back(), L"dialog \"qv_test:Options\" -> OK (scripted)");
    EXPECT_TRUE(session.failures().empty());
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandle(reinterpret_cast<HWND>(0x1000)), nullptr);
}

TEST_F(DialogTest, WithoutAScriptTheDialogIsCancelledAndTheLogSaysSo) {
    TestDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(runner.logLines().back(), L"dialog \"qv_test:Options\" -> Cancel (no script)");
    EXPECT_EQ(dialog.name, L"initial"); // Cancel exchanges nothing back
}

TEST_F(DialogTest, AStepNamingAMissingControlFailsTheRunWithItsName) {
    ASSERT_TRUE(script(L"dialog \"qv_test:Options\"\n"
                       L"  click IDC_NOWHERE\n"
                       L"  click IDOK\n"));
    TestDialog dialog;
    // The failed step ends the dialog with Cancel, so the click on IDOK after it is not played.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(session.failures().size(), 1u);
    EXPECT_EQ(
        session.failures()[0],
        L"dialog qv_test:Options, line 2, \"click IDC_NOWHERE\": the dialog qv_test:Options has no "
        L"control IDC_NOWHERE");
    // These scripts already fail in the parser, so no dialog is opened for them. Each error names
    // the line where reading stopped.
    const struct {
        const wchar_t* text;
        const wchar_t* error;
    } bad[] = {
        {L"click IDOK\n", L"dialog script line 1: \"click\" before any \"dialog\" line"},
        {L"dialog \"x\"\n wave IDOK\n", L"dialog script line 2: unknown step \"wave\""},
        {L"dialog \"x\n", L"dialog script line 1: a quote is not closed"},
        {L"box \"Sure?\" maybe\n",
         L"dialog script line 1: \"box\" needs the box text and an answer (ok, "
         L"cancel, yes, no, abort, retry, ignore)"},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(script(c.text));
        EXPECT_EQ(parseError, c.error);
    }
}

TEST_F(DialogTest, AnEntryThatIsNotInTheComboFailsAndADisabledButtonCannotBeClicked) {
    // Two blocks with the same dialog name are used up in order: the first dialog gets the pick
    // step, the second the click.
    ASSERT_TRUE(script(L"dialog \"qv_test:Options\"\n  pick IDC_KIND \"Oval\"\n"
                       L"dialog \"qv_test:Options\"\n  click 1004\n"));
    TestDialog first;
    first.DoModal();
    class Disabled : public TestDialog {
        BOOL OnInitDialog() override {
            // The button exists only once the dialog is being initialised, so it is disabled after
            // the base class has done its part.
            TestDialog::OnInitDialog();
            GetDlgItem(kAddButton)->EnableWindow(FALSE);
            return TRUE;
        }
    } second;
    second.DoModal();
    ASSERT_EQ(session.failures().size(), 2u);
    EXPECT_NE(session.failures()[0].Find(L"has no entry \"Oval\""), -1);
    // The message repeats the control as the script wrote it, here as a number and not as IDC_ADD.
    EXPECT_NE(session.failures()[1].Find(L"the button 1004 is disabled"), -1);
}

TEST_F(DialogTest, ResizeRulesMoveAndGrowControlsAndThePositionIsKeptByName) {
    // The template is 300 by 200, so this resize adds 100 to the width and 60 to the height.
    ASSERT_TRUE(script(L"dialog \"qv_test:Options\"\n  resize 400 260\n  key esc\n"
                       L"dialog \"qv_test:Options\"\n  key enter\n"));
    CRect okBefore, listAfter, okAfter;
    {
        TestDialog dialog;
        // The rectangles are read in the Cancel handler, while the controls still exist. As the
        // test's handler stands in for the usual one, it has to end the dialog itself.
        dialog.onCommand(IDCANCEL, BN_CLICKED, [&] {
            okAfter = dialog.GetDlgItem(IDOK)->windowRect();
            listAfter = dialog.GetDlgItem(kList)->windowRect();
            dialog.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    // The template places OK at 120,160,200,184; adding 100 across and 60 down gives this.
    EXPECT_EQ(okAfter, CRect(220, 220, 300, 244));  // moved by the full change
    EXPECT_EQ(listAfter, CRect(160, 40, 390, 180)); // wider by 100, taller by half of 60
    // A second object with the same dialog name must open at the size the first was left with, not
    // at the template's 300 by 200.
    TestDialog again;
    CRect opened;
    again.onCommand(IDOK, BN_CLICKED, [&] {
        again.GetWindowRect(&opened);
        again.EndDialog(IDOK);
    });
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(opened.Size(), CSize(400, 260));
}

TEST_F(DialogTest, OnDestroyRunsWithTheEndCodeFrozenAndTheResourceStackBalances) {
    ASSERT_TRUE(script(L"dialog \"qv_test:Options\"\n  click IDCANCEL\n"));
    {
        // The override counts on the resource stack only while this object lives, so the inner
        // block brings the depth back to 0 before the check after it.
        CAcModuleResourceOverride resources;
        EXPECT_EQ(uiResourceStackDepth(), 1u);
        TestDialog dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL); // not the 77 OnDestroy tried
    }
    EXPECT_EQ(uiResourceStackDepth(), 0u);
    class Missing : public CDialog {
    public:
        Missing() : CDialog(4242) {}
    } missing;
    EXPECT_EQ(missing.DoModal(), -1); // no template: not created
}

TEST_F(DialogTest, MessageBoxesAreAnsweredFromTheScript) {
    ASSERT_TRUE(script(L"box \"Delete the block?\" no\n"));
    EXPECT_EQ(AfxMessageBox(L"Delete the block?", MB_YESNO), IDNO);
    // With the scripted answer used up, a Yes/No box falls back to Yes.
    EXPECT_EQ(AfxMessageBox(L"Delete the block?", MB_YESNO), IDYES); // answered once
}

TEST_F(DialogTest, PicturesShowTheControlsState) {
    // The process id in the folder name keeps test runs going on at the same time out of each
    // other's files.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qv_pictures_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    session.setPictureFolder(CString(folder.wstring()));
    ASSERT_TRUE(
        script(L"dialog \"qv_test:Options\"\n  type IDC_NAME \"A & B\"\n  picture \"typed\"\n"));
    TestDialog dialog;
    // The script has no closing step, so the return value is left unchecked; only the picture
    // matters here.
    dialog.DoModal();
    ASSERT_EQ(session.picturesWritten().size(), 1u);
    // The file name joins the dialog name and the picture's name with a dash, and the colon
    // becomes an underscore.
    std::ifstream in(folder / "qv_test_Options-typed.svg");
    std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    // An ampersand typed into a control has to be escaped, or the SVG would not be valid XML.
    EXPECT_NE(svg.find(">A &amp; B</text>"), std::string::npos);
    EXPECT_NE(svg.find(">Test Options</text>"), std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST(FileFinding, WildcardsMatchAsOnWindows) {
    // Case is ignored, and a pattern must cover the whole name, so *.dwg refuses a.dwgx. A final
    // *.* also accepts a name without a dot. In a*b*c the second star takes xb from abxbc, while
    // abxbd has no c to end on.
    const struct {
        const wchar_t* pattern;
        const wchar_t* name;
        bool matches;
    } cases[] = {{L"*.dwg", L"Diffuser.DWG", true},
                 {L"*.dwg", L"a.dwgx", false},
                 {L"d?f*.sld", L"dif1.sld", true},
                 {L"*.*", L"README", true},
                 {L"*", L"", true},
                 {L"a*b*c", L"abxbc", true},
                 {L"a*b*c", L"abxbd", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
    }
}

TEST(FileFinding, FindsFilesInNameOrderAndTheFileDialogAsksTheRunner) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qv_find_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The files are made out of order and with mixed case, so finding A.dwg first shows that the
    // matches are sorted; c.txt must be left out.
    for (const char* name : {"b.dwg", "A.dwg", "c.txt"}) {
        std::ofstream(folder / name) << "x";
    }
    CFileFind finder;
    ASSERT_TRUE(finder.FindFile(CString(folder.wstring()) + L"/*.dwg"));
    // FindNextFile moves to a match and answers whether another one follows. Of two matches the
    // first gives true and the second false, yet the second can still be read, so a loop must use
    // the file before it stops.
    EXPECT_TRUE(finder.FindNextFile());
    EXPECT_EQ(finder.GetFileName(), L"A.dwg");
    EXPECT_FALSE(finder.FindNextFile()); // the last match
    EXPECT_EQ(finder.GetFileTitle(), L"b");
    EXPECT_FALSE(finder.FindFile(CString(folder.wstring()) + L"/*.sld"));

    ScriptedUiRunner runner;
    ScopedUiRunner scope(runner);
    // The answer is queued under the dialog's title and has no extension; the dialog adds its
    // default one, dwg, to the path but not to the title.
    runner.answerFileDialog(L"Open", L"/blocks/Round diffuser");
    CFileDialog dialog(TRUE, L"dwg", nullptr, OFN_FILEMUSTEXIST, L"Drawing (*.dwg)|*.dwg||");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), L"/blocks/Round diffuser.dwg");
    EXPECT_EQ(dialog.GetFileTitle(), L"Round diffuser");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL); // no more answers
    std::filesystem::remove_all(folder);
}

} // namespace
