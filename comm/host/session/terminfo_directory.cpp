/*
 * Finds the directory of the suite's terminfo entries, puts it at the head of a search path and
 * copies the entries into the user's home.
 */
#include "host/session/terminfo_directory.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace host {

std::string TerminfoDirectory() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        // "/opt/k/bin/kaltrix" gives "/opt/k/share/kaltrix/terminfo". If that is no directory, the
        // data directory set at build time is used.
        const std::filesystem::path beside =
            (program.parent_path() / ".." / "share" / "kaltrix" / "terminfo").lexically_normal();
        if (std::filesystem::is_directory(beside, error)) return beside.string();
    }
    return std::string(KALTRIX_DATA_DIR) + "/terminfo";
}

std::string TerminfoSearchPath(const std::string& inherited) {
    // The path ends in ':' either way; ncurses reads the empty last entry as its own default
    // directory, so system entries are still found.
    std::string path = TerminfoDirectory() + ":";
    if (!inherited.empty()) path += inherited + ":";
    return path;
}

std::vector<std::string> InstallTerminfoInHome(std::string& error) {
    namespace fs = std::filesystem;
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') {
        error = "HOME names no directory";
        return {};
    }
    // terminfo files entries under their first letter, and both of ours begin with "k".
    const fs::path from = fs::path(TerminfoDirectory()) / "k";
    const fs::path into = fs::path(home) / ".terminfo" / "k";
    std::vector<std::string> copied;
    std::error_code failed;
    fs::create_directories(into, failed);
    for (fs::directory_iterator entry(from, failed), end; !failed && entry != end; entry.increment(failed)) {
        const fs::path target = into / entry->path().filename();
        if (fs::copy_file(entry->path(), target, fs::copy_options::overwrite_existing, failed))
            copied.push_back(target.string());
    }
    // A source directory without entries is an error too, so an empty result always comes with
    // `error` set. After a failure partway, files already copied stay in place.
    if (!failed && copied.empty()) failed = std::make_error_code(std::errc::no_such_file_or_directory);
    if (failed) {
        error = "cannot copy the terminfo entries from " + from.string() + " into " + into.string() + ": " +
                failed.message();
        return {};
    }
    return copied;
}

}  // namespace host
