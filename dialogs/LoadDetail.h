// The Load Detail dialog: one read-only tree grid that shows a zone's or room's figures
// handed in by LISP beside its stored heating row and its cooling rows of a chosen month and
// hour. "Calculate This Load" ends it with 101, which qv_hvac-loadDetail answers as 1.
#pragma once

#include "dialogs/GridCtrl.h"
#include "lisp/adsdef.h"
#include "mfc/afxdialog.h"

constexpr UINT IDD_LOAD_DETAIL = 107;
constexpr UINT IDC_LOAD_DETAIL_GRID = 1007;
constexpr UINT IDC_LOAD_DETAIL_CALCULATE = 1006;
constexpr UINT IDC_LOAD_DETAIL_PRINT = 5;
constexpr int kLoadDetailCalculate = 101;

class tblLoadRoomCooling;
class tblLoadRoomHeating;

// a / b as a whole percentage ("25%"); a zero base gives "0%" for a zero figure and "-"
// otherwise, never the text of a division by zero.
CString formatPercent(double a, double b);
// An empty text stays empty; any other gets the degree sign and " F".
CString formatDegreesF(const CString& text);

class CLoadDetail : public CAcUiDialog {
public:
    explicit CLoadDetail(CWnd* parent = nullptr);
    ~CLoadDetail() override;

    CStringArray monthNames;
    CStringArray hourNames;
    CString sHeading;
    long idZoneOrRoom = 0;
    double dFloorArea = 0.0;
    double dPeopleCount = 0.0;
    long iCoolingMonth = 0;
    long iCoolingHour = 0;
    long iBreakdownMonth = 0;
    long iBreakdownHour = 0;
    long iSupplyTemperature = 0;
    long iHeatingTemperatureDifference = 0;
    long iCurrentSupplyCFM = 0;
    long iMinimumSupplyCFM = 0;
    long iSystemMinimumSupplyCFM = 0;
    long iSystemSupplyCFM = 0;
    // The element after the 18 arguments; valid only while the dialog runs.
    resbuf* pPsychrometricRows = nullptr;
    CGridCtrl grid;
    CString sVentilationMethod = L"NO";
    bool bShowSystemRows = false;
    bool bHeatingCalculated = false;
    bool bCoolingCalculated = false;

    void LoadMonthNames();
    void FillGrid();
    // Row operations: each appends a row (Part levels: 0 heading, 1 section, 2, 3) and
    // answers its index.
    int AddRow(int level, const CString (&texts)[8]);
    int AddItemRow(const CString& text);
    int InsertLevelRow(int level, const CString (&texts)[8]);
    int AddSectionRow(const CString (&texts)[8]) { return InsertLevelRow(1, texts); }
    void ColourRow(int row, int level);
    int AddHeatingLoadRow(const CString& label, double btuh);
    int AddTimeRow(long month, long hour, int level);
    // False when a text names no month or hour.
    bool GetTimeIndex(int row, long& month, long& hour, CString monthText, CString hourText);
    void FillCoolingSummary(int timeRow, const CString& monthText, const CString& hourText);
    void FillCoolingBreakdown(int timeRow, const CString& monthText, const CString& hourText);
    void SetRowCells(int& row, const CString (&texts)[7]);
    void SetCoolingLoadRow(int& row, double sensible, double latent);
    void SetTonsRow(int& row, double sensible, double latent);
    bool showsSystemRows() const { return bShowSystemRows || idZoneOrRoom > 0; }
    long systemRequiredSupplyCFM() const;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnDestroy() override;

private:
    void OnPrint();
    LRESULT OnBeginLabelEdit(int row, int col);
    LRESULT OnEndLabelEdit(int row);
    LRESULT OnGridNotify(int row, int col, const CString& text);
    void refreshBlock(int timeRow, const CString& monthText, const CString& hourText);
    void addHeatingRows(bool found);
    void addPsychrometricRows();
    tblLoadRoomHeating* heating() const;
    tblLoadRoomCooling* cooling() const;
};

// The body of qv_hvac-loadDetail.
int lispLoadDetail();
