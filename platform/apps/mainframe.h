// Stands in for the host's main window, of which modules read and set the caption. The host
// writes "CAD Host - [<drawing>]" on every activation while the caption still has that
// form; once a module has set a caption of its own, only a " - [" part in it is updated.
#pragma once

#include "mfc/afxstr.h"

class AcApMainFrame {
public:
    static constexpr const wchar_t* kProgramName = L"CAD Host";

    void GetWindowText(CString& text) const { text = m_caption; }
    int GetWindowTextLength() const { return m_caption.GetLength(); }
    void SetWindowText(LPCTSTR text) { m_caption = text; }
    // The host's update after a document is activated.
    void showDocument(const wchar_t* title);

private:
    CString m_caption = kProgramName;
};

AcApMainFrame* acedGetAcadFrame();
