// Directories of a test's own, removed with all they hold when the test is
// done, so tests never meet each other's files or leave any behind.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
public:
    // <parent>/<prefix>-XXXXXX, made private to the user.
    explicit TempDir(const std::string& prefix = "kaltrix-test",
                     const std::filesystem::path& parent = "/tmp");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // False when the directory could not be made; path() is then empty.
    bool Made() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// <build>/test-tmp, made when missing: a real disk file system next to the
// build, for tests that need what a tmpfs /tmp may refuse (user extended
// attributes).
std::filesystem::path BuildTreeTempParent();

// A pipe directory of a test's own, named to the pipes in KALTRIX_PIPE_DIR
// while it lives.
class PrivatePipeDirectory {
public:
    explicit PrivatePipeDirectory(const std::string& prefix);
    ~PrivatePipeDirectory();
    PrivatePipeDirectory(const PrivatePipeDirectory&) = delete;
    PrivatePipeDirectory& operator=(const PrivatePipeDirectory&) = delete;

    bool Made() const { return directory_.Made(); }
    const std::string& Path() const { return path_; }

private:
    TempDir directory_;
    std::string path_ = directory_.path().string();
};

}  // namespace testsupport
