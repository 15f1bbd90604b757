// The module initialised in this process over real documents of the host's document manager,
// with project databases made from the template in scratch folders.
#pragma once

#include "apps/acdocman.h"
#include "database/projectTemplate.h"
#include "ed/transcript.h"
#include "lisp/engine.h"
#include "mfc/wformat.h"
#include "rx/rxregsvc.h"
#include "shell/hvacApp.h"
#include "shell/lispTable.h"
#include "shell/moduleEntry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class ModuleWithDocuments : public ::testing::Test {
protected:
    void SetUp() override {
        acDocManagerPtr()->closeAllDocuments();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qv-project-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            root = pattern;
        }
        ASSERT_EQ(acrxEntryPoint(AcRx::kInitAppMsg, nullptr), 0);
        app = getAppData();
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override {
        acDocManagerPtr()->closeAllDocuments();
        acrxEntryPoint(AcRx::kUnloadAppMsg, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // A folder under the scratch folder, with a project database when asked.
    std::string folder(const std::string& name, bool withDatabase) {
        const std::string path = root + "/" + name;
        std::filesystem::create_directories(path);
        if (withDatabase) {
            CString created, error;
            EXPECT_TRUE(
                createProjectDatabase(CString(path.c_str()), created, error,
                                      CString(QV_SOURCE_DIR "/product/project-template.txt")))
                << qvfmt::narrow(error.str());
        }
        return path;
    }
    // A new drawing, made current, with the module's functions defined in it as the host's
    // drawing load does.
    AcApDocument* open(const std::string& path) {
        AcApDocument* document = acDocManagerPtr()->newDocument(qvfmt::widen(path).c_str());
        registerLispFunctions();
        return document;
    }
    static std::wstring output() { return HostTranscript::instance().takeNew(); }
    static LispOutcome lisp(const std::wstring& text) { return lispEvaluate(text); }
    hvacPerProjectData* currentProject() const {
        hvacPerDocData* current = app->getCurrentDocData();
        return current ? current->pHvacProject : nullptr;
    }

    std::string root;
    hvacAppData* app = nullptr;
};
