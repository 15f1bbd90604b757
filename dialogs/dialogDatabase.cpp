/*
 * Either borrows the current document's connection or builds a private one; m_own is set just for
 * the private one and tells the destructor whether to close it.
 */
#include "dialogs/dialogDatabase.h"

#include "database/CDBConnection.h"
#include "database/qvPerProjectData.h"
#include "mfc/uiservice.h"
#include "shell/errorReports.h"
#include "shell/hvacApp.h"

DialogDatabase::~DialogDatabase() {
    if (m_own) {
        closeAndDeleteConnection(m_connection);
    }
}

DialogDatabase::Outcome DialogDatabase::open(const CString& path) {
    if (path.IsEmpty()) {
        hvacAppData* app = getAppData();
        qvPerDocData* record = app ? app->getCurrentDocData() : nullptr;
        if (record) {
            // Connecting comes first, so that the connection fetched next is the one it set up.
            record->connect(true);
            m_connection = app->getCurrentConnection();
        }
        return m_connection ? kConnected : kNoProject;
    }
    auto* connection = new CDBConnection();
    VARIANT_BOOL locked = VARIANT_FALSE;
    if (!connection->TryOpenDatabase(path, locked)) {
        reportDatabaseError(connection);
        closeAndDeleteConnection(connection);
        return kOpenFailed;
    }
    if (locked != VARIANT_FALSE) {
        closeAndDeleteConnection(connection);
        MessageBox(nullptr, L"Database is read-only. Cannot be viewed at this time.", L"Velloran",
                   MB_ICONEXCLAMATION);
        return kReadOnly;
    }
    // Stored after both checks have passed, so the destructor never meets a connection that was
    // already deleted above.
    m_connection = connection;
    m_own = true;
    return kConnected;
}
