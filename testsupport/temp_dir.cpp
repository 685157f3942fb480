/*
 * Ties uniquely named directories, and the variable naming one of them, to the lifetime of
 * objects; an empty path marks a directory that could not be made.
 */
#include "testsupport/temp_dir.h"

#include <cstdlib>

namespace testsupport {

TempDir::TempDir(const std::string& prefix, const std::filesystem::path& parent) {
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    // mkdtemp fills in the X's in place, so pattern is the real name only afterwards.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    // Taking an error_code keeps remove_all from throwing filesystem errors out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path BuildTreeTempParent() {
    std::filesystem::path parent = std::filesystem::path(KALTRIX_BIN_DIR).parent_path() / "test-tmp";
    std::error_code ignored;
    std::filesystem::create_directories(parent, ignored);
    return parent;
}

PrivatePipeDirectory::PrivatePipeDirectory(const std::string& prefix) : directory_(prefix) {
    if (directory_.Made()) setenv("KALTRIX_PIPE_DIR", path_.c_str(), 1);
}

PrivatePipeDirectory::~PrivatePipeDirectory() {
    if (directory_.Made()) unsetenv("KALTRIX_PIPE_DIR");
}

}  // namespace testsupport
