// A project database made by cadhost for the dialog tests, with SQL to seed it and to read
// back what a dialog wrote.
#pragma once

#include "support/cadhostRunner.h"
#include "support/heldDatabase.h"

#include "dao/afxdao.h"
#include "mfc/wformat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <unistd.h>

class DialogProject : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("cadhost-dialog-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        CadhostRun made = runCadhost({"--new-project", folder.string()});
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string database() const { return (folder / "qv_hvac.qv").string(); }
    void execute(std::initializer_list<const wchar_t*> statements) {
        CDaoDatabase db;
        db.Open(qvfmt::widen(database()).c_str());
        for (const wchar_t* sql : statements) {
            db.Execute(sql);
        }
        db.Close();
    }
    // Each row of the query as its fields joined by commas (null as "null", texts
    // right-trimmed), rows joined by "; ".
    std::string rows(const wchar_t* sql, int fields) {
        CDaoDatabase db;
        db.Open(qvfmt::widen(database()).c_str());
        CDaoRecordset set(&db);
        set.Open(dbOpenSnapshot, sql);
        std::string text;
        for (; !set.IsEOF(); set.MoveNext()) {
            if (!text.empty()) {
                text += "; ";
            }
            for (int f = 0; f < fields; ++f) {
                COleVariant value;
                set.GetFieldValue(f, value);
                CString shown;
                if (value.vt == VT_BSTR) {
                    shown = value.bstrVal; // right-trimmed, as the module reads texts
                    shown.TrimRight();
                } else if (value.vt == VT_R8) {
                    shown = qvfmt::format(L"%g", value.dblVal);
                } else if (value.vt == VT_NULL || value.vt == VT_EMPTY) {
                    shown = L"null";
                } else {
                    COleVariant asLong;
                    VariantChangeType(&asLong, &value, 0, VT_I4);
                    shown = qvfmt::format(L"%ld", static_cast<long>(asLong.lVal));
                }
                text += (f ? "," : "") + qvfmt::narrow(shown.str());
            }
        }
        set.Close();
        db.Close();
        return text;
    }

    // Runs while another user's session holds the project database exclusively.
    void whileHeldByAnotherUser(const std::function<void()>& run) {
        ::whileHeldByAnotherUser(database(), run);
    }

    std::filesystem::path folder;
};
