// Stands in for the host's system registry: a dictionary of named objects through which
// modules find the class dictionary ("ClassDictionary"), the editor ("AcEditor") and the
// command stack ("ACAD_REGISTERED_COMMANDS").
#pragma once

#include "rx/rxclass.h"

#include <map>
#include <string>

// Keys are compared exactly. The dictionary does not own its entries: whoever puts an object
// in removes it before freeing it.
class AcRxDictionary : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcRxDictionary);

    AcRxObject* at(const ACHAR* key) const;
    // Enters the object; answers the one it replaced, or null.
    AcRxObject* atPut(const ACHAR* key, AcRxObject* object);
    // Takes the entry out; answers it, or null when there was none.
    AcRxObject* remove(const ACHAR* key);
    bool has(const ACHAR* key) const { return at(key) != nullptr; }
    int numEntries() const { return static_cast<int>(m_entries.size()); }
    // Entries in key order.
    const std::map<std::wstring, AcRxObject*>& entries() const { return m_entries; }

private:
    std::map<std::wstring, AcRxObject*> m_entries;
};

#define ACRX_CLASS_DICTIONARY L"ClassDictionary"

// The process-wide registry; it lives until the process ends.
AcRxDictionary* acrxSysRegistry();
AcRxDictionary* acrxClassDictionary();
