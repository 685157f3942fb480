/*
 * Finds protocol modules in a directory, loads them as shared libraries and keeps a table of the
 * protocols they offer. TrustedModuleLibraries yields the paths, Load passes each to LoadOne, and
 * Find then looks up a protocol by name. A library that fails a step is logged and left out, and
 * the others still load. The protocol and settings entries hold function pointers into the
 * libraries, so they must not be used once modules_ has let these go.
 */
#include "host/transfers/protocol_modules.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <filesystem>

#include "corelib/resource.h"
#include "corelib/trusted_file.h"
#include "host/session/host_log.h"
#include "host/session/terminal_program.h"

namespace host {

struct ProtocolModules::Module {
    void* library = nullptr;
    UnloadModuleFn unload = nullptr;
    // unload is code inside the library, so it runs before dlclose. It is null unless InitModule
    // succeeded, so a module that was turned down is closed without that call.
    ~Module() {
        if (unload != nullptr) unload();
        if (library != nullptr) dlclose(library);
    }
};

namespace {

template <class Fn>
Fn Export(void* library, const char* name, std::string& missing) {
    auto fn = reinterpret_cast<Fn>(dlsym(library, name));
    // Missing names are gathered instead of stopping at the first, so a single log line lists them
    // all.
    if (fn == nullptr) missing += std::string(missing.empty() ? "" : ", ") + name;
    return fn;
}

bool IsProtocolModule(void* library) {
    // The export is a variable holding a pointer to text, so dlsym gives the address of that
    // pointer and both levels are checked for null.
    auto* text = static_cast<const char* const*>(dlsym(library, ModuleDescriptionName));
    return text != nullptr && *text != nullptr && std::string(*text) == ProtocolModuleDescription;
}

std::vector<std::string> LibrariesIn(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        // The name must end in .so with something before it: "libx.so" is taken, "libx.so.1" and a
        // bare ".so" are not.
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) names.push_back(name);
    }
    closedir(dir);
    // readdir gives no fixed order; sorting makes the load order, and with it the choice among
    // equal protocol names, repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::string ModuleDirectory() {
    const char* given = std::getenv("KALTRIX_MODULE_DIR");
    std::filesystem::path directory = given != nullptr && *given != '\0'
                                          ? std::filesystem::path(given)
                                          : std::filesystem::path(ExecutableDirectory()) / "../lib/kaltrix/modules";
    // Normalised as text, without following links: "/usr/bin/../lib/kaltrix/modules" becomes
    // "/usr/lib/kaltrix/modules". Trailing slashes go, but "/" alone stays.
    std::string normal = directory.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

// All or nothing: one refused file empties the whole list and leaves its reason in `error`. An
// empty list with an empty `error` means that no library was found. This has to come before Load,
// because dlopen already runs a library's constructors.
std::vector<std::string> TrustedModuleLibraries(const std::string& directory, std::string& error) {
    error = corelib::UntrustedDirectoryReason(directory);
    if (!error.empty()) return {};
    std::vector<std::string> libraries;
    for (const std::string& name : LibrariesIn(directory)) {
        libraries.push_back(directory + "/" + name);
        error = corelib::UntrustedFileReason(libraries.back());
        if (!error.empty()) return {};
    }
    return libraries;
}

ProtocolModules::ProtocolModules() = default;

ProtocolModules::~ProtocolModules() {
    // These entries point into the libraries, so they go before the modules are unloaded.
    protocols_.clear();
    settings_.clear();
    // The last loaded goes first.
    while (!modules_.empty()) modules_.pop_back();
}

void ProtocolModules::Load(const std::string& directory, const std::vector<std::string>& libraries,
                           unsigned long profile, unsigned long hostWindow, HostLog& log) {
    if (libraries.empty()) log.Write("no protocol modules in " + directory);
    for (const std::string& library : libraries) LoadOne(library, profile, hostWindow, log);
}

bool ProtocolModules::LoadOne(const std::string& path, unsigned long profile, unsigned long hostWindow,
                              HostLog& log) {
    auto module = std::make_unique<Module>();
    // RTLD_NOW makes an unresolved function fail here and not in the middle of a transfer.
    // RTLD_LOCAL keeps the equally named exports of several modules apart.
    module->library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module->library == nullptr) {
        log.Write("protocol module " + path + " left out: " + dlerror());
        return false;
    }
    if (!IsProtocolModule(module->library)) {
        log.Write(path + " left out: it is no protocol module");
        return false;
    }
    std::string missing;
    auto init = Export<InitModuleFn>(module->library, InitModuleName, missing);
    auto query = Export<QueryProtocolAbilitiesFn>(module->library, QueryProtocolAbilitiesName, missing);
    auto create = Export<CreatePagesFn>(module->library, CreatePagesName, missing);
    auto destroy = Export<DestroyPagesFn>(module->library, DestroyPagesName, missing);
    auto save = Export<SaveSetupFn>(module->library, SaveSetupName, missing);
    auto process = Export<ProcessRequestFn>(module->library, ProcessRequestName, missing);
    auto unload = Export<UnloadModuleFn>(module->library, UnloadModuleName, missing);
    // From here back, each early return lets `module` close the library by itself.
    if (!missing.empty()) {
        log.Write("protocol module " + path + " left out: it lacks " + missing);
        return false;
    }
    unsigned long resource = 0;
    corelib::ModuleFromDlHandle(module->library, &resource);
    ProtocolModuleInit request{0, profile, resource, hostWindow};
    ProtocolModuleInfo info{};
    if (int32_t rc = init(&request, &info); rc != 0) {
        log.Write("protocol module " + path + " left out: InitModule refused with " + std::to_string(rc));
        return false;
    }
    // Set only now that InitModule has returned 0, so that the module's destructor calls it from
    // here on.
    module->unload = unload;
    std::string display = info.display_name != nullptr ? info.display_name : path;
    std::string listed;
    for (unsigned i = 0; info.protocol_names != nullptr && i < info.protocol_count; ++i) {
        const char* name = info.protocol_names[i];
        ProtocolAbilities abilities{};
        // A name the module cannot describe is skipped; its other protocols are still listed.
        if (name == nullptr || query(name, &abilities) != 0) continue;
        protocols_.push_back({name, display, abilities, process});
        listed += std::string(listed.empty() ? "" : ", ") + name;
    }
    // Kept even when no protocol was listed, so the module's settings pages remain available.
    settings_.push_back({display, info.page_count, create, destroy, save});
    log.Write("protocol module " + display + " (" + path +
              "): " + (listed.empty() ? "no protocols" : listed));
    modules_.push_back(std::move(module));
    return true;
}

const ProtocolModules::Protocol* ProtocolModules::Find(const std::string& name) const {
    // The first match wins, so of two modules offering the same name the one loaded earlier is
    // used. The result points into protocols_ and ends with it.
    for (const Protocol& protocol : protocols_)
        if (protocol.name == name) return &protocol;
    return nullptr;
}

}  // namespace host
