/*
 * Loads plug-in modules, passes messages to them and unloads them. Loading resolves the name to a
 * file, opens it, finds acrxEntryPoint, puts a record in the shared list and sends kInitAppMsg;
 * unloading sends kUnloadAppMsg, drops the record and closes the library. The record's address is
 * the appId that a module passes back to change its lock and MDI flags. Entry points may call back
 * into these functions, so the list can change while one runs.
 */
#include "rx/rxregsvc.h"

#include "rx/rxclass.h"
#include "rx/rxtext.h"

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Held by unique_ptr, so its address stays the same as the list grows. A null entry marks a listed
// module whose unloading has begun.
struct LoadedModule {
    std::wstring path;
    void* handle = nullptr;
    AcRxEntryPointFunction entry = nullptr;
    bool locked = true;
    bool mdiAware = false;
};

std::vector<std::unique_ptr<LoadedModule>>& modules() {
    static std::vector<std::unique_ptr<LoadedModule>> loaded;
    return loaded;
}

std::vector<std::wstring>& hostSearchPath() {
    static std::vector<std::wstring> folders;
    return folders;
}

// appId is compared but never dereferenced, so a stale or foreign pointer can be passed in.
LoadedModule* moduleForId(void* appId) {
    for (const auto& module : modules()) {
        if (module.get() == appId) {
            return module.get();
        }
    }
    return nullptr;
}

// A module is named by its full path or by its file name.
LoadedModule* moduleNamed(const ACHAR* name) {
    if (name == nullptr || *name == 0) {
        return nullptr;
    }
    // For /opt/a/tool.arx both that path and tool.arx match, but a/tool.arx does not, since a name
    // with a folder must equal the whole path. Among equal file names the first loaded wins.
    fs::path wanted(rxNarrow(name));
    for (const auto& module : modules()) {
        fs::path path(rxNarrow(module->path.c_str()));
        if (path == wanted || (!wanted.has_parent_path() && path.filename() == wanted)) {
            return module.get();
        }
    }
    return nullptr;
}

fs::path programFolder() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

fs::path folderOfCode(const void* address) {
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    fs::path file(info.dli_fname);
    if (!file.has_parent_path()) {
        return programFolder(); // the program itself is reported by its bare name
    }
    std::error_code error;
    fs::path absolute = fs::absolute(file, error);
    return error ? file.parent_path() : absolute.parent_path();
}

fs::path findModule(const fs::path& name, const void* caller) {
    std::error_code error;
    if (name.is_absolute()) {
        return fs::is_regular_file(name, error) ? name : fs::path();
    }
    std::vector<fs::path> folders{folderOfCode(caller), programFolder()};
    for (const auto& folder : hostSearchPath()) {
        folders.emplace_back(rxNarrow(folder.c_str()));
    }
    for (const auto& folder : folders) {
        // An unknown folder is an empty path; joined to the name it would search the current
        // directory.
        if (folder.empty()) {
            continue;
        }
        fs::path candidate = folder / name;
        if (fs::is_regular_file(candidate, error)) {
            return fs::absolute(candidate, error).lexically_normal();
        }
    }
    return {};
}

void report(bool printit, const std::wstring& text) {
    if (printit) {
        acrxPrintMessage(text.c_str());
    }
}

// Removes the module from the list (it may have moved while its entry ran).
void forget(LoadedModule* module) {
    auto& loaded = modules();
    auto found = std::find_if(loaded.begin(), loaded.end(),
                              [&](const auto& m) { return m.get() == module; });
    if (found != loaded.end()) {
        // The handle is copied out because erase frees the record. The library closes last, so
        // static destructors run by dlclose see a list without it.
        void* handle = (*found)->handle;
        loaded.erase(found);
        dlclose(handle);
    }
}

bool loadFrom(const ACHAR* moduleName, bool printit, const void* caller) {
    if (moduleName == nullptr || *moduleName == 0) {
        return false;
    }
    std::wstring shown = moduleName;
    fs::path path = findModule(fs::path(rxNarrow(moduleName)), caller);
    if (path.empty()) {
        report(printit, L"\nUnable to find module \"" + shown + L"\".");
        return false;
    }
    std::wstring fullPath = rxWiden(path.string());
    // Also true while the module is still initialising or unloading, as it is listed then; a
    // nested load does not send kInitAppMsg again.
    if (moduleNamed(fullPath.c_str()) != nullptr) {
        return true;
    }
    // RTLD_NOW makes unresolved functions fail here instead of at a later call; RTLD_LOCAL keeps
    // the module's symbols out of the lookup for later modules.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        report(printit, L"\nUnable to load module \"" + shown + L"\": " +
                            rxWiden(why ? why : "unknown error") + L".");
        return false;
    }
    auto entry = reinterpret_cast<AcRxEntryPointFunction>(dlsym(handle, "acrxEntryPoint"));
    if (entry == nullptr) {
        dlclose(handle);
        report(printit, L"\nModule \"" + shown + L"\" has no acrxEntryPoint.");
        return false;
    }
    auto module = std::make_unique<LoadedModule>();
    module->path = fullPath;
    module->handle = handle;
    module->entry = entry;
    LoadedModule* raw = module.get();
    // Listed before the entry runs, because the module may unlock itself with its appId during
    // kInitAppMsg.
    modules().push_back(std::move(module));
    if (entry(AcRx::kInitAppMsg, raw) != AcRx::kRetOK) {
        forget(raw);
        report(printit, L"\nModule \"" + shown + L"\" failed to initialise.");
        return false;
    }
    report(printit, L"\nModule \"" + shown + L"\" loaded.");
    return true;
}

bool unload(LoadedModule* module, bool force) {
    if (module == nullptr || (module->locked && !force)) {
        return false;
    }
    // Marked first, so a module that unloads itself (or is unloaded again) from its own
    // handler is not unloaded twice.
    if (module->entry == nullptr) {
        return false;
    }
    // The record stays listed while the handler runs, so the module can still use its appId. The
    // handler's answer is ignored.
    AcRxEntryPointFunction entry = module->entry;
    module->entry = nullptr;
    entry(AcRx::kUnloadAppMsg, module);
    forget(module);
    return true;
}

} // namespace

bool acrxLoadModule(const ACHAR* moduleName, bool printit, bool /*asCmd*/) {
    // Taken here and not in loadFrom, where it would point into this file's own code instead of
    // the caller's; folderOfCode turns it into the caller's folder.
    return loadFrom(moduleName, printit, __builtin_return_address(0));
}

bool acrxUnloadModule(const ACHAR* moduleName, bool /*asCmd*/) {
    return unload(moduleNamed(moduleName), false);
}

void acrxSendModuleMessage(int msg) {
    // A copy, as entry points may change the list. A module loaded meanwhile does not get this
    // message.
    std::vector<LoadedModule*> targets;
    for (const auto& module : modules()) {
        targets.push_back(module.get());
    }
    for (LoadedModule* target : targets) {
        // Skip modules that went away (or began unloading) while earlier ones handled it.
        if (moduleForId(target) != nullptr && target->entry != nullptr) {
            target->entry(msg, target);
        }
    }
}

void acrxUnloadAllModules() {
    while (!modules().empty()) {
        LoadedModule* last = modules().back().get();
        // With force, unload answers false only for a module already handling kUnloadAppMsg;
        // dropping its record keeps the loop from repeating forever.
        if (!unload(last, true)) {
            forget(last);
        }
    }
}

bool acrxUnlockApplication(void* appId) {
    LoadedModule* module = moduleForId(appId);
    if (module == nullptr) {
        return false;
    }
    module->locked = false;
    return true;
}

bool acrxLockApplication(void* appId) {
    LoadedModule* module = moduleForId(appId);
    if (module == nullptr) {
        return false;
    }
    module->locked = true;
    return true;
}

// False means unlocked or not loaded; acrxIsModuleLoaded tells the two apart.
bool acrxApplicationIsLocked(const ACHAR* moduleName) {
    LoadedModule* module = moduleNamed(moduleName);
    return module != nullptr && module->locked;
}

bool acrxRegisterAppMDIAware(void* appId) {
    LoadedModule* module = moduleForId(appId);
    if (module == nullptr) {
        return false;
    }
    module->mdiAware = true;
    return true;
}

bool acrxIsAppMDIAware(const ACHAR* moduleName) {
    LoadedModule* module = moduleNamed(moduleName);
    return module != nullptr && module->mdiAware;
}

bool acrxIsModuleLoaded(const ACHAR* moduleName) {
    return moduleNamed(moduleName) != nullptr;
}

std::vector<std::wstring> acrxLoadedModules() {
    std::vector<std::wstring> paths;
    for (const auto& module : modules()) {
        paths.push_back(module->path);
    }
    return paths;
}

void acrxSetModuleSearchPath(const std::vector<std::wstring>& folders) {
    hostSearchPath() = folders;
}
