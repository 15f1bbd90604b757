// The two failures that point to missing parts of the user's installation: a dialog that
// cannot be created and database drivers that cannot be loaded. Each offers to open the
// download address of an installer; the module downloads and runs nothing itself.
#pragma once

#include "mfc/afxstr.h"

// Answers the dialog's result unchanged; -1 and 3 (not created) make the components offer.
int checkDialogCreated(int result);
void offerDatabaseDriverFix();

class CDBConnection;

// Prints the connection's kept error on the command line and keeps its text; answers whether
// there was an error. The running LISP function's result becomes nil in every case.
bool reportDatabaseError(CDBConnection* connection);
// The same message for an error already taken from a connection.
void printDatabaseError(long code, const CString& description);
void setLastDatabaseErrorText(long code, const CString& description);
void setLastDatabaseErrorText(const CString& text);
CString lastDatabaseErrorText();
// Keeps the text of the connection's last error without reporting anything.
void keepDatabaseErrorText(CDBConnection* connection);
