/*
 * Translates column definitions both ways between Jet and SQLite, with the declared type text as
 * the only store of Jet's type, size and zero-length flag. Going out, declaration builds the
 * CREATE TABLE text and sqliteDefault turns a Jet default into a SQLite term. Coming back,
 * describe parses that text through fromDeclared, falls back to byAffinity for type names outside
 * the table, and reads the default with jetDefault. The two directions must change together, since
 * what declaration writes is what fromDeclared has to recognise. No state is kept between calls.
 */
#include "dao/jettypes.h"

#include "dao/daoerrors.h"
#include "dao/jetsql.h"
#include "dao/sqlitedb.h"

#include <algorithm>
#include <cwctype>
#include <iterator>

namespace jettypes {
namespace {

struct TypeEntry {
    short type;
    const char* declared; // the first word of the declared type
    long size;
    bool sized; // the declaration carries the size: TEXT(50)
};

// The one table of Jet types and their declared SQLite types. Every declared name gets the
// affinity the values need: YESNO, BYTE, SHORT, LONG, CURRENCY, SINGLE and DATETIME numeric,
// DOUBLE real, TEXT and LONGTEXT text; binary values are stored as blobs whatever the name.
constexpr TypeEntry kTypes[] = {
    {kBoolean, "YESNO", 1, false},         {kByte, "BYTE", 1, false},
    {kInteger, "SHORT", 2, false},         {kLong, "LONG", 4, false},
    {kCurrency, "CURRENCY", 8, false},     {kSingle, "SINGLE", 4, false},
    {kDouble, "DOUBLE", 8, false},         {kDate, "DATETIME", 8, false},
    {kBinary, "BINARY", 255, true},        {kText, "TEXT", 255, true},
    {kLongBinary, "LONGBINARY", 0, false}, {kMemo, "LONGTEXT", 0, false},
};

// SQLite accepts AUTOINCREMENT only on a column typed exactly INTEGER PRIMARY KEY, so a counter
// cannot be declared LONG; describe looks for that same word to find counters again.
constexpr const char* kCounterDeclaration = "INTEGER PRIMARY KEY AUTOINCREMENT";
constexpr const char* kAllowZeroWord = "ALLOWZERO";

const TypeEntry* findType(short type) {
    auto it = std::find_if(std::begin(kTypes), std::end(kTypes),
                           [type](const TypeEntry& e) { return e.type == type; });
    return it == std::end(kTypes) ? nullptr : it;
}

std::string upperAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return s;
}

std::wstring trim(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(static_cast<wint_t>(s[b]))) {
        ++b;
    }
    while (e > b && std::iswspace(static_cast<wint_t>(s[e - 1]))) {
        --e;
    }
    return s.substr(b, e - b);
}

std::wstring upperWide(std::wstring s) {
    for (wchar_t& c : s) {
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    }
    return s;
}

bool isNumber(const std::wstring& s) {
    // On empty text wcstod would stop at the terminator at once and the test below would pass.
    if (s.empty()) {
        return false;
    }
    wchar_t* end = nullptr;
    std::wcstod(s.c_str(), &end);
    return end && *end == L'\0';
}

// A Jet default (a literal or a constant expression) as a SQLite DEFAULT term.
std::string sqliteDefault(const Column& c) {
    // Outer quotes are stripped and doubled ones halved before quoteText quotes again for SQLite:
    // "a""b" becomes a"b and then 'a"b'.
    std::wstring text = trim(c.defaultValue);
    if (text.size() >= 2 && (text.front() == L'"' || text.front() == L'\'') &&
        text.back() == text.front()) {
        std::wstring inner;
        for (size_t i = 1; i + 1 < text.size(); ++i) {
            inner += text[i];
            if (text[i] == text.front() && text[i + 1] == text.front()) {
                ++i; // a doubled quote inside
            }
        }
        return daosql::quoteText(inner);
    }
    // Tested before the words and numbers, so that a text column's default of Yes stays the text
    // 'Yes' and does not become -1.
    if (c.textual()) {
        return daosql::quoteText(c.defaultValue); // text defaults are taken as written
    }
    std::wstring word = upperWide(text);
    if (word == L"TRUE" || word == L"YES" || word == L"ON") {
        return "-1";
    }
    if (word == L"FALSE" || word == L"NO" || word == L"OFF") {
        return "0";
    }
    if (isNumber(text)) {
        // Jet stores true as -1, so any nonzero number is brought to it: a default of 1 is written
        // as -1.
        if (c.type == kBoolean) {
            return std::wcstod(text.c_str(), nullptr) != 0.0 ? "-1" : "0";
        }
        return jetsql::toUtf8(text);
    }
    // SQLite takes an expression as a default only inside parentheses.
    return "(" + jetsql::toUtf8(jetsql::translateExpression(text)) + ")";
}

// A SQLite default term read back as Jet shows a default.
std::wstring jetDefault(const std::wstring& term) {
    if (term.size() >= 2 && term.front() == L'\'' && term.back() == L'\'') {
        std::wstring out;
        for (size_t i = 1; i + 1 < term.size(); ++i) {
            out += term[i];
            if (term[i] == L'\'' && term[i + 1] == L'\'') {
                ++i;
            }
        }
        return out;
    }
    if (upperWide(term) == L"NULL") {
        return L"";
    }
    return term;
}

long attributesFor(short type) {
    if (type == kText || type == kBinary) {
        return kUpdatableField | kVariableField;
    }
    if (type == kMemo || type == kLongBinary) {
        return kUpdatableField;
    }
    return kUpdatableField | kFixedField;
}

// SQLite's own declared types (tables made by other programs), by SQLite's affinity rules.
Column byAffinity(const std::string& declared) {
    Column c;
    std::string up = upperAscii(declared);
    // The order decides when several words match: INT is tested first, so BIGINT gives Long, while
    // VARCHAR(20) reaches the second test and gives Memo.
    if (up.find("INT") != std::string::npos) {
        c.type = kLong;
    } else if (up.find("CHAR") != std::string::npos || up.find("CLOB") != std::string::npos ||
               up.find("TEXT") != std::string::npos) {
        c.type = kMemo;
    } else if (up.find("BLOB") != std::string::npos || up.empty()) {
        c.type = kLongBinary;
    } else {
        c.type = kDouble;
    }
    c.size = fixedSize(c.type);
    return c;
}

Column fromDeclared(const std::string& declaredType) {
    std::string up = upperAscii(declaredType);
    // With neither a space nor a parenthesis wordEnd is npos and substr takes the whole text; TEXT
    // ALLOWZERO(50) gives TEXT.
    size_t wordEnd = up.find_first_of(" (");
    std::string first = up.substr(0, wordEnd);
    auto it = std::find_if(std::begin(kTypes), std::end(kTypes),
                           [&](const TypeEntry& e) { return first == e.declared; });
    if (it == std::end(kTypes)) {
        return byAffinity(declaredType);
    }
    Column c;
    c.type = it->type;
    c.size = it->size;
    size_t open = up.find('(');
    if (it->sized && open != std::string::npos) {
        // strtol stops at the closing parenthesis, so TEXT(50) gives 50; without a parenthesis the
        // table's size stands.
        c.size = std::strtol(up.c_str() + open + 1, nullptr, 10);
    }
    c.allowZeroLength = up.find(kAllowZeroWord) != std::string::npos;
    return c;
}

} // namespace

bool isKnownType(short type) {
    return findType(type) != nullptr;
}

long fixedSize(short type) {
    const TypeEntry* e = findType(type);
    return e ? e->size : 0;
}

// The type must be one that isKnownType accepts. A counter returns early, so its required flag and
// default are not written.
std::string declaration(const Column& c) {
    std::string out = daosql::quoteName(c.name) + " ";
    if (c.counter()) {
        return out + kCounterDeclaration;
    }
    const TypeEntry* e = findType(c.type);
    out += e->declared;
    // The word goes before the size because SQLite's type name ends at the parenthesis: TEXT
    // ALLOWZERO(50) comes back whole as the declared type.
    if (c.textual() && c.allowZeroLength) {
        out += std::string(" ") + kAllowZeroWord;
    }
    if (e->sized) {
        // Zero or a negative size means the default, and larger ones are cut to the maximum: 0 and
        // 300 both give 255, 50 stays 50.
        long size = c.size > 0 ? std::min(c.size, kMaxTextSize) : kDefaultTextSize;
        out += "(" + std::to_string(size) + ")";
    }
    if (c.required) {
        out += " NOT NULL";
    }
    if (!c.defaultValue.empty()) {
        out += " DEFAULT " + sqliteDefault(c);
    }
    if (c.textual()) {
        out += " COLLATE NOCASE";
    }
    return out;
}

Column describe(const std::wstring& name, const std::string& declaredType, bool notNull,
                const std::optional<std::wstring>& sqliteDefaultTerm, bool primaryKey,
                short ordinal) {
    Column c;
    // A primary key declared LONG does not match and stays an ordinary Long column.
    if (primaryKey && upperAscii(declaredType) == "INTEGER") {
        c.type = kLong;
        c.size = fixedSize(kLong);
        c.attributes = kAutoIncrField;
    } else {
        c = fromDeclared(declaredType);
    }
    c.name = name;
    // Or-ed in so that a counter keeps its bit: 0x10 with 0x21 gives 0x31.
    c.attributes |= attributesFor(c.type);
    c.required = notNull;
    c.ordinal = ordinal;
    if (sqliteDefaultTerm) {
        c.defaultValue = jetDefault(*sqliteDefaultTerm);
    }
    return c;
}

std::optional<Column> describeResult(const std::wstring& name, const std::string& declaredType) {
    // Without this test byAffinity would report an expression as LongBinary, its answer for an
    // empty type.
    if (declaredType.empty()) {
        return std::nullopt;
    }
    // Only the declared type is known here, so a counter column in a query's result is described
    // as a plain Long, not required and without a default.
    Column c = describe(name, declaredType, false, std::nullopt, false, 0);
    return c;
}

} // namespace jettypes
