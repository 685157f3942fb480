/*
 * Shows or changes the settings of the protocol modules, by notebook window, text-mode screen or
 * plain listing. RunSettings settles the profile and the module libraries first and stops on an
 * error in either, then picks the way by display and terminal. Without a display the values come
 * from SettingsInForce, which loads the modules on a scratch profile and has ModuleSettings
 * collect what they save; with one, the modules and the notebook work on the real profile
 * directly.
 */
#include "host/session/settings_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "corelib/profile.h"
#include "corelib/profile_format.h"
#include "host/session/host_log.h"
#include "host/session/host_window.h"
#include "host/transfers/protocol_modules.h"
#include "host/session/settings_notebook.h"
#include "host/session/settings_screen.h"
#include "host/session/session_profile.h"
#include "vio/vio.h"

namespace host {

namespace {

// A file that cannot be opened gives empty text, the same as an empty file; the caller is not told
// which it was.
std::string ReadWhole(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
        std::fclose(file);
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
    // mkdtemp replaces the X's in the string itself, so directory holds the real name from here
    // on; on failure the caller gets empty data.
    if (mkdtemp(directory.data()) == nullptr) return data;
    const std::string scratch = directory + "/settings.ini";
    {
        // The inner block ends the profile's life before the file is read back and deleted.
        ProfileFile profile(scratch.c_str(), 1);
        for (const ProtocolModules::SettingsPages& module : modules.Settings()) module.save(profile.handle);
    }
    corelib::ParseDamage damage;
    data = corelib::ParseProfile(ReadWhole(scratch), damage);
    unlink(scratch.c_str());
    // rmdir takes only an empty directory, so the scratch file has to go first.
    rmdir(directory.c_str());
    return data;
}

// What the modules keep now. Nothing is changed by asking: the modules start
// on a scratch profile that lies over the real one, so they read what is
// kept, and what they write at their start (a program's Path) stays out of
// the user's file.
corelib::ProfileData SettingsInForce(const corelib::ProfileLayers& profile, const std::string& moduleDirectory,
                                     const std::vector<std::string>& libraries, HostWindow& hostWindow,
                                     HostLog& log) {
    const char* tmp = std::getenv("TMPDIR");
    std::string directory =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/comm-listing-XXXXXX";
    corelib::ProfileData data;
    if (mkdtemp(directory.data()) == nullptr) {
        std::fprintf(stderr, "kaltrix: cannot make a scratch directory: %s\n", strerror(errno));
        return data;
    }
    corelib::ProfileLayers scratch = profile;
    // The copy's writes are turned to the scratch file, which is also put at the head of the read
    // list; the caller's profile stays as it was.
    scratch.written = directory + "/comm.ini";
    scratch.read.insert(scratch.read.begin(), scratch.written);
    // mkdtemp has already made the directory.
    scratch.makeDirectory = false;
    {
        ProfileFile listing(scratch);
        ProtocolModules modules;
        // modules is declared after listing and so destroyed before it, while the handle it was
        // loaded with still exists; data is filled before either goes.
        modules.Load(moduleDirectory, libraries, listing.handle, hostWindow.Window(), log);
        data = ModuleSettings(modules);
    }
    unlink(scratch.written.c_str());
    rmdir(directory.c_str());
    return data;
}

void ListSettings(const std::string& file, const corelib::ProfileData& settings) {
    std::printf(
        "kaltrix: there is no display (DISPLAY and WAYLAND_DISPLAY are unset, or it cannot be reached), so no "
        "settings notebook.\nThe protocol modules keep their settings in %s, where they can be changed:\n",
        file.c_str());
    for (const corelib::ProfileApp& app : settings.apps) {
        std::printf("  [%s]\n", app.name.c_str());
        for (const auto& [key, value] : app.keys) std::printf("    %s=%s\n", key.c_str(), ShownValue(value).c_str());
    }
}

// On a terminal the settings are changed on the text-mode screen.
int EditSettings(const std::string& file, const std::function<corelib::ProfileData()>& inForce) {
    SettingsScreenResult result = EditSettingsOnScreen(file, inForce);
    // Comes before any message is printed, on failure as well as success.
    VioEnd();
    if (!result.failure.empty()) {
        std::fprintf(stderr, "kaltrix: %s\n", result.failure.c_str());
        return 1;
    }
    if (result.changed > 0)
        std::printf("kaltrix: %d setting%s changed, saved in %s\n", result.changed, result.changed == 1 ? "" : "s",
                    file.c_str());
    else
        std::printf("kaltrix: no setting changed; %s is left as it was\n", file.c_str());
    return 0;
}

}  // namespace

int RunSettings(const Options& options, winlib::Application& application, HostWindow& hostWindow) {
    std::string error;
    const corelib::ProfileLayers profile = FindProfile(options.iniFile, error);
    const std::string moduleDirectory = ModuleDirectory();
    std::vector<std::string> libraries;
    // Skipped when the profile was refused, so the first error is the one printed.
    if (error.empty()) libraries = TrustedModuleLibraries(moduleDirectory, error);
    if (!error.empty()) {
        std::fprintf(stderr, "kaltrix: %s\n", error.c_str());
        return 1;
    }
    HostLog log;
    if (!application.OnDisplay()) {
        // The modules' start goes to a log nobody reads: the listing or the screen says what matters.
        auto inForce = [&] { return SettingsInForce(profile, moduleDirectory, libraries, hostWindow, log); };
        // Both ends must be a terminal: with the output sent to a file or a pipe, the listing is
        // printed instead.
        if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
            // A value taken is written at once, into the user's file even
            // when its place is not there yet.
            if (profile.makeDirectory &&
                !corelib::MakeDirectories(std::filesystem::path(profile.written).parent_path(), 0700, error)) {
                std::fprintf(stderr, "kaltrix: %s\n", error.c_str());
                return 1;
            }
            // inForce holds references to locals of this function, so it may be called only until
            // RunSettings returns.
            return EditSettings(profile.written, inForce);
        }
        ListSettings(profile.written, inForce());
        return 0;
    }
    log.Open("/dev/stderr");
    // kept outlives modules and notebook, since locals are destroyed in reverse order and both
    // were given its handle.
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
        // Any outcome but the two above; the exit code is still 0, as 1 is kept for errors that
        // stop the command.
        default:
            std::printf("kaltrix: the settings were not saved\n");
            break;
    }
    return 0;
}

}  // namespace host
