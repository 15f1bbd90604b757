// The UI service: every question the program asks the user (message boxes, file dialogs,
// modal dialogs) and every web address it opens goes through one runner. The scripted
// runner answers from a script and logs each question; an interactive runner can take its
// place without the callers changing.
#pragma once

#include "mfc/afxstr.h"
#include "mfc/afxtypes.h"

#include <deque>
#include <functional>
#include <map>
#include <vector>

// Buttons, icons and the default button of a message box.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct UiMessageBox {
    HWND owner = nullptr;
    CString text;
    CString caption;
    UINT type = MB_OK;
};

struct UiFileDialog {
    bool open = true; // false: a save dialog
    CString title;
    CString filter; // "Name|*.ext|...|" as MFC writes it
    CString defaultExtension;
    CString initialFolder;
    CString fileName; // in: the proposed name; out: the chosen path
};

// What a runner sees of a modal dialog; the dialog model implements it.
class UiModalDialog {
public:
    virtual ~UiModalDialog() = default;
    // The dialog's template name, by which scripts know it.
    virtual CString dialogName() const = 0;
    // True with the end code once the dialog has ended (by its own handlers).
    virtual bool endedWith(INT_PTR&) const { return false; }
};

class UiRunner {
public:
    virtual ~UiRunner() = default;
    // One of the box's buttons: IDOK, IDYES ...
    virtual int messageBox(const UiMessageBox& box) = 0;
    // False when the user cancelled; otherwise dialog.fileName holds the chosen path.
    virtual bool fileDialog(UiFileDialog& dialog) = 0;
    // Runs the dialog until it ends; answers its end code.
    virtual INT_PTR modalDialog(UiModalDialog& dialog) = 0;
    // False when the address could not be opened.
    virtual bool openAddress(const CString& address) = 0;
};

// The buttons of a box type in their order, and the one that is its default.
std::vector<int> messageBoxButtons(UINT type);
int messageBoxDefaultAnswer(UINT type);
// "OK", "Yes", ... for logs.
CString messageBoxAnswerName(int answer);

// Answers from a script keyed by box text, file dialog title, dialog name or address; the
// answers for one key are used in order. A question without a (remaining) answer gets its
// default: a box its default button, a file or modal dialog is cancelled, an address opens.
// Every question is logged with its answer and where the answer came from.
class ScriptedUiRunner : public UiRunner {
public:
    using DialogStep = std::function<INT_PTR(UiModalDialog&)>;

    struct LogEntry {
        CString kind; // "box", "file dialog", "dialog", "address"
        CString key;  // the box text, dialog title or name, or the address
        CString answer;
        bool scripted = false;
        CString line() const;
    };

    void answerBox(const CString& text, int answer);
    // An empty file name cancels the dialog.
    void answerFileDialog(const CString& title, const CString& fileName);
    void answerDialog(const CString& dialogName, DialogStep step);
    void answerDialog(const CString& dialogName, INT_PTR endCode);
    void failAddress(const CString& address);

    const std::vector<LogEntry>& log() const { return m_log; }
    std::vector<CString> logLines() const;
    void clearLog() { m_log.clear(); }
    // Hears every entry as it is logged (cadhost echoes them to the command line).
    void setLogListener(std::function<void(const LogEntry&)> listener) {
        m_listener = std::move(listener);
    }

    int messageBox(const UiMessageBox& box) override;
    bool fileDialog(UiFileDialog& dialog) override;
    INT_PTR modalDialog(UiModalDialog& dialog) override;
    bool openAddress(const CString& address) override;

private:
    template <class Answer>
    static bool take(std::map<CString, std::deque<Answer>>& script, const CString& key,
                     Answer& answer);

    std::map<CString, std::deque<int>> m_boxes;
    std::map<CString, std::deque<CString>> m_fileDialogs;
    std::map<CString, std::deque<DialogStep>> m_dialogs;
    std::map<CString, std::deque<bool>> m_addresses;
    void record(LogEntry entry);

    std::vector<LogEntry> m_log;
    std::function<void(const LogEntry&)> m_listener;
};

// The runner in use. At start it is a scripted runner without a script.
UiRunner& uiRunner();
ScriptedUiRunner& defaultUiRunner();
// Null puts the default runner back. Answers the runner that was in use.
UiRunner* setUiRunner(UiRunner* runner);

// Installs a runner for a scope, e.g. a test.
class ScopedUiRunner {
public:
    explicit ScopedUiRunner(UiRunner& runner) : m_previous(setUiRunner(&runner)) {}
    ~ScopedUiRunner() { setUiRunner(m_previous); }
    ScopedUiRunner(const ScopedUiRunner&) = delete;
    ScopedUiRunner& operator=(const ScopedUiRunner&) = delete;

private:
    UiRunner* m_previous;
};

// The caption of boxes that do not name one (AfxMessageBox).
void uiSetApplicationTitle(const CString& title);
CString uiApplicationTitle();

int AfxMessageBox(const wchar_t* text, UINT type = MB_OK, UINT helpId = 0);
int MessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
