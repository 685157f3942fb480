// A file that plays a hostile Zmodem sender, shown with cat in the user's
// shell in a session as the user has it (kaltrix with viovtterm in tmux,
// bash on the line, the automatic download on): its Zmodem start, a ZSINIT
// whose attention string is a command line for the shell, a ZFILE and a
// damaged data packet, so that the receiver asks for the data again. The
// receiver never types the attention string: after the user has stopped
// the download the shell runs what the user types next, and nothing else.
#include "testsupport/files.h"
#include "testsupport/vio_pane.h"
#include "testsupport/zmodem_frames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace std::chrono_literals;
using vio_pane::VioPane;
using vio_pane::WaitFor;
namespace fs = std::filesystem;

class CatFileSender : public VioPane {
protected:
    void TearDown() override {
        if (HasFailure()) {
            for (const std::string& line : Screen()) std::cerr << line << "\n";
            std::cerr << Log();
        }
    }
    std::string ScreenText() {
        std::string all;
        for (const std::string& line : Screen()) all += line + "\n";
        return all;
    }
};

TEST_F(CatFileSender, TheAttentionStringOfACatFileIsNeverTypedIntoTheShell) {
    // Shown by cat, the file passes the terminal's output processing: its
    // frames escape every control character, as a sender does for such a line.
    testsupport::ZmodemFrames frames(true, true);
    frames.Start();
    // kaltrix hands the receiver the line, not what it read beyond the
    // Zmodem start: blanks fill its read, as a sender's pause would.
    frames.bytes.insert(frames.bytes.end(), 150000, ' ');
    frames.Init("\x15touch PWNED\r").File("note.txt", 4000).Damaged(0, 1024);
    std::string text = "An ordinary looking file.\n";
    text.append(frames.bytes.begin(), frames.bytes.end());
    testsupport::WriteFile(dir_ / "note.txt", text);
    fs::create_directory(dir_ / "down");
    StartComm("viovtterm", 24,
              {"--download-dir", (dir_ / "down").string(), "--exec", "/usr/bin/env", "-i", "TERM=vt100",
               "PS1=$ ", "HOME=" + dir_.string(), "HISTFILE=", "/bin/bash", "--norc", "--noprofile", "-i"},
              "t", false);
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("$"); })) << ScreenText();
    Keys({"cat note.txt", "Enter"});
    // The file has started and its damaged packet has been asked for again.
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("note.txt") && ScreenHas("CRC Error"); }))
        << ScreenText();
    Keys({"Escape"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("[ZModem Receive: failed"); })) << ScreenText();
    // The box tells the outcome until a key or a few seconds: the key would go to it.
    ASSERT_TRUE(WaitFor([&] { return !ScreenHas("ZModem Receive ─"); })) << ScreenText();
    // The receiver's answers went to the shell as input, as they do after
    // any download in a shell: Ctrl+C gives a fresh line, and once the shell
    // answers the next one it has read all that came from the line.
    Keys({"C-c", "echo typed-$((6*7))", "Enter"});
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("typed-42"); })) << ScreenText();
    EXPECT_FALSE(fs::exists(dir_ / "PWNED")) << "the sender's attention string ran in the shell";
}

}  // namespace
