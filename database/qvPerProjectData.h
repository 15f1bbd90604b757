// The record of one project, that is of one folder holding open drawings: its project
// database, found in the folder by name and opened (repaired through the product's LISP when
// the engine cannot open it), and the record objects of the general tables on it.
#pragma once

#include "mfc/afxstr.h"

class CDBConnection;
class tblGlobal;
class tblLayer;
class tblLayerKey;
class tblLayerSystem;
class tblTextStyle;

class qvPerProjectData {
public:
    qvPerProjectData() = default;
    ~qvPerProjectData();
    qvPerProjectData(const qvPerProjectData&) = delete;
    qvPerProjectData& operator=(const qvPerProjectData&) = delete;

    // Connects at once when the current drawing carries this module's project mark.
    bool openIfProjectDrawing(CString folder, CString moduleKey, bool bPrint);
    bool connect(CString moduleKey, bool bPrint);
    // False when already connected, when no single database file is found or when it cannot
    // be opened (the reason printed with bPrint, the engine's error always).
    bool connectDatabase(CString folder, CString moduleKey, bool bPrint);
    // False without an open connection; makes the missing general record objects.
    bool createGeneralRecords(bool bPrint);
    bool recheckProjectDrawing(CString moduleKey, bool bPrint);
    // Releases every record object and closes the database; a later connect opens it again.
    void disconnect();
    void closeConnection();
    bool isConnected() const;

    CDBConnection* pConnection = nullptr;
    int nRefCount = 0;
    CString sFolder;
    tblGlobal* pTblGlobal = nullptr;
    tblLayer* pTblLayer = nullptr;
    tblLayerKey* pTblLayerKey = nullptr;
    tblLayerSystem* pTblLayerSystem = nullptr;
    tblTextStyle* pTblTextStyle = nullptr;

private:
    void deleteGeneralRecords();
    // The record objects of both kinds go before the connection they work on.
    void releaseAllRecords();
};

void closeAndDeleteConnection(CDBConnection* connection);
// The folder's project database: the one file whose name holds the module key and ends in
// ".qv", else the one ending in ".mdb"; "" when there is none or more than one.
CString findProjectDatabase(CString folder, CString moduleKey);
CString findDatabaseFile(CString folder, CString moduleKey, CString extension);
