/*
 * Wraps an ActiveX control in a window class: creation goes by class id, and properties and
 * methods go through the control's dispatch interface by number. The typed accessors differ just
 * in the variant type they name, which must agree with the C++ type passed along.
 */
#include "dialogs/Slide.h"

IMPLEMENT_DYNCREATE(CSlide, CWnd)

namespace {

constexpr DISPID kSourceMethod = 9;
constexpr DISPID kLoadMethod = 10;

} // namespace

CString CSlide::GetClsid() {
    return kSlideViewerClassId;
}

BOOL CSlide::Create(const wchar_t*, const wchar_t* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, void*) {
    return CreateControl(GetClsid(), windowName, style, rect, parent, id);
}

CString CSlide::GetStringProperty(DISPID id) const {
    CString value;
    GetProperty(id, VT_BSTR, &value);
    return value;
}

void CSlide::SetStringProperty(DISPID id, const CString& value) {
    // The value travels through a variable argument list, so the raw text pointer is passed
    // instead of the CString object.
    SetProperty(id, VT_BSTR, value.GetString());
}

LONG CSlide::GetLongProperty(DISPID id) const {
    LONG value = 0;
    GetProperty(id, VT_I4, &value);
    return value;
}

void CSlide::SetLongProperty(DISPID id, LONG value) {
    SetProperty(id, VT_I4, static_cast<int>(value));
}

BOOL CSlide::GetBoolProperty(DISPID id) const {
    BOOL value = FALSE;
    GetProperty(id, VT_BOOL, &value);
    return value;
}

void CSlide::SetBoolProperty(DISPID id, BOOL value) {
    SetProperty(id, VT_BOOL, static_cast<int>(value));
}

void CSlide::SetSource(IUnknown* source) {
    InvokeHelper(kSourceMethod, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_UNKNOWN, source);
}

LONG CSlide::LoadSlide(const CString& path) {
    // Preset to the failure answer, so -1 is returned if the call writes no result.
    LONG answer = -1;
    InvokeHelper(kLoadMethod, DISPATCH_METHOD, VT_I4, &answer, VTS_BSTR, path.GetString());
    return answer;
}

void CSlide::AboutBox() {
    InvokeHelper(DISPID_ABOUTBOX, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
}
