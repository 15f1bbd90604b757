#include "apps/mainframe.h"

void AcApMainFrame::showDocument(const wchar_t* title) {
    const CString program = kProgramName;
    int drawingPart = m_caption.Find(L" - [");
    if (m_caption != program && drawingPart < 0) {
        return; // a caption someone else made, without a drawing part to keep current
    }
    CString kept = drawingPart >= 0 ? m_caption.Left(drawingPart) : m_caption;
    m_caption = title != nullptr ? kept + L" - [" + title + L"]" : kept;
}

AcApMainFrame* acedGetAcadFrame() {
    static AcApMainFrame frame;
    return &frame;
}
