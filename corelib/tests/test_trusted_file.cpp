// Which settings files may be believed: the owner and the write permissions
// of the file, of its directory and of where a link leads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "corelib/trusted_file.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Sets both modes with chmod after creation, because the umask would take bits away from a mode
// given while creating: with a umask of 022, 0666 would end up as 0644 and the case would test
// nothing.
fs::path MakeFile(const fs::path& directory, mode_t directoryMode, mode_t fileMode) {
    fs::create_directory(directory);
    chmod(directory.c_str(), directoryMode);
    fs::path file = directory / "comm.ini";
    std::ofstream(file) << "[ComServer]\n";
    chmod(file.c_str(), fileMode);
    return file;
}

}  // namespace

TEST(TrustedFile, OwnerAndWritePermissionsDecide) {
    struct Case {
        const char* what;
        mode_t directory, file;
        const char* refusal;  // a part of the reason; null when trusted
    } cases[] = {
        {"private", 0700, 0600, nullptr},
        {"readable by all", 0755, 0644, nullptr},
        {"a sticky directory open to all, as /tmp", 01777, 0644, nullptr},
        {"writable by all", 0755, 0666, "group or others may write to it"},
        {"writable by the group", 0755, 0664, "group or others may write to it"},
        {"in a directory others may write to", 0777, 0644, "others may write to its directory"},
        {"in a directory the group may write to", 0775, 0644, "others may write to its directory"},
    };
    testsupport::TempDir scratch{"kaltrix-trust"};
    ASSERT_FALSE(scratch.path().empty());
    // Numbers a fresh directory for each case, so that no case inherits the modes of the one
    // before.
    int n = 0;
    for (const Case& c : cases) {
        fs::path file = MakeFile(scratch.path() / std::to_string(n++), c.directory, c.file);
        std::string reason = corelib::UntrustedFileReason(file.string());
        if (!c.refusal) {
            // An empty reason is how the function says yes.
            EXPECT_EQ(reason, "") << c.what;
            continue;
        }
        // rfind with position 0 can match only at the start, so this checks that the message opens
        // with the path as it was passed in.
        EXPECT_EQ(reason.rfind("refusing " + file.string() + ": ", 0), 0u) << c.what << ": " << reason;
        EXPECT_NE(reason.find(c.refusal), std::string::npos) << c.what << ": " << reason;
    }
    // A file that doesn't exist gives no reason either, so an empty answer doesn't prove that
    // there is a file to read.
    EXPECT_EQ(corelib::UntrustedFileReason((scratch.path() / "missing.ini").string()), "");
}

TEST(TrustedFile, ALinkIsJudgedByWhereItLeads) {
    testsupport::TempDir scratch{"kaltrix-trust"};
    ASSERT_FALSE(scratch.path().empty());
    // Only the target's directory is open to others. The link lies directly in the scratch
    // directory, so a check of the link's own surroundings would miss the refusal expected below.
    fs::path open = MakeFile(scratch.path() / "open", 0777, 0644);
    fs::path link = scratch.path() / "comm.ini";
    fs::create_symlink(open, link);
    EXPECT_NE(corelib::UntrustedFileReason(link.string()).find("others may write to its directory"),
              std::string::npos);
}

TEST(TrustedFile, AnotherUsersFileIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to make";
    testsupport::TempDir scratch{"kaltrix-trust"};
    ASSERT_FALSE(scratch.path().empty());
    fs::path file = MakeFile(scratch.path() / "d", 0755, 0644);
    // Modes 0755 and 0644 are accepted in the table of the first test, so the owner alone can
    // cause this refusal.
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    EXPECT_NE(corelib::UntrustedFileReason(file.string()).find("it belongs to another user (uid 65534)"),
              std::string::npos);
    // Only the owner changes back; the modes stay the same, and the file is accepted again.
    ASSERT_EQ(chown(file.c_str(), 0, 0), 0);
    EXPECT_EQ(corelib::UntrustedFileReason(file.string()), "") << "root's files are trusted";
}

// A directory that files are read or loaded from may be sticky and open to
// all, as /tmp is, but no other kind of directory others may write to, nor
// lie in one.
TEST(TrustedFile, ADirectoryToReadFromIsJudgedWithTheOneThatHoldsIt) {
    struct Case {
        const char* what;
        mode_t parent, directory;
        const char* refusal;  // null when trusted
    } cases[] = {
        {"private", 0700, 0700, nullptr},
        {"sticky and open to all", 0755, 01777, nullptr},
        {"open to all", 0755, 0777, "group or others may write to it"},
        {"open to the group", 0755, 0775, "group or others may write to it"},
        {"in a directory open to all", 0777, 0755, "others may write to its directory"},
    };
    testsupport::TempDir scratch{"kaltrix-trust"};
    ASSERT_FALSE(scratch.path().empty());
    int n = 0;
    for (const Case& c : cases) {
        // The directory under test is the inner one, and the parent's mode varies separately, so a
        // refusal can be traced to one of the two.
        fs::path parent = scratch.path() / std::to_string(n++), directory = parent / "modules";
        fs::create_directories(directory);
        // create_directories applies the umask, so the exact modes, the sticky bit included, are
        // set afterwards.
        chmod(directory.c_str(), c.directory);
        chmod(parent.c_str(), c.parent);
        std::string reason = corelib::UntrustedDirectoryReason(directory.string());
        if (!c.refusal) {
            EXPECT_EQ(reason, "") << c.what;
            continue;
        }
        EXPECT_EQ(reason.rfind("refusing " + directory.string() + ": ", 0), 0u) << c.what << ": " << reason;
        // The wording tells which level failed: "write to it" means the directory itself, "its
        // directory" the parent.
        EXPECT_NE(reason.find(c.refusal), std::string::npos) << c.what << ": " << reason;
        // Closes the parent to others once a refused case is done; the accepted cases have left
        // through continue and keep their modes.
        chmod(parent.c_str(), 0700);
    }
}
