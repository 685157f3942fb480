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
#include "host/session/terminal_program.h"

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
    unlink((scratch + ".lock").c_str());
    rmdir(directory.c_str());
    return data;
}

// Without a display nothing is changed, so the modules start on a scratch
// copy of the profile: whatever a module writes stays out of the user's file.
void ListSettings(const std::string& iniFile, HostWindow& hostWindow, HostLog& log) {
    const char* tmp = std::getenv("TMPDIR");
    std::string directory =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/comm-listing-XXXXXX";
    if (mkdtemp(directory.data()) == nullptr) {
        std::fprintf(stderr, "kaltrix: cannot make a scratch directory: %s\n", strerror(errno));
        return;
    }
    const std::string copy = directory + "/comm.ini";
    if (std::FILE* out = std::fopen(copy.c_str(), "wb")) {
        std::string text = ReadWhole(iniFile);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    std::printf(
        "kaltrix: there is no display (DISPLAY and WAYLAND_DISPLAY are unset, or it cannot be reached), so no "
        "settings notebook.\nThe protocol modules keep their settings in %s, where they can be changed:\n",
        iniFile.c_str());
    {
        ProfileFile profile(copy.c_str(), 1);
        ProtocolModules modules;
        modules.Load(ModuleDirectory(), profile.handle, hostWindow.Window(), log);
        for (const corelib::ProfileApp& app : ModuleSettings(modules).apps) {
            std::printf("  [%s]\n", app.name.c_str());
            for (const auto& [key, value] : app.keys)
                std::printf("    %s=%s\n", key.c_str(), Shown(value).c_str());
        }
    }
    unlink(copy.c_str());
    unlink((copy + ".lock").c_str());
    rmdir(directory.c_str());
}

}  // namespace

int RunSettings(const Options& options, winlib::Application& application, HostWindow& hostWindow) {
    std::string error;
    std::string iniFile = FindIniFile(options.iniFile, error);
    if (!error.empty()) {
        std::fprintf(stderr, "kaltrix: %s\n", error.c_str());
        return 1;
    }
    if (iniFile.empty()) iniFile = "comm.ini";
    HostLog log;
    log.Open("/dev/stderr");
    if (!application.OnDisplay()) {
        ListSettings(iniFile, hostWindow, log);
        return 0;
    }
    ProfileFile profile(iniFile.c_str(), 1);
    ProtocolModules modules;
    modules.Load(ModuleDirectory(), profile.handle, hostWindow.Window(), log);
    SettingsNotebook notebook(modules, profile.handle, hostWindow);
    application.Run();
    switch (notebook.Result()) {
        case SettingsNotebook::Outcome::Saved:
            std::printf("kaltrix: %d setting%s changed, saved in %s\n", notebook.Changes(),
                        notebook.Changes() == 1 ? "" : "s", iniFile.c_str());
            break;
        case SettingsNotebook::Outcome::Unchanged:
            std::printf("kaltrix: no setting changed; %s is left as it was\n", iniFile.c_str());
            break;
        default:
            std::printf("kaltrix: the settings were not saved\n");
            break;
    }
    return 0;
}

}  // namespace host
