/*
 * Turns the entries of optionRows() into grid rows, fills the value column from the tblGlobal
 * record and, on OK, converts the texts back into stored values. BuildRows must run before
 * LoadValues: it notes in m_rowDefs which definition belongs to which row, and loading and saving
 * both skip rows without one. LoadValues keeps in m_loaded what it showed, so that OnOK can tell
 * an edited value from an untouched one. lispOptions opens the database, hands its connection to
 * the dialog and drops the record while that connection is still open.
 */
#include "dialogs/Options.h"

#include "database/CDBConnection.h"
#include "database/tblGlobal.h"
#include "dialogs/dialogDatabase.h"
#include "dialogs/gridRows.h"
#include "dialogs/optionKeys.h"
#include "lisp/adslib.h"
#include "mfc/afxgdi.h"
#include "shell/errorReports.h"
#include "shell/formatting.h"
#include "shell/lispArgs.h"
#include "shell/lispTable.h"

#include <cwchar>

namespace {

constexpr UINT kIconGroup = 109;
constexpr int kValueCol = 1;
constexpr int kKeyCol = 2;
constexpr int kNumericCol = 3;
constexpr int kMarkerCol = 4;
constexpr int kMinCircleSegments = 8;
constexpr const wchar_t* kYes = L"Yes";

// Called from the constructor's initializer list, so the template is registered before the base
// class receives its id. The lookup keeps a second dialog from registering it again.
UINT optionsTemplate() {
    if (!findDialogTemplate(IDD_OPTIONS)) {
        DialogTemplate dialog;
        dialog.id = IDD_OPTIONS;
        dialog.caption = L"Velloran HVAC Options";
        dialog.size = CSize(606, 466);
        dialog.controls = {
            {IDC_OPTIONS_GRID, L"IDC_GRID", DialogControlKind::kCustom, L"",
             CRect(10, 10, 595, 426), 0, L"MFCGridCtrl"},
            {IDOK, L"IDOK", DialogControlKind::kDefPushButton, L"&OK", CRect(224, 435, 299, 456), 0,
             L""},
            {IDCANCEL, L"IDCANCEL", DialogControlKind::kPushButton, L"&Cancel",
             CRect(305, 435, 380, 456), 0, L""},
        };
        registerDialogTemplate(dialog);
    }
    return IDD_OPTIONS;
}

COLORREF greyText() {
    return GetSysColor(COLOR_GRAYTEXT);
}
// The colour the grid draws its lines in.
COLORREF gridLineColor() {
    return GetSysColor(COLOR_BTNSHADOW);
}

// True for the two options that control other rows, not for the rows they control.
bool isDependentKey(const CString& key) {
    return key == L"DIFFCALLOUT" || key == L"bldg-setMaxOSAPercent";
}

} // namespace

// The disabled state is not stored anywhere else: it is read back from the two colours that
// setRowEnabled gives a cell. Both must match, so a change to the colours there has to be made
// here too.
bool isGreyedCell(CGridCtrl* grid, int row, int col) {
    CGridCellBase* cell = grid->GetCell(row, col);
    return cell && cell->GetTextClr() == greyText() && cell->GetBackClr() == gridLineColor();
}

COptions::COptions(const CString& blockFolder, CWnd* parent)
    : CAcUiDialog(optionsTemplate(), parent), m_blockFolder(blockFolder) {
    onNotify(IDC_OPTIONS_GRID, GVN_BEGINLABELEDIT, [this](NMHDR* header, LRESULT* result) {
        auto* cell = reinterpret_cast<NM_GRIDVIEW*>(header);
        OnBeginLabelEdit(cell->iRow, cell->iColumn, result);
    });
    onNotify(IDC_OPTIONS_GRID, GVN_COMBOSELECTION, [this](NMHDR* header, LRESULT* result) {
        auto* pick = reinterpret_cast<NM_GRIDCOMBOSELECT*>(header);
        OnGridNotify(pick->iRow, pick->iColumn, *pick->text, result);
    });
}

COptions::~COptions() {
    DeleteRecord();
}

// Has to be called before DoModal, because LoadValues and OnOK use m_record without a check. The
// record belongs to the dialog, the connection stays the caller's.
bool COptions::SetConnection(CDBConnection* connection) {
    DeleteRecord();
    m_connection = connection;
    m_record = new tblGlobal(connection);
    return true;
}

// Clearing the pointer lets the destructor run this again after lispOptions has already called it.
void COptions::DeleteRecord() {
    delete m_record;
    m_record = nullptr;
}

void COptions::DoDataExchange(CDataExchange* exchange) {
    CAcUiDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_OPTIONS_GRID, m_grid);
}

BOOL COptions::OnInitDialog() {
    SetDialogName(L"qv_hvac:Options");
    SetIcon(AfxLoadIcon(kIconGroup), TRUE);
    CAcUiDialog::OnInitDialog();
    setResizeRules({
        {IDC_OPTIONS_GRID, kResizeGrowX, 100},
        {IDC_OPTIONS_GRID, kResizeGrowY, 100},
        {IDOK, kResizeMoveX, 50},
        {IDOK, kResizeMoveY, 100},
        {IDCANCEL, kResizeMoveX, 50},
        {IDCANCEL, kResizeMoveY, 100},
    });
    // The base OnInitDialog above attaches m_grid to its window through DoDataExchange, so the
    // grid can be filled only from here on.
    BuildRows();
    LoadValues();
    return TRUE;
}

void COptions::OnDestroy() {
    // The qualified call goes to the base class, so destroying the window does not run the saving
    // in COptions::OnOK.
    CAcUiDialog::OnOK();
    CAcUiDialog::OnDestroy();
}

void COptions::BuildRows() {
    m_grid.SetColumnCount(5);
    // The columns from kKeyCol to kMarkerCol are data carriers of zero width: OnOK reads the key
    // and the numeric flag from them, OnBeginLabelEdit the marker.
    for (int col = kKeyCol; col <= kMarkerCol; ++col) {
        m_grid.SetColumnWidth(col, 0);
    }
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetTreeColumn(0);
    m_grid.SetRowCount(1);
    const wchar_t* headers[] = {L"Key", L"Value", L"Database Key", L"bIsNumeric", L"bIsYesNo"};
    for (int col = 0; col < 5; ++col) {
        m_grid.SetItemText(0, col, headers[col]);
    }
    for (const OptionRowDef& def : optionRows()) {
        if (def.type == OptionRowDef::Section) {
            addSectionRow(&m_grid, def.label);
            continue;
        }
        if (def.type == OptionRowDef::SubSection) {
            addSubSectionRow(&m_grid, def.label);
            continue;
        }
        const int row = addOptionRow(&m_grid, def.label, def.key, def.kind == OptionKind::Number,
                                     def.kind == OptionKind::YesNo, def.level);
        // The address is kept while the dialog lives, so the list behind optionRows() must outlast
        // it. Section and subsection rows get no entry, which is how the later loops pass over
        // them.
        m_rowDefs[row] = &def;
        CStringArray texts;
        for (const OptionEntry& entry : def.entries) {
            texts.Add(entry.text);
        }
        switch (def.kind) {
        case OptionKind::Choice:
        case OptionKind::ChoiceText:
            setComboChoices(&m_grid, row, false, texts);
            break;
        case OptionKind::OpenChoice:
            setComboChoices(&m_grid, row, true, texts);
            break;
        case OptionKind::Suggestion:
            setSuggestionCombo(&m_grid, row, true, def.suggestion);
            break;
        default:
            break;
        }
    }
}

void COptions::LoadValues() {
    for (int row = 1; row < m_grid.GetRowCount(); ++row) {
        auto def = m_rowDefs.find(row);
        if (def == m_rowDefs.end()) {
            continue;
        }
        Loaded& loaded = m_loaded[row];
        // The seek moves the shared record to this option; the reads below depend on it. When the
        // key is missing, found stays false and the rows controlled by this option keep their
        // colours.
        if (!m_record->SeekKey(def->second->key)) {
            // A missing lined-duct format reads as the suggestion, as an empty one does.
            optionValueOfStored(*def->second, CString(), loaded.value);
            if (def->second->kind != OptionKind::Suggestion) {
                loaded.value.Empty();
            }
            m_grid.SetItemText(row, kValueCol, loaded.value);
            continue;
        }
        loaded.found = true;
        if (m_record->GetbNumeric()) {
            double number = 0.0;
            if (!m_record->GetdNumber(number)) {
                number = 0.0;
            }
            loaded.value = formatReal(number, 4, true);
        } else {
            CString stored;
            if (!m_record->GetsText(stored)) {
                stored.Empty();
            }
            // A stored text without a matching value shows as empty, and the empty text is what
            // OnOK compares with.
            if (!optionValueOfStored(*def->second, stored, loaded.value)) {
                loaded.value.Empty();
            }
        }
        m_grid.SetItemText(row, kValueCol, loaded.value);
        UpdateEnabledRows(row, loaded.value);
    }
    m_grid.AutoSizeColumns();
    // Autosizing works on the hidden columns as well, so their widths are put back to zero
    // afterwards.
    for (int col = kKeyCol; col <= kMarkerCol; ++col) {
        m_grid.SetColumnWidth(col, 0);
    }
    if (m_grid.GetRowCount() > 2) {
        m_grid.SetFocusCell(2, kValueCol);
    }
}

void COptions::OnOK() {
    for (int row = 1; row < m_grid.GetRowCount(); ++row) {
        auto def = m_rowDefs.find(row);
        if (def == m_rowDefs.end()) {
            continue;
        }
        const CString key = m_grid.GetItemText(row, kKeyCol);
        CString value = m_grid.GetItemText(row, kValueCol);
        if (m_record->SeekKey(key)) {
            // What the user left as it was loaded stays as it is stored: a number keeps its
            // digits and an unknown code is kept.
            const Loaded& loaded = m_loaded[row];
            if (loaded.found && loaded.value == value) {
                continue;
            }
            m_record->BeginEdit();
        } else {
            // An option absent from the database is added on OK even if its value was not touched.
            // The numeric flag is set first because the branch below asks the record for it.
            m_record->BeginAdd();
            m_record->SetsKey(key);
            m_record->SetbNumeric(m_grid.GetItemText(row, kNumericCol) == L"-1");
        }
        // For a row that already exists, the type stored in the database decides between text and
        // number, not the definition in optionRows().
        if (!m_record->GetbNumeric()) {
            m_record->SetsText(optionStoredOfValue(*def->second, value));
        } else if (key == L"3DApproximation") {
            // Only the leading whole number counts and the result is at least 8: "5" and an empty
            // text both store 8, "24" stores 24.
            int segments = static_cast<int>(std::wcstol(value.GetString(), nullptr, 10));
            m_record->SetdNumber(segments < kMinCircleSegments ? kMinCircleSegments : segments);
        } else {
            // A text that does not start with a number is stored as 0.
            m_record->SetdNumber(std::wcstod(value.GetString(), nullptr));
        }
        m_record->Update();
    }
    CAcUiDialog::OnOK();
}

void COptions::OnBeginLabelEdit(int row, int col, LRESULT* result) {
    *result = 0;
    // A result of -1 refuses the edit. That covers the label column, greyed values and value cells
    // of rows without a key, such as section rows.
    if (col == 0 || (col == kValueCol && (isGreyedCell(&m_grid, row, kValueCol) ||
                                          m_grid.GetItemText(row, kKeyCol).IsEmpty()))) {
        *result = -1;
        return;
    }
    if (col != kValueCol) {
        return;
    }
    bool offersBrowse = m_grid.GetItemText(row, kMarkerCol) == optionsBrowseText();
    auto def = m_rowDefs.find(row);
    if (def != m_rowDefs.end()) {
        for (const OptionEntry& entry : def->second->entries) {
            offersBrowse = offersBrowse || entry.text == optionsBrowseText();
        }
    }
    // The text is remembered now, while the cell still holds the value from before the pick.
    if (offersBrowse) {
        rememberCellText(&m_grid, row, kValueCol, kValueCol);
    }
}

void COptions::OnGridNotify(int row, int col, const CString& picked, LRESULT* result) {
    *result = 0;
    // The browse entry is a command, not a value, so it goes to the block picker and does not
    // reach UpdateEnabledRows.
    if (picked == optionsBrowseText()) {
        browseForBlock(&m_grid, row, col, picked, m_blockFolder, this);
    } else if (UpdateEnabledRows(row, picked)) {
        m_grid.Invalidate();
    }
}

void COptions::setRowEnabled(int row, bool enabled) {
    // UpdateEnabledRows passes rows counted from the controlling one, so an index past the end is
    // ignored here.
    if (row >= m_grid.GetRowCount()) {
        return;
    }
    CGridDefaultCell* defaults = m_grid.GetDefaultCell(FALSE, FALSE);
    for (int col = 0; col <= kValueCol; ++col) {
        if (CGridCellBase* cell = m_grid.GetCell(row, col)) {
            cell->SetTextClr(enabled ? defaults->GetTextClr() : greyText());
            cell->SetBackClr(enabled ? defaults->GetBackClr() : gridLineColor());
        }
    }
}

bool COptions::UpdateEnabledRows(int row, const CString& value) {
    const CString key = m_grid.GetItemText(row, kKeyCol);
    if (!isDependentKey(key)) {
        return false;
    }
    // The dependent rows are found by position, so their order in optionRows() must be kept. With
    // DIFFCALLOUT in row 10, "Custom two line" enables rows 11 and 12 and greys 13 to 15, "Custom
    // single line" does the opposite, and any other text greys all five.
    if (key == L"DIFFCALLOUT") {
        setRowEnabled(row + 1, value == L"Custom two line");
        setRowEnabled(row + 2, value == L"Custom two line");
        for (int dependent = row + 3; dependent <= row + 5; ++dependent) {
            setRowEnabled(dependent, value == L"Custom single line");
        }
    } else {
        setRowEnabled(row + 1, value == kYes);
    }
    return true;
}

int lispOptions() {
    resbuf* arguments = acedGetArgs();
    resbuf* cursor = arguments;
    CString blockFolder;
    if (!lispReadString(cursor, blockFolder)) {
        acutRelRb(arguments);
        return lispResultFromStatus(kLispWrongType);
    }
    CString path;
    // The path is optional: the result is not checked, and without an argument path stays empty
    // when it reaches database.open.
    lispReadString(cursor, path);
    {
        DialogDatabase database;
        const DialogDatabase::Outcome outcome = database.open(path);
        if (outcome == DialogDatabase::kOpenFailed || outcome == DialogDatabase::kReadOnly) {
            acutRelRb(arguments);
            return RSRSLT;
        }
        if (outcome == DialogDatabase::kConnected) {
            CAcModuleResourceOverride resources;
            // Declared after database, the dialog is destroyed before it. An outcome other than
            // the three tested here shows no dialog and falls through to the nil result.
            COptions dialog(blockFolder);
            dialog.SetConnection(database.connection());
            checkDialogCreated(static_cast<int>(dialog.DoModal()));
            dialog.DeleteRecord();
        }
    }
    acutRelRb(arguments);
    acedRetNil();
    return lispResultFromStatus(0);
}
