// Jet's meaning of the SQL the dialogs send, where SQLite's own would differ: yes/no values,
// division, field checks on SQL writes, case folding beyond ASCII, '+' on texts, the names
// of expression columns, date literals, and whom a lock message names.
#include "daofixture.h"

#include "dao/daoerrors.h"

#include <sqlite3.h>

#include <cmath>

using namespace daotest;

namespace {

// Keeps only the low byte of each character, so it suits ASCII paths and trace output. The umlaut
// of the test data would not come out as UTF-8.
std::string narrow(const std::wstring& s) {
    return std::string(s.begin(), s.end());
}

class JetSemantics : public DaoTest {
protected:
    // The counts and values in the tests rest on these rows: "a" with No and 1.25, "Ärger" with
    // Yes and 2, and a single tblLayerKey row with ixLayer 1 and iLevel 2.
    void SetUp() override {
        DaoTest::SetUp();
        makeProject();
        CDaoRecordset rs(&db);
        rs.Open(dbOpenTable, L"tblGlobal");
        addGlobal(rs, L"a", false, 1.25);
        addGlobal(rs, L"\u00c4rger", true, 2); // "Ärger"
        rs.Close();
        db.Execute(L"insert into tblLayerKey (ixLayer, sKey, iLevel) values (1, \"k\", 2)");
    }

    // The first row's value of column `column` of a query.
    COleVariant first(const wchar_t* sql, int column = 0) {
        // Further rows are ignored, so a query without a condition fits here only if the order of
        // its rows doesn't matter.
        CDaoRecordset rs(&db);
        rs.Open(dbOpenSnapshot, sql);
        COleVariant v = rs.GetFieldValue(column);
        rs.Close();
        return v;
    }
    // Brings the numeric variant types to one, so a test need not know which type a query yields.
    // A true yes/no value becomes -1. Text, dates and nulls give NAN, which equals nothing and so
    // fails the comparison.
    double number(const wchar_t* sql) {
        COleVariant v = first(sql);
        switch (v.vt) {
        case VT_I2:
            return v.iVal;
        case VT_I4:
            return v.lVal;
        case VT_R8:
            return v.dblVal;
        case VT_BOOL:
            return v.boolVal;
        default:
            return NAN;
        }
    }
    long count(const wchar_t* where) {
        std::wstring sql = std::wstring(L"select count(*) from tblGlobal where ") + where;
        return static_cast<long>(number(sql.c_str()));
    }
};

} // namespace

TEST_F(JetSemantics, YesNoWrittenBySqlIsStoredAsMinusOneAndNotGivesMinusOneOrZero) {
    // SQL writes 1 here, but -1 has to be stored; otherwise the comparison with -1 below would
    // find only "Ärger".
    db.Execute(L"update tblGlobal set bNumeric = 1 where sKey = \"a\"");
    EXPECT_EQ(count(L"bNumeric = -1"), 2);
    EXPECT_EQ(count(L"bNumeric = True"), 2);
    db.Execute(L"update tblGlobal set bNumeric = 0 where sKey = \"a\"");
    // Jet's Not turns 0 into -1 and -1 into 0, whereas SQLite's own NOT would give 1 for 0.
    EXPECT_EQ(number(L"select not bNumeric from tblGlobal where sKey = \"a\""), -1);
    EXPECT_EQ(number(L"select not bNumeric from tblGlobal where sKey = \"\u00c4rger\""), 0);
    EXPECT_EQ(count(L"not bNumeric"), 1);
    // a record read sees a yes/no value
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblGlobal");
    rs.SetCurrentIndex(L"sKey");
    COleVariant key(L"\u00c4rger");
    ASSERT_TRUE(rs.Seek(L"=", &key));
    COleVariant b = rs.GetFieldValue(L"bNumeric");
    EXPECT_EQ(b.vt, VT_BOOL);
    EXPECT_EQ(b.boolVal, VARIANT_TRUE);
}

TEST_F(JetSemantics, SlashDividesAsRealsAndBackslashAsIntegers) {
    // SQLite divides two integers as integers and would give 3.
    EXPECT_DOUBLE_EQ(number(L"select 7 / 2 from tblGlobal"), 3.5);
    // The backslash is doubled for C++ only; the statement holds one.
    EXPECT_DOUBLE_EQ(number(L"select 7 \\ 2 from tblGlobal"), 3);
    EXPECT_DOUBLE_EQ(number(L"select dNumber / 2 from tblGlobal where sKey = \"a\""), 0.625);
}

TEST_F(JetSemantics, SqlWritesMeetTheFieldChecksAndWriteNothing) {
    // The long keys have 52 letters. The overflow cases lie just beyond the field types:
    // 3000000000 is above the 32-bit limit of 2147483647, and 40000 and -40000 are outside the
    // 16-bit range of -32768 to 32767.
    struct Case {
        const wchar_t* sql;
        long code;
    } cases[] = {
        {L"update tblGlobal set sKey = \"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\" "
         L"where sKey = \"a\"",
         daoerr::kFieldTooSmall},
        {L"insert into tblGlobal (sKey) values "
         L"(\"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\")",
         daoerr::kFieldTooSmall},
        {L"update tblLayerKey set iLevel = \"abc\"", daoerr::kConversionError},
        {L"update tblGlobal set dNumber = \"many\" where sKey = \"a\"", daoerr::kConversionError},
        {L"update tblLayerKey set ixLayer = 3000000000", daoerr::kNumericOverflow},
        {L"update tblLayerKey set iLevel = 40000", daoerr::kNumericOverflow},
        {L"insert into tblLayerKey (ixLayer, sKey, iLevel) values (1, \"n\", -40000)",
         daoerr::kNumericOverflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.sql));
        long code = jetCode([&] { db.Execute(c.sql); });
        EXPECT_EQ(code, c.code);
    }
    // After all the refusals the rows must be as the setup left them, in number and in value.
    EXPECT_EQ(count(L"sKey = \"a\" and dNumber = 1.25"), 1);
    EXPECT_EQ(number(L"select count(*) from tblGlobal"), 2);
    EXPECT_EQ(number(L"select iLevel from tblLayerKey"), 2);
    EXPECT_EQ(number(L"select ixLayer from tblLayerKey"), 1);
    EXPECT_EQ(number(L"select count(*) from tblLayerKey"), 1);
    // numbers written as digits in text are numbers, as Jet converts them
    db.Execute(L"update tblLayerKey set iLevel = \"12\"");
    // Text made of digits is converted to the field's type, unlike "abc" above.
    EXPECT_EQ(number(L"select iLevel from tblLayerKey"), 12);
}

TEST_F(JetSemantics, TextComparisonLikeAndCaseFunctionsFoldEveryLetter) {
    // SQLite's built-in case folding covers ASCII letters only and would not match Ä with ä.
    EXPECT_EQ(count(L"sKey = \"\u00e4rger\""), 1);                   // "ärger"
    EXPECT_EQ(count(L"sKey like \"\u00e4RG*\""), 1);                 // "äRG*"
    // å directly follows ä in Unicode, so the range admits only keys that start with a folded ä.
    // Unfolded, "Ärger" would sort below it and the count would be 0.
    EXPECT_EQ(count(L"sKey > \"\u00e4\" and sKey < \"\u00e5\""), 1); // sorts as folded
    EXPECT_EQ(text(first(L"select UCase(sKey) from tblGlobal where sKey = \"\u00e4rger\"")),
              L"\u00c4RGER");
    EXPECT_EQ(text(first(L"select LCase(sKey) from tblGlobal where sKey = \"\u00c4RGER\"")),
              L"\u00e4rger");
    // the unique index on sKey folds as the comparison does, so a seek finds it too
    long code =
        jetCode([&] { db.Execute(L"insert into tblGlobal (sKey) values (\"\u00e4RGER\")"); });
    // "äRGER" and the stored "Ärger" are one key to the index, so the insert counts as a
    // duplicate.
    EXPECT_EQ(code, daoerr::kDuplicateKey);
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblGlobal");
    rs.SetCurrentIndex(L"sKey");
    COleVariant key(L"\u00e4RGER");
    EXPECT_TRUE(rs.Seek(L"=", &key));
}

TEST_F(JetSemantics, PlusJoinsTextsAndExpressionsAreNamedAndDatesComeBackAsDates) {
    // SQLite's own plus would turn both texts into numbers and give 0.
    EXPECT_EQ(text(first(L"select sKey + \"-x\" from tblGlobal where sKey = \"a\"")), L"a-x");
    EXPECT_DOUBLE_EQ(number(L"select dNumber + 1 from tblGlobal where sKey = \"a\""), 2.25);
    // With a number on one side the plus adds, and the text "2" is read as 2.
    EXPECT_DOUBLE_EQ(number(L"select \"2\" + 1 from tblGlobal where sKey = \"a\""), 3);

    CDaoRecordset rs(&db);
    // Expressions without an alias are numbered from Expr1000 in their order. The column named n
    // uses up no number, so the date after it is Expr1001. Plain columns keep their own names.
    rs.Open(dbOpenSnapshot, L"select sKey, dNumber * 2, count(*) as n, #1/15/2003#, UCase(sKey) "
                            L"from tblGlobal group by sKey, dNumber");
    const wchar_t* names[] = {L"sKey", L"Expr1000", L"n", L"Expr1001", L"Expr1002"};
    ASSERT_EQ(rs.GetFieldCount(), 5);
    for (int i = 0; i < 5; ++i) {
        CDaoFieldInfo info;
        rs.GetFieldInfo(i, info);
        EXPECT_EQ(info.m_strName, CString(names[i]));
    }
    COleVariant date = rs.GetFieldValue(3);
    // The date is computed as a plain number, so its type has to be carried along separately for
    // the caller to get a date. 37636 counts the days from 30 December 1899 to 15 January 2003.
    EXPECT_EQ(date.vt, VT_DATE);
    EXPECT_DOUBLE_EQ(date.date, 37636);
}

TEST_F(JetSemantics, ALockMessageNamesTheHolderNotTheTable) {
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, L"tblGlobal");
    rs.MoveFirst();
    sqlite3* other = nullptr;
    // A second connection to the same file plays the other user; its open write transaction is
    // what Edit runs into.
    sqlite3_open(narrow(path).c_str(), &other);
    sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    CString message;
    try {
        rs.Edit();
    } catch (CDaoException* e) {
        // The text is copied before Delete frees the exception. If Edit threw nothing, the message
        // would stay empty and the search for the holder would fail.
        message = e->m_pErrorInfo->m_strDescription;
        e->Delete();
    }
    // The lock is given back before the checks, so a failed check can't leave it in place.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    std::wstring text(message.GetString());
    EXPECT_NE(text.find(L"by user 'another user' on machine 'another machine'"), std::wstring::npos)
        << narrow(text);
    EXPECT_EQ(text.find(L"tblGlobal"), std::wstring::npos);
}
