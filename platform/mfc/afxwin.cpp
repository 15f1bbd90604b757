/*
 * Models windows without a screen: a table leads from handle numbers to CWnd objects, which form a
 * tree through a parent handle and a child list. Messages are delivered synchronously: SendMessage
 * records the message, WindowProc picks the On... handler, and the base mouse, key and timer
 * handlers fall through Default to DefWindowProc. Controls report upwards with notifyParent and
 * commandParent, whose messages end in the parent's handler tables. Focus, capture, pressed keys
 * and the pointer are shared by all windows. Create has to come first, since messages, timers and
 * focus are refused without a handle.
 */
#include "mfc/afxwin.h"

#include "mfc/afxctl.h"
#include "mfc/uiaction.h"
#include "mfc/uipicture.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace {

// Handles are numbers that are never reused, so a stale one finds nothing.
std::unordered_map<uintptr_t, CWnd*>& windows() {
    // Built on first use, so a window created during static initialization of another file still
    // finds the table ready.
    static std::unordered_map<uintptr_t, CWnd*> table;
    return table;
}
// Starts above zero, which leaves the null handle free to mean no window.
uintptr_t nextHandle = 0x1000;

// Focus and capture are kept as handles, not pointers, so they are looked up again at each use.
HWND focusWindow = nullptr;
HWND captureWindow = nullptr;

std::set<int>& keysDown() {
    static std::set<int> keys;
    return keys;
}
bool pointerMoving = false;
CPoint pointerTarget;
CPoint cursorAt;

constexpr int kDragThreshold = 4; // pixels either way, as SM_CXDRAG
constexpr int kEdgeWidth = 2;     // a three-dimensional border, as SM_CXEDGE

} // namespace

IMPLEMENT_DYNCREATE(CWnd, CObject)

CWnd::CWnd() = default;

// The derived part is already gone here, so WM_DESTROY sent from this point reaches CWnd's own
// handlers. A class that needs its override to run must call DestroyWindow earlier.
CWnd::~CWnd() {
    if (m_hWnd) {
        DestroyWindow();
    }
    detachFromParent();
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    auto it = windows().find(reinterpret_cast<uintptr_t>(hwnd));
    return it == windows().end() ? nullptr : it->second;
}

// Registers the window and links it to its parent before WM_CREATE, so that OnCreate can already
// use the handle, find the parent and create children. A parent without a handle is ignored and
// the window gets no parent. A second call on a live window fails and changes nothing.
BOOL CWnd::Create(const wchar_t* className, const wchar_t* windowName, DWORD style,
                  const RECT& rect, CWnd* parent, UINT id, void*) {
    if (m_hWnd) {
        return FALSE;
    }
    // A null or empty class name keeps the one set by the constructor, such as CTreeCtrl's
    // SysTreeView32.
    if (className && *className) {
        m_className = className;
    }
    m_text = windowName ? windowName : L"";
    m_style = style;
    m_rect = rect;
    m_id = id;
    m_hWnd = reinterpret_cast<HWND>(nextHandle++);
    windows()[reinterpret_cast<uintptr_t>(m_hWnd)] = this;
    if (parent && parent->m_hWnd) {
        m_parent = parent->m_hWnd;
        parent->m_children.push_back(this);
    }
    // An OnCreate answer of -1 undoes the creation through DestroyWindow, so OnDestroy also runs
    // for a window whose setup stopped halfway.
    if (SendMessage(WM_CREATE) == -1) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

// Finds the parent through the handle table, so a child must detach while its parent is still
// registered. DestroyWindow keeps to this by destroying the children before it erases its own
// entry.
void CWnd::detachFromParent() {
    if (CWnd* parent = GetParent()) {
        auto& siblings = parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_parent = nullptr;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd || m_destroying) {
        return FALSE;
    }
    // Stops a WM_DESTROY handler that calls DestroyWindow again from starting a second teardown.
    m_destroying = true;
    SendMessage(WM_DESTROY);
    // Works on a copy because each child removes itself from m_children while it is destroyed.
    std::vector<CWnd*> children = m_children;
    for (CWnd* child : children) {
        child->DestroyWindow();
    }
    if (focusWindow == m_hWnd) {
        focusWindow = nullptr;
    }
    if (captureWindow == m_hWnd) {
        captureWindow = nullptr;
    }
    windows().erase(reinterpret_cast<uintptr_t>(m_hWnd));
    m_hWnd = nullptr;
    m_timers.clear();
    detachFromParent();
    m_children.clear();
    // Deletes the adopted windows, so pointers returned by adopt end here.
    m_owned.clear();
    m_destroying = false;
    return TRUE;
}

// Puts this object behind an existing control's handle. The handle number stays the same, so
// focus, capture and stored copies of it now lead to this object. Fails when this object already
// has a window or the parent has no child with that id.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!parent || m_hWnd) {
        return FALSE;
    }
    CWnd* native = parent->GetDlgItem(static_cast<int>(id));
    if (!native || native == this) {
        return FALSE;
    }
    // Takes the native control's place among the parent's children, with its state.
    m_text = native->m_text;
    m_style = native->m_style;
    m_rect = native->m_rect;
    m_id = native->m_id;
    m_font = native->m_font;
    HWND handle = native->m_hWnd;
    auto& siblings = parent->m_children;
    // The search cannot miss, because GetDlgItem took native from this same list.
    auto place = std::find(siblings.begin(), siblings.end(), native);
    *place = this;
    // Cleared before native may be deleted below: with the handle still set, its destructor would
    // call DestroyWindow and erase the table entry that now belongs to this object.
    native->m_parent = nullptr;
    native->m_hWnd = nullptr;
    m_hWnd = handle;
    m_parent = parent->m_hWnd;
    windows()[reinterpret_cast<uintptr_t>(handle)] = this;
    auto& owned = parent->m_owned;
    owned.erase(
        std::remove_if(owned.begin(), owned.end(),
                       [native](const std::unique_ptr<CWnd>& w) { return w.get() == native; }),
        owned.end());
    SendMessage(WM_CREATE);
    return TRUE;
}

// Takes ownership only. The child joins m_children when its own Create names this window as
// parent.
CWnd* CWnd::adopt(std::unique_ptr<CWnd> child) {
    CWnd* raw = child.get();
    m_owned.push_back(std::move(child));
    return raw;
}

CWnd* CWnd::GetParent() const {
    return FromHandle(m_parent);
}

// Searches direct children, not deeper levels; with duplicate ids the first in the list wins.
CWnd* CWnd::GetDlgItem(int id) const {
    for (CWnd* child : m_children) {
        if (static_cast<int>(child->m_id) == id) {
            return child;
        }
    }
    return nullptr;
}

void CWnd::SetWindowText(const wchar_t* text) {
    m_text = text ? text : L"";
}

// The result tells whether the window was disabled before, not whether the call worked.
BOOL CWnd::EnableWindow(BOOL enable) {
    BOOL wasDisabled = !IsWindowEnabled();
    m_style = enable ? (m_style & ~WS_DISABLED) : (m_style | WS_DISABLED);
    return wasDisabled;
}

BOOL CWnd::ShowWindow(int show) {
    BOOL wasVisible = IsWindowVisible();
    m_style = show ? (m_style | WS_VISIBLE) : (m_style & ~WS_VISIBLE);
    return wasVisible;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
    DWORD old = m_style;
    // Removal comes first, so a bit named in both remove and add ends up set.
    m_style = (m_style & ~remove) | add;
    return old != m_style;
}

void CWnd::GetWindowRect(LPRECT rect) const {
    if (!rect) {
        return;
    }
    CRect r(0, 0, m_rect.Width(), m_rect.Height());
    ClientToScreen(&r);
    *rect = r;
}

void CWnd::GetClientRect(LPRECT rect) const {
    if (rect) {
        *rect = CRect(0, 0, m_rect.Width(), m_rect.Height());
    }
}

// The new rectangle is stored before WM_SIZE goes out, so OnSize can read it. A move that keeps
// the size sends no message.
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL) {
    CSize old = m_rect.Size();
    m_rect = CRect(x, y, x + width, y + height);
    if (!(old == m_rect.Size()) && m_hWnd) {
        SendMessage(WM_SIZE, 0, MAKELPARAM(width, height));
    }
}

void CWnd::MoveWindow(const RECT& rect, BOOL repaint) {
    MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!m_hWnd) {
        return FALSE;
    }
    if (!(flags & SWP_NOZORDER)) {
        CWnd* parent = GetParent();
        if (parent && insertAfter != this) {
            auto& siblings = parent->m_children;
            // A window that is not a sibling is refused before the order, position or size has
            // changed.
            if (insertAfter &&
                std::find(siblings.begin(), siblings.end(), insertAfter) == siblings.end()) {
                return FALSE;
            }
            // Removed before the place is looked up, since erasing shifts the later entries. With
            // A, B, C, moving A after C leaves B, C and then gives B, C, A. A null insertAfter
            // puts the window first.
            siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
            auto place = insertAfter ? std::find(siblings.begin(), siblings.end(), insertAfter) + 1
                                     : siblings.begin();
            siblings.insert(place, this);
        }
    }
    if (flags & SWP_NOMOVE) {
        x = m_rect.left;
        y = m_rect.top;
    }
    if (flags & SWP_NOSIZE) {
        cx = m_rect.Width();
        cy = m_rect.Height();
    }
    MoveWindow(x, y, cx, cy);
    return TRUE;
}

void CWnd::ClientToScreen(LPPOINT point) const {
    if (!point) {
        return;
    }
    // Each m_rect is relative to the parent, so the offsets add up on the way to the top. A child
    // at (10, 20) in a top window at (100, 50) maps its point (0, 0) to (110, 70).
    for (const CWnd* w = this; w; w = w->GetParent()) {
        point->x += w->m_rect.left;
        point->y += w->m_rect.top;
    }
}

void CWnd::ClientToScreen(LPRECT rect) const {
    if (!rect) {
        return;
    }
    CPoint topLeft(rect->left, rect->top);
    ClientToScreen(&topLeft);
    // Both corners move by the same distance, which keeps the rectangle's size.
    int dx = topLeft.x - rect->left, dy = topLeft.y - rect->top;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
}

void CWnd::ScreenToClient(LPPOINT point) const {
    if (!point) {
        return;
    }
    CPoint origin;
    ClientToScreen(&origin);
    point->x -= origin.x;
    point->y -= origin.y;
}

void CWnd::ScreenToClient(LPRECT rect) const {
    if (!rect) {
        return;
    }
    CPoint origin;
    ClientToScreen(&origin);
    rect->left -= origin.x;
    rect->right -= origin.x;
    rect->top -= origin.y;
    rect->bottom -= origin.y;
}

void CWnd::SetFont(CFont* font, BOOL) {
    m_font = font;
}

LOGFONT CWnd::logFont() const {
    LOGFONT font;
    if (m_font) {
        m_font->GetLogFont(&font);
    }
    return font;
}

CWnd* CWnd::SetFocus() {
    CWnd* previous = GetFocus();
    if (previous == this || !m_hWnd) {
        return previous;
    }
    // Set before WM_KILLFOCUS, so that the handler of the window losing focus already sees the new
    // one through GetFocus.
    focusWindow = m_hWnd;
    if (previous) {
        previous->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(m_hWnd));
    }
    // The WM_KILLFOCUS handler may have moved the focus on; this window is then not told that it
    // got it.
    if (focusWindow == m_hWnd) {
        SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(previous ? previous->m_hWnd : nullptr));
    }
    return previous;
}

CWnd* CWnd::GetFocus() {
    return FromHandle(focusWindow);
}

CWnd* CWnd::SetCapture() {
    CWnd* previous = GetCapture();
    captureWindow = m_hWnd;
    return previous;
}

CWnd* CWnd::GetCapture() {
    return FromHandle(captureWindow);
}

BOOL ReleaseCapture() {
    CWnd* holder = CWnd::GetCapture();
    // Cleared before the message, so a WM_CAPTURECHANGED handler that calls ReleaseCapture again
    // finds no holder and the calls do not recurse.
    captureWindow = nullptr;
    if (holder) {
        holder->SendMessage(WM_CAPTURECHANGED);
    }
    return TRUE;
}

// Painting is reduced to a count of requests, which stands still while redrawing is switched off.
void CWnd::Invalidate(BOOL) {
    if (m_redraw) {
        ++m_redraws;
    }
}

void CWnd::InvalidateRect(LPCRECT, BOOL erase) {
    Invalidate(erase);
}

void CWnd::UpdateWindow() {}

BOOL CWnd::RedrawWindow(LPCRECT, void*, UINT) {
    Invalidate();
    return TRUE;
}

// Records the id alone; the interval is ignored, and OnTimer runs when a WM_TIMER message is sent.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT, void*) {
    if (!m_hWnd) {
        return 0;
    }
    m_timers.insert(id);
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    return m_timers.erase(id) > 0;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_hWnd) {
        return 0;
    }
    // Handlers often send further messages to the same window. Saving and restoring the current
    // one lets an outer handler call Default afterwards and still forward its own message. The
    // members are written after WindowProc returns, so a handler must not delete this object.
    UINT savedMessage = m_message;
    WPARAM savedW = m_wParam;
    LPARAM savedL = m_lParam;
    m_message = message;
    m_wParam = wParam;
    m_lParam = lParam;
    LRESULT result = WindowProc(message, wParam, lParam);
    m_message = savedMessage;
    m_wParam = savedW;
    m_lParam = savedL;
    return result;
}

// Delivers at once instead of queueing: the handler has finished by the time this returns. TRUE
// means that the window existed, not that the message was handled.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_hWnd) {
        return FALSE;
    }
    SendMessage(message, wParam, lParam);
    return TRUE;
}

// Holds one handler for each pair of id and code; registering the pair again replaces the earlier
// handler.
void CWnd::onCommand(UINT id, UINT code, CommandHandler handler) {
    m_commands[{id, code}] = std::move(handler);
}

void CWnd::onNotify(UINT id, int code, NotifyHandler handler) {
    m_notifies[{id, code}] = std::move(handler);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Unpacked for each message, but meaningful only to the mouse cases. The macros keep the sign,
    // so points left of or above the window come out negative.
    CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_CREATE:
        return OnCreate();
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_SIZE:
        OnSize(flags, LOWORD(static_cast<WPARAM>(lParam)), HIWORD(static_cast<WPARAM>(lParam)));
        return 0;
    case WM_COMMAND:
        return OnCommand(wParam, lParam);
    case WM_NOTIFY: {
        LRESULT result = 0;
        OnNotify(wParam, lParam, &result);
        return result;
    }
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(flags, point);
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(flags, point);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(flags, point);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(flags, point);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam), 1, 0);
        return 0;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), 1, 0);
        return 0;
    case WM_SETFOCUS:
        OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_SETREDRAW:
        SetRedraw(static_cast<BOOL>(wParam));
        return 0;
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

// Forwards the message as it was sent. A handler that passes a changed point to its base class
// does not change what DefWindowProc receives.
LRESULT CWnd::Default() {
    return DefWindowProc(m_message, m_wParam, m_lParam);
}

LRESULT CWnd::DefWindowProc(UINT, WPARAM, LPARAM) {
    return 0;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // The sending control is asked first, and TRUE from its OnChildNotify keeps the command from
    // the table. With no control in lParam the lookup gives null and the table is used directly.
    if (CWnd* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
        LRESULT ignored = 0;
        if (child->OnChildNotify(WM_COMMAND, wParam, lParam, &ignored)) {
            return TRUE;
        }
    }
    auto it = m_commands.find({id, code});
    if (it == m_commands.end()) {
        return FALSE;
    }
    CommandHandler handler = it->second; // the handler may replace the table's entry
    handler();
    return TRUE;
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header) {
        return FALSE;
    }
    if (CWnd* child = FromHandle(header->hwndFrom)) {
        if (child->OnChildNotify(WM_NOTIFY, header->idFrom, lParam, result)) {
            return TRUE;
        }
    }
    // The cast lets negative codes match the int stored by onNotify, for example TVN_SELCHANGED,
    // which is -400 - 51 = -451.
    auto it = m_notifies.find({static_cast<UINT>(header->idFrom), static_cast<int>(header->code)});
    if (it == m_notifies.end()) {
        return FALSE;
    }
    NotifyHandler handler = it->second;
    handler(header, result);
    return TRUE;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

void CWnd::OnSize(UINT, int, int) {}
// These base handlers lead to DefWindowProc, where a control such as CTreeCtrl has its native
// behaviour. An override that does not call its base or Default switches that behaviour off.
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}

// Fills in the sender, so the caller sets just the code and any extra fields. The header may live
// on the caller's stack, because the parent has finished with it when SendMessage returns. Without
// a parent the answer is 0.
LRESULT CWnd::notifyParent(NMHDR& header) {
    header.hwndFrom = m_hWnd;
    header.idFrom = m_id;
    CWnd* parent = GetParent();
    return parent ? parent->SendMessage(WM_NOTIFY, m_id, reinterpret_cast<LPARAM>(&header)) : 0;
}

void CWnd::commandParent(UINT code) {
    if (CWnd* parent = GetParent()) {
        // The id goes in the low word and the code in the high word, as OnCommand unpacks them: id
        // 1001 with code 1 travels as 0x103E9.
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(m_id, code), reinterpret_cast<LPARAM>(m_hWnd));
    }
}

// The fallback for controls without an override, such as the one CTreeCtrl has: it refuses the
// action and names the control, its class and the verb in error.
bool CWnd::PerformAction(const UiAction& action, CString& error) {
    error = L"the control " + action.control + L" (" + m_className + L") does not take \"" +
            action.verb + L"\"";
    return false;
}

void CWnd::DrawPicture(UiPicture& picture, CPoint origin) const {
    // An attached control draws the whole area itself, so neither the frame nor the child windows
    // are drawn here.
    if (m_control) {
        m_control->draw(picture, CRect(origin, m_rect.Size()));
        return;
    }
    picture.rect(CRect(origin, m_rect.Size()), CLR_DEFAULT, GetSysColor(COLOR_BTNSHADOW));
    drawChildren(picture, origin);
}

void CWnd::drawChildren(UiPicture& picture, CPoint origin) const {
    for (const CWnd* child : m_children) {
        // Skipping a hidden child skips its whole subtree, whatever the visible bits further down
        // say.
        if (child->IsWindowVisible()) {
            child->DrawPicture(picture, origin + child->m_rect.TopLeft());
        }
    }
}

SHORT GetKeyState(int virtualKey) {
    // The high bit means down, which also makes the SHORT negative, so tests by sign and by mask
    // both work.
    return keysDown().count(virtualKey) ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int virtualKey) {
    return GetKeyState(virtualKey);
}

void uiSetKeyDown(int virtualKey, bool down) {
    if (down) {
        keysDown().insert(virtualKey);
    } else {
        keysDown().erase(virtualKey);
    }
}

void uiReleaseAllKeys() {
    keysDown().clear();
    // Ends the pointer movement as well, so DragDetect answers FALSE until a new target is set.
    pointerMoving = false;
}

void uiSetPointerTarget(bool moving, CPoint screenPoint) {
    pointerMoving = moving;
    pointerTarget = screenPoint;
}

// Answers at once from the target given to uiSetPointerTarget instead of waiting for mouse
// movement. The left button must be down and the pointer marked as moving.
BOOL DragDetect(HWND window, POINT clientPoint) {
    CWnd* wnd = CWnd::FromHandle(window);
    if (!wnd || !(GetKeyState(VK_LBUTTON) & 0x8000) || !pointerMoving) {
        return FALSE;
    }
    CPoint start(clientPoint);
    wnd->ClientToScreen(&start);
    // The distance must exceed the threshold on one axis: from x = 100, a target at 104 is still a
    // click and 105 is a drag.
    return std::abs(pointerTarget.x - start.x) > kDragThreshold ||
           std::abs(pointerTarget.y - start.y) > kDragThreshold;
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point) {
        return FALSE;
    }
    *point = cursorAt;
    return TRUE;
}

void uiSetCursorPos(CPoint screenPoint) {
    cursorAt = screenPoint;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXDRAG:
    case SM_CYDRAG:
        return kDragThreshold;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return kEdgeWidth;
    default:
        return 0;
    }
}

UiClipboard& uiClipboard() {
    static UiClipboard clipboard;
    return clipboard;
}

// Builds a readable line such as click tree "Zone 1" ctrl, leaving out an empty control name and
// modifiers that are not set.
CString UiAction::describe() const {
    CString text = verb;
    if (!control.IsEmpty()) {
        text += L" " + control;
    }
    for (const CString& argument : arguments) {
        text += L" \"" + argument + L"\"";
    }
    if (ctrl) {
        text += L" ctrl";
    }
    if (shift) {
        text += L" shift";
    }
    return text;
}

bool UiAction::intArgument(size_t index, int& value) const {
    // The empty text is refused here because wcstol would read it as 0 with nothing left over,
    // which passes the check below. On failure value keeps its old content.
    if (index >= arguments.size() || arguments[index].IsEmpty()) {
        return false;
    }
    wchar_t* end = nullptr;
    long number = std::wcstol(arguments[index].GetString(), &end, 10);
    // The whole text has to be a number: 12 is accepted, while 12x stops at the x and is refused.
    if (!end || *end) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}
