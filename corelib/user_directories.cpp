/*
 * Works out where a user's well-known directory lies, trying the user-dirs.dirs file, then the
 * environment, then a fallback under the home. Each source yields a value or nothing, and
 * UserDirectory takes the first value. DirectoryFromValue applies the same rules to the file and
 * the environment.
 */
#include "corelib/user_directories.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <unistd.h>

#include "corelib/config_search.h"

namespace corelib {

namespace {

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An absolute directory other than the home, from a value of user-dirs.dirs
// or of the environment.
std::optional<std::string> DirectoryFromValue(std::string value) {
    const std::string home = HomeDirectory();
    // Dropping the five characters of "$HOME" keeps the slash: with home /home/u, "$HOME/Desk"
    // becomes "/home/u/Desk". "$HOMEX/a" does not match and is refused below as not absolute.
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) value = home + value.substr(5);
    if (value.empty() || value[0] != '/') return std::nullopt;
    value = WithoutTrailingSlashes(value);
    // Both sides are trimmed, so "/home/u/" also counts as the home.
    if (value == WithoutTrailingSlashes(home)) return std::nullopt;
    return value;
}

std::optional<std::string> FromUserDirsFile(const std::string& variable) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string config =
        configHome != nullptr && configHome[0] == '/' ? configHome : HomeDirectory() + "/.config";
    const std::string file = config + "/user-dirs.dirs";
    if (!UntrustedSettingsReason(file).empty()) return std::nullopt;
    std::ifstream dirs(file);
    // The key includes the opening quote; a line must be longer than the key, or that quote would
    // pass for the closing one.
    const std::string key = variable + "=\"";
    std::string line;
    std::optional<std::string> found;
    // The file is shell assignments: the last one holds.
    while (std::getline(dirs, line))
        if (line.rfind(key, 0) == 0 && line.size() > key.size() && line.back() == '"')
            found = DirectoryFromValue(line.substr(key.size(), line.size() - key.size() - 1));
    return found;
}

}  // namespace

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    const passwd* user = getpwuid(geteuid());
    return user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/' ? user->pw_dir : "/";
}

std::string UserDirectory(const std::string& name, const std::string& fallback) {
    const std::string variable = "XDG_" + name + "_DIR";
    if (std::optional<std::string> found = FromUserDirsFile(variable)) return *found;
    if (const char* value = std::getenv(variable.c_str()))
        if (std::optional<std::string> found = DirectoryFromValue(value)) return *found;
    const std::string home = WithoutTrailingSlashes(HomeDirectory());
    // A home of "/" is dropped here, giving "/Desk" and not "//Desk".
    return (home == "/" ? "" : home) + "/" + fallback;
}

}  // namespace corelib
