// A picture of a dialog's current state, written as SVG for people to look at: frames,
// filled rectangles, lines and texts in dialog coordinates.
#pragma once

#include "mfc/afxgdi.h"

#include <string>

class UiPicture {
public:
    UiPicture(int width, int height) : m_width(width), m_height(height) {}
    void rect(const CRect& r, COLORREF fill, COLORREF stroke);
    void line(CPoint from, CPoint to, COLORREF stroke);
    // Text whose baseline sits near the bottom of box, clipped to it.
    void text(const CRect& box, const CString& text, COLORREF colour, bool bold = false,
              bool centred = false);
    // The SVG document.
    CString svg() const;

private:
    int m_width;
    int m_height;
    std::wstring m_body;
    int m_clips = 0;
};

CString svgColour(COLORREF colour);
