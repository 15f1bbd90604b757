/*
 * Builds dialogs from registered templates and runs them modally. DoModal creates the frame and
 * its controls, calls OnInitDialog, lets uiRunner drive the dialog until it has an answer, then
 * destroys the window and returns the result. Values move between members and controls through
 * UpdateData and the DDX functions, in the direction m_bSaveAndValidate gives. Templates, window
 * classes, resource handles and the position store are shared by the whole process. CAcUiDialog
 * adds a remembered position and rule-based layout.
 */
#include "mfc/afxdialog.h"

#include "mfc/uiaction.h"
#include "mfc/uipicture.h"

#include <algorithm>
#include <cwchar>

namespace {

// Built on first use, so templates can be registered during static initialisation.
std::map<UINT, DialogTemplate>& templates() {
    static std::map<UINT, DialogTemplate> table;
    return table;
}

std::map<CString, WindowFactory>& windowClasses() {
    static std::map<CString, WindowFactory> table;
    return table;
}

std::vector<HINSTANCE>& resourceStack() {
    static std::vector<HINSTANCE> stack;
    return stack;
}
HINSTANCE baseResources = nullptr;
// The handle the module's resources go by while one of its dialogs runs.
HINSTANCE const kModuleResources = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(0x4000));

// The fallback store: it keeps positions in memory, so they last only as long as the process.
class SessionPositions : public DialogPositionStore {
public:
    bool load(const CString& dialogName, CRect& rect) override {
        auto it = m_rects.find(dialogName);
        if (it == m_rects.end()) {
            return false;
        }
        rect = it->second;
        return true;
    }
    void save(const CString& dialogName, const CRect& rect) override { m_rects[dialogName] = rect; }

private:
    std::map<CString, CRect> m_rects;
};

// Not owned: whoever sets a store must keep it alive while it is set. Null selects the session
// store.
DialogPositionStore* positionStore = nullptr;

// Where a dialog opens when it has no kept position.
constexpr int kDefaultDialogLeft = 100;
constexpr int kDefaultDialogTop = 80;

// Returns a window that is not yet created. The style goes back separately because the kind may
// add bits to the template's, and the caller needs the sum for Create.
std::unique_ptr<CWnd> makeNativeControl(const DialogControlTemplate& control, DWORD& style) {
    style = control.style | WS_CHILD | WS_VISIBLE;
    switch (control.kind) {
    case DialogControlKind::kPushButton:
        return std::make_unique<CButton>();
    case DialogControlKind::kDefPushButton:
        style |= BS_DEFPUSHBUTTON;
        return std::make_unique<CButton>();
    case DialogControlKind::kCheckBox:
        // A button type given in the template wins: BS_CHECKBOX stays as it is, and only a type of
        // 0 becomes BS_AUTOCHECKBOX.
        if ((style & BS_TYPEMASK) == 0) {
            style |= BS_AUTOCHECKBOX;
        }
        return std::make_unique<CButton>();
    case DialogControlKind::kRadioButton:
        if ((style & BS_TYPEMASK) == 0) {
            style |= BS_AUTORADIOBUTTON;
        }
        return std::make_unique<CButton>();
    case DialogControlKind::kGroupBox:
        // The type bits are cleared first because they form a number, not flags: BS_GROUPBOX (7)
        // merged into 9 would give 15.
        style = (style & ~BS_TYPEMASK) | BS_GROUPBOX;
        return std::make_unique<CButton>();
    case DialogControlKind::kStatic:
        return std::make_unique<CStatic>();
    case DialogControlKind::kEdit:
        return std::make_unique<CEdit>();
    case DialogControlKind::kComboBox:
        // Without a type in the template the box becomes a drop-down list, which takes no typing.
        if ((style & 0x3) == 0) {
            style |= CBS_DROPDOWNLIST;
        }
        return std::make_unique<CComboBox>();
    case DialogControlKind::kListBox:
        return std::make_unique<CListBox>();
    case DialogControlKind::kCustom: {
        auto it = windowClasses().find(control.className);
        if (it != windowClasses().end()) {
            return it->second();
        }
        // An unregistered class gets a plain window, so the dialog still opens and the item keeps
        // its place and id.
        auto plain = std::make_unique<CWnd>();
        return plain;
    }
    }
    return std::make_unique<CWnd>();
}

} // namespace

void registerDialogTemplate(const DialogTemplate& dialogTemplate) {
    // Stores a copy; registering the same id again replaces the earlier template.
    templates()[dialogTemplate.id] = dialogTemplate;
}

void unregisterDialogTemplate(UINT id) {
    templates().erase(id);
}

// The pointer survives later registrations, since std::map does not move its entries, but ends
// when the id is unregistered. CDialog keeps it in m_template, so a template must stay registered
// while a dialog uses it.
const DialogTemplate* findDialogTemplate(UINT id) {
    auto it = templates().find(id);
    return it == templates().end() ? nullptr : &it->second;
}

void registerWindowClass(const CString& className, WindowFactory factory) {
    windowClasses()[className] = std::move(factory);
}

HINSTANCE AfxGetResourceHandle() {
    return resourceStack().empty() ? baseResources : resourceStack().back();
}

void AfxSetResourceHandle(HINSTANCE instance) {
    // Changes the level in force, so a handle set inside an override vanishes with it: with base
    // A, push B, set C and pop, the handle is A again.
    if (resourceStack().empty()) {
        baseResources = instance;
    } else {
        resourceStack().back() = instance;
    }
}

void uiPushResourceHandle(HINSTANCE instance) {
    resourceStack().push_back(instance);
}

bool uiPopResourceHandle() {
    // Popping an empty vector is undefined, so an unmatched pop is reported instead.
    if (resourceStack().empty()) {
        return false;
    }
    resourceStack().pop_back();
    return true;
}

size_t uiResourceStackDepth() {
    return resourceStack().size();
}

CAcModuleResourceOverride::CAcModuleResourceOverride() {
    uiPushResourceHandle(kModuleResources);
}

CAcModuleResourceOverride::~CAcModuleResourceOverride() {
    // Removes whatever is on top, so overrides and manual pushes must nest strictly.
    uiPopResourceHandle();
}

void setDialogPositionStore(DialogPositionStore* store) {
    positionStore = store;
}

DialogPositionStore& dialogPositionStore() {
    static SessionPositions session;
    return positionStore ? *positionStore : session;
}

HICON AfxLoadIcon(UINT iconId) {
    // The handle is just the id in pointer form: nothing is loaded and there is nothing to free.
    return reinterpret_cast<HICON>(static_cast<uintptr_t>(iconId));
}

namespace {

// Gives null for a null exchange as well, so a DDX function that got an item may use the exchange
// without testing it.
CWnd* exchangeItem(CDataExchange* exchange, int id) {
    return exchange && exchange->m_pDlgWnd ? exchange->m_pDlgWnd->GetDlgItem(id) : nullptr;
}

void failExchange(CDataExchange* exchange, const wchar_t* message) {
    // Only the first failure is kept and shown, so several bad fields lead to one message box per
    // exchange.
    if (!exchange->failed) {
        exchange->failed = true;
        exchange->failure = message;
        AfxMessageBox(message, MB_ICONEXCLAMATION);
    }
}

} // namespace

void DDX_Control(CDataExchange* exchange, int id, CWnd& control) {
    // DoDataExchange runs on every UpdateData, in both directions; the handle test makes the
    // attachment happen once.
    if (exchange && !control.m_hWnd) {
        control.SubclassDlgItem(static_cast<UINT>(id), exchange->m_pDlgWnd);
    }
}

void DDX_Text(CDataExchange* exchange, int id, CString& value) {
    CWnd* item = exchangeItem(exchange, id);
    if (!item) {
        return;
    }
    if (exchange->m_bSaveAndValidate) {
        item->GetWindowText(value);
    } else {
        item->SetWindowText(value);
    }
}

void DDX_Text(CDataExchange* exchange, int id, int& value) {
    CWnd* item = exchangeItem(exchange, id);
    if (!item) {
        return;
    }
    if (!exchange->m_bSaveAndValidate) {
        CString text;
        text.Format(L"%d", value);
        item->SetWindowText(text);
        return;
    }
    CString text = item->windowText();
    text.Trim();
    wchar_t* end = nullptr;
    long number = std::wcstol(text.GetString(), &end, 10);
    // wcstol stops at the first character it cannot use, so "12a" leaves "a" behind and is
    // refused. An empty text leaves nothing behind either, hence its own test. On failure the
    // member keeps its old value.
    if (text.IsEmpty() || (end && *end)) {
        failExchange(exchange, L"Please enter an integer.");
        return;
    }
    value = static_cast<int>(number);
}

void DDX_Text(CDataExchange* exchange, int id, double& value) {
    CWnd* item = exchangeItem(exchange, id);
    if (!item) {
        return;
    }
    if (!exchange->m_bSaveAndValidate) {
        CString text;
        // Fifteen significant digits show 0.1 as "0.1" rather than 0.10000000000000001. A value
        // that needs more digits comes back rounded.
        text.Format(L"%.15g", value);
        item->SetWindowText(text);
        return;
    }
    CString text = item->windowText();
    text.Trim();
    wchar_t* end = nullptr;
    double number = std::wcstod(text.GetString(), &end);
    // The same test as for integers, but wcstod also takes fractions and exponents: "1e3" is read
    // as 1000.
    if (text.IsEmpty() || (end && *end)) {
        failExchange(exchange, L"Please enter a number.");
        return;
    }
    value = number;
}

void DDX_Check(CDataExchange* exchange, int id, int& value) {
    // The cast gives null for a missing item and for one of another class; either way the member
    // stays unchanged.
    auto* button = dynamic_cast<CButton*>(exchangeItem(exchange, id));
    if (!button) {
        return;
    }
    if (exchange->m_bSaveAndValidate) {
        value = button->GetCheck();
    } else {
        button->SetCheck(value);
    }
}

void DDX_CBIndex(CDataExchange* exchange, int id, int& index) {
    auto* combo = dynamic_cast<CComboBox*>(exchangeItem(exchange, id));
    if (!combo) {
        return;
    }
    if (exchange->m_bSaveAndValidate) {
        // With nothing selected this stores -1, and loading -1 clears the box again.
        index = combo->GetCurSel();
    } else {
        combo->SetCurSel(index);
    }
}

void DDX_CBString(CDataExchange* exchange, int id, CString& value) {
    auto* combo = dynamic_cast<CComboBox*>(exchangeItem(exchange, id));
    if (!combo) {
        return;
    }
    if (exchange->m_bSaveAndValidate) {
        combo->GetWindowText(value);
    } else if (combo->SelectString(-1, value) == CB_ERR) {
        combo->SetWindowText(value);
    }
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {
    m_className = L"#32770";
}

bool CDialog::createFromTemplate() {
    CRect frame(kDefaultDialogLeft, kDefaultDialogTop, kDefaultDialogLeft + m_template->size.cx,
                kDefaultDialogTop + m_template->size.cy);
    if (!Create(L"#32770", m_template->caption, WS_VISIBLE, frame, nullptr, 0)) {
        return false;
    }
    for (const DialogControlTemplate& control : m_template->controls) {
        DWORD style = 0;
        // The dialog takes ownership before Create, so the child already has an owner if Create
        // fails.
        CWnd* child = adopt(makeNativeControl(control, style));
        if (!child->Create(nullptr, control.text, style, control.rect, this, control.id)) {
            return false;
        }
    }
    // The baseline for OnSize, so the first later resize is measured against the template's size.
    m_lastSize = m_rect.Size();
    return true;
}

INT_PTR CDialog::DoModal() {
    m_template = findDialogTemplate(m_templateId);
    // A dialog that already has a window is refused, so the same object cannot be run inside
    // itself.
    if (!m_template || m_hWnd) {
        return -1;
    }
    // Clears what an earlier run left, so one object can be run repeatedly.
    m_ended = m_frozen = false;
    m_result = IDCANCEL;
    if (!createFromTemplate()) {
        DestroyWindow();
        return -1;
    }
    m_running = true;
    OnInitDialog();
    // OnInitDialog may already have called EndDialog; the runner is then never entered.
    if (!m_ended) {
        INT_PTR answer = uiRunner().modalDialog(*this);
        // A cancel from the runner is sent as a command so that an OnCancel override or command
        // handler gets its say. If that does not end the dialog, the runner's answer ends it
        // below.
        if (!m_ended && answer == IDCANCEL) {
            SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); // Esc
        }
        if (!m_ended) {
            EndDialog(static_cast<int>(answer));
        }
    }
    // Frozen before the window goes, so an EndDialog call made during destruction cannot alter the
    // result.
    m_frozen = true;
    DestroyWindow();
    m_running = false;
    return m_result;
}

void CDialog::EndDialog(int result) {
    if (m_frozen) {
        return;
    }
    // Only records the result; DoModal destroys the window. If called more than once before the
    // freeze, the last call wins.
    m_result = result;
    m_ended = true;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    // A failed field does not stop the exchange, so on FALSE the other members may already hold
    // new values.
    return !exchange.failed;
}

// Leaves the code untouched while the dialog has not ended.
bool CDialog::endedWith(INT_PTR& code) const {
    if (m_ended) {
        code = m_result;
    }
    return m_ended;
}

CString CDialog::dialogName() const {
    return m_template ? m_template->caption : CString();
}

// Template names come first, ignoring case. Otherwise the whole name must be a decimal id: "1001"
// looks up item 1001, while "10x" finds nothing.
CWnd* CDialog::controlNamed(const CString& name) const {
    if (m_template) {
        for (const auto& control : m_template->controls) {
            if (!control.name.IsEmpty() && control.name.CompareNoCase(name) == 0) {
                return GetDlgItem(static_cast<int>(control.id));
            }
        }
    }
    wchar_t* end = nullptr;
    long id = std::wcstol(name.GetString(), &end, 10);
    if (!name.IsEmpty() && end && !*end) {
        return GetDlgItem(static_cast<int>(id));
    }
    return nullptr;
}

bool CDialog::performStep(const UiAction& action, CString& error) {
    if (action.verb == L"key") {
        static const struct {
            const wchar_t* name;
            int key;
            bool ctrl;
        } kKeys[] = {{L"enter", VK_RETURN, false},  {L"esc", VK_ESCAPE, false},
                     {L"delete", VK_DELETE, false}, {L"f2", VK_F2, false},
                     {L"ctrl+c", 'C', true},        {L"ctrl+v", 'V', true}};
        CString name = action.arguments.empty() ? CString() : action.arguments[0];
        const auto* known = std::find_if(std::begin(kKeys), std::end(kKeys),
                                         [&](const auto& k) { return name == k.name; });
        if (known == std::end(kKeys)) {
            error = L"unknown key \"" + name + L"\" (enter, esc, delete, f2, ctrl+c, ctrl+v)";
            return false;
        }
        // A control with the focus that edits in place takes Enter and Esc first.
        CWnd* focus = GetFocus();
        for (CWnd* w = focus; w && w != this; w = w->GetParent()) {
            // A refusal on the way up is no error for the step, as the dialog still has its own
            // handling below, so the text is dropped.
            CString ignored;
            if (w->PerformAction(action, ignored)) {
                return true;
            }
        }
        if (known->key == VK_RETURN || known->key == VK_ESCAPE) {
            // Sent as a button command, so the keys take the same path through OnCommand as a
            // click on OK or Cancel.
            SendMessage(WM_COMMAND,
                        MAKEWPARAM(known->key == VK_RETURN ? IDOK : IDCANCEL, BN_CLICKED), 0);
            return true;
        }
        if (!focus || focus == this) {
            error = L"no control has the focus for the key " + name;
            return false;
        }
        // Ctrl must be down before the message, as a WM_KEYDOWN handler can learn of it only from
        // the key state. Afterwards it returns to what the action itself holds.
        uiSetKeyDown(VK_CONTROL, known->ctrl || action.ctrl);
        focus->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(known->key));
        uiSetKeyDown(VK_CONTROL, action.ctrl);
        return true;
    }
    if (action.verb == L"resize") {
        int width = 0, height = 0;
        if (!action.intArgument(0, width) || !action.intArgument(1, height) || width <= 0 ||
            height <= 0) {
            error = L"\"resize\" needs a width and a height";
            return false;
        }
        MoveWindow(m_rect.left, m_rect.top, width, height);
        return true;
    }
    CWnd* control = controlNamed(action.control);
    if (!control) {
        error = L"the dialog " + dialogName() + L" has no control " + action.control;
        return false;
    }
    // Hidden controls are refused here for all verbs; whether a disabled one accepts the step is
    // left to the control.
    if (!control->IsWindowVisible()) {
        error = L"the control " + action.control + L" is hidden";
        return false;
    }
    return control->PerformAction(action, error);
}

CString CDialog::renderPicture() const {
    // Leaves a pixel on each side and 22 for the caption: a dialog of 200 by 100 gives a picture
    // of 202 by 124.
    UiPicture picture(m_rect.Width() + 2, m_rect.Height() + 24);
    DrawPicture(picture, CPoint(1, 1));
    return picture.svg();
}

void CDialog::DrawPicture(UiPicture& picture, CPoint origin) const {
    constexpr int kCaptionHeight = 22;
    picture.rect(CRect(origin, CSize(m_rect.Width(), m_rect.Height() + kCaptionHeight)),
                 GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW));
    CRect caption(origin, CSize(m_rect.Width(), kCaptionHeight));
    picture.rect(caption, GetSysColor(COLOR_HIGHLIGHT), CLR_DEFAULT);
    picture.text(CRect(caption.left + 4, caption.top, caption.right, caption.bottom), m_text,
                 GetSysColor(COLOR_HIGHLIGHTTEXT), true);
    // m_rect does not include the caption, so the children are shifted down by its height.
    drawChildren(picture, origin + CPoint(0, kCaptionHeight));
}

BOOL CDialog::OnInitDialog() {
    // Fills the controls from the members; an override that does not call the base must do this
    // itself.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A field that fails validation keeps the dialog open.
    if (UpdateData(TRUE)) {
        EndDialog(IDOK);
    }
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The window's own handlers go first, so one that handles IDOK or IDCANCEL replaces the
    // default OnOK or OnCancel.
    if (CWnd::OnCommand(wParam, lParam)) {
        return TRUE;
    }
    UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code != BN_CLICKED) {
        return FALSE;
    }
    if (id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

void CDialog::OnKeyDown(UINT key, UINT, UINT) {
    if (key == VK_RETURN) {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    } else if (key == VK_ESCAPE) {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
}

void CDialog::OnSize(UINT, int cx, int cy) {
    CSize now(cx, cy);
    CSize before = m_lastSize;
    // Updated before onResized, so a resize made from within it is compared with the new size. A
    // zero earlier size means there is no baseline yet and nothing is reported.
    m_lastSize = now;
    if (before.cx && before.cy && !(before == now)) {
        onResized(before, now);
    }
}

void CDialog::onResized(CSize, CSize) {}

CAcUiDialog::CAcUiDialog(UINT templateId, CWnd* parent, HINSTANCE) : CDialog(templateId, parent) {}

CString CAcUiDialog::dialogName() const {
    return m_dialogName.IsEmpty() ? CDialog::dialogName() : m_dialogName;
}

BOOL CAcUiDialog::OnInitDialog() {
    BOOL result = CDialog::OnInitDialog();
    // The template layout must be recorded before the kept position is applied, because onResized
    // works out its offsets from these values.
    m_initialSize = m_rect.Size();
    m_initialRects.clear();
    for (CWnd* child : children()) {
        m_initialRects[static_cast<UINT>(child->GetDlgCtrlID())] = child->windowRect();
    }
    CRect kept;
    // An empty kept rectangle is ignored, and the dialog stays at its default place.
    if (dialogPositionStore().load(dialogName(), kept) && kept.Width() > 0 && kept.Height() > 0) {
        MoveWindow(kept);
    }
    return result;
}

void CAcUiDialog::OnDestroy() {
    // Saved while the window still has a rectangle, and whichever way the dialog ended, Cancel
    // included.
    CRect now;
    GetWindowRect(&now);
    dialogPositionStore().save(dialogName(), now);
    CDialog::OnDestroy();
}

void CAcUiDialog::onResized(CSize, CSize newSize) {
    // From the template rectangles, so that resizing back and forth does not drift.
    int dx = newSize.cx - m_initialSize.cx, dy = newSize.cy - m_initialSize.cy;
    std::map<UINT, CRect> placed;
    for (const DialogResizeRule& rule : m_resizeRules) {
        auto initial = m_initialRects.find(rule.controlId);
        if (initial == m_initialRects.end()) {
            continue;
        }
        // emplace keeps an entry that is already there, so several rules for one control add up on
        // the same rectangle.
        CRect& r = placed.emplace(rule.controlId, initial->second).first->second;
        // Each rule takes a percentage of the change: growing by 50 at 50 percent gives 25. The
        // division truncates toward zero, so 5 gives 2 and -5 gives -2.
        int shareX = dx * rule.percent / 100, shareY = dy * rule.percent / 100;
        if (rule.rule & kResizeMoveX) {
            r.OffsetRect(shareX, 0);
        }
        if (rule.rule & kResizeMoveY) {
            r.OffsetRect(0, shareY);
        }
        if (rule.rule & kResizeGrowX) {
            r.right += shareX;
        }
        if (rule.rule & kResizeGrowY) {
            r.bottom += shareY;
        }
    }
    // Controls move once, after all rules are summed. Ids whose control no longer exists are
    // skipped.
    for (const auto& [id, r] : placed) {
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) {
            control->MoveWindow(r);
        }
    }
}
