/*
 * Reads and writes keyed option rows through the tblGlobal record object the caller passes in.
 * SeekKey positions that object, and the field calls then work on its current row, so their order
 * matters. A write runs beginKeyRow, the field setters and then Update.
 */
#include "shell/globalOptions.h"

#include "database/tblGlobal.h"

namespace {

// Leaves the key's row ready to be written: the found row in edit, else a new row for it.
void beginKeyRow(tblGlobal* table, const CString& key) {
    if (table->SeekKey(key)) {
        table->BeginEdit();
    } else {
        table->BeginAdd();
        // A new row needs its key set before Update writes it; a found row already has it.
        table->SetsKey(key);
    }
}

} // namespace

CString getGlobalText(tblGlobal* table, CString key) {
    CString text;
    if (!table || !table->SeekKey(key) || !table->GetsText(text)) {
        return CString();
    }
    return text;
}

void setGlobalText(tblGlobal* table, CString key, CString text) {
    if (!table) {
        return;
    }
    beginKeyRow(table, key);
    table->SetsText(text);
    // bNumeric tells which of the two values was written last; the setter leaves the other field
    // alone.
    table->SetbNumeric(false);
    table->Update();
}

void setGlobalNumber(tblGlobal* table, CString key, double number) {
    if (!table) {
        return;
    }
    beginKeyRow(table, key);
    table->SetdNumber(number);
    table->SetbNumeric(true);
    table->Update();
}

double getGlobalNumber(tblGlobal* table, CString key) {
    double number = 0.0;
    if (!table || !table->SeekKey(key) || !table->GetdNumber(number)) {
        return 0.0;
    }
    return number;
}
