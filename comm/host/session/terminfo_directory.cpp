#include "host/session/terminfo_directory.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace host {

std::string TerminfoDirectory() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside =
            (program.parent_path() / ".." / "share" / "kaltrix" / "terminfo").lexically_normal();
        if (std::filesystem::is_directory(beside, error)) return beside.string();
    }
    return std::string(KALTRIX_DATA_DIR) + "/terminfo";
}

std::string TerminfoSearchPath(const std::string& inherited) {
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
    const fs::path from = fs::path(TerminfoDirectory()) / "k";
    const fs::path into = fs::path(home) / ".terminfo" / "k";
    std::vector<std::string> copied;
    std::error_code failed;
    fs::create_directories(into, failed);
    for (const char* entry : {"kaltrix-vt100", "kaltrix-ansibbs"}) {
        if (failed) break;
        fs::copy_file(from / entry, into / entry, fs::copy_options::overwrite_existing, failed);
        if (!failed) copied.push_back((into / entry).string());
    }
    if (failed) {
        error = "cannot copy the terminfo entries from " + from.string() + " into " + into.string() + ": " +
                failed.message();
        return {};
    }
    return copied;
}

}  // namespace host
