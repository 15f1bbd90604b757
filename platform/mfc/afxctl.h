// Stands in for MFC's hosting of ActiveX controls: a window made with CWnd::CreateControl
// holds the control registered under the class id, and reaches its dispatch interface
// through GetProperty, SetProperty and InvokeHelper (typed by VARTYPE, as MFC's are). The
// control draws itself in the dialog's picture.
#pragma once

#include "mfc/afxgdi.h"
#include "mfc/oleauto.h"

#include <functional>
#include <memory>
#include <vector>

typedef LONG DISPID;
struct IUnknown;

constexpr VARTYPE VT_UNKNOWN = 13;
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr DISPID DISPID_ENABLED = -514;
constexpr DISPID DISPID_ABOUTBOX = -552;
// Parameter lists of InvokeHelper: one VARTYPE byte per argument.
#define VTS_NONE reinterpret_cast<const BYTE*>("")
#define VTS_BSTR reinterpret_cast<const BYTE*>("\x08")
#define VTS_UNKNOWN reinterpret_cast<const BYTE*>("\x0D")

class UiPicture;

// A value crossing the dispatch interface.
struct UiDispatchValue {
    VARTYPE type = VT_EMPTY;
    CString text;               // VT_BSTR
    LONG number = 0;            // VT_I4, VT_BOOL (0 or -1)
    IUnknown* object = nullptr; // VT_UNKNOWN
};

class UiActiveXControl {
public:
    virtual ~UiActiveXControl() = default;
    // False when the control has no such property or the type is not the property's.
    virtual bool getProperty(DISPID id, UiDispatchValue& value) const = 0;
    virtual bool setProperty(DISPID id, const UiDispatchValue& value) = 0;
    virtual bool invoke(DISPID id, const std::vector<UiDispatchValue>& arguments,
                        UiDispatchValue& result) = 0;
    virtual void draw(UiPicture& picture, const CRect& box) const = 0;
};

using ActiveXFactory = std::function<std::unique_ptr<UiActiveXControl>()>;
// Class ids are written "{8695A9D3-8E23-11D0-AFB0-B4F2CFB06B7E}" (case ignored).
void registerActiveXControl(const CString& classId, ActiveXFactory factory);
std::unique_ptr<UiActiveXControl> createActiveXControl(const CString& classId);

// The slide viewer that stands in for the outside slide-viewer control: it keeps its
// properties, loads slide files (".sld") and draws their vectors.
extern const wchar_t* const kSlideViewerClassId;
std::unique_ptr<UiActiveXControl> makeSlideViewerControl();
