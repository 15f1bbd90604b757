// A fresh folder per test with a project-like database made through the DAO classes.
#pragma once

#include "dao/afxdao.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace daotest {

// Byte by byte, so only ASCII text comes through unchanged.
inline std::wstring widen(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

// The Jet code a call throws, or 0 when it throws nothing.
inline long jetCode(const std::function<void()>& call) {
    try {
        call();
    } catch (CDaoException* e) {
        // Copied out first, because Delete() frees the exception together with its error
        // information. MFC exceptions are caught by pointer and have to be released this way.
        long code = e->m_pErrorInfo->m_lErrorCode;
        e->Delete();
        return code;
    }
    return 0;
}

// A value of another type gives a marker text, so a comparison fails with a readable message and
// no string pointer is read from a variant that holds none.
inline CString text(const COleVariant& v) {
    return v.vt == VT_BSTR ? CString(v.bstrVal) : CString(L"<not text>");
}

// Filled by brace lists in makeTable() calls, so the order of the members is part of its use:
// moving one would silently shift the values of neighbours with compatible types.
struct FieldSpec {
    const wchar_t* name;
    short type;
    long size;
    long attributes;
    bool required;
    bool allowZeroLength;
    const wchar_t* defaultValue;
};

// The order of the fields is the order of the key. The flag beside each name is true for
// descending.
struct IndexSpec {
    const wchar_t* name;
    std::vector<std::pair<const wchar_t*, bool>> fields; // name, descending
    bool primary;
    bool unique;
};

// Each test gets its own folder and a path for a database in it, but the database itself isn't
// made until makeProject() is called. Tests that need another state can start from the empty
// folder.
class DaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvdaoXXXXXX").string();
        // mkdtemp() writes the final name over the X characters in place, so it needs the string's
        // own writable buffer.
        m_folder = mkdtemp(pattern.data());
        path = widen(m_folder + "/qv_hvac.qv");
    }
    // The database is closed before its file is deleted.
    void TearDown() override {
        if (db.IsOpen()) {
            db.Close();
        }
        // Gives the owner full rights again in case a test took them away; without write
        // permission on the folder its files couldn't be removed.
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        std::filesystem::remove_all(m_folder);
    }

    std::wstring file(const char* name) const { return widen(m_folder + "/" + name); }
    std::string folder() const { return m_folder; }

    // Builds the definition first, fields before the indexes that refer to them, and only Append()
    // adds the table to the database. db must already be open.
    void makeTable(const wchar_t* name, const std::vector<FieldSpec>& fields,
                   const std::vector<IndexSpec>& indexes) {
        CDaoTableDef def(&db);
        def.Create(name);
        for (const FieldSpec& f : fields) {
            CDaoFieldInfo info;
            info.m_strName = f.name;
            info.m_nType = f.type;
            info.m_lSize = f.size;
            info.m_lAttributes = f.attributes;
            info.m_bRequired = f.required;
            info.m_bAllowZeroLength = f.allowZeroLength;
            info.m_strDefaultValue = f.defaultValue;
            def.CreateField(info);
        }
        for (const IndexSpec& i : indexes) {
            // The index information holds just a pointer into this vector, so the vector has to
            // stay alive and unchanged until CreateIndex() returns.
            std::vector<CDaoIndexFieldInfo> fieldInfos;
            for (auto [n, d] : i.fields) {
                CDaoIndexFieldInfo fi;
                fi.m_strName = n;
                fi.m_bDescending = d;
                fieldInfos.push_back(fi);
            }
            CDaoIndexInfo info;
            info.m_strName = i.name;
            info.m_pFieldInfos = fieldInfos.data();
            info.m_nFields = static_cast<short>(fieldInfos.size());
            info.m_bPrimary = i.primary;
            info.m_bUnique = i.unique;
            def.CreateIndex(info);
        }
        def.Append();
        def.Close();
    }

    // tblGlobal and tblLayerKey as the project template has them
    void makeProject() {
        // Creates the file and leaves db open for the test; TearDown() closes it.
        db.Create(path.c_str());
        // sKey is unique here, so a second row with the same key breaks the index. In tblLayerKey
        // its index allows duplicates, and the same key can occur at several levels or in several
        // systems.
        makeTable(L"tblGlobal",
                  {{L"ixGlobal", dbLong, 4, dbAutoIncrField, true, false, L""},
                   {L"sKey", dbText, 50, 0, true, false, L"none"},
                   {L"bNumeric", dbBoolean, 1, 0, false, false, L"False"},
                   {L"sText", dbMemo, 0, 0, false, true, L""},
                   {L"dNumber", dbDouble, 8, 0, false, false, L""}},
                  {{L"ixGlobal", {{L"ixGlobal", false}}, true, true},
                   {L"sKey", {{L"sKey", false}}, false, true}});
        makeTable(L"tblLayerKey",
                  {{L"ixLayerKey", dbLong, 4, dbAutoIncrField, true, false, L""},
                   {L"ixLayerSystem", dbLong, 4, 0, false, false, L""},
                   {L"ixLayer", dbLong, 4, 0, true, false, L"0"},
                   {L"sKey", dbText, 50, 0, true, false, L""},
                   {L"iLevel", dbInteger, 2, 0, false, false, L""}},
                  {{L"ixLayerKey", {{L"ixLayerKey", false}}, true, true},
                   {L"sKey", {{L"sKey", false}}, false, false},
                   {L"isxLayerSystemKey",
                    {{L"ixLayerSystem", false}, {L"sKey", false}, {L"iLevel", false}},
                    false,
                    false}});
    }

    // ixGlobal is left out because the database numbers it, and sText because it isn't required.
    // The recordset must be open and allow additions.
    void addGlobal(CDaoRecordset& rs, const wchar_t* key, bool numeric, double number) {
        rs.AddNew();
        rs.SetFieldValue(L"sKey", COleVariant(key));
        // True is stored as -1 in a VT_BOOL variant, not as 1.
        rs.SetFieldValue(L"bNumeric", COleVariant(static_cast<short>(numeric ? -1 : 0), VT_BOOL));
        rs.SetFieldValue(L"dNumber", COleVariant(number));
        // The row exists only from here on; without Update() the values set since AddNew() would
        // be dropped.
        rs.Update();
    }

    // The system comes as a variant and not as a number so that a test can also pass Null, which
    // the column allows. ixLayer isn't set although it is required: the row relies on the column's
    // default of 0.
    void addLayerKey(CDaoRecordset& rs, const COleVariant& system, const wchar_t* key,
                     short level) {
        rs.AddNew();
        rs.SetFieldValue(L"ixLayerSystem", system);
        rs.SetFieldValue(L"sKey", COleVariant(key));
        rs.SetFieldValue(L"iLevel", COleVariant(level));
        rs.Update();
    }

    CDaoDatabase db;
    std::wstring path;

private:
    std::string m_folder;
};

} // namespace daotest
