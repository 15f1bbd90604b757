// The two failures that point to missing parts of the user's installation: a dialog that
// cannot be created and database drivers that cannot be loaded. Each offers to open the
// download address of an installer; the module downloads and runs nothing itself.
#pragma once

// Answers the dialog's result unchanged; -1 and 3 (not created) make the components offer.
int checkDialogCreated(int result);
void offerDatabaseDriverFix();
