// Stands in for the device contexts the module asks for sizes: there is no screen here, so
// every device context is a model of a 96-dpi display of 1920 x 1080 pixels in 32-bit
// colour, which answers its capabilities and nothing else. CDC is MFC's wrapper of one.
#pragma once

#include "mfc/afxtypes.h"

struct HDC__;
typedef HDC__* HDC;

// GetDeviceCaps indexes.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// The screen's device context (of any window, or of the whole screen for null); null only
// when no more can be handed out. Each one is released with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// 0 for a device context that was not handed out (or was released) and for an unknown index.
int GetDeviceCaps(HDC dc, int index);

class CDC {
public:
    CDC() = default;
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

    HDC m_hDC = nullptr;
};

// A window's device context for the life of the object.
class CClientDC : public CDC {
public:
    explicit CClientDC(HWND window);
    ~CClientDC() override;

private:
    HWND m_window;
};
