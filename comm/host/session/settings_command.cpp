#include "host/session/settings_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "corelib/profile.h"
#include "corelib/profile_format.h"
#include "host/session/host_log.h"
#include "host/session/host_window.h"
#include "host/transfers/protocol_modules.h"
#include "host/session/settings_notebook.h"
#include "host/session/session_profile.h"

namespace host {

namespace {

std::string ReadWhole(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

// A value as the user would type it: a text without its zero; anything else
// in hexadecimal.
std::string Shown(const std::string& value) {
    std::string text = value;
    if (!text.empty() && text.back() == '\0') text.pop_back();
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) {
            std::string hex = "0x";
            for (unsigned char b : value) {
                const char digits[] = "0123456789ABCDEF";
                hex += digits[b >> 4];
                hex += digits[b & 15];
            }
            return hex;
        }
    return text;
}

// What the modules would write: each saves into a scratch profile of its
// own directory, which is read back and removed.
corelib::ProfileData ModuleSettings(const ProtocolModules& modules) {
    const char* tmp = std::getenv("TMPDIR");
    std::string directory =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/comm-settings-XXXXXX";
    corelib::ProfileData data;
    if (mkdtemp(directory.data()) == nullptr) return data;
    const std::string scratch = directory + "/settings.ini";
    {
        ProfileFile profile(scratch.c_str(), 1);
        for (const ProtocolModules::SettingsPages& module : modules.Settings()) module.save(profile.handle);
    }
    corelib::ParseDamage damage;
    data = corelib::ParseProfile(ReadWhole(scratch), damage);
    unlink(scratch.c_str());
    rmdir(directory.c_str());
    return data;
}

// Without a display nothing is changed, so the modules start on a scratch
// profile that lies over the real one: they read what is kept, and what they
// write at their start (a program's Path) stays out of the user's file.
void ListSettings(const corelib::ProfileLayers& profile, const std::string& moduleDirectory,
                  const std::vector<std::string>& libraries, HostWindow& hostWindow, HostLog& log) {
    const char* tmp = std::getenv("TMPDIR");
    std::string directory =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/comm-listing-XXXXXX";
    if (mkdtemp(directory.data()) == nullptr) {
        std::fprintf(stderr, "kaltrix: cannot make a scratch directory: %s\n", strerror(errno));
        return;
    }
    corelib::ProfileLayers scratch = profile;
    scratch.written = directory + "/comm.ini";
    scratch.read.insert(scratch.read.begin(), scratch.written);
    scratch.makeDirectory = false;
    std::printf(
        "kaltrix: there is no display (DISPLAY and WAYLAND_DISPLAY are unset, or it cannot be reached), so no "
        "settings notebook.\nThe protocol modules keep their settings in %s, where they can be changed:\n",
        profile.written.c_str());
    {
        ProfileFile listing(scratch);
        ProtocolModules modules;
        modules.Load(moduleDirectory, libraries, listing.handle, hostWindow.Window(), log);
        for (const corelib::ProfileApp& app : ModuleSettings(modules).apps) {
            std::printf("  [%s]\n", app.name.c_str());
            for (const auto& [key, value] : app.keys)
                std::printf("    %s=%s\n", key.c_str(), Shown(value).c_str());
        }
    }
    unlink(scratch.written.c_str());
    rmdir(directory.c_str());
}

}  // namespace

int RunSettings(const Options& options, winlib::Application& application, HostWindow& hostWindow) {
    std::string error;
    const corelib::ProfileLayers profile = FindProfile(options.iniFile, error);
    const std::string moduleDirectory = ModuleDirectory();
    std::vector<std::string> libraries;
    if (error.empty()) libraries = TrustedModuleLibraries(moduleDirectory, error);
    if (!error.empty()) {
        std::fprintf(stderr, "kaltrix: %s\n", error.c_str());
        return 1;
    }
    HostLog log;
    log.Open("/dev/stderr");
    if (!application.OnDisplay()) {
        ListSettings(profile, moduleDirectory, libraries, hostWindow, log);
        return 0;
    }
    ProfileFile kept(profile, 1);
    ProtocolModules modules;
    modules.Load(moduleDirectory, libraries, kept.handle, hostWindow.Window(), log);
    SettingsNotebook notebook(modules, kept.handle, hostWindow);
    application.Run();
    const char* file = profile.written.c_str();
    switch (notebook.Result()) {
        case SettingsNotebook::Outcome::Saved:
            std::printf("kaltrix: %d setting%s changed, saved in %s\n", notebook.Changes(),
                        notebook.Changes() == 1 ? "" : "s", file);
            break;
        case SettingsNotebook::Outcome::Unchanged:
            std::printf("kaltrix: no setting changed; %s is left as it was\n", file);
            break;
        default:
            std::printf("kaltrix: the settings were not saved\n");
            break;
    }
    return 0;
}

}  // namespace host
