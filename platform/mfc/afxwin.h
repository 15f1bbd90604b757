// Stands in for MFC's windows as a model: a window has a handle, a control id, a text, a
// rectangle in its parent's client coordinates, a style, a font, children and timers, but
// no pixels. Messages are delivered by SendMessage to WindowProc, which routes them to the
// handler tables (commands and notifications, by control id and code) and to the virtual
// handlers, as MFC's message maps do. Handles are looked up on every use, so a handle of a
// window that was destroyed is ignored.
#pragma once

#include "mfc/afxgdi.h"
#include "mfc/afxobject.h"
#include "mfc/afxstr.h"
#include "mfc/afxtypes.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

// Messages.
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_USER = 0x0400;

// Mouse key flags.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;

// Virtual keys.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_F2 = 0x71;

// Common notification codes (negative, sent in WM_NOTIFY) and control command codes.
constexpr int NM_FIRST = 0;
constexpr int NM_CLICK = NM_FIRST - 2;
constexpr int NM_DBLCLK = NM_FIRST - 3;
constexpr int NM_RETURN = NM_FIRST - 4;
constexpr int NM_RCLICK = NM_FIRST - 5;
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;

// Styles.
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;

constexpr int SW_HIDE_WINDOW = 0;
constexpr int SW_SHOW_WINDOW = 5;

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

inline WPARAM MAKEWPARAM(UINT low, UINT high) {
    return static_cast<WPARAM>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}
inline LPARAM MAKELPARAM(int low, int high) {
    return static_cast<LPARAM>(static_cast<uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
inline UINT LOWORD(WPARAM value) {
    return static_cast<UINT>(value & 0xFFFF);
}
inline UINT HIWORD(WPARAM value) {
    return static_cast<UINT>((value >> 16) & 0xFFFF);
}
inline int GET_X_LPARAM(LPARAM value) {
    return static_cast<int16_t>(value & 0xFFFF);
}
inline int GET_Y_LPARAM(LPARAM value) {
    return static_cast<int16_t>((value >> 16) & 0xFFFF);
}

class UiPicture;
struct UiAction;
class UiActiveXControl;
typedef LONG DISPID;
typedef unsigned short VARTYPE;

class CWnd : public CObject {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Makes the window: registers its handle, places it under parent and sends WM_CREATE.
    virtual BOOL Create(const wchar_t* className, const wchar_t* windowName, DWORD style,
                        const RECT& rect, CWnd* parent, UINT id, void* context = nullptr);
    // Sends WM_DESTROY to the window and then to its children, releases the handles and
    // destroys the native children the window owns.
    virtual BOOL DestroyWindow();
    // Takes over the control with that id of parent (made from a dialog template): this
    // object gets its id, text, style and rectangle and stands in its place from now on.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandle(HWND hwnd);
    // The kind of window, as a window class name ("Button", "Edit", "SysTreeView32" ...).
    CString className() const { return m_className; }

    int GetDlgCtrlID() const { return static_cast<int>(m_id); }
    void SetDlgCtrlID(UINT id) { m_id = id; }
    CWnd* GetParent() const;
    CWnd* GetDlgItem(int id) const;
    const std::vector<CWnd*>& children() const { return m_children; }

    void SetWindowText(const wchar_t* text);
    void GetWindowText(CString& text) const { text = m_text; }
    CString windowText() const { return m_text; }
    int GetWindowTextLength() const { return m_text.GetLength(); }
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const { return !(m_style & WS_DISABLED); }
    BOOL ShowWindow(int show);
    BOOL IsWindowVisible() const { return (m_style & WS_VISIBLE) != 0; }
    DWORD GetStyle() const { return m_style; }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);

    // The window's rectangle in its parent's client coordinates (top-level: the screen).
    CRect windowRect() const { return m_rect; }
    void GetWindowRect(LPRECT rect) const; // screen coordinates
    void GetClientRect(LPRECT rect) const;
    // Sends WM_SIZE when the size changes.
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    // Moves and sizes as the flags allow (SWP_NOMOVE, SWP_NOSIZE); without SWP_NOZORDER the
    // window goes after insertAfter among its siblings (their order is the z-order, top
    // first), or on top for null. FALSE for a window not made or a sibling it does not have.
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;

    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const { return m_font; }
    // The description of the window's font (the default dialog font when it has none).
    LOGFONT logFont() const;

    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    void SetRedraw(BOOL redraw = TRUE) { m_redraw = redraw != FALSE; }
    bool redrawOn() const { return m_redraw; }
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT rect = nullptr, void* region = nullptr, UINT flags = 0);
    // How often the window was redrawn (for tests of what redraws).
    int redrawCount() const { return m_redraws; }

    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* callback);
    BOOL KillTimer(UINT_PTR id);
    const std::set<UINT_PTR>& timers() const { return m_timers; }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Delivered at once as well: the model has no message queue.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Handler tables (the message map as data). A command handler runs for WM_COMMAND of
    // that control id and notification code; a notify handler for WM_NOTIFY of that id and
    // code, and sets the result.
    using CommandHandler = std::function<void()>;
    using NotifyHandler = std::function<void(NMHDR* header, LRESULT* result)>;
    void onCommand(UINT id, UINT code, CommandHandler handler);
    void onNotify(UINT id, int code, NotifyHandler handler);

    // An ActiveX control in this window (see mfc/afxctl.h): false when no control is
    // registered under the class id.
    BOOL CreateControl(const wchar_t* classId, const wchar_t* windowName, DWORD style,
                       const RECT& rect, CWnd* parent, UINT id);
    void GetProperty(DISPID id, VARTYPE type, void* value) const;
    void SetProperty(DISPID id, VARTYPE type, ...);
    void InvokeHelper(DISPID id, WORD flags, VARTYPE resultType, void* result,
                      const BYTE* parameterTypes, ...);
    UiActiveXControl* activeXControl() const { return m_control.get(); }

    // A person's action on this control, from a dialog script: false with the reason when
    // the action does not fit the control (the default knows none).
    virtual bool PerformAction(const UiAction& action, CString& error);
    // Draws the window and its visible children at origin (the window's top-left corner).
    virtual void DrawPicture(UiPicture& picture, CPoint origin) const;

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default handling of the message being handled (the native control's behaviour).
    LRESULT Default();
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A notification this control sent to its parent, offered back to it first (MFC's
    // reflection); true when the control handled it and the parent is not to see it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual int OnCreate() { return 0; }
    virtual void OnDestroy() {}
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnSetFocus(CWnd*) {}
    virtual void OnKillFocus(CWnd*) {}
    // Sends a notification with this window's handle and id to the parent.
    LRESULT notifyParent(NMHDR& header);
    void commandParent(UINT code);
    // Keeps a window this one made (a native control of a template) alive with it.
    CWnd* adopt(std::unique_ptr<CWnd> child);
    void drawChildren(UiPicture& picture, CPoint origin) const;

    CString m_className;
    CString m_text;
    CRect m_rect;
    DWORD m_style = 0;
    UINT m_id = 0;
    CFont* m_font = nullptr;

private:
    void detachFromParent();
    HWND m_parent = nullptr;
    std::vector<CWnd*> m_children;
    std::vector<std::unique_ptr<CWnd>> m_owned;
    std::set<UINT_PTR> m_timers;
    std::map<std::pair<UINT, UINT>, CommandHandler> m_commands;
    std::map<std::pair<UINT, int>, NotifyHandler> m_notifies;
    bool m_redraw = true;
    int m_redraws = 0;
    UINT m_message = 0;
    WPARAM m_wParam = 0;
    LPARAM m_lParam = 0;
    bool m_destroying = false;
    std::unique_ptr<UiActiveXControl> m_control;
};

// Mouse and keyboard state as the program reads it. A runner sets it while it plays a
// person's actions: which keys and buttons are down, and where the pointer goes next
// (DragDetect answers whether the pointer leaves the drag rectangle around a point with
// the left button held).
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
void uiSetKeyDown(int virtualKey, bool down);
void uiReleaseAllKeys();
void uiSetPointerTarget(bool moving, CPoint screenPoint = CPoint());
BOOL DragDetect(HWND window, POINT clientPoint);
BOOL GetCursorPos(LPPOINT point);
void uiSetCursorPos(CPoint screenPoint);
BOOL ReleaseCapture();
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
// What a 96-dpi display answers; 0 for the metrics not modelled.
int GetSystemMetrics(int index);

// The clipboard holds text only.
class UiClipboard {
public:
    void setText(const CString& text) { m_text = text; }
    CString text() const { return m_text; }
    void clear() { m_text.Empty(); }

private:
    CString m_text;
};
UiClipboard& uiClipboard();
