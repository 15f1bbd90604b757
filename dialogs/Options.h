// The options dialog: the options of one project database (tblGlobal) in a tree grid of
// nine sections, written back on OK.
#pragma once

#include "dialogs/GridCtrl.h"
#include "mfc/afxdialog.h"

#include <map>

class CDBConnection;
class tblGlobal;
struct OptionRowDef;

constexpr UINT IDD_OPTIONS = 103;
constexpr UINT IDC_OPTIONS_GRID = 1048;

class COptions : public CAcUiDialog {
public:
    // blockFolder: where the block drawings offered by "Browse. . ." lie.
    COptions(const CString& blockFolder, CWnd* parent = nullptr);
    ~COptions() override;

    bool SetConnection(CDBConnection* connection);
    void DeleteRecord();
    CGridCtrl& grid() { return m_grid; }
    // Greys or enables the rows that depend on the option in that row; true when the row
    // holds one of the two controlling options.
    bool UpdateEnabledRows(int row, const CString& value);

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;

private:
    void BuildRows();
    void LoadValues();
    void OnBeginLabelEdit(int row, int col, LRESULT* result);
    void OnGridNotify(int row, int col, const CString& picked, LRESULT* result);
    void setRowEnabled(int row, bool enabled);
    // What a row held when it was loaded: whether tblGlobal had it, and its value text.
    struct Loaded {
        bool found = false;
        CString value;
    };

    CDBConnection* m_connection = nullptr;
    tblGlobal* m_record = nullptr;
    CString m_blockFolder;
    CGridCtrl m_grid;
    std::map<int, const OptionRowDef*> m_rowDefs;
    std::map<int, Loaded> m_loaded;
};

bool isGreyedCell(CGridCtrl* grid, int row, int col);

// The body of qv_hvac-options, registered as its own handler.
int lispOptions();
