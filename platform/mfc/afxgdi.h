// Stands in for the GDI parts of MFC that the dialogs use: points, sizes and rectangles,
// colours, font descriptions and fonts, and image lists held as state. Nothing is drawn
// to pixels; text is measured with one fixed metric so that sizes are exact in tests.
#pragma once

#include "mfc/afxobject.h"
#include "mfc/afxstr.h"
#include "mfc/afxtypes.h"

#include <vector>

struct tagPOINT {
    LONG x;
    LONG y;
};
typedef tagPOINT POINT;
typedef POINT* LPPOINT;
struct tagSIZE {
    LONG cx;
    LONG cy;
};
typedef tagSIZE SIZE;
struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef tagRECT RECT;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    CPoint(POINT p) : POINT(p) {}
    CPoint operator+(const CPoint& other) const { return {x + other.x, y + other.y}; }
    CPoint operator-(const CPoint& other) const { return {x - other.x, y - other.y}; }
    bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int w, int h) : SIZE{w, h} {}
    bool operator==(const CSize& other) const { return cx == other.cx && cy == other.cy; }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    CRect(CPoint topLeft, CSize size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return {Width(), Height()}; }
    CPoint TopLeft() const { return {left, top}; }
    CPoint BottomRight() const { return {right, bottom}; }
    CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    BOOL PtInRect(POINT p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
    void DeflateRect(int dx, int dy) {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
    }
    bool operator==(const CRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};

typedef DWORD COLORREF;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}
// "Not set": the grid and the controls then use their default colour.
constexpr COLORREF CLR_DEFAULT = 0xFF000000u;

// System colour indexes and the fixed palette behind them (a light classic scheme).
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
DWORD GetSysColor(int index);

constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr int LF_FACESIZE = 32;

struct LOGFONT {
    LONG lfHeight = -11;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    wchar_t lfFaceName[LF_FACESIZE] = L"MS Shell Dlg";
};
typedef LOGFONT* LPLOGFONT;

class CFont : public CObject {
public:
    BOOL CreateFontIndirect(const LOGFONT* font);
    BOOL CreatePointFont(int pointSizeTenths, const wchar_t* faceName);
    int GetLogFont(LOGFONT* font) const;
    BOOL DeleteObject();
    bool IsCreated() const { return m_created; }

private:
    LOGFONT m_font;
    bool m_created = false;
};

// The fixed text metric: every character is kTextCharWidth wide (bold one more), a line is
// kTextLineHeight high.
constexpr int kTextCharWidth = 7;
constexpr int kTextLineHeight = 16;
CSize measureText(const CString& text, const LOGFONT* font = nullptr);

struct _IMAGELIST;
typedef _IMAGELIST* HIMAGELIST;
struct HICON__;
typedef HICON__* HICON;

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR24 = 0x0018;

// An image list as state: its image size, how many images it holds, and where a drag
// started with one of them is (BeginDrag, DragEnter, DragMove, DragLeave, EndDrag).
class CImageList : public CObject {
public:
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL DeleteImageList();
    int Add(const std::vector<CString>& rows, COLORREF mask);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    CSize GetImageSize() const { return m_size; }
    // The texts of each picture's rows, as the owner drew them.
    const std::vector<CString>& picture(int index) const { return m_images.at(index); }

    BOOL BeginDrag(int image, CPoint hotSpot);
    static BOOL DragEnter(HWND lockWindow, CPoint point);
    static BOOL DragMove(CPoint point);
    static BOOL DragLeave(HWND lockWindow);
    static void EndDrag();
    // Where the image being dragged is (screen coordinates) and whether a drag is on.
    static bool dragging();
    static CPoint dragPosition();

private:
    CSize m_size;
    bool m_created = false;
    std::vector<std::vector<CString>> m_images;
};
