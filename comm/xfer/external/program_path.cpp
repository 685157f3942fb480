#include "xfer/external/program_path.h"

#include "corelib/profile.h"
#include "corelib/config_search.h"
#include "xfer/external/program_search.h"

#include <dlfcn.h>
#include <filesystem>
#include <vector>

namespace xfer_external {

namespace {

constexpr const char* kPathKey = "Path";

// bin/ of the tree this module was loaded from.
std::filesystem::path SuiteProgramDirectory() {
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&SuiteProgramDirectory), &self) == 0 || self.dli_fname == nullptr)
        return {};
    std::error_code error;
    const std::filesystem::path module = std::filesystem::absolute(self.dli_fname, error);
    return error ? std::filesystem::path() : SuiteBinFor(module);
}

}  // namespace

void ProgramPath::Read(unsigned long profile) {
    ProfileFile file(profile);
    stored_.clear();
    const unsigned long size = file.GetDataSize(application_, kPathKey);
    if (size > 0) {
        std::vector<char> stored(size + 1, '\0');
        file.GetString(application_, kPathKey, stored.data(), static_cast<unsigned long>(stored.size()), "");
        stored_ = stored.data();
    }
    Resolve();
}

void ProgramPath::Write(unsigned long profile) const {
    ProfileFile file(profile);
    file.WriteString(application_, kPathKey, stored_.empty() ? nullptr : stored_.c_str());
}

void ProgramPath::Choose(const std::string& stored) {
    stored_ = stored;
    Resolve();
}

void ProgramPath::Resolve() {
    refusal_.clear();
    if (stored_.empty()) {
        path_ = FindProgram(program_, SuiteProgramDirectory());
        return;
    }
    path_ = stored_;
    if (stored_.front() != '/')
        refusal_ = "refusing the \"Path\" " + stored_ + " of " + application_ +
                   ": it is not an absolute path, and would be looked for in the current directory";
    else
        refusal_ = corelib::UntrustedSettingsReason(stored_);
}

}  // namespace xfer_external
