// The current directory changed for the object's lifetime and put back at its
// end, for code that reads or writes files in the current directory (key
// files, settings files, logs). An empty directory changes nothing.
#pragma once

#include <filesystem>
#include <system_error>

namespace testsupport {

class InDirectory {
public:
    explicit InDirectory(const std::filesystem::path& directory) : saved_(std::filesystem::current_path()) {
        if (!directory.empty()) std::filesystem::current_path(directory);
    }
    ~InDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(saved_, ignored);
    }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    std::filesystem::path saved_;
};

}  // namespace testsupport
