/*
 * Routes the program's questions to one runner and answers them from queued scripts. MessageBox
 * and AfxMessageBox pack their arguments into a UiMessageBox and hand it to uiRunner(), which is
 * the installed runner or a built-in scripted one. The scripted runner takes the oldest answer
 * queued under the question's key, falls back to a default when there is none, and passes the
 * outcome to record() for the log and the listener. The installed runner and the application title
 * are plain globals without a lock, and the runner is not owned here, so it must live as long as
 * it is installed.
 */
#include "mfc/uiservice.h"

#include <algorithm>

namespace {

UiRunner* currentRunner = nullptr;
CString applicationTitle;

// Indexed by the low four bits of the box type, so the rows must stay in the order of the MB_
// values 0 to 5. Zeros pad the shorter rows and are skipped by messageBoxButtons.
const int kButtonSets[][3] = {
    {IDOK, 0, 0},        // MB_OK
    {IDOK, IDCANCEL, 0}, // MB_OKCANCEL
    {IDABORT, IDRETRY, IDIGNORE},
    {IDYES, IDNO, IDCANCEL}, // MB_YESNOCANCEL
    {IDYES, IDNO, 0},        // MB_YESNO
    {IDRETRY, IDCANCEL, 0},  // MB_RETRYCANCEL
};

const struct {
    int answer;
    const wchar_t* name;
} kAnswerNames[] = {{IDOK, L"OK"},       {IDCANCEL, L"Cancel"}, {IDABORT, L"Abort"},
                    {IDRETRY, L"Retry"}, {IDIGNORE, L"Ignore"}, {IDYES, L"Yes"},
                    {IDNO, L"No"}};

CString buttonNames(UINT type) {
    CString names;
    for (int button : messageBoxButtons(type)) {
        names += (names.IsEmpty() ? L"" : L"/") + messageBoxAnswerName(button);
    }
    return names;
}

} // namespace

std::vector<int> messageBoxButtons(UINT type) {
    UINT set = type & MB_TYPEMASK;
    if (set >= std::size(kButtonSets)) {
        set = MB_OK; // a type this platform does not draw shows OK
    }
    std::vector<int> buttons;
    for (int button : kButtonSets[set]) {
        if (button) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

int messageBoxDefaultAnswer(UINT type) {
    std::vector<int> buttons = messageBoxButtons(type);
    // The default-button bits hold a zero-based position: MB_DEFBUTTON2 is 0x100, which shifts to
    // 1 and picks IDNO in a MB_YESNO box. A position beyond the last button falls back to the
    // first one.
    size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

CString messageBoxAnswerName(int answer) {
    for (const auto& entry : kAnswerNames) {
        if (entry.answer == answer) {
            return entry.name;
        }
    }
    CString name;
    name.Format(L"%d", answer);
    return name;
}

CString ScriptedUiRunner::LogEntry::line() const {
    return kind + L" \"" + key + L"\" -> " + answer + (scripted ? L" (scripted)" : L" (no script)");
}

std::vector<CString> ScriptedUiRunner::logLines() const {
    std::vector<CString> lines;
    for (const LogEntry& entry : m_log) {
        lines.push_back(entry.line());
    }
    return lines;
}

template <class Answer>
bool ScriptedUiRunner::take(std::map<CString, std::deque<Answer>>& script, const CString& key,
                            Answer& answer) {
    auto it = script.find(key);
    // A key whose answers are used up keeps its empty queue in the map, so both cases mean that no
    // answer is left. The caller's answer is then untouched and keeps its preset value.
    if (it == script.end() || it->second.empty()) {
        return false;
    }
    answer = std::move(it->second.front());
    it->second.pop_front();
    return true;
}

void ScriptedUiRunner::answerBox(const CString& text, int answer) {
    m_boxes[text].push_back(answer);
}

void ScriptedUiRunner::answerFileDialog(const CString& title, const CString& fileName) {
    m_fileDialogs[title].push_back(fileName);
}

void ScriptedUiRunner::answerDialog(const CString& dialogName, DialogStep step) {
    m_dialogs[dialogName].push_back(std::move(step));
}

void ScriptedUiRunner::answerDialog(const CString& dialogName, INT_PTR endCode) {
    answerDialog(dialogName, [endCode](UiModalDialog&) { return endCode; });
}

void ScriptedUiRunner::failAddress(const CString& address) {
    m_addresses[address].push_back(false);
}

int ScriptedUiRunner::messageBox(const UiMessageBox& box) {
    int answer = 0;
    bool scripted = take(m_boxes, box.text, answer);
    std::vector<int> buttons = messageBoxButtons(box.type);
    CString note;
    if (scripted && std::find(buttons.begin(), buttons.end(), answer) == buttons.end()) {
        // A script that answers with a button the box does not have is a script error.
        note = L" instead of " + messageBoxAnswerName(answer) + L", which the box does not have";
        // The unusable answer has already left the queue, so the next box with this text gets the
        // one after it. This box takes its default and is logged as unscripted, with the note
        // telling why.
        scripted = false;
    }
    if (!scripted) {
        answer = messageBoxDefaultAnswer(box.type);
    }
    record({L"box", box.text,
            messageBoxAnswerName(answer) + L" [" + buttonNames(box.type) + L"]" + note, scripted});
    return answer;
}

bool ScriptedUiRunner::fileDialog(UiFileDialog& dialog) {
    CString fileName;
    bool scripted = take(m_fileDialogs, dialog.title, fileName);
    // An empty scripted name is a deliberate cancel: it is logged as scripted, and dialog.fileName
    // keeps the proposed name.
    bool chosen = scripted && !fileName.IsEmpty();
    if (chosen) {
        dialog.fileName = fileName;
    }
    record({dialog.open ? L"open file dialog" : L"save file dialog", dialog.title,
            chosen ? fileName : CString(L"cancelled"), scripted});
    return chosen;
}

INT_PTR ScriptedUiRunner::modalDialog(UiModalDialog& dialog) {
    CString name = dialog.dialogName();
    DialogStep step;
    bool scripted = take(m_dialogs, name, step);
    // The step has left its queue before it runs, so a step that opens a dialog of the same name
    // gets the next one. Questions asked during the step are logged before this dialog's own
    // entry.
    INT_PTR result = scripted ? step(dialog) : IDCANCEL;
    dialog.endedWith(result); // a dialog its steps closed ended with its own code
    CString answer;
    answer.Format(L"%lld", static_cast<long long>(result));
    if (result == IDOK || result == IDCANCEL) {
        answer = messageBoxAnswerName(static_cast<int>(result));
    }
    record({L"dialog", name, answer, scripted});
    return result;
}

bool ScriptedUiRunner::openAddress(const CString& address) {
    // Preset to true because take() leaves it alone without a script; failAddress queues only
    // false.
    bool opened = true;
    bool scripted = take(m_addresses, address, opened);
    record({L"address", address, opened ? L"opened" : L"failed", scripted});
    return opened;
}

void ScriptedUiRunner::record(LogEntry entry) {
    m_log.push_back(std::move(entry));
    if (m_listener) {
        // The listener gets a reference into the log vector, so it must copy what it wants to
        // keep: a later entry can move the storage.
        m_listener(m_log.back());
    }
}

ScriptedUiRunner& defaultUiRunner() {
    static ScriptedUiRunner runner;
    return runner;
}

UiRunner& uiRunner() {
    return currentRunner ? *currentRunner : defaultUiRunner();
}

UiRunner* setUiRunner(UiRunner* runner) {
    // Taken through uiRunner(), so the result is the default runner, not null, when none was
    // installed. ScopedUiRunner can hand it straight back.
    UiRunner* previous = &uiRunner();
    currentRunner = runner;
    return previous;
}

void uiSetApplicationTitle(const CString& title) {
    applicationTitle = title;
}
CString uiApplicationTitle() {
    return applicationTitle;
}

int MessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    // A null caption becomes "Error", as in the Windows function.
    return uiRunner().messageBox(
        UiMessageBox{owner, text, caption ? CString(caption) : CString(L"Error"), type});
}

int AfxMessageBox(const wchar_t* text, UINT type, UINT) {
    return MessageBox(nullptr, text, uiApplicationTitle(), type);
}
