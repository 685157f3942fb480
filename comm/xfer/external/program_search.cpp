/*
 * Turns a bare program name into the full path of an executable, trying one given directory first
 * and then the entries of PATH in order, and works out that first directory from where an
 * installed file lies. A miss is reported by an empty result in both cases. SuiteBinFor only takes
 * the path apart as text, while FindProgram asks the file system about each candidate.
 */
#include "xfer/external/program_search.h"

#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace xfer_external {

namespace {

bool IsExecutableFile(const std::filesystem::path& path) {
    struct stat info {};
    // A directory can pass X_OK too, so the regular-file test is needed. stat follows symbolic
    // links, so a link to a program counts.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindProgram(const std::string& program, const std::filesystem::path& suite_bin) {
    if (program.empty() || program.find('/') != std::string::npos) return "";
    if (!suite_bin.empty() && suite_bin.is_absolute() && IsExecutableFile(suite_bin / program))
        return (suite_bin / program).string();
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        // With no colon left, substr(0, npos) takes the last entry whole. From
        // "/usr/bin::bin:/opt" only /usr/bin and /opt are tried.
        const std::string_view directory = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (directory.empty() || directory.front() != '/') continue;
        const std::filesystem::path candidate = std::filesystem::path(directory) / program;
        if (IsExecutableFile(candidate)) return candidate.string();
    }
    return "";
}

std::filesystem::path SuiteBinFor(const std::filesystem::path& installed_file) {
    const std::filesystem::path file = installed_file.lexically_normal();
    // The nearest "kaltrix" directory above the file, and the lib directory above that.
    for (std::filesystem::path dir = file.parent_path(); dir.has_relative_path(); dir = dir.parent_path()) {
        if (dir.filename() != "kaltrix") continue;
        std::filesystem::path lib = dir.parent_path();
        // For /usr/lib/x86_64-linux-gnu/kaltrix/modules/a.so the first parent is the triplet, so
        // one more step up reaches /usr/lib and the result is /usr/bin. The prefix test also
        // accepts names such as lib64.
        if (lib.filename().string().rfind("lib", 0) != 0) lib = lib.parent_path();  // lib/<triplet>
        if (lib.filename().string().rfind("lib", 0) != 0 || !lib.has_relative_path()) return {};
        return lib.parent_path() / "bin";
    }
    return {};
}

}  // namespace xfer_external
