// A fresh folder per test holding a small project-like database: tables made through the
// connection's own CreateTable, plus two that need what a definition list cannot say (an
// index over three fields; required text that refuses "").
#pragma once

#include "database/CDBConnection.h"
#include "database/rowArray.h"
#include "ed/transcript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace conntest {

// Gives each connection test a new folder, a CDBConnection and helpers that build and read the
// arrays it exchanges. A test calls makeProject before it works with rows: that creates the file,
// adds two tables through the DAO classes, opens conn on it and adds tblItem. Row arrays alternate
// field names and values; field, textOf and longOf look a value up by name, while element and
// textAt go by position. TearDown closes conn and restores permissions so that the folder can be
// deleted.
inline std::string narrow(const std::wstring& s) {
    return std::string(s.begin(), s.end());
}
// Turns each byte into one wide character without decoding UTF-8, so paths and names passed
// through here have to stay ASCII.
inline std::wstring widen(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

// A one-dimensional array of VARIANT, as row arrays, values arrays and definition lists are.
inline COleSafeArray list(std::initializer_list<COleVariant> items) {
    std::vector<COleVariant> values(items);
    COleSafeArray array;
    rowArray::put(array, values);
    return array;
}

inline COleVariant empty() {
    return COleVariant();
}
// VT_NULL, a database null, as opposed to the VT_EMPTY of empty(). As a seek key both match a null
// field.
inline COleVariant null() {
    COleVariant v;
    v.vt = VT_NULL;
    return v;
}
inline COleVariant yes() {
    return COleVariant(static_cast<short>(-1), VT_BOOL);
}

inline long count(const VARIANT& array) {
    return rowArray::View(array).size();
}

// Index counts from 0 whatever the array's lower bound is; the bound is added here.
inline const VARIANT& element(const VARIANT& array, long index) {
    rowArray::View view(array);
    return view[view.lower() + index];
}

inline CString textAt(const VARIANT& array, long index) {
    return rowArray::text(element(array, index));
}

// A field's value in a row array; a test fails on a missing name.
inline COleVariant field(const VARIANT& row, const wchar_t* name) {
    const VARIANT* value = rowArray::find(row, name);
    EXPECT_NE(value, nullptr) << narrow(name);
    // EXPECT_NE records the failure but does not return, so the null pointer still has to be kept
    // from being dereferenced.
    return value ? COleVariant(*value) : COleVariant();
}

inline CString textOf(const VARIANT& row, const wchar_t* name) {
    return rowArray::text(field(row, name));
}

inline long longOf(const VARIANT& row, const wchar_t* name) {
    COleVariant v = field(row, name);
    // Takes long and short integers only. -999999 marks any other type, so a wrongly typed field
    // shows up in a comparison with the expected number.
    return v.vt == VT_I4 ? v.lVal : v.vt == VT_I2 ? v.iVal : -999999;
}

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvconnXXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, which is why it gets the
        // string's own buffer.
        m_folder = mkdtemp(pattern.data());
        path = widen(m_folder + "/qv_hvac.qv");
        // Discards text left by earlier tests, so printed() hands back only what this one causes.
        HostTranscript::instance().takeNew();
    }

    void TearDown() override {
        conn.Close();
        // The pause hook is static and would otherwise carry one test's recorder into the next.
        CDBConnection::SetLockPause(nullptr);
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        std::error_code ignored;
        // The variant with an error code does not throw; a test that never created the database
        // has no file at this path.
        std::filesystem::permissions(narrow(path), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_folder);
    }

    std::wstring file(const char* name) const { return widen(m_folder + "/" + name); }

    // tblItem through CreateTable; tblKey3 and tblRequired through the DAO classes.
    void makeProject() {
        // A failing ASSERT leaves only this helper. The calling test goes on, so later failures
        // there may just follow from this one.
        ASSERT_TRUE(conn.CreateDatabase(path.c_str()));
        makeDaoTables();
        ASSERT_EQ(conn.OpenDatabase(path.c_str(), 0, 0), CString(path.c_str()));
        ASSERT_TRUE(conn.CreateTable(L"tblItem", itemDefinition()));
        ASSERT_FALSE(conn.HasError());
    }

    static COleSafeArray itemDefinition() {
        // Each field stands between *RTLB* and *RTLE*: name, type, then its settings. TEXT has one
        // setting more than the others, its size: sName holds 10 characters. The letter gives the
        // field an index under its own name, "A" ascending (sName) and "D" descending (dValue).
        return list({L"*RTLB*",        L"ixItem", L"LONG",   yes(),
                     empty(),          L"I",      yes(),     yes(),
                     L"*RTLE*",        L"*RTLB*", L"sName",  L"TEXT",
                     COleVariant(10L), empty(),   empty(),   L"A",
                     L"*RTLE*",        L"*RTLB*", L"sNote",  L"MEMO",
                     empty(),          empty(),   L"*RTLE*", L"*RTLB*",
                     L"iLevel",        L"INT",    empty(),   empty(),
                     L"*RTLE*",        L"*RTLB*", L"dValue", L"REAL",
                     empty(),          empty(),   L"D",      L"*RTLE*",
                     L"*RTLB*",        L"bFlag",  L"BOOL",   empty(),
                     empty(),          L"*RTLE*"});
    }

    void makeDaoTables() {
        CDaoDatabase db;
        db.Open(path.c_str());
        {
            CDaoTableDef def(&db);
            def.Create(L"tblKey3");
            addField(def, L"ixKey3", dbLong, 4, dbAutoIncrField, true, false, L"");
            addField(def, L"ixSystem", dbLong, 4, 0, false, false, L"");
            addField(def, L"sKey", dbText, 50, 0, false, true, L"");
            addField(def, L"iLevel", dbInteger, 2, 0, false, false, L"");
            addIndex(def, L"ixKey3", {L"ixKey3"}, true);
            // Not unique, and the field order matters: a seek with one or two keys uses the
            // leading fields, first ixSystem, then sKey.
            addIndex(def, L"isxSystemKey", {L"ixSystem", L"sKey", L"iLevel"}, false);
            def.Append();
        }
        {
            CDaoTableDef def(&db);
            def.Create(L"tblRequired");
            addField(def, L"ixRequired", dbLong, 4, dbAutoIncrField, true, false, L"");
            // The next three text fields are all required and differ in what can fill them:
            // nothing, a default, or "" because zero length is allowed.
            addField(def, L"sNoDefault", dbText, 20, 0, true, false, L"");
            addField(def, L"sWithDefault", dbText, 20, 0, true, false, L"dflt");
            addField(def, L"sZero", dbText, 20, 0, true, true, L"");
            addField(def, L"mNote", dbMemo, 0, 0, true, false, L"");
            addField(def, L"iCount", dbLong, 4, 0, true, false, L"0");
            addIndex(def, L"ixRequired", {L"ixRequired"}, true);
            def.Append();
        }
        db.Close();
    }

    static void addField(CDaoTableDef& def, const wchar_t* name, short type, long size,
                         long attributes, bool required, bool allowZero, const wchar_t* dflt) {
        CDaoFieldInfo info;
        info.m_strName = name;
        info.m_nType = type;
        info.m_lSize = size;
        info.m_lAttributes = attributes;
        info.m_bRequired = required;
        info.m_bAllowZeroLength = allowZero;
        info.m_strDefaultValue = dflt;
        def.CreateField(info);
    }

    static void addIndex(CDaoTableDef& def, const wchar_t* name, std::vector<const wchar_t*> fields,
                         bool primary) {
        std::vector<CDaoIndexFieldInfo> infos;
        for (const wchar_t* f : fields) {
            CDaoIndexFieldInfo fi;
            fi.m_strName = f;
            infos.push_back(fi);
        }
        CDaoIndexInfo info;
        info.m_strName = name;
        // Only a pointer is stored, so it is taken after the loop, when push_back can no longer
        // move the elements, and infos has to live until CreateIndex returns.
        info.m_pFieldInfos = infos.data();
        info.m_nFields = static_cast<short>(infos.size());
        info.m_bPrimary = primary;
        info.m_bUnique = primary;
        def.CreateIndex(info);
    }

    // Adds an item through the connection and answers its new key.
    long addItem(const wchar_t* name, double value, short level = 0) {
        COleVariant row;
        // Leaves tblItem as the current table with ixItem as its index, whatever the test had
        // current before.
        EXPECT_TRUE(conn.OpenTable(L"tblItem", L"ixItem"));
        EXPECT_TRUE(conn.AddRecord(
            list({L"sName", name, L"dValue", value, L"iLevel", COleVariant(level, VT_I2)}), 0,
            row));
        return longOf(row, L"ixItem");
    }

    long countRows(const wchar_t* table) {
        COleVariant result;
        EXPECT_TRUE(
            conn.SelectSQL((L"SELECT Count(*) FROM " + std::wstring(table)).c_str(), result));
        // The count must come back as an array with a single value. -1 cannot be a real count, so
        // any other shape fails the caller's comparison.
        if (count(result) != 1) {
            return -1;
        }
        COleVariant n(element(result, 0));
        n.ChangeType(VT_I4);
        return n.lVal;
    }

    // Hands out the text since the last call, so a call whose result is ignored simply clears it.
    std::wstring printed() { return HostTranscript::instance().takeNew(); }

    // Set by SetUp, but the file exists only once makeProject has run.
    std::wstring path;
    CDBConnection conn;

private:
    std::string m_folder;
};

} // namespace conntest
