// ReplaceFile: the target gets the new bytes whole, or stays as it was with
// no new file left beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "corelib/replace_file.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

std::size_t Entries(const std::filesystem::path& directory) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) ++count;
    return count;
}

}  // namespace

TEST(CorelibReplaceFile, NewBytesReplaceTheTargetWholeWithTheUsersMode) {
    TempDir dir;
    const std::string target = dir / "out.key";
    WriteFile(target, "old contents, longer than the new");
    std::string error;
    const mode_t mask = umask(022);
    ASSERT_TRUE(corelib::ReplaceFile(target, std::string("new\0bytes", 9), error)) << error;
    umask(mask);
    EXPECT_EQ(ReadFile(target), std::string("new\0bytes", 9));
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(Entries(dir.path()), 1u);
}

TEST(CorelibReplaceFile, AFailureLeavesTheTargetAndNoNewFile) {
    TempDir dir;
    // The target is a directory: the rename fails after the bytes are out.
    std::filesystem::create_directory(dir / "taken");
    WriteFile(dir / "taken" / "inside", "kept");
    std::string error;
    EXPECT_FALSE(corelib::ReplaceFile(dir / "taken", "bytes", error));
    EXPECT_NE(error.find("cannot replace " + (dir / "taken").string()), std::string::npos) << error;
    EXPECT_EQ(ReadFile(dir / "taken" / "inside"), "kept");
    EXPECT_EQ(Entries(dir.path()), 1u);
    // No directory to write in.
    EXPECT_FALSE(corelib::ReplaceFile(dir / "missing" / "out.key", "bytes", error));
    EXPECT_NE(error.find("cannot create a new file beside"), std::string::npos) << error;
}
