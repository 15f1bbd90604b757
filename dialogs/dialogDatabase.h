// The project database a dialog works on: a database file named by the LISP caller, opened
// for the dialog alone and closed and deleted on every way out, or the current drawing's
// project connection, which stays open.
#pragma once

#include "mfc/afxstr.h"

class CDBConnection;

class DialogDatabase {
public:
    enum Outcome {
        kConnected,
        kOpenFailed, // the error is reported on the command line
        kReadOnly,   // the user was told that the database cannot be viewed
        kNoProject,  // no current drawing, or its project could not be connected
    };

    DialogDatabase() = default;
    ~DialogDatabase();
    DialogDatabase(const DialogDatabase&) = delete;
    DialogDatabase& operator=(const DialogDatabase&) = delete;

    // An empty path stands for the current drawing's project.
    Outcome open(const CString& path);
    CDBConnection* connection() const { return m_connection; }
    bool ownsConnection() const { return m_own; }

private:
    CDBConnection* m_connection = nullptr;
    bool m_own = false;
};
