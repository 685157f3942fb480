// What the far end sends after a Zmodem session reaches the kit's caller
// whole: the receiver's wait for the sender's "OO" ends at the first byte
// that is not part of it, and what the kit read beyond the session comes
// back through code 30 rather than being lost with the kit's buffer.
#include "kit_run.h"
#include "recorder.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/pty_pair.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

using namespace giomt_test;
using namespace testsupport;

namespace {

// The sender's ZFIN, a hex header.
const std::string ZFin =
    "**\x18"
    "B0800000000022d\r\n";

// What is still on the line for its next reader, within a short wait.
std::string LeftOnLine(int fd) {
    std::string bytes;
    char chunk[4096];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 300) > 0) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    return bytes;
}

struct EndCase {
    const char* name;
    std::string afterOurFin;  // what the sender says once it has our ZFIN
    std::string farEndNext;   // of that, what belongs to the far end's next output
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class SessionEnd : public ::testing::TestWithParam<EndCase> {};

// The whole session, and what follows, in one read: the kit reads it all at once.
TEST_P(SessionEnd, WhatFollowsInTheSameReadComesBack) {
    const EndCase& c = GetParam();
    TempDir dir;
    PtyPair pty;
    std::string sent = ZFin + c.afterOurFin;
    ASSERT_EQ(write(pty.slave(), sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    Recorder recorder;
    XferParams params = recorder.Params(pty.master(), 0);
    EXPECT_TRUE(RunKit(Kind::Zmodem, false, {}, dir.path().string(), params));
    EXPECT_EQ(recorder.unread + LeftOnLine(pty.master()), c.farEndNext);
    // The unread bytes come before the transfer's end is told.
    ASSERT_FALSE(recorder.codes.empty());
    EXPECT_EQ(recorder.codes.back(), XferStatusSucceeded);
}

const EndCase EndCases[] = {
    {"OverThenText", "OOlogin: ", "login: "}, {"TextWithoutOver", "$ prompt", "$ prompt"},
    {"OneOThenText", "Ohello", "hello"},      {"LineEndsAndXonBeforeOver", "\r\x8a\x11OOready", "ready"},
    {"TextStartingWithO", "OOOK", "OK"},
};

INSTANTIATE_TEST_SUITE_P(Receiver, SessionEnd, ::testing::ValuesIn(EndCases),
                         [](const auto& info) { return std::string(info.param.name); });

// lrzsz's sz, then the shell's next line at once: the file arrives and the
// line reaches the caller byte for byte, with nothing of the session in it.
TEST(SessionEnd, TheShellsLineAfterSzReachesTheCaller) {
    TempDir dir;
    std::string src = dir / "src", dst = dir / "dst";
    ASSERT_EQ(mkdir(src.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dst.c_str(), 0755), 0);
    std::vector<uint8_t> bytes = RandomBytes(100000, 5);
    WriteFile(src + "/board.bin", bytes);
    PtyPair pty;
    Child peer({"/bin/sh", "-c", "sz -b board.bin && echo after-the-session"},
               {src, (dir / "peer.log").string(), pty.slave(), -1, 0});
    pty.CloseSlave();
    Recorder recorder;
    XferParams params = recorder.Params(pty.master(), 0);
    {
        Watchdog watchdog(peer, 60000);
        EXPECT_TRUE(RunKit(Kind::Zmodem, false, {}, dst, params));
    }
    int status = -1;
    ASSERT_TRUE(peer.Wait(30000, status));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ReadBytes(dst + "/board.bin") == bytes);
    EXPECT_EQ(recorder.unread + LeftOnLine(pty.master()), "after-the-session\n");
}

}  // namespace
