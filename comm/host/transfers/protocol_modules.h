// The protocol modules of a session: every plug-in of the module directory
// ($KALTRIX_MODULE_DIR, else <program directory>/../lib/kaltrix/modules),
// once it and they have passed the trust rule, loaded with dlopen and
// initialised; their protocols are listed in the log.
// A library that is no protocol module, lacks an export or whose InitModule
// refuses is reported in the log and left out. At the end every module gets
// UnloadModule and its library is closed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xfer/protocol_module.h"

namespace host {

class HostLog;

std::string ModuleDirectory();

// The libraries (*.so) of the module directory, as paths, in the order of
// their file names. dlopen runs a library's start-up code before anything
// can be asked of it, so the directory and every library must first pass
// the trust rule (corelib/trusted_file.h): when one does not, nothing is
// listed and error says why in one line.
std::vector<std::string> TrustedModuleLibraries(const std::string& directory, std::string& error);

class ProtocolModules {
public:
    struct Protocol {
        std::string name;
        std::string module;  // the module's display name
        ProtocolAbilities abilities;
        ProcessRequestFn process;
    };

    // What a loaded module offers the settings notebook.
    struct SettingsPages {
        std::string module;  // the display name
        uint16_t pageCount;
        CreatePagesFn create;
        DestroyPagesFn destroy;
        SaveSetupFn save;
    };

    ProtocolModules();
    ~ProtocolModules();
    ProtocolModules(const ProtocolModules&) = delete;
    ProtocolModules& operator=(const ProtocolModules&) = delete;

    // Loads the modules of `directory` from its trusted libraries, in their
    // order; `hostWindow` hears of their changed settings.
    void Load(const std::string& directory, const std::vector<std::string>& libraries, unsigned long profile,
              unsigned long hostWindow, HostLog& log);
    const std::vector<Protocol>& Protocols() const { return protocols_; }
    const std::vector<SettingsPages>& Settings() const { return settings_; }
    // The protocol of that exact name, or null.
    const Protocol* Find(const std::string& name) const;

private:
    struct Module;
    bool LoadOne(const std::string& path, unsigned long profile, unsigned long hostWindow, HostLog& log);

    std::vector<std::unique_ptr<Module>> modules_;
    std::vector<Protocol> protocols_;
    std::vector<SettingsPages> settings_;
};

}  // namespace host
