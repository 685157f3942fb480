#include "host/session/terminfo_directory.h"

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

}  // namespace host
