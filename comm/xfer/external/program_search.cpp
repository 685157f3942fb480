#include "xfer/external/program_search.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace xfer_external {

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// bin/ of the tree this module was loaded from (lib/kaltrix/modules/ in the
// build tree and in an install), where the suite's own programs lie.
std::filesystem::path SuiteProgramDirectory() {
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&SuiteProgramDirectory), &self) == 0 || self.dli_fname == nullptr)
        return {};
    std::error_code error;
    const std::filesystem::path module = std::filesystem::absolute(self.dli_fname, error);
    if (error) return {};
    return (module.parent_path().parent_path().parent_path().parent_path() / "bin").lexically_normal();
}

}  // namespace

std::string FindProgram(const std::string& program) {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (!error && IsExecutableFile(here / program)) return (here / program).string();
    const std::filesystem::path suite = SuiteProgramDirectory();
    if (!suite.empty() && IsExecutableFile(suite / program)) return (suite / program).string();
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view directory = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (directory.empty() || directory.front() != '/') continue;  // only absolute entries
        const std::string candidate = std::string(directory) + "/" + program;
        if (IsExecutableFile(candidate)) return candidate;
    }
    return "";
}

}  // namespace xfer_external
