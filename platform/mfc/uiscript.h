// Dialog scripts: what a person does in each dialog, for the scripted UI runner. A script
// is text, one step a line:
//
//   # a comment
//   dialog "qv_hvac:Options"        the steps below play in the next dialog of that name
//   click IDC_ADD                   a button (controls by template name or by id)
//   check IDC_BOLD on               a check box on or off
//   type IDC_NAME "Room 1"          an edit, or an editable combo box
//   pick IDC_KIND "Round"           an entry of a combo box or list box
//   click IDC_GRID 3 1 [ctrl] [shift]     a grid cell; dblclick likewise
//   type IDC_GRID 3 1 "12"          edit a grid cell in place and press Enter
//   pick IDC_GRID 3 1 "Round"       open a combo cell and pick an entry of its list
//   click IDC_TREE "Zone 1>Room A" [ctrl] [shift]   a tree item by its path of texts
//   drag IDC_TREE "Zone 1>Room A" "Zone 2"         press on an item, drag, release on another
//   key enter | key esc             the key goes to the control with the focus, else the dialog
//   key delete | f2 | ctrl+c | ctrl+v   a key to the control with the focus
//   resize 640 480                  the dialog's new size
//   picture "after-drag"            a picture of the dialog now (when pictures are wanted)
//   end                             the dialog's steps end (optional)
//   box "Save changes?" no          answers the next message box with that text (ok, cancel,
//                                   yes, no, abort, retry, ignore); allowed anywhere
//
// A dialog that is opened again plays the next "dialog" block of its name. A step that names
// a control, cell or item that does not exist fails the run: the dialog is cancelled and
// the failure names it. A dialog whose steps end without closing it is cancelled.
#pragma once

#include "mfc/uiaction.h"
#include "mfc/uiservice.h"

#include <functional>
#include <vector>

struct UiDialogRun {
    CString dialogName;
    std::vector<UiAction> actions;
};

struct UiBoxAnswer {
    CString text;
    int answer;
};

struct UiScript {
    std::vector<UiDialogRun> runs;
    std::vector<UiBoxAnswer> boxes;
};

// False with a message naming the line when the text is not a script.
bool parseDialogScript(const CString& text, UiScript& script, CString& error);

// Plays dialog scripts through a scripted runner and keeps what went wrong.
class UiScriptSession {
public:
    // Registers every run and box answer with the runner, in order.
    void install(ScriptedUiRunner& runner, const UiScript& script);
    // Pictures are written to folder/<dialog name>-<picture name>.svg; without a folder
    // the picture steps are skipped.
    void setPictureFolder(const CString& folder) { m_pictureFolder = folder; }
    const std::vector<CString>& failures() const { return m_failures; }
    const std::vector<CString>& picturesWritten() const { return m_pictures; }
    // Each failure as it happens, e.g. to the command line.
    void setReporter(std::function<void(const CString&)> reporter) {
        m_reporter = std::move(reporter);
    }

private:
    INT_PTR play(UiModalDialog& dialog, const UiDialogRun& run);
    void fail(const CString& message);

    CString m_pictureFolder;
    std::vector<CString> m_failures;
    std::vector<CString> m_pictures;
    std::function<void(const CString&)> m_reporter;
};

// A file name made of the dialog's name and the picture's, without characters that do not
// belong in file names.
CString pictureFileName(const CString& dialogName, const CString& pictureName);
