// A fresh directory for one test under the build tree's test-tmp: a real disk
// file system next to the build, where /tmp may be a tmpfs that refuses user
// extended attributes. The test removes it again.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// <build>/test-tmp/<prefix>-XXXXXX, made; empty when it cannot be made.
inline std::filesystem::path FreshTestDirectory(const std::string& prefix) {
    std::filesystem::path base = std::filesystem::path(KALTRIX_BIN_DIR).parent_path() / "test-tmp";
    std::filesystem::create_directories(base);
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}
