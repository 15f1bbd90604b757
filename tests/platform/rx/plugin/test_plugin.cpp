// A tiny plug-in for the module-loading tests. It appends "<name> <message>" to the file
// named by QV_TEST_PLUGIN_LOG for every message, unlocks itself at initialisation unless
// QV_TEST_PLUGIN_STAY_LOCKED is set, and (in its refusing build) fails initialisation.
#include <cstdio>
#include <cstdlib>

bool acrxUnlockApplication(void* appId);
bool acrxRegisterAppMDIAware(void* appId);

#ifndef QV_PLUGIN_REFUSES
#define QV_PLUGIN_REFUSES 0
#endif

extern "C" int acrxEntryPoint(int msg, void* appId) {
    if (const char* log = std::getenv("QV_TEST_PLUGIN_LOG")) {
        if (FILE* file = std::fopen(log, "a")) {
            std::fprintf(file, "%s %d\n", QV_PLUGIN_NAME, msg);
            std::fclose(file);
        }
    }
    if (msg == 1) {
        if (QV_PLUGIN_REFUSES) {
            return 3;
        }
        if (std::getenv("QV_TEST_PLUGIN_STAY_LOCKED") == nullptr) {
            acrxUnlockApplication(appId);
        }
        acrxRegisterAppMDIAware(appId);
    }
    return 0;
}
