// comm against a hostile terminal, line or local user: malformed and endless
// records, peers that never read, planted files and directories. Each case
// runs a real comm with the test as its terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/socket.h>

#include "comm_run.h"
#include "session_steps.h"
#include "host/host_log.h"

namespace {

// Sends one record of any size, as only a broken or hostile terminal would.
bool SendRawRecord(Pipes& pipe, const std::string& bytes) {
    int fd = static_cast<int>(pipe.handle) - 1;
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

}  // namespace

TEST(HostHostilePeer, MalformedRecordsAreDroppedAndThePipeStays) {
    CommRun run;
    Connect(run, {"--exec", Peer(), "hold", run.Directory() + "/peer.pid"});
    for (std::size_t size : {0, 1025, 65536}) {
        ASSERT_TRUE(SendRawRecord(run.Messages(), std::string(size, 'x'))) << size;
        // A short read of the rest of a long record must not pass for a record.
        ASSERT_TRUE(SendRecord(run.Messages(), PipeMessage::Short(TM_PID, 77)));
    }
    Copy(run.Messages(), std::string("still here") + '\0');
    std::string pasted;
    std::size_t pieces = 0;
    Paste(run.Messages(), pasted, pieces);
    EXPECT_EQ(pasted, "still here");
    kill(run.commPid, SIGTERM);
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
    std::string log = run.Log();
    for (std::size_t size : {0, 1025, 65536})
        EXPECT_EQ(Occurrences(log, "dropped a record of " + std::to_string(size) + " bytes"), 1u) << log;
    EXPECT_EQ(Occurrences(log, "terminal process id 77"), 3u) << log;
    EXPECT_EQ(log.find("closed its message pipe"), std::string::npos) << log;
}

TEST(HostHostilePeer, EndlessUnknownRecordsKeepTheLogSmall) {
    constexpr unsigned records = 300000;
    CommRun run;
    Connect(run, {"--exec", Peer(), "hold", run.Directory() + "/peer.pid"});
    for (unsigned i = 0; i < records; ++i)
        ASSERT_TRUE(SendRecord(run.Messages(), PipeMessage::Short(1000 + i % 5000))) << i;
    // The host has read them all once it answers what came after them.
    std::string pasted;
    std::size_t pieces = 0;
    Paste(run.Messages(), pasted, pieces);
    kill(run.commPid, SIGTERM);
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
    std::string log = run.Log();
    EXPECT_LT(log.size(), 8192u) << log;
    EXPECT_NE(log.find("(" + std::to_string(records - host::HostLog::RunLines) +
                       " more messages like the last one)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("terminal acknowledged the close"), std::string::npos) << log;
}
