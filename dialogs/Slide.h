// The window through which the module can host the slide-viewer control (slide files are what
// the slide picker lets the user choose). Its properties and methods are the control's
// dispatch interface; nothing in the module creates one yet.
#pragma once

#include "mfc/afxctl.h"
#include "mfc/afxwin.h"

class CSlide : public CWnd {
    DECLARE_DYNCREATE(CSlide)
public:
    CSlide() = default;
    ~CSlide() override = default;

    static CString GetClsid();
    // The class name and the creation context are not used: the control is made by class id.
    BOOL Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                CWnd* parent, UINT id, void* context = nullptr) override;

    // The properties by dispatch id (1 and 11 text, 2 and 3 integers, 4 to 8 and 12
    // booleans); the stand-in control shows the slide file named by property 1.
    CString GetStringProperty(DISPID id) const;
    void SetStringProperty(DISPID id, const CString& value);
    LONG GetLongProperty(DISPID id) const;
    void SetLongProperty(DISPID id, LONG value);
    BOOL GetBoolProperty(DISPID id) const;
    void SetBoolProperty(DISPID id, BOOL value);
    CString GetSlideFile() const { return GetStringProperty(1); }
    void SetSlideFile(const CString& path) { SetStringProperty(1, path); }
    BOOL GetEnabled() const { return GetBoolProperty(DISPID_ENABLED); }
    void SetEnabled(BOOL enabled) { SetBoolProperty(DISPID_ENABLED, enabled); }

    // Methods: 9 takes an interface, 10 a text and answers an integer (the stand-in loads
    // that slide file and answers its number of vectors, -1 when it is not a slide).
    void SetSource(IUnknown* source);
    LONG LoadSlide(const CString& path);
    void AboutBox();
};
