// The Jet SQL translator: what each construct becomes, and what it refuses.
#include "dao/daoerrors.h"
#include "dao/jetsql.h"

#include <gtest/gtest.h>

namespace {

// One statement in Jet's SQL and the exact SQLite text expected for it, including quotes and
// parentheses.
struct Case {
    const wchar_t* jet;
    const char* sqlite;
};

// Statements the module, its dialogs and the product build, and the constructs around them.
const Case kCases[] = {
    {L"select iMonth from tblMonth where bDoCalculation = -1 order by iMonth",
     "SELECT \"iMonth\" FROM \"tblMonth\" WHERE (\"bDoCalculation\" = (-1)) ORDER BY \"iMonth\""},
    {L"Select * from tblDuct where AIRFLOW= \"sa\" and bDeleted = 0",
     "SELECT * FROM \"tblDuct\" WHERE ((\"AIRFLOW\" = 'sa') AND (\"bDeleted\" = 0))"},
    {L"update tblDiffS set ixDwgDiff = 7 where ixDwgDiff = 3",
     "UPDATE \"tblDiffS\" SET \"ixDwgDiff\" = 7 WHERE (\"ixDwgDiff\" = 3)"},
    {L"delete from tblDwgDiff where ixDwgDiff = 12",
     "DELETE FROM \"tblDwgDiff\" WHERE (\"ixDwgDiff\" = 12)"},
    {L"DELETE * FROM tblDuct WHERE bDeleted = True",
     "DELETE FROM \"tblDuct\" WHERE (\"bDeleted\" = -1)"},
    // a literal equal to a column name stays a literal
    {L"select * from tblDuct where AIRFLOW = \"AIRFLOW\"",
     "SELECT * FROM \"tblDuct\" WHERE (\"AIRFLOW\" = 'AIRFLOW')"},
    // doubled quotes inside literals, either quote
    {L"select * from t where s = \"say \"\"hi\"\"\" or s = 'it''s'",
     "SELECT * FROM \"t\" WHERE ((\"s\" = 'say \"hi\"') OR (\"s\" = 'it''s'))"},
    // a literal holding SQL keywords and wildcards is not touched
    {L"select * from t where s = \"a * from [b] where 'c'\"",
     "SELECT * FROM \"t\" WHERE (\"s\" = 'a * from [b] where ''c''')"},
    {L"select [Room Name], t.[x] from [My Table] as t",
     "SELECT \"Room Name\", \"t\".\"x\" FROM \"My Table\" AS \"t\""},
    {L"select * from t where b = Yes and c = False and d = No",
     "SELECT * FROM \"t\" WHERE (((\"b\" = -1) AND (\"c\" = 0)) AND (\"d\" = 0))"},
    {L"select * from t where s like \"ab*c?d%_\"",
     "SELECT * FROM \"t\" WHERE (\"s\" LIKE 'ab%c_d\\%\\_' ESCAPE '\\')"},
    {L"select * from t where s like \"x[*]\"",
     "SELECT * FROM \"t\" WHERE (\"s\" LIKE 'x*' ESCAPE '\\')"},
    {L"select a & \" \" & b as c from t",
     "SELECT qv_concat(qv_concat(\"a\", ' '), \"b\") AS \"c\" FROM \"t\""},
    {L"select distinct a from t where a in (1, 2) and b between 1 and 3 and c is not null",
     "SELECT DISTINCT \"a\" FROM \"t\" WHERE (((\"a\" IN (1, 2)) AND (\"b\" BETWEEN 1 AND 3)) "
     "AND (\"c\" IS NOT NULL))"},
    {L"select top 5 a from t order by a desc, b",
     "SELECT \"a\" FROM \"t\" ORDER BY \"a\" DESC, \"b\" LIMIT 5"},
    {L"select count(*) from t where d >= #1/15/2003#",
     "SELECT count(*) AS \"Expr1000\" FROM \"t\" WHERE (\"d\" >= 37636)"},
    {L"select a from t inner join u on t.k = u.k",
     "SELECT \"a\" FROM \"t\" INNER JOIN \"u\" ON (\"t\".\"k\" = \"u\".\"k\")"},
    {L"insert into t (a, b) values (1, \"x\")", "INSERT INTO \"t\" (\"a\", \"b\") VALUES (1, 'x')"},
    {L"select UCase(a), Nz(b, 0), IIf(c = 1, \"y\", \"n\") from t;",
     "SELECT qv_upper(\"a\") AS \"Expr1000\", ifnull(\"b\", 0) AS \"Expr1001\", (CASE WHEN "
     "(\"c\" = 1) THEN 'y' ELSE 'n' END) AS \"Expr1002\" "
     "FROM \"t\""},
    {L"select a mod 3, -b + 2 * c from t",
     "SELECT (\"a\" % 3) AS \"Expr1000\", qv_plus((-\"b\"), (2 * \"c\")) AS \"Expr1001\" "
     "FROM \"t\""},
};

// No options are passed, so a star stays a star. The table covers the main differences: yes/no
// words become -1 or 0, TOP moves to a LIMIT at the end, and unnamed expressions get names from
// Expr1000 on. In a LIKE pattern * and ? become % and _, while a % or _ already there is escaped,
// and [*] is a plain star.
TEST(JetSql, TranslatesTheStatementsTheModuleBuilds) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(jetsql::toUtf8(c.jet));
        // The texts are compared as a whole, so a change in spacing or parentheses alone fails
        // here and calls for new expected strings.
        EXPECT_EQ(jetsql::translate(c.jet).sql, c.sqlite);
    }
}

TEST(JetSql, StarOverACommaJoinNamesSharedColumnsAfterTheirTable) {
    jetsql::Options o;
    // Stands in for the database: the translator asks it for the columns of each source so that it
    // can spell out the star. The source arrives already quoted as an SQLite name, which is why
    // the comparison includes the quotes.
    o.columnsOf = [](const std::wstring& source) {
        if (source == L"\"tblDiffL\"") {
            return std::vector<std::wstring>{L"ixDiffL", L"ixDiffS", L"DRAWING"};
        }
        // Serves tblDiffS, the only other source in the statement. ixDiffS is in both lists and so
        // becomes "tblDiffL.ixDiffS" and "tblDiffS.ixDiffS" in the result; columns found in one
        // list keep their plain names.
        return std::vector<std::wstring>{L"ixDiffS", L"CALLOUT"};
    };
    auto t = jetsql::translate(L"Select * from tblDiffL, tblDiffS  where tblDiffL.ixDiffS = "
                               L"tblDiffS.ixDiffS and tblDiffL.bDeleted = 0",
                               o);
    EXPECT_EQ(t.sql,
              "SELECT \"tblDiffL\".\"ixDiffL\" AS \"ixDiffL\", \"tblDiffL\".\"ixDiffS\" AS "
              "\"tblDiffL.ixDiffS\", \"tblDiffL\".\"DRAWING\" AS \"DRAWING\", "
              "\"tblDiffS\".\"ixDiffS\" AS \"tblDiffS.ixDiffS\", \"tblDiffS\".\"CALLOUT\" AS "
              "\"CALLOUT\" FROM \"tblDiffL\", \"tblDiffS\" WHERE ((\"tblDiffL\".\"ixDiffS\" "
              "= \"tblDiffS\".\"ixDiffS\") AND (\"tblDiffL\".\"bDeleted\" = 0))");
    EXPECT_TRUE(t.baseTable.empty()) << "a join is not one updatable table";
}

TEST(JetSql, ParametersAndTheRowidOfAnUpdatableSelect) {
    jetsql::Options o;
    // Asks for the row's id as an extra first column, by which a row read can be found again in
    // its table.
    o.prependRowid = true;
    auto t = jetsql::translate(L"PARAMETERS [pKey] Text (255), n Long; select * from tblGlobal "
                               L"where sKey = [pKey] and ixGlobal > n",
                               o);
    // Parameters are numbered in the order of their declaration, so pKey is ?1 and n is ?2. The
    // same name counts with or without brackets, and the declaration itself vanishes from the SQL.
    EXPECT_EQ(t.sql, "SELECT \"tblGlobal\".rowid AS \"__qv_rowid\", * FROM \"tblGlobal\" WHERE "
                     "((\"sKey\" = ?1) AND (\"ixGlobal\" > ?2))");
    // Names are listed without brackets and in number order, so position 0 belongs to ?1.
    EXPECT_EQ(t.parameters, (std::vector<std::wstring>{L"pKey", L"n"}));
    EXPECT_TRUE(t.hasRowid);
    EXPECT_EQ(t.baseTable, L"tblGlobal");

    // The same options are used, but a grouped row stands for several table rows and has no id of
    // its own, so the request is passed over.
    auto grouped = jetsql::translate(L"select a, count(*) from t group by a", o);
    EXPECT_FALSE(grouped.hasRowid);
}

// A statement the translator must refuse, with the error code and a piece of text that the message
// has to contain.
struct Refusal {
    const wchar_t* jet;
    long code;
    const wchar_t* named; // the construct the message names
};

const Refusal kRefusals[] = {
    {L"select a from t where a xor b", daoerr::kSyntaxInExpression, L"XOR"},
    {L"select Format(a, \"0.0\") from t", daoerr::kUndefinedFunction, L"Format"},
    {L"select * from t where s like \"[a-c]*\"", daoerr::kSyntaxInExpression, L"[a-c]*"},
    {L"select * from t where s like \"##\"", daoerr::kSyntaxInExpression, L"'#'"},
    {L"select distinctrow a from t", daoerr::kSyntaxInExpression, L"DISTINCTROW"},
    {L"select a into u from t", daoerr::kSyntaxInExpression, L"SELECT ... INTO"},
    {L"transform sum(a) select b from t group by b pivot c", daoerr::kSyntaxInExpression,
     L"TRANSFORM"},
    {L"select a from t where b = \"open", daoerr::kSyntaxInExpression, L"\"open"},
    {L"select a from t where", daoerr::kSyntaxInExpression, L"select a from t where"},
    {L"select a from t where b = 1 c", daoerr::kTrailingCharacters, L"after end"},
    {L"frobnicate t", daoerr::kInvalidStatement, L"SELECT"},
    {L"select a from t where b = @x", daoerr::kSyntaxInExpression, L"@"},
};

// A construct that isn't known must be refused and never passed on to SQLite half translated.
// Where no single word is at fault, the message quotes more: a WHERE without a condition brings up
// the whole statement, and an unknown first word brings up SELECT.
TEST(JetSql, RefusesWhatItDoesNotKnowAndNamesIt) {
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(jetsql::toUtf8(r.jet));
        try {
            jetsql::translate(r.jet);
            // Reached only if no exception came, which means that the statement was accepted.
            ADD_FAILURE() << "translated";
        } catch (const jetsql::SyntaxError& e) {
            EXPECT_EQ(e.code(), r.code);
            // The wording around the named piece is free to change, as only its presence in the
            // message is checked.
            EXPECT_NE(e.text().find(r.named), std::wstring::npos) << jetsql::toUtf8(e.text());
        }
    }
}

TEST(JetSql, DateLiterals) {
    // Day zero of the date count. It is a valid result, so an unreadable date has to be told apart
    // by an empty result and not by 0.
    EXPECT_EQ(jetsql::parseDateLiteral(L"12/30/1899"), 0.0);
    EXPECT_EQ(jetsql::parseDateLiteral(L"2003-01-15"), 37636.0);
    // 1 January 1900 is day 2, and 18 of 24 hours add 0.75.
    EXPECT_EQ(jetsql::parseDateLiteral(L"1/1/1900 6:00 PM"), 2.75);
    // The month comes first in the slashed form. 13 is no month, and the literal is refused
    // instead of being read with the day first.
    EXPECT_FALSE(jetsql::parseDateLiteral(L"13/1/2000"));
    EXPECT_FALSE(jetsql::parseDateLiteral(L"soon"));
}

} // namespace
