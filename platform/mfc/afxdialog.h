// Stands in for MFC's dialogs and the host's dialog base. A dialog template is data (its
// id, caption, size and controls); DoModal makes the window and its controls from it, runs
// the data exchange and OnInitDialog, then hands the dialog to the UI service's runner until
// EndDialog. OnDestroy runs with the end code frozen. The host's base CAcUiDialog adds the
// dialog name under which its position is kept, the icon, and resize rules.
#pragma once

#include "mfc/afxctrl.h"
#include "mfc/uiservice.h"

#include <map>
#include <memory>
#include <vector>

// The kinds of controls a template holds; a custom control names its window class.
enum class DialogControlKind {
    kPushButton,
    kDefPushButton,
    kCheckBox,
    kRadioButton,
    kGroupBox,
    kStatic,
    kEdit,
    kComboBox, // the style says drop-down or drop-down list
    kListBox,
    kCustom,
};

struct DialogControlTemplate {
    UINT id = 0;
    CString name; // the symbolic id ("IDOK", "IDC_GRID") by which scripts name it
    DialogControlKind kind = DialogControlKind::kStatic;
    CString text;
    CRect rect;
    DWORD style = 0;
    CString className; // for kCustom: "SysTreeView32", "MFCGridCtrl" ...
};

struct DialogTemplate {
    UINT id = 0;
    CString caption;
    CSize size;
    std::vector<DialogControlTemplate> controls;
};

// Templates are registered by the module that owns them (as its resources are linked in).
void registerDialogTemplate(const DialogTemplate& dialogTemplate);
void unregisterDialogTemplate(UINT id);
const DialogTemplate* findDialogTemplate(UINT id);

// Makes the native window of a custom control class; components register their classes.
using WindowFactory = std::function<std::unique_ptr<CWnd>()>;
void registerWindowClass(const CString& className, WindowFactory factory);

// The module's resources: a handle pushed while a module's dialog runs and popped on every
// way out. The stack must be empty again when the module's call returns.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);
void uiPushResourceHandle(HINSTANCE instance);
bool uiPopResourceHandle();
size_t uiResourceStackDepth();
// Pushes the module's handle for the life of the object.
class CAcModuleResourceOverride {
public:
    CAcModuleResourceOverride();
    ~CAcModuleResourceOverride();
    CAcModuleResourceOverride(const CAcModuleResourceOverride&) = delete;
    CAcModuleResourceOverride& operator=(const CAcModuleResourceOverride&) = delete;
};

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    bool failed = false;
    CString failure;
};
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);
void DDX_Text(CDataExchange* exchange, int id, CString& value);
void DDX_Text(CDataExchange* exchange, int id, int& value);
void DDX_Text(CDataExchange* exchange, int id, double& value);
void DDX_Check(CDataExchange* exchange, int id, int& value);
void DDX_CBIndex(CDataExchange* exchange, int id, int& index);
void DDX_CBString(CDataExchange* exchange, int id, CString& value);

class CDialog : public CWnd, public UiModalDialog {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    // -1 when the template is missing (the dialog could not be created).
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void SetIcon(HICON icon, BOOL big) { (big ? m_bigIcon : m_smallIcon) = icon; }
    HICON GetIcon(BOOL big) const { return big ? m_bigIcon : m_smallIcon; }

    CString dialogName() const override;
    bool endedWith(INT_PTR& code) const override;
    bool running() const { return m_running; }
    bool ended() const { return m_ended; }
    UINT templateId() const { return m_templateId; }
    const DialogTemplate* dialogTemplate() const { return m_template; }
    // A control by its template name or its id written as a number; null when none.
    CWnd* controlNamed(const CString& name) const;
    // Plays one action of a script on the dialog; false with a message naming what was
    // wrong (a control that does not exist, an action it does not take).
    virtual bool performStep(const UiAction& action, CString& error);
    // The dialog's current state as an SVG picture.
    CString renderPicture() const;
    void DrawPicture(UiPicture& picture, CPoint origin) const override;

protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange*) {}
    virtual void OnOK();
    virtual void OnCancel();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    // Called when a runner resizes the dialog, after the window has its new size.
    virtual void onResized(CSize oldSize, CSize newSize);
    void OnSize(UINT type, int cx, int cy) override;

    UINT m_templateId;
    CWnd* m_pParentWnd;

private:
    bool createFromTemplate();

    const DialogTemplate* m_template = nullptr;
    bool m_running = false;
    bool m_ended = false;
    bool m_frozen = false;
    int m_result = IDCANCEL;
    CSize m_lastSize;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
};

// Keeps dialog positions by dialog name; the registry provides the lasting store, and
// without one they are kept for the session.
class DialogPositionStore {
public:
    virtual ~DialogPositionStore() = default;
    virtual bool load(const CString& dialogName, CRect& rect) = 0;
    virtual void save(const CString& dialogName, const CRect& rect) = 0;
};
void setDialogPositionStore(DialogPositionStore* store);
DialogPositionStore& dialogPositionStore();

// Resize rules: move horizontally, move vertically, grow horizontally, grow vertically,
// each by a percentage of the dialog's change in size.
constexpr UINT kResizeMoveX = 1;
constexpr UINT kResizeMoveY = 2;
constexpr UINT kResizeGrowX = 16;
constexpr UINT kResizeGrowY = 32;
struct DialogResizeRule {
    UINT controlId;
    UINT rule;
    int percent;
};

HICON AfxLoadIcon(UINT iconId);

class CAcUiDialog : public CDialog {
public:
    explicit CAcUiDialog(UINT templateId, CWnd* parent = nullptr, HINSTANCE resources = nullptr);
    // The name under which the host keeps the dialog's size and position.
    void SetDialogName(const wchar_t* name) { m_dialogName = name; }
    CString dialogName() const override;
    void setResizeRules(std::vector<DialogResizeRule> rules) { m_resizeRules = std::move(rules); }

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    void onResized(CSize oldSize, CSize newSize) override;

private:
    CString m_dialogName;
    std::vector<DialogResizeRule> m_resizeRules;
    std::map<UINT, CRect> m_initialRects;
    CSize m_initialSize;
};
