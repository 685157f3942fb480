// Scripts beside a terminal: a key program's macro that the terminal sends
// in TM_RUN_MACRO pieces runs on the line, and its SAY lines go to the
// session's script log and to the terminal to show.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "comm_run.h"
#include "session_steps.h"
#include "testsupport/files.h"

namespace {

void SendMacro(NamedDuplexMessagePipe& pipe, const std::string& source) {
    for (std::size_t sent = 0; sent < source.size();) {
        std::size_t piece = std::min(PipeMessage::DataSize, source.size() - sent);
        bool last = sent + piece == source.size();
        ASSERT_TRUE(SendRecord(pipe, PipeMessage::Long(TM_RUN_MACRO, static_cast<std::uint32_t>(piece),
                                                       last ? 1 : 0, source.data() + sent, piece)));
        sent += piece;
    }
}

// Polls for text in a file that another process writes.
bool FileGets(const std::string& path, const std::string& text) {
    for (int i = 0; i < 500; ++i) {
        if (testsupport::ReadFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(HostMacro, AMacroInPiecesRunsOnTheLineAndSaysToTheLogAndTheTerminal) {
    CommRun run;
    const std::string answer = "from the macro\r";
    // The far end echoes two bytes more than the macro sends, so the line
    // stays open until the test has seen the macro's line.
    Connect(run, {"--exec", Peer(), "echo", std::to_string(answer.size() + 2)});
    EXPECT_EQ(ReadBytes(run.Data(), 1), "R");
    // Longer than one record's data, so it comes in three pieces.
    std::string macro = "/* " + std::string(2000, '.') + " */\n" +
                        "call CommSend 'from the macro' || '0d'x\n" + "say 'sent'\n";
    SendMacro(run.Messages(), macro);
    EXPECT_EQ(ReadBytes(run.Data(), answer.size()), answer);
    std::optional<PipeMessage> shown = ReadRecord(run.Messages());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->code, TM_SCRIPT_LINE);
    EXPECT_EQ(shown->Text(), "sent");
    EXPECT_TRUE(FileGets(run.Directory() + "/kaltrix.log.script", "say: sent"))
        << testsupport::ReadFile(run.Directory() + "/kaltrix.log.script") << run.Log();
    ASSERT_TRUE(WriteBytes(run.Data(), "ok"));
    EXPECT_EQ(ReadBytes(run.Data(), 2), "ok");
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
}

}  // namespace
