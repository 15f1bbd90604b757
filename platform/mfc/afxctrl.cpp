/*
 * Gives the model controls their list handling, drawing and reactions to a person's steps.
 * PerformAction checks the step, changes the model and then notifies the parent through
 * commandParent, so a handler reads the state that the notice reports. Verbs a control does not
 * handle go to CWnd::PerformAction. Combo and list boxes both keep their entries in ControlItems,
 * which renumbers the selection as entries come and go.
 */
#include "mfc/afxctrl.h"

#include "mfc/uiaction.h"
#include "mfc/uipicture.h"

namespace {

// Tests only that an argument is present; an empty string passes, so typing "" can clear an edit.
bool needsArgument(const UiAction& action, CString& error) {
    if (action.arguments.empty()) {
        error = L"\"" + action.verb + L" " + action.control + L"\" needs a text";
        return false;
    }
    return true;
}

CRect box(CPoint origin, CSize size) {
    return CRect(origin, size);
}

} // namespace

int ControlItems::add(const wchar_t* text, bool sorted) {
    CString item(text);
    int at = count();
    if (sorted) {
        at = 0;
        // Equal texts are passed over, so a new entry lands after its equals: adding "b" to "a",
        // "B", "c" gives index 2. The result is sorted only if the list already was.
        while (at < count() && m_items[static_cast<size_t>(at)].text.CompareNoCase(item) <= 0) {
            ++at;
        }
    }
    return insert(at, item);
}

int ControlItems::insert(int index, const wchar_t* text) {
    // An index outside the list, -1 included, appends.
    if (index < 0 || index > count()) {
        index = count();
    }
    m_items.insert(m_items.begin() + index, Item{text, 0});
    // The selection follows its entry: with entry 2 selected, inserting at 1 makes it 3, and
    // inserting at 3 leaves it at 2. No selection (-1) stays -1, as index is never negative here.
    if (selected >= index) {
        ++selected;
    }
    return index;
}

int ControlItems::erase(UINT index) {
    // The index is unsigned, so a caller's -1 arrives as a huge number and is refused here.
    if (index >= m_items.size()) {
        return -1;
    }
    m_items.erase(m_items.begin() + index);
    // Erasing the selected entry leaves nothing selected; erasing an earlier one moves the
    // selection down with its entry.
    if (selected == static_cast<int>(index)) {
        selected = -1;
    } else if (selected > static_cast<int>(index)) {
        --selected;
    }
    return count();
}

int ControlItems::find(int startAfter, const wchar_t* text, bool prefix) const {
    CString wanted(text);
    int total = count();
    for (int step = 1; step <= total; ++step) {
        // With three entries and startAfter 1, the steps visit 2, 0 and 1, so the starting entry
        // is tried last. With -1 they visit 0, 1 and 2. An empty list never enters the loop, which
        // keeps the remainder from dividing by zero.
        int i = ((startAfter < 0 ? -1 : startAfter) + step) % total;
        CString candidate = m_items[static_cast<size_t>(i)].text;
        // In prefix mode an empty text matches the first entry looked at. An entry shorter than
        // the text is compared whole and does not match.
        if ((prefix ? candidate.Left(wanted.GetLength()) : candidate).CompareNoCase(wanted) == 0) {
            return i;
        }
    }
    return -1;
}

int ControlItems::setData(int index, DWORD_PTR data) {
    if (!valid(index)) {
        return -1;
    }
    m_items[static_cast<size_t>(index)].data = data;
    return 0;
}

// Radio buttons count too, so the "check" verb and the drawn mark serve both kinds. Push buttons
// and group boxes do not.
bool CButton::isCheckBox() const {
    UINT kind = GetButtonStyle();
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
           kind == BS_AUTORADIOBUTTON;
}

bool CButton::PerformAction(const UiAction& action, CString& error) {
    if (!IsWindowEnabled()) {
        error = L"the button " + action.control + L" is disabled";
        return false;
    }
    if (action.verb == L"click") {
        SetFocus();
        UINT kind = GetButtonStyle();
        // Only the auto kinds change their own mark on a click. BS_CHECKBOX and BS_RADIOBUTTON
        // leave that to the parent's BN_CLICKED handler.
        if (kind == BS_AUTOCHECKBOX) {
            m_check = m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        } else if (kind == BS_AUTORADIOBUTTON) {
            m_check = BST_CHECKED;
        }
        commandParent(BN_CLICKED);
        return true;
    }
    if (action.verb == L"check" && isCheckBox()) {
        if (!needsArgument(action, error)) {
            return false;
        }
        // Only the text "on" asks for a mark; any other argument asks for none.
        int wanted = action.arguments[0] == L"on" ? BST_CHECKED : BST_UNCHECKED;
        // A button already in the wanted state succeeds silently, so the parent hears only of real
        // changes. Unlike a click, this sets the mark for the non-auto kinds as well.
        if (wanted != m_check) {
            SetFocus();
            m_check = wanted;
            commandParent(BN_CLICKED);
        }
        return true;
    }
    return CWnd::PerformAction(action, error);
}

void CButton::DrawPicture(UiPicture& picture, CPoint origin) const {
    // Only the size comes from m_rect; the position is the caller's, so a control can be drawn at
    // any offset in the picture.
    CRect r = box(origin, m_rect.Size());
    COLORREF text = IsWindowEnabled() ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
    UINT kind = GetButtonStyle();
    if (kind == BS_GROUPBOX) {
        // The frame starts 6 pixels down so that its top edge runs through the middle of the
        // 13-pixel caption line.
        picture.rect(CRect(r.left, r.top + 6, r.right, r.bottom), CLR_DEFAULT,
                     GetSysColor(COLOR_BTNSHADOW));
        picture.text(CRect(r.left + 6, r.top, r.right - 6, r.top + 13), m_text, text);
        return;
    }
    if (isCheckBox()) {
        // Centres a 12-pixel square vertically: in a button 20 high it spans 4 to 16 below the
        // top. The text starts at 16, leaving a 4-pixel gap.
        CRect mark(r.left, r.top + (r.Height() - 12) / 2, r.left + 12,
                   r.top + (r.Height() + 12) / 2);
        picture.rect(mark, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT));
        if (m_check == BST_CHECKED) {
            picture.line(CPoint(mark.left + 2, mark.top + 6),
                         CPoint(mark.left + 5, mark.bottom - 3), text);
            picture.line(CPoint(mark.left + 5, mark.bottom - 3),
                         CPoint(mark.right - 2, mark.top + 2), text);
        }
        picture.text(CRect(r.left + 16, r.top, r.right, r.bottom), m_text, text);
        return;
    }
    picture.rect(r, GetSysColor(COLOR_BTNFACE),
                 kind == BS_DEFPUSHBUTTON ? GetSysColor(COLOR_HIGHLIGHT)
                                          : GetSysColor(COLOR_BTNSHADOW));
    picture.text(r, m_text, text, false, true);
}

void CStatic::DrawPicture(UiPicture& picture, CPoint origin) const {
    picture.text(box(origin, m_rect.Size()), m_text, GetSysColor(COLOR_WINDOWTEXT));
}

void CEdit::SetSel(int start, int end, BOOL) {
    int length = m_text.GetLength();
    if (start < 0) {
        m_selStart = m_selEnd = length; // -1 removes the selection
        return;
    }
    // Both ends are clamped to the text and a negative end means its end: with five characters,
    // (2, -1) gives 2 to 5 and (3, 99) gives 3 to 5. The start may still lie after the end.
    m_selStart = std::min(start, length);
    m_selEnd = end < 0 ? length : std::min(end, length);
}

void CEdit::GetSel(int& start, int& end) const {
    start = m_selStart;
    end = m_selEnd;
}

void CEdit::ReplaceSel(const wchar_t* text, BOOL) {
    // SetSel can store the ends in reverse, so they are put in order first. Replacing 2 to 4 of
    // "abcdef" with "X" gives "abXef" and leaves an empty selection at 3, behind the new text.
    int a = std::min(m_selStart, m_selEnd), b = std::max(m_selStart, m_selEnd);
    CString inserted(text);
    m_text = m_text.Left(a) + inserted + m_text.Mid(b);
    m_selStart = m_selEnd = a + inserted.GetLength();
    commandParent(EN_CHANGE);
}

BOOL CEdit::SetReadOnly(BOOL readOnly) {
    // ModifyStyle takes the bits to remove, then the bits to add, so one of the two is zero in
    // either direction.
    ModifyStyle(readOnly ? 0 : ES_READONLY, readOnly ? ES_READONLY : 0);
    return TRUE;
}

bool CEdit::PerformAction(const UiAction& action, CString& error) {
    if (action.verb != L"type") {
        return CWnd::PerformAction(action, error);
    }
    if (!needsArgument(action, error)) {
        return false;
    }
    // Read-only stops a person's typing only; ReplaceSel still changes the text.
    if (!IsWindowEnabled() || (m_style & ES_READONLY)) {
        error = L"the edit " + action.control + L" does not take typing";
        return false;
    }
    SetFocus();
    CString text = action.arguments[0];
    // A limit of 0 means none. Longer text is cut rather than refused: with a limit of 4, "hello"
    // becomes "hell".
    if (m_limit > 0 && text.GetLength() > m_limit) {
        text = text.Left(m_limit);
    }
    m_text = text;
    m_selStart = m_selEnd = text.GetLength();
    commandParent(EN_CHANGE);
    return true;
}

void CEdit::DrawPicture(UiPicture& picture, CPoint origin) const {
    CRect r = box(origin, m_rect.Size());
    picture.rect(r, IsWindowEnabled() ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE),
                 GetSysColor(COLOR_BTNSHADOW));
    picture.text(r, m_text, GetSysColor(COLOR_WINDOWTEXT));
}

int CComboBox::OnCreate() {
    // Zero means not yet set, so a height given before creation is kept.
    if (!m_dropDownHeight) {
        m_dropDownHeight = m_rect.Height();
    }
    return 0;
}

void CComboBox::OnSize(UINT, int, int cy) {
    m_dropDownHeight = cy;
}

int CComboBox::GetItemHeight(int index) const {
    // The field holds one line with a pixel of margin above and below it.
    return index == -1 ? kTextLineHeight + 2 : kTextLineHeight;
}

void CComboBox::ResetContent() {
    m_items.clear();
    // In a drop-down list the text is that of the chosen entry and goes with it. An editable box
    // keeps its text.
    if (!editable()) {
        m_text.Empty();
    }
}

int CComboBox::SetCurSel(int index) {
    // An invalid index, -1 included, clears both selection and text, in an editable box too.
    // CB_ERR is then the normal answer to a deliberate clear.
    if (!m_items.valid(index)) {
        m_items.selected = CB_ERR;
        m_text.Empty();
        return CB_ERR;
    }
    m_items.selected = index;
    m_text = m_items.text(index);
    return index;
}

int CComboBox::SelectString(int startAfter, const wchar_t* text) {
    // Matches by prefix, unlike FindStringExact. When nothing matches, selection and text stay as
    // they were.
    int found = m_items.find(startAfter, text, true);
    return found == CB_ERR ? CB_ERR : SetCurSel(found);
}

int CComboBox::SetDroppedWidth(UINT width) {
    m_droppedWidth = static_cast<int>(width);
    return m_droppedWidth;
}

void CComboBox::ShowDropDown(BOOL show) {
    // Asking for the state it already has sends nothing, so each CBN_DROPDOWN is paired with one
    // CBN_CLOSEUP.
    if (m_dropped == (show != FALSE)) {
        return;
    }
    m_dropped = show != FALSE;
    commandParent(m_dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
}

bool CComboBox::PerformAction(const UiAction& action, CString& error) {
    if (action.verb == L"pick") {
        if (!needsArgument(action, error)) {
            return false;
        }
        int index = FindStringExact(-1, action.arguments[0]);
        if (index == CB_ERR) {
            error = L"the combo box " + action.control + L" has no entry \"" + action.arguments[0] +
                    L"\"";
            return false;
        }
        SetFocus();
        // The parent receives CBN_DROPDOWN, CBN_SELCHANGE and CBN_CLOSEUP in that order. The
        // selection is set before CBN_SELCHANGE so that its handler can read the new entry.
        ShowDropDown(TRUE);
        SetCurSel(index);
        commandParent(CBN_SELCHANGE);
        ShowDropDown(FALSE);
        return true;
    }
    if (action.verb == L"type" && editable()) {
        if (!needsArgument(action, error)) {
            return false;
        }
        SetFocus();
        m_text = action.arguments[0];
        // Typed text belongs to no entry, so GetCurSel gives CB_ERR afterwards even if the text
        // equals one.
        m_items.selected = CB_ERR;
        commandParent(CBN_EDITCHANGE);
        return true;
    }
    return CWnd::PerformAction(action, error);
}

void CComboBox::DrawPicture(UiPicture& picture, CPoint origin) const {
    // The window's height may be that of the open list, so the drawn field is capped at 22 pixels.
    CRect r = box(origin, CSize(m_rect.Width(), std::min<int>(m_rect.Height(), 22)));
    picture.rect(r, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNSHADOW));
    picture.text(CRect(r.left, r.top, r.right - 16, r.bottom), m_text,
                 GetSysColor(COLOR_WINDOWTEXT));
    picture.rect(CRect(r.right - 16, r.top, r.right, r.bottom), GetSysColor(COLOR_BTNFACE),
                 GetSysColor(COLOR_BTNSHADOW));
    picture.text(CRect(r.right - 16, r.top, r.right, r.bottom), L"\u25be",
                 GetSysColor(COLOR_BTNTEXT), false, true);
}

bool CListBox::PerformAction(const UiAction& action, CString& error) {
    if (action.verb != L"pick" && action.verb != L"dblclick") {
        return CWnd::PerformAction(action, error);
    }
    if (!needsArgument(action, error)) {
        return false;
    }
    // Compares the whole text, case ignored; among duplicates the topmost is taken.
    int index = FindStringExact(-1, action.arguments[0]);
    if (index == LB_ERR) {
        error =
            L"the list box " + action.control + L" has no entry \"" + action.arguments[0] + L"\"";
        return false;
    }
    SetFocus();
    SetCurSel(index);
    // Sent even when the entry was already selected. It precedes LBN_DBLCLK, so a double-click
    // handler finds the selection in place.
    commandParent(LBN_SELCHANGE);
    if (action.verb == L"dblclick") {
        commandParent(LBN_DBLCLK);
    }
    return true;
}

void CListBox::DrawPicture(UiPicture& picture, CPoint origin) const {
    CRect r = box(origin, m_rect.Size());
    picture.rect(r, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNSHADOW));
    int top = r.top + 1;
    // Draws from the first entry and stops before a row that would cross the bottom edge, so later
    // entries do not appear in the picture.
    for (int i = 0; i < GetCount() && top + kTextLineHeight <= r.bottom;
         ++i, top += kTextLineHeight) {
        CRect row(r.left + 1, top, r.right - 1, top + kTextLineHeight);
        bool selected = i == m_items.selected;
        if (selected) {
            picture.rect(row, GetSysColor(COLOR_HIGHLIGHT), CLR_DEFAULT);
        }
        picture.text(row, m_items.text(i),
                     selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
    }
}
