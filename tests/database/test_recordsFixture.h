// A new project database made from the template in a folder of its own, and a connection on
// it, for the record and template tests.
#pragma once

#include "database/CDBConnection.h"
#include "database/projectTemplate.h"
#include "mfc/wformat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// GoogleTest finds this overload by the type of its argument, so a failed comparison of two
// CStrings shows the quoted text instead of the object's raw bytes.
inline void PrintTo(const CString& text, std::ostream* out) {
    *out << '"' << qvfmt::narrow(text.str()) << '"';
}

// The macro is a string literal joined to the path at compile time, so the tests read the template
// of the source tree whatever the working directory is.
inline CString sourceTemplatePath() {
    return CString(QV_SOURCE_DIR "/product/project-template.txt");
}

// A folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qv-records-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        // mkdtemp replaces the XXXXXX in place, hence the writable copy with its own terminating
        // null. If it fails, m_path stays empty.
        if (mkdtemp(buffer.data())) {
            m_path = buffer.data();
        }
    }
    ~ScratchFolder() {
        // With an error code the removal reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // A copy would remove the same folder a second time, while the other object still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return m_path; }
    CString text() const { return CString(m_path.c_str()); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
            out.push_back(entry.path().filename().string());
        }
        return out;
    }

private:
    std::string m_path;
};

class ProjectDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        CString error;
        // A failed assertion here makes GoogleTest skip the test body, but TearDown still runs.
        ASSERT_TRUE(createProjectDatabase(folder.text(), path, error, sourceTemplatePath()))
            << error.str();
        ASSERT_FALSE(conn.OpenDatabase(path, 0, 0).IsEmpty());
    }
    void TearDown() override { conn.Close(); }

    // The result set of a query of one column as texts, "<null>" for a null value.
    std::vector<std::wstring> column(const wchar_t* sql) {
        std::vector<std::wstring> out;
        COleVariant result;
        EXPECT_TRUE(conn.SelectSQL(sql, result)) << sql;
        // A result that is no array counts as no rows.
        if (!(result.vt & VT_ARRAY)) {
            return out;
        }
        COleSafeArray rows(result);
        long lower = 0, upper = -1;
        rows.GetLBound(1, &lower);
        rows.GetUBound(1, &upper);
        for (long i = lower; i <= upper; ++i) {
            COleVariant value;
            rows.GetElement(&i, &value);
            if (value.vt == VT_NULL) {
                out.push_back(L"<null>");
                continue;
            }
            value.ChangeType(VT_BSTR);
            out.push_back(value.bstrVal ? value.bstrVal : L"");
        }
        return out;
    }
    std::wstring scalar(const wchar_t* sql) {
        auto values = column(sql);
        // Any other count becomes text such as "<0 rows>", so the failed comparison shows how many
        // rows came back.
        return values.size() == 1 ? values[0] : L"<" + std::to_wstring(values.size()) + L" rows>";
    }
    void execute(const wchar_t* sql) { ASSERT_TRUE(conn.ExecuteSQL(sql)) << sql; }

    // Declared first and so destroyed last: the folder goes only after the connection in it is
    // gone.
    ScratchFolder folder;
    CString path;
    CDBConnection conn;
};
