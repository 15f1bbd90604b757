/*
 * Keeps a table from class id to factory and lets a window own one control made from it. Calls on
 * the window turn C variadic arguments into UiDispatchValue records, hand them to the control and
 * write a typed answer back through an untyped pointer. A window without a control ignores these
 * calls, so the caller's output variable keeps its old value.
 */
#include "mfc/afxctl.h"

#include "mfc/afxwin.h"

#include <cstdarg>
#include <map>

namespace {

// Built on first use, so a registration made during static initialisation finds the table ready.
// Keys are upper case; registration and lookup both convert, which is what makes class ids
// case-insensitive.
std::map<CString, ActiveXFactory>& controls() {
    static std::map<CString, ActiveXFactory> table = {
        {CString(kSlideViewerClassId).MakeUpper(), makeSlideViewerControl}};
    return table;
}

// Reads one argument of the given type from a C argument list.
UiDispatchValue readArgument(VARTYPE type, va_list& arguments) {
    // C varargs carry no types, so the caller must pass exactly what the type implies: a wide
    // string pointer, an int or an IUnknown pointer.
    UiDispatchValue value;
    value.type = type;
    switch (type) {
    case VT_BSTR: {
        const wchar_t* text = va_arg(arguments, const wchar_t*);
        value.text = text ? text : L"";
        break;
    }
    case VT_BOOL:
        // Any non-zero argument becomes -1, so 1 and 7 are both stored as -1.
        value.number = va_arg(arguments, int) ? -1 : 0;
        break;
    case VT_UNKNOWN:
        value.object = va_arg(arguments, IUnknown*);
        break;
    default:
        value.number = va_arg(arguments, int);
        break;
    }
    return value;
}

// The target must be a CString for VT_BSTR, a BOOL for VT_BOOL and a LONG for VT_I4. Other types
// write nothing.
void writeResult(const UiDispatchValue& value, VARTYPE type, void* out) {
    if (!out) {
        return;
    }
    switch (type) {
    case VT_BSTR:
        *static_cast<CString*>(out) = value.text;
        break;
    case VT_BOOL:
        *static_cast<BOOL*>(out) = value.number != 0;
        break;
    case VT_I4:
        *static_cast<LONG*>(out) = value.number;
        break;
    default:
        break;
    }
}

} // namespace

void registerActiveXControl(const CString& classId, ActiveXFactory factory) {
    controls()[CString(classId).MakeUpper()] = std::move(factory);
}

std::unique_ptr<UiActiveXControl> createActiveXControl(const CString& classId) {
    auto it = controls().find(CString(classId).MakeUpper());
    return it == controls().end() ? nullptr : it->second();
}

BOOL CWnd::CreateControl(const wchar_t* classId, const wchar_t* windowName, DWORD style,
                         const RECT& rect, CWnd* parent, UINT id) {
    std::unique_ptr<UiActiveXControl> control = createActiveXControl(classId ? classId : L"");
    // The control is made first, so an unknown class id fails before a window is created. If the
    // window fails, the unique_ptr frees the control.
    if (!control || !CWnd::Create(L"ActiveX", windowName, style, rect, parent, id)) {
        return FALSE; // no control registered under that class id
    }
    m_control = std::move(control);
    return TRUE;
}

void CWnd::GetProperty(DISPID id, VARTYPE type, void* value) const {
    UiDispatchValue read;
    // No conversion takes place: a VT_I4 property asked for as VT_BOOL leaves the value untouched.
    if (m_control && m_control->getProperty(id, read) && read.type == type) {
        writeResult(read, type, value);
    }
}

void CWnd::SetProperty(DISPID id, VARTYPE type, ...) {
    va_list arguments;
    va_start(arguments, type);
    UiDispatchValue value = readArgument(type, arguments);
    va_end(arguments);
    if (m_control) {
        m_control->setProperty(id, value);
    }
}

void CWnd::InvokeHelper(DISPID id, WORD flags, VARTYPE resultType, void* result,
                        const BYTE* parameterTypes, ...) {
    std::vector<UiDispatchValue> values;
    va_list arguments;
    va_start(arguments, parameterTypes);
    // The list ends at a zero byte, so "\x08" reads one string. A null or empty list reads
    // nothing.
    for (const BYTE* p = parameterTypes; p && *p; ++p) {
        values.push_back(readArgument(*p, arguments));
    }
    va_end(arguments);
    if (!m_control) {
        return;
    }
    UiDispatchValue answer;
    // When several flags are set, a method call wins over a property get, and a get over a put.
    if (flags & DISPATCH_METHOD) {
        if (m_control->invoke(id, values, answer)) {
            writeResult(answer, resultType, result);
        }
    } else if (flags & DISPATCH_PROPERTYGET) {
        GetProperty(id, resultType, result);
    } else if ((flags & DISPATCH_PROPERTYPUT) && !values.empty()) {
        m_control->setProperty(id, values.front());
    }
}
