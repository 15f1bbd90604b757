/*
 * Parses a line-based script of dialog steps and replays it against running dialogs.
 * parseDialogScript turns the text into message box answers and one run of actions for each
 * "dialog" line; UiScriptSession::install then registers both with a runner. When the runner calls
 * back for a dialog, play carries out its actions in order, writes pictures itself and hands other
 * steps to the dialog, collecting failures in the session.
 */
#include "mfc/uiscript.h"

#include "mfc/afxdialog.h"
#include "mfc/wformat.h"

#include <cwctype>
#include <fstream>
#include <set>

namespace {

// The quoted flag lets the parser tell the modifier word ctrl from the literal text "ctrl".
struct Token {
    CString text;
    bool quoted = false;
};

// Splits a line into words and quoted texts (a backslash escapes the next character in
// quotes); false when a quote is not closed.
bool tokenize(const CString& line, std::vector<Token>& tokens) {
    const std::wstring& s = line.str();
    size_t i = 0;
    while (i < s.size()) {
        if (iswspace(s[i])) {
            ++i;
            continue;
        }
        // A # starts a comment only where a token could begin, so a#b stays one word.
        if (s[i] == L'#') {
            break;
        }
        Token token;
        if (s[i] == L'"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < s.size()) {
                wchar_t ch = s[i++];
                if (ch == L'"') {
                    closed = true;
                    break;
                }
                // A backslash that ends the line has nothing to escape and is kept as text, but
                // the quote is then still open and the line is rejected.
                if (ch == L'\\' && i < s.size()) {
                    ch = s[i++];
                }
                token.text += ch;
            }
            if (!closed) {
                return false;
            }
        } else {
            // Quotes inside a word are ordinary characters. After a closing quote a new token
            // starts even without a space, so "ab"cd gives two tokens.
            while (i < s.size() && !iswspace(s[i])) {
                token.text += s[i++];
            }
        }
        tokens.push_back(token);
    }
    return true;
}

const std::set<CString> kControlVerbs = {L"click", L"dblclick", L"type",
                                         L"pick",  L"check",    L"drag"};
const std::set<CString> kDialogVerbs = {L"key", L"resize", L"picture"};

CString lineError(int line, const CString& message) {
    CString text;
    text.Format(L"dialog script line %d: ", line);
    return text + message;
}

} // namespace

// Stops at the first bad line and returns false with error set; script then still holds whatever
// was parsed before that line.
bool parseDialogScript(const CString& text, UiScript& script, CString& error) {
    script = UiScript();
    std::vector<UiDialogRun>& runs = script.runs;
    int lineNumber = 0;
    int start = 0;
    bool open = false;
    CString all = text;
    all.Replace(L"\r", L"");
    // Using <= lets a last line without a newline be read, and moving start past the length ends
    // the loop. For "a\nb", of length 3, start goes 0, 2, 4.
    while (start <= all.GetLength()) {
        int end = all.Find(L'\n', start);
        CString line = end < 0 ? all.Mid(start) : all.Mid(start, end - start);
        start = end < 0 ? all.GetLength() + 1 : end + 1;
        ++lineNumber;
        std::vector<Token> tokens;
        if (!tokenize(line, tokens)) {
            error = lineError(lineNumber, L"a quote is not closed");
            return false;
        }
        if (tokens.empty()) {
            continue;
        }
        CString verb = tokens[0].text;
        if (verb == L"dialog") {
            if (tokens.size() != 2) {
                error = lineError(lineNumber, L"\"dialog\" needs one dialog name");
                return false;
            }
            // A new "dialog" line starts another run even if the previous one had no "end".
            runs.push_back({tokens[1].text, {}});
            open = true;
            continue;
        }
        if (verb == L"box") {
            static const struct {
                const wchar_t* name;
                int answer;
            } kAnswers[] = {{L"ok", IDOK},        {L"cancel", IDCANCEL}, {L"yes", IDYES},
                            {L"no", IDNO},        {L"abort", IDABORT},   {L"retry", IDRETRY},
                            {L"ignore", IDIGNORE}};
            // Zero means no match, as the known answers are all nonzero ids. A wrong token count
            // also leaves it at zero, so tokens[1] is read only when three tokens exist.
            int answer = 0;
            for (const auto& known : kAnswers) {
                if (tokens.size() == 3 && tokens[2].text.CompareNoCase(known.name) == 0) {
                    answer = known.answer;
                }
            }
            if (!answer) {
                error = lineError(lineNumber, L"\"box\" needs the box text and an answer (ok, "
                                              L"cancel, yes, no, abort, retry, ignore)");
                return false;
            }
            // Box answers belong to the whole script rather than to a run, so they may stand
            // before, inside or after a dialog's steps.
            script.boxes.push_back({tokens[1].text, answer});
            continue;
        }
        if (verb == L"end") {
            open = false;
            continue;
        }
        // open becomes true only after a run has been added, which guarantees that runs.back()
        // below has an element.
        if (!open) {
            error = lineError(lineNumber, L"\"" + verb + L"\" before any \"dialog\" line");
            return false;
        }
        bool control = kControlVerbs.count(verb) > 0;
        if (!control && !kDialogVerbs.count(verb)) {
            error = lineError(lineNumber, L"unknown step \"" + verb + L"\"");
            return false;
        }
        UiAction action;
        action.verb = verb;
        action.line = lineNumber;
        size_t next = 1;
        if (control) {
            if (tokens.size() < 2) {
                error = lineError(lineNumber, L"\"" + verb + L"\" needs a control");
                return false;
            }
            action.control = tokens[1].text;
            next = 2;
        }
        // Unquoted ctrl and shift are modifiers wherever they stand after the control. The line
        // click IDOK shift gives control IDOK, shift held and no arguments, while a quoted "shift"
        // would be an argument.
        for (size_t i = next; i < tokens.size(); ++i) {
            if (!tokens[i].quoted && tokens[i].text == L"ctrl") {
                action.ctrl = true;
            } else if (!tokens[i].quoted && tokens[i].text == L"shift") {
                action.shift = true;
            } else {
                action.arguments.push_back(tokens[i].text);
            }
        }
        runs.back().actions.push_back(action);
    }
    return true;
}

// Characters other than letters, digits, '-', '_' and '.' become '_', including path separators,
// so the result is a single file name. Dialog "Main Dlg" with picture "a/b" gives
// Main_Dlg-a_b.svg.
CString pictureFileName(const CString& dialogName, const CString& pictureName) {
    CString name = dialogName + L"-" + pictureName;
    CString safe;
    for (int i = 0; i < name.GetLength(); ++i) {
        wchar_t ch = name[i];
        safe += iswalnum(ch) || ch == L'-' || ch == L'_' || ch == L'.' ? ch : L'_';
    }
    return safe + L".svg";
}

void UiScriptSession::install(ScriptedUiRunner& runner, const UiScript& script) {
    for (const UiBoxAnswer& box : script.boxes) {
        runner.answerBox(box.text, box.answer);
    }
    for (const UiDialogRun& run : script.runs) {
        // The callback holds its own copy of the run, so script may go away after install. It
        // captures this by pointer, so the session must outlive any call the runner makes to it.
        runner.answerDialog(run.dialogName,
                            [this, run](UiModalDialog& dialog) { return play(dialog, run); });
    }
}

// The message is recorded whether or not a reporter is set.
void UiScriptSession::fail(const CString& message) {
    m_failures.push_back(message);
    if (m_reporter) {
        m_reporter(message);
    }
}

INT_PTR UiScriptSession::play(UiModalDialog& modal, const UiDialogRun& run) {
    auto* dialog = dynamic_cast<CDialog*>(&modal);
    if (!dialog) {
        fail(L"the dialog " + run.dialogName + L" cannot be scripted");
        return IDCANCEL;
    }
    for (const UiAction& action : run.actions) {
        // Checked before each step because an earlier one may have closed the dialog. The first
        // step left over is reported once and the rest are skipped.
        if (dialog->ended()) {
            CString message;
            message.Format(L"dialog %ls, line %d: the dialog was closed before \"%ls\"",
                           run.dialogName.GetString(), action.line, action.describe().GetString());
            fail(message);
            break;
        }
        if (action.verb == L"picture") {
            // Without a picture folder the step is passed over and is not a failure.
            if (!m_pictureFolder.IsEmpty()) {
                CString name = action.arguments.empty() ? CString(L"picture") : action.arguments[0];
                CString path = m_pictureFolder + L"/" + pictureFileName(run.dialogName, name);
                std::ofstream out(qvfmt::narrow(path.str()), std::ios::binary | std::ios::trunc);
                std::string bytes = qvfmt::narrow(dialog->renderPicture().str());
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                // Flushing before the test brings out buffered write errors, and a file that could
                // not be opened fails here too.
                if (out.flush()) {
                    m_pictures.push_back(path);
                } else {
                    fail(L"cannot write the picture " + path);
                }
            }
            continue;
        }
        // Both keys are set for each step, so code that asks for the key state during performStep
        // sees what the script line says.
        uiSetKeyDown(VK_CONTROL, action.ctrl);
        uiSetKeyDown(VK_SHIFT, action.shift);
        CString error;
        bool ok = dialog->performStep(action, error);
        // Keys are released before the result is looked at, so a failed step leaves none held for
        // later dialogs.
        uiReleaseAllKeys();
        if (!ok) {
            CString message;
            message.Format(L"dialog %ls, line %d, \"%ls\": %ls", run.dialogName.GetString(),
                           action.line, action.describe().GetString(), error.GetString());
            fail(message);
            // A failed step ends the run, since later steps may depend on its effect.
            return IDCANCEL;
        }
    }
    return IDCANCEL; // steps that do not close the dialog leave it to be cancelled
}
