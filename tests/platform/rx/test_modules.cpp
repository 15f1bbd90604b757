/*
 * Loads real plug-in modules and watches them in two ways: through the loader's own queries and
 * through a log to which the plug-in adds a line for each message. The fixture passes the log's
 * path in an environment variable, which must be set before a module loads. In the expected logs 1
 * is initialisation, 2 is unloading and 3 is the drawing-load message sent by hand.
 */
#include "rx/rxregsvc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ModuleLoading : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        m_folder = fs::temp_directory_path() / ("qv_rx_modules_" + std::to_string(getpid()));
        fs::create_directories(m_folder);
        m_log = m_folder / "messages.log";
        setenv("QV_TEST_PLUGIN_LOG", m_log.c_str(), 1);
        unsetenv("QV_TEST_PLUGIN_STAY_LOCKED");
    }
    void TearDown() override {
        // Unloading comes first because a module still writes its unload message to the log, and
        // the file it was loaded from may lie in this folder.
        acrxUnloadAllModules();
        acrxSetModuleSearchPath({});
        unsetenv("QV_TEST_PLUGIN_LOG");
        fs::remove_all(m_folder);
    }
    // Gives an empty string when no module has written anything yet.
    std::string log() const {
        std::ifstream in(m_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path m_folder;
    fs::path m_log;
};

TEST_F(ModuleLoading, LoadsBesideTheCallerSendsMessagesAndUnloads) {
    ASSERT_TRUE(acrxLoadModule(L"qv_test_plugin.arx", false));
    EXPECT_TRUE(acrxIsModuleLoaded(L"qv_test_plugin.arx"));
    EXPECT_TRUE(acrxIsAppMDIAware(L"qv_test_plugin.arx"));
    // Loading again does not initialise again.
    EXPECT_TRUE(acrxLoadModule(L"qv_test_plugin.arx", false));
    acrxSendModuleMessage(AcRx::kLoadDwgMsg);
    EXPECT_TRUE(acrxUnloadModule(L"qv_test_plugin.arx"));
    EXPECT_FALSE(acrxIsModuleLoaded(L"qv_test_plugin.arx"));
    EXPECT_EQ(log(), "qv_test_plugin 1\nqv_test_plugin 3\nqv_test_plugin 2\n");
    EXPECT_FALSE(acrxUnloadModule(L"qv_test_plugin.arx"));
}

TEST_F(ModuleLoading, RefusedInitialisationUnloadsWithoutUnloadMessage) {
    // This build returns 3 for message 1, and the loader takes that as a refusal.
    EXPECT_FALSE(acrxLoadModule(L"qv_test_plugin_refuses.arx", false));
    EXPECT_FALSE(acrxIsModuleLoaded(L"qv_test_plugin_refuses.arx"));
    EXPECT_EQ(log(), "qv_test_plugin_refuses 1\n");
}

TEST_F(ModuleLoading, MissingOrForeignFilesAreRefused) {
    EXPECT_FALSE(acrxLoadModule(L"no_such_module.arx", false));
    fs::path fake = m_folder / "fake.arx";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load.
    std::ofstream(fake) << "not a shared object";
    EXPECT_FALSE(acrxLoadModule(fake.wstring().c_str(), false));
    EXPECT_FALSE(acrxLoadModule(nullptr, false));
    EXPECT_TRUE(acrxLoadedModules().empty());
}

TEST_F(ModuleLoading, HostSearchPathIsSearchedLast) {
    fs::path copy = m_folder / "qv_copied_plugin.arx";
    fs::copy_file(fs::path(QV_BINARY_DIR) / "qv_test_plugin.arx", copy);
    // The new name exists only in the test's folder, so this fails until that folder is on the
    // search path.
    EXPECT_FALSE(acrxLoadModule(L"qv_copied_plugin.arx", false));
    acrxSetModuleSearchPath({m_folder.wstring()});
    ASSERT_TRUE(acrxLoadModule(L"qv_copied_plugin.arx", false));
    ASSERT_EQ(acrxLoadedModules().size(), 1u);
    EXPECT_EQ(acrxLoadedModules()[0], copy.wstring());
}

TEST_F(ModuleLoading, LockedModuleStaysUntilShutdown) {
    setenv("QV_TEST_PLUGIN_STAY_LOCKED", "1", 1);
    ASSERT_TRUE(acrxLoadModule(L"qv_test_plugin.arx", false));
    EXPECT_TRUE(acrxApplicationIsLocked(L"qv_test_plugin.arx"));
    EXPECT_FALSE(acrxUnloadModule(L"qv_test_plugin.arx"));
    // Shutdown overrides the lock that stopped the single unload, and still sends message 2.
    acrxUnloadAllModules();
    EXPECT_FALSE(acrxIsModuleLoaded(L"qv_test_plugin.arx"));
    EXPECT_EQ(log(), "qv_test_plugin 1\nqv_test_plugin 2\n");
    // Handles the platform never gave out are refused.
    int notAModule = 0;
    EXPECT_FALSE(acrxUnlockApplication(&notAModule));
    EXPECT_FALSE(acrxRegisterAppMDIAware(nullptr));
}

} // namespace
