// Stands in for the standard controls as models: buttons (push, check, radio), statics,
// group boxes, edits, combo boxes (with their list and the height of their drop-down
// part) and list boxes. A person's actions reach them as the messages the real controls
// send their parent (BN_CLICKED, EN_CHANGE, CBN_SELCHANGE ...).
#pragma once

#include "mfc/afxwin.h"

constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD CBS_SIMPLE = 0x1;
constexpr DWORD CBS_DROPDOWN = 0x2;
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr DWORD CBS_SORT = 0x100;
constexpr DWORD LBS_SORT = 0x2;
constexpr DWORD LBS_EXTENDEDSEL = 0x800;
constexpr DWORD ES_READONLY = 0x800;
constexpr DWORD ES_MULTILINE = 0x4;

constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int CB_ERR = -1;
constexpr int LB_ERR = -1;

class CButton : public CWnd {
public:
    CButton() { m_className = L"Button"; }
    int GetCheck() const { return m_check; }
    void SetCheck(int check) { m_check = check; }
    UINT GetButtonStyle() const { return m_style & BS_TYPEMASK; }
    bool isCheckBox() const;
    bool PerformAction(const UiAction& action, CString& error) override;
    void DrawPicture(UiPicture& picture, CPoint origin) const override;

private:
    int m_check = BST_UNCHECKED;
};

class CStatic : public CWnd {
public:
    CStatic() { m_className = L"Static"; }
    void DrawPicture(UiPicture& picture, CPoint origin) const override;
};

class CEdit : public CWnd {
public:
    CEdit() { m_className = L"Edit"; }
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const wchar_t* text, BOOL canUndo = FALSE);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    void LimitText(int chars) { m_limit = chars; }
    // Typing: the text is replaced, EN_CHANGE goes to the parent.
    bool PerformAction(const UiAction& action, CString& error) override;
    void DrawPicture(UiPicture& picture, CPoint origin) const override;

private:
    int m_selStart = 0;
    int m_selEnd = 0;
    int m_limit = 0;
};

class CComboBox : public CWnd {
public:
    CComboBox() { m_className = L"ComboBox"; }
    int AddString(const wchar_t* text);
    int InsertString(int index, const wchar_t* text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    int GetCurSel() const { return m_selected; }
    int SetCurSel(int index);
    int FindStringExact(int startAfter, const wchar_t* text) const;
    int SelectString(int startAfter, const wchar_t* text);
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    // The height of the open list; the template's rectangle height by default.
    int dropDownHeight() const { return m_dropDownHeight; }
    void setDropDownHeight(int height) { m_dropDownHeight = height; }
    int GetDroppedWidth() const { return m_droppedWidth ? m_droppedWidth : m_rect.Width(); }
    int SetDroppedWidth(UINT width);
    BOOL GetDroppedState() const { return m_dropped; }
    void ShowDropDown(BOOL show = TRUE);
    bool editable() const {
        return (m_style & 0x3) == CBS_DROPDOWN || (m_style & 0x3) == CBS_SIMPLE;
    }
    bool PerformAction(const UiAction& action, CString& error) override;
    void DrawPicture(UiPicture& picture, CPoint origin) const override;

protected:
    int OnCreate() override;

private:
    struct Item {
        CString text;
        DWORD_PTR data = 0;
    };
    std::vector<Item> m_items;
    int m_selected = CB_ERR;
    int m_dropDownHeight = 0;
    int m_droppedWidth = 0;
    bool m_dropped = false;
};

class CListBox : public CWnd {
public:
    CListBox() { m_className = L"ListBox"; }
    int AddString(const wchar_t* text);
    int InsertString(int index, const wchar_t* text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    int GetCurSel() const { return m_selected; }
    int SetCurSel(int index);
    int FindStringExact(int startAfter, const wchar_t* text) const;
    void GetText(int index, CString& text) const;
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    bool PerformAction(const UiAction& action, CString& error) override;
    void DrawPicture(UiPicture& picture, CPoint origin) const override;

private:
    struct Item {
        CString text;
        DWORD_PTR data = 0;
    };
    std::vector<Item> m_items;
    int m_selected = LB_ERR;
};
