/*
 * Shows the heating and cooling load of one zone or room in a tree grid inside a modal dialog, and
 * tells the calling Lisp code whether a calculation was asked for. lispLoadDetail copies its
 * arguments into the dialog's fields and runs it; FillGrid then appends the rows from top to
 * bottom, taking figures from the application's heating and cooling records. Those records are
 * shared state: a method seeks a row first, and the row writers it calls read from the same
 * position. Picking another month or hour makes refreshBlock rewrite the rows under that Time row
 * in place, by counting down from it. The order in which rows are made must therefore match the
 * order in which they are refilled.
 */
#include "dialogs/LoadDetail.h"

#include "dialogs/dialogUnits.h"

#include "database/CDBConnection.h"
#include "database/rowArray.h"
#include "database/tblLoadRoomCooling.h"
#include "database/tblLoadRoomHeating.h"
#include "lisp/adslib.h"
#include "mfc/uipicture.h"
#include "mfc/wformat.h"
#include "shell/errorReports.h"
#include "shell/formatting.h"
#include "shell/hvacApp.h"
#include "shell/lispArgs.h"
#include "shell/lispTable.h"
#include "shell/variantConvert.h"

#include <fstream>

namespace {

// Indexed by the zero-based month number, so 6 is July. The same texts are shown in the cells and
// matched again in GetTimeIndex, so a changed spelling has to stay common to both uses.
const wchar_t* const kMonthNames[12] = {L"January",   L"February", L"March",    L"April",
                                        L"May",       L"June",     L"July",     L"August",
                                        L"September", L"October",  L"November", L"December"};
// Index 0 is 1 am rather than midnight: 11 is noon, 14 is 3 pm and 23 is midnight. Like the month
// names, these texts are turned back into indexes by exact comparison.
const wchar_t* const kHourNames[24] = {L"1 am", L"2 am", L"3 am", L"4 am",  L"5 am",  L"6 am",
                                       L"7 am", L"8 am", L"9 am", L"10 am", L"11 am", L"noon",
                                       L"1 pm", L"2 pm", L"3 pm", L"4 pm",  L"5 pm",  L"6 pm",
                                       L"7 pm", L"8 pm", L"9 pm", L"10 pm", L"11 pm", L"midnight"};
const wchar_t* const kDegreeF = L"\u00b0 F";
// Factors that turn btuh into kW and into tons of cooling: 6826 btuh is 2 kW, and 24000 btuh is 2
// tons.
constexpr double kPerKilowatt = 1.0 / 3413.0;
constexpr double kPerTon = 1.0 / 12000.0;
// One label column and seven value columns. The text arrays of 8 in AddRow and of 7 in SetRowCells
// depend on this number and must change with it.
constexpr int kColumns = 8;
// The system colour of an application's workspace (COLOR_APPWORKSPACE).
constexpr int kColorAppWorkspace = 12;

// Run by the constructor, so the template is known before DoModal needs it. The early return lets
// a second dialog object reuse the first registration.
void registerTemplate() {
    if (findDialogTemplate(IDD_LOAD_DETAIL)) {
        return;
    }
    DialogTemplate dialog;
    dialog.id = IDD_LOAD_DETAIL;
    dialog.caption = L"Load Detail";
    dialog.size = dialogUnits(0, 0, 386, 337).Size();
    dialog.controls = {
        {IDC_LOAD_DETAIL_GRID, L"IDC_GRID", DialogControlKind::kCustom, L"",
         dialogUnits(7, 7, 372, 298), 0, L"MFCGridCtrl"},
        {IDC_LOAD_DETAIL_CALCULATE, L"IDC_CALCULATE", DialogControlKind::kPushButton,
         L"&Calculate This Load", dialogUnits(7, 316, 79, 14), 0, L""},
        {IDOK, L"IDOK", DialogControlKind::kDefPushButton, L"&OK", dialogUnits(167, 316, 50, 14), 0,
         L""},
        {IDC_LOAD_DETAIL_PRINT, L"IDC_PRINT", DialogControlKind::kPushButton, L"&Print. . .",
         dialogUnits(317, 316, 62, 14), BS_DEFPUSHBUTTON, L""},
    };
    registerDialogTemplate(dialog);
}

// The grid's tree counts levels from 1; the dialog's rows count from 0 (the heading).
BYTE treeLevel(int level) {
    return static_cast<BYTE>(level + 1);
}

// The suffix brings its own leading space: 55 with " F" reads as 55° F, and with " dT" as a
// temperature difference.
CString temperatureText(long degrees, const wchar_t* suffix) {
    return formatInt(static_cast<int>(degrees)) + L"\u00b0" + suffix;
}

CString kilowattText(double btuh) {
    return formatReal(btuh * kPerKilowatt, 2, true) + L" kW";
}
CString tonsText(double btuh) {
    return formatReal(btuh * kPerTon, 2, true) + L" Tons";
}

// The system figures of a ventilation rule ("YES": the 62 columns, "IMC" the IMC ones,
// anything else the plain ones).
struct VentilationColumns {
    // The tables below fill these members by position. The two heating members share one type and
    // so do the five cooling ones, so two swapped entries would still compile and show the wrong
    // figures.
    double (*heatingTotal)(const tblLoadRoomHeating&);
    double (*heatingVentilation)(const tblLoadRoomHeating&);
    double (*systemSensible)(const tblLoadRoomCooling&);
    double (*systemLatent)(const tblLoadRoomCooling&);
    double (*ventilationSensible)(const tblLoadRoomCooling&);
    double (*ventilationLatent)(const tblLoadRoomCooling&);
    double (*systemTotal)(const tblLoadRoomCooling&);
};

const VentilationColumns kVentilation62 = {
    [](const tblLoadRoomHeating& h) { return h.GetdSystem62Total(); },
    [](const tblLoadRoomHeating& h) { return h.GetdVentilation62(); },
    [](const tblLoadRoomCooling& c) { return c.GetdSystem62TotalSensible(); },
    [](const tblLoadRoomCooling& c) { return c.GetdSystem62TotalLatent(); },
    [](const tblLoadRoomCooling& c) { return c.GetdVentilation62Sensible(); },
    [](const tblLoadRoomCooling& c) { return c.GetdVentilation62Latent(); },
    [](const tblLoadRoomCooling& c) { return c.GetdSystem62Total(); },
};
const VentilationColumns kVentilationIMC = {
    [](const tblLoadRoomHeating& h) { return h.GetdSystemIMCTotal(); },
    [](const tblLoadRoomHeating& h) { return h.GetdVentilationIMC(); },
    [](const tblLoadRoomCooling& c) { return c.GetdSystemIMCTotalSensible(); },
    [](const tblLoadRoomCooling& c) { return c.GetdSystemIMCTotalLatent(); },
    [](const tblLoadRoomCooling& c) { return c.GetdVentilationIMCSensible(); },
    [](const tblLoadRoomCooling& c) { return c.GetdVentilationIMCLatent(); },
    [](const tblLoadRoomCooling& c) { return c.GetdSystemIMCTotal(); },
};
const VentilationColumns kVentilationPlain = {
    [](const tblLoadRoomHeating& h) { return h.GetdSystemTotal(); },
    [](const tblLoadRoomHeating& h) { return h.GetdVentilation(); },
    [](const tblLoadRoomCooling& c) { return c.GetdSystemTotalSensible(); },
    [](const tblLoadRoomCooling& c) { return c.GetdSystemTotalLatent(); },
    [](const tblLoadRoomCooling& c) { return c.GetdVentilationSensible(); },
    [](const tblLoadRoomCooling& c) { return c.GetdVentilationLatent(); },
    [](const tblLoadRoomCooling& c) { return c.GetdSystemTotal(); },
};

// The comparison is exact and case-sensitive, so "yes" or an empty text gets the plain columns.
// The reference is to a constant that lives as long as the program, so callers may keep it.
const VentilationColumns& ventilationColumns(const CString& method) {
    if (method == L"YES") {
        return kVentilation62;
    }
    if (method == L"IMC") {
        return kVentilationIMC;
    }
    return kVentilationPlain;
}

// The rows of the two breakdowns, described once. A load row shows a figure (heating) or a
// sensible and a latent figure (cooling); a size row shows the figure of the row above it
// in kW (heating) or tons (cooling); the roof row shows "Plenum" when only the plenum above
// the room carries the roof load.
enum class BreakdownKind { kLoad, kSize, kRoof };

// One line of the heating breakdown as data. addHeatingRows walks the table, so a row is added,
// moved or removed there without touching the loop.
struct HeatingRow {
    const wchar_t* label;
    BreakdownKind kind;
    // Rows with this flag are skipped when showsSystemRows() is false.
    bool systemRow;
    // The finished row goes through ColourRow with level 2: bold, on the background of the fixed
    // cells.
    bool coloured;
    bool onlyWhenPositive; // left out unless the figure is above 0 (and a row was found)
    // Called only when a stored row was found; otherwise addHeatingRows uses 0 and leaves the
    // record alone.
    double (*figure)(const tblLoadRoomHeating&, const VentilationColumns&);
};

// Table order is display order. A size row works out its figure by itself, so it must name the
// same getter as the load row above it, or the kW would belong to another load.
const HeatingRow kHeatingRows[] = {
    {L"System Total", BreakdownKind::kLoad, true, true, false,
     [](const tblLoadRoomHeating& h, const VentilationColumns& v) { return v.heatingTotal(h); }},
    {L"", BreakdownKind::kSize, true, false, false,
     [](const tblLoadRoomHeating& h, const VentilationColumns& v) { return v.heatingTotal(h); }},
    {L"Ventilation", BreakdownKind::kLoad, true, false, false,
     [](const tblLoadRoomHeating& h, const VentilationColumns& v) {
         return v.heatingVentilation(h);
     }},
    {L"Plenum", BreakdownKind::kLoad, true, false, false,
     [](const tblLoadRoomHeating& h, const VentilationColumns&) { return h.GetdPlenumTotal(); }},
    {L"Room Total", BreakdownKind::kLoad, false, true, false,
     [](const tblLoadRoomHeating& h, const VentilationColumns&) { return h.GetdRoomTotal(); }},
    {L"", BreakdownKind::kSize, false, false, false,
     [](const tblLoadRoomHeating& h, const VentilationColumns&) { return h.GetdRoomTotal(); }},
    {L"Roof", BreakdownKind::kRoof, false, false, false,
     [](const tblLoadRoomHeating& h, const VentilationColumns&) { return h.GetdRoof(); }},
    {L"Wall", BreakdownKind::kLoad, false, false, false,
     [](const tblLoadRoomHeating& h, const VentilationColumns&) {
         // Doors have no row of their own; their load is counted with the walls, here and in the
         // cooling table.
         return h.GetdWall() + h.GetdDoor();
     }},
    {L"Glass", BreakdownKind::kLoad, false, false, false,
     [](const tblLoadRoomHeating& h, const VentilationColumns&) { return h.GetdGlass(); }},
    {L"Slab", BreakdownKind::kLoad, false, false, false,
     [](const tblLoadRoomHeating& h, const VentilationColumns&) { return h.GetdSlab(); }},
    {L"Horizontal Partitions", BreakdownKind::kLoad, false, false, false,
     [](const tblLoadRoomHeating& h, const VentilationColumns&) { return h.GetdFloor(); }},
    {L"Vertical Partitions", BreakdownKind::kLoad, false, false, false,
     [](const tblLoadRoomHeating& h, const VentilationColumns&) {
         // Wall, door and glass partitions are summed into this one row.
         return h.GetdWallPartition() + h.GetdDoorPartition() + h.GetdGlassPartition();
     }},
    {L"Equipment", BreakdownKind::kLoad, false, false, true,
     [](const tblLoadRoomHeating& h, const VentilationColumns&) { return h.GetdEquipment(); }},
    {L"Infiltration", BreakdownKind::kLoad, false, false, false,
     [](const tblLoadRoomHeating& h, const VentilationColumns&) { return h.GetdInfiltration(); }},
};

// Has no flag for leaving a row out by its figure, unlike HeatingRow. Cooling rows are made once
// and refilled for other times, so which rows exist must not depend on the values.
struct CoolingRow {
    const wchar_t* label;
    BreakdownKind kind;
    bool systemRow;
    bool coloured;
    double (*sensible)(const tblLoadRoomCooling&, const VentilationColumns&);
    double (*latent)(const tblLoadRoomCooling&, const VentilationColumns&);
};

// For loads without a latent part. The 0 makes SetCoolingLoadRow leave both latent cells blank.
double noLatent(const tblLoadRoomCooling&, const VentilationColumns&) {
    return 0.0;
}

// Walked twice: FillGrid makes the labels and FillCoolingBreakdown writes the figures. Both passes
// must skip the same rows, or figures would land beside the wrong labels.
const CoolingRow kCoolingRows[] = {
    {L"System Total", BreakdownKind::kLoad, true, true,
     [](const tblLoadRoomCooling& c, const VentilationColumns& v) { return v.systemSensible(c); },
     [](const tblLoadRoomCooling& c, const VentilationColumns& v) { return v.systemLatent(c); }},
    {L"", BreakdownKind::kSize, true, false,
     [](const tblLoadRoomCooling& c, const VentilationColumns& v) { return v.systemSensible(c); },
     [](const tblLoadRoomCooling& c, const VentilationColumns& v) { return v.systemLatent(c); }},
    {L"Ventilation", BreakdownKind::kLoad, true, false,
     [](const tblLoadRoomCooling& c, const VentilationColumns& v) {
         return v.ventilationSensible(c);
     },
     [](const tblLoadRoomCooling& c, const VentilationColumns& v) {
         return v.ventilationLatent(c);
     }},
    {L"Plenum", BreakdownKind::kLoad, true, false,
     [](const tblLoadRoomCooling& c, const VentilationColumns&) { return c.GetdPlenumTotal(); },
     noLatent},
    {L"Room Total", BreakdownKind::kLoad, false, true,
     [](const tblLoadRoomCooling& c, const VentilationColumns&) {
         return c.GetdRoomTotalSensible();
     },
     [](const tblLoadRoomCooling& c, const VentilationColumns&) {
         return c.GetdRoomTotalLatent();
     }},
    {L"", BreakdownKind::kSize, false, false,
     [](const tblLoadRoomCooling& c, const VentilationColumns&) {
         return c.GetdRoomTotalSensible();
     },
     [](const tblLoadRoomCooling& c, const VentilationColumns&) {
         return c.GetdRoomTotalLatent();
     }},
    {L"Roof", BreakdownKind::kRoof, false, false,
     [](const tblLoadRoomCooling& c, const VentilationColumns&) { return c.GetdRoof(); }, noLatent},
    {L"Wall", BreakdownKind::kLoad, false, false,
     [](const tblLoadRoomCooling& c, const VentilationColumns&) {
         return c.GetdWall() + c.GetdDoor();
     },
     noLatent},
    {L"Glass", BreakdownKind::kLoad, false, false,
     [](const tblLoadRoomCooling& c, const VentilationColumns&) { return c.GetdGlass(); },
     noLatent},
    {L"Horizontal Partitions", BreakdownKind::kLoad, false, false,
     [](const tblLoadRoomCooling& c, const VentilationColumns&) { return c.GetdFloor(); },
     noLatent},
    {L"Vertical Partitions", BreakdownKind::kLoad, false, false,
     [](const tblLoadRoomCooling& c, const VentilationColumns&) {
         return c.GetdWallPartition() + c.GetdDoorPartition() + c.GetdGlassPartition();
     },
     noLatent},
    {L"Lighting", BreakdownKind::kLoad, false, false,
     [](const tblLoadRoomCooling& c, const VentilationColumns&) { return c.GetdLights(); },
     noLatent},
    {L"Equipment", BreakdownKind::kLoad, false, false,
     [](const tblLoadRoomCooling& c, const VentilationColumns&) {
         return c.GetdEquipmentSensible();
     },
     [](const tblLoadRoomCooling& c, const VentilationColumns&) {
         return c.GetdEquipmentLatent();
     }},
    {L"People", BreakdownKind::kLoad, false, false,
     [](const tblLoadRoomCooling& c, const VentilationColumns&) { return c.GetdPeopleSensible(); },
     [](const tblLoadRoomCooling& c, const VentilationColumns&) { return c.GetdPeopleLatent(); }},
    {L"Infiltration", BreakdownKind::kLoad, false, false,
     [](const tblLoadRoomCooling& c, const VentilationColumns&) {
         return c.GetdInfiltrationSensible();
     },
     [](const tblLoadRoomCooling& c, const VentilationColumns&) {
         return c.GetdInfiltrationLatent();
     }},
};

// Gives the position of an exactly equal name, or -1. An empty text matches none of the names in
// the two tables above.
int indexOf(const wchar_t* const* names, int count, const CString& text) {
    for (int i = 0; i < count; ++i) {
        if (text == names[i]) {
            return i;
        }
    }
    return -1;
}

} // namespace

// Share of a in b as a whole percentage: 50 of 200 gives 25%.
CString formatPercent(double a, double b) {
    // A zero base is handled before the division. Nothing out of nothing reads 0%, while a real
    // figure over a zero base has no meaningful share and reads as a dash.
    if (b == 0.0) {
        return a == 0.0 ? CString(L"0%") : CString(L"-");
    }
    return formatReal(a / b * 100.0, 0, true) + L"%";
}

// An empty text stays empty, so a missing reading does not show up as a lone degree sign.
CString formatDegreesF(const CString& text) {
    return text.IsEmpty() ? text : text + kDegreeF;
}

// Prepares what must exist before the window does: the template, the month and hour choices that
// AddTimeRow puts into its combos, and the handlers.
CLoadDetail::CLoadDetail(CWnd* parent) : CAcUiDialog(IDD_LOAD_DETAIL, parent) {
    registerTemplate();
    LoadMonthNames();
    for (const wchar_t* hour : kHourNames) {
        hourNames.Add(hour);
    }
    // Closes the dialog with its own result code, which lispLoadDetail reports to Lisp as 1.
    onCommand(IDC_LOAD_DETAIL_CALCULATE, BN_CLICKED, [this] { EndDialog(kLoadDetailCalculate); });
    onCommand(IDC_LOAD_DETAIL_PRINT, BN_CLICKED, [this] { OnPrint(); });
    // The handler's return value goes into the notification result, where 0 lets the edit start
    // and -1 refuses it.
    onNotify(IDC_LOAD_DETAIL_GRID, GVN_BEGINLABELEDIT, [this](NMHDR* header, LRESULT* result) {
        auto* view = reinterpret_cast<NM_GRIDVIEW*>(header);
        *result = OnBeginLabelEdit(view->iRow, view->iColumn);
    });
    onNotify(IDC_LOAD_DETAIL_GRID, GVN_ENDLABELEDIT, [this](NMHDR* header, LRESULT* result) {
        *result = OnEndLabelEdit(reinterpret_cast<NM_GRIDVIEW*>(header)->iRow);
    });
    // The picked text travels with the notification and is used in place of the cell's own text. A
    // null pointer becomes an empty text, which makes GetTimeIndex read the cell instead.
    onNotify(IDC_LOAD_DETAIL_GRID, GVN_COMBOSELECTION, [this](NMHDR* header, LRESULT* result) {
        auto* pick = reinterpret_cast<NM_GRIDCOMBOSELECT*>(header);
        *result = OnGridNotify(pick->iRow, pick->iColumn, pick->text ? *pick->text : CString());
    });
}

CLoadDetail::~CLoadDetail() = default;

// Null without application data, so callers test it. AddHeatingLoadRow fetches the record again
// and reads it without seeking, relying on the row FillGrid last sought.
tblLoadRoomHeating* CLoadDetail::heating() const {
    hvacAppData* app = getAppData();
    return app ? app->getTblLoadRoomHeating() : nullptr;
}

// The cooling counterpart, with the same dependence: SetCoolingLoadRow takes its base from the row
// that FillCoolingBreakdown has just sought.
tblLoadRoomCooling* CLoadDetail::cooling() const {
    hvacAppData* app = getAppData();
    return app ? app->getTblLoadRoomCooling() : nullptr;
}

// Offers just the months marked for calculation, in calendar order. Without a connection, or when
// the query fails, the list stays empty and the month combo has no choices, but the dialog still
// opens.
void CLoadDetail::LoadMonthNames() {
    hvacAppData* app = getAppData();
    CDBConnection* connection = app ? app->getCurrentConnection() : nullptr;
    if (!connection) {
        return;
    }
    COleVariant result;
    if (!connection->SelectSQL(
            L"select iMonth from tblMonth where bDoCalculation = -1 order by iMonth", result)) {
        return;
    }
    rowArray::View months(result);
    for (long i = months.lower(); months.valid() && i <= months.upper(); ++i) {
        long month = variantToLong(&months[i]);
        // The stored months are zero-based. A number outside 0 to 11 is skipped, as it would index
        // past the name table.
        if (month >= 0 && month < 12) {
            monthNames.Add(kMonthNames[month]);
        }
    }
}

// Ties the grid member to its control. FillGrid works on that member, so this exchange has to
// happen first.
void CLoadDetail::DoDataExchange(CDataExchange* exchange) {
    CAcUiDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_LOAD_DETAIL_GRID, grid);
}

BOOL CLoadDetail::OnInitDialog() {
    SetDialogName(L"qv_hvac:LoadDetail");
    HICON icon = AfxLoadIcon(109);
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
    // The base class runs the data exchange that attaches the grid, so this call must stay ahead
    // of FillGrid.
    CAcUiDialog::OnInitDialog();
    // The grid takes up the whole growth in both directions. OK moves by half the added width and
    // so stays centred, Print moves by all of it and keeps to the right edge, and Calculate only
    // moves down.
    setResizeRules({
        {IDC_LOAD_DETAIL_GRID, kResizeGrowX, 100},
        {IDC_LOAD_DETAIL_GRID, kResizeGrowY, 100},
        {IDOK, kResizeMoveX, 50},
        {IDOK, kResizeMoveY, 100},
        {IDC_LOAD_DETAIL_CALCULATE, kResizeMoveY, 100},
        {IDC_LOAD_DETAIL_PRINT, kResizeMoveX, 100},
        {IDC_LOAD_DETAIL_PRINT, kResizeMoveY, 100},
    });
    FillGrid();
    grid.SetFocus();
    // FALSE tells the framework that the focus was set here; TRUE would let it move the focus to
    // the first control.
    return FALSE;
}

void CLoadDetail::OnDestroy() {
    CAcUiDialog::OnOK();
    CAcUiDialog::OnDestroy();
}

// There is no printer here: the print dialog asks where the printed grid goes, and the grid
// is printed there as a picture. Cancelling prints nothing.
void CLoadDetail::OnPrint() {
    UiFileDialog print;
    print.open = false;
    print.title = L"Print";
    print.filter = L"SVG pictures (*.svg)|*.svg||";
    print.defaultExtension = L"svg";
    if (!uiRunner().fileDialog(print) || print.fileName.IsEmpty()) {
        return;
    }
    // The picture is two units larger than the grid each way and the grid is drawn from (1, 1),
    // which leaves a margin of one on each side: 400 by 300 becomes 402 by 302.
    CRect area = grid.windowRect();
    UiPicture picture(area.Width() + 2, area.Height() + 2);
    grid.DrawPicture(picture, CPoint(1, 1));
    // An existing file of that name is replaced, and binary mode writes the line ends as they are.
    std::ofstream out(qvfmt::narrow(print.fileName.str()), std::ios::binary | std::ios::trunc);
    out << qvfmt::narrow(picture.svg().str());
    // Tested after the write, so a file that could not be opened is reported here too: its stream
    // is already in the failed state.
    if (!out) {
        AfxMessageBox(L"The grid could not be printed to " + print.fileName + L".",
                      MB_OK | MB_ICONEXCLAMATION);
    }
}

// Appends a row at the end of the grid and returns its index. Callers may list fewer than eight
// texts; the rest are empty strings, so {label, figure} leaves columns 2 to 7 blank.
int CLoadDetail::AddRow(int level, const CString (&texts)[8]) {
    int row = grid.AppendTreeRow(treeLevel(level));
    for (int col = 0; col < kColumns; ++col) {
        grid.SetItemText(row, col, texts[col]);
    }
    return row;
}

// Makes a level 2 row with its label alone. The figures come later, once FillCoolingBreakdown
// knows the month and hour.
int CLoadDetail::AddItemRow(const CString& text) {
    int row = grid.AppendTreeRow(treeLevel(2));
    grid.SetItemText(row, 0, text);
    return row;
}

// Appends a coloured heading at the end of the grid, despite its name, so calls must come in
// display order.
int CLoadDetail::InsertLevelRow(int level, const CString (&texts)[8]) {
    int row = grid.AppendTreeRow(treeLevel(level));
    grid.SetItemText(row, 0, texts[0]);
    // The second text decides the form. {L"Cooling"} alone is merged across the whole width; with
    // a text for column 1 the cells stay separate and serve as column headings.
    if (texts[1].IsEmpty()) {
        grid.MergeCells(row, 0, row, kColumns - 1);
    } else {
        for (int col = 1; col < kColumns; ++col) {
            grid.SetItemText(row, col, texts[col]);
        }
    }
    ColourRow(row, level);
    return row;
}

// Level 0 swaps the grid's default text and background colours, level 1 puts the background colour
// as text on the workspace colour, and other levels keep normal text on the fixed-cell background.
// The colours are read from the grid's default cells, so they follow its settings.
void CLoadDetail::ColourRow(int row, int level) {
    const CGridDefaultCell* cell = grid.GetDefaultCell(FALSE, FALSE);
    const COLORREF text = cell->GetTextClr(), back = cell->GetBackClr();
    const COLORREF fixedBack = grid.GetDefaultCell(TRUE, FALSE)->GetBackClr();
    COLORREF fg = text, bg = fixedBack;
    if (level == 0) {
        fg = back;
        bg = text;
    } else if (level == 1) {
        fg = back;
        bg = GetSysColor(kColorAppWorkspace);
    }
    for (int col = 0; col < kColumns; ++col) {
        grid.SetItemFgColour(row, col, fg);
        grid.SetItemBkColour(row, col, bg);
        if (CGridCellBase* c = grid.GetCell(row, col)) {
            c->SetBold(true);
        }
    }
}

// Adds a figure and its share of a base: the room total when system rows are off and the record
// belongs to a room, otherwise the system total under the ventilation rule. 5000 btuh of 20000
// shows as 25%. Without a found row the figure is 0 and the share reads 0%, whatever the base.
int CLoadDetail::AddHeatingLoadRow(const CString& label, double btuh) {
    double base = 0.0;
    if (tblLoadRoomHeating* record = heating()) {
        // Needed only as the getter's output argument; the decision rests on its return value.
        long room = 0;
        base = !bShowSystemRows && record->GetixRoomL(room)
                   ? record->GetdRoomTotal()
                   : ventilationColumns(sVentilationMethod).heatingTotal(*record);
    }
    return AddRow(2, {label, formatRoundedNumber(btuh), formatPercent(btuh, base)});
}

// For a negative idZoneOrRoom, scales the system's supply air by this entry's part of the system
// minimum: 10000 CFM with minimums of 500 and 2000 gives 2500. The conversions to double keep 500
// / 2000 from becoming 0, the tests for values above 0 rule out a division by zero, and the final
// cast drops any fraction. Otherwise the system figure is returned as it is.
long CLoadDetail::systemRequiredSupplyCFM() const {
    if (idZoneOrRoom < 0 && iSystemSupplyCFM > 0 && iSystemMinimumSupplyCFM > 0) {
        return static_cast<long>(static_cast<double>(iSystemSupplyCFM) *
                                 (static_cast<double>(iMinimumSupplyCFM) /
                                  static_cast<double>(iSystemMinimumSupplyCFM)));
    }
    return iSystemSupplyCFM;
}

// Builds the whole grid once, from top to bottom. Rows are only ever appended, so the order of the
// calls is the order on screen.
void CLoadDetail::FillGrid() {
    grid.SetColumnCount(kColumns);
    grid.SetFixedRowCount(1);
    grid.SetRowCount(1);
    // Must precede the first appended row, since a column's type decides the cells made
    // afterwards.
    grid.SetTreeColumn(0);

    InsertLevelRow(0, {sHeading});
    AddRow(2, {L"Area (sf)", formatRoundedNumber(dFloorArea)});
    AddRow(2, {L"People", formatRoundedNumber(dPeopleCount)});
    AddSectionRow({L"Supply Air Requirements"});
    AddRow(2, {L"Current Supply CFM", formatRoundedNumber(static_cast<double>(iCurrentSupplyCFM))});
    AddRow(2, {L"System Required Supply CFM",
               formatRoundedNumber(static_cast<double>(systemRequiredSupplyCFM()))});
    AddRow(2, {L"Minimum Required Supply CFM",
               formatRoundedNumber(static_cast<double>(iMinimumSupplyCFM))});

    InsertLevelRow(2, {L"Cooling"});
    if (!bCoolingCalculated) {
        AddRow(3, {L"Not calculated"});
    } else {
        // The next four rows have fixed places: FillCoolingSummary expects the supply temperature
        // directly below the time row, then load, supply CFM and OSA CFM. With the time row at 12,
        // those three are rows 14 to 16.
        int time = AddTimeRow(iCoolingMonth, iCoolingHour, 3);
        AddRow(3, {L"Supply Temperature", temperatureText(iSupplyTemperature, L" F")});
        AddRow(3, {L"Load (btuh)"});
        AddRow(3, {L"Supply CFM"});
        AddRow(3, {L"OSA CFM"});
        // Empty texts mean that the month and hour are read from the time row's cells, which have
        // just been set.
        FillCoolingSummary(time, CString(), CString());
    }

    InsertLevelRow(2, {L"Heating"});
    tblLoadRoomHeating* record = heating();
    bool found = false;
    if (!bHeatingCalculated) {
        AddRow(3, {L"Not Calculated"});
    } else {
        AddRow(3, {L"Heating Temperature Difference",
                   temperatureText(iHeatingTemperatureDifference, L" dT")});
        // The seek positions the record for the getters below, so its result must be checked
        // before any of them is used.
        found = record && record->SeekZoneOrRoom(idZoneOrRoom);
        if (found) {
            AddRow(3, {L"Load (btuh)", formatRoundedNumber(record->GetdRoomTotal())});
            AddRow(3, {L"Supply CFM",
                       formatRoundedNumber(static_cast<double>(record->GetiHeatingCFM()))});
            AddRow(3, {L"OSA CFM", formatRoundedNumber(static_cast<double>(record->GetiOSACFM())),
                       formatPercent(static_cast<double>(record->GetiOSACFM()),
                                     static_cast<double>(record->GetiHeatingCFM()))});
        } else {
            AddRow(3, {L"Load"});
            AddRow(3, {L"Supply CFM"});
            AddRow(3, {L"OSA CFM"});
        }
    }

    AddSectionRow({L"Heating Load", L"btuh"});
    if (!bHeatingCalculated) {
        AddRow(2, {L"Not calculated"});
    } else {
        // Seeks again because addHeatingRows reads the record without positioning it.
        found = record && record->SeekZoneOrRoom(idZoneOrRoom);
        addHeatingRows(found);
    }

    AddSectionRow({L"Cooling Load", L"Total btuh", L"", L"Sensible btuh", L"", L"Latent btuh"});
    if (!bCoolingCalculated) {
        AddRow(2, {L"Not calculated"});
    } else {
        // The breakdown has its own month and hour, separate from those of the summary above.
        int time = AddTimeRow(iBreakdownMonth, iBreakdownHour, 2);
        // Only labels are made here. These rows must directly follow the time row, because
        // FillCoolingBreakdown starts writing at the row below it.
        for (const CoolingRow& row : kCoolingRows) {
            if (row.systemRow && !showsSystemRows()) {
                continue;
            }
            int made = AddItemRow(row.label);
            if (row.coloured) {
                ColourRow(made, 2);
            }
        }
        FillCoolingBreakdown(time, CString(), CString());
    }

    addPsychrometricRows();

    // Done last, when the texts that determine the widths are in place.
    grid.AutoSizeColumns();
    if (grid.GetRowCount() > 1) {
        grid.SetFocusCell(1, 2);
    }
}

// Rows 26 to 39: without a stored row every figure is 0 (the kW rows "0 kW"), the roof is a
// plain figure and there is no equipment row.
void CLoadDetail::addHeatingRows(bool found) {
    tblLoadRoomHeating* record = heating();
    const VentilationColumns& columns = ventilationColumns(sVentilationMethod);
    for (const HeatingRow& spec : kHeatingRows) {
        if (spec.systemRow && !showsSystemRows()) {
            continue;
        }
        // One figure serves both the decision to show the row and its text; 0 stands in when no
        // row was found.
        const double figure = found && record ? spec.figure(*record, columns) : 0.0;
        if (spec.onlyWhenPositive && (!found || figure <= 0.0)) {
            continue;
        }
        int row;
        // A size row shows its kW alone, without a percentage. The roof row says "Plenum" only if
        // its own figure is 0 and the plenum roof load is not; any other row gets a figure and a
        // share.
        if (spec.kind == BreakdownKind::kSize) {
            row = AddRow(2, {L"", kilowattText(figure)});
        } else if (spec.kind == BreakdownKind::kRoof && found && figure == 0.0 &&
                   record->GetdRoofPlenum() != 0.0) {
            row = AddRow(2, {spec.label, L"Plenum"});
        } else {
            row = AddHeatingLoadRow(spec.label, figure);
        }
        if (spec.coloured) {
            ColourRow(row, 2);
        }
    }
}

// Reads ready-made texts from the Lisp list through a local cursor, leaving the member unchanged.
// The list belongs to the arguments held by lispLoadDetail and must outlive the dialog. With no
// list the whole section is left out.
void CLoadDetail::addPsychrometricRows() {
    resbuf* cursor = pPsychrometricRows;
    if (!cursor || !lispSkipListBegin(cursor)) {
        return;
    }
    int heading = AddSectionRow({L"Psychrometrics", L"CFM", L"Dry Bulb\nTemperature",
                                 L"Wet Bulb\nTemperature", L"Humidity\nRatio", L"Total\nLoad",
                                 L"Sensible\nLoad", L"Latent\nLoad"});
    // Most of these headings hold a line break, so the row is doubled to show both lines.
    grid.SetRowHeight(heading, grid.GetRowHeight(heading) * 2);
    for (int col = 1; col < kColumns; ++col) {
        if (CGridCellBase* cell = grid.GetCell(heading, col)) {
            cell->SetFormat(0x11);
        }
    }
    // Eight strings make one row. Reading stops at the first row that cannot be completed, and its
    // partial texts are dropped: ten strings before the list's end give one row.
    while (cursor && !lispSkipListEnd(cursor)) {
        CString texts[8];
        bool complete = true;
        for (CString& text : texts) {
            if (!lispReadString(cursor, text)) {
                complete = false;
                break;
            }
        }
        if (!complete) {
            break;
        }
        // Dry and wet bulb come as "%f" texts: the six decimals and their point go.
        for (int i : {2, 3}) {
            // Seven characters are cut off, not rounded: "67.900000" becomes 67° F. A text of
            // seven characters or fewer keeps only the unit, and an empty one stays empty.
            if (!texts[i].IsEmpty()) {
                texts[i] = (texts[i].GetLength() > 7 ? texts[i].Left(texts[i].GetLength() - 7)
                                                     : CString()) +
                           kDegreeF;
            }
        }
        AddRow(2, texts);
    }
}

// Makes a row with a month combo in column 1 and an hour combo in column 2. A month or hour out of
// range leaves its cell blank, and the fill methods then find no stored row.
int CLoadDetail::AddTimeRow(long month, long hour, int level) {
    int row = grid.AppendTreeRow(treeLevel(level));
    if (CGridCellCombo* combo = grid.SetComboCell(row, 1, monthNames, false)) {
        combo->SetStyle(CBS_DROPDOWNLIST);
    }
    if (CGridCellCombo* combo = grid.SetComboCell(row, 2, hourNames, false)) {
        combo->SetStyle(CBS_DROPDOWNLIST);
    }
    // This label is also a key: OnBeginLabelEdit, refreshBlock and OnGridNotify recognise a time
    // row by it, so the text must be the same in all of them.
    grid.SetItemText(row, 0, L"Time");
    // The name comes from the full table, so a month missing from the combo's choices is still
    // shown.
    if (month >= 0 && month < 12) {
        grid.SetItemText(row, 1, kMonthNames[month]);
    }
    if (hour >= 0 && hour < 24) {
        grid.SetItemText(row, 2, kHourNames[hour]);
    }
    return row;
}

// A text passed in takes the place of the cell's; an empty one falls back to the cell. "July" and
// "3 pm" give 6 and 14. An unknown text sets its index to -1 and the result to false, so callers
// must check before seeking.
bool CLoadDetail::GetTimeIndex(int row, long& month, long& hour, CString monthText,
                               CString hourText) {
    if (monthText.IsEmpty()) {
        monthText = grid.GetItemText(row, 1);
    }
    if (hourText.IsEmpty()) {
        hourText = grid.GetItemText(row, 2);
    }
    month = indexOf(kMonthNames, 12, monthText);
    hour = indexOf(kHourNames, 24, hourText);
    return month >= 0 && hour >= 0;
}

// Writes columns 1 to 7 and leaves the label alone: texts[0] goes to column 1. Missing texts blank
// their cells, which clears figures from an earlier time. The row is passed by reference and moved
// on, so successive calls work down the grid.
void CLoadDetail::SetRowCells(int& row, const CString (&texts)[7]) {
    for (int col = 1; col < kColumns; ++col) {
        grid.SetItemText(row, col, texts[col - 1]);
    }
    ++row;
}

void CLoadDetail::FillCoolingSummary(int timeRow, const CString& monthText,
                                     const CString& hourText) {
    long month = -1, hour = -1;
    tblLoadRoomCooling* record = cooling();
    // The order of the tests matters: the seek runs only with two valid indexes and a record at
    // hand.
    const bool found = GetTimeIndex(timeRow, month, hour, monthText, hourText) && record &&
                       record->SeekZoneOrRoom(idZoneOrRoom, month, hour);
    // Skips the time row and the supply temperature row, which does not change with the time.
    int row = timeRow + 2;
    if (!found) {
        // The three rows are blanked rather than left, or they would still show the figures of the
        // previous time.
        for (int i = 0; i < 3; ++i) {
            SetRowCells(row, {});
        }
        return;
    }
    const double cfm = static_cast<double>(record->GetiCoolingCFM());
    const double osa = static_cast<double>(record->GetiOSACFM());
    SetRowCells(row, {formatRoundedNumber(record->GetdRoomTotal())});
    SetRowCells(row, {formatRoundedNumber(cfm)});
    // Outside air is also given as a share of the cooling supply air.
    SetRowCells(row, {formatRoundedNumber(osa), formatPercent(osa, cfm)});
}

void CLoadDetail::FillCoolingBreakdown(int timeRow, const CString& monthText,
                                       const CString& hourText) {
    long month = -1, hour = -1;
    tblLoadRoomCooling* record = cooling();
    const bool found = GetTimeIndex(timeRow, month, hour, monthText, hourText) && record &&
                       record->SeekZoneOrRoom(idZoneOrRoom, month, hour);
    const VentilationColumns& columns = ventilationColumns(sVentilationMethod);
    // The first breakdown row is directly below the time row. A skipped table entry does not
    // advance this number, just as FillGrid made no row for it.
    int row = timeRow + 1;
    for (const CoolingRow& spec : kCoolingRows) {
        if (spec.systemRow && !showsSystemRows()) {
            continue;
        }
        const double sensible = found ? spec.sensible(*record, columns) : 0.0;
        const double latent = found ? spec.latent(*record, columns) : 0.0;
        if (spec.kind == BreakdownKind::kSize) {
            SetTonsRow(row, sensible, latent);
        } else if (spec.kind == BreakdownKind::kRoof && found && sensible == 0.0 &&
                   record->GetdRoofPlenum() != 0.0) {
            // The missing texts also clear the share, sensible and latent cells beside the word.
            SetRowCells(row, {L"Plenum"});
        } else {
            SetCoolingLoadRow(row, sensible, latent);
        }
    }
}

// Writes total, sensible and latent figures, each followed by its share of one base: the system
// total when system rows are shown or the record has a zone, else the room total. Sensible 6000
// and latent 2000 on a base of 20000 give 8000 and 40%, 6000 and 30%, 2000 and 10%. Zero parts are
// left blank, while a zero total is still written.
void CLoadDetail::SetCoolingLoadRow(int& row, double sensible, double latent) {
    double base = 0.0;
    if (tblLoadRoomCooling* record = cooling()) {
        long zone = 0;
        base = bShowSystemRows || record->GetixZone(zone)
                   ? ventilationColumns(sVentilationMethod).systemTotal(*record)
                   : record->GetdRoomTotal();
    }
    const double total = sensible + latent;
    const CString empty;
    SetRowCells(
        row, {formatRoundedNumber(total),
              total == 0.0 && sensible == 0.0 && latent == 0.0 ? empty : formatPercent(total, base),
              sensible == 0.0 ? empty : formatRoundedNumber(sensible),
              sensible == 0.0 ? empty : formatPercent(sensible, base),
              latent == 0.0 ? empty : formatRoundedNumber(latent),
              latent == 0.0 ? empty : formatPercent(latent, base)});
}

// The empty texts hold the places of the percentages, so the tons stand under their btuh figures:
// 18000 sensible and 6000 latent give 2, 1.5 and 0.5 tons.
void CLoadDetail::SetTonsRow(int& row, double sensible, double latent) {
    SetRowCells(row, {tonsText(sensible + latent), L"", tonsText(sensible), L"", tonsText(latent)});
}

// Only the month and hour cells of a time row may be edited. The psychrometric labels come from
// Lisp, so a first row there that happens to be called "Time" is ruled out by the heading above
// it.
LRESULT CLoadDetail::OnBeginLabelEdit(int row, int col) {
    if (grid.GetItemText(row, 0) == L"Time" && grid.GetItemText(row - 1, 0) != L"Psychrometrics" &&
        (col == 1 || col == 2)) {
        return 0;
    }
    return -1;
}

// Finds out which block a time row heads by reading the label just above it. The two names must
// match the headings FillGrid writes; under any other heading nothing is changed.
void CLoadDetail::refreshBlock(int timeRow, const CString& monthText, const CString& hourText) {
    if (grid.GetItemText(timeRow, 0) != L"Time") {
        return;
    }
    const CString above = grid.GetItemText(timeRow - 1, 0);
    if (above == L"Cooling Load") {
        FillCoolingBreakdown(timeRow, monthText, hourText);
    } else if (above == L"Cooling") {
        FillCoolingSummary(timeRow, monthText, hourText);
    }
}

// After an edit both texts are taken from the cells, so none are passed on.
LRESULT CLoadDetail::OnEndLabelEdit(int row) {
    refreshBlock(row, CString(), CString());
    grid.Invalidate();
    return 0;
}

LRESULT CLoadDetail::OnGridNotify(int row, int col, const CString& text) {
    if (grid.GetItemText(row, 0) == L"Time") {
        // Only the picked column gets the new text; the other is passed empty and read from its
        // cell. Picking "July" beside "3 pm" looks up month 6 and hour 14.
        refreshBlock(row, col == 1 ? text : CString(), col == 2 ? text : CString());
        grid.Invalidate();
    }
    return 0;
}

// Entry point for Lisp. The arguments are read by position, so the order of the reads here is the
// order the caller must supply.
int lispLoadDetail() {
    resbuf* args = acedGetArgs();
    // Declared before the dialog so that resources such as its icon are looked up in this module
    // for as long as the function runs.
    CAcModuleResourceOverride resources;
    CLoadDetail dialog(nullptr);
    resbuf* cursor = args;
    // Each read moves the cursor on, and the && chain stops at the first argument of the wrong
    // kind, so later fields are not filled from shifted positions.
    bool ok = lispReadString(cursor, dialog.sHeading) && lispReadInt(cursor, dialog.idZoneOrRoom) &&
              lispReadBool(cursor, dialog.bShowSystemRows) &&
              lispReadString(cursor, dialog.sVentilationMethod) &&
              lispReadNumber(cursor, dialog.dFloorArea) &&
              lispReadNumber(cursor, dialog.dPeopleCount);
    // The order of this list is the order of the arguments, not that of the fields' use: the
    // breakdown's month and hour come last.
    long* integers[] = {&dialog.iCoolingMonth,      &dialog.iCoolingHour,
                        &dialog.iCurrentSupplyCFM,  &dialog.iMinimumSupplyCFM,
                        &dialog.iSupplyTemperature, &dialog.iHeatingTemperatureDifference,
                        &dialog.iSystemSupplyCFM,   &dialog.iSystemMinimumSupplyCFM,
                        &dialog.iBreakdownMonth,    &dialog.iBreakdownHour};
    for (long* value : integers) {
        ok = ok && lispReadInt(cursor, *value);
    }
    ok = ok && lispReadBool(cursor, dialog.bHeatingCalculated) &&
         lispReadBool(cursor, dialog.bCoolingCalculated);
    if (!ok) {
        // This early exit has to release the argument list itself.
        acutRelRb(args);
        return kLispWrongType;
    }
    // What follows the eighteen fixed arguments is the optional psychrometric list. The dialog
    // borrows this pointer, so the arguments are released only after DoModal has returned.
    dialog.pPsychrometricRows = cursor;
    const int result = checkDialogCreated(static_cast<int>(dialog.DoModal()));
    // Lisp receives 1 when the calculation was asked for and 0 for any other way of closing; the
    // function's own return value only reports that the call succeeded.
    lispReturnInt(result == kLoadDetailCalculate ? 1 : 0);
    acutRelRb(args);
    return 0;
}
