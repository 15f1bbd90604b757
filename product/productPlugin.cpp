// The product's own loader, as far as the HVAC module needs it: on every drawing load it
// defines the product's LISP functions that need the project database or a clock, and loads
// the product's LISP file (hvac-product.lsp, in the "product" folder beside this file).
#include "apps/acdocman.h"
#include "dao/afxdao.h"
#include "db/dbmain.h"
#include "ed/aced.h"
#include "lisp/adslib.h"
#include "lisp/engine.h"
#include "mfc/afxctrl.h"
#include "mfc/afxdialog.h"
#include "mfc/wformat.h"
#include "rx/rxregsvc.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cwctype>
#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The product's function codes lie apart from the HVAC module's (0 to 53), since both define
// functions in the same drawings.
constexpr int kFirstCode = 1000;
constexpr const char* kLispFile = "hvac-product.lsp";
// The product's room list; a project made from the plain template has none yet.
constexpr const wchar_t* kRoomTable = L"tblRoomL";

std::map<std::wstring, std::chrono::steady_clock::time_point> runningClocks;

fs::path ownFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || !info.dli_fname) {
        return fs::current_path();
    }
    return fs::path(info.dli_fname).parent_path();
}

// The nth argument as a string; false when it is missing or no string.
bool stringArgument(const resbuf* args, int n, std::wstring& text) {
    for (; args && n > 0; --n) {
        args = args->rbnext;
    }
    if (!args || args->restype != RTSTR || !args->resval.rstring) {
        return false;
    }
    text = args->resval.rstring;
    return true;
}

std::wstring daoMessage(CDaoException* e) {
    std::wstring text = e->m_pErrorInfo ? e->m_pErrorInfo->m_strDescription.GetString() : L"";
    e->Delete();
    return text;
}

// (compactDatabase path destination option): with the option "Repair" the file is repaired
// first; then it is compacted into destination, or in place when destination is nil.
// T when that worked; nil, with the reason printed, when it did not.
int compactDatabase() {
    resbuf* args = acedGetArgs();
    std::wstring path, destination, option;
    const bool havePath = stringArgument(args, 0, path);
    const bool inPlace = !stringArgument(args, 1, destination);
    stringArgument(args, 2, option);
    acutRelRb(args);
    if (!havePath) {
        acedRetNil();
        return RSRSLT;
    }
    const std::wstring target = inPlace ? path : destination;
    const std::wstring compacted = target + L".compacting";
    std::error_code ignored;
    try {
        if (option == L"Repair") {
            CDaoWorkspace::RepairDatabase(path.c_str());
        }
        fs::remove(qvfmt::narrow(compacted), ignored);
        CDaoWorkspace::CompactDatabase(path.c_str(), compacted.c_str());
        fs::rename(qvfmt::narrow(compacted), qvfmt::narrow(target));
    } catch (CDaoException* e) {
        fs::remove(qvfmt::narrow(compacted), ignored);
        acutPrintf(L"\nThe database %ls could not be compacted: %ls", path.c_str(),
                   daoMessage(e).c_str());
        acedRetNil();
        return RSRSLT;
    } catch (const fs::filesystem_error& e) {
        fs::remove(qvfmt::narrow(compacted), ignored);
        acutPrintf(L"\nThe database %ls could not be replaced: %hs", path.c_str(), e.what());
        acedRetNil();
        return RSRSLT;
    }
    acedRetT();
    return RSRSLT;
}

std::wstring lowerCase(std::wstring text) {
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    return text;
}

// The current drawing's project database: the one "*qv_hvac*.qv" file of its folder, else the
// one "*qv_hvac*.mdb" file.
std::wstring currentProjectDatabase() {
    AcApDocument* document = curDoc();
    if (!document) {
        return {};
    }
    const fs::path folder = fs::path(qvfmt::narrow(document->fileName())).parent_path();
    for (const wchar_t* extension : {L".qv", L".mdb"}) {
        std::wstring found;
        int count = 0;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, error)) {
            const std::wstring name = lowerCase(qvfmt::widen(entry.path().filename().string()));
            if (!entry.is_regular_file(error) || !name.ends_with(extension) ||
                name.find(L"qv_hvac") == std::wstring::npos || name.starts_with(L"52-qv")) {
                continue;
            }
            found = qvfmt::widen(entry.path().string());
            ++count;
        }
        if (count == 1) {
            return found;
        }
    }
    return {};
}

// (room-hvac-tableIsEmpty): T when the project has no rooms yet, nil when it has some.
int roomTableIsEmpty() {
    bool empty = true;
    const std::wstring path = currentProjectDatabase();
    if (!path.empty()) {
        CDaoDatabase database;
        try {
            database.Open(path.c_str(), FALSE, TRUE);
            CDaoRecordset rooms(&database);
            rooms.Open(dbOpenTable, kRoomTable);
            empty = rooms.IsEOF() != FALSE;
            rooms.Close();
        } catch (CDaoException* e) {
            e->Delete(); // no room table: no rooms
        }
    }
    if (empty) {
        acedRetT();
    } else {
        acedRetNil();
    }
    return RSRSLT;
}

// (clocks-start label) and (clocks-end label): the seconds between them, for timing the
// product's commands; clocks-end of a label never started answers nil.
int clocksStart() {
    resbuf* args = acedGetArgs();
    std::wstring label;
    stringArgument(args, 0, label);
    acutRelRb(args);
    runningClocks[label] = std::chrono::steady_clock::now();
    acedRetNil();
    return RSRSLT;
}

int clocksEnd() {
    resbuf* args = acedGetArgs();
    std::wstring label;
    stringArgument(args, 0, label);
    acutRelRb(args);
    auto found = runningClocks.find(label);
    if (found == runningClocks.end()) {
        acedRetNil();
        return RSRSLT;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - found->second;
    runningClocks.erase(found);
    acedRetReal(elapsed.count());
    return RSRSLT;
}

// The nth argument as a number (integer or real); false when it is missing or no number.
bool numberArgument(const resbuf* args, int n, double& value) {
    for (; args && n > 0; --n) {
        args = args->rbnext;
    }
    if (!args) {
        return false;
    }
    switch (args->restype) {
    case RTREAL:
        value = args->resval.rreal;
        return true;
    case RTSHORT:
        value = args->resval.rint;
        return true;
    case RTLONG:
        value = args->resval.rlong;
        return true;
    default:
        return false;
    }
}

// Runs the SQL on the current project's database; false without one or when it fails.
bool executeOnProject(const std::wstring& sql) {
    const std::wstring path = currentProjectDatabase();
    if (path.empty()) {
        return false;
    }
    CDaoDatabase database;
    try {
        database.Open(path.c_str(), FALSE, FALSE);
        database.Execute(sql.c_str());
        database.Close();
        return true;
    } catch (CDaoException* e) {
        acutPrintf(L"\n%ls", daoMessage(e).c_str());
        return false;
    }
}

// (duct-storeEnds ixDuct x1 y1 x2 y2): the product keeps each duct's plan ends in its row,
// where the network's frames read them.
int ductStoreEnds() {
    resbuf* args = acedGetArgs();
    double values[5] = {};
    bool complete = true;
    for (int i = 0; i < 5; ++i) {
        complete = complete && numberArgument(args, i, values[i]);
    }
    acutRelRb(args);
    if (!complete) {
        acedRetNil();
        return RSRSLT;
    }
    const std::wstring sql = qvfmt::format(
        L"UPDATE tblDuct SET X1 = %.17g, Y1 = %.17g, X2 = %.17g, Y2 = %.17g WHERE ixDuct = %ld",
        values[1], values[2], values[3], values[4], static_cast<long>(values[0]));
    if (executeOnProject(sql)) {
        acedRetT();
    } else {
        acedRetNil();
    }
    return RSRSLT;
}

// A table or column name as the project's tables spell them: letters, digits and
// underscores only, so no text from LISP can change what a statement does.
bool isPlainName(const std::wstring& name) {
    if (name.empty()) {
        return false;
    }
    for (wchar_t c : name) {
        if (!std::iswalnum(c) && c != L'_') {
            return false;
        }
    }
    return true;
}

// A LISP value as an SQL literal (numbers, texts with their quotes doubled, T and nil as
// yes/no); false for any other kind.
bool sqlLiteral(const resbuf* value, std::wstring& literal) {
    if (!value) {
        return false;
    }
    switch (value->restype) {
    case RTREAL:
        literal = qvfmt::format(L"%.17g", value->resval.rreal);
        return true;
    case RTSHORT:
        literal = std::to_wstring(value->resval.rint);
        return true;
    case RTLONG:
        literal = std::to_wstring(value->resval.rlong);
        return true;
    case RTT:
        literal = L"True";
        return true;
    case RTNIL:
        literal = L"False";
        return true;
    case RTSTR: {
        literal = L"'";
        for (const wchar_t* c = value->resval.rstring; *c; ++c) {
            literal += *c;
            if (*c == L'\'') {
                literal += L'\'';
            }
        }
        literal += L"'";
        return true;
    }
    default:
        return false;
    }
}

// Reads an association list (("COLUMN" . value) ...) starting at its opening bracket into
// names and literals; false when it is anything else.
bool readColumnValues(const resbuf*& cursor,
                      std::vector<std::pair<std::wstring, std::wstring>>& out) {
    if (!cursor || cursor->restype != RTLB) {
        return false;
    }
    for (cursor = cursor->rbnext; cursor && cursor->restype == RTLB; cursor = cursor->rbnext) {
        const resbuf* key = cursor->rbnext;
        const resbuf* value = key ? key->rbnext : nullptr;
        const resbuf* close = value ? value->rbnext : nullptr;
        std::wstring literal;
        if (!key || key->restype != RTSTR || !isPlainName(key->resval.rstring) ||
            !sqlLiteral(value, literal) || !close ||
            (close->restype != RTDOTE && close->restype != RTLE)) {
            return false;
        }
        out.emplace_back(key->resval.rstring, literal);
        cursor = close;
    }
    if (!cursor || cursor->restype != RTLE) {
        return false;
    }
    cursor = cursor->rbnext;
    return true;
}

// The key column of a table: "tblDiffS" keys on "ixDiffS".
std::wstring keyColumnOf(const std::wstring& table) {
    return L"ix" + table.substr(3);
}

// The table named by the argument, when it is one of the project's ("tbl..." and a plain name).
bool tableArgument(const resbuf* arg, std::wstring& table) {
    if (!arg || arg->restype != RTSTR || !isPlainName(arg->resval.rstring) ||
        !std::wstring(arg->resval.rstring).starts_with(L"tbl")) {
        return false;
    }
    table = arg->resval.rstring;
    return true;
}

// Runs the statement (when given), then the query, on the current project and hands back the
// query's first value; false (printing why) when that cannot be done or the query is empty.
bool firstValueOnProject(const std::wstring& statement, const std::wstring& query,
                         COleVariant& value) {
    const std::wstring path = currentProjectDatabase();
    if (path.empty()) {
        return false;
    }
    CDaoDatabase database;
    bool found = false;
    try {
        database.Open(path.c_str(), FALSE, statement.empty());
        if (!statement.empty()) {
            database.Execute(statement.c_str());
        }
        CDaoRecordset rows(&database);
        rows.Open(dbOpenDynaset, query.c_str());
        if (!rows.IsEOF()) {
            value = rows.GetFieldValue(0);
            found = true;
        }
        rows.Close();
        database.Close();
    } catch (CDaoException* e) {
        acutPrintf(L"\n%ls", daoMessage(e).c_str());
    }
    return found;
}

// (project-addRow "table" (("COLUMN" . value) ...)): adds a row as the product's own forms
// do (diffuser schedules and diffusers, options) and answers its new key, or nil.
int projectAddRow() {
    resbuf* args = acedGetArgs();
    const resbuf* cursor = args ? args->rbnext : nullptr;
    std::vector<std::pair<std::wstring, std::wstring>> columns;
    std::wstring table;
    const bool readable =
        tableArgument(args, table) && readColumnValues(cursor, columns) && !columns.empty();
    acutRelRb(args);
    acedRetNil();
    if (!readable) {
        return RSRSLT;
    }
    std::wstring names, values;
    for (const auto& [name, literal] : columns) {
        names += (names.empty() ? L"" : L", ") + name;
        values += (values.empty() ? L"" : L", ") + literal;
    }
    COleVariant key;
    if (firstValueOnProject(L"INSERT INTO " + table + L" (" + names + L") VALUES (" + values + L")",
                            L"SELECT MAX(" + keyColumnOf(table) + L") FROM " + table, key)) {
        key.ChangeType(VT_I4);
        acedRetInt(key.lVal);
    }
    return RSRSLT;
}

// (project-setColumns "table" key (("COLUMN" . value) ...)): changes the row as the product's
// property forms do; T, or nil when nothing could be written.
int projectSetColumns() {
    resbuf* args = acedGetArgs();
    double key = 0.0;
    const resbuf* cursor = args && args->rbnext ? args->rbnext->rbnext : nullptr;
    std::vector<std::pair<std::wstring, std::wstring>> columns;
    std::wstring table;
    const bool readable = tableArgument(args, table) && numberArgument(args, 1, key) &&
                          readColumnValues(cursor, columns) && !columns.empty();
    acutRelRb(args);
    if (!readable) {
        acedRetNil();
        return RSRSLT;
    }
    std::wstring assignments;
    for (const auto& [name, literal] : columns) {
        assignments += (assignments.empty() ? L"" : L", ") + name + L" = " + literal;
    }
    const std::wstring sql = L"UPDATE " + table + L" SET " + assignments + L" WHERE " +
                             keyColumnOf(table) + L" = " + std::to_wstring(static_cast<long>(key));
    if (executeOnProject(sql)) {
        acedRetT();
    } else {
        acedRetNil();
    }
    return RSRSLT;
}

// (project-getColumn "table" key "COLUMN"): the column's value in that row (a number or a
// text), or nil.
int projectGetColumn() {
    resbuf* args = acedGetArgs();
    double key = 0.0;
    const resbuf* column = args && args->rbnext ? args->rbnext->rbnext : nullptr;
    std::wstring table;
    const bool readable = tableArgument(args, table) && numberArgument(args, 1, key) && column &&
                          column->restype == RTSTR && isPlainName(column->resval.rstring);
    const std::wstring name = readable ? column->resval.rstring : L"";
    acutRelRb(args);
    acedRetNil();
    COleVariant value;
    if (!readable || !firstValueOnProject(L"",
                                          L"SELECT " + name + L" FROM " + table + L" WHERE " +
                                              keyColumnOf(table) + L" = " +
                                              std::to_wstring(static_cast<long>(key)),
                                          value)) {
        return RSRSLT;
    }
    if (value.vt == VT_BSTR) {
        acedRetStr(value.bstrVal);
    } else if (value.vt != VT_NULL && value.vt != VT_EMPTY) {
        value.ChangeType(VT_R8);
        acedRetReal(value.dblVal);
    }
    return RSRSLT;
}

// (duct-getIxDiffL ixDuct): the diffuser row that the duct feeds, or nil.
int ductGetIxDiffL() {
    resbuf* args = acedGetArgs();
    double key = 0.0;
    const bool given = numberArgument(args, 0, key);
    acutRelRb(args);
    acedRetNil();
    const std::wstring path = currentProjectDatabase();
    if (!given || path.empty()) {
        return RSRSLT;
    }
    CDaoDatabase database;
    try {
        database.Open(path.c_str(), FALSE, TRUE);
        CDaoRecordset diffusers(&database);
        diffusers.Open(dbOpenDynaset,
                       qvfmt::format(L"SELECT ixDiffL FROM tblDiffL WHERE ixDuct = %ld",
                                     static_cast<long>(key))
                           .c_str());
        if (!diffusers.IsEOF()) {
            COleVariant value = diffusers.GetFieldValue(0);
            value.ChangeType(VT_I4);
            acedRetInt(value.lVal);
        }
        diffusers.Close();
    } catch (CDaoException* e) {
        e->Delete(); // no diffuser table: no diffuser
    }
    return RSRSLT;
}

constexpr UINT kElevationTemplate = 1001;
constexpr UINT kElevationList = 1002;

// An elevation in inches as feet and inches: 108.0 is 9'-0.
std::wstring feetAndInches(double inches) {
    const double feet = std::floor(inches / 12.0);
    return qvfmt::format(L"%.0f'-%g", feet, inches - feet * 12.0);
}

class ElevationListDialog : public CAcUiDialog {
public:
    ElevationListDialog(std::vector<double> elevations, int chosen)
        : CAcUiDialog(kElevationTemplate), chosen(chosen), m_elevations(std::move(elevations)) {
        SetDialogName(L"duct-elevationListDialog");
    }
    int chosen;

protected:
    void DoDataExchange(CDataExchange* exchange) override {
        DDX_Control(exchange, kElevationList, m_list);
    }
    BOOL OnInitDialog() override {
        CAcUiDialog::OnInitDialog();
        for (double elevation : m_elevations) {
            m_list.AddString(feetAndInches(elevation).c_str());
        }
        m_list.SetCurSel(chosen);
        return TRUE;
    }
    void OnOK() override {
        chosen = m_list.GetCurSel();
        CAcUiDialog::OnOK();
    }

private:
    std::vector<double> m_elevations;
    CListBox m_list;
};

// (duct-elevationListDialog (e1 e2 ...) title default 1): the position, counted from 0, of
// the elevation the user picks; the default when the dialog is cancelled or nothing is picked.
int ductElevationListDialog() {
    resbuf* args = acedGetArgs();
    std::vector<double> elevations;
    const resbuf* at = args;
    // Two or three numbers arrive as a point.
    if (at && (at->restype == RTPOINT || at->restype == RT3DPOINT)) {
        elevations.assign(at->resval.rpoint, at->resval.rpoint + (at->restype == RTPOINT ? 2 : 3));
        at = at->rbnext;
    } else if (at && at->restype == RTLB) {
        for (at = at->rbnext; at && at->restype != RTLE; at = at->rbnext) {
            double value = 0.0;
            if (numberArgument(at, 0, value)) {
                elevations.push_back(value);
            }
        }
        at = at ? at->rbnext : nullptr;
    }
    std::wstring title = L"Select Elevation";
    stringArgument(at, 0, title);
    double defaultIndex = -1.0;
    numberArgument(at, 1, defaultIndex);
    acutRelRb(args);
    static const bool registered = [] {
        DialogTemplate dialog;
        dialog.id = kElevationTemplate;
        dialog.caption = L"Elevation";
        dialog.size = CSize(220, 200);
        dialog.controls = {
            {kElevationList, L"IDC_ELEVATIONS", DialogControlKind::kListBox, L"",
             CRect(10, 10, 210, 150), 0, L""},
            {IDOK, L"IDOK", DialogControlKind::kDefPushButton, L"OK", CRect(40, 162, 120, 186), 0,
             L""},
            {IDCANCEL, L"IDCANCEL", DialogControlKind::kPushButton, L"Cancel",
             CRect(130, 162, 210, 186), 0, L""},
        };
        registerDialogTemplate(dialog);
        return true;
    }();
    (void)registered;
    ElevationListDialog dialog(elevations, static_cast<int>(defaultIndex));
    dialog.SetWindowText(title.c_str());
    const INT_PTR ended = dialog.DoModal();
    acedRetInt(ended == IDOK && dialog.chosen >= 0 ? dialog.chosen
                                                   : static_cast<int>(defaultIndex));
    return RSRSLT;
}

// A number of a row as a whole number; false for any other value.
bool wholeNumber(const COleVariant& value, long& number) {
    switch (value.vt) {
    case VT_I2:
        number = value.iVal;
        return true;
    case VT_I4:
        number = value.lVal;
        return true;
    case VT_R4:
        number = static_cast<long>(value.fltVal);
        return true;
    case VT_R8:
        number = static_cast<long>(value.dblVal);
        return true;
    case VT_BOOL:
        number = value.boolVal;
        return true;
    case VT_UI1:
        number = value.bVal;
        return true;
    default:
        return false;
    }
}

// The explorer asks for one list at a time while its dialog is open, so the project database
// stays open between its questions; it is opened again when the file changed (written,
// replaced by a compaction) or another project is asked about.
struct ExplorerDatabase {
    std::wstring path;
    fs::file_time_type written;
    std::uintmax_t size = 0;
    std::unique_ptr<CDaoDatabase> database;
};
ExplorerDatabase explorerCache;

void closeExplorerDatabase() {
    if (explorerCache.database) {
        try {
            explorerCache.database->Close();
        } catch (CDaoException* e) {
            e->Delete();
        }
    }
    explorerCache = ExplorerDatabase();
}

CDaoDatabase& explorerDatabase(const std::wstring& path) {
    std::error_code error;
    const fs::path file(qvfmt::narrow(path));
    const fs::file_time_type written = fs::last_write_time(file, error);
    const std::uintmax_t size = fs::file_size(file, error);
    if (!explorerCache.database || explorerCache.path != path || explorerCache.written != written ||
        explorerCache.size != size) {
        closeExplorerDatabase();
        auto database = std::make_unique<CDaoDatabase>();
        database->Open(path.c_str(), FALSE, TRUE);
        explorerCache = {path, written, size, std::move(database)};
    }
    return *explorerCache.database;
}

// (hvac-projectExplorer_sqlQuery sql valueColumn secondColumn): runs the select on the
// current drawing's project database and answers (n (value ...)): the value column of each
// row, each value once, in the order of the rows; (0 nil) when nothing is found or the select
// fails (the reason is printed).
int projectExplorerSqlQuery() {
    resbuf* args = acedGetArgs();
    std::wstring sql, column;
    const bool ok = stringArgument(args, 0, sql) && stringArgument(args, 1, column);
    acutRelRb(args);
    resbuf* values = nullptr;
    resbuf* last = nullptr;
    long count = 0;
    const std::wstring path = currentProjectDatabase();
    if (ok && !path.empty()) {
        try {
            CDaoDatabase& database = explorerDatabase(path);
            CDaoRecordset rows(&database);
            rows.Open(dbOpenSnapshot, sql.c_str());
            std::set<std::wstring> seen;
            for (; !rows.IsEOF(); rows.MoveNext()) {
                COleVariant value = rows.GetFieldValue(column.c_str());
                resbuf* element = nullptr;
                std::wstring key;
                if (value.vt == VT_BSTR) {
                    key = value.bstrVal ? value.bstrVal : L"";
                    key.erase(key.find_last_not_of(L' ') + 1);
                    element = acutNewRb(RTSTR);
                    element->resval.rstring = acutNewString(key.c_str());
                    key = L"s" + key;
                } else if (long number = 0; wholeNumber(value, number)) {
                    element = acutNewRb(RTLONG);
                    element->resval.rlong = number;
                    key = L"n" + std::to_wstring(number);
                } else {
                    continue;
                }
                if (!seen.insert(key).second) {
                    acutRelRb(element);
                    continue;
                }
                (last ? last->rbnext : values) = element;
                last = element;
                ++count;
            }
            rows.Close();
        } catch (CDaoException* e) {
            closeExplorerDatabase();
            acutPrintf(L"\nThe explorer's query failed: %ls", daoMessage(e).c_str());
        }
    }
    resbuf* reply = acutBuildList(RTLONG, count, RTLB, 0);
    reply->rbnext->rbnext = values;
    resbuf* end = acutNewRb(RTLE);
    (last ? last->rbnext : reply->rbnext->rbnext) = end;
    acedRetList(reply);
    acutRelRb(reply);
    return RSRSLT;
}

struct ProductFunction {
    const wchar_t* name;
    int (*handler)();
};

const ProductFunction kFunctions[] = {
    {L"compactDatabase", compactDatabase},
    {L"room-hvac-tableIsEmpty", roomTableIsEmpty},
    {L"clocks-start", clocksStart},
    {L"clocks-end", clocksEnd},
    {L"duct-storeEnds", ductStoreEnds},
    {L"duct-getIxDiffL", ductGetIxDiffL},
    {L"duct-elevationListDialog", ductElevationListDialog},
    {L"hvac-projectExplorer_sqlQuery", projectExplorerSqlQuery},
    {L"project-addRow", projectAddRow},
    {L"project-setColumns", projectSetColumns},
    {L"project-getColumn", projectGetColumn},
};

void onLoadDwg() {
    int code = kFirstCode;
    for (const ProductFunction& function : kFunctions) {
        acedDefun(function.name, code);
        acedRegFunc(function.handler, code);
        ++code;
    }
    const fs::path file = ownFolder() / "product" / kLispFile;
    LispOutcome outcome = lispLoadFile(qvfmt::widen(file.string()));
    if (!outcome.ok) {
        acutPrintf(L"\nCannot load the product's LISP %ls: %ls",
                   qvfmt::widen(file.string()).c_str(), outcome.error.c_str());
    }
}

} // namespace

// The product's block drawings (the room leader's arrow among them) lie in its folder, which
// its installation puts on the host's support path.
static void addProductSupportFolder() {
    std::vector<std::wstring> folders = acdbHostApplicationServices()->supportPath();
    const std::wstring folder = (ownFolder() / "product").wstring();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
        folders.push_back(folder);
        acdbHostApplicationServices()->setSupportPath(folders);
    }
}

extern "C" int acrxEntryPoint(int message, void* appId) {
    switch (message) {
    case AcRx::kInitAppMsg:
        acrxUnlockApplication(appId);
        acrxRegisterAppMDIAware(appId);
        addProductSupportFolder();
        return AcRx::kRetOK;
    case AcRx::kLoadDwgMsg:
        onLoadDwg();
        return AcRx::kRetOK;
    case AcRx::kUnloadAppMsg:
        closeExplorerDatabase();
        return AcRx::kRetOK;
    default:
        return AcRx::kRetOK;
    }
}
