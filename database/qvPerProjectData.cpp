/*
 * Finds the project database in a folder, opens it, and keeps the connection together with the
 * record objects built on it. Control runs from openIfProjectDrawing, which wants a mark in the
 * current drawing, through connectDatabase, which picks the file and opens it with at most one
 * repair attempt, to createGeneralRecords. The methods share pConnection and the remembered
 * sFolder. Since the record objects are created from pConnection, they are released before the
 * connection is deleted or replaced.
 */
#include "database/qvPerProjectData.h"

#include "apps/acdocman.h"
#include "database/CDBConnection.h"
#include "database/tblGlobal.h"
#include "database/tblLayer.h"
#include "database/tblLayerKey.h"
#include "database/tblLayerSystem.h"
#include "database/tblTextStyle.h"
#include "db/dbsymtb.h"
#include "ed/aced.h"
#include "lisp/adslib.h"
#include "mfc/wformat.h"
#include "shell/errorReports.h"
#include "shell/hvacApp.h"
#include "shell/productLisp.h"

#include <cwctype>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr const wchar_t* kRepairAnswer = L"*REPAIR*";
constexpr const wchar_t* kMarkApplication = L"VELLORAN";
constexpr const wchar_t* kMarkValue = L"YES";
// Files of another kind that carry the module key in their names.
constexpr const wchar_t* kSkippedPrefix = L"52-QV";

// The value after the key in the model space's extended data of the mark's application.
CString readProjectMark(AcDbObject* record, const CString& key) {
    resbuf* xdata = record->xData(kMarkApplication);
    CString value;
    bool isText = false;
    // The application name comes first; then keys, each followed by its value.
    for (resbuf* item = xdata ? xdata->rbnext : nullptr; item; item = item->rbnext) {
        if (item->restype != AcDb::kDxfXdAsciiString || !item->rbnext) {
            continue;
        }
        if (key == item->resval.rstring) {
            resbuf* found = item->rbnext;
            isText = found->restype == AcDb::kDxfXdAsciiString;
            if (isText) {
                // Copied before the list that owns the text is released below.
                value = found->resval.rstring;
            }
            break;
        }
        // Skips the value, so that a value equal to the key is not taken for the key. With the
        // strings A, B, B, YES and the key B, the answer is YES.
        item = item->rbnext;
    }
    acutRelRb(xdata);
    return isText ? value : CString();
}

// The drawing's mark is looked up under the key in capitals and has to equal YES exactly. Each
// object opened for reading is closed again on the way out, the block table also when the model
// space cannot be opened.
bool hasProjectMark(CString moduleKey) {
    AcApDocument* document = curDoc();
    AcDbDatabase* database = document ? document->database() : nullptr;
    if (!database) {
        return false;
    }
    AcDbBlockTable* blocks = nullptr;
    if (database->getBlockTable(blocks, AcDb::kForRead) != Acad::eOk) {
        return false;
    }
    AcDbBlockTableRecord* modelSpace = nullptr;
    if (blocks->getAt(ACDB_MODEL_SPACE, modelSpace, AcDb::kForRead) != Acad::eOk) {
        blocks->close();
        return false;
    }
    moduleKey.MakeUpper();
    const bool marked = readProjectMark(modelSpace, moduleKey) == kMarkValue;
    modelSpace->close();
    blocks->close();
    return marked;
}

void printNotFound(const CString& moduleKey) {
    if (moduleKey == L"qv_elec") {
        acutPrintf(L"\nError finding the electrical database.");
    } else if (moduleKey == L"qv_hvac") {
        acutPrintf(L"\nError finding the HVAC database.");
    } else if (moduleKey == L"qv_plumb") {
        acutPrintf(L"\nError finding the plumbing database.");
    }
}

std::wstring lowerCase(std::wstring text) {
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    return text;
}

// The name matches "*key*.extension" as the host's file system matches it: without regard
// to case, the key anywhere before the final extension.
bool matchesDatabaseName(const std::wstring& name, const std::wstring& key,
                         const std::wstring& extension) {
    // Office_QV_HVAC_2.MDB with key qv_hvac and extension mdb: the suffix is .mdb, and the
    // remaining office_qv_hvac_2 contains the key, so it matches.
    const std::wstring lower = lowerCase(name);
    const std::wstring suffix = L"." + lowerCase(extension);
    // The length is compared first, as the subtraction would wrap around for a name shorter than
    // the suffix.
    if (lower.size() < suffix.size() ||
        lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    return lower.substr(0, lower.size() - suffix.size()).find(lowerCase(key)) != std::wstring::npos;
}

} // namespace

qvPerProjectData::~qvPerProjectData() {
    deleteGeneralRecords();
    closeConnection();
}

// A connection object can exist and still be closed, so the pointer alone does not tell.
bool qvPerProjectData::isConnected() const {
    return pConnection && pConnection->IsConnected();
}

bool qvPerProjectData::openIfProjectDrawing(CString folder, CString moduleKey, bool bPrint) {
    if (!folder.IsEmpty()) {
        // Kept even when the drawing turns out to have no mark, so connect can use it later.
        sFolder = folder;
    }
    if (!hasProjectMark(moduleKey)) {
        return false;
    }
    moduleKey.MakeUpper();
    return connectDatabase(folder, moduleKey, bPrint) && createGeneralRecords(bPrint);
}

// Needs a folder remembered from an earlier call; the mark is not checked and no general records
// are created.
bool qvPerProjectData::connect(CString moduleKey, bool bPrint) {
    return connectDatabase(sFolder, moduleKey, bPrint);
}

bool qvPerProjectData::connectDatabase(CString folder, CString moduleKey, bool bPrint) {
    if (isConnected()) {
        return false;
    }
    folder.TrimRight();
    if (folder.IsEmpty()) {
        return false;
    }
    sFolder = folder;
    const CString path = findProjectDatabase(sFolder, moduleKey);
    if (path.IsEmpty()) {
        if (bPrint) {
            printNotFound(moduleKey);
        }
        releaseAllRecords();
        // Not open at this point, as the first test has shown, so there is nothing to close.
        delete pConnection;
        pConnection = nullptr;
        return false;
    }
    // A connection object left closed by an earlier attempt goes now, with what used it.
    releaseAllRecords();
    closeAndDeleteConnection(pConnection);
    pConnection = nullptr;

    auto* connection = new CDBConnection();
    CString opened = connection->OpenDatabase(path, VARIANT_FALSE, VARIANT_FALSE);
    if (opened == kRepairAnswer) {
        // Closing clears the kept error, so the first attempt's error is taken first: it is
        // what the user needs to hear when the repair cannot even run.
        long firstCode = 0;
        BSTR firstText = nullptr;
        connection->GetLastError(&firstCode, &firstText);
        const CString firstDescription = firstText ? CString(firstText) : CString();
        SysFreeString(firstText);
        connection->Close();
        ProductLispCall repair = callCompactDatabase(path);
        const resbuf* reply = repair.reply();
        if (reply && reply->restype != RTNIL) {
            opened = connection->OpenDatabase(path, VARIANT_FALSE, VARIANT_FALSE);
            // Answering with the repair text again counts like an empty answer, so no second
            // repair is tried. Either becomes a failure only when reportDatabaseError returns
            // true.
            if ((opened == kRepairAnswer || opened.IsEmpty()) && reportDatabaseError(connection)) {
                delete connection;
                return false;
            }
        } else {
            acedRetNil();
            setLastDatabaseErrorText(firstCode, firstDescription);
            printDatabaseError(firstCode, firstDescription);
            delete connection;
            return false;
        }
    } else if (opened.IsEmpty() && reportDatabaseError(connection)) {
        delete connection;
        return false;
    }
    // Set only here, so failed attempts above leave the member null and delete their own object.
    pConnection = connection;
    return isConnected();
}

// Creates just the objects that are missing, so a repeated call neither leaks nor replaces any.
bool qvPerProjectData::createGeneralRecords(bool) {
    if (!isConnected()) {
        return false;
    }
    if (!pTblGlobal) {
        pTblGlobal = new tblGlobal(pConnection);
    }
    if (!pTblLayer) {
        pTblLayer = new tblLayer(true, pConnection);
    }
    if (!pTblLayerKey) {
        pTblLayerKey = new tblLayerKey(true, pConnection);
    }
    if (!pTblLayerSystem) {
        pTblLayerSystem = new tblLayerSystem(true, pConnection);
    }
    if (!pTblTextStyle) {
        pTblTextStyle = new tblTextStyle(true, pConnection);
    }
    return true;
}

bool qvPerProjectData::recheckProjectDrawing(CString moduleKey, bool bPrint) {
    return isConnected() && openIfProjectDrawing(sFolder, moduleKey, bPrint);
}

// Each pointer is cleared, so a repeated call does nothing and createGeneralRecords sees what is
// missing.
void qvPerProjectData::deleteGeneralRecords() {
    delete pTblGlobal;
    pTblGlobal = nullptr;
    delete pTblLayer;
    pTblLayer = nullptr;
    delete pTblLayerKey;
    pTblLayerKey = nullptr;
    delete pTblLayerSystem;
    pTblLayerSystem = nullptr;
    delete pTblTextStyle;
    pTblTextStyle = nullptr;
}

void qvPerProjectData::releaseAllRecords() {
    deleteGeneralRecords();
    releaseModuleRecords(this);
}

// sFolder stays, so connect can open the same folder again.
void qvPerProjectData::disconnect() {
    releaseAllRecords();
    closeConnection();
}

void qvPerProjectData::closeConnection() {
    closeAndDeleteConnection(pConnection);
    pConnection = nullptr;
}

// Takes null. The pointer is passed by value, so the caller has to clear its own copy, as
// closeConnection does.
void closeAndDeleteConnection(CDBConnection* connection) {
    if (!connection) {
        return;
    }
    if (connection->IsConnected()) {
        connection->Close();
    }
    delete connection;
}

// The .mdb search runs when no .qv file fits and also when several do, as both give an empty path.
// With one .qv and one .mdb file, the .qv file is taken.
CString findProjectDatabase(CString folder, CString moduleKey) {
    CString path = findDatabaseFile(folder, moduleKey, L"qv");
    return path.IsEmpty() ? findDatabaseFile(folder, moduleKey, L"mdb") : path;
}

// Gives a path only when exactly one file fits; none and several look the same to the caller, as
// does a folder that cannot be listed.
CString findDatabaseFile(CString folder, CString moduleKey, CString extension) {
    namespace fs = std::filesystem;
    // The folder is listed as it is named: no character of its name is taken as a pattern.
    std::error_code error;
    fs::directory_iterator it(fs::path(qvfmt::narrow(folder.GetString())), error);
    if (error) {
        return CString();
    }
    const std::wstring key = moduleKey.GetString();
    const std::wstring ext = extension.GetString();
    int counted = 0;
    CString found;
    for (const fs::directory_entry& entry : it) {
        if (!entry.is_regular_file(error)) {
            continue;
        }
        const std::wstring name = qvfmt::widen(entry.path().filename().string());
        if (!matchesDatabaseName(name, key, ext) || name.starts_with(kSkippedPrefix)) {
            continue;
        }
        found = CString(qvfmt::widen(entry.path().string()).c_str());
        if (++counted == 2) {
            break;
        }
    }
    return counted == 1 ? found : CString();
}
