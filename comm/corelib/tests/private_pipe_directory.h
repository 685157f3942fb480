// A pipe directory of a test's own: made under /tmp, named to the pipes in
// KALTRIX_PIPE_DIR while it lives, and removed with all it holds at its end,
// so tests never meet each other's pipes or leave sockets behind.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class PrivatePipeDirectory {
public:
    // The directory is /tmp/<prefix>-XXXXXX.
    explicit PrivatePipeDirectory(const std::string& prefix) {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;
        path_ = pattern;
        setenv("KALTRIX_PIPE_DIR", path_.c_str(), 1);
    }
    ~PrivatePipeDirectory() {
        if (path_.empty()) return;
        unsetenv("KALTRIX_PIPE_DIR");
        std::filesystem::remove_all(path_);
    }
    PrivatePipeDirectory(const PrivatePipeDirectory&) = delete;
    PrivatePipeDirectory& operator=(const PrivatePipeDirectory&) = delete;

    bool Made() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
