// Jet's column types kept in SQLite's declared column types. A column's declaration carries
// its Jet type and size ("TEXT(50)", "YESNO", "LONG"), whether it allows zero-length text
// ("ALLOWZERO"), required (NOT NULL) and its default, so a table describes itself to the
// field information and to blank records as a Jet table does. Text compares without case.
#pragma once

#include <optional>
#include <string>

namespace jettypes {

// DAO's type codes.
enum : short {
    kBoolean = 1,
    kByte = 2,
    kInteger = 3,
    kLong = 4,
    kCurrency = 5,
    kSingle = 6,
    kDouble = 7,
    kDate = 8,
    kBinary = 9,
    kText = 10,
    kLongBinary = 11,
    kMemo = 12,
};

// DAO's field attribute bits.
enum : long {
    kFixedField = 0x1,
    kVariableField = 0x2,
    kAutoIncrField = 0x10,
    kUpdatableField = 0x20,
};

inline constexpr long kDefaultTextSize = 255;
inline constexpr long kMaxTextSize = 255;
inline constexpr long kJetCollatingOrder = 1033;

struct Column {
    std::wstring name;
    short type = kText;
    long size = 0;
    long attributes = 0;
    bool required = false;
    bool allowZeroLength = false;
    std::wstring defaultValue; // as Jet shows it; empty for none
    short ordinal = 0;

    bool counter() const { return (attributes & kAutoIncrField) != 0; }
    bool textual() const { return type == kText || type == kMemo; }
};

// Whether SQLite can hold the type; false for types this engine does not carry.
bool isKnownType(short type);
// The storage size Jet reports for a type (characters for text).
long fixedSize(short type);

// The column definition for CREATE TABLE / ALTER TABLE ADD COLUMN (UTF-8). A counter is the
// table's rowid. Throws jetsql::SyntaxError for a default that is not a constant.
std::string declaration(const Column& column);

// The column as Jet sees it, from PRAGMA table_info's type, notnull, dflt_value and pk.
Column describe(const std::wstring& name, const std::string& declaredType, bool notNull,
                const std::optional<std::wstring>& sqliteDefault, bool primaryKey, short ordinal);

// The Jet type of a result column of a query, from its declared type ("" for an
// expression).
std::optional<Column> describeResult(const std::wstring& name, const std::string& declaredType);

} // namespace jettypes
