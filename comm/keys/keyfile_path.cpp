// The search path of key files.
#include "keys/keyfile_path.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

std::vector<std::string> KeyFileDirectories() {
    std::vector<std::string> directories{"."};
    if (const char* data = std::getenv("KALTRIX_DATA_DIR"); data && *data) directories.emplace_back(data);
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        directories.push_back(
            (program.parent_path() / ".." / "share" / "kaltrix").lexically_normal().string());
    directories.emplace_back(KALTRIX_DATA_DIR);
    return directories;
}

std::string FindKeyFileDirectory(const std::string& base, bool* found) {
    for (const std::string& directory : KeyFileDirectories()) {
        std::error_code error;
        if (std::filesystem::is_regular_file(std::filesystem::path(directory) / (base + ".key"), error)) {
            *found = true;
            return directory;
        }
    }
    *found = false;
    return {};
}
