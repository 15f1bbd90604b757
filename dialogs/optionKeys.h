// The project options that the options dialog shows, in its order: the sections and
// sub-sections that group them, each option's key in tblGlobal, its label, its kind and, for
// options with fixed entries, the entries with the code stored for each. Loading and saving
// translate between the stored code and the entry the user sees through these rows alone.
#pragma once

#include "mfc/afxstr.h"
#include "mfc/afxtypes.h"

#include <vector>

enum class OptionKind {
    Number,     // a plain cell; stored in dNumber
    YesNo,      // "Yes"/"No", stored "YES"/"NO"
    Choice,     // fixed entries stored as their codes
    ChoiceText, // fixed entries stored as their own text
    Text,       // a plain cell; the text as typed
    Suggestion, // an editable combo with one suggested entry
    OpenChoice, // an editable combo with fixed entries
};

struct OptionEntry {
    CString text;
    CString code;
};

struct OptionRowDef {
    enum Type { Section, SubSection, Option };
    Type type = Option;
    BYTE level = 2;
    CString label;
    CString key;
    OptionKind kind = OptionKind::Text;
    std::vector<OptionEntry> entries;
    CString suggestion;
    // Shown for a stored code that no entry has; empty shows nothing.
    CString loadFallback;
    // Stored for a value that no entry has; empty stores the value as it stands.
    CString saveFallback;
};

// Every row below the header, in grid order (116 rows with the header).
const std::vector<OptionRowDef>& optionRows();

// The value text of a stored text, and whether there is one (false: the cell stays empty).
bool optionValueOfStored(const OptionRowDef& row, const CString& stored, CString& value);
// The stored text of a value text.
CString optionStoredOfValue(const OptionRowDef& row, const CString& value);

// The module-wide "Browse. . ." entry of the block rows.
const CString& optionsBrowseText();
