/*
 * Keeps GDI objects as plain state: a fixed palette, fonts that store a description, a text
 * metric, and image lists that hold pictures as rows of text. The create calls fail on an object
 * that already exists, so it must be deleted before it is made again. A drag runs from BeginDrag
 * through DragEnter and DragMove to EndDrag.
 */
#include "mfc/afxgdi.h"

#include <algorithm>
#include <cwchar>

namespace {

struct SysColour {
    int index;
    COLORREF colour;
};

const SysColour kSysColours[] = {
    {COLOR_WINDOW, RGB(255, 255, 255)},   {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
    {COLOR_HIGHLIGHT, RGB(0, 120, 215)},  {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
    {COLOR_BTNFACE, RGB(240, 240, 240)},  {COLOR_BTNSHADOW, RGB(160, 160, 160)},
    {COLOR_GRAYTEXT, RGB(109, 109, 109)}, {COLOR_BTNTEXT, RGB(0, 0, 0)},
};

// One drag for the whole process: the static drag calls have no list to work on, so they meet
// here, and BeginDrag fails on every list until EndDrag.
bool dragOn = false;
CPoint dragAt;
CPoint dragHotSpot;

} // namespace

DWORD GetSysColor(int index) {
    for (const auto& entry : kSysColours) {
        if (entry.index == index) {
            return entry.colour;
        }
    }
    return 0; // an index without a colour reads black, as on Windows
}

BOOL CFont::CreateFontIndirect(const LOGFONT* font) {
    if (!font || m_created) {
        return FALSE;
    }
    m_font = *font;
    m_created = true;
    return TRUE;
}

BOOL CFont::CreatePointFont(int pointSizeTenths, const wchar_t* faceName) {
    LOGFONT font;
    // Tenths of a point become pixels at 96 to the inch: 90 gives -(8640 / 720) = -12, and 80
    // gives -10 since the division drops the fraction.
    font.lfHeight = -(pointSizeTenths * 96 / 720);
    if (faceName) {
        // wcsncpy writes no terminator when the name fills the limit, hence the zero set by hand.
        std::wcsncpy(font.lfFaceName, faceName, LF_FACESIZE - 1);
        font.lfFaceName[LF_FACESIZE - 1] = 0;
    }
    return CreateFontIndirect(&font);
}

int CFont::GetLogFont(LOGFONT* font) const {
    if (!font || !m_created) {
        return 0;
    }
    *font = m_font;
    return static_cast<int>(sizeof(LOGFONT));
}

BOOL CFont::DeleteObject() {
    bool was = m_created;
    m_created = false;
    return was;
}

// The longest line sets the width: "ab\ncde" measures 3 * 7 = 21 by 2 * 16 = 32, or 24 wide in
// bold. Empty text is 0 wide but still one line high.
CSize measureText(const CString& text, const LOGFONT* font) {
    int charWidth = kTextCharWidth + (font && font->lfWeight >= FW_BOLD ? 1 : 0);
    int lines = 1, longest = 0, current = 0;
    for (wchar_t ch : text.str()) {
        if (ch == L'\n') {
            ++lines;
            current = 0;
        } else if (ch != L'\r') {
            longest = std::max(longest, ++current);
        }
    }
    return {longest * charWidth, lines * kTextLineHeight};
}

BOOL CImageList::Create(int cx, int cy, UINT, int, int) {
    if (m_created || cx < 0 || cy < 0) {
        return FALSE;
    }
    m_size = {cx, cy};
    m_created = true;
    return TRUE;
}

BOOL CImageList::DeleteImageList() {
    bool was = m_created;
    m_created = false;
    m_images.clear();
    return was;
}

int CImageList::Add(const std::vector<CString>& rows, COLORREF) {
    if (!m_created) {
        return -1;
    }
    m_images.push_back(rows);
    return static_cast<int>(m_images.size()) - 1;
}

BOOL CImageList::BeginDrag(int image, CPoint hotSpot) {
    if (image < 0 || image >= GetImageCount() || dragOn) {
        return FALSE;
    }
    dragOn = true;
    dragHotSpot = hotSpot;
    return TRUE;
}

BOOL CImageList::DragEnter(HWND, CPoint point) {
    if (!dragOn) {
        return FALSE;
    }
    dragAt = point;
    return TRUE;
}

BOOL CImageList::DragMove(CPoint point) {
    if (!dragOn) {
        return FALSE;
    }
    dragAt = point;
    return TRUE;
}

BOOL CImageList::DragLeave(HWND) {
    return dragOn ? TRUE : FALSE;
}

// The position is kept, so dragPosition still gives the last point afterwards.
void CImageList::EndDrag() {
    dragOn = false;
}

bool CImageList::dragging() {
    return dragOn;
}

CPoint CImageList::dragPosition() {
    return dragAt;
}
