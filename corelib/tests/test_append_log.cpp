// AppendLog: made on the first line and appended to after; a name that
// someone else prepared (a link, a FIFO, a directory, another user's file)
// is refused at once with the reason, and what it points to stays as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "corelib/append_log.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

TEST(CorelibAppendLog, MadeOnTheFirstLineAndAppendedTo) {
    TempDir dir;
    const std::string path = dir / "VIOError.log";
    { corelib::AppendLog unused(path); }
    EXPECT_FALSE(std::filesystem::exists(path)) << "no line, no file";
    // The file exists before the first Append here, so its old line must survive: a log that
    // truncated on opening would lose it.
    WriteFile(path, "earlier\n");
    corelib::AppendLog log(path);
    EXPECT_TRUE(log.Append("one\n"));
    EXPECT_TRUE(log.Append("two\n"));
    EXPECT_EQ(ReadFile(path), "earlier\none\ntwo\n");
}

TEST(CorelibAppendLog, PreparedNamesAreRefused) {
    // prepare plants the obstacle at the log's path, and why is the tail of the expected error.
    // For the directory that tail is the system's own text for EISDIR.
    struct Case {
        const char* name;
        std::function<void(const TempDir&, const std::string&)> prepare;
        const char* why;
    };
    const Case cases[] = {
        {"link to another file",
         [](const TempDir& d, const std::string& p) { std::filesystem::create_symlink(d / "victim", p); },
         "it is a symbolic link"},
        {"FIFO without a reader", [](const TempDir&, const std::string& p) { mkfifo(p.c_str(), 0600); },
         "it is not a regular file"},
        {"directory", [](const TempDir&, const std::string& p) { std::filesystem::create_directory(p); },
         "Is a directory"},
    };
    for (const Case& c : cases) {
        // Every case uses the same log name, so each gets a fresh directory. The victim is written
        // before prepare runs, which gives the link an existing target that a write through it
        // would change.
        TempDir dir;
        WriteFile(dir / "victim", "precious");
        const std::string path = dir / "VIOError.log";
        c.prepare(dir, path);
        corelib::AppendLog log(path);
        EXPECT_FALSE(log.Append("line\n")) << c.name;
        EXPECT_EQ(log.error(), "cannot write " + path + ": " + c.why) << c.name;
        // A refusal must not wear off: the second line fails like the first.
        EXPECT_FALSE(log.Append("again\n")) << c.name;
        EXPECT_EQ(ReadFile(dir / "victim"), "precious") << c.name;
    }
}

// A FIFO that has a reader opens at once without blocking, and is still no log.
TEST(CorelibAppendLog, FifoWithAReaderIsNoLog) {
    TempDir dir;
    const std::string path = dir / "VIOError.log";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Opening the reading end with O_NONBLOCK does not wait for a writer. It has to be open before
    // Append, or this would be the case of a FIFO without a reader again.
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    corelib::AppendLog log(path);
    EXPECT_FALSE(log.Append("line\n"));
    EXPECT_EQ(log.error(), "cannot write " + path + ": it is not a regular file");
    char byte;
    // End of file gives 0 and an empty FIFO with a writer gives -1; only a byte that got through
    // gives 1.
    EXPECT_LE(read(reader, &byte, 1), 0) << "nothing reached the FIFO";
    close(reader);
}

TEST(CorelibAppendLog, AnotherUsersFileIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    TempDir dir;
    const std::string path = dir / "VIOError.log";
    WriteFile(path, "theirs\n");
    // Root could write to this file whatever its mode, so the refusal has to come from comparing
    // owners and not from a failed open.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    corelib::AppendLog log(path);
    EXPECT_FALSE(log.Append("line\n"));
    EXPECT_EQ(log.error(), "cannot write " + path + ": it belongs to another user");
    EXPECT_EQ(ReadFile(path), "theirs\n");
}
