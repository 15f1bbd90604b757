// Stands in for the standard controls as models: buttons (push, check, radio), statics,
// group boxes, edits, combo boxes (with their list and the height of their drop-down
// part) and list boxes. A person's actions reach them as the messages the real controls
// send their parent (BN_CLICKED, EN_CHANGE, CBN_SELCHANGE ...).
#pragma once

#include "mfc/afxwin.h"

#include <vector>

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

// The entries of a combo box or list box, with the selected one (-1: none).
class ControlItems {
public:
    int add(const wchar_t* text, bool sorted);
    int insert(int index, const wchar_t* text);
    // The number left, -1 for an index outside the list.
    int erase(UINT index);
    void clear() {
        m_items.clear();
        selected = -1;
    }
    int count() const { return static_cast<int>(m_items.size()); }
    // The first entry after startAfter (-1: from the top, wrapping round) equal to text, or
    // beginning with it, case ignored; -1 when none is.
    int find(int startAfter, const wchar_t* text, bool prefix) const;
    CString text(int index) const { return valid(index) ? m_items[index].text : CString(); }
    DWORD_PTR data(int index) const {
        return valid(index) ? m_items[index].data : static_cast<DWORD_PTR>(-1);
    }
    int setData(int index, DWORD_PTR data);
    bool valid(int index) const { return index >= 0 && index < count(); }

    int selected = -1;

private:
    struct Item {
        CString text;
        DWORD_PTR data = 0;
    };
    std::vector<Item> m_items;
};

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
    int AddString(const wchar_t* text) { return m_items.add(text, m_style & CBS_SORT); }
    int InsertString(int index, const wchar_t* text) { return m_items.insert(index, text); }
    int DeleteString(UINT index) { return m_items.erase(index); }
    void ResetContent();
    int GetCount() const { return m_items.count(); }
    int GetCurSel() const { return m_items.selected; }
    int SetCurSel(int index);
    int FindStringExact(int startAfter, const wchar_t* text) const {
        return m_items.find(startAfter, text, false);
    }
    int SelectString(int startAfter, const wchar_t* text);
    void GetLBText(int index, CString& text) const { text = m_items.text(index); }
    int GetLBTextLen(int index) const {
        return m_items.valid(index) ? m_items.text(index).GetLength() : CB_ERR;
    }
    DWORD_PTR GetItemData(int index) const { return m_items.data(index); }
    int SetItemData(int index, DWORD_PTR data) { return m_items.setData(index, data); }
    // The height of the open list; the template's rectangle height by default, and the
    // window's height after it is sized (on Windows a drop-down combo box's window height
    // is that of its open list).
    int dropDownHeight() const { return m_dropDownHeight; }
    void setDropDownHeight(int height) { m_dropDownHeight = height; }
    int GetDroppedWidth() const { return m_droppedWidth ? m_droppedWidth : m_rect.Width(); }
    int SetDroppedWidth(UINT width);
    BOOL GetDroppedState() const { return m_dropped; }
    // -1: the selection field's height; otherwise that of a list item (one text line).
    int GetItemHeight(int index) const;
    void ShowDropDown(BOOL show = TRUE);
    bool editable() const {
        return (m_style & 0x3) == CBS_DROPDOWN || (m_style & 0x3) == CBS_SIMPLE;
    }
    bool PerformAction(const UiAction& action, CString& error) override;
    void DrawPicture(UiPicture& picture, CPoint origin) const override;

protected:
    int OnCreate() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    ControlItems m_items;
    int m_dropDownHeight = 0;
    int m_droppedWidth = 0;
    bool m_dropped = false;
};

class CListBox : public CWnd {
public:
    CListBox() { m_className = L"ListBox"; }
    int AddString(const wchar_t* text) { return m_items.add(text, m_style & LBS_SORT); }
    int InsertString(int index, const wchar_t* text) { return m_items.insert(index, text); }
    int DeleteString(UINT index) { return m_items.erase(index); }
    void ResetContent() { m_items.clear(); }
    int GetCount() const { return m_items.count(); }
    int GetCurSel() const { return m_items.selected; }
    int SetCurSel(int index) {
        m_items.selected = m_items.valid(index) ? index : LB_ERR;
        return m_items.selected;
    }
    int FindStringExact(int startAfter, const wchar_t* text) const {
        return m_items.find(startAfter, text, false);
    }
    void GetText(int index, CString& text) const { text = m_items.text(index); }
    DWORD_PTR GetItemData(int index) const { return m_items.data(index); }
    int SetItemData(int index, DWORD_PTR data) { return m_items.setData(index, data); }
    bool PerformAction(const UiAction& action, CString& error) override;
    void DrawPicture(UiPicture& picture, CPoint origin) const override;

private:
    ControlItems m_items;
};
