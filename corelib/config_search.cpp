/*
 * Works out where settings, installed data and run-time state live, and finds settings files
 * there. SettingsPlaces builds the ordered list from the environment, the home and the running
 * program's own location; FindSettingsFile stops at the first place that has the file, while
 * SettingsProfile keeps one path per place as layers, which UntrustedProfileReason checks in a
 * separate call. Nothing is cached here, so a later call sees a changed environment or disk.
 * Callers get paths, not contents, and failures come back as one line of text.
 */
#include "corelib/config_search.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "corelib/trusted_file.h"
#include "corelib/user_directories.h"

namespace corelib {

namespace {

namespace fs = std::filesystem;

// An XDG base directory: the variable when it holds an absolute path (the
// only kind the XDG base directory rules allow), else its default under the home.
std::string XdgDirectory(const char* variable, const char* underHome) {
    if (const char* value = std::getenv(variable); value && *value == '/') return value;
    std::string home = HomeDirectory();
    // A home of "/" contributes nothing, so the result is "/.config" and not "//.config".
    return (home == "/" ? "" : home) + underHome;
}

// A bare file name gives ".". Both "/" and "." are their own parent here, and the upward walks in
// UntrustedBelow and MakeDirectories rely on that to end.
std::string DirectoryOf(const std::string& path) {
    std::string parent = fs::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

// The trust rule for a file found below `place`, and for every directory
// from the file's up to the place.
std::string UntrustedBelow(const std::string& path, const std::string& place) {
    if (std::string refusal = UntrustedFileReason(path); !refusal.empty()) return refusal;
    for (std::string directory = DirectoryOf(path);; directory = DirectoryOf(directory)) {
        if (std::string refusal = UntrustedDirectoryReason(directory); !refusal.empty()) return refusal;
        // The place itself is checked before the walk ends. Directory and place are both leading
        // parts of the same path, so their lengths are enough to compare: "/etc/kaltrix/scripts"
        // (20 characters) is checked first, then "/etc/kaltrix" (12), where it stops.
        if (directory.size() <= place.size() || directory == DirectoryOf(directory)) return {};
    }
}

std::string Normal(const fs::path& path) {
    // Works on the text alone: the path need not exist and symbolic links are not resolved.
    // lexically_normal keeps a trailing slash, hence the loop, which leaves "/" whole.
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

std::string SuitePrefix() {
    std::error_code error;
    // The link names the executable itself, so a start through a symbolic link still yields the
    // prefix of the real installation.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return "/usr";
    return Normal(program.parent_path().parent_path());
}

std::string UserSettingsDirectory() { return XdgDirectory("XDG_CONFIG_HOME", "/.config") + "/kaltrix"; }

std::string SystemSettingsDirectory() {
    const std::string prefix = SuitePrefix();
    // "/" is handled like "/usr", while "/opt/kaltrix" gives "/opt/kaltrix/etc/kaltrix".
    return prefix == "/usr" || prefix == "/" ? "/etc/kaltrix" : prefix + "/etc/kaltrix";
}

std::string InstalledDataDirectory() { return Normal(fs::path(SuitePrefix()) / "share/kaltrix"); }

std::vector<std::string> SettingsPlaces() {
    std::vector<std::string> places;
    if (const char* named = std::getenv("KALTRIX_DATA_DIR"); named && *named) places.push_back(Normal(named));
    places.push_back(UserSettingsDirectory());
    places.push_back(SystemSettingsDirectory());
    places.push_back(InstalledDataDirectory());
    return places;
}

std::string UserStateDirectory() { return XdgDirectory("XDG_STATE_HOME", "/.local/state") + "/kaltrix"; }

std::string UserStateFile(const std::string& name, std::string& error) {
    const std::string directory = UserStateDirectory();
    // Only the directory is made; the file is left for the caller to create.
    return MakeDirectories(directory, 0700, error) ? directory + "/" + name : std::string();
}

bool MakeDirectories(const std::string& directory, mode_t mode, std::string& error) {
    struct stat info;
    if (stat(directory.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        error = directory + " is not a directory";
        errno = ENOTDIR;
        return false;
    }
    const std::string parent = DirectoryOf(directory);
    // mkdir makes a single level, so the missing parents are made first, from the top down.
    if (parent != directory && !MakeDirectories(parent, mode, error)) return false;
    // EEXIST is accepted because another process may have made the directory since the stat above.
    if (mkdir(directory.c_str(), mode) != 0 && errno != EEXIST) {
        error = "cannot make the directory " + directory + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string UntrustedSettingsReason(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return {};
    // With the file's own directory as the place, the walk ends after that one directory.
    return UntrustedBelow(path, DirectoryOf(path));
}

FoundSettings FindSettingsFile(const std::string& name) {
    for (const std::string& place : SettingsPlaces()) {
        const std::string path = place + "/" + name;
        struct stat info;
        if (stat(path.c_str(), &info) != 0) continue;
        // Passing the place, not the file's directory, means that "scripts/login.cmd" has its
        // subdirectory checked as well.
        if (std::string refusal = UntrustedBelow(path, place); !refusal.empty()) return {{}, refusal};
        if (!S_ISREG(info.st_mode)) return {{}, "refusing " + path + ": it is not a regular file"};
        return {path, {}};
    }
    return {};
}

FoundSettings NamedSettingsFile(const std::string& path) {
    // This test comes first because UntrustedSettingsReason gives "" for a missing file.
    if (access(path.c_str(), R_OK) != 0) return {{}, "cannot read " + path + ": " + std::strerror(errno)};
    if (std::string refusal = UntrustedSettingsReason(path); !refusal.empty()) return {{}, refusal};
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {{}, "refusing " + path + ": it is not a regular file"};
    return {path, {}};
}

ProfileLayers SettingsProfile(const std::string& name) {
    ProfileLayers layers{UserSettingsDirectory() + "/" + name, {}, true};
    // The user's file is among these too, so UntrustedProfileReason covers `written` by looking at
    // `read` alone.
    for (const std::string& place : SettingsPlaces()) layers.read.push_back(place + "/" + name);
    return layers;
}

ProfileLayers SingleProfile(const std::string& path) { return {path, {path}, false}; }

std::string UntrustedProfileReason(const ProfileLayers& layers) {
    for (const std::string& path : layers.read) {
        struct stat info;
        if (stat(path.c_str(), &info) != 0) continue;
        if (std::string refusal = UntrustedSettingsReason(path); !refusal.empty()) return refusal;
        if (!S_ISREG(info.st_mode)) return "refusing " + path + ": it is not a regular file";
    }
    return {};
}

}  // namespace corelib
