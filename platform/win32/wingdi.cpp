/*
 * Hands out numbered device contexts and answers size queries from fixed figures. GetDC records a
 * number in the live set, GetDeviceCaps answers only for a number found there, and ReleaseDC
 * removes it; CClientDC pairs the first and the last over its lifetime.
 */
#include "win32/wingdi.h"

#include <mutex>
#include <set>

namespace {

constexpr int kPixelsPerInch = 96;
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kBitsPerPixel = 32;

// Handles are small numbers, never pointers to anything.
struct DeviceContexts {
    std::mutex lock;
    std::set<uintptr_t> live;
    // Starts at 1 so that the first handle is not null, and only counts up, so a released handle
    // does not match a later one.
    uintptr_t next = 1;
};

DeviceContexts& contexts() {
    static DeviceContexts all;
    return all;
}

} // namespace

HDC GetDC(HWND) {
    DeviceContexts& all = contexts();
    std::lock_guard<std::mutex> guard(all.lock);
    const uintptr_t handle = all.next++;
    all.live.insert(handle);
    return reinterpret_cast<HDC>(handle);
}

int ReleaseDC(HWND, HDC dc) {
    DeviceContexts& all = contexts();
    std::lock_guard<std::mutex> guard(all.lock);
    // A second release of the same handle finds nothing and answers 0.
    return all.live.erase(reinterpret_cast<uintptr_t>(dc)) ? 1 : 0;
}

int GetDeviceCaps(HDC dc, int index) {
    {
        // The lock covers only the lookup; the figures below are constants.
        DeviceContexts& all = contexts();
        std::lock_guard<std::mutex> guard(all.lock);
        if (!all.live.count(reinterpret_cast<uintptr_t>(dc))) {
            return 0;
        }
    }
    switch (index) {
    case HORZRES:
        return kScreenWidth;
    case VERTRES:
        return kScreenHeight;
    case BITSPIXEL:
        return kBitsPerPixel;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kPixelsPerInch;
    default:
        return 0;
    }
}

CClientDC::CClientDC(HWND window) : m_window(window) {
    m_hDC = GetDC(window);
}

CClientDC::~CClientDC() {
    ReleaseDC(m_window, m_hDC);
}
