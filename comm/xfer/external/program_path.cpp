#include "xfer/external/program_path.h"

#include "corelib/profile.h"
#include "xfer/external/program_search.h"

#include <vector>

namespace xfer_external {

namespace {
constexpr const char* kPathKey = "Path";
}

std::string ProgramPath(unsigned long profile, const char* application, const char* program) {
    ProfileFile file(profile);
    const unsigned long size = file.GetDataSize(application, kPathKey);
    if (size > 0) {
        std::vector<char> stored(size + 1, '\0');
        file.GetString(application, kPathKey, stored.data(), static_cast<unsigned long>(stored.size()), "");
        return stored.data();
    }
    std::string found = FindProgram(program);
    if (!found.empty()) file.WriteString(application, kPathKey, found.c_str());
    return found;
}

}  // namespace xfer_external
