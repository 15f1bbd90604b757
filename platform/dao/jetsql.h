// The Jet SQL dialect translated to SQLite's: a tokenizer and a small recursive-descent
// parser that re-emits each construct it knows, so a literal is never rewritten and a
// construct it does not know is an error naming it instead of a different query.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace jetsql {

// A statement the translator refuses; code is the Jet error code to report.
class SyntaxError : public std::runtime_error {
public:
    SyntaxError(long code, std::wstring text);
    long code() const { return m_code; }
    const std::wstring& text() const { return m_text; }

private:
    long m_code;
    std::wstring m_text;
};

enum class StatementKind { Select, Update, Insert, Delete };

struct Options {
    // Column names of a FROM source given as SQLite text (a quoted table name or a
    // parenthesised query); lets "SELECT *" over several sources name its columns as Jet
    // does. Without it the star is passed through.
    std::function<std::vector<std::wstring>(const std::wstring& sourceSql)> columnsOf;
    // The Jet SQL of a saved query of that name, so a query can be used as a table.
    std::function<std::optional<std::wstring>(const std::wstring& name)> savedQuery;
    // Put the base table's rowid first when the select reads one table updatably.
    bool prependRowid = false;
};

struct Translation {
    std::string sql; // UTF-8 SQLite text
    StatementKind kind = StatementKind::Select;
    std::vector<std::wstring> parameters; // declared names; bound as ?1, ?2 ...
    std::wstring baseTable;               // the one table an updatable select reads
    bool hasRowid = false;                // the first result column is that table's rowid
    // Result columns (counted from 0, after the rowid) that are date literals, whose values
    // come back as dates.
    std::vector<size_t> dateColumns;
};

// The name of the rowid column put first by Options::prependRowid.
inline constexpr const char* kRowidColumn = "__qv_rowid";

Translation translate(std::wstring_view jetSql, const Options& options = {});

// A Jet expression alone (a default value, a find criterion) as SQLite text.
std::wstring translateExpression(std::wstring_view jetExpression);

// A Jet LIKE pattern as a SQLite one with '\' as its escape character.
std::wstring likePattern(std::wstring_view jetPattern);

// A Jet date literal's text (between the '#') as an OLE date; nullopt when not a date.
std::optional<double> parseDateLiteral(std::wstring_view text);

std::string toUtf8(std::wstring_view text);
std::wstring fromUtf8(std::string_view text);

// The SQLite functions that translated statements call (registered on each connection).
inline constexpr const char* kConcatFunction = "qv_concat";
inline constexpr const char* kLikePatternFunction = "qv_likepattern";
inline constexpr const char* kPowerFunction = "qv_power";
inline constexpr const char* kIntFunction = "qv_int";
inline constexpr const char* kNotFunction = "qv_not";
inline constexpr const char* kPlusFunction = "qv_plus";

} // namespace jetsql
