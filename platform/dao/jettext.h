// Jet's text rules on SQLite: comparison, indexes, LIKE and UCase/LCase fold case for every
// letter, not only ASCII (Unicode case folding through ICU), and the operators whose Jet
// meaning SQLite lacks. Registered on each connection; the collation keeps the name the
// file's declarations already use, NOCASE, so the file stays readable by other SQLite tools.
#pragma once

struct sqlite3;

namespace jettext {

void registerOn(sqlite3* db);

// Compares two UTF-8 texts without regard to case, as the NOCASE collation does: <0, 0, >0.
int compareNoCase(const char* a, int aLength, const char* b, int bLength);

// SQLite's LIKE (% any run, _ one character, escape before a literal) with case folded.
bool like(const char* pattern, const char* text, int escape);

} // namespace jettext
