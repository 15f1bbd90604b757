/*
 * Translates Jet SQL into SQLite SQL in one pass, without building a syntax tree. tokenize cuts
 * the text into tokens, and Parser walks them by recursive descent, each method returning the
 * SQLite text of the part it has consumed. What the caller must know besides the text, such as
 * parameters, date columns and the base table, is collected in Parser's fields and in the
 * Translation on the way. A saved query named as a table is translated by a nested Parser and
 * inlined as a subselect. Anything that cannot be carried over throws SyntaxError instead of
 * passing through unchanged.
 */
#include "dao/jetsql.h"

#include "mfc/wformat.h"

#include "dao/daoerrors.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <map>
#include <set>

namespace jetsql {

// The base class is initialised before the members, so toUtf8 reads the text before it is moved
// into m_text.
SyntaxError::SyntaxError(long code, std::wstring text)
    : std::runtime_error(toUtf8(text)), m_code(code), m_text(std::move(text)) {}

std::string toUtf8(std::wstring_view text) {
    return qvfmt::narrow(text);
}

std::wstring fromUtf8(std::string_view text) {
    // most stored text is ASCII, which widens byte for byte
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return qvfmt::widen(text);
        }
    }
    return std::wstring(text.begin(), text.end());
}

namespace {

// Bracket is kept apart from Name because a bracketed word is always a name: [Order] may be a
// column, while a bare Order is a keyword. Bracketed words are also not tried as functions or as
// True and Null.
enum class Tok { End, Name, Bracket, String, Number, Date, Op };

struct Token {
    Tok kind = Tok::End;
    std::wstring text; // a name, a literal's content, an operator
    size_t pos = 0;
};

std::wstring upper(std::wstring_view s) {
    std::wstring out(s);
    for (wchar_t& c : out) {
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    }
    return out;
}

[[noreturn]] void fail(long code, std::initializer_list<std::wstring_view> args = {}) {
    throw SyntaxError(code, daoerr::text(code, args));
}

[[noreturn]] void unsupported(std::wstring_view construct) {
    throw SyntaxError(daoerr::kSyntaxInExpression,
                      L"'" + std::wstring(construct) + L"' is not supported in a query.");
}

bool isNameStart(wchar_t c) {
    return c == L'_' || std::iswalpha(static_cast<wint_t>(c));
}
bool isNameChar(wchar_t c) {
    return isNameStart(c) || std::iswdigit(static_cast<wint_t>(c));
}
// Only ASCII digits count, because the text of a number goes into the SQLite statement as it was
// written.
bool isDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// Quotes, brackets and date marks are stripped here, so a token's text is the bare content and
// must be quoted again on output. The kind alone tells the string 'a' from the name a. An unclosed
// literal fails with the text from its opening mark on.
std::vector<Token> tokenize(std::wstring_view s) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        wchar_t c = s[i];
        if (std::iswspace(static_cast<wint_t>(c))) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (c == L'"' || c == L'\'') {
            // a literal; the quote is written twice inside it
            t.kind = Tok::String;
            ++i;
            for (;;) {
                if (i >= s.size()) {
                    fail(daoerr::kSyntaxInExpression, {s.substr(t.pos)});
                }
                // A doubled quote stands for one: 'it''s' yields it's. The other kind of quote
                // needs no doubling, so "it's" gives the same text.
                if (s[i] == c) {
                    if (i + 1 < s.size() && s[i + 1] == c) {
                        t.text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.text += s[i++];
            }
        } else if (c == L'[') {
            t.kind = Tok::Bracket;
            size_t end = s.find(L']', i + 1);
            if (end == std::wstring_view::npos) {
                fail(daoerr::kSyntaxInExpression, {s.substr(t.pos)});
            }
            t.text = s.substr(i + 1, end - i - 1);
            i = end + 1;
        } else if (c == L'#') {
            t.kind = Tok::Date;
            size_t end = s.find(L'#', i + 1);
            if (end == std::wstring_view::npos) {
                fail(daoerr::kSyntaxInExpression, {s.substr(t.pos)});
            }
            t.text = s.substr(i + 1, end - i - 1);
            i = end + 1;
        } else if (isDigit(c) || (c == L'.' && i + 1 < s.size() && isDigit(s[i + 1]))) {
            t.kind = Tok::Number;
            while (i < s.size() && isDigit(s[i])) {
                t.text += s[i++];
            }
            if (i < s.size() && s[i] == L'.') {
                t.text += s[i++];
                while (i < s.size() && isDigit(s[i])) {
                    t.text += s[i++];
                }
            }
            // The exponent is taken only when a digit follows it. So 2e+5 is one number, while 2e
            // gives the number 2 and then the name e.
            if (i < s.size() && (s[i] == L'e' || s[i] == L'E')) {
                size_t j = i + 1;
                if (j < s.size() && (s[j] == L'+' || s[j] == L'-')) {
                    ++j;
                }
                if (j < s.size() && isDigit(s[j])) {
                    t.text += s.substr(i, j - i);
                    i = j;
                    while (i < s.size() && isDigit(s[i])) {
                        t.text += s[i++];
                    }
                }
            }
        } else if (isNameStart(c)) {
            t.kind = Tok::Name;
            while (i < s.size() && isNameChar(s[i])) {
                t.text += s[i++];
            }
        } else {
            t.kind = Tok::Op;
            static const wchar_t* const kTwo[] = {L"<=", L">=", L"<>"};
            // The two-character operators are tried first; otherwise <= would come out as < and
            // then =. At the last character substr gives a single character, which matches none of
            // them.
            for (const wchar_t* two : kTwo) {
                if (s.substr(i, 2) == two) {
                    t.text = two;
                }
            }
            if (t.text.empty()) {
                if (std::wstring_view(L"=<>+-*/\\^&(),.;!").find(c) == std::wstring_view::npos) {
                    fail(daoerr::kSyntaxInExpression, {s.substr(i, 1)});
                }
                t.text = c;
            }
            i += t.text.size();
        }
        out.push_back(std::move(t));
    }
    // The list always ends in an End token, so it is never empty. peek relies on this when it
    // clamps a position to the last token, and failNear uses the token's pos to quote an empty
    // remainder.
    Token end;
    end.pos = s.size();
    out.push_back(end);
    return out;
}

// Words with a meaning in Jet SQL; bare, they are never a column or table name.
const std::set<std::wstring> kKeywords = {
    L"ALL",    L"ALTER",  L"AND",         L"AS",         L"ASC",         L"BETWEEN", L"BY",
    L"CREATE", L"DELETE", L"DESC",        L"DISTINCT",   L"DISTINCTROW", L"DROP",    L"EQV",
    L"EXISTS", L"FALSE",  L"FROM",        L"FULL",       L"GROUP",       L"HAVING",  L"IMP",
    L"IN",     L"INNER",  L"INSERT",      L"INTO",       L"IS",          L"JOIN",    L"LEFT",
    L"LIKE",   L"MOD",    L"NO",          L"NOT",        L"NULL",        L"ON",      L"OR",
    L"ORDER",  L"OUTER",  L"OWNERACCESS", L"PARAMETERS", L"PERCENT",     L"PIVOT",   L"PROCEDURE",
    L"RIGHT",  L"SELECT", L"SET",         L"TOP",        L"TRANSFORM",   L"TRUE",    L"UNION",
    L"UPDATE", L"VALUES", L"WHERE",       L"WITH",       L"XOR",         L"YES",
};

// An embedded double quote is doubled, so a"b becomes "a""b". Every table, column and alias goes
// into the output through here, which lets names with spaces or names that are SQLite keywords
// work.
std::wstring quoteName(std::wstring_view name) {
    std::wstring out = L"\"";
    for (wchar_t c : name) {
        out += c;
        if (c == L'"') {
            out += c;
        }
    }
    return out + L"\"";
}

std::wstring quoteString(std::wstring_view text) {
    std::wstring out = L"'";
    for (wchar_t c : text) {
        out += c;
        if (c == L'\'') {
            out += c;
        }
    }
    return out + L"'";
}

bool equalsNoCase(std::wstring_view a, std::wstring_view b) {
    return upper(a) == upper(b);
}

// Bounds the chain of saved queries that read other saved queries. A query that names itself,
// directly or through another, would recurse without end; here it is refused once the parser's
// depth reaches 16.
constexpr int kMaxQueryNesting = 16;

// Where the rowid column may go; replaced once the whole select is known.
constexpr const wchar_t* kRowidMarker = L"\x01";

struct Source {
    std::wstring sql;       // what FROM names, without its alias
    std::wstring qualifier; // the alias, or the table's name
    // True for a table named directly, false for a subselect or an inlined saved query. Only a
    // plain table can make a select updatable and give it a rowid column.
    bool plainTable = false;
};

class Parser {
public:
    // The parser keeps only a view of the text for its error messages, so the caller's string must
    // outlive the parser.
    Parser(std::wstring_view text, const Options& options, int depth)
        : m_text(text), m_tokens(tokenize(text)), m_options(options), m_depth(depth) {}

    // The PARAMETERS clause has to be read before the body, because columnReference turns a name
    // into a placeholder only if it is already in m_parameters. One closing semicolon is accepted,
    // and anything after it is an error, so one call translates one statement.
    Translation statement() {
        Translation out;
        if (isKeyword(L"PARAMETERS")) {
            parameters();
        }
        std::wstring sql;
        if (isKeyword(L"SELECT")) {
            out.kind = StatementKind::Select;
            sql = select(true, &out);
        } else if (isKeyword(L"UPDATE")) {
            out.kind = StatementKind::Update;
            sql = update();
        } else if (isKeyword(L"INSERT")) {
            out.kind = StatementKind::Insert;
            sql = insert();
        } else if (isKeyword(L"DELETE")) {
            out.kind = StatementKind::Delete;
            sql = deleteStatement();
        } else if (isKeyword(L"TRANSFORM") || isKeyword(L"CREATE") || isKeyword(L"ALTER") ||
                   isKeyword(L"DROP") || isKeyword(L"PROCEDURE")) {
            unsupported(upper(peek().text));
        } else {
            fail(daoerr::kInvalidStatement);
        }
        if (isOp(L";")) {
            next();
        }
        if (peek().kind != Tok::End) {
            fail(daoerr::kTrailingCharacters);
        }
        out.sql = toUtf8(sql);
        out.dateColumns = m_dateColumns;
        out.parameters = m_parameters;
        return out;
    }

    std::wstring expressionOnly() {
        std::wstring e = expression();
        if (peek().kind != Tok::End) {
            fail(daoerr::kSyntaxInExpression, {m_text});
        }
        return e;
    }

private:
    // --- token access

    const Token& peek(size_t ahead = 0) const {
        // Looking past the end gives the End token, so callers may test two tokens ahead without
        // checking how many are left.
        return m_tokens[std::min(m_pos + ahead, m_tokens.size() - 1)];
    }
    // The End token is never passed. The returned reference stays valid after the move, since
    // m_tokens does not change once the parser is built.
    const Token& next() {
        const Token& t = peek();
        if (m_pos < m_tokens.size() - 1) {
            ++m_pos;
        }
        return t;
    }
    bool isKeyword(const wchar_t* word, size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == Tok::Name && upper(t.text) == word;
    }
    bool isOp(const wchar_t* op, size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == Tok::Op && t.text == op;
    }
    bool acceptKeyword(const wchar_t* word) {
        if (isKeyword(word)) {
            next();
            return true;
        }
        return false;
    }
    void expectKeyword(const wchar_t* word, long code) {
        if (!acceptKeyword(word)) {
            failNear(code);
        }
    }
    void expectOp(const wchar_t* op, long code) {
        if (!isOp(op)) {
            failNear(code);
        }
        next();
    }
    // the statement from the offending token on, so the message names the construct
    [[noreturn]] void failNear(long code) const {
        if (code == daoerr::kSyntaxInExpression) {
            fail(code, {m_text.substr(std::min(peek().pos, m_text.size()))});
        }
        fail(code);
    }
    bool isNameToken(size_t ahead = 0) const {
        // A bare keyword is no name. This is what stops an alias without AS from swallowing the
        // next clause: in "FROM t WHERE" the word WHERE is not taken as an alias of t.
        const Token& t = peek(ahead);
        return t.kind == Tok::Bracket ||
               (t.kind == Tok::Name && kKeywords.count(upper(t.text)) == 0);
    }
    std::wstring name(long code) {
        if (!isNameToken()) {
            if (peek().kind == Tok::Name) {
                unsupported(peek().text); // a reserved word where a name belongs
            }
            failNear(code);
        }
        return next().text;
    }

    // --- statements

    void parameters() {
        next();
        for (;;) {
            // The order of declaration matters, because the position in this list becomes the
            // number of the placeholder.
            m_parameters.push_back(name(daoerr::kSyntaxInExpression));
            // the declared type (and its size) only documents the parameter here
            while (peek().kind != Tok::End && !isOp(L",") && !isOp(L";")) {
                next();
            }
            if (isOp(L",")) {
                next();
                continue;
            }
            expectOp(L";", daoerr::kSyntaxInExpression);
            return;
        }
    }

    // Handles a whole select with its UNION parts, ORDER BY and TOP. selectCore hands TOP back
    // through limit because Jet writes it at the front while SQLite wants LIMIT at the very end:
    // SELECT TOP 5 a FROM t ORDER BY a becomes SELECT "a" FROM "t" ORDER BY "a" LIMIT 5.
    // Subselects pass no info, so they report no base table and get no rowid.
    std::wstring select(bool topLevel, Translation* info) {
        std::wstring limit;
        bool updatable = true;
        std::vector<Source> sources;
        std::wstring core = selectCore(limit, updatable, sources);
        while (acceptKeyword(L"UNION")) {
            updatable = false;
            std::wstring all = acceptKeyword(L"ALL") ? L" ALL" : L"";
            if (!isKeyword(L"SELECT")) {
                failNear(daoerr::kSyntaxInExpression);
            }
            std::wstring ignoredLimit;
            bool ignored = false;
            std::vector<Source> more;
            core += L" UNION" + all + L" " + selectCore(ignoredLimit, ignored, more);
            // A LIMIT in SQLite belongs to the whole compound select, so a TOP on a later part has
            // no place to go.
            if (!ignoredLimit.empty()) {
                unsupported(L"TOP in a UNION");
            }
        }
        if (acceptKeyword(L"ORDER")) {
            expectKeyword(L"BY", daoerr::kSyntaxInExpression);
            core += L" ORDER BY " + orderList();
        }
        if (!limit.empty()) {
            core += L" LIMIT " + limit;
        }
        // the rowid goes first only into one updatable select of one table
        std::wstring rowid;
        if (topLevel && updatable && info) {
            // updatable stays true only when selectCore found exactly one source and it is a plain
            // table, so sources[0] exists and its sql is a quoted name. The substr takes off the
            // two outer quotes.
            info->baseTable = sources[0].sql.substr(1, sources[0].sql.size() - 2);
            if (m_options.prependRowid) {
                rowid = quoteName(sources[0].qualifier) + L".rowid AS " +
                        quoteName(fromUtf8(kRowidColumn)) + L", ";
                info->hasRowid = true;
            }
        }
        // Nested selects have already replaced their own markers by the time they return, so the
        // ones found here belong to this select, the first core's first. Without a rowid the
        // marker is simply removed.
        for (size_t marker = core.find(kRowidMarker); marker != std::wstring::npos;
             marker = core.find(kRowidMarker)) {
            core.replace(marker, 1, rowid);
            rowid.clear(); // the cores after a UNION get none
        }
        return core;
    }

    std::wstring selectCore(std::wstring& limit, bool& updatable, std::vector<Source>& sources) {
        ++m_selectDepth;
        // Restores the depth on every way out. selectList compares it with 1 to tell the outermost
        // select list from that of a subselect.
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{m_selectDepth};
        next(); // SELECT
        std::wstring out = L"SELECT ";
        if (acceptKeyword(L"DISTINCT")) {
            out += L"DISTINCT ";
            // A rowid added to the list would make every row distinct and undo the DISTINCT.
            updatable = false;
        } else if (isKeyword(L"DISTINCTROW")) {
            unsupported(L"DISTINCTROW");
        } else {
            acceptKeyword(L"ALL");
        }
        if (acceptKeyword(L"TOP")) {
            if (peek().kind != Tok::Number) {
                failNear(daoerr::kSyntaxInExpression);
            }
            limit = next().text;
            if (isKeyword(L"PERCENT")) {
                unsupported(L"TOP ... PERCENT");
            }
        }
        // The aggregate counter only grows, so comparing it before and after shows whether this
        // select used an aggregate anywhere in its list or clauses. Subselects read by this parser
        // count as well, so one of them with Count also makes the select not updatable.
        const int aggregatesBefore = m_aggregates;
        bool star = false;
        std::wstring list = selectList(star);
        if (isKeyword(L"INTO")) {
            unsupported(L"SELECT ... INTO");
        }
        expectKeyword(L"FROM", daoerr::kSyntaxInExpression);
        std::wstring from = fromList(sources);
        if (isKeyword(L"IN")) {
            unsupported(L"IN (external database)");
        }
        std::wstring rest;
        if (acceptKeyword(L"WHERE")) {
            rest += L" WHERE " + expression();
        }
        if (acceptKeyword(L"GROUP")) {
            expectKeyword(L"BY", daoerr::kSyntaxInExpression);
            rest += L" GROUP BY " + expressionList();
            updatable = false;
        }
        if (acceptKeyword(L"HAVING")) {
            rest += L" HAVING " + expression();
            updatable = false;
        }
        if (isKeyword(L"WITH")) {
            unsupported(L"WITH OWNERACCESS OPTION");
        }
        if (m_aggregates != aggregatesBefore || sources.size() != 1 || !sources[0].plainTable) {
            updatable = false;
        }
        // The star can be expanded only now, because the sources it stands for come after it in
        // the text.
        if (star) {
            list = expandStar(sources);
        }
        return out + kRowidMarker + list + L" FROM " + from + rest;
    }

    std::wstring expandStar(const std::vector<Source>& sources) {
        // With one source no names can clash, and without the columnsOf callback the columns are
        // not known. In both cases SQLite expands the star itself.
        if (sources.size() < 2 || !m_options.columnsOf) {
            return L"*";
        }
        // Jet names a column that two sources share after its source: "tblDiffL.ixDiffS"
        std::vector<std::vector<std::wstring>> columns;
        std::map<std::wstring, int> uses;
        for (const Source& s : sources) {
            columns.push_back(m_options.columnsOf(s.sql));
            for (const std::wstring& c : columns.back()) {
                // Counted in upper case, so ID in one table and id in another are seen as the same
                // name. Every source is counted before any output is written, so that the first of
                // two clashing columns is renamed too.
                ++uses[upper(c)];
            }
        }
        std::wstring out;
        for (size_t i = 0; i < sources.size(); ++i) {
            for (const std::wstring& c : columns[i]) {
                if (!out.empty()) {
                    out += L", ";
                }
                // If a and b both have id and only a has x, the list becomes "a"."id" AS "a.id",
                // "a"."x" AS "x", "b"."id" AS "b.id".
                std::wstring shown = uses[upper(c)] > 1 ? sources[i].qualifier + L"." + c : c;
                out += quoteName(sources[i].qualifier) + L"." + quoteName(c) + L" AS " +
                       quoteName(shown);
            }
        }
        return out.empty() ? L"*" : out;
    }

    std::wstring selectList(bool& star) {
        if (isOp(L"*")) {
            next();
            star = true;
            return L"*";
        }
        std::wstring out;
        size_t column = 0;
        for (;;) {
            if (!out.empty()) {
                out += L", ";
            }
            // Covers t.* and t!*; three tokens are consumed and the output uses the dot. Such an
            // item stays as it is and does not go through expandStar.
            if (isNameToken() && (isOp(L".", 1) || isOp(L"!", 1)) && isOp(L"*", 2)) {
                out += quoteName(next().text) + L".*";
                next();
                next();
            } else {
                // The token positions before and after the expression show what was written, which
                // the translated text no longer does. They decide whether the column needs a
                // generated name and whether it is a lone date literal.
                const size_t first = m_pos;
                out += expression();
                const size_t count = m_pos - first;
                if (acceptKeyword(L"AS")) {
                    out += L" AS " + quoteName(name(daoerr::kSyntaxInExpression));
                } else if (!isColumnReference(first, count)) {
                    // Jet names an unnamed expression column Expr1000, Expr1001, ...
                    out += L" AS " + quoteName(L"Expr" + std::to_wstring(m_nextExprName++));
                }
                // Records a column that is nothing but a date literal, since the output holds just
                // a number for it. The index counts the items of the list as written, so a rowid
                // put in front later is not included. Subselects and the later parts of a UNION
                // are left out by the first two tests.
                if (m_selectDepth == 1 && !m_outerListDone && count == 1 &&
                    m_tokens[first].kind == Tok::Date) {
                    m_dateColumns.push_back(column);
                }
            }
            ++column;
            if (!isOp(L",")) {
                if (m_selectDepth == 1) {
                    m_outerListDone = true;
                }
                return out;
            }
            next();
        }
    }

    std::wstring fromList(std::vector<Source>& sources) {
        std::wstring out = joinChain(sources);
        while (isOp(L",")) {
            next();
            out += L", " + joinChain(sources);
        }
        return out;
    }

    // Joins group from the left, each ON belonging to the join just read. Every table met on the
    // way, also inside parentheses, is added to sources in the order of the text, which is the
    // order expandStar writes the columns in.
    std::wstring joinChain(std::vector<Source>& sources) {
        std::wstring out = tablePrimary(sources);
        for (;;) {
            std::wstring join;
            if (acceptKeyword(L"INNER")) {
                join = L" INNER JOIN ";
            } else if (acceptKeyword(L"LEFT")) {
                acceptKeyword(L"OUTER");
                join = L" LEFT JOIN ";
            } else if (acceptKeyword(L"RIGHT")) {
                acceptKeyword(L"OUTER");
                join = L" RIGHT JOIN ";
            } else if (isKeyword(L"FULL") || isKeyword(L"JOIN")) {
                unsupported(upper(peek().text) + L" JOIN");
            } else {
                return out;
            }
            expectKeyword(L"JOIN", daoerr::kFromSyntax);
            std::wstring right = tablePrimary(sources);
            expectKeyword(L"ON", daoerr::kFromSyntax);
            out += join + right + L" ON " + expression();
        }
    }

    std::wstring tablePrimary(std::vector<Source>& sources) {
        if (isOp(L"(")) {
            next();
            // An opening parenthesis starts either a subselect, which must have an alias, or a
            // parenthesised join, which has none. The tables of such a join join the same sources
            // list, while those inside a subselect stay hidden behind its alias.
            if (isKeyword(L"SELECT")) {
                Source s;
                s.sql = L"(" + select(false, nullptr) + L")";
                expectOp(L")", daoerr::kFromSyntax);
                acceptKeyword(L"AS");
                s.qualifier = name(daoerr::kFromSyntax);
                sources.push_back(s);
                return s.sql + L" AS " + quoteName(s.qualifier);
            }
            std::wstring inner = joinChain(sources);
            expectOp(L")", daoerr::kFromSyntax);
            return L"(" + inner + L")";
        }
        Source s;
        std::wstring table = name(daoerr::kFromSyntax);
        s.qualifier = table;
        std::optional<std::wstring> saved;
        // The callback decides whether a name is a saved query; an empty result, or no callback at
        // all, makes it a table.
        if (m_options.savedQuery) {
            saved = m_options.savedQuery(table);
        }
        if (saved) {
            if (m_depth >= kMaxQueryNesting) {
                unsupported(L"queries nested this deep (" + table + L")");
            }
            Options inner = m_options;
            // A rowid column in the inlined query would show up as one more column of data in the
            // outer select.
            inner.prependRowid = false;
            // The nested parser has its own parameters, counters and select depth, so nothing it
            // collects mixes with the outer statement. Only its SQL text and the checks below come
            // back.
            Parser nested(*saved, inner, m_depth + 1);
            Translation t = nested.statement();
            // A saved query with parameters is refused because its placeholders also start at ?1
            // and would share numbers with those of the outer statement.
            if (t.kind != StatementKind::Select || !t.parameters.empty()) {
                unsupported(L"the query '" + table + L"' as a table");
            }
            s.sql = L"(" + fromUtf8(t.sql) + L")";
        } else {
            s.sql = quoteName(table);
            s.plainTable = true;
        }
        if (acceptKeyword(L"AS") || isNameToken()) {
            s.qualifier = name(daoerr::kFromSyntax);
        }
        sources.push_back(s);
        // A plain table under its own name needs no alias. An inlined saved query always gets one,
        // since the outer statement refers to its columns through that name.
        std::wstring alias =
            s.qualifier == table && !saved ? L"" : L" AS " + quoteName(s.qualifier);
        return s.sql + alias;
    }

    std::wstring orderList() {
        std::wstring out;
        for (;;) {
            if (!out.empty()) {
                out += L", ";
            }
            out += expression();
            if (acceptKeyword(L"DESC")) {
                out += L" DESC";
            } else {
                acceptKeyword(L"ASC");
            }
            if (!isOp(L",")) {
                return out;
            }
            next();
        }
    }

    std::wstring expressionList() {
        std::wstring out = expression();
        while (isOp(L",")) {
            next();
            out += L", " + expression();
        }
        return out;
    }

    std::wstring update() {
        next();
        std::wstring table = name(daoerr::kUpdateSyntax);
        if (isOp(L",") || isKeyword(L"INNER") || isKeyword(L"LEFT") || isKeyword(L"RIGHT")) {
            unsupported(L"UPDATE of several tables");
        }
        expectKeyword(L"SET", daoerr::kUpdateSyntax);
        std::wstring out = L"UPDATE " + quoteName(table) + L" SET ";
        for (bool first = true;; first = false) {
            if (!first) {
                out += L", ";
            }
            std::wstring column = name(daoerr::kUpdateSyntax);
            // The table prefix in SET t.a = 1 is checked and then dropped, because SQLite takes
            // only a bare column name on the left side there.
            if (isOp(L".") || isOp(L"!")) {
                if (!equalsNoCase(column, table)) {
                    unsupported(L"UPDATE of a column of another table (" + column + L")");
                }
                next();
                column = name(daoerr::kUpdateSyntax);
            }
            expectOp(L"=", daoerr::kUpdateSyntax);
            out += quoteName(column) + L" = " + expression();
            if (!isOp(L",")) {
                break;
            }
            next();
        }
        if (acceptKeyword(L"WHERE")) {
            out += L" WHERE " + expression();
        }
        return out;
    }

    std::wstring insert() {
        next();
        expectKeyword(L"INTO", daoerr::kInsertSyntax);
        std::wstring out = L"INSERT INTO " + quoteName(name(daoerr::kInsertSyntax));
        if (isOp(L"(")) {
            next();
            out += L" (";
            for (bool first = true;; first = false) {
                if (!first) {
                    out += L", ";
                }
                out += quoteName(name(daoerr::kInsertSyntax));
                if (!isOp(L",")) {
                    break;
                }
                next();
            }
            expectOp(L")", daoerr::kInsertSyntax);
            out += L")";
        }
        // Without a column list the values go to the table's columns in order, just as SQLite
        // reads it.
        if (acceptKeyword(L"VALUES")) {
            expectOp(L"(", daoerr::kInsertSyntax);
            out += L" VALUES (" + expressionList() + L")";
            expectOp(L")", daoerr::kInsertSyntax);
            return out;
        }
        if (!isKeyword(L"SELECT")) {
            failNear(daoerr::kInsertSyntax);
        }
        // The select gets no rowid, as one more column would no longer match the columns of the
        // insert.
        return out + L" " + select(false, nullptr);
    }

    std::wstring deleteStatement() {
        next();
        if (isOp(L"*")) {
            next(); // Jet's "DELETE * FROM"
        } else if (isNameToken() && (isOp(L".", 1) || isOp(L"!", 1)) && isOp(L"*", 2)) {
            // Skips the three tokens of "t.*", which SQLite's DELETE has no place for. Moving by 3
            // is in bounds because the star was just seen two tokens ahead and End follows it.
            m_pos += 3;
        }
        expectKeyword(L"FROM", daoerr::kDeleteSyntax);
        std::wstring out = L"DELETE FROM " + quoteName(name(daoerr::kDeleteSyntax));
        if (isOp(L",") || isKeyword(L"INNER") || isKeyword(L"LEFT") || isKeyword(L"RIGHT")) {
            unsupported(L"DELETE from several tables");
        }
        if (acceptKeyword(L"WHERE")) {
            out += L" WHERE " + expression();
        }
        return out;
    }

    // --- expressions, lowest precedence first; every operation is parenthesised in the
    // output because SQLite ranks some operators differently from Jet

    std::wstring expression() {
        // The binary levels below work in the same way: read one operand of the next tighter
        // level, then wrap what has been read so far each time the operator appears. This groups
        // from the left, so a OR b OR c becomes ((a OR b) OR c).
        std::wstring left = conjunction();
        for (;;) {
            if (acceptKeyword(L"OR")) {
                left = L"(" + left + L" OR " + conjunction() + L")";
            } else if (isKeyword(L"XOR") || isKeyword(L"EQV") || isKeyword(L"IMP")) {
                unsupported(upper(peek().text));
            } else {
                return left;
            }
        }
    }

    std::wstring conjunction() {
        std::wstring left = negation();
        while (acceptKeyword(L"AND")) {
            left = L"(" + left + L" AND " + negation() + L")";
        }
        return left;
    }

    // Calls itself, so NOT NOT a works. It sits above comparison, so NOT a = b negates the whole
    // comparison and not just a.
    std::wstring negation() {
        if (acceptKeyword(L"NOT")) {
            // Jet's Not gives -1 or 0 (and null for null), as its yes/no values are
            return std::wstring(fromUtf8(kNotFunction)) + L"(" + negation() + L")";
        }
        return comparison();
    }

    std::wstring comparison() {
        std::wstring left = concatenation();
        for (;;) {
            const Token& t = peek();
            if (t.kind == Tok::Op && (t.text == L"=" || t.text == L"<>" || t.text == L"<" ||
                                      t.text == L">" || t.text == L"<=" || t.text == L">=")) {
                std::wstring op = next().text;
                left = L"(" + left + L" " + op + L" " + concatenation() + L")";
                continue;
            }
            if (acceptKeyword(L"IS")) {
                std::wstring notPart = acceptKeyword(L"NOT") ? L" NOT" : L"";
                expectKeyword(L"NULL", daoerr::kSyntaxInExpression);
                left = L"(" + left + L" IS" + notPart + L" NULL)";
                continue;
            }
            // NOT is consumed only when LIKE, BETWEEN or IN follows. Otherwise it is left alone,
            // so that the caller reports the error at the right token.
            std::wstring notPart;
            if (isKeyword(L"NOT") &&
                (isKeyword(L"LIKE", 1) || isKeyword(L"BETWEEN", 1) || isKeyword(L"IN", 1))) {
                next();
                notPart = L" NOT";
            }
            if (acceptKeyword(L"LIKE")) {
                left = L"(" + left + notPart + L" LIKE " + likeOperand() + L" ESCAPE '\\')";
            } else if (acceptKeyword(L"BETWEEN")) {
                // The bounds are read one level below comparison. With a full expression,
                // conjunction would take the AND that separates the two bounds.
                std::wstring low = concatenation();
                expectKeyword(L"AND", daoerr::kSyntaxInExpression);
                left =
                    L"(" + left + notPart + L" BETWEEN " + low + L" AND " + concatenation() + L")";
            } else if (acceptKeyword(L"IN")) {
                expectOp(L"(", daoerr::kSyntaxInExpression);
                std::wstring list =
                    isKeyword(L"SELECT") ? select(false, nullptr) : expressionList();
                expectOp(L")", daoerr::kSyntaxInExpression);
                left = L"(" + left + notPart + L" IN (" + list + L"))";
            } else {
                return left;
            }
        }
    }

    // A pattern that is a single literal is converted now: LIKE 'a*' gives 'a%'. If an operator
    // follows, as in 'a*' & [x], or if the pattern is a column, its text is known only when the
    // query runs, so the conversion is left to a function called in the SQL. comparison adds the
    // ESCAPE clause in both cases.
    std::wstring likeOperand() {
        const Token& t = peek();
        const Token& after = peek(1);
        bool extended =
            after.kind == Tok::Op && after.text != L")" && after.text != L"," && after.text != L";";
        if (t.kind == Tok::String && !extended) {
            return quoteString(likePattern(next().text));
        }
        return std::wstring(fromUtf8(kLikePatternFunction)) + L"(" + concatenation() + L")";
    }

    std::wstring concatenation() {
        std::wstring left = additive();
        // Binds looser than + and -, so 'n' & 1 + 2 joins 'n' with the sum. Repeated joins nest as
        // calls, the first pair innermost.
        while (isOp(L"&")) {
            next();
            left =
                std::wstring(fromUtf8(kConcatFunction)) + L"(" + left + L", " + additive() + L")";
        }
        return left;
    }

    std::wstring additive() {
        std::wstring left = modulo();
        while (isOp(L"+") || isOp(L"-")) {
            std::wstring op = next().text;
            // Whether the operands are texts or numbers is not known here, so the choice between
            // joining and adding has to wait until the function runs. Minus has no such double
            // meaning and stays an operator.
            if (op == L"+") {
                // '+' joins two texts, as Jet's does, and adds otherwise
                left =
                    std::wstring(fromUtf8(kPlusFunction)) + L"(" + left + L", " + modulo() + L")";
            } else {
                left = L"(" + left + L" - " + modulo() + L")";
            }
        }
        return left;
    }

    std::wstring modulo() {
        std::wstring left = integerDivision();
        while (acceptKeyword(L"MOD")) {
            left = L"(" + left + L" % " + integerDivision() + L")";
        }
        return left;
    }

    std::wstring integerDivision() {
        std::wstring left = multiplicative();
        while (isOp(L"\\")) {
            next();
            left = L"(CAST(round(" + left + L") AS INTEGER) / CAST(round(" + multiplicative() +
                   L") AS INTEGER))";
        }
        return left;
    }

    std::wstring multiplicative() {
        std::wstring left = unary();
        while (isOp(L"*") || isOp(L"/")) {
            std::wstring op = next().text;
            if (op == L"/") {
                // Jet's '/' divides as reals: 7 / 2 is 3.5 ('\' is the integer division)
                left = L"(CAST(" + left + L" AS REAL) / " + unary() + L")";
            } else {
                left = L"(" + left + L" * " + unary() + L")";
            }
        }
        return left;
    }

    std::wstring unary() {
        if (isOp(L"-")) {
            next();
            // The parentheses matter: without them - -5 would come out as --5, which starts a
            // comment in SQL and would hide the rest of the line. As the operand is read through
            // power, -2 ^ 2 is the negative of 2 ^ 2, which is -4.
            return L"(-" + unary() + L")";
        }
        if (isOp(L"+")) {
            next();
            return unary();
        }
        return power();
    }

    std::wstring power() {
        std::wstring left = primary();
        // Groups from the left: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2, or 64. A function is used because SQLite
        // has no ^ operator.
        while (isOp(L"^")) {
            next();
            left = std::wstring(fromUtf8(kPowerFunction)) + L"(" + left + L", " + primary() + L")";
        }
        return left;
    }

    std::wstring primary() {
        const Token& t = peek();
        switch (t.kind) {
        case Tok::Number:
            return next().text;
        case Tok::String:
            return quoteString(next().text);
        case Tok::Date: {
            // A date becomes its OLE day number, so #1/1/2000# is written as 36526. Comparing and
            // adding days then works as on plain numbers.
            auto date = parseDateLiteral(t.text);
            if (!date) {
                fail(daoerr::kSyntaxInExpression, {L"#" + t.text + L"#"});
            }
            next();
            wchar_t buffer[64];
            // 17 significant digits are enough to read back exactly the same double, so the time
            // of day loses nothing.
            std::swprintf(buffer, 64, L"%.17g", *date);
            return buffer;
        }
        case Tok::Op:
            if (t.text == L"(") {
                next();
                std::wstring inner = isKeyword(L"SELECT") ? select(false, nullptr) : expression();
                expectOp(L")", daoerr::kSyntaxInExpression);
                return L"(" + inner + L")";
            }
            failNear(daoerr::kSyntaxInExpression);
        case Tok::End:
            fail(daoerr::kSyntaxInExpression, {m_text});
        case Tok::Name:
        case Tok::Bracket:
            break;
        }
        // A bracketed word skips this block, so [True] is a column while True is -1.
        if (t.kind == Tok::Name) {
            std::wstring word = upper(t.text);
            if (word == L"TRUE" || word == L"YES") {
                next();
                return L"-1";
            }
            if (word == L"FALSE" || word == L"NO") {
                next();
                return L"0";
            }
            if (word == L"NULL") {
                next();
                return L"NULL";
            }
            if (word == L"EXISTS") {
                next();
                expectOp(L"(", daoerr::kSyntaxInExpression);
                if (!isKeyword(L"SELECT")) {
                    failNear(daoerr::kSyntaxInExpression);
                }
                std::wstring sub = select(false, nullptr);
                expectOp(L")", daoerr::kSyntaxInExpression);
                return L"EXISTS (" + sub + L")";
            }
            // Must be tested before columnReference. Left and Right are join keywords too, and
            // name would refuse them, but followed by a parenthesis they are functions.
            if (isOp(L"(", 1)) {
                return functionCall();
            }
        }
        return columnReference();
    }

    std::wstring columnReference() {
        std::wstring first = name(daoerr::kSyntaxInExpression);
        if (isOp(L".") || isOp(L"!")) {
            next();
            return quoteName(first) + L"." + quoteName(name(daoerr::kSyntaxInExpression));
        }
        // Only an unqualified name can be a parameter, and it wins over a column of the same name.
        // The first one declared becomes ?1, the second ?2, and a parameter used twice keeps its
        // number, so it is bound once.
        for (size_t i = 0; i < m_parameters.size(); ++i) {
            if (equalsNoCase(m_parameters[i], first)) {
                return L"?" + std::to_wstring(i + 1);
            }
        }
        return quoteName(first);
    }

    std::wstring functionCall();

    // Whether the tokens from first on are a plain column reference: a name, or two joined by
    // '.' or '!'.
    bool isColumnReference(size_t first, size_t count) const {
        auto nameAt = [&](size_t i) {
            return m_tokens[i].kind == Tok::Bracket || m_tokens[i].kind == Tok::Name;
        };
        if (count == 1) {
            return nameAt(first);
        }
        return count == 3 && nameAt(first) && nameAt(first + 2) &&
               m_tokens[first + 1].kind == Tok::Op &&
               (m_tokens[first + 1].text == L"." || m_tokens[first + 1].text == L"!");
    }

    std::wstring_view m_text;
    // Fixed after construction; only m_pos moves. References and indexes into it therefore stay
    // good for the parser's whole life.
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    Options m_options;
    int m_depth;
    std::vector<std::wstring> m_parameters;
    int m_aggregates = 0;
    // One counter serves the whole text, subselects included, so this parser gives out no
    // generated name twice.
    int m_nextExprName = 1000;
    int m_selectDepth = 0;
    // Set when the first outermost select list ends. The later parts of a UNION are at the same
    // depth, and their columns must not be recorded a second time.
    bool m_outerListDone = false;
    std::vector<size_t> m_dateColumns; // of the outermost select list, counted from 0
};

// The Jet functions carried over; each builds its SQLite text from translated arguments.
struct Function {
    const wchar_t* name;
    size_t minArgs;
    size_t maxArgs;
    bool aggregate;
    // A plain function pointer, so the lambdas in the table cannot capture anything. They may rely
    // on the argument count, because functionCall checks it before the call.
    std::wstring (*build)(const std::vector<std::wstring>& a);
};

std::wstring call(const wchar_t* f, const std::vector<std::wstring>& a) {
    std::wstring out = std::wstring(f) + L"(";
    for (size_t i = 0; i < a.size(); ++i) {
        out += (i ? L", " : L"") + a[i];
    }
    return out + L")";
}

// The names are in upper case because functionCall looks up the upper-cased word. A builder may
// use the arguments up to minArgs directly and must look at a.size() for the rest, as NZ does. The
// qv_ functions are not built into SQLite, so the connection that runs the result has to supply
// them. MIN and MAX take exactly one argument, since with two SQLite's min and max are ordinary
// functions and not aggregates.
const Function kFunctions[] = {
    {L"UCASE", 1, 1, false, [](auto& a) { return call(L"qv_upper", a); }},
    {L"LCASE", 1, 1, false, [](auto& a) { return call(L"qv_lower", a); }},
    {L"LEN", 1, 1, false, [](auto& a) { return call(L"length", a); }},
    {L"TRIM", 1, 1, false, [](auto& a) { return L"trim(" + a[0] + L", ' ')"; }},
    {L"LTRIM", 1, 1, false, [](auto& a) { return L"ltrim(" + a[0] + L", ' ')"; }},
    {L"RTRIM", 1, 1, false, [](auto& a) { return L"rtrim(" + a[0] + L", ' ')"; }},
    {L"LEFT", 2, 2, false, [](auto& a) { return L"substr(" + a[0] + L", 1, " + a[1] + L")"; }},
    {L"RIGHT", 2, 2, false,
     [](auto& a) {
         // A negative start counts from the end: Right('abcde', 2) is substr('abcde', -2), or
         // 'de'. The CASE is needed for 0, where substr would give back the whole text.
         return L"(CASE WHEN " + a[1] + L" > 0 THEN substr(" + a[0] + L", -(" + a[1] +
                L")) ELSE '' END)";
     }},
    {L"MID", 2, 3, false, [](auto& a) { return call(L"substr", a); }},
    {L"INSTR", 2, 2, false, [](auto& a) { return call(L"instr", a); }},
    {L"NZ", 1, 2, false,
     [](auto& a) { return L"ifnull(" + a[0] + L", " + (a.size() > 1 ? a[1] : L"''") + L")"; }},
    {L"IIF", 3, 3, false,
     [](auto& a) {
         // Only the chosen branch is evaluated, and a null condition selects the third argument.
         return L"(CASE WHEN " + a[0] + L" THEN " + a[1] + L" ELSE " + a[2] + L" END)";
     }},
    {L"ISNULL", 1, 1, false,
     [](auto& a) { return L"(CASE WHEN " + a[0] + L" IS NULL THEN -1 ELSE 0 END)"; }},
    {L"ABS", 1, 1, false, [](auto& a) { return call(L"abs", a); }},
    {L"INT", 1, 1, false, [](auto& a) { return call(L"qv_int", a); }},
    {L"FIX", 1, 1, false, [](auto& a) { return L"CAST(" + a[0] + L" AS INTEGER)"; }},
    {L"ROUND", 1, 2, false, [](auto& a) { return call(L"round", a); }},
    {L"CLNG", 1, 1, false, [](auto& a) { return L"CAST(round(" + a[0] + L") AS INTEGER)"; }},
    {L"CINT", 1, 1, false, [](auto& a) { return L"CAST(round(" + a[0] + L") AS INTEGER)"; }},
    {L"CDBL", 1, 1, false, [](auto& a) { return L"CAST(" + a[0] + L" AS REAL)"; }},
    {L"CSTR", 1, 1, false, [](auto& a) { return L"CAST(" + a[0] + L" AS TEXT)"; }},
    {L"COUNT", 1, 1, true, [](auto& a) { return call(L"count", a); }},
    {L"SUM", 1, 1, true, [](auto& a) { return call(L"sum", a); }},
    {L"AVG", 1, 1, true, [](auto& a) { return call(L"avg", a); }},
    {L"MIN", 1, 1, true, [](auto& a) { return call(L"min", a); }},
    {L"MAX", 1, 1, true, [](auto& a) { return call(L"max", a); }},
};

// Defined after the class because it needs kFunctions. An unknown function is an error here and is
// not passed on, even if SQLite has one of that name.
std::wstring Parser::functionCall() {
    std::wstring written = next().text;
    std::wstring word = upper(written);
    auto f = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                          [&](const Function& fn) { return word == fn.name; });
    if (f == std::end(kFunctions)) {
        fail(daoerr::kUndefinedFunction, {written});
    }
    next(); // (
    std::vector<std::wstring> args;
    // The star is not an expression, so expression would refuse it. It is accepted for COUNT
    // alone.
    if (word == L"COUNT" && isOp(L"*")) {
        next();
        args.push_back(L"*");
    } else if (!isOp(L")")) {
        args.push_back(expression());
        while (isOp(L",")) {
            next();
            args.push_back(expression());
        }
    }
    expectOp(L")", daoerr::kSyntaxInExpression);
    if (args.size() < f->minArgs || args.size() > f->maxArgs) {
        fail(daoerr::kSyntaxInExpression, {written + L"(...)"});
    }
    if (f->aggregate) {
        // Tells selectCore that its rows are no longer single rows of the table.
        ++m_aggregates;
    }
    return f->build(args);
}

// Reads at most maxDigits digits and leaves i on the first character it did not take. The result
// is false if there was no digit at all, and out is then 0. The limits the callers pass, 2 and 4,
// keep the number far from overflow.
bool parseInt(std::wstring_view s, size_t& i, int& out, size_t maxDigits) {
    size_t start = i;
    out = 0;
    while (i < s.size() && isDigit(s[i]) && i - start < maxDigits) {
        out = out * 10 + (s[i++] - L'0');
    }
    return i > start;
}

// Days from 1899-12-30, the OLE date epoch, to a civil date.
double oleDays(int y, int m, int d) {
    // days from civil (proleptic Gregorian), then shift to the OLE epoch
    y -= m <= 2;
    // The division has to round down for years before 0 as well, hence the shift by 399. A
    // Gregorian era of 400 years always has 146097 days.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // The year is counted from March, so the leap day is its last day and the month lengths follow
    // one formula. For 2000-01-01 the year is 1999 and the month index 10, so doy is 306, doe
    // 146037, days 10957, and the result 36526.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long days = static_cast<long>(era) * 146097 + doe - 719468; // from 1970-01-01
    return static_cast<double>(days + 25569);
}

} // namespace

// Accepts a date, a time, or a date followed by a time; other text gives no value. The whole days
// come from the date and the fraction from the time, so a time alone lies between 0 and 1.
std::optional<double> parseDateLiteral(std::wstring_view text) {
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() && text[i] == L' ') {
            ++i;
        }
    };
    skipSpace();
    int a = 0, b = 0, c = 0;
    int y = 0, m = 0, d = 0;
    bool haveDate = false;
    size_t save = i;
    // A first number without a slash or dash after it may be the hour of a time, as in 12:30.
    // Reading then starts again from save. Once a separator has been seen there is no way back,
    // and a malformed date is refused.
    if (parseInt(text, i, a, 4) && i < text.size() && (text[i] == L'/' || text[i] == L'-')) {
        wchar_t sep = text[i++];
        if (!parseInt(text, i, b, 2) || i >= text.size() || text[i] != sep) {
            return std::nullopt;
        }
        ++i;
        if (!parseInt(text, i, c, 4)) {
            return std::nullopt;
        }
        // No month or day is above 31, so a larger first number must be the year: 2024-3-5 is 5
        // March 2024, and 3/5/2024 is the same month first turned into March 5.
        if (a > 31) { // year first
            y = a, m = b, d = c;
        } else { // Jet reads month first
            m = a, d = b, y = c;
            if (y < 100) {
                // Two-digit years from 0 to 29 belong to 2000 and those from 30 to 99 to 1900, so
                // 29 is 2029 and 30 is 1930.
                y += y < 30 ? 2000 : 1900;
            }
        }
        if (m < 1 || m > 12 || d < 1 || d > 31) {
            return std::nullopt;
        }
        haveDate = true;
    } else {
        i = save;
    }
    double value = haveDate ? oleDays(y, m, d) : 0.0;
    skipSpace();
    if (i < text.size()) {
        int h = 0, mi = 0, s = 0;
        if (!parseInt(text, i, h, 2) || i >= text.size() || text[i] != L':') {
            return std::nullopt;
        }
        ++i;
        if (!parseInt(text, i, mi, 2)) {
            return std::nullopt;
        }
        if (i < text.size() && text[i] == L':') {
            ++i;
            if (!parseInt(text, i, s, 2)) {
                return std::nullopt;
            }
        }
        skipSpace();
        std::wstring rest = upper(text.substr(i));
        // 12 PM stays 12 and 12 AM becomes 0; the other PM hours move up by 12. The range check
        // comes after this, so it sees the hour on the 24-hour clock.
        if (rest == L"PM" && h < 12) {
            h += 12;
        } else if (rest == L"AM" && h == 12) {
            h = 0;
        } else if (!rest.empty() && rest != L"AM" && rest != L"PM") {
            return std::nullopt;
        }
        if (h > 23 || mi > 59 || s > 59) {
            return std::nullopt;
        }
        // Seconds are turned into a part of a day: 1:30 PM is 13:30, or 48600 / 86400, which is
        // 0.5625. The divisor is a double, so the division keeps the fraction.
        value += (h * 3600 + mi * 60 + s) / 86400.0;
    } else if (!haveDate) {
        return std::nullopt;
    }
    return value;
}

// The result fits only a LIKE with ESCAPE '\', as comparison writes it. Characters that are plain
// in Jet but special in SQLite are escaped: 50%* becomes 50\%%, which matches texts that begin
// with 50%.
std::wstring likePattern(std::wstring_view jet) {
    std::wstring out;
    for (size_t i = 0; i < jet.size(); ++i) {
        wchar_t c = jet[i];
        switch (c) {
        case L'*':
            out += L'%';
            break;
        case L'?':
            out += L'_';
            break;
        case L'#':
            unsupported(L"the digit wildcard '#' in LIKE");
        case L'%':
        case L'_':
        case L'\\':
            out += L'\\';
            out += c;
            break;
        case L'[': {
            // only a bracketed single character, Jet's way to match a wildcard literally
            if (i + 2 < jet.size() && jet[i + 2] == L']' && jet[i + 1] != L'!') {
                // [*] gives a plain *, which is no wildcard in SQLite, while [%] still needs the
                // escape and gives \%. Moving i by 2 lands on the closing bracket, and the loop
                // then steps past it.
                wchar_t literal = jet[i + 1];
                if (literal == L'%' || literal == L'_' || literal == L'\\') {
                    out += L'\\';
                }
                out += literal;
                i += 2;
                break;
            }
            unsupported(L"the character list '" + std::wstring(jet.substr(i)) + L"' in LIKE");
        }
        default:
            out += c;
        }
    }
    return out;
}

// Starts at depth 0; saved queries inside the text raise the depth through their own parsers.
// Errors reach the caller as SyntaxError.
Translation translate(std::wstring_view jetSql, const Options& options) {
    Parser parser(jetSql, options, 0);
    return parser.statement();
}

// Works with default options, so no saved queries are looked up, and without a PARAMETERS clause a
// plain name always comes out as a column. The expression must use up the whole text; even a
// closing semicolon is an error.
std::wstring translateExpression(std::wstring_view jetExpression) {
    Parser parser(jetExpression, Options{}, 0);
    return parser.expressionOnly();
}

} // namespace jetsql
